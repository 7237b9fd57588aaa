#include "yearrows.h"

#include "seasons.h"

#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

namespace gini {
namespace {

    std::string monthText(int year, int month)
    {
        return std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month);
    }

} // namespace

void YearRows::Add(std::int32_t seriesIndex, std::string yearLabel, std::int64_t year, int month,
    const MonthValues* months, std::string yearNote)
{
    series.push_back(seriesIndex);
    label.push_back(std::move(yearLabel));
    startYear.push_back(year);
    firstMonth.push_back(static_cast<std::int8_t>(month));
    for (int p = 0; p < MonthsPerYear; ++p)
        values.push_back(months ? (*months)[p] : std::numeric_limits<double>::quiet_NaN());
    note.push_back(std::move(yearNote));
}

YearRows GroupMonthlyRows(
    const MonthlyColumns& rows, const std::vector<std::string>& names, int firstMonth, int maxGapYears)
{
    if (firstMonth < 1 || firstMonth > MonthsPerYear)
        throw std::invalid_argument("season_start must be 1 to 12, not " + std::to_string(firstMonth));
    YearRows out;
    out.seriesNames = names;
    const std::string wholeYearMissing = WholeYearMissingNote(firstMonth);
    const std::size_t n = rows.size;
    std::size_t i = 0;
    while (i < n) {
        const std::int32_t index = rows.series[i];
        if (index < 0 || static_cast<std::size_t>(index) >= names.size())
            throw std::invalid_argument("group: a series code has no name");
        std::optional<int> lastYear;
        SeasonGrouper grouper(
            index, names[static_cast<std::size_t>(index)], firstMonth,
            [&](const SeasonYear& year) {
                ForEachSkippedYear(lastYear, year.Year, [&](int skipped) {
                    out.Add(index, SeasonLabel(skipped, firstMonth), skipped, firstMonth, nullptr, wholeYearMissing);
                    return true;
                });
                lastYear = year.Year;
                out.Add(
                    index, year.Label, year.Year, firstMonth, year.Complete ? &year.MonthValue : nullptr, year.Note);
            },
            maxGapYears);
        for (; i < n && rows.series[i] == index; ++i) {
            const int year = rows.year[i];
            const int month = rows.month[i];
            const long long row = rows.row[i];
            if (month < 1 || month > MonthsPerYear)
                throw std::invalid_argument("group: month " + std::to_string(month) + " is not 1 to 12");
            const auto added
                = grouper.Add(year, month, rows.has[i] ? std::optional<double>(rows.value[i]) : std::nullopt, row);
            if (added == SeasonGrouper::Added::Duplicate)
                throw std::invalid_argument("series '" + grouper.Name() + "': rows "
                    + std::to_string(grouper.FirstLine()) + " and " + std::to_string(row) + " both hold "
                    + monthText(year, month));
            if (added == SeasonGrouper::Added::FarGap)
                throw std::invalid_argument("series '" + grouper.Name() + "': row " + std::to_string(row) + ": "
                    + grouper.FarGapProblem(year, month));
            if (added == SeasonGrouper::Added::Late)
                throw std::invalid_argument("series '" + grouper.Name() + "': row " + std::to_string(row) + " holds "
                    + monthText(year, month) + ", a year already handed on");
        }
        grouper.Finish();
    }
    return out;
}

bool ReadYearRows(const std::string& path, const InputSettings& settings, YearRows& rows,
    std::vector<std::string>& notices, std::string& error)
{
    std::map<int, std::int32_t> seriesIndex; // seriesNo to the index in seriesNames
    ReportInput input;
    return ReadReportYears(
        path, settings, [](const ReportInput&) {},
        [&](const ReportYear& year) {
            auto found = seriesIndex.find(year.seriesNo);
            if (found == seriesIndex.end()) {
                found = seriesIndex.emplace(year.seriesNo, static_cast<std::int32_t>(rows.seriesNames.size())).first;
                rows.seriesNames.emplace_back(year.series);
            }
            rows.Add(found->second, std::string(year.label), year.year, year.firstMonth,
                year.analysis ? &year.analysis->calendar : nullptr, std::string(year.note));
        },
        [&](const std::string& notice) { notices.push_back(notice); }, input, error);
}

bool PlanReading(const std::string& path, const InputSettings& settings, ReadingPlan& plan, std::string& error)
{
    InputSettings planned = settings;
    planned.options.Plan = &plan;
    planned.readAhead = false;
    struct Discard : YearSink {
        void Year(const ReportYear&) override { }
    } discard;
    ReportInput input;
    return ReadReportYears(
        path, planned, discard, [](const std::string&) {}, input, error);
}

} // namespace gini

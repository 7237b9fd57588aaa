#include "yearrows.h"

#include "seasons.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace gini {
namespace {

    std::string monthText(int year, int month)
    {
        return std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month);
    }

    int daysInMonth(int year, int month)
    {
        constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return month == 2 && leap ? 29 : days[month - 1];
    }

    // Monthly rows in the columns GroupMonthlyRows takes.
    struct MonthlyRows {
        std::vector<std::int32_t> series, year;
        std::vector<std::int8_t> month;
        std::vector<double> value;
        std::unique_ptr<bool[]> has;
        std::vector<std::int64_t> row;

        explicit MonthlyRows(std::size_t n)
            : has(new bool[n])
        {
            series.reserve(n);
            year.reserve(n);
            month.reserve(n);
            value.reserve(n);
            row.reserve(n);
        }
        void Add(std::int32_t s, std::int32_t y, std::int8_t m, double v, bool holds, std::int64_t r)
        {
            has[series.size()] = holds;
            series.push_back(s);
            year.push_back(y);
            month.push_back(m);
            value.push_back(holds ? v : 0.0);
            row.push_back(r);
        }
        MonthlyColumns Columns() const
        {
            return { series.size(), series.data(), year.data(), month.data(), value.data(), has.get(), row.data() };
        }
    };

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

namespace {

    // The rows' indices (those `keep` takes) by series, each series' rows in their own order: a
    // counting sort, linear in the rows where one sort of all of them by comparison was not;
    // then each series' rows sorted by `less`, a few hundred at a time.
    template <typename Keep, typename Less>
    std::vector<std::size_t> orderBySeries(const LongColumns& rows, std::size_t seriesCount, Keep&& keep, Less&& less)
    {
        std::vector<std::size_t> start(seriesCount + 1, 0);
        for (std::size_t i = 0; i < rows.size; ++i) {
            if (keep(i))
                ++start[static_cast<std::size_t>(rows.series[i]) + 1];
        }
        for (std::size_t s = 0; s < seriesCount; ++s)
            start[s + 1] += start[s];
        std::vector<std::size_t> order(start[seriesCount]);
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < rows.size; ++i) {
            if (keep(i))
                order[next[static_cast<std::size_t>(rows.series[i])]++] = i;
        }
        for (std::size_t s = 0; s < seriesCount; ++s) {
            const auto first = order.begin() + static_cast<std::ptrdiff_t>(start[s]);
            const auto last = order.begin() + static_cast<std::ptrdiff_t>(start[s + 1]);
            // Stable: rows of one month keep their order, so that a duplicate names the earlier row first.
            std::stable_sort(first, last, less);
        }
        return order;
    }

} // namespace

YearRows GroupLongRows(const LongColumns& rows, const std::vector<std::string>& names, int firstMonth,
    Aggregation aggregate, int maxGapYears)
{
    const std::size_t n = rows.size;
    for (std::size_t i = 0; i < n; ++i) {
        if (rows.series[i] < 0 || static_cast<std::size_t>(rows.series[i]) >= names.size())
            throw std::invalid_argument("group: a series code has no name");
        if (rows.month[i] < 1 || rows.month[i] > MonthsPerYear)
            throw std::invalid_argument("group: month " + std::to_string(rows.month[i]) + " is not 1 to 12");
    }
    const auto monthOrder = [&](std::size_t a, std::size_t b) {
        return std::tie(rows.series[a], rows.year[a], rows.month[a])
            < std::tie(rows.series[b], rows.year[b], rows.month[b]);
    };
    if (aggregate == Aggregation::None) {
        const std::vector<std::size_t> order = orderBySeries(
            rows, names.size(), [](std::size_t) { return true; }, monthOrder);
        MonthlyRows months(n);
        for (const std::size_t i : order)
            months.Add(
                rows.series[i], rows.year[i], rows.month[i], rows.value[i], !std::isnan(rows.value[i]), rows.row[i]);
        return GroupMonthlyRows(months.Columns(), names, firstMonth, maxGapYears);
    }
    const std::vector<std::size_t> order = orderBySeries(
        rows, names.size(), [&](std::size_t i) { return !std::isnan(rows.value[i]); },
        [&](std::size_t a, std::size_t b) {
            return std::tie(rows.series[a], rows.year[a], rows.month[a], rows.day[a], rows.value[a])
                < std::tie(rows.series[b], rows.year[b], rows.month[b], rows.day[b], rows.value[b]);
        });
    MonthlyRows months(order.size());
    for (std::size_t k = 0; k < order.size();) {
        const std::size_t first = order[k];
        double sum = 0;
        long long count = 0;
        int days = 0;
        int lastDay = 0;
        std::int64_t row = rows.row[first];
        for (; k < order.size() && !monthOrder(first, order[k]); ++k) {
            const std::size_t i = order[k];
            sum += rows.value[i];
            ++count;
            days += rows.day[i] != lastDay;
            lastDay = rows.day[i];
            row = std::min(row, rows.row[i]);
        }
        const double value = aggregate == Aggregation::Mean ? sum / static_cast<double>(count) : sum;
        if (!std::isfinite(value))
            throw std::invalid_argument("series '" + names[static_cast<std::size_t>(rows.series[first])] + "': the "
                + (aggregate == Aggregation::Mean ? "mean" : "sum") + " of "
                + monthText(rows.year[first], rows.month[first]) + " is beyond the range of a double");
        months.Add(rows.series[first], rows.year[first], rows.month[first], value,
            days == daysInMonth(rows.year[first], rows.month[first]), row);
    }
    return GroupMonthlyRows(months.Columns(), names, firstMonth, maxGapYears);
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

/*
 * Turns monthly or dated long-format rows into YearRows, one row of twelve season values per year
 * and series. GroupLongRows checks the codes, orders the rows by series and date with
 * orderBySeries, and optionally sums or averages each month's rows. It then hands the monthly
 * columns to GroupMonthlyRows, which feeds each series through a SeasonGrouper and fills skipped
 * years with all-NaN rows. ReadYearRows builds the same YearRows from a file through
 * ReadReportYears. PlanReading runs that reader only for the plan it writes.
 */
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
        // Month is zero-padded: year 2024, month 3 gives "2024-03".
        return std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month);
    }

    int daysInMonth(int year, int month)
    {
        constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return month == 2 && leap ? 29 : days[month - 1];
    }

    // Monthly rows in the columns GroupMonthlyRows takes.
    struct MonthlyRows {
        std::vector<std::int32_t> series, year;
        std::vector<std::int8_t> month;
        std::vector<double> value;
        // A bool array rather than std::vector<bool>, whose packed bits offer no bool pointer for
        // MonthlyColumns.
        std::unique_ptr<bool[]> has;
        std::vector<std::int64_t> row;

        // Reserves for n rows; has is sized once, so at most n rows may be added.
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
            // A month without a value stores 0.0, with has false marking it as absent.
            value.push_back(holds ? v : 0.0);
            row.push_back(r);
        }
        MonthlyColumns Columns() const
        {
            return { series.size(), series.data(), year.data(), month.data(), value.data(), has.get(), row.data() };
        }
    };

} // namespace

// Appends one year's series, label, start year, first month, twelve values (all NaN when months is
// null) and note, keeping every column in step.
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
    // Each pass takes the run of consecutive rows with one series code and gives it a fresh
    // grouper, so each series' rows must arrive together.
    while (i < n) {
        const std::int32_t index = rows.series[i];
        if (index < 0 || static_cast<std::size_t>(index) >= names.size())
            throw std::invalid_argument("group: a series code has no name");
        // The last year handed on for this series, so that years skipped before the next one can
        // be filled in.
        std::optional<int> lastYear;
        SeasonGrouper grouper(
            index, names[static_cast<std::size_t>(index)], firstMonth,
            [&](const SeasonYear& year) {
                // Before a year is added, each year ForEachSkippedYear reports between the last
                // one and this one gets a row with no values and the whole-year-missing note.
                ForEachSkippedYear(lastYear, year.Year, [&](int skipped) {
                    out.Add(index, SeasonLabel(skipped, firstMonth), skipped, firstMonth, nullptr, wholeYearMissing);
                    return true;
                });
                lastYear = year.Year;
                // An incomplete year is added with NaN values but keeps its label and note.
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
            // A row without a value is passed as nullopt, not as the 0.0 stored in its place.
            const auto added
                = grouper.Add(year, month, rows.has[i] ? std::optional<double>(rows.value[i]) : std::nullopt, row);
            // Duplicate, far-gap and late rows end the grouping with an error naming the series
            // and row numbers.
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
        // Called after the series' last row, before the next series starts.
        grouper.Finish();
    }
    return out;
}

namespace {

    // A row's place in its series: its month (and day) as one number, and its index in the columns.
    struct Placed {
        // Five bits hold days 0 to 31, so ordering by when orders by year, month and day:
        // 2023-03-15 gives (2023 * 12 + 2) * 32 + 15 = 776911.
        std::int64_t when; // (year * 12 + month - 1) * 32 + day
        std::size_t index;
        std::int32_t Year() const
        {
            const std::int64_t months = when >> 5; // the day off (C++20 shifts a negative number arithmetically)
            // Floor division for negative month counts: December of year −1 is month count −1, and
            // (−1 − 11) / 12 gives −1 where plain division would give 0; Month then gives −1 + 12
            // + 1 = 12.
            return static_cast<std::int32_t>((months >= 0 ? months : months - (MonthsPerYear - 1)) / MonthsPerYear);
        }
        std::int8_t Month() const
        {
            return static_cast<std::int8_t>((when >> 5) - std::int64_t { Year() } * MonthsPerYear + 1);
        }
    };
    // The rows of each series (`start`: where each begins in `rows`, one more for the end).
    struct Ordered {
        // start has seriesCount + 1 entries, so series s occupies rows[start[s]] up to
        // rows[start[s + 1]], empty when the two are equal.
        std::vector<std::size_t> start;
        std::vector<Placed> rows;
    };

    // The rows (those `keep` takes) by series, each series' rows in date order and rows of one date
    // in the order `tie` gives, then in the columns' order (so that a duplicate names the earlier
    // row first): a counting sort by series, linear in the rows where one sort of all of them by
    // comparison was not, then each series' few hundred rows sorted where they lie side by side,
    // not through their indices into columns that a shuffled frame spreads over gigabytes.
    template <typename Keep, typename Tie>
    Ordered orderBySeries(const LongColumns& rows, std::size_t seriesCount, bool withDay, Keep&& keep, Tie&& tie)
    {
        // The kept rows of series s are counted into start[s + 1]; the prefix sum then turns
        // counts into begin offsets, so start 0, 3, 2 becomes 0, 3, 5.
        std::vector<std::size_t> start(seriesCount + 1, 0);
        for (std::size_t i = 0; i < rows.size; ++i) {
            if (keep(i))
                ++start[static_cast<std::size_t>(rows.series[i]) + 1];
        }
        for (std::size_t s = 0; s < seriesCount; ++s)
            start[s + 1] += start[s];
        std::vector<Placed> placed(start[seriesCount]);
        {
            // Cursors fill each series' range in the columns' order, so rows start in index order
            // before the sort.
            std::vector<std::size_t> next(start.begin(), start.end() - 1);
            for (std::size_t i = 0; i < rows.size; ++i) {
                if (keep(i))
                    placed[next[static_cast<std::size_t>(rows.series[i])]++]
                        = { (static_cast<std::int64_t>(rows.year[i]) * MonthsPerYear + rows.month[i] - 1) * 32
                                  + (withDay ? rows.day[i] : 0),
                              i };
            }
        }
        for (std::size_t s = 0; s < seriesCount; ++s) {
            const auto first = placed.begin() + static_cast<std::ptrdiff_t>(start[s]);
            const auto last = placed.begin() + static_cast<std::ptrdiff_t>(start[s + 1]);
            std::sort(first, last, [&](const Placed& a, const Placed& b) {
                if (a.when != b.when)
                    return a.when < b.when;
                // Rows that tie under neither order of tie fall back to their index, keeping the
                // earlier column row first.
                if (tie(a.index, b.index) || tie(b.index, a.index))
                    return tie(a.index, b.index);
                return a.index < b.index;
            });
        }
        return { std::move(start), std::move(placed) };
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
    // Without aggregation every row is kept, NaN included, and days are ignored, so two rows of
    // one month reach the grouper as a duplicate, the earlier first.
    if (aggregate == Aggregation::None) {
        const Ordered order = orderBySeries(
            rows, names.size(), false, [](std::size_t) { return true; },
            [](std::size_t, std::size_t) { return false; });
        MonthlyRows months(n);
        for (std::size_t s = 0; s < names.size(); ++s) {
            for (std::size_t k = order.start[s]; k < order.start[s + 1]; ++k) {
                const Placed& at = order.rows[k];
                const double value = rows.value[at.index];
                // A NaN value becomes a month without a value.
                months.Add(
                    static_cast<std::int32_t>(s), at.Year(), at.Month(), value, !std::isnan(value), rows.row[at.index]);
            }
        }
        return GroupMonthlyRows(months.Columns(), names, firstMonth, maxGapYears);
    }
    // With aggregation, NaN rows are left out and rows of one date are ordered by value, so each
    // month's sum is taken in an order set by its values, not by how the rows were shuffled.
    const Ordered order = orderBySeries(
        rows, names.size(), true, [&](std::size_t i) { return !std::isnan(rows.value[i]); },
        [&](std::size_t a, std::size_t b) { return rows.value[a] < rows.value[b]; });
    MonthlyRows months(order.rows.size());
    for (std::size_t s = 0; s < names.size(); ++s) {
        for (std::size_t k = order.start[s]; k < order.start[s + 1];) {
            const Placed& first = order.rows[k];
            // when >> 5 drops the day, so the inner loop gathers every row of one calendar month.
            const std::int64_t month = first.when >> 5;
            double sum = 0;
            long long count = 0;
            int days = 0;
            int lastDay = 0;
            std::int64_t row = rows.row[first.index];
            for (; k < order.start[s + 1] && order.rows[k].when >> 5 == month; ++k) {
                const Placed& at = order.rows[k];
                const int day = static_cast<int>(at.when & 31);
                sum += rows.value[at.index];
                ++count;
                // Rows come in day order, so counting changes of day counts distinct days; several
                // rows on one day count once.
                days += day != lastDay;
                lastDay = day;
                // The smallest source row number of the month is kept for messages about it.
                row = std::min(row, rows.row[at.index]);
            }
            // Mean divides by rows, not days: values 2, 4 and 6 on two days give 12 / 3 = 4.
            const double value = aggregate == Aggregation::Mean ? sum / static_cast<double>(count) : sum;
            const std::int32_t year = first.Year();
            const std::int8_t monthOfYear = first.Month();
            // Sums near the double range can overflow to infinity, as two values of 1e308 do; such
            // a month is refused.
            if (!std::isfinite(value))
                throw std::invalid_argument("series '" + names[s] + "': the "
                    + (aggregate == Aggregation::Mean ? "mean" : "sum") + " of " + monthText(year, monthOfYear)
                    + " is beyond the range of a double");
            // A month holds a value only when every day of it has a row: February 2024 needs 29
            // distinct days.
            months.Add(
                static_cast<std::int32_t>(s), year, monthOfYear, value, days == daysInMonth(year, monthOfYear), row);
        }
    }
    return GroupMonthlyRows(months.Columns(), names, firstMonth, maxGapYears);
}

bool ReadYearRows(const std::string& path, const InputSettings& settings, YearRows& rows,
    std::vector<std::string>& notices, std::string& error)
{
    // Series are numbered in the order the reader first reports them.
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
            // A year without an analysis is added with all twelve values NaN.
            rows.Add(found->second, std::string(year.label), year.year, year.firstMonth,
                year.analysis ? &year.analysis->calendar : nullptr, std::string(year.note));
        },
        [&](const std::string& notice) { notices.push_back(notice); }, input, error);
}

bool PlanReading(const std::string& path, const InputSettings& settings, ReadingPlan& plan, std::string& error)
{
    // A copy, so the caller's settings keep their Plan and readAhead.
    InputSettings planned = settings;
    planned.options.Plan = &plan;
    planned.readAhead = false;
    // Every year is dropped; the call is made for what the reader writes into plan and error.
    struct Discard : YearSink {
        void Year(const ReportYear&) override { }
    } discard;
    ReportInput input;
    return ReadReportYears(
        path, planned, discard, [](const std::string&) {}, input, error);
}

} // namespace gini

/*
 * Turns a set of yearly rows, each tagged with a series code, into one summary row per series laid
 * out as named columns. SummariseSeries reads each year's twelve months out of strided memory. It
 * counts a year with any NaN month as skipped, and passes the rest to AnalyseYear, whose result
 * goes into that series' IndexSummary and SeasonStatistics along with the year's label. It then
 * appends columns in a fixed order: year counts, each index's mean, minimum and maximum with their
 * years, the gini trend, and last the season statistics through addSeasonStatistics. numberColumn
 * and textColumn record each name in `order` as they add the column, so the order of their calls
 * is the order of the output.
 */
#include "summarycolumns.h"

#include "indexsummary.h"
#include "seasonstatistics.h"
#include "yearanalysis.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>

namespace gini {
namespace {

    // NaN stands in every number column for a figure that is not defined.
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    // Everything gathered about one series.
    struct SeriesFigures {
        IndexSummary summary;
        SeasonStatistics statistics;
        // Years with at least one NaN month never reach summary or statistics, so years_skipped is
        // taken from this count.
        long long skipped = 0;
        std::map<long long, std::string> labels; // start year to label, for the years named
    };

    // Empty text when the figure has no year (`present` false); otherwise the year's label as
    // given, or the bare year when no label was recorded, e.g. 1950 with no label gives "1950".
    std::string labelOf(const SeriesFigures& figures, long long year, bool present)
    {
        if (!present)
            return "";
        const auto found = figures.labels.find(year);
        return found == figures.labels.end() ? std::to_string(year) : found->second;
    }

    // Appends an empty named column and returns its values. The reference stays valid while later
    // columns are added, because emplace_back on a deque does not move existing elements. The name
    // goes into `order` in the same step.
    std::vector<double>& numberColumn(SummaryColumns& columns, const std::string& name)
    {
        columns.order.push_back(name);
        return columns.numbers.emplace_back(name, std::vector<double> {}).second;
    }

    // Text counterpart of numberColumn, with the same ordering and reference rules.
    std::vector<std::string>& textColumn(SummaryColumns& columns, const std::string& name)
    {
        columns.order.push_back(name);
        return columns.texts.emplace_back(name, std::vector<std::string> {}).second;
    }

    // The season statistics of gini-report --csv --summary, under the names of its columns. A new
    // statistic is one more entry here: a name and how to take it from a series' result.
    void addSeasonStatistics(const std::vector<SeriesFigures>& figures, SummaryColumns& columns)
    {
        // Each series' result is taken once, in code order, so row i of every season column is
        // series code i.
        std::vector<SeasonStatisticsResult> results;
        for (const SeriesFigures& one : figures)
            results.push_back(one.statistics.Result());
        // Adds one number column filled from the given optional member of every result, NaN where
        // it holds no value.
        const auto number = [&](const std::string& name, std::optional<double> SeasonStatisticsResult::*member) {
            auto& column = numberColumn(columns, name);
            for (const SeasonStatisticsResult& result : results)
                column.push_back((result.*member).value_or(NaN));
        };
        number("sen_slope", &SeasonStatisticsResult::senSlope);
        number("sen_lower", &SeasonStatisticsResult::senLower);
        number("sen_upper", &SeasonStatisticsResult::senUpper);
        number("mann_kendall_s", &SeasonStatisticsResult::mannKendallS);
        number("mann_kendall_z", &SeasonStatisticsResult::mannKendallZ);
        number("mann_kendall_p", &SeasonStatisticsResult::mannKendallP);
        auto& trend = textColumn(columns, "trend_verdict");
        for (const SeasonStatisticsResult& result : results)
            trend.push_back(TrendVerdict(result));
        number("friedman", &SeasonStatisticsResult::friedman);
        number("friedman_p", &SeasonStatisticsResult::friedmanP);
        number("kendall_w", &SeasonStatisticsResult::kendallW);
        auto& season = textColumn(columns, "season_verdict");
        for (const SeasonStatisticsResult& result : results)
            season.push_back(SeasonVerdict(result));
        // One profile column per calendar month, named from its lower-cased label; profile is
        // indexed from 0, like the labels.
        for (int m = 0; m < MonthsPerYear; ++m) {
            std::string month(CalendarMonthLabels[m]);
            std::transform(month.begin(), month.end(), month.begin(), [](unsigned char c) { return std::tolower(c); });
            auto& profile = numberColumn(columns, "profile_" + month);
            for (const SeasonStatisticsResult& result : results)
                profile.push_back(result.profile[m].value_or(NaN));
        }
        number("profile_gini", &SeasonStatisticsResult::profileGini);
        number("walsh_lawler", &SeasonStatisticsResult::profileWalshLawler);
        auto& regime = textColumn(columns, "regime");
        auto& peak = textColumn(columns, "peak_month");
        auto& peakYears = numberColumn(columns, "peak_years");
        auto& note = textColumn(columns, "note");
        for (const SeasonStatisticsResult& result : results) {
            regime.push_back(std::string(result.regime));
            // peakMonth counts from 1, hence the - 1 into the labels; without a peak month the
            // label is empty and peak_years NaN, whatever peakYears holds.
            peak.push_back(result.peakMonth ? std::string(CalendarMonthLabels[*result.peakMonth - 1]) : "");
            peakYears.push_back(result.peakMonth ? static_cast<double>(result.peakYears) : NaN);
            note.push_back(result.note);
        }
    }

} // namespace

SummaryColumns SummariseSeries(const SummaryYears& in)
{
    const std::size_t n = in.years.size;
    // The first-month column and the labels must match the years in length; a null labels pointer
    // is refused the same way.
    if (in.years.firstMonthCount != n || !in.labels || in.labels->size() != n)
        throw std::invalid_argument("summarise: the columns differ in length");
    // A byte pointer, so the strides are added as byte offsets.
    const auto* base = static_cast<const char*>(in.years.data);

    // One entry per series code, so a code with no rows still gets a row: zero counts, NaN
    // figures, empty labels.
    std::vector<SeriesFigures> figures(in.seriesCount);
    for (std::size_t i = 0; i < n; ++i) {
        // A code outside 0 to seriesCount - 1 is refused before it can index `figures`.
        if (in.series[i] < 0 || static_cast<std::size_t>(in.series[i]) >= in.seriesCount)
            throw std::invalid_argument("summarise: a series code has no name");
        SeriesFigures& one = figures[static_cast<std::size_t>(in.series[i])];
        MonthValues year;
        bool gap = false;
        for (int p = 0; p < MonthsPerYear; ++p) {
            // memcpy reads each double from an address that may be unaligned: month p of row i
            // sits at i * rowStride + p * monthStride bytes, e.g. row 2, month 3 with strides 96
            // and 8 is at byte 216.
            std::memcpy(&year[p], base + static_cast<std::ptrdiff_t>(i) * in.years.rowStride + p * in.years.monthStride,
                sizeof(double));
            gap = gap || std::isnan(year[p]);
        }
        // A skipped year is also told to the statistics, and its first month is never checked.
        if (gap) {
            ++one.skipped;
            one.statistics.Skip();
            continue;
        }
        const auto firstMonth = in.years.firstMonth[i];
        if (firstMonth < 1 || firstMonth > MonthsPerYear)
            throw std::invalid_argument("first_month must be 1 to 12, not " + std::to_string(firstMonth));
        // Only a gap-free year with a first month in 1 to 12 gets here.
        const YearAnalysis analysis = AnalyseYear(year, static_cast<int>(firstMonth), Measures::WithIndices);
        one.summary.Add(in.startYear[i], analysis);
        one.statistics.Add(in.startYear[i], analysis);
        // emplace keeps the first label met when a series holds the same start year twice.
        one.labels.emplace(in.startYear[i], (*in.labels)[i]);
    }

    SummaryColumns columns;
    auto& analysed = numberColumn(columns, "years_analysed");
    auto& skipped = numberColumn(columns, "years_skipped");
    for (const SeriesFigures& one : figures) {
        analysed.push_back(static_cast<double>(one.summary.Years()));
        skipped.push_back(static_cast<double>(one.skipped));
    }
    // Five columns per index, filled for every series before the next index begins.
    for (int k = 0; k < IndexSummary::Count; ++k) {
        const std::string name(IndexSummary::Names[k]);
        auto& mean = numberColumn(columns, name + "_mean");
        auto& min = numberColumn(columns, name + "_min");
        auto& max = numberColumn(columns, name + "_max");
        auto& minYear = textColumn(columns, name + "_min_year");
        auto& maxYear = textColumn(columns, name + "_max_year");
        for (const SeriesFigures& one : figures) {
            const IndexStats& stats = one.summary.Stats(k);
            mean.push_back(stats.Mean().value_or(NaN));
            // Minimum and maximum mean something only when the index had a year; otherwise NaN and
            // an empty year label.
            min.push_back(stats.years > 0 ? stats.min : NaN);
            max.push_back(stats.years > 0 ? stats.max : NaN);
            minYear.push_back(labelOf(one, stats.minYear, stats.years > 0));
            maxYear.push_back(labelOf(one, stats.maxYear, stats.years > 0));
        }
    }
    auto& slope = numberColumn(columns, "gini_slope");
    auto& change = numberColumn(columns, "gini_change");
    auto& fromYear = textColumn(columns, "trend_from");
    auto& toYear = textColumn(columns, "trend_to");
    // The trend's year labels are written only when a slope exists; gini_change is taken on its
    // own.
    for (const SeriesFigures& one : figures) {
        const auto perYear = one.summary.GiniSlope();
        slope.push_back(perYear.value_or(NaN));
        change.push_back(one.summary.GiniChange().value_or(NaN));
        fromYear.push_back(labelOf(one, one.summary.FirstGiniYear(), perYear.has_value()));
        toYear.push_back(labelOf(one, one.summary.LastGiniYear(), perYear.has_value()));
    }
    // Season statistics go last, after every column added above.
    addSeasonStatistics(figures, columns);
    return columns;
}

} // namespace gini

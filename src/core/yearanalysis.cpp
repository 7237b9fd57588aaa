#include "yearanalysis.h"

#include "ranking.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace gini {
namespace {

    // cos and sin of (m - 1) x 30 degrees for calendar month m, built from exact halves and the
    // double nearest sqrt(3)/2: opposite months are exact negatives of each other, so a year whose
    // opposite months balance adds up to exactly 0 instead of a rounding residue.
    constexpr double HalfRoot3 = std::numbers::sqrt3 / 2;
    constexpr MonthValues MonthCos
        = { 1, HalfRoot3, 0.5, 0, -0.5, -HalfRoot3, -1, -HalfRoot3, -0.5, 0, 0.5, HalfRoot3 };
    constexpr MonthValues MonthSin
        = { 0, 0.5, HalfRoot3, 1, HalfRoot3, 0.5, 0, -0.5, -HalfRoot3, -1, -HalfRoot3, -0.5 };

    // Below this the resultant is rounding noise and its direction means nothing.
    constexpr double LeastConcentration = 1e-9;

    constexpr int HalfYear = MonthsPerYear / 2;

    // The calendar month index after `month`, without a division.
    constexpr int nextMonth(int month) { return month + 1 == MonthsPerYear ? 0 : month + 1; }

    // LabelsFrom[m]: the twelve labels of a year that starts at calendar month index m.
    constexpr std::array<MonthLabels, MonthsPerYear> LabelsFrom = [] {
        std::array<MonthLabels, MonthsPerYear> labels {};
        for (int first = 0; first < MonthsPerYear; ++first) {
            for (int i = 0, month = first; i < MonthsPerYear; ++i, month = nextMonth(month))
                labels[first][i] = CalendarMonthLabels[month];
        }
        return labels;
    }();

    // The notes are views into static storage, one text for every combination that can arise.
    std::string_view noteFor(bool zeroMonth, bool tinyMonth, bool noPeak)
    {
        if (zeroMonth)
            return noPeak ? "a month is 0; no seasonal peak" : "a month is 0";
        if (tinyMonth)
            return noPeak ? "a month is near 0; no seasonal peak" : "a month is near 0";
        return noPeak ? "no seasonal peak" : "";
    }

    std::optional<double> finite(double value)
    {
        if (std::isfinite(value))
            return value;
        return std::nullopt;
    }

    // calendar: the year's order from calendar month firstMonth; ranked: the same values in
    // ascending order; total: their sum as CumValue(12) adds it up. out: a SeasonalityIndices as
    // it is made, filled in place rather than returned as a copy.
    void computeIndices(
        const MonthValues& calendar, int firstMonth, const MonthValues& ranked, double total, SeasonalityIndices& out)
    {
        if (total == 0) {
            out.note = "total is 0";
            return;
        }
        if (!std::isfinite(total)) {
            out.note = "total out of range";
            return;
        }
        // Every index assumes shares between 0 and 1.
        const double min = ranked.front();
        const double max = ranked.back();
        if (min < 0) {
            out.note = "negative values";
            return;
        }

        // G = 1 - S/12 with S the sum of the twelve pairs of neighbouring Lorenz points equals
        // sum over k of (2k - 13) x(k) / (12 T). Taken as the six differences of months ranked
        // k-th from each end, every term is >= 0: an even year gives exactly 0, one month exactly
        // 1 after the correction, and no rounding takes G below 0.
        double spread = 0; // 12 G
        for (int k = 0; k < HalfYear; ++k)
            spread += (MonthsPerYear - 1 - 2 * k) * ((ranked[MonthsPerYear - 1 - k] - ranked[k]) / total);
        out.gini_corrected = spread / 11;
        out.months_equivalent = 12 - spread;

        // Twelve equal values are their own mean exactly; the running total can be off in its
        // last bit, which would show as a tiny spread.
        const double mean = min == max ? max : total / 12;
        out.peak_ratio = max / mean;
        out.indicator = mean / max;
        const bool zeroMonth = min == 0;
        bool tinyMonth = false;
        if (!zeroMonth) {
            out.max_min_ratio = finite(max / min);
            tinyMonth = !out.max_min_ratio;
        }

        // Everything else from r = x / mean, which lies between 0 and 12: no square or product
        // can overflow, whatever the size of the values.
        double squares = 0;
        double deviations = 0;
        double theil = 0;
        double logs = 0;
        for (const double x : calendar) {
            const double r = x / mean;
            squares += (r - 1) * (r - 1);
            deviations += std::abs(r - 1);
            if (x > 0) {
                // A month so small against the mean that r underflows still has a logarithm.
                const double lnr = r > 0 ? std::log(r) : std::log(x) - std::log(mean);
                theil += r * lnr; // a month of 0 adds 0, the limit of r ln r
                logs += lnr;
            }
        }
        out.cv = std::sqrt(squares / 12);
        out.theil = theil / 12;
        if (!zeroMonth)
            out.mld = -logs / 12;
        out.walsh_lawler = deviations / 12;

        // Opposite months pull in opposite directions: their difference gives the pull.
        double c = 0;
        double s = 0;
        for (int i = 0, month = firstMonth - 1; i < HalfYear; ++i, month = nextMonth(month)) {
            const double pull = (calendar[i] - calendar[i + HalfYear]) / total;
            c += pull * MonthCos[month];
            s += pull * MonthSin[month];
        }
        const double concentration = std::min(std::hypot(c, s), 1.0);
        out.concentration = concentration;
        const bool noPeak = concentration < LeastConcentration;
        if (!noPeak) {
            double angle = std::atan2(s, c);
            if (angle < 0)
                angle += 2 * std::numbers::pi;
            double month = 1 + angle / (std::numbers::pi / 6);
            // An angle a rounding short of a full turn is January again.
            if (month >= 13)
                month -= 12;
            out.centroid_month = month;
        }
        out.note = noteFor(zeroMonth, tinyMonth, noPeak);
    }

} // namespace

std::array<std::optional<double>, IndexCount> IndexValues(const SeasonalityIndices& indices)
{
    return {
        indices.gini_corrected,
        indices.months_equivalent,
        indices.peak_ratio,
        indices.indicator,
        indices.max_min_ratio,
        indices.cv,
        indices.theil,
        indices.mld,
        indices.walsh_lawler,
        indices.centroid_month,
        indices.concentration,
    };
}

void AnalyseYear(const MonthValues& values, int firstMonth, Measures measures, YearAnalysis& year)
{
    if (firstMonth < 1 || firstMonth > MonthsPerYear)
        throw std::invalid_argument("AnalyseYear: the first month must be 1 to 12, not " + std::to_string(firstMonth));

    year.calendar = values;
    year.firstMonth = firstMonth;
    year.MonthValue = values;
    year.MonthLabel = LabelsFrom[firstMonth - 1];
    RankMonths(year.MonthValue, year.MonthLabel, year.place);
    year.shares = AccumulateShares(year.MonthValue, year.CumValue, year.CumPercent);
    year.total = year.CumValue.back();
    year.gini.reset();
    if (year.shares == Shares::Defined) {
        LorenzPoints LorenzPoint;
        year.gini = ComputeGini(year.CumPercent, LorenzPoint);
    }
    year.indices = {};
    if (measures == Measures::WithIndices)
        computeIndices(values, firstMonth, year.MonthValue, year.total, year.indices);
    else
        year.indices.note = "not computed";
    year.lowest = year.MonthLabel.front();
    year.highest = year.MonthLabel.back();
}

YearAnalysis AnalyseYear(const MonthValues& values, int firstMonth, Measures measures)
{
    YearAnalysis year;
    AnalyseYear(values, firstMonth, measures, year);
    return year;
}

} // namespace gini

#pragma once

#include "lorenz.h"
#include "ranking.h"
#include "yearrecord.h"

#include <array>
#include <optional>
#include <string_view>

namespace gini {

// Seasonality measures beside the Gini coefficient, for a year of non-negative values with a
// positive total. Each is absent where it has no meaning; `note` then says why in a few words.
struct SeasonalityIndices {
    std::optional<double> gini_corrected; // G x 12/11, G the trapezoid Gini with the exact 1/12
    std::optional<double> months_equivalent; // 12 x (1 - G): 12 for an even year, 1 for one month
    std::optional<double> peak_ratio; // max / mean
    std::optional<double> indicator; // mean / max
    std::optional<double> max_min_ratio; // max / min, only when every month is above 0
    std::optional<double> cv; // population standard deviation / mean
    std::optional<double> theil; // Theil's T: (1/12) sum r ln r, r = x / mean
    std::optional<double> mld; // mean log deviation: (1/12) sum ln(mean / x)
    std::optional<double> walsh_lawler; // (1/T) sum |x - T/12|
    std::optional<double> centroid_month; // the year's timing, 1 to below 13
    std::optional<double> concentration; // length of the months' resultant over T, 0 to 1
    std::string_view note; // "" when every index is defined
    bool operator==(const SeasonalityIndices&) const = default;
};

inline constexpr int IndexCount = 11;

// The indices' names as the CSV header and the JSON keys spell them, in the order of the struct.
inline constexpr std::array<std::string_view, IndexCount> IndexNames = {
    "gini_corrected",
    "months_equivalent",
    "peak_ratio",
    "indicator",
    "max_min_ratio",
    "cv",
    "theil",
    "mld",
    "walsh_lawler",
    "centroid_month",
    "concentration",
};

// The indices in the order of IndexNames, so that every output can walk them in one loop.
std::array<std::optional<double>, IndexCount> IndexValues(const SeasonalityIndices& indices);

// Everything about one year.
struct YearAnalysis {
    MonthValues calendar {}; // the twelve values as given (season order when firstMonth != 1)
    int firstMonth = 1; // calendar month of calendar[0]
    MonthValues MonthValue {}; // ranked (RankMonths)
    MonthLabels MonthLabel {}; // ranked labels
    MonthPlaces place {}; // each month of `calendar`'s place in MonthValue; all 0 in a year not ranked
    double total = 0; // the year total: CumValue(12)
    Shares shares = Shares::ZeroTotal;
    CumValues CumValue {};
    CumPercents CumPercent {};
    std::optional<double> gini; // ComputeGini, present only when shares are Defined
    SeasonalityIndices indices;
    std::string_view lowest; // MonthLabel(1): the month with the smallest value
    std::string_view highest; // MonthLabel(12): the month with the largest value
};

// Whether the year's Gini coefficient measures its seasonality: the year has shares and no month
// below 0. With a negative month (a net flow, a balance, an anomaly) the arithmetic still gives a
// number (106.0, -3.0), which the screens show as the window does, but it measures nothing:
// trends, summaries, rankings and charts leave such a year out, and its note says "negative values".
inline bool GiniMeasuresSeasonality(const YearAnalysis& year) { return year.gini && !(year.MonthValue[0] < 0); }

// Whether AnalyseYear computes the indices too; an output that shows none saves their
// logarithms and angles (a fifth of the batch report's time).
enum class Measures { WithIndices, GiniOnly };

// values: twelve months in the year's order, starting at calendar month firstMonth (1 to 12,
// std::invalid_argument otherwise); the labels rotate with it, and centroid_month counts
// calendar months whatever the first month is. RankMonths, AccumulateShares and ComputeGini give
// the ranking, the shares and `gini` to the bit; the indices follow in plain double arithmetic. With
// Measures::GiniOnly every index is absent and the note says "not computed".
YearAnalysis AnalyseYear(const MonthValues& values, int firstMonth = 1, Measures measures = Measures::WithIndices);
// The same into `year`, every field of it set anew: for years kept in a buffer, without a copy.
void AnalyseYear(const MonthValues& values, int firstMonth, Measures measures, YearAnalysis& year);

} // namespace gini

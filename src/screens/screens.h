#pragma once

#include "lorenz.h"
#include "textpage.h"
#include "yearrecord.h"

#include <array>
#include <string>
#include <string_view>

namespace gini {

// Number patterns of the report. Both round the double itself (not a shorter decimal form of
// it) to the nearest; a value exactly halfway goes to the even digit. Trailing zeros are always
// shown (100.00, 0.300), and a value that rounds to zero prints without a minus sign.
std::string FormatPercent(double value); // "###0.#0": two decimals
std::string FormatGini(double value); // "0.##0": three decimals

// Room for the 309 integer digits of the largest double.
using NumberBuffer = std::array<char, 400>;
// The same rounding to any number of decimals, written into `buffer` without allocating: the
// report's busiest loops call it. "?" when the text does not fit.
std::string_view FixedDecimals(NumberBuffer& buffer, double value, int decimals);

// The text right-justified in a field of `width` characters (blanks in front, at most ten); a
// longer text is given whole, never cut: its first characters hold the sign and the leading digits.
std::string RightJustify(const std::string& text, std::size_t width);

// Screen 1: the month labels from the smallest value to the largest.
void PrintSeasonalPattern(TextPage& page, const MonthLabels& MonthLabel);

// Screen 2: the year's table of cumulative percentages, or one line saying why there is none.
void PrintCumulativeValues(TextPage& page, long long YearNo, const CumPercents& CumPercent, Shares shares);
// The same screen headed by a year's label ("1949", "1949/50") where the window prints its running
// number, in the same columns: behind the number's sign blank.
void PrintCumulativeValues(TextPage& page, std::string_view YearLabel, const CumPercents& CumPercent, Shares shares);

// Screen 3: the year's Gini coefficient, or why it is not defined.
void PrintGiniCoefficient(TextPage& page, double GiniCoefficient, Shares shares);

} // namespace gini

/*
 * Formats numbers and prints the report's three screens onto a TextPage: the seasonal pattern, one
 * year's cumulative percents, and the Gini coefficient. Each screen clears the page first.
 * Percents get two decimals and the Gini three, right-justified into fixed columns. A year whose
 * shares are not defined prints the reason in place of numbers.
 */
#include "screens.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace gini {
namespace {

constexpr std::string_view Indent = "   ";
// RightJustify never pads with more blanks than these ten.
constexpr std::string_view Pad = "          ";

// Fixed notation with `decimals` places; "?" stands for a result that does not fit the buffer.
std::string fixed(double value, int decimals)
{
    // Room for the 309 integer digits of the largest double.
    std::array<char, 400> buffer;
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed, decimals);
    if (ec != std::errc{})
        return "?";
    const char* first = buffer.data();
    const char* const last = end;
    // A negative that rounds to all zeros drops its sign: -0.0004 at three decimals gives
    // "-0.000", shown as "0.000".
    if (*first == '-' && std::none_of(first, last, [](char c) { return c >= '1' && c <= '9'; }))
        ++first;
    return std::string(first, last);
}

// Any value other than ZeroTotal reads as out of range; callers use it only when shares are not
// Defined.
std::string_view sharesMissing(Shares shares)
{
    return shares == Shares::ZeroTotal ? "THE YEAR'S VALUES ADD UP TO 0" : "THE YEAR'S TOTAL IS OUT OF RANGE";
}

} // namespace

std::string FormatPercent(double value)
{
    return fixed(value, 2);
}

std::string FormatGini(double value)
{
    return fixed(value, 3);
}

// Too long a text keeps its last `width` characters ("12345" at width 3 gives "345"). More than
// ten blanks of room gets only Pad's ten, so that field is narrower than `width`. "100.00" at
// width 7 gets one blank.
std::string RightJustify(const std::string& text, std::size_t width)
{
    if (width <= text.size())
        return text.substr(text.size() - width);
    const std::size_t blanks = width - text.size();
    if (blanks > Pad.size()) // wider than the padding: all of it, as the blanks run out
        return std::string(Pad) + text;
    std::string field(blanks, ' ');
    field += text;
    return field;
}

void PrintSeasonalPattern(TextPage& page, const MonthLabels& MonthLabel)
{
    page.Clear();
    page.PrintLine("  SEASONAL PATTERN IN ASCENDING ORDER");
    page.EndLine();
    for (const std::string_view label : MonthLabel) {
        page.Print(Indent);
        page.PrintLine(label);
    }
}

void PrintCumulativeValues(TextPage& page, long long YearNo, const CumPercents& CumPercent, Shares shares)
{
    page.Clear();
    page.EndLine();
    page.Print("  CUMULATIVE VALUES FOR YEAR # ");
    page.PrintLine(TextPage::NumberItem(YearNo));
    if (shares != Shares::Defined) {
        page.Print(Indent);
        page.PrintLine(std::string(sharesMissing(shares)) + ": NO SHARES TO SHOW");
        return;
    }
    // Ranks run 1 to 12 while CumPercent is indexed from 0.
    for (int k = 1; k <= MonthsPerYear; ++k) {
        const std::string rank = RightJustify(std::to_string(k), 2);
        const std::string percent = RightJustify(FormatPercent(CumPercent[k - 1]), 7);
        page.Print(Indent);
        page.Print(rank);
        page.PrintLine(percent);
    }
}

void PrintGiniCoefficient(TextPage& page, double GiniCoefficient, Shares shares)
{
    page.Clear();
    page.EndLine();
    page.EndLine();
    page.EndLine();
    page.PrintZone("  GINI COEFFICIENT = ");
    // Any shares other than Defined print the reason instead of a number.
    if (shares == Shares::Defined)
        page.PrintLine(FormatGini(GiniCoefficient));
    else
        page.PrintLine("NOT DEFINED: " + std::string(sharesMissing(shares)));
}

} // namespace gini

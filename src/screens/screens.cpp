#include "screens.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace gini {
namespace {

    constexpr std::string_view Indent = "   ";
    constexpr std::string_view Pad = "          ";

    // RightJustify for a width within the padding, written to `out`; returns the end. A text wider
    // than the field widens it: cutting its first characters would show another number
    // (-2010.88 as 2010.88), and only years with negative months have such shares.
    char* rightJustify(char* out, std::string_view text, std::size_t width)
    {
        if (text.size() >= width)
            return std::copy(text.begin(), text.end(), out);
        out = std::fill_n(out, width - text.size(), ' ');
        return std::copy(text.begin(), text.end(), out);
    }

    // Short enough to stay clear of the chart panel beside the text on a small screen.
    std::string_view sharesMissing(Shares shares)
    {
        return shares == Shares::ZeroTotal ? "NO SHARES: THE VALUES ADD UP TO 0"
                                           : "NO SHARES: THE TOTAL IS OUT OF RANGE";
    }

} // namespace

std::string_view FixedDecimals(NumberBuffer& buffer, double value, int decimals)
{
    const auto [end, ec]
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    if (ec != std::errc {})
        return "?";
    const char* first = buffer.data();
    const char* const last = end;
    if (*first == '-' && std::none_of(first, last, [](char c) { return c >= '1' && c <= '9'; }))
        ++first;
    return { first, static_cast<std::size_t>(last - first) };
}

std::string FormatPercent(double value)
{
    NumberBuffer buffer;
    return std::string(FixedDecimals(buffer, value, 2));
}

std::string FormatGini(double value)
{
    NumberBuffer buffer;
    return std::string(FixedDecimals(buffer, value, 3));
}

std::string RightJustify(const std::string& text, std::size_t width)
{
    // The pad holds ten blanks: a wider field than the text and the pad gets all there is.
    width = std::min(width, Pad.size() + text.size());
    std::string field(std::max(width, text.size()), ' ');
    rightJustify(field.data(), text, width);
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

namespace {

    void printCumulativeValues(
        TextPage& page, const std::string& yearItem, const CumPercents& CumPercent, Shares shares)
    {
        page.Clear();
        page.EndLine();
        page.Print("  CUMULATIVE VALUES FOR YEAR # ");
        page.PrintLine(yearItem);
        if (shares != Shares::Defined) {
            page.Print(Indent);
            page.PrintLine(sharesMissing(shares));
            return;
        }
        // Each line is put together here and printed in one piece: this is the report's busiest loop.
        constexpr std::size_t RankWidth = 2;
        constexpr std::size_t PercentWidth = 7;
        std::array<char, Indent.size() + RankWidth + std::tuple_size_v<NumberBuffer>> line;
        std::copy(Indent.begin(), Indent.end(), line.data());
        NumberBuffer number;
        for (int k = 1; k <= MonthsPerYear; ++k) {
            char* end = line.data() + Indent.size();
            const char* const rankEnd = std::to_chars(number.data(), number.data() + number.size(), k).ptr;
            end = rightJustify(end, { number.data(), static_cast<std::size_t>(rankEnd - number.data()) }, RankWidth);
            // A share of a year with a negative month can be wider than its field ("-2010.88"): the
            // field widens to keep one blank between the rank and the number, so they never read
            // as one ("12010.88").
            const std::string_view percent = FixedDecimals(number, CumPercent[k - 1], 2);
            end = rightJustify(end, percent, percent.size() < PercentWidth ? PercentWidth : percent.size() + 1);
            page.PrintLine({ line.data(), static_cast<std::size_t>(end - line.data()) });
        }
    }

} // namespace

void PrintCumulativeValues(TextPage& page, long long YearNo, const CumPercents& CumPercent, Shares shares)
{
    printCumulativeValues(page, TextPage::NumberItem(YearNo), CumPercent, shares);
}

void PrintCumulativeValues(TextPage& page, std::string_view YearLabel, const CumPercents& CumPercent, Shares shares)
{
    std::string item;
    item.reserve(YearLabel.size() + 2);
    item += ' ';
    item += YearLabel;
    item += ' ';
    printCumulativeValues(page, item, CumPercent, shares);
}

void PrintGiniCoefficient(TextPage& page, double GiniCoefficient, Shares shares)
{
    page.Clear();
    page.EndLine();
    page.EndLine();
    page.EndLine();
    page.PrintZone("  GINI COEFFICIENT = ");
    NumberBuffer number;
    if (shares == Shares::Defined)
        page.PrintLine(FixedDecimals(number, GiniCoefficient, 3));
    else {
        page.PrintLine("NOT DEFINED");
        page.Print(Indent);
        page.PrintLine(sharesMissing(shares));
    }
}

} // namespace gini

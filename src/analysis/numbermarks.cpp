#include "numbermarks.h"

#include <array>
#include <charconv>

namespace gini {
namespace {

    char otherMark(char mark) { return mark == ',' ? '.' : ','; }

    // The value as a message shows it: the shortest text that reads back as the same double.
    std::string shown(double value)
    {
        std::array<char, 32> text {};
        const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
        return std::string(text.data(), end);
    }

} // namespace

NumberMarks::NumberMarks(std::optional<char> decimal, std::optional<char> thousands, bool decimalComma, char delimiter)
{
    const bool stated = decimal || decimalComma || (thousands && (*thousands == '.' || *thousands == ','));
    if (stated || (delimiter != ';' && delimiter != '\t')) {
        // The delimiter is passed as a comma's: only what the options state settles a mark here.
        m_format = SettleNumberFormat(decimal, thousands, decimalComma, ',');
        m_evidence = stated ? "as the options state" : "a comma-separated file";
        return;
    }
    m_settled = false;
    m_thousands = thousands;
    m_format = { '.', thousands ? *thousands : NumberFormat::NoGrouping };
}

NumberMarks::Evidence NumberMarks::Weigh(std::string_view text) const
{
    if (text.find_first_of(".,") == std::string_view::npos)
        return Evidence::None;
    bool point = false;
    bool comma = false;
    double value = 0;
    for (const char decimal : { '.', ',' }) {
        bool& reads = decimal == '.' ? point : comma;
        const std::array<char, 4> groupings = m_thousands
            ? std::array<char, 4> { *m_thousands, *m_thousands, *m_thousands, *m_thousands }
            : std::array<char, 4> { otherMark(decimal), ' ', '\'', NumberFormat::NoGrouping };
        for (const char grouping : groupings) {
            if (grouping != decimal && ReadCell(text, NumberFormat { decimal, grouping }, value) == Cell::Number) {
                reads = true;
                break;
            }
        }
    }
    return point && comma ? Evidence::Ambiguous
        : point           ? Evidence::DecimalPoint
        : comma           ? Evidence::DecimalComma
                          : Evidence::None;
}

void NumberMarks::Observe(std::string_view text, long long line)
{
    if (m_settled)
        return;
    const Evidence evidence = Weigh(text);
    if (evidence == Evidence::DecimalPoint || evidence == Evidence::DecimalComma)
        settle(evidence, text, line);
}

Cell NumberMarks::readUnsettled(std::string_view text, long long line, double& value)
{
    const Evidence evidence = Weigh(text);
    if (evidence == Evidence::Ambiguous)
        return Cell::Refused;
    if (evidence != Evidence::None)
        settle(evidence, text, line);
    return ReadCell(text, m_format, value);
}

void NumberMarks::settle(Evidence evidence, std::string_view text, long long line)
{
    const char decimal = evidence == Evidence::DecimalComma ? ',' : '.';
    char grouping = m_thousands.value_or(otherMark(decimal));
    double value = 0;
    // A French cell ("1 240,5") shows its grouping as well as its decimal mark.
    if (!m_thousands && ReadCell(text, NumberFormat { decimal, grouping }, value) != Cell::Number) {
        for (const char other : { ' ', '\'' }) {
            if (ReadCell(text, NumberFormat { decimal, other }, value) == Cell::Number) {
                grouping = other;
                break;
            }
        }
    }
    m_format = { decimal, grouping };
    m_settled = true;
    m_evidence = "line " + std::to_string(line) + ": " + QuoteText(text);
}

bool NumberMarks::IsNumber(std::string_view text) const
{
    double value = 0;
    if (!m_settled && Weigh(text) != Evidence::None)
        return true;
    return ReadCell(text, m_format, value) == Cell::Number;
}

std::string NumberMarks::Problem(std::string_view text, Cell cell, bool fromPipe) const
{
    if (!m_settled && cell == Cell::Refused && Weigh(text) == Evidence::Ambiguous) {
        double point = 0;
        double comma = 0;
        NumberMarks pointRead(std::optional<char>('.'), m_thousands, false, ';');
        NumberMarks commaRead(std::optional<char>(','), m_thousands, false, ';');
        pointRead.Read(text, 0, point);
        commaRead.Read(text, 0, comma);
        const bool period = text.find('.') != std::string_view::npos;
        return QuoteText(text) + " is ambiguous: nothing " + (fromPipe ? "read so far" : "in the file")
            + " shows whether its " + (period ? "period" : "comma")
            + " is the decimal mark or stands between thousands: it is " + shown(point) + " with --decimal . and "
            + shown(comma) + " with --decimal ,";
    }
    std::string problem = CellProblem(text, cell, m_format);
    if (cell == Cell::Refused && m_evidence.compare(0, 5, "line ") == 0)
        problem += " (the file's marks are settled by " + m_evidence + ")";
    return problem;
}

std::string NumberMarks::Describe() const
{
    if (!m_settled)
        return "not settled: no cell shows the decimal mark";
    return DescribeNumberFormat(m_format) + " (" + m_evidence + ")";
}

} // namespace gini

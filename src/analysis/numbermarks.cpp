/*
 * Works out which decimal mark and thousands grouping a file's number cells use, and checks that
 * each column writes its numbers in one form. The constructor fixes the marks at once when the
 * options state them or the delimiter is neither a semicolon nor a tab. Otherwise they stay open
 * until Observe or readSlowly meets a cell that reads as a number under only one decimal mark, and
 * settle builds the format from that cell. noteForm keeps the first cell of each form per column,
 * which Problem and TellForm later quote.
 */
#include "numbermarks.h"

#include <array>
#include <charconv>

namespace gini {
namespace {

    char otherMark(char mark) { return mark == ',' ? '.' : ','; }

    // "amounts in $", "percents", "accountants' negatives" (a form without a currency or a percent).
    std::string describe(const Decoration& decoration)
    {
        if (decoration.Percent)
            return "percents";
        if (!decoration.Currency.empty())
            return "amounts in " + std::string(decoration.Currency);
        return "accountants' negatives";
    }

    // The value as a message shows it: the shortest text that reads back as the same double.
    std::string shown(double value)
    {
        // to_chars with no format argument writes the shortest text that reads back as the same
        // double, and 32 bytes leave room for that text.
        std::array<char, 32> text {};
        const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
        return std::string(text.data(), end);
    }

} // namespace

NumberMarks::NumberMarks(std::optional<char> decimal, std::optional<char> thousands, bool decimalComma, char delimiter)
{
    // A space or apostrophe thousands option alone does not count as stating the marks, because it
    // leaves the decimal mark open.
    const bool stated = decimal || decimalComma || (thousands && (*thousands == '.' || *thousands == ','));
    if (stated || (delimiter != ';' && delimiter != '\t')) {
        // The delimiter is passed as a comma's: only what the options state settles a mark here.
        m_format = SettleNumberFormat(decimal, thousands, decimalComma, ',');
        m_evidence = stated ? "as the options state" : "a comma-separated file";
        m_groupingOpen = m_format.Grouping == NumberFormat::Unsettled;
        return;
    }
    // Only semicolon- or tab-separated files leave the decimal mark to the cells; until one
    // settles it, cells are read with a point and the stated grouping or none.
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
    std::array<double, 2> values {};
    Decoration decoration;
    // Each decimal mark is tried with the stated grouping, or else with the other mark, a space,
    // an apostrophe and no grouping, until one reading succeeds. A grouping equal to the decimal
    // mark is skipped, so that pairing never counts as a reading.
    for (const char decimal : { '.', ',' }) {
        bool& reads = decimal == '.' ? point : comma;
        double& value = values[decimal == '.' ? 0 : 1];
        const std::array<char, 4> groupings = m_thousands
            ? std::array<char, 4> { *m_thousands, *m_thousands, *m_thousands, *m_thousands }
            : std::array<char, 4> { otherMark(decimal), ' ', '\'', NumberFormat::NoGrouping };
        for (const char grouping : groupings) {
            if (grouping != decimal
                && ReadCell(text, NumberFormat { decimal, grouping }, value, decoration) == Cell::Number) {
                reads = true;
                break;
            }
        }
    }
    // The same value either way: the mark is the decoration's ("5 kr."), not the number's.
    if (point && comma && values[0] == values[1])
        return Evidence::None;
    // A cell that reads under both marks with different values shows nothing, so it is Ambiguous
    // rather than evidence.
    return point && comma ? Evidence::Ambiguous
        : point           ? Evidence::DecimalPoint
        : comma           ? Evidence::DecimalComma
                          : Evidence::None;
}

void NumberMarks::Observe(std::string_view text, long long line)
{
    // Once the decimal mark is settled, only an open comma grouping can still change.
    if (m_settled) {
        if (m_groupingOpen)
            settleGrouping(text, line);
        return;
    }
    const Evidence evidence = Weigh(text);
    if (evidence == Evidence::DecimalPoint || evidence == Evidence::DecimalComma)
        settle(evidence, text, line);
}

Cell NumberMarks::Observe(std::string_view text, long long line, std::size_t column)
{
    // Forms are noted loosely here, so an observed cell is never refused for breaking its column's
    // form.
    Observe(text, line);
    double value = 0;
    Decoration decoration;
    const Cell cell = ReadCell(text, m_format, value, decoration);
    if (cell == Cell::Number)
        noteForm(column, decoration, text, line, false);
    return cell;
}

Cell NumberMarks::readSlowly(std::string_view text, long long line, double& value, std::size_t column)
{
    Decoration decoration;
    Cell cell = m_settled ? ReadCell(text, m_format, value, decoration) : readUnsettled(text, line, value, decoration);
    // A refusal may come from a comma between thousands not yet seen; "1,234.5" settles the
    // grouping and is read again.
    if (cell == Cell::Refused && m_groupingOpen && settleGrouping(text, line))
        cell = ReadCell(text, m_format, value, decoration);
    // Without a column, only plain cells count as numbers; a currency, percent or parentheses cell
    // becomes Text, which Problem explains.
    if (column == NoColumn)
        return decoration.Plain() ? cell : Cell::Text;
    if (cell != Cell::Number || noteForm(column, decoration, text, line, true))
        return cell;
    return Cell::Refused;
}

Cell NumberMarks::readUnsettled(std::string_view text, long long line, double& value, Decoration& decoration)
{
    const Evidence evidence = Weigh(text);
    // The value is still filled from the provisional format, but the cell is refused until the
    // file shows its mark.
    if (evidence == Evidence::Ambiguous) {
        ReadCell(text, m_format, value, decoration);
        return Cell::Refused;
    }
    if (evidence != Evidence::None)
        settle(evidence, text, line);
    return ReadCell(text, m_format, value, decoration);
}

// "1,234.5" or "1,234,567" in a comma-separated file: its comma can only stand between thousands.
bool NumberMarks::settleGrouping(std::string_view text, long long line)
{
    if (text.find(',') == std::string_view::npos)
        return false;
    double value = 0;
    Decoration decoration;
    // The comma is a grouping only if the cell reads with a point decimal and comma grouping, and
    // under no comma-decimal reading.
    if (ReadCell(text, NumberFormat { '.', ',' }, value, decoration) != Cell::Number)
        return false;
    for (const char grouping : { '.', ' ', '\'', NumberFormat::NoGrouping }) {
        if (ReadCell(text, NumberFormat { ',', grouping }, value, decoration) == Cell::Number)
            return false;
    }
    m_format.Grouping = ',';
    m_groupingOpen = false;
    m_groupingEvidence = "line " + std::to_string(line) + ": " + QuoteText(text);
    return true;
}

namespace {

    bool sameForm(const Decoration& a, const Decoration& b)
    {
        return a.Currency == b.Currency && a.CurrencyAfter == b.CurrencyAfter && a.Percent == b.Percent;
    }

} // namespace

bool NumberMarks::noteForm(
    std::size_t column, const Decoration& decoration, std::string_view text, long long line, bool strict)
{
    // Columns are grown on demand, so any column index is accepted.
    if (column >= m_columns.size())
        m_columns.resize(column + 1);
    ColumnForm& form = m_columns[column];
    const auto note = [&](Seen& seen) {
        if (seen.line == 0) {
            seen.line = line;
            seen.text.assign(text);
            seen.decoration = decoration;
        }
    };
    // The form the cell breaks, if any.
    const Seen* broken = nullptr;
    // A decorated cell breaks an earlier decoration of another kind; in strict mode it also breaks
    // a column that so far held only plain cells, and a plain cell breaks a decorated column.
    if (decoration.Decorated()) {
        if (form.decorated.line != 0 && !sameForm(form.decorated.decoration, decoration))
            broken = &form.decorated;
        else if (strict && form.decorated.line == 0 && form.plain.line != 0)
            broken = &form.plain;
        note(form.decorated);
    } else {
        if (strict && form.decorated.line != 0)
            broken = &form.decorated;
        note(form.plain);
    }
    // Parentheses after a minus negative, or a minus after parentheses, break the column, but only
    // when strict.
    if (!broken && decoration.Parentheses && form.minus.line != 0 && strict)
        broken = &form.minus;
    if (!broken && decoration.Minus && form.parentheses.line != 0 && strict)
        broken = &form.parentheses;
    if (decoration.Parentheses)
        note(form.parentheses);
    if (decoration.Minus)
        note(form.minus);
    // Loose noting records the cell's forms and never refuses, even when the cell breaks an
    // earlier form.
    if (!strict)
        return true;
    if (!broken) {
        // read marks the column for TellForm once a strictly read cell carries a decoration.
        form.read = form.read || !decoration.Plain();
        return true;
    }
    const std::string holds = broken == &form.minus ? "negatives with a minus"
        : broken == &form.plain                     ? "numbers without a currency or a percent sign"
        : broken == &form.parentheses               ? "accountants' negatives"
                                                    : describe(broken->decoration);
    // The broken cell's text is kept so Problem can tell that the refusal it explains is this one.
    m_formText.assign(text);
    m_formProblem = QuoteText(text) + " breaks the column's form: its cells hold " + holds + " ("
        + QuoteText(broken->text) + " on line " + std::to_string(broken->line)
        + "), and a column is read only when all its cells are written in one form";
    return false;
}

void NumberMarks::settle(Evidence evidence, std::string_view text, long long line)
{
    const char decimal = evidence == Evidence::DecimalComma ? ',' : '.';
    // With a comma decimal and no stated thousands, the first guess for the grouping is a point,
    // as in "1.240,5".
    char grouping = m_thousands.value_or(otherMark(decimal));
    double value = 0;
    Decoration decoration;
    // A French cell ("1 240,5") shows its grouping as well as its decimal mark.
    if (!m_thousands && ReadCell(text, NumberFormat { decimal, grouping }, value, decoration) != Cell::Number) {
        // Only the first grouping that reads the cell is taken; if none does, the other mark stays
        // as the grouping.
        for (const char other : { ' ', '\'' }) {
            if (ReadCell(text, NumberFormat { decimal, other }, value, decoration) == Cell::Number) {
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
    Decoration decoration;
    // While the marks are open, any cell that reads under either mark, even an ambiguous one,
    // counts as a number.
    if (!m_settled && Weigh(text) != Evidence::None)
        return true;
    return ReadCell(text, m_format, value, decoration) == Cell::Number;
}

std::string NumberMarks::Problem(std::string_view text, Cell cell, bool fromPipe) const
{
    // A refusal for breaking a column's form is explained by the message noteForm stored for that
    // same text.
    if (cell == Cell::Refused && !m_formProblem.empty() && text == m_formText)
        return m_formProblem;
    if (!m_settled && cell == Cell::Refused && Weigh(text) == Evidence::Ambiguous) {
        double point = 0;
        double comma = 0;
        // Each temporary reader states its decimal mark, so it settles at once and the semicolon
        // delimiter has no effect; both readings are quoted in the message.
        NumberMarks pointRead(std::optional<char>('.'), m_thousands, false, ';');
        NumberMarks commaRead(std::optional<char>(','), m_thousands, false, ';');
        pointRead.Read(text, 0, point, 0);
        commaRead.Read(text, 0, comma, 0);
        const bool period = text.find('.') != std::string_view::npos;
        return QuoteText(text) + " is ambiguous: nothing " + (fromPipe ? "read so far" : "in the file")
            + " shows whether its " + (period ? "period" : "comma")
            + " is the decimal mark or stands between thousands: it is " + shown(point) + " with --decimal . and "
            + shown(comma) + " with --decimal ,";
    }
    double value = 0;
    Decoration decoration;
    const Cell decorated = ReadCell(text, m_format, value, decoration);
    // A decorated cell that reads as a number but was returned as Text came from a read without a
    // column.
    if (cell == Cell::Text && !decoration.Plain() && decorated == Cell::Number)
        return QuoteText(text) + " is a number in a spreadsheet's cell format (" + describe(decoration)
            + "): such cells are read in the value columns of a dated file or a table only";
    std::string problem = CellProblem(text, cell, m_format);
    // The evidence begins with "line " only when a cell settled the marks, so the quoted cell is
    // added just then.
    if (cell == Cell::Refused && m_evidence.compare(0, 5, "line ") == 0)
        problem += " (the file's marks are settled by " + m_evidence + ")";
    return problem;
}

std::string NumberMarks::Describe() const
{
    if (!m_settled)
        return "not settled: no cell shows the decimal mark";
    return DescribeNumberFormat(m_format) + " (" + m_evidence
        + (m_groupingEvidence.empty() ? std::string() : ", its comma between thousands shown by " + m_groupingEvidence)
        + ")";
}

void NumberMarks::TellForm(std::size_t column, const std::string& path, const std::string& columnName,
    const std::function<void(const std::string&)>& onNotice, ReadingPlan* plan) const
{
    // Nothing is told for a column whose strictly read cells were all plain.
    if (column >= m_columns.size() || !m_columns[column].read)
        return;
    const ColumnForm& form = m_columns[column];
    const auto valueOf = [&](const Seen& seen) {
        double value = 0;
        Decoration decoration;
        ReadCell(seen.text, m_format, value, decoration);
        return shown(value);
    };
    const auto where = [](const Seen& seen) { return QuoteText(seen.text) + " on line " + std::to_string(seen.line); };
    std::string form_;
    // A percent column is described before a currency column; accountants' negatives are added to
    // either, or stand alone.
    if (form.decorated.line != 0 && form.decorated.decoration.Percent)
        form_ = "percents (" + where(form.decorated) + "): read as written, " + valueOf(form.decorated) + " for "
            + QuoteText(form.decorated.text);
    else if (form.decorated.line != 0)
        form_ = "amounts in " + std::string(form.decorated.decoration.Currency) + " (" + where(form.decorated)
            + "): the " + std::string(form.decorated.decoration.Currency) + " is dropped";
    if (form.parentheses.line != 0)
        form_ += (form_.empty() ? "" : "; and ") + std::string("accountants' negatives (") + where(form.parentheses)
            + "): read as " + valueOf(form.parentheses);
    const std::string what = columnName.empty() ? "the months' cells" : "column " + QuoteText(columnName);
    onNotice(path + ": " + what + (columnName.empty() ? " hold " : " holds ") + form_);
    // The plan is optional; without one, only the notice is sent.
    if (plan)
        plan->Decide("form of " + what, form_);
}

} // namespace gini

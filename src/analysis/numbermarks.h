#pragma once

#include "csvfields.h"
#include "readingplan.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gini {

// The decimal and grouping marks of a delimited file's numbers, settled from evidence.
//
// A comma-separated file cannot hold a decimal comma outside quotes, so its period is a decimal
// point. A semicolon or tab-separated file says nothing by its delimiter: German, Norwegian and
// Italian spreadsheets write "1.240,5", English ones "1,240.5", and a statistics office's
// semicolon file may well write "0.356". Its cells decide:
//   - "14,5", "0,356", "1.234.567" and "189.867,5" can only mean a decimal comma;
//   - "1.24", "0.356", "101.2350", "1,234.5" and "1.5e3" can only mean a decimal point;
//   - "101.235" and "1,240" mean either (101.235 or 101235): they are evidence of nothing.
// The first cell that is evidence settles the marks (a file given by name is looked at whole
// first, so its evidence may stand below its ambiguous cells; a pipe is settled by what it has
// shown so far). Before that, an ambiguous cell is refused, naming --decimal and showing both
// readings; after it, a cell that contradicts it is refused, naming the cell that settled it.
// Options that state the marks (--decimal, --decimal-comma, --thousands) settle them outright.
// A comma-separated file's period is a decimal point, and its comma between thousands is shown
// by a cell such as "1,234.5" that can mean nothing else.
//
// Read with a column, a cell may be decorated as a spreadsheet formats it ("$30,772.79",
// "1.234,56 €", "45.2%", "(2,328)"): a column is read so only when all its cells are written
// alike, the same currency on the same side or a percent on every one, from its first decorated
// cell (looked at over the whole file when it is given by name); parentheses stand for a
// negative only in a column whose negatives never carry a minus. A cell that breaks the column's
// form is Refused, naming the cell that set it.
class NumberMarks {
public:
    // What one cell shows of the marks.
    enum class Evidence { None, DecimalPoint, DecimalComma, Ambiguous };

    NumberMarks() = default;
    NumberMarks(std::optional<char> decimal, std::optional<char> thousands, bool decimalComma, char delimiter);

    // What the cell shows under the marks the options allow.
    Evidence Weigh(std::string_view text) const;

    // Without a column: cells in a decorated form are Text, as ReadCell has them.
    static constexpr std::size_t NoColumn = static_cast<std::size_t>(-1);

    // A look at a cell before the file is read (a file given by name): the first evidence settles
    // the marks; a later contradiction is left for Read to refuse where it stands. With a column,
    // the cell's form is noted for the column too, and what the cell is comes back.
    void Observe(std::string_view text, long long line);
    Cell Observe(std::string_view text, long long line, std::size_t column);

    // Reads a cell with the marks settled so far, settling them when the cell is evidence. An
    // ambiguous cell before any evidence, or a cell that is a number only with the other marks,
    // is Refused; Problem says why. With a column, a decorated number is read when the column is
    // in its form, and Refused when it breaks it.
    Cell Read(std::string_view text, long long line, double& value, std::size_t column = NoColumn)
    {
        // Most cells of a big file: the marks settled, no column form to keep, a plain number.
        if (m_settled && column == NoColumn) {
            const Cell cell = ReadCell(text, m_format, value);
            if (cell != Cell::Refused || !m_groupingOpen)
                return cell;
        }
        return readSlowly(text, line, value, column);
    }

    // A number (with the marks settled, or in either reading while they are not): a column of
    // values as a layout's detection sees it.
    bool IsNumber(std::string_view text) const;

    // What is wrong with a cell that Read did not give as a Number or Missing; goes after the
    // file, line and column of a message. `fromPipe`: only the rows read so far could show the marks.
    std::string Problem(std::string_view text, Cell cell, bool fromPipe) const;

    bool Settled() const { return m_settled; }
    const NumberFormat& Format() const { return m_format; }
    // How the marks were settled: "stated by the options", "a comma-separated file" or the cell
    // that showed them ("line 14: \"1.234,5\""); empty while unsettled.
    const std::string& Evidenced() const { return m_evidence; }
    // The marks and how they were settled, for a plan: "a decimal comma and a period between
    // thousands (line 14: "1.234,5")".
    std::string Describe() const;

    // The column's decorated form, once cells in it have been read: a notice ("data.csv: column
    // "Sales" holds amounts in $ ...", or the months' cells of a table when `columnName` is empty)
    // and a decision in the plan. Nothing for a column of plain numbers.
    void TellForm(std::size_t column, const std::string& path, const std::string& columnName,
        const std::function<void(const std::string&)>& onNotice, ReadingPlan* plan) const;

private:
    // How a column writes its numbers: each form by the first cell that shows it.
    struct Seen {
        long long line = 0; // 0: not yet
        std::string text;
        Decoration decoration;
    };
    struct ColumnForm {
        Seen decorated; // a currency or a percent: the column's form
        Seen plain; // a number without one
        Seen parentheses; // "(2,328)"
        Seen minus; // "-5"
        bool read = false; // a decorated cell was read, not only looked at
    };

    Cell readUnsettled(std::string_view text, long long line, double& value, Decoration& decoration);
    void settle(Evidence evidence, std::string_view text, long long line);
    bool settleGrouping(std::string_view text, long long line);
    Cell readSlowly(std::string_view text, long long line, double& value, std::size_t column);
    // Notes the cell's form for the column; with `strict`, false (and the problem kept) when the
    // cell breaks the form the column has.
    bool noteForm(std::size_t column, const Decoration& decoration, std::string_view text, long long line, bool strict);

    NumberFormat m_format; // settled, or the marks a cell without a mark is read with
    std::optional<char> m_thousands; // stated
    bool m_settled = true;
    bool m_groupingOpen = false; // a comma-separated file's grouping, not yet shown
    std::string m_evidence;
    std::string m_groupingEvidence; // the cell that showed a comma-separated file's grouping
    std::vector<ColumnForm> m_columns;
    std::string m_formText; // the last cell refused for its form, and why
    std::string m_formProblem;
};

} // namespace gini

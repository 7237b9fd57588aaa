#pragma once

#include "csvfields.h"

#include <optional>
#include <string>
#include <string_view>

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
class NumberMarks {
public:
    // What one cell shows of the marks.
    enum class Evidence { None, DecimalPoint, DecimalComma, Ambiguous };

    NumberMarks() = default;
    NumberMarks(std::optional<char> decimal, std::optional<char> thousands, bool decimalComma, char delimiter);

    // What the cell shows under the marks the options allow.
    Evidence Weigh(std::string_view text) const;

    // A look at a cell before the file is read (a file given by name): the first evidence settles
    // the marks; a later contradiction is left for Read to refuse where it stands.
    void Observe(std::string_view text, long long line);

    // Reads a cell with the marks settled so far, settling them when the cell is evidence. An
    // ambiguous cell before any evidence, or a cell that is a number only with the other marks,
    // is Refused; Problem says why.
    Cell Read(std::string_view text, long long line, double& value)
    {
        if (m_settled)
            return ReadCell(text, m_format, value);
        return readUnsettled(text, line, value);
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

private:
    Cell readUnsettled(std::string_view text, long long line, double& value);
    void settle(Evidence evidence, std::string_view text, long long line);

    NumberFormat m_format; // settled, or the marks a cell without a mark is read with
    std::optional<char> m_thousands; // stated
    bool m_settled = true;
    std::string m_evidence;
};

} // namespace gini

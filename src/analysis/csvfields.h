#pragma once

#include "dates.h"
#include "inputfile.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gini {

// Splits a delimited text file into records as RFC 4180 has them: fields separated by a comma,
// a semicolon or a tab, a field in double quotes may hold the delimiter, line ends and doubled
// quotes. CRLF, LF and lone CR end a line; a UTF-8 byte-order mark is skipped. Blanks around an
// unquoted field (and around the quotes of a quoted one) are dropped, as the plain reader drops
// them around a value. Lines that hold nothing but blanks and delimiters are skipped.
//
// It reads through a fixed buffer and keeps one record: memory does not grow with the file.
class CsvReader {
public:
    enum class Next { Record, End, Failed };
    // Why ReadRecord failed, beside the message (which quotes the file's text). NotText: a field
    // that is not UTF-8, or bytes that are not text in the encoding stated.
    enum class Failure { None, Read, TooManyFields, Unclosed, LongQuoted, TextAfterQuote, LongField, NotText };

    // Beyond these a field or a record is reported instead of buffered: no header or number is
    // that long, and no table has that many columns, so the file is most likely not a table.
    static constexpr std::size_t MaxField = 4096;
    static constexpr std::size_t MaxFields = 1 << 20;
    static constexpr std::size_t MaxRecord = 16 << 20; // bytes of one record's fields
    CsvReader();
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // False when the file is missing, a directory or unreadable; Error() says which.
    bool Open(const std::string& path, InputFile::Encoding encoding = InputFile::Encoding::Utf8);

    // The delimiter, or 0 (the default) to take it from the first non-blank line: the most
    // frequent of tab, semicolon and comma outside quotes, in that order when they tie, and a
    // comma when the line has none.
    void SetDelimiter(char delimiter) { m_delimiter = delimiter; }
    char Delimiter() const { return m_delimiter; }

    // Passes over `count` lines as they are, quotes and all: a title or a source above the
    // header. Before the first record only, so that they do not count for the delimiter.
    void SkipLines(long long count);

    // Record: `fields` holds the next record's fields. End: no more records. Failed: Error()
    // names the file, the line and what is wrong. End and Failed stick.
    Next ReadRecord(std::vector<std::string>& fields);

    // The line the last record read begins on, counting from 1.
    long long Line() const { return m_recordLine; }
    // The file as messages name it: its path, or "standard input" for "-".
    const std::string& Name() const { return m_in.Name(); }
    const InputFile& File() const { return m_in; }
    const std::string& Error() const { return m_error; }
    Failure FailedFor() const { return m_failure; }

private:
    int get();
    int getRaw();
    int peek();
    bool readPlainLine(std::vector<std::string>& fields, bool& ascii);
    void detectDelimiter();
    Next fail(Failure failure, const std::string& problem);
    Next failRead();
    bool checkText(const std::vector<std::string>& fields);

    InputFile m_in;
    char m_delimiter = 0;
    Next m_finished = Next::Record;
    long long m_line = 1;
    long long m_recordLine = 0;
    std::string m_error;
    Failure m_failure = Failure::None;
};

// A text as a message quotes it: in double quotes, shortened to about 40 bytes, UTF-8 as it is
// (Bodø), with control characters (C0, C1, the marks that turn the text's direction), quotes,
// backslashes and bytes that are not UTF-8 escaped as \xNN, so a binary file cannot write
// terminal escapes.
std::string QuoteText(std::string_view text);

// The text without the blanks and tabs around it.
std::string_view TrimBlanks(std::string_view text);

// True when the text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// A statistics office's flags after a value or a missing-value marker ("805203 p", ": c",
// "12.5 bep"): one blank, then one to four lowercase letters that are no currency ("1 234 kr" is
// an amount). Returns the flags, empty when there are none, and sets `value` to the cell without
// them. Every layout reads a cell's flags by this one grammar, and ReadCell reads the cell as its
// value; a reader puts the flags in the year's note (SeasonGrouper::FlagMonth).
inline constexpr std::size_t MaxFlagLetters = 4;
std::string_view SplitFlags(std::string_view cell, std::string_view& value);

// What a cell of a dated file or a table holds: its flags (SplitFlags) aside.
enum class Cell {
    Number,
    Missing, // empty, NA, NaN, ".", "..", ":" or "-"
    Text, // anything else
    OutOfRange, // a number that does not fit a double
    Refused, // a number in some spreadsheet's form, but not certainly in the form the file is read with
};

// How the cells of a file write their numbers. A spreadsheet in a German, Norwegian or Italian
// locale writes 1240.5 as "1.240,5", one in an English locale as "1,240.5", a Swiss one as
// "1'240.5", a French one as "1 240,5" (often with a no-break space). A cell is read only when
// the marks in force give it one meaning: with a decimal comma "1.240" is 1240, and "1.24" is
// refused rather than read as 1.24.
struct NumberFormat {
    // The mark between groups of three digits when the file does not say: with a decimal point a
    // comma may be a decimal comma of another locale or a grouping mark, so "1,240" is refused.
    static constexpr char Unsettled = '?';
    static constexpr char NoGrouping = 0;

    char Decimal = '.'; // '.' or ','
    // '.', ',', ' ' (also a no-break space or a narrow no-break space), '\'', NoGrouping or Unsettled.
    char Grouping = Unsettled;
    // A tab-separated file states no decimal mark: Excel writes its "Unicode text" with the
    // locale's marks, so "1.240" is 1.24 from an English spreadsheet and 1240 from a German one.
    // Such a cell (one to three digits, a period, three digits) is then refused.
    bool PeriodUnsettled = false;
    bool operator==(const NumberFormat&) const = default;
};

// The format in force from what options state (`decimal`, `thousands`; NoGrouping for none) and
// from the file: a stated grouping mark of '.' or ',' makes the other one the decimal mark; a
// decimal comma is stated by `decimalComma` (--decimal-comma) or by a semicolon delimiter, and
// then a period stands between thousands. A stated decimal mark makes the other one the grouping
// mark. Only a decimal point that nothing states leaves the grouping unsettled; in a tab-separated
// file the period is then unsettled too.
NumberFormat SettleNumberFormat(
    std::optional<char> decimal, std::optional<char> thousands, bool decimalComma, char delimiter);

// "a decimal comma, a period between thousands", for messages.
std::string DescribeNumberFormat(const NumberFormat& format);

// A cell: an optional minus, digits with the grouping mark between groups of three (after a lead
// of one to three digits), an optional decimal mark with decimals, or digits with an optional
// decimal mark and an exponent as R writes them (1e+05, 2.5E-3); blanks around it. Plus signs,
// "inf" and "nan" are text, as is anything that is a number in no spreadsheet's form. A text that
// is a number in another form ("1.24" with a decimal comma, "1,240" with an unsettled grouping)
// is Refused.
Cell ReadCell(std::string_view text, const NumberFormat& format, double& value);

// How a spreadsheet's cell format decorates a number: a currency symbol or ISO code before or
// after it, with or without a blank ("$30,772.79", "1.234,56 €", "CHF 1'234.50", "kr 1 234"), a
// percent sign after it ("45.2%"), parentheses around a negative ("(2,328)", as accountants write).
struct Decoration {
    std::string_view Currency; // as written ("$", "€", "kr", "CHF", "USD"); empty for none
    bool CurrencyAfter = false;
    bool Percent = false;
    bool Parentheses = false;
    bool Minus = false; // a negative written with a minus sign
    // A currency or a percent: what a column must have on all of its cells or on none.
    bool Decorated() const { return !Currency.empty() || Percent; }
    bool Plain() const { return !Decorated() && !Parentheses; }
};

// ReadCell, and a number in a decorated form too: its value is the number inside, negative in
// parentheses, a percent as written (45.2 for "45.2%"); `decoration` says how it was written. The
// number inside follows `format` as a plain cell does. The plain ReadCell takes such a cell for
// text: only a reader that holds each column to one form reads it.
Cell ReadCell(std::string_view text, const NumberFormat& format, double& value, Decoration& decoration);

// The same with a decimal point or, with `decimalComma`, a decimal comma as a semicolon file has.
Cell ReadCell(std::string_view text, bool decimalComma, double& value);

// What is wrong with a cell that is not a Number or Missing: its text quoted and, for a refused
// number, the marks in force, what it would mean with others and the option that says so. Goes
// after the file, line and column of a message.
std::string CellProblem(std::string_view text, Cell cell, const NumberFormat& format);

// True when the text holds an ASCII letter: the mark of a header line.
bool HasLetter(std::string_view text);

} // namespace gini

#include "datafile.h"

#include "yearrecord.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace gini {
namespace {

    // Longer than any sensible decimal number; a field beyond it is reported, not buffered.
    constexpr std::size_t FieldLimit = 1024;
    // How much of an offending field an error message quotes.
    constexpr std::size_t QuotedField = 40;
    static_assert(4096 >= 2 * FieldLimit + 4, "a whole field and its margin must fit the buffer");

    // Whether a plain decimal that from_chars finds out of range is too small rather than too
    // large: its first digit other than 0 stands after the period.
    bool beginsAfterPoint(const char* first, const char* last)
    {
        const char* point = std::find(first, last, '.');
        const char* digit = std::find_if(first, last, [](char c) { return c >= '1' && c <= '9'; });
        return digit > point;
    }

    bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

    bool isFieldEnd(char c) { return c == ',' || c == '\n' || isBlank(c); }

    // Plain decimal only: an optional minus, digits, at most one period, at least one digit;
    // from_chars alone would also take "inf", "nan" and exponents. Gives where such a number
    // starting at `first` ends, no further than `last`, or nullptr when it holds no digit.
    const char* plainDecimalEnd(const char* first, const char* last)
    {
        if (first != last && *first == '-')
            ++first;
        bool digit = false;
        bool point = false;
        for (; first != last; ++first) {
            if (static_cast<unsigned char>(*first - '0') < 10)
                digit = true;
            else if (*first == '.' && !point)
                point = true;
            else
                break;
        }
        return digit ? first : nullptr;
    }

    bool isPlainDecimal(const char* first, const char* last) { return plainDecimalEnd(first, last) == last; }

    // The field as a message quotes it: control characters, quotes and bytes outside ASCII
    // escaped, so a binary file cannot write terminal escapes. A longer field is cut, and the
    // mark stands after the closing quote, where it cannot be taken for the field's own text.
    std::string quote(const char* first, const char* last)
    {
        std::string text = "\"";
        const bool shortened = static_cast<std::size_t>(last - first) > QuotedField;
        if (shortened)
            last = first + QuotedField;
        for (; first != last; ++first) {
            const auto c = static_cast<unsigned char>(*first);
            if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
                text += static_cast<char>(c);
            } else {
                static constexpr char hex[] = "0123456789abcdef";
                text += "\\x";
                text += hex[c >> 4];
                text += hex[c & 0xf];
            }
        }
        text += shortened ? "\"..." : "\"";
        return text;
    }

} // namespace

DataFile::DataFile() = default;
DataFile::~DataFile() = default;

std::size_t DataFile::BufferSize() { return InputFile::BufferSize(); }

bool DataFile::Open(const std::string& path)
{
    Close();
    m_error.clear();
    if (!m_in.Open(path, InputFile::Encoding::Utf8, false)) {
        m_error = m_in.Error();
        return false;
    }
    markLoneCarriageReturns(m_in.Pos());
    return true;
}

void DataFile::Close()
{
    m_in.Close();
    m_afterComma = false;
    m_finished = Read::Value;
    m_line = 1;
    m_fieldOnLine = m_values = 0;
}

// Reads more behind what is left, its lone carriage returns marked. False on a read error or when
// the file has nothing more.
bool DataFile::fill()
{
    if (m_beforeRead)
        m_beforeRead();
    const std::size_t kept = m_in.End() - m_in.Pos();
    if (!m_in.Fill())
        return false;
    markLoneCarriageReturns(kept > 0 ? kept - 1 : 0);
    return true;
}

// Files from old Macs end their lines in a carriage return alone: such a return is read as a
// line end, while the return of a CRLF stays a blank before its line feed. The last character
// read is left as it is until the next read tells what follows it.
void DataFile::markLoneCarriageReturns(std::size_t from)
{
    if (m_in.End() == 0)
        return;
    char* const last = m_in.Data() + m_in.End() - 1;
    for (char* p = m_in.Data() + from; p < last; ++p) {
        p = static_cast<char*>(std::memchr(p, '\r', static_cast<std::size_t>(last - p)));
        if (!p)
            break;
        if (p[1] != '\n')
            *p = '\n';
    }
}

int DataFile::peek()
{
    if (m_in.Pos() == m_in.End() && !fill())
        return EOF;
    // A return as the last character read may be a line end: read on to find out.
    if (m_in.Data()[m_in.Pos()] == '\r' && m_in.Pos() + 1 == m_in.End())
        fill();
    return static_cast<unsigned char>(m_in.Data()[m_in.Pos()]);
}

DataFile::Read DataFile::fail(std::string problem, long long field)
{
    m_finished = Read::Failed;
    m_error = m_in.Name() + ": line " + std::to_string(m_line) + ", field " + std::to_string(field) + ": " + problem;
    return Read::Failed;
}

DataFile::Read DataFile::failRead()
{
    m_finished = Read::Failed;
    m_error = m_in.Error();
    return Read::Failed;
}

// Skips blanks and line ends up to the next field. False when the file ends first.
bool DataFile::skipToField()
{
    for (;;) {
        const int c = peek();
        if (c == EOF || c == ',')
            return c != EOF;
        if (c == '\n') {
            if (m_afterComma)
                return true; // the empty field is reported by the caller
            ++m_line;
            m_fieldOnLine = 0;
        } else if (!isBlank(c)) {
            return true;
        }
        m_in.Skip();
    }
}

bool DataFile::AtEnd()
{
    if (m_finished != Read::Value)
        return m_finished == Read::End;
    if (!m_in.IsOpen())
        return true;
    return !skipToField() && !m_afterComma && !m_in.Failed();
}

// The common case, a plain value directly followed by a comma or a line end well inside the
// buffer, read in one pass. Anything else (blanks, empty fields, bad text, the buffer's or the
// file's end) is left untouched for the general path below, which reports it.
bool DataFile::readPlainField(double& value)
{
    // The margin keeps every look below, a whole field and the character after it, in the buffer.
    constexpr auto margin = static_cast<std::ptrdiff_t>(FieldLimit + 2);
    const char* p = m_in.Data() + m_in.Pos();
    const char* const limit = m_in.Data() + m_in.End();
    long long line = m_line;
    long long fieldOnLine = m_fieldOnLine;
    if (!m_afterComma) {
        while (limit - p > margin && *p == '\n') {
            ++p;
            ++line;
            fieldOnLine = 0;
        }
    }
    if (limit - p <= margin)
        return false;
    // In the fixed format from_chars reads exactly the plain decimals (an optional minus, digits,
    // at most one period, at least one digit) but for "inf", "infinity" and "nan" in any case:
    // a field that does not begin with a digit or a period after its minus is not one of these.
    const char* const first = p;
    const char* const digits = first + (*first == '-' ? 1 : 0);
    if (static_cast<unsigned char>(*digits - '0') >= 10 && *digits != '.')
        return false;
    // No further than the longest field: a longer one ends on a digit, not on a separator.
    const auto [last, ec] = std::from_chars(first, first + FieldLimit, value, std::chars_format::fixed);
    if (ec != std::errc {})
        return false;
    // A CR of a CRLF line end stands where the general path would skip it as a blank.
    const bool crlf = last[0] == '\r' && last[1] == '\n';
    if (*last != ',' && *last != '\n' && !crlf)
        return false;
    m_line = line;
    m_fieldOnLine = fieldOnLine + 1;
    ++m_values;
    m_afterComma = *last == ',';
    m_in.Seek(static_cast<std::size_t>(last - m_in.Data()) + (m_afterComma || crlf ? 1 : 0));
    return true;
}

namespace {

    // A plain decimal as from_chars reads it in its fixed format, up to `last`: where it ends, or
    // nullptr when it is none or does not fit a double. Up to 15 digits with up to 22 decimals
    // (nearly every value of a data file) the digits as an integer and the power of ten are both
    // exact doubles, so their quotient is the correctly rounded value, the one from_chars gives,
    // at a fraction of its cost; anything longer is left to from_chars.
    const char* readDecimal(const char* first, const char* last, double& value)
    {
        const bool minus = *first == '-';
        const char* p = first + (minus ? 1 : 0);
        const auto digit = [&] { return p != last && static_cast<unsigned char>(*p - '0') < 10; };
        std::uint64_t digits = 0; // wraps past 19 digits, used only up to 15
        const char* const wholeStart = p;
        for (; digit(); ++p)
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        std::ptrdiff_t count = p - wholeStart;
        std::ptrdiff_t decimals = 0;
        if (p != last && *p == '.') {
            const char* const decimalsStart = ++p;
            for (; digit(); ++p)
                digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
            decimals = p - decimalsStart;
            count += decimals;
        }
        static constexpr std::array<double, 23> powers { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
        if (count > 0 && count <= 15 && decimals < static_cast<std::ptrdiff_t>(powers.size())) {
            value = static_cast<double>(digits) / powers[static_cast<std::size_t>(decimals)];
            if (minus)
                value = -value;
            return p;
        }
        const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
        return ec == std::errc {} ? end : nullptr;
    }

} // namespace

DataFile::Read DataFile::ReadYear(MonthValues& values)
{
    // The common shape, plain values each followed by a comma or a line end, read as
    // readPlainField reads them, but the position kept in place until the year is read or a
    // field needs the general path.
    int month = 0;
    if (m_finished == Read::Value && m_in.IsOpen()) {
        constexpr auto margin = static_cast<std::ptrdiff_t>(FieldLimit + 2);
        const char* p = m_in.Data() + m_in.Pos();
        const char* const limit = m_in.Data() + m_in.End();
        long long line = m_line;
        long long fieldOnLine = m_fieldOnLine;
        bool afterComma = m_afterComma;
        for (; month < MonthsPerYear; ++month) {
            const char* first = p;
            long long firstLine = line;
            long long firstFieldOnLine = fieldOnLine;
            if (!afterComma) {
                while (limit - first > margin && *first == '\n') {
                    ++first;
                    ++firstLine;
                    firstFieldOnLine = 0;
                }
            }
            if (limit - first <= margin)
                break;
            const char* const digits = first + (*first == '-' ? 1 : 0);
            if (static_cast<unsigned char>(*digits - '0') >= 10 && *digits != '.')
                break;
            const char* const last = readDecimal(first, first + FieldLimit, values[static_cast<std::size_t>(month)]);
            if (!last)
                break;
            const bool crlf = last[0] == '\r' && last[1] == '\n';
            if (*last != ',' && *last != '\n' && !crlf)
                break;
            line = firstLine;
            fieldOnLine = firstFieldOnLine + 1;
            afterComma = *last == ',';
            p = last + (afterComma || crlf ? 1 : 0);
        }
        m_line = line;
        m_fieldOnLine = fieldOnLine;
        m_values += month;
        m_afterComma = afterComma;
        m_in.Seek(static_cast<std::size_t>(p - m_in.Data()));
    }
    for (; month < MonthsPerYear; ++month) {
        const Read read = ReadField(values[static_cast<std::size_t>(month)]);
        if (read != Read::Value)
            return read;
    }
    return Read::Value;
}

DataFile::Read DataFile::ReadField(double& value)
{
    if (m_finished != Read::Value)
        return m_finished;
    if (m_in.IsOpen() && readPlainField(value))
        return Read::Value;
    if (!m_in.IsOpen()) {
        m_error = "no data file is open";
        return Read::Failed;
    }

    if (!skipToField()) {
        if (m_in.Failed())
            return failRead();
        if (m_afterComma)
            return fail("a value is missing after the last comma", m_fieldOnLine + 1);
        m_finished = Read::End;
        const long long year = m_values / MonthsPerYear + 1;
        const long long have = m_values % MonthsPerYear;
        m_error = m_in.Name() + ": the file ends after " + std::to_string(m_values)
            + (m_values == 1 ? " value: year " : " values: year ") + std::to_string(year)
            + (have == 0 ? " has none" : " has only " + std::to_string(have)) + " of its 12 values";
        return Read::End;
    }

    const long long field = m_fieldOnLine + 1;
    if (peek() == ',' || peek() == '\n')
        return fail("a value is missing (an empty field)", field);

    // Keep the whole field in the buffer so it can be parsed in place. A field whose end is in
    // the buffer already needs no read: from a pipe, that read would wait for the next line.
    const auto fieldEnds = [&] {
        const char* const limit = m_in.Data() + m_in.End();
        return std::find_if(static_cast<const char*>(m_in.Data() + m_in.Pos()), limit, isFieldEnd) != limit;
    };
    if (m_in.End() - m_in.Pos() <= FieldLimit && !fieldEnds() && !fill() && m_in.Failed())
        return failRead();
    const char* const first = m_in.Data() + m_in.Pos();
    const char* const limit = m_in.Data() + m_in.End();
    const char* last = first;
    while (last != limit && !isFieldEnd(*last))
        ++last;
    const std::size_t length = static_cast<std::size_t>(last - first);
    if (length > FieldLimit || !isPlainDecimal(first, last))
        return failField(field);
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range && beginsAfterPoint(first, last)) {
        // Too small for a double: read as the nearest one, a zero of the field's sign.
        value = *first == '-' ? -0.0 : 0.0;
        ec = std::errc {};
    }
    if (ec != std::errc {})
        return fail(quote(first, last) + " does not fit a double-precision number", field);

    // After the value only blanks may stand before the comma, the line end or the file's end.
    m_in.Skip(length);
    int c = peek();
    if (isBlank(c)) {
        std::string text(first, last); // the buffer may move while the blanks are skipped
        for (; isBlank(c); c = peek()) {
            if (text.size() <= FieldLimit)
                text += static_cast<char>(c);
            m_in.Skip();
        }
        if (c != ',' && c != '\n' && c != EOF)
            return failField(field, std::move(text));
    }
    m_fieldOnLine = field;
    ++m_values;
    m_afterComma = c == ',';
    if (m_afterComma)
        m_in.Skip();
    return Read::Value;
}

// Reports the field at the read position, `text` holding what of it has been read already: its
// text from its first character up to the next
// comma, line end or the file's end, blanks at its end dropped, and what is wrong with it.
// Reads on no further than the longest field allowed, so a file without separators ends the
// search as quickly as a short one.
DataFile::Read DataFile::failField(long long field, std::string text)
{
    for (int c = peek(); c != EOF && c != ',' && c != '\n' && text.size() <= FieldLimit; c = peek()) {
        text += static_cast<char>(c);
        m_in.Skip();
    }
    if (text.size() > FieldLimit)
        return fail("a field of more than " + std::to_string(FieldLimit)
                + " characters: " + quote(text.data(), text.data() + text.size()),
            field);
    while (!text.empty() && isBlank(text.back()))
        text.pop_back();
    const char* const first = text.data();
    const char* const last = first + text.size();
    // Numbers with blanks between them are told apart from text: the blanks are then most
    // likely meant as separators.
    bool numbers = true;
    for (const char* piece = first; piece != last && numbers;) {
        const char* const pieceEnd = std::find_if(piece, last, [](char c) { return isBlank(c); });
        numbers = isPlainDecimal(piece, pieceEnd);
        piece = std::find_if_not(pieceEnd, last, [](char c) { return isBlank(c); });
    }
    if (numbers)
        return fail(
            quote(first, last) + " is not one number: blanks do not separate values, commas and line ends do", field);
    return fail(quote(first, last) + " is not a number", field);
}

} // namespace gini

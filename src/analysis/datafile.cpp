#include "datafile.h"

#include "yearrecord.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace gini {
namespace {

    constexpr std::size_t BufferSize = 256 * 1024;
    // Longer than any sensible decimal number; a field beyond it is reported, not buffered.
    constexpr std::size_t MaxField = 1024;
    // How much of an offending field an error message quotes.
    constexpr std::size_t QuotedField = 40;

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

    // The field as a message quotes it: shortened, control characters and bytes outside ASCII
    // escaped, so a binary file cannot write terminal escapes.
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
        text += shortened ? "...\"" : "\"";
        return text;
    }

} // namespace

DataFile::DataFile() = default;
DataFile::~DataFile() = default;

bool DataFile::Open(const std::string& path)
{
    Close();
    m_path = path;
    m_error.clear();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        m_error = "cannot open \"" + path + "\": it is a directory, not a data file";
        return false;
    }
    m_file.reset(std::fopen(path.c_str(), "rb"));
    if (!m_file) {
        m_error = "cannot open \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    m_buffer.resize(BufferSize);
    if (!fill() && !m_eof) {
        failRead();
        m_file.reset();
        return false;
    }
    static constexpr char bom[] = "\xEF\xBB\xBF";
    if (m_end >= 3 && std::memcmp(m_buffer.data(), bom, 3) == 0)
        m_pos = 3;
    return true;
}

void DataFile::Close()
{
    m_file.reset();
    m_buffer = {};
    m_pos = m_end = 0;
    m_eof = m_afterComma = false;
    m_finished = Read::Value;
    m_line = 1;
    m_fieldOnLine = m_values = 0;
}

// Moves what is left to the front of the buffer and reads more behind it. False on a read error
// or when the file has nothing more.
bool DataFile::fill()
{
    if (m_eof)
        return false;
    if (m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    const std::size_t kept = m_end;
    const std::size_t got = std::fread(m_buffer.data() + m_end, 1, m_buffer.size() - m_end, m_file.get());
    m_end += got;
    if (got == 0) {
        if (std::ferror(m_file.get()))
            return false;
        m_eof = true;
        return false;
    }
    markLoneCarriageReturns(kept > 0 ? kept - 1 : 0);
    return true;
}

// Files from old Macs end their lines in a carriage return alone: such a return is read as a
// line end, while the return of a CRLF stays a blank before its line feed. The last character
// read is left as it is until the next read tells what follows it.
void DataFile::markLoneCarriageReturns(std::size_t from)
{
    char* const last = m_buffer.data() + m_end - 1;
    for (char* p = m_buffer.data() + from; p < last; ++p) {
        p = static_cast<char*>(std::memchr(p, '\r', static_cast<std::size_t>(last - p)));
        if (!p)
            break;
        if (p[1] != '\n')
            *p = '\n';
    }
}

int DataFile::peek()
{
    if (m_pos == m_end && !fill())
        return EOF;
    // A return as the last character read may be a line end: read on to find out.
    if (m_buffer[m_pos] == '\r' && m_pos + 1 == m_end)
        fill();
    return static_cast<unsigned char>(m_buffer[m_pos]);
}

DataFile::Read DataFile::fail(std::string problem, long long field)
{
    m_finished = Read::Failed;
    m_error = m_path + ": line " + std::to_string(m_line) + ", field " + std::to_string(field) + ": " + problem;
    return Read::Failed;
}

DataFile::Read DataFile::failRead()
{
    m_finished = Read::Failed;
    m_error = "cannot read \"" + m_path + "\": " + std::strerror(errno);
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
        ++m_pos;
    }
}

bool DataFile::AtEnd()
{
    if (m_finished != Read::Value)
        return m_finished == Read::End;
    if (!m_file)
        return true;
    return !skipToField() && !m_afterComma && !std::ferror(m_file.get());
}

// The common case, a plain value directly followed by a comma or a line end well inside the
// buffer, read in one pass. Anything else (blanks, empty fields, bad text, the buffer's or the
// file's end) is left untouched for the general path below, which reports it.
bool DataFile::readPlainField(double& value)
{
    // The margin keeps every look below, a whole field and the character after it, in the buffer.
    constexpr auto margin = static_cast<std::ptrdiff_t>(MaxField + 2);
    const char* p = m_buffer.data() + m_pos;
    const char* const limit = m_buffer.data() + m_end;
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
    // Finds the field's end and checks it is a plain decimal in the same pass.
    const char* const first = p;
    const char* const last = plainDecimalEnd(first, first + MaxField);
    if (!last)
        return false;
    // A CR of a CRLF line end stands where the general path would skip it as a blank.
    const bool crlf = last[0] == '\r' && last[1] == '\n';
    if (*last != ',' && *last != '\n' && !crlf)
        return false;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (ec != std::errc {} || end != last)
        return false;
    m_line = line;
    m_fieldOnLine = fieldOnLine + 1;
    ++m_values;
    m_afterComma = *last == ',';
    m_pos = static_cast<std::size_t>(last - m_buffer.data()) + (m_afterComma || crlf ? 1 : 0);
    return true;
}

DataFile::Read DataFile::ReadField(double& value)
{
    if (m_finished != Read::Value)
        return m_finished;
    if (m_file && readPlainField(value))
        return Read::Value;
    if (!m_file) {
        m_error = "no data file is open";
        return Read::Failed;
    }

    if (!skipToField()) {
        if (std::ferror(m_file.get()))
            return failRead();
        if (m_afterComma)
            return fail("a value is missing after the last comma", m_fieldOnLine + 1);
        m_finished = Read::End;
        const long long year = m_values / MonthsPerYear + 1;
        const long long have = m_values % MonthsPerYear;
        m_error = m_path + ": the file ends after " + std::to_string(m_values)
            + (m_values == 1 ? " value: year " : " values: year ") + std::to_string(year)
            + (have == 0 ? " has none" : " has only " + std::to_string(have)) + " of its 12 values";
        return Read::End;
    }

    const long long field = m_fieldOnLine + 1;
    if (peek() == ',' || peek() == '\n')
        return fail("a value is missing (an empty field)", field);

    // Keep the whole field in the buffer so it can be parsed in place.
    if (m_end - m_pos <= MaxField && !m_eof && !fill() && !m_eof)
        return failRead();
    const char* const first = m_buffer.data() + m_pos;
    const char* const limit = m_buffer.data() + m_end;
    const char* last = first;
    while (last != limit && !isFieldEnd(*last))
        ++last;
    if (static_cast<std::size_t>(last - first) > MaxField || (last == limit && !m_eof))
        return fail("a field of more than " + std::to_string(MaxField) + " characters: " + quote(first, last), field);
    if (!isPlainDecimal(first, last))
        return fail(quote(first, last) + " is not a number", field);
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (ec != std::errc {} || end != last)
        return fail(quote(first, last) + " does not fit a double-precision number", field);
    m_pos = static_cast<std::size_t>(last - m_buffer.data());

    // After the value only blanks may stand before the comma, the line end or the file's end.
    int c = peek();
    if (isBlank(c)) {
        std::string text(first, last); // the buffer may move while the blanks are skipped
        for (; isBlank(c); c = peek()) {
            if (text.size() <= QuotedField)
                text += static_cast<char>(c);
            ++m_pos;
        }
        if (c != ',' && c != '\n' && c != EOF) {
            for (std::size_t i = m_pos;
                 i < m_end && m_buffer[i] != ',' && m_buffer[i] != '\n' && text.size() <= QuotedField; ++i)
                text += m_buffer[i];
            while (isBlank(text.back()))
                text.pop_back();
            return fail(quote(text.data(), text.data() + text.size())
                    + " is not one number: blanks do not separate values, commas and line ends do",
                field);
        }
    }
    m_fieldOnLine = field;
    ++m_values;
    m_afterComma = c == ',';
    if (m_afterComma)
        ++m_pos;
    return Read::Value;
}

} // namespace gini

#include "csvfields.h"

#include "directionmarks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace gini {
namespace {

    constexpr std::size_t QuotedLength = 40;

    bool isBlank(int c, char delimiter) { return c == ' ' || (c == '\t' && delimiter != '\t'); }

    bool equalsNoCase(std::string_view a, std::string_view b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    }

    bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool allDigits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), isDigit); }

    // The text of a cell without its flags (SplitFlags).
    bool isMissingMarker(std::string_view text)
    {
        static constexpr std::array<std::string_view, 7> markers = { "NA", "NaN", ".", "..", ":", "-", "" };
        return std::any_of(markers.begin(), markers.end(), [&](std::string_view m) { return equalsNoCase(text, m); });
    }

} // namespace

CsvReader::CsvReader() = default;
CsvReader::~CsvReader() = default;

bool CsvReader::Open(const std::string& path, InputFile::Encoding encoding)
{
    m_error.clear();
    m_failure = Failure::None;
    m_finished = Next::Record;
    m_line = 1;
    m_recordLine = 0;
    if (!m_in.Open(path, encoding)) {
        m_error = m_in.Error();
        return false;
    }
    return true;
}

int CsvReader::peek()
{
    if (m_in.Pos() == m_in.End() && !m_in.Fill())
        return EOF;
    return static_cast<unsigned char>(m_in.Data()[m_in.Pos()]);
}

// One character, with CRLF and a lone CR both given as a line feed.
int CsvReader::get()
{
    if (m_in.Pos() == m_in.End() && !m_in.Fill())
        return EOF;
    const char c = m_in.Data()[m_in.Pos()];
    m_in.Skip();
    if (c != '\r')
        return static_cast<unsigned char>(c);
    if (peek() == '\n')
        m_in.Skip();
    return '\n';
}

// One character as the file holds it: inside quotes a CR is part of the field (RFC 4180).
int CsvReader::getRaw()
{
    if (m_in.Pos() == m_in.End() && !m_in.Fill())
        return EOF;
    const char c = m_in.Data()[m_in.Pos()];
    m_in.Skip();
    return static_cast<unsigned char>(c);
}

// The first non-blank line is looked at whole: when it is longer than what the buffer holds (a
// header of thousands of series), the buffer grows, up to the largest record read.
void CsvReader::detectDelimiter()
{
    if (m_in.End() - m_in.Pos() < InputFile::BufferSize() / 2)
        m_in.Fill();
    int tabs = 0, semicolons = 0, commas = 0;
    for (;;) {
        tabs = semicolons = commas = 0;
        bool quoted = false;
        bool seen = false; // anything but blanks and line ends yet
        bool ended = false;
        for (std::size_t i = m_in.Pos(); i < m_in.End() && !ended; ++i) {
            const char c = m_in.Data()[i];
            if (c == '"')
                quoted = !quoted;
            else if (quoted)
                continue;
            else if (c == '\n' || c == '\r')
                ended = seen;
            else if (c == '\t')
                ++tabs;
            else if (c == ';')
                ++semicolons;
            else if (c == ',')
                ++commas;
            if (c != ' ' && c != '\n' && c != '\r')
                seen = true;
        }
        if (ended || m_in.AtEof() || !m_in.Grow(MaxRecord))
            break;
    }
    const int most = std::max({ tabs, semicolons, commas });
    m_delimiter = most == 0 ? ',' : tabs == most ? '\t' : semicolons == most ? ';' : ',';
}

void CsvReader::SkipLines(long long count)
{
    for (; count > 0; --count) {
        int c = get();
        while (c != '\n' && c != EOF)
            c = get();
        if (c == EOF)
            return;
        ++m_line;
    }
}

CsvReader::Next CsvReader::fail(Failure failure, const std::string& problem)
{
    m_finished = Next::Failed;
    m_failure = failure;
    m_error = m_in.Name() + ": line " + std::to_string(m_line) + ": " + problem;
    return Next::Failed;
}

CsvReader::Next CsvReader::failRead()
{
    return fail(m_in.NotText() ? Failure::NotText : Failure::Read, m_in.Problem());
}

// A field that is not UTF-8 is refused rather than kept as bytes: names and cells are compared,
// shown and written as UTF-8, and the file's encoding is what --encoding states.
bool CsvReader::checkText(const std::vector<std::string>& fields)
{
    for (std::size_t c = 0; c < fields.size(); ++c) {
        const std::string& field = fields[c];
        if (std::all_of(field.begin(), field.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })
            || IsValidUtf8(field))
            continue;
        m_finished = Next::Failed;
        m_failure = Failure::NotText;
        m_error = m_in.Name() + ": line " + std::to_string(m_recordLine) + ", field " + std::to_string(c + 1) + ": "
            + QuoteText(field) + " is not UTF-8 text; " + m_in.EncodingAdvice();
        return false;
    }
    return true;
}

// Most lines of a big file are whole in the buffer and hold no quote, blank or carriage return:
// such a line is split at its delimiters at once. Anything else, or a line without a field that
// holds text, is left to the general reading below: false, and nothing read.
// `ascii` says whether the line held only ASCII, which needs no check that it is UTF-8.
bool CsvReader::readPlainLine(std::vector<std::string>& fields, bool& ascii)
{
    if (m_delimiter != ',' && m_delimiter != ';' && m_delimiter != '\t')
        return false;
    const char* const start = m_in.Data() + m_in.Pos();
    const char* const end = m_in.Data() + m_in.End();
    const std::size_t longest = std::min<std::size_t>(end - start, MaxField);
    std::size_t count = 0;
    std::size_t from = 0;
    bool anything = false;
    // The characters that end a field or send the line to the general reading.
    static constexpr auto special = [] {
        std::array<bool, 256> table {};
        for (const unsigned char c : { '\n', '\r', '"', ' ', '\t', ',', ';' })
            table[c] = true;
        for (std::size_t c = 0x80; c < table.size(); ++c)
            table[c] = true;
        return table;
    }();
    ascii = true;
    for (std::size_t i = 0; i < longest; ++i) {
        const char c = start[i];
        if (!special[static_cast<unsigned char>(c)])
            continue;
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            continue;
        }
        if (c == m_delimiter || c == '\n') {
            if (fields.size() <= count)
                fields.emplace_back();
            fields[count++].assign(start + from, i - from);
            anything = anything || i > from;
            from = i + 1;
            if (c == '\n') {
                if (!anything)
                    return false;
                fields.resize(count);
                m_in.Skip(i + 1);
                ++m_line;
                return true;
            }
        } else if (c == '"' || c == '\r' || c == ' ' || c == '\t') {
            return false;
        }
    }
    return false;
}

CsvReader::Next CsvReader::ReadRecord(std::vector<std::string>& fields)
{
    if (m_finished != Next::Record)
        return m_finished;
    if (!m_in.IsOpen()) {
        m_error = "no file is open";
        m_failure = Failure::Read;
        return m_finished = Next::Failed;
    }
    if (m_delimiter == 0)
        detectDelimiter();

    for (;;) {
        m_recordLine = m_line;
        if (bool ascii = true; readPlainLine(fields, ascii))
            return ascii || checkText(fields) ? Next::Record : Next::Failed;
        std::size_t count = 0;
        std::size_t size = 0; // of the fields before the current one, with their delimiters
        bool anything = false; // a quoted or non-empty field
        int c = 0;
        do {
            if (count == MaxFields)
                return fail(Failure::TooManyFields, "more than " + std::to_string(MaxFields) + " fields on one line");
            if (count > 0 && (size += fields[count - 1].size() + 1) > MaxRecord)
                return fail(
                    Failure::TooManyFields, "a record of more than " + std::to_string(MaxRecord >> 20) + " MiB");
            if (fields.size() <= count)
                fields.emplace_back();
            std::string& field = fields[count++];
            field.clear();
            while (isBlank(peek(), m_delimiter))
                m_in.Skip();
            c = get();
            if (c == '"') {
                anything = true;
                const long long opened = m_line;
                for (;;) {
                    c = getRaw();
                    if (c == EOF) {
                        if (m_in.Failed())
                            return failRead();
                        m_line = opened;
                        return fail(Failure::Unclosed, "a quote opens a field that never closes");
                    }
                    if (c == '"') {
                        if (peek() != '"')
                            break;
                        m_in.Skip();
                    } else if (c == '\n' || (c == '\r' && peek() != '\n')) {
                        ++m_line;
                    }
                    if (field.size() == MaxField)
                        return fail(Failure::LongQuoted,
                            "a quoted field of more than " + std::to_string(MaxField) + " characters");
                    field += static_cast<char>(c);
                }
                while (isBlank(peek(), m_delimiter))
                    m_in.Skip();
                c = get();
                if (c != m_delimiter && c != '\n' && c != EOF)
                    return fail(Failure::TextAfterQuote,
                        "field " + std::to_string(count)
                            + " has text after its closing quote: " + QuoteText(field + '"' + static_cast<char>(c)));
            } else {
                while (c != m_delimiter && c != '\n' && c != EOF) {
                    if (field.size() == MaxField)
                        return fail(Failure::LongField,
                            "field " + std::to_string(count) + " is longer than " + std::to_string(MaxField)
                                + " characters: " + QuoteText(field));
                    // The field from `c`, still in the buffer, as far as the buffer holds it, at
                    // once: a field without quotes ends only at the delimiter or a line end.
                    const char* const data = m_in.Data();
                    const std::size_t from = m_in.Pos() - 1;
                    const std::size_t room = std::min(m_in.End(), from + (MaxField - field.size()));
                    std::size_t to = m_in.Pos();
                    while (to < room && data[to] != m_delimiter && data[to] != '\n' && data[to] != '\r')
                        ++to;
                    field.append(data + from, to - from);
                    m_in.Skip(to - m_in.Pos());
                    c = get();
                }
                while (!field.empty() && isBlank(static_cast<unsigned char>(field.back()), m_delimiter))
                    field.pop_back();
                anything = anything || !field.empty();
            }
        } while (c == m_delimiter);
        if (c == '\n')
            ++m_line;
        else if (m_in.Failed())
            return failRead();
        if (anything) {
            fields.resize(count);
            return checkText(fields) ? Next::Record : Next::Failed;
        }
        if (c == EOF)
            return m_finished = Next::End;
    }
}

namespace {

    // The length of the UTF-8 sequence at the start of `text`, 0 when it is not one.
    std::size_t utf8Length(std::string_view text)
    {
        const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
        const unsigned char c = byte(0);
        const auto follows = [&](std::size_t count, unsigned char low, unsigned char high) -> std::size_t {
            if (byte(1) < low || byte(1) > high)
                return 0;
            for (std::size_t i = 2; i <= count; ++i) {
                if (byte(i) < 0x80 || byte(i) > 0xBF)
                    return 0;
            }
            return count + 1;
        };
        if (c < 0x80)
            return text.empty() ? 0 : 1;
        if (c >= 0xC2 && c <= 0xDF)
            return follows(1, 0x80, 0xBF);
        if (c == 0xE0)
            return follows(2, 0xA0, 0xBF);
        if (c == 0xED)
            return follows(2, 0x80, 0x9F);
        if (c >= 0xE1 && c <= 0xEF)
            return follows(2, 0x80, 0xBF);
        if (c == 0xF0)
            return follows(3, 0x90, 0xBF);
        if (c >= 0xF1 && c <= 0xF3)
            return follows(3, 0x80, 0xBF);
        if (c == 0xF4)
            return follows(3, 0x80, 0x8F);
        return 0;
    }

    // C1 controls and the marks that turn the direction of text, which a terminal acts on.
    bool isControl(std::string_view character)
    {
        const auto c = static_cast<unsigned char>(character[0]);
        if (character.size() == 1)
            return c < 0x20 || c == 0x7f;
        if (c == 0xC2)
            return static_cast<unsigned char>(character[1]) < 0xA0;
        return DirectionControlLength(character) == character.size();
    }

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8Length(text.substr(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string QuoteText(std::string_view text)
{
    std::string quoted = "\"";
    std::size_t i = 0;
    while (i < text.size() && i < QuotedLength) {
        const std::size_t length = utf8Length(text.substr(i));
        const std::string_view character = text.substr(i, std::max<std::size_t>(length, 1));
        if (length > 0 && character != "\"" && character != "\\" && !isControl(character)) {
            quoted += character;
        } else {
            for (const char ch : character) {
                static constexpr char hex[] = "0123456789abcdef";
                const auto c = static_cast<unsigned char>(ch);
                quoted += "\\x";
                quoted += hex[c >> 4];
                quoted += hex[c & 0xf];
            }
        }
        i += character.size();
    }
    quoted += i < text.size() ? "...\"" : "\"";
    return quoted;
}

namespace {

    char otherMark(char mark) { return mark == ',' ? '.' : ','; }

    // The text with a no-break space (U+00A0) or a narrow no-break space (U+202F), as French
    // and Norwegian spreadsheets group digits, turned into a plain blank.
    std::string plainBlanks(std::string_view text)
    {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.substr(i, 2) == "\xC2\xA0") {
                out += ' ';
                ++i;
            } else if (text.substr(i, 3) == "\xE2\x80\xAF") {
                out += ' ';
                i += 2;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    // The number `text` (no sign, no blanks around) means with `decimal` and `grouping`, as
    // digits with a period for from_chars; false when it means none.
    bool normalise(std::string_view text, char decimal, char grouping, std::string& out)
    {
        out.clear();
        std::string_view mantissa = text;
        std::string_view exponent;
        const std::size_t e = text.find_first_of("eE");
        if (e != std::string_view::npos) {
            mantissa = text.substr(0, e);
            exponent = text.substr(e + 1);
            if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
                exponent.remove_prefix(1);
            if (!allDigits(exponent))
                return false;
            grouping = NumberFormat::NoGrouping; // R never groups the digits of an exponent form
        }
        const std::size_t point = mantissa.find(decimal);
        const std::string_view whole = mantissa.substr(0, point);
        const std::string_view decimals
            = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
        if (!decimals.empty() && !allDigits(decimals))
            return false;
        const bool grouped = grouping != NumberFormat::NoGrouping && grouping != NumberFormat::Unsettled
            && whole.find(grouping) != std::string_view::npos;
        if (grouped) {
            std::size_t from = 0;
            for (bool lead = true;; lead = false) {
                const std::size_t mark = whole.find(grouping, from);
                const std::string_view group = whole.substr(from, mark == std::string_view::npos ? mark : mark - from);
                // A lead group of 0 ("0.356") is never grouped thousands: it is a decimal.
                if (!allDigits(group) || (lead ? group.size() > 3 || group[0] == '0' : group.size() != 3))
                    return false;
                out += group;
                if (mark == std::string_view::npos)
                    break;
                from = mark + 1;
            }
        } else {
            if (!whole.empty() && !allDigits(whole))
                return false;
            out += whole;
        }
        if (out.empty() && decimals.empty())
            return false;
        out += '.';
        out += decimals;
        if (e != std::string_view::npos) {
            out += 'e';
            out += text.substr(e + 1);
        }
        return true;
    }

    // The forms a spreadsheet, R or pandas writes numbers in, to tell a refused number from text.
    constexpr std::array<NumberFormat, 8> KnownFormats = { {
        { ',', '.' },
        { '.', ',' },
        { ',', ' ' },
        { '.', ' ' },
        { '.', '\'' },
        { ',', '\'' },
        { '.', NumberFormat::NoGrouping },
        { ',', NumberFormat::NoGrouping },
    } };

    // "1.240", "12.500": a decimal point with three decimals, or a period between thousands.
    bool periodOrGroup(std::string_view text)
    {
        const std::size_t point = text.find('.');
        return point >= 1 && point <= 3 && text[0] != '0' && text.size() == point + 4
            && allDigits(text.substr(0, point)) && allDigits(text.substr(point + 1));
    }

    // Currency symbols and ISO codes as spreadsheets write them beside an amount; longer ones
    // first where one begins another ("US$" before "$", "kr." before "kr").
    constexpr std::array<std::string_view, 39> Currencies = { "US$", "R$", "$", "\xE2\x82\xAC", "\xC2\xA3", "\xC2\xA5",
        "\xE2\x82\xB9", "\xE2\x82\xBD", "\xE2\x82\xA9", "\xE2\x82\xBA", "kr.", "kr", "K\xC4\x8D", "z\xC5\x82", "Fr.",
        "CHF", "USD", "EUR", "GBP", "JPY", "CNY", "SEK", "NOK", "DKK", "ISK", "PLN", "CZK", "HUF", "CAD", "AUD", "NZD",
        "INR", "BRL", "MXN", "ZAR", "TRY", "KRW", "HKD", "SGD" };

    bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

    // A currency at the start (`before`) or the end of `text`, not run into a word ("EURO").
    std::string_view currencyAt(std::string_view text, bool before)
    {
        for (const std::string_view currency : Currencies) {
            if (text.size() <= currency.size())
                continue;
            const bool found = before ? text.substr(0, currency.size()) == currency
                                      : text.substr(text.size() - currency.size()) == currency;
            if (!found)
                continue;
            const char edge = before ? currency.back() : currency.front();
            const char beside = before ? text[currency.size()] : text[text.size() - currency.size() - 1];
            if (isLetter(edge) && isLetter(beside))
                continue;
            return currency;
        }
        return {};
    }

    // The number inside a decorated cell (blanks plain, trimmed), with a minus for a negative in
    // any form, and how it is decorated; false when the cell has no decoration, or two currencies,
    // a currency and a percent, or a minus inside parentheses.
    bool undecorate(std::string_view text, Decoration& decoration, std::string& inner)
    {
        decoration = {};
        if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
            decoration.Parentheses = true;
            text = TrimBlanks(text.substr(1, text.size() - 2));
        }
        const auto takeMinus = [&] {
            if (text.empty() || text[0] != '-' || decoration.Minus)
                return;
            decoration.Minus = true;
            text = TrimBlanks(text.substr(1));
        };
        takeMinus(); // "-$5", "-1.234,56 €"
        decoration.Currency = currencyAt(text, true);
        if (!decoration.Currency.empty()) {
            text = TrimBlanks(text.substr(decoration.Currency.size()));
            takeMinus(); // "$-5", "€ -5"
        }
        if (!text.empty() && text.back() == '%') {
            decoration.Percent = true;
            text = TrimBlanks(text.substr(0, text.size() - 1));
        } else if (decoration.Currency.empty()) {
            decoration.Currency = currencyAt(text, false);
            decoration.CurrencyAfter = !decoration.Currency.empty();
            text = TrimBlanks(text.substr(0, text.size() - decoration.Currency.size()));
        }
        if (decoration.Plain() || (decoration.Percent && !decoration.Currency.empty())
            || (decoration.Minus && decoration.Parentheses) || text.empty() || text[0] == '-')
            return false;
        inner.assign(decoration.Minus || decoration.Parentheses ? "-" : "");
        inner += text;
        return true;
    }

    struct Parsed {
        Cell cell = Cell::Text;
        std::string digits; // normalised, for from_chars
    };

    // With `decoration`, a decorated number is read too, and `*decoration` says how it was written.
    Parsed parseCell(std::string_view text, const NumberFormat& format, Decoration* decoration = nullptr)
    {
        Parsed parsed;
        SplitFlags(TrimBlanks(text), text);
        if (isMissingMarker(text)) {
            parsed.cell = Cell::Missing;
            return parsed;
        }
        std::string body = plainBlanks(text);
        std::string_view rest = TrimBlanks(body);
        const bool negative = !rest.empty() && rest[0] == '-';
        if (negative)
            rest.remove_prefix(1);
        if (normalise(rest, format.Decimal, format.Grouping, parsed.digits)) {
            if (format.PeriodUnsettled && periodOrGroup(rest)) {
                parsed.cell = Cell::Refused;
                return parsed;
            }
            if (negative)
                parsed.digits.insert(0, 1, '-');
            parsed.cell = Cell::Number;
            if (decoration)
                decoration->Minus = negative;
            return parsed;
        }
        std::string inner;
        Decoration found;
        if (decoration && undecorate(TrimBlanks(body), found, inner)) {
            Parsed within = parseCell(inner, format);
            if (within.cell == Cell::Number || within.cell == Cell::Refused) {
                *decoration = found;
                return within;
            }
        }
        std::string other;
        for (const NumberFormat& known : KnownFormats) {
            if (normalise(rest, known.Decimal, known.Grouping, other)) {
                parsed.cell = Cell::Refused;
                break;
            }
        }
        return parsed;
    }

    std::string markName(char mark)
    {
        switch (mark) {
        case '.':
            return "a period";
        case ',':
            return "a comma";
        case ' ':
            return "a blank";
        case '\'':
            return "an apostrophe";
        default:
            return "no mark";
        }
    }

    std::string thousandsOption(char mark)
    {
        switch (mark) {
        case ' ':
            return "--thousands ' '";
        case '\'':
            return "--thousands \"'\"";
        case NumberFormat::NoGrouping:
            return "--thousands none";
        default:
            return std::string("--thousands ") + mark;
        }
    }

    // The value a normalised number has, as a message shows it: grouping dropped, a period.
    std::string shownValue(std::string digits, bool negative)
    {
        if (digits.find('e') == std::string::npos) {
            while (!digits.empty() && digits.back() == '0' && digits.find('.') != std::string::npos)
                digits.pop_back();
            if (!digits.empty() && digits.back() == '.')
                digits.pop_back();
        }
        if (digits.empty() || digits[0] == '.')
            digits.insert(0, 1, '0'); // ".000" is 0
        return (negative ? "-" : "") + digits;
    }

} // namespace

NumberFormat SettleNumberFormat(
    std::optional<char> decimal, std::optional<char> thousands, bool decimalComma, char delimiter)
{
    NumberFormat format;
    if (decimal)
        format.Decimal = *decimal;
    else if (decimalComma || (thousands && *thousands == '.'))
        format.Decimal = ',';
    else if (thousands && *thousands == ',')
        format.Decimal = '.';
    else
        format.Decimal = delimiter == ';' ? ',' : '.';
    if (thousands)
        format.Grouping = *thousands;
    else if (decimal || format.Decimal == ',')
        format.Grouping = otherMark(format.Decimal);
    else
        format.Grouping = NumberFormat::Unsettled;
    format.PeriodUnsettled = delimiter == '\t' && !decimal && !thousands && !decimalComma;
    return format;
}

std::string DescribeNumberFormat(const NumberFormat& format)
{
    std::string text = format.Decimal == ',' ? "a decimal comma" : "a decimal point";
    if (format.Grouping == NumberFormat::Unsettled)
        return text + " and no stated mark between thousands";
    return text + " and " + markName(format.Grouping) + " between thousands";
}

namespace {

    // Most cells of a big file are digits with an optional minus and decimals ("-1234.56"): their
    // meaning is the same in every format but a tab-separated file's unsettled period (1.240), so
    // they are read straight away, with the value parseCell would give. False for anything else.
    bool readPlainNumber(std::string_view text, const NumberFormat& format, double& value, Cell& cell)
    {
        if (format.PeriodUnsettled || text.empty())
            return false;
        const std::size_t whole = text[0] == '-' ? 1 : 0;
        std::size_t point = std::string_view::npos;
        std::uint64_t digits = 0; // wraps past 19 digits, used only up to 15
        for (std::size_t i = whole; i < text.size(); ++i) {
            const char c = text[i];
            if (isDigit(c))
                digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            else if (c == format.Decimal && point == std::string_view::npos && i > whole)
                point = i;
            else
                return false;
        }
        if (text.size() == whole || point == text.size() - 1)
            return false;
        // Up to 15 digits with up to 22 decimals: the digits as an integer and the power of ten
        // are both exact doubles, so their quotient is the correctly rounded value, the one
        // from_chars gives.
        static constexpr std::array<double, 23> powers { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
        const std::size_t decimals = point == std::string_view::npos ? 0 : text.size() - point - 1;
        if (text.size() - whole - (point == std::string_view::npos ? 0 : 1) <= 15 && decimals < powers.size()) {
            value = static_cast<double>(digits) / powers[decimals];
            if (whole == 1)
                value = -value;
            cell = Cell::Number;
            return true;
        }
        std::array<char, 64> copy; // from_chars reads a period only
        const char* first = text.data();
        if (point != std::string_view::npos && format.Decimal != '.') {
            if (text.size() > copy.size())
                return false;
            std::copy(text.begin(), text.end(), copy.begin());
            copy[point] = '.';
            first = copy.data();
        }
        const char* const last = first + text.size();
        const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
        cell = ec != std::errc {} || end != last || !std::isfinite(value) ? Cell::OutOfRange : Cell::Number;
        return true;
    }

} // namespace

namespace {

    // Every other cell, kept out of line so that the plain numbers' way stays short.
    [[gnu::noinline]] Cell readOtherCell(
        std::string_view text, const NumberFormat& format, double& value, Decoration* decoration = nullptr)
    {
        const Parsed parsed = parseCell(text, format, decoration);
        if (parsed.cell != Cell::Number)
            return parsed.cell;
        const char* const first = parsed.digits.data();
        const char* const last = first + parsed.digits.size();
        const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
        if (ec != std::errc {} || end != last || !std::isfinite(value))
            return Cell::OutOfRange;
        return Cell::Number;
    }

} // namespace

Cell ReadCell(std::string_view text, const NumberFormat& format, double& value)
{
    Cell plain = Cell::Text;
    if (readPlainNumber(text, format, value, plain))
        return plain;
    return readOtherCell(text, format, value);
}

Cell ReadCell(std::string_view text, const NumberFormat& format, double& value, Decoration& decoration)
{
    decoration = {};
    Cell plain = Cell::Text;
    if (readPlainNumber(text, format, value, plain)) {
        decoration.Minus = text[0] == '-';
        return plain;
    }
    return readOtherCell(text, format, value, &decoration);
}

Cell ReadCell(std::string_view text, bool decimalComma, double& value)
{
    return ReadCell(text, SettleNumberFormat(std::nullopt, std::nullopt, decimalComma, ','), value);
}

std::string CellProblem(std::string_view text, Cell cell, const NumberFormat& format)
{
    if (cell == Cell::OutOfRange)
        return QuoteText(text) + " does not fit a double-precision number";
    if (cell != Cell::Refused)
        return QuoteText(text) + " is neither a number nor a missing-cell mark (empty, NA, NaN, ., .., : or -)";

    // What the text means in the forms it is a number in, each with the options that state it;
    // of a decorated cell, what the number inside means.
    std::string body = plainBlanks(TrimBlanks(text));
    std::string inner;
    Decoration decoration;
    if (undecorate(TrimBlanks(body), decoration, inner))
        body = inner;
    std::string_view rest = TrimBlanks(body);
    const bool negative = !rest.empty() && rest[0] == '-';
    if (negative)
        rest.remove_prefix(1);
    std::vector<std::pair<std::string, std::string>> readings; // value, the option that gives it
    std::string digits;
    for (const NumberFormat& known : KnownFormats) {
        if (!normalise(rest, known.Decimal, known.Grouping, digits))
            continue;
        const std::string shown = shownValue(digits, negative);
        if (std::any_of(readings.begin(), readings.end(), [&](const auto& r) { return r.first == shown; }))
            continue;
        const bool grouped = known.Grouping != NumberFormat::NoGrouping
            && rest.find(known.Grouping) != std::string_view::npos
            && rest.find_first_of("eE") == std::string_view::npos;
        std::string option;
        if (known.Decimal != format.Decimal)
            option = std::string("--decimal ") + known.Decimal;
        if (grouped && (option.empty() || known.Grouping != otherMark(known.Decimal)))
            option += (option.empty() ? "" : " ") + thousandsOption(known.Grouping);
        readings.emplace_back(shown, option);
    }
    std::string problem = QuoteText(text);
    if (format.PeriodUnsettled && periodOrGroup(rest)) {
        const std::string grouped = shownValue(
            std::string(rest.substr(0, rest.find('.'))) + std::string(rest.substr(rest.find('.') + 1)), negative);
        return problem + " is ambiguous in a tab-separated file whose decimal mark nothing states: "
            + shownValue(std::string(rest), negative) + " (give --decimal .) or " + grouped + " (give --decimal ,)";
    }
    if (format.Grouping == NumberFormat::Unsettled && readings.size() > 1)
        return problem + " is ambiguous with a decimal point and no stated mark between thousands: " + readings[0].first
            + " (give " + readings[0].second + ") or " + readings[1].first + " (give " + readings[1].second + ")";
    problem += " is not a number with " + DescribeNumberFormat(format);
    if (format.Decimal == ',' && format.Grouping == '.' && rest.find('.') != std::string_view::npos)
        problem += ": a period stands only between groups of three digits (1.240 is 1240)";
    else if (format.Grouping != NumberFormat::NoGrouping && format.Grouping != NumberFormat::Unsettled
        && rest.find(format.Grouping) != std::string_view::npos)
        problem += ": the mark between thousands stands only between groups of three digits";
    if (!readings.empty())
        problem += "; it is " + readings[0].first + " with " + readings[0].second;
    return problem;
}

bool HasLetter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

std::string_view SplitFlags(std::string_view cell, std::string_view& value)
{
    value = cell;
    const std::size_t blank = cell.rfind(' ');
    if (blank == std::string_view::npos || blank == 0)
        return {};
    const std::string_view flags = cell.substr(blank + 1);
    if (flags.empty() || flags.size() > MaxFlagLetters
        || !std::all_of(flags.begin(), flags.end(), [](char c) { return c >= 'a' && c <= 'z'; })
        || std::find(Currencies.begin(), Currencies.end(), flags) != Currencies.end())
        return {};
    const std::string_view before = TrimBlanks(cell.substr(0, blank));
    if (before.empty())
        return {};
    value = before;
    return flags;
}

} // namespace gini

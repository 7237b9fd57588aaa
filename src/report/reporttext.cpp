#include "reporttext.h"

#include "directionmarks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace gini {
namespace {

    // Length of the valid UTF-8 sequence at `i`, or 0.
    std::size_t utf8Length(std::string_view text, std::size_t i)
    {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        const std::size_t length = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
        if (lead >= 0xf5 || length == 0 || i + length > text.size())
            return 0;
        for (std::size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xc0) != 0x80)
                return 0;
        }
        // Overlong forms, surrogates and code points beyond U+10FFFF.
        const unsigned char second = byte(i + 1);
        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) || (lead == 0xf0 && second < 0x90)
            || (lead == 0xf4 && second >= 0x90))
            return 0;
        return length;
    }

    constexpr std::array<double, 12> PowersOfTen = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11 };

    // size (0 or more, below 1e12 / 10^decimals) times 10^decimals rounded to a whole number as
    // std::to_chars rounds the exact binary value, or false when the double product lies too near a
    // half to tell which way that goes: the product is within 1.2e-4 of the exact one (one rounding
    // of a number below 1e12), and a whole number is exact.
    bool scaledDigits(double size, int decimals, unsigned long long& digits)
    {
        const double scaled = size * PowersOfTen[static_cast<std::size_t>(decimals)];
        const auto whole = static_cast<unsigned long long>(scaled); // the floor: scaled is not negative
        const double fraction = scaled - static_cast<double>(whole);
        if (std::abs(fraction - 0.5) < 1e-3)
            return false;
        digits = whole + (fraction > 0.5 ? 1 : 0);
        return true;
    }

    // Writes `digits` with `decimals` of them after the point, backwards from `end`; returns the start.
    char* writeFixed(char* end, unsigned long long digits, int decimals)
    {
        char* p = end;
        for (int i = 0; i < decimals; ++i, digits /= 10)
            *--p = static_cast<char>('0' + digits % 10);
        if (decimals > 0)
            *--p = '.';
        do {
            *--p = static_cast<char>('0' + digits % 10);
            digits /= 10;
        } while (digits > 0);
        return p;
    }

    // FixedDecimals for `decimals` up to 4, without std::to_chars for numbers below a million (a
    // year's indices, many a line).
    std::string_view fixedText(NumberBuffer& buffer, double value, int decimals)
    {
        const double size = std::abs(value);
        unsigned long long digits = 0;
        if (!(size < 1e6) || decimals > 4 || !scaledDigits(size, decimals, digits))
            return FixedDecimals(buffer, value, decimals);
        char* const end = buffer.data() + buffer.size();
        char* p = writeFixed(end, digits, decimals);
        // A negative number that rounds to zero is written without its sign.
        if (value < 0 && digits > 0)
            *--p = '-';
        return { p, static_cast<std::size_t>(end - p) };
    }

} // namespace

char* AppendNumber(char* p, double value)
{
    constexpr std::size_t longest = 24;
    if (value == 0)
        value = 0;
    // A number of at most fifteen digits, two of them decimals (a total as it was read, a share's
    // 100), when it is the double nearest to that decimal: no other text of fifteen digits or fewer
    // reads back as it, so that decimal is the shortest. Written without std::to_chars, unless the
    // powers of ten would be shorter (1e+06). Any rounding of the hundredths will do: the
    // division checks it, and only for a product within a few roundings of a whole number, so that
    // most numbers (16 or 17 digits) cost a multiplication and a comparison.
    const double scaled = std::abs(value) * 100;
    const auto hundredths = static_cast<long long>(scaled < 1e15 ? scaled + 0.5 : 0);
    const double off = scaled - static_cast<double>(hundredths);
    if (std::abs(off) <= scaled * 1e-15 && static_cast<double>(hundredths) / 100 == std::abs(value)) {
        const auto digits = static_cast<unsigned long long>(hundredths);
        const int decimals = digits % 10 != 0 ? 2 : digits % 100 != 0 ? 1 : 0;
        int significant = 0; // without the zeros at either end
        unsigned long long rest = digits / (decimals == 2 ? 1 : decimals == 1 ? 10 : 100);
        while (rest != 0 && rest % 10 == 0)
            rest /= 10;
        for (unsigned long long d = rest; d > 0; d /= 10)
            ++significant;
        const unsigned long long whole = digits / 100;
        int wholeDigits = 1;
        for (unsigned long long d = whole; d >= 10; d /= 10)
            ++wholeDigits;
        const int length = wholeDigits + (decimals > 0 ? decimals + 1 : 0); // fixed, without a sign
        // d.ddde+XX; the exponent is below 100 here.
        const int scientific = significant + (significant > 1 ? 1 : 0) + 4;
        if (digits == 0 || length <= scientific) {
            if (value < 0)
                *p++ = '-';
            char* const end = p + length;
            writeFixed(end, decimals == 2 ? digits : decimals == 1 ? digits / 10 : whole, decimals);
            return end;
        }
    }
    const auto [end, ec] = std::to_chars(p, p + longest, value);
    return ec == std::errc {} ? end : p;
}

std::string NumberText(double value)
{
    char buffer[32];
    return { buffer, AppendNumber(buffer, value) };
}

std::string OptionalNumber(std::optional<double> value, std::string_view none)
{
    return value && std::isfinite(*value) ? NumberText(*value) : std::string(none);
}

char* AppendJsonString(char* p, std::string_view text)
{
    constexpr char hex[] = "0123456789abcdef";
    *p++ = '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            const std::size_t length = utf8Length(text, i);
            p = AppendText(p, length ? text.substr(i, length) : "\uFFFD");
            i += length ? length : 1;
            continue;
        }
        if (byte == '"' || byte == '\\') {
            *p++ = '\\';
            *p++ = text[i];
        } else if (byte < 0x20 || byte == 0x7f) {
            p = AppendText(p, "\\u00");
            *p++ = hex[byte >> 4];
            *p++ = hex[byte & 0xf];
        } else {
            *p++ = text[i];
        }
        ++i;
    }
    *p++ = '"';
    return p;
}

std::string JsonString(std::string_view text)
{
    std::string out(6 * text.size() + 2, '\0');
    out.resize(static_cast<std::size_t>(AppendJsonString(out.data(), text) - out.data()));
    return out;
}

std::string Printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            const std::size_t length = utf8Length(text, i);
            // U+0080 to U+009F are control characters too (U+009B starts a terminal command).
            // So are the marks that turn the text's direction: one left open reverses what follows.
            const bool control = (length == 2 && byte == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0)
                || (length && DirectionControlLength(text.substr(i, length)) == length);
            if (length && !control)
                out.append(text.substr(i, length));
            else
                out += '?';
            i += length ? length : 1;
            continue;
        }
        out += byte < 0x20 || byte == 0x7f ? '?' : text[i];
        ++i;
    }
    return out;
}

std::string ShellWord(std::string_view text)
{
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::string_view("-_./,:%+=@").find(c) != std::string_view::npos;
    });
    if (plain)
        return std::string(text);
    std::string word = "'";
    for (const char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string field = "\"";
    for (const char c : text) {
        if (c == '"')
            field += '"';
        field += c;
    }
    return field + '"';
}

std::string_view TotalText(NumberBuffer& buffer, double value)
{
    // Twelve significant digits of a number from 1 to below 1e11: as fixed decimals, the trailing
    // zeros dropped, without std::to_chars.
    const double size = std::abs(value);
    if (size >= 1 && size < 1e11) {
        const int magnitude = size < 1e6 ? (size < 1e3 ? (size < 1e1 ? 0
                                                    : size < 1e2     ? 1
                                                                     : 2)
                                                       : (size < 1e4        ? 3
                                                               : size < 1e5 ? 4
                                                                            : 5))
                                         : (size < 1e8         ? (size < 1e7 ? 6 : 7)
                                                 : size < 1e9  ? 8
                                                 : size < 1e10 ? 9
                                                               : 10);
        const int decimals = 11 - magnitude;
        unsigned long long digits = 0;
        // A rounding up to the next power of ten (9.99999999999996) would change the digits' place.
        if (scaledDigits(size, decimals, digits) && digits < 1000000000000ULL) {
            char* end = buffer.data() + buffer.size();
            char* p = writeFixed(end, digits, decimals);
            while (end[-1] == '0')
                --end;
            if (end[-1] == '.')
                --end;
            if (value < 0)
                *--p = '-';
            return { p, static_cast<std::size_t>(end - p) };
        }
    }
    const auto [end, ec]
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 12);
    if (ec != std::errc {})
        return "?";
    if (value == 0)
        return "0";
    return { buffer.data(), static_cast<std::size_t>(end - buffer.data()) };
}

std::string_view IndexText(NumberBuffer& buffer, double value)
{
    const double size = std::abs(value);
    if (size >= 1e6) {
        const auto [end, ec]
            = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, 1);
        return { buffer.data(), static_cast<std::size_t>(end - buffer.data()) };
    }
    const int decimals = size < 1 ? 4 : size < 10 ? 3 : size < 100 ? 2 : size < 1000 ? 1 : 0;
    return fixedText(buffer, value, decimals);
}

std::string_view GiniText(NumberBuffer& buffer, double value) { return fixedText(buffer, value, 3); }

} // namespace gini

#include "dates.h"

#include "csvfields.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace gini {
namespace {

    std::string_view trim(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        return text;
    }

    bool equalsNoCase(std::string_view a, std::string_view b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    }

    bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool allDigits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), isDigit); }

    int number(std::string_view digits)
    {
        int value = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return value;
    }

    bool isMonth(std::string_view digits, int& month)
    {
        if (digits.size() != 2 || !allDigits(digits))
            return false;
        month = number(digits);
        return month >= 1 && month <= 12;
    }

    bool isYear(std::string_view digits, std::size_t longest, int& year)
    {
        if (digits.size() < 4 || digits.size() > longest || !allDigits(digits))
            return false;
        year = number(digits);
        return year > 0;
    }

    // HH:MM with optional seconds, fraction and zone, behind the T or blank of a date-time.
    bool isTime(std::string_view text)
    {
        if (text.size() < 5 || !isDigit(text[0]) || !isDigit(text[1]) || text[2] != ':' || !isDigit(text[3])
            || !isDigit(text[4]))
            return false;
        return std::all_of(text.begin() + 5, text.end(),
            [](char c) { return isDigit(c) || c == ':' || c == '.' || c == '+' || c == '-' || c == 'Z' || c == 'z'; });
    }

    bool isShortNumber(std::string_view digits, int low, int high, int& value)
    {
        if (digits.empty() || digits.size() > 2 || !allDigits(digits))
            return false;
        value = number(digits);
        return value >= low && value <= high;
    }

    // A month by its English name or abbreviation, not by its number.
    int monthName(std::string_view text) { return HasLetter(text) ? MonthFromName(text) : 0; }

    // The forms beside ISO's: Jan 2019, January 2019, 2019 Jan, 01/2019, 2019M1, 2019-1,
    // 2019.01 and 01.01.2019 (day, month, year).
    bool readOtherMonthDate(std::string_view text, int& year, int& month)
    {
        const std::size_t blank = text.find_first_of(" -");
        if (blank != std::string_view::npos && text.find_first_of(" -", blank + 1) == std::string_view::npos) {
            const std::string_view first = text.substr(0, blank);
            const std::string_view second = text.substr(blank + 1);
            if ((month = monthName(first)) != 0 && isYear(second, 6, year))
                return true;
            if (isYear(first, 6, year) && (month = monthName(second)) != 0)
                return true;
            if (text[blank] == '-' && isYear(first, 6, year) && isShortNumber(second, 1, 12, month))
                return true; // 2019-1
        }
        const std::size_t slash = text.find('/');
        if (slash != std::string_view::npos && slash <= 2)
            return isShortNumber(text.substr(0, slash), 1, 12, month) && isYear(text.substr(slash + 1), 6, year);
        const std::size_t m = text.find_first_of("Mm");
        if (m != std::string_view::npos && isYear(text.substr(0, m), 6, year))
            return isShortNumber(text.substr(m + 1), 1, 12, month);
        const std::size_t dot = text.find('.');
        if (dot == std::string_view::npos)
            return false;
        if (isYear(text.substr(0, dot), 6, year))
            return isMonth(text.substr(dot + 1), month); // 2019.01
        const std::size_t dot2 = text.find('.', dot + 1);
        int day = 0;
        return dot2 != std::string_view::npos && isShortNumber(text.substr(0, dot), 1, 31, day)
            && isShortNumber(text.substr(dot + 1, dot2 - dot - 1), 1, 12, month)
            && isYear(text.substr(dot2 + 1), 6, year);
    }

    bool readIsoMonthDate(std::string_view text, int& year, int& month)
    {
        if (text.size() == 6 && allDigits(text)) // YYYYMM
            return isYear(text.substr(0, 4), 4, year) && isMonth(text.substr(4), month);
        const std::size_t separator = text.find_first_of("-/Mm");
        if (separator == std::string_view::npos || !isYear(text.substr(0, separator), 6, year))
            return false;
        const char kind = text[separator];
        const std::string_view rest = text.substr(separator + 1);
        if (kind != '-') // YYYY/MM, YYYYMnn
            return isMonth(rest, month);
        if (!isMonth(rest.substr(0, 2), month))
            return false;
        if (rest.size() == 2) // YYYY-MM
            return true;
        // YYYY-MM-DD, then maybe a time behind a T or a blank.
        if (rest.size() < 5 || rest[2] != '-' || !allDigits(rest.substr(3, 2)))
            return false;
        const int day = number(rest.substr(3, 2));
        if (day < 1 || day > 31)
            return false;
        if (rest.size() == 5)
            return true;
        return (rest[5] == 'T' || rest[5] == 't' || rest[5] == ' ') && isTime(rest.substr(6));
    }

    bool readFormattedDate(std::string_view text, std::string_view format, int& year, int& month)
    {
        year = month = 0;
        std::size_t at = 0;
        for (std::size_t f = 0; f < format.size(); ++f) {
            if (format[f] != '%' || f + 1 == format.size()) {
                if (at == text.size() || text[at] != format[f])
                    return false;
                ++at;
                continue;
            }
            const char kind = format[++f];
            std::size_t end = at;
            const bool name = kind == 'b' || kind == 'B';
            while (end < text.size()
                && (name ? std::isalpha(static_cast<unsigned char>(text[end])) != 0 : isDigit(text[end])))
                ++end;
            const std::string_view piece = text.substr(at, end - at);
            int day = 0;
            if (kind == 'Y'       ? !isYear(piece, 6, year)
                    : kind == 'm' ? !isShortNumber(piece, 1, 12, month)
                    : kind == 'd' ? !isShortNumber(piece, 1, 31, day)
                    : name        ? (month = monthName(piece)) == 0
                                  : true)
                return false;
            at = end;
        }
        return at == text.size() && year != 0 && month != 0;
    }

} // namespace

bool ReadMonthDate(std::string_view text, int& year, int& month, std::string_view format)
{
    // YYYY-MM and YYYY-MM-DD, the dates of nearly every big file, read straight away.
    const auto digit = [&](std::size_t i) { return isDigit(text[i]); };
    const auto value = [&](std::size_t i) { return text[i] - '0'; };
    if (format.empty() && (text.size() == 7 || text.size() == 10) && digit(0) && digit(1) && digit(2) && digit(3)
        && text[4] == '-' && digit(5) && digit(6) && (text.size() == 7 || (text[7] == '-' && digit(8) && digit(9)))) {
        const int y = value(0) * 1000 + value(1) * 100 + value(2) * 10 + value(3);
        const int m = value(5) * 10 + value(6);
        const int d = text.size() == 7 ? 1 : value(8) * 10 + value(9);
        if (y > 0 && m >= 1 && m <= 12 && d >= 1 && d <= 31) {
            year = y;
            month = m;
            return true;
        }
    }
    text = trim(text);
    if (!format.empty())
        return readFormattedDate(text, format, year, month);
    return readIsoMonthDate(text, year, month) || readOtherMonthDate(text, year, month);
}

bool CheckDateFormat(std::string_view format, std::string& problem)
{
    bool year = false;
    bool month = false;
    for (std::size_t f = 0; f < format.size(); ++f) {
        if (format[f] != '%')
            continue;
        const char kind = f + 1 < format.size() ? format[++f] : ' ';
        if (kind == 'Y') {
            year = true;
        } else if (kind == 'm' || kind == 'b' || kind == 'B') {
            month = true;
        } else if (kind != 'd') {
            problem = std::string("%") + kind + " is not one of %Y %m %d %b %B";
            return false;
        }
    }
    if (!year || !month) {
        problem = "a format names the year (%Y) and the month (%m, %b or %B)";
        return false;
    }
    return true;
}

std::string DateProblem(std::string_view text, std::string_view format)
{
    text = trim(text);
    if (text.empty())
        return "the date is missing";
    const std::string quoted = QuoteText(text);
    if (!format.empty())
        return quoted + " does not match --date-format " + QuoteText(format);
    const std::size_t slash = text.find('/');
    if (slash != std::string_view::npos && text.find('/', slash + 1) != std::string_view::npos)
        return quoted
            + " is a date with a day, and which of its numbers is the month cannot be told (1/2/2019 is 1 February "
              "or January 2): give --date-format, such as %d/%m/%Y or %m/%d/%Y";
    const std::size_t q = text.find_first_of("Qq");
    if (q != std::string_view::npos && q >= 4 && allDigits(text.substr(0, 4)))
        return quoted + " is a quarter: the report reads monthly series only";
    if (text.size() == 4 && allDigits(text))
        return quoted + " is a year: the report reads monthly series only (a table holds a year a row)";
    return quoted
        + " is not a month date (YYYY-MM, YYYY-MM-DD, an ISO date-time, YYYY/MM, YYYYMM, YYYYMnn, 2019-1, "
          "2019.01, 01/2019, Jan 2019, 2019 Jan, 01.01.2019; other forms with --date-format)";
}

bool ReadYear(std::string_view text, int& year) { return isYear(trim(text), 6, year); }

int MonthFromName(std::string_view text)
{
    static constexpr std::array<std::string_view, 12> names = { "january", "february", "march", "april", "may", "june",
        "july", "august", "september", "october", "november", "december" };
    text = trim(text);
    if (allDigits(text) && text.size() <= 2) {
        const int month = number(text);
        return month >= 1 && month <= 12 && !(text.size() == 2 && text[0] == '0' && month == 0) ? month : 0;
    }
    for (int m = 0; m < 12; ++m) {
        if (equalsNoCase(text, names[m]) || equalsNoCase(text, names[m].substr(0, 3)))
            return m + 1;
    }
    return equalsNoCase(text, "sept") ? 9 : 0;
}

} // namespace gini

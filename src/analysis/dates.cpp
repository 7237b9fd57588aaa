/*
 * Turns the date cells and headings of monthly tables into a year and a month. ReadMonthDate first
 * takes a fast path for YYYY-MM and YYYY-MM-DD. With no format it then tries the ISO-like forms of
 * readIsoMonthDate, then readOtherMonthDate; a --date-format sends the text to readFormattedDate,
 * or to readSerialDate for SerialDateFormat. Month names come from one table of twelve languages,
 * which is split once into MonthNames and then into a lookup map on first use, and names are
 * matched after lower-casing by folded. CheckDateFormat and DateProblem write the messages for
 * formats and cells that are not read.
 */
#include "dates.h"

#include "csvfields.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <unordered_map>

namespace gini {
namespace {

    bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Empty text is not all digits, so every caller that checks with this also refuses an empty
    // piece.
    bool allDigits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), isDigit); }

    int number(std::string_view digits)
    {
        int value = 0;
        // from_chars leaves value untouched when the digits do not parse or overflow an int, so
        // such text reads as 0; callers range-check the result afterwards.
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return value;
    }

    // Exactly two digits, 01 to 12: "1" and "001" are refused, unlike isShortNumber, which takes
    // one or two digits.
    bool isMonth(std::string_view digits, int& month)
    {
        if (digits.size() != 2 || !allDigits(digits))
            return false;
        month = number(digits);
        return month >= 1 && month <= 12;
    }

    // Four digits up to `longest`; callers pass 6, except YYYYMM, which passes 4. A value of 0
    // ("0000") is refused.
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
        // Hours and minutes are only checked to be digits, not ranged; after them any run of
        // digits, colons, a point, a sign or Z passes, so "10:00:00.5+01:00" is accepted.
        if (text.size() < 5 || !isDigit(text[0]) || !isDigit(text[1]) || text[2] != ':' || !isDigit(text[3])
            || !isDigit(text[4]))
            return false;
        return std::all_of(text.begin() + 5, text.end(),
            [](char c) { return isDigit(c) || c == ':' || c == '.' || c == '+' || c == '-' || c == 'Z' || c == 'z'; });
    }

    // A language's names of each month, its usual spellings and abbreviations separated by '|',
    // in lower case as UTF-8. Unaccented spellings are those that exporters write too.
    struct Language {
        std::string_view code;
        // Index 0 is January; each entry holds spellings joined by '|', which allMonthNames splits
        // apart.
        std::array<std::string_view, 12> months;
    };

    // One spelling may appear in several languages; lookUpName merges such repeats into one entry.
    constexpr std::array<Language, 12> Languages { {
        { "en",
            { "january|jan", "february|feb", "march|mar", "april|apr", "may", "june|jun", "july|jul", "august|aug",
                "september|sep|sept", "october|oct", "november|nov", "december|dec" } },
        { "de",
            { "januar|jänner|jan|jän", "februar|feber|feb", "märz|maerz|mär|mrz", "april|apr", "mai", "juni|jun",
                "juli|jul", "august|aug", "september|sep|sept", "oktober|okt", "november|nov", "dezember|dez" } },
        { "fr",
            { "janvier|janv|jan", "février|fevrier|févr|fevr|fév", "mars", "avril|avr", "mai", "juin", "juillet|juil",
                "août|aout", "septembre|sept|sep", "octobre|oct", "novembre|nov", "décembre|decembre|déc|dec" } },
        { "es",
            { "enero|ene", "febrero|feb", "marzo|mar", "abril|abr", "mayo|may", "junio|jun", "julio|jul", "agosto|ago",
                "septiembre|setiembre|sep|sept|set", "octubre|oct", "noviembre|nov", "diciembre|dic" } },
        { "it",
            { "gennaio|gen", "febbraio|feb", "marzo|mar", "aprile|apr", "maggio|mag", "giugno|giu", "luglio|lug",
                "agosto|ago", "settembre|set|sett", "ottobre|ott", "novembre|nov", "dicembre|dic" } },
        { "nl",
            { "januari|jan", "februari|feb", "maart|mrt", "april|apr", "mei", "juni|jun", "juli|jul", "augustus|aug",
                "september|sep|sept", "oktober|okt", "november|nov", "december|dec" } },
        { "pt",
            { "janeiro|jan", "fevereiro|fev", "março|mar", "abril|abr", "maio|mai", "junho|jun", "julho|jul",
                "agosto|ago", "setembro|set", "outubro|out", "novembro|nov", "dezembro|dez" } },
        { "sv",
            { "januari|jan", "februari|feb", "mars|mar", "april|apr", "maj", "juni|jun", "juli|jul", "augusti|aug",
                "september|sep|sept", "oktober|okt", "november|nov", "december|dec" } },
        { "no",
            { "januar|jan", "februar|feb", "mars|mar", "april|apr", "mai", "juni|jun", "juli|jul", "august|aug",
                "september|sep|sept", "oktober|okt", "november|nov", "desember|des" } },
        { "da",
            { "januar|jan", "februar|feb", "marts|mar", "april|apr", "maj", "juni|jun", "juli|jul", "august|aug",
                "september|sep|sept", "oktober|okt", "november|nov", "december|dec" } },
        { "fi",
            { "tammikuu|tammi|tammik", "helmikuu|helmi|helmik", "maaliskuu|maalis|maalisk", "huhtikuu|huhti|huhtik",
                "toukokuu|touko|toukok", "kesäkuu|kesä|kesäk", "heinäkuu|heinä|heinäk", "elokuu|elo|elok",
                "syyskuu|syys|syysk", "lokakuu|loka|lokak", "marraskuu|marras|marrask", "joulukuu|joulu|jouluk" } },
        { "pl",
            { "styczeń|sty", "luty|lut", "marzec|mar", "kwiecień|kwi", "maj", "czerwiec|cze", "lipiec|lip",
                "sierpień|sie", "wrzesień|wrz", "październik|paź", "listopad|lis", "grudzień|gru" } },
    } };

    // Gives one MonthName per spelling: "september|sep|sept" for en becomes three entries of month
    // 9. The views point into the string literals of Languages, so they stay valid for the whole
    // run.
    std::vector<MonthName> allMonthNames()
    {
        std::vector<MonthName> names;
        for (const Language& language : Languages) {
            for (int m = 0; m < 12; ++m) {
                std::string_view spellings = language.months[m];
                while (!spellings.empty()) {
                    // For the last spelling, find gives npos, so bar becomes the remaining size
                    // and remove_prefix below empties the view, which ends the loop.
                    const std::size_t bar = std::min(spellings.find('|'), spellings.size());
                    names.push_back({ spellings.substr(0, bar), m + 1, language.code });
                    spellings.remove_prefix(std::min(bar + 1, spellings.size()));
                }
            }
        }
        return names;
    }

    // Lower case for ASCII, Latin-1's letters and Latin Extended-A (the letters of the languages
    // above); other characters as they are.
    std::string folded(std::string_view text)
    {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
            // Only a two-byte UTF-8 sequence (a lead 110xxxxx followed by a continuation byte) is
            // decoded; single bytes and longer sequences go byte by byte through std::tolower.
            if ((c & 0xE0) != 0xC0 || (next & 0xC0) != 0x80) {
                out += static_cast<char>(std::tolower(c));
                continue;
            }
            // Decodes the code point: the bytes C3 84 ("Ä") give 0xC4.
            unsigned code = ((c & 0x1Fu) << 6) | (next & 0x3Fu);
            // Latin-1 capitals sit 0x20 below their small letters, so 0xC4 becomes 0xE4 ("ä"),
            // while 0xD7, the multiplication sign, is left alone. In the Extended-A ranges of the
            // last branch the capital is even, so |1 maps 0x104 (Ą) to 0x105; in the middle branch
            // Ź 0x179 becomes 0x17A.
            if (code >= 0xC0 && code <= 0xDE && code != 0xD7)
                code += 0x20;
            else if ((code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E))
                code += code % 2; // these pairs put the capital first at an odd code
            else if ((code >= 0x100 && code <= 0x137) || (code >= 0x14A && code <= 0x177))
                code |= 1u;
            // A changed code never leaves the two-byte range, so the output is as long as the
            // input.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
            // Skips the continuation byte that was just consumed.
            ++i;
        }
        return out;
    }

    // Counts code points by counting the bytes that are not continuation bytes: "märz" is five
    // bytes and four characters.
    std::size_t characters(std::string_view text)
    {
        return static_cast<std::size_t>(std::count_if(
            text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    }

    struct NameLookup {
        // 0 means not found.
        int month = 0; // -1: the name means different months in different languages
        bool distinct = false; // English, or four letters or more
    };

    // A name in any case, with or without a trailing period.
    NameLookup lookUpName(std::string_view text)
    {
        // Built once, on the first call, keyed by spelling. A spelling seen for two different
        // months turns to -1 and stays so. distinct becomes true if any language listing the
        // spelling is English or the spelling has four characters or more, so "jan" (en) is
        // distinct and "gen" (it only) is not.
        static const std::unordered_map<std::string, NameLookup> byName = [] {
            std::unordered_map<std::string, NameLookup> map;
            for (const MonthName& name : MonthNames()) {
                NameLookup& found = map[std::string(name.Name)];
                found.month = found.month == 0 || found.month == name.Month ? name.Month : -1;
                found.distinct = found.distinct || name.Language == "en" || characters(name.Name) >= 4;
            }
            return map;
        }();
        // Only one trailing period is dropped: "janv." looks up "janv".
        text = TrimBlanks(text);
        if (!text.empty() && text.back() == '.')
            text.remove_suffix(1);
        // Text longer than any spelling in the table is refused before folding; the 24 counts
        // bytes, not characters.
        if (text.empty() || text.size() > 24)
            return {};
        const auto found = byName.find(folded(text));
        return found == byName.end() ? NameLookup {} : found->second;
    }

    // One or two digits within [low, high]: "7" and "07" both read, "007" does not.
    bool isShortNumber(std::string_view digits, int low, int high, int& value)
    {
        if (digits.empty() || digits.size() > 2 || !allDigits(digits))
            return false;
        value = number(digits);
        return value >= low && value <= high;
    }

    // A month by its name or abbreviation, not by its number.
    int monthName(std::string_view text) { return HasLetter(text) ? MonthFromName(text) : 0; }

    // The forms beside ISO's: Jan 2019, January 2019, 2019 Jan (names in any language read),
    // 01/2019, 2019M1, 2019-1, 2019.01 and 01.01.2019 (day, month, year).
    bool readOtherMonthDate(std::string_view text, int& year, int& month)
    {
        // Only text with exactly one blank or hyphen takes this branch: "Jan 2019" splits into
        // "Jan" and "2019", while "1 Jan 2019" has two and skips it.
        const std::size_t blank = text.find_first_of(" -");
        if (blank != std::string_view::npos && text.find_first_of(" -", blank + 1) == std::string_view::npos) {
            const std::string_view first = text.substr(0, blank);
            const std::string_view second = text.substr(blank + 1);
            // monthName needs a letter, so "2019-1" fails the name-then-year and year-then-name
            // tries and is read by the third test as month 1.
            if ((month = monthName(first)) != 0 && isYear(second, 6, year))
                return true;
            if (isYear(first, 6, year) && (month = monthName(second)) != 0)
                return true;
            if (text[blank] == '-' && isYear(first, 6, year) && isShortNumber(second, 1, 12, month))
                return true; // 2019-1
        }
        const std::size_t slash = text.find('/');
        // A slash within the first three characters means MM/YYYY ("01/2019" or "1/2019"), and the
        // text is decided here without trying further forms.
        if (slash != std::string_view::npos && slash <= 2)
            return isShortNumber(text.substr(0, slash), 1, 12, month) && isYear(text.substr(slash + 1), 6, year);
        // YYYYMn with a one- or two-digit month, such as 2019M1, which readIsoMonthDate's
        // two-digit isMonth refuses.
        const std::size_t m = text.find_first_of("Mm");
        if (m != std::string_view::npos && isYear(text.substr(0, m), 6, year))
            return isShortNumber(text.substr(m + 1), 1, 12, month);
        const std::size_t dot = text.find('.');
        if (dot == std::string_view::npos)
            return false;
        // A year before the first dot means YYYY.MM with two month digits. Otherwise the text must
        // be DD.MM.YYYY: "01.01.2019" gives day 1, month 1 and year 2019, and the day is only
        // ranged from 1 to 31.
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
        // Six digits read as a four-digit year and a two-digit month: "201901" is 2019-01, and
        // "201913" is refused.
        if (text.size() == 6 && allDigits(text)) // YYYYMM
            return isYear(text.substr(0, 4), 4, year) && isMonth(text.substr(4), month);
        // The year runs up to the first '-', '/', 'M' or 'm' and must hold four to six digits.
        const std::size_t separator = text.find_first_of("-/Mm");
        if (separator == std::string_view::npos || !isYear(text.substr(0, separator), 6, year))
            return false;
        const char kind = text[separator];
        const std::string_view rest = text.substr(separator + 1);
        const std::size_t slash = rest.find('/');
        int day = 0;
        // Month and day each take one or two digits: "2019/1/31" is January 2019.
        if (kind == '/' && slash != std::string_view::npos) // YYYY/MM/DD: a year first is never a day
            return isShortNumber(rest.substr(0, slash), 1, 12, month)
                && isShortNumber(rest.substr(slash + 1), 1, 31, day);
        // After '/' or 'M' the rest must be exactly two month digits: "2019/01", "2019M01".
        if (kind != '-') // YYYY/MM, YYYYMnn
            return isMonth(rest, month);
        if (rest.size() == 3 && (rest[0] == 'M' || rest[0] == 'm')) // SDMX's YYYY-Mnn
            return isMonth(rest.substr(1), month);
        // For "2019-1" the first two characters are just "1", which isMonth refuses;
        // readOtherMonthDate then reads it.
        if (!isMonth(rest.substr(0, 2), month))
            return false;
        if (rest.size() == 2) // YYYY-MM
            return true;
        // YYYY-MM-DD, then maybe a time behind a T or a blank.
        if (rest.size() < 5 || rest[2] != '-' || !allDigits(rest.substr(3, 2)))
            return false;
        // The day is ranged but not checked against its month, so 2019-02-31 reads as February
        // 2019.
        day = number(rest.substr(3, 2));
        if (day < 1 || day > 31)
            return false;
        if (rest.size() == 5)
            return true;
        // A sixth character must be T, t or a blank, and isTime checks the rest:
        // "2019-01-15T10:30:00Z" is January 2019.
        return (rest[5] == 'T' || rest[5] == 't' || rest[5] == ' ') && isTime(rest.substr(6));
    }

    bool readFormattedDate(std::string_view text, std::string_view format, int& year, int& month)
    {
        // Both are zeroed so that the final check can tell whether the format set them.
        year = month = 0;
        std::size_t at = 0;
        // For example, "%b-%y" on "Jan-19": %b takes "Jan" and stops at the hyphen, the literal
        // '-' matches, and %y takes "19", so the result is 2019-01.
        for (std::size_t f = 0; f < format.size(); ++f) {
            // Literal characters, and a '%' that ends the format, must match the text byte for
            // byte.
            if (format[f] != '%' || f + 1 == format.size()) {
                if (at == text.size() || text[at] != format[f])
                    return false;
                ++at;
                continue;
            }
            const char kind = format[++f];
            std::size_t end = at;
            // For %b and %B the piece runs over ASCII letters and any byte from 0x80 up; otherwise
            // it runs over digits. %Y, %m and %d take the whole run of digits, while %y stops at
            // two.
            const bool name = kind == 'b' || kind == 'B';
            // A name's letters may be UTF-8 (févr., März); its period belongs to it unless the
            // format writes one.
            while (end < text.size()
                && (name ? std::isalpha(static_cast<unsigned char>(text[end])) != 0
                            || static_cast<unsigned char>(text[end]) >= 0x80
                         : isDigit(text[end]) && (kind != 'y' || end - at < 2)))
                ++end;
            // With "%b %Y" on "janv. 2019" the period joins the name, so monthName sees "janv.";
            // with "%b.%Y" the period is left for the literal.
            if (name && end > at && end < text.size() && text[end] == '.'
                && (f + 1 == format.size() || format[f + 1] != '.'))
                ++end;
            const std::string_view piece = text.substr(at, end - at);
            int day = 0;
            // %y maps two digits into 2000 to 2099: "19" is 2019.
            if (kind == 'y' && piece.size() == 2)
                year = 2000 + number(piece);
            // Each directive's piece is validated. %d's day is read only to be ranged, and any
            // other letter after '%' refuses the text.
            if (kind == 'Y'       ? !isYear(piece, 6, year)
                    : kind == 'y' ? piece.size() != 2
                    : kind == 'm' ? !isShortNumber(piece, 1, 12, month)
                    : kind == 'd' ? !isShortNumber(piece, 1, 31, day)
                    : name        ? (month = monthName(piece)) == 0
                                  : true)
                return false;
            at = end;
        }
        // The whole text must be used up, and both year and month must be set, so a format without
        // a year or a month directive never reads.
        return at == text.size() && year != 0 && month != 0;
    }

    // The days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back.
    long long daysFromCivil(long long y, unsigned m, unsigned d)
    {
        // Counts years from March, so that a leap day is the last day of its year; January and
        // February belong to the year before.
        y -= m <= 2;
        // A 400-year era holds 146097 days; subtracting 399 makes the division round down for
        // negative years.
        const long long era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(y - era * 400);
        // Day of the year from 1 March: the month index from March (0) to February (11) times 153,
        // plus 2, over 5 gives the days before that month, so March gives 0 and April 31.
        const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        // 719468 is the day count from 0000-03-01 to 1970-01-01. For 1970-01-01: y 1969, era 4,
        // yoe 369, doy 306, doe 135080, and 4·146097 + 135080 − 719468 = 0.
        return era * 146097 + static_cast<long long>(doe) - 719468;
    }

    void civilFromDays(long long z, int& year, int& month)
    {
        // Moves back to a count from 0000-03-01 to invert daysFromCivil; only the year and month
        // are recovered.
        z += 719468;
        const long long era = (z >= 0 ? z : z - 146096) / 146097;
        const unsigned doe = static_cast<unsigned>(z - era * 146097);
        // The year of the era, after taking out the leap days of every 4, 100 and 400 years.
        const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const unsigned mp = (5 * doy + 2) / 153;
        // mp counts months from March, so mp 10 and 11 are January and February; they belong to
        // the following year, hence the + (month <= 2) below.
        month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
        year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2));
    }

    // The last day a spreadsheet's 1900 date system holds: 9999-12-31.
    constexpr long long LastSerial = 2958465;

    // A day serial of the 1900 date system, maybe with a fraction for the time of day: 1 is
    // 1900-01-01. That system counts a 29 February 1900 as serial 60, so the serials from 61 on
    // are one day ahead of the calendar.
    bool readSerialDate(std::string_view text, int& year, int& month)
    {
        // A fraction is allowed but needs digits after its point, and it is ignored. The whole
        // part is capped at seven digits before the range check.
        const std::size_t point = text.find('.');
        const std::string_view whole = text.substr(0, point);
        if (!allDigits(whole) || whole.size() > 7
            || (point != std::string_view::npos && !allDigits(text.substr(point + 1))))
            return false;
        long long serial = 0;
        std::from_chars(whole.data(), whole.data() + whole.size(), serial);
        if (serial < 1 || serial > LastSerial)
            return false;
        if (serial == 60) { // the 29 February 1900 that never was
            year = 1900;
            month = 2;
            return true;
        }
        // Serials before 60 count from 1899-12-31, so 1 is 1900-01-01. From 61 on they count from
        // 1899-12-30, so 61 is 1900-03-01 and the phantom day is skipped.
        civilFromDays(daysFromCivil(1899, 12, serial < 60 ? 31 : 30) + serial, year, month);
        return true;
    }

    // A name, a hyphen and two digits: a spreadsheet's "mmm-yy", whose century it does not write.
    bool isNameAndShortYear(std::string_view text)
    {
        // Looks for the last hyphen, followed by exactly two digits and preceded by a month name:
        // "Jan-19" holds, "Jan-2019" and "-19" do not.
        const std::size_t hyphen = text.rfind('-');
        return hyphen != std::string_view::npos && hyphen > 0 && hyphen + 3 == text.size()
            && allDigits(text.substr(hyphen + 1)) && monthName(text.substr(0, hyphen)) != 0;
    }

} // namespace

bool ReadMonthDate(std::string_view text, int& year, int& month, std::string_view format)
{
    // YYYY-MM and YYYY-MM-DD, the dates of nearly every big file, read straight away.
    const auto digit = [&](std::size_t i) { return isDigit(text[i]); };
    const auto value = [&](std::size_t i) { return text[i] - '0'; };
    // The fast path checks the untrimmed text, and only when there is no format. Text it turns
    // down, such as "2019-13", falls through to the full readers below.
    if (format.empty() && (text.size() == 7 || text.size() == 10) && digit(0) && digit(1) && digit(2) && digit(3)
        && text[4] == '-' && digit(5) && digit(6) && (text.size() == 7 || (text[7] == '-' && digit(8) && digit(9)))) {
        const int y = value(0) * 1000 + value(1) * 100 + value(2) * 10 + value(3);
        const int m = value(5) * 10 + value(6);
        // For YYYY-MM the day is taken as 1, so one range check serves both lengths.
        const int d = text.size() == 7 ? 1 : value(8) * 10 + value(9);
        if (y > 0 && m >= 1 && m <= 12 && d >= 1 && d <= 31) {
            year = y;
            month = m;
            return true;
        }
    }
    // Blanks are trimmed only for the slower readers.
    text = TrimBlanks(text);
    if (format == SerialDateFormat)
        return readSerialDate(text, year, month);
    if (!format.empty())
        return readFormattedDate(text, format, year, month);
    // ISO forms come first; readOtherMonthDate only sees what they refuse, such as 2019-1 or Jan
    // 2019.
    return readIsoMonthDate(text, year, month) || readOtherMonthDate(text, year, month);
}

bool CheckDateFormat(std::string_view format, std::string& problem)
{
    if (format == SerialDateFormat)
        return true;
    bool year = false;
    bool month = false;
    for (std::size_t f = 0; f < format.size(); ++f) {
        if (format[f] != '%')
            continue;
        // A '%' that ends the format reads as a blank directive, which is then refused as not one
        // of the six.
        const char kind = f + 1 < format.size() ? format[++f] : ' ';
        if (kind == 'Y' || kind == 'y') {
            year = true;
        } else if (kind == 'm' || kind == 'b' || kind == 'B') {
            month = true;
        } else if (kind != 'd') {
            problem = std::string("%") + kind + " is not one of %Y %y %m %d %b %B";
            return false;
        }
    }
    // Both a year directive and a month directive must appear, so "%m/%d" fails here.
    if (!year || !month) {
        problem = "a format names the year (%Y or %y) and the month (%m, %b or %B), or is serial";
        return false;
    }
    return true;
}

std::string DateProblem(std::string_view text, std::string_view format)
{
    // The checks run from the most specific hint to the general list of forms, and each one
    // returns at once.
    text = TrimBlanks(text);
    if (text.empty())
        return "the date is missing";
    const std::string quoted = QuoteText(text);
    if (format == SerialDateFormat)
        return quoted + " is not a spreadsheet's day serial (a whole number from 1 to " + std::to_string(LastSerial)
            + ", 1 being 1900-01-01) as --date-format serial reads";
    if (!format.empty())
        return quoted + " does not match --date-format " + QuoteText(format);
    // For "Jan-19" the hint names 2019, taken from the two digits after the last hyphen.
    if (isNameAndShortYear(text)) {
        return quoted
            + " has a two-digit year, and which century it is the file does not say: give --date-format %b-%y to "
              "read it as "
            + std::to_string(2000 + number(text.substr(text.rfind('-') + 1))) + " (%y is a year from 2000 to 2099)";
    }
    const std::size_t slash = text.find('/');
    int year = 0;
    // Two slashes with no year in front, as in 1/2/2019; YYYY/MM/DD passes by here because it is
    // readable.
    if (slash != std::string_view::npos && text.find('/', slash + 1) != std::string_view::npos
        && !isYear(text.substr(0, slash), 6, year))
        return quoted
            + " is a date with a day, and which of its numbers is the month cannot be told (1/2/2019 is 1 February "
              "or January 2): give --date-format, such as %d/%m/%Y or %m/%d/%Y";
    const std::size_t q = text.find_first_of("Qq");
    // Four leading digits and then a Q somewhere after them: "2019Q1" and "2019-Q1" are both
    // called quarters.
    if (q != std::string_view::npos && q >= 4 && allDigits(text.substr(0, 4)))
        return quoted + " is a quarter: the report reads monthly series only";
    if (text.size() == 4 && allDigits(text))
        return quoted + " is a year: the report reads monthly series only (a table holds a year a row)";
    if (text.size() == 5 && allDigits(text)) // 10000 to 99999: 1927 to 2173 as day serials
        return quoted
            + " is not a month date; if it is a spreadsheet's day serial (43466 is 2019-01-01), --date-format serial "
              "reads it";
    return quoted
        + " is not a month date (YYYY-MM, YYYY-MM-DD, an ISO date-time, YYYY/MM, YYYY/MM/DD, YYYYMM, YYYYMnn, "
          "YYYY-Mnn, 2019-1, 2019.01, 01/2019, Jan 2019, 2019 Jan, janv. 2019, 01.01.2019; other forms, such as "
          "Jan-19 or day serials, with --date-format)";
}

bool ReadYear(std::string_view text, int& year) { return isYear(TrimBlanks(text), 6, year); }

int MonthFromName(std::string_view text)
{
    text = TrimBlanks(text);
    // One or two digits read as a month number: "1" and "01" give 1, "00" and "13" give 0. Longer
    // digit runs go to the name lookup, which finds nothing.
    if (allDigits(text) && text.size() <= 2) {
        const int month = number(text);
        return month >= 1 && month <= 12 && !(text.size() == 2 && text[0] == '0' && month == 0) ? month : 0;
    }
    // An ambiguous name's -1 becomes 0 here.
    return std::max(lookUpName(text).month, 0);
}

bool IsDistinctMonthName(std::string_view text)
{
    const NameLookup found = lookUpName(text);
    // Ambiguous (-1) and unknown (0) names are never distinct.
    return found.month > 0 && found.distinct;
}

const std::vector<MonthName>& MonthNames()
{
    // Built on the first call; lookUpName's map is in turn built from this vector.
    static const std::vector<MonthName> names = allMonthNames();
    return names;
}

bool IsYearName(std::string_view text)
{
    static constexpr std::array<std::string_view, 12> names
        = { "year", "years", "jahr", "année", "annee", "año", "ano", "anno", "jaar", "år", "vuosi", "rok" };
    // Folding lets "ANNÉE" and "ÅR" match the lower-case list; the match must be whole, after
    // trimming.
    const std::string name = folded(TrimBlanks(text));
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace gini

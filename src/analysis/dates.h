#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gini {

// A month date: YYYY-MM, YYYY-MM-DD, an ISO date-time (its day and time are checked, then
// ignored), YYYY/MM, YYYY/MM/DD (a year first is never a day), YYYYMM, YYYYMnn (2019M01,
// 2019M1), SDMX's YYYY-Mnn (2019-M01), YYYY-M (2019-1), YYYY.MM (2019.01), MM/YYYY (01/2019), a
// month name of MonthFromName before or after the year (Jan 2019, janv. 2019, 2019 März) and
// DD.MM.YYYY (01.01.2019). Years have four digits; the forms with a separator also take five or
// six, so that very long synthetic series can be written. A slash date with a day and no year
// first (1/2/2019) is not read: its day and month cannot be told apart; nor is a two-digit year
// (Jan-19), whose century the text does not say. With `format` (a --date-format) only that form
// is read: %Y %y %m %d %b %B and literal characters, where %y is two digits read as 2000 to 2099
// and %b or %B a name with or without its period; or SerialDateFormat.
bool ReadMonthDate(std::string_view text, int& year, int& month, std::string_view format = {});

// --date-format serial: a spreadsheet's day serial in the 1900 date system, as a sheet's dates
// are saved when their cells lost the date format (43466 is 2019-01-01). Never guessed: a number
// of five digits is as likely a value.
inline constexpr std::string_view SerialDateFormat = "serial";

// False with `problem` set when a --date-format holds a directive other than %Y %y %m %d %b %B,
// or lacks the year or the month, and is not SerialDateFormat.
bool CheckDateFormat(std::string_view format, std::string& problem);

// Why a date cell is not read: missing, a slash date whose day and month cannot be told apart
// or a month name with a two-digit year (naming --date-format), a quarter or a year, or not a
// date form. Goes after the file, line and column of a message.
std::string DateProblem(std::string_view text, std::string_view format);

// A year cell of a table: four to six digits.
bool ReadYear(std::string_view text, int& year);

// 1 to 12 for a month's name or usual abbreviation (MonthNames) in any case, with or without a
// trailing period (Jan, January, Sept, März, Mrz, janv., févr., gen, ott, styczeń, tammi), or the
// number of the month (1 to 12, or 01 to 09); 0 for anything else, and for a name that means
// different months in different languages.
int MonthFromName(std::string_view text);

// True for a month name that is seldom anything else in a header: an English name or abbreviation,
// or a name of four letters or more. The short abbreviations of other languages (gen, set, out,
// des, mag) are also words or column names of their own.
bool IsDistinctMonthName(std::string_view text);

// One spelling of a month's name that MonthFromName reads, in lower case as UTF-8, with the
// language (ISO 639-1) that writes it.
struct MonthName {
    std::string_view Name;
    int Month = 0;
    std::string_view Language;
};
const std::vector<MonthName>& MonthNames();

// True for a table's year column name: Year, Years, or the word in a language of MonthNames
// (Jahr, année, año, anno, jaar, ano, år, vuosi, rok), in any case.
bool IsYearName(std::string_view text);

} // namespace gini

#pragma once

#include <string>
#include <string_view>

namespace gini {

// A month date: YYYY-MM, YYYY-MM-DD, an ISO date-time (its day and time are checked, then
// ignored), YYYY/MM, YYYYMM, YYYYMnn (2019M01, 2019M1), YYYY-M (2019-1), YYYY.MM (2019.01),
// MM/YYYY (01/2019), an English month name before or after the year (Jan 2019, January 2019,
// 2019 Jan) and DD.MM.YYYY (01.01.2019). Years have four digits; the forms with a separator also
// take five or six, so that very long synthetic series can be written. A slash date with a day
// (1/2/2019) is not read: its day and month cannot be told apart. With `format` (a --date-format
// of %Y %m %d %b %B and literal characters) only that form is read.
bool ReadMonthDate(std::string_view text, int& year, int& month, std::string_view format = {});

// False with `problem` set when a --date-format holds a directive other than %Y %m %d %b %B, or
// lacks the year or the month.
bool CheckDateFormat(std::string_view format, std::string& problem);

// Why a date cell is not read: missing, a slash date whose day and month cannot be told apart
// (naming --date-format), a quarter or a year, or not a date form. Goes after the file, line and
// column of a message.
std::string DateProblem(std::string_view text, std::string_view format);

// A year cell of a table: four to six digits.
bool ReadYear(std::string_view text, int& year);

// 1 to 12 for an English month name or abbreviation in any case (Jan, January, Sept) or the
// number of the month (1 to 12, or 01 to 09); 0 for anything else.
int MonthFromName(std::string_view text);

} // namespace gini

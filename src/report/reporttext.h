#pragma once

#include "screens.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace gini {

// Texts that several of the report's formats write alike.

// One block copy: the keys and labels a line is made of are copied many times a year.
inline char* AppendText(char* p, std::string_view text) { return std::copy(text.begin(), text.end(), p); }

// Shortest text that reads back as the same double; 24 characters at most. A zero is written
// without a sign, as on the screens.
char* AppendNumber(char* p, double value);
std::string NumberText(double value);
// The number, or `none` when there is none or it is not finite.
std::string OptionalNumber(std::optional<double> value, std::string_view none);

// Any text as a JSON string, at most 6 characters a byte and the quotes: a byte that is not
// UTF-8 becomes U+FFFD, so that the line stays valid JSON whatever a file's header held.
char* AppendJsonString(char* p, std::string_view text);
std::string JsonString(std::string_view text);

// A name on a terminal page: valid UTF-8 as it is; a byte that is not UTF-8 and a control
// character, which a terminal might act on, shown as '?'.
std::string Printable(std::string_view text);

// A text as one word for a POSIX shell: as it is when it holds only characters a shell takes as
// they are, else in single quotes.
std::string ShellWord(std::string_view text);

// A CSV field, quoted as RFC 4180 has it when it holds a comma, a quote or a line end. What no
// CSV reader takes (NUL and the other control characters but tab and line ends, bytes that are
// not UTF-8) is U+FFFD; a text a spreadsheet would run as a formula (one that begins with =, +,
// -, @, a tab or a carriage return) gets a leading apostrophe, as spreadsheets themselves mark text.
std::string CsvField(std::string_view text);

// A year total as it was read, in twelve significant digits at most.
std::string_view TotalText(NumberBuffer& buffer, double value);
// An index to four significant digits, at most four decimals; a ratio of a million or more (only
// max/min can be one) in powers of ten.
std::string_view IndexText(NumberBuffer& buffer, double value);
std::string_view GiniText(NumberBuffer& buffer, double value);

} // namespace gini

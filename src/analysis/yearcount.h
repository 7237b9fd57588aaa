#pragma once

#include <string_view>

namespace gini {

// The answer to "how many years" as a number: the number the answer begins with (blanks in front
// skipped, an optional sign, digits, a period and decimals), so "3 apples" is 3 and "2.5" is 2.5.
// An answer that does not begin with a number, and the empty answer, give 0.
double YearCountFromAnswer(std::string_view answer);

} // namespace gini

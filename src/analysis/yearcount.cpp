/*
 * Reads the leading decimal number of an answer by hand, copying sign, digits and at most one
 * period into a string that from_chars then converts.
 */
#include "yearcount.h"

#include <charconv>
#include <limits>
#include <string>

namespace gini {

double YearCountFromAnswer(std::string_view answer)
{
    std::size_t i = answer.find_first_not_of(" \t");
    if (i == std::string_view::npos)
        return 0.0;
    std::string number;
    // A '+' is dropped because from_chars does not accept one; '-' is kept.
    if (answer[i] == '-' || answer[i] == '+') {
        if (answer[i] == '-')
            number += '-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < answer.size(); ++i) {
        const char c = answer[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        number += c;
    }
    // Nothing numeric, such as "-" or ".", gives 0.
    if (!digits)
        return 0.0;
    double value = 0.0;
    const auto [end, ec]
        = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Far too many digits: an absurdly large count, or one too small to be a year.
        const bool large = number.find_first_of("123456789") < number.find('.');
        if (!large)
            return 0.0;
        return number.front() == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
    return value;
}

} // namespace gini

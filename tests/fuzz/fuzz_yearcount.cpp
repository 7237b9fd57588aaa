// The years answer on any text, against the rule the README gives it: the number the answer
// begins with (blanks and tabs in front skipped, a sign, digits, a period and decimals), 0 when
// it begins with none. The comparison converts with strtod, a different code path from the one
// under test; a count too large for a double is the largest double.

#include "fuzzfile.h"
#include "yearcount.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

double referenceCount(std::string_view answer)
{
    std::size_t i = 0;
    while (i < answer.size() && (answer[i] == ' ' || answer[i] == '\t'))
        ++i;
    std::string number;
    if (i < answer.size() && (answer[i] == '-' || answer[i] == '+'))
        number += answer[i++];
    bool digit = false;
    bool point = false;
    for (; i < answer.size(); ++i) {
        if (answer[i] >= '0' && answer[i] <= '9')
            digit = true;
        else if (answer[i] == '.' && !point)
            point = true;
        else
            break;
        number += answer[i];
    }
    if (!digit)
        return 0.0;
    errno = 0;
    const double value = std::strtod(number.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(value))
        return value > 0 ? DBL_MAX : -DBL_MAX;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const double count = gini::YearCountFromAnswer(answer);
    FUZZ_CHECK(std::isfinite(count));
    const double expected = referenceCount(answer);
    if (count != expected) {
        std::fprintf(stderr, "years answer read as %.17g, expected %.17g\n", count, expected);
        std::abort();
    }
    return 0;
}

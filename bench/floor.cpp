// The floor of `gini-report --csv` on a plain file: the work no report of it can leave out, done
// in the cheapest way on one thread. The file is streamed in blocks, the twelve values of each
// line are converted with std::from_chars, and each year is written as the CSV row's fourteen
// numbers (total, Gini coefficient, twelve cumulative shares) in their shortest exact text with
// std::to_chars, behind the year's number, into one output block that goes out in large writes.
//
// Nothing else: no check beyond what from_chars does, no ranking and so no month labels. The
// shares are taken in the file's order of the months, so that they, and the coefficient from
// them, have the digits of real shares without the cost of ordering them; the numbers are not
// the report's.
//
// `--numbers 25` writes as many numbers a year as a line of `--json` or `--csv --indices` holds:
// the floor of those, set beside the CSV's, says how far apart the outputs must be.

#include "blocklines.h"
#include "floornumbers.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr int MonthsPerYear = FloorMonths;
// More than the longest row: a year number and 25 numbers of at most 25 characters each.
constexpr std::size_t RowRoom = 1024;

// Fills values from one line; false when a field is not a number or not followed by its comma
// or the line end.
bool parseYear(const char*& p, const char* end, std::array<double, MonthsPerYear>& values)
{
    for (int month = 0; month < MonthsPerYear; ++month) {
        const auto [next, ec] = std::from_chars(p, end, values[month], std::chars_format::fixed);
        if (ec != std::errc {})
            return false;
        p = next;
        if (month + 1 < MonthsPerYear) {
            if (p == end || *p != ',')
                return false;
            ++p;
        }
    }
    if (p != end && *p == '\r')
        ++p;
    if (p != end && *p != '\n')
        return false;
    if (p != end)
        ++p;
    return true;
}

char* writeYear(char* p, long long year, const std::array<double, MonthsPerYear>& values, int extra)
{
    p = std::to_chars(p, p + 20, year).ptr;
    p = AppendYearNumbers(p, values, extra);
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

} // namespace

int main(int argc, char* argv[])
{
    // The CSV row's 14 numbers, or up to 25.
    int numbers = 14;
    if (argc == 4 && std::string_view(argv[2]) == "--numbers")
        std::from_chars(argv[3], argv[3] + std::strlen(argv[3]), numbers);
    if ((argc != 2 && argc != 4) || numbers < 14 || numbers > 14 + MonthsPerYear - 1) {
        std::fputs("usage: gini-bench-floor FILE [--numbers 14..25]\n", stderr);
        return 2;
    }
    std::FILE* in = OpenFloorInput(argv[1]);
    if (!in)
        return 1;
    FloorOutput out(RowRoom);
    long long year = 0;
    bool bad = false;
    std::array<double, MonthsPerYear> values;
    const bool read = forEachLineBlock(in, [&](const char* p, const char* const end) {
        while (p != end && !bad) {
            if (!parseYear(p, end, values)) {
                bad = true;
                return;
            }
            out.Done(writeYear(out.At(), ++year, values, numbers - 14));
        }
    });
    const bool written = out.Finish();
    std::fclose(in);
    if (bad || !read) {
        std::fprintf(stderr, "%s: %s in year %lld\n", argv[1], bad ? "bad line" : "cannot read", year + 1);
        return 1;
    }
    return written ? 0 : 1;
}

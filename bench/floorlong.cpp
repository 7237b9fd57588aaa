// The floor of `gini-report --input long --csv` on a long file sorted by series and date (a header,
// then "id,YYYY-MM,value" rows, as bench/inputs/genlong.cpp writes them): the work no report of it
// can leave out, done in the cheapest way on one thread. The file is streamed in blocks, each row's
// id compared with the row before's, its year and month and its value converted with
// std::from_chars, and each whole year written as the id, the year and the CSV row's fourteen
// numbers (total, Gini coefficient, twelve cumulative shares) in their shortest exact text.
//
// Nothing else: one reading of the file, no check beyond what from_chars does and that the months
// follow one another, no ranking. The shares are taken in the months' order, as the plain file's
// floor takes them; the numbers are not the report's.

#include "blocklines.h"
#include "floornumbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int MonthsPerYear = FloorMonths;
constexpr std::size_t RowRoom = 1024;

char* writeYear(char* p, std::string_view id, int year, const std::array<double, MonthsPerYear>& values)
{
    p = std::copy(id.begin(), id.end(), p);
    *p++ = ',';
    p = std::to_chars(p, p + 12, year).ptr;
    p = AppendYearNumbers(p, values);
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: gini-bench-floorlong FILE\n", stderr);
        return 2;
    }
    std::FILE* in = OpenFloorInput(argv[1]);
    if (!in)
        return 1;
    FloorOutput out(RowRoom);
    std::string id;
    std::array<double, MonthsPerYear> values {};
    int year = 0;
    int months = 0; // of `year` read so far
    long long line = 0;
    bool bad = false;
    const bool read = forEachLineBlock(in, [&](const char* p, const char* const end) {
        while (p != end && !bad) {
            const char* const eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* const stop = eol ? eol : end;
            const char* next = eol ? eol + 1 : end;
            if (++line == 1) { // the header
                p = next;
                continue;
            }
            const char* const comma = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(stop - p)));
            int rowYear = 0;
            int month = 0;
            double value = 0;
            const char* q = comma ? comma + 1 : stop;
            auto parsed = std::from_chars(q, stop, rowYear);
            bad = !comma || parsed.ec != std::errc {} || parsed.ptr == stop || *parsed.ptr != '-';
            if (!bad) {
                parsed = std::from_chars(parsed.ptr + 1, stop, month);
                bad = parsed.ec != std::errc {} || parsed.ptr == stop || *parsed.ptr != ',';
            }
            if (!bad) {
                parsed = std::from_chars(parsed.ptr + 1, stop, value, std::chars_format::fixed);
                bad = parsed.ec != std::errc {};
            }
            if (bad)
                return;
            const std::string_view rowId(p, static_cast<std::size_t>(comma - p));
            if (rowId != id || rowYear != year) {
                id.assign(rowId);
                year = rowYear;
                months = 0;
            }
            if (month != months + 1) {
                bad = true;
                return;
            }
            values[static_cast<std::size_t>(months++)] = value;
            if (months == MonthsPerYear) {
                out.Done(writeYear(out.At(), id, year, values));
            }
            p = next;
        }
    });
    const bool written = out.Finish();
    std::fclose(in);
    if (bad || !read) {
        std::fprintf(stderr, "%s: %s at line %lld\n", argv[1], bad ? "bad row" : "cannot read", line);
        return 1;
    }
    return written ? 0 : 1;
}

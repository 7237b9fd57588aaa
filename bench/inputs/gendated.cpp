// Writes a large dated file for the benchmarks: a header "date,north,south,east,west" and ROWS
// rows of one month each, from January of year 100000 on (a million months need more years than
// four digits hold), each series a positive value with two decimals. The same seed gives the
// same bytes on every machine: the generator is our own (splitmix64.h), not left to the library.

#include "../genfile.h"
#include "../splitmix64.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int Series = 4;
constexpr long long FirstYear = 100000;

int usage()
{
    std::fputs("usage: gini-bench-gendated ROWS SEED OUTPUT\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4)
        return usage();
    long long rows = 0;
    std::uint64_t seed = 0;
    if (!genfile::ReadCount(argv[1], rows, (999999 - FirstYear) * 12) || !genfile::ReadSeed(argv[2], seed))
        return usage();
    genfile::Output out(argv[3]);
    if (!out.IsOpen())
        return 1;
    SplitMix64 random { seed };
    char* p = out.Room(64);
    p = genfile::AppendText(p, "date,north,south,east,west\n");
    out.Done(p);
    for (long long row = 0; row < rows; ++row) {
        p = out.Room(256);
        const long long year = FirstYear + row / 12;
        const int month = static_cast<int>(row % 12) + 1;
        p = std::to_chars(p, p + 8, year).ptr;
        *p++ = '-';
        p = genfile::AppendTwoDigits(p, month);
        for (int s = 0; s < Series; ++s) {
            // A seasonal swing under the noise, stronger in some series: 100.00 to about 4000.00.
            *p++ = ',';
            p = genfile::AppendCents(p, 10000 + (random.next() % 200000) * (1 + (month * (s + 1)) % 5) / 2);
        }
        *p++ = '\n';
        out.Done(p);
    }
    return out.Close() ? 0 : 1;
}

// Writes a large monthly data file for the benchmarks: YEARS lines of twelve values, each a
// positive number with two decimals between 100 and 160,000. The same seed gives the same bytes
// on every machine: the generator and the mapping to values are written out here rather than
// left to std::uniform_int_distribution, whose output the standard does not fix.

#include "genfile.h"
#include "splitmix64.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int MonthsPerYear = 12;
constexpr std::uint64_t LowestCents = 100 * 100;
constexpr std::uint64_t HighestCents = 160000 * 100;

int usage()
{
    std::fputs("usage: gini-bench-gendata YEARS SEED OUTPUT\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4)
        return usage();
    long long years = 0;
    std::uint64_t seed = 0;
    if (!genfile::ReadCount(argv[1], years) || !genfile::ReadSeed(argv[2], seed))
        return usage();
    genfile::Output out(argv[3]);
    if (!out.IsOpen())
        return 1;
    SplitMix64 random { seed };
    constexpr std::uint64_t span = HighestCents - LowestCents + 1;
    for (long long year = 0; year < years; ++year) {
        char* p = out.Room(256);
        for (int month = 0; month < MonthsPerYear; ++month) {
            // The modulo bias of a 64-bit draw over a 16-million span is far below anything measured.
            p = genfile::AppendCents(p, LowestCents + random.next() % span);
            *p++ = month + 1 < MonthsPerYear ? ',' : '\n';
        }
        out.Done(p);
    }
    return out.Close() ? 0 : 1;
}

// Writes a large monthly data file for the benchmarks: YEARS lines of twelve values, each a
// positive number with two decimals between 100 and 160,000. The same seed gives the same bytes
// on every machine: the generator and the mapping to values are written out here rather than
// left to std::uniform_int_distribution, whose output the standard does not fix.

#include "splitmix64.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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
    const char* const yearsText = argv[1];
    const char* const seedText = argv[2];
    if (std::from_chars(yearsText, yearsText + std::strlen(yearsText), years).ec != std::errc {} || years < 0
        || std::from_chars(seedText, seedText + std::strlen(seedText), seed).ec != std::errc {})
        return usage();

    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) {
        std::perror(argv[3]);
        return 1;
    }
    SplitMix64 random { seed };
    constexpr std::uint64_t span = HighestCents - LowestCents + 1;
    std::vector<char> buffer(1 << 20);
    std::size_t used = 0;
    for (long long year = 0; year < years; ++year) {
        if (buffer.size() - used < 256) {
            std::fwrite(buffer.data(), 1, used, out);
            used = 0;
        }
        char* p = buffer.data() + used;
        for (int month = 0; month < MonthsPerYear; ++month) {
            // The modulo bias of a 64-bit draw over a 16-million span is far below anything measured.
            const std::uint64_t cents = LowestCents + random.next() % span;
            p = std::to_chars(p, p + 16, cents / 100).ptr;
            const auto fraction = static_cast<char>(cents % 100);
            *p++ = '.';
            *p++ = static_cast<char>('0' + fraction / 10);
            *p++ = static_cast<char>('0' + fraction % 10);
            *p++ = month + 1 < MonthsPerYear ? ',' : '\n';
        }
        used = static_cast<std::size_t>(p - buffer.data());
    }
    std::fwrite(buffer.data(), 1, used, out);
    if (std::fclose(out) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}

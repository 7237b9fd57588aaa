// Writes a large long file for the benchmarks: a header "store,month,sales" and one row per store
// and month, SERIES stores of YEARS years each from January 2000, store after store and each in
// date order, as a database query with ORDER BY store, month writes them. Each store has its own
// strength of season under the noise; the sales have two decimals. The same seed gives the same
// bytes on every machine: the generator is our own (splitmix64.h), not left to the library.

#include "../genfile.h"
#include "../splitmix64.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int FirstYear = 2000;

int usage()
{
    std::fputs("usage: gini-bench-genlong SERIES YEARS SEED OUTPUT\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5)
        return usage();
    long long series = 0;
    long long years = 0;
    std::uint64_t seed = 0;
    if (!genfile::ReadCount(argv[1], series, 9999999) || !genfile::ReadCount(argv[2], years, 9999 - FirstYear)
        || !genfile::ReadSeed(argv[3], seed))
        return usage();
    genfile::Output out(argv[4]);
    if (!out.IsOpen())
        return 1;
    // Names of five digits (S00001), more when there are more stores: one width in a file.
    const long long width = std::max<long long>(5, static_cast<long long>(std::to_string(series).size()));
    SplitMix64 random { seed };
    out.Done(genfile::AppendText(out.Room(64), "store,month,sales\n"));
    for (long long s = 1; s <= series; ++s) {
        // 0 to 4: how far the busy months rise above the others in this store.
        const std::uint64_t strength = random.next() % 5;
        for (long long y = FirstYear; y < FirstYear + years; ++y) {
            for (int month = 1; month <= 12; ++month) {
                char* p = out.Room(256);
                *p++ = 'S';
                char digits[8];
                const auto end = std::to_chars(digits, digits + sizeof digits, s).ptr;
                for (auto pad = width - (end - digits); pad > 0; --pad)
                    *p++ = '0';
                p = std::copy(digits, end, p);
                *p++ = ',';
                p = std::to_chars(p, p + 8, y).ptr;
                *p++ = '-';
                p = genfile::AppendTwoDigits(p, month);
                // 100.00 to about 10,000.00, summer months up to five times the winter's.
                const std::uint64_t season = 1 + strength * static_cast<std::uint64_t>(6 - std::abs(month - 7)) / 6;
                *p++ = ',';
                p = genfile::AppendCents(p, 10000 + (random.next() % 200000) * season);
                *p++ = '\n';
                out.Done(p);
            }
        }
    }
    return out.Close() ? 0 : 1;
}

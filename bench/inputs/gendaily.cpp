// Writes a large daily file for the benchmarks: a header "date,S001,S002,..." and one row a day
// from 1 January 1990 for YEARS years, every series a value each day (a shop's daily sales, with
// two decimals), for `--aggregate sum`. Each series has its own strength of season and busier
// weekends. The same seed gives the same bytes on every machine: the generator is our own
// (splitmix64.h), not left to the library.

#include "../genfile.h"
#include "../splitmix64.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int FirstYear = 1990;

int usage()
{
    std::fputs("usage: gini-bench-gendaily SERIES YEARS SEED OUTPUT\n", stderr);
    return 2;
}

int daysIn(int year, int month)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5)
        return usage();
    long long series = 0;
    long long years = 0;
    std::uint64_t seed = 0;
    if (!genfile::ReadCount(argv[1], series, 999) || !genfile::ReadCount(argv[2], years, 9999 - FirstYear)
        || !genfile::ReadSeed(argv[3], seed))
        return usage();
    genfile::Output out(argv[4]);
    if (!out.IsOpen())
        return 1;
    SplitMix64 random { seed };
    std::vector<std::uint64_t> strength(static_cast<std::size_t>(series));
    for (auto& s : strength)
        s = random.next() % 5;
    out.Done(genfile::AppendText(out.Room(64), "date"));
    for (long long s = 1; s <= series; ++s) {
        char* p = out.Room(64);
        *p++ = ',';
        *p++ = 'S';
        p = genfile::AppendTwoDigits(p, static_cast<int>(s / 10));
        *p++ = static_cast<char>('0' + s % 10);
        out.Done(p);
    }
    out.Done(genfile::AppendText(out.Room(64), "\n"));
    int weekday = 0; // 1 January 1990 was a Monday: 0 Monday to 6 Sunday
    for (int y = FirstYear; y < FirstYear + years; ++y) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= daysIn(y, month); ++day, weekday = (weekday + 1) % 7) {
                char* p = out.Room(16 + 16 * static_cast<std::size_t>(series));
                p = std::to_chars(p, p + 4, y).ptr;
                *p++ = '-';
                p = genfile::AppendTwoDigits(p, month);
                *p++ = '-';
                p = genfile::AppendTwoDigits(p, day);
                for (const std::uint64_t s : strength) {
                    const std::uint64_t season = 2 + s * static_cast<std::uint64_t>(6 - std::abs(month - 7)) / 6;
                    *p++ = ',';
                    p = genfile::AppendCents(p, (random.next() % 20000) * season * (weekday >= 5 ? 3 : 2) / 2);
                }
                *p++ = '\n';
                out.Done(p);
            }
        }
    }
    return out.Close() ? 0 : 1;
}

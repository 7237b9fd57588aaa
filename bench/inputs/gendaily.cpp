// Writes a large daily file for the benchmarks: a header "date,S001,S002,..." and one row a day
// from 1 January 1990 for YEARS years, every series a value each day (a shop's daily sales, with
// two decimals), for `--aggregate sum`. Each series has its own strength of season and busier
// weekends. The same seed gives the same bytes on every machine: the generator is our own
// (splitmix64.h), not left to the library.

#include "../splitmix64.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int FirstYear = 1990;

int usage()
{
    std::fputs("usage: gini-bench-gendaily SERIES YEARS SEED OUTPUT\n", stderr);
    return 2;
}

bool readCount(const char* text, long long& count, long long most)
{
    return std::from_chars(text, text + std::strlen(text), count).ec == std::errc {} && count >= 0 && count <= most;
}

int daysIn(int year, int month)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap);
}

void twoDigits(char*& p, int n)
{
    *p++ = static_cast<char>('0' + n / 10);
    *p++ = static_cast<char>('0' + n % 10);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5)
        return usage();
    long long series = 0;
    long long years = 0;
    std::uint64_t seed = 0;
    if (!readCount(argv[1], series, 999) || !readCount(argv[2], years, 9999 - FirstYear)
        || std::from_chars(argv[3], argv[3] + std::strlen(argv[3]), seed).ec != std::errc {})
        return usage();
    std::FILE* out = std::fopen(argv[4], "wb");
    if (!out) {
        std::perror(argv[4]);
        return 1;
    }
    SplitMix64 random { seed };
    std::vector<std::uint64_t> strength(static_cast<std::size_t>(series));
    for (auto& s : strength)
        s = random.next() % 5;
    std::vector<char> buffer(1 << 20);
    std::size_t used = 0;
    const auto flush = [&](std::size_t room) {
        if (used > buffer.size() - room) {
            std::fwrite(buffer.data(), 1, used, out);
            used = 0;
        }
    };
    std::memcpy(buffer.data(), "date", 4);
    used = 4;
    for (long long s = 1; s <= series; ++s) {
        used += static_cast<std::size_t>(std::snprintf(buffer.data() + used, 8, ",S%03lld", s));
        flush(64);
    }
    buffer[used++] = '\n';
    int weekday = 0; // 1 January 1990 was a Monday: 0 Monday to 6 Sunday
    for (int y = FirstYear; y < FirstYear + years; ++y) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= daysIn(y, month); ++day, weekday = (weekday + 1) % 7) {
                flush(16 + 16 * static_cast<std::size_t>(series));
                char* p = buffer.data() + used;
                p = std::to_chars(p, p + 4, y).ptr;
                *p++ = '-';
                twoDigits(p, month);
                *p++ = '-';
                twoDigits(p, day);
                for (const std::uint64_t s : strength) {
                    const std::uint64_t season = 2 + s * static_cast<std::uint64_t>(6 - std::abs(month - 7)) / 6;
                    const std::uint64_t cents = (random.next() % 20000) * season * (weekday >= 5 ? 3 : 2) / 2;
                    *p++ = ',';
                    p = std::to_chars(p, p + 12, cents / 100).ptr;
                    *p++ = '.';
                    *p++ = static_cast<char>('0' + cents / 10 % 10);
                    *p++ = static_cast<char>('0' + cents % 10);
                }
                *p++ = '\n';
                used = static_cast<std::size_t>(p - buffer.data());
            }
        }
    }
    std::fwrite(buffer.data(), 1, used, out);
    if (std::fclose(out) != 0) {
        std::perror(argv[4]);
        return 1;
    }
    return 0;
}

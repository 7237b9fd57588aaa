// Writes a large dated file for the benchmarks: a header "date,north,south,east,west" and ROWS
// rows of one month each, from January of year 100000 on (a million months need more years than
// four digits hold), each series a positive value with two decimals. The same seed gives the
// same bytes on every machine: the generator is our own (splitmix64.h), not left to the library.

#include "../splitmix64.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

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
    if (std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), rows).ec != std::errc {} || rows < 0
        || rows > (999999 - FirstYear) * 12
        || std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), seed).ec != std::errc {})
        return usage();
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) {
        std::perror(argv[3]);
        return 1;
    }
    SplitMix64 random { seed };
    std::vector<char> buffer(1 << 20);
    std::size_t used = 0;
    const auto put = [&](const char* text, std::size_t size) {
        std::memcpy(buffer.data() + used, text, size);
        used += size;
    };
    put("date,north,south,east,west\n", 27);
    for (long long row = 0; row < rows; ++row) {
        char* p = buffer.data() + used;
        const long long year = FirstYear + row / 12;
        const int month = static_cast<int>(row % 12) + 1;
        p = std::to_chars(p, p + 8, year).ptr;
        *p++ = '-';
        *p++ = static_cast<char>('0' + month / 10);
        *p++ = static_cast<char>('0' + month % 10);
        for (int s = 0; s < Series; ++s) {
            // A seasonal swing under the noise, stronger in some series: 100.00 to about 4000.00.
            const std::uint64_t cents = 10000 + (random.next() % 200000) * (1 + (month * (s + 1)) % 5) / 2;
            *p++ = ',';
            p = std::to_chars(p, p + 12, cents / 100).ptr;
            *p++ = '.';
            *p++ = static_cast<char>('0' + cents / 10 % 10);
            *p++ = static_cast<char>('0' + cents % 10);
        }
        *p++ = '\n';
        used = static_cast<std::size_t>(p - buffer.data());
        if (used > buffer.size() - 256) {
            std::fwrite(buffer.data(), 1, used, out);
            used = 0;
        }
    }
    std::fwrite(buffer.data(), 1, used, out);
    if (std::fclose(out) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}

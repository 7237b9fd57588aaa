// Writes a large long file for the benchmarks: a header "store,month,sales" and one row per store
// and month, SERIES stores of YEARS years each from January 2000, store after store and each in
// date order, as a database query with ORDER BY store, month writes them. Each store has its own
// strength of season under the noise; the sales have two decimals. The same seed gives the same
// bytes on every machine: the generator is our own (splitmix64.h), not left to the library.

#include "../splitmix64.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int FirstYear = 2000;

int usage()
{
    std::fputs("usage: gini-bench-genlong SERIES YEARS SEED OUTPUT\n", stderr);
    return 2;
}

bool readCount(const char* text, long long& count, long long most)
{
    return std::from_chars(text, text + std::strlen(text), count).ec == std::errc {} && count >= 0 && count <= most;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5)
        return usage();
    long long series = 0;
    long long years = 0;
    std::uint64_t seed = 0;
    if (!readCount(argv[1], series, 99999) || !readCount(argv[2], years, 9999 - FirstYear)
        || std::from_chars(argv[3], argv[3] + std::strlen(argv[3]), seed).ec != std::errc {})
        return usage();
    std::FILE* out = std::fopen(argv[4], "wb");
    if (!out) {
        std::perror(argv[4]);
        return 1;
    }
    SplitMix64 random { seed };
    std::vector<char> buffer(1 << 20);
    std::size_t used = 0;
    const auto put = [&](const char* text, std::size_t size) {
        std::memcpy(buffer.data() + used, text, size);
        used += size;
    };
    put("store,month,sales\n", 18);
    for (long long s = 1; s <= series; ++s) {
        // 0 to 4: how far the busy months rise above the others in this store.
        const std::uint64_t strength = random.next() % 5;
        for (long long y = FirstYear; y < FirstYear + years; ++y) {
            for (int month = 1; month <= 12; ++month) {
                char* p = buffer.data() + used;
                *p++ = 'S';
                char digits[8];
                const auto end = std::to_chars(digits, digits + sizeof digits, s).ptr;
                for (auto pad = 5 - (end - digits); pad > 0; --pad)
                    *p++ = '0';
                p = std::copy(digits, end, p);
                *p++ = ',';
                p = std::to_chars(p, p + 8, y).ptr;
                *p++ = '-';
                *p++ = static_cast<char>('0' + month / 10);
                *p++ = static_cast<char>('0' + month % 10);
                // 100.00 to about 10,000.00, summer months up to five times the winter's.
                const std::uint64_t season = 1 + strength * static_cast<std::uint64_t>(6 - std::abs(month - 7)) / 6;
                const std::uint64_t cents = 10000 + (random.next() % 200000) * season;
                *p++ = ',';
                p = std::to_chars(p, p + 12, cents / 100).ptr;
                *p++ = '.';
                *p++ = static_cast<char>('0' + cents / 10 % 10);
                *p++ = static_cast<char>('0' + cents % 10);
                *p++ = '\n';
                used = static_cast<std::size_t>(p - buffer.data());
                if (used > buffer.size() - 256) {
                    std::fwrite(buffer.data(), 1, used, out);
                    used = 0;
                }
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

// The floor for the batch report: reads a data file and converts every field with
// std::from_chars, as the report's reader does, and does nothing else. It prints how many values
// it read and their sum, so the conversions cannot be optimised away.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: gini-bench-bareparse FILE\n", stderr);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<char> buffer(256 * 1024);
    std::size_t kept = 0;
    long long count = 0;
    double sum = 0.0;
    for (;;) {
        const std::size_t got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, in);
        const bool last = got == 0;
        const char* p = buffer.data();
        const char* const end = p + kept + got;
        for (;;) {
            const char* field = p;
            while (p != end && *p != ',' && *p != '\n')
                ++p;
            if (p == end && !last) {
                p = field;
                break;
            }
            if (p != field) {
                double value;
                if (std::from_chars(field, p, value, std::chars_format::fixed).ec != std::errc {}) {
                    std::fprintf(stderr, "%s: bad field after %lld values\n", argv[1], count);
                    return 1;
                }
                sum += value;
                ++count;
            }
            if (p == end)
                break;
            ++p;
        }
        kept = static_cast<std::size_t>(end - p);
        std::memmove(buffer.data(), p, kept);
        if (last)
            break;
    }
    std::fclose(in);
    std::printf("%lld values, sum %.2f\n", count, sum);
    return 0;
}

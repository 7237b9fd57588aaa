#pragma once

// What the floors of the report share: their input opened, and a year's numbers written as the
// CSV row writes them: the total, the Gini coefficient and the twelve cumulative shares, in their
// shortest exact text. The shares are taken in the months' order, not ranked: they have the digits
// of real shares without the cost of ordering them; the numbers are not the report's.

#include "blocklines.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

inline constexpr int FloorMonths = 12;

// The file to read, or null after saying why on standard error.
inline std::FILE* OpenFloorInput(const char* path)
{
    std::FILE* in = std::fopen(path, "rb");
    if (!in)
        std::perror(path);
    return in;
}

// ",total,gini,cum1,...,cum12" after what `p` holds, and `extra` more numbers, the months' own
// shares (`--numbers 25` writes as many numbers as a JSON line holds).
inline char* AppendYearNumbers(char* p, const std::array<double, FloorMonths>& values, int extra = 0)
{
    constexpr double IntervalWeight = 0.08333333;
    std::array<double, FloorMonths> cum;
    cum[0] = values[0];
    for (int j = 1; j < FloorMonths; ++j)
        cum[j] = cum[j - 1] + values[j];
    const double total = cum.back();
    std::array<double, FloorMonths> percent;
    double sum = 0.0;
    double previous = 0.0;
    for (int j = 0; j < FloorMonths; ++j) {
        percent[j] = (cum[j] / total) * 100.0;
        const double point = percent[j] / 100.0;
        sum = sum + (previous + point) * IntervalWeight;
        previous = point;
    }
    const auto number = [&](double value) {
        *p++ = ',';
        p = std::to_chars(p, p + 24, value).ptr;
    };
    number(total);
    number(1.0 - sum);
    for (const double share : percent)
        number(share);
    for (int j = 0; j < extra; ++j)
        number(values[j] / total * 100.0);
    return p;
}

// The rows written to standard output in blocks of BlockSize bytes: a row is made at At() (room
// for `rowRoom` bytes) and ends at the pointer handed to Done().
class FloorOutput {
public:
    explicit FloorOutput(std::size_t rowRoom)
        : m_buffer(BlockSize + rowRoom)
        , m_used(m_buffer.data())
    {
    }
    char* At() { return m_used; }
    void Done(char* end)
    {
        m_used = end;
        if (static_cast<std::size_t>(m_used - m_buffer.data()) >= BlockSize)
            flush();
    }
    // False when standard output failed.
    bool Finish()
    {
        flush();
        return std::fflush(stdout) == 0;
    }

private:
    void flush()
    {
        std::fwrite(m_buffer.data(), 1, static_cast<std::size_t>(m_used - m_buffer.data()), stdout);
        m_used = m_buffer.data();
    }
    std::vector<char> m_buffer;
    char* m_used;
};

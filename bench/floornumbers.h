#pragma once

// What the floors of the report share: their input opened, and a year's numbers written as the
// CSV row writes them: the total, the Gini coefficient and the twelve cumulative shares, in their
// shortest exact text. The shares are taken in the months' order, not ranked: they have the digits
// of real shares without the cost of ordering them; the numbers are not the report's.

#include <array>
#include <charconv>
#include <cstdio>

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

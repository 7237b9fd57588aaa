#pragma once

#include <array>
#include <string_view>

namespace gini {

inline constexpr int MonthsPerYear = 12;

// Positions 1 to 12 of the report are indices 0 to 11 here.
using MonthValues = std::array<double, MonthsPerYear>;
using MonthLabels = std::array<std::string_view, MonthsPerYear>;
using CumValues = std::array<double, MonthsPerYear>;
using CumPercents = std::array<double, MonthsPerYear>;
using LorenzPoints = std::array<double, MonthsPerYear + 1>;

// The labels point into static storage, so moving them never allocates.
inline constexpr MonthLabels CalendarMonthLabels = {
    "JAN",
    "FEB",
    "MAR",
    "APR",
    "MAY",
    "JUNE",
    "JULY",
    "AUG",
    "SEPT",
    "OCT",
    "NOV",
    "DEC",
};

} // namespace gini

#pragma once

#include "yearrecord.h"

#include <array>
#include <cstdint>

namespace gini {

// How much work one ranking did; filled only by the counting overload.
struct RankCounts {
    int passes = 0;
    int comparisons = 0;
    int exchanges = 0;
    bool operator==(const RankCounts&) const = default;
};

// Puts the twelve months into ascending order of value, in place, each label moving with its
// value, in the order of a neighbour-exchange sort with an early stop: stable, so months of equal
// value stay in calendar order, and a NaN goes where that sort puts it.
void RankMonths(MonthValues& MonthValue, MonthLabels& MonthLabel);

// Each month's place in the ranking, in the months' order before it: MonthValue[place[i]] after
// ranking is MonthValue[i] before it (0 the smallest).
using MonthPlaces = std::array<std::uint8_t, MonthsPerYear>;

// The same ranking, also giving each month's place.
void RankMonths(MonthValues& MonthValue, MonthLabels& MonthLabel, MonthPlaces& place);

// The neighbour-exchange sort itself (at most 11 passes and 66 comparisons), reporting its passes,
// comparisons and exchanges.
void RankMonths(MonthValues& MonthValue, MonthLabels& MonthLabel, RankCounts& counts);

} // namespace gini

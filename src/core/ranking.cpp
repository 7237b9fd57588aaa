#include "ranking.h"

#include <cmath>
#include <string_view>
#include <utility>

namespace gini {
namespace {

    // The neighbour-exchange sort itself. One body for the counting overload and for years with a
    // NaN, whose place only this sort defines; the counters and the months' order vanish at compile
    // time when not wanted.
    template <bool Counted>
    void exchangeSort(MonthValues& MonthValue, MonthLabels& MonthLabel, [[maybe_unused]] RankCounts* counts,
        std::array<int, MonthsPerYear>* order)
    {
        for (int pass = 1; pass <= MonthsPerYear - 1; ++pass) {
            const int passLimit = MonthsPerYear - pass;
            bool exchanged = false;
            if constexpr (Counted)
                ++counts->passes;
            for (int j = 0; j < passLimit; ++j) {
                if constexpr (Counted)
                    ++counts->comparisons;
                // Equal neighbours never move: that keeps months of equal value in calendar order.
                if (MonthValue[j] <= MonthValue[j + 1])
                    continue;
                const std::string_view savedLabel = MonthLabel[j + 1];
                const double savedValue = MonthValue[j + 1];
                MonthValue[j + 1] = MonthValue[j];
                MonthLabel[j + 1] = MonthLabel[j];
                MonthValue[j] = savedValue;
                MonthLabel[j] = savedLabel;
                if (order)
                    std::swap((*order)[j], (*order)[j + 1]);
                exchanged = true;
                if constexpr (Counted)
                    ++counts->exchanges;
            }
            if (!exchanged)
                return;
        }
    }

    using Pair = double __attribute__((vector_size(16)));
    using PairCount = decltype(Pair {} < Pair {}); // -1 for true, 0 for false
    constexpr int Pairs = MonthsPerYear / 2;

    // When no two months are equal, each month's place is the number of months below it, counted
    // two at a time. False when two months got the same place: there are ties, whose order the
    // count below settles.
    bool placesWithoutTies(const MonthValues& value, std::array<int, MonthsPerYear>& place)
    {
        std::array<Pair, Pairs> pairs;
#pragma GCC unroll 6
        for (int k = 0; k < Pairs; ++k)
            pairs[k] = Pair { value[2 * k], value[2 * k + 1] };
        unsigned taken = 0;
#pragma GCC unroll 12
        for (int i = 0; i < MonthsPerYear; ++i) {
            const Pair month = { value[i], value[i] };
            PairCount below = { 0, 0 };
#pragma GCC unroll 6
            for (int k = 0; k < Pairs; ++k)
                below -= pairs[k] < month;
            place[i] = static_cast<int>(below[0] + below[1]);
            taken |= 1U << place[i];
        }
        return taken == (1U << MonthsPerYear) - 1;
    }

} // namespace

// Without a NaN, `<=` orders the values completely, and a stable sort has only one result: the
// exchange sort's. Each month's place in it is the number of months before it in that order,
// counted without a single branch, where the exchange sort mispredicts about every other step on
// a year of random values.
void RankMonths(MonthValues& MonthValue, MonthLabels& MonthLabel, MonthPlaces& places)
{
    const MonthValues value = MonthValue;
    std::array<int, MonthsPerYear> place;
    // A NaN is below no month and no month below it, so it shares place 0 with the smallest.
    if (!placesWithoutTies(value, place)) {
        bool nan = false;
        for (const double v : value)
            nan |= std::isnan(v);
        if (nan) {
            std::array<int, MonthsPerYear> order; // the month now at each place
            for (int i = 0; i < MonthsPerYear; ++i)
                order[i] = i;
            exchangeSort<false>(MonthValue, MonthLabel, nullptr, &order);
            for (int r = 0; r < MonthsPerYear; ++r)
                places[order[r]] = static_cast<std::uint8_t>(r);
            return;
        }
        // Sixty-six comparisons, unrolled: not one of them is a jump.
        place.fill(0);
#pragma GCC unroll 12
        for (int i = 1; i < MonthsPerYear; ++i) {
#pragma GCC unroll 12
            for (int j = 0; j < i; ++j) {
                // Month j, the earlier, goes first unless month i is smaller.
                const bool iFirst = value[i] < value[j];
                place[i] += !iFirst;
                place[j] += iFirst;
            }
        }
    }
    const MonthLabels label = MonthLabel;
#pragma GCC unroll 12
    for (int i = 0; i < MonthsPerYear; ++i) {
        MonthValue[place[i]] = value[i];
        MonthLabel[place[i]] = label[i];
        places[i] = static_cast<std::uint8_t>(place[i]);
    }
}

void RankMonths(MonthValues& MonthValue, MonthLabels& MonthLabel)
{
    MonthPlaces place;
    RankMonths(MonthValue, MonthLabel, place);
}

void RankMonths(MonthValues& MonthValue, MonthLabels& MonthLabel, RankCounts& counts)
{
    counts = {};
    exchangeSort<true>(MonthValue, MonthLabel, &counts, nullptr);
}

} // namespace gini

#include "ranking.h"

#include <string_view>

namespace gini {
namespace {

    // One body for both overloads; the counters vanish from the uncounted one at compile time.
    template <bool Counted>
    void rank(MonthValues& MonthValue, MonthLabels& MonthLabel, [[maybe_unused]] RankCounts* counts)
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
                exchanged = true;
                if constexpr (Counted)
                    ++counts->exchanges;
            }
            if (!exchanged)
                return;
        }
    }

} // namespace

void RankMonths(MonthValues& MonthValue, MonthLabels& MonthLabel) { rank<false>(MonthValue, MonthLabel, nullptr); }

void RankMonths(MonthValues& MonthValue, MonthLabels& MonthLabel, RankCounts& counts)
{
    counts = {};
    rank<true>(MonthValue, MonthLabel, &counts);
}

} // namespace gini

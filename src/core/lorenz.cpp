#include "lorenz.h"

#include <cmath>

namespace gini {

Shares AccumulateShares(const MonthValues& MonthValue, CumValues& CumValue, CumPercents& CumPercent)
{
    CumValue[0] = MonthValue[0];
    // Every loop here is unrolled: at twelve steps their counting costs as much as their work.
#pragma GCC unroll 12
    for (int j = 1; j < MonthsPerYear; ++j)
        CumValue[j] = CumValue[j - 1] + MonthValue[j];

    const double total = CumValue[MonthsPerYear - 1];
    Shares state = Shares::Defined;
    if (total == 0.0)
        state = Shares::ZeroTotal;
    else if (!std::isfinite(total))
        state = Shares::OutOfRange;
    if (state == Shares::Defined) {
        // All twelve first and checked after: a loop without a way out runs on vector units.
#pragma GCC unroll 12
        for (int j = 0; j < MonthsPerYear; ++j)
            CumPercent[j] = (CumValue[j] / total) * 100.0;
        // A mixed-sign year with a tiny total can push a share past the largest double.
        bool finite = true;
#pragma GCC unroll 12
        for (const double percent : CumPercent)
            finite &= std::isfinite(percent);
        if (!finite)
            state = Shares::OutOfRange;
    }
    if (state != Shares::Defined)
        CumPercent.fill(0.0);
    return state;
}

double ComputeGini(const CumPercents& CumPercent, LorenzPoints& LorenzPoint)
{
    LorenzPoint[0] = 0.0;
#pragma GCC unroll 12
    for (int j = 0; j < MonthsPerYear; ++j)
        LorenzPoint[j + 1] = CumPercent[j] / 100.0;

    double LorenzSum = 0.0;
#pragma GCC unroll 12
    for (int j = 0; j < MonthsPerYear; ++j)
        LorenzSum = LorenzSum + (LorenzPoint[j] + LorenzPoint[j + 1]) * IntervalWeight;
    return 1.0 - LorenzSum;
}

} // namespace gini

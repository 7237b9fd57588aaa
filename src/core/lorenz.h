#pragma once

#include "yearrecord.h"

namespace gini {

// Stands for 1/12 but is the decimal 0.08333333: every coefficient carries the resulting excess
// (4e-8 for a year of equal months), and the published figures depend on it.
inline constexpr double IntervalWeight = 0.08333333;

// Whether a year's cumulative percentages mean anything.
enum class Shares {
    Defined,
    ZeroTotal, // the twelve values add up to 0: there is nothing to take shares of
    OutOfRange, // the total or a share does not fit a double
};

// CumValue(j) is the sum of the j smallest values; CumPercent(j) its share of the year total in
// percent, divided first and multiplied by 100 after, so the last bits match the published tables.
// Unless the result is Shares::Defined, CumPercent holds zeros and must not be shown.
Shares AccumulateShares(const MonthValues& MonthValue, CumValues& CumValue, CumPercents& CumPercent);

// The Lorenz curve at 0, 1, ..., 12 twelfths, and the Gini coefficient 1 - sum of the trapezoid
// pairs times IntervalWeight. Meaningful only for shares that AccumulateShares defined.
double ComputeGini(const CumPercents& CumPercent, LorenzPoints& LorenzPoint);

} // namespace gini

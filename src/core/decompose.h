#pragma once

#include "yearrecord.h"

#include <optional>
#include <vector>

namespace gini {

// How one part of a total shapes the total's seasonality, for one year.
struct PartEffect {
    double Share = 0; // S: the part's share of the year's total
    std::optional<double> Gini; // G: the part's own Gini; none when its year adds up to 0
    std::optional<double> Correlation; // R: cov(x, F(total)) / cov(x, F(x)); none when the part is flat
    double MarginalEffect = 0; // RME = S R G / G(total) - S: the change in the total's Gini per 1 % growth
    bool operator==(const PartEffect&) const = default;
};

struct Decomposition {
    enum class State {
        Defined,
        ZeroTotal, // the total's year adds up to 0: there are no shares
        FlatTotal, // the total's Gini is 0: no part can change it relative to it
        OutOfRange, // a sum does not fit a double
    };
    State state = State::Defined;
    MonthValues Total {}; // the month-by-month sum of the parts
    double TotalGini = 0;
    std::vector<PartEffect> Parts; // in the order given; empty unless Defined
};

// The rank of each month among the twelve divided by 12, ties sharing their mean rank: the
// cumulative distribution F that the covariance form of the Gini coefficient uses.
MonthValues MeanRankShares(const MonthValues& values);

// The Gini coefficient as 2 cov(x, F(x)) / mean(x). It equals the trapezoid rule on the Lorenz
// curve with the exact weight 1/12 (not the report's 0.08333333). Undefined for a year adding up
// to 0; the caller checks the total.
double CovarianceGini(const MonthValues& values);

// Splits the Gini coefficient of the parts' month-by-month total among the parts (the Lerman and
// Yitzhaki decomposition): G(total) = sum of S R G over the parts, so the marginal effects add up
// to 0 and the shares to 1.
Decomposition Decompose(const std::vector<MonthValues>& parts);

} // namespace gini

#include "decompose.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace gini {
namespace {

    double mean(const MonthValues& values)
    {
        return std::accumulate(values.begin(), values.end(), 0.0) / MonthsPerYear;
    }

    // Population covariance over the twelve months.
    double covariance(const MonthValues& x, const MonthValues& y)
    {
        const double mx = mean(x);
        const double my = mean(y);
        double sum = 0;
        for (int m = 0; m < MonthsPerYear; ++m)
            sum += (x[m] - mx) * (y[m] - my);
        return sum / MonthsPerYear;
    }

} // namespace

MonthValues MeanRankShares(const MonthValues& values)
{
    std::array<int, MonthsPerYear> order;
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return values[a] < values[b]; });
    MonthValues shares {};
    for (int first = 0; first < MonthsPerYear;) {
        int last = first;
        while (last + 1 < MonthsPerYear && values[order[last + 1]] == values[order[first]])
            ++last;
        // Ranks first+1 .. last+1 share their mean.
        const double rank = (first + 1 + last + 1) / 2.0;
        for (int k = first; k <= last; ++k)
            shares[order[k]] = rank / MonthsPerYear;
        first = last + 1;
    }
    return shares;
}

double CovarianceGini(const MonthValues& values)
{
    return 2 * covariance(values, MeanRankShares(values)) / mean(values);
}

Decomposition Decompose(const std::vector<MonthValues>& parts)
{
    Decomposition result;
    for (const MonthValues& part : parts) {
        for (int m = 0; m < MonthsPerYear; ++m)
            result.Total[m] += part[m];
    }
    const double total = std::accumulate(result.Total.begin(), result.Total.end(), 0.0);
    if (!std::isfinite(total)) {
        result.state = Decomposition::State::OutOfRange;
        return result;
    }
    if (total == 0) {
        result.state = Decomposition::State::ZeroTotal;
        return result;
    }
    const MonthValues totalRanks = MeanRankShares(result.Total);
    result.TotalGini = 2 * covariance(result.Total, totalRanks) / mean(result.Total);
    if (!std::isfinite(result.TotalGini)) {
        result.state = Decomposition::State::OutOfRange;
        return result;
    }
    if (result.TotalGini == 0) {
        result.state = Decomposition::State::FlatTotal;
        return result;
    }
    for (const MonthValues& part : parts) {
        PartEffect effect;
        const double partTotal = std::accumulate(part.begin(), part.end(), 0.0);
        effect.Share = partTotal / total;
        const double ownCovariance = covariance(part, MeanRankShares(part));
        if (partTotal != 0)
            effect.Gini = 2 * ownCovariance / mean(part);
        if (ownCovariance != 0)
            effect.Correlation = covariance(part, totalRanks) / ownCovariance;
        // S R G reduces to 2 cov(x, F(total)) / mean(total), which stays defined for a flat part
        // (its contribution is 0) and for a part adding up to 0.
        const double contribution = 2 * covariance(part, totalRanks) / mean(result.Total);
        effect.MarginalEffect = contribution / result.TotalGini - effect.Share;
        result.Parts.push_back(effect);
    }
    return result;
}

} // namespace gini

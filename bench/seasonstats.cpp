// The cost of a series' season statistics against the analysis of its years: YEARS years of
// twelve random values (as gini-bench-gendata draws them) are analysed as `gini-report --indices`
// analyses them, then fed to SeasonStatistics, and each stage's CPU time is printed.
//
//   gini-bench-seasonstats [YEARS]   default 2,000,000; 10,000 is the most that gets Sen's slope

#include "seasonstatistics.h"
#include "splitmix64.h"
#include "yearanalysis.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace {

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

} // namespace

int main(int argc, char* argv[])
{
    long long years = 2000000;
    if (argc > 2
        || (argc == 2
            && (std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), years).ec != std::errc {} || years < 1))) {
        std::fputs("usage: gini-bench-seasonstats [YEARS]\n", stderr);
        return 2;
    }
    SplitMix64 random { 1 };
    std::vector<gini::MonthValues> values(static_cast<std::size_t>(years));
    for (gini::MonthValues& year : values) {
        for (double& month : year)
            month = static_cast<double>(10000 + random.next() % 15990001) / 100;
    }

    // The analysis of every year, the reference; then the statistics fed from a ring of analysed
    // years, so that their own cost is timed apart from the analysis.
    double start = cpuSeconds();
    double checksum = 0;
    for (const gini::MonthValues& year : values)
        checksum += gini::AnalyseYear(year).gini.value_or(0);
    const double analysis = cpuSeconds() - start;

    std::vector<gini::YearAnalysis> ring;
    for (std::size_t i = 0; i < std::min<std::size_t>(values.size(), 1 << 10); ++i)
        ring.push_back(gini::AnalyseYear(values[i]));
    start = cpuSeconds();
    gini::SeasonStatistics stats;
    for (long long i = 0; i < years; ++i)
        stats.Add(1000 + i, ring[static_cast<std::size_t>(i) % ring.size()]);
    const double adding = cpuSeconds() - start;
    start = cpuSeconds();
    // As the report takes them: spent, the coefficients sorted where they are.
    const gini::SeasonStatisticsResult result = std::move(stats).Result();
    const double finishing = cpuSeconds() - start;

    std::printf("years                  %lld\n", years);
    std::printf("AnalyseYear, indices   %.3f s (checksum %.6g)\n", analysis, checksum);
    std::printf("SeasonStatistics::Add  %.3f s\n", adding);
    std::printf("SeasonStatistics::Result %.3f s%s\n", finishing, result.senSlope ? " (with Sen's slope)" : "");
    std::printf("trend: %s\nseason: %s\n", gini::TrendVerdict(result).c_str(), gini::SeasonVerdict(result).c_str());
    return 0;
}

#pragma once

#include "seasonstatistics.h"
#include "yearstream.h"

#include <functional>
#include <optional>
#include <string>

namespace gini {

// The season statistics of one series as the summaries show them: the statistics themselves,
// fed every year the series hands on, and the mean Gini coefficient beside them. Only the outputs
// that show a summary keep one: it holds a double or two for every year.
struct SeriesStatistics {
    std::string name; // "" for a plain data file
    int firstMonth = 1; // calendar month the series' years begin with
    SeasonStatistics statistics;
    double giniSum = 0;
    long long giniYears = 0;

    // An analysed year, or one skipped for a gap.
    void Add(const ReportYear& year);
    std::optional<double> MeanGini() const;
};

// The lines the --indices summary adds after the trend of the Gini coefficient: the trend
// tested (Sen's slope and its band, Mann-Kendall), the stable season (Friedman, Kendall's W), the
// typical year in the season's order from `firstMonth`, its Gini and Walsh-Lawler class and the
// recurring peak month. A figure without meaning is said to be not defined, with the reason.
// `yearName` writes a year as the table's rows name it; `numbered`: the years are running numbers.
std::string SeasonStatisticsLines(const SeasonStatisticsResult& result,
    const std::function<std::string(long long)>& yearName, bool numbered, int firstMonth);

// The JSON Lines record of kind "summary" for a series (without "series" for a plain file), every
// figure a number or null, ended by a line feed.
// The statistics are spent.
std::string SeasonStatisticsJson(SeriesStatistics&& series, bool named);

} // namespace gini

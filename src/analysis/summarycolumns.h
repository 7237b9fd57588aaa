#pragma once

#include "yearcolumns.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace gini {

// The summary of every series of a set of yearly rows in columns, for the bindings: what
// gini-report --indices writes after the years, and the season statistics of --csv --summary
// under the names of its columns.

// The years: `years` with one first month a year; series[i] the code of year i's series, 0 to
// seriesCount - 1; startYear the calendar year each season begins in; labels as the report names
// the years ("1949/50"). A year with a NaN month counts as skipped.
struct SummaryYears {
    YearValues years;
    const std::int32_t* series = nullptr;
    std::size_t seriesCount = 0;
    const std::int64_t* startYear = nullptr;
    const std::vector<std::string>* labels = nullptr;
};

// One row a series, in the order of its code. `order` lists every column's name in the order the
// columns go out; each is among `numbers` (NaN where a figure is not defined) or `texts`.
struct SummaryColumns {
    std::vector<std::string> order;
    std::deque<std::pair<std::string, std::vector<double>>> numbers; // a deque keeps references
    std::deque<std::pair<std::string, std::vector<std::string>>> texts;
};

// years_analysed and years_skipped; for gini and every index its mean, minimum and maximum with
// the years holding them (name_mean, name_min, name_max, name_min_year, name_max_year); the
// least-squares trend (gini_slope, gini_change, trend_from, trend_to); then the season
// statistics as --csv --summary names them. Throws std::invalid_argument for columns that do
// not fit together.
SummaryColumns SummariseSeries(const SummaryYears& in);

} // namespace gini

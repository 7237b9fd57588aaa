#pragma once

#include "readingplan.h"
#include "yearrecord.h"
#include "yearstream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gini {

// The yearly rows the bindings turn into their frames: one entry a series and year, the months
// in season order, NaN in every month of a year that is not analysed (its note says why).
struct YearRows {
    std::vector<std::string> seriesNames;
    std::vector<std::int32_t> series; // index into seriesNames
    std::vector<std::string> label; // "1949", "1949/50"
    std::vector<std::int64_t> startYear; // the calendar year the season begins in
    std::vector<std::int8_t> firstMonth;
    std::vector<double> values; // 12 a year
    std::vector<std::string> note;

    void Add(std::int32_t seriesIndex, std::string yearLabel, std::int64_t year, int month, const MonthValues* months,
        std::string yearNote);
};

// Monthly rows as a binding holds them in columns of equal length, sorted by series and date.
struct MonthlyColumns {
    std::size_t size = 0;
    const std::int32_t* series = nullptr; // index into the names
    const std::int32_t* year = nullptr;
    const std::int8_t* month = nullptr; // 1 to 12
    const double* value = nullptr;
    const bool* has = nullptr; // false: the row holds no value
    const std::int64_t* row = nullptr; // the row's number in the caller's frame, from 1, for messages
};

// Groups the rows of each series into years or seasons by the readers' own rules, so that gaps,
// duplicates, far gaps and late rows are what they would be in a file. Throws
// std::invalid_argument with a message naming the series and the caller's rows.
YearRows GroupMonthlyRows(
    const MonthlyColumns& rows, const std::vector<std::string>& names, int firstMonth, int maxGapYears);

// Long rows as a binding holds them, in any order: one a series and month, or with an aggregation
// any number a day.
struct LongColumns {
    std::size_t size = 0;
    const std::int32_t* series = nullptr; // index into the names
    const std::int32_t* year = nullptr;
    const std::int8_t* month = nullptr; // 1 to 12
    const std::int8_t* day = nullptr; // 1 to 31; read only with an aggregation
    const double* value = nullptr; // NaN: the row holds no value
    const std::int64_t* row = nullptr; // the row's number in the caller's frame, from 1, for messages
};

// Sorts long rows by series and date and groups them into years as GroupMonthlyRows does. With
// Aggregation::Sum or Mean each month is built from the rows of its days: a day counts when one
// of its rows holds a value, the month only when every day of it does; the values are added in one
// order (by day, then value) whatever order the rows came in, so the months are the same doubles
// wherever they are computed. Throws std::invalid_argument as GroupMonthlyRows does, and for a
// month whose sum leaves the doubles.
YearRows GroupLongRows(const LongColumns& rows, const std::vector<std::string>& names, int firstMonth,
    Aggregation aggregate, int maxGapYears);

// Reads a data file of any layout, as gini-report reads it with `settings`, into yearly rows:
// every year of every series, a year skipped for a gap with NaN months and its note. The
// readers' notices (a text column left out) go to `notices`. False with `error` set as gini-report
// words it (file, line, column, text) on a fault; the rows before it stay.
bool ReadYearRows(const std::string& path, const InputSettings& settings, YearRows& rows,
    std::vector<std::string>& notices, std::string& error);

// How the readers read the file with `settings`, every decision made: the plan gini-report
// --explain prints. False with `error` set where the readers refuse the file.
bool PlanReading(const std::string& path, const InputSettings& settings, ReadingPlan& plan, std::string& error);

} // namespace gini

#pragma once

#include "yearrecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gini {

// The analysis of many years at once, in columns, for the bindings: the numbers of the batch
// report's CSV row a year (--csv --indices) without its text.

// The number columns in the order the report's CSV writes them: total, gini, cum1..cum12, then
// the indices of IndexNames.
inline constexpr int YearNumberColumns = 2 + MonthsPerYear + 11;
std::vector<std::string> YearNumberColumnNames();

// The month columns lowest and highest: calendar months 0 to 11, or this for a year not analysed.
inline constexpr std::int8_t NoMonth = MonthsPerYear;

// Years of twelve doubles in season order, wherever the caller keeps them: year i's month p is
// the double at byte offset i * rowStride + p * monthStride from `data` (a NumPy array at any
// strides, an R matrix by columns); with `floats`, a float there, widened exactly as each year is
// read, so that single precision input is never copied whole.
struct YearValues {
    std::size_t size = 0;
    const void* data = nullptr;
    std::ptrdiff_t rowStride = 0;
    std::ptrdiff_t monthStride = 0;
    // The calendar month each year begins with: one for all (firstMonthCount 1) or one a year.
    const std::int64_t* firstMonth = nullptr;
    std::size_t firstMonthCount = 0;
    // A note each year brings along (a reader's "not covered: JAN–MAR", a statistics office's
    // flags), or null for none: kept as gini-report keeps it (see AnalyseYearColumns).
    const std::vector<std::string>* notes = nullptr;
    bool floats = false;
};

// Where the analysis goes, each array `size` long: the number columns (one block, or a vector
// each), the month codes, and the notes as codes into `noteTexts`.
struct YearColumns {
    std::array<double*, YearNumberColumns> numbers {};
    std::int8_t* lowest = nullptr;
    std::int8_t* highest = nullptr;
    std::int32_t* note = nullptr;
    std::vector<std::string> noteTexts;
};

// Analyses every year as gini-report --csv --indices does, sharing the years among the cores:
// NaN where a number is not defined (the CSV's empty field), -0 written as 0. A year with a NaN
// month is not analysed: NaN throughout, and the note "missing: MAR" (or the note it brings when
// it has one, the reader's reason). An analysed year's note is the one it brings, then "; " and
// its own. Throws std::invalid_argument for a first month outside 1 to 12.
void AnalyseYearColumns(const YearValues& years, YearColumns& out);

} // namespace gini

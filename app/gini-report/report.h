#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace gini {

enum class ReportFormat { Screens, Csv };

// Analyses a data file year by year and writes each year to `out` as soon as it is computed:
// either the three report screens, each followed by a form-feed line, or one CSV row.
// Without `YearCount` every year in the file is analysed, and then values left over that do not
// make a whole year are an error. Returns false with `error` set on a bad or short file; the years
// before the fault have been written by then.
bool WriteReport(
    const std::string& path, ReportFormat format, std::optional<double> YearCount, std::FILE* out, std::string& error);

} // namespace gini

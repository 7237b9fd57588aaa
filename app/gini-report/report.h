#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace gini {

enum class ReportFormat { Screens, Csv };

struct ReportOptions {
    ReportFormat format = ReportFormat::Screens;
    // Without a count every year in the file is analysed, and then values left over that do not
    // make a whole year, or a file without any value, are an error.
    std::optional<double> YearCount;
    // Hand each year to the stream as soon as it is computed, for a reader watching it come;
    // otherwise the output goes out in large blocks.
    bool flushEachYear = false;
};

// Analyses a data file year by year and writes each year to `out`: either the three report
// screens, each followed by a form-feed line, or one CSV row. Returns false with `error` set on a
// bad or short file; the years before the fault have been written by then.
bool WriteReport(const std::string& path, const ReportOptions& options, std::FILE* out, std::string& error);

} // namespace gini

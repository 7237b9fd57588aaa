#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace gini {

enum class ReportFormat {
    Screens, // the window's three screens a year, each followed by a form-feed line
    Csv, // one CSV row a year
    Table, // one aligned line a year with the seasonality indices, then a summary of the years
    Json, // JSON Lines: one object a year with the indices
};

struct ReportOptions {
    ReportFormat format = ReportFormat::Screens;
    // Without a count every year in the file is analysed, and then values left over that do not
    // make a whole year, or a file without any value, are an error.
    std::optional<double> YearCount;
    // Hand each year to the stream as soon as it is computed, for a reader watching it come;
    // otherwise the output goes out in large blocks.
    bool flushEachYear = false;
    // CSV only: the index columns and the note after the existing columns.
    bool indices = false;
};

// Analyses a data file year by year and writes each year to `out` in the chosen format. Returns
// false with `error` set on a bad or short file; the years before the fault have been written by
// then (the table's summary is written only after the last year of a good file).
bool WriteReport(const std::string& path, const ReportOptions& options, std::FILE* out, std::string& error);

} // namespace gini

#pragma once

#include "seriesreader.h"
#include "yearanalysis.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gini {

// --- reading: every layout as one stream of years ------------------------------------------------

// One year as the outputs show it: analysed, or skipped for a gap with the reason.
struct ReportYear {
    std::string_view series; // "" for a plain data file
    int seriesNo = 0; // order of the series in the file, from 0; 0 for a plain data file
    std::string_view label; // "1949", "1949/50"; the running number for a plain data file
    long long year = 0; // the calendar year the season begins in; the running number for plain
    int firstMonth = 1; // calendar month the year begins with
    const YearAnalysis* analysis = nullptr; // null when the year was skipped for a gap
    std::string_view note; // why it was skipped: "missing: MAR, APR", "not covered: JAN–MAR"
};

struct InputSettings {
    std::optional<InputKind> kind; // none: decided from the file's first non-blank line
    InputOptions options;
    // Plain: the first N years (read as the years question reads them), and no more of the file
    // is read. Dated and table: the first N years of each series; the rest of the file is still
    // read and checked. None: every year.
    std::optional<double> YearCount;
    Measures measures = Measures::GiniOnly;
};

// What was read: the layout, and for a dated file or a table every series with the years handed
// on for it (all the series' years when no count was given).
struct ReportInput {
    InputKind kind = InputKind::Plain;
    bool guessed = false; // the layout was decided from the file, not chosen
    std::vector<SeriesSummary> series;
};

using ReportYearHandler = std::function<void(const ReportYear&)>;
// Called once the layout is known and the file opens, before the first year.
using ReportOpenHandler = std::function<void(const ReportInput&)>;

// Reads any layout and hands every year on in the order it is settled: a plain file year by
// year; a dated file or a table series by series as each year completes (a dated file's series
// interleave: year 1 of each, then year 2). A plain file keeps every rule and message of the
// plain reader. On a fault it returns false with `error` naming the file, line, column and text,
// and, when the layout was guessed, which one was assumed and how to choose another; the years
// handed on before stay valid.
bool ReadReportYears(const std::string& path, const InputSettings& settings, const ReportOpenHandler& onOpen,
    const ReportYearHandler& onYear, const NoticeHandler& onNotice, ReportInput& input, std::string& error);

// --- writing ---------------------------------------------------------------------------------------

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
    std::optional<InputKind> input; // none: decided from the file
    InputOptions inputOptions;
    // Instead of each series on its own: for every year the Gini coefficient of the series' total
    // and how each series shapes it.
    bool decompose = false;
};

// Analyses a data file year by year and writes each year to `out` in the chosen format. Returns
// false with `error` set on a bad or short file; the years before the fault have been written by
// then (the table's summary is written only after the last year of a good file). Notices (a text
// column left out) go to `onNotice`; `input` tells what was read.
bool WriteReport(const std::string& path, const ReportOptions& options, std::FILE* out, std::string& error,
    const NoticeHandler& onNotice = {}, ReportInput* input = nullptr);

} // namespace gini

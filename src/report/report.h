#pragma once

#include "yearstream.h"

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
    // How the file is read: the layout (none: decided from the file), the readers' options, the
    // count of years (none: every year, and then values left over that do not make a whole year,
    // or a file without any value, are an error) and the read-ahead thread (the output is the
    // same either way). Its measures follow from the format.
    InputSettings reading;
    // Hand each year to the stream as soon as it is computed, for a reader watching it come;
    // otherwise the output goes out in large blocks.
    bool flushEachYear = false;
    // CSV only: the index columns and the note after the existing columns.
    bool indices = false;
    // CSV only: instead of a row a year, one row a series with its season statistics.
    bool summary = false;
    // Instead of each series on its own: for every year the Gini coefficient of the series' total
    // and how each series shapes it.
    bool decompose = false;
    // Instead of the report: how the file is read (ExplainReading).
    bool explain = false;
};

// False with `why` set when the options cannot be used on `path` at all, a usage error: the
// decomposition reads the file twice, which a pipe or standard input cannot be.
bool CheckReportOptions(const std::string& path, const ReportOptions& options, std::string& why);

// Analyses a data file year by year and writes each year to `out` in the chosen format. Returns
// false with `error` set on a bad or short file, on options CheckReportOptions refuses and when
// `out` cannot be written (a full disk); the years before a fault in the file have been written by
// then (the table's summary is written only after the last year of a good file). Notices (a text
// column left out) go to `onNotice`; `input` tells what was read.
bool WriteReport(const std::string& path, const ReportOptions& options, std::FILE* out, std::string& error,
    const NoticeHandler& onNotice = {}, ReportInput* input = nullptr);

// Reads the file as the report would, then writes how it was read instead of the report: every
// decision the readers made (layout, encoding, delimiter, header, marks of the numbers, the date,
// series, value and id columns), what settled each, the notices, and last the command line that
// states every decision as an option. False with `error` set when the file cannot be read: the
// plan up to the fault is written all the same, so that the fault can be seen in its place.
bool ExplainReading(const std::string& path, const ReportOptions& options, std::FILE* out, std::string& error);

// The same into the file `outPath`, written as OutputFile writes every output: under a temporary
// name beside it and renamed when complete, so a failed run leaves no file and an older one as it
// was; a path that is no regular file (a device, a pipe) is written to directly.
bool WriteReportFile(const std::string& path, const ReportOptions& options, const std::string& outPath,
    std::string& error, const NoticeHandler& onNotice = {}, ReportInput* input = nullptr);

} // namespace gini

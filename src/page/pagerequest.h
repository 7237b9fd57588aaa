#pragma once

#include "yearstream.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <string>

// What gini-report hands to its pages module for --html and --chart: the options it has parsed.
// The module draws with Qt's GUI classes, which the text outputs never load.

namespace gini {

// The most series pages --html -o FOLDER/ writes: a file of more series is far more likely a
// mistake (a column of ids read as series) than a wish for that many files. --max-pages raises it.
inline constexpr long long DefaultMaxPages = 10'000;

struct PageRequest {
    // Both sides are built together; a module from another build is refused rather than misread.
    int structSize = sizeof(PageRequest);
    int* argc = nullptr; // for the application object the module makes
    char** argv = nullptr;
    std::string dataPath; // the bytes as given
    InputSettings settings;
    bool chart = false; // false: the page
    QString chartName; // "lorenz", "trend", "profile"
    QString seriesName; // the series to draw; empty: the file's only one
    QString outPath;
    QSize size;
    long long maxPages = DefaultMaxPages; // series pages in a folder
    QString error; // the message for standard error when the exit status is not 0
};

// gini-report's exit status, the module's included: 0 done, 1 a data or output error, 2 a usage
// error.
enum ExitStatus { ExitSuccess = 0, ExitDataError = 1, ExitUsageError = 2 };

// The chart names, image extensions and sizes --chart accepts, known here without the module so that
// a usage error needs no GUI library.
inline QStringList PageChartChoices() { return { "lorenz", "trend", "profile" }; }
inline QStringList ChartExtensions() { return { "svg", "png" }; }
inline constexpr int DefaultChartWidth = 1200;
inline constexpr int DefaultChartHeight = 800;
// A PNG has twice the pixels of its size: within 16384 pixels a side and 64 million pixels.
inline constexpr int MaxChartSide = 8192;
inline constexpr long long MaxChartArea = 16'000'000;

} // namespace gini

// The one function the module exports: the exit status, or PagesModuleMismatch.
extern "C" int gini_report_pages_run(gini::PageRequest* request);
inline constexpr int PagesModuleMismatch = -1;
inline constexpr const char* PagesModuleEntry = "gini_report_pages_run";

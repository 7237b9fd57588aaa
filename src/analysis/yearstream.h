#pragma once

#include "seriesreader.h"
#include "yearanalysis.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gini {

// Every layout as one stream of years: the report's writers, the page and the Python module read
// a data file through it.

// One year as the outputs show it: analysed, or skipped for a gap with the reason.
struct ReportYear {
    std::string_view series; // "" for a plain data file
    int seriesNo = 0; // order of the series among those kept, from 0; 0 for a plain data file
    std::string_view label; // "1949", "1949/50"; the running number for a plain data file
    long long year = 0; // the calendar year the season begins in; the running number for plain
    int firstMonth = 1; // calendar month the year begins with
    const YearAnalysis* analysis = nullptr; // null when the year was skipped for a gap
    std::string_view note; // why it was skipped: "missing: MAR, APR", "not covered: JAN–MAR"
    // The series' last year: no later one follows. Set where the reader knows it (see SeasonYear);
    // a series may also end without it.
    bool last = false;
    // A plain file read ahead: the year's text as InputSettings::render made it on the reader's
    // thread, or "" when it was left to the sink.
    std::string_view rendered {};
};

// The text a sink writes for a year of a plain data file, given its running number: made on the
// reader's thread for part of the years when the file is read ahead, so that the two threads share
// the writing too. Appends to `text`; must give exactly what the sink itself would write.
using YearRenderer = std::function<void(long long yearNo, const YearAnalysis& year, std::string& text)>;

struct InputSettings {
    std::optional<InputKind> kind; // none: decided from the file's first non-blank line
    InputOptions options;
    // Plain: the first N years (read as the years question reads them), and no more of the file
    // is read. Dated and table: the first N years of each series; the rest of the file is still
    // read and checked. None: every year.
    std::optional<double> YearCount;
    Measures measures = Measures::GiniOnly;
    // Plain: the file read, parsed and analysed on a second thread while the years are handed
    // on, in blocks of PlainBlockYears years, at most PlainBlocks of them at once, when the
    // process may run on more than one processor. A block goes on when it is full and, from a
    // pipe or a terminal, before each read that may wait, so such years are handed on as they
    // come. The sink is called on the caller's thread either way.
    bool readAhead = true;
    // With the read-ahead: the sink's text for some of the years, as much as keeps the threads
    // equally busy, is made by the reader (ReportYear::rendered).
    YearRenderer render {};
    // Dated files and tables: each series' counts, as ReportInput::series would list them, handed
    // on as soon as the series has ended (a long file read series by series), the rest at the
    // file's end; ReportInput::series then stays empty, and memory need not grow with the series.
    std::function<void(const SeriesSummary&)> onSeriesEnd {};
};

inline constexpr std::size_t PlainBlockYears = 512;
inline constexpr std::size_t PlainBlocks = 4;

// What was read: the layout, and for a dated file or a table every series with the years handed
// on for it (all the series' years when no count was given).
struct ReportInput {
    InputKind kind = InputKind::Plain;
    bool guessed = false; // the layout was decided from the file, not chosen
    std::vector<SeriesSummary> series;
};

// Whatever takes the years of a file: told what the file is when it opens, then handed each year,
// then told the end. A writer of the report is one; so is the page's collector.
class YearSink {
public:
    virtual ~YearSink() = default;
    virtual void Open(const ReportInput& input) { (void)input; }
    virtual void Year(const ReportYear& year) = 0;
    // `complete`: the whole file was read; false after a fault in it, when only what came before
    // stays. False with `error` set when the sink could not keep what it was handed (a full disk).
    virtual bool Finish(bool complete, std::string& error)
    {
        (void)complete;
        (void)error;
        return true;
    }
};

// Reads any layout and hands every year on in the order it is settled: a plain file year by
// year; a dated file or a table series by series as each year completes (a dated file's series
// interleave: year 1 of each, then year 2). A year between two of a series' years that has no
// row at all is handed on as a gap. A plain file keeps every rule and message of the plain
// reader. On a fault it returns false with `error` naming the file, line, column and text, and,
// when the layout was guessed, which one was assumed and how to choose another; the years handed
// on before stay valid. The sink's Finish is left to the caller.
bool ReadReportYears(const std::string& path, const InputSettings& settings, YearSink& sink,
    const NoticeHandler& onNotice, ReportInput& input, std::string& error);

using ReportYearHandler = std::function<void(const ReportYear&)>;
// Called once the layout is known and the file opens, before the first year.
using ReportOpenHandler = std::function<void(const ReportInput&)>;

// The same with a function for the opening and one for each year.
bool ReadReportYears(const std::string& path, const InputSettings& settings, const ReportOpenHandler& onOpen,
    const ReportYearHandler& onYear, const NoticeHandler& onNotice, ReportInput& input, std::string& error);

} // namespace gini

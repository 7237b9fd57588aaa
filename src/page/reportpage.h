#pragma once

#include "page.h"
#include "pagerequest.h"
#include "seasonstatistics.h"
#include "textpage.h"
#include "yearstream.h"

#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace gini {

// The batch report as a page: every series of a data file of any layout read through
// ReadReportYears, with the seasonality indices.

// The series' years put oldest first, as every chart and table of the page shows them.
void SortOldestFirst(page::PageSeries& series);

// The page's title for a data file.
QString ReportPageTitle(const std::string& dataPath);

// The page's year sink: each year of the stream as the page shows it, one PageSeries a series the
// reader keeps, in the order the series are numbered.
class PageCollector : public YearSink {
public:
    explicit PageCollector(std::string dataPath);
    void Open(const ReportInput& input) override;
    void Year(const ReportYear& year) override;
    // The series that handed on no year at all, after the others, each with its heading; for a
    // file without any series one nameless series. `input` as the stream filled it in.
    void AddSeriesWithoutYears(const ReportInput& input, int firstMonth);
    // Each series' trend, from its statistics, for the trend chart.
    void AddTrends();
    std::vector<page::PageSeries>& Series() { return m_series; }

private:
    QString m_fileName;
    bool m_plain = true;
    TextPage m_text;
    std::vector<page::PageSeries> m_series;
    std::vector<SeasonStatistics> m_statistics; // by series, as m_series
};

// Reads the file into one PageSeries a series, skipped years with their reasons. False with the
// reader's message on a data error; `series` is then incomplete and must not be shown.
// `onNotice` hears what the reader leaves out (a column of text), as the text modes tell it.
bool ReadReportSeries(const std::string& dataPath, const InputSettings& settings, std::vector<page::PageSeries>& series,
    QString& error, const NoticeHandler& onNotice = {});

// Writes the page for the file to `outPath` through a temporary file beside it. On a data error no
// page is written (an older one stays) and `error` holds the reader's message.
bool WriteReportPage(const std::string& dataPath, const InputSettings& settings, const QString& outPath, QString& error,
    const NoticeHandler& onNotice = {});

// --- Several series: an overview and a page a series -----------------------------------------

// A page of one file holds the overview and at most this many series; the others need a folder.
inline constexpr std::size_t MaxSeriesInOneFile = 50;

// An output that ends in "/" or names an existing folder: the overview as index.html in it and a
// page a series beside it.
bool IsFolderOutput(const QString& outPath);

// Whether the output can be written, checked before the input is read: a folder that exists (or
// whose parent does) and is writable; for a file, its folder. False with `error` saying why.
bool CheckPageOutput(const QString& outPath, bool folder, QString& error);

// The file name of a series' page: a lowercase ASCII slug of the name, with a short hash of the
// name when the slug is not the name itself, so that it is stable, safe and tells names apart.
// `taken` holds the names given so far, case-folded (a file system may not tell case apart); a
// clash (a hash's) gets a number.
QString SeriesPageName(const QString& seriesName, QSet<QString>* taken = nullptr);

// The report as pages. To a folder: each series' page is written as soon as the series is complete
// (a table hands its series one after another; a dated file's series interleave, so they are written
// at its end), then freed, and index.html last. To a file: one series as WriteReportPage writes it;
// several as the overview and the first MaxSeriesInOneFile series, saying (in `remark` too) that
// the rest need a folder. On a data error no overview is written and `error` holds the message.
// A folder holds at most `maxPages` series pages: a file of more is refused before any is kept.
bool WriteReportPages(const std::string& dataPath, const InputSettings& settings, const QString& outPath,
    QString& error, const NoticeHandler& onNotice = {}, QString* remark = nullptr, std::size_t* seriesCount = nullptr,
    long long maxPages = DefaultMaxPages);

// Why a chart could not be written: the file (or the choice of series) or the output.
enum class ChartFault { None, Data, Choice, Output };

// Writes one of the page's charts for one series, SVG or PNG by the extension of `outPath`, at `size`
// (PNG: twice the pixels). `seriesName` picks the series when the file holds several; empty for a
// file of one series.
bool WriteReportChart(const std::string& dataPath, const InputSettings& settings, page::PageChart kind,
    const QString& seriesName, const QString& outPath, QSize size, QString& error, ChartFault* fault = nullptr,
    const NoticeHandler& onNotice = {});

} // namespace gini

#pragma once

#include "blockoutput.h"
#include "indexsummary.h"
#include "seasonstatistics.h"
#include "spool.h"
#include "yearstream.h"

#include <map>
#include <memory>

namespace gini {

// The row TableWriter writes for year `yearNo` of a plain data file, appended to `text`: for the
// thread that reads the file ahead (InputSettings::render).
void RenderPlainTableRow(long long yearNo, const YearAnalysis& year, std::string& text);

// The seasonality indices for the terminal: one aligned line a year, then the mean, minimum and
// maximum of each index over the years and the trend of the Gini coefficient, then its season
// statistics (the trend tested, the stable season, the typical year). Each series of a
// dated file or a table has a table and a summary of its own under a line naming it.
class TableWriter : public YearSink {
public:
    // `firstMonth`: the month the seasons begin with, for the years the summary names.
    TableWriter(BlockOutput& out, int firstMonth);
    void Open(const ReportInput& input) override;
    void Year(const ReportYear& year) override;
    // The summaries only when `complete`: a summary of the years before a fault would pass for
    // one of the file.
    bool Finish(bool complete, std::string& error) override;

private:
    // A series' summary and statistics under its rows (when `complete`), and nothing kept of it.
    void finishSeries(int no, bool complete, BlockOutput& to);

    BlockOutput& m_out;
    int m_firstMonth;
    IndexSummary m_summary; // plain input
    SeasonStatistics m_statistics;
    std::unique_ptr<Spool> m_spool; // series input
    std::map<int, IndexSummary> m_seriesSummary;
    std::map<int, SeasonStatistics> m_seriesStatistics;
    long long m_seriesBegun = 0; // a blank line before each series' table but the first
    std::string m_error;
};

} // namespace gini

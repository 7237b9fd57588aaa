#pragma once

#include "blockoutput.h"
#include "seasonsummary.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gini {

// The summaries of a file's series: written only once the whole file has been read (a summary
// before a fault would pass for the file's), one a series in the order of the series. A series
// whose last year has come is summed up at once and its text set aside in a temporary file, so
// that memory holds the series still being read, not every series' statistics, and a few bytes
// for each run of series done in order: a long file read series by series keeps one.
class SummaryHold {
public:
    using Summarise = std::function<std::string(SeriesStatistics&&)>;

    explicit SummaryHold(Summarise summarise);
    ~SummaryHold();
    SummaryHold(const SummaryHold&) = delete;
    SummaryHold& operator=(const SummaryHold&) = delete;

    // A series that has a summary even without a year (a plain data file's).
    void Keep(int seriesNo);
    // An analysed year, or one skipped for a gap; its series is summed up when it is the last.
    void Year(const ReportYear& year);
    // Every summary, in the order of the series. False with `error` set when the text set aside
    // cannot be read back.
    bool WriteAll(BlockOutput& out, std::string& error);

private:
    // Series done one after another in the order of their numbers (as a file read series by
    // series ends them), their texts side by side: one record for them all.
    struct Done {
        int seriesNo; // the first
        int count;
        long offset; // in m_file; -1: in m_inMemory, one series
        std::size_t size;
        std::size_t inMemory; // index into m_inMemory
    };
    void setAside(int seriesNo, std::string text);

    Summarise m_summarise;
    std::map<int, SeriesStatistics> m_open;
    std::vector<Done> m_done;
    std::FILE* m_file = nullptr; // made when the first series is done
    bool m_fileFailed = false;
    long m_fileSize = 0;
    std::vector<std::string> m_inMemory; // where no temporary file could be made
};

} // namespace gini

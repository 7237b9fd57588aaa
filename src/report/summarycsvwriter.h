#pragma once

#include "blockoutput.h"
#include "seasonsummary.h"
#include "summaryhold.h"
#include "yearstream.h"

namespace gini {

// --csv --summary: no row a year, one row a series with its season statistics, written when the
// whole file has been read; lines ended by CRLF as the year rows. The series column is empty for
// a plain data file, so that the header is the same for every layout. After a fault in the file
// only the header is written: figures from the years before it would pass for the file's.
class SummaryCsvWriter : public YearSink {
public:
    explicit SummaryCsvWriter(BlockOutput& out);
    void Open(const ReportInput& input) override;
    void Year(const ReportYear& year) override;
    bool Finish(bool complete, std::string& error) override;

private:
    BlockOutput& m_out;
    SummaryHold m_series;
};

} // namespace gini

#pragma once

#include "blockoutput.h"
#include "yearstream.h"

namespace gini {

// One CSV row a year, lines ended by CRLF as RFC 4180 has them: the year number, the total, the
// Gini coefficient, the twelve cumulative percentages, the lowest and highest month; with
// `indices` the index columns and a note. Series input leads each row with the series and ends it
// with the note always, as a skipped year has one.
// The row CsvWriter writes for year `yearNo` of a plain data file, appended to `text`: for the
// thread that reads the file ahead (InputSettings::render).
void RenderPlainCsvRow(long long yearNo, const YearAnalysis& year, bool indices, std::string& text);

class CsvWriter : public YearSink {
public:
    CsvWriter(BlockOutput& out, bool indices);
    void Open(const ReportInput& input) override;
    void Year(const ReportYear& year) override;

private:
    BlockOutput& m_out;
    bool m_indices;
    bool m_series = false;
};

} // namespace gini

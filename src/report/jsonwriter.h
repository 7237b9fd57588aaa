#pragma once

#include "blockoutput.h"
#include "seasonsummary.h"
#include "summaryhold.h"
#include "yearstream.h"

namespace gini {

// The line JsonWriter writes for year `yearNo` of a plain data file, appended to `text`: for the
// thread that reads the file ahead (InputSettings::render).
void RenderPlainJsonLine(long long yearNo, const YearAnalysis& year, std::string& text);

// JSON Lines: one object a year, keys in a fixed order; numbers as the CSV writes them (the
// shortest text that reads back as the same double), null where a value is not defined. Series
// input leads each object with the series and has the year's label as a string. After the last
// year of a complete file, one object of "kind":"summary" a series with its season statistics.
class JsonWriter : public YearSink {
public:
    explicit JsonWriter(BlockOutput& out);
    void Open(const ReportInput& input) override;
    void Year(const ReportYear& year) override;
    bool Finish(bool complete, std::string& error) override;

private:
    BlockOutput& m_out;
    bool m_series = false;
    SummaryHold m_summaries;
};

} // namespace gini

#include "screenswriter.h"

#include "reporttext.h"
#include "screens.h"

namespace gini {
namespace {

    void writeScreen(const TextPage& page, BlockOutput& out)
    {
        out.Append(page.Text());
        out.Append("\f\n");
    }

    // A year's three screens; screen 2 is headed by the running number of a plain file or by the
    // year's label.
    template <class Heading>
    void writeYearScreens(TextPage& page, Heading heading, const YearAnalysis& year, BlockOutput& out)
    {
        PrintSeasonalPattern(page, year.MonthLabel);
        writeScreen(page, out);
        PrintCumulativeValues(page, heading, year.CumPercent, year.shares);
        writeScreen(page, out);
        PrintGiniCoefficient(page, year.gini.value_or(0.0), year.shares);
        writeScreen(page, out);
    }

} // namespace

ScreensWriter::ScreensWriter(BlockOutput& out)
    : m_out(out)
{
}

void ScreensWriter::Open(const ReportInput& input)
{
    if (input.kind != InputKind::Plain)
        m_spool = std::make_unique<Spool>(m_out);
}

void ScreensWriter::Year(const ReportYear& year)
{
    if (!m_spool) {
        writeYearScreens(m_page, year.year, *year.analysis, m_out);
        m_out.YearDone();
        return;
    }
    if (!m_error.empty())
        return;
    BlockOutput* to = m_spool->For(year.seriesNo, m_error);
    if (!to)
        return;
    if (m_started.insert(year.seriesNo).second)
        to->Append("  SERIES " + Printable(year.series) + "\n\n");
    if (year.analysis && !year.note.empty())
        to->Append("  YEAR " + std::string(year.label) + ": " + Printable(year.note) + "\n\n");
    if (year.analysis)
        writeYearScreens(m_page, year.label, *year.analysis, *to);
    else
        to->Append("  YEAR " + std::string(year.label) + ": NOT ANALYSED (" + std::string(year.note) + ")\n\f\n");
    if (to == &m_out)
        m_out.YearDone();
    if (year.last) {
        m_started.erase(year.seriesNo);
        m_spool->End(year.seriesNo, {}, m_error);
    }
}

bool ScreensWriter::Finish(bool, std::string& error)
{
    std::string spoolError;
    if (m_spool && !m_spool->Finish({}, spoolError) && m_error.empty())
        m_error = spoolError;
    error = m_error;
    return m_error.empty();
}

} // namespace gini

/*
 * Writes the text table of yearly inequality measures. A plain file becomes one table with its
 * summary at the end. A file of series gets one titled table per series, routed through a Spool so
 * that interleaved series come out one after another. Rows are right-aligned in fixed widths and
 * written straight into the output's reserved room. Per-series IndexSummary and SeasonStatistics
 * maps gather the figures that finishSeries writes when a series ends, or at Finish for series
 * that never ended. The first error stops further series rows, and Finish returns it.
 */
#include "tablewriter.h"

#include "reporttext.h"
#include "seasons.h"
#include "seasonsummary.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>

namespace gini {
namespace {

    // Short headings, so that a year fits on one line of a wide terminal; the summary below the
    // table spells each index out in the same order.
    constexpr std::array<std::string_view, IndexCount> IndexHeadings = {
        "gini_c",
        "months",
        "peak",
        "indic",
        "maxmin",
        "cv",
        "theil",
        "mld",
        "walsh",
        "centre",
        "conc",
    };
    // Widths leave out the single blank between columns; a text longer than its width pushes the
    // rest of the row right instead of being cut.
    constexpr int YearWidth = 6;
    constexpr int SeriesYearWidth = 7; // "1949/50"
    constexpr int TotalWidth = 10;
    constexpr int GiniWidth = 6;
    constexpr int IndexWidth = 6;
    constexpr int MaxMinWidth = 7; // ratios of a million and more in powers of ten: 1.2e+07
    constexpr int LabelWidth = 7; // "lowest" and the longest label, "SEPT"

    // Only the max/min ratio column is wider, one character more, to fit the exponent form.
    int indexWidth(int i) { return IndexNames[i] == "max_min_ratio" ? MaxMinWidth : IndexWidth; }

#ifdef GINI_BENCH_SEASON_STATISTICS_SWITCH
    // bench/run.sh measures what a plain file's season statistics add by running one program with
    // them and without them: two programs built apart place their code apart, which alone moves
    // the time by a few per cent either way.
    bool seasonStatisticsOn()
    {
        // The environment is read once and the answer kept for every later call.
        static const bool on = std::getenv("GINI_BENCH_NO_SEASON_STATISTICS") == nullptr;
        return on;
    }
#else
    constexpr bool seasonStatisticsOn() { return true; }
#endif

    // Right-justified in `width` characters; a longer text keeps all its characters.
    char* appendField(char* p, std::string_view text, int width)
    {
        const auto size = static_cast<int>(text.size());
        // A text as long as the width or longer gets no padding: "1949/50" in width 7 gets none,
        // "1949" in width 6 gets two blanks.
        if (size < width)
            p = std::fill_n(p, width - size, ' ');
        return AppendText(p, text);
    }

    char* appendLeft(char* p, std::string_view text, int width)
    {
        p = AppendText(p, text);
        const auto size = static_cast<int>(text.size());
        // Pads behind the text for a left-aligned column.
        return size < width ? std::fill_n(p, width - size, ' ') : p;
    }

    void writeHeader(int yearWidth, BlockOutput& out)
    {
        // The header is written into the reserved room and committed in one step, so the whole
        // line has to fit in it.
        char* p = out.Reserve();
        p = appendField(p, "year", yearWidth);
        *p++ = ' ';
        p = appendField(p, "total", TotalWidth);
        *p++ = ' ';
        p = appendField(p, "gini", GiniWidth);
        for (int i = 0; i < IndexCount; ++i) {
            *p++ = ' ';
            p = appendField(p, IndexHeadings[i], indexWidth(i));
        }
        *p++ = ' ';
        p = appendLeft(p, "lowest", LabelWidth);
        *p++ = ' ';
        p = AppendText(p, "highest note\n");
        out.Commit(p);
    }

    // The row without its line end. `noted`: the reader noted something of the year, which
    // follows the row.
    char* appendRow(char* p, std::string_view label, int yearWidth, const YearAnalysis& year, bool noted)
    {
        NumberBuffer buffer;
        p = appendField(p, label, yearWidth);
        *p++ = ' ';
        // A total that is NaN or infinite leaves its column blank, as an absent Gini or index
        // does.
        p = appendField(p, std::isfinite(year.total) ? TotalText(buffer, year.total) : "", TotalWidth);
        *p++ = ' ';
        p = appendField(p, year.gini ? GiniText(buffer, *year.gini) : "", GiniWidth);
        const auto values = IndexValues(year.indices);
        for (int i = 0; i < IndexCount; ++i) {
            *p++ = ' ';
            p = appendField(p, values[i] ? IndexText(buffer, *values[i]) : "", indexWidth(i));
        }
        *p++ = ' ';
        p = appendLeft(p, year.lowest, LabelWidth);
        *p++ = ' ';
        // With no note to follow, the highest label ends the row unpadded, leaving no trailing
        // blanks; otherwise it is padded so that the notes line up.
        if (year.indices.note.empty() && !noted)
            return AppendText(p, year.highest);
        p = appendLeft(p, year.highest, LabelWidth);
        *p++ = ' ';
        return AppendText(p, year.indices.note);
    }

    // `readerNote`: what the reader noted of the year (a statistics office's flags), after the
    // analysis's own note.
    void writeRow(
        std::string_view label, int yearWidth, const YearAnalysis& year, std::string_view readerNote, BlockOutput& out)
    {
        char* p = appendRow(out.Reserve(), label, yearWidth, year, !readerNote.empty());
        // The reader's note may not fit in the reserved room, so the row is committed first and
        // the note appended as a string, made printable and joined to the analysis's note by "; ".
        if (!readerNote.empty()) {
            out.Commit(p);
            out.Append((year.indices.note.empty() ? "" : "; ") + Printable(readerNote) + "\n");
            return;
        }
        *p++ = '\n';
        out.Commit(p);
    }

    // The mean, minimum and maximum of every measure over the years, and the trend of the Gini.
    // `yearName` writes a year as the table's rows name it; `yearWidth` the width of "(year)".
    void writeSummary(const IndexSummary& summary, const std::function<std::string(long long)>& yearName,
        std::size_t yearWidth, bool numbered, BlockOutput& out)
    {
        constexpr int NameWidth = 18; // "months_equivalent" and a blank
        NumberBuffer buffer;
        std::string text
            = "\nsummary of " + std::to_string(summary.Years()) + (summary.Years() == 1 ? " year" : " years") + "\n";
        // With no years there are no measure rows and no trend, only the heading.
        if (summary.Years() == 0) {
            out.Append(text);
            return;
        }
        // Measure 0 is the Gini coefficient, which takes its own format.
        const auto number = [&](int i, double value) {
            return std::string(i == 0 ? GiniText(buffer, value) : IndexText(buffer, value));
        };
        const auto pad = [](std::string field, std::size_t width, bool right) {
            // Right alignment inserts the blanks in front of the text, left alignment behind it.
            if (field.size() < width)
                field.insert(right ? 0 : field.size(), width - field.size(), ' ');
            return field;
        };
        text += pad("  index", NameWidth + 2, false) + pad("years", 6, true) + pad("mean", 10, true)
            + pad("minimum", 10, true) + "  (year)" + pad("maximum", 10, true) + "  (year)\n";
        for (int i = 0; i < IndexSummary::Count; ++i) {
            const IndexStats& stats = summary.Stats(i);
            text += "  ";
            text += pad(std::string(IndexSummary::Names[i]), NameWidth, false);
            text += pad(std::to_string(stats.years), 6, true);
            // A measure defined in no year gets only its count of zero.
            if (stats.years == 0) {
                text += "    not defined in any year\n";
                continue;
            }
            const auto inYear = [&](long long year) {
                std::string text = yearName(year);
                text.insert(text.begin(), '(');
                text += ')';
                return text;
            };
            text += pad(number(i, *stats.Mean()), 10, true);
            text += pad(number(i, stats.min), 10, true);
            text += "  ";
            // The minimum's year is padded to yearWidth so that the maximum column lines up; the
            // maximum's year ends the line unpadded.
            text += pad(inYear(stats.minYear), yearWidth, false);
            text += pad(number(i, stats.max), 10, true);
            text += "  ";
            text += inYear(stats.maxYear);
            text += '\n';
        }
        const auto slope = summary.GiniSlope();
        // A slope needs Gini values from at least two years.
        if (!slope) {
            text += "\ngini trend: needs the coefficient of two years or more\n";
            out.Append(text);
            return;
        }
        const double change = *summary.GiniChange();
        const long long first = summary.FirstGiniYear();
        const long long last = summary.LastGiniYear();
        const long long years = summary.Stats(0).years;
        char slopeText[64];
        // Signed, with at most four significant digits: a slope of -0.0123 prints as -0.0123 and
        // 0.5 prints as +0.5.
        std::snprintf(slopeText, sizeof slopeText, "%+.4g", *slope);
        text += "\ngini trend: " + std::string(slopeText) + " a year (least squares over " + std::to_string(years)
            + " years)\n";
        const std::string changeText(FixedDecimals(buffer, std::abs(change), 3));
        // Running numbers read "from year 1 to year 40"; other years read as yearName writes them.
        const std::string span = numbered ? "from year " + yearName(first) + " to year " + yearName(last)
                                          : "from " + yearName(first) + " to " + yearName(last);
        // The change's magnitude is shown to three decimals; when that rounds to 0.000, no
        // direction is claimed.
        if (changeText == "0.000")
            text += "seasonality stayed level " + span + " (fitted change below 0.0005)\n";
        else
            text += std::string("seasonality ") + (change < 0 ? "fell" : "rose") + " by " + changeText + " " + span
                + "\n";
        out.Append(text);
    }

} // namespace

void RenderPlainTableRow(long long yearNo, const YearAnalysis& year, std::string& text)
{
    // 24 characters hold any long long in decimal, sign included.
    std::array<char, 24> label;
    const char* const labelEnd = std::to_chars(label.data(), label.data() + label.size(), yearNo).ptr;
    // The row is built in a stack buffer the size of BlockOutput::Room, so it has to fit there
    // just as a reserved row does.
    std::array<char, BlockOutput::Room> row;
    char* p = appendRow(
        row.data(), { label.data(), static_cast<std::size_t>(labelEnd - label.data()) }, YearWidth, year, false);
    *p++ = '\n';
    text.append(row.data(), p);
}

TableWriter::TableWriter(BlockOutput& out, int firstMonth)
    : m_out(out)
    , m_firstMonth(firstMonth)
{
}

void TableWriter::Open(const ReportInput& input)
{
    // A plain file goes straight out under one header; a file of series needs a spool because its
    // series can interleave.
    if (input.kind == InputKind::Plain)
        writeHeader(YearWidth, m_out);
    else
        m_spool = std::make_unique<Spool>(m_out);
}

void TableWriter::Year(const ReportYear& year)
{
    if (!m_spool) {
        // A year that arrives with its row already rendered is written as given; otherwise its row
        // is formatted here.
        if (!year.rendered.empty())
            m_out.Append(year.rendered);
        else
            writeRow(year.label, YearWidth, *year.analysis, {}, m_out);
        // Every year of a plain file is taken to carry an analysis, which is dereferenced without
        // a check.
        m_summary.Add(year.year, *year.analysis);
        if (seasonStatisticsOn())
            m_statistics.Add(year.year, *year.analysis);
        m_out.YearDone();
        return;
    }
    // After the first error no more series rows are written; Finish returns that error.
    if (!m_error.empty())
        return;
    BlockOutput* to = m_spool->For(year.seriesNo, m_error);
    if (!to)
        return;
    // Creating the summary entry marks a series' first year, when its title and header are
    // written; every title but the first comes after a blank line.
    const auto [summary, first] = m_seriesSummary.try_emplace(year.seriesNo);
    if (first) {
        to->Append(std::string(m_seriesBegun++ == 0 ? "" : "\n") + "series " + Printable(year.series) + "\n");
        writeHeader(SeriesYearWidth, *to);
    }
    SeasonStatistics& statistics = m_seriesStatistics[year.seriesNo];
    if (year.analysis) {
        writeRow(year.label, SeriesYearWidth, *year.analysis, year.note, *to);
        summary->second.Add(year.year, *year.analysis);
        statistics.Add(year.year, *year.analysis);
    } else {
        // A skipped year counts in the season statistics but not in the summary, and its row
        // carries the reader's reason in place of figures.
        statistics.Skip();
        std::string row(year.label);
        // The label is right-aligned to the series year width, as the analysed rows are.
        row.insert(0, std::max(0, SeriesYearWidth - static_cast<int>(row.size())), ' ');
        to->Append(row + "  not analysed: " + std::string(year.note) + "\n");
    }
    // YearDone is called only for rows going straight to the report; held rows wait in the
    // temporary file.
    if (to == &m_out)
        m_out.YearDone();
    // A series whose rows have all been read is summed up at once: its figures are whole, whatever
    // comes after it in the file.
    if (year.last)
        m_spool->End(
            year.seriesNo, [&](int no, BlockOutput& out) { finishSeries(no, true, out); }, m_error);
}

void TableWriter::finishSeries(int no, bool complete, BlockOutput& to)
{
    const int firstMonth = m_firstMonth;
    const auto yearName = [&](long long year) { return SeasonLabel(static_cast<int>(year), firstMonth); };
    if (complete) {
        // The "(year)" column is 6 wide for calendar years and 9 when the years start in another
        // month, with labels such as "(1949/50)".
        writeSummary(m_seriesSummary[no], yearName, firstMonth == 1 ? 6 : 9, false, to);
        // Season statistics lines appear only when the series has analysed years.
        if (m_seriesSummary[no].Years() > 0)
            to.Append(SeasonStatisticsLines(std::move(m_seriesStatistics[no]).Result(), yearName, false, firstMonth));
    }
    // Both entries are erased whether the series was complete or not, so nothing of it stays held.
    m_seriesSummary.erase(no);
    m_seriesStatistics.erase(no);
}

bool TableWriter::Finish(bool complete, std::string& error)
{
    if (!m_spool) {
        const auto yearName = [](long long year) { return std::to_string(year); };
        // After a fault or an error the plain table ends without a summary, since its figures
        // would pass for the whole file's.
        if (complete && m_error.empty()) {
            writeSummary(m_summary, yearName, 6, true, m_out);
            if (seasonStatisticsOn() && m_summary.Years() > 0)
                m_out.Append(SeasonStatisticsLines(std::move(m_statistics).Result(), yearName, true, 1));
        }
    } else {
        // Series not yet ended are closed in series order; when the file was incomplete, they get
        // no summary.
        const auto finish = [&](int no, BlockOutput& to) { finishSeries(no, complete, to); };
        std::string spoolError;
        // An error already met in Year keeps its place over the spool's own.
        if (!m_spool->Finish(finish, spoolError) && m_error.empty())
            m_error = spoolError;
    }
    error = m_error;
    return m_error.empty();
}

} // namespace gini

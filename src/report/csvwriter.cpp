#include "csvwriter.h"

#include "reporttext.h"

#include <array>
#include <charconv>
#include <cmath>

namespace gini {
namespace {

    void writeHeader(bool series, bool indices, BlockOutput& out)
    {
        std::string header = series ? "series,year,total,gini" : "year,total,gini";
        for (int k = 1; k <= MonthsPerYear; ++k)
            header += ",cum" + std::to_string(k);
        header += ",lowest,highest";
        if (indices) {
            for (const std::string_view name : IndexNames) {
                header += ',';
                header += name;
            }
        }
        if (indices || series)
            header += ",note";
        header += "\r\n";
        out.Append(header);
    }

    // AppendNumber, without the call: fourteen of these a year are most of the report's time.
    char* appendNumber(char* p, double value)
    {
        if (value == 0)
            value = 0;
        const auto [end, ec] = std::to_chars(p, p + 24, value);
        return ec == std::errc {} ? end : p;
    }

    // The last cumulative share is the total's share of itself, nearly always exactly 100.
    char* appendShare(char* p, double percent)
    {
        if (percent == 100.0)
            return AppendText(p, "100");
        return appendNumber(p, percent);
    }

    // The fields after the lead: total, Gini coefficient, the twelve shares, the lowest and highest
    // month, and with `indices` the indices. Numbers and the fixed month labels only, none of
    // which needs quoting; an undefined share, coefficient or index is an empty field.
    char* appendFields(char* p, const YearAnalysis& year, bool indices)
    {
        const bool shares = year.shares == Shares::Defined;
        *p++ = ',';
        if (std::isfinite(year.total))
            p = appendNumber(p, year.total);
        *p++ = ',';
        if (shares)
            p = appendNumber(p, year.gini.value_or(0.0));
        for (const double percent : year.CumPercent) {
            *p++ = ',';
            if (shares)
                p = appendShare(p, percent);
        }
        *p++ = ',';
        p = AppendText(p, year.lowest);
        *p++ = ',';
        p = AppendText(p, year.highest);
        if (indices) {
            for (const auto& value : IndexValues(year.indices)) {
                *p++ = ',';
                if (value)
                    p = appendNumber(p, *value);
            }
        }
        return p;
    }

    // `lead`: the year number, or the series and the year label, ready to copy. `readerNote`: what
    // the reader noted of the year (a statistics office's flags), text from the file, quoted. The
    // notes are fixed texts but for that one.
    void writeRow(std::string_view lead, const YearAnalysis& year, bool indices, bool note, std::string_view readerNote,
        BlockOutput& out)
    {
        // A lead that leaves the rest of the row its room is copied with it; a long series name
        // goes on its own.
        const bool shortLead = lead.size() <= BlockOutput::Room / 2;
        if (!shortLead)
            out.Append(lead);
        char* p = out.Reserve();
        if (shortLead)
            p = AppendText(p, lead);
        p = appendFields(p, year, indices);
        if (indices || note) {
            *p++ = ',';
            // Without the indices the note still says why a year's coefficient measures nothing.
            const std::string_view own = indices              ? year.indices.note
                : year.gini && !GiniMeasuresSeasonality(year) ? std::string_view("negative values")
                                                              : std::string_view();
            if (!readerNote.empty()) {
                out.Commit(p);
                out.Append(CsvField(std::string(readerNote) + (own.empty() ? "" : "; ") + std::string(own)) + "\r\n");
                return;
            }
            p = AppendText(p, own);
        }
        p = AppendText(p, "\r\n");
        out.Commit(p);
    }

    void writeGap(std::string_view lead, bool indices, std::string_view note, BlockOutput& out)
    {
        std::string row(lead);
        // total, gini, twelve percentages, lowest, highest; then the indices.
        row.append(2 + MonthsPerYear + 2 + (indices ? IndexCount : 0), ',');
        row += ',' + CsvField(note) + "\r\n";
        out.Append(row);
    }

} // namespace

CsvWriter::CsvWriter(BlockOutput& out, bool indices)
    : m_out(out)
    , m_indices(indices)
{
}

void CsvWriter::Open(const ReportInput& input)
{
    m_series = input.kind != InputKind::Plain;
    writeHeader(m_series, m_indices, m_out);
}

void RenderPlainCsvRow(long long yearNo, const YearAnalysis& year, bool indices, std::string& text)
{
    std::array<char, BlockOutput::Room> row;
    char* p = std::to_chars(row.data(), row.data() + 24, yearNo).ptr;
    p = appendFields(p, year, indices);
    if (indices) {
        *p++ = ',';
        p = AppendText(p, year.indices.note);
    }
    p = AppendText(p, "\r\n");
    text.append(row.data(), p);
}

void CsvWriter::Year(const ReportYear& year)
{
    if (!m_series && !year.rendered.empty()) {
        m_out.Append(year.rendered);
    } else if (!m_series) {
        writeRow(year.label, *year.analysis, m_indices, false, {}, m_out);
    } else {
        const std::string lead = CsvField(year.series) + ',' + std::string(year.label);
        if (year.analysis)
            writeRow(lead, *year.analysis, m_indices, true, year.note, m_out);
        else
            writeGap(lead, m_indices, year.note, m_out);
    }
    m_out.YearDone();
}

} // namespace gini

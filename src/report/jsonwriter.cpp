/*
 * Turns each analysed year into one JSON object on its own line, either into a string for the
 * thread that reads ahead (RenderPlainJsonLine) or into a BlockOutput (JsonWriter). Both paths
 * share appendFields, which writes every key from "total" to the note's key in one fixed order, so
 * plain lines rendered ahead and lines written here are byte for byte alike. Plain files put the
 * year as a bare number; series files lead with the series and a quoted label, and a year without
 * an analysis gets the same keys all null. After the years, SummaryHold adds the season summaries,
 * but only for a complete read.
 */
#include "jsonwriter.h"

#include "reporttext.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace gini {
namespace {

    char* appendJsonNumber(char* p, std::optional<double> value)
    {
        // A missing value and a NaN or infinity both become null, as JSON has no text for the last
        // two.
        if (value && std::isfinite(*value))
            return AppendNumber(p, *value);
        return AppendText(p, "null");
    }

    // The keys of the indices ready to copy: escaping them afresh each year costs as much as
    // computing the indices.
    constexpr std::array<std::string_view, IndexCount> IndexJsonKeys = {
        ",\"gini_corrected\":",
        ",\"months_equivalent\":",
        ",\"peak_ratio\":",
        ",\"indicator\":",
        ",\"max_min_ratio\":",
        ",\"cv\":",
        ",\"theil\":",
        ",\"mld\":",
        ",\"walsh_lawler\":",
        ",\"centroid_month\":",
        ",\"concentration\":",
    };
    constexpr bool keysMatchNames()
    {
        for (int i = 0; i < IndexCount; ++i) {
            const std::string_view key = IndexJsonKeys[i];
            // Each key must be exactly a comma, a quote, the name and a quote and colon: for
            // ",\"cv\":" (six characters) substr(2, 2) is "cv", which must equal IndexNames[i].
            if (key.substr(0, 2) != ",\"" || key.substr(2, key.size() - 4) != IndexNames[i]
                || key.substr(key.size() - 2) != "\":")
                return false;
        }
        return true;
    }
    // Checked at compile time, so reordering or renaming an index without its key stops the build.
    static_assert(keysMatchNames());

    // The keys and values after the object's first keys, up to the note's key.
    char* appendFields(char* p, const YearAnalysis& year)
    {
        const bool shares = year.shares == Shares::Defined;
        p = AppendText(p, ",\"total\":");
        p = appendJsonNumber(p, year.total);
        p = AppendText(p, ",\"gini\":");
        p = appendJsonNumber(p, year.gini);
        p = AppendText(p, ",\"cum\":[");
        for (int k = 0; k < MonthsPerYear; ++k) {
            if (k > 0)
                *p++ = ',';
            // Without defined shares, all twelve cumulative values are null rather than partly
            // filled.
            p = appendJsonNumber(p, shares ? std::optional(year.CumPercent[k]) : std::nullopt);
        }
        p = AppendText(p, "],\"lowest\":");
        p = AppendJsonString(p, year.lowest);
        p = AppendText(p, ",\"highest\":");
        p = AppendJsonString(p, year.highest);
        const auto values = IndexValues(year.indices);
        for (int i = 0; i < IndexCount; ++i) {
            p = AppendText(p, IndexJsonKeys[i]);
            p = appendJsonNumber(p, values[i]);
        }
        // Ends on the note's key without a value: the caller writes the note, which may be joined
        // with the reader's, and closes the object.
        return AppendText(p, ",\"note\":");
    }

    // `lead`: the object's first keys, {"year":1 or {"series":"Oslo","year":"1949".
    // `readerNote`: what the reader noted of the year (a statistics office's flags), before the
    // analysis's own note.
    void writeLine(std::string_view lead, const YearAnalysis& year, std::string_view readerNote, BlockOutput& out)
    {
        out.Append(lead);
        // The fields go straight into the output's reserved space; the end pointer p marks how far
        // they reach.
        char* p = appendFields(out.Reserve(), year);
        if (!readerNote.empty()) {
            // With a reader's note, the fields are committed first and the joined note is built as
            // a string and appended. For a reader's note "a" and an own note "b" the value is "a;
            // b"; with no own note it is just "a".
            out.Commit(p);
            const std::string_view own = year.indices.note;
            out.Append(JsonString(std::string(readerNote) + (own.empty() ? "" : "; ") + std::string(own)) + "}\n");
            return;
        }
        p = AppendJsonString(p, year.indices.note);
        p = AppendText(p, "}\n");
        out.Commit(p);
    }

    void writeGap(std::string_view lead, std::string_view note, BlockOutput& out)
    {
        std::string line(lead);
        // Writes the same keys in the same order as appendFields, so every line of a series file
        // has one shape: one null here and eleven more from the loop make the twelve months.
        line += ",\"total\":null,\"gini\":null,\"cum\":[null";
        for (int k = 1; k < MonthsPerYear; ++k)
            line += ",null";
        line += "],\"lowest\":null,\"highest\":null";
        for (const std::string_view key : IndexJsonKeys) {
            line += key;
            line += "null";
        }
        line += ",\"note\":" + JsonString(note) + "}\n";
        out.Append(line);
    }

} // namespace

void RenderPlainJsonLine(long long yearNo, const YearAnalysis& year, std::string& text)
{
    std::array<char, BlockOutput::Room> line;
    char* p = AppendText(line.data(), "{\"year\":");
    // Twenty-four characters are more than a long long needs (nineteen digits and a sign).
    p = std::to_chars(p, p + 24, yearNo).ptr;
    p = appendFields(p, year);
    p = AppendJsonString(p, year.indices.note);
    p = AppendText(p, "}\n");
    text.append(line.data(), p);
}

JsonWriter::JsonWriter(BlockOutput& out)
    : m_out(out)
    , m_summaries([this](SeriesStatistics&& series) { return SeasonStatisticsJson(std::move(series), m_series); })
{
}

void JsonWriter::Open(const ReportInput& input)
{
    // Any input other than a plain file is treated as series, with quoted labels and a series key.
    m_series = input.kind != InputKind::Plain;
    // A plain data file is one series, with a summary even when it has no year.
    if (!m_series)
        m_summaries.Keep(0);
}

void JsonWriter::Year(const ReportYear& year)
{
    // A plain year already rendered by the reading thread is copied as it stands; otherwise it is
    // formatted here.
    if (!m_series && !year.rendered.empty()) {
        m_out.Append(year.rendered);
    } else if (!m_series) {
        std::string lead = "{\"year\":";
        lead += year.label;
        writeLine(lead, *year.analysis, {}, m_out);
    } else {
        // In a series file a year may have no analysis; it is still written, all null, with the
        // reader's note as the reason.
        const std::string lead = "{\"series\":" + JsonString(year.series) + ",\"year\":" + JsonString(year.label);
        if (year.analysis)
            writeLine(lead, *year.analysis, year.note, m_out);
        else
            writeGap(lead, year.note, m_out);
    }
    // Every year, gap or not, reaches the summaries before the output is told the year is done.
    m_summaries.Year(year);
    m_out.YearDone();
}

bool JsonWriter::Finish(bool complete, std::string& error)
{
    // Not after a fault: figures from the years before it would pass for the file's.
    return !complete || m_summaries.WriteAll(m_out, error);
}

} // namespace gini

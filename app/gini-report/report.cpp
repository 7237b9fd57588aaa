#include "report.h"

#include "datafile.h"
#include "indexsummary.h"
#include "screens.h"
#include "yearanalysis.h"
#include "seriesreader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gini {
namespace {

    // Collects the report and hands it to the stream in large blocks: one write call per line or per
    // number would cost more than computing the year.
    class Output {
    public:
        static constexpr std::size_t BlockSize = 1 << 16;
        // More than the longest row or screen line that is appended in one piece.
        static constexpr std::size_t Room = 4096;

        explicit Output(std::FILE* out)
            : m_out(out)
        {
            m_buffer.resize(BlockSize + Room);
        }
        ~Output() { Flush(); }
        Output(const Output&) = delete;
        Output& operator=(const Output&) = delete;

        // A place for at most Room characters; Commit says how many were written there.
        char* Reserve()
        {
            if (m_used > BlockSize)
                Flush();
            return m_buffer.data() + m_used;
        }
        void Commit(char* end) { m_used = static_cast<std::size_t>(end - m_buffer.data()); }

        void Append(std::string_view text)
        {
            if (text.size() > Room) {
                Flush();
                std::fwrite(text.data(), 1, text.size(), m_out);
                return;
            }
            char* p = Reserve();
            Commit(std::copy(text.begin(), text.end(), p));
        }

        void Flush()
        {
            if (m_used > 0)
                std::fwrite(m_buffer.data(), 1, m_used, m_out);
            m_used = 0;
        }

    private:
        std::FILE* m_out;
        std::vector<char> m_buffer;
        std::size_t m_used = 0;
    };

    void writeScreen(const TextPage& page, Output& out)
    {
        out.Append(page.Text());
        out.Append("\f\n");
    }

    // Shortest text that reads back as the same double; 24 characters at most. A zero is
    // written without a sign, as on the screens.
    char* appendNumber(char* p, double value)
    {
        constexpr std::size_t longest = 24;
        if (value == 0)
            value = 0;
        const auto [end, ec] = std::to_chars(p, p + longest, value);
        return ec == std::errc {} ? end : p;
    }

    char* append(char* p, std::string_view text) { return std::copy(text.begin(), text.end(), p); }

    // A text of fixed ASCII (labels, notes, names) as a JSON string.
    char* appendJsonString(char* p, std::string_view text)
    {
        constexpr char hex[] = "0123456789abcdef";
        *p++ = '"';
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                *p++ = '\\';
                *p++ = c;
            } else if (byte < 0x20) {
                p = append(p, "\\u00");
                *p++ = hex[byte >> 4];
                *p++ = hex[byte & 0xf];
            } else {
                *p++ = c;
            }
        }
        *p++ = '"';
        return p;
    }

    void writeCsvHeader(bool indices, Output& out)
    {
        std::string header = "year,total,gini";
        for (int k = 1; k <= MonthsPerYear; ++k)
            header += ",cum" + std::to_string(k);
        header += ",lowest,highest";
        if (indices) {
            for (const std::string_view name : IndexNames) {
                header += ',';
                header += name;
            }
            header += ",note";
        }
        header += "\r\n";
        out.Append(header);
    }

    // Numbers, the fixed month labels and the fixed notes only, none of which needs quoting. An
    // undefined share, coefficient or index is an empty field.
    void writeCsvRow(long long YearNo, const YearAnalysis& year, bool indices, Output& out)
    {
        const bool shares = year.shares == Shares::Defined;
        char* p = out.Reserve();
        p = std::to_chars(p, p + 24, YearNo).ptr;
        *p++ = ',';
        if (std::isfinite(year.total))
            p = appendNumber(p, year.total);
        *p++ = ',';
        if (shares)
            p = appendNumber(p, year.gini.value_or(0.0));
        for (const double percent : year.CumPercent) {
            *p++ = ',';
            if (shares)
                p = appendNumber(p, percent);
        }
        *p++ = ',';
        p = append(p, year.lowest);
        *p++ = ',';
        p = append(p, year.highest);
        if (indices) {
            for (const auto& value : IndexValues(year.indices)) {
                *p++ = ',';
                if (value)
                    p = appendNumber(p, *value);
            }
            *p++ = ',';
            p = append(p, year.indices.note);
        }
        p = append(p, "\r\n");
        out.Commit(p);
    }

    char* appendJsonNumber(char* p, std::optional<double> value)
    {
        if (value && std::isfinite(*value))
            return appendNumber(p, *value);
        return append(p, "null");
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
            if (key.substr(0, 2) != ",\"" || key.substr(2, key.size() - 4) != IndexNames[i]
                || key.substr(key.size() - 2) != "\":")
                return false;
        }
        return true;
    }
    static_assert(keysMatchNames());

    // One JSON object a line, keys in a fixed order; numbers as the CSV writes them (the shortest
    // text that reads back as the same double), null where a value is not defined.
    void writeJsonLine(long long YearNo, const YearAnalysis& year, Output& out)
    {
        const bool shares = year.shares == Shares::Defined;
        char* p = out.Reserve();
        p = append(p, "{\"year\":");
        p = std::to_chars(p, p + 24, YearNo).ptr;
        p = append(p, ",\"total\":");
        p = appendJsonNumber(p, year.total);
        p = append(p, ",\"gini\":");
        p = appendJsonNumber(p, year.gini);
        p = append(p, ",\"cum\":[");
        for (int k = 0; k < MonthsPerYear; ++k) {
            if (k > 0)
                *p++ = ',';
            p = appendJsonNumber(p, shares ? std::optional(year.CumPercent[k]) : std::nullopt);
        }
        p = append(p, "],\"lowest\":");
        p = appendJsonString(p, year.lowest);
        p = append(p, ",\"highest\":");
        p = appendJsonString(p, year.highest);
        const auto values = IndexValues(year.indices);
        for (int i = 0; i < IndexCount; ++i) {
            p = append(p, IndexJsonKeys[i]);
            p = appendJsonNumber(p, values[i]);
        }
        p = append(p, ",\"note\":");
        p = appendJsonString(p, year.indices.note);
        p = append(p, "}\n");
        out.Commit(p);
    }

    // --- the table for the terminal -------------------------------------------------------------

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
    constexpr int YearWidth = 6;
    constexpr int TotalWidth = 10;
    constexpr int GiniWidth = 6;
    constexpr int IndexWidth = 6;
    constexpr int MaxMinWidth = 7; // ratios of a million and more in powers of ten: 1.2e+07
    constexpr int LabelWidth = 7; // "lowest" and the longest label, "SEPT"

    int indexWidth(int i) { return IndexNames[i] == "max_min_ratio" ? MaxMinWidth : IndexWidth; }

    // Right-justified in `width` characters; a longer text keeps all its characters.
    char* appendField(char* p, std::string_view text, int width)
    {
        const auto size = static_cast<int>(text.size());
        if (size < width)
            p = std::fill_n(p, width - size, ' ');
        return append(p, text);
    }

    char* appendLeft(char* p, std::string_view text, int width)
    {
        p = append(p, text);
        const auto size = static_cast<int>(text.size());
        return size < width ? std::fill_n(p, width - size, ' ') : p;
    }

    using FieldBuffer = std::array<char, 400>;

    // Fixed decimals as the screens round them, a zero without a minus sign.
    std::string_view fixedText(FieldBuffer& buffer, double value, int decimals)
    {
        const auto [end, ec]
            = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
        if (ec != std::errc {})
            return "?";
        const char* first = buffer.data();
        const char* const last = end;
        if (*first == '-' && std::none_of(first, last, [](char c) { return c >= '1' && c <= '9'; }))
            ++first;
        return { first, static_cast<std::size_t>(last - first) };
    }

    // An index to four significant digits, at most four decimals; a ratio of a million or more
    // (only max/min can be one) in powers of ten.
    std::string_view indexText(FieldBuffer& buffer, double value)
    {
        const double size = std::abs(value);
        if (size >= 1e6) {
            const auto [end, ec]
                = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, 1);
            return { buffer.data(), static_cast<std::size_t>(end - buffer.data()) };
        }
        const int decimals = size < 1 ? 4 : size < 10 ? 3 : size < 100 ? 2 : size < 1000 ? 1 : 0;
        return fixedText(buffer, value, decimals);
    }

    std::string_view giniText(FieldBuffer& buffer, double value) { return fixedText(buffer, value, 3); }

    // A year total as it was read, in twelve significant digits at most.
    std::string_view totalText(FieldBuffer& buffer, double value)
    {
        const auto [end, ec]
            = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 12);
        if (ec != std::errc {})
            return "?";
        if (value == 0)
            return "0";
        return { buffer.data(), static_cast<std::size_t>(end - buffer.data()) };
    }

    void writeTableHeader(Output& out)
    {
        char* p = out.Reserve();
        p = appendField(p, "year", YearWidth);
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
        p = append(p, "highest note\n");
        out.Commit(p);
    }

    void writeTableRow(long long YearNo, const YearAnalysis& year, Output& out)
    {
        FieldBuffer buffer;
        char* p = out.Reserve();
        const char* const yearEnd = std::to_chars(buffer.data(), buffer.data() + buffer.size(), YearNo).ptr;
        p = appendField(p, { buffer.data(), static_cast<std::size_t>(yearEnd - buffer.data()) }, YearWidth);
        *p++ = ' ';
        p = appendField(p, std::isfinite(year.total) ? totalText(buffer, year.total) : "", TotalWidth);
        *p++ = ' ';
        p = appendField(p, year.gini ? giniText(buffer, *year.gini) : "", GiniWidth);
        const auto values = IndexValues(year.indices);
        for (int i = 0; i < IndexCount; ++i) {
            *p++ = ' ';
            p = appendField(p, values[i] ? indexText(buffer, *values[i]) : "", indexWidth(i));
        }
        *p++ = ' ';
        p = appendLeft(p, year.lowest, LabelWidth);
        *p++ = ' ';
        if (year.indices.note.empty()) {
            p = append(p, year.highest);
        } else {
            p = appendLeft(p, year.highest, LabelWidth);
            *p++ = ' ';
            p = append(p, year.indices.note);
        }
        *p++ = '\n';
        out.Commit(p);
    }

    // The mean, minimum and maximum of every measure over the years, and the trend of the Gini.
    void writeTableSummary(const IndexSummary& summary, Output& out)
    {
        constexpr int NameWidth = 18; // "months_equivalent" and a blank
        FieldBuffer buffer;
        std::string text
            = "\nsummary of " + std::to_string(summary.Years()) + (summary.Years() == 1 ? " year" : " years") + "\n";
        if (summary.Years() == 0) {
            out.Append(text);
            return;
        }
        const auto number = [&](int i, double value) {
            return std::string(i == 0 ? giniText(buffer, value) : indexText(buffer, value));
        };
        const auto pad = [](std::string field, std::size_t width, bool right) {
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
            if (stats.years == 0) {
                text += "    not defined in any year\n";
                continue;
            }
            const auto inYear = [](long long year) { return std::string("(") + std::to_string(year) + ")"; };
            text += pad(number(i, *stats.Mean()), 10, true);
            text += pad(number(i, stats.min), 10, true);
            text += "  ";
            text += pad(inYear(stats.minYear), 6, false);
            text += pad(number(i, stats.max), 10, true);
            text += "  ";
            text += inYear(stats.maxYear);
            text += '\n';
        }
        const auto slope = summary.GiniSlope();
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
        std::snprintf(slopeText, sizeof slopeText, "%+.4g", *slope);
        text += "\ngini trend: " + std::string(slopeText) + " a year (least squares over " + std::to_string(years)
            + " years)\n";
        const std::string changeText(fixedText(buffer, std::abs(change), 3));
        const std::string span = "from year " + std::to_string(first) + " to year " + std::to_string(last);
        if (changeText == "0.000")
            text += "seasonality stayed level " + span + " (fitted change below 0.0005)\n";
        else
            text += std::string("seasonality ") + (change < 0 ? "fell" : "rose") + " by " + changeText + " " + span
                + "\n";
        out.Append(text);
    }

} // namespace

bool ReadReportYears(const std::string& path, const InputSettings& settings, const ReportOpenHandler& onOpen,
    const ReportYearHandler& onYear, const NoticeHandler& onNotice, ReportInput& input, std::string& error)
{
    const auto& [kind, options, YearCount, measures] = settings;
    input = {};
    std::string why;
    if (kind) {
        input.kind = *kind;
    } else {
        input.guessed = true;
        // A first line that cannot be split into fields (a plain file of many years on one line
        // has more fields than any header) is left to the plain reader and its messages.
        std::string detectError;
        if (!DetectInputKind(path, input.kind, why, detectError)) {
            input.kind = InputKind::Plain;
            why = "its first line is not a header";
        }
    }
    const auto fail = [&](std::string message) {
        error = std::move(message);
        // A plain file keeps the plain reader's messages as they were.
        if (input.guessed && input.kind != InputKind::Plain)
            error += ' ' + AssumedKindHint(input.kind, why);
        return false;
    };

    if (input.kind == InputKind::Plain) {
        const char* picked = !options.DateColumn.empty() ? "--date-column"
            : !options.Series.empty()                    ? "--series"
            : options.SeasonStart != 1                   ? "--season-start"
                                                         : nullptr;
        if (picked) {
            error = path + ": " + picked
                + " applies to a dated file or a table; a plain data file holds calendar years of values only";
            if (input.guessed)
                error += ' ' + AssumedKindHint(input.kind, why);
            return false;
        }
        DataFile file;
        if (!file.Open(path))
            return fail(file.Error());
        if (onOpen)
            onOpen(input);
        MonthValues values;
        std::array<char, 24> label;
        for (long long YearNo = 1; YearCount ? YearNo <= *YearCount : !file.AtEnd(); ++YearNo) {
            for (double& value : values) {
                if (file.ReadField(value) != DataFile::Read::Value)
                    return fail(file.Error());
            }
            const YearAnalysis year = AnalyseYear(values, 1, measures);
            const char* const labelEnd = std::to_chars(label.data(), label.data() + label.size(), YearNo).ptr;
            onYear({ {}, 0, { label.data(), static_cast<std::size_t>(labelEnd - label.data()) }, YearNo, 1, &year,
                {} });
        }
        // An empty file is much more likely the wrong file than a series of no years.
        if (!YearCount && file.ValuesRead() == 0)
            return fail(path + ": the file holds no values");
        return true;
    }

    // Years handed on per series, counted here so that a count of years can leave some out.
    std::vector<SeriesSummary> counts;
    const auto handler = [&](const SeasonYear& season) {
        const auto no = static_cast<std::size_t>(season.SeriesNo);
        if (counts.size() <= no)
            counts.resize(no + 1);
        SeriesSummary& count = counts[no];
        if (count.Name.empty())
            count.Name = season.Series;
        if (YearCount && static_cast<double>(count.Analysed + count.Skipped) >= std::floor(*YearCount))
            return;
        ReportYear year { season.Series, season.SeriesNo, season.Label, season.Year, options.SeasonStart, nullptr,
            season.Note };
        if (season.Complete) {
            const YearAnalysis analysis = AnalyseYear(season.MonthValue, options.SeasonStart, measures);
            year.analysis = &analysis;
            ++count.Analysed;
            onYear(year);
        } else {
            ++count.Skipped;
            onYear(year);
        }
    };
    if (onOpen)
        onOpen(input);
    std::vector<SeriesSummary> summary;
    std::string readError;
    const bool ok = ReadSeriesFile(path, input.kind, options, handler, onNotice ? onNotice : [](const std::string&) {},
        summary, readError);
    if (!ok)
        return fail(readError);
    // The reader lists the series in their order; the counts are those of the years handed on.
    for (SeriesSummary& series : summary) {
        const auto counted = std::find_if(
            counts.begin(), counts.end(), [&](const SeriesSummary& count) { return count.Name == series.Name; });
        input.series.push_back(counted == counts.end() ? SeriesSummary { series.Name } : *counted);
    }
    return true;
}

bool WriteReport(const std::string& path, const ReportOptions& options, std::FILE* out, std::string& error,
    const NoticeHandler& onNotice, ReportInput* input)
{
    const ReportFormat format = options.format;
    const bool showsIndices = format == ReportFormat::Table || format == ReportFormat::Json
        || (format == ReportFormat::Csv && options.indices);
    InputSettings settings { options.input, options.inputOptions, options.YearCount,
        showsIndices ? Measures::WithIndices : Measures::GiniOnly };

    Output output(out);
    const auto onOpen = [&](const ReportInput&) {
        if (format == ReportFormat::Csv)
            writeCsvHeader(options.indices, output);
        else if (format == ReportFormat::Table)
            writeTableHeader(output);
    };

    TextPage page;
    IndexSummary summary;
    const auto onYear = [&](const ReportYear& report) {
        if (!report.analysis)
            return; // gap years get their own rows with the series outputs
        const YearAnalysis& year = *report.analysis;
        const long long YearNo = report.year;
        switch (format) {
        case ReportFormat::Screens:
            PrintSeasonalPattern(page, year.MonthLabel);
            writeScreen(page, output);
            PrintCumulativeValues(page, YearNo, year.CumPercent, year.shares);
            writeScreen(page, output);
            PrintGiniCoefficient(page, year.gini.value_or(0.0), year.shares);
            writeScreen(page, output);
            break;
        case ReportFormat::Csv:
            writeCsvRow(YearNo, year, options.indices, output);
            break;
        case ReportFormat::Table:
            writeTableRow(YearNo, year, output);
            summary.Add(YearNo, year);
            break;
        case ReportFormat::Json:
            writeJsonLine(YearNo, year, output);
            break;
        }
        if (options.flushEachYear) {
            output.Flush();
            std::fflush(out);
        }
    };
    ReportInput read;
    const bool ok = ReadReportYears(path, settings, onOpen, onYear, onNotice, read, error);
    if (input)
        *input = read;
    if (!ok)
        return false;
    if (format == ReportFormat::Table)
        writeTableSummary(summary, output);
    return true;
}

} // namespace gini

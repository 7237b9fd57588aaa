#include "report.h"

#include "datafile.h"
#include "decompose.h"
#include "indexsummary.h"
#include "screens.h"
#include "seasons.h"
#include "seriesreader.h"
#include "yearanalysis.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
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
        using Writer = std::function<void(const char*, std::size_t)>;

        explicit Output(std::FILE* out)
            : Output([out](const char* data, std::size_t size) { std::fwrite(data, 1, size, out); }, BlockSize)
        {
        }
        Output(Writer write, std::size_t blockSize)
            : m_write(std::move(write))
            , m_blockSize(blockSize)
        {
            m_buffer.resize(blockSize + Room);
        }
        ~Output() { Flush(); }
        Output(const Output&) = delete;
        Output& operator=(const Output&) = delete;

        // A place for at most Room characters; Commit says how many were written there.
        char* Reserve()
        {
            if (m_used > m_blockSize)
                Flush();
            return m_buffer.data() + m_used;
        }
        void Commit(char* end) { m_used = static_cast<std::size_t>(end - m_buffer.data()); }

        void Append(std::string_view text)
        {
            if (text.size() > Room) {
                Flush();
                m_write(text.data(), text.size());
                return;
            }
            char* p = Reserve();
            Commit(std::copy(text.begin(), text.end(), p));
        }

        void Flush()
        {
            if (m_used > 0)
                m_write(m_buffer.data(), m_used);
            m_used = 0;
        }

    private:
        Writer m_write;
        std::size_t m_blockSize;
        std::vector<char> m_buffer;
        std::size_t m_used = 0;
    };

    void writeScreen(const TextPage& page, Output& out)
    {
        out.Append(page.Text());
        out.Append("\f\n");
    }

    // A year's three screens; screen 2 is headed by the running number of a plain file or by the
    // year's label.
    template <class YearHeading>
    void writeYearScreens(TextPage& page, YearHeading heading, const YearAnalysis& year, Output& out)
    {
        PrintSeasonalPattern(page, year.MonthLabel);
        writeScreen(page, out);
        PrintCumulativeValues(page, heading, year.CumPercent, year.shares);
        writeScreen(page, out);
        PrintGiniCoefficient(page, year.gini.value_or(0.0), year.shares);
        writeScreen(page, out);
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

    // Series input: a leading series column, and the note always (a gap year has one).
    void writeCsvHeader(bool series, bool indices, Output& out)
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

    // Numbers, the fixed month labels and the fixed notes only, none of which needs quoting. An
    // undefined share, coefficient or index is an empty field.
    // `lead`: the year number, or the series and the year label, ready to copy.
    void writeCsvRow(std::string_view lead, const YearAnalysis& year, bool indices, bool note, Output& out)
    {
        const bool shares = year.shares == Shares::Defined;
        out.Append(lead);
        char* p = out.Reserve();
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
        }
        if (indices || note) {
            *p++ = ',';
            if (indices)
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
    // `lead`: the object's first keys, {"year":1 or {"series":"Oslo","year":"1949".
    void writeJsonLine(std::string_view lead, const YearAnalysis& year, Output& out)
    {
        const bool shares = year.shares == Shares::Defined;
        out.Append(lead);
        char* p = out.Reserve();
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
    constexpr int SeriesYearWidth = 7; // "1949/50"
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

    // An index to four significant digits, at most four decimals; a ratio of a million or more
    // (only max/min can be one) in powers of ten.
    std::string_view indexText(NumberBuffer& buffer, double value)
    {
        const double size = std::abs(value);
        if (size >= 1e6) {
            const auto [end, ec]
                = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, 1);
            return { buffer.data(), static_cast<std::size_t>(end - buffer.data()) };
        }
        const int decimals = size < 1 ? 4 : size < 10 ? 3 : size < 100 ? 2 : size < 1000 ? 1 : 0;
        return FixedDecimals(buffer, value, decimals);
    }

    std::string_view giniText(NumberBuffer& buffer, double value) { return FixedDecimals(buffer, value, 3); }

    // A year total as it was read, in twelve significant digits at most.
    std::string_view totalText(NumberBuffer& buffer, double value)
    {
        const auto [end, ec]
            = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 12);
        if (ec != std::errc {})
            return "?";
        if (value == 0)
            return "0";
        return { buffer.data(), static_cast<std::size_t>(end - buffer.data()) };
    }

    void writeTableHeader(int yearWidth, Output& out)
    {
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
        p = append(p, "highest note\n");
        out.Commit(p);
    }

    void writeTableRow(std::string_view label, int yearWidth, const YearAnalysis& year, Output& out)
    {
        NumberBuffer buffer;
        char* p = out.Reserve();
        p = appendField(p, label, yearWidth);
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
    // `yearName` writes a year as the table's rows name it; `yearWidth` the width of "(year)".
    void writeTableSummary(const IndexSummary& summary, const std::function<std::string(long long)>& yearName,
        std::size_t yearWidth, bool numbered, Output& out)
    {
        constexpr int NameWidth = 18; // "months_equivalent" and a blank
        NumberBuffer buffer;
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
            const auto inYear = [&](long long year) { return "(" + yearName(year) + ")"; };
            text += pad(number(i, *stats.Mean()), 10, true);
            text += pad(number(i, stats.min), 10, true);
            text += "  ";
            text += pad(inYear(stats.minYear), yearWidth, false);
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
        const std::string changeText(FixedDecimals(buffer, std::abs(change), 3));
        const std::string span = numbered ? "from year " + yearName(first) + " to year " + yearName(last)
                                          : "from " + yearName(first) + " to " + yearName(last);
        if (changeText == "0.000")
            text += "seasonality stayed level " + span + " (fitted change below 0.0005)\n";
        else
            text += std::string("seasonality ") + (change < 0 ? "fell" : "rose") + " by " + changeText + " " + span
                + "\n";
        out.Append(text);
    }

    // --- series input ---------------------------------------------------------------------------

    // A series name on a terminal page: bytes a terminal would act on shown as '?'.
    std::string printable(std::string_view name)
    {
        std::string text(name);
        for (char& c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7f)
                c = '?';
        }
        return text;
    }

    // A CSV field, quoted as RFC 4180 has it when it holds a comma, a quote or a line end.
    std::string csvField(std::string_view text)
    {
        if (text.find_first_of(",\"\r\n") == std::string_view::npos)
            return std::string(text);
        std::string field = "\"";
        for (const char c : text) {
            if (c == '"')
                field += '"';
            field += c;
        }
        return field + '"';
    }

    // Length of the valid UTF-8 sequence at `p`, or 0.
    std::size_t utf8Length(std::string_view text, std::size_t i)
    {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        std::size_t length = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
        if (lead >= 0xf5 || length == 0 || i + length > text.size())
            return 0;
        for (std::size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xc0) != 0x80)
                return 0;
        }
        // Overlong forms, surrogates and code points beyond U+10FFFF.
        const unsigned char second = byte(i + 1);
        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) || (lead == 0xf0 && second < 0x90)
            || (lead == 0xf4 && second >= 0x90))
            return 0;
        return length;
    }

    // Any text as a JSON string; a byte that is not UTF-8 becomes U+FFFD, so that the line stays
    // valid JSON whatever a file's header held.
    std::string jsonString(std::string_view text)
    {
        constexpr char hex[] = "0123456789abcdef";
        std::string out = "\"";
        for (std::size_t i = 0; i < text.size();) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte >= 0x80) {
                const std::size_t length = utf8Length(text, i);
                out += length ? text.substr(i, length) : "\uFFFD";
                i += length ? length : 1;
                continue;
            }
            if (text[i] == '"' || text[i] == '\\') {
                out += '\\';
                out += text[i];
            } else if (byte < 0x20 || byte == 0x7f) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xf];
            } else {
                out += text[i];
            }
            ++i;
        }
        return out + '"';
    }

    std::string numberText(double value)
    {
        char buffer[32];
        return { buffer, appendNumber(buffer, value) };
    }

    std::string optionalNumber(std::optional<double> value, std::string_view none)
    {
        return value && std::isfinite(*value) ? numberText(*value) : std::string(none);
    }

    // Where each series' pages or table go while the series of a dated file interleave: the
    // first series straight to the report, every other one into blocks of one temporary file,
    // copied out in the order of the series at the end. Memory holds one small buffer a series;
    // the temporary file holds what is not yet written, as large as that part of the report.
    class Spool {
    public:
        static constexpr std::size_t SeriesBlock = 1 << 13;

        explicit Spool(Output& report)
            : m_report(report)
        {
        }
        ~Spool()
        {
            if (m_file)
                std::fclose(m_file);
        }
        Spool(const Spool&) = delete;
        Spool& operator=(const Spool&) = delete;

        struct Series {
            std::unique_ptr<Output> output; // null for the first series, which goes straight out
            IndexSummary summary;
            std::string name;
            bool started = false;
        };

        // False with `error` set when the temporary file cannot be made.
        Series* For(const ReportYear& year, std::string& error)
        {
            auto [it, added] = m_series.try_emplace(year.seriesNo);
            Series& series = it->second;
            if (!added)
                return &series;
            series.name = year.series;
            if (year.seriesNo == 0)
                return &series;
            if (!m_file && !(m_file = std::tmpfile())) {
                error = std::string("cannot make a temporary file for the series after the first: ")
                    + std::strerror(errno);
                return nullptr;
            }
            const int no = year.seriesNo;
            series.output = std::make_unique<Output>(
                [this, no](const char* data, std::size_t size) {
                    if (std::fwrite(data, 1, size, m_file) != size)
                        m_failed = true;
                    if (!m_blocks.empty() && m_blocks.back().series == no)
                        m_blocks.back().size += size;
                    else
                        m_blocks.push_back({ no, m_written, size });
                    m_written += size;
                },
                SeriesBlock);
            return &series;
        }

        Output& OutputOf(Series& series) { return series.output ? *series.output : m_report; }

        // Hands each series' end (`finish`) its output, then copies the held series out in order.
        bool Finish(const std::function<void(Series&, Output&)>& finish, std::string& error)
        {
            for (auto& [no, series] : m_series) {
                if (finish)
                    finish(series, OutputOf(series));
                if (series.output)
                    series.output->Flush();
            }
            m_report.Flush();
            if (!m_file)
                return true;
            std::vector<char> buffer(1 << 16);
            // Every series' blocks together, in the order they were written.
            std::stable_sort(
                m_blocks.begin(), m_blocks.end(), [](const Block& a, const Block& b) { return a.series < b.series; });
            for (const auto& [no, series] : m_series) {
                for (const Block& block : m_blocks) {
                    if (block.series != no)
                        continue;
                    if (std::fseek(m_file, static_cast<long>(block.offset), SEEK_SET) != 0)
                        m_failed = true;
                    for (std::size_t left = block.size; left > 0 && !m_failed;) {
                        const std::size_t size = std::min(left, buffer.size());
                        if (std::fread(buffer.data(), 1, size, m_file) != size)
                            m_failed = true;
                        m_report.Append({ buffer.data(), size });
                        left -= size;
                    }
                }
            }
            if (m_failed)
                error = std::string("cannot write or read back the temporary file of the series: ")
                    + std::strerror(errno);
            return !m_failed;
        }

    private:
        struct Block {
            int series;
            std::size_t offset;
            std::size_t size;
        };
        Output& m_report;
        std::map<int, Series> m_series;
        std::FILE* m_file = nullptr;
        std::vector<Block> m_blocks;
        std::size_t m_written = 0;
        bool m_failed = false;
    };

    // --- a total and its parts -------------------------------------------------------------------

    // Gathers the years of every series until each year is settled for all of them, then splits
    // the year's total among its parts. A year is settled when every series has handed it on, or
    // has gone past it in the file's direction (a series without the year leaves the total's
    // months missing). Memory holds the years still waited for: a few, in a file in date order.
    class Decomposer {
    public:
        struct Year {
            long long year = 0;
            std::string label;
            std::optional<Decomposition> result; // none when a part has a gap
            std::vector<double> partTotals;
            std::string note; // why the year is not analysed: "Bergen: missing: MAR"
        };
        using Handler = std::function<void(const Year&)>;

        Decomposer(std::vector<std::string> names, Handler handler)
            : m_names(std::move(names))
            , m_last(m_names.size())
            , m_handler(std::move(handler))
        {
        }

        void Add(const ReportYear& year)
        {
            const auto part = index(year.series);
            if (!part)
                return;
            if (m_last[*part] && m_direction == 0 && *m_last[*part] != year.year)
                m_direction = year.year > *m_last[*part] ? 1 : -1;
            m_last[*part] = year.year;
            Pending& pending = m_pending[year.year];
            if (pending.parts.empty()) {
                pending.label = year.label;
                pending.parts.resize(m_names.size());
                pending.notes.resize(m_names.size());
                pending.seen.resize(m_names.size());
            }
            pending.seen[*part] = true;
            if (year.analysis)
                pending.parts[*part] = year.analysis->calendar;
            else
                pending.notes[*part] = year.note;
            release(false);
        }

        void Finish() { release(true); }

    private:
        struct Pending {
            std::string label;
            std::vector<std::optional<MonthValues>> parts;
            std::vector<std::string> notes;
            std::vector<bool> seen;
        };

        std::optional<std::size_t> index(std::string_view name) const
        {
            const auto found = std::find(m_names.begin(), m_names.end(), name);
            if (found == m_names.end())
                return std::nullopt;
            return static_cast<std::size_t>(found - m_names.begin());
        }

        bool settled(long long year, const Pending& pending) const
        {
            for (std::size_t s = 0; s < m_names.size(); ++s) {
                if (pending.seen[s])
                    continue;
                if (m_direction == 0 || !m_last[s] || (*m_last[s] - year) * m_direction <= 0)
                    return false;
            }
            return true;
        }

        void release(bool atEnd)
        {
            while (!m_pending.empty()) {
                const auto head = m_direction < 0 ? std::prev(m_pending.end()) : m_pending.begin();
                if (!atEnd && !settled(head->first, head->second))
                    return;
                emit(head->first, head->second);
                m_pending.erase(head);
            }
        }

        void emit(long long year, const Pending& pending)
        {
            Year out;
            out.year = year;
            out.label = pending.label;
            std::vector<MonthValues> parts;
            for (std::size_t s = 0; s < m_names.size(); ++s) {
                if (pending.parts[s]) {
                    parts.push_back(*pending.parts[s]);
                    continue;
                }
                const std::string why = pending.seen[s] ? pending.notes[s] : std::string("no values");
                out.note += (out.note.empty() ? "" : "; ") + m_names[s] + ": " + why;
            }
            if (out.note.empty()) {
                out.result = Decompose(parts);
                for (const MonthValues& part : parts)
                    out.partTotals.push_back(std::accumulate(part.begin(), part.end(), 0.0));
            }
            m_handler(out);
        }

        std::vector<std::string> m_names;
        std::vector<std::optional<long long>> m_last;
        Handler m_handler;
        std::map<long long, Pending> m_pending;
        int m_direction = 0;
    };

    std::string_view decompositionNote(Decomposition::State state)
    {
        switch (state) {
        case Decomposition::State::Defined:
            return "";
        case Decomposition::State::ZeroTotal:
            return "total is 0";
        case Decomposition::State::FlatTotal:
            return "the total has no seasonality to split (its Gini is 0)";
        case Decomposition::State::OutOfRange:
            return "a sum does not fit a double";
        }
        return "";
    }

    // The table of one year for the terminal: the total, then each part.
    std::string decompositionTable(const Decomposer::Year& year, const std::vector<std::string>& names)
    {
        std::size_t nameWidth = 6;
        for (const std::string& name : names)
            nameWidth = std::max(nameWidth, printable(name).size());
        const auto left = [&](std::string text) {
            text.resize(std::max(text.size(), nameWidth), ' ');
            return text;
        };
        NumberBuffer buffer;
        const auto field = [&](std::optional<double> value) {
            std::string text(value && std::isfinite(*value) ? FixedDecimals(buffer, *value, 4) : "");
            return std::string(text.size() < 10 ? 10 - text.size() : 0, ' ') + text;
        };
        const auto totalField = [&](double value) {
            const std::string text(std::isfinite(value) ? totalText(buffer, value) : "");
            return std::string(text.size() < 10 ? 10 - text.size() : 0, ' ') + text;
        };
        std::string text = "  " + year.label + ": the total and its parts\n";
        if (!year.result) {
            text += "  not analysed: " + printable(year.note) + "\n";
            return text;
        }
        const Decomposition& result = *year.result;
        text += "  " + left("series") + "     total     share      gini    correl       rme\n";
        const double total = std::accumulate(result.Total.begin(), result.Total.end(), 0.0);
        const bool defined = result.state == Decomposition::State::Defined;
        text += "  " + left("total") + totalField(total) + field(defined ? std::optional(1.0) : std::nullopt)
            + field(defined || result.state == Decomposition::State::FlatTotal ? std::optional(result.TotalGini)
                                                                               : std::nullopt)
            + "\n";
        for (std::size_t k = 0; k < result.Parts.size(); ++k) {
            const PartEffect& part = result.Parts[k];
            text += "  " + left(printable(names[k])) + totalField(year.partTotals[k]) + field(part.Share)
                + field(part.Gini) + field(part.Correlation) + field(part.MarginalEffect) + "\n";
        }
        if (!defined)
            text += "  " + std::string(decompositionNote(result.state)) + "\n";
        return text;
    }

    void writeCsvGap(std::string_view lead, bool indices, std::string_view note, Output& out)
    {
        std::string row(lead);
        // total, gini, twelve percentages, lowest, highest; then the indices.
        row.append(2 + MonthsPerYear + 2 + (indices ? IndexCount : 0), ',');
        row += ',' + csvField(note) + "\r\n";
        out.Append(row);
    }

    void writeJsonGap(std::string_view lead, std::string_view note, Output& out)
    {
        std::string line(lead);
        line += ",\"total\":null,\"gini\":null,\"cum\":[null";
        for (int k = 1; k < MonthsPerYear; ++k)
            line += ",null";
        line += "],\"lowest\":null,\"highest\":null";
        for (const std::string_view key : IndexJsonKeys) {
            line += key;
            line += "null";
        }
        line += ",\"note\":" + jsonString(note) + "}\n";
        out.Append(line);
    }

    void writeDecompositionCsv(const Decomposer::Year& year, const std::vector<std::string>& names, Output& out)
    {
        std::string text = "," + year.label + ",total,";
        if (!year.result) {
            text += ",,,,," + csvField(year.note) + "\r\n";
            out.Append(text);
            return;
        }
        const Decomposition& result = *year.result;
        const bool defined = result.state == Decomposition::State::Defined;
        const double total = std::accumulate(result.Total.begin(), result.Total.end(), 0.0);
        text += optionalNumber(total, "") + ',' + (defined ? "1" : "") + ','
            + (defined || result.state == Decomposition::State::FlatTotal ? numberText(result.TotalGini) : "") + ','
            + (defined ? "1" : "") + ",," + csvField(decompositionNote(result.state)) + "\r\n";
        for (std::size_t k = 0; k < result.Parts.size(); ++k) {
            const PartEffect& part = result.Parts[k];
            text += csvField(names[k]) + ',' + year.label + ",part," + optionalNumber(year.partTotals[k], "") + ','
                + optionalNumber(part.Share, "") + ',' + optionalNumber(part.Gini, "") + ','
                + optionalNumber(part.Correlation, "") + ',' + optionalNumber(part.MarginalEffect, "") + ",\r\n";
        }
        out.Append(text);
    }

    void writeDecompositionJson(const Decomposer::Year& year, const std::vector<std::string>& names, Output& out)
    {
        const auto line = [&](std::string_view series, std::string_view component, std::optional<double> total,
                              std::optional<double> share, std::optional<double> gini,
                              std::optional<double> correlation, std::optional<double> rme, std::string_view note) {
            return "{\"series\":" + (series.empty() ? std::string("null") : jsonString(series))
                + ",\"year\":" + jsonString(year.label) + ",\"component\":\"" + std::string(component) + "\",\"total\":"
                + optionalNumber(total, "null") + ",\"share\":" + optionalNumber(share, "null") + ",\"gini\":"
                + optionalNumber(gini, "null") + ",\"correlation\":" + optionalNumber(correlation, "null")
                + ",\"rme\":" + optionalNumber(rme, "null") + ",\"note\":" + jsonString(note) + "}\n";
        };
        if (!year.result) {
            out.Append(line({}, "total", {}, {}, {}, {}, {}, year.note));
            return;
        }
        const Decomposition& result = *year.result;
        const bool defined = result.state == Decomposition::State::Defined;
        const double total = std::accumulate(result.Total.begin(), result.Total.end(), 0.0);
        std::string text = line({}, "total", total, defined ? std::optional(1.0) : std::nullopt,
            defined || result.state == Decomposition::State::FlatTotal ? std::optional(result.TotalGini) : std::nullopt,
            defined ? std::optional(1.0) : std::nullopt, {}, decompositionNote(result.state));
        for (std::size_t k = 0; k < result.Parts.size(); ++k) {
            const PartEffect& part = result.Parts[k];
            text += line(
                names[k], "part", year.partTotals[k], part.Share, part.Gini, part.Correlation, part.MarginalEffect, "");
        }
        out.Append(text);
    }

} // namespace

bool ReadReportYears(const std::string& path, const InputSettings& settings, const ReportOpenHandler& onOpen,
    const ReportYearHandler& onYear, const NoticeHandler& onNotice, ReportInput& input, std::string& error)
{
    const std::optional<InputKind>& kind = settings.kind;
    const InputOptions& options = settings.options;
    const std::optional<double>& YearCount = settings.YearCount;
    const Measures measures = settings.measures;
    input = {};
    std::string why;
    std::error_code status;
    if (kind) {
        input.kind = *kind;
    } else if (!std::filesystem::is_regular_file(path, status)) {
        // A pipe or standard input can be read only once, so its first line cannot be looked at
        // before the reader starts: without --input it is read as a plain data file.
        input.kind = InputKind::Plain;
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
            : options.DecimalComma                       ? "--decimal-comma"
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
            if (onYear)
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
    // The last year handed on per series: a year between two of a series' years that has no row
    // at all is a gap like any other, and is reported as one.
    std::vector<std::optional<int>> lastYear;
    std::string allMonths;
    for (int m = 0; m < MonthsPerYear; ++m)
        allMonths += (m ? ", " : "") + std::string(CalendarMonthLabels[(options.SeasonStart - 1 + m) % MonthsPerYear]);
    const std::string wholeYearMissing = "missing: " + allMonths;
    const auto handler = [&](const SeasonYear& season) {
        const auto no = static_cast<std::size_t>(season.SeriesNo);
        if (counts.size() <= no) {
            counts.resize(no + 1);
            lastYear.resize(no + 1);
        }
        SeriesSummary& count = counts[no];
        if (count.Name.empty())
            count.Name = season.Series;
        const auto full = [&] {
            return YearCount && static_cast<double>(count.Analysed + count.Skipped) >= std::floor(*YearCount);
        };
        if (const std::optional<int> last = lastYear[no]; last && std::abs(season.Year - *last) > 1) {
            const int step = season.Year > *last ? 1 : -1;
            for (int y = *last + step; y != season.Year && !full(); y += step) {
                const std::string label = SeasonLabel(y, options.SeasonStart);
                ++count.Skipped;
                if (onYear)
                    onYear(
                        { season.Series, season.SeriesNo, label, y, options.SeasonStart, nullptr, wholeYearMissing });
            }
        }
        lastYear[no] = season.Year;
        if (full())
            return;
        ReportYear year { season.Series, season.SeriesNo, season.Label, season.Year, options.SeasonStart, nullptr,
            season.Note };
        if (season.Complete) {
            const YearAnalysis analysis = AnalyseYear(season.MonthValue, options.SeasonStart, measures);
            year.analysis = &analysis;
            ++count.Analysed;
            if (onYear)
                onYear(year);
        } else {
            ++count.Skipped;
            if (onYear)
                onYear(year);
        }
    };
    if (onOpen)
        onOpen(input);
    std::vector<SeriesSummary> summary;
    std::string readError;
    const bool ok = ReadSeriesFile(
        path, input.kind, options, handler, onNotice ? onNotice : [](const std::string&) {}, summary, readError);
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
    const InputSettings settings { options.input, options.inputOptions, options.YearCount,
        showsIndices && !options.decompose ? Measures::WithIndices : Measures::GiniOnly };
    const bool flat = format == ReportFormat::Csv || format == ReportFormat::Json;

    // A decomposition waits for every series' year, so it learns the series first, in a pass of
    // its own over the file.
    std::vector<std::string> names;
    if (options.decompose) {
        ReportInput first;
        if (!ReadReportYears(path, settings, {}, {}, {}, first, error)) {
            if (input)
                *input = first;
            return false;
        }
        if (first.kind == InputKind::Plain) {
            error = path + ": --decompose splits the total of several series: it needs a dated file or a table";
            if (first.guessed)
                error += " (read as a plain file: its first line holds no letter, so it has no header)";
            return false;
        }
        for (const SeriesSummary& series : first.series)
            names.push_back(series.Name);
    }

    Output output(out);
    TextPage page;
    IndexSummary summary;
    bool series = false;
    std::unique_ptr<Spool> spool;
    std::unique_ptr<Decomposer> decomposer;
    std::string writeError;
    const auto flushYear = [&] {
        if (options.flushEachYear) {
            output.Flush();
            std::fflush(out);
        }
    };

    const auto onOpen = [&](const ReportInput& read) {
        series = read.kind != InputKind::Plain;
        if (options.decompose) {
            decomposer = std::make_unique<Decomposer>(names, [&](const Decomposer::Year& year) {
                if (format == ReportFormat::Csv)
                    writeDecompositionCsv(year, names, output);
                else if (format == ReportFormat::Json)
                    writeDecompositionJson(year, names, output);
                else
                    output.Append(decompositionTable(year, names) + (format == ReportFormat::Screens ? "\f\n" : "\n"));
                flushYear();
            });
            if (format == ReportFormat::Csv)
                output.Append("series,year,component,total,share,gini,correlation,rme,note\r\n");
            return;
        }
        if (format == ReportFormat::Csv)
            writeCsvHeader(series, options.indices, output);
        else if (format == ReportFormat::Table && !series)
            writeTableHeader(YearWidth, output);
        if (series && !flat)
            spool = std::make_unique<Spool>(output);
    };

    const auto onYear = [&](const ReportYear& year) {
        if (!writeError.empty())
            return;
        if (decomposer) {
            decomposer->Add(year);
            return;
        }
        if (!series) {
            const YearAnalysis& analysis = *year.analysis;
            switch (format) {
            case ReportFormat::Screens:
                writeYearScreens(page, year.year, analysis, output);
                break;
            case ReportFormat::Csv:
                writeCsvRow(year.label, analysis, options.indices, false, output);
                break;
            case ReportFormat::Table:
                writeTableRow(year.label, YearWidth, analysis, output);
                summary.Add(year.year, analysis);
                break;
            case ReportFormat::Json: {
                char lead[40] = "{\"year\":";
                const std::size_t size = std::char_traits<char>::length(lead);
                std::copy(year.label.begin(), year.label.end(), lead + size);
                writeJsonLine({ lead, size + year.label.size() }, analysis, output);
                break;
            }
            }
            flushYear();
            return;
        }

        if (format == ReportFormat::Csv) {
            const std::string lead = csvField(year.series) + ',' + std::string(year.label);
            if (year.analysis)
                writeCsvRow(lead, *year.analysis, options.indices, true, output);
            else
                writeCsvGap(lead, options.indices, year.note, output);
            flushYear();
            return;
        }
        if (format == ReportFormat::Json) {
            const std::string lead = "{\"series\":" + jsonString(year.series) + ",\"year\":" + jsonString(year.label);
            if (year.analysis)
                writeJsonLine(lead, *year.analysis, output);
            else
                writeJsonGap(lead, year.note, output);
            flushYear();
            return;
        }

        Spool::Series* held = spool->For(year, writeError);
        if (!held)
            return;
        Output& to = spool->OutputOf(*held);
        const std::string name = printable(year.series);
        if (!held->started) {
            held->started = true;
            if (format == ReportFormat::Screens) {
                to.Append("  SERIES " + name + "\n\n");
            } else {
                to.Append(std::string(held->output ? "\n" : "") + "series " + name + "\n");
                writeTableHeader(SeriesYearWidth, to);
            }
        }
        if (format == ReportFormat::Screens) {
            if (year.analysis) {
                const YearAnalysis& analysis = *year.analysis;
                writeYearScreens(page, year.label, analysis, to);
            } else {
                to.Append(
                    "  YEAR " + std::string(year.label) + ": NOT ANALYSED (" + std::string(year.note) + ")\n\f\n");
            }
        } else if (year.analysis) {
            writeTableRow(year.label, SeriesYearWidth, *year.analysis, to);
            held->summary.Add(year.year, *year.analysis);
        } else {
            std::string row(year.label);
            row.insert(0, std::max(0, SeriesYearWidth - static_cast<int>(row.size())), ' ');
            to.Append(row + "  not analysed: " + std::string(year.note) + "\n");
        }
        if (!held->output)
            flushYear();
    };

    ReportInput read;
    const bool ok = ReadReportYears(path, settings, onOpen, onYear, onNotice, read, error);
    if (input)
        *input = read;
    if (ok && writeError.empty()) {
        if (decomposer)
            decomposer->Finish();
        if (format == ReportFormat::Table && !series)
            writeTableSummary(
                summary, [](long long year) { return std::to_string(year); }, 6, true, output);
    }
    if (spool) {
        const int firstMonth = options.inputOptions.SeasonStart;
        const auto finish = [&](Spool::Series& held, Output& to) {
            if (ok && format == ReportFormat::Table)
                writeTableSummary(
                    held.summary, [&](long long year) { return SeasonLabel(static_cast<int>(year), firstMonth); },
                    firstMonth == 1 ? 6 : 9, false, to);
        };
        std::string spoolError;
        if (!spool->Finish(finish, spoolError) && writeError.empty())
            writeError = spoolError;
    }
    if (!ok)
        return false;
    if (!writeError.empty()) {
        error = writeError;
        return false;
    }
    return true;
}

} // namespace gini

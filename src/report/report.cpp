/*
 * Runs a report from reading to written output. WriteReport works out which measures the chosen
 * format needs, lets the reading thread format plain years ahead where the writer takes such
 * lines, and picks the writer. For --decompose it first reads the file twice more: once to learn
 * the series' names, once to refuse a series that is the sum of the others, so that no year of a
 * wrong split is written. Then it reads the file into the writer and finishes the writer and the
 * output in that order. ExplainReading reads with a plan that records each decision and prints
 * them with a command line that repeats them.
 */
#include "report.h"

#include "blockoutput.h"
#include "csvfields.h"
#include "csvwriter.h"
#include "decomposition.h"
#include "jsonwriter.h"
#include "reporttext.h"
#include "screenswriter.h"
#include "summarycsvwriter.h"
#include "tablewriter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace gini {
namespace {

    bool showsIndices(const ReportOptions& options)
    {
        // Indices are computed only where they are written: a table, JSON, or CSV with indices and
        // no summary; never when splitting.
        return !options.decompose
            && (options.format == ReportFormat::Table || options.format == ReportFormat::Json
                || (options.format == ReportFormat::Csv && options.indices && !options.summary));
    }

    // The decomposition waits for every series' year, so it learns the series first, in a pass of
    // its own over the file.
    bool readParts(const std::string& path, const InputSettings& settings, std::vector<std::string>& names,
        std::string& error, ReportInput* input)
    {
        ReportInput first;
        // No years or notices are kept: this pass only fills in the series of `first`.
        const bool ok = ReadReportYears(path, settings, {}, {}, {}, first, error);
        // Filled even on failure, so the caller can see what was read.
        if (input)
            *input = first;
        if (!ok)
            return false;
        if (first.kind == InputKind::Plain) {
            error = path
                + ": --decompose splits the total of several series: it needs a file of several series, of any layout "
                  "but a plain file";
            if (first.guessed)
                error += " (read as a plain file: its first line holds no letter, so it has no header)";
            return false;
        }
        for (const SeriesSummary& series : first.series)
            names.push_back(series.Name);
        return true;
    }

    // A name as --series takes it on a shell's command line: in double quotes, as in CSV, when it
    // holds a comma or begins with a quote, then in single quotes unless it is a plain word.
    std::string seriesArgument(const std::string& name)
    {
        std::string value = name;
        // A name with a comma or leading quote is put in double quotes with its quotes doubled:
        // `a,b"c` becomes `"a,b""c"`.
        if (name.find(',') != std::string::npos || name.starts_with('"')) {
            value = "\"";
            for (const char c : name)
                value += c == '"' ? std::string("\"\"") : std::string(1, c);
            value += '"';
        }
        // Bytes from 0x80 up count as plain, so names in UTF-8 stay unquoted; an empty name is
        // quoted.
        const bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u >= 0x80 || std::isalnum(u) || std::string_view("_-.,/:@%+=").find(c) != std::string_view::npos;
        });
        if (plain)
            return value;
        std::string quoted = "'";
        for (const char c : value)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }

    // A series that is the sum of the others would count every value twice: the total doubled, each
    // share halved. It is looked for in a pass of its own before anything is written, so that no
    // year of a wrong split goes out and memory holds only the years waited for, as in the split.
    bool refuseTotalPart(const std::string& path, const InputSettings& settings, const std::vector<std::string>& names,
        std::string& error)
    {
        // A total needs at least two other series to be their sum, so fewer than three series
        // cannot hold one.
        if (names.size() < 3)
            return true;
        TotalAmongParts check(names.size());
        Decomposer years(names, [&](const Decomposer::Year& year) {
            // Only years in which every part has all its months reach the check.
            if (year.result)
                check.Add(year.label, year.parts);
        });
        ReportInput input;
        if (!ReadReportYears(
                path, settings, {}, [&](const ReportYear& year) { years.Add(year); }, {}, input, error))
            return false;
        years.Finish();
        const std::vector<std::size_t> totals = check.Totals();
        if (totals.empty())
            return true;
        // A total is most often the last column or table; the others found are named beside it.
        const std::size_t total = totals.back();
        std::string others;
        std::string keep;
        bool typable = true; // no name holds a control character, which a message must not carry
        for (std::size_t s = 0; s < names.size(); ++s) {
            if (s == total)
                continue;
            others += (others.empty() ? "" : ", ") + QuoteText(names[s]);
            // Each other series becomes a --series argument, so the advice can be pasted as it
            // stands.
            keep += (keep.empty() ? "--series " : " --series ") + seriesArgument(names[s]);
            typable = typable && Printable(names[s]) == names[s];
        }
        // A name with a control character cannot be typed out, so the advice is given in words.
        if (!typable)
            keep = "--series, naming each of the others";
        // One year reads "the year 1950"; more read "the years 1949 to 1960", from the first and
        // last years checked.
        error = path + ": --decompose: the series " + QuoteText(names[total]) + " is the sum of the others (" + others
            + ") in every month of " + (check.Years() == 1 ? "the year " : "the years ") + check.FirstLabel()
            + (check.Years() == 1 ? "" : " to " + check.LastLabel()) + " where they all have values"
            + (check.Rounded(total) ? ", within the rounding of their figures" : "")
            + ": split beside them it would count every value twice. Leave it out with " + keep;
        // Totals found besides the one named above are listed after it.
        for (std::size_t s = 0; s + 1 < totals.size(); ++s)
            error += " (" + QuoteText(names[totals[s]]) + " is the sum of the others as well)";
        return false;
    }

    std::unique_ptr<YearSink> writerFor(const ReportOptions& options, std::vector<std::string> parts, BlockOutput& out)
    {
        if (options.decompose) {
            // Screens, the one format left, splits as pages.
            const DecompositionFormat format = options.format == ReportFormat::Csv ? DecompositionFormat::Csv
                : options.format == ReportFormat::Json                             ? DecompositionFormat::Json
                : options.format == ReportFormat::Table                            ? DecompositionFormat::Table
                                                                                   : DecompositionFormat::Pages;
            return std::make_unique<DecompositionWriter>(out, std::move(parts), format);
        }
        switch (options.format) {
        case ReportFormat::Csv:
            if (options.summary)
                return std::make_unique<SummaryCsvWriter>(out);
            return std::make_unique<CsvWriter>(out, options.indices);
        case ReportFormat::Json:
            return std::make_unique<JsonWriter>(out);
        case ReportFormat::Table:
            return std::make_unique<TableWriter>(out, options.reading.options.SeasonStart);
        case ReportFormat::Screens:
            break;
        }
        // Screens, and any value the switch does not name, go to the screens writer.
        return std::make_unique<ScreensWriter>(out);
    }

} // namespace

bool CheckReportOptions(const std::string& path, const ReportOptions& options, std::string& why)
{
    // The split reads the file more than once, so the path must be one that can be opened again.
    if (options.decompose && !CanReadTwice(path)) {
        why = (path == "-" ? std::string("standard input") : path)
            + ": --decompose reads the file twice, which a pipe or standard input cannot be; save it to a file first";
        return false;
    }
    return true;
}

bool ExplainReading(const std::string& path, const ReportOptions& options, std::FILE* out, std::string& error)
{
    // Takes every year and writes nothing: only the plan's decisions and notices matter here.
    struct Discard : YearSink {
        void Year(const ReportYear&) override { }
    } discard;
    ReadingPlan plan;
    InputSettings settings = options.reading;
    // No indices are computed; the reading alone fills the plan.
    settings.measures = Measures::GiniOnly;
    settings.options.Plan = &plan;
    settings.readAhead = false;
    ReportInput read;
    const bool ok = ReadReportYears(
        path, settings, discard, [&](const std::string& notice) { plan.Notices.push_back(notice); }, read, error);

    std::size_t width = 0;
    // The longest decision names the column: with "delimiter" (9) and "header" (6), header gets 9
    // - 6 + 1 = 4 spaces after its colon.
    for (const ReadingPlan::Decision& d : plan.Decisions)
        width = std::max(width, d.What.size());
    std::string text = Printable(path) + ": how it is read\n";
    for (const ReadingPlan::Decision& d : plan.Decisions)
        text += "  " + d.What + ":" + std::string(width - d.What.size() + 1, ' ') + Printable(d.Settled) + "\n";
    for (const std::string& notice : plan.Notices)
        text += "  notice: " + Printable(notice) + "\n";
    if (!ok)
        text += "  refused: " + Printable(error) + "\n";
    // The command repeats every decision as an option, so a run with it reads the file the same
    // way.
    text += std::string(ok ? "The same reading" : "The reading up to the fault")
        + " with every decision stated:\n  gini-report";
    for (const auto& [option, value] : plan.Options)
        text += " --" + option + " " + ShellWord(value);
    for (const std::string& name : options.reading.options.Series)
        text += " --series " + ShellWord(name);
    if (options.reading.options.SeasonStart != 1)
        text += " --season-start " + std::to_string(options.reading.options.SeasonStart);
    if (options.reading.options.MaxGapYears != DefaultMaxGapYears)
        text += " --max-gap-years " + std::to_string(options.reading.options.MaxGapYears);
    text += " " + ShellWord(path) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0) {
        error = std::string("cannot write the plan: ") + std::strerror(errno);
        return false;
    }
    // The plan is printed even after a fault; the result is still the reading's.
    return ok;
}

bool WriteReport(const std::string& path, const ReportOptions& options, std::FILE* out, std::string& error,
    const NoticeHandler& onNotice, ReportInput* input)
{
    if (!CheckReportOptions(path, options, error))
        return false;
    InputSettings settings = options.reading;
    settings.measures = showsIndices(options) ? Measures::WithIndices : Measures::GiniOnly;
    // The reading thread formats plain years for the writers that append such lines as they stand;
    // the split and the CSV summary format their own.
    if (options.format == ReportFormat::Csv && !options.summary && !options.decompose)
        settings.render = [indices = options.indices](long long yearNo, const YearAnalysis& year, std::string& text) {
            RenderPlainCsvRow(yearNo, year, indices, text);
        };
    if (options.format == ReportFormat::Json && !options.decompose)
        settings.render = RenderPlainJsonLine;
    if (options.format == ReportFormat::Table && !options.decompose)
        settings.render = RenderPlainTableRow;
    std::vector<std::string> parts;
    if (options.decompose) {
        // The passes before the report's own end their series too: the counts are the report's.
        InputSettings before = settings;
        // Cleared so the passes before the report do not report the ends of series again.
        before.onSeriesEnd = {};
        if (!readParts(path, before, parts, error, input) || !refuseTotalPart(path, before, parts, error))
            return false;
    }

    BlockOutput output(out, options.flushEachYear);
    const std::unique_ptr<YearSink> writer = writerFor(options, std::move(parts), output);
    ReportInput read;
    // The reading whose years are written: the file's only one, or its third with --decompose.
    const bool complete = ReadReportYears(path, settings, *writer, onNotice, read, error);
    if (input)
        *input = read;
    std::string writeError;
    // The writer is finished even after a fault, and decides itself what still goes out.
    const bool held = writer->Finish(complete, writeError);
    // The output is finished even when the writer failed, so what it holds is flushed or its error
    // known.
    const bool written = output.Finish(writeError) && held;
    // Output that could not be written hides even the years before a fault in the data.
    if (!written)
        error = writeError;
    // A fault in the data and a failed write both fail the report; a write error takes the
    // message's place.
    return complete && written;
}

} // namespace gini

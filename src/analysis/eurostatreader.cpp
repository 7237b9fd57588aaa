// Eurostat's tab-separated layout ("wide by time"), as its bulk download writes it: a first
// column of comma-joined codes naming each row's series, headed by their dimensions and the
// time dimension behind a backslash, then one column a month, newest or oldest first:
//
//   unit,c_resid,geo\TIME_PERIOD<TAB>2019-02 <TAB>2019-01
//   NR,DOM,AT<TAB>805203 p<TAB>: c
//
// A cell is a number with a decimal point and no grouping, followed by a blank and its flags, or
// ":" (no value) with its flags.

#include "csvfields.h"
#include "readers.h"

#include <algorithm>
#include <map>
#include <memory>

namespace gini {
namespace {

    // Empty text does not count as digits.
    bool allDigits(std::string_view text)
    {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    // Why a heading is not a month, after the file, line and column.
    std::string headingProblem(const std::string& text)
    {
        // 2019Q1 in the older files, 2019-Q1 in the newer ones.
        const std::string_view period = std::string_view(text).substr(
            text.size() == 7 && text[4] == '-' ? 5 : std::min<std::size_t>(4, text.size()));
        // The period after the year is the last two characters of a seven-character "2019-Q1",
        // otherwise everything after the first four: "2019Q1" gives "Q1", and "2019" an empty
        // period.
        const bool year = text.size() >= 4 && allDigits(std::string_view(text).substr(0, 4));
        const bool quarter = year && period.size() == 2 && period[0] == 'Q';
        const bool annual = year && text.size() == 4;
        const bool semester = year && period.size() == 2 && period[0] == 'S';
        // Quarters (Q), half years (S) and bare years get a message saying what they are; anything
        // else is only called not a month.
        if (quarter || annual || semester)
            return QuoteText(text) + " is "
                + (quarter       ? "a quarter"
                        : annual ? "a year"
                                 : "a half year")
                + ": the report reads monthly series (columns headed 2019-01 or 2019M01)";
        return QuoteText(text) + " is not a month (a monthly Eurostat file heads its columns 2019-01 or 2019M01)";
    }

    // A month heading's year and month with its 0-based column, which messages show as column + 1.
    struct MonthColumn {
        int year = 0;
        int month = 0;
        std::size_t column = 0;
    };

} // namespace

// Reads the whole file before handing on any series: the header gives the dimensions and the month
// columns, each row is one series, and all years go out after the last row. Any failure returns
// false with error set and, when failure is given, its kind.
bool ReadEurostatFile(const std::string& path, const InputOptions& options, const SeasonHandler& onYear,
    std::vector<SeriesSummary>& summary, std::string& error, ReadFailure* failure, const NoticeHandler& onNotice)
{
    ReadFailure stage = ReadFailure::Split;
    // Every error path goes through here, so failure and error are set together.
    const auto fail = [&](ReadFailure why, std::string message) {
        if (failure)
            *failure = why;
        error = std::move(message);
        return false;
    };
    CsvReader csv;
    if (!OpenDelimitedFile(path, options, csv, summary, error))
        return fail(stage, error);
    csv.SetDelimiter('\t');
    const std::string name = csv.Name();
    const auto at = [&](long long line) { return name + ": line " + std::to_string(line); };

    std::vector<std::string> names;
    long long headerLine = 0;
    if (!ReadHeaderNames(csv, "Eurostat", names, headerLine, error, stage))
        return fail(stage, error);
    const std::string& corner = names.front();
    // The time dimension follows the last backslash of the first heading:
    // "unit,c_resid,geo\TIME_PERIOD" gives TIME_PERIOD. Without a backslash timeName is empty and
    // the file is refused.
    const std::size_t slash = corner.rfind('\\');
    const std::string timeName = slash == std::string::npos ? std::string() : corner.substr(slash + 1);
    if (timeName != "TIME_PERIOD" && timeName != "time")
        return fail(ReadFailure::Header,
            at(headerLine) + ", column 1: " + QuoteText(corner)
                + " is not a Eurostat heading: its first field names the dimensions and ends in \\TIME_PERIOD "
                  "(\"unit,geo\\TIME_PERIOD\"), and the fields are separated by tabs");
    // Splits on the commas before the backslash, giving {"unit", "c_resid", "geo"}; starting with
    // one empty string gives the first code an entry.
    std::vector<std::string> dimensions(1);
    for (std::size_t i = 0; i < slash; ++i) {
        if (corner[i] == ',')
            dimensions.emplace_back();
        else
            dimensions.back() += corner[i];
    }
    // The newer files lead with the frequency: it is checked, and does not name the series.
    const auto freq = std::find_if(dimensions.begin(), dimensions.end(),
        [](const std::string& d) { return d.size() == 4 && (d == "freq" || d == "FREQ" || d == "Freq"); });
    // With no frequency dimension, freqAt equals dimensions.size().
    const std::size_t freqAt = static_cast<std::size_t>(freq - dimensions.begin());

    // Years, quarters and half years among the months (one query, several frequencies) are left
    // out as in any file wide by time; a file of no month is refused by its first heading.
    std::vector<MonthColumn> months;
    std::vector<std::size_t> otherPeriods;
    for (std::size_t c = 1; c < names.size(); ++c) {
        MonthColumn column { 0, 0, c };
        // HeadingMonth gives 0 for a non-month; IsOtherPeriod then decides whether the column is
        // set aside or the file is refused.
        column.month = HeadingMonth(names[c], column.year);
        if (column.month == 0 && !IsOtherPeriod(names[c]))
            return fail(ReadFailure::Date,
                at(headerLine) + ", column " + std::to_string(c + 1) + ": " + headingProblem(names[c]));
        if (column.month == 0)
            otherPeriods.push_back(c);
        else
            months.push_back(column);
    }
    // A file of only other periods is refused with the first one's message, such as that 2019Q1 is
    // a quarter.
    if (months.empty() && !otherPeriods.empty())
        return fail(ReadFailure::Date,
            at(headerLine) + ", column " + std::to_string(otherPeriods.front() + 1) + ": "
                + headingProblem(names[otherPeriods.front()]));
    // Only the corner column is left, with no period at all.
    if (months.empty())
        return fail(ReadFailure::Header, at(headerLine) + ": the header has no month column");
    if (!otherPeriods.empty() && onNotice)
        onNotice(OtherPeriodsLeftOut(
            name, static_cast<long long>(otherPeriods.size()), "column", names[otherPeriods.front()]));
    // Oldest first whatever the file's order, so that the months go in as a dated file's would.
    std::sort(months.begin(), months.end(), [](const MonthColumn& a, const MonthColumn& b) {
        return a.year != b.year ? a.year < b.year : a.month < b.month;
    });
    // After sorting, two headings of the same month (2019-01 and 2019M01) sit side by side; minmax
    // names their columns in file order.
    for (std::size_t m = 1; m < months.size(); ++m) {
        if (months[m].year == months[m - 1].year && months[m].month == months[m - 1].month) {
            const auto [first, second] = std::minmax(months[m - 1].column, months[m].column);
            return fail(ReadFailure::Header,
                at(headerLine) + ": columns " + std::to_string(first + 1) + " and " + std::to_string(second + 1)
                    + " both hold the month " + std::to_string(months[m].year) + (months[m].month < 10 ? "-0" : "-")
                    + std::to_string(months[m].month));
        }
    }

    NumberFormat numbers;
    numbers.Decimal = '.';
    numbers.Grouping = NumberFormat::NoGrouping;
    // An empty Series option picks every series.
    const auto picked = [&](const std::string& series) {
        return options.Series.empty()
            || std::find(options.Series.begin(), options.Series.end(), series) != options.Series.end();
    };

    // Each row is a whole series: every series is held to the end, then their years go out
    // together, oldest first.
    std::vector<std::unique_ptr<SeasonGrouper>> series;
    // Maps each series, picked or not, to the line that first held it, so duplicates and requested
    // names are checked against the whole file.
    std::map<std::string, long long, std::less<>> lineOf;
    std::vector<std::string> fields;
    long long rows = 0;
    bool anyValue = false;
    for (;;) {
        const CsvReader::Next next = csv.ReadRecord(fields);
        if (next == CsvReader::Next::End)
            break;
        if (next == CsvReader::Next::Failed)
            return fail(ReadFailure::Split, csv.Error());
        const long long line = csv.Line();
        ++rows;
        // Longer rows are refused; shorter ones are padded with empty cells, which read as missing
        // below.
        if (fields.size() > names.size())
            return fail(ReadFailure::Fields,
                at(line) + " has " + std::to_string(fields.size()) + " fields, the header "
                    + std::to_string(names.size()));
        fields.resize(names.size());

        std::string seriesName;
        std::size_t codes = 0;
        std::size_t start = 0;
        const std::string& key = fields.front();
        for (;;) {
            // Walks the comma-separated codes of the first cell; an empty code, as in "NR,,AT", is
            // refused.
            const std::size_t comma = std::min(key.find(',', start), key.size());
            const std::string code = key.substr(start, comma - start);
            if (code.empty())
                return fail(ReadFailure::Series,
                    at(line) + ", column 1: " + QuoteText(key) + " lacks the code of "
                        + QuoteText(codes < dimensions.size() ? dimensions[codes] : std::string("a dimension")));
            if (codes == freqAt && code != "M")
                return fail(ReadFailure::Date,
                    at(line) + ", column 1: " + QuoteText(key) + ": the frequency " + QuoteText(code)
                        + " is not M: the report reads monthly series only");
            // codes is compared before it is incremented, so this test and the frequency check
            // above look at the same index. The frequency code is left out of the name. With one
            // other dimension the code alone is the name; otherwise AppendNamePart joins the
            // codes, so freq,unit,geo with "M,NR,AT" names the series from NR and AT.
            if (codes++ != freqAt) {
                if (dimensions.size() - (freqAt < dimensions.size()) == 1)
                    seriesName = code;
                else
                    AppendNamePart(seriesName, code);
            }
            if (comma == key.size())
                break;
            start = comma + 1;
        }
        // Every row needs exactly one code per dimension.
        if (codes != dimensions.size())
            return fail(ReadFailure::Series,
                at(line) + ", column 1: " + QuoteText(key) + " holds " + std::to_string(codes) + " codes, the header "
                    + std::to_string(dimensions.size()) + " dimensions (" + QuoteText(corner.substr(0, slash)) + ")");
        // Duplicates are checked before the series filter, so two rows of an unpicked series still
        // fail.
        const auto [known, added] = lineOf.try_emplace(seriesName, line);
        if (!added)
            return fail(ReadFailure::Duplicate,
                name + ": lines " + std::to_string(known->second) + " and " + std::to_string(line)
                    + " both hold the series " + QuoteText(seriesName));
        if (!picked(seriesName))
            continue;

        // Numbered in the order picked series are kept; HoldAll keeps its years back until
        // HandOnEverySeries.
        auto grouper = std::make_unique<SeasonGrouper>(
            static_cast<int>(series.size()), seriesName, options.SeasonStart, onYear, options.MaxGapYears);
        grouper->HoldAll();
        for (const MonthColumn& column : months) {
            const std::string& cell = fields[column.column];
            std::string_view text;
            // SplitFlags parts the trimmed cell into its value text and its flags; value text that
            // still holds a blank is refused below.
            const std::string flags(SplitFlags(TrimBlanks(cell), text));
            double value = 0;
            // ":" and an empty cell both mean a missing month.
            const bool missing = text == ":" || text.empty();
            if (text.find(' ') != std::string_view::npos
                || (!missing && ReadCell(text, numbers, value) != Cell::Number))
                return fail(ReadFailure::Cell,
                    at(line) + ", column " + QuoteText(names[column.column]) + ": " + QuoteText(cell)
                        + " is neither a number (a decimal point, no grouping) nor \":\", each with a blank and "
                          "its flag letters after it (\"805203 p\", \": c\")");
            anyValue = anyValue || !missing;
            // Missing months are still added, as nullopt, so the grouper sees every month column;
            // a FarGap answer ends the read.
            if (grouper->Add(column.year, column.month, missing ? std::nullopt : std::optional(value), line)
                == SeasonGrouper::Added::FarGap)
                return fail(ReadFailure::Date,
                    at(line) + ", column " + QuoteText(names[column.column]) + ": "
                        + grouper->FarGapProblem(column.year, column.month));
            // Flags are kept together with whether the month had a value, so ": c" is recorded
            // too.
            if (!flags.empty())
                grouper->FlagMonth(column.year, column.month, flags, !missing);
        }
        series.push_back(std::move(grouper));
    }

    std::string problem;
    // The file-wide checks use the row count, the requested series, each name's presence in lineOf
    // and whether any cell held a value.
    if (!CheckWholeFile(
            name, rows, options.Series, [&](const std::string& n) { return lineOf.count(n) != 0; }, anyValue, problem))
        return fail(ReadFailure::Empty, problem);
    // series keeps owning the groupers while HandOnEverySeries receives raw pointers to them.
    std::vector<SeasonGrouper*> held;
    for (const auto& s : series)
        held.push_back(s.get());
    HandOnEverySeries(held, summary);
    if (failure)
        *failure = ReadFailure::None;
    return true;
}

} // namespace gini

// Files wide by time that are not Eurostat's: one row a series, named by its first columns, and
// one column a month, as national data portals, dashboards and pandas' pivot_table write them:
//
//   Region;2019M01;2019M02;2019M03
//   Oslo;412;530;815
//
//   year,2019,2019,2019
//   month,1,2,3
//   region,,,
//   North,1.5,2.0,2.5

#include "csvfields.h"
#include "numbermarks.h"
#include "readers.h"

#include <algorithm>
#include <map>
#include <memory>

namespace gini {
namespace {

    // Year and month as YYYY-MM with the month zero-padded, e.g. 2019 and 3 give "2019-03".
    std::string monthText(int year, int month)
    {
        return std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month);
    }

    // The months' cells hold one quantity: they are held to one form together.
    constexpr std::size_t MonthsForm = 0;

    // A cell holding only blanks counts as empty.
    bool isEmpty(const std::string& cell) { return TrimBlanks(cell).empty(); }

} // namespace

// One pass over the file. With `scan`, only the months' cells are looked at, for the marks of their
// numbers (a file given by name); otherwise the series are read. `stage` says what was being
// read when it fails.
static bool readWide(const std::string& file, const InputOptions& options, const SeasonHandler& onYear,
    const NoticeHandler& onNotice, std::vector<SeriesSummary>& summary, std::string& error, ReadFailure& stage,
    bool scan, std::optional<NumberMarks>& marks)
{
    // `stage` is set before each step, so that a failure reports what was being read.
    stage = ReadFailure::Split;
    CsvReader csv;
    if (!OpenDelimitedFile(file, options, csv, summary, error))
        return false;
    const std::string path = csv.Name(); // as messages name it
    const auto at = [&](long long line) { return path + ": line " + std::to_string(line); };
    // True when a scan has already observed every month cell, so a problem with a number can be
    // judged against the whole file's form.
    const bool lookedAt = !scan && CanReadTwice(file); // the marks come from the whole file

    // Two records are read before the header is judged, since a pivot header spreads its years and
    // months over two lines.
    std::vector<std::string> first;
    std::vector<std::string> second;
    switch (csv.ReadRecord(first)) {
    case CsvReader::Next::Failed:
        error = csv.Error();
        return false;
    case CsvReader::Next::End:
        stage = ReadFailure::Empty;
        error = path + ": the file is empty: a file wide by time begins with a header naming its months";
        return false;
    case CsvReader::Next::Record:
        break;
    }
    const long long headerLine = csv.Line();
    // With a single record in the file, `second` is left empty and the header is judged from the
    // first alone.
    CsvReader::Next next = csv.ReadRecord(second);
    if (next == CsvReader::Next::Failed) {
        error = csv.Error();
        return false;
    }
    if (next == CsvReader::Next::End)
        second.clear();
    const long long secondLine = csv.Line();
    // Created only once: on the read after a scan the marks arrive already settled.
    if (!marks)
        marks.emplace(options.Decimal, options.Thousands, options.DecimalComma, csv.Delimiter());

    stage = ReadFailure::Header;
    WideHeader header;
    if (!ReadWideHeader(first, second, header)) {
        error = at(headerLine)
            + ": no column is headed by a month with its year (2019M01, 2019-01, 2019-M01, Jan 2020), as a file "
              "wide by time heads its columns";
        return false;
    }
    // idColumns counts the columns before the first month; with none, nothing names a row's
    // series.
    if (header.idColumns == 0) {
        error = at(headerLine) + ", column 1: " + QuoteText(header.names[0])
            + " is a month: a file wide by time names each row's series in the columns before its months";
        return false;
    }
    // The sort works on a copy, so the header's columns keep their file order. A stable sort
    // leaves equal months next to each other, which is how the loop below finds two columns for
    // one month.
    std::vector<WideHeader::Month> months = header.months;
    // Oldest first whatever the file's order, so that the months go in as a dated file's would.
    std::stable_sort(months.begin(), months.end(), [](const WideHeader::Month& a, const WideHeader::Month& b) {
        return a.year != b.year ? a.year < b.year : a.month < b.month;
    });
    for (std::size_t m = 1; m < months.size(); ++m) {
        if (months[m].year == months[m - 1].year && months[m].month == months[m - 1].month) {
            // minmax makes the message name the lower column first, whatever order the sort left
            // them in.
            const auto [one, other] = std::minmax(months[m - 1].column, months[m].column);
            error = at(headerLine) + ": columns " + std::to_string(one + 1) + " and " + std::to_string(other + 1)
                + " both hold the month " + monthText(months[m].year, months[m].month);
            return false;
        }
    }

    // pandas' line of the index's names under its levels: names in the index's columns, nothing
    // in the months'.
    std::vector<std::string> fields;
    // The last line of the header, for the plan: the second line for a pivot, possibly moved on by
    // a line of index names.
    long long lastHeaderLine = header.pivot ? secondLine : headerLine;
    bool pending = false; // `fields` holds a row read already
    // After the two pivot lines, the next record counts as the index's names only if it has as
    // many fields as the header, every id cell filled and every month cell blank; otherwise it is
    // kept as the first data row.
    if (header.pivot) {
        next = csv.ReadRecord(fields);
        if (next == CsvReader::Next::Failed) {
            error = csv.Error();
            return false;
        }
        const bool names = next == CsvReader::Next::Record && fields.size() == header.names.size()
            && std::none_of(fields.begin(), fields.begin() + static_cast<long>(header.idColumns), isEmpty)
            && std::all_of(fields.begin() + static_cast<long>(header.idColumns), fields.end(), isEmpty);
        if (names) {
            for (std::size_t c = 0; c < header.idColumns; ++c)
                header.names[c] = fields[c];
            lastHeaderLine = csv.Line();
        } else {
            pending = next == CsvReader::Next::Record;
        }
    } else if (!second.empty()) {
        fields = second;
        pending = true;
    }
    // Unnamed id columns are called "column N" so that messages and the plan can name them.
    for (std::size_t c = 0; c < header.idColumns; ++c) {
        if (header.names[c].empty())
            header.names[c] = "column " + std::to_string(c + 1);
    }

    // Notices go out only on the reading pass, so that a scan before it tells nothing twice.
    if (!scan) {
        if (!header.otherPeriods.empty())
            onNotice(OtherPeriodsLeftOut(path, static_cast<long long>(header.otherPeriods.size()), "column",
                header.names[header.otherPeriods.front()]));
        for (const std::size_t c : header.leftOut)
            onNotice(at(headerLine) + ": column " + QuoteText(header.names[c]) + " is not a month: it is left out");
    }
    // The plan is filled only on the reading pass.
    if (ReadingPlan* plan = scan ? nullptr : options.Plan) {
        PlanDelimiter(plan, csv.Delimiter());
        plan->Decide("header",
            header.pivot ? "lines " + std::to_string(headerLine) + "\u2013" + std::to_string(lastHeaderLine)
                    + " (pandas' lines of years and months"
                    + (lastHeaderLine > secondLine ? ", then the index's names)" : ")")
                         : "line " + std::to_string(headerLine));
        std::string ids;
        for (std::size_t c = 0; c < header.idColumns; ++c)
            ids += (ids.empty() ? "" : ", ") + QuoteText(header.names[c]);
        plan->Decide("months",
            std::to_string(months.size()) + " columns, " + monthText(months.front().year, months.front().month) + " to "
                + monthText(months.back().year, months.back().month) + " (headed so)");
        plan->Decide("series", "one a row, named by columns " + ids + " (those before the first month)");
    }

    const auto picked = [&](const std::string& series) {
        return options.Series.empty()
            || std::find(options.Series.begin(), options.Series.end(), series) != options.Series.end();
    };
    std::vector<std::unique_ptr<SeasonGrouper>> series;
    std::map<std::string, long long, std::less<>> lineOf;
    long long rows = 0;
    bool anyValue = false;
    // A row of totals under the series (pandas' margins, "All"; a "Total") is left out; it must be
    // the last row, so that no series hides behind such a name.
    long long totalLine = 0;
    std::string totalText;
    for (;;) {
        if (!pending) {
            stage = ReadFailure::Split;
            next = csv.ReadRecord(fields);
            if (next == CsvReader::Next::End)
                break;
            if (next == CsvReader::Next::Failed) {
                error = csv.Error();
                return false;
            }
        }
        // A pending second record keeps secondLine; a pending pivot row was the last record read,
        // so csv.Line() is its line.
        const long long line = pending && !header.pivot ? secondLine : csv.Line();
        pending = false;
        ++rows;
        stage = ReadFailure::Fields;
        // More fields than the header is refused; fewer are padded with empty strings by the
        // resize below.
        if (fields.size() > header.names.size()) {
            error = at(line) + " has " + std::to_string(fields.size()) + " fields, the header "
                + std::to_string(header.names.size());
            return false;
        }
        fields.resize(header.names.size());
        stage = ReadFailure::Series;
        std::string name;
        // With one id column the name is that trimmed cell; with several, the trimmed parts are
        // joined by AppendNamePart.
        for (std::size_t c = 0; c < header.idColumns; ++c) {
            const std::string_view id = TrimBlanks(fields[c]);
            if (id.empty()) {
                error = at(line) + ", column " + QuoteText(header.names[c])
                    + ": the series' name is missing (a row's columns before the months name it)";
                return false;
            }
            if (header.idColumns == 1)
                name = id;
            else
                AppendNamePart(name, id);
        }
        // Any row after a total row fails, so a series cannot hide behind a total's name.
        if (totalLine != 0) {
            stage = ReadFailure::Series;
            error = at(line) + ": the series " + QuoteText(name) + " follows the row on line "
                + std::to_string(totalLine) + " headed " + QuoteText(totalText)
                + ", which is left out as a total only under the last series";
            return false;
        }
        // A total is recognised only after the first row and only with a single id column. It is
        // recorded without becoming a series, so a following row fails above.
        if (rows > 1 && header.idColumns == 1 && NamesTotal(name)) {
            totalLine = line;
            totalText = name;
            if (!scan)
                onNotice(at(line) + ": the row headed " + QuoteText(name)
                    + " is taken for a total of the series above it and left out");
            continue;
        }
        // Names are recorded before the pick test, so a duplicate is found among series left out
        // too, and CheckWholeFile sees every series.
        const auto [known, added] = lineOf.try_emplace(name, line);
        if (!added) {
            stage = ReadFailure::Duplicate;
            error = path + ": lines " + std::to_string(known->second) + " and " + std::to_string(line)
                + " both hold the series " + QuoteText(name);
            return false;
        }
        if (!picked(name))
            continue;
        // The scan observes the month cells of picked rows only, and makes no groupers.
        if (scan) {
            for (const WideHeader::Month& m : months)
                marks->Observe(fields[m.column], line, MonthsForm);
            continue;
        }
        // Each row is a whole series, so its grouper holds all its years until every row is read
        // and HandOnEverySeries passes them on.
        auto grouper = std::make_unique<SeasonGrouper>(
            static_cast<int>(series.size()), name, options.SeasonStart, onYear, options.MaxGapYears);
        grouper->HoldAll();
        stage = ReadFailure::Cell;
        for (const WideHeader::Month& m : months) {
            const std::string& text = fields[m.column];
            double value = 0;
            const Cell cell = marks->Read(text, line, value, MonthsForm);
            if (cell != Cell::Number && cell != Cell::Missing) {
                error = at(line) + ", column " + QuoteText(header.names[m.column]) + ": "
                    + marks->Problem(text, cell, !lookedAt);
                return false;
            }
            anyValue = anyValue || cell == Cell::Number;
            // Months arrive oldest first and distinct, by the sort and check above; a FarGap
            // result ends the read.
            if (grouper->Add(m.year, m.month, cell == Cell::Number ? std::optional(value) : std::nullopt, line)
                == SeasonGrouper::Added::FarGap) {
                stage = ReadFailure::Date;
                error = at(line) + ", column " + QuoteText(header.names[m.column]) + ": "
                    + grouper->FarGapProblem(m.year, m.month);
                return false;
            }
            NoteCellFlags(*grouper, m.year, m.month, text, cell);
        }
        series.push_back(std::move(grouper));
    }
    if (scan)
        return true;

    stage = ReadFailure::Empty;
    // Checks the file as a whole from the row count, the requested series, the names met and
    // whether any cell held a number.
    if (!CheckWholeFile(
            path, rows, options.Series, [&](const std::string& name) { return lineOf.count(name) != 0; }, anyValue,
            error))
        return false;
    std::vector<SeasonGrouper*> held;
    for (const auto& s : series)
        held.push_back(s.get());
    HandOnEverySeries(held, summary);
    // `marks` was set when the first record was read, so it is present here.
    PlanNumberMarks(options, *marks);
    marks->TellForm(MonthsForm, path, "", onNotice, options.Plan);
    stage = ReadFailure::None;
    return true;
}

bool ReadWideFile(const std::string& path, const InputOptions& options, const SeasonHandler& onYear,
    const NoticeHandler& onNotice, std::vector<SeriesSummary>& summary, std::string& error, ReadFailure* failure)
{
    ReadFailure stage = ReadFailure::None;
    std::optional<NumberMarks> marks;
    bool ok = true;
    // A file that can be read twice is scanned first, so that the number marks are settled from
    // every month cell; the scan's result and error are dropped, and the read overwrites its
    // stage.
    if (CanReadTwice(path)) {
        std::vector<SeriesSummary> unused;
        // A look cut short by a fault leaves it to the read, which stops at that fault.
        std::string scanError;
        readWide(path, options, {}, {}, unused, scanError, stage, true, marks);
    }
    ok = readWide(path, options, onYear, onNotice, summary, error, stage, false, marks);
    if (failure)
        *failure = stage;
    return ok;
}

} // namespace gini

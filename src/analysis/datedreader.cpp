// The dated layout: a header, then one row a month, the date in one column and a series in every
// other column that holds numbers.

#include "csvfields.h"
#include "numbermarks.h"
#include "readers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace gini {
namespace {

    enum class Column { Unknown, Numbers, Text };

    std::string monthText(int year, int month)
    {
        return std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month);
    }

    // The line of each day's row in a month, 0 for none: one row holds a day of every series.
    using DayLines = std::array<long long, 31>;

    std::string columnList(const std::vector<std::string>& names)
    {
        std::string list;
        for (const std::string& name : names)
            list += (list.empty() ? "" : ", ") + QuoteText(name);
        return list;
    }

    // The first text of a row, as a footnote is quoted.
    std::string_view footnoteText(const std::vector<std::string>& fields)
    {
        for (const std::string& field : fields) {
            if (!field.empty())
                return field;
        }
        return {};
    }

    // A row below the data that holds a note instead of a date ("Source: ...", "* provisional",
    // "1) revised"): its date cell is no date and its first text does not begin with a year, so a
    // mistyped date (2019-13) or another period (2019Q1) is still an error.
    bool isFootnote(const std::vector<std::string>& fields, std::string_view dateCell, std::string_view format)
    {
        int year = 0;
        int month = 0;
        const std::string_view text = footnoteText(fields);
        if (text.empty() || ReadMonthDate(dateCell, year, month, format))
            return false;
        const bool yearFirst = text.size() >= 4
            && std::all_of(text.begin(), text.begin() + 4, [](char c) { return c >= '0' && c <= '9'; });
        return !yearFirst && std::any_of(text.begin(), text.end(), [](char c) {
            return !(c >= '0' && c <= '9') && c != '-' && c != '/' && c != '.' && c != ':' && c != ' ';
        });
    }

    std::string lowered(std::string_view text)
    {
        std::string out(text);
        std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
        return out;
    }

    // 1 for a column named as a year, 2 as a month, 0 for any other.
    int dateHelperName(std::string_view name)
    {
        const std::string n = lowered(name);
        for (const char* y : { "year", "yr", "jahr", "annee",
                 "ann\xc3\xa9"
                 "e",
                 "a\xc3\xb1"
                 "o",
                 "anno", "jaar", "ar" })
            if (n == y)
                return 1;
        for (const char* m : { "month", "mon", "monat", "mois", "mes", "mese", "maand", "maned", "m\xc3\xa5ned" })
            if (n == m)
                return 2;
        return 0;
    }

    // Whether the cell holds the row's year (`part` 1) or month (2) as a whole number.
    bool holdsDatePart(std::string_view text, int part, int year, int month)
    {
        const std::string expected = std::to_string(part == 1 ? year : month);
        return text == expected || (part == 2 && month < 10 && text == "0" + expected);
    }

} // namespace

// What the look at a file given by name finds for the read after it: the marks of its numbers,
// and which columns cannot be series though they hold numbers (a code the same on every row; the
// row's year or month beside its date).
struct DatedLook {
    std::optional<NumberMarks> marks;
    std::vector<std::string> first; // each column's cell on the first row
    std::vector<bool> constant; // the same cell on every row
    std::vector<bool> datePart; // the row's year or month on every row, as its name says
    long long rows = 0;
    bool dateColumnFound = false; // the date column is the one of month dates, not the first
};

// One pass over the file. With `scan`, only the dates are read, into `scan`, to learn whether
// the rows are in date order, and the cells are looked at for the marks of their numbers and
// the columns that are no series, into `look`; otherwise the series are read, held whole when
// `holdAll`, with what `look` found. `stage` says what was being read when it fails.
static bool readDated(const std::string& file, const InputOptions& options, const SeasonHandler& onYear,
    const NoticeHandler& onNotice, std::vector<SeriesSummary>& summary, std::string& error, ReadFailure& stage,
    RowOrder* scan, bool holdAll, DatedLook& look)
{
    std::optional<NumberMarks>& marks = look.marks;
    stage = ReadFailure::Split;
    CsvReader csv;
    if (!OpenDelimitedFile(file, options, csv, summary, error))
        return false;
    const std::string path = csv.Name(); // as messages name it
    const auto at = [&](long long line) { return path + ": line " + std::to_string(line); };

    // The header: names of the columns, the date column among them.
    std::vector<std::string> fields;
    long long headerLine = 0;
    bool unnamedFirst = false; // it may hold row numbers
    if (!ReadHeaderNames(csv, "dated", fields, headerLine, error, stage, &unnamedFirst, options.Plan))
        return false;
    std::vector<std::string> names = fields;
    std::size_t dateColumn = 0;
    if (!options.DateColumn.empty()) {
        const auto found = std::find(names.begin(), names.end(), options.DateColumn);
        if (found == names.end()) {
            error = at(headerLine) + ": the header has no column named " + QuoteText(options.DateColumn)
                + " for the dates; its columns are " + columnList(names);
            return false;
        }
        dateColumn = static_cast<std::size_t>(found - names.begin());
    }
    int year = 0;
    int month = 0;
    if (ReadMonthDate(fields[dateColumn], year, month, options.DateFormat)) {
        error = at(headerLine) + " holds the date " + QuoteText(fields[dateColumn])
            + " where the header should name the columns: a dated file begins with a header row";
        return false;
    }
    if (names.size() < 2) {
        error = at(headerLine)
            + ": the header names one column only: a dated file has a date column and a column "
              "for each series (is the delimiter a comma, a semicolon or a tab?)";
        return false;
    }

    // The series: every other column, or those picked; a column turns out to hold numbers or
    // text with its first cell that is not a missing-cell marker.
    std::vector<bool> picked(names.size(), options.Series.empty());
    const bool chosen = !options.Series.empty();
    std::vector<Column> kind(names.size(), Column::Unknown);
    std::vector<std::unique_ptr<SeasonGrouper>> series(names.size());
    bool setUp = false;
    std::size_t rowNumbers = names.size(); // pandas' or R's row numbers, when the file has them
    static const std::string empty;
    const bool lookedAt = !scan && CanReadTwice(file); // the whole file was looked at first
    // Columns of numbers that are no series: an id by its name, the row's year or month beside its
    // date, a code (digits with a lead 0, as no quantity is written) the same on every row. Seen in
    // a file given by name from every row; in a pipe, by the name and the first row. A quantity the
    // same on every row is a series (of Gini 0): leaving it out would change a decomposed total.
    const auto leaveOutNonSeries = [&]() {
        int y = 0;
        int m = 0;
        const bool dated = dateColumn < fields.size() && ReadMonthDate(fields[dateColumn], y, m, options.DateFormat);
        const auto code = [&](std::size_t c) {
            // A pipe is not looked at: it has no first cells to index.
            if (!lookedAt || look.rows < 2 || !look.constant[c])
                return false;
            const std::string& first = look.first[c];
            return first.size() >= 2 && first[0] == '0'
                && std::all_of(first.begin(), first.end(), [](char d) { return d >= '0' && d <= '9'; });
        };
        for (std::size_t c = 0; c < names.size(); ++c) {
            if (!picked[c])
                continue;
            const std::string& cell = c < fields.size() ? fields[c] : empty;
            const int part = dateHelperName(names[c]);
            std::string why;
            if (IsIdColumnName(names[c]))
                why = "is named as an id";
            else if (part != 0 && dated && holdsDatePart(cell, part, y, m) && (!lookedAt || look.datePart[c]))
                why = std::string("holds the ") + (part == 1 ? "year" : "month") + " of each row's date";
            else if (code(c))
                why = "holds the code " + QuoteText(look.first[c]) + " on every row";
            if (why.empty())
                continue;
            picked[c] = false;
            onNotice(path + ": column " + QuoteText(names[c]) + " " + why
                + ": it is not a series and is left out; --series " + QuoteText(names[c]) + " reads it as one");
        }
    };
    const auto setUpSeries = [&]() {
        setUp = true;
        for (const std::string& name : options.Series) {
            const auto found = std::find(names.begin(), names.end(), name);
            if (found == names.end() || static_cast<std::size_t>(found - names.begin()) == dateColumn) {
                error = at(headerLine) + ": the header has no series named " + QuoteText(name) + "; its columns are "
                    + columnList(names);
                return false;
            }
            picked[static_cast<std::size_t>(found - names.begin())] = true;
        }
        picked[dateColumn] = false;
        if (rowNumbers < names.size())
            picked[rowNumbers] = false;
        if (!chosen && !scan)
            leaveOutNonSeries();
        int seriesNo = 0;
        for (std::size_t c = 0; c < names.size(); ++c) {
            if (picked[c])
                series[c] = std::make_unique<SeasonGrouper>(
                    seriesNo++, names[c], options.SeasonStart, onYear, options.MaxGapYears);
            if (picked[c] && holdAll)
                series[c]->HoldAll();
        }
        if (ReadingPlan* plan = scan ? nullptr : options.Plan) {
            const char* why = look.dateColumnFound ? " (the one column whose cells are all month dates)"
                : !options.DateColumn.empty()      ? " (--date-column)"
                : rowNumbers < names.size()        ? " (the one beside the row numbers)"
                                                   : " (the first column)";
            plan->Decide("dates",
                "column " + QuoteText(names[dateColumn]) + why + ", the first " + QuoteText(fields[dateColumn])
                    + (options.DateFormat.empty()
                            ? std::string()
                            : " in the form " + QuoteText(options.DateFormat) + " (--date-format)"));
            plan->State("date-column", names[dateColumn]);
            if (!options.DateFormat.empty())
                plan->State("date-format", options.DateFormat);
            PlanAggregate(options);
            PlanNumberMarks(options, *marks);
        }
        return true;
    };
    if (!marks)
        marks.emplace(options.Decimal, options.Thousands, options.DecimalComma, csv.Delimiter());
    if (scan) {
        look.first.assign(names.size(), std::string());
        look.constant.assign(names.size(), true);
        look.datePart.assign(names.size(), true);
        for (std::size_t c = 0; c < names.size(); ++c)
            look.datePart[c] = dateHelperName(names[c]) != 0;
        look.rows = 0;
    }
    std::vector<SeasonGrouper*> held;

    // With --aggregate, the days of every month of every series until the end of the file.
    const bool aggregate = options.Aggregate != Aggregation::None;
    std::vector<std::map<long long, MonthDays>> days(aggregate ? names.size() : 0);
    std::map<long long, DayLines> dayLines;
    // The month of the row before, its lines and each column's days of it: rows in date order
    // find their month without a search.
    long long dayMonth = -1;
    DayLines* linesOf = nullptr;
    std::vector<MonthDays*> monthOf(days.size());
    bool anyDayValue = false;
    std::string previousDate; // the date of the row before, for the message about daily rows
    long long previousLine = 0;

    long long rows = 0;
    long long otherPeriods = 0; // rows of a year or a quarter among the months, left out
    std::string otherPeriod; // the first of them
    long long otherLine = 0;
    bool anyMonth = false;
    long long rowNumberFirst = 0;
    long long footnoteLine = 0; // the first row below the data
    bool underHeader = true; // the record read is the first below the header
    for (;;) {
        stage = ReadFailure::Split;
        const CsvReader::Next next = csv.ReadRecord(fields);
        if (next == CsvReader::Next::End)
            break;
        if (next == CsvReader::Next::Failed) {
            error = csv.Error();
            return false;
        }
        const long long line = csv.Line();
        if (std::exchange(underHeader, false) && fields.size() == names.size() && IsColumnFormatRow(fields)) {
            if (options.Plan && !scan)
                options.Plan->Decide("column formats",
                    "line " + std::to_string(line) + " (" + QuoteText(fields[0])
                        + ", ...) describes the columns, as an RDB file's does, and is passed over");
            continue;
        }
        // Before the first row the date column may still move past a column of row numbers.
        const std::string& cellBelow = dateColumn < fields.size() ? fields[dateColumn] : empty;
        if (footnoteLine != 0 || (rows > 0 && isFootnote(fields, cellBelow, options.DateFormat))) {
            if (footnoteLine == 0) {
                footnoteLine = line;
                onNotice(at(line) + ": " + QuoteText(footnoteText(fields))
                    + " is not a date: the data end on the line before, and this row and those after it are "
                      "taken as footnotes");
            } else if (ReadMonthDate(cellBelow, year, month, options.DateFormat)) {
                error = at(line) + ", column " + QuoteText(names[dateColumn]) + ": the date " + QuoteText(cellBelow)
                    + " stands below the footnote on line " + std::to_string(footnoteLine)
                    + ": footnotes end the data, so a row of data after them is taken for an error";
                return false;
            }
            continue;
        }
        if (!setUp) {
            // Row numbers as pandas' to_csv and R's write.csv write them: an unnamed first column
            // counting from 0 or 1, beside the dates (or before a date column named elsewhere).
            // Such a column cannot be the dates, so it is passed over even when the date beside it
            // is bad: the error then names that date.
            if (unnamedFirst && (options.DateColumn.empty() || dateColumn != 0) && names.size() >= 3
                && fields.size() >= 2 && (fields[0] == "0" || fields[0] == "1")
                && !ReadMonthDate(fields[0], year, month, options.DateFormat)) {
                rowNumbers = 0;
                rowNumberFirst = fields[0] == "0" ? 0 : 1;
                if (options.DateColumn.empty())
                    dateColumn = 1;
                onNotice(
                    path + ": the unnamed first column holds row numbers (" + fields[0] + ", ...): it is left out");
            }
            if (!setUpSeries())
                return false;
        }
        if (rowNumbers < names.size()) {
            const std::string expected = std::to_string(rowNumberFirst + rows);
            if (fields[rowNumbers] != expected) {
                error = at(line) + ", column 1: " + QuoteText(fields[rowNumbers])
                    + " breaks the row numbers of the unnamed first column (" + expected
                    + " was next); name the column in the header to read it as a series";
                return false;
            }
        }
        ++rows;
        stage = ReadFailure::Fields;
        if (fields.size() > names.size()) {
            error = at(line) + " has " + std::to_string(fields.size()) + " fields, the header "
                + std::to_string(names.size());
            if (csv.Delimiter() == ',')
                error += " (a decimal comma in a comma-separated file? quote such numbers, or separate the fields "
                         "by semicolons)";
            return false;
        }
        stage = ReadFailure::Date;
        const std::string& dateCell = dateColumn < fields.size() ? fields[dateColumn] : empty;
        if (!ReadMonthDate(dateCell, year, month, options.DateFormat)) {
            // A statistics office's series holds its years and quarters in the same column as its
            // months (2019, 2019 Q1, 2019 JAN): those rows are left out and counted.
            if (options.DateFormat.empty() && IsOtherPeriod(dateCell)) {
                if (otherPeriods++ == 0) {
                    otherPeriod = dateCell;
                    otherLine = line;
                }
                continue;
            }
            error = at(line) + ", column " + QuoteText(names[dateColumn]) + ": "
                + DateProblem(dateCell, options.DateFormat);
            return false;
        }
        anyMonth = true;
        const int day = DayOf(dateCell);
        if (aggregate && day == 0) {
            error = at(line) + ", column " + QuoteText(names[dateColumn]) + ": " + QuoteText(dateCell)
                + " has no day: --aggregate builds months from daily or weekly rows (YYYY-MM-DD or an ISO "
                  "date-time)";
            return false;
        }
        if (scan) {
            scan->Add(year, month);
            for (std::size_t c = 0; c < names.size(); ++c) {
                const std::string& cell = c < fields.size() ? fields[c] : empty;
                if (look.rows == 0)
                    look.first[c] = cell;
                else if (look.constant[c] && cell != look.first[c])
                    look.constant[c] = false;
                // Only a column named as a year or a month is compared with the date.
                if (look.datePart[c] && !holdsDatePart(cell, dateHelperName(names[c]), year, month))
                    look.datePart[c] = false;
            }
            ++look.rows;
            // The marks of the numbers, from the cells the read below takes for values: a column
            // of text it leaves out shows none.
            for (std::size_t c = 0; c < names.size(); ++c) {
                if (!series[c] || kind[c] == Column::Text || c >= fields.size())
                    continue;
                const Cell cell = marks->Observe(fields[c], line, c);
                if (cell == Cell::Text && kind[c] == Column::Unknown && !chosen)
                    kind[c] = Column::Text;
                else if (cell == Cell::Number)
                    kind[c] = Column::Numbers;
            }
            continue;
        }
        stage = ReadFailure::Cell;
        bool dayTaken = false; // the row's day checked against the rows before and taken
        for (std::size_t c = 0; c < names.size(); ++c) {
            if (!series[c])
                continue;
            const std::string& text = c < fields.size() ? fields[c] : empty;
            double value = 0;
            const Cell cell = marks->Read(text, line, value, c);
            if (cell == Cell::Text && kind[c] == Column::Unknown && !chosen) {
                kind[c] = Column::Text;
                series[c].reset();
                onNotice(path + ": column " + QuoteText(names[c]) + " holds text (" + QuoteText(text) + " on line "
                    + std::to_string(line) + "): it is not a series and is left out");
                continue;
            }
            if (cell != Cell::Number && cell != Cell::Missing) {
                error = at(line) + ", column " + QuoteText(names[c]) + ": " + marks->Problem(text, cell, !lookedAt);
                return false;
            }
            if (cell == Cell::Number)
                kind[c] = Column::Numbers;
            if (aggregate) {
                const long long index = static_cast<long long>(year) * MonthsPerYear + month - 1;
                if (index != dayMonth) {
                    dayMonth = index;
                    linesOf = &dayLines[index];
                    std::fill(monthOf.begin(), monthOf.end(), nullptr);
                }
                if (!dayTaken) {
                    dayTaken = true;
                    long long& first = (*linesOf)[static_cast<std::size_t>(day - 1)];
                    if (first != 0) {
                        stage = ReadFailure::Duplicate;
                        error = path + ": lines " + std::to_string(first) + " and " + std::to_string(line)
                            + " both hold " + monthText(year, month) + (day < 10 ? "-0" : "-") + std::to_string(day);
                        return false;
                    }
                    first = line;
                }
                if (!monthOf[c])
                    monthOf[c] = &days[c][index];
                MonthDays& month_ = *monthOf[c];
                if (cell == Cell::Number) {
                    month_.value[static_cast<std::size_t>(day - 1)] = value;
                    month_.has |= std::uint32_t { 1 } << (day - 1);
                    anyDayValue = true;
                }
                NoteCellFlags(*series[c], year, month, text, cell);
                continue;
            }
            const auto added
                = series[c]->Add(year, month, cell == Cell::Number ? std::optional(value) : std::nullopt, line);
            if (added == SeasonGrouper::Added::Ok)
                NoteCellFlags(*series[c], year, month, text, cell);
            if (added == SeasonGrouper::Added::Duplicate) {
                stage = ReadFailure::Duplicate;
                error = path + ": lines " + std::to_string(series[c]->FirstLine()) + " and " + std::to_string(line)
                    + " both hold " + monthText(year, month);
                // Two rows of one month on different days: daily or weekly data, not a mistake.
                const bool sameDate = series[c]->FirstLine() == previousLine && previousDate == dateCell;
                if (day != 0 && !sameDate) {
                    stage = ReadFailure::Daily;
                    error += " (" + QuoteText(dateCell)
                        + "): the rows look daily or weekly; --aggregate sum or --aggregate mean builds each month "
                          "from its days";
                }
                return false;
            }
            if (added == SeasonGrouper::Added::FarGap) {
                stage = ReadFailure::Date;
                error = at(line) + ": " + series[c]->FarGapProblem(year, month);
                return false;
            }
            if (added == SeasonGrouper::Added::Late) {
                // The row furthest on is named too: one wild date there (4006 among 2003) makes
                // good rows look late.
                const SeasonGrouper& s = *series[c];
                const bool elsewhere = s.FurthestLine() != line;
                stage = ReadFailure::Late;
                error = at(line) + ": " + monthText(year, month) + " comes after its year was reported"
                    + (elsewhere ? " (line " + std::to_string(s.FurthestLine()) + " has reached "
                                + monthText(s.FurthestYear(), s.FurthestMonth()) + ")"
                                 : std::string())
                    + ": rows may stray from date order by about a year, no more; "
                    + (elsewhere ? "check the date on line " + std::to_string(s.FurthestLine()) + ", or " : "")
                    + "sort the file by date (a file given by its name, not a pipe, may hold its rows in any "
                      "order)";
                return false;
            }
        }
        previousDate = dateCell;
        previousLine = line;
        // The series of a year go out together, after the whole row is in.
        held.clear();
        for (const auto& s : series) {
            if (s)
                held.push_back(s.get());
        }
        HandOnTogether(held, false);
    }
    if (otherPeriods > 0 && !anyMonth) {
        stage = ReadFailure::Date;
        error = at(otherLine) + ", column " + QuoteText(names[dateColumn]) + ": " + DateProblem(otherPeriod, {});
        return false;
    }
    if (scan)
        return true;
    if (otherPeriods > 0)
        onNotice(OtherPeriodsLeftOut(path, otherPeriods, "row", otherPeriod));

    if (!setUp && !setUpSeries())
        return false;
    held.clear();
    for (const auto& s : series) {
        if (s)
            held.push_back(s.get());
    }
    if (aggregate) {
        // Each month from its days, oldest first, then every year goes out at the end.
        for (std::size_t c = 0; c < names.size(); ++c) {
            if (!series[c])
                continue;
            for (const auto& [index, month] : days[c]) {
                const DayLines& lines = dayLines.at(index);
                const long long first = *std::find_if(lines.begin(), lines.end(), [](long long l) { return l != 0; });
                if (AddMonthOfDays(*series[c], index, month, first, options) == SeasonGrouper::Added::FarGap) {
                    stage = ReadFailure::Date;
                    error = at(first) + ": "
                        + series[c]->FarGapProblem(
                            static_cast<int>(index / MonthsPerYear), static_cast<int>(index % MonthsPerYear) + 1);
                    return false;
                }
            }
        }
    }
    stage = ReadFailure::Empty;
    if (rows != 0 && !held.empty()
        && (aggregate ? !anyDayValue
                      : std::none_of(held.begin(), held.end(), [](const SeasonGrouper* s) { return s->AnyValue(); }))) {
        error = path + ": the file holds no values";
        return false;
    }
    HandOnTogether(held, true);
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (!series[c])
            continue;
        if (kind[c] == Column::Unknown)
            onNotice(path + ": column " + QuoteText(names[c]) + " holds no value");
        marks->TellForm(c, path, names[c], onNotice, options.Plan);
        summary.push_back({ names[c], series[c]->Analysed(), series[c]->Skipped() });
    }
    if (summary.empty()) {
        error = path + ": no column beside the dates holds numbers";
        return false;
    }
    if (options.Plan) {
        std::string list;
        for (const SeriesSummary& s : summary)
            list += (list.empty() ? "" : ", ") + QuoteText(s.Name);
        options.Plan->Decide("series", "columns " + list);
        PlanNumberMarks(options, *marks);
    }
    if (rows == 0) {
        error = path + ": the file holds a header and no rows";
        return false;
    }
    stage = ReadFailure::None;
    return true;
}

// The dates' column when no --date-column names it, in a file given by name: the first (the
// second beside an unnamed first column, which may hold row numbers), unless none of its cells is
// a month date and exactly one other column's cells all are (a weather station's id and name
// before its DATE; pandas' row numbers and a column of values before the dates). A cell that is a number too (201901)
// is no month date here. Several such columns are refused: which of them dates the rows the file does not say. A file
// the look cannot read is left to the read, which names the fault.
static bool findDateColumn(const std::string& file, const InputOptions& options, const NoticeHandler& onNotice,
    std::string& column, std::string& error)
{
    CsvReader csv;
    std::vector<SeriesSummary> unused;
    std::string ignored;
    InputOptions quiet = options;
    quiet.Plan = nullptr;
    if (!OpenDelimitedFile(file, quiet, csv, unused, ignored))
        return true;
    std::vector<std::string> names;
    long long headerLine = 0;
    bool unnamedFirst = false;
    ReadFailure stage = ReadFailure::None;
    if (!ReadHeaderNames(csv, "dated", names, headerLine, ignored, stage, &unnamedFirst) || names.size() < 2)
        return true;
    const bool decimalComma = csv.Delimiter() == ';' || options.DecimalComma;
    const auto monthDate = [&](const std::string& cell) {
        int year = 0;
        int month = 0;
        double value = 0;
        return ReadMonthDate(cell, year, month, options.DateFormat)
            && ReadCell(cell, decimalComma, value) != Cell::Number;
    };
    std::vector<bool> dates(names.size(), true);
    bool firstDated = false; // a date in the first column: a bad one there is an error, not a sign
    std::vector<std::string> fields;
    std::size_t rows = 0;
    bool underHeader = true;
    while (rows < 500 && csv.ReadRecord(fields) == CsvReader::Next::Record) {
        if (std::exchange(underHeader, false) && IsColumnFormatRow(fields))
            continue;
        std::vector<bool> here(names.size());
        for (std::size_t c = 0; c < names.size(); ++c)
            here[c] = c < fields.size() && monthDate(fields[c]);
        // A note below the data holds no date: the rows above it settle the column.
        if (std::none_of(here.begin(), here.end(), [](bool d) { return d; }))
            break;
        for (std::size_t c = 0; c < names.size(); ++c)
            dates[c] = dates[c] && here[c];
        // Beside an unnamed first column (pandas' or R's row numbers) the second stands first.
        firstDated = firstDated || here[0] || (unnamedFirst && here.size() > 1 && here[1]);
        ++rows;
    }
    if (rows == 0 || firstDated)
        return true;
    std::vector<std::string> found;
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (dates[c])
            found.push_back(names[c]);
    }
    if (found.size() == 1) {
        column = found[0];
        onNotice(csv.Name() + ": the dates are read from column " + QuoteText(column)
            + ", the one column whose cells are all month dates; --date-column " + QuoteText(column) + " says so");
    } else if (found.size() > 1) {
        std::string choices;
        for (std::size_t i = 0; i < found.size(); ++i)
            choices += std::string(i == 0              ? ""
                               : i + 1 == found.size() ? " or "
                                                       : ", ")
                + "--date-column " + QuoteText(found[i]);
        error = csv.Name() + ": line " + std::to_string(headerLine) + ": the columns " + columnList(found)
            + " all hold month dates on every row and the first column none: " + choices
            + " names the one that dates the rows";
        return false;
    }
    return true;
}

bool ReadDatedFile(const std::string& path, const InputOptions& given, const SeasonHandler& onYear,
    const NoticeHandler& onNotice, std::vector<SeriesSummary>& summary, std::string& error, ReadFailure* failure)
{
    ReadFailure stage = ReadFailure::None;
    bool holdAll = false;
    DatedLook look;
    InputOptions settled = given;
    if (given.DateColumn.empty() && CanReadTwice(path)) {
        if (!findDateColumn(path, given, onNotice, settled.DateColumn, error)) {
            if (failure)
                *failure = ReadFailure::Header;
            return false;
        }
        look.dateColumnFound = !settled.DateColumn.empty();
    }
    const InputOptions& options = settled;
    if (CanReadTwice(path)) {
        RowOrder order(options.SeasonStart);
        std::vector<SeriesSummary> unused;
        std::string scanError;
        // A look cut short by a fault has not seen the rows after it, which may still belong to
        // any year: the read holds every year then, and stops at that fault or one before it.
        // Daily rows are held as months until the end anyway.
        const bool looked = readDated(
            path, options, {}, [](const std::string&) {}, unused, scanError, stage, &order, false, look);
        holdAll = options.Aggregate == Aggregation::None && (!looked || !order.InOrder());
    }
    const bool ok = readDated(path, options, onYear, onNotice, summary, error, stage, nullptr, holdAll, look);
    if (failure)
        *failure = stage;
    return ok;
}

} // namespace gini

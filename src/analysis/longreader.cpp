// The long ("tidy") layout: one row per series and month, as databases and data-frame libraries
// write it: one or more id columns that name the series, a date column and a value column, in
// any column order.

#include "csvfields.h"
#include "seriesreader.h"

#include <algorithm>
#include <map>
#include <memory>

namespace gini {
namespace {

    std::string monthText(int year, int month)
    {
        return std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month);
    }

    std::string columnList(const std::vector<std::string>& names)
    {
        std::string list;
        for (const std::string& name : names)
            list += (list.empty() ? "" : ", ") + QuoteText(name);
        return list;
    }

    // The long file's columns: the dates, the values, and the ids that name a series.
    struct LongColumns {
        std::size_t date = 0;
        std::size_t value = 0;
        std::vector<std::size_t> ids;
    };

} // namespace

// Columns named by the options are taken as named. The others are settled by the first row only
// where that is certain: the one column holding a month date that is not also a number (201901)
// is the date column, the one other column holding a number the value column, and every remaining
// column an id.
static bool longColumns(const std::string& path, long long headerLine, const std::vector<std::string>& names,
    const std::vector<std::string>& first, long long firstLine, const InputOptions& options, LongColumns& columns,
    std::string& error, const NumberFormat& format)
{
    const auto at = path + ": line " + std::to_string(headerLine);
    const auto named = [&](const std::string& name, const char* option, std::size_t& column) {
        const auto found = std::find(names.begin(), names.end(), name);
        if (found == names.end()) {
            error = at + ": the header has no column named " + QuoteText(name) + " (" + option + "); its columns are "
                + columnList(names);
            return false;
        }
        column = static_cast<std::size_t>(found - names.begin());
        return true;
    };
    const auto cell = [&](std::size_t c) -> std::string { return c < first.size() ? first[c] : std::string(); };
    std::vector<bool> taken(names.size());

    if (!options.DateColumn.empty()) {
        if (!named(options.DateColumn, "--date-column", columns.date))
            return false;
    } else {
        std::vector<std::size_t> dates;
        for (std::size_t c = 0; c < names.size(); ++c) {
            // A number such as 201901 reads as a month too (YYYYMM): only a date that is not also a
            // number tells the date column for sure.
            int year = 0;
            int month = 0;
            double number = 0;
            if (ReadMonthDate(cell(c), year, month, options.DateFormat)
                && ReadCell(cell(c), false, number) != Cell::Number)
                dates.push_back(c);
        }
        if (dates.size() != 1) {
            error = path + ": line " + std::to_string(firstLine) + ": "
                + (dates.empty() ? std::string("no column holds a month date")
                                 : "several columns hold month dates (" + std::to_string(dates.size()) + ")")
                + "; --date-column NAME says which column holds the dates";
            return false;
        }
        columns.date = dates.front();
    }
    taken[columns.date] = true;

    if (!options.ValueColumn.empty()) {
        if (!named(options.ValueColumn, "--value-column", columns.value))
            return false;
        if (columns.value == columns.date) {
            error = at + ": " + QuoteText(options.ValueColumn) + " is the date column, not the values";
            return false;
        }
    } else {
        std::vector<std::size_t> numbers;
        for (std::size_t c = 0; c < names.size(); ++c) {
            double value = 0;
            if (!taken[c] && ReadCell(cell(c), format, value) == Cell::Number)
                numbers.push_back(c);
        }
        if (numbers.size() != 1) {
            error = path + ": line " + std::to_string(firstLine) + ": "
                + (numbers.empty()
                        ? std::string("no column beside the dates holds a number")
                        : "several columns beside the dates hold numbers (" + std::to_string(numbers.size()) + ")")
                + "; --value-column NAME says which column holds the values";
            return false;
        }
        columns.value = numbers.front();
    }
    taken[columns.value] = true;

    if (!options.IdColumns.empty()) {
        for (const std::string& name : options.IdColumns) {
            std::size_t c = 0;
            if (!named(name, "--id-columns", c))
                return false;
            if (taken[c]) {
                error = at + ": " + QuoteText(name) + " is the date or the value column, not an id";
                return false;
            }
            columns.ids.push_back(c);
        }
    } else {
        for (std::size_t c = 0; c < names.size(); ++c) {
            if (!taken[c])
                columns.ids.push_back(c);
        }
    }
    return true;
}

// One pass, as the other readers make: with `scan` only the dates, to learn whether each series'
// rows are in date order (false in `*scan` when not).
static bool readLong(const std::string& file, const InputOptions& given, const SeasonHandler& onYear,
    std::vector<SeriesSummary>& summary, std::string& error, ReadFailure& stage, bool* scan, bool holdAll,
    const LongLayout* layout)
{
    InputOptions settled;
    const InputOptions& options = layout ? settled : given;
    if (layout)
        settled = given;
    stage = ReadFailure::Split;
    CsvReader csv;
    if (!OpenDelimitedFile(file, options, csv, summary, error))
        return false;
    const std::string path = csv.Name(); // as messages name it
    const auto at = [&](long long line) { return path + ": line " + std::to_string(line); };
    std::vector<std::string> names;
    long long headerLine = 0;
    if (!ReadHeaderNames(csv, layout ? layout->name : "long", names, headerLine, error, stage))
        return false;
    std::string problem;
    if (layout && !layout->header(names, settled, problem)) {
        error = at(headerLine) + ": " + problem;
        return false;
    }
    const NumberFormat numbers
        = SettleNumberFormat(options.Decimal, options.Thousands, options.DecimalComma, csv.Delimiter());

    struct Series {
        std::unique_ptr<SeasonGrouper> grouper;
        std::optional<RowOrder> order; // while scanning
    };
    std::vector<Series> series;
    std::map<std::string, std::size_t, std::less<>> byName;
    const auto picked = [&](const std::string& name) {
        return options.Series.empty()
            || std::find(options.Series.begin(), options.Series.end(), name) != options.Series.end();
    };

    LongColumns columns;
    std::vector<std::string> fields;
    std::string name;
    long long rows = 0;
    bool anyValue = false;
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
        stage = ReadFailure::Fields;
        if (fields.size() > names.size()) {
            error = at(line) + " has " + std::to_string(fields.size()) + " fields, the header "
                + std::to_string(names.size());
            return false;
        }
        fields.resize(names.size());
        stage = ReadFailure::Header;
        if (rows++ == 0 && !longColumns(path, headerLine, names, fields, line, options, columns, error, numbers))
            return false;

        std::string flags;
        if (layout && !layout->row(fields, line, flags, problem, stage)) {
            error = at(line) + problem;
            return false;
        }

        stage = ReadFailure::Date;
        int year = 0;
        int month = 0;
        const std::string& dateCell = fields[columns.date];
        if (!ReadMonthDate(dateCell, year, month, options.DateFormat)) {
            error = at(line) + ", column " + QuoteText(names[columns.date]) + ": "
                + DateProblem(dateCell, options.DateFormat);
            return false;
        }
        stage = ReadFailure::Series;
        name.clear();
        for (const std::size_t c : columns.ids) {
            if (fields[c].empty()) {
                error = at(line) + ", column " + QuoteText(names[c]) + ": the series' name is missing";
                return false;
            }
            name += (name.empty() ? "" : " / ") + fields[c];
        }
        if (columns.ids.empty())
            name = names[columns.value];
        if (!picked(name))
            continue;
        const auto [known, added] = byName.try_emplace(name, series.size());
        if (added) {
            series.push_back(
                { std::make_unique<SeasonGrouper>(static_cast<int>(series.size()), name, options.SeasonStart, onYear),
                    std::nullopt });
            if (holdAll)
                series.back().grouper->HoldAll();
        }
        Series& target = series[known->second];
        if (scan) {
            if (!target.order)
                target.order.emplace(options.SeasonStart);
            target.order->Add(year, month);
            *scan = *scan && target.order->InOrder();
            continue;
        }

        stage = ReadFailure::Cell;
        const std::string& text = fields[columns.value];
        double value = 0;
        const Cell cell = ReadCell(text, numbers, value);
        if (cell != Cell::Number && cell != Cell::Missing) {
            error = at(line) + ", column " + QuoteText(names[columns.value]) + ": " + CellProblem(text, cell, numbers);
            return false;
        }
        anyValue = anyValue || cell == Cell::Number;
        SeasonGrouper& s = *target.grouper;
        const auto result = s.Add(year, month, cell == Cell::Number ? std::optional(value) : std::nullopt, line);
        if (result == SeasonGrouper::Added::Duplicate) {
            stage = ReadFailure::Duplicate;
            error = path + ": lines " + std::to_string(s.FirstLine()) + " and " + std::to_string(line) + " both hold "
                + monthText(year, month) + " of the series " + QuoteText(name);
            return false;
        }
        if (result == SeasonGrouper::Added::Late) {
            stage = ReadFailure::Late;
            error = at(line) + ": " + monthText(year, month) + " of the series " + QuoteText(name)
                + " comes after its year was reported (line " + std::to_string(s.FurthestLine()) + " has reached "
                + monthText(s.FurthestYear(), s.FurthestMonth())
                + "): rows may stray from date order by about a year, no more; sort the file by series and date (a "
                  "file given by its name, not a pipe, may hold its rows in any order)";
            return false;
        }
        if (!flags.empty())
            s.FlagMonth(year, month, flags, cell == Cell::Number);
        s.HandOnSettled();
    }
    if (scan)
        return true;

    std::vector<SeasonGrouper*> held;
    for (Series& s : series)
        held.push_back(s.grouper.get());
    stage = ReadFailure::Empty;
    if (rows == 0) {
        error = path + ": the file holds a header and no rows";
        return false;
    }
    for (const std::string& wanted : options.Series) {
        if (!byName.count(wanted)) {
            error = path + ": no series is named " + QuoteText(wanted);
            return false;
        }
    }
    if (!anyValue) {
        error = path + ": the file holds no values";
        return false;
    }
    HandOnTogether(held, true);
    for (Series& s : series)
        summary.push_back({ s.grouper->Name(), s.grouper->Analysed(), s.grouper->Skipped() });
    stage = ReadFailure::None;
    return true;
}

bool ReadLongFile(const std::string& path, const InputOptions& options, const SeasonHandler& onYear,
    std::vector<SeriesSummary>& summary, std::string& error, ReadFailure* failure, const LongLayout* layout)
{
    ReadFailure stage = ReadFailure::None;
    bool inOrder = true;
    if (CanReadTwice(path)) {
        std::vector<SeriesSummary> unused;
        std::string scanError;
        readLong(path, options, {}, unused, scanError, stage, &inOrder, false, layout);
    }
    const bool ok = readLong(path, options, onYear, summary, error, stage, nullptr, !inOrder, layout);
    if (failure)
        *failure = stage;
    return ok;
}

} // namespace gini

// The year-by-month table: a header with a year column and twelve month columns in any order,
// one row a year. Several series stand as several tables one after another, each under its own
// header, or share one table with a `series` column.

#include "csvfields.h"
#include "numbermarks.h"
#include "readers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>

namespace gini {
namespace {

    bool equalsNoCase(std::string_view a, std::string_view b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    }

    struct TableHeader {
        std::size_t yearColumn = 0;
        std::optional<std::size_t> seriesColumn;
        std::array<std::size_t, MonthsPerYear> monthColumn {};
        std::size_t columns = 0;
        std::string name; // empty when the rows name their series
        std::vector<std::string> names;
    };

    // False with `problem` set when the header lacks a month or names one twice.
    bool readHeader(const std::vector<std::string>& fields, TableHeader& header, std::string& problem,
        std::vector<std::string>& leftOut)
    {
        header = {};
        header.columns = fields.size();
        header.names = fields;
        const auto year
            = std::find_if(fields.begin(), fields.end(), [](const std::string& f) { return IsYearName(f); });
        header.yearColumn = year == fields.end() ? 0 : static_cast<std::size_t>(year - fields.begin());
        std::array<bool, MonthsPerYear> named {};
        for (std::size_t c = 0; c < fields.size(); ++c) {
            if (c == header.yearColumn)
                continue;
            if (equalsNoCase(fields[c], "series") && !header.seriesColumn) {
                header.seriesColumn = c;
                continue;
            }
            const int month = MonthFromName(fields[c]);
            if (month == 0) {
                leftOut.push_back(fields[c]);
                continue;
            }
            if (named[month - 1]) {
                problem = "columns " + std::to_string(header.monthColumn[month - 1] + 1) + " and "
                    + std::to_string(c + 1) + " both name " + std::string(CalendarMonthLabels[month - 1]);
                return false;
            }
            named[month - 1] = true;
            header.monthColumn[month - 1] = c;
        }
        std::string lacking;
        for (int m = 0; m < MonthsPerYear; ++m) {
            if (!named[m])
                lacking += (lacking.empty() ? "" : ", ") + std::string(CalendarMonthLabels[m]);
        }
        if (!lacking.empty()) {
            problem = "the header has no column for " + lacking
                + " (a table names its months Jan to Dec, January to December or 1 to 12)";
            return false;
        }
        const std::string& yearName = fields[header.yearColumn];
        if (!header.seriesColumn && !IsYearName(yearName))
            header.name = yearName;
        return true;
    }

    // A table's twelve month columns hold one quantity: they are held to one form together.
    constexpr std::size_t MonthsForm = 0;

} // namespace

// One pass over the file. With `scan`, only the years are read, to learn whether each series'
// rows are in year order (false in `*scan` when not); otherwise the series are read, held whole
// when `holdAll`. `stage` says what was being read when it fails. `lastLines`: each series' last
// row, in the order the series come, filled by the look first and used by the read after it to
// hand on a series' last years as soon as its rows end, and the series one after another in the
// order of their last rows. `marks`: the marks of the numbers, set up by the first pass (the look
// settles them from the whole file) and kept for the next.
static bool readTable(const std::string& file, const InputOptions& options, const SeasonHandler& onYear,
    const NoticeHandler& onNotice, std::vector<SeriesSummary>& summary, std::string& error, ReadFailure& stage,
    bool* scan, bool holdAll, std::vector<long long>& lastLines, std::optional<NumberMarks>& marks)
{
    stage = ReadFailure::Split;
    CsvReader csv;
    if (!OpenDelimitedFile(file, options, csv, summary, error))
        return false;
    const std::string path = csv.Name(); // as messages name it
    const auto at = [&](long long line) { return path + ": line " + std::to_string(line); };
    const std::string stem = std::filesystem::path(path).stem().string();

    // Every series met, in order; a series named by a table's header ends with its table.
    struct Series {
        std::unique_ptr<SeasonGrouper> grouper;
        long long firstLine = 0;
        bool ended = false;
        std::optional<RowOrder> order; // while scanning
    };
    std::vector<Series> series;
    std::map<std::string, std::size_t, std::less<>> byName;
    const auto picked = [&](const std::string& name) {
        return options.Series.empty()
            || std::find(options.Series.begin(), options.Series.end(), name) != options.Series.end();
    };
    const auto seriesFor = [&](const std::string& name, long long line) -> Series& {
        const auto [it, added] = byName.try_emplace(name, series.size());
        if (added) {
            series.push_back({ std::make_unique<SeasonGrouper>(static_cast<int>(series.size()), name,
                                   options.SeasonStart, onYear, options.MaxGapYears),
                line, false, std::nullopt });
            if (holdAll)
                series.back().grouper->HoldAll();
        }
        return series[it->second];
    };

    // The series by their last rows: the one whose rows end first (`byLast[ending]`) hands on its
    // years as they settle; the others keep theirs until it ends, so that each goes out whole.
    std::vector<std::size_t> byLast;
    for (std::size_t no = 0; no < lastLines.size(); ++no) {
        if (lastLines[no] != 0)
            byLast.push_back(no);
    }
    std::sort(byLast.begin(), byLast.end(), [&](std::size_t a, std::size_t b) { return lastLines[a] < lastLines[b]; });
    std::size_t ending = 0;

    std::vector<std::string> fields;
    TableHeader header;
    bool haveHeader = false;
    Series* current = nullptr; // the series of a table without a series column
    int unnamedTables = 0;
    long long rows = 0;
    const bool lookedAt = !scan && CanReadTwice(file); // the marks come from the whole file
    // A row of totals under a table's years is left out; it must be the table's last row, so that
    // no year can hide behind it.
    long long tableRows = 0;
    long long totalLine = 0;
    std::string totalText;
    bool totalTold = false;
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
        if (!marks)
            marks.emplace(options.Decimal, options.Thousands, options.DecimalComma, csv.Delimiter());
        int year = 0;
        const std::string yearText = haveHeader && header.yearColumn < fields.size() ? fields[header.yearColumn] : "";
        // A later header names its series, or the word year, where the rows have their years.
        if (!haveHeader || (HasLetter(yearText) && LooksLikeTableHeader(fields))) {
            stage = ReadFailure::Header;
            std::string problem;
            std::vector<std::string> leftOut;
            if (!readHeader(fields, header, problem, leftOut)) {
                error = at(line) + ": " + problem;
                return false;
            }
            for (const std::string& name : leftOut)
                onNotice(at(line) + ": column " + QuoteText(name) + " is not a month: it is left out");
            if (current) {
                current->grouper->Finish();
                current->ended = true;
                current = nullptr;
            }
            haveHeader = true;
            if (ReadingPlan* plan = scan ? nullptr : options.Plan) {
                plan->Decide("header", "line " + std::to_string(line) + ", naming the months");
                plan->Decide("years", "column " + QuoteText(header.names[header.yearColumn]));
                if (header.seriesColumn)
                    plan->Decide("series", "named by column " + QuoteText(header.names[*header.seriesColumn]));
                PlanNumberMarks(options, *marks);
            }
            tableRows = 0;
            totalLine = 0;
            if (!header.seriesColumn) {
                std::string name = header.name;
                if (name.empty()) {
                    ++unnamedTables;
                    name = unnamedTables == 1 ? stem : stem + ' ' + std::to_string(unnamedTables);
                }
                const auto known = byName.find(name);
                if (known != byName.end()) {
                    stage = ReadFailure::Series;
                    error = at(line) + ": a second table for the series " + QuoteText(name)
                        + " (its first began on line " + std::to_string(series[known->second].firstLine)
                        + "): a series' years belong in one table";
                    return false;
                }
                current = &seriesFor(name, line);
            }
            continue;
        }

        ++rows;
        stage = ReadFailure::Fields;
        if (fields.size() > header.columns) {
            error = at(line) + " has " + std::to_string(fields.size()) + " fields, its table's header "
                + std::to_string(header.columns);
            return false;
        }
        stage = ReadFailure::Date;
        if (totalLine != 0) {
            error = at(line) + ", column " + QuoteText(header.names[header.yearColumn]) + ": " + QuoteText(yearText)
                + " follows the row on line " + std::to_string(totalLine) + " headed " + QuoteText(totalText)
                + ", which is left out as a total only under the last year of its table";
            return false;
        }
        if (!ReadYear(yearText, year)) {
            if (tableRows > 0 && NamesTotal(yearText)) {
                totalLine = line;
                totalText = yearText;
                if (!totalTold)
                    onNotice(at(line) + ": the row headed " + QuoteText(yearText)
                        + " is taken for a total of the years above it and left out (as is a row like it under any "
                          "later table)");
                totalTold = true;
                continue;
            }
            error = at(line) + ", column " + QuoteText(header.names[header.yearColumn]) + ": "
                + (yearText.empty() ? std::string("the year is missing") : QuoteText(yearText) + " is not a year");
            return false;
        }
        ++tableRows;
        Series* target = current;
        stage = ReadFailure::Series;
        if (header.seriesColumn) {
            const std::string name = *header.seriesColumn < fields.size() ? fields[*header.seriesColumn] : "";
            if (name.empty()) {
                error = at(line) + ", column " + QuoteText(header.names[*header.seriesColumn])
                    + ": the series is missing";
                return false;
            }
            target = &seriesFor(name, line);
            if (target->ended) {
                error = at(line) + ": a second table for the series " + QuoteText(name) + " (its first began on line "
                    + std::to_string(target->firstLine) + "): a series' years belong in one table";
                return false;
            }
        }
        if (!picked(target->grouper->Name()))
            continue;
        if (scan) {
            const auto no = static_cast<std::size_t>(target - series.data());
            lastLines.resize(std::max(lastLines.size(), no + 1));
            lastLines[no] = line;
            if (!target->order)
                target->order.emplace(options.SeasonStart);
            target->order->Add(year, 1);
            target->order->Add(year, MonthsPerYear);
            *scan = *scan && target->order->InOrder();
            for (int m = 0; m < MonthsPerYear; ++m) {
                if (header.monthColumn[m] < fields.size())
                    marks->Observe(fields[header.monthColumn[m]], line, MonthsForm);
            }
            continue;
        }
        stage = ReadFailure::Cell;
        for (int m = 1; m <= MonthsPerYear; ++m) {
            const std::size_t c = header.monthColumn[m - 1];
            const std::string text = c < fields.size() ? fields[c] : "";
            double value = 0;
            const Cell cell = marks->Read(text, line, value, MonthsForm);
            if (cell != Cell::Number && cell != Cell::Missing) {
                error = at(line) + ", column " + QuoteText(header.names[c]) + ": "
                    + marks->Problem(text, cell, !lookedAt);
                return false;
            }
            const auto added
                = target->grouper->Add(year, m, cell == Cell::Number ? std::optional(value) : std::nullopt, line);
            if (added == SeasonGrouper::Added::Ok)
                NoteCellFlags(*target->grouper, year, m, text, cell);
            if (added == SeasonGrouper::Added::Duplicate) {
                stage = ReadFailure::Duplicate;
                error = path + ": lines " + std::to_string(target->grouper->FirstLine()) + " and "
                    + std::to_string(line) + " both hold the year " + std::to_string(year) + " of the series "
                    + QuoteText(target->grouper->Name());
                return false;
            }
            if (added == SeasonGrouper::Added::FarGap) {
                stage = ReadFailure::Date;
                error = at(line) + ": " + target->grouper->FarGapProblem(year, m);
                return false;
            }
            if (added == SeasonGrouper::Added::Late) {
                // The row furthest on is named too: one wild year there makes good rows look late.
                const SeasonGrouper& s = *target->grouper;
                const bool elsewhere = s.FurthestLine() != line;
                stage = ReadFailure::Late;
                error = at(line) + ": the year " + std::to_string(year) + " of the series " + QuoteText(s.Name())
                    + " comes after its season was reported"
                    + (elsewhere ? " (line " + std::to_string(s.FurthestLine()) + " has reached the year "
                                + std::to_string(s.FurthestYear()) + ")"
                                 : std::string())
                    + ": rows may stray from year order by a year, no more; "
                    + (elsewhere ? "check the year on line " + std::to_string(s.FurthestLine()) + ", or " : "")
                    + "sort the table by year (a file given by its name, not a pipe, may hold its rows in any "
                      "order)";
                return false;
            }
        }
        // Only a whole row goes into the years handed on; after the series' last row, all of them,
        // its last year marked so, and then what the series whose rows end next has settled.
        const auto no = static_cast<std::size_t>(target - series.data());
        if (no < lastLines.size() && lastLines[no] == line) {
            target->grouper->Finish();
            if (++ending < byLast.size() && byLast[ending] < series.size())
                series[byLast[ending]].grouper->HandOnSettled();
        } else if (byLast.empty() || (ending < byLast.size() && byLast[ending] == no)) {
            target->grouper->HandOnSettled();
        }
    }
    if (scan)
        return true;

    std::vector<SeasonGrouper*> held;
    for (Series& s : series) {
        if (picked(s.grouper->Name()))
            held.push_back(s.grouper.get());
    }
    stage = ReadFailure::Empty;
    if (rows != 0 && !held.empty()
        && std::none_of(held.begin(), held.end(), [](const SeasonGrouper* s) { return s->AnyValue(); })) {
        error = path + ": the file holds no values";
        return false;
    }
    HandOnTogether(held, true);
    for (Series& s : series) {
        if (!picked(s.grouper->Name()))
            continue;
        summary.push_back({ s.grouper->Name(), s.grouper->Analysed(), s.grouper->Skipped() });
    }
    if (options.Plan && marks) // none when the file holds no record
        PlanNumberMarks(options, *marks);
    if (marks)
        marks->TellForm(MonthsForm, path, "", onNotice, options.Plan);
    for (const std::string& name : options.Series) {
        if (!byName.count(name)) {
            std::string known;
            for (const Series& s : series)
                known += (known.empty() ? "" : ", ") + QuoteText(s.grouper->Name());
            error = path + ": no series is named " + QuoteText(name) + "; the file's series are " + known;
            return false;
        }
    }
    if (!haveHeader) {
        error = path + ": the file is empty: a table begins with a header naming its year and month columns";
        return false;
    }
    if (rows == 0) {
        error = path + ": the file holds a header and no rows";
        return false;
    }
    stage = ReadFailure::None;
    return true;
}

bool ReadTableFile(const std::string& path, const InputOptions& options, const SeasonHandler& onYear,
    const NoticeHandler& onNotice, std::vector<SeriesSummary>& summary, std::string& error, ReadFailure* failure)
{
    ReadFailure stage = ReadFailure::None;
    bool inOrder = true;
    std::vector<long long> lastLines;
    std::optional<NumberMarks> marks;
    if (CanReadTwice(path)) {
        std::vector<SeriesSummary> unused;
        std::string scanError;
        // A look cut short by a fault knows neither the series' ends nor the rows after it, which
        // may still belong to any year: the read holds every year then, and stops at that fault
        // or one before it.
        if (!readTable(
                path, options, {}, [](const std::string&) {}, unused, scanError, stage, &inOrder, false, lastLines,
                marks)) {
            lastLines.clear();
            inOrder = false;
        }
    }
    const bool ok
        = readTable(path, options, onYear, onNotice, summary, error, stage, nullptr, !inOrder, lastLines, marks);
    if (failure)
        *failure = stage;
    return ok;
}

} // namespace gini

// The long ("tidy") layout: one row per series and month, as databases and data-frame libraries
// write it: one or more id columns that name the series, a date column and a value column, in
// any column order.

#include "csvfields.h"
#include "numbermarks.h"
#include "readers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <utility>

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

    // The series of a long file by name, numbered as they first appear. Open addressing over a
    // table of a power of two, so that a look-up in a file whose rows come in any order costs a
    // hash and most often one comparison of names, kept side by side.
    class SeriesNames {
    public:
        // The number of `name`, and whether it is new (it is then kept, numbered next).
        std::pair<std::size_t, bool> Find(const std::string& name)
        {
            if ((m_names.size() + 1) * 2 > m_slots.size())
                grow();
            const std::size_t hash = std::hash<std::string_view> {}(name);
            for (std::size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
                Slot& slot = m_slots[i];
                if (slot.number == Free) {
                    slot = { hash, m_names.size() };
                    m_names.push_back(name);
                    return { slot.number, true };
                }
                if (slot.hash == hash && m_names[slot.number] == name)
                    return { slot.number, false };
            }
        }
        const std::string& Name(std::size_t number) const { return m_names[number]; }
        bool Contains(const std::string& name) const
        {
            return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
        }

    private:
        static constexpr std::size_t Free = static_cast<std::size_t>(-1);
        struct Slot {
            std::size_t hash = 0;
            std::size_t number = Free;
        };
        void grow()
        {
            std::vector<Slot> old(std::max<std::size_t>(16, m_slots.size() * 2));
            old.swap(m_slots);
            for (const Slot& slot : old) {
                if (slot.number == Free)
                    continue;
                std::size_t i = slot.hash & (m_slots.size() - 1);
                while (m_slots[i].number != Free)
                    i = (i + 1) & (m_slots.size() - 1);
                m_slots[i] = slot;
            }
        }
        std::vector<Slot> m_slots;
        std::vector<std::string> m_names;
    };

    // The names a look meets, by a 64-bit hash each: enough to learn that a file's rows come
    // series by series (no name comes back after another's) in 16 bytes a series rather than its
    // name. Two names of one hash look like one name come back, which costs an exact look, no more.
    class HashSet {
    public:
        // False when `hash` was there already.
        bool Insert(std::uint64_t hash)
        {
            if ((m_count + 1) * 2 > m_slots.size())
                grow();
            hash |= 1; // 0 marks a free slot
            for (std::size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
                if (m_slots[i] == hash)
                    return false;
                if (m_slots[i] == 0) {
                    m_slots[i] = hash;
                    ++m_count;
                    return true;
                }
            }
        }

    private:
        void grow()
        {
            std::vector<std::uint64_t> old(std::max<std::size_t>(16, m_slots.size() * 2));
            old.swap(m_slots);
            for (const std::uint64_t hash : old) {
                if (hash == 0)
                    continue;
                std::size_t i = hash & (m_slots.size() - 1);
                while (m_slots[i] != 0)
                    i = (i + 1) & (m_slots.size() - 1);
                m_slots[i] = hash;
            }
        }
        std::vector<std::uint64_t> m_slots;
        std::size_t m_count = 0;
    };

    // What the first read of a file given by name learns of its rows. A file whose rows come series
    // by series (as databases export and sort them) is then read one series at a time: each is
    // handed on and let go when the next begins, so that memory does not grow with the series.
    struct LongScan {
        bool inOrder = true; // each series' rows in date order, within about a year
        bool bySeries = false; // in: look for it; out: the rows come series by series
        bool cut = false; // a name came back after another's: the look stopped there
        bool keptDistinct = true; // the series' cells of columns not named as ids tell them apart
        long long series = 0;
    };

    // The long file's columns: the dates, the values, and the ids that name a series.
    // What a month twice on different days says: the rows are daily or weekly.
    constexpr const char* DailyHint
        = ": the rows look daily or weekly; --aggregate sum or --aggregate mean builds each month from its days";

    struct LongColumns {
        std::size_t date = 0; // the date, or with `period` the year
        std::optional<std::size_t> period; // a date in two columns: the year's and this
        std::vector<std::size_t> flags; // footnote and status codes, put in the year's note
        std::size_t value = 0;
        std::vector<std::size_t> ids;
        bool valueNamed = false; // the values' column named so (VALUE, OBS_VALUE)
    };

    // What the look at a file given by name finds of the columns that would name its series: those
    // the same on every row, and ids (DGUID, VECTOR) that the other columns' names tell apart as
    // well. They are left out of the series' names when other columns still tell the series apart.
    struct LongLook {
        bool looked = false;
        std::vector<bool> leftOut; // by column
        std::string why; // for the notice and the plan
        std::size_t count = 0; // the columns left out
        std::string kept; // the id columns that name the series, as --id-columns takes them
    };

} // namespace

// Columns named by the options are taken as named. The others are settled by the first row only
// where that is certain: the one column holding a month date that is not also a number (201901)
// is the date column; the one column named as the values (VALUE, OBS_VALUE), or else the one other
// column holding a number that is not named as an id, the value column; columns of flags go into
// the year's note, and every remaining column is an id, but those the look (`look`) leaves out.
// `layoutName`: the layout that named the columns (SDMX-CSV), none for a long file.
static bool longColumns(const std::string& path, long long headerLine, const std::vector<std::string>& names,
    const std::vector<std::string>& first, long long firstLine, const InputOptions& options, LongColumns& columns,
    std::string& error, const NumberMarks& marks, const char* layoutName, const LongLook* look)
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

    std::size_t yearColumn = 0;
    std::size_t periodColumn = 0;
    if (!options.DateColumn.empty()) {
        if (!named(options.DateColumn, "--date-column", columns.date))
            return false;
    } else if (FindYearPeriodColumns(names, yearColumn, periodColumn)) {
        columns.date = yearColumn;
        columns.period = periodColumn;
        taken[periodColumn] = true;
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

    std::optional<std::size_t> namedValue;
    if (std::count_if(names.begin(), names.end(), [](const std::string& n) { return IsValueColumnName(n); }) == 1)
        namedValue = static_cast<std::size_t>(std::find_if(names.begin(), names.end(), [](const std::string& n) {
            return IsValueColumnName(n);
        }) - names.begin());
    if (!options.ValueColumn.empty()) {
        if (!named(options.ValueColumn, "--value-column", columns.value))
            return false;
        if (columns.value == columns.date) {
            error = at + ": " + QuoteText(options.ValueColumn) + " is the date column, not the values";
            return false;
        }
    } else if (namedValue && !taken[*namedValue]) {
        columns.value = *namedValue;
        columns.valueNamed = true;
    } else {
        std::vector<std::size_t> numbers;
        for (std::size_t c = 0; c < names.size(); ++c) {
            if (!taken[c] && marks.IsNumber(cell(c)) && !IsIdColumnName(names[c]) && !IsFlagColumnName(names[c]))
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
        // A flat file's footnote or status codes are no part of a series' name: they go into the
        // year's note as flags.
        for (std::size_t c = 0; c < names.size(); ++c) {
            if (taken[c] || IsFlagColumnName(names[c]) || (look && look->looked && look->leftOut[c]))
                continue;
            // Beside a column named as the values (or by --value-column), another of numbers may be
            // a second quantity as well as a code: which columns name the series is not certain.
            if ((columns.valueNamed || !options.ValueColumn.empty()) && !layoutName && marks.IsNumber(cell(c))
                && !IsIdColumnName(names[c])) {
                error = path + ": line " + std::to_string(firstLine) + ", column " + QuoteText(names[c]) + ": "
                    + QuoteText(cell(c)) + " is a number beside the values of " + QuoteText(names[columns.value])
                    + ", so the columns naming a series are not certain; --id-columns NAME,... names them";
                return false;
            }
            columns.ids.push_back(c);
        }
    }
    // A layout that names its columns (SDMX-CSV) notes its flags itself.
    for (std::size_t c = 0; c < names.size() && !layoutName; ++c) {
        if (!taken[c] && IsFlagColumnName(names[c])
            && std::find(columns.ids.begin(), columns.ids.end(), c) == columns.ids.end())
            columns.flags.push_back(c);
    }
    if (ReadingPlan* plan = options.Plan) {
        const char* const named = layoutName ? " (as the layout names it)" : " (--date-column)";
        if (columns.period)
            plan->Decide("dates",
                "the year in column " + QuoteText(names[columns.date]) + ", the month in column "
                    + QuoteText(names[*columns.period])
                    + " (named so; rows of other periods, M13, Q1, S01 or Annual, are left out)");
        else
            plan->Decide("dates",
                "column " + QuoteText(names[columns.date])
                    + (options.DateColumn.empty()
                            ? " (the one column of month dates on line " + std::to_string(firstLine) + ")"
                            : named));
        plan->Decide("values",
            "column " + QuoteText(names[columns.value])
                + (!options.ValueColumn.empty() ? layoutName ? named : " (--value-column)"
                        : columns.valueNamed
                        ? " (named so)"
                        : " (the one other column of numbers on line " + std::to_string(firstLine) + ")"));
        // A layout that names its columns (SDMX-CSV) takes no option for them.
        if (!layoutName && !columns.period) {
            plan->State("date-column", names[columns.date]);
            plan->State("value-column", names[columns.value]);
        } else if (!layoutName) {
            plan->State("value-column", names[columns.value]);
        }
        std::string ids;
        std::string list;
        plan->IdColumns.clear();
        for (const std::size_t c : columns.ids) {
            plan->IdColumns.push_back(names[c]);
            // As --id-columns splits them: a CSV record.
            std::string name = names[c];
            if (name.find_first_of(",\"") != std::string::npos) {
                std::string quoted = "\"";
                for (const char ch : name)
                    quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                name = quoted + "\"";
            }
            ids += (ids.empty() ? "" : ",") + name;
            list += (list.empty() ? "" : ", ") + QuoteText(names[c]);
        }
        plan->Decide("series",
            list.empty() ? std::string("one, named by the value column")
                         : "named by columns " + list
                    + (!options.IdColumns.empty()        ? " (--id-columns)"
                            : look && !look->why.empty() ? " (every other column but " + look->why + ")"
                                                         : " (every other column)"));
        if (!ids.empty())
            plan->State("id-columns", ids);
        PlanAggregate(options);
        std::string flags;
        for (const std::size_t c : columns.flags)
            flags += (flags.empty() ? "" : ", ") + QuoteText(names[c]);
        if (!flags.empty())
            plan->Decide("flags", "columns " + flags + " (named so: their codes go into the year's note)");
    }
    return true;
}

// What the look found of the columns that would name the series (`ids`): with others that differ
// from row to row, those the same on every row are left out, and so are the ids (IsIdColumnName)
// when the other columns tell the same series apart (`distinct`: whether the series' cells in the
// columns at those positions of columns.ids differ from series to series). A file of one series
// keeps its names.
static void settleLook(const std::vector<std::string>& names, const LongColumns& columns,
    const std::vector<bool>& varies, const std::function<bool(const std::vector<std::size_t>&)>& distinct, bool free,
    LongLook& look)
{
    look = {};
    if (!free)
        return;
    look.looked = true;
    look.leftOut.assign(names.size(), false);
    std::vector<std::size_t> same;
    std::vector<std::size_t> kept; // positions in columns.ids
    std::vector<std::size_t> ids;
    for (std::size_t i = 0; i < columns.ids.size(); ++i) {
        const std::size_t c = columns.ids[i];
        if (!varies[c])
            same.push_back(c);
        else
            (IsIdColumnName(names[c]) ? ids : kept).push_back(i);
    }
    if (same.size() == columns.ids.size())
        return;
    std::vector<std::size_t> redundant;
    if (!kept.empty() && !ids.empty() && distinct(kept)) {
        for (const std::size_t i : ids)
            redundant.push_back(columns.ids[i]);
    }
    const auto list = [&](const std::vector<std::size_t>& cs) {
        std::string text;
        for (const std::size_t c : cs) {
            look.leftOut[c] = true;
            text += (text.empty() ? "" : ", ") + QuoteText(names[c]);
        }
        return text;
    };
    look.count = same.size() + redundant.size();
    const std::string sameList = list(same);
    const std::string idList = list(redundant);
    for (const std::size_t c : columns.ids) {
        if (!look.leftOut[c])
            look.kept += (look.kept.empty() ? "" : ",") + names[c];
    }
    if (!sameList.empty())
        look.why = sameList + " (the same on every row)";
    if (!idList.empty())
        look.why += (look.why.empty() ? "" : " and ") + idList
            + (redundant.size() == 1 ? " (an id of the series the others name)"
                                     : " (ids of the series the others name)");
}

// One pass, as the other readers make: with `scan` only the dates, to learn whether each series'
// rows are in date order (`inOrder`) and, with `bySeries`, whether the rows come series by series,
// which it learns from the names' hashes alone, stopping (`cut`) at the first name that comes back.
// Without `bySeries` it learns how many rows each series has (`rowCounts`, in the order the series
// first appear), so that the pass that holds them makes room for them at once, and each series'
// last row (`lastLines`), with which the read after it hands on a series' last years as soon as its
// rows end. `bySeries`: the rows come series by series, as the look found (`looked`), and each
// series ends when the next begins. `layout`, when given, settles the columns of a layout that
// names them (SDMX-CSV), checks each row and names its flags. `marks`: the marks of the numbers,
// set up by the first pass (the look settles them from the whole file) and kept for the next.
static bool readLong(const std::string& file, const InputOptions& given, const SeasonHandler& onYear,
    std::vector<SeriesSummary>& summary, std::string& error, ReadFailure& stage, LongScan* scan, bool holdAll,
    std::vector<long long>& rowCounts, std::vector<long long>& lastLines, const LongLayout* layout,
    std::optional<NumberMarks>& marks, const NoticeHandler& onNotice, LongLook& look, const LongScan* looked)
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
    if (!ReadHeaderNames(csv, layout ? layout->name : "long", names, headerLine, error, stage, nullptr, options.Plan))
        return false;
    std::string problem;
    if (layout && !layout->header(names, settled, problem)) {
        error = at(headerLine) + ": " + problem;
        return false;
    }
    if (!marks)
        marks.emplace(options.Decimal, options.Thousands, options.DecimalComma, csv.Delimiter());
    const bool lookedAt = !scan && CanReadTwice(file); // the marks come from the whole file

    // A row of a file known to be out of order, kept until the end of the file.
    struct HeldRow {
        long long line = 0;
        double value = 0;
        int month = 0; // counted from January of year 0
        bool has = false; // a value, not a missing-cell mark
        signed char day = 0; // of a date that has one
    };
    // With --aggregate, a month's days and each day's line.
    struct Days {
        MonthDays days;
        std::array<long long, 31> lines {};
    };
    // A flagged row of such a file: few rows have flags, so they are kept apart.
    struct HeldFlags {
        int month = 0;
        bool has = false;
        std::string flags;
    };
    struct Series {
        std::unique_ptr<SeasonGrouper> grouper;
        std::optional<RowOrder> order; // while scanning
        std::vector<HeldRow> rows; // with holdAll, until the end
        std::vector<HeldFlags> flagged; // the same, and with --aggregate
        std::map<long long, Days> days; // with --aggregate, until the end
        long long dayMonth = -1; // the month last begun, and the day of its first row
        int day = 0;
        // A series whose last row has been read is done: its years handed on, its grouper gone
        // and its counts all that is kept of it, so that memory follows the series being read.
        long long analysed = 0;
        long long skipped = 0;
    };
    const bool aggregate = options.Aggregate != Aggregation::None;
    // Read series by series, `series` holds the one being read.
    std::vector<Series> series;
    const bool bySeries = looked && looked->bySeries;
    const bool lookBySeries = scan && scan->bySeries;
    long long seriesMet = 0;
    HashSet namesMet;
    HashSet keptMet; // the cells of the columns not named as ids, with such columns besides
    std::vector<std::size_t> keptCells; // positions in columns.ids
    bool checkKept = false;
    std::optional<RowOrder> order; // the series being looked at
    // A series that has ended: its counts to the caller at once, or into the summary.
    const auto ended = [&](int no, SeriesSummary counts) {
        if (options.OnSeriesEnd)
            (*options.OnSeriesEnd)(no, counts);
        else
            summary.push_back(std::move(counts));
    };
    const auto endSeries = [&]() {
        SeasonGrouper& s = *series.front().grouper;
        s.Finish();
        ended(static_cast<int>(seriesMet - 1), { s.Name(), s.Analysed(), s.Skipped() });
        series.clear();
    };
    series.reserve(rowCounts.size()); // the look counted them: no room twice over while it grows
    SeriesNames byName;
    // The series of the row before: a file sorted by series finds it without a look-up.
    std::string lastName;
    std::size_t lastSeries = 0;
    const auto picked = [&](const std::string& name) {
        return options.Series.empty()
            || std::find(options.Series.begin(), options.Series.end(), name) != options.Series.end();
    };

    // With holdAll the rows of a series are given to it only at the end, sorted by month, so that
    // its years are built one after another rather than all at once in the order of the file. A
    // month twice is then found among the rows kept: the first row, in the file's order, that
    // repeats a month is the one a row-by-row reading stops at.
    const auto firstRepeat = [&]() {
        long long repeat = 0;
        long long before = 0;
        const Series* in = nullptr;
        int inMonth = 0;
        bool days = false; // the two rows on different days of the month
        for (Series& s : series) {
            std::sort(s.rows.begin(), s.rows.end(), [](const HeldRow& a, const HeldRow& b) {
                return a.month != b.month ? a.month < b.month : a.line < b.line;
            });
            for (std::size_t i = 1; i < s.rows.size(); ++i) {
                const bool second
                    = s.rows[i].month == s.rows[i - 1].month && (i == 1 || s.rows[i - 2].month != s.rows[i].month);
                if (second && (repeat == 0 || s.rows[i].line < repeat)) {
                    repeat = s.rows[i].line;
                    before = s.rows[i - 1].line;
                    in = &s;
                    inMonth = s.rows[i].month;
                    days = s.rows[i].day != 0 && s.rows[i].day != s.rows[i - 1].day;
                }
            }
        }
        if (!in)
            return false;
        stage = ReadFailure::Duplicate;
        error = path + ": lines " + std::to_string(before) + " and " + std::to_string(repeat) + " both hold "
            + monthText(inMonth / MonthsPerYear, inMonth % MonthsPerYear + 1) + " of the series "
            + QuoteText(in->grouper->Name());
        if (days) {
            stage = ReadFailure::Daily;
            error += DailyHint;
        }
        return true;
    };

    LongColumns columns;
    std::vector<std::string> firstCells; // the first row's, for the look at the ids
    std::vector<bool> varies; // an id column whose cells differ from the first row's (the look)
    std::vector<std::vector<std::string>> keys; // each series' id cells, as the look meets them
    std::vector<std::string> fields;
    std::string name;
    long long rows = 0;
    bool anyValue = false;
    long long otherPeriods = 0; // rows of a quarter, a half or the year, left out
    std::string otherPeriod; // the first of them
    bool formatPassed = false;
    const auto readRows = [&]() {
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
            // The line under an RDB header that describes the columns is no row.
            if (rows == 0 && !formatPassed && fields.size() == names.size() && IsColumnFormatRow(fields)) {
                formatPassed = true;
                continue;
            }
            stage = ReadFailure::Fields;
            if (fields.size() > names.size()) {
                error = at(line) + " has " + std::to_string(fields.size()) + " fields, the header "
                    + std::to_string(names.size());
                return false;
            }
            fields.resize(names.size());
            stage = ReadFailure::Header;
            if (rows++ == 0) {
                if (!longColumns(path, headerLine, names, fields, line, options, columns, error, *marks,
                        layout ? layout->name : nullptr, &look))
                    return false;
                firstCells = fields;
                varies.assign(names.size(), false);
                if (lookBySeries) {
                    for (std::size_t i = 0; i < columns.ids.size(); ++i) {
                        if (!IsIdColumnName(names[columns.ids[i]]))
                            keptCells.push_back(i);
                    }
                    checkKept = !keptCells.empty() && keptCells.size() < columns.ids.size();
                }
                if (!scan && !look.why.empty() && onNotice)
                    onNotice(path + (look.count == 1 ? ": column " : ": columns ") + look.why
                        + (look.count == 1 ? " does not name the series and is" : " do not name the series and are")
                        + " left out; --id-columns names the columns that name the series (this reading: "
                        + "--id-columns " + QuoteText(look.kept) + ")");
            }
            if (scan) {
                for (const std::size_t c : columns.ids) {
                    if (!varies[c] && fields[c] != firstCells[c])
                        varies[c] = true;
                }
            }

            std::string flags;
            if (layout && !layout->row(fields, line, flags, problem, stage)) {
                if (problem.empty()) { // another period than a month
                    if (otherPeriods++ == 0)
                        otherPeriod = flags;
                    continue;
                }
                error = at(line) + problem;
                return false;
            }
            for (const std::size_t c : columns.flags) {
                if (!fields[c].empty())
                    flags += (flags.empty() ? "" : " ") + fields[c];
            }

            stage = ReadFailure::Date;
            int year = 0;
            int month = 0;
            const std::string& dateCell = fields[columns.date];
            if (columns.period) {
                const std::string& periodCell = fields[*columns.period];
                month = PeriodMonth(periodCell);
                if (month == 0) {
                    if (otherPeriods++ == 0)
                        otherPeriod = periodCell;
                    continue;
                }
                if (month < 0) {
                    error = at(line) + ", column " + QuoteText(names[*columns.period]) + ": " + QuoteText(periodCell)
                        + " is not a month (M01 to M12, 1 to 12, a month's name) nor another period (M13, Q1, S01, "
                          "Annual), which is left out";
                    return false;
                }
                if (!ReadYear(dateCell, year)) {
                    error = at(line) + ", column " + QuoteText(names[columns.date]) + ": "
                        + (dateCell.empty() ? std::string("the year is missing")
                                            : QuoteText(dateCell) + " is not a year");
                    return false;
                }
            } else if (!ReadMonthDate(dateCell, year, month, options.DateFormat)) {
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
                if (columns.ids.size() == 1)
                    name = fields[c];
                else
                    AppendNamePart(name, fields[c]);
            }
            if (columns.ids.empty())
                name = names[columns.value];
            // The look counts every series: which name each takes is settled at its end.
            if (!scan && !picked(name))
                continue;
            if (lookBySeries) {
                if (seriesMet == 0 || name != lastName) {
                    if (!namesMet.Insert(std::hash<std::string_view> {}(name))) {
                        scan->cut = true;
                        return true;
                    }
                    if (checkKept) {
                        std::string cells;
                        for (const std::size_t i : keptCells)
                            (cells += fields[columns.ids[i]]) += '\0';
                        if (!keptMet.Insert(std::hash<std::string_view> {}(cells)))
                            scan->keptDistinct = false;
                    }
                    ++seriesMet;
                    order.emplace(options.SeasonStart);
                    lastName = name;
                }
                order->Add(year, month);
                scan->inOrder = scan->inOrder && order->InOrder();
                marks->Observe(fields[columns.value], line);
                continue;
            }
            if (bySeries && (series.empty() || name != lastName)) {
                if (!series.empty())
                    endSeries();
                if (seriesMet++ == looked->series) {
                    stage = ReadFailure::Late;
                    error = at(line) + ": the series " + QuoteText(name)
                        + " is one more than the file held when it was first read: the file changed while it was read";
                    return false;
                }
                series.emplace_back();
                series.back().grouper = std::make_unique<SeasonGrouper>(
                    static_cast<int>(seriesMet - 1), name, options.SeasonStart, onYear, options.MaxGapYears);
                lastName = name;
                lastSeries = 0;
            } else if (series.empty() || name != lastName) {
                const auto [known, added] = byName.Find(name);
                if (added && scan) {
                    keys.emplace_back();
                    for (const std::size_t c : columns.ids)
                        keys.back().push_back(fields[c]);
                }
                if (added)
                    series.emplace_back();
                // The look only learns the order of the rows: it needs no grouper.
                if (added && !scan) {
                    series.back().grouper = std::make_unique<SeasonGrouper>(
                        static_cast<int>(series.size() - 1), name, options.SeasonStart, onYear, options.MaxGapYears);
                    if (holdAll)
                        series.back().grouper->HoldAll();
                    if (holdAll && series.size() <= rowCounts.size())
                        series.back().rows.reserve(static_cast<std::size_t>(rowCounts[series.size() - 1]));
                }
                lastName = name;
                lastSeries = known;
            }
            Series& target = series[lastSeries];
            if (scan) {
                if (rowCounts.size() <= lastSeries) {
                    rowCounts.resize(lastSeries + 1);
                    lastLines.resize(lastSeries + 1);
                }
                ++rowCounts[lastSeries];
                lastLines[lastSeries] = line;
                if (!target.order)
                    target.order.emplace(options.SeasonStart);
                target.order->Add(year, month);
                scan->inOrder = scan->inOrder && target.order->InOrder();
                marks->Observe(fields[columns.value], line);
                continue;
            }

            stage = ReadFailure::Cell;
            const std::string& text = fields[columns.value];
            double value = 0;
            const Cell cell = marks->Read(text, line, value);
            if (cell != Cell::Number && cell != Cell::Missing) {
                error = at(line) + ", column " + QuoteText(names[columns.value]) + ": "
                    + marks->Problem(text, cell, !lookedAt);
                return false;
            }
            anyValue = anyValue || cell == Cell::Number;
            std::string_view bare;
            if (const std::string_view own = SplitFlags(TrimBlanks(text), bare); !own.empty())
                flags += (flags.empty() ? "" : " ") + std::string(own);
            const int day = dateCell.size() > 7 && !columns.period ? DayOf(dateCell) : 0;
            if (aggregate) {
                stage = ReadFailure::Date;
                if (day == 0) {
                    error = at(line) + ", column " + QuoteText(names[columns.date]) + ": " + QuoteText(dateCell)
                        + " has no day: --aggregate builds months from daily or weekly rows (YYYY-MM-DD or an ISO "
                          "date-time)";
                    return false;
                }
                const long long index = static_cast<long long>(year) * MonthsPerYear + month - 1;
                Days& of = target.days[index];
                long long& first = of.lines[static_cast<std::size_t>(day - 1)];
                if (first != 0) {
                    stage = ReadFailure::Duplicate;
                    error = path + ": lines " + std::to_string(first) + " and " + std::to_string(line) + " both hold "
                        + monthText(year, month) + (day < 10 ? "-0" : "-") + std::to_string(day) + " of the series "
                        + QuoteText(name);
                    return false;
                }
                first = line;
                if (cell == Cell::Number) {
                    of.days.value[static_cast<std::size_t>(day - 1)] = value;
                    of.days.has |= std::uint32_t { 1 } << (day - 1);
                }
                if (!flags.empty())
                    target.flagged.push_back({ static_cast<int>(index), cell == Cell::Number, flags });
                continue;
            }
            if (holdAll) {
                target.rows.push_back({ line, value, year * MonthsPerYear + month - 1, cell == Cell::Number,
                    static_cast<signed char>(day) });
                if (!flags.empty())
                    target.flagged.push_back({ year * MonthsPerYear + month - 1, cell == Cell::Number, flags });
                continue;
            }
            if (!target.grouper) {
                // Only if the file grew between the look and the read: the look saw its last row.
                stage = ReadFailure::Late;
                error = at(line) + ": a row of the series " + QuoteText(name)
                    + " after what was its last row when the file was first read: the file changed while it was read";
                return false;
            }
            SeasonGrouper& s = *target.grouper;
            const auto result = s.Add(year, month, cell == Cell::Number ? std::optional(value) : std::nullopt, line);
            if (result == SeasonGrouper::Added::Duplicate) {
                stage = ReadFailure::Duplicate;
                error = path + ": lines " + std::to_string(s.FirstLine()) + " and " + std::to_string(line)
                    + " both hold " + monthText(year, month) + " of the series " + QuoteText(name);
                // Two rows of one month on different days: daily or weekly data, not a mistake.
                const long long index = static_cast<long long>(year) * MonthsPerYear + month - 1;
                if (day != 0 && !(target.dayMonth == index && target.day == day)) {
                    stage = ReadFailure::Daily;
                    error += DailyHint;
                }
                return false;
            }
            if (result == SeasonGrouper::Added::Ok && day != 0) {
                target.dayMonth = static_cast<long long>(year) * MonthsPerYear + month - 1;
                target.day = day;
            }
            if (result == SeasonGrouper::Added::FarGap) {
                stage = ReadFailure::Date;
                error = at(line) + ": " + s.FarGapProblem(year, month);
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
            // After the series' last row, all its years, its last year marked so.
            if (lastSeries < lastLines.size() && lastLines[lastSeries] == line) {
                s.Finish();
                target.analysed = s.Analysed();
                target.skipped = s.Skipped();
                target.grouper.reset();
            } else {
                s.HandOnSettled();
            }
        }
        return true;
    };
    if (!readRows()) {
        if (holdAll)
            firstRepeat();
        return false;
    }
    if (scan && scan->cut)
        return true;
    if (lookBySeries) {
        scan->series = seriesMet;
        settleLook(
            names, columns, varies, [&](const std::vector<std::size_t>&) { return scan->keptDistinct; },
            options.IdColumns.empty() && !layout && rows > 0, look);
        return true;
    }
    if (scan) {
        // Whether the series' cells in the columns `kept` tell them apart.
        const auto distinct = [&](const std::vector<std::size_t>& kept) {
            std::unordered_set<std::string> met;
            for (const std::vector<std::string>& key : keys) {
                std::string joined;
                for (const std::size_t i : kept)
                    joined += key[i] + '\0';
                met.insert(std::move(joined));
            }
            return met.size() == keys.size();
        };
        settleLook(names, columns, varies, distinct, options.IdColumns.empty() && !layout && rows > 0, look);
        // The read after the look numbers the series picked by the names they take.
        std::vector<long long> counts;
        std::vector<long long> lasts;
        for (std::size_t no = 0; no < keys.size() && no < rowCounts.size(); ++no) {
            // Joined as the read joins the cells of the columns that name the series.
            std::vector<std::size_t> naming;
            for (std::size_t i = 0; i < columns.ids.size(); ++i) {
                if (!look.looked || !look.leftOut[columns.ids[i]])
                    naming.push_back(i);
            }
            std::string kept;
            for (const std::size_t i : naming) {
                if (naming.size() == 1)
                    kept = keys[no][i];
                else
                    AppendNamePart(kept, keys[no][i]);
            }
            if (picked(kept.empty() ? names[columns.value] : kept)) {
                counts.push_back(rowCounts[no]);
                lasts.push_back(lastLines[no]);
            }
        }
        rowCounts.swap(counts);
        lastLines.swap(lasts);
        return true;
    }
    if (otherPeriods > 0 && onNotice)
        onNotice(OtherPeriodsLeftOut(path, otherPeriods, "row", otherPeriod));
    if (aggregate) {
        // Each month from its days, oldest first, then every year goes out at the end.
        for (Series& s : series) {
            for (const auto& [index, of] : s.days) {
                const long long first
                    = *std::find_if(of.lines.begin(), of.lines.end(), [](long long l) { return l != 0; });
                if (AddMonthOfDays(*s.grouper, index, of.days, first, options) == SeasonGrouper::Added::FarGap) {
                    stage = ReadFailure::Date;
                    error = at(first) + ": "
                        + s.grouper->FarGapProblem(
                            static_cast<int>(index / MonthsPerYear), static_cast<int>(index % MonthsPerYear) + 1);
                    return false;
                }
            }
            for (const HeldFlags& f : s.flagged)
                s.grouper->FlagMonth(f.month / MonthsPerYear, f.month % MonthsPerYear + 1, f.flags, f.has);
            std::map<long long, Days>().swap(s.days);
        }
    }
    if (holdAll) {
        if (firstRepeat())
            return false;
        for (Series& s : series) {
            for (const HeldRow& row : s.rows) {
                const int year = static_cast<int>(row.month / MonthsPerYear);
                const int month = static_cast<int>(row.month % MonthsPerYear) + 1;
                if (s.grouper->Add(year, month, row.has ? std::optional(row.value) : std::nullopt, row.line)
                    == SeasonGrouper::Added::FarGap) {
                    stage = ReadFailure::Date;
                    error = at(row.line) + ": " + s.grouper->FarGapProblem(year, month);
                    return false;
                }
            }
            for (const HeldFlags& f : s.flagged)
                s.grouper->FlagMonth(f.month / MonthsPerYear, f.month % MonthsPerYear + 1, f.flags, f.has);
            std::vector<HeldRow>().swap(s.rows);
            std::vector<HeldFlags>().swap(s.flagged);
        }
    }

    if (bySeries && !series.empty())
        endSeries();
    if (bySeries && seriesMet != looked->series) {
        stage = ReadFailure::Late;
        error = path + ": " + std::to_string(seriesMet) + " series where the file held "
            + std::to_string(looked->series) + " when it was first read: the file changed while it was read";
        return false;
    }
    std::vector<SeasonGrouper*> held;
    for (Series& s : series) {
        if (s.grouper)
            held.push_back(s.grouper.get());
    }
    stage = ReadFailure::Empty;
    if (!CheckWholeFile(
            path, rows, options.Series, [&](const std::string& name) { return byName.Contains(name); }, anyValue,
            error))
        return false;
    HandOnTogether(held, true);
    for (std::size_t no = 0; no < series.size(); ++no) {
        const SeasonGrouper* s = series[no].grouper.get();
        summary.push_back(s ? SeriesSummary { s->Name(), s->Analysed(), s->Skipped() }
                            : SeriesSummary { byName.Name(no), series[no].analysed, series[no].skipped });
    }
    PlanNumberMarks(options, *marks);
    stage = ReadFailure::None;
    return true;
}

bool ReadLongFile(const std::string& path, const InputOptions& options, const SeasonHandler& onYear,
    std::vector<SeriesSummary>& summary, std::string& error, ReadFailure* failure, const LongLayout* layout,
    const NoticeHandler& onNotice)
{
    ReadFailure stage = ReadFailure::None;
    LongScan scan;
    std::vector<long long> rowCounts;
    std::vector<long long> lastLines;
    std::optional<NumberMarks> marks;
    LongLook look;
    if (CanReadTwice(path)) {
        std::vector<SeriesSummary> unused;
        std::string scanError;
        const auto lookAt = [&]() {
            return readLong(path, options, {}, unused, scanError, stage, &scan, false, rowCounts, lastLines, layout,
                marks, {}, look, nullptr);
        };
        // Daily rows are built into months at the file's end, and a series picked by name is
        // numbered among those picked: both are read as any other order is.
        scan.bySeries = options.Aggregate == Aggregation::None && options.Series.empty();
        bool looked = lookAt();
        if (looked && scan.cut) {
            // A series' rows come back after another's: the look that learns each series' last row.
            scan = {};
            marks.reset();
            look = {};
            looked = lookAt();
        }
        // A look cut short by a fault knows neither the series' ends nor the rows after it, which
        // may still belong to any year: the read holds every year then, and stops at that fault
        // or one before it.
        if (!looked) {
            rowCounts.clear();
            lastLines.clear();
            scan = {};
            scan.inOrder = false;
            look = {};
        }
    }
    const bool ok = readLong(path, options, onYear, summary, error, stage, nullptr, !scan.inOrder, rowCounts, lastLines,
        layout, marks, onNotice, look, scan.bySeries && scan.inOrder ? &scan : nullptr);
    if (failure)
        *failure = stage;
    return ok;
}

} // namespace gini

#pragma once

// What the readers of the layouts share among themselves: each layout's reader, and the steps
// they take alike. Included by the readers only; the rest of the program reads through
// ReadSeriesFile (seriesreader.h) and the year stream.

#include "csvfields.h"
#include "seriesreader.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gini {

// The daily or weekly rows of one month of one series, by day, so that a month's sum does not
// depend on the order of its rows.
struct MonthDays {
    std::array<double, 31> value {};
    std::uint32_t has = 0; // the days with a value
};

// The day of a date that has one (YYYY-MM-DD, an ISO date-time), 0 for a month date; the date
// has been read as a month date already.
int DayOf(std::string_view date);

struct InputOptions;
// The month `index` (counted from January of year 0) of `series` from its days, as --aggregate
// builds it: complete when every day of it has a value, or --min-days of them; the sum or the
// mean of the days. A month short of days is missing, its note saying by how much. `line`: its
// first row's.
SeasonGrouper::Added AddMonthOfDays(
    SeasonGrouper& series, long long index, const MonthDays& days, long long line, const InputOptions& options);

// Where the table of a file given by name begins when no --skip says so: the header is the line
// of names right above the first rows of data (a date or a number in them, one count of fields
// on each), with a line that describes the columns' formats between them passed over (USGS RDB:
// "5s 15s 20d"); the lines above it (a title, an office's "Key","Value" notes, # comments) are
// passed over. The delimiter is the one that gives the header and its rows one count of fields,
// whatever a title holds. `Skip` 0: the table begins on the first line, or no table was found
// and the file is read as it is. `Problem` (naming --skip N) when rows of data were found below
// a line that cannot be their header.
struct TableStart {
    long long Skip = 0; // the lines above the header
    std::string Above; // what they are: "a title", "comments", "a title and notes"
    std::string Problem;
};
TableStart FindTableStart(const std::string& path, const InputOptions& options);

// --aggregate and --min-days into the plan, when they are given.
void PlanAggregate(const InputOptions& options);

class NumberMarks;
// The marks a reader read the numbers with, into the plan, as a decision and the options that state it.
void PlanNumberMarks(const InputOptions& options, const NumberMarks& marks);

// The cell of one more column appended to a series' name made of several, after " / ". A cell
// that holds a "/" or starts with a quote is quoted (quotes inside doubled), so that no two rows
// of different cells share a name: ("Oslo / tea", "coffee") and ("Oslo", "tea / coffee") stay
// two series, "\"Oslo / tea\" / coffee" and "Oslo / \"tea / coffee\"".
void AppendNamePart(std::string& name, std::string_view cell);

class CsvReader;

// The start the dated and table readers share: the season's first month checked, the summary
// emptied and the file opened. False with `error` set when either fails.
bool OpenDelimitedFile(const std::string& path, const InputOptions& options, CsvReader& csv,
    std::vector<SeriesSummary>& summary, std::string& error);

// The header of a dated or long file (`layout` names it in the message about an empty file):
// read into `names`, an unnamed column called "column N", two columns of one name refused.
// `line` is the header's line; `firstUnnamed`, when given, whether the first column had no name.
// False with `error` set, and `stage` saying why.
// The notice that rows or columns (`what`: "row", "column") of periods other than months are left
// out: how many and the first of them.
std::string OtherPeriodsLeftOut(const std::string& path, long long count, const char* what, const std::string& first);

// The delimiter as the plan tells it: taken from the header line.
void PlanDelimiter(ReadingPlan* plan, char delimiter);

// The faults of a whole file of series, once its rows are read: no row, a series asked for by
// --series that is not there, no value at all. False with `error` naming the file.
bool CheckWholeFile(const std::string& path, long long rows, const std::vector<std::string>& wanted,
    const std::function<bool(const std::string&)>& named, bool anyValue, std::string& error);

// A cell that heads a row of totals (Total, Sum, All, Insgesamt, Ensemble, Totale, ...), in any
// case: such a row under a table's years, or under a file's series, is left out with a notice.
bool NamesTotal(std::string_view text);

// A value cell's flags ("805203 p", ": c") into the year's note, as every layout notes them.
void NoteCellFlags(SeasonGrouper& series, int year, int month, std::string_view cell, Cell read);

// The file has ended: every series' years go out, the series' years together, and each series'
// counts are added to `summary` in the order of `held`.
void HandOnEverySeries(const std::vector<SeasonGrouper*>& held, std::vector<SeriesSummary>& summary);

bool ReadHeaderNames(CsvReader& csv, const char* layout, std::vector<std::string>& names, long long& line,
    std::string& error, ReadFailure& stage, bool* firstUnnamed = nullptr, ReadingPlan* plan = nullptr);

bool ReadDatedFile(const std::string& path, const InputOptions& options, const SeasonHandler& onYear,
    const NoticeHandler& onNotice, std::vector<SeriesSummary>& summary, std::string& error,
    ReadFailure* failure = nullptr);

bool ReadTableFile(const std::string& path, const InputOptions& options, const SeasonHandler& onYear,
    const NoticeHandler& onNotice, std::vector<SeriesSummary>& summary, std::string& error,
    ReadFailure* failure = nullptr);

// What a layout read as a long file adds to it (SDMX-CSV). `header` settles the columns from the
// header's names into `options` (as --id-columns, --date-column and --value-column would), or
// refuses the header with `problem` (put after the file and line). `row` sees each row's fields
// before they are read: it refuses the row with `problem` (", column ...: ..." after the file and
// line) and `stage`, or names the flags of its value ("p"), which go into the note of the year; it
// may rewrite the value's text (UNIT_MULT as an exponent). Refused with `problem` empty, the row is
// of a period other than a month and left out, counted in a notice that quotes `flags` ("FREQ Q").
struct LongLayout {
    const char* name = "long"; // the layout, as the message about an empty file names it
    std::function<bool(const std::vector<std::string>& names, InputOptions& options, std::string& problem)> header;
    std::function<bool(
        std::vector<std::string>& fields, long long line, std::string& flags, std::string& problem, ReadFailure& stage)>
        row;
};

bool ReadLongFile(const std::string& path, const InputOptions& options, const SeasonHandler& onYear,
    std::vector<SeriesSummary>& summary, std::string& error, ReadFailure* failure = nullptr,
    const LongLayout* layout = nullptr, const NoticeHandler& onNotice = {});

// SDMX-CSV (1.0 with DATAFLOW, 2.0 with STRUCTURE, STRUCTURE_ID and ACTION): a long file whose
// series are named by the dimension columns, dated by TIME_PERIOD and valued by OBS_VALUE, with
// OBS_FLAG and OBS_STATUS noted in the year's note. Monthly rows only (FREQ M).
bool ReadSdmxFile(const std::string& path, const InputOptions& options, const SeasonHandler& onYear,
    std::vector<SeriesSummary>& summary, std::string& error, ReadFailure* failure = nullptr,
    const NoticeHandler& onNotice = {});

// Eurostat's tab-separated layout: a first column of comma-joined codes naming each row's series
// (headed "unit,geo\TIME_PERIOD"), then one column a month (2019-01 or 2019M01, in either order),
// cells of a value and its flags ("805203 p") or a missing mark (":", ": c").
bool ReadEurostatFile(const std::string& path, const InputOptions& options, const SeasonHandler& onYear,
    std::vector<SeriesSummary>& summary, std::string& error, ReadFailure* failure = nullptr,
    const NoticeHandler& onNotice = {});

// A file wide by time (WideHeader): each row a series, its cells the months' values, read with the
// marks of a dated file's numbers. Every series is held to the end of the file.
bool ReadWideFile(const std::string& path, const InputOptions& options, const SeasonHandler& onYear,
    const NoticeHandler& onNotice, std::vector<SeriesSummary>& summary, std::string& error,
    ReadFailure* failure = nullptr);

} // namespace gini

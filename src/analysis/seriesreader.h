#pragma once

#include "inputfile.h"
#include "readingplan.h"
#include "seasons.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gini {

// The layouts the report reads. Plain is the monthly data file of DataFile: values only.
// Dated: a header, then one row a month with a date and one column a series. Table: a header with
// a year column and twelve month columns, one row a year. Long: a header, then one row per series
// and month, with id columns naming the series, a date column and a value column. Sdmx: SDMX-CSV,
// a long file whose columns SDMX names (TIME_PERIOD, OBS_VALUE, the dimensions, flags). Eurostat:
// Eurostat's tab-separated files, one row a series and one column a month. Wide: any other file
// wide by time, its rows series and its columns months (WideHeader).
enum class InputKind { Plain, Dated, Table, Long, Sdmx, Eurostat, Wide };

// "plain", "dated", "table", "long", "sdmx", "eurostat", "wide"; and back, false for any other name.
const char* InputKindName(InputKind kind);
bool InputKindFromName(const std::string& name, InputKind& kind);

// Decides the layout from the first non-blank line: without a letter it is a plain file (which
// never has a header); a tab-separated header whose first field ends in \TIME_PERIOD (or \time)
// is Eurostat's; a header naming TIME_PERIOD and OBS_VALUE is SDMX-CSV; a header whose columns
// are two or more months of a year (ReadWideHeader) is wide by time; a header naming two or
// more months (Jan, February, ...) or the months 1 to 12 starts a table. Any other header is a
// long file when the rows below it show it for certain (LooksLikeLongRows), else a dated file.
// `why` says which was found, for messages.
// False with `error` set when the file cannot be read. `skipLines` lines above the header
// (--skip) are passed over first; when none are stated, those FindTableStart finds are. `encoding`
// is the one --encoding states.
bool DetectInputKind(const std::string& path, InputKind& kind, std::string& why, std::string& error,
    long long skipLines = 0, bool skipStated = false, const InputFile::Encoding& encoding = InputFile::Encoding::Utf8);

// A date written in two columns, as labour and statistics offices' flat files write it
// (`series_id year period value`, `Jahr;Monat;Wert`): a column named as a year and one named as
// the period or the month. False when the header has no such pair.
bool FindYearPeriodColumns(const std::vector<std::string>& names, std::size_t& year, std::size_t& period);

// A column named as the period or the month of a date in two columns: period, month, Monat,
// mois, mes, ... in any case.
bool IsPeriodName(std::string_view name);

// A year (2019) or a quarter or half of one (2019 Q1, 2019Q1, 2019-Q1, 2019 H2, 2019S1, 2019 M13)
// in a date cell or a column's heading: a period other than a month, left out where months are read.
bool IsOtherPeriod(std::string_view text);

// The month a column's heading names with its year (2019M01, 2019-01, 2019-M01, Jan 2020, janv.
// 2020: a month date of ReadMonthDate that is not also a number, as 201901 is); 0 for any other.
int HeadingMonth(std::string_view text, int& year);

// The header of a file wide by time, as national data portals, dashboards and pandas write it:
// one row a series, named by the columns before the first period, and one column a month.
//   region,2019M01,2019M02,...        (one line: each heading a month with its year)
//   year,2019,2019,...                (pandas' pivot_table(columns=["year", "month"]).to_csv():
//   month,1,2,...                      a line of years and one of months, in either order,
//   region,,,...                       then the index's names, when it has them)
// Columns of other periods (2019, 2019Q1) among the months are left out, and so are columns that
// are no period after the first one (pandas' margins, "All"; a "Total").
struct WideHeader {
    struct Month {
        int year = 0;
        int month = 0;
        std::size_t column = 0;
    };
    bool pivot = false; // pandas' two lines of levels
    std::size_t idColumns = 0; // the columns before the first period: they name a row's series
    std::vector<std::string> names; // each column's name, a pivot's month as "2019-01"
    std::vector<Month> months; // in the file's order
    std::vector<std::size_t> otherPeriods; // columns of a year, a quarter or a half
    std::vector<std::size_t> leftOut; // columns after the first period that are no period
};

// The header from the file's first line and, for a pivot, the line after it (`second`, empty when
// there is none). False when it names no month of a year; `header.pivot` says whether it takes
// both lines.
bool ReadWideHeader(const std::vector<std::string>& first, const std::vector<std::string>& second, WideHeader& header);

// Names of columns that are no quantity and name no series by themselves: an id as agencies and
// statistics offices write one beside their data (id, code, station, site, *_id, *_no, *_nr,
// *_code; Statistics Canada's DGUID, VECTOR, COORDINATE, DECIMALS), in any case.
bool IsIdColumnName(std::string_view name);

// A column of footnote, status or flag codes (footnote_codes, status, symbol, flag, terminated,
// obs_status, ...), whose codes go into the year's note.
bool IsFlagColumnName(std::string_view name);

// A long file's column of values by its name: value, VALUE, OBS_VALUE, in any case.
bool IsValueColumnName(std::string_view name);

// The month of a period cell: M01 to M12, 1 to 12 or a month's name; 0 for a period that is not a
// month (M13, the annual average; Q1 to Q4; S01, S02; HALF1, HALF2; Annual); -1 for anything else.
int PeriodMonth(std::string_view text);

// True when a header names two or more months by a name seldom meant otherwise (English, or of
// four letters or more: IsDistinctMonthName), or all twelve by any name or number.
bool LooksLikeTableHeader(const std::vector<std::string>& fields);

// True when the rows under a header can only be a long file's: one column where every row holds
// a month date (not also a number), exactly one other where every row holds a number or a
// missing mark, every other column text, and one date text on two rows whose texts differ (a
// dated file holds each date once). `decimalComma`: the numbers have one (a semicolon file).
// With the header's `names`, a column named as the values (VALUE, OBS_VALUE) is the one of numbers,
// and columns of flags (STATUS, SYMBOL), of ids written as numbers (DECIMALS, UOM_ID) and empty
// throughout stand beside them.
bool LooksLikeLongRows(
    const std::vector<std::vector<std::string>>& rows, bool decimalComma, const std::vector<std::string>& names = {});

// A sentence to put behind an error in a file whose layout was guessed: which one was assumed,
// why, and how to choose another.
std::string AssumedKindHint(InputKind kind, const std::string& why);

// How a dated file's daily or weekly rows become months: none (one row a month), their sum
// (rainfall, sales) or their mean (discharge, temperature, prices).
enum class Aggregation { None, Sum, Mean };

// "sum", "mean"; false for any other name.
bool AggregationFromName(const std::string& name, Aggregation& aggregation);

// How many years of a series were analysed and how many skipped for gaps.
struct SeriesSummary {
    std::string Name;
    long long Analysed = 0;
    long long Skipped = 0;
    bool operator==(const SeriesSummary&) const = default;
};

// A series' counts as soon as it has ended, with its number (SeasonYear::SeriesNo).
using SeriesEndHandler = std::function<void(int seriesNo, const SeriesSummary& counts)>;

struct InputOptions {
    int SeasonStart = 1; // 1 to 12: the month each year begins with
    int MaxGapYears = DefaultMaxGapYears; // --max-gap-years: the most years a series may skip
    std::string DateColumn; // dated: the date column's name; empty for the first column
    std::vector<std::string> Series; // the series to read, by name; empty for all
    bool DecimalComma = false; // a comma as decimal separator; always so with semicolons

    // How numbers and text are written, when the file cannot say (--decimal, --thousands,
    // --encoding), and the lines above the header (--skip).
    std::optional<char> Decimal; // the decimal mark stated, '.' or ','
    std::optional<char> Thousands; // the mark between thousands stated; NumberFormat::NoGrouping for none
    std::optional<InputFile::Encoding> Encoding; // without it a byte-order mark decides, else UTF-8
    long long SkipLines = 0; // lines before the header: a title, a source
    bool SkipStated = false; // --skip given, 0 included: no lines above the header are looked for
    std::string DateFormat; // dated: --date-format, empty for the forms read without it
    // Dated: daily or weekly rows (dates with a day) built into months, summed or averaged; a
    // month is complete when every day of it has a value, or MinDays days when that is above 0.
    Aggregation Aggregate = Aggregation::None;
    int MinDays = 0;
    // Long: the columns whose cells, joined by " / ", name a series, and the column of the values.
    // Empty: settled from the first row where that is certain.
    std::vector<std::string> IdColumns;
    std::string ValueColumn;
    // Where the readers write down each decision they make and what settled it (--explain);
    // none when nobody asks.
    ReadingPlan* Plan = nullptr;
    // Where a reader that knows a series has ended hands its counts on at once, with its number
    // (SeasonYear::SeriesNo), rather than listing it in the summary: a long file read series by
    // series then keeps nothing of the series done. None: every series is listed.
    const SeriesEndHandler* OnSeriesEnd = nullptr;
};

// The line under an RDB header that gives each column's width and kind ("5s", "15s", "20d", "14n").
bool IsColumnFormatRow(const std::vector<std::string>& fields);

// The checks of the readers' options that no single option makes (a decimal mark stated twice
// and differently, a mark between thousands that is the decimal mark too, --min-days without
// --aggregate) and of their ranges: the same for the command line and Python. False with
// `problem` set, in the command line's words.
bool CheckInputOptions(const InputOptions& options, std::string& problem);

using NoticeHandler = std::function<void(const std::string&)>;

// What stopped a reader, beside its message: callers that sort failures go by this, not by the
// message's words, which quote the file's text.
enum class ReadFailure {
    None,
    Options, // an option out of range
    Split, // the file cannot be read or split into fields (CsvReader's message)
    Header, // the header lacks or repeats a column, or names none picked
    Fields, // a row with more fields than its header
    Date, // a date or year that cannot be read
    Cell, // a cell that is neither a number nor a missing-cell mark
    Series, // a row without its series, or a second table for a series
    Duplicate, // the same month twice
    Daily, // several rows in one month without --aggregate
    Late, // a row whose year was handed on (a pipe out of date order)
    Empty, // no header, no rows or no value in the file; a series picked that is not there
};

// Whether the reader can read the file twice: a regular file, not a pipe or standard input ("-").
bool CanReadTwice(const std::string& path);

// Reads a dated file or a table and hands every year of every series to `onYear` as soon as it
// is settled (SeasonGrouper); notices (a text column left out) go to `onNotice`. On a fault in the
// file it returns false with `error` naming the file, the line, the column and the text, and
// `failure` (when given) saying which kind of fault it is; the years handed on before stay valid.
// `summary` lists the series in order with their counts.
//
// Years go out oldest first whatever order the rows come in. A file that can be read twice (a
// regular file) has its dates looked at first: rows in date order (within about a year) are then
// read as a stream in bounded memory; any other order, newest first included, holds the series
// whole and hands them on at the end. A pipe is read once, as a stream: a file newest first is held
// whole, and a row further out of order than about a year is a Late failure.
bool ReadSeriesFile(const std::string& path, InputKind kind, const InputOptions& options, const SeasonHandler& onYear,
    const NoticeHandler& onNotice, std::vector<SeriesSummary>& summary, std::string& error,
    ReadFailure* failure = nullptr);

} // namespace gini

// The dated and table readers of the batch report on any bytes, with options chosen by the input's
// first bytes (and the SDMX-CSV and Eurostat readers likewise). No crash, hang or sanitizer report; every year handed
// on has twelve finite values or a note saying why not; no series hands on a year twice or goes back in time; a failure
// names the file and a line; the counts of years analysed and skipped match the years handed on.
//
// The same bytes also go through the field splitter (CsvReader) and through a second splitter
// written here from the README's and the header's description, which holds the whole input and
// walks it by index instead of streaming it through a buffer: both must give the same records on
// the same lines and stop at the same place for the same reason.
//
// Input layout: three option bytes, then the file.
//   byte 0: bit 0 decimal comma; bit 1 pick the date column; bit 2 pick series; bit 3 also ask
//           for a series that is not there; bits 4-7 the season's first month (0-15 mod 12, + 1).
//   byte 1: low nibble the date column's index, high nibble which of the other columns to pick.
//   byte 2: 0xe0 and up (one input in eight, as they are slow): a blank line is put after the
//           first line, so long that the reader's buffer refills (low five bits) times 4, minus 16,
//           bytes into what follows. Below: low three bits 001, the series readers read the file
//           through a pipe (once, as a stream, where a row out of order is late) instead of by its
//           name (in any order); bits 3-4 01 or 10, --aggregate sum or mean; bit 5, --min-days 4.
// The file's bytes also draw the series that are written as SDMX-CSV and Eurostat TSV with known
// values (checkGeneratedLayouts).

#include "csvfields.h"
#include "fuzzfile.h"
#include "inputfile.h"
#include "seasons.h"
#include "seriesreader.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// CsvReader reads the file a buffer at a time; padding makes its refills fall inside the data.
const std::size_t CsvBuffer = gini::InputFile::BufferSize();

// The input begins with a UTF-16 byte-order mark.
bool utf16 = false;

// Messages keep names in UTF-8 as they are and escape everything else a terminal could act on.
bool printable(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7f)
            return false;
    }
    return gini::IsValidUtf8(text) && text.find("\xC2\x9B") == std::string_view::npos;
}

// ---- The second splitter ------------------------------------------------------------------

enum class Stop { End, Failed };
enum class Problem { None, Unclosed, TextAfterQuote, LongQuoted, LongField, TooManyFields };

struct Record {
    long long line = 0;
    std::vector<std::string> fields;
    bool operator==(const Record&) const = default;
};

struct Split {
    char delimiter = ',';
    std::vector<Record> records;
    Stop stop = Stop::End;
    Problem problem = Problem::None;
    long long line = 0; // of the failure
};

std::string_view withoutBom(std::string_view file)
{
    if (file.substr(0, 3) == "\xEF\xBB\xBF")
        file.remove_prefix(3);
    return file;
}

// The first non-blank line decides: the most frequent of tab, semicolon and comma between pairs
// of quotes' outside, ties in that order, a comma when there is none. `lineEnd` is where that line
// ends (after its line end), or npos when the file ends first.
char detect(std::string_view file, std::size_t& lineEnd)
{
    int tabs = 0, semicolons = 0, commas = 0;
    bool quoted = false;
    bool seen = false;
    lineEnd = std::string_view::npos;
    for (std::size_t i = 0; i < file.size(); ++i) {
        const char c = file[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '\n' || c == '\r')) {
            if (seen) {
                lineEnd = i + (c == '\r' && i + 1 < file.size() && file[i + 1] == '\n' ? 2 : 1);
                break;
            }
            continue;
        } else if (!quoted) {
            tabs += c == '\t';
            semicolons += c == ';';
            commas += c == ',';
        }
        if (c != ' ' && c != '\n' && c != '\r')
            seen = true;
    }
    const int most = std::max({ tabs, semicolons, commas });
    return most == 0 ? ',' : tabs == most ? '\t' : semicolons == most ? ';' : ',';
}

Split split(std::string_view file, char delimiter)
{
    Split out;
    out.delimiter = delimiter;
    const auto blank = [&](char c) { return c == ' ' || (c == '\t' && delimiter != '\t'); };
    const auto lineEndAt = [&](std::size_t i) { return i < file.size() && (file[i] == '\n' || file[i] == '\r'); };
    // The length of the line end at i: CRLF is one line end.
    const auto lineEndLength = [&](std::size_t i) -> std::size_t {
        return file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n' ? 2 : 1;
    };
    const auto fail = [&](Problem problem, long long line) {
        out.stop = Stop::Failed;
        out.problem = problem;
        out.line = line;
        return out;
    };

    std::size_t i = 0;
    long long line = 1;
    for (;;) {
        Record record;
        record.line = line;
        bool anything = false;
        for (;;) {
            if (record.fields.size() == gini::CsvReader::MaxFields)
                return fail(Problem::TooManyFields, line);
            std::string field;
            while (i < file.size() && blank(file[i]))
                ++i;
            if (i < file.size() && file[i] == '"') {
                anything = true;
                const long long opened = line;
                ++i;
                for (;;) {
                    if (i == file.size())
                        return fail(Problem::Unclosed, opened);
                    char c = file[i];
                    if (c == '"') {
                        if (i + 1 == file.size() || file[i + 1] != '"') {
                            ++i;
                            break;
                        }
                        i += 2;
                    } else if (c == '\n' || c == '\r') {
                        // A line end inside quotes is the field's own, kept as the file holds it;
                        // a CRLF counts one line.
                        if (c == '\n' || i + 1 == file.size() || file[i + 1] != '\n')
                            ++line;
                        ++i;
                    } else {
                        ++i;
                    }
                    if (field.size() == gini::CsvReader::MaxField)
                        return fail(Problem::LongQuoted, line);
                    field += c;
                }
                while (i < file.size() && blank(file[i]))
                    ++i;
                if (i < file.size() && file[i] != delimiter && !lineEndAt(i))
                    return fail(Problem::TextAfterQuote, line);
            } else {
                const std::size_t start = i;
                while (i < file.size() && file[i] != delimiter && !lineEndAt(i))
                    ++i;
                // The limit counts what follows the leading blanks, trailing blanks included.
                if (i - start > gini::CsvReader::MaxField)
                    return fail(Problem::LongField, line);
                std::string_view text = file.substr(start, i - start);
                while (!text.empty() && blank(text.back()))
                    text.remove_suffix(1);
                field = text;
                anything = anything || !field.empty();
            }
            record.fields.push_back(std::move(field));
            if (i < file.size() && file[i] == delimiter) {
                ++i;
                continue;
            }
            break;
        }
        const bool atEnd = i == file.size();
        if (!atEnd) {
            i += lineEndLength(i);
            ++line;
        }
        if (anything)
            out.records.push_back(std::move(record));
        else if (atEnd)
            return out;
    }
}

// The reader's failure code, not its message: the message quotes the field, which may hold any
// phrase.
Problem problemOf(gini::CsvReader::Failure failure)
{
    switch (failure) {
    case gini::CsvReader::Failure::Unclosed:
        return Problem::Unclosed;
    case gini::CsvReader::Failure::TextAfterQuote:
        return Problem::TextAfterQuote;
    case gini::CsvReader::Failure::LongQuoted:
        return Problem::LongQuoted;
    case gini::CsvReader::Failure::LongField:
        return Problem::LongField;
    case gini::CsvReader::Failure::TooManyFields:
        return Problem::TooManyFields;
    case gini::CsvReader::Failure::None:
    case gini::CsvReader::Failure::Read:
    case gini::CsvReader::Failure::NotText:
        break;
    }
    return Problem::None;
}

[[noreturn]] void disagree(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "the splitters disagree: %s: %s\n", what, detail.c_str());
    std::abort();
}

std::string show(const Record& record)
{
    std::string text = "line " + std::to_string(record.line) + ":";
    for (const std::string& field : record.fields)
        text += " " + gini::QuoteText(field);
    return text;
}

// CsvReader against the second splitter, with the delimiter detected and, where the input asks
// for it, given.
void compareSplitters(const std::string& path, std::string_view file, std::optional<char> given)
{
    std::size_t lineEnd = 0;
    const Split expected = split(withoutBom(file), given ? *given : detect(withoutBom(file), lineEnd));

    gini::CsvReader csv;
    FUZZ_CHECK(csv.Open(path));
    if (given)
        csv.SetDelimiter(*given);
    std::vector<std::string> fields;
    std::size_t n = 0;
    gini::CsvReader::Next next;
    while ((next = csv.ReadRecord(fields)) == gini::CsvReader::Next::Record) {
        const Record actual { csv.Line(), fields };
        if (n == expected.records.size())
            disagree("a record more", show(actual));
        if (!(actual == expected.records[n]))
            disagree("a different record", "expected " + show(expected.records[n]) + ", read " + show(actual));
        ++n;
    }
    if (csv.Delimiter() != expected.delimiter)
        disagree(
            "a different delimiter", std::string(1, expected.delimiter) + " expected, " + csv.Delimiter() + " read");
    // A record holding a field that is not UTF-8 is refused, naming --encoding: the second
    // splitter's record there holds such a field, and the comparison ends with it.
    if (next == gini::CsvReader::Next::Failed && csv.FailedFor() == gini::CsvReader::Failure::NotText) {
        FUZZ_CHECK(n < expected.records.size() && printable(csv.Error()));
        const std::vector<std::string>& refused = expected.records[n].fields;
        FUZZ_CHECK(
            std::any_of(refused.begin(), refused.end(), [](const std::string& f) { return !gini::IsValidUtf8(f); }));
        return;
    }
    if (n != expected.records.size())
        disagree("a record fewer", show(expected.records[n]) + " expected; the reader: " + csv.Error());
    if (next == gini::CsvReader::Next::End) {
        if (expected.stop != Stop::End)
            disagree("the reader ends", "the second splitter fails on line " + std::to_string(expected.line));
        FUZZ_CHECK(csv.Error().empty());
        return;
    }
    const std::string& error = csv.Error();
    FUZZ_CHECK(printable(error));
    if (expected.stop != Stop::Failed)
        disagree("the reader fails", error);
    const std::string at = path + ": line " + std::to_string(expected.line) + ": ";
    if (error.rfind(at, 0) != 0 || problemOf(csv.FailedFor()) != expected.problem)
        disagree("a different failure",
            error + " (expected line " + std::to_string(expected.line) + ", problem "
                + std::to_string(static_cast<int>(expected.problem)) + ")");
    // End and Failed stick.
    FUZZ_CHECK(csv.ReadRecord(fields) == next);
}

// ---- The series readers -------------------------------------------------------------------

struct Year {
    std::string series;
    int seriesNo = 0;
    int year = 0;
    bool complete = false;
    gini::MonthValues values {};
};

// The date column as the dated reader settles it: the one named, or the first, or the second
// when the first is an unnamed column of row numbers counting from 0 or 1 (pandas, R).
std::size_t dateColumnOf(const Split& table, const std::vector<std::string>& names, const gini::InputOptions& options)
{
    if (!options.DateColumn.empty())
        return static_cast<std::size_t>(std::find(names.begin(), names.end(), options.DateColumn) - names.begin());
    int year = 0;
    int month = 0;
    if (table.records.size() > 1 && !table.records[0].fields.empty() && table.records[0].fields[0].empty()
        && names.size() >= 3) {
        const std::vector<std::string>& row = table.records[1].fields;
        if (row.size() >= 2 && (row[0] == "0" || row[0] == "1") && !gini::ReadMonthDate(row[0], year, month)
            && gini::ReadMonthDate(row[1], year, month))
            return 1;
    }
    return 0;
}

// A cell as the dated reader reads it: a number in a spreadsheet's cell format ("$5", "45.2%",
// "(2,328)") too, which it reads only when its column has one form throughout.
gini::Cell readValue(std::string_view text, const gini::NumberFormat& format, double& value)
{
    gini::Decoration decoration;
    return gini::ReadCell(text, format, value, decoration);
}

// A year or a quarter among a dated file's months (2019, 2019 Q1), which the reader leaves out.
bool otherPeriod(std::string_view text)
{
    int year = 0;
    int month = 0;
    text = gini::TrimBlanks(text);
    if (gini::ReadMonthDate(text, year, month) || text.size() < 4
        || !std::all_of(text.begin(), text.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::string_view rest = text.substr(4);
    if (!rest.empty() && (rest[0] == ' ' || rest[0] == '-'))
        rest.remove_prefix(1);
    return rest.empty() || gini::PeriodMonth(rest) == 0;
}

// The marks a dated file that was read has its values in. Stated, or a comma-separated file's
// decimal point, with a comma between thousands when a value ("1,234.5") can mean nothing else;
// else the one decimal mark under which every value holding a period or a comma is a number, its
// grouping the other mark, a blank or an apostrophe, whichever reads the cells. A file whose
// values fit both marks, where any value holds one, must have been refused.
gini::NumberFormat marksOf(const Split& table, const std::vector<std::string>& names, std::size_t dateColumn,
    const gini::InputOptions& options, const std::vector<gini::SeriesSummary>& summary)
{
    const auto eachValue = [&](const auto& with) {
        for (std::size_t r = 1; r < table.records.size(); ++r) {
            const std::vector<std::string>& row = table.records[r].fields;
            int year = 0;
            int month = 0;
            if (dateColumn < row.size() && otherPeriod(row[dateColumn]))
                continue;
            if (r > 1 && !(dateColumn < row.size() && gini::ReadMonthDate(row[dateColumn], year, month)))
                break;
            for (const gini::SeriesSummary& s : summary) {
                const auto c = static_cast<std::size_t>(std::find(names.begin(), names.end(), s.Name) - names.begin());
                if (c < row.size())
                    with(row[c]);
            }
        }
    };
    if (options.Decimal || options.DecimalComma || table.delimiter == ',' || options.Thousands) {
        gini::NumberFormat format
            = gini::SettleNumberFormat(options.Decimal, options.Thousands, options.DecimalComma, ',');
        if (format.Grouping == gini::NumberFormat::Unsettled) {
            eachValue([&](const std::string& cell) {
                double value = 0;
                if (cell.find(',') == std::string::npos
                    || readValue(cell, gini::NumberFormat { '.', ',' }, value) != gini::Cell::Number)
                    return;
                for (const char grouping : { '.', ' ', '\'', gini::NumberFormat::NoGrouping }) {
                    if (readValue(cell, gini::NumberFormat { ',', grouping }, value) == gini::Cell::Number)
                        return;
                }
                format.Grouping = ',';
            });
        }
        return format;
    }
    bool point = true;
    bool comma = true;
    bool marked = false;
    std::vector<std::string> cells;
    eachValue([&](const std::string& cell) {
        if (cell.find_first_of(".,") == std::string::npos)
            return;
        const auto reads = [&](char decimal, double& value) {
            for (const char grouping : { decimal == '.' ? ',' : '.', ' ', '\'', gini::NumberFormat::NoGrouping }) {
                if (readValue(cell, gini::NumberFormat { decimal, grouping }, value) == gini::Cell::Number)
                    return true;
            }
            return false;
        };
        double pointValue = 0;
        double commaValue = 0;
        bool byPoint = reads('.', pointValue);
        bool byComma = reads(',', commaValue);
        // "5 kr.": the period is the currency's, and the cell shows no mark.
        if (byPoint && byComma && pointValue == commaValue)
            byPoint = byComma = false;
        marked = marked || byPoint || byComma;
        if (byPoint || byComma) {
            point = point && byPoint;
            comma = comma && byComma;
            cells.push_back(cell);
        }
    });
    FUZZ_CHECK(point || comma);
    FUZZ_CHECK(!marked || !(point && comma));
    const char decimal = comma && !point ? ',' : '.';
    for (const char grouping : { decimal == '.' ? ',' : '.', ' ', '\'' }) {
        double value = 0;
        if (std::all_of(cells.begin(), cells.end(), [&](const std::string& cell) {
                return readValue(cell, gini::NumberFormat { decimal, grouping }, value) == gini::Cell::Number;
            }))
            return { decimal, grouping };
    }
    return { decimal, gini::NumberFormat::NoGrouping };
}

// A dated file read whole, row by row, with no grouper: every value of every series by its month
// counted from January of year 0. A year the reader calls complete must hold exactly these values,
// and every season whose twelve months all have one must come out complete.
// The text after its first `count` lines, each ended by LF, CRLF or a lone CR.
std::string_view afterLines(std::string_view text, long long count)
{
    std::size_t i = 0;
    for (; count > 0 && i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            --count;
        }
    }
    return text.substr(i);
}

// `options` hold what the reader's plan stated beside the options given: the lines above the
// header it found and the date column it took, which this check takes as they are.
void checkDatedYears(std::string_view file, const gini::InputOptions& options,
    const std::vector<gini::SeriesSummary>& summary, const std::vector<Year>& years)
{
    std::size_t lineEnd = 0;
    const std::string_view text = afterLines(withoutBom(file), options.SkipLines);
    Split table = split(text, detect(text, lineEnd));
    // The line under an agency's header that describes its columns is no row.
    if (table.records.size() > 1 && gini::IsColumnFormatRow(table.records[1].fields))
        table.records.erase(table.records.begin() + 1);
    FUZZ_CHECK(table.stop == Stop::End && !table.records.empty());
    std::vector<std::string> names = table.records.front().fields;
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (names[c].empty())
            names[c] = "column " + std::to_string(c + 1);
    }
    const std::size_t dateColumn = dateColumnOf(table, names, options);
    FUZZ_CHECK(dateColumn < names.size());
    const gini::NumberFormat marks = marksOf(table, names, dateColumn, options, summary);

    // With --aggregate, every day's value first, by month and day.
    const bool aggregate = options.Aggregate != gini::Aggregation::None;
    std::map<std::string, std::map<long long, std::map<int, double>>> days;
    std::map<std::string, std::map<long long, double>> values;
    for (std::size_t r = 1; r < table.records.size(); ++r) {
        const std::vector<std::string>& row = table.records[r].fields;
        int year = 0;
        int month = 0;
        // Footnotes end the data: the first row without a date after the first with one.
        if (dateColumn < row.size() && otherPeriod(row[dateColumn]))
            continue;
        if (r > 1 && !(dateColumn < row.size() && gini::ReadMonthDate(row[dateColumn], year, month)))
            break;
        FUZZ_CHECK(dateColumn < row.size() && gini::ReadMonthDate(row[dateColumn], year, month));
        int day = 0;
        if (aggregate)
            FUZZ_CHECK(std::sscanf(row[dateColumn].c_str(), "%*d-%*d-%d", &day) == 1 && day >= 1 && day <= 31);
        for (const gini::SeriesSummary& s : summary) {
            const std::size_t c
                = static_cast<std::size_t>(std::find(names.begin(), names.end(), s.Name) - names.begin());
            FUZZ_CHECK(c < names.size() && c != dateColumn);
            double value = 0;
            if (c >= row.size() || readValue(row[c], marks, value) != gini::Cell::Number)
                continue;
            if (aggregate)
                FUZZ_CHECK(days[s.Name][year * 12LL + month - 1].emplace(day, value).second);
            else
                FUZZ_CHECK(values[s.Name].emplace(year * 12LL + month - 1, value).second);
        }
    }
    // A month is its days' sum or mean, in day order, when enough days have a value.
    for (const auto& [name, months] : days) {
        for (const auto& [index, byDay] : months) {
            const int year = static_cast<int>(index / 12);
            const int month = static_cast<int>(index % 12) + 1;
            static constexpr int lengths[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
            const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            const int length = lengths[month - 1] + (month == 2 && leap);
            const int needed = options.MinDays > 0 ? std::min(options.MinDays, length) : length;
            if (static_cast<int>(byDay.size()) < needed)
                continue;
            double sum = 0;
            for (const auto& [day, value] : byDay)
                sum += value;
            values[name][index]
                = options.Aggregate == gini::Aggregation::Sum ? sum : sum / static_cast<double>(byDay.size());
        }
    }
    const auto monthOf = [&](int season, int p) { return season * 12LL + options.SeasonStart - 1 + p; };
    std::map<std::string, std::set<int>> complete;
    for (const Year& y : years) {
        const std::map<long long, double>& known = values[y.series];
        int found = 0;
        for (int p = 0; p < gini::MonthsPerYear; ++p) {
            const auto v = known.find(monthOf(y.year, p));
            if (v == known.end())
                continue;
            ++found;
            if (y.complete && std::memcmp(&v->second, &y.values[p], sizeof(double)) != 0) {
                std::fprintf(stderr, "series %s, %d, month %d of the season: %.17g in the file, %.17g handed on\n",
                    gini::QuoteText(y.series).c_str(), y.year, p + 1, v->second, y.values[p]);
                std::abort();
            }
        }
        FUZZ_CHECK(y.complete == (found == gini::MonthsPerYear));
        if (y.complete)
            complete[y.series].insert(y.year);
    }
    for (const auto& [name, known] : values) {
        std::map<int, int> months;
        for (const auto& [month, value] : known)
            ++months[static_cast<int>((month - (options.SeasonStart - 1)) / 12)];
        for (const auto& [season, count] : months) {
            if (count == gini::MonthsPerYear && !complete[name].count(season)) {
                std::fprintf(stderr, "series %s: the season beginning in %d has twelve values, not handed on whole\n",
                    gini::QuoteText(name).c_str(), season);
                std::abort();
            }
        }
    }
}

// A failure names the file and, unless it is about the whole file (no header, no rows, no value,
// no series of the name asked for, options that do not fit the layout), a line; a duplicate names both lines.
void checkError(const std::string& path, const std::string& error, long long lines,
    gini::ReadFailure failure = gini::ReadFailure::Split)
{
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(printable(error));
    FUZZ_CHECK(error.rfind(path + ": ", 0) == 0);
    FUZZ_CHECK(failure != gini::ReadFailure::None);
    const std::string_view problem = std::string_view(error).substr(path.size() + 2);
    if (failure == gini::ReadFailure::Empty || failure == gini::ReadFailure::Options)
        return;
    long long first = 0;
    long long second = 0;
    if (failure == gini::ReadFailure::Duplicate || failure == gini::ReadFailure::Daily) {
        FUZZ_CHECK(std::sscanf(problem.data(), "lines %lld and %lld ", &first, &second) == 2);
        FUZZ_CHECK(1 <= first && first < second && second <= lines);
        return;
    }
    if (std::sscanf(problem.data(), "line %lld", &first) != 1) {
        std::fprintf(stderr, "no line in: %s\n", error.c_str());
        std::abort();
    }
    FUZZ_CHECK(1 <= first && first <= lines);
}

// "Rows may come in any order within about a year": in a pipe, a row may be called late only when
// a row before it lies more than a year after it.
void checkLate(std::string_view file, const gini::InputOptions& options, const std::string& error)
{
    const std::size_t at = error.find(": line ");
    long long line = 0;
    FUZZ_CHECK(at != std::string::npos && std::sscanf(error.c_str() + at, ": line %lld", &line) == 1);
    std::size_t lineEnd = 0;
    const Split table = split(withoutBom(file), detect(withoutBom(file), lineEnd));
    FUZZ_CHECK(!table.records.empty());
    std::vector<std::string> names = table.records.front().fields;
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (names[c].empty())
            names[c] = "column " + std::to_string(c + 1);
    }
    const std::size_t dateColumn = dateColumnOf(table, names, options);
    long long latest = -1;
    long long late = -1;
    for (std::size_t r = 1; r < table.records.size() && table.records[r].line <= line; ++r) {
        int year = 0;
        int month = 0;
        const std::vector<std::string>& row = table.records[r].fields;
        FUZZ_CHECK(dateColumn < row.size() && gini::ReadMonthDate(row[dateColumn], year, month));
        const long long index = year * 12LL + month - 1;
        if (table.records[r].line == line)
            late = index;
        else
            latest = std::max(latest, index);
    }
    FUZZ_CHECK(late >= 0);
    if (latest - late > 12)
        return;
    std::fprintf(stderr, "a row called late in rows that stray by a year or less: %s\n", error.c_str());
    std::abort();
}

void readSeries(const std::string& path, std::string_view file, gini::InputKind kind, const gini::InputOptions& options,
    long long lines, bool piped)
{
    std::vector<Year> years;
    std::map<std::string, int> seriesNo;
    std::map<std::string, std::set<int>> seen;
    std::map<std::string, int> lastYear;
    const gini::SeasonHandler onYear = [&](const gini::SeasonYear& y) {
        const std::string name(y.Series);
        // One number a series, one series a number.
        const auto [known, added] = seriesNo.try_emplace(name, y.SeriesNo);
        FUZZ_CHECK(known->second == y.SeriesNo);
        if (added) {
            for (const auto& [other, no] : seriesNo)
                FUZZ_CHECK(other == name || no != y.SeriesNo);
        }
        if (!options.Series.empty())
            FUZZ_CHECK(std::find(options.Series.begin(), options.Series.end(), name) != options.Series.end());

        FUZZ_CHECK(y.Label == gini::SeasonLabel(y.Year, options.SeasonStart));
        for (int p = 0; p < gini::MonthsPerYear; ++p)
            FUZZ_CHECK(y.MonthLabel[p] == gini::CalendarMonthLabels[(options.SeasonStart - 1 + p) % 12]);
        if (y.Complete) {
            // Only a statistics office's flags note a complete year: a cell's own ("1500 p") in
            // every layout, a flag column's in a long file.
            FUZZ_CHECK(y.Note.empty() || y.Note.rfind("flags: ", 0) == 0);
            for (const double v : y.MonthValue)
                FUZZ_CHECK(std::isfinite(v));
        } else {
            FUZZ_CHECK(y.Note.rfind("not covered: ", 0) == 0 || y.Note.rfind("missing: ", 0) == 0);
        }

        // Never the same year twice, and always oldest first.
        if (!seen[name].insert(y.Year).second) {
            std::fprintf(
                stderr, "series %s: the year %s handed on twice\n", gini::QuoteText(name).c_str(), y.Label.c_str());
            std::abort();
        }
        const auto [last, firstYear] = lastYear.try_emplace(name, y.Year);
        if (!firstYear) {
            if (y.Year < last->second) {
                std::fprintf(stderr, "series %s: the year %s handed on after %d\n", gini::QuoteText(name).c_str(),
                    y.Label.c_str(), last->second);
                std::abort();
            }
            last->second = y.Year;
        }
        years.push_back({ name, y.SeriesNo, y.Year, y.Complete, y.MonthValue });
    };
    const gini::NoticeHandler onNotice = [&](const std::string& notice) {
        FUZZ_CHECK(printable(notice));
        FUZZ_CHECK(notice.rfind(path + ": ", 0) == 0);
    };

    std::vector<gini::SeriesSummary> summary;
    std::string error;
    gini::ReadFailure failure = gini::ReadFailure::None;
    // The reader's plan says what it found; the checks below take that as stated.
    gini::ReadingPlan plan;
    gini::InputOptions planned = options;
    planned.Plan = &plan;
    const bool read = gini::ReadSeriesFile(path, kind, planned, onYear, onNotice, summary, error, &failure);
    gini::InputOptions stated = options;
    for (const auto& [option, value] : plan.Options) {
        if (option == "skip")
            stated.SkipLines = std::stoll(value);
        else if (option == "date-column")
            stated.DateColumn = value;
    }
    if (!read) {
        if (kind == gini::InputKind::Plain)
            FUZZ_CHECK(!error.empty());
        else
            checkError(path, error, lines, failure);
        // A file given by its name is read in any row order.
        FUZZ_CHECK(piped || failure != gini::ReadFailure::Late);
        // FUZZ_SKIP_LATE=1 leaves this check out, to look for other faults while a finding about
        // late rows is still open.
        static const bool skipLate = std::getenv("FUZZ_SKIP_LATE") != nullptr;
        if (kind == gini::InputKind::Dated && failure == gini::ReadFailure::Late && !skipLate && !utf16)
            checkLate(file, stated, error);
        return;
    }
    FUZZ_CHECK(kind != gini::InputKind::Plain);
    FUZZ_CHECK(error.empty());
    FUZZ_CHECK(failure == gini::ReadFailure::None);
    FUZZ_CHECK(!summary.empty());
    std::set<std::string> named;
    for (const gini::SeriesSummary& s : summary) {
        FUZZ_CHECK(named.insert(s.Name).second);
        long long analysed = 0;
        long long skipped = 0;
        for (const Year& y : years) {
            if (y.series == s.Name)
                ++(y.complete ? analysed : skipped);
        }
        if (analysed != s.Analysed || skipped != s.Skipped) {
            std::fprintf(stderr,
                "series %s: %lld analysed and %lld skipped handed on, the summary says %lld and %lld\n",
                gini::QuoteText(s.Name).c_str(), analysed, skipped, s.Analysed, s.Skipped);
            std::abort();
        }
    }
    for (const Year& y : years)
        FUZZ_CHECK(named.count(y.series) == 1);
    if (kind == gini::InputKind::Dated && !utf16)
        checkDatedYears(file, stated, summary, years);
}

// The file through a pipe, as a process substitution gives it: `read` gets the pipe's path.
template <class Read> void throughPipe(const std::string& file, Read read)
{
    int ends[2];
    FUZZ_CHECK(::pipe(ends) == 0);
    std::thread writer([&] {
        for (std::size_t done = 0; done < file.size();) {
            const ssize_t wrote = ::write(ends[1], file.data() + done, file.size() - done);
            if (wrote <= 0)
                break; // the reader stopped early and closed the pipe
            done += static_cast<std::size_t>(wrote);
        }
        ::close(ends[1]);
    });
    read("/proc/self/fd/" + std::to_string(ends[0]));
    ::close(ends[0]);
    writer.join();
}

// The header's names as the second splitter reads them, to pick columns by.
std::vector<std::string> headerNames(std::string_view file)
{
    std::size_t lineEnd = 0;
    const char delimiter = detect(withoutBom(file), lineEnd);
    Split head = split(withoutBom(file).substr(0, lineEnd), delimiter);
    return head.records.empty() ? std::vector<std::string> {} : head.records.front().fields;
}

// ---- The statistics offices' layouts, written here with known values ------------------------

// A few series of months with values, missing marks and flags, drawn from the input's bytes, are
// written as SDMX-CSV and as a Eurostat TSV in an order and form the bytes choose. Each layout
// must be detected as what it is, and read back to exactly the values written (UNIT_MULT applied
// as a decimal exponent), every season with twelve values complete, and its flags in the note;
// both layouts must hand on the same years with the same notes.
class Bytes {
public:
    explicit Bytes(std::string_view data)
        : m_data(data)
    {
    }
    unsigned Next() { return m_at < m_data.size() ? static_cast<unsigned char>(m_data[m_at++]) : 0u; }

private:
    std::string_view m_data;
    std::size_t m_at = 0;
};

struct Month {
    std::string text; // the value as written; empty for a missing month
    std::string flag; // empty, or one letter
};

struct Generated {
    int firstYear = 2000;
    int months = 0; // from January of firstYear
    std::vector<std::string> geo; // the series' codes
    std::vector<std::vector<Month>> values; // [series][month]
    int unitMult = 0; // SDMX only
};

Generated generate(Bytes& bytes)
{
    Generated g;
    g.firstYear = 1990 + static_cast<int>(bytes.Next() % 40);
    g.months = 1 + static_cast<int>(bytes.Next() % 40);
    const int series = 1 + static_cast<int>(bytes.Next() % 3);
    const unsigned mult = bytes.Next();
    g.unitMult = mult < 192 ? 0 : static_cast<int>(mult % 4);
    for (int s = 0; s < series; ++s) {
        g.geo.push_back(std::string("AT", 2) + static_cast<char>('A' + s));
        std::vector<Month> months;
        for (int m = 0; m < g.months; ++m) {
            const unsigned kind = bytes.Next();
            Month month;
            if (kind % 16 == 0) {
                // missing
            } else {
                const unsigned whole = bytes.Next() * 257u + bytes.Next();
                month.text = (kind % 16 == 1 ? "-" : "") + std::to_string(whole);
                if (kind & 0x10)
                    month.text += "." + std::to_string(bytes.Next() % 100);
            }
            if (kind & 0x20)
                month.flag = std::string(1, "pebc"[(kind >> 6) & 3]);
            months.push_back(month);
        }
        g.values.push_back(months);
    }
    return g;
}

std::string monthOf(int year, int month, char separator)
{
    return std::to_string(year) + separator + (month < 10 ? "0" : "") + std::to_string(month);
}

std::string writeSdmx(const Generated& g, unsigned form)
{
    const bool version2 = form & 1;
    std::string text = version2 ? "STRUCTURE,STRUCTURE_ID,ACTION,FREQ,UNIT,GEO,TIME_PERIOD,OBS_VALUE,OBS_FLAG"
                                : "DATAFLOW,FREQ,UNIT,GEO,TIME_PERIOD,OBS_VALUE,OBS_FLAG";
    text += g.unitMult != 0 || (form & 2) ? ",UNIT_MULT\n" : "\n";
    std::vector<std::pair<int, int>> rows; // series, month
    for (std::size_t s = 0; s < g.values.size(); ++s) {
        for (int m = 0; m < g.months; ++m)
            rows.emplace_back(static_cast<int>(s), m);
    }
    if (form & 4) // interleaved: month by month
        std::stable_sort(rows.begin(), rows.end(), [](auto a, auto b) { return a.second < b.second; });
    if (form & 8) // newest first
        std::reverse(rows.begin(), rows.end());
    if (form & 16) { // rows in a scrambled order, as a database without ORDER BY
        for (std::size_t i = 1; i < rows.size(); ++i)
            std::swap(rows[i], rows[(i * 7 + form) % (i + 1)]);
    }
    for (const auto& [s, m] : rows) {
        const Month& month = g.values[static_cast<std::size_t>(s)][static_cast<std::size_t>(m)];
        text += version2 ? "dataflow,ESTAT:NIGHTS(1.0),I," : "ESTAT:NIGHTS(1.0),";
        text += "M,NR," + g.geo[static_cast<std::size_t>(s)] + ',' + monthOf(g.firstYear + m / 12, m % 12 + 1, '-')
            + ',' + month.text + ',' + month.flag;
        text += g.unitMult != 0 || (form & 2) ? "," + std::to_string(g.unitMult) + "\n" : "\n";
    }
    return text;
}

std::string writeEurostat(const Generated& g, unsigned form)
{
    const bool freq = form & 1;
    std::string text = std::string(freq ? "freq," : "") + "unit,geo" + ((form & 2) ? "\\time" : "\\TIME_PERIOD");
    std::vector<int> columns;
    for (int m = 0; m < g.months; ++m)
        columns.push_back(m);
    if (!(form & 4)) // newest first, as the bulk download writes them
        std::reverse(columns.begin(), columns.end());
    for (const int m : columns)
        text += '\t' + monthOf(g.firstYear + m / 12, m % 12 + 1, (form & 8) ? 'M' : '-') + ' ';
    text += '\n';
    for (std::size_t s = 0; s < g.values.size(); ++s) {
        text += std::string(freq ? "M," : "") + "NR," + g.geo[s];
        for (const int m : columns) {
            const Month& month = g.values[s][static_cast<std::size_t>(m)];
            text += '\t' + (month.text.empty() ? std::string(":") : month.text) + ' ' + month.flag;
        }
        text += '\n';
    }
    return text;
}

struct ReadYear {
    std::string series;
    int year = 0;
    bool complete = false;
    gini::MonthValues values {};
    std::string note;
    bool operator==(const ReadYear&) const = default;
};

std::vector<ReadYear> readGenerated(
    const std::string& text, gini::InputKind kind, const gini::InputOptions& options, std::string& error)
{
    static FuzzFile file;
    const std::string& path = file.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    gini::InputKind detected = gini::InputKind::Plain;
    std::string why;
    FUZZ_CHECK(gini::DetectInputKind(path, detected, why, error));
    FUZZ_CHECK(detected == kind);
    std::vector<ReadYear> years;
    std::vector<gini::SeriesSummary> summary;
    gini::ReadSeriesFile(
        path, kind, options,
        [&](const gini::SeasonYear& y) {
            years.push_back({ std::string(y.Series), y.Year, y.Complete, y.MonthValue, y.Note });
        },
        [](const std::string&) {}, summary, error);
    return years;
}

void checkGeneratedLayouts(std::string_view data, int seasonStart)
{
    Bytes bytes(data);
    const Generated g = generate(bytes);
    const unsigned sdmxForm = bytes.Next();
    const unsigned eurostatForm = bytes.Next();
    gini::InputOptions options;
    options.SeasonStart = seasonStart;

    std::string sdmxError;
    std::string eurostatError;
    const std::vector<ReadYear> sdmx = readGenerated(writeSdmx(g, sdmxForm), gini::InputKind::Sdmx, options, sdmxError);
    const std::vector<ReadYear> eurostat
        = readGenerated(writeEurostat(g, eurostatForm), gini::InputKind::Eurostat, options, eurostatError);

    // The known values: a month's value with the unit's power applied, as a decimal exponent is.
    const auto value = [&](std::size_t s, int m, int mult) {
        const Month& month = g.values[s][static_cast<std::size_t>(m)];
        return std::strtod((month.text + "e" + std::to_string(mult)).c_str(), nullptr);
    };
    bool anyValue = false;
    for (const auto& months : g.values) {
        for (const Month& month : months)
            anyValue = anyValue || !month.text.empty();
    }
    if (!anyValue) {
        FUZZ_CHECK(sdmxError.find("the file holds no values") != std::string::npos);
        FUZZ_CHECK(eurostatError.find("the file holds no values") != std::string::npos);
        return;
    }
    if (!sdmxError.empty() || !eurostatError.empty()) {
        std::fprintf(stderr, "a generated file refused:\n%s\n%s\n", sdmxError.c_str(), eurostatError.c_str());
        std::abort();
    }
    for (const auto& [years, mult] : { std::pair(&sdmx, g.unitMult), std::pair(&eurostat, 0) }) {
        std::set<std::pair<std::string, int>> complete;
        for (const ReadYear& y : *years) {
            const std::size_t s
                = static_cast<std::size_t>(std::find(g.geo.begin(), g.geo.end(), y.series.substr(5)) - g.geo.begin());
            FUZZ_CHECK(s < g.geo.size() && y.series == "NR / " + g.geo[s]);
            if (!y.complete)
                continue;
            complete.insert({ y.series, y.year });
            // Each month the value written; the flags of the year's months in season order.
            std::vector<std::pair<std::string, std::string>> flags;
            for (int p = 0; p < gini::MonthsPerYear; ++p) {
                const int m = (y.year - g.firstYear) * 12 + seasonStart - 1 + p;
                FUZZ_CHECK(m >= 0 && m < g.months);
                const double expected = value(s, m, mult);
                if (std::memcmp(&expected, &y.values[static_cast<std::size_t>(p)], sizeof expected) != 0) {
                    std::fprintf(stderr, "%s %d month %d: %.17g written, %.17g read\n", y.series.c_str(), y.year, p + 1,
                        expected, y.values[static_cast<std::size_t>(p)]);
                    std::abort();
                }
                const std::string& flag = g.values[s][static_cast<std::size_t>(m)].flag;
                if (flag.empty())
                    continue;
                const std::string label(gini::CalendarMonthLabels[static_cast<std::size_t>(m % 12)]);
                auto same = std::find_if(flags.begin(), flags.end(), [&](const auto& f) { return f.first == flag; });
                if (same == flags.end())
                    flags.emplace_back(flag, label);
                else
                    same->second += ", " + label;
            }
            std::string note;
            for (const auto& [flag, months] : flags)
                note += (note.empty() ? "flags: " : "; ") + flag + " in " + months;
            if (y.note != note) {
                std::fprintf(stderr, "%s %d: note \"%s\", expected \"%s\"\n", y.series.c_str(), y.year, y.note.c_str(),
                    note.c_str());
                std::abort();
            }
        }
        // Every season whose twelve months all have a value is complete.
        for (std::size_t s = 0; s < g.geo.size(); ++s) {
            for (int start = seasonStart - 1; start + 12 <= g.months; start += 12) {
                bool full = true;
                for (int m = start; m < start + 12; ++m)
                    full = full && !g.values[s][static_cast<std::size_t>(m)].text.empty();
                FUZZ_CHECK(!full || complete.count({ "NR / " + g.geo[s], g.firstYear + start / 12 }) == 1);
            }
        }
    }
    // With no UNIT_MULT both layouts say the same of every year. A file read as a stream hands a
    // series' years on as they settle, so the order among series may differ.
    const auto sorted = [](std::vector<ReadYear> years) {
        std::stable_sort(years.begin(), years.end(), [](const ReadYear& a, const ReadYear& b) {
            return std::tie(a.series, a.year) < std::tie(b.series, b.year);
        });
        return years;
    };
    if (g.unitMult == 0 && sorted(sdmx) != sorted(eurostat)) {
        std::fprintf(
            stderr, "SDMX-CSV handed on %zu years, the Eurostat TSV %zu, not the same\n", sdmx.size(), eurostat.size());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::uint8_t choice = data[0];
    const std::uint8_t columns = data[1];
    const std::uint8_t padding = data[2];
    std::string file(reinterpret_cast<const char*>(data) + 3, size - 3);

    if (padding >= 0xe0) {
        std::size_t lineEnd = 0;
        const std::string_view plain = withoutBom(file);
        detect(plain, lineEnd);
        if (lineEnd != std::string_view::npos) {
            const std::size_t at = lineEnd + (file.size() - plain.size());
            const long long refill = static_cast<long long>(padding & 0x1f) * 4 - 16;
            const long long blanks = static_cast<long long>(CsvBuffer) - static_cast<long long>(at) - 1 - refill;
            if (blanks > 0)
                file.insert(at, std::string(static_cast<std::size_t>(blanks), ' ') + '\n');
        }
    }

    static FuzzFile input;
    const std::string& path = input.Write(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    long long lines = 1;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\n' || (file[i] == '\r' && (i + 1 == file.size() || file[i + 1] != '\n')))
            ++lines;
    }

    // UTF-16 is decoded before the splitter sees it; the second splitter reads bytes as they are.
    utf16 = file.rfind("\xFF\xFE", 0) == 0 || file.rfind("\xFE\xFF", 0) == 0;
    if (!utf16) {
        compareSplitters(path, file, std::nullopt);
        if (choice & 1)
            compareSplitters(path, file, ";,\t"[columns % 3]);
    }

    gini::InputOptions options;
    options.DecimalComma = (choice & 1) != 0;
    options.SeasonStart = (choice >> 4) % 12 + 1;
    const std::vector<std::string> names = headerNames(file);
    if (choice & 2 && !names.empty())
        options.DateColumn = names[(columns & 0xf) % names.size()];
    if (choice & 4) {
        for (std::size_t c = 0; c < names.size() && c < 4; ++c) {
            if (columns & (0x10 << c))
                options.Series.push_back(names[c]);
        }
    }
    if (choice & 8)
        options.Series.push_back("no such series");
    if (padding < 0xe0 && ((padding >> 3) & 3) != 0 && ((padding >> 3) & 3) != 3) {
        options.Aggregate = ((padding >> 3) & 3) == 1 ? gini::Aggregation::Sum : gini::Aggregation::Mean;
        options.MinDays = (padding & 0x20) != 0 ? 4 : 0;
    }

    gini::InputKind detected = gini::InputKind::Plain;
    std::string why;
    std::string error;
    if (gini::DetectInputKind(path, detected, why, error)) {
        FUZZ_CHECK(!why.empty());
        FUZZ_CHECK(printable(gini::AssumedKindHint(detected, why)));
    } else {
        checkError(path, error, lines);
    }
    const bool piped = padding < 0xe0 && (padding & 7) == 1;
    // A long file's columns: with series picked, the value column by byte 1's high nibble and the
    // first other column not the date column as its id.
    gini::InputOptions longOptions = options;
    longOptions.Aggregate = gini::Aggregation::None;
    longOptions.MinDays = 0;
    if ((choice & 4) && !names.empty()) {
        const std::size_t value = (columns >> 4) % names.size();
        longOptions.ValueColumn = names[value];
        for (std::size_t c = 0; c < names.size(); ++c) {
            if (c != value && names[c] != options.DateColumn && !names[c].empty()) {
                longOptions.IdColumns.push_back(names[c]);
                break;
            }
        }
    }
    for (const gini::InputKind kind : { gini::InputKind::Plain, gini::InputKind::Dated, gini::InputKind::Table,
             gini::InputKind::Long, gini::InputKind::Sdmx, gini::InputKind::Eurostat, gini::InputKind::Wide }) {
        const gini::InputOptions& given = kind == gini::InputKind::Long ? longOptions : options;
        if (piped) {
            static const bool ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
            FUZZ_CHECK(ignored);
            throughPipe(
                file, [&](const std::string& pipePath) { readSeries(pipePath, file, kind, given, lines, true); });
        } else {
            readSeries(path, file, kind, given, lines, false);
        }
    }
    checkGeneratedLayouts(file, options.SeasonStart);
    return 0;
}

#include "seriesreader.h"
#include "readers.h"

#include "csvfields.h"
#include "numbermarks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace gini {

const char* InputKindName(InputKind kind)
{
    switch (kind) {
    case InputKind::Plain:
        return "plain";
    case InputKind::Dated:
        return "dated";
    case InputKind::Table:
        return "table";
    case InputKind::Long:
        return "long";
    case InputKind::Sdmx:
        return "sdmx";
    case InputKind::Eurostat:
        return "eurostat";
    case InputKind::Wide:
        return "wide";
    }
    return "plain";
}

bool InputKindFromName(const std::string& name, InputKind& kind)
{
    for (const InputKind k : { InputKind::Plain, InputKind::Dated, InputKind::Table, InputKind::Long, InputKind::Sdmx,
             InputKind::Eurostat, InputKind::Wide }) {
        if (name == InputKindName(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

bool AggregationFromName(const std::string& name, Aggregation& aggregation)
{
    if (name != "sum" && name != "mean")
        return false;
    aggregation = name == "sum" ? Aggregation::Sum : Aggregation::Mean;
    return true;
}

bool IsPeriodName(std::string_view text)
{
    static constexpr std::string_view periodNames[] = { "period", "periode", "p\xc3\xa9riode", "periodo",
        "per\xc3\xad"
        "odo",
        "month", "monat", "mois", "mes", "mese", "maand", "m\xc3\xa5ned", "maned", "kuukausi",
        "miesi\xc4\x85"
        "c" };
    std::string name(TrimBlanks(text));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return std::find(std::begin(periodNames), std::end(periodNames), name) != std::end(periodNames);
}

int DayOf(std::string_view date)
{
    const std::size_t dash = date.find('-');
    if (dash == std::string_view::npos || date.size() < dash + 6 || date[dash + 3] != '-')
        return 0;
    return (date[dash + 4] - '0') * 10 + (date[dash + 5] - '0');
}

SeasonGrouper::Added AddMonthOfDays(
    SeasonGrouper& series, long long index, const MonthDays& days, long long line, const InputOptions& options)
{
    static constexpr std::array<int, MonthsPerYear> lengths { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const int y = static_cast<int>(index / MonthsPerYear);
    const int m = static_cast<int>(index % MonthsPerYear) + 1;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int length = lengths[static_cast<std::size_t>(m - 1)] + (m == 2 && leap);
    const int needed = options.MinDays > 0 ? std::min(options.MinDays, length) : length;
    const int present = std::popcount(days.has);
    std::optional<double> value;
    if (present >= needed) {
        double sum = 0;
        for (int d = 0; d < 31; ++d) {
            if (days.has & (std::uint32_t { 1 } << d))
                sum += days.value[static_cast<std::size_t>(d)];
        }
        value = options.Aggregate == Aggregation::Sum ? sum : sum / present;
    }
    const SeasonGrouper::Added added = series.Add(y, m, value, line, present > 0);
    if (added == SeasonGrouper::Added::Ok && !value && present > 0)
        series.NoteMonth(y, m, std::to_string(present) + " of " + std::to_string(length) + " days");
    return added;
}

bool FindYearPeriodColumns(const std::vector<std::string>& names, std::size_t& year, std::size_t& period)
{
    std::optional<std::size_t> foundYear;
    std::optional<std::size_t> foundPeriod;
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (!foundYear && IsYearName(names[c]))
            foundYear = c;
        else if (!foundPeriod && IsPeriodName(names[c]))
            foundPeriod = c;
    }
    if (!foundYear || !foundPeriod)
        return false;
    year = *foundYear;
    period = *foundPeriod;
    return true;
}

int PeriodMonth(std::string_view text)
{
    text = TrimBlanks(text);
    const auto digits = [](std::string_view t) {
        return !t.empty() && t.size() <= 2
            && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (text.size() >= 2 && (text[0] == 'M' || text[0] == 'm') && digits(text.substr(1))) {
        const int month = std::stoi(std::string(text.substr(1)));
        return month >= 1 && month <= MonthsPerYear ? month : month == 13 ? 0 : -1;
    }
    if (const int month = MonthFromName(text); month != 0)
        return month;
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
    for (const char* other : { "Q1", "Q2", "Q3", "Q4", "Q01", "Q02", "Q03", "Q04", "S01", "S02", "S1", "S2", "HALF1",
             "HALF2", "H1", "H2", "ANNUAL", "YEAR", "A" }) {
        if (upper == other)
            return 0;
    }
    return -1;
}

namespace {

    std::string lowered(std::string_view text)
    {
        std::string out(TrimBlanks(text));
        std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
        return out;
    }

} // namespace

bool IsIdColumnName(std::string_view name)
{
    const std::string n = lowered(name);
    const auto endsIn = [&](std::string_view end) {
        return n.size() > end.size() && n.compare(n.size() - end.size(), end.size(), end) == 0;
    };
    return n == "id" || n == "code" || n == "station" || n == "site" || n == "dguid" || n == "vector"
        || n == "coordinate" || n == "decimals" || endsIn("_id") || endsIn(" id") || endsIn("_no") || endsIn("_nr")
        || endsIn("_code") || endsIn(" code");
}

bool IsFlagColumnName(std::string_view name)
{
    const std::string n = lowered(name);
    for (const char* flag : { "footnote_codes", "footnote_code", "footnotes", "footnote", "flag", "flags", "status",
             "symbol", "obs_status", "obs_flag", "terminated" }) {
        if (n == flag)
            return true;
    }
    return false;
}

bool IsValueColumnName(std::string_view name)
{
    const std::string n = lowered(name);
    return n == "value" || n == "obs_value";
}

bool IsOtherPeriod(std::string_view text)
{
    text = TrimBlanks(text);
    if (text.size() < 4 || !std::all_of(text.begin(), text.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::string_view rest = text.substr(4);
    if (!rest.empty() && (rest[0] == ' ' || rest[0] == '-'))
        rest.remove_prefix(1);
    return rest.empty() || PeriodMonth(rest) == 0;
}

int HeadingMonth(std::string_view text, int& year)
{
    int month = 0;
    double number = 0;
    if (!ReadMonthDate(text, year, month) || ReadCell(text, false, number) == Cell::Number)
        return 0;
    return month;
}

bool ReadWideHeader(const std::vector<std::string>& first, const std::vector<std::string>& second, WideHeader& header)
{
    header = {};
    // pandas' levels: "year" and "month" (either first) heading a line each, the index's further
    // columns empty in both, then a year and a month in each column.
    const bool yearFirst = !first.empty() && IsYearName(first[0]);
    const std::vector<std::string>& years = yearFirst ? first : second;
    const std::vector<std::string>& periods = yearFirst ? second : first;
    header.pivot = first.size() >= 2 && first.size() == second.size() && !second.empty()
        && (yearFirst ? IsPeriodName(second[0]) : IsPeriodName(first[0]) && IsYearName(second[0]));
    const std::size_t width = first.size();
    header.names = first;
    for (std::size_t c = 0; c < width; ++c) {
        int year = 0;
        int month = 0;
        bool other = false;
        if (header.pivot) {
            if (c > 0 && ReadYear(years[c], year)) {
                const int period = PeriodMonth(periods[c]);
                month = std::max(period, 0);
                other = period == 0;
            }
            if (month != 0)
                header.names[c] = std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month);
            else if (!other && c > 0)
                header.names[c] = years[c].empty() ? periods[c]
                    : periods[c].empty()           ? years[c]
                                                   : years[c] + " " + periods[c];
            else if (other)
                header.names[c] = years[c] + " " + periods[c];
        } else {
            month = HeadingMonth(first[c], year);
            other = month == 0 && IsOtherPeriod(first[c]);
        }
        const bool before = header.months.empty() && header.otherPeriods.empty();
        if (month != 0)
            header.months.push_back({ year, month, c });
        else if (other)
            header.otherPeriods.push_back(c);
        else if (before)
            header.idColumns = c + 1;
        else
            header.leftOut.push_back(c);
    }
    if (header.pivot) {
        // The index's columns carry no name on the levels' lines: pandas' name line, if any, gives them.
        for (std::size_t c = 0; c < header.idColumns; ++c)
            header.names[c] = c == 0 ? std::string() : first[c];
    }
    return !header.months.empty();
}

bool LooksLikeTableHeader(const std::vector<std::string>& fields)
{
    std::array<bool, MonthsPerYear> named {};
    int names = 0;
    int months = 0;
    for (const std::string& field : fields) {
        const int month = MonthFromName(field);
        if (month == 0 || named[month - 1])
            continue;
        named[month - 1] = true;
        ++months;
        // A short abbreviation of another language (set, out, gen) counts only among all twelve:
        // it is a column name of its own too often.
        names += HasLetter(field) && IsDistinctMonthName(field) ? 1 : 0;
    }
    return names >= 2 || months == MonthsPerYear;
}

namespace {

    // The kind of each column of a long file's rows, 0 a date, 1 a number, 2 text, 3 none of the
    // series' (a column of flags, an id of numbers, a column empty throughout): empty unless one
    // column holds dates throughout, exactly one other numbers (or is named as the values, as a
    // statistics office's full table names them) and every other text. `names`: the header's, or
    // none.
    std::vector<int> longFileColumns(
        const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows, bool decimalComma)
    {
        if (rows.size() < 2)
            return {};
        const std::size_t width = rows.front().size();
        if (width < 3)
            return {};
        const auto nameOf = [&](std::size_t c) { return c < names.size() ? std::string_view(names[c]) : ""; };
        const std::size_t namedValues = static_cast<std::size_t>(
            std::count_if(names.begin(), names.end(), [](const std::string& n) { return IsValueColumnName(n); }));
        std::vector<int> kinds(width); // -1 none of them throughout
        for (std::size_t c = 0; c < width; ++c) {
            bool dates = true;
            bool numbers = true;
            bool anyNumber = false;
            bool texts = true;
            bool empty = true;
            for (const std::vector<std::string>& row : rows) {
                const std::string& cell = c < row.size() ? row[c] : std::string();
                int year = 0;
                int month = 0;
                double value = 0;
                // A number in some spreadsheet's form counts: the reader settles its marks, or refuses it.
                const Cell read = ReadCell(cell, decimalComma, value);
                const bool number = read == Cell::Number || read == Cell::Refused;
                dates = dates && ReadMonthDate(cell, year, month) && read != Cell::Number;
                numbers = numbers && (number || read == Cell::Missing);
                anyNumber = anyNumber || number;
                texts = texts && read == Cell::Text && !cell.empty();
                empty = empty && cell.empty();
            }
            const bool value = namedValues == 1 && IsValueColumnName(nameOf(c));
            kinds[c] = dates                           ? 0
                : value                                ? (numbers ? 1 : -1)
                : IsFlagColumnName(nameOf(c)) || empty ? 3
                : numbers && anyNumber                 ? (IsIdColumnName(nameOf(c)) ? 3
                                          : namedValues == 1                        ? -1
                                                                                    : 1)
                : texts                                ? 2
                                                       : -1;
        }
        // Several columns of numbers (a weather station's PRCP, SNOW, TMAX) make a long file too when
        // a date repeats for another name: its reader asks which column holds the values.
        if (std::count(kinds.begin(), kinds.end(), 0) != 1 || std::count(kinds.begin(), kinds.end(), 1) == 0
            || std::count(kinds.begin(), kinds.end(), -1) != 0)
            return {};
        return kinds;
    }

    // The names of each date seen: one date on two rows whose names differ makes two series of a
    // long file, never a dated file's rows. True at the first such row.
    class DateNames {
    public:
        explicit DateNames(const std::vector<int>& kinds)
            : m_kinds(kinds)
            , m_date(static_cast<std::size_t>(std::find(kinds.begin(), kinds.end(), 0) - kinds.begin()))
        {
        }
        bool Repeated(const std::vector<std::string>& row)
        {
            if (row.size() != m_kinds.size())
                return false;
            std::string name;
            for (std::size_t c = 0; c < m_kinds.size(); ++c) {
                if (m_kinds[c] == 2)
                    name += row[c] + '\0';
            }
            const auto [found, added] = m_nameOf.try_emplace(row[m_date], name);
            return !added && found->second != name;
        }

    private:
        std::vector<int> m_kinds;
        std::size_t m_date;
        std::map<std::string, std::string> m_nameOf;
    };

} // namespace

bool LooksLikeLongRows(
    const std::vector<std::vector<std::string>>& rows, bool decimalComma, const std::vector<std::string>& names)
{
    const std::vector<int> kinds = longFileColumns(names, rows, decimalComma);
    if (kinds.empty())
        return false;
    DateNames seen(kinds);
    return std::any_of(
        rows.begin(), rows.end(), [&](const std::vector<std::string>& row) { return seen.Repeated(row); });
}

namespace {

    // The first line that holds more than blanks, as bytes, cut at 64 KiB: what a header that the
    // field splitter refused (a stray quote) looks like.
    std::string firstRawLine(const std::string& path)
    {
        struct Closer {
            void operator()(std::FILE* f) const { std::fclose(f); }
        };
        std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
        std::string text(64 * 1024, '\0');
        text.resize(file ? std::fread(text.data(), 1, text.size(), file.get()) : 0);
        std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        for (;;) {
            const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
            const std::string line = text.substr(start, end - start);
            if (line.find_first_not_of(" \t,;") != std::string::npos || end == text.size())
                return line;
            start = end + 1;
        }
    }

    // A header's names split at every delimiter, quotes dropped: only to see whether it names months.
    std::vector<std::string> roughFields(const std::string& line)
    {
        std::vector<std::string> fields(1);
        for (const char c : line) {
            if (c == ',' || c == ';' || c == '\t')
                fields.emplace_back();
            else if (c != '"' && c != ' ')
                fields.back() += c;
        }
        return fields;
    }

    // The header's first field when tabs alone separate fields: a Eurostat heading
    // ("unit,geo\TIME_PERIOD") holds commas that the delimiter's guess may take for its own.
    // Whether the line after `skipLines` lines (with the next, for pandas' levels) heads a file
    // wide by time: two months of a year or more.
    bool wideHeaderAt(
        const std::string& path, const InputFile::Encoding& encoding, long long skipLines, WideHeader& wide)
    {
        CsvReader top;
        std::vector<std::string> first;
        std::vector<std::string> second;
        if (!top.Open(path, encoding))
            return false;
        top.SkipLines(skipLines);
        if (top.ReadRecord(first) == CsvReader::Next::Record && top.ReadRecord(second) != CsvReader::Next::Record)
            second.clear();
        return ReadWideHeader(first, second, wide) && wide.months.size() >= 2;
    }

    std::string firstTabField(const std::string& path, long long skipLines, const InputFile::Encoding& encoding)
    {
        CsvReader csv;
        std::vector<std::string> fields;
        if (!csv.Open(path, encoding))
            return {};
        csv.SetDelimiter('\t');
        csv.SkipLines(skipLines);
        if (csv.ReadRecord(fields) != CsvReader::Next::Record || fields.size() < 2)
            return {};
        return fields.front();
    }

    // A field that holds more than ASCII is text, not a number, but for the blanks and the minus
    // sign that some spreadsheets write in numbers: the names of a header in Chinese or Russian
    // have no ASCII letter.
    bool hasNonAsciiText(std::string_view field)
    {
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (static_cast<unsigned char>(field[i]) < 0x80)
                continue;
            const std::string_view rest = field.substr(i);
            const auto numeric = [&](std::string_view mark) { return rest.substr(0, mark.size()) == mark; };
            if (numeric("\xC2\xA0") || numeric("\xE2\x80\xAF") || numeric("\xE2\x80\x87") || numeric("\xE2\x88\x92")) {
                i += rest[0] == '\xC2' ? 1 : 2;
                continue;
            }
            return true;
        }
        return false;
    }

    // The rows below a header that detection looks at for a long file's repeated dates.
    constexpr std::size_t LongRowsLooked = 500;

    // The lines at the top of a file that FindTableStart looks at: enough for an agency's
    // comments and some rows below them.
    constexpr std::size_t TopRecordsLooked = 400;
    constexpr std::size_t TopBytesLooked = 1 << 20; // a wide file's rows are long

    struct TopRecord {
        long long line = 0;
        std::vector<std::string> fields;
    };

    // The records at the top of a file split at `delimiter`, as far as they can be split; `whole`
    // when the file ends among them.
    std::vector<TopRecord> topRecords(const std::string& path, const InputOptions& options, char delimiter, bool& whole)
    {
        std::vector<TopRecord> records;
        whole = false;
        CsvReader csv;
        if (!csv.Open(path, options.Encoding.value_or(InputFile::Encoding::Utf8)))
            return records;
        csv.SetDelimiter(delimiter);
        std::vector<std::string> fields;
        std::size_t bytes = 0;
        while (records.size() < TopRecordsLooked && bytes < TopBytesLooked) {
            const CsvReader::Next next = csv.ReadRecord(fields);
            if (next != CsvReader::Next::Record) {
                whole = next == CsvReader::Next::End;
                break;
            }
            for (const std::string& field : fields)
                bytes += field.size() + 1;
            records.push_back({ csv.Line(), fields });
        }
        return records;
    }

    bool isComment(const TopRecord& record)
    {
        return !record.fields.empty() && !record.fields[0].empty() && record.fields[0][0] == '#';
    }

    // A row of data: two fields or more, one of them a number, or one a month date (a dated
    // row of missing values). Months in two or more fields and no number head a file wide by
    // time: that is a header, not data.
    bool isDataRow(const TopRecord& record, const InputOptions& options, char delimiter)
    {
        if (record.fields.size() < 2 || isComment(record))
            return false;
        int dates = 0;
        for (const std::string& cell : record.fields) {
            int year = 0;
            int month = 0;
            double value = 0;
            const Cell read = ReadCell(cell, delimiter == ';' || options.DecimalComma, value);
            if (read == Cell::Number || read == Cell::Refused)
                return true;
            dates += ReadMonthDate(cell, year, month, options.DateFormat) ? 1 : 0;
        }
        return dates == 1;
    }

    // What the look finds with one delimiter: the first run of rows of data (three or more, or
    // those up to the end of the file) and the line above it that would be their header.
    struct TableLook {
        char delimiter = 0;
        std::size_t rows = 0; // the first row of data, as an index of the records
        std::size_t run = 0; // 0: no run found
        std::size_t width = 0;
        long long header = -1; // the header's index; -1 for none
        bool formatRow = false;
    };

    TableLook lookForTable(
        const std::vector<TopRecord>& records, bool whole, const InputOptions& options, char delimiter)
    {
        TableLook look;
        look.delimiter = delimiter;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (!isDataRow(records[i], options, delimiter))
                continue;
            const std::size_t width = records[i].fields.size();
            std::size_t j = i;
            while (j < records.size() && records[j].fields.size() == width && isDataRow(records[j], options, delimiter))
                ++j;
            long long h = static_cast<long long>(i) - 1;
            const bool formatRow = h >= 1 && records[h].fields.size() == width && IsColumnFormatRow(records[h].fields);
            h -= formatRow ? 1 : 0;
            const auto named = [](const std::vector<std::string>& fields) {
                return std::any_of(fields.begin(), fields.end(), [](const std::string& f) { return !f.empty(); });
            };
            const bool header
                = h >= 0 && records[h].fields.size() == width && !isComment(records[h]) && named(records[h].fields);
            // A row or two of values among notes ("Base period","2015") is no table, unless a
            // header stands above it (a table of one year).
            if (!header && j - i < 3 && !(j == records.size() && whole)) {
                i = j - 1;
                continue;
            }
            look.rows = i;
            look.run = j - i;
            look.width = width;
            look.formatRow = formatRow;
            look.header = header ? h : -1;
            break;
        }
        return look;
    }

} // namespace

bool IsColumnFormatRow(const std::vector<std::string>& fields)
{
    return !fields.empty() && std::all_of(fields.begin(), fields.end(), [](const std::string& f) {
        return f.size() >= 2 && (f.back() == 's' || f.back() == 'd' || f.back() == 'n')
            && std::all_of(f.begin(), f.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
    });
}

TableStart FindTableStart(const std::string& path, const InputOptions& options)
{
    TableStart start;
    std::vector<std::vector<TopRecord>> split;
    std::optional<TableLook> best;
    std::optional<TableLook> headless;
    for (const char delimiter : { '\t', ';', ',' }) {
        bool whole = false;
        split.push_back(topRecords(path, options, delimiter, whole));
        const TableLook look = lookForTable(split.back(), whole, options, delimiter);
        if (look.run == 0)
            continue;
        // The delimiter that gives the header and the most rows below it one count of fields.
        auto& into = look.header >= 0 ? best : headless;
        if (!into || look.run > into->run || (look.run == into->run && look.width > into->width))
            into = look;
    }
    if (!best) {
        // Rows of data below lines that cannot be their header: line 1 as the header cannot be
        // right either, unless it stands right above them.
        if (headless && headless->rows >= 2) {
            const std::vector<TopRecord>& records = split[headless->delimiter == '\t' ? 0
                    : headless->delimiter == ';'                                      ? 1
                                                                                      : 2];
            const TopRecord& above = records[headless->rows - 1];
            const long long first = records[headless->rows].line;
            start.Problem = "line " + std::to_string(above.line) + " holds " + std::to_string(above.fields.size())
                + (above.fields.size() == 1 ? " field" : " fields") + " and is no header of the rows of data below it, "
                + "which begin on line " + std::to_string(first) + " with " + std::to_string(headless->width)
                + " fields each: a header naming their columns belongs right above them (--skip "
                + std::to_string(first - 1) + " passes over the lines above it)";
        }
        return start;
    }
    const std::vector<TopRecord>& records = split[best->delimiter == '\t' ? 0 : best->delimiter == ';' ? 1 : 2];
    const long long headerLine = records[static_cast<std::size_t>(best->header)].line;
    if (headerLine == 1)
        return start;
    // The readers take the delimiter from the header line: they must split it as the look did.
    CsvReader csv;
    std::vector<std::string> fields;
    if (!csv.Open(path, options.Encoding.value_or(InputFile::Encoding::Utf8)))
        return start;
    csv.SkipLines(headerLine - 1);
    if (csv.ReadRecord(fields) != CsvReader::Next::Record || csv.Delimiter() != best->delimiter)
        return start;
    start.Skip = headerLine - 1;
    std::size_t comments = 0;
    for (std::size_t r = 0; r < static_cast<std::size_t>(best->header); ++r)
        comments += isComment(records[r]) ? 1 : 0;
    const std::size_t notes = static_cast<std::size_t>(best->header) - comments;
    start.Above = notes == 0 ? "comments"
        : comments != 0      ? "notes and comments"
        : notes == 1         ? "a title"
                             : "a title and notes";
    return start;
}

bool CanReadTwice(const std::string& path)
{
    std::error_code status;
    return path != "-" && std::filesystem::is_regular_file(path, status);
}

bool DetectInputKind(const std::string& path, InputKind& kind, std::string& why, std::string& error,
    long long skipLines, bool skipStated, const InputFile::Encoding& encoding)
{
    CsvReader csv;
    if (!csv.Open(path, encoding)) {
        error = csv.Error();
        return false;
    }
    // Lines above the header that no --skip states are found where the file shows them.
    // A Eurostat heading names its months, which the search would take for a row of data.
    const auto eurostatHeading = [&] {
        const std::string corner = firstTabField(path, 0, encoding);
        const auto endsIn = [&](std::string_view end) {
            return corner.size() >= end.size() && corner.compare(corner.size() - end.size(), end.size(), end) == 0;
        };
        return endsIn("\\TIME_PERIOD") || endsIn("\\time");
    };
    // A header of months (and pandas' lines of levels) is no row of data either.
    const bool eurostat = eurostatHeading();
    WideHeader wide;
    bool wideByTime = !eurostat && wideHeaderAt(path, encoding, skipLines, wide);
    if (skipLines == 0 && !skipStated && CanReadTwice(path) && !eurostat && !wideByTime) {
        InputOptions read;
        read.Encoding = encoding;
        skipLines = FindTableStart(path, read).Skip;
        // A title above a header of months.
        wideByTime = skipLines > 0 && wideHeaderAt(path, encoding, skipLines, wide);
    }
    csv.SkipLines(skipLines);
    std::vector<std::string> fields;
    const CsvReader::Next next = csv.ReadRecord(fields);
    if (next == CsvReader::Next::Failed) {
        // A header with a stray quote is still a header: the reader of its layout then names the
        // fault. A line of many numbers that is too long to split is left to the plain reader.
        // A first line that is not text in the encoding read is a header too: the reader of its
        // layout refuses it, naming --encoding, where the plain reader would find no number.
        const CsvReader::Failure failed = csv.FailedFor();
        const bool quote = failed == CsvReader::Failure::Unclosed || failed == CsvReader::Failure::TextAfterQuote
            || failed == CsvReader::Failure::LongQuoted || failed == CsvReader::Failure::NotText;
        const std::string line = quote ? firstRawLine(path) : std::string();
        if (!HasLetter(line) && failed != CsvReader::Failure::NotText) {
            error = csv.Error();
            return false;
        }
        fields = roughFields(line);
    }
    const bool header = next != CsvReader::Next::End
        && std::any_of(
            fields.begin(), fields.end(), [](const std::string& f) { return HasLetter(f) || hasNonAsciiText(f); });
    const std::string line = "line " + std::to_string(csv.Line());
    const auto names = [&](std::string_view id) {
        return std::any_of(fields.begin(), fields.end(), [&](const std::string& f) {
            const std::string_view name = std::string_view(f).substr(0, f.find(": "));
            return name.size() == id.size() && std::equal(name.begin(), name.end(), id.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == b;
            });
        });
    };
    const auto endsIn = [](const std::string& field, std::string_view end) {
        return field.size() >= end.size() && field.compare(field.size() - end.size(), end.size(), end) == 0;
    };
    if (!header) {
        kind = InputKind::Plain;
        why = "its first line holds no letter, so it has no header";
    } else if (const std::string corner = firstTabField(path, skipLines, encoding);
               endsIn(corner, "\\TIME_PERIOD") || endsIn(corner, "\\time")) {
        kind = InputKind::Eurostat;
        why = "its header on " + line + " begins with a field ending in \\" + corner.substr(corner.rfind('\\') + 1)
            + ", then a tab";
    } else if (names("TIME_PERIOD") && names("OBS_VALUE")) {
        kind = InputKind::Sdmx;
        why = "its header on " + line + " names TIME_PERIOD and OBS_VALUE";
    } else if (wideByTime) {
        kind = InputKind::Wide;
        const WideHeader::Month& m = wide.months.front();
        why = "its header on " + line + (wide.pivot ? " and the line below it name" : " names") + " "
            + std::to_string(wide.months.size()) + " months in its columns, the first "
            + QuoteText(std::to_string(m.year) + (m.month < 10 ? "-0" : "-") + std::to_string(m.month));
    } else if (LooksLikeTableHeader(fields)) {
        kind = InputKind::Table;
        why = "its header on " + line + " names months";
    } else {
        kind = InputKind::Dated;
        why = csv.Line() == 1 ? "its first line holds letters, a header that names no months"
                              : "its header on " + line + " names no months";
        // The rows of a long file, seen among the first ones: a date repeated for other names.
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> row;
        bool even = true; // every row as wide as the header
        while (rows.size() < LongRowsLooked && csv.ReadRecord(row) == CsvReader::Next::Record) {
            // The line under an RDB header that describes the columns is no row.
            if (rows.empty() && IsColumnFormatRow(row))
                continue;
            even = row.size() == fields.size();
            if (!even && !rows.empty())
                break;
            rows.push_back(row);
            if (!even)
                break;
        }
        // A year column and a period column with no date beside them: a flat file's two-column date.
        std::size_t year = 0;
        std::size_t period = 0;
        const auto isDate = [](const std::string& cell) {
            int y = 0;
            int m = 0;
            double number = 0;
            return ReadMonthDate(cell, y, m) && ReadCell(cell, false, number) != Cell::Number;
        };
        const bool yearPeriod = FindYearPeriodColumns(fields, year, period) && !rows.empty()
            && std::none_of(rows.front().begin(), rows.front().end(), isDate);
        bool repeated = !yearPeriod && even && LooksLikeLongRows(rows, csv.Delimiter() == ';', fields);
        // The rows of one station (a site, a region) may run for years before the next begins: in a
        // file given by name the dates are followed to its end.
        const std::vector<int> kinds = longFileColumns(fields, rows, csv.Delimiter() == ';');
        const auto numbers = std::count(kinds.begin(), kinds.end(), 1);
        if (!yearPeriod && even && !repeated && rows.size() == LongRowsLooked && !kinds.empty() && CanReadTwice(path)) {
            DateNames names(kinds);
            for (const std::vector<std::string>& r : rows)
                names.Repeated(r);
            while (!repeated && csv.ReadRecord(row) == CsvReader::Next::Record && row.size() == fields.size())
                repeated = names.Repeated(row);
        }
        if (yearPeriod) {
            kind = InputKind::Long;
            why = "its header on " + line + " names a year column (" + QuoteText(fields[year])
                + ") and a period column (" + QuoteText(fields[period]) + ") and no column holds dates";
        } else if (repeated) {
            kind = InputKind::Long;
            why = "its rows below the header on " + line + " hold one column of dates, "
                + (numbers > 1 ? std::to_string(numbers) : std::string("one"))
                + " of numbers and names in the others, with a date repeated for another name";
        }
    }
    return true;
}

std::string AssumedKindHint(InputKind kind, const std::string& why)
{
    std::string others;
    for (const InputKind k : { InputKind::Plain, InputKind::Dated, InputKind::Table, InputKind::Long }) {
        if (k != kind)
            others += std::string(others.empty() ? "" : " or ") + "--input " + InputKindName(k);
    }
    return std::string("(read as ") + (kind == InputKind::Sdmx ? "an " : "a ") + InputKindName(kind) + " file: " + why
        + "; " + others + " reads it as another layout)";
}

bool OpenDelimitedFile(const std::string& path, const InputOptions& options, CsvReader& csv,
    std::vector<SeriesSummary>& summary, std::string& error)
{
    summary.clear();
    if (options.SeasonStart < 1 || options.SeasonStart > MonthsPerYear) {
        error = "the season's first month must be 1 to 12, not " + std::to_string(options.SeasonStart);
        return false;
    }
    if (!csv.Open(path, options.Encoding.value_or(InputFile::Encoding::Utf8))) {
        error = csv.Error();
        return false;
    }
    csv.SkipLines(options.SkipLines);
    if (ReadingPlan* plan = options.Plan) {
        if (options.Encoding) {
            plan->Decide("encoding", options.Encoding->Name + " (--encoding)");
            plan->State("encoding", options.Encoding->Name);
        } else {
            plan->Decide("encoding",
                csv.File().Utf16() && *csv.File().Utf16()
                    ? std::string(csv.File().Utf16()) + " (its byte-order mark)"
                    : std::string("UTF-8 (no --encoding; a file that is not UTF-8 is told so)"));
        }
        if (options.SkipLines > 0) {
            plan->Decide("above the header", std::to_string(options.SkipLines) + " lines passed over (--skip)");
            plan->State("skip", std::to_string(options.SkipLines));
        }
    }
    return true;
}

void PlanAggregate(const InputOptions& options)
{
    ReadingPlan* plan = options.Plan;
    if (!plan || options.Aggregate == Aggregation::None)
        return;
    const char* how = options.Aggregate == Aggregation::Sum ? "sum" : "mean";
    plan->Decide("months",
        std::string("the ") + how + " of their days (--aggregate)"
            + (options.MinDays > 0 ? ", complete with " + std::to_string(options.MinDays) + " days (--min-days)"
                                   : std::string()));
    plan->State("aggregate", how);
    if (options.MinDays > 0)
        plan->State("min-days", std::to_string(options.MinDays));
}

void PlanNumberMarks(const InputOptions& options, const NumberMarks& marks)
{
    ReadingPlan* plan = options.Plan;
    if (!plan)
        return;
    plan->Decide("numbers", marks.Describe());
    if (!marks.Settled())
        return;
    const NumberFormat& format = marks.Format();
    plan->State("decimal", std::string(1, format.Decimal));
    if (format.Grouping == NumberFormat::NoGrouping)
        plan->State("thousands", "none");
    else if (format.Grouping != NumberFormat::Unsettled)
        plan->State("thousands", std::string(1, format.Grouping));
}

std::string OtherPeriodsLeftOut(const std::string& path, long long count, const char* what, const std::string& first)
{
    return path + ": " + std::to_string(count) + " " + what + (count == 1 ? "" : "s")
        + " of periods other than months (" + QuoteText(first) + (count == 1 ? ") is" : ", ...) are")
        + " left out: the report reads monthly series";
}

void PlanDelimiter(ReadingPlan* plan, char delimiter)
{
    if (plan)
        plan->Decide("delimiter",
            std::string(delimiter == '\t' ? "a tab"
                    : delimiter == ';'    ? "a semicolon"
                                          : "a comma")
                + " (the most frequent of tab, semicolon and comma on the header line)");
}

bool ReadHeaderNames(CsvReader& csv, const char* layout, std::vector<std::string>& names, long long& line,
    std::string& error, ReadFailure& stage, bool* firstUnnamed, ReadingPlan* plan)
{
    stage = ReadFailure::Split;
    switch (csv.ReadRecord(names)) {
    case CsvReader::Next::Failed:
        error = csv.Error();
        return false;
    case CsvReader::Next::End:
        stage = ReadFailure::Empty;
        // "an SDMX-CSV file", read letter by letter
        error = csv.Name() + ": the file is empty: " + (layout[0] == 'S' ? "an " : "a ") + layout
            + " file begins with a header naming its columns";
        return false;
    case CsvReader::Next::Record:
        break;
    }
    line = csv.Line();
    stage = ReadFailure::Header;
    if (plan) {
        PlanDelimiter(plan, csv.Delimiter());
        plan->Decide("header", "line " + std::to_string(line));
    }
    if (firstUnnamed)
        *firstUnnamed = !names.empty() && names[0].empty();
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (names[c].empty())
            names[c] = "column " + std::to_string(c + 1);
    }
    // By hash, not pair by pair: a header of a million series is read in linear time.
    std::unordered_map<std::string_view, std::size_t> first;
    first.reserve(names.size());
    for (std::size_t c = 0; c < names.size(); ++c) {
        const auto [at, added] = first.try_emplace(names[c], c);
        if (!added) {
            error = csv.Name() + ": line " + std::to_string(line) + ": columns " + std::to_string(at->second + 1)
                + " and " + std::to_string(c + 1) + " are both named " + QuoteText(names[c]);
            return false;
        }
    }
    return true;
}

namespace {

    // The words a spreadsheet or a statistics office heads a row of totals with, in lower case.
    constexpr std::array<std::string_view, 16> TotalWords
        = { "total", "totals", "grand total", "sum", "all", "insgesamt", "gesamt", "summe", "ensemble", "total general",
              "total g\xc3\xa9n\xc3\xa9ral", "totale", "totaal", "totalt", "yhteens\xc3\xa4", "i alt" };

} // namespace

// True when a year cell names a row of totals, in any case (the accented letters of Latin-1 too).
bool NamesTotal(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    std::string lower(text);
    for (std::size_t i = 0; i < lower.size(); ++i) {
        const auto c = static_cast<unsigned char>(lower[i]);
        if (c < 0x80) {
            lower[i] = static_cast<char>(std::tolower(c));
        } else if (c == 0xc3 && i + 1 < lower.size()) {
            const auto next = static_cast<unsigned char>(lower[++i]);
            if (next >= 0x80 && next <= 0x9e && next != 0x97)
                lower[i] = static_cast<char>(next + 0x20);
        }
    }
    return std::find(TotalWords.begin(), TotalWords.end(), lower) != TotalWords.end();
}

void NoteCellFlags(SeasonGrouper& series, int year, int month, std::string_view cell, Cell read)
{
    std::string_view bare;
    if (const std::string_view flags = SplitFlags(TrimBlanks(cell), bare); !flags.empty())
        series.FlagMonth(year, month, std::string(flags), read == Cell::Number);
}

bool CheckWholeFile(const std::string& path, long long rows, const std::vector<std::string>& wanted,
    const std::function<bool(const std::string&)>& named, bool anyValue, std::string& error)
{
    if (rows == 0) {
        error = path + ": the file holds a header and no rows";
        return false;
    }
    for (const std::string& name : wanted) {
        if (!named(name)) {
            error = path + ": no series is named " + QuoteText(name);
            return false;
        }
    }
    if (!anyValue) {
        error = path + ": the file holds no values";
        return false;
    }
    return true;
}

void HandOnEverySeries(const std::vector<SeasonGrouper*>& held, std::vector<SeriesSummary>& summary)
{
    HandOnTogether(held, true);
    for (const SeasonGrouper* s : held)
        summary.push_back({ s->Name(), s->Analysed(), s->Skipped() });
}

void AppendNamePart(std::string& name, std::string_view cell)
{
    if (!name.empty())
        name += " / ";
    if (cell.find('/') == std::string_view::npos && (cell.empty() || cell.front() != '"')) {
        name += cell;
        return;
    }
    name += '"';
    for (const char c : cell) {
        if (c == '"')
            name += '"';
        name += c;
    }
    name += '"';
}

bool CheckInputOptions(const InputOptions& options, std::string& problem)
{
    if (options.SeasonStart < 1 || options.SeasonStart > MonthsPerYear)
        problem = "the season's first month must be 1 to 12, not " + std::to_string(options.SeasonStart);
    else if (options.MaxGapYears < 0)
        problem = "the most years a series may skip must be 0 or more, not " + std::to_string(options.MaxGapYears);
    else if (options.MinDays < 0 || options.MinDays > 31)
        problem = "the days a month needs must be 1 to 31, not " + std::to_string(options.MinDays);
    else if (options.MinDays != 0 && options.Aggregate == Aggregation::None)
        problem = "--min-days applies with --aggregate sum or --aggregate mean";
    else if (options.Decimal && *options.Decimal != '.' && *options.Decimal != ',')
        problem = std::string("--decimal takes . or ,, not ") + *options.Decimal;
    else if (options.DecimalComma && options.Decimal == '.')
        problem = "--decimal . contradicts --decimal-comma";
    else if (const char decimal = options.Decimal ? *options.Decimal
                 : options.DecimalComma           ? ','
                                                  : 0;
             options.Thousands && decimal != 0 && *options.Thousands == decimal)
        problem = "--thousands: the mark between thousands cannot be the decimal mark as well";
    else if (options.SkipLines < 0)
        problem = "--skip takes 0 or more lines, not " + std::to_string(options.SkipLines);
    else
        return true;
    return false;
}

bool ReadSeriesFile(const std::string& path, InputKind kind, const InputOptions& options, const SeasonHandler& onYear,
    const NoticeHandler& onNotice, std::vector<SeriesSummary>& summary, std::string& error, ReadFailure* failure)
{
    if (failure)
        *failure = ReadFailure::Options;
    if (!CheckInputOptions(options, error))
        return false;
    if (kind != InputKind::Dated && kind != InputKind::Long
        && (options.Aggregate != Aggregation::None || options.MinDays != 0)) {
        error = path
            + ": --aggregate and --min-days build months from the daily or weekly rows of a dated or a long file";
        return false;
    }
    // An option that a layout has no use for is refused, never passed over in silence.
    if (kind == InputKind::Sdmx || kind == InputKind::Eurostat || kind == InputKind::Wide || kind == InputKind::Table) {
        const char* given = !options.ValueColumn.empty() && kind != InputKind::Table                 ? "--value-column"
            : !options.DateColumn.empty()                                                            ? "--date-column"
            : !options.DateFormat.empty()                                                            ? "--date-format"
            : (kind == InputKind::Eurostat || kind == InputKind::Wide) && !options.IdColumns.empty() ? "--id-columns"
                                                                                                     : nullptr;
        if (given) {
            error = path + ": " + given + " does not apply to "
                + (kind == InputKind::Sdmx            ? "SDMX-CSV, whose columns are named by the layout"
                        : kind == InputKind::Eurostat ? "a Eurostat file, whose columns are named by the layout"
                        : kind == InputKind::Table    ? "a table, whose rows are years and whose columns are months"
                                                      : "a file wide by time, whose columns are its months, after "
                                                        "those that name its series");
            return false;
        }
    }
    if (kind == InputKind::Eurostat && (options.DecimalComma || options.Decimal == ',' || options.Thousands)) {
        error = path
            + ": a Eurostat file writes its numbers with a decimal point and no grouping; --decimal-comma, "
              "--decimal and --thousands do not apply to it";
        return false;
    }
    if (kind != InputKind::Long && kind != InputKind::Sdmx
        && (!options.IdColumns.empty() || !options.ValueColumn.empty())) {
        error = path + ": --id-columns and --value-column name the columns of a long file (--input long)";
        return false;
    }
    // Lines above the header that no --skip states: found where the file shows them, passed over
    // with a notice that names the --skip that says so.
    InputOptions found = options;
    std::string above;
    // A file wide by time whose first line heads it (pandas' levels among them) has none.
    WideHeader wide;
    if (options.SkipLines == 0 && !options.SkipStated && kind != InputKind::Eurostat && kind != InputKind::Plain
        && CanReadTwice(path)
        && !(kind == InputKind::Wide
            && wideHeaderAt(path, options.Encoding.value_or(InputFile::Encoding::Utf8), 0, wide))) {
        const TableStart start = FindTableStart(path, options);
        if (!start.Problem.empty()) {
            error = path + ": " + start.Problem;
            if (failure)
                *failure = ReadFailure::Header;
            return false;
        }
        if (start.Skip > 0) {
            found.SkipLines = start.Skip;
            const std::string header = std::to_string(start.Skip + 1);
            above = (start.Skip == 1 ? "line 1" : "lines 1\u2013" + std::to_string(start.Skip))
                + " above the header on line " + header + (start.Skip == 1 ? " is" : " are") + " passed over ("
                + start.Above + "); --skip " + std::to_string(start.Skip) + " says so";
            onNotice(path + ": " + above);
        }
    }
    bool ok = false;
    switch (kind) {
    case InputKind::Dated:
        ok = ReadDatedFile(path, found, onYear, onNotice, summary, error, failure);
        break;
    case InputKind::Table:
        ok = ReadTableFile(path, found, onYear, onNotice, summary, error, failure);
        break;
    case InputKind::Long:
        ok = ReadLongFile(path, found, onYear, summary, error, failure, nullptr, onNotice);
        break;
    case InputKind::Sdmx:
        ok = ReadSdmxFile(path, found, onYear, summary, error, failure, onNotice);
        break;
    case InputKind::Eurostat:
        return ReadEurostatFile(path, options, onYear, summary, error, failure, onNotice);
    case InputKind::Wide:
        ok = ReadWideFile(path, found, onYear, onNotice, summary, error, failure);
        break;
    case InputKind::Plain:
        error = "a plain data file is read by DataFile, not as a series file";
        return false;
    }
    if (!above.empty() && options.Plan)
        options.Plan->Decide(
            "above the header", above.substr(0, above.find(';')) + ", found by the rows of data below it");
    return ok;
}

} // namespace gini

// Files written with a known plan (the layout, the delimiter, the decimal and grouping marks, a
// title above the header, a byte-order mark, the line ends) and known values, read back with no
// option stated: the readers either refuse the file or read every value bit for bit, in the series
// and years written. A success with any other value is the worst fault the tool can have.

#include "fuzzfile.h"
#include "yearrows.h"
#include "yearstream.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    std::uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

struct Plan {
    int layout = 0; // 0 dated, 1 long, 2 table
    char delimiter = ',';
    char decimal = '.';
    char grouping = 0; // 0: none
    int titleLines = 0;
    bool bom = false;
    bool crlf = false;
    int series = 1;
    int years = 1;
};

// A value as a spreadsheet in the plan's locale writes it, and the double it stands for.
std::pair<std::string, double> number(Bytes& in, const Plan& plan)
{
    const unsigned whole = static_cast<unsigned>(in.Next()) << 8 | in.Next();
    const std::uint8_t shape = in.Next();
    const int decimals = shape % 4;
    int fraction = shape / 4;
    for (int d = decimals; d < 3; ++d)
        fraction /= 10;
    std::string digits = std::to_string(whole);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (plan.grouping && i > 0 && (digits.size() - i) % 3 == 0)
            text += plan.grouping;
        text += digits[i];
    }
    std::string canonical = digits;
    if (decimals > 0) {
        char part[8];
        std::snprintf(part, sizeof part, "%0*d", decimals, fraction);
        text += plan.decimal;
        text += part;
        canonical += '.';
        canonical += part;
    }
    return { text, std::strtod(canonical.c_str(), nullptr) };
}

[[noreturn]] void wrong(const std::string& what, const std::string& file)
{
    std::fprintf(stderr, "a wrong reading with success: %s\n--- the file:\n%s\n", what.c_str(), file.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    const std::uint8_t shape = in.Next();
    const std::uint8_t marks = in.Next();
    Plan plan;
    plan.layout = shape % 3;
    plan.delimiter = ",;\t"[(shape >> 2) % 3];
    plan.decimal = plan.delimiter != ',' && (marks & 1) ? ',' : '.';
    if (marks & 2)
        plan.grouping = plan.decimal == ',' ? '.' : (plan.delimiter != ',' ? ',' : 0);
    plan.titleLines = (shape >> 4) % 3;
    plan.bom = (shape & 0x40) != 0;
    plan.crlf = (shape & 0x80) != 0;
    plan.series = plan.layout == 2 ? 1 : 1 + (marks >> 3) % 3;
    plan.years = 1 + (marks >> 5) % 3;

    static const char* const names[] = { "Oslo", "Bergen", "Troms\xC3\xB8" };
    static const char* const months[]
        = { "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC" };
    const std::string end = plan.crlf ? "\r\n" : "\n";
    const std::string d(1, plan.delimiter);
    const int firstYear = 2015;

    // The values first, series by series, then written in the layout's order.
    std::map<std::pair<std::string, int>, std::vector<std::pair<std::string, double>>> values;
    for (int s = 0; s < plan.series; ++s)
        for (int y = 0; y < plan.years; ++y)
            for (int m = 0; m < 12; ++m)
                values[{ names[s], firstYear + y }].push_back(number(in, plan));

    std::string file = plan.bom ? "\xEF\xBB\xBF" : "";
    static const char* const titles[] = { "Nights spent in tourist accommodation", "Source: a statistics office" };
    for (int t = 0; t < plan.titleLines; ++t)
        file += std::string(titles[t]) + end;
    const auto field = [&](const std::string& text) {
        // A cell holding the delimiter is quoted, as every exporter does.
        return text.find(plan.delimiter) == std::string::npos ? text : "\"" + text + "\"";
    };
    const auto monthDate = [](int year, int m) {
        char text[16];
        std::snprintf(text, sizeof text, "%d-%02d", year, m + 1);
        return std::string(text);
    };
    if (plan.layout == 0) {
        file += "month";
        for (int s = 0; s < plan.series; ++s)
            file += d + names[s];
        file += end;
        for (int y = 0; y < plan.years; ++y)
            for (int m = 0; m < 12; ++m) {
                file += monthDate(firstYear + y, m);
                for (int s = 0; s < plan.series; ++s)
                    file += d + field(values[{ names[s], firstYear + y }][static_cast<std::size_t>(m)].first);
                file += end;
            }
    } else if (plan.layout == 1) {
        file += "series" + d + "date" + d + "value" + end;
        for (int s = 0; s < plan.series; ++s)
            for (int y = 0; y < plan.years; ++y)
                for (int m = 0; m < 12; ++m)
                    file += std::string(names[s]) + d + monthDate(firstYear + y, m) + d
                        + field(values[{ names[s], firstYear + y }][static_cast<std::size_t>(m)].first) + end;
    } else {
        file += "Year";
        for (const char* month : months)
            file += d + month;
        file += end;
        for (int y = 0; y < plan.years; ++y) {
            file += std::to_string(firstYear + y);
            for (int m = 0; m < 12; ++m)
                file += d + field(values[{ names[0], firstYear + y }][static_cast<std::size_t>(m)].first);
            file += end;
        }
    }

    static FuzzFile input;
    const std::string& path = input.Write(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    gini::InputSettings settings;
    gini::YearRows rows;
    std::vector<std::string> notices;
    std::string error;
    if (!gini::ReadYearRows(path, settings, rows, notices, error))
        return 0; // refused: the file left a decision open, and the message names the option

    if (rows.series.size() != static_cast<std::size_t>(plan.series * plan.years))
        wrong(std::to_string(rows.series.size()) + " years read, " + std::to_string(plan.series * plan.years)
                + " written",
            file);
    for (std::size_t r = 0; r < rows.series.size(); ++r) {
        // One series may take the file's or its value column's name (a long file of one series is
        // read as a dated file whose constant text column is left out); several keep theirs.
        const std::string name
            = plan.series == 1 ? names[0] : rows.seriesNames[static_cast<std::size_t>(rows.series[r])];
        const auto found = values.find({ name, static_cast<int>(rows.startYear[r]) });
        if (found == values.end())
            wrong("a year " + std::to_string(rows.startYear[r]) + " of a series \"" + name + "\" never written", file);
        for (int m = 0; m < 12; ++m) {
            const double read = rows.values[r * 12 + static_cast<std::size_t>(m)];
            const auto& [text, written] = found->second[static_cast<std::size_t>(m)];
            if (std::memcmp(&read, &written, sizeof read) != 0)
                wrong(name + " " + std::to_string(rows.startYear[r]) + " " + months[m] + ": \"" + text + "\" read as "
                        + std::to_string(read) + ", written as " + std::to_string(written),
                    file);
        }
    }
    return 0;
}

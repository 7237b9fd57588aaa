// SDMX-CSV, as statistical offices and central banks export it: a long file whose columns SDMX
// names. Version 1.0 begins with DATAFLOW, 2.0 with STRUCTURE, STRUCTURE_ID and ACTION; then come
// the dimensions (FREQ among them), TIME_PERIOD, OBS_VALUE and the attributes:
//
//   DATAFLOW,FREQ,UNIT,GEO,TIME_PERIOD,OBS_VALUE,OBS_FLAG
//   ESTAT:TOUR_OCC_NIM(1.0),M,NR,AT,2019-01,805203,p
//
// It is read by the long reader, with the columns settled from these names.

#include "csvfields.h"
#include "readers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>

namespace gini {
namespace {

    // A column's SDMX id in upper case: a header written with labels ("FREQ: Frequency") keeps
    // the id before the colon.
    std::string columnId(std::string_view name)
    {
        const std::size_t colon = name.find(": ");
        if (colon != std::string_view::npos)
            name = name.substr(0, colon);
        std::string id(name);
        std::transform(
            id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return id;
    }

    bool isOneOf(const std::string& id, std::initializer_list<std::string_view> ids)
    {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    // Columns that say which data set a row comes from, not which series: the same on every row
    // of a series, or (LAST UPDATE) a date that may change while the series stays.
    bool isStructureColumn(const std::string& id)
    {
        return isOneOf(
            id, { "DATAFLOW", "STRUCTURE", "STRUCTURE_ID", "STRUCTURE_NAME", "ACTION", "KEY", "LAST UPDATE" });
    }

    // The observation attributes SDMX's common code lists define: never a dimension.
    bool isAttribute(const std::string& id)
    {
        return isOneOf(id,
            { "OBS_FLAG", "OBS_STATUS", "CONF_STATUS", "OBS_CONF", "UNIT_MULT", "DECIMALS", "COMMENT_OBS", "OBS_COM",
                "OBS_PRE_BREAK", "TIME_FORMAT" });
    }

    // The columns the rows are checked by, counted from 0; npos where the file has none.
    struct SdmxColumns {
        static constexpr std::size_t None = static_cast<std::size_t>(-1);
        std::size_t freq = None;
        std::size_t value = None;
        std::size_t unitMult = None;
        std::vector<std::size_t> flags; // OBS_FLAG, OBS_STATUS
        std::vector<std::string> names;
        // The first row with a value: whether its UNIT_MULT was empty, and its line.
        std::optional<bool> unitMultEmpty;
        long long unitMultLine = 0;
    };

    // A code without the label that SDMX-CSV with labels writes after it ("M: Monthly").
    std::string_view codeOf(std::string_view cell) { return cell.substr(0, cell.find(": ")); }

    bool settleColumns(
        const std::vector<std::string>& names, InputOptions& options, SdmxColumns& columns, std::string& problem)
    {
        columns = {};
        columns.names = names;
        std::vector<std::string> ids;
        for (const std::string& name : names)
            ids.push_back(columnId(name));
        const auto find = [&](std::string_view id) {
            return static_cast<std::size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
        };
        const std::size_t time = find("TIME_PERIOD");
        const std::size_t value = find("OBS_VALUE");
        if (time == ids.size() || value == ids.size()) {
            problem = std::string(
                          "an SDMX-CSV header names the dates TIME_PERIOD and the values OBS_VALUE; this one has no ")
                + (time == ids.size() ? "TIME_PERIOD" : "OBS_VALUE") + " column";
            return false;
        }
        if (value != time + 1) {
            problem = "OBS_VALUE does not follow TIME_PERIOD, as SDMX-CSV writes them, so the columns naming a series "
                      "are not certain; --input long with --id-columns NAME,... reads it";
            return false;
        }
        std::vector<std::string> dimensions;
        for (std::size_t c = 0; c < ids.size(); ++c) {
            if (ids[c] == "FREQ")
                columns.freq = c;
            else if (ids[c] == "UNIT_MULT")
                columns.unitMult = c;
            else if (ids[c] == "OBS_FLAG" || ids[c] == "OBS_STATUS")
                columns.flags.push_back(c);
            if (c >= time || isStructureColumn(ids[c]) || ids[c] == "FREQ")
                continue;
            if (isAttribute(ids[c]) && options.IdColumns.empty()) {
                problem = "the attribute " + QuoteText(names[c])
                    + " stands among the dimensions, before TIME_PERIOD, so the columns naming a series are not "
                      "certain; --id-columns NAME,... names them";
                return false;
            }
            dimensions.push_back(names[c]);
        }
        columns.value = value;
        options.DateColumn = names[time];
        options.ValueColumn = names[value];
        if (options.IdColumns.empty())
            options.IdColumns = dimensions;
        // SDMX-CSV writes numbers with a decimal point and no grouping, unless the options say otherwise.
        if (!options.Decimal && !options.Thousands && !options.DecimalComma) {
            options.Decimal = '.';
            options.Thousands = NumberFormat::NoGrouping;
        }
        return true;
    }

    // UNIT_MULT k: the values are in units of 10^k. The value's text gets the exponent, so that
    // 1.1 with UNIT_MULT 3 reads as exactly 1100.
    // An empty UNIT_MULT is 0 only when it is empty on every row: beside rows that state one, it
    // leaves the value's unit uncertain.
    bool applyUnitMultiplier(
        SdmxColumns& columns, std::vector<std::string>& fields, long long line, std::string& problem)
    {
        const std::string text(codeOf(fields[columns.unitMult]));
        std::string& value = fields[columns.value];
        if (value.find_first_of("0123456789") == std::string::npos)
            return true; // a missing mark
        if (!columns.unitMultEmpty) {
            columns.unitMultEmpty = text.empty();
            columns.unitMultLine = line;
        } else if (*columns.unitMultEmpty != text.empty()) {
            problem = ", column " + QuoteText(columns.names[columns.unitMult]) + ": "
                + (text.empty() ? std::string("empty") : QuoteText(text)) + " where line "
                + std::to_string(columns.unitMultLine) + (text.empty() ? " states one" : " has none")
                + ": the unit of the values is not certain";
            return false;
        }
        if (text.empty() || text == "0")
            return true;
        int power = 0;
        const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), power);
        if (failed != std::errc() || end != text.data() + text.size() || power < -30 || power > 30) {
            problem = ", column " + QuoteText(columns.names[columns.unitMult]) + ": " + QuoteText(text)
                + " is not a power of ten (UNIT_MULT is 0 for units, 3 for thousands, 6 for millions)";
            return false;
        }
        if (value.find_first_not_of("0123456789.,-") != std::string::npos) {
            problem = ", column " + QuoteText(columns.names[columns.value]) + ": " + QuoteText(value)
                + " is not plain digits and UNIT_MULT is " + text + ": the value in units of 10^" + text
                + " is not certain";
            return false;
        }
        value += "e" + text;
        return true;
    }

} // namespace

bool ReadSdmxFile(const std::string& path, const InputOptions& options, const SeasonHandler& onYear,
    std::vector<SeriesSummary>& summary, std::string& error, ReadFailure* failure, const NoticeHandler& onNotice)
{
    SdmxColumns columns;
    LongLayout layout;
    layout.name = "SDMX-CSV";
    layout.header = [&](const std::vector<std::string>& names, InputOptions& settled, std::string& problem) {
        return settleColumns(names, settled, columns, problem);
    };
    layout.row = [&](std::vector<std::string>& fields, long long line, std::string& flags, std::string& problem,
                     ReadFailure& stage) {
        // Annual and quarterly rows beside the monthly ones (one query, several frequencies) are
        // left out and counted.
        if (columns.freq != SdmxColumns::None && codeOf(fields[columns.freq]) != "M") {
            problem.clear();
            flags = columnId(columns.names[columns.freq]) + " " + std::string(codeOf(fields[columns.freq]));
            return false;
        }
        if (columns.unitMult != SdmxColumns::None && !applyUnitMultiplier(columns, fields, line, problem)) {
            stage = ReadFailure::Cell;
            return false;
        }
        flags.clear();
        for (const std::size_t c : columns.flags) {
            const std::string_view flag = codeOf(fields[c]);
            // OBS_STATUS A is SDMX's "normal value": nothing to note.
            if (flag.empty() || (flag == "A" && columnId(columns.names[c]) == "OBS_STATUS"))
                continue;
            if (!flags.empty())
                flags += ' ';
            flags += flag;
        }
        return true;
    };
    return ReadLongFile(path, options, onYear, summary, error, failure, &layout, onNotice);
}

} // namespace gini

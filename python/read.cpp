#include "frames.h"

#include "yearstream.h"

#include "csvfields.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>

namespace gini::python {
namespace {

    struct ReadResult {
        YearRows rows;
        std::vector<std::string> notices;
        std::string kind;
    };

    // The readers' options beyond the first few, as gini-report's command line takes them; None
    // leaves an option out.
    void readMoreOptions(const py::dict& more, InputOptions& options)
    {
        const auto text = [&](const char* name) -> std::optional<std::string> {
            if (!more.contains(name) || more[name].is_none())
                return std::nullopt;
            return py::cast<std::string>(more[name]);
        };
        if (const auto decimal = text("decimal")) {
            if (*decimal != "." && *decimal != ",")
                throw std::invalid_argument("decimal must be '.' or ',', not '" + *decimal + "'");
            options.Decimal = (*decimal)[0];
        }
        if (const auto thousands = text("thousands")) {
            if (*thousands == "none")
                options.Thousands = NumberFormat::NoGrouping;
            else if (*thousands == "." || *thousands == "," || *thousands == "'" || *thousands == " "
                || *thousands == "\u00a0" || *thousands == "\u202f")
                options.Thousands = (*thousands)[0] == '.' || (*thousands)[0] == ',' || (*thousands)[0] == '\''
                    ? (*thousands)[0]
                    : ' ';
            else
                throw std::invalid_argument(
                    "thousands must be '.', ',', ' ', \"'\" or 'none', not '" + *thousands + "'");
        }
        if (options.Decimal && options.Thousands && *options.Decimal == *options.Thousands)
            throw std::invalid_argument("thousands cannot be the decimal mark as well");
        if (const auto encoding = text("encoding")) {
            const std::optional<InputFile::Encoding> named = InputFile::Encoding::Named(*encoding);
            if (!named)
                throw std::invalid_argument(
                    "encoding must be one that iconv converts (utf-8, windows-1252, shift_jis, ...), not '" + *encoding
                    + "'");
            options.Encoding = *named;
        }
        if (more.contains("skip") && !more["skip"].is_none()) {
            options.SkipLines = py::cast<long long>(more["skip"]);
            options.SkipStated = true;
            if (options.SkipLines < 0)
                throw std::invalid_argument("skip must be 0 or more, not " + std::to_string(options.SkipLines));
        }
        if (const auto format = text("date_format")) {
            std::string problem;
            if (!CheckDateFormat(*format, problem))
                throw std::invalid_argument("date_format: " + problem);
            options.DateFormat = *format;
        }
        if (const auto aggregate = text("aggregate")) {
            if (!AggregationFromName(*aggregate, options.Aggregate))
                throw std::invalid_argument("aggregate must be 'sum' or 'mean', not '" + *aggregate + "'");
        }
        if (more.contains("max_gap_years") && !more["max_gap_years"].is_none()) {
            if (py::isinstance<py::bool_>(more["max_gap_years"]) || !py::isinstance<py::int_>(more["max_gap_years"])
                || py::cast<long long>(more["max_gap_years"]) < 0)
                throw std::invalid_argument("max_gap_years must be a whole number of years, 0 or more");
            options.MaxGapYears
                = static_cast<int>(std::min<long long>(py::cast<long long>(more["max_gap_years"]), 1 << 30));
        }
        if (more.contains("min_days") && !more["min_days"].is_none()) {
            options.MinDays = py::cast<int>(more["min_days"]);
            if (options.MinDays < 1 || options.MinDays > 31 || options.Aggregate == Aggregation::None)
                throw std::invalid_argument("min_days takes 1 to 31 days, with aggregate='sum' or 'mean'");
        }
        if (more.contains("id_columns") && !more["id_columns"].is_none())
            options.IdColumns = py::cast<std::vector<std::string>>(more["id_columns"]);
        if (const auto value = text("value_column"))
            options.ValueColumn = *value;
    }

    // The settings read() and sniff() read with, from their keywords.
    InputSettings settingsFrom(const std::optional<std::string>& input, const std::vector<std::string>& series,
        const std::string& dateColumn, int seasonStart, bool decimalComma, std::optional<double> years,
        const py::dict& more)
    {
        InputSettings settings;
        if (input) {
            InputKind kind;
            if (!InputKindFromName(*input, kind))
                throw std::invalid_argument(
                    "input must be 'plain', 'dated', 'table', 'long', 'sdmx', 'eurostat' or 'wide', not '" + *input
                    + "'");
            settings.kind = kind;
        }
        readMoreOptions(more, settings.options);
        if (seasonStart < 1 || seasonStart > MonthsPerYear)
            throw std::invalid_argument("season_start must be 1 to 12, not " + std::to_string(seasonStart));
        settings.options.SeasonStart = seasonStart;
        settings.options.DateColumn = dateColumn;
        settings.options.Series = series;
        settings.options.DecimalComma = decimalComma;
        if (std::string problem; !CheckInputOptions(settings.options, problem))
            throw std::invalid_argument(problem);
        settings.YearCount = years;
        settings.measures = Measures::GiniOnly;
        return settings;
    }

    // The batch report's options, as gini-report's command line takes them.
    py::dict read(const std::string& path, const std::optional<std::string>& input,
        const std::vector<std::string>& series, const std::string& dateColumn, int seasonStart, bool decimalComma,
        std::optional<double> years, const py::dict& more)
    {
        InputSettings settings = settingsFrom(input, series, dateColumn, seasonStart, decimalComma, years, more);

        ReadResult result;
        std::string error;
        bool ok = false;
        {
            py::gil_scoped_release release;
            std::map<int, std::int32_t> seriesIndex; // seriesNo to the index in seriesNames
            ReportInput reportInput;
            ok = ReadReportYears(
                path, settings, [](const ReportInput&) {},
                [&](const ReportYear& year) {
                    auto found = seriesIndex.find(year.seriesNo);
                    if (found == seriesIndex.end()) {
                        found = seriesIndex
                                    .emplace(year.seriesNo, static_cast<std::int32_t>(result.rows.seriesNames.size()))
                                    .first;
                        result.rows.seriesNames.emplace_back(year.series);
                    }
                    result.rows.Add(found->second, std::string(year.label), year.year, year.firstMonth,
                        year.analysis ? &year.analysis->calendar : nullptr, std::string(year.note));
                },
                [&](const std::string& notice) { result.notices.push_back(notice); }, reportInput, error);
            result.kind = InputKindName(reportInput.kind);
        }
        if (!ok)
            throw std::invalid_argument(error);
        py::dict out = ToDict(result.rows);
        out["notices"] = result.notices;
        out["kind"] = result.kind;
        return out;
    }

    // How the file is read: the reading plan's options as read()'s keywords (beside the ones
    // given), so that read(path, **sniff(path)) reads what read(path) reads, every decision stated.
    py::dict sniff(const std::string& path, const std::optional<std::string>& input,
        const std::vector<std::string>& series, const std::string& dateColumn, int seasonStart, bool decimalComma,
        std::optional<double> years, const py::dict& more)
    {
        InputSettings settings = settingsFrom(input, series, dateColumn, seasonStart, decimalComma, years, more);
        ReadingPlan plan;
        settings.options.Plan = &plan;
        settings.readAhead = false;
        std::string error;
        bool ok = false;
        {
            py::gil_scoped_release release;
            struct Discard : YearSink {
                void Year(const ReportYear&) override { }
            } discard;
            ReportInput reportInput;
            ok = ReadReportYears(
                path, settings, discard, [](const std::string&) {}, reportInput, error);
        }
        if (!ok)
            throw std::invalid_argument(error);
        py::dict keywords;
        for (const auto& [option, value] : plan.Options) {
            std::string keyword = option;
            std::replace(keyword.begin(), keyword.end(), '-', '_');
            if (keyword == "skip")
                keywords["skip"] = std::stoll(value);
            else if (keyword == "id_columns")
                keywords["id_columns"] = plan.IdColumns;
            else
                keywords[py::str(keyword)] = value;
        }
        py::list decisions;
        for (const ReadingPlan::Decision& d : plan.Decisions)
            decisions.append(py::make_tuple(d.What, d.Settled));
        py::dict out;
        out["keywords"] = keywords;
        out["decisions"] = decisions;
        return out;
    }

} // namespace

void RegisterRead(py::module_& module)
{
    module.def("read", &read, py::arg("path"), py::arg("input"), py::arg("series"), py::arg("date_column"),
        py::arg("season_start"), py::arg("decimal_comma"), py::arg("years"), py::arg("more"),
        "Reads a data file of any layout with the batch report's readers into yearly columns.");
    module.def("sniff", &sniff, py::arg("path"), py::arg("input"), py::arg("series"), py::arg("date_column"),
        py::arg("season_start"), py::arg("decimal_comma"), py::arg("years"), py::arg("more"),
        "How the batch report's readers read a data file: the options that state every decision.");
}

} // namespace gini::python

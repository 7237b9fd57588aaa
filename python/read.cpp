#include "frames.h"

#include "readeroptions.h"
#include "yearstream.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace gini::python {
namespace {

    // An option's value as it would stand on gini-report's command line: a list as a CSV record of
    // names, anything else as Python writes it, so that 2.5 or True where a count belongs is refused
    // as the command line refuses it.
    std::string optionText(const py::handle& value)
    {
        if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value))
            return JoinNames(py::cast<std::vector<std::string>>(value));
        return py::cast<std::string>(py::str(value));
    }

    // The settings read() and sniff() read with: every keyword parsed and checked as the command
    // line parses its option. None (or "" for date_column, False for decimal_comma) leaves it out.
    InputSettings settingsFrom(const std::optional<std::string>& input, const std::vector<std::string>& series,
        const std::string& dateColumn, int seasonStart, bool decimalComma, const py::object& years,
        const py::dict& more)
    {
        InputSettings settings;
        std::string problem;
        const auto set = [&](std::string_view name, const std::string& text) {
            if (!SetReaderOption(settings, name, text, problem))
                throw std::invalid_argument(problem);
        };
        if (input)
            set("input", *input);
        if (!years.is_none())
            set("years", optionText(years));
        if (!dateColumn.empty())
            set("date-column", dateColumn);
        if (!series.empty())
            set("series", JoinNames(series));
        if (decimalComma)
            set("decimal-comma", "");
        set("season-start", std::to_string(seasonStart));
        for (const auto& [key, value] : more) {
            if (!value.is_none())
                set(py::cast<std::string>(key), optionText(value));
        }
        if (!CheckInputOptions(settings.options, problem))
            throw std::invalid_argument(problem);
        settings.measures = Measures::GiniOnly;
        return settings;
    }

    py::dict read(const std::string& path, const std::optional<std::string>& input,
        const std::vector<std::string>& series, const std::string& dateColumn, int seasonStart, bool decimalComma,
        const py::object& years, const py::dict& more)
    {
        const InputSettings settings = settingsFrom(input, series, dateColumn, seasonStart, decimalComma, years, more);
        YearRows rows;
        std::vector<std::string> notices;
        std::string error;
        bool ok = false;
        {
            py::gil_scoped_release release;
            ok = ReadYearRows(path, settings, rows, notices, error);
        }
        if (!ok)
            throw std::invalid_argument(error);
        py::dict out = ToDict(std::move(rows));
        out["notices"] = notices;
        return out;
    }

    // How the file is read: the reading plan's options as read()'s keywords (beside the ones
    // given), so that read(path, **sniff(path)) reads what read(path) reads, every decision stated.
    py::dict sniff(const std::string& path, const std::optional<std::string>& input,
        const std::vector<std::string>& series, const std::string& dateColumn, int seasonStart, bool decimalComma,
        const py::object& years, const py::dict& more)
    {
        const InputSettings settings = settingsFrom(input, series, dateColumn, seasonStart, decimalComma, years, more);
        ReadingPlan plan;
        std::string error;
        bool ok = false;
        {
            py::gil_scoped_release release;
            ok = PlanReading(path, settings, plan, error);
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
    // The options the readers take, by the command line's names: the keywords are these with '_'.
    std::vector<std::string> names;
    for (const std::string_view name : ReaderOptionNames())
        names.emplace_back(name);
    module.attr("READER_OPTIONS") = names;
}

} // namespace gini::python

#include "frames.h"

#include "readeroptions.h"
#include "seasons.h"

#include <stdexcept>
#include <utility>

namespace gini::python {
namespace {

    // Converted to contiguous arrays of these types on the way in.
    template <typename T> using Column = py::array_t<T, py::array::c_style | py::array::forcecast>;

    // Long rows in any order; values NaN where a row holds none; rows: each row's number in the
    // caller's frame, from 1, for messages. season_start, aggregate and max_gap_years are parsed
    // as the readers' options are.
    py::dict groupLong(const Column<std::int32_t>& series, const Column<std::int32_t>& years,
        const Column<std::int8_t>& months, const Column<std::int8_t>& days, const Column<double>& values,
        const Column<std::int64_t>& rows, const std::vector<std::string>& names, int seasonStart,
        const std::optional<std::string>& aggregate, const py::object& maxGapYears)
    {
        const py::ssize_t n = series.size();
        if (years.size() != n || months.size() != n || days.size() != n || values.size() != n || rows.size() != n)
            throw std::invalid_argument("group: the columns differ in length");
        InputSettings settings;
        std::string problem;
        const auto set = [&](std::string_view name, const std::string& text) {
            if (!SetReaderOption(settings, name, text, problem))
                throw std::invalid_argument(problem);
        };
        set("season-start", std::to_string(seasonStart));
        if (aggregate)
            set("aggregate", *aggregate);
        if (!maxGapYears.is_none())
            set("max-gap-years", py::cast<std::string>(py::str(maxGapYears)));
        const LongColumns columns { static_cast<std::size_t>(n), series.data(), years.data(), months.data(),
            days.data(), values.data(), rows.data() };
        YearRows out;
        {
            py::gil_scoped_release release;
            out = GroupLongRows(
                columns, names, settings.options.SeasonStart, settings.options.Aggregate, settings.options.MaxGapYears);
        }
        return ToDict(std::move(out));
    }

} // namespace

void RegisterSeasons(py::module_& module)
{
    module.def("group_long", &groupLong, py::arg("series"), py::arg("years"), py::arg("months"), py::arg("days"),
        py::arg("values"), py::arg("rows"), py::arg("names"), py::arg("season_start"), py::arg("aggregate"),
        py::arg("max_gap_years"),
        "Sorts long rows, builds the months of daily ones and groups them into years by the readers' rules.");
    module.attr("DEFAULT_MAX_GAP_YEARS") = DefaultMaxGapYears;
}

} // namespace gini::python

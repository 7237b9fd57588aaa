#include "frames.h"

#include "seasons.h"

#include <stdexcept>

namespace gini::python {
namespace {

    // Converted to contiguous arrays of these types on the way in.
    template <typename T> using Column = py::array_t<T, py::array::c_style | py::array::forcecast>;

    // Rows sorted by series and date, months 1 to 12; has: false for a month whose row holds no
    // value; rows: each row's number in the caller's frame, from 1, for messages.
    py::dict group(const Column<std::int32_t>& series, const Column<std::int32_t>& years,
        const Column<std::int8_t>& months, const Column<double>& values, const Column<bool>& has,
        const Column<std::int64_t>& rows, const std::vector<std::string>& names, int firstMonth, int maxGapYears)
    {
        const py::ssize_t n = series.size();
        if (years.size() != n || months.size() != n || values.size() != n || has.size() != n || rows.size() != n)
            throw std::invalid_argument("group: the columns differ in length");
        const MonthlyColumns columns { static_cast<std::size_t>(n), series.data(), years.data(), months.data(),
            values.data(), has.data(), rows.data() };
        YearRows out;
        {
            py::gil_scoped_release release;
            out = GroupMonthlyRows(columns, names, firstMonth, maxGapYears);
        }
        return ToDict(out);
    }

} // namespace

void RegisterSeasons(py::module_& module)
{
    module.def("group", &group, py::arg("series"), py::arg("years"), py::arg("months"), py::arg("values"),
        py::arg("has"), py::arg("rows"), py::arg("names"), py::arg("first_month"), py::arg("max_gap_years"),
        "Groups monthly rows, sorted by series and date, into years by the readers' gap rules.");
    module.attr("DEFAULT_MAX_GAP_YEARS") = DefaultMaxGapYears;
}

} // namespace gini::python

#include "frames.h"

#include "summarycolumns.h"

#include <stdexcept>

namespace gini::python {
namespace {

    // series: codes into names; values: n x 12 in season order, NaN in a year skipped for a gap.
    py::dict summarise(const py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>& series,
        const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>& startYears,
        const py::array_t<double>& values,
        const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>& firstMonths,
        const std::vector<std::string>& labels, const std::vector<std::string>& names)
    {
        const py::ssize_t n = series.size();
        if (values.ndim() != 2 || values.shape(0) != n || values.shape(1) != MonthsPerYear || startYears.size() != n
            || firstMonths.size() != n)
            throw std::invalid_argument("summarise: the columns differ in length");
        const SummaryYears in { { static_cast<std::size_t>(n), values.data(), values.strides(0), values.strides(1),
                                    firstMonths.data(), static_cast<std::size_t>(n), nullptr },
            series.data(), names.size(), startYears.data(), &labels };
        SummaryColumns columns;
        {
            py::gil_scoped_release release;
            columns = SummariseSeries(in);
        }
        py::dict out;
        out["series"] = names;
        for (const auto& [name, column] : columns.numbers)
            out[py::str(name)] = ToArray(column);
        for (const auto& [name, column] : columns.texts)
            out[py::str(name)] = column;
        out["order"] = columns.order;
        return out;
    }

} // namespace

void RegisterSummary(py::module_& module)
{
    module.def("summarise", &summarise, py::arg("series"), py::arg("start_year"), py::arg("values"),
        py::arg("first_month"), py::arg("labels"), py::arg("names"),
        "The --indices summary of every series: counts, each measure's mean, minimum and maximum, the trend.");
}

} // namespace gini::python

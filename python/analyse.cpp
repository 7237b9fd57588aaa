#include "frames.h"

#include "yearanalysis.h"
#include "yearcolumns.h"

#include <optional>
#include <stdexcept>

namespace gini::python {
namespace {

    // values: n x 12 doubles at any strides; firstMonth: one month for every row, or one a row;
    // notes: one a row that the rows bring (a reader's), or None. Returns the numbers as a
    // Fortran-ordered n x 25 block (each column contiguous, so a pandas frame takes it without a
    // copy), the month codes of lowest and highest, and the notes as codes into a list of texts.
    py::tuple analyseBlock(const py::array& values,
        const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>& firstMonths,
        const std::optional<std::vector<std::string>>& notes)
    {
        if (values.ndim() != 2 || values.shape(1) != MonthsPerYear)
            throw std::invalid_argument("values must have shape (n, 12)");
        const bool floats = values.dtype().is(py::dtype::of<float>());
        if (!floats && !values.dtype().is(py::dtype::of<double>()))
            throw std::invalid_argument("values must be float64 or float32");
        const py::ssize_t n = values.shape(0);
        if (firstMonths.ndim() != 1)
            throw std::invalid_argument("first_month must be one month or one a row");
        py::array_t<double, py::array::f_style> block({ n, static_cast<py::ssize_t>(YearNumberColumns) });
        py::array_t<std::int8_t> lowest(n);
        py::array_t<std::int8_t> highest(n);
        py::array_t<std::int32_t> noteCodes(n);
        YearValues in { static_cast<std::size_t>(n), values.data(), values.strides(0), values.strides(1),
            firstMonths.data(), static_cast<std::size_t>(firstMonths.shape(0)), notes ? &*notes : nullptr };
        in.floats = floats;
        YearColumns out;
        for (int c = 0; c < YearNumberColumns; ++c)
            out.numbers[c] = block.mutable_data() + static_cast<py::ssize_t>(c) * n;
        out.lowest = lowest.mutable_data();
        out.highest = highest.mutable_data();
        out.note = noteCodes.mutable_data();
        {
            py::gil_scoped_release release;
            AnalyseYearColumns(in, out);
        }
        return py::make_tuple(block, lowest, highest, noteCodes, out.noteTexts);
    }

    py::list monthLabels()
    {
        py::list labels;
        for (const std::string_view label : CalendarMonthLabels)
            labels.append(std::string(label));
        labels.append("");
        return labels;
    }

} // namespace

void RegisterAnalyse(py::module_& module)
{
    module.def("analyse_block", &analyseBlock, py::arg("values").noconvert(), py::arg("first_month"),
        py::arg("notes") = py::none(),
        "Analyses n years of twelve float64 or float32 months: (numbers, lowest, highest, note codes, notes).");
    module.attr("NUMBER_COLUMNS") = YearNumberColumnNames();
    module.attr("INDEX_NAMES") = [] {
        py::list names;
        for (const std::string_view name : IndexNames)
            names.append(std::string(name));
        return names;
    }();
    // Codes 0 to 11 of lowest and highest are the calendar months; 12 (NoMonth) is a year not analysed.
    module.attr("MONTH_LABELS") = monthLabels();
}

py::dict ToDict(YearRows&& rows)
{
    const auto n = static_cast<py::ssize_t>(rows.series.size());
    // Month by month (Fortran order): each month's column contiguous, as the frame takes it.
    py::array_t<double, py::array::f_style> values({ n, static_cast<py::ssize_t>(MonthsPerYear) });
    double* const months = values.mutable_data();
    for (py::ssize_t i = 0; i < n; ++i) {
        for (int p = 0; p < MonthsPerYear; ++p)
            months[static_cast<py::ssize_t>(p) * n + i] = rows.values[static_cast<std::size_t>(i * MonthsPerYear + p)];
    }
    std::vector<double>().swap(rows.values);
    py::dict out;
    out["series_names"] = rows.seriesNames;
    out["series"] = ToArray(std::move(rows.series));
    out["year"] = rows.label;
    std::vector<std::string>().swap(rows.label);
    out["start_year"] = ToArray(std::move(rows.startYear));
    out["first_month"] = ToArray(std::move(rows.firstMonth));
    out["values"] = values;
    out["note"] = rows.note;
    std::vector<std::string>().swap(rows.note);
    return out;
}

} // namespace gini::python

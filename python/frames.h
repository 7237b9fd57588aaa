#pragma once

#include "yearrecord.h"
#include "yearrows.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gini::python {

namespace py = pybind11;

void RegisterAnalyse(py::module_& module);
void RegisterRead(py::module_& module);
void RegisterSeasons(py::module_& module);
void RegisterSummary(py::module_& module);

// Columns for the Python layer: series, year, start_year, first_month, values (n x 12), note.
py::dict ToDict(const YearRows& rows);

template <typename T> py::array_t<T> ToArray(const std::vector<T>& values)
{
    py::array_t<T> array(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
}

} // namespace gini::python

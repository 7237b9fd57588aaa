#pragma once

#include "yearrecord.h"
#include "yearrows.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gini::python {

namespace py = pybind11;

void RegisterAnalyse(py::module_& module);
void RegisterRead(py::module_& module);
void RegisterSeasons(py::module_& module);
void RegisterSummary(py::module_& module);

// Columns for the Python layer: series, year, start_year, first_month, values (n x 12), note.
// Each of `rows`' columns is let go as soon as it has been turned into Python's, so that a file of
// millions of years is not held twice over.
py::dict ToDict(YearRows&& rows);

template <typename T> py::array_t<T> ToArray(const std::vector<T>& values)
{
    py::array_t<T> array(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
}

// The same without a copy: the array owns the vector's storage.
template <typename T> py::array_t<T> ToArray(std::vector<T>&& values)
{
    auto* owned = new std::vector<T>(std::move(values));
    const py::capsule free(owned, [](void* held) { delete static_cast<std::vector<T>*>(held); });
    return py::array_t<T>(static_cast<py::ssize_t>(owned->size()), owned->data(), free);
}

} // namespace gini::python

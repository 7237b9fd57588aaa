#include "frames.h"

#include "seasons.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace gini::python {
namespace {

    std::string monthText(int year, int month)
    {
        return std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month);
    }

    // Rows sorted by series and date, months 1 to 12; has: false for a month whose row holds no
    // value; rows: each row's number in the caller's frame, from 1, for messages. Every series goes
    // through the readers' SeasonGrouper, so gaps follow the same rules as in a file.
    py::dict group(const py::array_t<std::int32_t>& series, const py::array_t<std::int32_t>& years,
        const py::array_t<std::int8_t>& months, const py::array_t<double>& values, const py::array_t<bool>& has,
        const py::array_t<std::int64_t>& rows, const std::vector<std::string>& names, int firstMonth, int maxGapYears)
    {
        const py::ssize_t n = series.size();
        if (years.size() != n || months.size() != n || values.size() != n || has.size() != n || rows.size() != n)
            throw std::invalid_argument("group: the columns differ in length");
        if (firstMonth < 1 || firstMonth > MonthsPerYear)
            throw std::invalid_argument("season_start must be 1 to 12, not " + std::to_string(firstMonth));
        auto s = series.unchecked<1>();
        auto y = years.unchecked<1>();
        auto m = months.unchecked<1>();
        auto v = values.unchecked<1>();
        auto h = has.unchecked<1>();
        auto r = rows.unchecked<1>();

        YearRows out;
        out.seriesNames = names;
        std::string wholeYearMissing = "missing: ";
        for (int m = 0; m < MonthsPerYear; ++m)
            wholeYearMissing
                += (m ? ", " : "") + std::string(CalendarMonthLabels[(firstMonth - 1 + m) % MonthsPerYear]);
        {
            py::gil_scoped_release release;
            py::ssize_t i = 0;
            while (i < n) {
                const std::int32_t index = s(i);
                if (index < 0 || static_cast<std::size_t>(index) >= names.size())
                    throw std::invalid_argument("group: a series code has no name");
                // As the batch report's year stream does: a year between two of the series' years
                // without any row is a gap, every month missing.
                std::optional<int> lastYear;
                SeasonGrouper grouper(
                    index, names[static_cast<std::size_t>(index)], firstMonth,
                    [&](const SeasonYear& year) {
                        if (lastYear && std::abs(year.Year - *lastYear) > 1) {
                            const int step = year.Year > *lastYear ? 1 : -1;
                            for (int skipped = *lastYear + step; skipped != year.Year; skipped += step)
                                out.Add(index, SeasonLabel(skipped, firstMonth), skipped, firstMonth, nullptr,
                                    wholeYearMissing);
                        }
                        lastYear = year.Year;
                        out.Add(index, year.Label, year.Year, firstMonth, year.Complete ? &year.MonthValue : nullptr,
                            year.Note);
                    },
                    maxGapYears);
                for (; i < n && s(i) == index; ++i) {
                    const int month = m(i);
                    if (month < 1 || month > MonthsPerYear)
                        throw std::invalid_argument("group: month " + std::to_string(month) + " is not 1 to 12");
                    const auto added
                        = grouper.Add(y(i), month, h(i) ? std::optional<double>(v(i)) : std::nullopt, r(i));
                    if (added == SeasonGrouper::Added::Duplicate)
                        throw std::invalid_argument("series '" + grouper.Name() + "': rows "
                            + std::to_string(grouper.FirstLine()) + " and " + std::to_string(r(i)) + " both hold "
                            + monthText(y(i), month));
                    if (added == SeasonGrouper::Added::FarGap)
                        throw std::invalid_argument("series '" + grouper.Name() + "': row " + std::to_string(r(i))
                            + ": " + grouper.FarGapProblem(y(i), month));
                    if (added == SeasonGrouper::Added::Late)
                        throw std::invalid_argument("series '" + grouper.Name() + "': row " + std::to_string(r(i))
                            + " holds " + monthText(y(i), month) + ", a year already handed on");
                }
                grouper.Finish();
            }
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

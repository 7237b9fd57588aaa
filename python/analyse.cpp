#include "frames.h"

#include "yearanalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <thread>

namespace gini::python {
namespace {

    // The analysis columns in the order the report's CSV writes them: total, gini, cum1..cum12,
    // then the indices of IndexNames.
    constexpr int FirstCum = 2;
    constexpr int FirstIndex = FirstCum + MonthsPerYear;
    constexpr int NumberColumns = FirstIndex + IndexCount;
    // lowest and highest: calendar months 0 to 11, or this for a year with a missing month.
    constexpr std::int8_t NoMonth = MonthsPerYear;

    // The note of a year given with NaN months, as the readers word a gap.
    std::string missingNote(const MonthValues& values, int firstMonth)
    {
        std::string note;
        for (int p = 0; p < MonthsPerYear; ++p) {
            if (std::isnan(values[p]))
                note += (note.empty() ? "missing: " : ", ")
                    + std::string(CalendarMonthLabels[(firstMonth - 1 + p) % MonthsPerYear]);
        }
        return note;
    }

    // The labels AnalyseYear gives are views of CalendarMonthLabels.
    std::int8_t calendarIndex(std::string_view label)
    {
        for (int m = 0; m < MonthsPerYear; ++m) {
            if (CalendarMonthLabels[m].data() == label.data())
                return static_cast<std::int8_t>(m);
        }
        for (int m = 0; m < MonthsPerYear; ++m) {
            if (CalendarMonthLabels[m] == label)
                return static_cast<std::int8_t>(m);
        }
        return NoMonth;
    }

    // Where one analysis writes: the n x 25 number block by columns, the month codes, and the
    // note codes, which count from 0 in each run of rows and are renumbered once all are done.
    struct Output {
        py::ssize_t n = 0;
        double* numbers = nullptr;
        std::int8_t* lowest = nullptr;
        std::int8_t* highest = nullptr;
        std::int32_t* note = nullptr;
    };

    // One run of rows, analysed on a thread of its own. Its notes are a few static texts, and
    // "missing: …" for the months a row lacks.
    struct Rows {
        py::ssize_t begin = 0;
        py::ssize_t end = 0;
        std::vector<std::string> notes;
        std::map<std::string, std::int32_t, std::less<>> codes;

        std::int32_t CodeOf(std::string_view text)
        {
            auto found = codes.find(text);
            if (found == codes.end()) {
                found = codes.emplace(std::string(text), static_cast<std::int32_t>(notes.size())).first;
                notes.emplace_back(text);
            }
            return found->second;
        }
    };

    void analyseRows(const py::detail::unchecked_reference<double, 2>& in,
        const py::detail::unchecked_reference<std::int64_t, 1>& months, bool oneMonth, Rows& rows, const Output& out)
    {
        constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
        // The report writes -0 as 0; adding 0 makes it 0 and leaves every other value as it is.
        auto put = [&](py::ssize_t row, int column, double value) { out.numbers[column * out.n + row] = value + 0.0; };
        MonthValues year;
        for (py::ssize_t i = rows.begin; i < rows.end; ++i) {
            const int firstMonth = static_cast<int>(months(oneMonth ? 0 : i));
            bool gap = false;
            for (int p = 0; p < MonthsPerYear; ++p) {
                year[p] = in(i, p);
                gap = gap || std::isnan(year[p]);
            }
            if (gap) {
                for (int c = 0; c < NumberColumns; ++c)
                    put(i, c, NaN);
                out.lowest[i] = out.highest[i] = NoMonth;
                out.note[i] = rows.CodeOf(missingNote(year, firstMonth));
                continue;
            }
            const YearAnalysis analysis = AnalyseYear(year, firstMonth, Measures::WithIndices);
            const bool shares = analysis.shares == Shares::Defined;
            put(i, 0, std::isfinite(analysis.total) ? analysis.total : NaN);
            put(i, 1, shares && analysis.gini ? *analysis.gini : NaN);
            for (int k = 0; k < MonthsPerYear; ++k)
                put(i, FirstCum + k, shares ? analysis.CumPercent[k] : NaN);
            const auto indices = IndexValues(analysis.indices);
            for (int k = 0; k < IndexCount; ++k)
                put(i, FirstIndex + k, indices[k].value_or(NaN));
            out.lowest[i] = calendarIndex(analysis.lowest);
            out.highest[i] = calendarIndex(analysis.highest);
            out.note[i] = rows.CodeOf(analysis.indices.note);
        }
    }

    // Rows below this are not worth a thread.
    constexpr py::ssize_t RowsPerThread = 20000;

    // values: n x 12 doubles at any strides; firstMonth: one month for every row, or one a row.
    // Returns the numbers as a Fortran-ordered n x 25 block (each column contiguous, so a pandas
    // frame takes it without a copy), the month codes of lowest and highest, and the notes as
    // codes into a list of their texts. The rows are shared among the machine's cores.
    py::tuple analyseBlock(const py::array_t<double>& values, const py::array_t<std::int64_t>& firstMonths)
    {
        if (values.ndim() != 2 || values.shape(1) != MonthsPerYear)
            throw std::invalid_argument("values must have shape (n, 12)");
        const py::ssize_t n = values.shape(0);
        if (firstMonths.ndim() != 1 || (firstMonths.shape(0) != 1 && firstMonths.shape(0) != n))
            throw std::invalid_argument("first_month must be one month or one a row");
        for (py::ssize_t i = 0; i < firstMonths.shape(0); ++i) {
            const auto month = firstMonths.at(i);
            if (month < 1 || month > MonthsPerYear)
                throw std::invalid_argument("first_month must be 1 to 12, not " + std::to_string(month));
        }

        py::array_t<double, py::array::f_style> block({ n, static_cast<py::ssize_t>(NumberColumns) });
        py::array_t<std::int8_t> lowest(n);
        py::array_t<std::int8_t> highest(n);
        py::array_t<std::int32_t> noteCodes(n);
        const Output out { n, block.mutable_data(), lowest.mutable_data(), highest.mutable_data(),
            noteCodes.mutable_data() };
        auto in = values.unchecked<2>();
        auto months = firstMonths.unchecked<1>();
        const bool oneMonth = firstMonths.shape(0) == 1;
        std::vector<std::string> notes;
        {
            py::gil_scoped_release release;
            const auto cores = static_cast<py::ssize_t>(std::max(1u, std::thread::hardware_concurrency()));
            const py::ssize_t threads = std::clamp<py::ssize_t>(n / RowsPerThread, 1, cores);
            std::vector<Rows> runs(static_cast<std::size_t>(threads));
            for (py::ssize_t t = 0; t < threads; ++t) {
                runs[t].begin = n * t / threads;
                runs[t].end = n * (t + 1) / threads;
            }
            {
                std::vector<std::jthread> workers;
                for (py::ssize_t t = 1; t < threads; ++t)
                    workers.emplace_back([&, t] { analyseRows(in, months, oneMonth, runs[t], out); });
                analyseRows(in, months, oneMonth, runs[0], out);
            }
            // One list of notes for all the runs.
            Rows all;
            for (Rows& run : runs) {
                std::vector<std::int32_t> code(run.notes.size());
                for (std::size_t k = 0; k < run.notes.size(); ++k)
                    code[k] = all.CodeOf(run.notes[k]);
                for (py::ssize_t i = run.begin; i < run.end; ++i)
                    out.note[i] = code[static_cast<std::size_t>(out.note[i])];
            }
            notes = std::move(all.notes);
        }
        return py::make_tuple(block, lowest, highest, noteCodes, notes);
    }

    py::list numberColumns()
    {
        py::list names;
        names.append("total");
        names.append("gini");
        for (int k = 1; k <= MonthsPerYear; ++k)
            names.append("cum" + std::to_string(k));
        for (const std::string_view name : IndexNames)
            names.append(std::string(name));
        return names;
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
        "Analyses n years of twelve float64 months: (numbers, lowest, highest, note codes, notes).");
    module.attr("NUMBER_COLUMNS") = numberColumns();
    module.attr("INDEX_NAMES") = [] {
        py::list names;
        for (const std::string_view name : IndexNames)
            names.append(std::string(name));
        return names;
    }();
    // Codes 0 to 11 of lowest and highest are the calendar months; 12 is a year not analysed.
    module.attr("MONTH_LABELS") = monthLabels();
}

py::dict ToDict(const YearRows& rows)
{
    const auto n = static_cast<py::ssize_t>(rows.series.size());
    py::array_t<double> values({ n, static_cast<py::ssize_t>(MonthsPerYear) });
    std::copy(rows.values.begin(), rows.values.end(), values.mutable_data());
    py::dict out;
    out["series_names"] = rows.seriesNames;
    out["series"] = ToArray(rows.series);
    out["year"] = rows.label;
    out["start_year"] = ToArray(rows.startYear);
    out["first_month"] = ToArray(rows.firstMonth);
    out["values"] = values;
    out["note"] = rows.note;
    return out;
}

} // namespace gini::python

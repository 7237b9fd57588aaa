/*
 * Fills caller-owned columns with one analysed year a row. AnalyseYearColumns checks the input and
 * splits the rows into contiguous runs. It runs analyseRun on each run, the first on the calling
 * thread and the rest on jthreads. Each run reads its years through the strides, writes only its
 * own rows of the output, and turns its notes into codes local to the run. Once every thread has
 * joined, the local codes are mapped onto one shared list of note texts, ordered by run and then
 * by first appearance.
 */
#include "yearcolumns.h"

#include "yearanalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <thread>

namespace gini {
namespace {

    // Columns run total, gini, twelve cumulative columns, then the indices; FirstCum and
    // FirstIndex below rely on this layout.
    static_assert(YearNumberColumns == 2 + MonthsPerYear + IndexCount);
    constexpr int FirstCum = 2;
    constexpr int FirstIndex = FirstCum + MonthsPerYear;

    // The note of a year given with NaN months, as the readers word a gap.
    std::string missingNote(const MonthValues& values, int firstMonth)
    {
        std::string note;
        // Season position p is calendar month (firstMonth − 1 + p) mod 12: with firstMonth 10, p 3
        // gives calendar index 0. A year with no NaN month gives the empty note.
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
        // First by address, which finds the labels AnalyseYear hands out without comparing text;
        // then by content for any other view; NoMonth if neither matches.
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

    // One run of years, analysed on a thread of its own. Its note codes count from 0 and are
    // renumbered once every run is done.
    struct Run {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::vector<std::string> notes;
        std::map<std::string, std::int32_t, std::less<>> codes;

        // Codes are given in first-seen order: the first new text gets 0, the next 1, and a
        // repeated text gets its earlier code; std::less<> lets find take the string_view without
        // building a string.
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

    // Only rows run.begin to run.end − 1 are touched, and runs do not overlap, so the threads
    // write disjoint elements of out's arrays.
    void analyseRun(const YearValues& in, Run& run, YearColumns& out)
    {
        constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
        // The report writes -0 as 0; adding 0 makes it 0 and leaves every other value as it is.
        auto put = [&](std::size_t row, int column, double value) { out.numbers[column][row] = value + 0.0; };
        const auto* base = static_cast<const char*>(in.data);
        MonthValues year;
        // Reused across years, so its buffer grows once rather than being allocated for each year.
        std::string note;
        for (std::size_t i = run.begin; i < run.end; ++i) {
            const int firstMonth = static_cast<int>(in.firstMonth[in.firstMonthCount == 1 ? 0 : i]);
            bool gap = false;
            for (int p = 0; p < MonthsPerYear; ++p) {
                // memcpy reads from any byte offset, so the strides need not keep the values
                // aligned.
                const char* at = base + static_cast<std::ptrdiff_t>(i) * in.rowStride + p * in.monthStride;
                if (in.floats) {
                    float single = 0;
                    std::memcpy(&single, at, sizeof single);
                    year[p] = single;
                } else {
                    std::memcpy(&year[p], at, sizeof(double));
                }
                gap = gap || std::isnan(year[p]);
            }
            const std::string_view given = in.notes ? std::string_view((*in.notes)[i]) : std::string_view();
            if (gap) {
                for (int c = 0; c < YearNumberColumns; ++c)
                    put(i, c, NaN);
                out.lowest[i] = out.highest[i] = NoMonth;
                // A gap keeps the reader's reason ("not covered: JAN–MAR").
                out.note[i] = given.empty() ? run.CodeOf(missingNote(year, firstMonth)) : run.CodeOf(given);
                continue;
            }
            const YearAnalysis analysis = AnalyseYear(year, firstMonth, Measures::WithIndices);
            const bool shares = analysis.shares == Shares::Defined;
            // An infinite or NaN total is written as NaN; gini and the cumulative percentages are
            // NaN unless the shares are defined, and gini also when the analysis gives none.
            put(i, 0, std::isfinite(analysis.total) ? analysis.total : NaN);
            put(i, 1, shares && analysis.gini ? *analysis.gini : NaN);
            for (int k = 0; k < MonthsPerYear; ++k)
                put(i, FirstCum + k, shares ? analysis.CumPercent[k] : NaN);
            const auto indices = IndexValues(analysis.indices);
            for (int k = 0; k < IndexCount; ++k)
                put(i, FirstIndex + k, indices[k].value_or(NaN));
            out.lowest[i] = calendarIndex(analysis.lowest);
            out.highest[i] = calendarIndex(analysis.highest);
            if (given.empty()) {
                out.note[i] = run.CodeOf(analysis.indices.note);
            } else {
                // The note it brings (a statistics office's "flags: p in MAR") before its own, as
                // gini-report writes it.
                note.assign(given);
                // The separator is added only when the analysis has a note of its own, so a
                // brought note otherwise stands alone.
                if (!analysis.indices.note.empty())
                    note.append("; ").append(analysis.indices.note);
                out.note[i] = run.CodeOf(note);
            }
        }
    }

    // Years below this are not worth a thread.
    constexpr std::size_t YearsPerThread = 20000;

} // namespace

std::vector<std::string> YearNumberColumnNames()
{
    std::vector<std::string> names { "total", "gini" };
    for (int k = 1; k <= MonthsPerYear; ++k)
        names.push_back("cum" + std::to_string(k));
    for (const std::string_view name : IndexNames)
        names.emplace_back(name);
    return names;
}

void AnalyseYearColumns(const YearValues& years, YearColumns& out)
{
    const std::size_t n = years.size;
    // With n 1 both counts pass; with n 0 a count of 0 is accepted and no month is read.
    if (years.firstMonthCount != 1 && years.firstMonthCount != n)
        throw std::invalid_argument("first_month must be one month or one a year");
    for (std::size_t i = 0; i < years.firstMonthCount; ++i) {
        const auto month = years.firstMonth[i];
        if (month < 1 || month > MonthsPerYear)
            throw std::invalid_argument("first_month must be 1 to 12, not " + std::to_string(month));
    }
    if (years.notes && years.notes->size() != n)
        throw std::invalid_argument("the notes and the years differ in number");

    // hardware_concurrency may return 0, hence at least one.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // One thread per 20000 years, between 1 and the core count: 50000 years on 8 cores give 2
    // threads, rows 0 to 24999 and 25000 to 49999.
    const std::size_t threads = std::clamp<std::size_t>(n / YearsPerThread, 1, cores);
    std::vector<Run> runs(threads);
    for (std::size_t t = 0; t < threads; ++t) {
        runs[t].begin = n * t / threads;
        runs[t].end = n * (t + 1) / threads;
    }
    {
        // The jthreads join when this block ends, so every run is complete before its codes are
        // renumbered below.
        std::vector<std::jthread> workers;
        for (std::size_t t = 1; t < threads; ++t)
            workers.emplace_back([&, t] { analyseRun(years, runs[t], out); });
        analyseRun(years, runs[0], out);
    }
    // One list of notes for all the runs.
    Run all;
    for (Run& run : runs) {
        // code[k] is the shared code of the run's local note k; each row of the run then has its
        // local code replaced by it.
        std::vector<std::int32_t> code(run.notes.size());
        for (std::size_t k = 0; k < run.notes.size(); ++k)
            code[k] = all.CodeOf(run.notes[k]);
        for (std::size_t i = run.begin; i < run.end; ++i)
            out.note[i] = code[static_cast<std::size_t>(out.note[i])];
    }
    out.noteTexts = std::move(all.notes);
}

} // namespace gini

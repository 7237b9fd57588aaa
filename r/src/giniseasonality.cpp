// The package's native routines: each takes R vectors, hands them to the project's C++ code in
// src/analysis and src/core, and gives R vectors back. No rule of their own. Every C++ exception
// becomes an R error at this boundary (BEGIN_RCPP / END_RCPP), so no input brings R down.

#include <Rcpp.h>

#include "readeroptions.h"
#include "seasons.h"
#include "seasonstatistics.h"
#include "summarycolumns.h"
#include "yearanalysis.h"
#include "yearcolumns.h"
#include "yearrows.h"

#include <R_ext/Rdynload.h>
#include <R_ext/Visibility.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace gini;

SEXP utf8(const std::string& text) { return Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8); }

// A character vector of `codes` into `texts`; a code outside them is NA.
SEXP codedStrings(const std::vector<std::string>& texts, const std::int32_t* codes, std::size_t n)
{
    Rcpp::Shield<SEXP> levels(Rf_allocVector(STRSXP, static_cast<R_xlen_t>(texts.size())));
    for (std::size_t k = 0; k < texts.size(); ++k)
        SET_STRING_ELT(levels, static_cast<R_xlen_t>(k), utf8(texts[k]));
    SEXP out = Rf_allocVector(STRSXP, static_cast<R_xlen_t>(n));
    Rcpp::Shield<SEXP> kept(out);
    for (std::size_t i = 0; i < n; ++i) {
        const auto code = codes[i];
        SET_STRING_ELT(out, static_cast<R_xlen_t>(i),
            code >= 0 && static_cast<std::size_t>(code) < texts.size() ? STRING_ELT(levels, code) : NA_STRING);
    }
    return out;
}

SEXP strings(const std::vector<std::string>& texts)
{
    SEXP out = Rf_allocVector(STRSXP, static_cast<R_xlen_t>(texts.size()));
    Rcpp::Shield<SEXP> kept(out);
    for (std::size_t i = 0; i < texts.size(); ++i)
        SET_STRING_ELT(out, static_cast<R_xlen_t>(i), utf8(texts[i]));
    return out;
}

// R's NA for a number that is not defined (the report's empty field).
void naForNaN(Rcpp::NumericVector& values)
{
    for (double& value : values) {
        if (std::isnan(value))
            value = NA_REAL;
    }
}

std::vector<std::string> stringsOf(SEXP x)
{
    std::vector<std::string> out;
    if (Rf_isNull(x))
        return out;
    if (TYPEOF(x) != STRSXP)
        throw std::invalid_argument("expected a character vector");
    out.reserve(static_cast<std::size_t>(XLENGTH(x)));
    for (R_xlen_t i = 0; i < XLENGTH(x); ++i) {
        SEXP s = STRING_ELT(x, i);
        out.emplace_back(s == NA_STRING ? "" : Rf_translateCharUTF8(s));
    }
    return out;
}

std::vector<std::int64_t> monthsOf(SEXP x)
{
    const Rcpp::IntegerVector months(x);
    std::vector<std::int64_t> out(months.begin(), months.end());
    for (const std::int64_t month : out) {
        if (month == NA_INTEGER)
            throw std::invalid_argument("first_month must be 1 to 12, not NA");
    }
    return out;
}

// A number as it would stand on the command line: a whole number without a fraction, any other
// as R prints it at full precision, so that 2.5 where a count belongs is refused as there.
std::string numberText(double value)
{
    if (std::isnan(value))
        return "NA";
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e18)
        return std::to_string(static_cast<long long>(value));
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The reader options of read_seasonal() and sniff(), a named list, into settings: each value as
// gini-report's command line would have it, parsed and checked by the one function the command
// line and Python use. NULL leaves an option out; so does FALSE for the flag decimal_comma.
InputSettings settingsOf(SEXP options)
{
    InputSettings settings;
    const Rcpp::List list(options);
    const std::vector<std::string> names = stringsOf(list.names());
    std::string problem;
    for (R_xlen_t i = 0; i < list.size(); ++i) {
        const std::string& name = names[static_cast<std::size_t>(i)];
        SEXP value = list[i];
        if (Rf_isNull(value))
            continue;
        const bool lists = name == "series" || name == "id_columns";
        if (XLENGTH(value) != 1 && !(lists && XLENGTH(value) > 0))
            throw std::invalid_argument(name + " takes one value, not " + std::to_string(XLENGTH(value)));
        std::string text;
        if (Rf_isFactor(value))
            throw std::invalid_argument(name + " takes text, not a factor");
        if (TYPEOF(value) == STRSXP) {
            const std::vector<std::string> given = stringsOf(value);
            for (R_xlen_t k = 0; k < XLENGTH(value); ++k) {
                if (STRING_ELT(value, k) == NA_STRING)
                    throw std::invalid_argument(name + " takes text, not NA");
            }
            text = lists ? JoinNames(given) : given.front();
        } else if (TYPEOF(value) == LGLSXP) {
            const int flag = LOGICAL(value)[0];
            if (name == "decimal_comma") {
                if (flag == NA_LOGICAL)
                    throw std::invalid_argument("decimal_comma takes TRUE or FALSE, not NA");
                if (!flag)
                    continue;
            } else {
                text = flag == NA_LOGICAL ? "NA" : flag ? "TRUE" : "FALSE";
            }
        } else if (TYPEOF(value) == INTSXP) {
            const int number = INTEGER(value)[0];
            text = number == NA_INTEGER ? "NA" : std::to_string(number);
        } else if (TYPEOF(value) == REALSXP) {
            text = numberText(REAL(value)[0]);
        } else {
            throw std::invalid_argument(name + " takes text or a number");
        }
        if (!SetReaderOption(settings, name, text, problem))
            throw std::invalid_argument(problem);
    }
    if (!CheckInputOptions(settings.options, problem))
        throw std::invalid_argument(problem);
    settings.measures = Measures::GiniOnly;
    return settings;
}

// Yearly rows as the R layer builds its frame from them.
SEXP yearList(const YearRows& rows)
{
    const std::size_t n = rows.series.size();
    Rcpp::IntegerVector series(rows.series.begin(), rows.series.end());
    Rcpp::IntegerVector startYear(n);
    Rcpp::IntegerVector firstMonth(rows.firstMonth.begin(), rows.firstMonth.end());
    for (std::size_t i = 0; i < n; ++i) {
        if (rows.startYear[i] > INT32_MAX || rows.startYear[i] < -INT32_MAX)
            throw std::invalid_argument("a year beyond R's integers: " + std::to_string(rows.startYear[i]));
        startYear[static_cast<R_xlen_t>(i)] = static_cast<int>(rows.startYear[i]);
    }
    Rcpp::List months(MonthsPerYear);
    for (int p = 0; p < MonthsPerYear; ++p) {
        Rcpp::NumericVector month(n);
        for (std::size_t i = 0; i < n; ++i)
            month[static_cast<R_xlen_t>(i)] = rows.values[i * MonthsPerYear + static_cast<std::size_t>(p)];
        naForNaN(month);
        months[p] = month;
    }
    return Rcpp::List::create(Rcpp::Named("series_names") = Rcpp::Shield<SEXP>(strings(rows.seriesNames)),
        Rcpp::Named("series") = series, Rcpp::Named("year") = Rcpp::Shield<SEXP>(strings(rows.label)),
        Rcpp::Named("start_year") = startYear, Rcpp::Named("first_month") = firstMonth, Rcpp::Named("months") = months,
        Rcpp::Named("note") = Rcpp::Shield<SEXP>(strings(rows.note)));
}

} // namespace

extern "C" {

// values: a double matrix of n years by 12 months in season order; first_month: one month or
// one a year; notes: NULL or one a year, kept as gini-report keeps a reader's note.
SEXP gini_analyse(SEXP values, SEXP firstMonth, SEXP notes)
{
    BEGIN_RCPP
    const Rcpp::NumericMatrix matrix(values);
    if (matrix.ncol() != MonthsPerYear)
        throw std::invalid_argument("values must have 12 columns, one a month");
    const auto n = static_cast<std::size_t>(matrix.nrow());
    const std::vector<std::int64_t> months = monthsOf(firstMonth);
    std::optional<std::vector<std::string>> given;
    if (!Rf_isNull(notes))
        given = stringsOf(notes);
    const YearValues in { n, REAL(matrix), static_cast<std::ptrdiff_t>(sizeof(double)),
        static_cast<std::ptrdiff_t>(n * sizeof(double)), months.data(), months.size(), given ? &*given : nullptr };
    Rcpp::List numbers(YearNumberColumns);
    std::vector<Rcpp::NumericVector> columns;
    YearColumns out;
    for (int c = 0; c < YearNumberColumns; ++c) {
        // Left unfilled: the analysis writes every element.
        columns.emplace_back(Rf_allocVector(REALSXP, static_cast<R_xlen_t>(n)));
        out.numbers[c] = REAL(columns.back());
    }
    std::vector<std::int8_t> lowest(n), highest(n);
    std::vector<std::int32_t> note(n);
    out.lowest = lowest.data();
    out.highest = highest.data();
    out.note = note.data();
    AnalyseYearColumns(in, out);
    for (int c = 0; c < YearNumberColumns; ++c) {
        naForNaN(columns[c]);
        numbers[c] = columns[c];
    }
    numbers.names() = Rcpp::CharacterVector(Rcpp::Shield<SEXP>(strings(YearNumberColumnNames())));
    std::vector<std::string> labels(CalendarMonthLabels.begin(), CalendarMonthLabels.end());
    std::vector<std::int32_t> low(lowest.begin(), lowest.end()), high(highest.begin(), highest.end());
    return Rcpp::List::create(Rcpp::Named("numbers") = numbers,
        Rcpp::Named("lowest") = Rcpp::Shield<SEXP>(codedStrings(labels, low.data(), n)),
        Rcpp::Named("highest") = Rcpp::Shield<SEXP>(codedStrings(labels, high.data(), n)),
        Rcpp::Named("note") = Rcpp::Shield<SEXP>(codedStrings(out.noteTexts, note.data(), n)));
    END_RCPP
}

SEXP gini_read(SEXP path, SEXP options)
{
    BEGIN_RCPP
    const InputSettings settings = settingsOf(options);
    YearRows rows;
    std::vector<std::string> notices;
    std::string error;
    if (!ReadYearRows(stringsOf(path).at(0), settings, rows, notices, error))
        throw std::invalid_argument(error);
    Rcpp::List out(yearList(rows));
    out["notices"] = Rcpp::Shield<SEXP>(strings(notices));
    return out;
    END_RCPP
}

// The options that state every decision the readers make, by their names in R (as list items).
SEXP gini_sniff(SEXP path, SEXP options)
{
    BEGIN_RCPP
    const InputSettings settings = settingsOf(options);
    ReadingPlan plan;
    std::string error;
    if (!PlanReading(stringsOf(path).at(0), settings, plan, error))
        throw std::invalid_argument(error);
    Rcpp::List out(plan.Options.size());
    std::vector<std::string> names;
    for (std::size_t k = 0; k < plan.Options.size(); ++k) {
        std::string name = plan.Options[k].first;
        std::replace(name.begin(), name.end(), '-', '_');
        const std::string& value = plan.Options[k].second;
        if (name == "skip")
            out[static_cast<R_xlen_t>(k)] = static_cast<int>(std::stoll(value));
        else if (name == "id_columns")
            out[static_cast<R_xlen_t>(k)] = Rcpp::Shield<SEXP>(strings(plan.IdColumns));
        else
            out[static_cast<R_xlen_t>(k)] = Rcpp::Shield<SEXP>(strings({ value }));
        names.push_back(name);
    }
    out.names() = Rcpp::CharacterVector(Rcpp::Shield<SEXP>(strings(names)));
    return out;
    END_RCPP
}

// Long rows in any order grouped into years by the readers' rules, the days of a month built into
// it with `aggregate` ("" for none). season_start, aggregate and max_gap_years are parsed as the
// readers' options are.
SEXP gini_long(SEXP series, SEXP years, SEXP months, SEXP days, SEXP values, SEXP rows, SEXP names, SEXP seasonStart,
    SEXP aggregate, SEXP maxGapYears)
{
    BEGIN_RCPP
    const Rcpp::IntegerVector s(series), y(years), m(months), d(days);
    const Rcpp::NumericVector v(values), r(rows);
    const auto n = static_cast<std::size_t>(s.size());
    if (static_cast<std::size_t>(y.size()) != n || static_cast<std::size_t>(m.size()) != n
        || static_cast<std::size_t>(d.size()) != n || static_cast<std::size_t>(v.size()) != n
        || static_cast<std::size_t>(r.size()) != n)
        throw std::invalid_argument("from_long: the columns differ in length");
    Rcpp::List given
        = Rcpp::List::create(Rcpp::Named("season_start") = seasonStart, Rcpp::Named("max_gap_years") = maxGapYears);
    if (!stringsOf(aggregate).at(0).empty())
        given["aggregate"] = aggregate;
    const InputSettings settings = settingsOf(given);
    std::vector<std::int8_t> month(n), day(n);
    std::vector<std::int64_t> row(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto k = static_cast<R_xlen_t>(i);
        if (m[k] == NA_INTEGER || m[k] < 1 || m[k] > MonthsPerYear || d[k] == NA_INTEGER || d[k] < 1 || d[k] > 31)
            throw std::invalid_argument("from_long: row " + std::to_string(i + 1) + " has no date");
        month[i] = static_cast<std::int8_t>(m[k]);
        day[i] = static_cast<std::int8_t>(d[k]);
        row[i] = static_cast<std::int64_t>(r[k]);
    }
    const LongColumns columns { n, INTEGER(s), INTEGER(y), month.data(), day.data(), REAL(v), row.data() };
    return yearList(GroupLongRows(columns, stringsOf(names), settings.options.SeasonStart, settings.options.Aggregate,
        settings.options.MaxGapYears));
    END_RCPP
}

// series: codes from 0; values: a double matrix n x 12 in season order.
SEXP gini_summarise(SEXP series, SEXP startYear, SEXP values, SEXP firstMonth, SEXP labels, SEXP seriesCount)
{
    BEGIN_RCPP
    const Rcpp::IntegerVector codes(series), years(startYear);
    const Rcpp::NumericMatrix matrix(values);
    const auto n = static_cast<std::size_t>(codes.size());
    if (matrix.ncol() != MonthsPerYear || static_cast<std::size_t>(matrix.nrow()) != n
        || static_cast<std::size_t>(years.size()) != n)
        throw std::invalid_argument("summarise: the columns differ in length");
    const std::vector<std::int64_t> months = monthsOf(firstMonth);
    const std::vector<std::int64_t> start(years.begin(), years.end());
    const std::vector<std::string> yearLabels = stringsOf(labels);
    const SummaryYears in { { n, REAL(matrix), static_cast<std::ptrdiff_t>(sizeof(double)),
                                static_cast<std::ptrdiff_t>(n * sizeof(double)), months.data(), months.size(),
                                nullptr },
        INTEGER(codes), static_cast<std::size_t>(Rcpp::as<int>(seriesCount)), start.data(), &yearLabels };
    const SummaryColumns columns = SummariseSeries(in);
    Rcpp::List out(columns.order.size());
    R_xlen_t k = 0;
    for (const std::string& name : columns.order) {
        bool found = false;
        for (const auto& [number, column] : columns.numbers) {
            if (number == name) {
                Rcpp::NumericVector vector(column.begin(), column.end());
                naForNaN(vector);
                out[k] = vector;
                found = true;
                break;
            }
        }
        for (const auto& [text, column] : columns.texts) {
            if (!found && text == name) {
                out[k] = Rcpp::Shield<SEXP>(strings(column));
                break;
            }
        }
        ++k;
    }
    out.names() = Rcpp::CharacterVector(Rcpp::Shield<SEXP>(strings(columns.order)));
    return out;
    END_RCPP
}

// The point Sen's line goes through, as the report page draws it.
SEXP gini_sen_centre(SEXP years, SEXP ginis)
{
    BEGIN_RCPP
    const Rcpp::NumericVector y(years), g(ginis);
    const SenLineCentre centre
        = SenLineCentreOf(std::vector<double>(y.begin(), y.end()), std::vector<double>(g.begin(), g.end()));
    return Rcpp::NumericVector::create(centre.year, centre.gini);
    END_RCPP
}

// Names as one value of --series or --id-columns.
SEXP gini_join_names(SEXP names)
{
    BEGIN_RCPP
    return Rcpp::Shield<SEXP>(strings({ JoinNames(stringsOf(names)) }));
    END_RCPP
}

// Numbers written as text, read as the C++ library reads them: correctly rounded, "" as NA.
// R's own parser may miss the nearest double by one unit in the last place, which a test that
// compares gini-report's CSV with the package bit for bit cannot have.
SEXP gini_csv_doubles(SEXP text)
{
    BEGIN_RCPP
    const std::vector<std::string> fields = stringsOf(text);
    Rcpp::NumericVector out(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& field = fields[i];
        double value = NA_REAL;
        if (!field.empty()) {
            const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
            if (error != std::errc() || end != field.data() + field.size())
                throw std::invalid_argument("\"" + field + "\" is not a number");
        }
        out[static_cast<R_xlen_t>(i)] = value;
    }
    return out;
    END_RCPP
}

SEXP gini_constants()
{
    BEGIN_RCPP
    std::vector<std::string> indices(IndexNames.begin(), IndexNames.end());
    std::vector<std::string> options;
    for (const std::string_view name : ReaderOptionNames()) {
        std::string option(name);
        std::replace(option.begin(), option.end(), '-', '_');
        options.push_back(option);
    }
    return Rcpp::List::create(Rcpp::Named("number_columns") = Rcpp::Shield<SEXP>(strings(YearNumberColumnNames())),
        Rcpp::Named("index_names") = Rcpp::Shield<SEXP>(strings(indices)),
        Rcpp::Named("reader_options") = Rcpp::Shield<SEXP>(strings(options)),
        Rcpp::Named("default_max_gap_years") = DefaultMaxGapYears);
    END_RCPP
}

static const R_CallMethodDef callMethods[] = {
    { "gini_analyse", reinterpret_cast<DL_FUNC>(&gini_analyse), 3 },
    { "gini_read", reinterpret_cast<DL_FUNC>(&gini_read), 2 },
    { "gini_sniff", reinterpret_cast<DL_FUNC>(&gini_sniff), 2 },
    { "gini_long", reinterpret_cast<DL_FUNC>(&gini_long), 10 },
    { "gini_summarise", reinterpret_cast<DL_FUNC>(&gini_summarise), 6 },
    { "gini_sen_centre", reinterpret_cast<DL_FUNC>(&gini_sen_centre), 2 },
    { "gini_join_names", reinterpret_cast<DL_FUNC>(&gini_join_names), 1 },
    { "gini_csv_doubles", reinterpret_cast<DL_FUNC>(&gini_csv_doubles), 1 },
    { "gini_constants", reinterpret_cast<DL_FUNC>(&gini_constants), 0 },
    { nullptr, nullptr, 0 },
};

// The package is compiled with hidden symbols (CXX_VISIBILITY), so that calls within the C++ code
// are direct, as in the program; R finds this one by name.
attribute_visible void R_init_giniseasonality(DllInfo* info)
{
    R_registerRoutines(info, nullptr, callMethods, nullptr, nullptr);
    R_useDynamicSymbols(info, FALSE);
}

} // extern "C"

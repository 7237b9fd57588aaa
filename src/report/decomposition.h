#pragma once

#include "blockoutput.h"
#include "decompose.h"
#include "yearstream.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gini {

// Gathers the years of every series until each year is settled for all of them, then splits the
// year's total among its parts. A year is settled when every series has handed it on, or has gone
// past it in the file's direction (a series without the year leaves the total's months missing).
// Memory holds the years still waited for: a few, in a file in date order.
class Decomposer {
public:
    struct Year {
        long long year = 0;
        std::string label;
        std::optional<Decomposition> result; // none when a part has a gap
        std::vector<double> partTotals;
        std::vector<MonthValues> parts; // each part's months, when the year is split
        std::string note; // why the year is not analysed: "Bergen: missing: MAR"
    };
    using Handler = std::function<void(const Year&)>;

    Decomposer(std::vector<std::string> names, Handler handler);
    void Add(const ReportYear& year);
    // Hands on every year still held.
    void Finish();

private:
    struct Pending {
        std::string label;
        std::vector<std::optional<MonthValues>> parts;
        std::vector<std::string> notes;
        std::vector<bool> seen;
    };
    std::optional<std::size_t> index(std::string_view name) const;
    bool settled(long long year, const Pending& pending) const;
    void release(bool atEnd);
    void handOn(long long year, const Pending& pending);

    std::vector<std::string> m_names;
    std::vector<std::optional<long long>> m_last;
    Handler m_handler;
    std::map<long long, Pending> m_pending;
    int m_direction = 0;
};

// Looks for a series that is the sum of the others: split beside them, it would count every value
// twice, doubling the total and halving each share. Handed the years in which every part has all
// twelve months; a part is a total when it equals the sum of the others in every month of every
// such year (a year of zeros only says nothing and is passed over), at least one year, with at
// least two others. Every year, not one: a few small counts can add up for a year by chance.
class TotalAmongParts {
public:
    explicit TotalAmongParts(std::size_t parts);
    void Add(std::string_view label, const std::vector<MonthValues>& parts);
    // The parts found to be totals, in order.
    std::vector<std::size_t> Totals() const;
    long long Years() const { return m_years; }
    const std::string& FirstLabel() const { return m_first; }
    const std::string& LastLabel() const { return m_last; }
    // Some month of the part matched only within the rounding of the figures.
    bool Rounded(std::size_t part) const { return m_rounded[part]; }

private:
    std::vector<bool> m_matches;
    long long m_years = 0;
    std::string m_first;
    std::string m_last;
    std::vector<bool> m_rounded;
};

enum class DecompositionFormat {
    Table, // a table a year for the terminal
    Pages, // the same, each table followed by a form-feed line, as the screens are
    Csv, // rows with a component column, "total" then "part" for each series
    Json, // the same rows as JSON Lines
};

// For every year the Gini coefficient of the series' total and how each series shapes it.
class DecompositionWriter : public YearSink {
public:
    // `names`: the file's series, in order, from a first reading of the file.
    DecompositionWriter(BlockOutput& out, std::vector<std::string> names, DecompositionFormat format);
    void Open(const ReportInput& input) override;
    void Year(const ReportYear& year) override;
    bool Finish(bool complete, std::string& error) override;

private:
    void write(const Decomposer::Year& year);

    BlockOutput& m_out;
    std::vector<std::string> m_names;
    DecompositionFormat m_format;
    Decomposer m_decomposer;
};

} // namespace gini

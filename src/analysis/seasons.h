#pragma once

#include "yearrecord.h"

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace gini {

// One year of one series as the report analyses it: a calendar year, or a season that starts in
// another month and runs into the next calendar year ("1949/50").
struct SeasonYear {
    int SeriesNo = 0; // counts from 0 in the order the series were named
    std::string_view Series;
    int Year = 0; // the calendar year the season begins in
    std::string Label;
    // Complete: the twelve values in season order, each beside its calendar label, ready for
    // RankMonths. Otherwise the values are not to be used and Note says why.
    bool Complete = false;
    MonthValues MonthValue {};
    MonthLabels MonthLabel {};
    std::string Note; // "missing: MAR, APR", "not covered: JAN–MAR"
};

using SeasonHandler = std::function<void(const SeasonYear&)>;

// "1949" for a calendar year, "1949/50" for a season from `firstMonth` (2 to 12) into 1950.
std::string SeasonLabel(int year, int firstMonth);

// Gathers the monthly rows of one series into years or seasons and hands each to the handler as
// soon as it is settled, so memory holds a few years, not the file.
//
// Rows may come in any order within reach of the years still held. The direction of the file
// (ascending or descending dates) is taken from its first two years, and years are handed on in
// that direction: a year goes out when its twelve months are in and every gap among them lies
// between values of the series, or, failing that, once rows two years further on have come (the
// year is then taken as closed) and a value beyond its gaps has been seen, or at the end. A gap
// before the series' first value or after its last is "not covered"; any other gap is
// "missing". A year with no value at all outside the series' span is not reported.
class SeasonGrouper {
public:
    enum class Added {
        Ok,
        Duplicate, // the month already had a row: FirstLine() gives its line
        Late, // the month's year has been handed on already
    };

    SeasonGrouper(int seriesNo, std::string name, int firstMonth, SeasonHandler handler);

    // One month of the series; no value for a missing-cell marker.
    Added Add(int year, int month, std::optional<double> value, long long line);
    // The file has ended: everything held goes out.
    void Finish();

    long long FirstLine() const { return m_firstLine; }
    const std::string& Name() const { return m_name; }
    long long Analysed() const { return m_analysed; }
    long long Skipped() const { return m_skipped; }

private:
    struct Held {
        MonthValues value {};
        std::array<long long, MonthsPerYear> line {}; // 0: no row yet
        std::array<bool, MonthsPerYear> has {};
        int rows = 0;
    };
    // Where each month of the years handed on was read, kept as runs of consecutive months on
    // consecutive lines, so that a sorted file of any length needs a single entry.
    struct LineRun {
        long long line = 0;
        long long count = 0;
        int step = 0; // the line of each following month: +1, -1, or 0 while the run has one month
    };

    bool ready(int season, const Held& held, bool atEnd) const;
    void release(bool atEnd);
    void emit(int season, const Held& held);
    void rememberLine(long long month, long long line);
    long long lineOf(long long month) const;

    int m_seriesNo;
    std::string m_name;
    int m_firstMonth;
    SeasonHandler m_handler;
    std::map<int, Held> m_held;
    std::map<long long, LineRun> m_lines;
    int m_firstSeason = 0;
    bool m_anyRow = false;
    int m_direction = 0; // +1 ascending, -1 descending, 0 while one year only has been seen
    int m_frontier = 0; // the year furthest on in the file's direction
    std::optional<int> m_handedOn; // the last year handed on
    // The earliest and latest months with a value, counted from January of year 0.
    long long m_firstValue = std::numeric_limits<long long>::max();
    long long m_lastValue = std::numeric_limits<long long>::min();
    long long m_firstLine = 0;
    long long m_analysed = 0;
    long long m_skipped = 0;
};

} // namespace gini

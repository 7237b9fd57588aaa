#pragma once

#include "yearrecord.h"

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// Rows may come in any order within reach of the years still held, and years are handed on in
// the file's direction (ascending or descending dates). That direction is settled by the first
// row two calendar years or more from the first row's year, as a neighbouring year may hold a
// month that strayed across the turn of the year; until then nothing goes out, and the rows held
// span three calendar years at most (four seasons). A year goes out when its twelve months are
// in and every gap among them lies between values of the series, or, failing that, once rows two
// calendar years beyond its end have come (the year is then taken as closed) and a value beyond
// its gaps has been seen, or at the end. A gap before the series' first value or after its last
// is "not covered"; any other gap is "missing". A year with no value at all outside the series'
// span is not reported.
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
    // The file has ended: the year that would go out next, if any is held, and handing it on.
    // With several series in one file, FinishTogether uses these to keep their years together.
    std::optional<int> NextAtEnd() const;
    void FinishNext();

    long long FirstLine() const { return m_firstLine; }
    // +1 ascending, -1 descending, 0 while not yet settled.
    int Direction() const { return m_direction; }
    // The direction years go out in at the end: a file too short to settle it goes the way most
    // of its steps from row to row go.
    int EndDirection() const { return m_direction != 0 ? m_direction : m_down > m_up ? -1 : 1; }
    // The row furthest on in the file's direction: a late row's error names it, since a date far
    // out of place there, rather than the late row, is often what is wrong.
    long long FurthestLine() const { return (m_direction < 0 ? m_earliest : m_latest).line; }
    int FurthestYear() const
    {
        return static_cast<int>((m_direction < 0 ? m_earliest : m_latest).month / MonthsPerYear);
    }
    int FurthestMonth() const
    {
        return static_cast<int>((m_direction < 0 ? m_earliest : m_latest).month % MonthsPerYear) + 1;
    }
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
    struct Row {
        long long month = 0; // counted from January of year 0
        long long line = 0;
    };
    // Where each month of the years handed on was read, kept as runs of consecutive months on
    // consecutive lines, so that a sorted file of any length needs a single entry.
    struct LineRun {
        long long line = 0;
        long long count = 0;
        int step = 0; // the line of each following month: +1, -1, or 0 while the run has one month
    };

    int seasonOf(long long month) const;
    bool ready(int season, const Held& held, bool atEnd) const;
    void release(bool atEnd);
    bool releaseOne(bool atEnd);
    void emit(int season, const Held& held);
    void rememberLine(long long month, long long line);
    long long lineOf(long long month) const;

    int m_seriesNo;
    std::string m_name;
    int m_firstMonth;
    SeasonHandler m_handler;
    std::map<int, Held> m_held;
    std::map<long long, LineRun> m_lines;
    int m_firstYear = 0; // the calendar year of the first row
    bool m_anyRow = false;
    int m_direction = 0; // +1 ascending, -1 descending, 0 while not yet settled
    // The earliest and latest months with a row, whether or not it holds a value.
    Row m_earliest;
    Row m_latest;
    long long m_previous = 0; // the month of the last row
    long long m_up = 0; // steps from one row to the next that go forward in time
    long long m_down = 0; // and back
    std::optional<int> m_handedOn; // the last year handed on
    // The earliest and latest months with a value, counted from January of year 0.
    long long m_firstValue = std::numeric_limits<long long>::max();
    long long m_lastValue = std::numeric_limits<long long>::min();
    long long m_firstLine = 0;
    long long m_analysed = 0;
    long long m_skipped = 0;
};

// The file has ended: hands on the years the series still hold, a year of every series in turn,
// so that the series of one year stay together as they did while the file was read.
void FinishTogether(const std::vector<SeasonGrouper*>& series);

} // namespace gini

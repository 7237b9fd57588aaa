#pragma once

#include "yearrecord.h"

#include <cstdlib>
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
    // "missing: MAR, APR", "not covered: JAN–MAR"; a complete year may have one too: "flags: p in MAR"
    std::string Note;
    // No later year of the series follows: its rows have all been read. Set where the reader
    // knows it (at the file's end, or after a series' last row when it looked at the file first);
    // a series may also end without it.
    bool Last = false;
};

using SeasonHandler = std::function<void(const SeasonYear&)>;

// "1949" for a calendar year, "1949/50" for a season from `firstMonth` (2 to 12) into 1950.
std::string SeasonLabel(int year, int firstMonth);

// Gathers the monthly rows of one series into years or seasons and hands them on oldest first,
// whatever order the file holds them in.
//
// Streaming (the default): rows may come in any order within reach of the years still held. The
// file's direction is settled by the first row two calendar years or more from the first row's
// year, as a neighbouring year may hold a month that strayed across the turn of the year; until
// then nothing goes out. A file that runs newest first is then held whole and handed on at its end
// (memory grows with it, about 20 bytes a value); one that runs oldest first goes on streaming and
// holds a few years. There a year goes out when it is settled: once rows two calendar years
// beyond its end have come (the year is closed: no later row may belong to it) and a value beyond
// its gaps has been seen; or earlier, when its twelve months are in, every gap among them lies
// between values of the series and the year before it is closed or handed on already, so that no
// year before it can still come. A row of a year handed on is Late.
//
// Held whole (HoldAll, for a file the reader has found out of order): nothing goes out before the
// end, no row is late, and the rows may come in any order.
//
// A gap before the series' first value or after its last is "not covered"; any other gap is
// "missing". A year with no value at all outside the series' span is not reported.
//
// Add only gathers; HandOnSettled (or HandOnTogether for the series of one file) hands on what is
// settled, so a reader calls it after a whole row and a row it refuses half way leaves no trace.
// The most years a series may skip between two of its rows: a wider gap is far more likely a
// mistyped year (0019 for 2019) than data, and would make a row a year of every year between
// (a 29-byte file could ask for millions). --max-gap-years raises it.
inline constexpr int DefaultMaxGapYears = 100;

// A year between two of a series' years without any row is a gap with every month missing:
// its note, in season order ("missing: JUL, AUG, …, JUN").
std::string WholeYearMissingNote(int firstMonth);

// The years strictly between a series' last year and `year`, nearest `last` first, each handed
// to `gap` until it returns false.
template <typename Gap> void ForEachSkippedYear(std::optional<int> last, int year, Gap&& gap)
{
    if (!last || std::abs(year - *last) <= 1)
        return;
    const int step = year > *last ? 1 : -1;
    for (int skipped = *last + step; skipped != year; skipped += step) {
        if (!gap(skipped))
            return;
    }
}

class SeasonGrouper {
public:
    enum class Added {
        Ok,
        Duplicate, // the month already had a row: FirstLine() gives its line
        Late, // the month's year has been handed on already
        FarGap, // more than the most years allowed beyond every row before it: FarGapProblem() says so
    };

    SeasonGrouper(
        int seriesNo, std::string name, int firstMonth, SeasonHandler handler, int maxGapYears = DefaultMaxGapYears);

    // Hold every row until the end: for a file whose rows are known to be out of order.
    void HoldAll() { m_holdAll = true; }

    // One month of the series; no value for a missing-cell marker. `withinSpan`: a month without
    // a value that still counts as data of the series (a month of daily rows with days missing),
    // so that a gap there is missing, not "not covered".
    Added Add(int year, int month, std::optional<double> value, long long line, bool withinSpan = false);
    // Why a month without a value has none, for the year's note: "27 of 31 days".
    void NoteMonth(int year, int month, std::string note);
    // The flags a statistics office set on a month ("p" provisional, "e" estimated, "c"
    // confidential), for the year's note: "flags: p in MAR, APR; e in DEC" for months with a
    // value (which still count), beside the month for one without ("missing: MAR (flag c)").
    void FlagMonth(int year, int month, const std::string& flags, bool valued);
    // Hands on the years settled so far, oldest first.
    void HandOnSettled();
    // The file has ended: everything held goes out, oldest first.
    void Finish();
    // The year that would go out next, now or (atEnd) with the file ended, and handing it on.
    // With several series in one file, HandOnTogether uses these to keep their years together.
    std::optional<int> NextToHandOn(bool atEnd) const;
    void HandOnNext(bool atEnd);

    long long FirstLine() const { return m_firstLine; }
    // +1 ascending, -1 descending (the rows are then held whole), 0 while not yet settled.
    int Direction() const { return m_direction; }
    // The row furthest on: a late row's error names it, since a date far out of place there,
    // rather than the late row, is often what is wrong.
    long long FurthestLine() const { return m_latest.line; }
    int FurthestYear() const { return static_cast<int>(m_latest.month / MonthsPerYear); }
    int FurthestMonth() const { return static_cast<int>(m_latest.month % MonthsPerYear) + 1; }
    const std::string& Name() const { return m_name; }
    // A FarGap row's problem: "0019-01 lies 1999 years before 2019-01 on line 2, with no row of
    // the series between: ..." with the option that reads it.
    std::string FarGapProblem(int year, int month) const;
    bool AnyValue() const { return m_firstValue <= m_lastValue; }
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
    bool closed(int season) const;
    bool ready(int season, const Held& held) const;
    void handOn(int season, const Held& held, bool rememberLines, bool last);
    void rememberLine(long long month, long long line);
    long long lineOf(long long month) const;

    int m_seriesNo;
    std::string m_name;
    int m_firstMonth;
    SeasonHandler m_handler;
    std::map<int, Held> m_held;
    std::map<long long, LineRun> m_lines;
    std::map<long long, std::string> m_monthNotes;
    std::map<long long, std::string> m_monthFlags;
    bool m_holdAll = false;
    int m_firstYear = 0; // the calendar year of the first row
    bool m_anyRow = false;
    int m_direction = 0; // +1 ascending, -1 descending, 0 while not yet settled
    Row m_latest; // the latest month with a row, whether or not it holds a value
    Row m_earliest; // the earliest such month
    int m_latestSeason = 0; // their seasons, kept so that each row is checked without a division
    int m_earliestSeason = 0;
    Row m_far; // the row a FarGap row lies beyond
    int m_maxGapYears = DefaultMaxGapYears;
    std::optional<int> m_handedOn; // the last year handed on
    // The earliest and latest months with a value, counted from January of year 0.
    long long m_firstValue = std::numeric_limits<long long>::max();
    long long m_lastValue = std::numeric_limits<long long>::min();
    long long m_firstLine = 0;
    long long m_analysed = 0;
    long long m_skipped = 0;
};

// Hands on the settled years of the series of one file (or, atEnd, all they hold), oldest year
// first and a year of every series in turn, so that the series of one year stay together. A year
// one series settles later than the others (a gap at its end waits for a value beyond it) comes
// when it is settled, after the others' year.
void HandOnTogether(const std::vector<SeasonGrouper*>& series, bool atEnd);

// Whether rows come in an order the streaming SeasonGrouper takes without a late row: a reader
// that can read its file twice looks at the dates first and holds the series whole when not.
class RowOrder {
public:
    explicit RowOrder(int firstMonth)
        : m_firstMonth(firstMonth)
    {
    }
    // One row's month (a table's row: its first and last month).
    void Add(int year, int month);
    bool InOrder() const { return m_inOrder; }

private:
    int m_firstMonth;
    bool m_inOrder = true;
    bool m_anyRow = false;
    int m_firstYear = 0;
    bool m_settled = false;
    long long m_latest = 0;
};

} // namespace gini

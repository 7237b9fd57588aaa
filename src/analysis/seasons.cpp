#include "seasons.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace gini {
namespace {

    long long monthIndex(int year, int month) { return static_cast<long long>(year) * MonthsPerYear + month - 1; }

    // A run of months as the note names them: "JAN–MAR", or one label alone.
    std::string monthRange(const MonthLabels& labels, int first, int last)
    {
        std::string text(labels[first]);
        if (last > first)
            text += "\u2013" + std::string(labels[last]);
        return text;
    }

} // namespace

std::string WholeYearMissingNote(int firstMonth)
{
    std::string note = "missing: ";
    for (int m = 0; m < MonthsPerYear; ++m)
        note += (m ? ", " : "") + std::string(CalendarMonthLabels[(firstMonth - 1 + m) % MonthsPerYear]);
    return note;
}

std::string SeasonLabel(int year, int firstMonth)
{
    std::string label = std::to_string(year);
    if (firstMonth == 1)
        return label;
    const int next = (year + 1) % 100;
    return label + '/' + (next < 10 ? "0" : "") + std::to_string(next);
}

SeasonGrouper::SeasonGrouper(int seriesNo, std::string name, int firstMonth, SeasonHandler handler, int maxGapYears)
    : m_seriesNo(seriesNo)
    , m_name(std::move(name))
    , m_firstMonth(firstMonth)
    , m_handler(std::move(handler))
    , m_maxGapYears(maxGapYears)
{
}

std::string SeasonGrouper::FarGapProblem(int year, int month) const
{
    const auto text = [](long long index) {
        const long long y = index / MonthsPerYear;
        const long long m = index % MonthsPerYear + 1;
        std::string digits = std::to_string(y);
        return std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits + (m < 10 ? "-0" : "-")
            + std::to_string(m);
    };
    const long long index = monthIndex(year, month);
    const long long between = std::abs(static_cast<long long>(seasonOf(index)) - seasonOf(m_far.month)) - 1;
    return text(index) + " comes " + std::to_string(between + 1) + " years "
        + (index > m_far.month ? "after " : "before ") + text(m_far.month) + " on line " + std::to_string(m_far.line)
        + " with no row of the series between (at most " + std::to_string(m_maxGapYears)
        + " years may be skipped): is a year mistyped? --max-gap-years " + std::to_string(between)
        + " reads the years between as skipped";
}

SeasonGrouper::Added SeasonGrouper::Add(
    int year, int month, std::optional<double> value, long long line, bool withinSpan)
{
    const long long index = monthIndex(year, month);
    const int season = seasonOf(index);
    const int position = static_cast<int>(index - (m_firstMonth - 1) - static_cast<long long>(season) * MonthsPerYear);

    if (m_anyRow) {
        // Years skipped beyond every row so far; a row that comes later may still fall between.
        const long long after = static_cast<long long>(season) - m_latestSeason - 1;
        const long long before = static_cast<long long>(m_earliestSeason) - season - 1;
        if (after > m_maxGapYears || before > m_maxGapYears) {
            m_far = after > 0 ? m_latest : m_earliest;
            return Added::FarGap;
        }
    }
    if (!m_anyRow) {
        m_anyRow = true;
        m_firstYear = year;
        m_latest = { index, line };
        m_earliest = { index, line };
        m_latestSeason = m_earliestSeason = season;
    } else if (m_direction == 0 && (year >= m_firstYear + 2 || year <= m_firstYear - 2)) {
        // A year next to the first may hold a month that strayed across the turn of the year
        // (2001-01 before 2000-12), or a table's row a year out of place; one two years away
        // tells the direction.
        m_direction = year > m_firstYear ? 1 : -1;
    }

    if (m_handedOn && season <= *m_handedOn) {
        m_firstLine = lineOf(index);
        return m_firstLine != 0 ? Added::Duplicate : Added::Late;
    }
    if (index > m_latest.month) {
        m_latest = { index, line };
        m_latestSeason = season;
    }
    if (index < m_earliest.month) {
        m_earliest = { index, line };
        m_earliestSeason = season;
    }

    Held& held = m_held[season];
    if (held.line[position] != 0) {
        m_firstLine = held.line[position];
        return Added::Duplicate;
    }
    held.line[position] = line;
    ++held.rows;
    if (value) {
        held.value[position] = *value;
        held.has[position] = true;
    }
    if (value || withinSpan) {
        m_firstValue = std::min(m_firstValue, index);
        m_lastValue = std::max(m_lastValue, index);
    }
    return Added::Ok;
}

void SeasonGrouper::NoteMonth(int year, int month, std::string note)
{
    m_monthNotes[monthIndex(year, month)] = std::move(note);
}

void SeasonGrouper::FlagMonth(int year, int month, const std::string& flags, bool valued)
{
    if (!valued) {
        NoteMonth(year, month, "flag " + flags);
        return;
    }
    // The days of a month may carry flags of their own: each code once, in the order first seen.
    std::string& noted = m_monthFlags[monthIndex(year, month)];
    if (noted.empty()) {
        noted = flags;
        return;
    }
    std::size_t start = 0;
    while (start < flags.size()) {
        const std::size_t end = std::min(flags.find(' ', start), flags.size());
        const std::string code = flags.substr(start, end - start);
        if (!code.empty() && (" " + noted + " ").find(" " + code + " ") == std::string::npos)
            noted += " " + code;
        start = end + 1;
    }
}

void SeasonGrouper::HandOnSettled()
{
    while (NextToHandOn(false))
        HandOnNext(false);
}

void SeasonGrouper::Finish()
{
    while (NextToHandOn(true))
        HandOnNext(true);
}

int SeasonGrouper::seasonOf(long long month) const
{
    // Dates have positive years, so the count from the season's start is never negative.
    return static_cast<int>((month - (m_firstMonth - 1)) / MonthsPerYear);
}

// Two calendar years beyond its end, a season is closed: no row may belong to it any longer.
// Counted in calendar years, so that a table's row a year out of place still finds its season
// open when the season spans two rows.
bool SeasonGrouper::closed(int season) const
{
    const long long end = monthIndex(season, m_firstMonth) + MonthsPerYear - 1;
    return m_latest.month / MonthsPerYear - end / MonthsPerYear >= 2;
}

// Whether the oldest year held can be handed on, with the file streaming oldest first: each of
// its gaps can be named for sure, and no row of it or of a year before it can still come.
bool SeasonGrouper::ready(int season, const Held& held) const
{
    const bool previousDone = (m_handedOn && *m_handedOn == season - 1) || closed(season - 1);
    const bool whole = held.rows == MonthsPerYear && previousDone;
    const bool isClosed = closed(season);
    // Asked after every row: while its year fills, neither can hold, and the months need no look.
    if (!whole && !isClosed)
        return false;
    const long long start = monthIndex(season, m_firstMonth);
    bool between = true; // every gap has values on both sides: missing whatever comes later
    bool ahead = true; // every gap has a value beyond it
    for (int p = 0; p < MonthsPerYear; ++p) {
        if (held.has[p])
            continue;
        const bool before = m_firstValue < start + p;
        const bool after = m_lastValue > start + p;
        between = between && before && after;
        ahead = ahead && after;
    }
    if (whole && between)
        return true;
    // A closed year without values before any value of the series is left out whatever comes
    // later, so a column that stays empty holds no years.
    const bool empty = std::none_of(held.has.begin(), held.has.end(), [](bool has) { return has; });
    const bool behind = m_firstValue < start;
    return isClosed && (ahead || (empty && !behind));
}

std::optional<int> SeasonGrouper::NextToHandOn(bool atEnd) const
{
    if (m_held.empty())
        return std::nullopt;
    const auto head = m_held.begin();
    // Held whole, or the direction not yet settled: nothing goes out before the end.
    if (!atEnd && (m_holdAll || m_direction <= 0 || !ready(head->first, head->second)))
        return std::nullopt;
    return head->first;
}

void SeasonGrouper::HandOnNext(bool atEnd)
{
    if (!NextToHandOn(atEnd))
        return;
    const auto head = m_held.begin();
    // At the end no row follows, so the lines need not be remembered for a late row's message;
    // the series' last year is the last that holds a value.
    const bool last = atEnd && std::all_of(std::next(head), m_held.end(), [&](const auto& later) {
        return monthIndex(later.first, m_firstMonth) > m_lastValue;
    });
    handOn(head->first, head->second, !atEnd, last);
    m_handedOn = head->first;
    m_held.erase(head);
}

void HandOnTogether(const std::vector<SeasonGrouper*>& series, bool atEnd)
{
    for (;;) {
        std::optional<int> next;
        for (const SeasonGrouper* s : series) {
            const std::optional<int> year = s->NextToHandOn(atEnd);
            if (year && (!next || *year < *next))
                next = year;
        }
        if (!next)
            return;
        for (SeasonGrouper* s : series) {
            if (s->NextToHandOn(atEnd) == next)
                s->HandOnNext(atEnd);
        }
    }
}

void RowOrder::Add(int year, int month)
{
    if (!m_inOrder)
        return;
    const long long index = monthIndex(year, month);
    if (!m_anyRow) {
        m_anyRow = true;
        m_firstYear = year;
        m_latest = index;
        return;
    }
    // The same rules as SeasonGrouper's: newest first is out of order, and so is a row of a season
    // closed by a row two calendar years beyond its end.
    if (!m_settled && (year >= m_firstYear + 2 || year <= m_firstYear - 2)) {
        m_settled = true;
        m_inOrder = year > m_firstYear;
    }
    const long long season = (index - (m_firstMonth - 1)) / MonthsPerYear;
    const long long end = season * MonthsPerYear + m_firstMonth - 1 + MonthsPerYear - 1;
    if (m_latest / MonthsPerYear - end / MonthsPerYear >= 2)
        m_inOrder = false;
    m_latest = std::max(m_latest, index);
}

void SeasonGrouper::handOn(int season, const Held& held, bool rememberLines, bool last)
{
    const long long start = monthIndex(season, m_firstMonth);
    for (int p = 0; rememberLines && p < MonthsPerYear; ++p) {
        if (held.line[p] != 0)
            rememberLine(start + p, held.line[p]);
    }

    SeasonYear year;
    year.SeriesNo = m_seriesNo;
    year.Series = m_name;
    year.Year = season;
    year.Last = last;
    year.Label = SeasonLabel(season, m_firstMonth);
    for (int p = 0; p < MonthsPerYear; ++p)
        year.MonthLabel[p] = CalendarMonthLabels[(m_firstMonth - 1 + p) % MonthsPerYear];

    // Gaps beyond the series' values are not covered and go by as runs; gaps inside are missing.
    std::string notCovered;
    std::string missing;
    bool anyValue = false;
    for (int p = 0; p < MonthsPerYear; ++p) {
        if (held.has[p]) {
            anyValue = true;
            year.MonthValue[p] = held.value[p];
            continue;
        }
        const long long month = start + p;
        if (month >= m_firstValue && month <= m_lastValue) {
            missing += (missing.empty() ? "" : ", ") + std::string(year.MonthLabel[p]);
            if (const auto note = m_monthNotes.find(month); note != m_monthNotes.end())
                missing += " (" + note->second + ")";
            continue;
        }
        int last = p;
        while (last + 1 < MonthsPerYear && !held.has[last + 1]
            && !(start + last + 1 >= m_firstValue && start + last + 1 <= m_lastValue))
            ++last;
        notCovered += (notCovered.empty() ? "" : ", ") + monthRange(year.MonthLabel, p, last);
        p = last;
    }
    m_monthNotes.erase(m_monthNotes.lower_bound(start), m_monthNotes.lower_bound(start + MonthsPerYear));

    // Each flag with the months it marks, the flags in the order of their first month.
    std::vector<std::pair<std::string, std::string>> flagged;
    const auto firstFlag = m_monthFlags.lower_bound(start);
    const auto endFlag = m_monthFlags.lower_bound(start + MonthsPerYear);
    for (auto f = firstFlag; f != endFlag; ++f) {
        const std::string_view label = year.MonthLabel[static_cast<std::size_t>(f->first - start)];
        const auto same
            = std::find_if(flagged.begin(), flagged.end(), [&](const auto& group) { return group.first == f->second; });
        if (same == flagged.end())
            flagged.emplace_back(f->second, std::string(label));
        else
            same->second += ", " + std::string(label);
    }
    m_monthFlags.erase(firstFlag, endFlag);

    if (!anyValue && missing.empty())
        return; // wholly outside the series' span
    year.Complete = notCovered.empty() && missing.empty();
    if (!notCovered.empty())
        year.Note = "not covered: " + notCovered;
    if (!missing.empty())
        year.Note += (year.Note.empty() ? "" : "; ") + std::string("missing: ") + missing;
    for (std::size_t g = 0; g < flagged.size(); ++g)
        year.Note += (g > 0                      ? "; "
                             : year.Note.empty() ? "flags: "
                                                 : "; flags: ")
            + flagged[g].first + " in " + flagged[g].second;
    if (!year.Complete)
        year.MonthValue.fill(0.0);
    ++(year.Complete ? m_analysed : m_skipped);
    m_handler(year);
}

void SeasonGrouper::rememberLine(long long month, long long line)
{
    // Extend the run that ends just before this month, if the line follows on.
    auto next = m_lines.upper_bound(month);
    if (next != m_lines.begin()) {
        LineRun& run = std::prev(next)->second;
        const long long runStart = std::prev(next)->first;
        if (runStart + run.count == month) {
            const long long step = line - (run.line + (run.count - 1) * run.step);
            if ((run.count == 1 && (step == 1 || step == -1)) || (run.count > 1 && step == run.step)) {
                run.step = static_cast<int>(step);
                ++run.count;
                return;
            }
        }
    }
    // Or the run that begins just after it, as a descending file hands its years on.
    if (next != m_lines.end() && next->first == month + 1) {
        const LineRun run = next->second;
        const long long step = run.line - line;
        if ((run.count == 1 && (step == 1 || step == -1)) || (run.count > 1 && step == run.step)) {
            m_lines.erase(next);
            m_lines[month] = { line, run.count + 1, static_cast<int>(step) };
            return;
        }
    }
    m_lines[month] = { line, 1, 0 };
}

long long SeasonGrouper::lineOf(long long month) const
{
    auto next = m_lines.upper_bound(month);
    if (next == m_lines.begin())
        return 0;
    const auto& [start, run] = *std::prev(next);
    return month < start + run.count ? run.line + (month - start) * run.step : 0;
}

} // namespace gini

#include "seasons.h"

#include <algorithm>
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

std::string SeasonLabel(int year, int firstMonth)
{
    std::string label = std::to_string(year);
    if (firstMonth == 1)
        return label;
    const int next = (year + 1) % 100;
    return label + '/' + (next < 10 ? "0" : "") + std::to_string(next);
}

SeasonGrouper::SeasonGrouper(int seriesNo, std::string name, int firstMonth, SeasonHandler handler)
    : m_seriesNo(seriesNo)
    , m_name(std::move(name))
    , m_firstMonth(firstMonth)
    , m_handler(std::move(handler))
{
}

SeasonGrouper::Added SeasonGrouper::Add(int year, int month, std::optional<double> value, long long line)
{
    const long long index = monthIndex(year, month);
    const int season = seasonOf(index);
    const int position = static_cast<int>(index - (m_firstMonth - 1) - static_cast<long long>(season) * MonthsPerYear);

    if (!m_anyRow) {
        m_anyRow = true;
        m_firstYear = year;
        m_earliest = m_latest = { index, line };
        m_previous = index;
    } else if (m_direction == 0 && (year >= m_firstYear + 2 || year <= m_firstYear - 2)) {
        // A year next to the first may hold a month that strayed across the turn of the year
        // (2001-01 before 2000-12), or a table's row a year out of place; one two years away
        // tells the direction.
        m_direction = year > m_firstYear ? 1 : -1;
    }

    if (m_handedOn && (m_direction == 0 || (season - *m_handedOn) * m_direction <= 0)) {
        m_firstLine = lineOf(index);
        return m_firstLine != 0 ? Added::Duplicate : Added::Late;
    }
    m_up += index > m_previous;
    m_down += index < m_previous;
    m_previous = index;
    if (index < m_earliest.month)
        m_earliest = { index, line };
    if (index > m_latest.month)
        m_latest = { index, line };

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
        m_firstValue = std::min(m_firstValue, index);
        m_lastValue = std::max(m_lastValue, index);
    }
    release(false);
    return Added::Ok;
}

void SeasonGrouper::Finish() { release(true); }

int SeasonGrouper::seasonOf(long long month) const
{
    // Dates have positive years, so the count from the season's start is never negative.
    return static_cast<int>((month - (m_firstMonth - 1)) / MonthsPerYear);
}

// Whether each gap of the year can be named for sure: a gap between values of the series is
// missing whatever comes later; one beyond the values seen so far may yet turn out either way.
bool SeasonGrouper::ready(int season, const Held& held, bool atEnd) const
{
    if (atEnd)
        return true;
    const long long start = monthIndex(season, m_firstMonth);
    bool between = true; // every gap has values on both sides
    bool ahead = true; // every gap has a value beyond it in the file's direction
    for (int p = 0; p < MonthsPerYear; ++p) {
        if (held.has[p])
            continue;
        const bool before = m_firstValue < start + p;
        const bool after = m_lastValue > start + p;
        between = between && before && after;
        ahead = ahead && (m_direction > 0 ? after : before);
    }
    if (held.rows == MonthsPerYear && between)
        return true;
    // Two calendar years on, the year counts as closed: nothing behind it in the file's
    // direction is waited for any longer. Counted in calendar years, so that a table's row a year
    // out of place still finds its season open when the season spans two rows.
    const long long edge = m_direction > 0 ? start + MonthsPerYear - 1 : start;
    const long long furthest = m_direction > 0 ? m_latest.month : m_earliest.month;
    const bool closed = m_direction != 0 && (furthest / MonthsPerYear - edge / MonthsPerYear) * m_direction >= 2;
    // A closed year without values before any value of the series is left out whatever comes
    // later, so a column that stays empty holds no years.
    const bool empty = std::none_of(held.has.begin(), held.has.end(), [](bool has) { return has; });
    const bool behind = m_direction > 0 ? m_firstValue < start : m_lastValue > start + MonthsPerYear - 1;
    return closed && (ahead || (empty && !behind));
}

void SeasonGrouper::release(bool atEnd)
{
    while (releaseOne(atEnd)) { }
}

bool SeasonGrouper::releaseOne(bool atEnd)
{
    // Undecided, which held year goes first is not yet known.
    if (m_held.empty() || (m_direction == 0 && !atEnd))
        return false;
    const auto head = EndDirection() < 0 ? std::prev(m_held.end()) : m_held.begin();
    if (!ready(head->first, head->second, atEnd))
        return false;
    emit(head->first, head->second);
    m_handedOn = head->first;
    m_held.erase(head);
    return true;
}

std::optional<int> SeasonGrouper::NextAtEnd() const
{
    if (m_held.empty())
        return std::nullopt;
    return EndDirection() < 0 ? std::prev(m_held.end())->first : m_held.begin()->first;
}

void SeasonGrouper::FinishNext() { releaseOne(true); }

void FinishTogether(const std::vector<SeasonGrouper*>& series)
{
    for (;;) {
        std::optional<int> next;
        for (const SeasonGrouper* s : series) {
            const std::optional<int> year = s->NextAtEnd();
            if (year && (!next || (*year - *next) * s->EndDirection() < 0))
                next = year;
        }
        if (!next)
            return;
        for (SeasonGrouper* s : series) {
            if (s->NextAtEnd() == next)
                s->FinishNext();
        }
    }
}

void SeasonGrouper::emit(int season, const Held& held)
{
    const long long start = monthIndex(season, m_firstMonth);
    for (int p = 0; p < MonthsPerYear; ++p) {
        if (held.line[p] != 0)
            rememberLine(start + p, held.line[p]);
    }

    SeasonYear year;
    year.SeriesNo = m_seriesNo;
    year.Series = m_name;
    year.Year = season;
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
        if (month > m_firstValue && month < m_lastValue) {
            missing += (missing.empty() ? "" : ", ") + std::string(year.MonthLabel[p]);
            continue;
        }
        int last = p;
        while (last + 1 < MonthsPerYear && !held.has[last + 1]
            && !(start + last + 1 > m_firstValue && start + last + 1 < m_lastValue))
            ++last;
        notCovered += (notCovered.empty() ? "" : ", ") + monthRange(year.MonthLabel, p, last);
        p = last;
    }
    if (!anyValue && missing.empty())
        return; // wholly outside the series' span
    year.Complete = notCovered.empty() && missing.empty();
    if (!notCovered.empty())
        year.Note = "not covered: " + notCovered;
    if (!missing.empty())
        year.Note += (year.Note.empty() ? "" : "; ") + std::string("missing: ") + missing;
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

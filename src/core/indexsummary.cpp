#include "indexsummary.h"

namespace gini {

std::optional<double> IndexStats::Mean() const
{
    if (years == 0)
        return std::nullopt;
    return sum / static_cast<double>(years);
}

void IndexSummary::add(int i, long long year, double value)
{
    IndexStats& stats = m_stats[static_cast<std::size_t>(i)];
    if (stats.years == 0 || value < stats.min) {
        stats.min = value;
        stats.minYear = year;
    }
    if (stats.years == 0 || value > stats.max) {
        stats.max = value;
        stats.maxYear = year;
    }
    stats.sum += value;
    ++stats.years;
}

void IndexSummary::Add(long long year, const YearAnalysis& analysis)
{
    ++m_years;
    if (GiniMeasuresSeasonality(analysis)) {
        const double gini = *analysis.gini;
        add(0, year, gini);
        // Oldest and newest, whatever order the years come in (a file newest first).
        if (m_trendYears == 0 || year < m_firstYear)
            m_firstYear = year;
        if (m_trendYears == 0 || year > m_lastYear)
            m_lastYear = year;
        ++m_trendYears;
        const double x = static_cast<double>(year);
        const double dx = x - m_meanYear;
        m_meanYear += dx / static_cast<double>(m_trendYears);
        m_meanGini += (gini - m_meanGini) / static_cast<double>(m_trendYears);
        m_yearSquares += dx * (x - m_meanYear);
        m_coMoment += dx * (gini - m_meanGini);
    }
    const auto values = IndexValues(analysis.indices);
    for (int i = 0; i < IndexCount; ++i) {
        if (values[static_cast<std::size_t>(i)])
            add(i + 1, year, *values[static_cast<std::size_t>(i)]);
    }
}

std::optional<double> IndexSummary::GiniSlope() const
{
    if (m_trendYears < 2 || m_yearSquares <= 0)
        return std::nullopt;
    return m_coMoment / m_yearSquares;
}

std::optional<double> IndexSummary::GiniChange() const
{
    const auto slope = GiniSlope();
    if (!slope)
        return std::nullopt;
    return *slope * (static_cast<double>(m_lastYear) - static_cast<double>(m_firstYear));
}

} // namespace gini

#include "chartpanel.h"

#include "charts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace gini {
namespace {

    constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();
    using charts::AxisLimit;
    // Below this size, in logical pixels, the chart's usual type leaves its labels cut short.
    constexpr int CompactWidth = 420;
    constexpr int CompactHeight = 320;

    void boldTitle(QChart& chart)
    {
        QFont title = chart.titleFont();
        title.setBold(true);
        chart.setTitleFont(title);
    }

} // namespace

ChartPanel::ChartPanel(QWidget* parent)
    : QWidget(parent)
    , m_lastValue(NoValue)
    , m_caption("Months 1-12")
    , m_drawnCaption(m_caption)
    , m_chart(new QChart)
    , m_view(new QChartView(m_chart, this))
    , m_bars(new QBarSet(QString()))
    , m_months(new QBarCategoryAxis)
    , m_values(new QValueAxis)
{
    setObjectName("Graph1");
    m_points.fill(NoValue);

    auto* series = new QBarSeries;
    series->append(m_bars);
    m_chart->addSeries(series);
    QStringList numbers;
    for (int point = 1; point <= PointCount; ++point)
        numbers << QString::number(point);
    m_months->append(numbers);
    m_chart->addAxis(m_months, Qt::AlignBottom);
    m_chart->addAxis(m_values, Qt::AlignLeft);
    series->attachAxis(m_months);
    series->attachAxis(m_values);
    m_values->setRange(0, 1);
    m_values->setLabelFormat("%.6g");
    m_chart->legend()->hide();
    m_chart->setBackgroundRoundness(0);
    m_chart->setTitle(m_caption);
    boldTitle(*m_chart);

    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setBackgroundBrush(palette().color(QPalette::Base));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

ChartPanel::~ChartPanel()
{
    // The view owns the chart it shows; the bar chart is ours while a Lorenz curve is on show.
    if (m_view->chart() != m_chart)
        delete m_chart;
}

QChart* ChartPanel::Chart() const { return m_view->chart(); }

void ChartPanel::setPointValue(double value)
{
    m_lastValue = value;
    m_points[m_next] = value;
    m_next = (m_next + 1) % PointCount;
}

void ChartPanel::setDrawAction(int action)
{
    m_drawAction = action;
    if (action == Draw)
        draw();
}

void ChartPanel::setChartCaption(const QString& caption) { m_caption = caption; }

void ChartPanel::setSetting1(int setting) { m_setting1 = setting; }

QList<double> ChartPanel::Points() const
{
    QList<double> points;
    for (int i = 0; i < PointCount; ++i)
        points << m_points[(m_next + i) % PointCount];
    return points;
}

bool ChartPanel::compact() const { return width() < CompactWidth || height() < CompactHeight; }

void ChartPanel::draw()
{
    m_drawnPoints = Points();
    ++m_drawCount;
    m_drawnCaption = m_caption;

    // The cumulative row is the year's Lorenz curve; every other row is a year's months. Each
    // Lorenz curve gets a chart of its own, so nothing of the bars' axes is left on screen.
    QChart* shown = m_view->chart();
    if (m_caption == LorenzCaption) {
        auto* lorenz = new QChart;
        boldTitle(*lorenz);
        charts::LorenzData data { m_caption, { { QString(), {} } }, compact() };
        std::copy(m_drawnPoints.begin(), m_drawnPoints.end(), data.curves.front().cumPercent.begin());
        charts::DrawLorenz(*lorenz, data);
        m_view->setChart(lorenz);
        if (shown != m_chart)
            delete shown;
        return;
    }
    if (shown != m_chart) {
        m_view->setChart(m_chart);
        delete shown;
    }
    m_chart->setTitle(m_caption.toHtmlEscaped());
    if (compact() && !m_compactBars) {
        charts::MakeCompact(*m_chart);
        m_compactBars = true;
    }

    double low = 0;
    double high = 0;
    QList<qreal> bars;
    for (const double point : m_drawnPoints) {
        const double bar = std::isfinite(point) ? std::clamp(point, -AxisLimit, AxisLimit) : 0.0;
        bars << bar;
        low = std::min(low, bar);
        high = std::max(high, bar);
    }
    m_bars->remove(0, m_bars->count());
    m_bars->append(bars);
    if (low == high)
        high = 1;
    m_values->setRange(low, high);
    m_values->applyNiceNumbers();
    // Nice numbers can leave as few as three labels (0, 100, 200); halving the step keeps them
    // round and makes the bars readable.
    if (m_values->tickCount() < 5)
        m_values->setTickCount(2 * m_values->tickCount() - 1);
}

} // namespace gini

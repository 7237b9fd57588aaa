/*
 * Checks ChartPanel, which collects month values one at a time and draws them either as bars or as
 * a Lorenz curve with an equality line. Values go in through the Qt property system, and the
 * result is inspected through Qt Charts: the bar series, the vertical value axis, the named line
 * series and the legend. Only setDrawAction draws. Code 2 draws the collected row as bars, and 4
 * following it, in the order drawCumulative uses, gives the cumulative chart. The caption and
 * points on screen change only with a drawing, so the tests compare ChartCaption and Points
 * against DrawnCaption and DrawnPoints.
 */
#include "chartpanel.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

#include <cmath>
#include <limits>

using namespace gini;

namespace {

// Builds PointCount consecutive values starting at first, one row of months; months(1) is 1, 2, 3
// and so on.
QList<double> months(double first)
{
    QList<double> values;
    for (int m = 0; m < ChartPanel::PointCount; ++m)
        values << first + m;
    return values;
}

// Sets each value through setProperty rather than the setter, so the property declaration is
// exercised too. Each assignment adds one value to the row being collected.
void assign(ChartPanel& panel, const QList<double>& values)
{
    for (const double value : values)
        panel.setProperty("PointValue", value);
}

// Reads the first bar set of the last bar series found. An empty list means no bars are drawn,
// which is how the tests tell the bar chart from the Lorenz chart.
QList<double> bars(const ChartPanel& panel)
{
    QList<double> values;
    const QBarSeries* barSeries = nullptr;
    for (QAbstractSeries* series : panel.Chart()->series())
        if (auto* found = qobject_cast<QBarSeries*>(series))
            barSeries = found;
    if (!barSeries)
        return values;
    const QBarSet* set = barSeries->barSets().front();
    for (int i = 0; i < set->count(); ++i)
        values << set->at(i);
    return values;
}

QValueAxis* valueAxis(const ChartPanel& panel)
{
    // Assumes the first vertical axis is a QValueAxis; the static_cast does not check it.
    return static_cast<QValueAxis*>(panel.Chart()->axes(Qt::Vertical).front());
}

QLineSeries* lineNamed(const ChartPanel& panel, const QString& name)
{
    for (QAbstractSeries* series : panel.Chart()->series())
        if (auto* line = qobject_cast<QLineSeries*>(series); line && line->name() == name)
            return line;
    return nullptr;
}

// The cumulative chart as the run draws it after "Graph".
void drawCumulative(ChartPanel& panel, const QList<double>& percents)
{
    panel.setChartCaption("Months sorted & accumulated");
    panel.setSetting1(1);
    assign(panel, percents);
    // Code 2 comes first and 4 after it; drawActions shows that 4 alone draws nothing.
    panel.setDrawAction(2);
    panel.setDrawAction(4);
}

QList<QPointF> points(const QList<double>& ys)
{
    // The curve starts at the origin, so twelve shares give thirteen points: {3.1, 7.3} becomes
    // (0,0), (1,3.1), (2,7.3).
    QList<QPointF> result { QPointF(0, 0) };
    for (int m = 0; m < ys.size(); ++m)
        result << QPointF(m + 1, ys[m]);
    return result;
}

} // namespace

class TestChartPanel : public QObject {
    Q_OBJECT

private slots:
    void beforeTheFirstDrawing();
    void rowsReplaceThePoints_data();
    void rowsReplaceThePoints();
    void drawActions_data();
    void drawActions();
    void captionShowsWithTheNextDrawing();
    void valueAxisFitsThePoints_data();
    void valueAxisFitsThePoints();
    void cumulativeRowIsALorenzCurve_data();
    void cumulativeRowIsALorenzCurve();
    void monthlyRowAfterTheLorenzCurveIsBarsAgain();
};

void TestChartPanel::beforeTheFirstDrawing()
{
    ChartPanel panel;
    QCOMPARE(panel.objectName(), QString("Graph1"));
    QCOMPARE(panel.ChartCaption(), QString("Months 1-12"));
    QCOMPARE(panel.DrawnCaption(), QString("Months 1-12"));
    QCOMPARE(panel.DrawCount(), 0);
    // Nothing is drawn before the first draw action, yet the category axis already carries the
    // labels 1 to 12.
    QVERIFY(bars(panel).isEmpty());
    const QStringList labels
        = static_cast<QBarCategoryAxis*>(panel.Chart()->axes(Qt::Horizontal).front())->categories();
    QCOMPARE(labels, (QStringList { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" }));
}

void TestChartPanel::rowsReplaceThePoints_data()
{
    QTest::addColumn<QList<double>>("assigned");
    QTest::addColumn<QList<double>>("points");
    QTest::addRow("one row") << months(1) << months(1);
    // Twenty-four values make two rows, and only the second one, 101 to 112, remains as the
    // points.
    QTest::addRow("a second row replaces the first") << months(1) + months(101) << months(101);
    // A row broken off by a bad field must not shift the next year's months.
    QTest::addRow("a broken-off row before a whole one") << QList<double> { 7, 8, 9 } + months(21) << months(21);
}

void TestChartPanel::rowsReplaceThePoints()
{
    QFETCH(QList<double>, assigned);
    QFETCH(QList<double>, points);
    ChartPanel panel;
    assign(panel, assigned);
    QCOMPARE(panel.Points(), points);
    // PointValue reads back the last value assigned, and assigning never draws by itself.
    QCOMPARE(panel.PointValue(), assigned.back());
    QCOMPARE(panel.DrawCount(), 0);
    panel.setDrawAction(ChartPanel::Draw);
    QCOMPARE(panel.DrawnPoints(), points);
    QCOMPARE(bars(panel), points);
}

void TestChartPanel::drawActions_data()
{
    QTest::addColumn<QList<int>>("actions");
    QTest::addColumn<int>("drawings");
    QTest::addColumn<bool>("secondRowShown");
    QTest::addRow("2 draws") << QList<int> { 2 } << 1 << true;
    QTest::addRow("2 then 4: the drawing stays") << QList<int> { 2, 4 } << 1 << true;
    QTest::addRow("4 alone draws nothing") << QList<int> { 4 } << 0 << false;
    // Codes other than 2 and 4 are stored but draw nothing.
    QTest::addRow("other codes do nothing") << QList<int> { 0, 1, 3, 5, -2 } << 0 << false;
}

void TestChartPanel::drawActions()
{
    QFETCH(QList<int>, actions);
    QFETCH(int, drawings);
    QFETCH(bool, secondRowShown);

    ChartPanel panel;
    assign(panel, months(1));
    panel.setDrawAction(ChartPanel::Draw);
    assign(panel, months(50));
    for (const int action : actions)
        panel.setProperty("DrawAction", action);
    // One drawing comes from the setup draw of months(1). The row months(50) is shown only when a
    // 2 is among the actions.
    QCOMPARE(panel.DrawCount(), 1 + drawings);
    // DrawAction reads back the last code even when that code did nothing.
    QCOMPARE(panel.DrawAction(), actions.back());
    QCOMPARE(bars(panel), secondRowShown ? months(50) : months(1));
}

void TestChartPanel::captionShowsWithTheNextDrawing()
{
    ChartPanel panel;
    assign(panel, months(1));
    panel.setDrawAction(2);
    panel.setProperty("ChartCaption", "Months sorted & accumulated");
    panel.setProperty("Setting1", 1);
    QCOMPARE(panel.Setting1(), 1);
    // Changing the caption and Setting1 after a drawing leaves the drawn caption unchanged until
    // the next drawing.
    QCOMPARE(panel.DrawnCaption(), QString("Months 1-12"));
    assign(panel, months(8));
    panel.setDrawAction(2);
    panel.setDrawAction(4);
    QCOMPARE(panel.DrawnCaption(), QString("Months sorted & accumulated"));
    panel.setChartCaption("Months 1-12");
    // A new caption set after the drawing changes ChartCaption at once but DrawnCaption only at
    // the next drawing.
    QCOMPARE(panel.DrawnCaption(), QString("Months sorted & accumulated"));
    QCOMPARE(panel.ChartCaption(), QString("Months 1-12"));
}

void TestChartPanel::valueAxisFitsThePoints_data()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QList<double>>("points");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // The axis must cover the points, so months 100 to 111 need a range from 0 or below up to 111
    // or above.
    QTest::addRow("positive values start at 0") << months(100) << 0.0 << 111.0;
    QTest::addRow("negative values") << QList<double> { -10, 0, 30, 0, 0, 0, 0, 0, 40, 0, 0, 0 } << -10.0 << 40.0;
    // With all zeros or no values, the range must still be finite with min strictly below max, so
    // the axis never collapses to a single value.
    QTest::addRow("all zero") << QList<double>(12, 0.0) << 0.0 << 0.0;
    QTest::addRow("no values") << QList<double>(12, nan) << 0.0 << 0.0;
    // The span from -1.7e308 to 1.7e308 is larger than the largest double. The test therefore asks
    // only for finite bounds that cover ±1e300.
    QTest::addRow("the largest doubles") << QList<double> { 1.7e308, -1.7e308, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } << -1e300
                                         << 1e300;
}

void TestChartPanel::valueAxisFitsThePoints()
{
    QFETCH(QList<double>, points);
    QFETCH(double, low);
    QFETCH(double, high);
    ChartPanel panel;
    assign(panel, points);
    panel.setDrawAction(2);
    const QValueAxis* axis = valueAxis(panel);
    QVERIFY(std::isfinite(axis->min()) && std::isfinite(axis->max()));
    QVERIFY2(
        axis->min() <= low && axis->max() >= high, qPrintable(QString("%1 .. %2").arg(axis->min()).arg(axis->max())));
    QVERIFY(axis->min() < axis->max());
    // NaN points must not become NaN bar heights.
    for (const double bar : bars(panel))
        QVERIFY(std::isfinite(bar));
}

void TestChartPanel::cumulativeRowIsALorenzCurve_data()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QList<double>>("percents");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addRow("worked example") << QList<double> { 3.1, 7.3, 12.1, 17.3, 22.5, 28.8, 35.6, 43.9, 53.3, 64.8, 79.2,
        100 } << true << 0.0 << 100.0;
    QTest::addRow("equal months") << QList<double> { 8.33, 16.67, 25, 33.33, 41.67, 50, 58.33, 66.67, 75, 83.33, 91.67,
        100 } << true << 0.0 << 100.0;
    // A negative month pulls the curve under 0 and the rest over 100: the axis follows it.
    QTest::addRow("mixed-sign year") << QList<double> { -50, 10, 30, 50, 70, 90, 110, 130, 150, 170, 190, 100 } << true
                                     << -50.0 << 190.0;
    // With no shares the panel still counts as a Lorenz drawing, but it has no curve or equality
    // line, and the axis stays at 0 to 100.
    QTest::addRow("a year without shares draws nothing") << QList<double>(12, nan) << false << 0.0 << 100.0;
}

void TestChartPanel::cumulativeRowIsALorenzCurve()
{
    QFETCH(QList<double>, percents);
    QFETCH(bool, drawn);
    QFETCH(double, low);
    QFETCH(double, high);

    ChartPanel panel;
    assign(panel, months(1));
    // A bar chart is drawn first, so the cumulative drawing is also checked for removing the bars.
    panel.setDrawAction(2);
    drawCumulative(panel, percents);

    QCOMPARE(panel.DrawnCaption(), QString("Months sorted & accumulated"));
    if (drawn)
        QCOMPARE(panel.DrawnPoints(), percents);
    QVERIFY(panel.DrawnLorenz());
    QVERIFY(bars(panel).isEmpty());
    const QLineSeries* curve = lineNamed(panel, "Lorenz curve");
    const QLineSeries* equality = lineNamed(panel, "equal months");
    QCOMPARE(curve != nullptr, drawn);
    QCOMPARE(equality != nullptr, drawn);
    const QValueAxis* axis = valueAxis(panel);
    QVERIFY2(axis->min() <= low && axis->max() >= high && std::isfinite(axis->max()),
        qPrintable(QString("%1 .. %2").arg(axis->min()).arg(axis->max())));
    // When all shares lie within 0 to 100, the axis is exactly 0 to 100 rather than fitted to the
    // data.
    if (low == 0 && high == 100)
        QCOMPARE(QPointF(axis->min(), axis->max()), QPointF(0, 100));
    if (!drawn)
        return;
    QCOMPARE(curve->points(), points(percents));
    // The equality line runs straight from (0,0) to (12,100), the curve of a year whose months are
    // all equal.
    QCOMPARE(equality->points(), (QList<QPointF> { QPointF(0, 0), QPointF(12, 100) }));
    // The area between the two, half the Gini, is shaded.
    int areas = 0;
    for (QAbstractSeries* series : panel.Chart()->series())
        areas += qobject_cast<QAreaSeries*>(series) ? 1 : 0;
    QCOMPARE(areas, 1);
    QStringList legend;
    for (QLegendMarker* marker : panel.Chart()->legend()->markers())
        if (marker->type() == QLegendMarker::LegendMarkerTypeXY)
            legend << marker->label();
    legend.sort();
    QCOMPARE(legend, (QStringList { "Lorenz curve", "equal months" }));
}

void TestChartPanel::monthlyRowAfterTheLorenzCurveIsBarsAgain()
{
    ChartPanel panel;
    drawCumulative(panel, months(1));
    panel.setChartCaption("Months 1-12");
    QCOMPARE(panel.DrawnCaption(), QString("Months sorted & accumulated"));
    assign(panel, months(30));
    // Code 2 alone after a cumulative drawing goes back to bars, even though Setting1 is still 1.
    // It picks up the caption set since, removes the Lorenz line and hides the legend.
    panel.setDrawAction(2);
    QVERIFY(!panel.DrawnLorenz());
    QCOMPARE(panel.DrawnCaption(), QString("Months 1-12"));
    QCOMPARE(bars(panel), months(30));
    QCOMPARE(lineNamed(panel, "Lorenz curve"), nullptr);
    QVERIFY(!panel.Chart()->legend()->isVisible());
}

QTEST_MAIN(TestChartPanel)
#include "tst_chartpanel.moc"

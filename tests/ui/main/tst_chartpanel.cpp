#include "chartpanel.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QTest>
#include <QValueAxis>

#include <cmath>
#include <limits>

using namespace gini;

namespace {

QList<double> months(double first)
{
    QList<double> values;
    for (int m = 0; m < ChartPanel::PointCount; ++m)
        values << first + m;
    return values;
}

void assign(ChartPanel& panel, const QList<double>& values)
{
    for (const double value : values)
        panel.setProperty("PointValue", value);
}

QList<double> bars(const ChartPanel& panel)
{
    const auto series = panel.Chart()->series();
    const QBarSet* set = static_cast<QBarSeries*>(series.front())->barSets().front();
    QList<double> values;
    for (int i = 0; i < set->count(); ++i)
        values << set->at(i);
    return values;
}

QValueAxis* valueAxis(const ChartPanel& panel)
{
    return static_cast<QValueAxis*>(panel.Chart()->axes(Qt::Vertical).front());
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
};

void TestChartPanel::beforeTheFirstDrawing()
{
    ChartPanel panel;
    QCOMPARE(panel.objectName(), QString("Graph1"));
    QCOMPARE(panel.ChartCaption(), QString("Months 1-12"));
    QCOMPARE(panel.DrawnCaption(), QString("Months 1-12"));
    QCOMPARE(panel.DrawCount(), 0);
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
    QCOMPARE(panel.DrawCount(), 1 + drawings);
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
    QCOMPARE(panel.DrawnCaption(), QString("Months 1-12"));
    assign(panel, months(8));
    panel.setDrawAction(2);
    panel.setDrawAction(4);
    QCOMPARE(panel.DrawnCaption(), QString("Months sorted & accumulated"));
    panel.setChartCaption("Months 1-12");
    QCOMPARE(panel.DrawnCaption(), QString("Months sorted & accumulated"));
    QCOMPARE(panel.ChartCaption(), QString("Months 1-12"));
}

void TestChartPanel::valueAxisFitsThePoints_data()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QList<double>>("points");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addRow("positive values start at 0") << months(100) << 0.0 << 111.0;
    QTest::addRow("negative values") << QList<double> { -10, 0, 30, 0, 0, 0, 0, 0, 40, 0, 0, 0 } << -10.0 << 40.0;
    QTest::addRow("all zero") << QList<double>(12, 0.0) << 0.0 << 0.0;
    QTest::addRow("no values") << QList<double>(12, nan) << 0.0 << 0.0;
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
    for (const double bar : bars(panel))
        QVERIFY(std::isfinite(bar));
}

QTEST_MAIN(TestChartPanel)
#include "tst_chartpanel.moc"

/*
 * Tests the Lorenz steps. AccumulateShares turns ranked month values into cumulative values and
 * percentages and reports a Shares state; ComputeGini then turns the percentages into 13 Lorenz
 * points and the Gini. The worked example is checked to the last bit, and typical years against
 * ten-decimal figures. Awkward inputs must end at exactly 100, and zero or overflowing totals must
 * return their state with every percentage set to 0.
 */
#include "lorenz.h"
#include "ranking.h"
#include "yearsupport.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace gini;

class TestLorenz : public QObject {
    Q_OBJECT

private slots:
    void workedExampleToTheBit();
    void giniOfTypicalYears_data();
    void giniOfTypicalYears();
    void lastShareIsExactlyWhole_data();
    void lastShareIsExactlyWhole();
    void undefinedShares_data();
    void undefinedShares();
};

void TestLorenz::workedExampleToTheBit()
{
    // The values are ranked first, with RankMonths, because AccumulateShares is handed ranked
    // values.
    MonthValues MonthValue = test::WorkedExample;
    MonthLabels MonthLabel = CalendarMonthLabels;
    RankMonths(MonthValue, MonthLabel);

    CumValues CumValue;
    CumPercents CumPercent;
    LorenzPoints LorenzPoint;
    QCOMPARE(AccumulateShares(MonthValue, CumValue, CumPercent), Shares::Defined);
    // The running totals of the ranked example end at the year's total, 1000.
    QCOMPARE(CumValue, (CumValues { 30, 70, 120, 170, 230, 300, 380, 470, 570, 690, 840, 1000 }));
    // Divided first, then multiplied: the other order gives 7 and 57 exactly.
    QCOMPARE(CumPercent[1], 7.000000000000001);
    QCOMPARE(CumPercent[8], 56.99999999999999);
    QCOMPARE(CumPercent[11], 100.0);

    const double GiniCoefficient = ComputeGini(CumPercent, LorenzPoint);
    // The curve has one more point than there are months: it starts at exactly 0 and ends at
    // exactly 1.
    QCOMPARE(LorenzPoint[0], 0.0);
    QCOMPARE(LorenzPoint[12], 1.0);
    // Exact equality, not QCOMPARE's fuzzy one: the last bit depends on the order of operations.
    QVERIFY2(GiniCoefficient == 0.27166669580000025, qPrintable(QString::number(GiniCoefficient, 'g', 17)));
}

void TestLorenz::giniOfTypicalYears_data()
{
    QTest::addColumn<MonthValues>("ranked");
    QTest::addColumn<double>("gini");
    QTest::addColumn<double>("lastButOneShare");

    // An equal year is expected to have a Gini of 4e-8, not 0, checked to within 5e-11.
    QTest::addRow("twelve equal months") << MonthValues { 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5 } << 4e-8
                                         << 100.0 * 11 / 12;
    // A negative equal year gives the same percentages as a positive one, because each month's
    // share of a negative total is still 1/12.
    QTest::addRow("twelve equal negative months")
        << MonthValues { -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3 } << 4e-8 << 100.0 * 11 / 12;
    QTest::addRow("the whole year in one month")
        << MonthValues { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 250 } << 0.91666667 << 0.0;
    // JUNE -10, MAR 30, SEPT 40, nine zeros: ranked.
    QTest::addRow("mixed signs leave the range 0 to 1")
        << MonthValues { -10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 40 } << 1.1388888833 << 100.0 / 3;
}

void TestLorenz::giniOfTypicalYears()
{
    QFETCH(MonthValues, ranked);
    QFETCH(double, gini);
    QFETCH(double, lastButOneShare);

    CumValues CumValue;
    CumPercents CumPercent;
    LorenzPoints LorenzPoint;
    QCOMPARE(AccumulateShares(ranked, CumValue, CumPercent), Shares::Defined);
    // Index 10 is the next-to-last cumulative percentage.
    QVERIFY(std::abs(CumPercent[10] - lastButOneShare) < 1e-12);
    const double GiniCoefficient = ComputeGini(CumPercent, LorenzPoint);
    // The published figures have ten decimals.
    QVERIFY2(std::abs(GiniCoefficient - gini) < 5e-11, qPrintable(QString::number(GiniCoefficient, 'g', 17)));
}

void TestLorenz::lastShareIsExactlyWhole_data()
{
    QTest::addColumn<MonthValues>("ranked");
    QTest::addRow("awkward decimals") << MonthValues { 0.1, 0.2, 0.3, 0.7, 1.1, 1.3, 2.9, 3.3, 5.7, 7.1, 9.9, 13.7 };
    QTest::addRow("mixed signs") << MonthValues { -7.3, -2.2, -0.1, 0, 0.3, 1.9, 2, 2.5, 3, 4.4, 8.8, 9.1 };
    QTest::addRow("negative total") << MonthValues { -9.7, -5.5, -3.3, -1.1, -1, -0.9, -0.3, -0.2, 0, 0.1, 0.4, 0.7 };
}

void TestLorenz::lastShareIsExactlyWhole()
{
    QFETCH(MonthValues, ranked);
    CumValues CumValue;
    CumPercents CumPercent;
    LorenzPoints LorenzPoint;
    QCOMPARE(AccumulateShares(ranked, CumValue, CumPercent), Shares::Defined);
    ComputeGini(CumPercent, LorenzPoint);
    // Compared with ==, not within a tolerance: the end points must be exactly 100 and exactly 1,
    // whatever rounding the running sum picks up.
    QVERIFY(CumPercent[11] == 100.0);
    QVERIFY(LorenzPoint[12] == 1.0);
}

void TestLorenz::undefinedShares_data()
{
    constexpr double huge = std::numeric_limits<double>::max();
    QTest::addColumn<MonthValues>("ranked");
    QTest::addColumn<Shares>("shares");
    // The empty brace list sets all twelve months to 0.
    QTest::addRow("all zero") << MonthValues {} << Shares::ZeroTotal;
    QTest::addRow("cancelling signs") << MonthValues { -6, -4, 0, 0, 0, 0, 0, 0, 0, 0, 4, 6 } << Shares::ZeroTotal;
    // The two largest doubles add up to infinity, so the total is out of range.
    QTest::addRow("total overflows") << MonthValues { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, huge, huge } << Shares::OutOfRange;
}

void TestLorenz::undefinedShares()
{
    QFETCH(MonthValues, ranked);
    QFETCH(Shares, shares);
    CumValues CumValue;
    CumPercents CumPercent;
    // The percentages are filled with NaN first, so the loop below proves that AccumulateShares
    // overwrites every one with 0.
    CumPercent.fill(std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(AccumulateShares(ranked, CumValue, CumPercent), shares);
    // Nothing undefined is left behind for a caller that draws the shares anyway.
    for (const double percent : CumPercent)
        QCOMPARE(percent, 0.0);
}

// Only numbers are computed, so no application object is needed.
QTEST_APPLESS_MAIN(TestLorenz)
#include "tst_lorenz.moc"

/*
 * Tests Decompose, which splits a year's Gini over parts whose month values add up to a total, and
 * CovarianceGini, the covariance form of the Gini. exactTrapezoidGini rebuilds the Gini from the
 * Lorenz curve through RankMonths and AccumulateShares, so the covariance form can be checked
 * against it. The other tests check mean ranks for ties, the sums that every decomposition must
 * meet, a hand-worked case, and the states returned when the total has no Gini.
 */
#include "decompose.h"
#include "lorenz.h"
#include "ranking.h"
#include "yearsupport.h"

#include <QTest>

#include <cmath>

using namespace gini;

// Lets QTest data columns hold a list of parts.
Q_DECLARE_METATYPE(std::vector<gini::MonthValues>)

namespace {

// The trapezoid rule on the Lorenz curve with the exact weight 1/12.
double exactTrapezoidGini(MonthValues values)
{
    // RankMonths reorders the labels along with the values, so a copy of the calendar labels is
    // passed even though only the values are used.
    MonthLabels labels = CalendarMonthLabels;
    RankMonths(values, labels);
    CumValues cum;
    CumPercents percent;
    AccumulateShares(values, cum, percent);
    double sum = 0;
    double previous = 0;
    for (const double p : percent) {
        // Each 1/12 step adds the area of the trapezoid from the previous point to this one, so
        // sum is twice the area under the curve. An equal year gives sum 1 and Gini 0.
        sum += (previous + p / 100) / 12;
        previous = p / 100;
    }
    return 1 - sum;
}

} // namespace

class TestDecompose : public QObject {
    Q_OBJECT

private slots:
    void meanRanksShareTies();
    void covarianceFormIsTheExactTrapezoid_data();
    void covarianceFormIsTheExactTrapezoid();
    void effectsAddUp_data();
    void effectsAddUp();
    void handCheckedCase();
    void undefinedTotals_data();
    void undefinedTotals();
};

void TestDecompose::meanRanksShareTies()
{
    const MonthValues shares = MeanRankShares({ 5, 5, 1, 9, 5, 2, 3, 4, 6, 7, 8, 10 });
    // 1, 2, 3, 4 take ranks 1 to 4; the three 5s share ranks 5, 6, 7.
    QCOMPARE(shares[2], 1.0 / 12);
    QCOMPARE(shares[0], 6.0 / 12);
    QCOMPARE(shares[1], 6.0 / 12);
    QCOMPARE(shares[4], 6.0 / 12);
    // The 6 follows seven smaller values, so it takes rank 8: 8/12.
    QCOMPARE(shares[8], 8.0 / 12);
    QCOMPARE(shares[11], 12.0 / 12);
}

void TestDecompose::covarianceFormIsTheExactTrapezoid_data()
{
    QTest::addColumn<MonthValues>("values");
    QTest::addRow("worked example") << test::WorkedExample;
    // These rows include the extremes, a year held in one month and an equal year.
    QTest::addRow("one month") << MonthValues { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 250 };
    QTest::addRow("equal months") << MonthValues { 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 };
    QTest::addRow("air passengers 1949") << MonthValues { 112, 118, 132, 129, 121, 135, 148, 148, 136, 119, 104, 118 };
}

void TestDecompose::covarianceFormIsTheExactTrapezoid()
{
    QFETCH(MonthValues, values);
    QVERIFY(std::abs(CovarianceGini(values) - exactTrapezoidGini(values)) < 1e-12);
}

void TestDecompose::effectsAddUp_data()
{
    QTest::addColumn<std::vector<MonthValues>>("parts");
    QTest::addRow("summer and winter markets")
        << std::vector<MonthValues> { { 10, 12, 15, 20, 40, 80, 120, 110, 60, 25, 12, 11 },
               { 90, 95, 70, 40, 20, 10, 8, 9, 15, 30, 60, 100 }, { 30, 30, 31, 32, 30, 29, 28, 30, 31, 33, 30, 30 } };
    // The total is 13 in every month except December's 14, so the ranks of the total are heavily
    // tied.
    QTest::addRow("tied months in the total") << std::vector<MonthValues> { { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 },
        { 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 2 } };
    QTest::addRow("a flat part and a part of zeros")
        << std::vector<MonthValues> { { 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
               { 1, 9, 2, 8, 3, 7, 4, 6, 5, 5, 10, 0 } };
}

void TestDecompose::effectsAddUp()
{
    QFETCH(std::vector<MonthValues>, parts);
    const Decomposition d = Decompose(parts);
    QCOMPARE(d.state, Decomposition::State::Defined);
    QCOMPARE(d.Parts.size(), parts.size());
    // The total's Gini must match CovarianceGini of the summed months to within 1e-15.
    QVERIFY(std::abs(d.TotalGini - CovarianceGini(d.Total)) < 1e-15);
    double shares = 0, effects = 0, contributions = 0;
    for (const PartEffect& part : d.Parts) {
        shares += part.Share;
        effects += part.MarginalEffect;
        // A part with no correlation or no Gini adds nothing to the sum of Share × Correlation ×
        // Gini, yet that sum must still equal the total Gini.
        if (part.Correlation && part.Gini)
            contributions += part.Share * *part.Correlation * *part.Gini;
    }
    QVERIFY2(std::abs(shares - 1) < 1e-12, qPrintable(QString::number(shares, 'g', 17)));
    // The marginal effects must cancel out: they sum to 0 to within 1e-12.
    QVERIFY2(std::abs(effects) < 1e-12, qPrintable(QString::number(effects, 'g', 17)));
    QVERIFY(std::abs(contributions - d.TotalGini) < 1e-12);
}

// A flat part and a part holding its whole year in December: total 1 x 11 and 13.
// G(total) = 5.5/12; the flat part: S 1/2, G 0, no correlation, RME -1/2; December's part:
// S 1/2, G 11/12, R 1, RME 1/2 * 1 * (11/12) / (5.5/12) - 1/2 = 1/2.
void TestDecompose::handCheckedCase()
{
    const Decomposition d
        = Decompose({ { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12 } });
    QCOMPARE(d.state, Decomposition::State::Defined);
    // December of the total is 1 + 12 = 13.
    QCOMPARE(d.Total[11], 13.0);
    QVERIFY(std::abs(d.TotalGini - 5.5 / 12) < 1e-15);
    QCOMPARE(d.Parts[0].Share, 0.5);
    QVERIFY(std::abs(*d.Parts[0].Gini) < 1e-15);
    QVERIFY(!d.Parts[0].Correlation);
    QVERIFY(std::abs(d.Parts[0].MarginalEffect + 0.5) < 1e-15);
    QVERIFY(std::abs(*d.Parts[1].Gini - 11.0 / 12) < 1e-15);
    QVERIFY(std::abs(*d.Parts[1].Correlation - 1) < 1e-15);
    QVERIFY(std::abs(d.Parts[1].MarginalEffect - 0.5) < 1e-15);
}

void TestDecompose::undefinedTotals_data()
{
    QTest::addColumn<std::vector<MonthValues>>("parts");
    QTest::addColumn<int>("state");
    // These rows expect opposite parts to give ZeroTotal. Mirrored parts give 13 in every month,
    // which is FlatTotal, and 1e308 + 1e308 overflows, which is OutOfRange.
    QTest::addRow("parts cancel out") << std::vector<MonthValues> { { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 },
        { -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12 } }
                                      << int(Decomposition::State::ZeroTotal);
    QTest::addRow("a flat total") << std::vector<MonthValues> { { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 },
        { 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1 } }
                                  << int(Decomposition::State::FlatTotal);
    QTest::addRow("too large") << std::vector<MonthValues> { { 1e308, 1e308, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } }
                               << int(Decomposition::State::OutOfRange);
}

void TestDecompose::undefinedTotals()
{
    QFETCH(std::vector<MonthValues>, parts);
    QFETCH(int, state);
    const Decomposition d = Decompose(parts);
    QCOMPARE(int(d.state), state);
    // An undefined total leaves no part effects at all.
    QVERIFY(d.Parts.empty());
}

// No application object is created, since only numbers are computed.
QTEST_APPLESS_MAIN(TestDecompose)
#include "tst_decompose.moc"

/*
 * Tests that RankMonths sorts a year's twelve values ascending and carries each month's label
 * along with its value. The function has three overloads: one that also reports its passes,
 * comparisons and exchanges, a plain one, and one that also fills each calendar month's place.
 * Fixed rows check labels and counts against expected values. Further rows, and 5000 random years
 * per case, check that all three overloads give the same order bit for bit, including ties, signed
 * zeros, infinities and NaNs. sameAsExchangeSort runs the three on copies of one year and spells
 * out every order when they differ.
 */
#include "ranking.h"
#include "yearsupport.h"

#include <QTest>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

using namespace gini;

// Lets RankCounts be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(gini::RankCounts)

namespace {

// Labels as one text, so a failure shows the whole order.
QString joined(const MonthLabels& labels)
{
    QStringList list;
    // A string_view need not end in a null, so its size is passed explicitly.
    for (const std::string_view label : labels)
        list << QString::fromLatin1(label.data(), qsizetype(label.size()));
    return list.join(' ');
}

// The values bit for bit, so that 0 and -0 or two NaNs are told apart.
QString bits(const MonthValues& values)
{
    QStringList list;
    // Printing the raw bits tells 0 from -0 and keeps NaNs visible, where a double comparison
    // would call 0 == -0 and make every NaN unequal.
    for (const double value : values)
        list << QString::number(std::bit_cast<std::uint64_t>(value), 16);
    return list.join(' ');
}

// Ranks the year both ways and compares labels and values; false with both orders in `why`.
bool sameAsExchangeSort(const MonthValues& values, QString& why)
{
    // Each overload sorts in place, so each gets its own copy of the values and of the calendar
    // labels.
    MonthValues sorted = values;
    MonthLabels sortedLabels = CalendarMonthLabels;
    RankCounts counts;
    RankMonths(sorted, sortedLabels, counts);
    MonthValues ranked = values;
    MonthLabels rankedLabels = CalendarMonthLabels;
    RankMonths(ranked, rankedLabels);
    // The ranking that also gives the places: the same order, and each month found at its place.
    MonthValues placed = values;
    MonthLabels placedLabels = CalendarMonthLabels;
    MonthPlaces place;
    RankMonths(placed, placedLabels, place);
    QStringList misplaced;
    for (int i = 0; i < MonthsPerYear; ++i) {
        // place[i] is where calendar month i ended up; it is range-checked before it indexes
        // placedLabels. For example, if JAN ranks second, place[0] is 1 and placedLabels[1] must
        // be JAN.
        if (place[i] >= MonthsPerYear || placedLabels[place[i]] != CalendarMonthLabels[i])
            misplaced << QString("month %1 at place %2").arg(i + 1).arg(place[i]);
    }
    if (joined(rankedLabels) == joined(sortedLabels) && bits(ranked) == bits(sorted)
        && joined(placedLabels) == joined(sortedLabels) && bits(placed) == bits(sorted) && misplaced.isEmpty())
        return true;
    why = "exchange sort: " + joined(sortedLabels) + " / " + bits(sorted) + "\nranking: " + joined(rankedLabels) + " / "
        + bits(ranked) + "\nwith places: " + joined(placedLabels) + " / " + bits(placed) + " " + misplaced.join(", ");
    return false;
}

} // namespace

class TestRanking : public QObject {
    Q_OBJECT

private slots:
    void ranksAscendingWithLabels_data();
    void ranksAscendingWithLabels();
    void workedExamplePairsEveryLabelWithItsValue();
    void sameOrderAsTheExchangeSort_data();
    void sameOrderAsTheExchangeSort();
    void sameOrderAsTheExchangeSortOnRandomYears_data();
    void sameOrderAsTheExchangeSortOnRandomYears();
};

void TestRanking::ranksAscendingWithLabels_data()
{
    QTest::addColumn<MonthValues>("values");
    QTest::addColumn<QString>("labels");
    QTest::addColumn<RankCounts>("counts");

    // The counts read as passes, comparisons and exchanges. An ascending year takes 1 pass of 11
    // comparisons. Each later pass compares one fewer, and the sort stops after a pass with no
    // exchange.
    QTest::addRow("already ascending") << MonthValues { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }
                                       << "JAN FEB MAR APR MAY JUNE JULY AUG SEPT OCT NOV DEC"
                                       << RankCounts { 1, 11, 0 };
    QTest::addRow("twelve equal values keep calendar order")
        << MonthValues { 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 } << "JAN FEB MAR APR MAY JUNE JULY AUG SEPT OCT NOV DEC"
        << RankCounts { 1, 11, 0 };
    // A descending year needs 11 passes of 11 + 10 + ... + 1 = 66 comparisons, and every
    // comparison exchanges. With "largest first", pass 1 moves 12 to the end in 11 exchanges, and
    // pass 2 makes 10 comparisons with no exchange, giving 21 comparisons in all.
    QTest::addRow("strictly descending") << MonthValues { 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1 }
                                         << "DEC NOV OCT SEPT AUG JULY JUNE MAY APR MAR FEB JAN"
                                         << RankCounts { 11, 66, 66 };
    QTest::addRow("smallest last") << MonthValues { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1 }
                                   << "DEC JAN FEB MAR APR MAY JUNE JULY AUG SEPT OCT NOV" << RankCounts { 11, 66, 11 };
    QTest::addRow("largest first") << MonthValues { 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }
                                   << "FEB MAR APR MAY JUNE JULY AUG SEPT OCT NOV DEC JAN" << RankCounts { 2, 21, 11 };
    // Pass 1 moves the first 3 past 0 and -5 (2 exchanges), then meets equal 3s and stops
    // exchanging. Pass 2 swaps 0 and -5, and pass 3 finds nothing to swap: 11 + 10 + 9 = 30
    // comparisons. Equal values are never exchanged, so the 3s keep calendar order.
    QTest::addRow("negative and zero by numeric value")
        << MonthValues { 3, 0, -5, 3, 3, 3, 3, 3, 3, 3, 3, 3 } << "MAR FEB JAN APR MAY JUNE JULY AUG SEPT OCT NOV DEC"
        << RankCounts { 3, 30, 3 };
    QTest::addRow("worked example") << test::WorkedExample << "FEB JAN MAR NOV DEC APR OCT MAY SEPT JUNE AUG JULY"
                                    << RankCounts { 8, 60, 24 };
}

void TestRanking::ranksAscendingWithLabels()
{
    QFETCH(MonthValues, values);
    QFETCH(QString, labels);
    QFETCH(RankCounts, counts);

    MonthLabels MonthLabel = CalendarMonthLabels;
    MonthValues MonthValue = values;
    RankCounts actual;
    RankMonths(MonthValue, MonthLabel, actual);
    QCOMPARE(joined(MonthLabel), labels);
    // The label order alone would not show values left unsorted.
    QVERIFY(std::is_sorted(MonthValue.begin(), MonthValue.end()));
    QCOMPARE(actual.passes, counts.passes);
    QCOMPARE(actual.comparisons, counts.comparisons);
    QCOMPARE(actual.exchanges, counts.exchanges);

    // The production overload gives exactly the same order.
    MonthLabels plainLabels = CalendarMonthLabels;
    MonthValues plainValues = values;
    RankMonths(plainValues, plainLabels);
    QCOMPARE(plainValues, MonthValue);
    QCOMPARE(plainLabels, MonthLabel);
}

void TestRanking::workedExamplePairsEveryLabelWithItsValue()
{
    const MonthValues calendar = test::WorkedExample;
    MonthValues MonthValue = calendar;
    MonthLabels MonthLabel = CalendarMonthLabels;
    RankMonths(MonthValue, MonthLabel);
    for (int k = 0; k < MonthsPerYear; ++k) {
        // The labels are distinct, so find locates each ranked label's calendar index, and its
        // value must have travelled with it.
        const auto month = std::find(CalendarMonthLabels.begin(), CalendarMonthLabels.end(), MonthLabel[k]);
        QCOMPARE(MonthValue[k], calendar[std::size_t(month - CalendarMonthLabels.begin())]);
    }
}

// The ranking counts places instead of exchanging neighbours; on every year it must give the
// exchange sort's order, ties, signed zeros and NaNs included.
void TestRanking::sameOrderAsTheExchangeSort_data()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The smallest positive subnormal; together with -tiny it puts two nonzero values of opposite
    // sign right beside 0.
    constexpr double tiny = std::numeric_limits<double>::denorm_min();
    QTest::addColumn<MonthValues>("values");
    QTest::addRow("ties in both directions") << MonthValues { 5, 1, 5, 3, 1, 5, 3, 3, 1, 5, 1, 3 };
    QTest::addRow("zeros of both signs") << MonthValues { 0, -0.0, 2, -0.0, 0, -1, 0, -0.0, 1, 0, -0.0, 0 };
    QTest::addRow("infinities and the largest values")
        << MonthValues { inf, 1, -inf, 1e308, -1e308, inf, 0, -inf, 2, 1e308, tiny, -tiny };
    QTest::addRow("a NaN first") << MonthValues { nan, 4, 3, 2, 1, 0, 5, 6, 7, 1, 2, 3 };
    QTest::addRow("a NaN last") << MonthValues { 4, 3, 2, 1, 0, 5, 6, 7, 1, 2, 3, nan };
    QTest::addRow("a NaN among ties") << MonthValues { 2, 2, 1, nan, 2, 1, 2, 1, 2, 1, 2, 1 };
    QTest::addRow("two NaNs") << MonthValues { 3, nan, 1, 4, 1, 5, nan, 2, 6, 5, 3, 5 };
    QTest::addRow("twelve NaNs") << MonthValues { nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan };
}

void TestRanking::sameOrderAsTheExchangeSort()
{
    QFETCH(MonthValues, values);
    QString why;
    QVERIFY2(sameAsExchangeSort(values, why), qPrintable(why));
}

void TestRanking::sameOrderAsTheExchangeSortOnRandomYears_data()
{
    QTest::addColumn<int>("distinct");
    QTest::addColumn<bool>("signs");
    // Values with two decimals up to 160,000, as in the benchmark files: ties are rare.
    QTest::addRow("two-decimal values") << 16000000 << false;
    QTest::addRow("three distinct values: many ties") << 3 << false;
    QTest::addRow("small integers of both signs") << 5 << true;
}

void TestRanking::sameOrderAsTheExchangeSortOnRandomYears()
{
    QFETCH(int, distinct);
    QFETCH(bool, signs);
    std::mt19937_64 random(20240601);
    std::uniform_int_distribution<int> pick(0, distinct - 1);
    std::uniform_int_distribution<int> sign(0, 1);
    // Each data row ranks 5000 years drawn from one fixed seed, so a failing year can be
    // reproduced by its number.
    for (int n = 0; n < 5000; ++n) {
        MonthValues values;
        for (double& value : values) {
            // With distinct = 3, the only values are 0, 0.01 and 0.02, so most years have ties.
            value = pick(random) / 100.0;
            // Negating a picked 0 gives -0.0, so zeros of both signs occur.
            if (signs && sign(random))
                value = -value;
        }
        QString why;
        QVERIFY2(sameAsExchangeSort(values, why), qPrintable(QString("year %1: %2").arg(n).arg(why)));
    }
}

// No application object is created; the tests need no event loop.
QTEST_APPLESS_MAIN(TestRanking)
#include "tst_ranking.moc"

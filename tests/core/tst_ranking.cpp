#include "ranking.h"
#include "yearsupport.h"

#include <QTest>

using namespace gini;

Q_DECLARE_METATYPE(gini::RankCounts)

namespace {

// Labels as one text, so a failure shows the whole order.
QString joined(const MonthLabels& labels)
{
    QStringList list;
    for (const std::string_view label : labels)
        list << QString::fromLatin1(label.data(), qsizetype(label.size()));
    return list.join(' ');
}

} // namespace

class TestRanking : public QObject {
    Q_OBJECT

private slots:
    void ranksAscendingWithLabels_data();
    void ranksAscendingWithLabels();
    void workedExamplePairsEveryLabelWithItsValue();
};

void TestRanking::ranksAscendingWithLabels_data()
{
    QTest::addColumn<MonthValues>("values");
    QTest::addColumn<QString>("labels");
    QTest::addColumn<RankCounts>("counts");

    QTest::addRow("already ascending") << MonthValues { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }
                                       << "JAN FEB MAR APR MAY JUNE JULY AUG SEPT OCT NOV DEC"
                                       << RankCounts { 1, 11, 0 };
    QTest::addRow("twelve equal values keep calendar order")
        << MonthValues { 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 } << "JAN FEB MAR APR MAY JUNE JULY AUG SEPT OCT NOV DEC"
        << RankCounts { 1, 11, 0 };
    QTest::addRow("strictly descending") << MonthValues { 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1 }
                                         << "DEC NOV OCT SEPT AUG JULY JUNE MAY APR MAR FEB JAN"
                                         << RankCounts { 11, 66, 66 };
    QTest::addRow("smallest last") << MonthValues { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1 }
                                   << "DEC JAN FEB MAR APR MAY JUNE JULY AUG SEPT OCT NOV" << RankCounts { 11, 66, 11 };
    QTest::addRow("largest first") << MonthValues { 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }
                                   << "FEB MAR APR MAY JUNE JULY AUG SEPT OCT NOV DEC JAN" << RankCounts { 2, 21, 11 };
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
    QVERIFY(std::is_sorted(MonthValue.begin(), MonthValue.end()));
    QCOMPARE(actual.passes, counts.passes);
    QCOMPARE(actual.comparisons, counts.comparisons);
    QCOMPARE(actual.exchanges, counts.exchanges);

    // The production overload does exactly the same work.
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
        const auto month = std::find(CalendarMonthLabels.begin(), CalendarMonthLabels.end(), MonthLabel[k]);
        QCOMPARE(MonthValue[k], calendar[std::size_t(month - CalendarMonthLabels.begin())]);
    }
}

QTEST_APPLESS_MAIN(TestRanking)
#include "tst_ranking.moc"

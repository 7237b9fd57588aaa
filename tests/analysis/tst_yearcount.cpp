/*
 * Checks that YearCountFromAnswer reads the leading number of a text answer: each data row pairs
 * an answer with the count expected, and answers runs once per row. Rows cover blanks in front,
 * words after, signs, a lone period, a second period, and answers with no number, which give zero.
 */
#include "yearcount.h"

#include <QTest>

using namespace gini;

class TestYearCount : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
};

void TestYearCount::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<double>("count");
    QTest::addRow("whole number") << "2" << 2.0;
    QTest::addRow("fraction") << "2.5" << 2.5;
    QTest::addRow("blanks in front") << "  \t12" << 12.0;
    QTest::addRow("words after the number") << "3 apples" << 3.0;
    QTest::addRow("zero") << "0" << 0.0;
    QTest::addRow("negative") << "-1" << -1.0;
    QTest::addRow("plus sign") << "+4" << 4.0;
    QTest::addRow("leading period") << ".5" << 0.5;
    QTest::addRow("empty") << "" << 0.0;
    QTest::addRow("blanks only") << "   " << 0.0;
    QTest::addRow("letters") << "three" << 0.0;
    QTest::addRow("sign alone") << "-" << 0.0;
    QTest::addRow("second period ends the number") << "1.2.3" << 1.2;
    // Four hundred nines overflow a double; the count expected is the largest finite double, not
    // infinity.
    QTest::addRow("far too many digits") << QString(400, '9') << std::numeric_limits<double>::max();
}

void TestYearCount::answers()
{
    QFETCH(QString, answer);
    QFETCH(double, count);
    QCOMPARE(YearCountFromAnswer(answer.toStdString()), count);
}

QTEST_APPLESS_MAIN(TestYearCount)
#include "tst_yearcount.moc"

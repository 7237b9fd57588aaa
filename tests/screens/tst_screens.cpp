/*
 * Checks the text the screen printers put on a TextPage: the percent and Gini number formats, the
 * three screens of the worked example year, year headings built from numbers and from labels, the
 * clearing of the page before each screen, and the messages for a year whose shares are not
 * defined. Each test fills a page with one Print call and compares its lines, so a failure shows
 * the differing screen line. The worked example runs RankMonths, AccumulateShares and ComputeGini
 * in that order, because each one fills the arrays the next one reads.
 */
#include "lorenz.h"
#include "ranking.h"
#include "screens.h"
#include "yearsupport.h"

#include <QTest>

#include <limits>

using namespace gini;

using test::lines;

class TestScreens : public QObject {
    Q_OBJECT

private slots:
    void wideShareKeepsABlankBeforeIt_data();
    void wideShareKeepsABlankBeforeIt();
    void percentPattern_data();
    void percentPattern();
    void giniPattern_data();
    void giniPattern();
    void workedExampleScreens();
    void yearNumberHeading_data();
    void yearNumberHeading();
    void yearLabelHeading_data();
    void yearLabelHeading();
    void everyScreenStartsOnAClearPage();
    void yearWithoutShares_data();
    void yearWithoutShares();
};

// Each row pairs a value with the seven-character field it must fill after FormatPercent and
// RightJustify to 7. For example, 5.25 formats as "5.25" and gains three leading blanks. The rows
// cover rounding to two places, a negative that rounds to zero, and texts longer than the field.
void TestScreens::percentPattern_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("field");
    QTest::addRow("two decimals") << 5.25 << "   5.25";
    QTest::addRow("trailing zero shown") << 12.5 << "  12.50";
    QTest::addRow("whole hundred") << 100.0 << " 100.00";
    QTest::addRow("a third rounds down") << 100.0 / 3 << "  33.33";
    QTest::addRow("two thirds round up") << 200.0 / 3 << "  66.67";
    QTest::addRow("leading zero kept") << 0.456 << "   0.46";
    // The rounding at the second decimal carries into the whole part: 56.99999999999999 must show
    // as 57.00.
    QTest::addRow("just under a whole") << 56.99999999999999 << "  57.00";
    QTest::addRow("negative") << -100.0 / 6 << " -16.67";
    // -0.004 rounds to 0.00, and the field must then carry no minus sign.
    QTest::addRow("rounds to zero without a sign") << -0.004 << "   0.00";
    // The double nearest 0.125 is exactly halfway; 1.005 lies just below its half.
    QTest::addRow("exact half to even") << 0.125 << "   0.12";
    QTest::addRow("rounded from the double, not its shortest text") << 1.005 << "   1.00";
    // Cut to its field these read 2345.68 and 1234.50: another number. Only years with a negative
    // month reach such shares; the field widens for them.
    QTest::addRow("too wide keeps its first digit") << 12345.678 << "12345.68";
    QTest::addRow("too wide keeps its minus sign") << -1234.5 << "-1234.50";
}

// A text shorter than seven characters is padded on the left. The last two rows show that a longer
// text is kept whole and widens the field.
void TestScreens::percentPattern()
{
    QFETCH(double, value);
    QFETCH(QString, field);
    QCOMPARE(QString::fromStdString(RightJustify(FormatPercent(value), 7)), field);
}

// FormatGini gives three decimals with no padding. The worked example's 0.27166669… rounds to
// 0.272. Values below zero or above one are printed as they round, but a negative that rounds to
// zero loses its sign.
void TestScreens::giniPattern_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addRow("worked example") << 0.27166669580000025 << "0.272";
    QTest::addRow("three decimals") << 0.123 << "0.123";
    QTest::addRow("trailing zero shown") << 0.25 << "0.250";
    QTest::addRow("equal months") << 4e-8 << "0.000";
    QTest::addRow("one month") << 0.91666667 << "0.917";
    QTest::addRow("negative") << -0.05 << "-0.050";
    QTest::addRow("negative rounding to zero") << -0.0004 << "0.000";
    QTest::addRow("above one") << 1.1388888833 << "1.139";
}

void TestScreens::giniPattern()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatGini(value)), text);
}

// RankMonths reorders MonthLabel together with MonthValue. AccumulateShares fills CumValue and
// CumPercent from the ranked values and returns whether the shares are defined. ComputeGini then
// reads CumPercent, so the screens are checked in the same order the arrays are filled.
void TestScreens::workedExampleScreens()
{
    MonthValues MonthValue = test::WorkedExample;
    MonthLabels MonthLabel = CalendarMonthLabels;
    CumValues CumValue;
    CumPercents CumPercent;
    LorenzPoints LorenzPoint;
    RankMonths(MonthValue, MonthLabel);
    const Shares shares = AccumulateShares(MonthValue, CumValue, CumPercent);
    TextPage page;

    // The labels come out in the order of their ranked values, from FEB with 30 to JULY with 160.
    // MAR and NOV, both 50, keep calendar order.
    PrintSeasonalPattern(page, MonthLabel);
    QCOMPARE(lines(page),
        (QStringList {
            "  SEASONAL PATTERN IN ASCENDING ORDER",
            "",
            "   FEB",
            "   JAN",
            "   MAR",
            "   NOV",
            "   DEC",
            "   APR",
            "   OCT",
            "   MAY",
            "   SEPT",
            "   JUNE",
            "   AUG",
            "   JULY",
        }));

    // Each row holds a rank and the running percent of the total. Rank 1 is 30 of 1000, which
    // gives 3.00; rank 2 adds 40 and reaches 7.00. The heading follows one blank line.
    PrintCumulativeValues(page, 1, CumPercent, shares);
    QCOMPARE(lines(page),
        (QStringList {
            "",
            "  CUMULATIVE VALUES FOR YEAR #  1 ",
            "    1   3.00",
            "    2   7.00",
            "    3  12.00",
            "    4  17.00",
            "    5  23.00",
            "    6  30.00",
            "    7  38.00",
            "    8  47.00",
            "    9  57.00",
            "   10  69.00",
            "   11  84.00",
            "   12 100.00",
        }));

    // The Gini screen is three blank lines and then one line. Its 21-character label is followed
    // by the value at column 29, the next print zone.
    PrintGiniCoefficient(page, ComputeGini(CumPercent, LorenzPoint), shares);
    QCOMPARE(lines(page), (QStringList { "", "", "", "  GINI COEFFICIENT =        0.272" }));
}

// The year number goes into the heading through TextPage::NumberItem, which leaves a blank before
// and after it, so every heading ends in a blank. Wider numbers are not padded or cut.
void TestScreens::yearNumberHeading_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("heading");
    QTest::addRow("one digit") << 1 << "  CUMULATIVE VALUES FOR YEAR #  1 ";
    QTest::addRow("two digits") << 12 << "  CUMULATIVE VALUES FOR YEAR #  12 ";
    QTest::addRow("five digits") << 30000 << "  CUMULATIVE VALUES FOR YEAR #  30000 ";
}

void TestScreens::yearNumberHeading()
{
    QFETCH(int, year);
    QFETCH(QString, heading);
    TextPage page;
    CumPercents CumPercent {};
    // The percents are all zero because only the heading is checked. The heading is at index 1,
    // after the leading blank line.
    PrintCumulativeValues(page, year, CumPercent, Shares::Defined);
    QCOMPARE(QString::fromStdString(page.Lines().at(1)), heading);
}

void TestScreens::yearLabelHeading_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("heading");
    // A label stands where the running number would, so a calendar year reads like one.
    QTest::addRow("calendar year") << "1949"
                                   << "  CUMULATIVE VALUES FOR YEAR #  1949 ";
    QTest::addRow("season") << "1949/50"
                            << "  CUMULATIVE VALUES FOR YEAR #  1949/50 ";
    // This row builds its expected heading from NumberItem(7), so the label "7" must print exactly
    // as the year number 7 does.
    QTest::addRow("same as the number") << "7"
                                        << QString::fromStdString(
                                               "  CUMULATIVE VALUES FOR YEAR # " + TextPage::NumberItem(7));
}

void TestScreens::yearLabelHeading()
{
    QFETCH(QString, label);
    QFETCH(QString, heading);
    TextPage page;
    CumPercents CumPercent {};
    // A label keeps the layout of a number: a blank line, the heading and twelve rows, 14 lines in
    // all.
    PrintCumulativeValues(page, label.toStdString(), CumPercent, Shares::Defined);
    QCOMPARE(QString::fromStdString(page.Lines().at(1)), heading);
    QCOMPARE(page.Lines().size(), std::size_t(14));
}

// Forty lines of earlier output are already on the page. Each Print function must drop them, so
// the Gini screen shows only its own four lines. The seasonal pattern shows its heading, a blank
// and twelve months.
void TestScreens::everyScreenStartsOnAClearPage()
{
    TextPage page;
    for (int i = 0; i < 40; ++i)
        page.PrintLine("FORMER SCREEN FORMER SCREEN FORMER SCREEN");
    PrintGiniCoefficient(page, 0.5, Shares::Defined);
    QCOMPARE(lines(page), (QStringList { "", "", "", "  GINI COEFFICIENT =        0.500" }));
    PrintSeasonalPattern(page, CalendarMonthLabels);
    QCOMPARE(page.Lines().size(), std::size_t(14));
    QCOMPARE(page.Lines().front(), "  SEASONAL PATTERN IN ASCENDING ORDER");
}

// When a year's total is zero or out of range, the cumulative screen prints its heading and one
// reason in place of the twelve rows. The Gini screen prints NOT DEFINED and the same reason.
void TestScreens::yearWithoutShares_data()
{
    QTest::addColumn<Shares>("shares");
    QTest::addColumn<QStringList>("cumulative");
    QTest::addColumn<QStringList>("gini");
    QTest::addRow("zero total") << Shares::ZeroTotal
                                << QStringList { "", "  CUMULATIVE VALUES FOR YEAR #  3 ",
                                       "   NO SHARES: THE VALUES ADD UP TO 0" }
                                << QStringList { "", "", "", "  GINI COEFFICIENT =        NOT DEFINED",
                                       "   NO SHARES: THE VALUES ADD UP TO 0" };
    QTest::addRow("total out of range") << Shares::OutOfRange
                                        << QStringList { "", "  CUMULATIVE VALUES FOR YEAR #  3 ",
                                               "   NO SHARES: THE TOTAL IS OUT OF RANGE" }
                                        << QStringList { "", "", "", "  GINI COEFFICIENT =        NOT DEFINED",
                                               "   NO SHARES: THE TOTAL IS OUT OF RANGE" };
}

void TestScreens::yearWithoutShares()
{
    QFETCH(Shares, shares);
    QFETCH(QStringList, cumulative);
    QFETCH(QStringList, gini);
    TextPage page;
    CumPercents CumPercent {};
    PrintCumulativeValues(page, 3, CumPercent, shares);
    QCOMPARE(lines(page), cumulative);
    // The Gini passed here is NaN. With shares that are not Defined, the expected screen shows NOT
    // DEFINED in place of any number.
    PrintGiniCoefficient(page, std::numeric_limits<double>::quiet_NaN(), shares);
    QCOMPARE(lines(page), gini);
    // The chart panel covers the text area from about column 50 on a 1024-pixel screen.
    for (const QString& line : cumulative + gini)
        QVERIFY2(line.size() <= 40, qPrintable(line));
}

// The rank takes five characters and the share a seven-character field. When the share's text
// fills the field or more, a blank still separates it from the rank, so 1000.00 gives a
// 13-character row where 5.25 gives a 12-character one.
void TestScreens::wideShareKeepsABlankBeforeIt_data()
{
    QTest::addColumn<double>("share");
    QTest::addColumn<QString>("row");
    QTest::addRow("a share as the window shows it") << 5.25 << "    1   5.25";
    QTest::addRow("the widest that fits") << 100.0 << "    1 100.00";
    // Wider than the field only in a year with a negative month: cut, -2010.88 read 2010.88 and
    // ran into the rank ("12010.88"); it keeps its sign and a blank.
    QTest::addRow("a negative share wider than the field") << -2010.88 << "    1 -2010.88";
    QTest::addRow("a seven-character share") << 1000.0 << "    1 1000.00";
}

void TestScreens::wideShareKeepsABlankBeforeIt()
{
    QFETCH(double, share);
    QFETCH(QString, row);
    TextPage page;
    CumPercents CumPercent {};
    // Only the first cumulative percent is set. Row index 2 is rank 1, after the blank line and
    // the heading.
    CumPercent[0] = share;
    PrintCumulativeValues(page, 1, CumPercent, Shares::Defined);
    QCOMPARE(QString::fromStdString(page.Lines().at(2)), row);
}

// QTEST_APPLESS_MAIN runs the tests without an application object, since only text is produced.
QTEST_APPLESS_MAIN(TestScreens)
#include "tst_screens.moc"

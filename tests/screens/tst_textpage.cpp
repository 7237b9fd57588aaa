/*
 * Checks TextPage's own printing. Print adds to the current line, PrintLine adds and ends it, and
 * EndLine ends it, leaving an empty line when nothing was printed. Clear empties the page,
 * PrintZone pads to the next 14-character zone, and NumberItem formats a whole number with room
 * for a sign and a trailing blank.
 */
#include "testsupport.h"
#include "textpage.h"

#include <QTest>

using namespace gini;

using test::lines;

class TestTextPage : public QObject {
    Q_OBJECT

private slots:
    void printOperations();
    void printZones_data();
    void printZones();
    void numberItems_data();
    void numberItems();
};

// After Clear the page must hold no lines. The EndLine right after PrintLine makes an empty line,
// while two Prints followed by one EndLine join into "ab".
void TestTextPage::printOperations()
{
    TextPage page;
    page.PrintLine("left over");
    page.Clear();
    QVERIFY(page.Lines().empty());
    page.Print("   ");
    page.PrintLine("JAN");
    page.EndLine();
    page.Print("a");
    page.Print("b");
    page.EndLine();
    QCOMPARE(lines(page), (QStringList { "   JAN", "", "ab" }));
}

// Zones are 14 characters wide, and an item is padded to the next multiple of 14. So "ab" puts X
// at column 15, and a 21-character item puts it at column 29. An item of exactly 14 needs no
// padding, and an empty item still takes a whole zone.
void TestTextPage::printZones_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("line");
    QTest::addRow("21 characters go on at column 29") << "  GINI COEFFICIENT = "
                                                      << "  GINI COEFFICIENT =        X";
    QTest::addRow("a short item goes on at column 15") << "ab"
                                                       << "ab            X";
    QTest::addRow("a full zone goes on at the next one") << "12345678901234"
                                                         << "12345678901234X";
    QTest::addRow("an empty item skips a zone") << ""
                                                << "              X";
}

void TestTextPage::printZones()
{
    QFETCH(QString, item);
    QFETCH(QString, line);
    TextPage page;
    page.PrintZone(item.toStdString());
    page.PrintLine("X");
    QCOMPARE(lines(page), QStringList { line });
}

// A non-negative number gets a blank where a minus sign would stand, and every item ends in a
// blank: 3 gives " 3 " and -7 gives "-7 ".
void TestTextPage::numberItems_data()
{
    QTest::addColumn<qlonglong>("number");
    QTest::addColumn<QString>("item");
    QTest::addRow("one digit") << 3LL << " 3 ";
    QTest::addRow("two digits") << 12LL << " 12 ";
    QTest::addRow("zero") << 0LL << " 0 ";
    QTest::addRow("negative") << -7LL << "-7 ";
}

void TestTextPage::numberItems()
{
    QFETCH(qlonglong, number);
    QFETCH(QString, item);
    QCOMPARE(QString::fromStdString(TextPage::NumberItem(number)), item);
}

// QTEST_APPLESS_MAIN runs these tests without an application object, since the page holds only
// text.
QTEST_APPLESS_MAIN(TestTextPage)
#include "tst_textpage.moc"

// What a screen reader finds in the main window: the page's text and the chart's caption and
// values, read through Qt's accessibility interfaces as assistive technology reads them.

#include "accessibility.h"
#include "chartpanel.h"
#include "form1.h"
#include "textarea.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <limits>

using namespace gini;

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void textAreaExposesThePage_data();
    void textAreaExposesThePage();
    void characterRectsFollowThePageGrid();
    void chartExposesCaptionAndValues_data();
    void chartExposesCaptionAndValues();
};

// Each test's windows are stack objects. Waiting here until no top-level widget remains keeps a
// window that is still closing out of the next test's accessibility tree.
void TestAccessibility::cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

void TestAccessibility::textAreaExposesThePage_data()
{
    QTest::addColumn<QStringList>("lines");
    // An empty page must expose an empty value and a character count of 0.
    QTest::addRow("empty page") << QStringList();
    QTest::addRow("a screen") << QStringList { "  SEASONAL PATTERN IN ASCENDING ORDER", "", "   FEB", "   JAN" };
    QTest::addRow("one line") << QStringList { "  GINI COEFFICIENT =        0.272" };
}

void TestAccessibility::textAreaExposesThePage()
{
    QFETCH(QStringList, lines);
    Form1 form;
    for (const QString& line : lines)
        form.Text()->Print([&](TextPage& page) { page.PrintLine(line.toStdString()); });

    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(form.Text());
    QVERIFY(text);
    QCOMPARE(text->role(), QAccessible::StaticText);
    QCOMPARE(text->text(QAccessible::Name), QString("Report"));
    // The value is the page's lines joined with newlines and no trailing newline, so "a screen"
    // reads as four lines, one of them empty.
    QCOMPARE(text->text(QAccessible::Value), lines.join('\n'));
    QVERIFY(text->state().readOnly);
    QAccessibleTextInterface* reader = text->textInterface();
    QVERIFY(reader);
    const QString whole = lines.join('\n');
    QCOMPARE(reader->characterCount(), int(whole.size()));
    QCOMPARE(reader->text(0, reader->characterCount()), whole);
    // Only the multi-line row contains "FEB". Asking for the line around its first character must
    // return that line, whose leading spaces are trimmed before the comparison.
    if (lines.size() > 2) {
        int start = -1;
        int end = -1;
        const int offset = int(whole.indexOf("FEB"));
        QCOMPARE(reader->textAtOffset(offset, QAccessible::LineBoundary, &start, &end).trimmed(), QString("FEB"));
    }
    // The window's tree leads to it, as a screen reader walks it.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
    QVERIFY(window);
    // The text area may sit directly under the window or inside an intermediate container. Either
    // its own interface or its parent's must therefore be a child of the window.
    QVERIFY(window->indexOfChild(text) >= 0 || window->indexOfChild(text->parent()) >= 0);
}

void TestAccessibility::characterRectsFollowThePageGrid()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Text()->Print([](TextPage& page) {
        page.PrintLine("AB");
        page.PrintLine("CDE");
    });
    QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(form.Text())->textInterface();
    const int column = form.Text()->ColumnWidth();
    const int line = form.Text()->LineHeight();
    // "E" is offset 5: line 2, column 3.
    const QRect e = reader->characterRect(5);
    // Offsets count the newline: A 0, B 1, newline 2, C 3, D 4, E 5. The expected rectangle is one
    // grid cell at column index 2 and line index 1, mapped to global coordinates.
    QCOMPARE(e, QRect(form.Text()->mapToGlobal(QPoint(2 * column, line)), QSize(column, line)));
    QCOMPARE(reader->offsetAtPoint(e.center()), 5);
    // A point at column 10 of the first line lies past the end of "AB". It maps to no character
    // and gives -1.
    QCOMPARE(reader->offsetAtPoint(form.Text()->mapToGlobal(QPoint(10 * column, 0))), -1);
    form.close();
}

void TestAccessibility::chartExposesCaptionAndValues_data()
{
    QTest::addColumn<QList<double>>("points");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("values");
    // NaN marks a month without a value, which the listing reads as "no value" instead of a
    // number.
    const double none = std::numeric_limits<double>::quiet_NaN();
    QTest::addRow("monthly values") << QList<double> { 112, 118, 132, 129, 121, 135, 148, 148, 136, 119, 104, 118 }
                                    << "Months 1-12"
                                    << "1: 112, 2: 118, 3: 132, 4: 129, 5: 121, 6: 135, 7: 148, 8: 148, 9: 136, "
                                       "10: 119, 11: 104, 12: 118";
    QTest::addRow("cumulative shares, one without a value")
        << QList<double> { 3, 7, 12.5, 17, 23, 30, 38, 47, 57, 69, 84, none } << "Months sorted & accumulated"
        << "1: 3, 2: 7, 3: 12.5, 4: 17, 5: 23, 6: 30, 7: 38, 8: 47, 9: 57, 10: 69, 11: 84, 12: no value";
}

void TestAccessibility::chartExposesCaptionAndValues()
{
    QFETCH(QList<double>, points);
    QFETCH(QString, caption);
    QFETCH(QString, values);
    Form1 form;
    ChartPanel& chart = *form.Graph1();
    chart.setChartCaption(caption);
    for (const double point : points)
        chart.setPointValue(point);
    chart.setDrawAction(ChartPanel::Draw);
    NotifyChartChanged(chart);

    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(&chart);
    QVERIFY(panel);
    QCOMPARE(panel->role(), QAccessible::Chart);
    // The accessible name is the caption set on the panel; the two rows use different captions to
    // show this.
    QCOMPARE(panel->text(QAccessible::Name), caption);
    QCOMPARE(panel->text(QAccessible::Value), values);
    // Value and Description carry the same month-by-month listing, so a reader gets it whichever
    // one it asks for.
    QCOMPARE(panel->text(QAccessible::Description), values);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"

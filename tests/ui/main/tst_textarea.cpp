/*
 * Checks the text area that shows the printed screens: its font and colours, the lines it keeps
 * after Print and Clear, and where its glyphs land. Each test builds its own TextArea and fills it
 * through Print with a callback that writes to a TextPage. It then either reads Lines back or
 * renders the widget into an image. The pixel tests look for any pixel that differs from the Base
 * palette colour inside character cells sized by ColumnWidth and LineHeight.
 */
#include "screens.h"
#include "textarea.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace gini;

class TestTextArea : public QObject {
    Q_OBJECT

private slots:
    void boldFixedPitchFont();
    void systemColours();
    void printKeepsTheLinesOfTheScreens();
    void paintsEachCharacterInItsColumn_data();
    void paintsEachCharacterInItsColumn();
    void clearLeavesNothingPainted();

private:
    static QImage render(TextArea& area);
    static bool inkIn(const QImage& image, const QRect& cell, QColor background);
};

// Paints the widget, background included, into an image of its own size, so that every pixel can
// be compared with the Base colour.
QImage TestTextArea::render(TextArea& area)
{
    QImage image(area.size(), QImage::Format_RGB32);
    area.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

bool TestTextArea::inkIn(const QImage& image, const QRect& cell, QColor background)
{
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (image.pixelColor(x, y) != background)
                return true;
    return false;
}

void TestTextArea::boldFixedPitchFont()
{
    TextArea area;
    const QFontInfo info(area.font());
    QVERIFY2(info.fixedPitch(), qPrintable(info.family()));
    QVERIFY(info.bold());
    QCOMPARE(area.font().pointSizeF(), 9.6);
    // With a fixed-pitch font every character has the advance of 'W', so this pins the column grid
    // that the pixel test relies on.
    QCOMPARE(area.ColumnWidth(), area.fontMetrics().horizontalAdvance(QLatin1Char('W')));
    QCOMPARE(area.LineHeight(), area.fontMetrics().height());
}

void TestTextArea::systemColours()
{
    TextArea area;
    area.resize(200, 100);
    QCOMPARE(area.backgroundRole(), QPalette::Base);
    QCOMPARE(area.foregroundRole(), QPalette::Text);
    const QImage image = render(area);
    QCOMPARE(image.pixelColor(100, 50), area.palette().color(QPalette::Base));
}

void TestTextArea::printKeepsTheLinesOfTheScreens()
{
    TextArea area;
    // The coefficient goes on the fourth line after three empty ones and is rounded to three
    // decimals: 0.2716666958 shows as 0.272.
    area.Print([](TextPage& page) { PrintGiniCoefficient(page, 0.2716666958, Shares::Defined); });
    QCOMPARE(area.Lines(), (QStringList { "", "", "", "  GINI COEFFICIENT =        0.272" }));
    area.Clear();
    QVERIFY(area.Lines().isEmpty());
}

// The screens' layout rests on columns: row numbers and percentages right-justified, the Gini
// coefficient in the third print zone. Ink has to land in exactly those character cells.
void TestTextArea::paintsEachCharacterInItsColumn_data()
{
    QTest::addColumn<QString>("firstItem");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column"); // where "X" is expected, counted from 1
    QTest::addRow("third print zone after 21 characters") << "  GINI COEFFICIENT = " << 4 << 29;
    QTest::addRow("second print zone after 1 character") << "A" << 4 << 15;
    QTest::addRow("three blanks in front") << "   " << 1 << 4;
}

void TestTextArea::paintsEachCharacterInItsColumn()
{
    QFETCH(QString, firstItem);
    QFETCH(int, line);
    QFETCH(int, column);

    TextArea area;
    area.resize(800, 200);
    area.Print([&](TextPage& page) {
        for (int i = 1; i < line; ++i)
            page.EndLine();
        if (column == 4)
            page.Print(firstItem.toStdString());
        else
            page.PrintZone(firstItem.toStdString());
        page.PrintLine("X");
    });
    const QImage image = render(area);
    const QColor background = area.palette().color(QPalette::Base);
    const int width = area.ColumnWidth();
    const int height = area.LineHeight();
    const auto cell = [&](int c) { return QRect((c - 1) * width, (line - 1) * height, width, height); };

    // The cells between the first item and X must stay empty: columns 2 to 14 for "A", 22 to 28
    // for the 21-character item, and 1 to 3 for the three blanks, which paint nothing.
    QVERIFY(inkIn(image, cell(column), background));
    // Bold glyphs may reach a pixel into the next cell: look inside the cells only.
    for (int c = int(firstItem.trimmed().isEmpty() ? 1 : firstItem.size() + 1); c < column; ++c)
        QVERIFY2(!inkIn(image, cell(c).adjusted(1, 0, -1, 0), background), qPrintable(QString("column %1").arg(c)));
    QVERIFY(!inkIn(image, QRect(0, 0, area.width(), (line - 1) * height), background));
}

void TestTextArea::clearLeavesNothingPainted()
{
    TextArea area;
    area.resize(400, 200);
    area.Print([](TextPage& page) { PrintGiniCoefficient(page, 0.5, Shares::Defined); });
    area.Clear();
    const QImage image = render(area);
    // After Clear the render shows only background, so no glyph of the printed coefficient is left
    // in the widget's paint.
    QVERIFY(!inkIn(image, image.rect(), area.palette().color(QPalette::Base)));
}

QTEST_MAIN(TestTextArea)
#include "tst_textarea.moc"

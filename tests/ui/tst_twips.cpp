/*
 * Checks the Twips pixel conversions on the primary screen at 96 logical DPI, where one pixel
 * equals fifteen twips, and skips the test at any other DPI.
 */
#include "twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace gini;

class TestTwips : public QObject {
    Q_OBJECT

private slots:
    void fifteenTwipsAPixelAt96Dpi();
};

void TestTwips::fifteenTwipsAPixelAt96Dpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    if (screen->logicalDotsPerInchX() != 96 || screen->logicalDotsPerInchY() != 96)
        QSKIP("the screen is not at 96 DPI");
    const Twips twips;
    QCOMPARE(twips.perPixelX(), 15.0);
    // Each twip value divided by 15 gives the pixel value, e.g. 2010 / 15 = 134 and 375 / 15 = 25.
    QCOMPARE(twips.toPixels(2010, 1065, 375, 210), QRect(134, 71, 25, 14));
    QCOMPARE(twips.fromPixelsX(1024), 15360.0f);
    QCOMPARE(twips.screenSize(), QSizeF(screen->geometry().width() * 15.0, screen->geometry().height() * 15.0));
}

QTEST_MAIN(TestTwips)
#include "tst_twips.moc"

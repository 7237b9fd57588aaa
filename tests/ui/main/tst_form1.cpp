/*
 * Checks the main window Form1: its geometry in twips, its menu, what resizing leaves alone, the
 * signals its commands and close paths emit, and the native filter that lets an X11 close request
 * through while a modal window is open. Geometry is checked first as pure arithmetic in
 * MainWindowGeometry and ChartPanelGeometry, then against the pixel rectangles of a shown window
 * through Twips. Each windowed test closes its form, and cleanup waits until no top-level widget
 * is left.
 */
#include "chartpanel.h"
#include "closerequest.h"
#include "form1.h"
#include "textarea.h"
#include "twips.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <cstring>

using namespace gini;

namespace gini {
// Readable failures for QCOMPARE.
char* toString(const TwipsRect& rect)
{
    // QTest frees the returned string with delete[], so the text from TwipsRect's QDebug output is
    // copied with qstrdup.
    QString text;
    QDebug(&text) << rect;
    return qstrdup(qPrintable(text));
}
} // namespace gini

class TestForm1 : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void mainWindowGeometry_data();
    void mainWindowGeometry();
    void captionAndMenu();
    void startsCentredAndPlacesThePanel();
    void resizingMovesNeitherPanelNorText();
    void startRunsInsideTheMenuCommand();
    void quitAndCloseBoxEndTheWindow_data();
    void quitAndCloseBoxEndTheWindow();
    void closeRequestBlockedByAModalWindow_data();
    void closeRequestBlockedByAModalWindow();
};

void TestForm1::cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

void TestForm1::mainWindowGeometry_data()
{
    QTest::addColumn<float>("screenWidth");
    QTest::addColumn<float>("screenHeight");
    QTest::addColumn<TwipsRect>("main");
    QTest::addColumn<TwipsRect>("panel");

    // The window is 0.9 of the screen wide and 0.75 high, centred: 15360 × 0.9 = 13824 with left
    // (15360 − 13824) / 2 = 768, and 11520 × 0.75 = 8640 with top 1440. The panel is half the
    // window wide and 0.6 of it high, 6912 by 5184, placed from the window's right and bottom
    // edges: left 768 + 13824 − 1.2 × 6912 = 6297.6, top 1440 + 8640 − 1.8 × 5184 = 748.8.
    QTest::addRow("1024 x 768 at 15 twips a pixel")
        << 15360.0f << 11520.0f << TwipsRect { 768, 1440, 13824, 8640 } << TwipsRect { 6297.6f, 748.8f, 6912, 5184 };
    QTest::addRow("1280 x 1024 at 15 twips a pixel")
        << 19200.0f << 15360.0f << TwipsRect { 960, 1920, 17280, 11520 } << TwipsRect { 7872, 998.4f, 8640, 6912 };
    // 0.9 and 0.75 are doubles, the results singles: 1001 * 0.9 is 900.9 stored as a float.
    QTest::addRow("sizes that do not divide evenly")
        << 1001.0f << 999.0f << TwipsRect { (1001.0f - 900.9f) / 2, (999.0f - 749.25f) / 2, 900.9f, 749.25f }
        << TwipsRect { float(((1001.0f - 900.9f) / 2 + 900.9f) - 1.2 * 450.45f),
               float(((999.0f - 749.25f) / 2 + 749.25f) - 1.8 * 449.55f), 450.45f, 449.55f };
}

void TestForm1::mainWindowGeometry()
{
    QFETCH(float, screenWidth);
    QFETCH(float, screenHeight);
    QFETCH(TwipsRect, main);
    QFETCH(TwipsRect, panel);

    const TwipsRect window = MainWindowGeometry(screenWidth, screenHeight);
    QCOMPARE(window, main);
    QCOMPARE(ChartPanelGeometry(window), panel);
}

void TestForm1::captionAndMenu()
{
    Form1 form;
    QCOMPARE(form.windowTitle(), QString("Gini Coefficient"));
    const QList<QAction*> bar = form.menuBar()->actions();
    QCOMPARE(bar.size(), 1);
    QCOMPARE(bar.front()->text(), QString("&Program"));
    QMenu* prog = bar.front()->menu();
    QVERIFY(prog);
    QCOMPARE(prog->actions(), (QList<QAction*> { form.Gin(), form.Quit() }));
    QCOMPARE(form.Gin()->text(), QString("&Start"));
    QCOMPARE(form.Quit()->text(), QString("&Quit"));
    // Neither command has a keyboard shortcut, only the mnemonics in its text.
    QVERIFY(form.Gin()->shortcut().isEmpty());
    QVERIFY(form.Quit()->shortcut().isEmpty());
    QCOMPARE(form.centralWidget(), form.Text());
    // The chart panel is a child of the text area, not of the window.
    QCOMPARE(form.Graph1()->parentWidget(), form.Text());
}

void TestForm1::startsCentredAndPlacesThePanel()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const Twips twips(form.screen());
    const QSizeF screen = twips.screenSize();
    const TwipsRect main = MainWindowGeometry(float(screen.width()), float(screen.height()));
    QCOMPARE(form.LoadGeometry(), main);
    // The frame geometry, frame included, must equal the twips rectangle converted to pixels.
    QCOMPARE(form.frameGeometry(), twips.toPixels(main.Left, main.Top, main.Width, main.Height));
    // Within a pixel of the expected numbers once the window has its whole pixels.
    QVERIFY(qAbs(form.Width() - main.Width) <= twips.perPixelX());
    QVERIFY(qAbs(form.Top() - main.Top) <= twips.perPixelY());

    const TwipsRect panel = ChartPanelGeometry(main);
    QCOMPARE(form.ChartGeometry(), panel);
    QCOMPARE(form.Graph1()->geometry(), twips.toPixels(panel.Left, panel.Top, panel.Width, panel.Height));
    form.close();
}

void TestForm1::resizingMovesNeitherPanelNorText()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Text()->Print([](TextPage& page) { page.PrintLine("  GINI COEFFICIENT"); });
    const QRect panel = form.Graph1()->geometry();

    // Resizing, moving and maximizing must neither move the chart panel from its pixel rectangle
    // nor clear the printed lines.
    form.resize(form.width() / 2, form.height() / 2);
    form.move(form.pos() + QPoint(40, 30));
    QCoreApplication::processEvents();
    QCOMPARE(form.Graph1()->geometry(), panel);
    QCOMPARE(form.Text()->Lines(), QStringList { "  GINI COEFFICIENT" });

    form.showMaximized();
    QCoreApplication::processEvents();
    QCOMPARE(form.Graph1()->geometry(), panel);
    form.close();
}

void TestForm1::startRunsInsideTheMenuCommand()
{
    Form1 form;
    QSignalSpy started(&form, &Form1::StartRequested);
    form.Gin()->trigger();
    // Start is checked only through its signal, which must fire exactly once per trigger.
    QCOMPARE(started.size(), 1);
}

void TestForm1::quitAndCloseBoxEndTheWindow_data()
{
    QTest::addColumn<bool>("useMenu");
    QTest::addRow("Quit") << true;
    QTest::addRow("close box") << false;
}

void TestForm1::quitAndCloseBoxEndTheWindow()
{
    QFETCH(bool, useMenu);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy closing(&form, &Form1::Closing);
    if (useMenu)
        form.Quit()->trigger();
    else
        form.windowHandle()->close();
    // Both the Quit command and a close from the window system must hide the form and emit Closing
    // exactly once.
    QVERIFY(!form.isVisible());
    QCOMPARE(closing.size(), 1);
}

namespace {

// An X11 ClientMessage event as the X server sends it: 32 bytes, the atoms and the window in
// 32-bit words.
std::array<unsigned char, 32> ClientMessage(quint32 window, quint32 type, quint32 first)
{
    std::array<unsigned char, 32> event {};
    event[0] = 33; // ClientMessage
    event[1] = 32; // format
    const quint32 words[] = { window, type, first };
    // The window, the message type and the first data word go at byte offsets 4, 8 and 12, the
    // layout of the XCB client message event. The sequence number in bytes 2 and 3 stays zero.
    std::memcpy(event.data() + 4, words, sizeof words);
    return event;
}

// The filter is built with these two values as the atoms it watches for, and the test events carry
// the same values. The 303 in the table matches neither.
constexpr quint32 Protocols = 301;
constexpr quint32 DeleteWindow = 302;

} // namespace

void TestForm1::closeRequestBlockedByAModalWindow_data()
{
    QTest::addColumn<bool>("modalOpen");
    QTest::addColumn<bool>("forThisWindow");
    QTest::addColumn<quint32>("request");
    QTest::addColumn<bool>("closes");
    // The filter claims the event, returning true, only when a modal window is open, the message
    // is addressed to the form and its first word is the delete request. In every other row it
    // returns false, leaving the event to Qt.
    QTest::addRow("the close box during a run") << true << true << DeleteWindow << true;
    QTest::addRow("no modal window: Qt's own close") << false << true << DeleteWindow << false;
    QTest::addRow("another window's close box") << true << false << DeleteWindow << false;
    QTest::addRow("another protocol message") << true << true << quint32(303) << false;
}

void TestForm1::closeRequestBlockedByAModalWindow()
{
    if (!BlockedCloseFilter::Supported())
        QSKIP("built without X11 support");
    QFETCH(bool, modalOpen);
    QFETCH(bool, forThisWindow);
    QFETCH(quint32, request);
    QFETCH(bool, closes);

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy closing(&form, &Form1::Closing);
    QDialog modal(&form);
    if (modalOpen) {
        modal.open();
        QVERIFY(QTest::qWaitForWindowExposed(&modal));
        QCOMPARE(QApplication::activeModalWidget(), &modal);
    }

    BlockedCloseFilter filter(&form, Protocols, DeleteWindow);
    // In the other-window row the message is addressed to the dialog; winId creates the dialog's
    // native window if it has none yet.
    const quint32 window = quint32(forThisWindow ? form.internalWinId() : modal.winId());
    auto event = ClientMessage(window, Protocols, request);
    // The filter is called directly with the XCB event type name. A false result therefore means
    // nothing closes here, since no Qt handler runs after it.
    QCOMPARE(filter.nativeEventFilter("xcb_generic_event_t", event.data(), nullptr), closes);
    QCoreApplication::processEvents();
    // Claiming the event must close the form itself: Closing fires once and the form is hidden.
    QCOMPARE(closing.size(), closes ? 1 : 0);
    QCOMPARE(form.isVisible(), !closes);
    modal.close();
    form.close();
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"

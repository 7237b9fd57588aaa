/*
 * Tests the pause bar Form4 and the function PlacePauseBar that positions it. Form4 takes a
 * reference to an int ShowGraph and hides the Graph button (Command2) when that int is 0; in these
 * tests it shows Graph for 1 and 2. When the bar ends it writes 1 back for Graph, and 0 for
 * Continue, Esc or a window close. Every slot gets a fresh main window from init to use as the
 * bar's parent. cleanup deletes that window and waits until no top-level widget remains, so no
 * window outlives its test.
 */
#include "dialogfont.h"
#include "form4.h"
#include "twips.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

using namespace gini;

namespace gini {
// QTest uses this overload to print PauseBarPosition values when a QCOMPARE fails. It takes the
// returned string and frees it with delete[], hence qstrdup.
char* toString(const PauseBarPosition& position)
{
    return qstrdup(qPrintable(QString("Left %1, Top %2").arg(position.Left).arg(position.Top)));
}
} // namespace gini

class TestForm4 : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void placement_data();
    void placement();
    void barLayout();
    void graphOfferedOnlyWhenShowGraphIsOne_data();
    void graphOfferedOnlyWhenShowGraphIsOne();
    void buttonsSetShowGraph_data();
    void buttonsSetShowGraph();
    void graphClosesTheBarBeforeSettingShowGraph();
    void spacePressesContinueAndEnterNothing();
    void continueShowsItsFocusFrameFromTheStart();
    void followsTheMainWindow();

private:
    QWidget* m_main = nullptr;
};

void TestForm4::init()
{
    m_main = new QWidget;
    m_main->setGeometry(60, 80, 640, 400);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void TestForm4::cleanup()
{
    delete m_main;
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestForm4::placement_data()
{
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("top");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::addColumn<PauseBarPosition>("bar");
    QTest::addRow("main window of a 1024 x 768 screen")
        << 768.0f << 1440.0f << 13824.0f << 8640.0f << PauseBarPosition { 6354, 9108 };
    // The rows work out as left + (width − 2652) / 2 and top + height − 972, with 2652 the bar
    // width from barLayout. Here that gives 0 + (1000 − 2652) / 2 = −826 and 500 − 972 = −472, so
    // a small window puts the bar at negative coordinates.
    QTest::addRow("narrower than the bar") << 0.0f << 0.0f << 1000.0f << 500.0f << PauseBarPosition { -826, -472 };
    // Halves are kept as fractions: 15 + (4001 − 2652) / 2 = 689.5.
    QTest::addRow("halves of odd widths") << 15.0f << 30.0f << 4001.0f << 3000.0f << PauseBarPosition { 689.5f, 2058 };
}

void TestForm4::placement()
{
    QFETCH(float, left);
    QFETCH(float, top);
    QFETCH(float, width);
    QFETCH(float, height);
    QFETCH(PauseBarPosition, bar);
    QCOMPARE(PlacePauseBar(left, top, width, height), bar);
}

void TestForm4::barLayout()
{
    int ShowGraph = 1;
    Form4 bar(ShowGraph, m_main);
    // Sizes and positions are given in Twips units and converted for the bar's own screen.
    const Twips twips(bar.screen());
    QVERIFY(bar.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(bar.isModal());
    QVERIFY(bar.windowTitle().isEmpty());
    QCOMPARE(bar.size(), QSize(twips.toPixelsX(2652), twips.toPixelsY(648)));
    // A minimum equal to the maximum keeps the bar at that one size.
    QCOMPARE(bar.minimumSize(), bar.maximumSize());
    QCOMPARE(bar.Command2()->text(), QString("Graph"));
    QCOMPARE(bar.Command1()->text(), QString("Continue"));
    QCOMPARE(bar.Command2()->geometry(), twips.toPixels(120, 120, 1092, 372));
    QCOMPARE(bar.Command1()->geometry(), twips.toPixels(1440, 120, 1092, 372));
    // Tab moves from Continue to Graph.
    QCOMPARE(bar.Command1()->nextInFocusChain(), bar.Command2());
    for (const QPushButton* button : { bar.Command1(), bar.Command2() }) {
        // With no default or auto-default button, Return and Enter press nothing, as
        // spacePressesContinueAndEnterNothing checks.
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
        QVERIFY(button->font().bold());
    }
    // The same font, fallbacks included, as the chooser.
    QCOMPARE(bar.font(), DialogFont());
    QCOMPARE(bar.backgroundRole(), QPalette::Base);
}

void TestForm4::graphOfferedOnlyWhenShowGraphIsOne_data()
{
    QTest::addColumn<int>("ShowGraph");
    QTest::addColumn<bool>("graphShown");
    QTest::addRow("0: Continue alone") << 0 << false;
    QTest::addRow("1: Graph and Continue") << 1 << true;
    // The 2 row shows that Graph is offered for 2 just as for 1; only the 0 row hides it.
    QTest::addRow("another value leaves Graph visible") << 2 << true;
}

void TestForm4::graphOfferedOnlyWhenShowGraphIsOne()
{
    QFETCH(int, ShowGraph);
    QFETCH(bool, graphShown);
    Form4 bar(ShowGraph, m_main);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(bar.Command2()->isVisible(), graphShown);
    QVERIFY(bar.Command1()->isVisible());
    QCOMPARE(bar.Command1()->geometry().topLeft(), Twips().toPixels(1440, 120, 0, 0).topLeft());
    // Continue closes the bar, so the dialog on the stack is not left open.
    bar.Command1()->click();
}

void TestForm4::buttonsSetShowGraph_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("after");
    QTest::addRow("Graph") << 1 << "Graph" << 1;
    QTest::addRow("Continue where Graph was offered") << 1 << "Continue" << 0;
    QTest::addRow("Continue alone") << 0 << "Continue" << 0;
    // Esc and a close by the window manager both count as Continue and write 0.
    QTest::addRow("Esc counts as Continue") << 1 << "Esc" << 0;
    QTest::addRow("the window manager's close counts as Continue") << 1 << "close" << 0;
}

void TestForm4::buttonsSetShowGraph()
{
    QFETCH(int, before);
    QFETCH(QString, press);
    QFETCH(int, after);
    int ShowGraph = before;
    Form4 bar(ShowGraph, m_main);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    if (press == "Graph")
        QTest::mouseClick(bar.Command2(), Qt::LeftButton);
    else if (press == "Continue")
        QTest::mouseClick(bar.Command1(), Qt::LeftButton);
    else if (press == "Esc")
        QTest::keyClick(&bar, Qt::Key_Escape);
    else
        bar.windowHandle()->close();
    // Every way out hides the bar and leaves ShowGraph at the value the row gives.
    QVERIFY(!bar.isVisible());
    QCOMPARE(ShowGraph, after);
}

void TestForm4::graphClosesTheBarBeforeSettingShowGraph()
{
    // Starting from 2, which is neither 0 nor 1, shows whether finished fires before or after
    // ShowGraph is written.
    int ShowGraph = 2;
    Form4 bar(ShowGraph, m_main);
    int seenAtClose = -1;
    connect(&bar, &QDialog::finished, this, [&] { seenAtClose = ShowGraph; });
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.Command2()->click();
    // finished saw the old value, so Graph closes the bar first and only afterwards sets ShowGraph
    // to 1.
    QCOMPARE(seenAtClose, 2);
    QCOMPARE(ShowGraph, 1);
}

void TestForm4::spacePressesContinueAndEnterNothing()
{
    int ShowGraph = 1;
    Form4 bar(ShowGraph, m_main);
    bar.show();
    QVERIFY(QTest::qWaitForWindowActive(&bar));
    // Continue must hold focus as soon as the bar is active, so that the keys below reach it.
    QTRY_COMPARE(QApplication::focusWidget(), bar.Command1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    // Return and Enter leave the bar open. Space then clicks the focused Continue, which closes
    // the bar and writes 0.
    QVERIFY(bar.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!bar.isVisible());
    QCOMPARE(ShowGraph, 0);
}

void TestForm4::continueShowsItsFocusFrameFromTheStart()
{
    int ShowGraph = 1;
    Form4 bar(ShowGraph, m_main);
    bar.show();
    QVERIFY(QTest::qWaitForWindowActive(&bar));
    QTRY_COMPARE(QApplication::focusWidget(), bar.Command1());
    // What the style is told when it paints the button: focus, and focus the keyboard can see.
    QStyleOptionButton option;
    option.initFrom(bar.Command1());
    QVERIFY(option.state & QStyle::State_HasFocus);
    // KeyboardFocusChange in the state means the style draws the focus frame even though no key
    // has been pressed yet.
    QVERIFY(option.state & QStyle::State_KeyboardFocusChange);
    bar.Command1()->click();
}

void TestForm4::followsTheMainWindow()
{
    const Twips twips(m_main->screen());
    for (const QRect main : { QRect(60, 80, 640, 400), QRect(10, 20, 300, 500) }) {
        m_main->setGeometry(main);
        // Lets the new geometry take effect before frameGeometry is read.
        QCoreApplication::processEvents();
        const QRect outer = m_main->frameGeometry();
        // The expected spot comes from the outer frame, title bar included, converted to Twips
        // units and then back to pixels for the comparison.
        const PauseBarPosition expected = PlacePauseBar(twips.fromPixelsX(outer.x()), twips.fromPixelsY(outer.y()),
            twips.fromPixelsX(outer.width()), twips.fromPixelsY(outer.height()));
        int ShowGraph = 0;
        Form4 bar(ShowGraph, m_main);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The centring check that follows allows one pixel for rounding in these conversions.
        QCOMPARE(bar.pos(), QPoint(twips.toPixelsX(expected.Left), twips.toPixelsY(expected.Top)));
        // Centred across the main window, its bottom edge above the main window's.
        QVERIFY(qAbs(bar.geometry().center().x() - outer.center().x()) <= 1);
        QVERIFY(bar.frameGeometry().bottom() < outer.bottom());
        bar.Command1()->click();
    }
}

QTEST_MAIN(TestForm4)
#include "tst_form4.moc"

#include "form1.h"

#include "accessibility.h"
#include "chartpanel.h"
#include "closerequest.h"
#include "textarea.h"
#include "twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>

namespace gini {

Form1::Form1(QWidget* parent)
    : QMainWindow(parent)
    , m_prog(menuBar()->addMenu("&Program"))
    , m_gin(m_prog->addAction("&Start"))
    , m_quit(m_prog->addAction("&Quit"))
    , m_text(new TextArea(this))
    , m_graph(new ChartPanel(m_text))
    , m_closeFilter(std::make_unique<BlockedCloseFilter>(this))
{
    InstallAccessibility();
    setObjectName("Form1");
    setWindowTitle("Gini Coefficient");
    m_prog->setObjectName("Prog");
    m_gin->setObjectName("Gin");
    m_quit->setObjectName("Quit");
    setCentralWidget(m_text);

    connect(m_gin, &QAction::triggered, this, &Form1::StartRequested);
    connect(m_quit, &QAction::triggered, this, &QWidget::close);
    qApp->installNativeEventFilter(m_closeFilter.get());

    Form_Load();
}

Form1::~Form1()
{
    if (qApp)
        qApp->removeNativeEventFilter(m_closeFilter.get());
}

void Form1::Form_Load()
{
    const Twips twips(screen());
    const QSizeF screenSize = twips.screenSize();
    m_loadGeometry = MainWindowGeometry(float(screenSize.width()), float(screenSize.height()));
    m_chartGeometry = ChartPanelGeometry(m_loadGeometry);

    fitOuterSize();
    const TwipsRect& panel = m_chartGeometry;
    m_graph->setGeometry(twips.toPixels(panel.Left, panel.Top, panel.Width, panel.Height));
}

// Qt sizes a window without its frame, but its size here is the outer one: the frame comes off.
// Until the window manager has framed the window its frame is not known, so this runs once more
// when the frame first shows up.
void Form1::fitOuterSize()
{
    const Twips twips(screen());
    const QRect outer
        = twips.toPixels(m_loadGeometry.Left, m_loadGeometry.Top, m_loadGeometry.Width, m_loadGeometry.Height)
              .translated(screenOrigin());
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(outer.size() - frame);
    if (frameGeometry().topLeft() != outer.topLeft())
        move(outer.topLeft());
}

void Form1::fitFrameOnce()
{
    if (!m_frameFitted && isVisible() && frameGeometry() != geometry()) {
        m_frameFitted = true;
        fitOuterSize();
    }
}

void Form1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    fitFrameOnce();
}

void Form1::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    fitFrameOnce();
}

void Form1::closeEvent(QCloseEvent* event)
{
    emit Closing();
    QMainWindow::closeEvent(event);
}

// Positions in twips count from the corner of the window's own screen, which on a desktop of
// several screens need not be the desktop's corner.
QPoint Form1::screenOrigin() const { return screen() ? screen()->geometry().topLeft() : QPoint(); }

float Form1::Left() const { return Twips(screen()).fromPixelsX(frameGeometry().x() - screenOrigin().x()); }

float Form1::Top() const { return Twips(screen()).fromPixelsY(frameGeometry().y() - screenOrigin().y()); }

float Form1::Width() const { return Twips(screen()).fromPixelsX(frameGeometry().width()); }

float Form1::Height() const { return Twips(screen()).fromPixelsY(frameGeometry().height()); }

} // namespace gini

#include "form4.h"

#include "dialogfont.h"
#include "twips.h"

#include <QEvent>
#include <QPushButton>

namespace gini {

PauseBarPosition PlacePauseBar(float mainLeft, float mainTop, float mainWidth, float mainHeight)
{
    PauseBarPosition bar;
    bar.Left = mainLeft + (mainWidth / 2 - Form4::BarWidth / 2);
    bar.Top = float((mainTop + mainHeight) - 1.5 * Form4::BarHeight);
    return bar;
}

Form4::Form4(int& ShowGraph, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint)
    , m_ShowGraph(ShowGraph)
    , m_command1(new QPushButton("Continue", this))
    , m_command2(new QPushButton("Graph", this))
{
    setObjectName("Form4");
    setModal(true);
    setFont(DialogFont());
    // The system's window-background colour, for the bar and its buttons.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    QPalette buttons = palette();
    buttons.setColor(QPalette::Button, buttons.color(QPalette::Base));

    const Twips twips(screen());
    setFixedSize(twips.toPixelsX(BarWidth), twips.toPixelsY(BarHeight));
    m_command2->setObjectName("Command2");
    m_command1->setObjectName("Command1");
    m_command2->setGeometry(twips.toPixels(120, 120, 1092, 372));
    m_command1->setGeometry(twips.toPixels(1440, 120, 1092, 372));
    for (QPushButton* button : { m_command1, m_command2 }) {
        button->setPalette(buttons);
        // Neither is the default: Enter presses nothing, Space the button with the focus.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    m_command1->setFocus();

    connect(m_command1, &QPushButton::clicked, this, &Form4::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &Form4::Command2_Click);

    Form_Load();
}

void Form4::Form_Load()
{
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        const Twips twips(main->screen());
        const QRect outer = main->frameGeometry();
        const PauseBarPosition bar = PlacePauseBar(twips.fromPixelsX(outer.x()), twips.fromPixelsY(outer.y()),
            twips.fromPixelsX(outer.width()), twips.fromPixelsY(outer.height()));
        move(twips.toPixelsX(bar.Left), twips.toPixelsY(bar.Top));
    }
    if (m_ShowGraph == 0)
        m_command2->setVisible(false);
    if (m_ShowGraph == 1)
        m_command2->setVisible(true);
}

bool Form4::event(QEvent* event)
{
    // Styles draw the focus frame only once the keyboard has moved the focus, and Qt forgets
    // that when a window is activated. Space presses the button with the focus, so the user is
    // to see which one from the start.
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate && !testAttribute(Qt::WA_KeyboardFocusChange)) {
        setAttribute(Qt::WA_KeyboardFocusChange);
        update();
    }
    return handled;
}

void Form4::Command1_Click()
{
    done(QDialog::Accepted);
    m_ShowGraph = 0;
}

void Form4::Command2_Click()
{
    // The bar closes first; the run resumes only after this handler, so it sees the 1.
    done(QDialog::Accepted);
    m_ShowGraph = 1;
}

void Form4::reject()
{
    m_ShowGraph = 0;
    QDialog::reject();
}

} // namespace gini

#pragma once

#include <QDialog>

class QPushButton;

namespace gini {

// Where the pause bar goes: centred across the main window, its bottom edge half a bar height
// above the main window's bottom edge. All in twips; the main window's outer geometry.
struct PauseBarPosition {
    float Left = 0;
    float Top = 0;
    bool operator==(const PauseBarPosition&) const = default;
};
PauseBarPosition PlacePauseBar(float mainLeft, float mainTop, float mainWidth, float mainHeight);

// The pause bar: a frameless modal bar over the lower edge of the main window that holds the
// analysis until the user presses "Continue" or, when ShowGraph is 1 at its showing, "Graph".
// "Graph" sets ShowGraph to 1, "Continue" and every other way of closing the bar (Esc, the window
// manager) set it to 0. A new bar is made for every pause.
class Form4 : public QDialog {
    Q_OBJECT

public:
    static constexpr float BarWidth = 2652;
    static constexpr float BarHeight = 648;

    // The bar is placed over `mainWindow` as it stands at this moment.
    Form4(int& ShowGraph, QWidget* mainWindow);

    QPushButton* Command1() const { return m_command1; }
    QPushButton* Command2() const { return m_command2; }

public slots:
    void reject() override;

protected:
    bool event(QEvent* event) override;

private:
    void Form_Load();
    void Command1_Click();
    void Command2_Click();

    int& m_ShowGraph;
    // "Continue" first: it is first in the tab order.
    QPushButton* m_command1;
    QPushButton* m_command2;
};

} // namespace gini

Q_DECLARE_METATYPE(gini::PauseBarPosition)

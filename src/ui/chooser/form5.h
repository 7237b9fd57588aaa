#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gini {

class DirList;
class DriveList;
class FileList;

// "Name your input file": the modal dialog in which the user names the data file of a run.
//
// The caller shows a fresh dialog each time and then reads InputFile: the full path of the
// accepted file, or the empty text after "Cancel". The dialog writes InputFile at these two
// moments only. It does not test that the named file exists; opening it is the caller's business.
//
// The handlers are named after their control and event, and they rely on one property of the
// controls: assigning a list's current path or the box's text runs that control's Change handler
// inside the assignment. So "OK" with data/sales.csv typed assigns the directory data to the
// directory list, whose Change handler moves the drive list, sets DirSelected and rereads the
// file list, all before "OK" cuts the box down to sales.csv, whose own Change handler then clears
// DirSelected again so that the next "OK" accepts the name.
//
// The title bar offers no button, but window managers that show one anyway (openbox keeps close
// and minimise whatever the hints say) get harmless answers: close counts as "Cancel", and a
// minimised dialog comes straight back, since a hidden modal dialog would leave the program
// with no window that takes input.
//
// The dialog's only report of a failure is a beep; each beep also emits beeped().
class Form5 : public QDialog {
    Q_OBJECT

public:
    explicit Form5(QString& InputFile, QWidget* parent = nullptr);
    ~Form5() override;

signals:
    void beeped();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void openStartDirectory();
    void centreOnScreen();
    void centreOnceFramed();
    void beep();

    void Form5_Load();
    void Form5_Resize();
    void Command1_Click();
    void Command2_Click();
    void Drive1_Change();
    void Dir1_Change();
    void Dir1_Click();
    void Datei1_Click();
    void Text1_Change();
    void UpdatePathLabel();

    QString& InputFile;
    // 1: the next "OK" opens the entry highlighted in Dir1 instead of taking Text1's text.
    qint16 DirSelected = 0;
    bool m_centredFramed = false;

    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    DirList* Dir1 = nullptr;
    QLabel* Bezeichnung1 = nullptr;
    FileList* Datei1 = nullptr;
    QLabel* Label5 = nullptr;
    DriveList* Drive1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};

} // namespace gini

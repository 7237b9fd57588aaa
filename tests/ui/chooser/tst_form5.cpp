/*
 * Drives the Form5 file chooser by keys and mouse on its named child controls. It works over a
 * temporary directory tree made current for each test. The checks cover the directory and file
 * lists, the name box, the beeped signal and the name the form writes back into the caller's
 * InputFile string. init builds the tree and changes the current directory; cleanup restores it
 * and waits until no top-level widget remains, so no dialog outlives its test. The Chooser helper
 * holds one shown form, a spy on its beeps and its controls found by object name.
 */
#include "dialogfont.h"
#include "dirlist.h"
#include "drivelist.h"
#include "filelist.h"
#include "form5.h"
#include "twips.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace gini;

namespace {

// A directory name long enough that the caption for the open directory has to be shortened.
const QString LongName = QStringLiteral("a directory with a name far too long for the path caption");

// A shown chooser over the current directory, and its controls, found as a caller finds them.
struct Chooser {
    // The form writes its result into this string. It is declared before form, so members are
    // built in that order and the string exists when the form is constructed from it.
    QString InputFile;
    Form5 form;
    // Counts each emission of Form5::beeped, so a test can check how many failed steps a single
    // action reported.
    QSignalSpy beeps;
    QLineEdit* Text1;
    QPushButton* Command1;
    QPushButton* Command2;
    QLabel* Label1;
    DirList* Dir1;
    FileList* Datei1;
    DriveList* Drive1;

    // The controls are looked up by object name, and a control that is not found stays a null
    // pointer; complete() reports whether all seven were found. The form is shown only after the
    // lookups.
    explicit Chooser(const QString& previous = QString())
        : InputFile(previous)
        , form(InputFile)
        , beeps(&form, &Form5::beeped)
        , Text1(form.findChild<QLineEdit*>("Text1"))
        , Command1(form.findChild<QPushButton*>("Command1"))
        , Command2(form.findChild<QPushButton*>("Command2"))
        , Label1(form.findChild<QLabel*>("Label1"))
        , Dir1(form.findChild<DirList*>("Dir1"))
        , Datei1(form.findChild<FileList*>("Datei1"))
        , Drive1(form.findChild<DriveList*>("Drive1"))
    {
        form.show();
    }

    bool complete() const { return Text1 && Command1 && Command2 && Label1 && Dir1 && Datei1 && Drive1; }
    bool open() const { return form.isVisible(); }

    // Clears the box first, so each call replaces the text rather than adding to it.
    void type(const QString& text)
    {
        Text1->clear();
        QTest::keyClicks(Text1, text);
    }
    void ok() { QTest::mouseClick(Command1, Qt::LeftButton); }

    // Finds the first row whose displayed text equals name exactly. A name with no match yields
    // found.value(0)'s default, an invalid index.
    QModelIndex dirEntry(const QString& name) const
    {
        const QModelIndexList found
            = Dir1->model()->match(Dir1->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        return found.value(0);
    }
    void clickDir(const QString& name)
    {
        QTest::mouseClick(Dir1->viewport(), Qt::LeftButton, {}, Dir1->visualRect(dirEntry(name)).center());
    }
    // A single click at the same point comes first, so the entry is highlighted before the double
    // click reaches it.
    void doubleClickDir(const QString& name)
    {
        const QPoint at = Dir1->visualRect(dirEntry(name)).center();
        QTest::mouseClick(Dir1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Dir1->viewport(), Qt::LeftButton, {}, at);
    }
    // A name missing from names() gives row -1, which is an invalid index.
    QPoint fileAt(const QString& name) const
    {
        const int row = int(Datei1->names().indexOf(name));
        return Datei1->visualRect(Datei1->model()->index(row, 0)).center();
    }
    void clickFile(const QString& name) { QTest::mouseClick(Datei1->viewport(), Qt::LeftButton, {}, fileAt(name)); }
};

} // namespace

class TestForm5 : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensCentredWithFocusInTheEmptyBox();
    void listsShowTheCurrentDirectoryWithoutHiddenEntries();
    void tabOrder();
    void blankNameBeeps_data();
    void blankNameBeeps();
    void nameIsJoinedToTheOpenDirectory_data();
    void nameIsJoinedToTheOpenDirectory();
    void typedPathOpensItsDirectoryAndKeepsTheName_data();
    void typedPathOpensItsDirectoryAndKeepsTheName();
    void typedPathEndingInTheSeparatorLeavesTheBoxEmpty();
    void tildeIsTheHomeDirectory();
    void typedDirectoryThatDoesNotExistBeepsOnce_data();
    void typedDirectoryThatDoesNotExistBeepsOnce();
    void highlightThenEnterOpensAndAcceptsNothing();
    void highlightThenFileClickAcceptsAtOnce();
    void secondOkAcceptsAfterOpeningADirectory();
    void secondOkAcceptsAfterAChangeOfDrive();
    void driveRemembersItsDirectory();
    void vanishedDriveBeepsAndKeepsTheLists();
    void vanishedDirectoryBeepsAndKeepsTheLists();
    void doubleClickOnAFileOnlyFillsTheBox();
    void longPathCaptionIsShortened();
    void cancelLeavesInputFileEmpty();
    void escapeDoesNothing();
    void closingByTheWindowManagerCancels();
    void closingAfterOkKeepsTheName();
    void modalShowReturnsAfterOk();
    void buttonsKeepTheirLaidOutSize();
    void dialogFont();
    void minimisedComesStraightBack();

private:
    // Joins a path relative to the tree and cleans it. So at("") is the tree itself, and
    // "DATA/SUB/.." comes out as at("DATA").
    QString at(const QString& relative) const { return QDir::cleanPath(m_tree->path() + u'/' + relative); }

    // Held by pointer so that each init makes a fresh tree and cleanup removes it before the next
    // test.
    std::unique_ptr<QTemporaryDir> m_tree;
    // The current directory before init; cleanup restores it.
    QString m_previousCurrent;
};

// Builds DATA/SUB, VOL/INNER, a hidden directory, the long-named directory and six empty files,
// some of them hidden. It then makes the tree current, so a chooser opened with no path starts in
// it.
void TestForm5::init()
{
    m_tree = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid());
    QDir root(m_tree->path());
    for (const char* dir : { "DATA/SUB", "VOL/INNER", ".hiddendir" })
        QVERIFY(root.mkpath(QString::fromLatin1(dir)));
    QVERIFY(root.mkdir(LongName));
    for (const char* file : { "ROOT.TXT", "apple.csv", "Banana.csv", ".hidden.txt", "DATA/SALES.TXT", "VOL/vol.csv" }) {
        QFile f(root.filePath(QString::fromLatin1(file)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    m_previousCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_tree->path()));
}

void TestForm5::cleanup()
{
    QDir::setCurrent(m_previousCurrent);
    m_tree.reset();
    // Retries until the top-level widget list is empty, and fails the test if a dialog is still
    // alive.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestForm5::opensCentredWithFocusInTheEmptyBox()
{
    Chooser c;
    QVERIFY(c.complete());
    QCOMPARE(c.form.windowTitle(), "Name your input file");
    // Centred by the outer size, frame and title bar included, once the frame is known.
    QVERIFY(QTest::qWaitForWindowExposed(&c.form));
    const QRectF screen = c.form.screen()->geometry();
    QVERIFY2(c.form.frameGeometry() != c.form.geometry(), "the platform gives the dialog no frame");
    const auto offCentre = [&] {
        const QRectF outer = c.form.frameGeometry();
        return qMax(qAbs(outer.center().x() - screen.center().x()), qAbs(outer.center().y() - screen.center().y()));
    };
    // Retries until the frame's centre is within one pixel of the screen's centre on both axes,
    // reporting the last distance if it never is.
    QTRY_VERIFY2(offCentre() <= 1, qPrintable(QString("%1 px off the screen's centre").arg(offCentre())));
    QCOMPARE(c.form.focusWidget(), c.Text1);
    QVERIFY(c.Text1->text().isEmpty());
    QVERIFY(c.Command1->isDefault());
    // The title bar must offer no close button.
    QVERIFY(!(c.form.windowFlags() & Qt::WindowCloseButtonHint));
}

// Files are listed without regard to case, as apple, Banana, ROOT. Hidden entries are left out of
// both lists, and the drive list shows a prefix of the tree's path.
void TestForm5::listsShowTheCurrentDirectoryWithoutHiddenEntries()
{
    Chooser c;
    QCOMPARE(c.Dir1->path(), m_tree->path());
    QCOMPARE(c.Datei1->names(), (QStringList { "apple.csv", "Banana.csv", "ROOT.TXT" }));
    QVERIFY(c.dirEntry("DATA").isValid());
    QVERIFY(c.dirEntry(LongName).isValid());
    QVERIFY(!c.dirEntry(".hiddendir").isValid());
    QCOMPARE(c.Dir1->highlightedPath(), m_tree->path());
    QVERIFY(m_tree->path().startsWith(c.Drive1->currentText()));
}

// Follows the focus chain from Drive1, skipping widgets that take no tab focus or are not direct
// children of the form, and records six names.
void TestForm5::tabOrder()
{
    Chooser c;
    QStringList order;
    QWidget* widget = c.Drive1;
    for (int i = 0; i < 6; ++i) {
        order << widget->objectName();
        do
            widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus) || widget->parentWidget() != &c.form);
    }
    QCOMPARE(order, (QStringList { "Drive1", "Dir1", "Text1", "Command1", "Command2", "Datei1" }));
}

void TestForm5::blankNameBeeps_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("empty") << "";
    QTest::addRow("spaces only") << "   ";
}

// Focus is moved to OK first, so the last check shows that the form moves focus back to the box.
// InputFile must keep its earlier value.
void TestForm5::blankNameBeeps()
{
    QFETCH(QString, name);
    Chooser c("previous.csv");
    c.type(name);
    c.Command1->setFocus();
    c.ok();
    QCOMPARE(c.beeps.count(), 1);
    QVERIFY(c.open());
    QCOMPARE(c.InputFile, "previous.csv");
    QCOMPARE(c.form.focusWidget(), c.Text1);
}

void TestForm5::nameIsJoinedToTheOpenDirectory_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inputFile");

    QTest::addRow("in a directory") << "DATA"
                                    << "SALES.TXT"
                                    << "DATA/SALES.TXT";
    QTest::addRow("spaces around the name") << "DATA"
                                            << "  SALES.TXT  "
                                            << "DATA/SALES.TXT";
    QTest::addRow("in the root") << "/"
                                 << "SALES.TXT"
                                 << "/SALES.TXT";
    // With no directory given, the name is typed straight in. A file that does not exist is still
    // accepted.
    QTest::addRow("a name that is not there") << ""
                                              << "NEW.CSV"
                                              << "NEW.CSV";
}

// A typed directory with a trailing separator opens that directory and empties the box. The name
// is then joined to the open directory with its surrounding spaces trimmed, and one OK accepts it.
// Expected absolute paths are compared as they are, and all others through at().
void TestForm5::nameIsJoinedToTheOpenDirectory()
{
    QFETCH(QString, directory);
    QFETCH(QString, name);
    QFETCH(QString, inputFile);

    Chooser c;
    if (!directory.isEmpty()) {
        c.type(directory + u'/');
        c.ok();
        QVERIFY(c.Text1->text().isEmpty());
    }
    c.type(name);
    c.ok();
    QCOMPARE(c.beeps.count(), 0);
    QVERIFY(!c.open());
    QCOMPARE(c.form.result(), int(QDialog::Accepted));
    QCOMPARE(c.InputFile, inputFile.startsWith(u'/') ? inputFile : at(inputFile));
}

void TestForm5::typedPathOpensItsDirectoryAndKeepsTheName_data()
{
    QTest::addColumn<QString>("typed"); // %1 stands for the temporary tree
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("name");

    QTest::addRow("absolute") << "%1/DATA/SALES.TXT"
                              << "DATA"
                              << "SALES.TXT";
    QTest::addRow("relative") << "DATA/SALES.TXT"
                              << "DATA"
                              << "SALES.TXT";
    QTest::addRow("parent steps") << "DATA/SUB/../SUB/./x.csv"
                                  << "DATA/SUB"
                                  << "x.csv";
    QTest::addRow("dot") << "./ROOT.TXT"
                         << ""
                         << "ROOT.TXT";
    QTest::addRow("spaces kept in the name") << "DATA/ SALES.TXT "
                                             << "DATA"
                                             << " SALES.TXT ";
}

// A typed path with a directory part opens that directory in both lists and leaves only the last
// part in the box, spaces kept. A second OK accepts, with the name trimmed. "./ROOT.TXT" opens the
// tree itself.
void TestForm5::typedPathOpensItsDirectoryAndKeepsTheName()
{
    QFETCH(QString, typed);
    QFETCH(QString, directory);
    QFETCH(QString, name);

    Chooser c;
    c.type(typed.replace("%1", m_tree->path()));
    c.ok();
    QCOMPARE(c.beeps.count(), 0);
    QVERIFY(c.open());
    QCOMPARE(c.Dir1->path(), at(directory));
    QCOMPARE(c.Datei1->directory(), at(directory));
    QCOMPARE(c.Text1->text(), name);

    c.ok();
    QVERIFY(!c.open());
    QCOMPARE(c.InputFile, at(directory) + u'/' + name.trimmed());
}

// Nothing is left to accept, so the second OK beeps as a blank name does and the dialog stays
// open.
void TestForm5::typedPathEndingInTheSeparatorLeavesTheBoxEmpty()
{
    Chooser c;
    c.type(at("DATA") + u'/');
    c.ok();
    QCOMPARE(c.Dir1->path(), at("DATA"));
    QVERIFY(c.Text1->text().isEmpty());
    QCOMPARE(c.beeps.count(), 0);
    c.ok();
    QCOMPARE(c.beeps.count(), 1);
    QVERIFY(c.open());
}

void TestForm5::tildeIsTheHomeDirectory()
{
    // Skipped when the home directory cannot be entered, since the chooser could not open it.
    if (!QFileInfo(QDir::homePath()).isExecutable())
        QSKIP("the home directory cannot be opened");
    Chooser c;
    c.type("~/SALES.TXT");
    c.ok();
    QCOMPARE(c.beeps.count(), 0);
    QCOMPARE(c.Dir1->path(), QDir::cleanPath(QDir::homePath()));
    QCOMPARE(c.Text1->text(), "SALES.TXT");
}

// No typed directory part names an existing directory. "$HOME" and "$(mkdir X)" must be taken as
// plain names, and the test checks that no X was created.
void TestForm5::typedDirectoryThatDoesNotExistBeepsOnce_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addRow("missing directory") << "NOPE/SALES.TXT";
    QTest::addRow("a file, not a directory") << "ROOT.TXT/SALES.TXT";
    QTest::addRow("nested under a missing one") << "NOPE/DATA/SALES.TXT";
    QTest::addRow("no shell expansion") << "$HOME/SALES.TXT";
    QTest::addRow("no command substitution") << "$(mkdir X)/SALES.TXT";
}

// One beep, and both lists stay on the tree. The last part of the path still goes into the box, so
// the next OK accepts it in the open directory.
void TestForm5::typedDirectoryThatDoesNotExistBeepsOnce()
{
    QFETCH(QString, typed);
    Chooser c;
    c.type(typed);
    c.ok();
    QCOMPARE(c.beeps.count(), 1);
    QVERIFY(c.open());
    QCOMPARE(c.Dir1->path(), m_tree->path());
    QCOMPARE(c.Datei1->directory(), m_tree->path());
    QCOMPARE(c.Text1->text(), "SALES.TXT");
    QVERIFY(!QFileInfo::exists(at("X")));

    c.ok();
    QCOMPARE(c.InputFile, at("SALES.TXT"));
}

// A single click on DATA only highlights it. Enter in the directory list then opens the
// highlighted directory instead of accepting, and keeps both the typed name and InputFile.
void TestForm5::highlightThenEnterOpensAndAcceptsNothing()
{
    Chooser c("previous.csv");
    c.type("SALES.TXT");
    c.clickDir("DATA");
    QCOMPARE(c.Dir1->path(), m_tree->path());
    QTest::keyClick(c.Dir1, Qt::Key_Return);
    QVERIFY(c.open());
    QCOMPARE(c.Dir1->path(), at("DATA"));
    QCOMPARE(c.Datei1->names(), QStringList { "SALES.TXT" });
    QCOMPARE(c.Text1->text(), "SALES.TXT");
    QCOMPARE(c.InputFile, "previous.csv");

    // The open directory is highlighted again, and the flag is down: Enter now accepts.
    QTest::keyClick(c.Dir1, Qt::Key_Return);
    QVERIFY(!c.open());
    QCOMPARE(c.InputFile, at("DATA/SALES.TXT"));
}

// A click on a file after highlighting DATA lets one OK accept in the open directory, not the
// highlighted one.
void TestForm5::highlightThenFileClickAcceptsAtOnce()
{
    Chooser c;
    c.clickDir("DATA");
    c.clickFile("ROOT.TXT");
    QCOMPARE(c.Text1->text(), "ROOT.TXT");
    c.ok();
    QVERIFY(!c.open());
    QCOMPARE(c.InputFile, at("ROOT.TXT"));

    // Clicking the name that is already in the box counts as much as choosing a new one.
    Chooser again;
    again.clickFile("ROOT.TXT");
    again.clickDir("DATA");
    again.clickFile("ROOT.TXT");
    again.ok();
    QVERIFY(!again.open());
    QCOMPARE(again.InputFile, at("ROOT.TXT"));
}

// After a double click opens DATA with a name in the box, the first OK stays open without a beep
// and the second accepts in DATA.
void TestForm5::secondOkAcceptsAfterOpeningADirectory()
{
    Chooser c;
    c.type("SALES.TXT");
    c.doubleClickDir("DATA");
    QCOMPARE(c.Dir1->path(), at("DATA"));
    QCOMPARE(c.Text1->text(), "SALES.TXT");

    c.ok();
    QVERIFY(c.open());
    QCOMPARE(c.Dir1->path(), at("DATA"));
    QCOMPARE(c.beeps.count(), 0);
    c.ok();
    QVERIFY(!c.open());
    QCOMPARE(c.InputFile, at("DATA/SALES.TXT"));
}

// setVolumes replaces the drive list with two entries, and Key_Down picks the second, which opens
// VOL in both lists. As after opening a directory, the first OK stays open and the second accepts.
void TestForm5::secondOkAcceptsAfterAChangeOfDrive()
{
    Chooser c;
    c.Drive1->setVolumes({ { "/", QString() }, { at("VOL"), "VOL" } });
    c.type("SALES.TXT");
    QTest::keyClick(c.Drive1, Qt::Key_Down);
    QCOMPARE(c.Drive1->currentIndex(), 1);
    QCOMPARE(c.Dir1->path(), at("VOL"));
    QCOMPARE(c.Datei1->names(), QStringList { "vol.csv" });

    c.ok();
    QVERIFY(c.open());
    c.ok();
    QVERIFY(!c.open());
    QCOMPARE(c.InputFile, at("VOL/SALES.TXT"));
}

// Each drive remembers its last opened directory: going back to the first returns to DATA, and the
// second returns to VOL/INNER.
void TestForm5::driveRemembersItsDirectory()
{
    Chooser c;
    c.Drive1->setVolumes({ { "/", QString() }, { at("VOL"), "VOL" } });
    c.doubleClickDir("DATA");
    QTest::keyClick(c.Drive1, Qt::Key_Down);
    c.doubleClickDir("INNER");
    QCOMPARE(c.Dir1->path(), at("VOL/INNER"));

    QTest::keyClick(c.Drive1, Qt::Key_Up);
    QCOMPARE(c.Dir1->path(), at("DATA"));
    QTest::keyClick(c.Drive1, Qt::Key_Down);
    QCOMPARE(c.Dir1->path(), at("VOL/INNER"));

    // A typed path on the other volume moves the drive list with it.
    c.type(at("DATA/SUB") + u'/');
    c.ok();
    QCOMPARE(c.Dir1->path(), at("DATA/SUB"));
    QCOMPARE(c.Drive1->currentIndex(), 0);
    QCOMPARE(c.beeps.count(), 0);
}

// Choosing a volume whose path does not exist beeps once, puts the drive list back on the first
// entry and leaves both lists unchanged.
void TestForm5::vanishedDriveBeepsAndKeepsTheLists()
{
    Chooser c;
    c.Drive1->setVolumes({ { "/", QString() }, { at("GONE"), "GONE" } });
    QTest::keyClick(c.Drive1, Qt::Key_Down);
    QCOMPARE(c.beeps.count(), 1);
    QCOMPARE(c.Drive1->currentIndex(), 0);
    QCOMPARE(c.Dir1->path(), m_tree->path());
    QCOMPARE(c.Datei1->directory(), m_tree->path());
}

// SUB is removed after DATA is opened, so the list still shows it. Opening it then beeps once, and
// DATA stays open.
void TestForm5::vanishedDirectoryBeepsAndKeepsTheLists()
{
    Chooser c;
    c.doubleClickDir("DATA");
    QVERIFY(QDir(at("DATA")).rmdir("SUB"));
    c.doubleClickDir("SUB");
    QCOMPARE(c.beeps.count(), 1);
    QCOMPARE(c.Dir1->path(), at("DATA"));

    // The same through "OK": the failing step beeps and the handling goes on.
    c.type("SALES.TXT");
    c.clickDir("SUB");
    c.ok();
    QCOMPARE(c.beeps.count(), 2);
    QVERIFY(c.open());
    QCOMPARE(c.Dir1->path(), at("DATA"));
    c.ok();
    QCOMPARE(c.InputFile, at("DATA/SALES.TXT"));
}

// Double-clicking a file puts its name in the box but neither accepts nor changes InputFile.
void TestForm5::doubleClickOnAFileOnlyFillsTheBox()
{
    Chooser c;
    const QPoint file = c.fileAt("apple.csv");
    QTest::mouseClick(c.Datei1->viewport(), Qt::LeftButton, {}, file);
    QTest::mouseDClick(c.Datei1->viewport(), Qt::LeftButton, {}, file);
    QVERIFY(c.open());
    QCOMPARE(c.Text1->text(), "apple.csv");
    QCOMPARE(c.InputFile, QString());
}

// A path too long for the caption shows as the root, "...", and the last directory. The root alone
// is shown in full.
void TestForm5::longPathCaptionIsShortened()
{
    Chooser c;
    c.type(at(LongName) + u'/');
    c.ok();
    QCOMPARE(c.Dir1->path(), at(LongName));
    QCOMPARE(c.Label1->text(), "/.../" + LongName);

    c.type("/");
    c.ok();
    QCOMPARE(c.Label1->text(), "/");
}

// Cancel rejects and clears InputFile, even though it held an earlier name.
void TestForm5::cancelLeavesInputFileEmpty()
{
    Chooser c("previous.csv");
    c.clickFile("ROOT.TXT");
    QCOMPARE(c.Text1->text(), "ROOT.TXT");
    QTest::mouseClick(c.Command2, Qt::LeftButton);
    QVERIFY(!c.open());
    QCOMPARE(c.form.result(), int(QDialog::Rejected));
    QCOMPARE(c.InputFile, QString());
}

// Escape leaves the dialog open and InputFile unchanged. Return in the box then accepts as OK
// does.
void TestForm5::escapeDoesNothing()
{
    Chooser c("previous.csv");
    c.type("ROOT.TXT");
    QTest::keyClick(c.Text1, Qt::Key_Escape);
    QVERIFY(c.open());
    QCOMPARE(c.InputFile, "previous.csv");
    QTest::keyClick(c.Text1, Qt::Key_Return);
    QCOMPARE(c.InputFile, at("ROOT.TXT"));
}

// close() must succeed, and it clears InputFile as Cancel does.
void TestForm5::closingByTheWindowManagerCancels()
{
    Chooser c("previous.csv");
    c.type("ROOT.TXT");
    QVERIFY(c.form.close());
    QCOMPARE(c.InputFile, QString());
}

// Closing after an accepting OK keeps the name that was set.
void TestForm5::closingAfterOkKeepsTheName()
{
    Chooser c;
    c.type("ROOT.TXT");
    c.ok();
    c.form.close();
    QCOMPARE(c.InputFile, at("ROOT.TXT"));
}

// exec() runs its own event loop, so the steps are queued with a zero-delay timer and run inside
// it, on the dialog found as the active modal widget.
void TestForm5::modalShowReturnsAfterOk()
{
    QString InputFile;
    Form5 chooser(InputFile);
    // A check inside the timer's lambda could only leave the lambda: what goes wrong is noted
    // there, the dialog closed so that exec() returns, and the test fails after it.
    QStringList problems;
    QTimer::singleShot(0, [&problems] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* text1 = modal ? modal->findChild<QLineEdit*>("Text1") : nullptr;
        auto* ok = modal ? modal->findChild<QPushButton*>("Command1") : nullptr;
        auto* cancel = modal ? modal->findChild<QPushButton*>("Command2") : nullptr;
        if (!text1 || !ok || !cancel) {
            problems << "no chooser with Text1, OK and Cancel is the active modal window";
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        // Return acts as a first OK on the typed path: it opens DATA and leaves SALES.TXT in the
        // box. The click that follows is the second OK, which must accept.
        QTest::keyClicks(text1, "DATA/SALES.TXT");
        QTest::keyClick(text1, Qt::Key_Return);
        QTest::mouseClick(ok, Qt::LeftButton);
        if (modal->isVisible()) {
            problems << "the second OK left the chooser open";
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    const int result = chooser.exec();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(InputFile, at("DATA/SALES.TXT"));
}

void TestForm5::buttonsKeepTheirLaidOutSize()
{
    Chooser c;
    // Twips converts twip positions and sizes into pixels for the form's screen. Both buttons must
    // keep the geometry laid out in twips.
    const Twips twips(c.form.screen());
    // 1095 by 375 twips: 73 by 25 pixels at 96 DPI, where the captions fit.
    QCOMPARE(c.Command1->geometry(), twips.toPixels(4320, 2580, 1095, 375));
    QCOMPARE(c.Command2->geometry(), twips.toPixels(4320, 3090, 1095, 375));
}

void TestForm5::dialogFont()
{
    Chooser c;
    // The whole form uses DialogFont, and the OK button is bold.
    QCOMPARE(c.form.font(), DialogFont());
    QVERIFY(c.Command1->font().bold());
}

// Minimising the chooser must be undone: the check retries until the state loses WindowMinimized,
// and the dialog must still be open.
void TestForm5::minimisedComesStraightBack()
{
    Chooser c;
    QVERIFY(QTest::qWaitForWindowExposed(&c.form));
    c.form.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!(c.form.windowState() & Qt::WindowMinimized));
    QVERIFY(c.open());
}

// QTEST_MAIN creates the application object the widgets need.
QTEST_MAIN(TestForm5)
#include "tst_form5.moc"

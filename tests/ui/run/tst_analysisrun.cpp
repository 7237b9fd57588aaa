// The "&Start" command end to end, through its real modal windows. A driver waits for each modal
// window the run opens, records what the user sees at that moment (the window, the text area, the
// chart, ShowGraph, whether the data file is open) and answers it as a user would.

#include "analysisrun.h"
#include "chartpanel.h"
#include "form1.h"
#include "form4.h"
#include "form5.h"
#include "textarea.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

using namespace gini;

namespace {

// What one modal window showed when it came up.
struct Seen {
    // Set by kindOf; any other window is logged under its class name.
    QString kind; // "message", "chooser", "years", "pause"
    QString title;
    QString text;
    QString informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    // Stays -1 until record copies in the program's value.
    int ShowGraph = -1;
    bool graphOffered = false;
    bool continueHasFocus = false;
    QStringList screen;
    QList<double> chartPoints;
    QString chartCaption; // under the drawing in view
    QString assignedCaption; // the caption the next drawing will show
    int drawAction = 0;
    int drawings = 0;
    int setting1 = 0;
    bool fileOpen = false;
    // Whether Gin, the action that start() triggers, was enabled when the window appeared.
    bool startEnabled = true;
    int width = 0;
    bool plainText = true; // every label of a message box shows its text as it stands
};

// Whether this process holds the file open, judged by its open file descriptors.
bool isOpenHere(const QString& path)
{
    // canonicalFilePath is empty when the file does not exist, and such a file cannot be open. The
    // path is resolved so it can match the targets of the descriptor links.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return false;
    // Each entry under /proc/self/fd is a link to what that descriptor refers to. System is
    // included so that links whose targets are not plain files are listed too.
    const QFileInfoList fds = QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fd : fds)
        if (fd.symLinkTarget() == target)
            return true;
    return false;
}

QString kindOf(QWidget* window)
{
    // A window not matched below is named by its class, so an unexpected-window message says what
    // appeared.
    if (qobject_cast<QMessageBox*>(window))
        return "message";
    if (dynamic_cast<Form5*>(window))
        return "chooser";
    if (qobject_cast<QInputDialog*>(window))
        return "years";
    if (qobject_cast<Form4*>(window))
        return "pause";
    return window->metaObject()->className();
}

// Answers the run's modal windows in turn, the way Qt's own dialog tests do: a timer looks for
// the active modal window and hands it to the next step. A window no step expects is recorded and
// closed, so a wrong run fails instead of hanging.
class ModalDriver : public QObject {
public:
    using Action = std::function<void(QWidget*)>;

    // The timer fires every 10 ms, and it keeps firing inside the nested event loops that the
    // run's modal windows spin. That is how steps act while trigger has not yet returned.
    ModalDriver(Program& program, const QString& dataPath)
        : m_program(program)
        , m_dataPath(dataPath)
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(10);
    }

    // Steps are used in the order they were added, one for each new modal window.
    void expect(const QString& kind, Action action) { m_steps.append({ kind, std::move(action) }); }

    // Every window seen, in order, and the problems found; start() fails the test if unexpected is
    // not empty.
    QList<Seen> log;
    QStringList unexpected;
    qsizetype stepsLeft() const { return m_steps.size(); }

private:
    struct Step {
        QString kind;
        Action action;
    };

    void poll()
    {
        // Only a visible modal window counts. Between two windows of the run there is none, and
        // the poll does nothing.
        QWidget* window = QApplication::activeModalWidget();
        if (!window || !window->isVisible())
            return;
        // Still the same window: after 500 polls of 10 ms, about five seconds, it is reported and
        // closed.
        if (window == m_current) {
            // A step that leaves its window open would hang the run.
            if (++m_polls > 500) {
                unexpected << "still open: " + kindOf(window);
                forceClose(window);
            }
            return;
        }
        // m_current is a QPointer, so a destroyed window turns it null and cannot be taken for the
        // next window.
        m_current = window;
        m_polls = 0;
        // The window is recorded before any check, so unexpected windows also appear in the log.
        log << record(window);
        if (m_steps.isEmpty()) {
            unexpected << "no step for " + log.back().kind + ": " + log.back().text;
            forceClose(window);
            return;
        }
        // The step is taken even when its kind does not match; the window is then reported and
        // closed.
        const Step step = m_steps.takeFirst();
        if (step.kind != log.back().kind) {
            unexpected << "expected " + step.kind + ", got " + log.back().kind + ": " + log.back().text;
            forceClose(window);
            return;
        }
        // The action answers the window and has to close it, or the 500-poll limit above closes it
        // and reports it.
        step.action(window);
    }

    Seen record(QWidget* window) const
    {
        Seen seen;
        seen.kind = kindOf(window);
        seen.title = window->windowTitle();
        seen.width = window->width();
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            // findChildren reaches every label in the box, so plainText turns false if any
            // non-empty label is not Qt::PlainText.
            for (const QLabel* label : box->findChildren<QLabel*>())
                seen.plainText = seen.plainText && (label->text().isEmpty() || label->textFormat() == Qt::PlainText);
            seen.text = box->text();
            seen.informative = box->informativeText();
            seen.icon = box->icon();
            seen.buttons = int(box->buttons().size());
        } else if (auto* question = qobject_cast<QInputDialog*>(window)) {
            seen.text = question->labelText();
            // textValue is what the input field held when the dialog appeared, which is its
            // default answer.
            seen.informative = question->textValue();
        } else if (auto* bar = qobject_cast<Form4*>(window)) {
            seen.graphOffered = bar->Command2()->isVisible();
            // Whether Continue already held the bar's focus when the bar first showed.
            seen.continueHasFocus = bar->focusWidget() == bar->Command1();
        }
        // Program state is sampled when the window appears, before the step answers it.
        Form1& form = m_program.MainWindow();
        seen.ShowGraph = m_program.ShowGraph;
        seen.screen = form.Text()->Lines();
        seen.chartPoints = form.Graph1()->DrawnPoints();
        seen.chartCaption = form.Graph1()->DrawnCaption();
        seen.assignedCaption = form.Graph1()->ChartCaption();
        seen.drawAction = form.Graph1()->DrawAction();
        seen.drawings = form.Graph1()->DrawCount();
        seen.setting1 = form.Graph1()->Setting1();
        // The data path is checked even for windows that come before the file is chosen, such as
        // the credits.
        seen.fileOpen = isOpenHere(m_dataPath);
        seen.startEnabled = form.Gin()->isEnabled();
        return seen;
    }

    static void forceClose(QWidget* window)
    {
        // The chooser is closed through its Command2 button, the same button the cancel test uses
        // to back out. Other dialogs are rejected, and any other window is left alone.
        if (auto* chooser = dynamic_cast<Form5*>(window))
            chooser->findChild<QPushButton*>("Command2")->click();
        else if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->done(QDialog::Rejected);
    }

    // Held by reference, which is why cleanup destroys the driver before the Program.
    Program& m_program;
    QString m_dataPath;
    QList<Step> m_steps;
    QPointer<QWidget> m_current;
    int m_polls = 0;
    QTimer m_timer;
};

// The worked example: ranked FEB, JAN, MAR, NOV, ... JULY; Gini coefficient 0.272.
const QList<double> YearA { 40, 30, 50, 70, 90, 120, 160, 150, 100, 80, 50, 60 };
// Falling through the year: ranked DEC first, JAN last; Gini coefficient 0.306.
const QList<double> YearB { 120, 110, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10 };

// The ranking of YearA: FEB 30, JAN 40, then the two months at 50 in calendar order, MAR before
// NOV, and so on up to JULY 160.
const QStringList ScreenA1 { "  SEASONAL PATTERN IN ASCENDING ORDER", "", "   FEB", "   JAN", "   MAR", "   NOV",
    "   DEC", "   APR", "   OCT", "   MAY", "   SEPT", "   JUNE", "   AUG", "   JULY" };
// Cumulative percentages of YearA's sorted values, which total 1000: 30 gives 3.00, 30 + 40 gives
// 7.00, 70 + 50 gives 12.00, and so on up to 100.00.
const QStringList ScreenA2 { "", "  CUMULATIVE VALUES FOR YEAR #  1 ", "    1   3.00", "    2   7.00", "    3  12.00",
    "    4  17.00", "    5  23.00", "    6  30.00", "    7  38.00", "    8  47.00", "    9  57.00", "   10  69.00",
    "   11  84.00", "   12 100.00" };
// Three empty lines, then the coefficient rounded to three decimals.
const QStringList ScreenA3 { "", "", "", "  GINI COEFFICIENT =        0.272" };
const QStringList ScreenB1 { "  SEASONAL PATTERN IN ASCENDING ORDER", "", "   DEC", "   NOV", "   OCT", "   SEPT",
    "   AUG", "   JULY", "   JUNE", "   MAY", "   APR", "   MAR", "   FEB", "   JAN" };
const QString ScreenB2Heading = "  CUMULATIVE VALUES FOR YEAR #  2 ";
const QStringList ScreenB3 { "", "", "", "  GINI COEFFICIENT =        0.306" };
// The same percentages as ScreenA2, as the chart draws them after Graph.
const QList<double> CumPercentA { 3, 7, 12, 17, 23, 30, 38, 47, 57, 69, 84, 100 };

// One year per line with the values joined by commas; QString::number writes whole values without
// decimals.
QString csvLine(const QList<double>& year)
{
    QStringList fields;
    for (const double value : year)
        fields << QString::number(value);
    return fields.join(',') + '\n';
}

bool nearlyEqual(const QList<double>& actual, const QList<double>& expected)
{
    // Sizes must match, and each pair must differ by less than 1e-9. The negated comparison makes
    // a NaN fail.
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i)
        if (!(std::abs(actual[i] - expected[i]) < 1e-9))
            return false;
    return true;
}

QStringList kinds(const QList<Seen>& log)
{
    QStringList list;
    // Marks the pauses that offered Graph, so a list of kinds also shows which pauses had it.
    for (const Seen& seen : log)
        list << (seen.kind == "pause" && seen.graphOffered ? "pause+graph" : seen.kind);
    return list;
}

} // namespace

// Each slot queues the answers for its run on a fresh driver, calls start(), and then checks what
// the log recorded.
class TestAnalysisRun : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void twoYearsWithGraphThenContinue();
    void yearAnswers_data();
    void yearAnswers();
    void valuesBeyondTheYearsAskedForStayUnread();
    void valuesPerLineDoNotMatter();
    void creditsAtEveryStart();
    void cancelledChooserEndsTheRunQuietly();
    void fileThatCannotBeOpened_data();
    void fileThatCannotBeOpened();
    void faultyData_data();
    void faultyData();
    void fileWithAHeader_data();
    void fileWithAHeader();
    void yearAddingUpToZero();
    void noSecondRunWhileOneIsUnderWay();
    void closingTheMainWindowDuringARun();

private:
    QString writeData(const QString& name, const QString& text);
    ModalDriver& driver(const QString& dataName);
    void credits();
    void choose(const QString& name);
    void answer(const QString& text);
    void pauses(const QList<bool>& graph);
    void message();
    void start();
    void analyseOneYear(const QString& name, const QList<double>& year);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_savedCurrent;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<ModalDriver> m_driver;
};

// Each test gets its own temporary directory as the current directory, and a fresh Program whose
// main window is shown.
void TestAnalysisRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The chooser's lists start in the current directory, where the tests put their files.
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_program = std::make_unique<Program>();
    m_program->MainWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_program->MainWindow()));
}

void TestAnalysisRun::cleanup()
{
    // The driver holds a reference to the Program, so it goes first. The current directory is
    // restored before the temporary directory is removed.
    m_driver.reset();
    m_program.reset();
    QDir::setCurrent(m_savedCurrent);
    m_dir.reset();
    // Waits until every window of the run, modal ones included, has gone.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

// A whole run of one year through every window, leaving each pause with "Continue".
void TestAnalysisRun::analyseOneYear(const QString& name, const QList<double>& year)
{
    // Steps are queued before start(), because start() returns only when the run has ended.
    writeData(name, csvLine(year));
    driver(name);
    credits();
    choose(name);
    answer("1");
    pauses({ false });
    message();
    start();
}

QString TestAnalysisRun::writeData(const QString& name, const QString& text)
{
    // Creates the file in the temporary directory and returns its path, or an empty string if it
    // cannot be opened. The QFile closes at return, so the data is on disk before the run reads
    // it.
    QFile file(m_dir->filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text.toUtf8());
    return file.fileName();
}

ModalDriver& TestAnalysisRun::driver(const QString& dataName)
{
    // Each run gets a new driver, which replaces the one before. Its data path is the one that
    // fileOpen reports on.
    m_driver = std::make_unique<ModalDriver>(*m_program, m_dir->filePath(dataName));
    return *m_driver;
}

void TestAnalysisRun::credits()
{
    // The credits box has a single button, checked in the first test, and Ok is pressed to go on.
    m_driver->expect("message", [](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click(); });
}

void TestAnalysisRun::choose(const QString& name)
{
    m_driver->expect("chooser", [name](QWidget* chooser) {
        // The name is typed relative to the current directory, the temporary one. The first test
        // checks that the program stores it as an absolute path.
        auto* text1 = chooser->findChild<QLineEdit*>("Text1");
        QTest::keyClicks(text1, name);
        chooser->findChild<QPushButton*>("Command1")->click();
    });
}

void TestAnalysisRun::answer(const QString& text)
{
    m_driver->expect("years", [text](QWidget* window) {
        auto* question = static_cast<QInputDialog*>(window);
        // Typed into the input dialog's line edit, then confirmed with Ok.
        QTest::keyClicks(question->findChild<QLineEdit*>(), text);
        question->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
}

// Three pauses a year; `graph` says for each year whether its second pause is left with "Graph".
void TestAnalysisRun::pauses(const QList<bool>& graph)
{
    for (const bool useGraph : graph) {
        // The first and third pauses of a year are always left with Continue.
        m_driver->expect("pause", [](QWidget* bar) { static_cast<Form4*>(bar)->Command1()->click(); });
        m_driver->expect("pause", [useGraph](QWidget* bar) {
            auto* form4 = static_cast<Form4*>(bar);
            (useGraph ? form4->Command2() : form4->Command1())->click();
        });
        m_driver->expect("pause", [](QWidget* bar) { static_cast<Form4*>(bar)->Command1()->click(); });
    }
}

// The closing message is answered with its Ok button, like the credits.
void TestAnalysisRun::message() { credits(); }

void TestAnalysisRun::start()
{
    // trigger starts the run and returns only after its last window, so every check below sees the
    // finished run.
    m_program->MainWindow().Gin()->trigger();
    QVERIFY2(m_driver->unexpected.isEmpty(), qPrintable(m_driver->unexpected.join('\n')));
    // Every queued step must have been used, so a run that ends early fails here.
    QCOMPARE(m_driver->stepsLeft(), 0);
    QVERIFY(!m_program->Running());
    QVERIFY(m_program->MainWindow().Gin()->isEnabled());
}

void TestAnalysisRun::twoYearsWithGraphThenContinue()
{
    const QString path = writeData("sales.csv", csvLine(YearA) + csvLine(YearB));
    driver("sales.csv");
    credits();
    choose("sales.csv");
    answer("2");
    pauses({ true, false });
    message();
    start();
    const QList<Seen>& log = m_driver->log;

    // One credits box, the chooser, the years question, three pauses per year with Graph offered
    // at each second one, and then the closing message.
    QCOMPARE(kinds(log),
        (QStringList { "message", "chooser", "years", "pause", "pause+graph", "pause", "pause", "pause+graph", "pause",
            "message" }));
    QCOMPARE(m_program->InputFile, QDir(m_dir->path()).absoluteFilePath("sales.csv"));

    const Seen& creditsBox = log[0];
    QCOMPARE(creditsBox.icon, QMessageBox::Information);
    QCOMPARE(creditsBox.buttons, 1);
    // The text has three lines split on \n only, and it holds no carriage returns.
    const QStringList creditLines = creditsBox.text.split('\n');
    QCOMPARE(creditLines.size(), 3);
    QCOMPARE(creditLines.front(), QString("Program to calculate the Gini-Coefficient of Seasonality"));
    QVERIFY(!creditsBox.text.contains('\r'));
    QVERIFY(!creditsBox.title.isEmpty());
    QVERIFY(!creditsBox.fileOpen);

    const Seen& years = log[2];
    QCOMPARE(years.title, QString("Input"));
    QCOMPARE(years.text, QString("How many years with 12 months each do you want to have analysed ?"));
    QCOMPARE(years.informative, QString()); // no default answer
    QVERIFY(!years.fileOpen);
    QVERIFY(years.screen.isEmpty());

    // Year 1: monthly chart before the ranking, then the cumulative chart after "Graph".
    QCOMPARE(log[3].ShowGraph, 0);
    QCOMPARE(log[3].screen, ScreenA1);
    QCOMPARE(log[3].chartPoints, YearA);
    QCOMPARE(log[3].chartCaption, QString("Months 1-12"));
    QCOMPARE(log[3].drawings, 1);
    QVERIFY(log[3].continueHasFocus);
    // The data file is open from the first pause on, and Start is disabled while the run lasts.
    QVERIFY(log[3].fileOpen);
    QVERIFY(!log[3].startEnabled);
    // At the second pause ShowGraph is 1, and the chart has not been redrawn yet.
    QCOMPARE(log[4].ShowGraph, 1);
    QCOMPARE(log[4].screen, ScreenA2);
    QCOMPARE(log[4].drawings, 1);
    // After Graph, the third pause shows the coefficient and the second drawing: the cumulative
    // percentages, with Setting1 at 1 and DrawAction at 4.
    QCOMPARE(log[5].ShowGraph, 0);
    QCOMPARE(log[5].screen, ScreenA3);
    QVERIFY(nearlyEqual(log[5].chartPoints, CumPercentA));
    QCOMPARE(log[5].chartCaption, QString("Months sorted & accumulated"));
    QCOMPARE(log[5].setting1, 1);
    QCOMPARE(log[5].drawings, 2);
    QCOMPARE(log[5].drawAction, 4);
    // The caption goes back only after the third pause.
    QCOMPARE(log[5].assignedCaption, QString("Months sorted & accumulated"));

    // Year 2: its own ranking, and "Continue" at the second pause keeps the monthly chart.
    QCOMPARE(log[6].screen, ScreenB1);
    QCOMPARE(log[6].chartPoints, YearB);
    QCOMPARE(log[6].chartCaption, QString("Months 1-12"));
    // The third drawing shows year 2's months in calendar order; the caption is back to "Months
    // 1-12" and DrawAction is 2.
    QCOMPARE(log[6].drawings, 3);
    QCOMPARE(log[6].assignedCaption, QString("Months 1-12"));
    QCOMPARE(log[6].drawAction, 2);
    // Only the heading is compared, because it carries the year number 2.
    QCOMPARE(log[7].screen.value(1), ScreenB2Heading);
    QCOMPARE(log[7].ShowGraph, 1);
    QCOMPARE(log[8].ShowGraph, 0);
    QCOMPARE(log[8].screen, ScreenB3);
    // Continue at the second pause means no extra drawing, so year 2's months are still in view
    // after the third pause.
    QCOMPARE(log[8].chartPoints, YearB);
    QCOMPARE(log[8].chartCaption, QString("Months 1-12"));
    QCOMPARE(log[8].drawings, 3);
    QCOMPARE(log[8].setting1, 1); // never set back

    const Seen& closing = log[9];
    QCOMPARE(closing.text, QString("No more data. Quit!"));
    QCOMPARE(closing.icon, QMessageBox::NoIcon);
    QCOMPARE(closing.buttons, 1);
    QCOMPARE(closing.title, QString("Gini Coefficient"));
    // Wide enough that a window manager's title bar, buttons and all, shows the whole caption.
    QFont titleFont = QApplication::font("QMessageBox");
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    // The margin is eight line heights of the bold message box font, added to the title's advance.
    QVERIFY2(closing.width >= title.horizontalAdvance(closing.title) + 8 * title.height(),
        qPrintable(QString::number(closing.width)));
    QVERIFY(closing.fileOpen); // closed only after the closing message

    // Once the run is over, the file is no longer held open.
    QVERIFY(!isOpenHere(path));
    QCOMPARE(m_program->MainWindow().Text()->Lines(), ScreenB3);
    QCOMPARE(m_program->MainWindow().Graph1()->ChartCaption(), QString("Months 1-12"));
    // ShowGraph ends at 0, the value written by the last pause's Continue.
    QCOMPARE(m_program->ShowGraph, 0);
}

void TestAnalysisRun::yearAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("yearsRun");
    QTest::addRow("2") << "2" << false << 2;
    // Only the leading whole number counts: "2.5" runs 2 years and "3 apples" runs 3.
    QTest::addRow("2.5 runs 2") << "2.5" << false << 2;
    QTest::addRow("3 apples counts as 3") << "3 apples" << false << 3;
    // A zero, negative, empty or non-numeric answer, like Cancel, runs no year and goes straight
    // to the closing message.
    QTest::addRow("0") << "0" << false << 0;
    QTest::addRow("-1") << "-1" << false << 0;
    QTest::addRow("empty") << "" << false << 0;
    QTest::addRow("letters") << "many" << false << 0;
    QTest::addRow("cancelled") << "5" << true << 0;
}

void TestAnalysisRun::yearAnswers()
{
    QFETCH(QString, answer);
    QFETCH(bool, cancel);
    QFETCH(int, yearsRun);
    const QString path = writeData("three.csv", csvLine(YearA) + csvLine(YearB) + csvLine(YearA));
    driver("three.csv");
    credits();
    choose("three.csv");
    if (cancel) {
        m_driver->expect("years", [answer](QWidget* window) {
            QTest::keyClicks(window->findChild<QLineEdit*>(), answer);
            window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        });
    } else {
        this->answer(answer);
    }
    // One set of three Continue pauses per year that is run, and none for zero years.
    pauses(QList<bool>(yearsRun, false));
    message();
    start();

    const QList<Seen>& log = m_driver->log;
    QCOMPARE(log.back().text, QString("No more data. Quit!"));
    // The file is open at the closing message even when no year is run, and it is closed
    // afterwards.
    QVERIFY(log.back().fileOpen);
    QVERIFY(!isOpenHere(path));
    // With three years the last one is YearA again, so its coefficient line stays on screen.
    if (yearsRun == 0)
        QVERIFY(m_program->MainWindow().Text()->Lines().isEmpty());
    else
        QCOMPARE(m_program->MainWindow().Text()->Lines(), yearsRun == 2 ? ScreenB3 : ScreenA3);
}

void TestAnalysisRun::valuesBeyondTheYearsAskedForStayUnread()
{
    // The third year's fields are not numbers: reading them would stop the run with a message.
    writeData("36.csv", csvLine(YearA) + csvLine(YearB) + "1,2,3,4,5,6,7,8,9,10,11,twelve\n");
    driver("36.csv");
    credits();
    choose("36.csv");
    answer("2");
    pauses({ false, false });
    message();
    start();
    QCOMPARE(m_driver->log.back().text, QString("No more data. Quit!"));
    // The text area shows year 2's result, the last year read.
    QCOMPARE(m_program->MainWindow().Text()->Lines(), ScreenB3);
}

void TestAnalysisRun::valuesPerLineDoNotMatter()
{
    QString oneALine;
    // The same 24 values, written once one per line and once twelve per line.
    for (const double value : YearA + YearB)
        oneALine += QString::number(value) + '\n';
    QList<QList<QStringList>> screens;
    QList<QList<double>> charts;
    // Both runs press Graph in each year, so the cumulative chart is drawn in both.
    for (const QString& text : { csvLine(YearA) + csvLine(YearB), oneALine }) {
        writeData("data.csv", text);
        driver("data.csv");
        credits();
        choose("data.csv");
        answer("2");
        pauses({ true, true });
        message();
        start();
        QList<QStringList> seen;
        // From the chooser on: under the credits box the text of the run before is still shown.
        for (const Seen& step : m_driver->log.mid(1))
            seen << step.screen;
        screens << seen;
        // log[5] is year 1's third pause after Graph, and DrawnPoints afterwards is year 2's
        // cumulative chart. charts holds run 1 at indexes 0 and 1 and run 2 at indexes 2 and 3.
        charts << m_driver->log[5].chartPoints << m_program->MainWindow().Graph1()->DrawnPoints();
    }
    // Both layouts must give identical screens and charts.
    QCOMPARE(screens[1], screens[0]);
    QCOMPARE(charts[2], charts[0]);
    QCOMPARE(charts[3], charts[1]);
    // Index 7 of a list that starts at the chooser is log[8], year 2's third pause.
    QCOMPARE(screens[0][7], ScreenB3);
}

void TestAnalysisRun::creditsAtEveryStart()
{
    writeData("one.csv", csvLine(YearA));
    // The first run presses Graph, so the second run starts after one that set ShowGraph and
    // changed the chart.
    for (int start = 1; start <= 2; ++start) {
        driver("one.csv");
        credits();
        choose("one.csv");
        answer("1");
        pauses({ start == 1 });
        message();
        this->start();
        QCOMPARE(m_driver->log.front().text.section('\n', 0, 0),
            QString("Program to calculate the Gini-Coefficient of Seasonality"));
        // Each run starts from a cleared text area and ShowGraph 0.
        QCOMPARE(m_driver->log[1].screen, QStringList());
        // Checked at the chooser, the first window after the credits.
        QCOMPARE(m_driver->log[1].ShowGraph, 0);
    }
}

void TestAnalysisRun::cancelledChooserEndsTheRunQuietly()
{
    driver("none.csv");
    credits();
    // Command2 backs out of the chooser even with a name typed in.
    m_driver->expect("chooser", [](QWidget* chooser) {
        QTest::keyClicks(chooser->findChild<QLineEdit*>("Text1"), "typed.csv");
        chooser->findChild<QPushButton*>("Command2")->click();
    });
    start();
    // No years question and no closing message follow, and no file name is kept.
    QCOMPARE(kinds(m_driver->log), (QStringList { "message", "chooser" }));
    QCOMPARE(m_program->InputFile, QString());
    QVERIFY(m_program->MainWindow().isVisible());
}

void TestAnalysisRun::fileThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // The reason column holds text that the warning must contain.
    QTest::addRow("missing") << "missing.csv"
                             << "No such file or directory";
    QTest::addRow("a directory") << "folder"
                                 << "it is a directory";
    QTest::addRow("no permission") << "locked.csv"
                                   << "Permission denied";
    QTest::addRow("a named pipe, refused before it is opened") << "pipe.csv"
                                                               << "it is a named pipe (FIFO), not a regular file";
    QTest::addRow("a name that looks like markup") << "<i>missing.csv"
                                                   << "No such file or directory";
}

void TestAnalysisRun::fileThatCannotBeOpened()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    if (name == "folder")
        QVERIFY(QDir(m_dir->path()).mkdir(name));
    if (name == "locked.csv") {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        QFile locked(writeData(name, csvLine(YearA)));
        // With only the owner's write permission the file cannot be read.
        QVERIFY(locked.setPermissions(QFileDevice::WriteOwner));
    }
    // Opening a pipe with no writer would hold the test here: it must not be opened at all.
    if (name == "pipe.csv")
        QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath(name)).constData(), 0600), 0);
    driver(name);
    credits();
    choose(name);
    answer("1");
    // No pauses are queued, because the failure shows after the years question and ends the run.
    message();
    start();
    const Seen& failure = m_driver->log.back();
    QCOMPARE(kinds(m_driver->log), (QStringList { "message", "chooser", "years", "message" }));
    QCOMPARE(failure.icon, QMessageBox::Warning);
    // The warning names both the full path and the reason.
    QVERIFY2(failure.informative.contains(m_dir->filePath(name)), qPrintable(failure.informative));
    QVERIFY2(failure.informative.contains(reason), qPrintable(failure.informative));
    // The markup-like name must show as typed and not be interpreted by a label.
    QVERIFY(failure.plainText);

    // The main window stays usable: the next "&Start" analyses a good file.
    analyseOneYear("good.csv", YearA);
    QCOMPARE(m_program->MainWindow().Text()->Lines(), ScreenA3);
}

void TestAnalysisRun::faultyData_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("error");
    // Year 1 reads fine, and year 2 fails at its fifth field.
    QTest::addRow("a field that is not a number") << csvLine(YearA) + "1,2,3,4,12a,6,7,8,9,10,11,12\n"
                                                  << "faulty.csv: line 2, field 5: \"12a\" is not a number";
    // The 12 values of year 1 plus the 6 of year 2 make the 18 that the message reports.
    QTest::addRow("the file ends early") << csvLine(YearA) + "1,2,3,4,5,6\n"
                                         << "faulty.csv: the file ends after 18 values";
}

void TestAnalysisRun::faultyData()
{
    QFETCH(QString, data);
    QFETCH(QString, error);
    const QString path = writeData("faulty.csv", data);
    driver("faulty.csv");
    credits();
    choose("faulty.csv");
    // Three years are asked for, so year 2 is read and fails; only year 1's three pauses appear.
    answer("3");
    pauses({ true });
    message();
    start();
    const Seen& failure = m_driver->log.back();
    QCOMPARE(kinds(m_driver->log),
        (QStringList { "message", "chooser", "years", "pause", "pause+graph", "pause", "message" }));
    QCOMPARE(failure.icon, QMessageBox::Warning);
    QVERIFY2(failure.informative.contains(error), qPrintable(failure.informative));
    QVERIFY2(failure.text.contains("year 2"), qPrintable(failure.text));
    // Unlike the closing message, this warning comes after the file has been closed.
    QVERIFY(!failure.fileOpen);
    // The first year's screens and chart stay valid and in view.
    QCOMPARE(failure.screen, ScreenA3);
    QCOMPARE(m_program->MainWindow().Text()->Lines(), ScreenA3);
    QVERIFY(nearlyEqual(m_program->MainWindow().Graph1()->DrawnPoints(), CumPercentA));
    QVERIFY(!isOpenHere(path));

    // A broken-off year leaves nothing behind: the next run draws its months in calendar order.
    analyseOneYear("good.csv", YearB);
    // log[3] is the new run's first pause.
    QCOMPARE(m_driver->log[3].chartPoints, YearB);
}

void TestAnalysisRun::fileWithAHeader_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("header");
    QTest::addRow("a spreadsheet's dated export") << "\xEF\xBB\xBF"
                                                     "date;sales\r\n2019-01;1,5\r\n"
                                                  << true;
    // A table whose first line is empty and whose second line names columns.
    QTest::addRow("a table with month columns") << "\nyear,Jan,Feb,Mar\n2019,1,2,3\n" << true;
    // A plain line with a malformed number, which gets a warning without the format hints.
    QTest::addRow("a plain file with a bad value") << "1,2,3.4.5\n" << false;
}

void TestAnalysisRun::fileWithAHeader()
{
    QFETCH(QString, data);
    QFETCH(bool, header);
    writeData("export.csv", data);
    driver("export.csv");
    credits();
    choose("export.csv");
    answer("1");
    message();
    start();
    const Seen& failure = m_driver->log.back();
    QCOMPARE(kinds(m_driver->log), (QStringList { "message", "chooser", "years", "message" }));
    QCOMPARE(failure.icon, QMessageBox::Warning);
    // Every row names the file and the line at fault.
    QVERIFY2(failure.informative.contains("export.csv: line "), qPrintable(failure.informative));
    // The hints about other formats appear exactly when the row has a header.
    for (const char* says : { "plain files of twelve values a year", "gini-report", "\"Seasonality Report\"",
             "dated, long, table, SDMX-CSV and Eurostat files" })
        QCOMPARE(failure.informative.contains(says), header);
}

void TestAnalysisRun::yearAddingUpToZero()
{
    // Year 1 is all zeros, year 2 adds up to zero through -5 and 5, and year 3 is YearA.
    writeData("zero.csv", "0,0,0,0,0,0,0,0,0,0,0,0\n-5,5,0,0,0,0,0,0,0,0,0,0\n" + csvLine(YearA));
    driver("zero.csv");
    credits();
    choose("zero.csv");
    answer("3");
    pauses({ true, false, false });
    message();
    start();
    const QList<Seen>& log = m_driver->log;
    QCOMPARE(log.back().text, QString("No more data. Quit!"));
    // At year 1's second pause the screen has only three lines, the third saying that the values
    // add up to 0, in place of cumulative values.
    QCOMPARE(log[4].screen.size(), 3);
    QVERIFY(log[4].screen[2].contains("ADD UP TO 0"));
    // The coefficient of such a year is reported as not defined.
    QVERIFY(log[5].screen[3].contains("NOT DEFINED"));
    // "Graph" for such a year draws no bars: no shares, and no made-up ones.
    QCOMPARE(log[5].chartCaption, QString("Months sorted & accumulated"));
    for (const double point : log[5].chartPoints)
        QVERIFY(!std::isfinite(point));
    // Year 2's third pause: values that cancel out give the same result as all zeros.
    QVERIFY(log[8].screen[3].contains("NOT DEFINED"));
    // Year 3 still gives YearA's coefficient.
    QCOMPARE(m_program->MainWindow().Text()->Lines(), ScreenA3);
}

void TestAnalysisRun::noSecondRunWhileOneIsUnderWay()
{
    writeData("one.csv", csvLine(YearA));
    driver("one.csv");
    credits();
    choose("one.csv");
    answer("1");
    // At the first pause the run is still under way, and both ways of starting are tried there.
    m_driver->expect("pause", [this](QWidget* bar) {
        // Neither the menu nor a stray start request can begin another run here.
        m_program->MainWindow().Gin()->trigger();
        emit m_program->MainWindow().StartRequested();
        static_cast<Form4*>(bar)->Command1()->click();
    });
    m_driver->expect("pause", [](QWidget* bar) { static_cast<Form4*>(bar)->Command1()->click(); });
    m_driver->expect("pause", [](QWidget* bar) { static_cast<Form4*>(bar)->Command1()->click(); });
    message();
    start();
    // Exactly one run's windows: a second run would have added another credits box and chooser.
    QCOMPARE(kinds(m_driver->log),
        (QStringList { "message", "chooser", "years", "pause", "pause+graph", "pause", "message" }));
}

void TestAnalysisRun::closingTheMainWindowDuringARun()
{
    const QString path = writeData("two.csv", csvLine(YearA) + csvLine(YearB));
    driver("two.csv");
    credits();
    choose("two.csv");
    answer("2");
    m_driver->expect("pause", [](QWidget* bar) { static_cast<Form4*>(bar)->Command1()->click(); });
    // The step closes the main window and leaves the pause bar alone. The bar must go with the
    // main window, or the driver's poll limit reports it as still open.
    m_driver->expect("pause", [this](QWidget*) { m_program->MainWindow().close(); });
    start();
    // The run stops at the closed pause, with no third pause and no closing message.
    QCOMPARE(kinds(m_driver->log), (QStringList { "message", "chooser", "years", "pause", "pause+graph" }));
    QVERIFY(!m_program->MainWindow().isVisible());
    QVERIFY(!isOpenHere(path));
    // No modal window is left, and every top-level window is hidden.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), window->metaObject()->className());
}

QTEST_MAIN(TestAnalysisRun)
#include "tst_analysisrun.moc"

// The report page and chart images through the gini-report executable and its pages module, as a
// user runs them: options, exit status, the module's loading. What the page shows is tested in
// tests/page/tst_reportpage.cpp, in process.
#include "processsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace {

const QString Sample = GINI_SAMPLE_DATA "/airpassengers.csv";
const QString Inputs = GINI_TEST_DATA "/inputs/";

using gini::test::readFile;
using gini::test::Run;
using gini::test::writeFile;

Run report(const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    const QString& program = GINI_REPORT, const QString& folder = {})
{
    return gini::test::run(program, arguments, { environment, folder });
}

// The libraries the dynamic loader starts in a run, from its own account of them.
QStringList loadedLibraries(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_DEBUG", "libs");
    const Run run = report(arguments, environment);
    QStringList libraries;
    static const QRegularExpression init("calling init: (\\S+)");
    for (const QString& line : QString::fromLocal8Bit(run.err).split('\n')) {
        const QRegularExpressionMatch match = init.match(line);
        if (match.hasMatch())
            libraries << QFileInfo(match.captured(1)).fileName();
    }
    return libraries;
}

} // namespace

class TestReportPage : public QObject {
    Q_OBJECT

private slots:
    void exitStatus_data();
    void exitStatus();
    void usageErrors_data();
    void usageErrors();
    void textModesLoadNoGuiLibrary();
    void missingModuleIsAnError();
    void drawsWithoutDisplay();
    void outputReplacesALinkNeverItsTarget_data();
    void outputReplacesALinkNeverItsTarget();
    void outputIntoAFifoGoesStraightThrough_data();
    void outputIntoAFifoGoesStraightThrough();
    void stoppedRunLeavesNoTemporary_data();
    void stoppedRunLeavesNoTemporary();
    void newFolderGetsTheUsualMode();
};

void TestReportPage::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addRow("a page") << QStringList { "--html", "-o", "report.html" } << Sample << 0 << QString();
    QTest::addRow("a chart of a file of one series beside a text column")
        << QStringList { "--chart", "trend", "-o", "trend.svg" } << "sales.csv" << 0 << QString();
    QTest::addRow("a data error") << QStringList { "--chart", "lorenz", "-o", "lorenz.svg" }
                                  << Inputs + "duplicate-month.csv" << 1 << "lines 3 and 5 both hold 1950-02";
    QTest::addRow("a chart of one series of two")
        << QStringList { "--chart", "lorenz", "-o", "lorenz.svg" } << Inputs + "stores-april.csv" << 2
        << "gini-report: stores-april.csv holds 2 series (Centre, Harbour); choose one with --series NAME";
}

// The module's exit status and messages reach the user as the text outputs' do.
void TestReportPage::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    if (file == "sales.csv")
        writeFile(dir.filePath(file), "date,name,sales\n2019-01,shop,1\n2019-02,shop,2\n");
    const Run run = report(arguments << file, QProcessEnvironment::systemEnvironment(), GINI_REPORT, dir.path());
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).contains(arguments[arguments.indexOf("-o") + 1]), exitCode == 0);
}

void TestReportPage::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addRow("a chart without a name") << QStringList { "--chart", "pie", "-o", "x.svg" }
                                            << "--chart: \"pie\" is not a chart; give lorenz, trend, profile";
    QTest::addRow("an image of no known kind") << QStringList { "--chart", "lorenz", "-o",
        "x.jpg" } << "-o: \"x.jpg\" names no image format; the file name must end in .svg or .png";
    QTest::addRow("a size of words") << QStringList { "--chart", "trend", "--size", "big", "-o", "x.png" }
                                     << "--size: \"big\" is not a size; give WIDTHxHEIGHT in pixels, each from 1 to "
                                        "8192 and 16 million pixels at most, e.g. 1600x1000";
    QTest::addRow("a size of 0") << QStringList { "--chart", "trend", "--size", "0x100", "-o", "x.png" }
                                 << "--size: \"0x100\" is not a size";
    QTest::addRow("a size too wide") << QStringList { "--chart", "trend", "--size", "8193x10", "-o", "x.png" }
                                     << "--size: \"8193x10\" is not a size";
    QTest::addRow("a size of too many pixels")
        << QStringList { "--chart", "trend", "--size", "8000x8000", "-o", "x.png" } << "--size: \"8000x8000\"";
    QTest::addRow("a page without -o") << QStringList { "--html" } << "--html needs -o FILE, the file to write";
    QTest::addRow("a chart without -o") << QStringList { "--chart", "trend" }
                                        << "--chart needs -o FILE, the file to write";
    QTest::addRow("a size alone") << QStringList { "--size", "10x10" } << "--size goes with --chart";
    QTest::addRow("a size for a page") << QStringList { "--html", "--size", "10x10", "-o", "x.html" }
                                       << "--size goes with --chart";
    QTest::addRow("page and chart") << QStringList { "--html", "--chart", "trend", "-o", "x.svg" }
                                    << "give one of --html and --chart";
    QTest::addRow("page and CSV") << QStringList { "--html", "--csv", "-o", "x.html" }
                                  << "--html and --csv do not go together";
    QTest::addRow("chart and JSON") << QStringList { "--chart", "trend", "--json", "-o", "x.svg" }
                                    << "--chart and --json do not go together";
    QTest::addRow("page and indices") << QStringList { "--html", "--indices", "-o", "x.html" }
                                      << "--html and --indices do not go together";
    QTest::addRow("a chart of two series") << QStringList { "--chart", "trend", "--series", "a,b", "-o", "x.svg" }
                                           << "--chart draws one series; give --series one name";
}

void TestReportPage::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const Run run
        = report(arguments + QStringList { Sample }, QProcessEnvironment::systemEnvironment(), GINI_REPORT, dir.path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("gini-report: " + message.toUtf8()), run.err.constData());
    QVERIFY(run.err.endsWith("Try 'gini-report --help'.\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {});
}

void TestReportPage::textModesLoadNoGuiLibrary()
{
    // The loader's own account (LD_DEBUG) of every library it starts: the text modes start Qt Core and
    // nothing of Qt's GUI; the page, as a check that the account is complete, does start them.
    for (const QStringList& mode : { QStringList {}, QStringList { "--csv" }, QStringList { "--json" } }) {
        const QStringList libraries = loadedLibraries(mode + QStringList { Sample });
        QVERIFY2(libraries.contains("libQt6Core.so.6"), qPrintable(libraries.join(' ')));
        QVERIFY2(libraries.filter(QRegularExpression("^libQt6(Gui|Widgets|Charts|Svg)")).isEmpty(),
            qPrintable(libraries.join(' ')));
    }
    QTemporaryDir dir;
    const QStringList page = loadedLibraries({ "--html", "-o", dir.filePath("report.html"), Sample });
    for (const char* library : { "libQt6Gui.so.6", "libQt6Widgets.so.6", "libQt6Charts.so.6", "libQt6Svg.so.6" })
        QVERIFY2(page.contains(library), library);
}

void TestReportPage::missingModuleIsAnError()
{
    // The executable alone, with no module beside it nor where it would be installed.
    QTemporaryDir dir;
    const QString alone = dir.filePath("bin/gini-report");
    QVERIFY(QDir(dir.path()).mkdir("bin"));
    QVERIFY(QFile::copy(GINI_REPORT, alone));
    const Run run = report(
        { "--html", "-o", dir.filePath("report.html"), Sample }, QProcessEnvironment::systemEnvironment(), alone);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("gini-report: --html needs the pages module, found neither as "
                 + QFile::encodeName(dir.filePath("bin/"))),
        run.err.constData());
    QVERIFY(!QFile::exists(dir.filePath("report.html")));
    // The text outputs need no module.
    const Run csv = report({ "--csv", Sample }, QProcessEnvironment::systemEnvironment(), alone);
    QCOMPARE(csv.exitCode, 0);
    QCOMPARE(csv.out.count('\n'), 13);
}

void TestReportPage::drawsWithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" })
        environment.remove(name);
    QTemporaryDir dir;
    const QString page = dir.filePath("report.html");
    const Run run = report({ "--html", "-o", page, Sample }, environment);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Nothing on standard error: no complaint about a display or a runtime directory.
    QCOMPARE(run.err, QByteArray());
    QVERIFY(readFile(page).contains("</html>"));
}

namespace {

// The three ways an output file is written, each one run's arguments before its output path.
void addOutputKinds()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("name");
    QTest::addRow("csv") << QStringList { "--csv" } << "out.csv";
    QTest::addRow("page") << QStringList { "--html" } << "out.html";
    QTest::addRow("chart") << QStringList { "--chart", "trend" } << "out.svg";
}

QStringList unfinished(const QString& folder)
{
    return QDir(folder).entryList({ "*unfinished*" }, QDir::AllEntries | QDir::Hidden | QDir::System);
}

} // namespace

void TestReportPage::outputReplacesALinkNeverItsTarget_data() { addOutputKinds(); }

// A link planted at the output's name (in a shared folder, by somebody else) is replaced; the
// file it points to keeps what it held.
void TestReportPage::outputReplacesALinkNeverItsTarget()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);
    QTemporaryDir dir;
    writeFile(dir.filePath("victim"), "keep me\n");
    QVERIFY(QFile::link(dir.filePath("victim"), dir.filePath(name)));
    const Run run = report(arguments + QStringList { "-o", dir.filePath(name), Sample });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(readFile(dir.filePath("victim")), QByteArray("keep me\n"));
    QVERIFY(!QFileInfo(dir.filePath(name)).isSymLink());
    QVERIFY(readFile(dir.filePath(name)).size() > 100);
}

void TestReportPage::outputIntoAFifoGoesStraightThrough_data() { addOutputKinds(); }

// A device or a pipe is written to, never replaced by a file of the same name.
void TestReportPage::outputIntoAFifoGoesStraightThrough()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(name);
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QProcess reader;
    reader.start("cat", { fifo });
    QVERIFY(reader.waitForStarted());
    const Run run = report(arguments + QStringList { "-o", fifo, Sample });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(reader.waitForFinished(30'000));
    QVERIFY(reader.readAllStandardOutput().size() > 100);
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    QCOMPARE(unfinished(dir.path()), QStringList());
}

void TestReportPage::stoppedRunLeavesNoTemporary_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("signal");
    const QList<QPair<QString, QStringList>> outputs { { "csv", { "--csv", "-o", "out.csv" } },
        { "a page", { "--html", "-o", "out.html" } }, { "a folder of pages", { "--html", "-o", "pages/" } } };
    for (const auto& [kind, arguments] : outputs)
        for (const int signal : { SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGKILL })
            QTest::addRow("%s, %s", qPrintable(kind), strsignal(signal)) << arguments << signal;
}

// A run stopped while it reads a pipe removes its temporary file or folder; after a KILL, which
// no program can act on, the next run into the same place removes the dead run's.
void TestReportPage::stoppedRunLeavesNoTemporary()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, signal);
    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(GINI_REPORT, QStringList { "--input", "plain" } + arguments + QStringList { "-" });
    QVERIFY(process.waitForStarted());
    process.write("1,2,3,4,5,6,7,8,9,10,11,12\n");
    QVERIFY(process.waitForBytesWritten());
    // The run waits for the rest of its input with its temporary open.
    QTRY_VERIFY_WITH_TIMEOUT(unfinished(dir.path()).size() == 1 || arguments.contains("out.html"), 10'000);
    // Nobody else may plant a link under a page's name in it.
    for (const QString& name : unfinished(dir.path())) {
        struct stat status { };
        QVERIFY(::lstat(QFile::encodeName(QDir(dir.path()).filePath(name)).constData(), &status) == 0);
        QCOMPARE(int(status.st_mode & 077), 0);
    }
    ::kill(static_cast<pid_t>(process.processId()), signal);
    QVERIFY(process.waitForFinished(30'000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    if (signal != SIGKILL)
        QCOMPARE(unfinished(dir.path()), QStringList());
    const Run again = report(QStringList { "--input", "plain" } + arguments + QStringList { Sample },
        QProcessEnvironment::systemEnvironment(), GINI_REPORT, dir.path());
    QVERIFY2(again.exitCode == 0, again.err.constData());
    QCOMPARE(unfinished(dir.path()), QStringList());
}

// The folder of pages is its owner's alone while it is written; made new, it gets the mode any
// new folder gets, and its pages those of any new file.
void TestReportPage::newFolderGetsTheUsualMode()
{
    QTemporaryDir dir;
    const auto modeOf = [](const QString& path) {
        struct stat status { };
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    };
    const mode_t before = ::umask(0002);
    const Run run = report({ "--html", "-o", dir.filePath("pages") + "/", Inputs + "two-tables.csv" });
    ::umask(before);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(modeOf(dir.filePath("pages")), 0775);
    const QStringList pages = QDir(dir.filePath("pages")).entryList(QDir::Files);
    QCOMPARE(pages.size(), 3);
    for (const QString& page : pages)
        QCOMPARE(modeOf(dir.filePath("pages/" + page)), 0664);
}

QTEST_GUILESS_MAIN(TestReportPage)
#include "tst_ginireportpages.moc"

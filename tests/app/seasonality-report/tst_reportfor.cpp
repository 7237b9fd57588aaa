/*
 * Tests MakeReportPage and OpenInBrowser from reportfor.h, and the built launcher run as a child
 * process. init gives every test function a fresh temporary folder, write puts fixtures into it,
 * and cacheDir points MakeReportPage at a cache folder inside it, so no page outlives its test.
 * The page tests check the returned ReportPage (ok, error, path and file URL) against what is on
 * disk. The browser tests put a script named xdg-open first on PATH. The launcher tests strip
 * every display variable from the child's environment.
 */
#include "reportfor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace gini;

class TestReportFor : public QObject {
    Q_OBJECT

private slots:
    void init();
    void sampleFileGivesPageAndAddress();
    void badFiles_data();
    void badFiles();
    void failedPageKeepsOlderOne();
    void cacheFolderThatCannotBeMade();
    void severalSeriesOpenTheOverview();
    void pagesStayInTheCacheFolder_data();
    void pagesStayInTheCacheFolder();
    void browserThatFails_data();
    void browserThatFails();
    void launcherWithoutWindow_data();
    void launcherWithoutWindow();

private:
    QString write(const QString& name, const QByteArray& content);
    // Two levels below the temporary folder, so that pagesStayInTheCacheFolder can list both the
    // cache folder and its parent, and both start out empty.
    QString cacheDir() const { return m_dir->filePath("cache/reports"); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestReportFor::init()
{
    // QTest calls init before every test function, and replacing the pointer deletes the previous
    // QTemporaryDir and its files, so each test starts with an empty folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestReportFor::write(const QString& name, const QByteArray& content)
{
    QFile file(m_dir->filePath(name));
    // A fixture that cannot be written ends the whole run through qFatal rather than failing one
    // check, since every later check would then test the wrong file; otherwise the absolute path
    // is returned.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture %s", qPrintable(file.fileName()));
    return file.fileName();
}

void TestReportFor::sampleFileGivesPageAndAddress()
{
    // One series in the file gives a single page named after the file, placed directly in the
    // cache folder, and a file URL that points at that same path.
    const ReportPage page = MakeReportPage(QStringLiteral(GINI_SAMPLE_DATA "/airpassengers.csv"), cacheDir());
    QVERIFY2(page.ok, qPrintable(page.error));
    QCOMPARE(page.path, cacheDir() + "/airpassengers.html");
    QVERIFY(page.url.isLocalFile());
    QCOMPARE(page.url.toLocalFile(), page.path);

    QFile html(page.path);
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QByteArray text = html.readAll();
    // The page is one self-contained document: it names its data file, draws its chart as inline
    // SVG and embeds no script.
    QVERIFY(text.startsWith("<!DOCTYPE html>"));
    QVERIFY(text.contains("airpassengers.csv"));
    QVERIFY(text.contains("<svg"));
    QVERIFY(!text.contains("<script"));
}

void TestReportFor::badFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message"); // a part of the error the user is shown

    QTest::addRow("a value that is not a number")
        << "sales.csv" << QByteArray("1,2,3,4,5,6,7,8,9,10,11,12\n1,2,3,4,5,6,7,8,9,10,11,x\n") << "line 2, field 12";
    QTest::addRow("a short year") << "short.csv" << QByteArray("1,2,3\n") << "short.csv";
    QTest::addRow("a missing file") << "" << QByteArray() << "missing.csv";
}

void TestReportFor::badFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    // An empty name gives a path in the temporary folder that nothing has written.
    const QString path = name.isEmpty() ? m_dir->filePath("missing.csv") : write(name, content);
    const ReportPage page = MakeReportPage(path, cacheDir());
    QVERIFY(!page.ok);
    QVERIFY2(page.error.contains(message), qPrintable(page.error));
    // A failed run yields no address and leaves no page at the path it reports.
    QVERIFY(page.url.isEmpty());
    QVERIFY(!QFile::exists(page.path));
}

void TestReportFor::failedPageKeepsOlderOne()
{
    QFile sample(QStringLiteral(GINI_SAMPLE_DATA "/airpassengers.csv"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    // The sample is copied under a name the test can overwrite, so both runs use the same data
    // path and therefore the same page path.
    const QString data = write("series.csv", sample.readAll());
    const ReportPage first = MakeReportPage(data, cacheDir());
    QVERIFY2(first.ok, qPrintable(first.error));
    QFile page(first.path);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray older = page.readAll();
    page.close();

    // Rewriting the same file with a bad twelfth field makes the second run fail after a page
    // already exists; the older page must still read byte for byte as before.
    write("series.csv", "1,2,3,4,5,6,7,8,9,10,11,12\n1,2,3,4,5,6,7,8,9,10,11,oops\n");
    const ReportPage second = MakeReportPage(data, cacheDir());
    QVERIFY(!second.ok);
    // The same QFile is reopened, so it reads whatever now sits at the first page's path.
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(page.readAll(), older);
}

void TestReportFor::cacheFolderThatCannotBeMade()
{
    // A plain file stands where the cache folder's parent would be, so blocker/reports cannot be
    // created.
    const QString blocker = write("blocker", "a file where the folder should be");
    const ReportPage page = MakeReportPage(QStringLiteral(GINI_SAMPLE_DATA "/airpassengers.csv"), blocker + "/reports");
    QVERIFY(!page.ok);
    QVERIFY2(page.error.contains("cannot make the folder"), qPrintable(page.error));
}

void TestReportFor::severalSeriesOpenTheOverview()
{
    // Two value columns make two series: the pages then go into a folder named after the file,
    // with index.html as the page to open and no single page beside it.
    const QString data = write("stores.csv", "date,Centre,Harbour\n2019-01,1,5\n2019-02,2,5\n2019-03,3,6\n");
    const ReportPage page = MakeReportPage(data, cacheDir());
    QVERIFY2(page.ok, qPrintable(page.error));
    QCOMPARE(page.path, cacheDir() + "/stores/index.html");
    QVERIFY(!QFile::exists(cacheDir() + "/stores.html"));
    // The folder holds three files: the index and two more.
    QCOMPARE(QDir(cacheDir() + "/stores").entryList(QDir::Files).size(), 3);
}

void TestReportFor::pagesStayInTheCacheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    // Cutting ".csv" off these names would leave "", "." and "..", which are the cache folder and
    // its parent; the expected folder is the whole name instead.
    QTest::addRow("a name that is all suffix") << ".csv"
                                               << ".csv";
    QTest::addRow("two dots before the suffix") << "..csv"
                                                << "..csv";
    QTest::addRow("three dots before the suffix") << "...csv"
                                                  << "...csv";
}

// A data file's name never turns the folder of its pages into the cache folder or its parent.
void TestReportFor::pagesStayInTheCacheFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    const QString data = write(name, "date,Centre,Harbour\n2019-01,1,5\n2019-02,2,5\n2019-03,3,6\n");
    const ReportPage page = MakeReportPage(data, cacheDir());
    QVERIFY2(page.ok, qPrintable(page.error));
    QCOMPARE(page.path, cacheDir() + "/" + folder + "/index.html");
    // Hidden is needed because every one of these names begins with a dot; the cache folder must
    // hold that one folder and nothing else.
    QCOMPARE(
        QDir(cacheDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { folder });
    // Nothing may land beside the cache folder either: its parent holds only reports.
    QCOMPARE(QDir(cacheDir() + "/..").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { "reports" });
}

void TestReportFor::browserThatFails_data()
{
    QTest::addColumn<QByteArray>("opener");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<bool>("ok");
    // The wait is a parameter, not a clock the test races: an opener that ends is waited for as
    // long as a loaded machine needs, and one still showing the page is not waited for at all.
    // xdg-open's status when Chromium refuses to run as root:
    QTest::addRow("refused") << QByteArray("#!/bin/sh\necho 'Running as root without --no-sandbox' >&2\nexit 3\n")
                             << 120'000 << false;
    // An opener that exits with status 0 counts as a browser that started.
    QTest::addRow("started") << QByteArray("#!/bin/sh\nexit 0\n") << 120'000 << true;
    // With a wait of 0, a script that is still sleeping counts as success and is not waited for.
    QTest::addRow("still showing") << QByteArray("#!/bin/sh\nsleep 3\n") << 0 << true;
}

void TestReportFor::browserThatFails()
{
    QFETCH(QByteArray, opener);
    QFETCH(int, waitMs);
    QFETCH(bool, ok);
    QVERIFY(QDir(m_dir->path()).mkdir("bin"));
    // The script goes into bin with owner-only permissions including execute, and bin is put ahead
    // of the old PATH so it is found before any real xdg-open.
    const QString script = write("bin/xdg-open", opener);
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_dir->filePath("bin")) + ":" + path);
    QString error;
    const bool opened = OpenInBrowser(QUrl::fromLocalFile("/tmp/page.html"), error, waitMs);
    // PATH is restored before the comparisons, because a failing QCOMPARE returns at once and
    // would otherwise leave the fake opener on PATH for later tests.
    qputenv("PATH", path);
    QCOMPARE(opened, ok);
    // The message about no browser appears only when opening fails.
    QCOMPARE(error.contains("no browser could be started"), !ok);
}

void TestReportFor::launcherWithoutWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    // --help succeeds and prints the usage; a data file with no display exits 1 with a message
    // that names the missing display.
    QTest::addRow("help") << QStringList { "--help" } << 0 << "Usage: gini-seasonality-report [FILE]";
    QTest::addRow("no display") << QStringList { GINI_SAMPLE_DATA "/airpassengers.csv" } << 1 << "no display";
}

// Help and the lack of a display are told on the terminal, not in a box or by an abort.
void TestReportFor::launcherWithoutWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QProcess launcher;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All three variables are removed, so the launcher finds neither a display nor a forced
    // platform, whatever the test machine has set.
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(name);
    launcher.setProcessEnvironment(environment);
    launcher.start(GINI_LAUNCHER, arguments);
    // A dialog waiting for a click, or a hung start, fails here after thirty seconds.
    QVERIFY(launcher.waitForFinished(30000));
    // NormalExit rules out a crash or an abort.
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher.exitCode(), exitCode);
    // Both streams are joined because the message may go to either one.
    const QString said = QString::fromLocal8Bit(launcher.readAllStandardOutput() + launcher.readAllStandardError());
    QVERIFY2(said.contains(output), qPrintable(said));
}

QTEST_MAIN(TestReportFor)
#include "tst_reportfor.moc"

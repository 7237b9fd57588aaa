// The report page and chart images through the gini-report executable, as a user runs it.
#include "../charts/svgshapes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Built from paths the build defines, so the tests read the sample and inputs from the source
// tree.
const QString Sample = GINI_SAMPLE_DATA "/airpassengers.csv";
const QString Inputs = GINI_TEST_DATA "/inputs/";
// Passed to shapes.count to pick the paths drawn in this stroke colour.
const QString First = "#0072b2"; // the Gini line and the first Lorenz curve

// Output of one child process, with both streams kept apart.
struct Run {
    // Stays -1 when the child crashes, so a crash never equals an expected 0, 1 or 2.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// missingModuleIsAnError passes a copied executable as program, and the other tests use the
// default.
Run report(const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    const QString& program = GINI_REPORT)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A run longer than 120 seconds aborts the whole test binary through qFatal, not just the
    // current slot.
    if (!process.waitForFinished(120'000))
        qFatal("gini-report did not finish");
    // Both streams are read after the child has finished, and a crash maps to -1.
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
        process.readAllStandardError() };
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // Returns an empty array when the file cannot be opened, so a missing file and an empty one
    // look alike.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed open or a short write aborts the run, so no test proceeds on a half-written input.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The message a text mode gives for the same file: the page must give the reader's own.
QByteArray textModeError(const QString& file) { return report({ "--csv", file }).err; }

// The libraries the dynamic loader starts in a run, from its own account of them.
QStringList loadedLibraries(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LD_DEBUG=libs makes the glibc dynamic loader write its library activity to standard error.
    environment.insert("LD_DEBUG", "libs");
    const Run run = report(arguments, environment);
    QStringList libraries;
    // Lines of the form "calling init: PATH" name each library whose initialisers run.
    static const QRegularExpression init("calling init: (\\S+)");
    for (const QString& line : QString::fromLocal8Bit(run.err).split('\n')) {
        const QRegularExpressionMatch match = init.match(line);
        // Only the file name is kept, so the checks ignore where the library is installed.
        if (match.hasMatch())
            libraries << QFileInfo(match.captured(1)).fileName();
    }
    return libraries;
}

} // namespace

// Each slot runs gini-report, or a copy of it, with its own temporary folder.
class TestReportPage : public QObject {
    Q_OBJECT

private slots:
    void pageOfEachLayout_data();
    void pageOfEachLayout();
    void dataErrorWritesNoPage_data();
    void dataErrorWritesNoPage();
    void unwritablePageIsAnError_data();
    void unwritablePageIsAnError();
    void usageErrors_data();
    void usageErrors();
    void chartFiles_data();
    void chartFiles();
    void chartImageSize_data();
    void chartImageSize();
    void chartOfOneSeries_data();
    void chartOfOneSeries();
    void textModesLoadNoGuiLibrary();
    void missingModuleIsAnError();
    void drawsWithoutDisplay();
};

void TestReportPage::pageOfEachLayout_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("skipped");
    // The plain sample has one series, so its heading is the bare file name, with 12 table rows.
    QTest::addRow("plain") << Sample << QStringList { "airpassengers.csv" } << 12 << QStringList {};
    QTest::addRow("dated") << Inputs + "airpassengers-dated.csv" << QStringList { "airpassengers-dated.csv — VALUE" }
                           << 12 << QStringList {};
    // Two series of 3 rows each. The gap in March is reported as skipped.
    QTest::addRow("two tables with a gap")
        << Inputs + "two-tables.csv" << QStringList { "two-tables.csv — Oslo", "two-tables.csv — Bergen" } << 3
        << QStringList { "skipped: missing: MAR" };
    // -1 switches off the row count, and the notice for the missing first months is checked
    // instead.
    QTest::addRow("a series starting in April")
        << Inputs + "stores-april.csv" << QStringList { "stores-april.csv — Centre", "stores-april.csv — Harbour" }
        << -1 << QStringList { "skipped: not covered: JAN–MAR" };
}

void TestReportPage::pageOfEachLayout()
{
    QFETCH(QString, file);
    QFETCH(QStringList, headings);
    QFETCH(int, rows);
    QFETCH(QStringList, skipped);
    QTemporaryDir dir;
    const QString page = dir.filePath("report.html");
    // -o comes before the input here, unlike the panel tests.
    const Run run = report({ "--html", "-o", page, file });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // A page run writes nothing to standard output.
    QVERIFY(run.out.isEmpty());
    const QString html = QString::fromUtf8(readFile(page));
    QVERIFY(html.startsWith("<!DOCTYPE html>"));
    QVERIFY(html.contains("<title>Seasonality of " + QFileInfo(file).fileName() + "</title>"));
    // The exact tag, with nothing after class, once per series.
    QCOMPARE(html.count("<section class=\"series\">"), headings.size());
    for (const QString& heading : headings)
        QVERIFY2(html.contains("<h2>" + heading + "</h2>"), qPrintable(heading));
    // Each series table has one header row besides its data rows. The plain sample has 13 "<tr":
    // 12 years plus one header.
    if (rows >= 0)
        QCOMPARE(html.count("<tr") - headings.size(), rows);
    for (const QString& note : skipped)
        QVERIFY2(html.contains(note), qPrintable(note));
    // Three charts a series, each a well-formed SVG document; the indices are in the table.
    const QList<QByteArray> blocks = SvgBlocks(html.toUtf8());
    // Three per heading, e.g. six for the two-table file.
    QCOMPARE(blocks.size(), 3 * headings.size());
    for (const QByteArray& svg : blocks)
        QVERIFY2(ReadSvgShapes(svg).valid, qPrintable(ReadSvgShapes(svg).error));
    QVERIFY(html.contains("<th>gini_<wbr>corrected</th><th>months_<wbr>equivalent</th>"));
    // A plain substring check, so no text on the page may contain these letters at all, words
    // included.
    QVERIFY(!html.contains("nan") && !html.contains("inf"));
    // Only the page is written; no scratch file stays beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "report.html" });
}

void TestReportPage::dataErrorWritesNoPage_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("fixture");
    // The content rows are written to bad.csv: a letter in a cell, a year of three values, and an
    // empty file.
    QTest::addRow("not a number") << QByteArray("1,2,x\n") << QString();
    QTest::addRow("a short year") << QByteArray("1,2,3\n") << QString();
    QTest::addRow("no value") << QByteArray("") << QString();
    // Uses a stored input file instead of written content.
    QTest::addRow("a month twice") << QByteArray() << Inputs + "duplicate-month.csv";
    // A path that does not exist, so the read itself fails.
    QTest::addRow("no such file") << QByteArray() << GINI_TEST_DATA "/no-such-file.csv";
}

void TestReportPage::dataErrorWritesNoPage()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, fixture);
    QTemporaryDir dir;
    // The fixture path wins whenever one is given.
    const QString data = fixture.isEmpty() ? dir.filePath("bad.csv") : fixture;
    if (fixture.isEmpty())
        writeFile(data, content);
    // An older page stays as it was, and nothing is left beside it.
    const QString page = dir.filePath("report.html");
    // A marker text stands for an older page that must survive the failed run.
    writeFile(page, "older page");
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    const Run run = report({ "--html", "-o", page, data });
    QCOMPARE(run.exitCode, 1);
    // The page run must print exactly the error the --csv run gives for the same file.
    // textModeError starts a second process to get it.
    QCOMPARE(run.err, textModeError(data));
    QVERIFY2(run.err.startsWith("gini-report: "), run.err.constData());
    // The older page still holds the marker after the failed run.
    QCOMPARE(readFile(page), QByteArray("older page"));
    // Same files as before, so no half-written page remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
    // The same for a chart.
    const QString chart = dir.filePath("chart.svg");
    const Run chartRun = report({ "--chart", "lorenz", "-o", chart, data });
    QCOMPARE(chartRun.exitCode, 1);
    QCOMPARE(chartRun.err, textModeError(data));
    // A failed chart run creates no file at all.
    QVERIFY(!QFile::exists(chart));
}

void TestReportPage::unwritablePageIsAnError_data()
{
    QTest::addColumn<QStringList>("mode");
    QTest::addColumn<QString>("name");
    QTest::addRow("page in a missing folder") << QStringList { "--html" } << "missing/report.html";
    // "folder" is made as a directory below, so -o names a folder, not a file.
    QTest::addRow("page onto a folder") << QStringList { "--html" } << "folder";
    // A PNG in a missing folder must fail the same way as a page.
    QTest::addRow("chart in a missing folder") << QStringList { "--chart", "trend" } << "missing/trend.png";
}

void TestReportPage::unwritablePageIsAnError()
{
    QFETCH(QStringList, mode);
    QFETCH(QString, name);
    QTemporaryDir dir;
    // Creates the directory that the "page onto a folder" row writes onto.
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const QString out = dir.filePath(name);
    const Run run = report(mode + QStringList { "-o", out, Sample });
    QCOMPARE(run.exitCode, 1);
    // The message starts with the output path in the file system's encoding, then the reason.
    QVERIFY2(run.err.startsWith("gini-report: " + QFile::encodeName(out) + ": "), run.err.constData());
    // Files only: the "folder" directory is no file, so an empty list means nothing was written.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {});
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
    // A side of 0 is refused; each side must be between 1 and 8192.
    QTest::addRow("a size of 0") << QStringList { "--chart", "trend", "--size", "0x100", "-o", "x.png" }
                                 << "--size: \"0x100\" is not a size";
    // 8193 is one over the width limit, even though the area is small.
    QTest::addRow("a size too wide") << QStringList { "--chart", "trend", "--size", "8193x10", "-o", "x.png" }
                                     << "--size: \"8193x10\" is not a size";
    // 8000 by 8000 is 64 million pixels, over the 16 million limit, and only the message's opening
    // is checked.
    QTest::addRow("a size of too many pixels")
        << QStringList { "--chart", "trend", "--size", "8000x8000", "-o", "x.png" } << "--size: \"8000x8000\"";
    // Runs without -o and without their own options fail before the input is read.
    QTest::addRow("a page without -o") << QStringList { "--html" } << "--html needs -o FILE, the file to write";
    QTest::addRow("a chart without -o") << QStringList { "--chart", "trend" }
                                        << "--chart needs -o FILE, the file to write";
    QTest::addRow("-o alone") << QStringList { "-o", "x.html" } << "-o and --size go with --html or --chart";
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
    // Sets the working directory to the temporary folder, so a relative name like x.svg would land
    // there and be caught by the check at the end.
    QDir::setCurrent(dir.path());
    const Run run = report(arguments + QStringList { Sample });
    // Usage errors exit with 2, apart from the 1 of data and output errors.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("gini-report: " + message.toUtf8()), run.err.constData());
    // Every usage message ends with the same pointer to --help.
    QVERIFY(run.err.endsWith("Try 'gini-report --help'.\n"));
    // A refused run leaves no file in the working directory.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {});
}

void TestReportPage::chartFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("lorenz") << "lorenz";
    QTest::addRow("trend") << "trend";
    QTest::addRow("profile") << "profile";
}

void TestReportPage::chartFiles()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString svgPath = dir.filePath(kind + ".svg");
    const Run run = report({ "--chart", kind, "-o", svgPath, Sample });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QByteArray svg = readFile(svgPath);
    QVERIFY(svg.startsWith("<?xml"));
    const SvgShapes shapes = ReadSvgShapes(svg);
    QVERIFY2(shapes.valid, qPrintable(shapes.error));
    if (kind == "lorenz") {
        // Twelve years, each a curve of thirteen points from 0 %, beside the line of equality.
        QCOMPARE(shapes.count("path", {}, {}, 13), 12);
        // Exactly one 13-point path carries the first colour.
        QCOMPARE(shapes.count("path", First, {}, 13), 1);
    } else if (kind == "trend") {
        // The trend chart has one 12-point path in the first colour, one point per year of the
        // sample.
        QCOMPARE(shapes.count("path", First, {}, 12), 1);
        QVERIFY(shapes.texts().contains("corrected Gini"));
        QVERIFY(shapes.texts().contains("months-equivalent"));
        // Exactly one label reads "trend", a signed number, then "a year".
        QCOMPARE(shapes.texts().filter(QRegularExpression("^trend [+-][0-9.e-]+ a year$")).size(), 1);
    } else {
        // The profile must hold 144 cells, 12 by 12.
        QCOMPARE(ProfileCells(shapes), 12 * 12);
    }
    // The chart on the page is the same drawing.
    const QString page = dir.filePath("report.html");
    QCOMPARE(report({ "--html", "-o", page, Sample }).exitCode, 0);
    // On the page the charts come trend first, then Lorenz, then profile, so the index picks the
    // one drawn above.
    const int block = kind == "trend" ? 0 : kind == "lorenz" ? 1 : 2;
    const SvgShapes onPage = ReadSvgShapes(SvgBlocks(readFile(page))[block]);
    // Same texts and same number of paths is taken as the same drawing on the page and in the
    // file.
    QCOMPARE(shapes.texts(), onPage.texts());
    QCOMPARE(shapes.count("path"), onPage.count("path"));

    const QString pngPath = dir.filePath(kind + ".png");
    QCOMPARE(report({ "--chart", kind, "-o", pngPath, Sample }).exitCode, 0);
    QImage png;
    QVERIFY(png.load(pngPath, "PNG"));
    // Without --size the PNG is 2400 by 1600 pixels.
    QCOMPARE(png.size(), QSize(2400, 1600));
}

void TestReportPage::chartImageSize_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QString>("viewBox");
    // The PNG is twice the given size each way, 1600x1000 giving 3200x2000, while the SVG's
    // viewBox keeps the size as given.
    QTest::addRow("slides") << "1600x1000" << QSize(3200, 2000) << "0 0 1600 1000";
    QTest::addRow("small") << "300x200" << QSize(600, 400) << "0 0 300 200";
    // At the widest allowed side the doubling still applies, giving 16384 pixels across.
    QTest::addRow("widest") << "8192x10" << QSize(16384, 20) << "0 0 8192 10";
}

void TestReportPage::chartImageSize()
{
    QFETCH(QString, size);
    QFETCH(QSize, pixels);
    QFETCH(QString, viewBox);
    QTemporaryDir dir;
    // The upper-case extension must still be taken as PNG.
    const QString png = dir.filePath("chart.PNG");
    const Run run = report({ "--chart", "profile", "--size", size, "-o", png, Sample });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // A file that fails to load gives an empty size, so the comparison fails.
    QCOMPARE(QImage(png, "PNG").size(), pixels);
    const QString svg = dir.filePath("chart.svg");
    QCOMPARE(report({ "--chart", "profile", "--size", size, "-o", svg, Sample }).exitCode, 0);
    // The SVG written with the same --size must state it as its viewBox.
    QVERIFY(readFile(svg).contains("viewBox=\"" + viewBox.toUtf8() + "\""));
}

void TestReportPage::chartOfOneSeries_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Naming one of the two series lets a chart be drawn.
    QTest::addRow("the second series") << QStringList { "--series", "Harbour" } << 0 << QString();
    // With two series and none chosen, the run stops with exit code 2 and lists both names.
    QTest::addRow("no series chosen") << QStringList {} << 2
                                      << "gini-report: stores-april.csv holds 2 series (Centre, Harbour); choose one "
                                         "with --series NAME";
}

void TestReportPage::chartOfOneSeries()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString out = dir.filePath("lorenz.svg");
    const Run run = report(
        QStringList { "--chart", "lorenz", "-o", out } + arguments + QStringList { Inputs + "stores-april.csv" });
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode != 0) {
        // Only the opening of the message is fixed, and no chart file may exist.
        QVERIFY2(run.err.startsWith(message.toUtf8()), run.err.constData());
        QVERIFY(!QFile::exists(out));
        return;
    }
    // Harbour's first season is not covered: its curves are those of the years it has.
    const SvgShapes shapes = ReadSvgShapes(readFile(out));
    QVERIFY(shapes.valid);
    // At least one 13-point curve, since Harbour's uncovered first months leave fewer curves than
    // years.
    QVERIFY(shapes.count("path", {}, {}, 13) >= 1);
}

void TestReportPage::textModesLoadNoGuiLibrary()
{
    // The loader's own account (LD_DEBUG) of every library it starts: the text modes start Qt Core and
    // nothing of Qt's GUI; the page, as a check that the account is complete, does start them.
    for (const QStringList& mode : { QStringList {}, QStringList { "--csv" }, QStringList { "--json" } }) {
        const QStringList libraries = loadedLibraries(mode + QStringList { Sample });
        QVERIFY2(libraries.contains("libQt6Core.so.6"), qPrintable(libraries.join(' ')));
        // No library whose name starts like Qt's Gui, Widgets, Charts or Svg may be started.
        QVERIFY2(libraries.filter(QRegularExpression("^libQt6(Gui|Widgets|Charts|Svg)")).isEmpty(),
            qPrintable(libraries.join(' ')));
    }
    QTemporaryDir dir;
    // The page run must start all four. Otherwise an empty loader account would let the checks
    // above pass.
    const QStringList page = loadedLibraries({ "--html", "-o", dir.filePath("report.html"), Sample });
    for (const char* library : { "libQt6Gui.so.6", "libQt6Widgets.so.6", "libQt6Charts.so.6", "libQt6Svg.so.6" })
        QVERIFY2(page.contains(library), library);
}

void TestReportPage::missingModuleIsAnError()
{
    // The executable alone, with no module beside it nor where it would be installed.
    QTemporaryDir dir;
    // The copy sits in a bin folder of its own, with no module beside it.
    const QString alone = dir.filePath("bin/gini-report");
    QVERIFY(QDir(dir.path()).mkdir("bin"));
    QVERIFY(QFile::copy(GINI_REPORT, alone));
    const Run run = report(
        { "--html", "-o", dir.filePath("report.html"), Sample }, QProcessEnvironment::systemEnvironment(), alone);
    QCOMPARE(run.exitCode, 1);
    // The message names the folder beside the executable as the first place searched.
    QVERIFY2(run.err.startsWith("gini-report: --html needs the pages module, found neither as "
                 + QFile::encodeName(dir.filePath("bin/"))),
        run.err.constData());
    QVERIFY(!QFile::exists(dir.filePath("report.html")));
    // The text outputs need no module.
    const Run csv = report({ "--csv", Sample }, QProcessEnvironment::systemEnvironment(), alone);
    QCOMPARE(csv.exitCode, 0);
    // Thirteen lines: a header and one row per year of the sample.
    QCOMPARE(csv.out.count('\n'), 13);
}

void TestReportPage::drawsWithoutDisplay()
{
    // Removing these three variables leaves nothing in the environment that names a display or a
    // platform plugin.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" })
        environment.remove(name);
    QTemporaryDir dir;
    const QString page = dir.filePath("report.html");
    const Run run = report({ "--html", "-o", page, Sample }, environment);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Nothing on standard error: no complaint about a display or a runtime directory.
    QCOMPARE(run.err, QByteArray());
    // The page is written through to its closing tag.
    QVERIFY(readFile(page).contains("</html>"));
}

QTEST_MAIN(TestReportPage)
#include "tst_reportpage.moc"

// The report page and chart images of a data file of any layout, drawn in this process through
// the page library; tests/app/tst_ginireportpages.cpp runs them through gini-report and its module.

// Before any Qt header: the readers have a member named emit, which Qt defines as a macro.
#include "processsupport.h"
#include "report.h"
#include "reportpage.h"

#include "../charts/svgshapes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// The sample holds twelve years of twelve months: the plain layout below expects 12 table rows,
// and the Lorenz chart expects 12 curves.
const QString Sample = GINI_SAMPLE_DATA "/airpassengers.csv";
// The trailing slash lets a fixture's file name be appended directly, as in Inputs +
// "two-tables.csv".
const QString Inputs = GINI_TEST_DATA "/inputs/";
// Passed as the colour argument of SvgShapes::count, so that only paths drawn in this colour are
// counted.
const QString First = "#0072b2"; // the Gini line and the first Lorenz curve
// A shop's till export: the shop's name in a column of its own beside one series of sales.
const QByteArray TextThenSales = "date,name,sales\n"
                                 "2019-01,shop,1\n2019-02,shop,2\n2019-03,shop,3\n2019-04,shop,4\n2019-05,shop,5\n"
                                 "2019-06,shop,6\n2019-07,shop,7\n2019-08,shop,8\n2019-09,shop,9\n2019-10,shop,10\n"
                                 "2019-11,shop,11\n2019-12,shop,12\n2020-01,shop,13\n";

using gini::test::readFile;
using gini::test::writeFile;

// The library takes paths as std::string, so each Qt path goes through QFile::encodeName, which
// gives the local 8-bit file name encoding.
std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The message a text mode gives for the same file: the page must give the reader's own.
QString textModeError(const QString& file)
{
    // The CSV rows go to an anonymous temporary file that is closed unread; only the error string
    // is kept.
    std::FILE* out = std::tmpfile();
    gini::ReportOptions options;
    options.format = gini::ReportFormat::Csv;
    std::string error;
    // The return value is ignored, because the page and chart tests compare only the message
    // against this one.
    gini::WriteReport(local(file), options, out, error);
    std::fclose(out);
    return QString::fromStdString(error);
}

// The outcome of one WriteReportChart call: whether a file was written, the message, and the fault
// kind the tests check (None, Data, Output or Choice).
struct Chart {
    bool written = false;
    QString error;
    gini::ChartFault fault = gini::ChartFault::None;
};

// The named chart comes from PageChartNamed and is dereferenced, so kind must be a chart name the
// page library knows. The default size of 1200 by 800 gives the 2400 by 1600 PNG that chartFiles
// expects.
Chart writeChart(const QString& data, const QString& kind, const QString& out, const QString& series = {},
    QSize size = { 1200, 800 }, const std::vector<std::string>& picked = {})
{
    gini::InputSettings settings;
    // The picked names limit which series the reader keeps. An empty list, the default, keeps
    // every series.
    settings.options.Series = picked;
    Chart chart;
    chart.written = gini::WriteReportChart(
        local(data), settings, *gini::page::PageChartNamed(kind), series, out, size, chart.error, &chart.fault);
    return chart;
}

bool writePage(const QString& data, const QString& out, QString& error)
{
    // The page is drawn with default-constructed input settings, so every series in the file is
    // shown.
    return gini::WriteReportPage(local(data), {}, out, error);
}

} // namespace

class TestReportPage : public QObject {
    Q_OBJECT

private slots:
    void pageOfEachLayout_data();
    void pageOfEachLayout();
    void dataErrorWritesNoPage_data();
    void dataErrorWritesNoPage();
    void unwritablePageIsAnError_data();
    void unwritablePageIsAnError();
    void chartFiles_data();
    void chartFiles();
    void chartImageSize_data();
    void chartImageSize();
    void chartOfOneSeries_data();
    void chartOfOneSeries();
    void seriesOfTheFile_data();
    void seriesOfTheFile();
};

// The columns are: the file, one heading per series, the expected data rows (-1 to leave them
// unchecked) and notes that must appear for skipped years.
void TestReportPage::pageOfEachLayout_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("skipped");
    // A plain file has no series name, so its heading is only the file name, with no dash.
    QTest::addRow("plain") << Sample << QStringList { "airpassengers.csv" } << 12 << QStringList {};
    QTest::addRow("dated") << Inputs + "airpassengers-dated.csv" << QStringList { "airpassengers-dated.csv — VALUE" }
                           << 12 << QStringList {};
    QTest::addRow("two tables with a gap")
        << Inputs + "two-tables.csv" << QStringList { "two-tables.csv — Oslo", "two-tables.csv — Bergen" } << 3
        << QStringList { "skipped: missing: MAR" };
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
    // The directory and everything in it is removed when it goes out of scope, so each row starts
    // empty.
    QTemporaryDir dir;
    const QString page = dir.filePath("report.html");
    QString error;
    QVERIFY2(writePage(file, page, error), qPrintable(error));
    const QString html = QString::fromUtf8(readFile(page));
    QVERIFY(html.startsWith("<!DOCTYPE html>"));
    // The title uses only the file name, not the directory it was read from.
    QVERIFY(html.contains("<title>Seasonality of " + QFileInfo(file).fileName() + "</title>"));
    QCOMPARE(html.count("<section class=\"series\">"), headings.size());
    // Each side of " — " sits in its own bdi element. For example, "two-tables.csv — Oslo" must
    // appear as <h2><bdi>two-tables.csv</bdi> — <bdi>Oslo</bdi></h2>.
    for (const QString& heading : headings)
        QVERIFY2(html.contains("<h2><bdi>" + QString(heading).replace(" — ", "</bdi> — <bdi>") + "</bdi></h2>"),
            qPrintable(heading));
    // Each series' table has one header row, so one "<tr" per heading is subtracted. For the dated
    // file, 13 "<tr" minus 1 leaves the 12 years.
    if (rows >= 0)
        QCOMPARE(html.count("<tr") - headings.size(), rows);
    for (const QString& note : skipped)
        QVERIFY2(html.contains(note), qPrintable(note));
    // Three charts a series, each a well-formed SVG document; the indices are in the table.
    const QList<QByteArray> blocks = SvgBlocks(html.toUtf8());
    QCOMPARE(blocks.size(), 3 * headings.size());
    for (const QByteArray& svg : blocks)
        QVERIFY2(ReadSvgShapes(svg).valid, qPrintable(ReadSvgShapes(svg).error));
    // The wbr elements mark where a long column name may break after its underscore.
    QVERIFY(html.contains("<th>gini_<wbr>corrected</th><th>months_<wbr>equivalent</th>"));
    QVERIFY(!html.contains("nan") && !html.contains("inf"));
    // Only QDir::Files are listed, so a single entry shows that no chart or partial file was left
    // beside the page.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "report.html" });
}

void TestReportPage::dataErrorWritesNoPage_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("fixture");
    // Each row with an empty fixture has its content written to bad.csv in the scratch directory.
    QTest::addRow("not a number") << QByteArray("1,2,x\n") << QString();
    QTest::addRow("a short year") << QByteArray("1,2,3\n") << QString();
    QTest::addRow("no value") << QByteArray("") << QString();
    QTest::addRow("a month twice") << QByteArray() << Inputs + "duplicate-month.csv";
    // A path that does not exist. The fixture is non-empty, so nothing is written there.
    QTest::addRow("no such file") << QByteArray() << GINI_TEST_DATA "/no-such-file.csv";
}

void TestReportPage::dataErrorWritesNoPage()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, fixture);
    QTemporaryDir dir;
    const QString data = fixture.isEmpty() ? dir.filePath("bad.csv") : fixture;
    if (fixture.isEmpty())
        writeFile(data, content);
    // An older page stays as it was, and nothing is left beside it.
    const QString page = dir.filePath("report.html");
    // An older page must survive a failed run byte for byte.
    writeFile(page, "older page");
    // This listing is taken after the data and the older page exist, so any file the failed run
    // leaves is caught below.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    QString error;
    QVERIFY(!writePage(data, page, error));
    // The page must give the same message the CSV mode gives for the same file.
    QCOMPARE(error, textModeError(data));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFile(page), QByteArray("older page"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
    // The same for a chart.
    const QString chartPath = dir.filePath("chart.svg");
    const Chart chart = writeChart(data, "lorenz", chartPath);
    QVERIFY(!chart.written);
    // A bad data file is a Data fault, not an Output fault, and no chart file may be created.
    QCOMPARE(chart.fault, gini::ChartFault::Data);
    QCOMPARE(chart.error, textModeError(data));
    QVERIFY(!QFile::exists(chartPath));
}

void TestReportPage::unwritablePageIsAnError_data()
{
    // The mode is given as command-line flags, but here only the first decides between a page and
    // a chart, and the last names the chart kind.
    QTest::addColumn<QStringList>("mode");
    QTest::addColumn<QString>("name");
    QTest::addRow("page in a missing folder") << QStringList { "--html" } << "missing/report.html";
    // "folder" is created as a directory below, so the page would have to replace a directory.
    QTest::addRow("page onto a folder") << QStringList { "--html" } << "folder";
    QTest::addRow("chart in a missing folder") << QStringList { "--chart", "trend" } << "missing/trend.png";
}

void TestReportPage::unwritablePageIsAnError()
{
    QFETCH(QStringList, mode);
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const QString out = dir.filePath(name);
    QString error;
    if (mode.front() == "--html") {
        QVERIFY(!writePage(Sample, out, error));
    } else {
        const Chart chart = writeChart(Sample, mode.back(), out);
        QVERIFY(!chart.written);
        QCOMPARE(chart.fault, gini::ChartFault::Output);
        error = chart.error;
    }
    QVERIFY2(error.startsWith(out + ": "), qPrintable(error));
    // Directories are not listed, so an empty list means the failed write left no file at all.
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
    const Chart chart = writeChart(Sample, kind, svgPath);
    QVERIFY2(chart.written, qPrintable(chart.error));
    const QByteArray svg = readFile(svgPath);
    // The standalone SVG file starts with an XML declaration.
    QVERIFY(svg.startsWith("<?xml"));
    const SvgShapes shapes = ReadSvgShapes(svg);
    QVERIFY2(shapes.valid, qPrintable(shapes.error));
    if (kind == "lorenz") {
        // Twelve years, each a curve of thirteen points from 0 %, beside the line of equality.
        QCOMPARE(shapes.count("path", {}, {}, 13), 12);
        // Exactly one of the thirteen-point curves is drawn in the first colour.
        QCOMPARE(shapes.count("path", First, {}, 13), 1);
    } else if (kind == "trend") {
        // The Gini line in the first colour has twelve points, one for each of the sample's years.
        QCOMPARE(shapes.count("path", First, {}, 12), 1);
        QVERIFY(shapes.texts().contains("corrected Gini"));
        QVERIFY(shapes.texts().contains("months-equivalent"));
        // Sen's slope as the statistics state it (the sample's Gini rises: 0.00265 a year).
        QCOMPARE(shapes.texts().filter(QRegularExpression("^Sen's slope 0\\.00265 a year$")).size(), 1);
    } else {
        // 144 cells are expected: twelve times twelve, for the sample's twelve years of twelve
        // months.
        QCOMPARE(ProfileCells(shapes), 12 * 12);
    }
    // The chart on the page is the same drawing.
    const QString page = dir.filePath("report.html");
    QString error;
    QVERIFY(writePage(Sample, page, error));
    // On the page, the charts of the first series come in the order trend, Lorenz, profile.
    const int block = kind == "trend" ? 0 : kind == "lorenz" ? 1 : 2;
    const SvgShapes onPage = ReadSvgShapes(SvgBlocks(readFile(page))[block]);
    // The texts and the path count are compared, not the bytes, because the embedded copy lacks
    // the file's XML declaration.
    QCOMPARE(shapes.texts(), onPage.texts());
    QCOMPARE(shapes.count("path"), onPage.count("path"));

    const QString pngPath = dir.filePath(kind + ".png");
    QVERIFY(writeChart(Sample, kind, pngPath).written);
    QImage png;
    QVERIFY(png.load(pngPath, "PNG"));
    // The PNG is drawn at twice each side of the requested size: 1200 by 800 becomes 2400 by 1600.
    QCOMPARE(png.size(), QSize(2400, 1600));
}

void TestReportPage::chartImageSize_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QString>("svgSize");
    QTest::addRow("slides") << "1600x1000" << QSize(3200, 2000) << "width=\"1600\" height=\"1000\"";
    QTest::addRow("small") << "300x200" << QSize(600, 400) << "width=\"300\" height=\"200\"";
    // The widest row is 8192 by 10 pixels, which gives a PNG of 16384 by 20.
    QTest::addRow("widest") << "8192x10" << QSize(16384, 20) << "width=\"8192\" height=\"10\"";
}

void TestReportPage::chartImageSize()
{
    QFETCH(QString, size);
    QFETCH(QSize, pixels);
    QFETCH(QString, svgSize);
    QTemporaryDir dir;
    // The suffix is upper-case, yet the file must still load when PNG is named as its format.
    const QString png = dir.filePath("chart.PNG");
    const QStringList sides = size.split('x');
    const QSize given(sides[0].toInt(), sides[1].toInt());
    const Chart chart = writeChart(Sample, "profile", png, {}, given);
    QVERIFY2(chart.written, qPrintable(chart.error));
    // The PNG doubles each side, so "300x200" gives 600 by 400.
    QCOMPARE(QImage(png, "PNG").size(), pixels);
    const QString svg = dir.filePath("chart.svg");
    QVERIFY(writeChart(Sample, "profile", svg, {}, given).written);
    // The SVG keeps the requested size unscaled in its width and height attributes.
    QVERIFY(readFile(svg).contains(svgSize.toUtf8()));
}

void TestReportPage::chartOfOneSeries_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("series");
    QTest::addColumn<QStringList>("picked");
    // The fault is stored and compared as an int.
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::addRow("the second series") << Inputs + "stores-april.csv"
                                       << "Harbour" << QStringList {} << int(gini::ChartFault::None) << QString();
    // A file with two series and no --series name is a Choice fault, and the message lists the
    // series it holds.
    QTest::addRow("no series chosen") << Inputs + "stores-april.csv" << QString() << QStringList {}
                                      << int(gini::ChartFault::Choice)
                                      << "stores-april.csv holds 2 series (Centre, Harbour); choose one with "
                                         "--series NAME";
    QTest::addRow("one series beside a text column")
        << "text-then-sales.csv" << QString() << QStringList {} << int(gini::ChartFault::None) << QString();
    QTest::addRow("the second table, read alone")
        << Inputs + "two-tables.csv"
        << "Bergen" << QStringList { "Bergen" } << int(gini::ChartFault::None) << QString();
}

void TestReportPage::chartOfOneSeries()
{
    QFETCH(QString, file);
    QFETCH(QString, series);
    QFETCH(QStringList, picked);
    QFETCH(int, fault);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // A bare file name stands for TextThenSales, written into the scratch directory under that
    // name.
    if (!file.contains('/')) {
        file = dir.filePath(file);
        writeFile(file, TextThenSales);
    }
    std::vector<std::string> names;
    for (const QString& name : picked)
        names.push_back(name.toStdString());
    const QString out = dir.filePath("lorenz.svg");
    // The size is given only so that the picked names can be passed after it.
    const Chart chart = writeChart(file, "lorenz", out, series, { 1200, 800 }, names);
    QCOMPARE(int(chart.fault), fault);
    if (fault != int(gini::ChartFault::None)) {
        QCOMPARE(chart.error, message);
        // A refused chart leaves no file behind.
        QVERIFY(!QFile::exists(out));
        return;
    }
    QVERIFY2(chart.written, qPrintable(chart.error));
    // Curves of the years the series has (Harbour's first season is not covered).
    const SvgShapes shapes = ReadSvgShapes(readFile(out));
    QVERIFY(shapes.valid);
    // At least one Lorenz curve of thirteen points must be drawn.
    QVERIFY(shapes.count("path", {}, {}, 13) >= 1);
}

void TestReportPage::seriesOfTheFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<QStringList>("series"); // name and years of each series on the page
    // A plain file's series has an empty name, so its entry is " 12": a space, then its twelve
    // years.
    QTest::addRow("a plain file") << Sample << QStringList {} << QStringList { " 12" };
    // The text column is dropped, leaving "sales" with two years: 2019 and the one month of 2020.
    QTest::addRow("a text column left out") << "text-then-sales.csv" << QStringList {} << QStringList { "sales 2" };
    QTest::addRow("two tables") << Inputs + "two-tables.csv" << QStringList {} << QStringList { "Oslo 2", "Bergen 1" };
    QTest::addRow("the second table picked")
        << Inputs + "two-tables.csv" << QStringList { "Bergen" } << QStringList { "Bergen 1" };
}

// One PageSeries for each series the reader keeps, no more: a series left out takes no place.
void TestReportPage::seriesOfTheFile()
{
    QFETCH(QString, file);
    QFETCH(QStringList, picked);
    QFETCH(QStringList, series);
    QTemporaryDir dir;
    if (!file.contains('/')) {
        file = dir.filePath(file);
        writeFile(file, TextThenSales);
    }
    gini::InputSettings settings;
    for (const QString& name : picked)
        settings.options.Series.push_back(name.toStdString());
    std::vector<gini::page::PageSeries> read;
    QString error;
    // The reader fills one PageSeries for each series it keeps, in the order they appear.
    QVERIFY2(gini::ReadReportSeries(local(file), settings, read, error), qPrintable(error));
    QStringList shown;
    for (const gini::page::PageSeries& one : read)
        shown << one.seriesName + " " + QString::number(one.years.size());
    QCOMPARE(shown, series);
}

QTEST_MAIN(TestReportPage)
#include "tst_reportpage.moc"

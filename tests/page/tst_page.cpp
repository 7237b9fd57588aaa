/*
 * Checks the HTML page built from page series. It checks that the page loads nothing and runs
 * nothing, and that it holds its titled parts, table rows and closed screen blocks. It reads the
 * three inline SVG charts back as shapes and counts their lines, curves and cells. It checks that
 * text from the input is escaped and that direction controls are replaced, and that WritePage
 * leaves only a finished file. Most tests build on smallSeries; two read the bundled sample file
 * through ReadPageSeries.
 */
#include "../charts/svgshapes.h"
#include "charts.h"
#include "page.h"
#include "pagesample.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace gini::page;

namespace {

// The stroke colour that the trend chart's Gini line is looked for by.
const QString First = "#0072b2";

// A small series: three years of rising seasonality, a year whose total is 0, a skipped year.
PageSeries smallSeries(const QString& fileName = "sales.csv")
{
    PageSeries series { fileName, "north", 1, {}, {}, {}, {} };
    for (int y = 0; y < 3; ++y) {
        PageYear year;
        year.label = QString::number(2001 + y);
        year.total = 1200;
        std::array<double, 12> shares {};
        std::array<double, 12> cum {};
        double sum = 0;
        for (int m = 0; m < 12; ++m) {
            // Shares rise with the month by 0.2·y points a step and still add up to 100, since the
            // offsets m − 5.5 cancel; for y = 2, January is 6.133 and December 10.533.
            shares[m] = 100.0 / 12 + (m - 5.5) * 0.2 * y;
            // Adds the same amount as the share, so cum ends at 100 and, the shares rising, forms
            // an ascending curve with no sorting.
            sum += 100.0 / 12 + (m - 5.5) * 0.2 * y; // already ascending
            cum[m] = sum;
        }
        year.sharePercent = shares;
        year.cumPercent = cum;
        // Gini 0.01, 0.11 and 0.21; the indices follow, for example 0.121 and 10.8 for 2002.
        year.gini = 0.01 + 0.1 * y;
        year.indices = { { CorrectedGiniIndex, 0.011 + 0.11 * y }, { MonthsEquivalentIndex, 11.8 - y } };
        year.lowest = "JAN";
        year.highest = "DEC";
        // Form feeds separate the screens as ReadPageSeries separates them; arg(y) gives "GINI 1"
        // for 2002, the text pageHoldsTheFourParts looks for.
        year.screens = QString("  SEASONAL PATTERN IN ASCENDING ORDER\n\n   JAN\n\f\n GINI %1\n\f\n").arg(y);
        series.years.push_back(year);
    }
    // A zero-total year has a note and screens but no shares, cumulative values or Gini.
    PageYear zero;
    zero.label = "2004";
    zero.total = 0;
    zero.note = "total is 0";
    zero.lowest = "JAN";
    zero.highest = "DEC";
    zero.screens = "no shares\n";
    series.years.push_back(zero);
    // A skipped year has only its label and the reason, and no screens.
    PageYear skipped;
    skipped.label = "2005";
    skipped.skipped = true;
    skipped.note = "a month is missing";
    series.years.push_back(skipped);
    return series;
}

} // namespace

class TestPage : public QObject {
    Q_OBJECT

private slots:
    void pageStandsAlone();
    void pageHoldsTheFourParts();
    void chartsHoldTheYears();
    void textFromTheInputIsEscaped_data();
    void textFromTheInputIsEscaped();
    void inlineSvgHasNoPrologAndFitsItsBox();
    void writePageReplacesOnlyWhenComplete();
    void sampleFileGivesEveryYear();
    void chartsAloneAreThePagesCharts_data();
    void chartsAloneAreThePagesCharts();
};

void TestPage::pageStandsAlone()
{
    const QByteArray html = PageHtml("Seasonality", { smallSeries() });
    QVERIFY(html.startsWith("<!DOCTYPE html>"));
    QVERIFY(html.contains("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
    QVERIFY(html.contains("<meta charset=\"utf-8\">"));
    QVERIFY(html.contains("@media print"));
    QVERIFY(html.contains("max-width"));
    // Nothing runs and nothing is fetched.
    QVERIFY(!html.contains("<script"));
    QVERIFY(!html.contains("<link"));
    QVERIFY(!html.contains("<img"));
    QVERIFY(!html.contains("@import"));
    QVERIFY(!html.contains("url(http"));
    QVERIFY(!html.contains(" src="));
    // Matches any href, plain or xlink, whose target is neither a fragment in the page nor a
    // base64 PNG.
    const QRegularExpression href(R"((?:xlink:)?href="(?!#|data:image/png;base64,))");
    QVERIFY(!href.match(QString::fromUtf8(html)).hasMatch());
    QVERIFY(!html.contains("<?xml"));
    // The zero-total year has no figures, and none may print as a non-finite number.
    QVERIFY(!html.contains("nan") && !html.contains("inf"));
}

void TestPage::pageHoldsTheFourParts()
{
    const QString html = QString::fromUtf8(PageHtml("Seasonality", { smallSeries() }));
    QVERIFY(html.contains("<title>Seasonality</title>"));
    QVERIFY(html.contains("<h2><bdi>sales.csv</bdi> — <bdi>north</bdi></h2>"));
    // The zero-total year counts among the analysed years; only the skipped one is listed apart.
    QVERIFY2(html.contains("Years analysed (4): 2001, 2002, 2003, 2004. Skipped: 2005 (a month is missing)."),
        qPrintable(html.section("<h2>", 1, 1).left(400)));
    for (const char* part : { "Gini across the years", "Lorenz curves", "Month profile", "Every year" })
        QVERIFY2(html.contains(QString("<h3>%1</h3>").arg(part)), part);
    // One table row a year, skipped and zero-total years included, and every index as a column.
    QCOMPARE(html.count("<tr"), 1 + 5);
    QVERIFY(html.contains("<th>gini_<wbr>corrected</th><th>months_<wbr>equivalent</th>"));
    // Gini is shown with three decimals, the corrected index with four and the months-equivalent
    // with two: 0.011 + 0.11 gives 0.1210, and 11.8 − 1 gives 10.80.
    QVERIFY(html.contains("<tr><td>2002<td>1200<td>0.110<td>0.1210<td>10.80<td>JAN<td>DEC<td></tr>"));
    // No Gini gives "not defined" and empty index cells, and the row is marked with the gap class.
    QVERIFY(html.contains("<tr class=\"gap\"><td>2004<td>0<td>not defined<td><td><td>JAN<td>DEC<td>total is 0</tr>"));
    QVERIFY(html.contains("total is 0"));
    // The skipped year's single cell spans the seven columns after the label.
    QVERIFY(html.contains("<tr class=\"gap\"><td>2005<td colspan=\"7\">skipped: a month is missing</tr>"));
    // The screens, closed, fixed-pitch, one block a year that has them.
    QCOMPARE(html.count("<details>"), 4);
    QCOMPARE(html.count("<details open"), 0);
    // The form feeds are dropped from the block: "JAN\n\f\n GINI 1" becomes "JAN\n\n GINI 1".
    QVERIFY(html.contains("<pre>  SEASONAL PATTERN IN ASCENDING ORDER\n\n   JAN\n\n GINI 1\n\n</pre>"));
}

void TestPage::chartsHoldTheYears()
{
    // The trend as the series' statistics would state it.
    PageSeries series = smallSeries();
    // Slope 0.1 with a band of 0.05 to 0.15; the checks below look for these figures and the
    // verdict text.
    series.trend = PageTrend { 0.1, 0.05, 0.15, "no significant trend (p = 0.5)" };
    const QByteArray html = PageHtml("Seasonality", { series });
    const QList<QByteArray> blocks = SvgBlocks(html);
    // Blocks in page order: trend, Lorenz curves, month profile.
    QCOMPARE(blocks.size(), 3);
    const SvgShapes trend = ReadSvgShapes(blocks[0]);
    const SvgShapes lorenz = ReadSvgShapes(blocks[1]);
    const SvgShapes profile = ReadSvgShapes(blocks[2]);
    QVERIFY2(trend.valid && lorenz.valid && profile.valid, qPrintable(trend.error + lorenz.error + profile.error));
    // The Gini line, unbroken over three years, stops at the zero-total year.
    QCOMPARE(trend.count("path", First, {}, 3), 1);
    QVERIFY(trend.texts().contains("corrected Gini"));
    QVERIFY(trend.texts().contains("months-equivalent"));
    // Sen's line labelled with the page's figures, the caption worded by the test.
    QCOMPARE(trend.texts().filter(QRegularExpression("^Sen's slope 0\\.1 a year$")).size(), 1);
    QVERIFY(html.contains("shaded: its 95 % band, 0.05 to 0.15 a year; no significant trend (p = 0.5)</figcaption>"));
    // Only Sen's slope is described; no least-squares fit is drawn or named.
    QVERIFY(!html.contains("least-squares"));
    // Three curves, the zero-total year has none.
    QCOMPARE(lorenz.count("path", {}, {}, 13), 3);
    // Three rows of twelve cells, grey rows for the years without shares, in each block of six months.
    QCOMPARE(ProfileCells(profile), 36);
    QCOMPARE(profile.count("rect", {}, "#eeeeee"), 2 * 2);
}

void TestPage::textFromTheInputIsEscaped_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("shown");
    QTest::addRow("markup") << "<script>alert(1)</script>.csv"
                            << "&lt;script&gt;alert(1)&lt;/script&gt;.csv";
    QTest::addRow("ampersand and quotes") << "a & \"b\".csv"
                                          << "a &amp; &quot;b&quot;.csv";
    // The escape character becomes U+FFFD and the rest of the name is kept.
    QTest::addRow("a control character") << "a\x1b[2Jb.csv" << QString("a\uFFFD[2Jb.csv");
    // Left open, an override would turn "north 0.184" into "north 481.0" on the page.
    QTest::addRow("a right-to-left override") << QString("sales\u202E.csv") << QString("sales\uFFFD.csv");
    // An isolate and a directional mark are replaced alike, wherever they sit in the name.
    QTest::addRow("an isolate and a mark") << QString("\u2067sales\u200F.csv") << QString("\uFFFDsales\uFFFD.csv");
}

void TestPage::textFromTheInputIsEscaped()
{
    QFETCH(QString, fileName);
    QFETCH(QString, shown);
    PageSeries series = smallSeries(fileName);
    // The name is also used as a year label, so that the table's first cell is checked too.
    series.years.front().label = fileName;
    const QString html = QString::fromUtf8(PageHtml(fileName, { series }));
    // The raw text never appears anywhere on the page.
    QVERIFY(!html.contains(fileName));
    QVERIFY(html.contains("<title>" + shown + "</title>"));
    QVERIFY(html.contains("<h2><bdi>" + shown + "</bdi> — <bdi>north</bdi></h2>"));
    QVERIFY(html.contains("<tr><td>" + shown + "<td>"));
    for (const QByteArray& svg : SvgBlocks(html.toUtf8()))
        QVERIFY(ReadSvgShapes(svg).valid);
}

void TestPage::inlineSvgHasNoPrologAndFitsItsBox()
{
    // A one-year profile with all-zero shares, rendered alone at 900 × 300, which starts with an
    // XML prolog.
    const QByteArray svg = gini::charts::RenderSvg(
        gini::charts::ProfilePainter({ "p", 1, { { "1", std::array<double, 12> {}, {} } } }), QSize(900, 300), "p");
    QVERIFY(svg.startsWith("<?xml"));
    const QByteArray inlined = InlineSvg(svg, "Month profile");
    QVERIFY(inlined.startsWith("<svg"));
    // The root element's attributes: everything up to its first '>'.
    const QByteArray root = inlined.left(inlined.indexOf('>'));
    // No size in millimetres; the view box keeps the render size and the width follows the page.
    QVERIFY2(!root.contains("mm\""), root.constData());
    QVERIFY(root.contains("width=\"100%\""));
    QVERIFY(root.contains("viewBox=\"0 0 900 300\""));
    QVERIFY(root.contains("aria-label=\"Month profile\""));
    QVERIFY(ReadSvgShapes(inlined).valid);
}

void TestPage::writePageReplacesOnlyWhenComplete()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.html");
    QString error;
    QVERIFY2(WritePage(path, "Seasonality", { smallSeries() }, error), qPrintable(error));
    // No temporary or side file is left next to the written page.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "report.html" });
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The file holds exactly the bytes PageHtml gives for the same input.
    QCOMPARE(written.readAll(), PageHtml("Seasonality", { smallSeries() }));

    // A page that cannot be written says where and why, and leaves nothing behind.
    const QString missing = dir.filePath("missing/report.html");
    QVERIFY(!WritePage(missing, "Seasonality", { smallSeries() }, error));
    QVERIFY2(error.startsWith(missing + ": "), qPrintable(error));
    // The failed write adds nothing, and the earlier page is still there.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "report.html" });
}

void TestPage::sampleFileGivesEveryYear()
{
    PageSeries series;
    QString error;
    QVERIFY2(ReadPageSeries(GINI_SAMPLE_DATA "/airpassengers.csv", 1949, series, error), qPrintable(error));
    // The sample gives twelve years, the first labelled 1949 and with a Gini value.
    QCOMPARE(series.years.size(), std::size_t(12));
    QCOMPARE(series.years.front().label, QString("1949"));
    QVERIFY(series.years.front().gini.has_value());
    const QByteArray html = PageHtml("airpassengers.csv", { series });
    const QList<QByteArray> blocks = SvgBlocks(html);
    QCOMPARE(blocks.size(), 3);
    // One Lorenz curve and one profile row of twelve cells for each of the twelve years.
    QCOMPARE(ReadSvgShapes(blocks[1]).count("path", {}, {}, 13), 12);
    QCOMPARE(ProfileCells(ReadSvgShapes(blocks[2])), 12 * 12);

    // A bad file stops with the reader's message and gives no series.
    QTemporaryDir dir;
    QFile bad(dir.filePath("bad.csv"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The third field is not a number, so the first line fails.
    bad.write("1,2,x\n");
    bad.close();
    QVERIFY(!ReadPageSeries(bad.fileName(), 1, series, error));
    QVERIFY2(error.contains("bad.csv") && error.contains("line 1"), qPrintable(error));
}

void TestPage::chartsAloneAreThePagesCharts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("block");
    QTest::addRow("trend") << "trend" << 0;
    // The block index is the chart's place on the page, which differs from the order
    // PageChartNames lists them in.
    QTest::addRow("lorenz") << "lorenz" << 1;
    QTest::addRow("profile") << "profile" << 2;
}

void TestPage::chartsAloneAreThePagesCharts()
{
    QFETCH(QString, name);
    QFETCH(int, block);
    QCOMPARE(PageChartNames(), (QStringList { "lorenz", "trend", "profile" }));
    // An unknown name, or a known one with different case, finds no chart.
    QVERIFY(!PageChartNamed("pie"));
    QVERIFY(!PageChartNamed("Lorenz"));
    const std::optional<PageChart> chart = PageChartNamed(name);
    QVERIFY(chart);
    const PageSeries series = smallSeries();
    // Rendered alone at another size; only texts and shape counts are compared, not coordinates.
    const QByteArray alone = PageChartSvg(*chart, series, QSize(1200, 800), name);
    const QByteArray onPage = SvgBlocks(PageHtml("Seasonality", { series }))[block];
    const SvgShapes a = ReadSvgShapes(alone);
    const SvgShapes b = ReadSvgShapes(onPage);
    QVERIFY(a.valid && b.valid);
    QCOMPARE(a.texts(), b.texts());
    QCOMPARE(a.count("path"), b.count("path"));
    QCOMPARE(a.count("rect"), b.count("rect"));
}

// The moc output is included because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestPage)
#include "tst_page.moc"

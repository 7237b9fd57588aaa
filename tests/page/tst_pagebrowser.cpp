#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cmath>

// The batch report's page of the sample file printed to PDF by a real browser: every year and coefficient must be on
// the pages, and the charts must not spill over more pages than they were laid out for.
class TestPageBrowser : public QObject {
    Q_OBJECT

private slots:
    void samplePagePrintsWhole();
    void textStaysReadableAtPhoneWidth_data();
    void textStaysReadableAtPhoneWidth();
    void chartTextStaysInsideAndApart_data();
    void chartTextStaysInsideAndApart();
};

namespace {

// Runs a program to its end, or fails after `seconds`; its standard output.
bool run(const QString& program, const QStringList& arguments, int seconds, QByteArray& output, QString& problem)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        problem = program + ": " + process.errorString();
        return false;
    }
    if (!process.waitForFinished(seconds * 1000)) {
        process.kill();
        process.waitForFinished(5000);
        problem = program + ": no end after " + QString::number(seconds) + " s";
        return false;
    }
    output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        problem = program + " failed: " + QString::fromLocal8Bit(process.readAllStandardError().right(2000));
        return false;
    }
    return true;
}

// A panel as a statistics office exports it: long names with commas, quoted.
const char* const LongNames = R"(series,year,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec
"Accommodation and food service activities, overnight stays of non-residents in hotels and similar",2019,80,85,95,110,130,160,190,185,140,110,90,85
"Accommodation and food service activities, overnight stays of non-residents in hotels and similar",2020,82,86,60,20,25,90,170,175,120,80,50,60
"Accommodation and food service activities, overnight stays of non-residents in hotels and similar",2021,40,42,50,60,90,140,180,182,130,100,85,88
"Bodø, Nordland",2019,10,12,14,16,18,20,22,20,18,16,14,12
"Bodø, Nordland",2020,11,12,13,15,19,21,23,21,17,15,13,12
"Bodø, Nordland",2021,12,12,14,16,18,22,24,22,18,16,14,13
)";

// The page laid out in a frame of a phone's width (Chromium's own window is never narrower than
// 500 pixels), the smallest text measured as drawn: a font size times the scale of the SVG it
// sits in. Scroll bars are hidden as a phone's are. The page itself holds no script; the frame
// around it does.
const char* const MeasuringFrame = R"(<!DOCTYPE html><html><body style="margin:0">
<iframe id="page" src="PAGE" style="width:WIDTHpx;height:800px;border:0"></iframe>
<script>
document.getElementById('page').addEventListener('load', () => {
  const doc = document.getElementById('page').contentDocument;
  const view = doc.defaultView;
  let least = Infinity, what = '';
  for (const el of doc.querySelectorAll('body *')) {
    if (el.closest('details:not([open]) > :not(summary)') || el.closest('title')) continue;
    if (![...el.childNodes].some(n => n.nodeType === 3 && n.textContent.trim())) continue;
    const box = el.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) continue;
    let size = parseFloat(view.getComputedStyle(el).fontSize);
    if (el instanceof view.SVGElement) { const m = el.getScreenCTM(); size *= Math.hypot(m.a, m.b); }
    if (size < least) { least = size; what = el.tagName + ' ' + el.textContent.trim().slice(0, 40); }
  }
  const out = document.createElement('output');
  out.id = 'measured';
  out.textContent = doc.documentElement.scrollWidth + ' ' + least.toFixed(2) + ' ' + what;
  document.body.append(out);
});
</script></body></html>
)";

// Twelve years of a balance, net flows that are negative in winter and shrink year by year; in
// 2015 December takes the year's total down to 435, so that January's "share" is -2011 %.
QByteArray balanceRows(const QString& prefix)
{
    const double base[] = { -8750, -3200, 1500, 4200, 6100, 7900, 8800, 7400, 3900, 600, -2500, -6900 };
    QByteArray rows;
    for (int i = 0; i < 12; ++i) {
        double month[12];
        double total = 0;
        for (int m = 0; m < 12; ++m)
            total += month[m] = std::round(base[m] * (1 - 0.05 * i) * 10) / 10;
        if (2010 + i == 2015)
            month[11] -= total - 435;
        QString row = prefix + QString::number(2010 + i);
        for (const double value : month)
            row += "," + QString::number(value, 'f', 1);
        rows += row.toUtf8() + "\r\n";
    }
    return rows;
}

// A panel as a spreadsheet saves it as CSV (a byte-order mark, CRLF, names with commas quoted):
// four long names whose seasonality falls by close amounts and whose mean Gini values lie within
// a hundredth, three short ones close to them, a balance with negative months (one year's total
// near zero, so that its "shares" run to thousands of percent) and a series of one year.
QByteArray panelAsExported()
{
    QByteArray csv = "\xEF\xBB\xBFseries,year,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\r\n";
    const QStringList names = { "Accommodation and food service activities, overnight stays of non-residents, North",
        "Accommodation and food service activities, overnight stays of non-residents, South",
        "Accommodation and food service activities, overnight stays of non-residents, East",
        "Accommodation and food service activities, overnight stays of non-residents, West", "Bodø, Nordland",
        "Tromsø, Troms", "Alta, Finnmark" };
    for (int k = 0; k < names.size(); ++k)
        for (int i = 0; i < 12; ++i) {
            const double amplitude = 0.30 - 0.002 * k - (0.004 + 0.0003 * k) * i + 0.01 * std::sin(3 * i + k);
            QString row = (names[k].contains(',') ? '"' + names[k] + '"' : names[k]) + "," + QString::number(2010 + i);
            for (int m = 0; m < 12; ++m)
                row += "," + QString::number(1000 * (1 + amplitude * std::cos(2 * M_PI * (m - 6.5) / 12)), 'f', 1);
            csv += row.toUtf8() + "\r\n";
        }
    csv += balanceRows("\"Net migration balance, persons\",");
    csv += "One analysed year,2021,5,6,7,9,12,15,18,17,13,9,7,6\r\n";
    return csv;
}

// The page laid out in a frame WIDTH pixels wide, as MeasuringFrame does, and measured as a reader
// sees it: the page's width, the smallest text as drawn, then one line for each text of a chart
// whose box leaves its SVG's view box or overlaps another text of the same chart, and for each
// table that scrolls sideways in its box.
const char* const InsideFrame = R"(<!DOCTYPE html><html><body style="margin:0">
<iframe id="page" src="PAGE" style="width:WIDTHpx;height:800px;border:0"></iframe>
<script>
document.getElementById('page').addEventListener('load', () => {
  const doc = document.getElementById('page').contentDocument;
  const view = doc.defaultView;
  const lines = [];
  const box = r => [r.left, r.top, r.right, r.bottom].map(v => v.toFixed(1)).join(',');
  let least = Infinity, what = '';
  for (const el of doc.querySelectorAll('body *')) {
    if (el.closest('details:not([open]) > :not(summary)') || el.closest('title')) continue;
    if (![...el.childNodes].some(n => n.nodeType === 3 && n.textContent.trim())) continue;
    const r = el.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) continue;
    let size = parseFloat(view.getComputedStyle(el).fontSize);
    if (el instanceof view.SVGElement) { const m = el.getScreenCTM(); size *= Math.hypot(m.a, m.b); }
    if (size < least) { least = size; what = el.tagName + ' ' + el.textContent.trim().slice(0, 40); }
  }
  for (const svg of doc.querySelectorAll('svg')) {
    const frame = svg.getBoundingClientRect();
    const texts = [...svg.querySelectorAll('text')].filter(t => t.textContent.trim());
    const boxes = texts.map(t => t.getBoundingClientRect());
    texts.forEach((t, i) => {
      const r = boxes[i];
      if (r.left < frame.left - 0.5 || r.right > frame.right + 0.5 || r.top < frame.top - 0.5
          || r.bottom > frame.bottom + 0.5)
        lines.push('outside its view box: "' + t.textContent + '" at ' + box(r) + ' in ' + box(frame));
      for (let j = 0; j < i; ++j) {
        const o = boxes[j];
        if (Math.min(r.right, o.right) - Math.max(r.left, o.left) > 0.5
            && Math.min(r.bottom, o.bottom) - Math.max(r.top, o.top) > 0.5)
          lines.push('overlapping: "' + t.textContent + '" and "' + texts[j].textContent + '"');
      }
    });
  }
  for (const table of doc.querySelectorAll('.table-box'))
    if (table.closest('details:not([open])') === null && table.scrollWidth > table.clientWidth + 1)
      lines.push('table scrolls: ' + table.scrollWidth + ' in ' + table.clientWidth + ', first row: '
                 + table.querySelector('tr').textContent.slice(0, 80));
  const out = document.createElement('output');
  out.id = 'measured';
  out.textContent = doc.documentElement.scrollWidth + ' ' + least.toFixed(2) + ' ' + what + '\n' + lines.join('\n');
  document.body.append(out);
});
</script></body></html>
)";
} // namespace

void TestPageBrowser::textStaysReadableAtPhoneWidth_data()
{
    QTest::addColumn<QString>("data"); // a sample file, or empty for LongNames
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("shown"); // the page measured, in the output folder; empty: the output
    QTest::addRow("one series") << GINI_SAMPLE_DATA "/airpassengers.csv"
                                << "report.html" << QString();
    QTest::addRow("the overview of a panel") << QString() << "panel/"
                                             << "index.html";
    QTest::addRow("a series' page of a panel") << QString() << "panel/"
                                               << "bod";
}

void TestPageBrowser::textStaysReadableAtPhoneWidth()
{
    QFETCH(QString, data);
    QFETCH(QString, output);
    QFETCH(QString, shown);
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty())
        QSKIP("chromium is not installed");
    QTemporaryDir dir;
    if (data.isEmpty()) {
        data = dir.filePath("panel.csv");
        QFile file(data);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(LongNames);
    }
    QByteArray printed;
    QString problem;
    QVERIFY2(
        run(GINI_REPORT, { "--html", data, "-o", dir.filePath(output) }, 120, printed, problem), qPrintable(problem));
    QString page = dir.filePath(output);
    if (!shown.isEmpty()) {
        // The page whose name starts so: a series' page is named after the series.
        const QStringList pages = QDir(page).entryList({ shown + "*" }, QDir::Files);
        QCOMPARE(pages.size(), 1);
        page = QDir(page).filePath(pages.front());
    }

    const int width = 360;
    const QString frame = dir.filePath("frame.html");
    QFile file(frame);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QString(MeasuringFrame)
                   .replace("PAGE", QUrl::fromLocalFile(page).toString())
                   .replace("WIDTH", QString::number(width))
                   .toUtf8());
    file.close();
    QVERIFY2(run(chromium,
                 { "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--hide-scrollbars",
                     "--allow-file-access-from-files", "--user-data-dir=" + dir.filePath("profile"), "--dump-dom",
                     QUrl::fromLocalFile(frame).toString() },
                 180, printed, problem),
        qPrintable(problem));
    const QRegularExpressionMatch measured
        = QRegularExpression("<output id=\"measured\">(\\d+) ([0-9.]+) ([^<]*)</output>")
              .match(QString::fromUtf8(printed));
    QVERIFY2(measured.hasMatch(), printed.right(500).constData());
    // Nothing wider than the phone: only a table scrolls, inside its own box.
    QVERIFY2(measured.captured(1).toInt() <= width, qPrintable(measured.captured(0)));
    // The smallest text drawn at least 11 CSS pixels high.
    QVERIFY2(measured.captured(2).toDouble() >= 11, qPrintable(measured.captured(0)));
}

void TestPageBrowser::samplePagePrintsWhole()
{
    const QString chromium = QStandardPaths::findExecutable("chromium");
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (chromium.isEmpty() || pdftotext.isEmpty())
        QSKIP("chromium or pdftotext is not installed");

    QTemporaryDir dir;
    const QString page = dir.filePath("report.html");
    const QString pdf = dir.filePath("report.pdf");
    QByteArray output;
    QString problem;
    QVERIFY2(run(GINI_REPORT, { "--html", GINI_SAMPLE_DATA "/airpassengers.csv", "-o", page }, 120, output, problem),
        qPrintable(problem));
    // Each year's label and coefficient as the CSV gives them.
    QVERIFY2(run(GINI_REPORT, { "--csv", GINI_SAMPLE_DATA "/airpassengers.csv" }, 120, output, problem),
        qPrintable(problem));
    QList<QPair<QString, QString>> years;
    for (const QString& row : QString::fromUtf8(output).split("\r\n", Qt::SkipEmptyParts).mid(1)) {
        const QStringList fields = row.split(',');
        years.append({ fields[0], QString::number(fields[2].toDouble(), 'f', 3) });
    }
    QCOMPARE(years.size(), 12);

    // As root Chromium needs --no-sandbox; its own profile directory keeps it from any other.
    QVERIFY2(run(chromium,
                 { "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--no-pdf-header-footer",
                     "--user-data-dir=" + dir.filePath("profile"), "--print-to-pdf=" + pdf, "file://" + page },
                 180, output, problem),
        qPrintable(problem));
    QVERIFY2(run(pdftotext, { "-layout", pdf, "-" }, 60, output, problem), qPrintable(problem));
    const QString text = QString::fromUtf8(output);

    QVERIFY2(text.contains("Seasonality of airpassengers.csv"), qPrintable(text.left(500)));
    // Every year's row of the table: label, total, Gini.
    for (const auto& [label, gini] : years)
        QVERIFY2(text.contains(
                     QRegularExpression("(^|\\s)" + label + "\\s+\\S+\\s+" + QRegularExpression::escape(gini) + "\\s")),
            qPrintable(label + " " + gini));
    // The table's last columns are printed, not cut off at the page's edge.
    for (const char* part :
        { "Gini across the years", "Lorenz curves", "Month profile", "Every year", "concentration", "Highest" })
        QVERIFY2(text.contains(part), part);

    // pdftotext ends every page with a form feed. Each chart on one page, from its heading to its
    // caption, and no more pages than a page a chart and two for the rest.
    const QStringList pages = text.split('\f');
    const auto pageOf = [&](const QString& part) {
        for (qsizetype i = 0; i < pages.size(); ++i)
            if (pages[i].contains(part))
                return i;
        return qsizetype(-1);
    };
    for (const auto& [heading, caption] :
        { std::pair { "Gini across the years", "Gini coefficient of each year" },
            std::pair { "Lorenz curves", "The dashed diagonal" }, std::pair { "Month profile", "Each month's share" } })
        QVERIFY2(pageOf(heading) >= 0 && pageOf(heading) == pageOf(caption), heading);
    QVERIFY2(text.count('\f') <= 5, qPrintable(QString::number(text.count('\f'))));
}

void TestPageBrowser::chartTextStaysInsideAndApart_data()
{
    QTest::addColumn<bool>("panel"); // the generated panel, or a file of the balance alone
    QTest::addColumn<QString>("shown"); // the page measured, by the start of its name; empty: the output
    QTest::addColumn<int>("width");
    for (const int width : { 360, 1280 }) {
        QTest::addRow("one series with negative months, %d px", width) << false << QString() << width;
        QTest::addRow("the overview of a panel, %d px", width) << true << "index" << width;
        QTest::addRow("a long-named series' page of a panel, %d px", width) << true << "accommodation" << width;
        QTest::addRow("a panel's series with negative months, %d px", width) << true << "net-migration" << width;
        QTest::addRow("a panel's series of one year, %d px", width) << true << "one-analysed" << width;
    }
}

void TestPageBrowser::chartTextStaysInsideAndApart()
{
    QFETCH(bool, panel);
    QFETCH(QString, shown);
    QFETCH(int, width);
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty())
        QSKIP("chromium is not installed");
    QTemporaryDir dir;
    const QString data = dir.filePath(panel ? "panel.csv" : "balance.csv");
    QFile file(data);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(panel ? panelAsExported()
                     : "\xEF\xBB\xBFyear,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\r\n" + balanceRows(QString()));
    file.close();
    const QString output = dir.filePath(panel ? "panel/" : "report.html");
    QByteArray printed;
    QString problem;
    QVERIFY2(run(GINI_REPORT, { "--html", data, "-o", output }, 120, printed, problem), qPrintable(problem));
    QString page = output;
    if (panel) {
        // The first of the pages whose names start so: the long names make the same slug.
        const QStringList pages = QDir(output).entryList({ shown + "*" }, QDir::Files, QDir::Name);
        QVERIFY(!pages.isEmpty());
        page = QDir(output).filePath(pages.front());
    }
    QFile frame(dir.filePath("frame.html"));
    QVERIFY(frame.open(QIODevice::WriteOnly));
    frame.write(QString(InsideFrame)
                    .replace("PAGE", QUrl::fromLocalFile(page).toString())
                    .replace("WIDTH", QString::number(width))
                    .toUtf8());
    frame.close();
    QVERIFY2(run(chromium,
                 { "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--hide-scrollbars",
                     "--allow-file-access-from-files", "--user-data-dir=" + dir.filePath("profile"), "--dump-dom",
                     QUrl::fromLocalFile(frame.fileName()).toString() },
                 180, printed, problem),
        qPrintable(problem));
    const QRegularExpressionMatch measured
        = QRegularExpression("<output id=\"measured\">(\\d+) ([0-9.]+) ([^\\n<]*)\\n([^<]*)</output>")
              .match(QString::fromUtf8(printed));
    QVERIFY2(measured.hasMatch(), printed.right(500).constData());
    const QString faults = measured.captured(4).replace("&quot;", "\"").replace("&amp;", "&");
    // A table may scroll in its own box, except the overview's on a wide screen, which has the
    // room; no chart's text may leave its box or cover another, at either width.
    const bool tableFits = panel && shown == "index" && width >= 1280;
    QStringList kept;
    for (const QString& fault : faults.split('\n', Qt::SkipEmptyParts))
        if (tableFits || !fault.startsWith("table scrolls"))
            kept << fault;
    QVERIFY2(kept.isEmpty(), qPrintable(kept.join('\n')));
    QVERIFY2(measured.captured(1).toInt() <= width, qPrintable(measured.captured(0)));
    if (width <= 360)
        QVERIFY2(measured.captured(2).toDouble() >= 11, qPrintable(measured.captured(0)));
}

QTEST_MAIN(TestPageBrowser)
#include "tst_pagebrowser.moc"

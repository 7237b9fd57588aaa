#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The batch report's page of the sample file printed to PDF by a real browser: every year and coefficient must be on
// the pages, and the charts must not spill over more pages than they were laid out for.
class TestPageBrowser : public QObject {
    Q_OBJECT

private slots:
    void samplePagePrintsWhole();
    void textStaysReadableAtPhoneWidth_data();
    void textStaysReadableAtPhoneWidth();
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

    // pdftotext ends every page with a form feed. Heading and the Gini chart, the Lorenz curves,
    // the month profile, then the table and the closed screens: a chart cut in two would add a page.
    const int pages = int(text.count('\f'));
    QCOMPARE(pages, 4);
}

QTEST_MAIN(TestPageBrowser)
#include "tst_pagebrowser.moc"

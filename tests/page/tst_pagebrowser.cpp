#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The batch report's page of the sample file printed to PDF by a real browser: every year and coefficient must be on
// the pages, and the charts must not spill over more pages than they were laid out for.
class TestPageBrowser : public QObject {
    Q_OBJECT

private slots:
    void samplePagePrintsWhole();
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

} // namespace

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

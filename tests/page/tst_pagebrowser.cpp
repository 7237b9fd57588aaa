#include "page.h"
#include "pagesample.h"
#include "screens.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace gini::page;

// The sample page printed to PDF by a real browser: every year and coefficient must be on the
// pages, and the charts must not spill over more pages than they were laid out for.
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

    PageSeries series;
    QString error;
    QVERIFY2(ReadPageSeries(GINI_SAMPLE_DATA "/airpassengers.csv", 1949, series, error), qPrintable(error));
    QTemporaryDir dir;
    const QString page = dir.filePath("report.html");
    const QString pdf = dir.filePath("report.pdf");
    QVERIFY2(WritePage(page, "Seasonality of airpassengers.csv", { series }, error), qPrintable(error));

    QByteArray output;
    QString problem;
    // As root Chromium needs --no-sandbox; its own profile directory keeps it from any other.
    QVERIFY2(run(chromium,
                 { "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--no-pdf-header-footer",
                     "--user-data-dir=" + dir.filePath("profile"), "--print-to-pdf=" + pdf, "file://" + page },
                 180, output, problem),
        qPrintable(problem));
    QVERIFY2(run(pdftotext, { "-layout", pdf, "-" }, 60, output, problem), qPrintable(problem));
    const QString text = QString::fromUtf8(output);

    QVERIFY2(text.contains("Seasonality of airpassengers.csv"), qPrintable(text.left(500)));
    for (const PageYear& year : series.years) {
        QVERIFY2(text.contains(year.label), qPrintable(year.label));
        const QString gini = QString::fromStdString(gini::FormatGini(*year.gini));
        QVERIFY2(text.contains(QRegularExpression(year.label + "\\s+\\S+\\s+" + QRegularExpression::escape(gini))),
            qPrintable(year.label + " " + gini));
    }
    for (const char* part : { "Gini across the years", "Lorenz curves", "Month profile", "Every year" })
        QVERIFY2(text.contains(part), part);

    // pdftotext ends every page with a form feed. Heading and the Gini chart, the Lorenz curves,
    // the month profile, then the table and the closed screens: a chart cut in two would add a page.
    const int pages = int(text.count('\f'));
    QCOMPARE(pages, 4);
}

QTEST_MAIN(TestPageBrowser)
#include "tst_pagebrowser.moc"

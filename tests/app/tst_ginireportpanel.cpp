// The report pages of a panel of many series through gini-report, as a user runs it: an overview and
// a page a series in a folder, or the overview and the first series in one file; and an output that
// cannot be written refused before the input is read.
#include "processsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <unistd.h>

namespace {

using gini::test::readFile;
using gini::test::Run;

// Forwards to gini::test::run so each test can call run(program, arguments) unqualified. The
// process handling lives in gini::test::run.
Run run(const QString& program, const QStringList& arguments) { return gini::test::run(program, arguments); }

// Names a file system or a page could trip over, among plain ones.
QStringList panelNames(int count)
{
    // The seven fixed names hold a comma, a non-ASCII letter, a path climb, the overview page's
    // own stem, a leading dot, a space and a slash. folderOfPages expects every one of them to end
    // up with a page name of plain letters, digits and hyphens.
    QStringList names { "Sales, north", "Bodø", "../x", "index", ".hidden", "sales north", "Ünïcödé/Ω" };
    // Filler starts at the current size, so panelNames(30) gives the seven fixed names plus "store
    // 07" to "store 29". A count below seven still returns all seven fixed names.
    for (int i = names.size(); i < count; ++i)
        names << QString("store %1").arg(i, 2, 10, QChar('0'));
    return names;
}

// A table with a series column as a spreadsheet exports it: names quoted where they hold a comma, each
// series with its own seeded strength of season over 8 years.
QByteArray panelTable(const QStringList& names)
{
    // A fixed seed makes the table byte for byte the same on every call. Two tests that pass the
    // same names therefore see the same values.
    QRandomGenerator random(20261213);
    // Rows end in CRLF, and meanGini splits the --csv output on the same CRLF.
    QByteArray text = "series,year,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\r\n";
    for (const QString& name : names) {
        // Each series draws its own strength in [0, 0.9). Series then differ in how seasonal they
        // are, so their mean Gini differ and the ranking has something to order.
        const double strength = random.bounded(0.9);
        QByteArray quoted = name.toUtf8();
        // Only a comma triggers quoting, so "Sales, north" is written as "\"Sales, north\"" and
        // the comma stays inside the first field.
        if (quoted.contains(','))
            quoted = '"' + quoted + '"';
        // Eight rows a series, 2010 to 2017. With 12 names that makes 96 data rows, which
        // dataErrorLeavesNoPages relies on.
        for (int year = 2010; year < 2018; ++year) {
            text += quoted + ',' + QByteArray::number(year);
            for (int month = 0; month < 12; ++month) {
                // The value swings around 1 by the series' strength, plus up to 0.1 of noise. With
                // strength 0.5 and month 3, 3 * 0.5236 = 1.5708, whose sine is about 1.0, so
                // season is about 1.5 plus noise.
                const double season = 1 + strength * std::sin(month * 0.5236) + random.bounded(0.1);
                // Scaling by 1000 and rounding keeps every cell a whole number, e.g. 1.5 becomes
                // 1500. Since strength < 0.9, season is at least 0.1, so every cell is at least
                // 100 and never negative.
                text += ',' + QByteArray::number(std::round(season * 1000));
            }
            text += "\r\n";
        }
    }
    return text;
}

// The series of the CSV with their mean Gini.
std::map<QString, double> meanGini(const QByteArray& csv)
{
    // Holds a sum and a row count for each name. std::map keeps the names sorted, so the result
    // does not depend on row order.
    std::map<QString, std::pair<double, int>> sums;
    // The first group takes a quoted field with doubled quotes inside, or an unquoted field up to
    // the comma. Two fields are then skipped, and the fourth field is captured as the value this
    // function averages.
    static const QRegularExpression row("^(\"(?:[^\"]|\"\")*\"|[^,]*),[^,]*,[^,]*,([^,]*),");
    // mid(1) drops the header line. If the output used bare LF line ends, it would stay one line,
    // mid(1) would drop it, and the map would come back empty.
    for (const QString& line : QString::fromUtf8(csv).split("\r\n", Qt::SkipEmptyParts).mid(1)) {
        const QRegularExpressionMatch match = row.match(line);
        // A line with fewer than four commas, or one the pattern cannot read, is skipped rather
        // than failing the test.
        if (!match.hasMatch())
            continue;
        QString name = match.captured(1);
        // Strips the outer quotes and turns each doubled quote into one, so "\"Sales, north\""
        // becomes Sales, north and matches m_names.
        if (name.startsWith('"'))
            name = name.mid(1, name.size() - 2).replace("\"\"", "\"");
        // operator[] inserts a zero sum and a zero count for a name seen for the first time.
        auto& [sum, count] = sums[name];
        sum += match.captured(2).toDouble();
        ++count;
    }
    std::map<QString, double> means;
    // An entry is only created together with its increment, so its count is at least 1. A sum of
    // 0.8 over 4 rows gives 0.2.
    for (const auto& [name, sum] : sums)
        means[name] = sum.first / sum.second;
    return means;
}

// Reverses the four entities the report escapes.
QString unescape(QString html)
{
    // &amp; is replaced last. Doing it first would turn "&amp;lt;" into "&lt;" and then into "<",
    // whereas this order leaves it as "&lt;".
    return html.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
}

} // namespace

// Each slot runs gini-report as a child process on a generated or hand-written CSV, then inspects
// its exit code, standard error and the files it wrote.
class TestReportPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void outputCheckedFirst_data();
    void outputCheckedFirst();
    void folderOfPages();
    void oneFileHoldsTheFirstSeries();
    void pagesPrintInBrowser();
    void yearsOldestFirst_data();
    void yearsOldestFirst();
    void dataErrorLeavesNoPages_data();
    void dataErrorLeavesNoPages();
    void onePageEachSeries_data();
    void onePageEachSeries();
    void smallChartSaysWhyNoLine_data();
    void smallChartSaysWhyNoLine();
    void chartStatesTheTextsTrend_data();
    void chartStatesTheTextsTrend();

private:
    // Shared by every slot for the object's lifetime. It holds panel.csv and the folders written
    // by folderOfPages.
    QTemporaryDir m_dir;
    // The 30 series names in the order panelTable wrote them. folderOfPages compares the
    // overview's ranking against this list.
    QStringList m_names;
    // Path of the shared table. initTestCase must run before any slot that reads it.
    QString m_table;
};

void TestReportPanel::initTestCase()
{
    // Thirty names give 7 fixed and 23 filler series, 240 data rows in all.
    m_names = panelNames(30);
    m_table = m_dir.filePath("panel.csv");
    QFile file(m_table);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile closes when it leaves scope, so the table is flushed before any slot starts
    // gini-report on it.
    file.write(panelTable(m_names));
}

void TestReportPanel::outputCheckedFirst_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // With a trailing slash the output is the folder itself, so the nearest missing ancestor
    // reported is its parent /no/such. Without the slash the page's folder /no/such/folder is
    // named instead.
    QTest::addRow("a folder whose parent is missing")
        << QStringList { "--html", "-o", "/no/such/folder/" } << "the folder /no/such does not exist";
    QTest::addRow("a page in a missing folder")
        << QStringList { "--html", "-o", "/no/such/folder/page.html" } << "the folder /no/such/folder does not exist";
    QTest::addRow("a chart in a missing folder")
        << QStringList { "--chart", "trend", "-o", "/no/such/trend.svg" } << "the folder /no/such does not exist";
    // FILE and LOCKED are placeholders. outputCheckedFirst swaps in a plain file and a read-only
    // folder made in a fresh temporary directory.
    QTest::addRow("a page under a file") << QStringList { "--html", "-o", "FILE/page.html" } << "is not a folder";
    QTest::addRow("an unwritable folder") << QStringList { "--html", "-o", "LOCKED/page.html" } << "is not writable";
}

// The input named does not exist: a message about the output shows that the output came first.
void TestReportPanel::outputCheckedFirst()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QFile file(dir.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The folder gets read and execute for its owner only, so no file can be created in it.
    QVERIFY(QDir(dir.path()).mkdir("locked"));
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
    // Root ignores permission bits, so the LOCKED row could not fail and is skipped. The check
    // must run before the replace below, while the argument still starts with the placeholder.
    if (arguments.last().startsWith("LOCKED") && geteuid() == 0)
        QSKIP("root writes into any folder");
    // Every data row puts the -o value last, so only that argument needs the placeholders
    // replaced.
    arguments.last().replace("FILE", dir.filePath("file")).replace("LOCKED", dir.filePath("locked"));
    // The input is appended after the output and does not exist. If gini-report read its input
    // first, the error would name that file instead.
    const Run done = run(GINI_REPORT, arguments << dir.filePath("no-such-input.csv"));
    QVERIFY2(done.exitCode == 1, done.err.constData());
    QVERIFY2(done.err.contains(message.toUtf8()), done.err.constData());
    // No mention of the input shows the run stopped at the output check and never opened the CSV.
    QVERIFY2(!done.err.contains("no-such-input"), done.err.constData());
}

void TestReportPanel::folderOfPages()
{
    // The trailing slash asks for a folder of pages. The folder does not exist yet and must be
    // created by the run.
    const QString out = m_dir.filePath("pages/");
    const Run done = run(GINI_REPORT, { "--html", m_table, "-o", out });
    QVERIFY2(done.exitCode == 0, done.err.constData());
    QDir folder(out);
    // Hidden is included so a page such as one named after ".hidden" would be counted and then
    // rejected below.
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden);
    // One page a series plus index.html, 31 files for 30 names. The series named "index" must
    // therefore get a page name other than index.html.
    QCOMPARE(files.size(), m_names.size() + 1);
    QVERIFY(files.contains("index.html"));
    for (const QString& name : files) {
        QVERIFY2(!name.startsWith('.'), qPrintable(name));
        // Only lowercase ASCII letters, digits and hyphens are allowed before .html. Names like
        // "../x" or "Ünïcödé/Ω" must be mapped into that set.
        QVERIFY2(QRegularExpression("^[a-z0-9-]+\\.html$").match(name).hasMatch(), qPrintable(name));
    }

    // The default ranking: every series, highest mean Gini first, as the CSV computes it.
    const QString index = QString::fromUtf8(readFile(folder.filePath("index.html")));
    // The heading opens the ranking table. Searching from it skips any links earlier on the page.
    const qsizetype start = index.indexOf("Every series, by mean Gini");
    QVERIFY(start > 0);
    // The slice ends at the table's close, so links outside the ranking are not counted. If no
    // "</table>" follows, the negative length makes mid return the rest of the page.
    const QString table = index.mid(start, index.indexOf("</table>", start) - start);
    // Captures the link target and the name shown inside bdi, for each ranking row.
    static const QRegularExpression link("<td class=\"name\"><a href=\"([^\"]+)\"><bdi>([^<]*)</bdi></a>");
    QStringList ranked;
    QStringList linked;
    for (const QRegularExpressionMatch& match : link.globalMatch(table)) {
        linked << match.captured(1);
        // Names arrive HTML-escaped, and unescape brings them back to the raw names in m_names.
        ranked << unescape(match.captured(2));
    }
    // The Gini figures come from gini-report's own --csv output for the same table, so the ranking
    // is checked against the program's own numbers.
    const std::map<QString, double> means = meanGini(run(GINI_REPORT, { "--csv", m_table }).out);
    // Every name must come out as its own series, so "Sales, north" and "sales north" are not
    // merged.
    QCOMPARE(means.size(), std::size_t(m_names.size()));
    QStringList expected = m_names;
    // Descending by mean. stable_sort keeps input order among equal means, so a tie is expected in
    // the order the table lists it.
    std::stable_sort(expected.begin(), expected.end(),
        [&](const QString& a, const QString& b) { return means.at(a) > means.at(b); });
    QCOMPARE(ranked, expected);

    // Links both ways: each name leads to its own page, which leads back.
    QCOMPARE(QSet<QString>(linked.begin(), linked.end()).size(), m_names.size());
    // linked[i] and ranked[i] come from the same match, so index i pairs a page with the name that
    // links to it.
    for (qsizetype i = 0; i < linked.size(); ++i) {
        const QString page = QString::fromUtf8(readFile(folder.filePath(linked[i])));
        QVERIFY2(!page.isEmpty(), qPrintable(linked[i]));
        QVERIFY(page.contains("<a href=\"index.html\">"));
        // The page must show the series name escaped the same way as in the overview.
        QVERIFY2(page.contains(ranked[i].toHtmlEscaped()), qPrintable(ranked[i]));
        QVERIFY(page.contains("Trend:"));
    }

    // The names are stable: a second run gives the same files.
    const Run again = run(GINI_REPORT, { "--html", m_table, "-o", m_dir.filePath("again") + "/" });
    QVERIFY2(again.exitCode == 0, again.err.constData());
    // A second run into a new folder gives the same file names, so they come from the names alone.
    // The Hidden flag can be dropped here because no name starts with a dot, as checked above.
    QCOMPARE(QDir(m_dir.filePath("again")).entryList(QDir::Files), files);
}

void TestReportPanel::oneFileHoldsTheFirstSeries()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("big.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Sixty series, so the single-file limit of 50 is passed.
    file.write(panelTable(panelNames(60)));
    file.close();
    // An -o ending in a file name, not a slash, asks for the whole report in one file.
    const Run done = run(GINI_REPORT, { "--html", dir.filePath("big.csv"), "-o", dir.filePath("report.html") });
    QVERIFY2(done.exitCode == 0, done.err.constData());
    // The truncation is stated both on standard error and on the page itself.
    QVERIFY2(done.err.contains("the first 50 of the 60 series"), done.err.constData());
    const QString page = QString::fromUtf8(readFile(dir.filePath("report.html")));
    QVERIFY(page.contains("the first 50 of the 60 series"));
    // The prefix leaves the id attribute open, so each of the 50 sections is counted whatever its
    // anchor.
    QCOMPARE(page.count("<section class=\"series\""), 50);
    // Each series on the page is linked from the overview by its anchor.
    static const QRegularExpression anchor("<section class=\"series\" id=\"([^\"]+)\"");
    // Each section's id must be the target of some href="#id" on the same page, so no series is
    // unreachable from the overview.
    for (const QRegularExpressionMatch& match : anchor.globalMatch(page))
        QVERIFY2(page.contains("href=\"#" + match.captured(1) + "\""), qPrintable(match.captured(1)));
}

void TestReportPanel::pagesPrintInBrowser()
{
    const QString chromium = QStandardPaths::findExecutable("chromium");
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // Without these tools the slot is skipped, and the printed output goes unchecked on that
    // machine.
    if (chromium.isEmpty() || pdftotext.isEmpty())
        QSKIP("chromium or pdftotext is not installed");
    QTemporaryDir dir;
    const Run done = run(GINI_REPORT, { "--html", m_table, "-o", dir.filePath("pages") + "/" });
    QVERIFY2(done.exitCode == 0, done.err.constData());
    // The glob expects Bodø's page name to start with "bod-". value(0) yields an empty string if
    // nothing matches, which the next line rejects.
    const QString bodo = QDir(dir.filePath("pages")).entryList({ "bod-*.html" }).value(0);
    QVERIFY(!bodo.isEmpty());
    // Each page is paired with a name its printed text must hold. On Bodø's page the non-ASCII
    // letter has to survive printing.
    for (const auto& [page, expected] :
        { std::pair { QString("index.html"), QString("Sales, north") }, std::pair { bodo, QString("Bodø") } }) {
        const QString pdf = dir.filePath(page + ".pdf");
        // Uses a profile folder inside the temporary directory so no user profile is touched.
        // --no-pdf-header-footer keeps the browser's own header and footer text out of the
        // extracted text.
        const Run printed = run(chromium,
            { "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--no-pdf-header-footer",
                "--user-data-dir=" + dir.filePath("profile"), "--print-to-pdf=" + pdf,
                "file://" + dir.filePath("pages/" + page) });
        // Only the last 2000 bytes of the browser's error output are shown on failure.
        QVERIFY2(printed.exitCode == 0, printed.err.right(2000).constData());
        // pdftotext writes to standard output when the target is "-". -layout keeps words in their
        // printed order on each line.
        const Run text = run(pdftotext, { "-layout", pdf, "-" });
        QVERIFY2(QString::fromUtf8(text.out).contains(expected), qPrintable(page));
        // The page title text must reach print as well, on both pages.
        QVERIFY2(QString::fromUtf8(text.out).contains("Seasonality of panel.csv"), qPrintable(page));
    }
}

void TestReportPanel::yearsOldestFirst_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("page");
    // The glob picks Oslo's page from the folder. In the two single-file rows the name is matched
    // as it stands.
    QTest::addRow("a folder") << "pages/"
                              << "pages/oslo-*.html";
    QTest::addRow("one file") << "report.html"
                              << "report.html";
    // With a single series in the file, the output is named after it and still written as one
    // file.
    QTest::addRow("one file of one series") << "oslo.html"
                                            << "oslo.html";
}

// A dated file that runs newest first, as a statistics office's table often does: every page still
// reads oldest first.
void TestReportPanel::yearsOldestFirst()
{
    QFETCH(QString, output);
    QFETCH(QString, page);
    QTemporaryDir dir;
    // The one-series row gets only an Oslo column. The other rows add a Bergen column.
    QByteArray text = output == "oslo.html" ? "date,Oslo\n" : "date,Oslo,Bergen\n";
    // Years run 2022 down to 2019 and months 12 down to 1, so the file is newest first throughout.
    for (int year = 2022; year >= 2019; --year)
        for (int month = 12; month >= 1; --month) {
            // The value is 10 + month * (2023 - year): 2022-12 gives 22 and 2019-12 gives 58. The
            // seasonal swing differs by year, so the years cannot be confused.
            text
                += QString("%1-%2,%3").arg(year).arg(month, 2, 10, QChar('0')).arg(10 + month * (2023 - year)).toUtf8();
            // Bergen is a constant 5 in the two-series rows.
            text += output == "oslo.html" ? "\n" : ",5\n";
        }
    QFile file(dir.filePath("newest.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    const Run done = run(GINI_REPORT, { "--html", dir.filePath("newest.csv"), "-o", dir.filePath(output) });
    QVERIFY2(done.exitCode == 0, done.err.constData());
    // Splits the expected path into folder and pattern. entryList resolves a glob to its first
    // match, or a plain name to itself.
    const QFileInfo where(dir.filePath(page));
    const QString name = QDir(where.path()).entryList({ where.fileName() }).value(0);
    const QString html = QString::fromUtf8(readFile(where.path() + "/" + name));
    // Four years, listed ascending even though the file lists them descending.
    QVERIFY2(html.contains("Years analysed (4): 2019, 2020, 2021, 2022."), qPrintable(name));
    // The 2019 row must come before the 2022 row in the table.
    QVERIFY(html.indexOf("<tr><td>2019") < html.indexOf("<tr><td>2022"));
    // Needed because indexOf returns -1 when the text is missing, which would let the line above
    // pass with no 2019 row at all.
    QVERIFY(html.indexOf("<tr><td>2019") > 0);
}

void TestReportPanel::dataErrorLeavesNoPages_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("badCell");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    QTest::addRow("a bad cell, a new folder") << false << true << QStringList {} << "line 98";
    QTest::addRow("a bad cell, a folder that holds an older report") << true << true << QStringList {} << "line 98";
    // The twelfth series is one more than the folder may hold: refused when it comes.
    const QString tooMany = "bad.csv: more than 11 series: a folder of pages holds at most 11, one file a series; "
                            "--max-pages N raises it, --series picks some";
    // Twelve series against a limit of 11: the run must fail at the twelfth, after the other pages
    // are written.
    QTest::addRow("more series than --max-pages") << false << false << QStringList { "--max-pages", "11" } << tooMany;
    QTest::addRow("more series than --max-pages, an older report")
        << true << false << QStringList { "--max-pages", "11" } << tooMany;
}

// A bad cell in the last series' rows, or one series too many, after the pages of the others are
// written: nothing of the run is left, and a folder given keeps what it held.
void TestReportPanel::dataErrorLeavesNoPages()
{
    QFETCH(bool, existing);
    QFETCH(bool, badCell);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // The twelve names end with "store 07" to "store 11", so "store 11" is the last series and the
    // bad row continues its rows.
    QByteArray table = panelTable(panelNames(12));
    if (badCell)
        table += "\"store 11\",2018,1,2,3,4,5,6,7,8,9,10,11,x\r\n";
    QFile file(dir.filePath("bad.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(table);
    file.close();
    const QString out = dir.filePath("pages");
    QStringList before;
    if (existing) {
        // For the existing-folder rows, a good report from the shared table fills the folder
        // first, and its entries are recorded.
        const Run done = run(GINI_REPORT, { "--html", m_table, "-o", out + "/" });
        QVERIFY2(done.exitCode == 0, done.err.constData());
        before = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Taken before the failing run, so the comparison below shows the overview is untouched. For a
    // new folder it captures what readFile gives for a missing file.
    const QByteArray index = readFile(out + "/index.html");
    const Run done = run(GINI_REPORT, QStringList { "--html", file.fileName(), "-o", out + "/" } << options);
    QCOMPARE(done.exitCode, 1);
    QVERIFY2(done.err.contains(message.toUtf8()), done.err.constData());
    // A folder the run would have created is gone after the failure, while one that existed stays.
    QCOMPARE(QDir(out).exists(), existing);
    // Same entries, hidden ones included, so no page or temporary file of the failed run remains.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QCOMPARE(readFile(out + "/index.html"), index);
    // Nothing is left beside the folder either. The temporary directory holds only the input and,
    // when given, the older report.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        existing ? QStringList({ "bad.csv", "pages" }) : QStringList { "bad.csv" });
}

void TestReportPanel::onePageEachSeries_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("years"); // each series' years, as its page says them
    // A wide table with LF line ends, where Oslo's and Bergen's rows alternate year by year.
    QByteArray byYear = "series,year,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\n";
    for (int year = 2015; year < 2019; ++year)
        for (const char* name : { "Oslo", "Bergen" })
            byYear += QByteArray(name) + ',' + QByteArray::number(year) + ",1,2,3,4,5,6,7,8,9,10,11,12\n";
    // Listed in the order said.sort() produces, Bergen before Oslo.
    const QStringList both { "Bergen (4): 2015, 2016, 2017, 2018.", "Oslo (4): 2015, 2016, 2017, 2018." };
    QTest::addRow("a table a year at a time") << byYear << QStringList {} << both;
    // Long rows series by series, Oslo's last year cut short: it goes out only at the file's end.
    QByteArray bySeries = "series,date,value\n";
    QByteArray byDate = bySeries;
    for (const char* name : { "Oslo", "Bergen" })
        for (int year = 2015; year < 2019; ++year)
            for (int month = 1; month <= 12; ++month)
                if (!(name[0] == 'O' && year == 2018 && month > 6))
                    bySeries += QString("%1,%2-%3,%4\n")
                                    .arg(name)
                                    .arg(year)
                                    .arg(month, 2, 10, QChar('0'))
                                    .arg(month)
                                    .toUtf8();
    // Long rows where the two series alternate every month.
    for (int year = 2015; year < 2019; ++year)
        for (int month = 1; month <= 12; ++month)
            for (const char* name : { "Oslo", "Bergen" })
                byDate
                    += QString("%1,%2-%3,%4\n").arg(name).arg(year).arg(month, 2, 10, QChar('0')).arg(month).toUtf8();
    // Both long layouts need --input long.
    QTest::addRow("long rows, series by series")
        << bySeries << QStringList { "--input", "long" }
        << QStringList { "Bergen (4): 2015, 2016, 2017, 2018.", "Oslo (3): 2015, 2016, 2017. Skipped: 2018" };
    QTest::addRow("long rows, date by date") << byDate << QStringList { "--input", "long" } << both;
}

// However a file orders its series, each gets one page with every year, and the overview counts
// each once.
void TestReportPanel::onePageEachSeries()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, options);
    QFETCH(QStringList, years);
    QTemporaryDir dir;
    QFile file(dir.filePath("panel.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    const QString out = dir.filePath("pages/");
    // The options sit between --html and the input file.
    const Run done = run(GINI_REPORT, QStringList { "--html" } + options + QStringList { file.fileName(), "-o", out });
    QVERIFY2(done.exitCode == 0, done.err.constData());
    QStringList pages = QDir(out).entryList({ "*.html" }, QDir::Files);
    // removeOne returns false if the overview is missing. Removing it leaves only series pages to
    // read.
    QVERIFY(pages.removeOne("index.html"));
    QStringList said;
    for (const QString& page : pages) {
        const QString html = QString::fromUtf8(readFile(QDir(out).filePath(page)));
        // Captures the series name from the heading and the text after "Years analysed", e.g.
        // "(4): 2015, 2016, 2017, 2018.".
        const QRegularExpressionMatch match
            = QRegularExpression("<h2><bdi>panel.csv</bdi> — <bdi>(\\w+)</bdi></h2>\n<p>Years analysed (.*)</p>")
                  .match(html);
        QVERIFY2(match.hasMatch(), qPrintable(page));
        // Joins name and years text, e.g. "Oslo (4): 2015, ...", in the same shape as the expected
        // strings.
        said << match.captured(1) + " " + match.captured(2);
    }
    // Sorted because entryList follows page file names, not series names.
    said.sort();
    QCOMPARE(said.size(), years.size());
    // startsWith allows more text after the expected part, such as a reason following "Skipped:
    // 2018".
    for (qsizetype i = 0; i < years.size(); ++i)
        QVERIFY2(said[i].startsWith(years[i]), qPrintable(said[i]));
    // The overview's count must equal the pages, so interleaved rows never count a series twice.
    QVERIFY(readFile(QDir(out).filePath("index.html")).contains(QByteArray::number(years.size()) + " series."));
}

void TestReportPanel::smallChartSaysWhyNoLine_data()
{
    QTest::addColumn<QByteArray>("rows"); // the series' rows, after the panel's others
    QTest::addColumn<QString>("drawn"); // what its small chart on the overview holds
    // A single year's row gives a chart with a text saying so instead of a line.
    QTest::addRow("one year") << QByteArray("Lone,2021,5,6,7,9,12,15,18,17,13,9,7,6\r\n") << "<text>one year";
    // All-zero months give a year without a Gini, and the chart says that instead.
    QTest::addRow("no year with a Gini") << QByteArray("Lone,2021,0,0,0,0,0,0,0,0,0,0,0,0\r\n")
                                         << "<text>no year with a Gini";
    // Two usable years are enough for a line.
    QTest::addRow("two years") << QByteArray("Lone,2020,5,6,7,9,12,15,18,17,13,9,7,6\r\n"
                                             "Lone,2021,5,6,7,9,12,15,19,17,13,9,7,6\r\n")
                               << "<polyline";
}

void TestReportPanel::smallChartSaysWhyNoLine()
{
    QFETCH(QByteArray, rows);
    QFETCH(QString, drawn);
    QTemporaryDir dir;
    QFile file(dir.filePath("panel.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // With three series the overview shows every one's small chart.
    file.write("series,year,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\r\n"
               "North,2020,1,2,3,4,5,6,7,6,5,4,3,2\r\nNorth,2021,1,2,3,4,5,6,8,6,5,4,3,2\r\n"
               "South,2020,3,3,3,4,5,6,7,6,5,4,3,3\r\nSouth,2021,3,3,3,4,5,6,8,6,5,4,3,3\r\n"
        + rows);
    file.close();
    const QString out = dir.filePath("pages/");
    const Run done = run(GINI_REPORT, { "--html", file.fileName(), "-o", out });
    QVERIFY2(done.exitCode == 0, done.err.constData());
    const QString html = QString::fromUtf8(readFile(QDir(out).filePath("index.html")));
    // The body may not span a "</svg>", so the match is the one chart directly followed by a
    // caption naming Lone.
    const QRegularExpressionMatch chart
        = QRegularExpression("<svg class=\"spark\"((?:(?!</svg>).)*)</svg><figcaption><a [^>]*><bdi>Lone</bdi>")
              .match(html);
    // On failure the first 3000 characters of the overview are shown.
    QVERIFY2(chart.hasMatch(), qPrintable(html.left(3000)));
    // Attributes are stripped from text elements, so the expected "<text>one year" is found
    // wherever the text is placed.
    const QString inside = QString(chart.captured(1)).replace(QRegularExpression("<text [^>]*>"), "<text>");
    QVERIFY2(inside.contains(drawn), qPrintable(inside));
}

void TestReportPanel::chartStatesTheTextsTrend_data()
{
    QTest::addColumn<QString>("series");
    QTest::addColumn<QString>("verdict"); // the caption's last words, as the statistics word them
    // The generated panel's "Sales, north" and a series whose July alone grows, every year.
    QTest::addRow("the panel's first series") << "Sales, north" << QString();
    QTest::addRow("a rise") << "Rising"
                            << "a significant rise";
}

void TestReportPanel::chartStatesTheTextsTrend()
{
    QFETCH(QString, series);
    QFETCH(QString, verdict);
    QTemporaryDir dir;
    // The first three panel names, "Sales, north", "Bodø" and "../x", followed by the Rising
    // series.
    QByteArray table = panelTable(m_names.mid(0, 3));
    // July is 20 + 5 * year - 10050: 20 in 2010 and 55 in 2017, five more each year, while every
    // other month stays at 10.
    for (int year = 2010; year < 2018; ++year)
        table += "Rising," + QByteArray::number(year) + ",10,10,10,10,10,10,"
            + QByteArray::number(20 + 5 * year - 10050) + ",10,10,10,10,10\r\n";
    QFile file(dir.filePath("panel.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(table);
    file.close();
    const QString out = dir.filePath("pages/");
    const Run done = run(GINI_REPORT, { "--html", file.fileName(), "-o", out });
    QVERIFY2(done.exitCode == 0, done.err.constData());
    QString html;
    // Finds the page whose heading ends with the series name. An empty result means no page had
    // it.
    for (const QString& page : QDir(out).entryList({ "*.html" }, QDir::Files)) {
        const QString text = QString::fromUtf8(readFile(QDir(out).filePath(page)));
        if (text.contains("— <bdi>" + series.toHtmlEscaped() + "</bdi></h2>"))
            html = text;
    }
    QVERIFY(!html.isEmpty());
    // Captures the verdict, Sen's slope and the band's two ends from the page's trend sentence.
    const QRegularExpressionMatch stated = QRegularExpression(
        "<strong>Trend:</strong> ([^<]*); Sen's slope (\\S+) a year, 95 % band (\\S+) to (\\S+)\\.<br>")
                                               .match(html);
    QVERIFY2(stated.hasMatch(), qPrintable(html.left(2000)));
    // The chart's line is labelled with the text's figures, its caption gives the band's and ends with
    // the text's verdict.
    QVERIFY2(html.contains(">Sen's slope " + stated.captured(2) + " a year</text>"), qPrintable(stated.captured(0)));
    // The caption must repeat the band with the same figures and end with the same verdict as the
    // text.
    QVERIFY(html.contains("; dashed: Sen's slope, shaded: its 95 % band, " + stated.captured(3) + " to "
        + stated.captured(4) + " a year; " + stated.captured(1) + "</figcaption>"));
    // For the panel's first series the verdict is empty, and endsWith of an empty string always
    // holds, so that row checks only that the figures agree.
    QVERIFY(stated.captured(1).endsWith(verdict));
    // The page must not use least-squares wording anywhere.
    QVERIFY(!html.contains("least-squares"));
}

QTEST_GUILESS_MAIN(TestReportPanel)
#include "tst_ginireportpanel.moc"

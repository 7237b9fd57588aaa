/*
 * Runs the built gini-report as a child process and checks its exit codes, standard output and
 * standard error for each output form: screens, CSV, the indices table, JSON lines, HTML pages,
 * decomposition and the --explain plan. Most tests go through report(), which returns a Run
 * holding exitCode, out and err. A few start QProcess themselves so they can feed standard input,
 * redirect a stream or go through a shell. init makes a fresh ScratchDir before every test, and
 * write stores its content there as data.csv. Exit status 0 is a whole report, 1 a failure in the
 * data, layout or output, and 2 a usage error.
 */
#include "processsupport.h"
#include "testsupport.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <cmath>

namespace {

// Sums to 1000, so each month's share in per cent is its value divided by ten. Sorted ascending,
// the cumulative shares are 3, 7, 12, 17, 23, 30, 38, 47, 57, 69, 84, 100, as the worked CSV rows
// expect. The lowest month is February (30) and the highest is July (160).
const QByteArray Year1 = "40,30,50,70,90,120,160,150,100,80,50,60\n";
// Sums to 78, the total several tests look for in a first data row.
const QByteArray Year2 = "1,2,3,4,5,6,7,8,9,10,11,12\n";
// Years where some or all indices have no meaning.
const QByteArray EdgeYears = "0,0,0,0,0,0,0,0,0,0,0,7\n" // a month is 0
                             "0,0,0,0,0,0,0,0,0,0,0,0\n" // total is 0
                             "-10,0,30,0,0,0,0,0,40,0,0,0\n" // negative values
                             "5,5,5,5,5,5,5,5,5,5,5,5\n" // no seasonal peak
                             "1,0,1,0,1,0,1,0,1,0,1,0\n"; // both

// The eleven per-year indices, in the order the CSV and JSON outputs give them after the fixed
// columns; in a --csv --indices row they are fields 17 to 27.
const QStringList IndexNames = { "gini_corrected", "months_equivalent", "peak_ratio", "indicator", "max_min_ratio",
    "cv", "theil", "mld", "walsh_lawler", "centroid_month", "concentration" };

using gini::test::readFile;
using gini::test::Run;

// Starts the built program with these arguments and returns its exit code and both output streams.
Run report(const QStringList& arguments) { return gini::test::run(QStringLiteral(GINI_REPORT), arguments); }

// The fields of one CSV record, quotes as RFC 4180 has them.
QList<QByteArray> csvFields(const QByteArray& record)
{
    // Starts with one empty field, so an empty record gives one empty field and a record that is
    // only a comma gives two.
    QList<QByteArray> fields(1);
    bool quoted = false;
    // Inside quotes, a doubled quote stands for one quote and both characters are consumed; any
    // other quote flips the quoted state and is not kept. For example a,"b,""c""" gives the fields
    // a and b,"c".
    for (qsizetype i = 0; i < record.size(); ++i) {
        const char c = record[i];
        if (quoted && c == '"' && i + 1 < record.size() && record[i + 1] == '"')
            fields.back() += record[++i];
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.append(QByteArray());
        else
            fields.back() += c;
    }
    return fields;
}

// Every screen ends in a form-feed line, three screens a year.
int screenYears(const QByteArray& out) { return int(out.count("\f\n") / 3); }

} // namespace

class TestGiniReport : public QObject {
    Q_OBJECT

private slots:
    void yearWithoutRowsIsAGap();
    void seriesCountsOnlyAfterAWholeReport_data();
    void seriesCountsOnlyAfterAWholeReport();
    void explain_data();
    void explain();
    void explainShowsTheTableFound();
    void pipesAndStandardInput_data();
    void pipesAndStandardInput();
    void init();
    void screensOfSampleData();
    void csvOfSampleData();
    void yearsOption_data();
    void yearsOption();
    void dataErrors_data();
    void dataErrors();
    void yearAddingUpToZeroGoesOn();
    void usageErrors_data();
    void usageErrors();
    void helpExplainsTheFormat();
    void indicesTable_data();
    void indicesTable();
    void indicesTableOfYearsWithoutIndices();
    void indicesTableTrend_data();
    void indicesTableTrend();
    void csvWithIndices();
    void jsonLines_data();
    void jsonLines();
    void jsonAndCsvTogetherIsAUsageError();
    void datedSampleMatchesPlainFile();
    void inputLayouts_data();
    void inputLayouts();
    void gapYearsInEveryOutput();
    void flagsInEveryOutput_data();
    void flagsInEveryOutput();
    void seriesInterleavedStayInOrder();
    void layoutErrors_data();
    void layoutErrors();
    void badOptionValues_data();
    void badOptionValues();
    void decomposition_data();
    void decomposition();
    void decomposeNeedsSeries();
    void decomposeRefusesATotal();
    void outputFile();
    void outputThatCannotBeWritten_data();
    void outputThatCannotBeWritten();
    void seriesNames_data();
    void seriesNames();
    void helpLinesFit();
    void namesNeverTurnTheFiguresBeside_data();
    void namesNeverTurnTheFiguresBeside();
    void closedStandardStreams_data();
    void closedStandardStreams();
    void headerTooWideIsSaid();

private:
    QString write(const QByteArray& content);
    std::unique_ptr<gini::test::ScratchDir> m_dir;
};

void TestGiniReport::init()
{
    // QTest calls init before every test function, so every test writes into an empty scratch
    // folder.
    m_dir = std::make_unique<gini::test::ScratchDir>();
    QVERIFY(m_dir->isValid());
}

// The file name is fixed, so a second call replaces the first file, and error messages name
// data.csv.
QString TestGiniReport::write(const QByteArray& content) { return m_dir->write("data.csv", content); }

void TestGiniReport::screensOfSampleData()
{
    const Run run = report({ GINI_SAMPLE_DATA "/airpassengers.csv" });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    // Twelve years of the sample give 36 form-feed lines, three screens a year.
    QCOMPARE(screenYears(run.out), 12);
    // Checked by hand against the screen layout, and every coefficient against an independent
    // computation; kept as it is, trailing blanks included.
    QCOMPARE(run.out, readFile(GINI_TEST_DATA "/airpassengers-report.txt"));
}

void TestGiniReport::csvOfSampleData()
{
    // The CSV form of the second sample is checked against a stored file and then by its shape.
    const Run run = report({ "--csv", GINI_SAMPLE_DATA "/ukdriverdeaths.csv" });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, readFile(GINI_TEST_DATA "/ukdriverdeaths-report.csv"));
    const QList<QByteArray> rows = run.out.split('\n');
    // One header, sixteen years, and the empty piece that split leaves after the final newline.
    QCOMPARE(rows.size(), 1 + 16 + 1);
    // Rows end in a carriage return and a line feed, so each piece split at the line feed keeps
    // its \r.
    QCOMPARE(rows.front(),
        "year,total,gini,cum1,cum2,cum3,cum4,cum5,cum6,cum7,cum8,cum9,cum10,cum11,cum12,lowest,highest\r");

    // The coefficient is written to read back as the very double the screens round.
    const Run worked = report({ "--csv", write(Year1) });
    // Year1's row: total 1000, the coefficient, the cumulative shares of the months in ascending
    // order as percentages, then the lowest and highest month. Each number is written so it reads
    // back as the computed double, which is why 7.000000000000001 and 56.99999999999999 appear.
    QCOMPARE(worked.out.split('\n').at(1),
        "1,1000,0.27166669580000025,3,7.000000000000001,12,17,23,30,38,47,56.99999999999999,69,84,100,FEB,JULY\r");
}

void TestGiniReport::yearsOption_data()
{
    QTest::addColumn<QString>("years");
    QTest::addColumn<int>("analysed");
    // Only a leading whole number counts: 2.5 analyses 2 years and "1 year" analyses 1. Zero, a
    // negative number, letters or an empty value analyse none.
    QTest::addRow("whole number") << "2" << 2;
    QTest::addRow("fraction") << "2.5" << 2;
    QTest::addRow("number and words") << "1 year" << 1;
    QTest::addRow("zero") << "0" << 0;
    QTest::addRow("negative") << "-1" << 0;
    QTest::addRow("letters") << "all" << 0;
    QTest::addRow("empty") << "" << 0;
}

void TestGiniReport::yearsOption()
{
    QFETCH(QString, years);
    QFETCH(int, analysed);
    // A third year that is not valid: asking for fewer years never reads it.
    const Run run = report({ "--years", years, write(Year1 + Year2 + "x\n") });
    // Every row, even "all" or an empty value, runs to exit 0 with nothing on standard error; the
    // invalid third line is never reached.
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(screenYears(run.out), analysed);
}

void TestGiniReport::dataErrors_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("yearsPrinted");
    QTest::addColumn<QString>("message");

    // Two whole years plus six values make 30 values; the message counts them and says how much of
    // year 3 is there, while the two years read before still print.
    QTest::addRow("values left over") << Year1 + Year2 + "1,2,3,4,5,6\n"
                                      << QStringList {} << 2
                                      << "the file ends after 30 values: year 3 has only 6 of its 12 values";
    // Asking for three years from a file of 24 values fails where year 3 would begin.
    QTest::addRow("fewer years than asked for") << Year1 + Year2 << QStringList { "--years", "3" } << 2
                                                << "the file ends after 24 values: year 3 has none of its 12 values";
    QTest::addRow("bad field in year two") << Year1 + "1,2,3,4,5,6,7,8,9,10,11,twelve\n"
                                           << QStringList {} << 1 << "line 2, field 12: \"twelve\" is not a number";
    // A file with no values, or with only blank and whitespace lines, is an error in both the
    // screen and the CSV output.
    QTest::addRow("empty file") << QByteArray() << QStringList {} << 0 << "the file holds no values";
    QTest::addRow("blank lines only, csv")
        << QByteArray(" \n\n\t\n") << QStringList { "--csv" } << 0 << "the file holds no values";
    QTest::addRow("bad field, csv") << Year1 + Year2 + ",\n"
                                    << QStringList { "--csv" } << 2
                                    << "line 3, field 1: a value is missing (an empty field)";
}

void TestGiniReport::dataErrors()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, options);
    QFETCH(int, yearsPrinted);
    QFETCH(QString, message);

    const QString path = write(content);
    const Run run = report(options << path);
    QCOMPARE(run.exitCode, 1);
    // Standard error is exactly one line: the program name, the path, then the message.
    QCOMPARE(QString::fromUtf8(run.err), "gini-report: " + path + ": " + message + "\n");
    // In CSV the printed years are counted as lines after the header; on screens they are counted
    // with screenYears.
    if (options.contains("--csv"))
        QCOMPARE(run.out.count('\n'), 1 + yearsPrinted);
    else
        QCOMPARE(screenYears(run.out), yearsPrinted);
}

void TestGiniReport::yearAddingUpToZeroGoesOn()
{
    // Four years: Year1, a year of zeros, a year whose values cancel to 0, and Year2. All four
    // still get their screens, the zero-total years bring the words counted here, and no nan or
    // inf reaches the text.
    const Run run = report({ write(Year1 + "0,0,0,0,0,0,0,0,0,0,0,0\n-5,5,0,0,0,0,0,0,0,0,0,0\n" + Year2) });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(screenYears(run.out), 4);
    QCOMPARE(run.out.count("NO SHARES"), 4);
    QCOMPARE(run.out.count("NOT DEFINED"), 2);
    QVERIFY(!run.out.contains("nan") && !run.out.contains("inf"));

    // Twelve negative zeros add up to a total of 0. The CSV leaves the coefficient and shares
    // empty but still gives JAN and DEC as the lowest and highest months.
    const Run csv = report({ "--csv", write("-0,-0,-0,-0,-0,-0,-0,-0,-0,-0,-0,-0\n") });
    QCOMPARE(csv.out.split('\n').at(1), "1,0,,,,,,,,,,,,,,JAN,DEC\r");
}

void TestGiniReport::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Command-line mistakes: no file, two files, a misspelled option, and --years with no value
    // after it.
    QTest::addRow("no file") << QStringList {};
    QTest::addRow("two files") << QStringList { "a.csv", "b.csv" };
    QTest::addRow("unknown option") << QStringList { "--yeers", "2", "a.csv" };
    QTest::addRow("years without a value") << QStringList { "--years" };
}

void TestGiniReport::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Run run = report(arguments);
    // A usage error exits 2, writes nothing to standard output and points at --help.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains("--help"));
}

void TestGiniReport::helpExplainsTheFormat()
{
    // Both help forms must carry the full text checked below.
    for (const char* option : { "--help", "--help-all" }) {
        const Run run = report({ option });
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("twelve for each"));
        QVERIFY(run.out.contains("--years"));
        QVERIFY(run.out.contains("--csv"));
        QVERIFY(run.out.contains("--indices"));
        QVERIFY(run.out.contains("--json"));
        QVERIFY(run.out.contains("--summary"));
        // The other layouts: delimiters, date forms and missing-cell marks.
        for (const char* text : { "--input", "--date-column", "--series", "--decimal-comma", "--season-start",
                 "--decompose", "commas, semicolons or tabs", "RFC 4180", "YYYY-MM-DD", "YYYYMnn", "YYYY/MM",
                 "NA, NaN, \".\", \"..\", \":\" or \"-\"", "Jan..Dec" })
            QVERIFY2(run.out.contains(text), text);
        // Each index name is searched for with two spaces before it and one after, as a help line
        // lists it, so a name that only appears in prose does not count.
        for (const QString& name : IndexNames)
            QVERIFY2(run.out.contains("  " + name.toLatin1() + " "), qPrintable(name));
        // Which layouts each option acts on: every layout with a header, not just dated files and tables.
        QVERIFY(!run.out.contains("Dated files and tables:"));
        // Each block is an option list followed by the layouts it acts on, matched with its line
        // break and indentation.
        for (const char* line : { "  --skip, --encoding, --series, --season-start, --max-gap-years\n"
                                  "          every layout but plain\n",
                 "  --decimal, --thousands, --decimal-comma\n          every layout but plain and eurostat\n",
                 "  --date-column, --date-format, --aggregate, --min-days\n          dated and long\n",
                 "  --id-columns\n          long and sdmx\n", "  --value-column\n          long\n" })
            QVERIFY2(run.out.contains(line), line);
        // The conventions where packages differ.
        for (const char* convention :
            { "n/(n-1)", "population standard deviation", "divided by 12, not", "Theil's T", "mean log deviation" })
            QVERIFY2(run.out.contains(convention), convention);
    }
}

void TestGiniReport::indicesTable_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("years");
    QTest::addColumn<QString>("trend");
    // The trend line gives the fitted change from the first year to the last, rounded to three
    // decimals.
    QTest::addRow("air passengers") << GINI_SAMPLE_DATA "/airpassengers.csv" << 12
                                    << "seasonality rose by 0.028 from year 1 to year 12";
    QTest::addRow("UK driver deaths") << GINI_SAMPLE_DATA "/ukdriverdeaths.csv" << 16
                                      << "seasonality rose by 0.007 from year 1 to year 16";
}

void TestGiniReport::indicesTable()
{
    QFETCH(QString, file);
    QFETCH(int, years);
    QFETCH(QString, trend);

    const Run run = report({ "--indices", file });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QStringList lines = QString::fromUtf8(run.out).split('\n');
    const QString header = lines.front();
    QVERIFY(header.startsWith("  year      total   gini gini_c months"));
    // Every number stands right-aligned under its heading.
    for (const QString heading : { "gini", "gini_c", "walsh", "conc" }) {
        // The \b boundaries keep "gini" from matching inside "gini_c", because the underscore is a
        // word character; end is the column just after the heading.
        const qsizetype end = header.indexOf(QRegularExpression("\\b" + heading + "\\b")) + heading.size();
        for (int year = 1; year <= years; ++year) {
            const QString& line = lines[year];
            // Right alignment: the character under the heading's last letter is a digit and the
            // one after it is a blank.
            QVERIFY2(line[end - 1].isDigit() && line[end] == ' ', qPrintable(heading + " in: " + line));
        }
    }
    // After the year rows come one empty line and then the summary heading with the number of
    // years.
    QCOMPARE(lines[years + 1], "");
    QCOMPARE(lines[years + 2], QString("summary of %1 years").arg(years));
    const QString summary = lines.mid(years + 2).join('\n');
    // Every index has its own summary line, indented by two spaces.
    for (const QString& name : IndexNames)
        QVERIFY2(summary.contains("\n  " + name + " "), qPrintable(name));
    QVERIFY(summary.contains("gini trend: +"));
    QVERIFY2(summary.contains(trend), qPrintable(summary));
    QVERIFY(!run.out.contains("nan") && !run.out.contains("inf"));
}

void TestGiniReport::indicesTableOfYearsWithoutIndices()
{
    const Run run = report({ "--indices", write(EdgeYears) });
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = QString::fromUtf8(run.out).split('\n');
    // The five edge years in the order of EdgeYears: a year with a zero month keeps only some
    // indices, a zero total keeps none, negative values keep only the coefficient, and an even
    // year shows 0 for the spread measures. The note at the end of each line says why.
    const QStringList expected = {
        "     1          7  0.917  1.000  1.000  12.00 0.0833          3.317  2.485         1.833  12.00  1.000 JAN    "
        " DEC     a month is 0",
        "     2          0                                                                                      JAN    "
        " DEC     total is 0",
        "     3         60  1.139                                                                               JAN    "
        " SEPT    negative values",
        "     4         60  0.000 0.0000  12.00  1.000  1.000   1.000 0.0000 0.0000 0.0000 0.0000        0.0000 JAN    "
        " DEC     no seasonal peak",
        "     5          6  0.500 0.5455  6.000  2.000 0.5000          1.000 0.6931         1.000        0.0000 FEB    "
        " NOV     a month is 0; no seasonal peak",
    };
    QCOMPARE(lines.mid(1, 5), expected);
    // A measure counts only the years that have it.
    QVERIFY(run.out.contains("\n  max_min_ratio          1     1.000     1.000  (4)        1.000  (4)\n"));
    QVERIFY(!run.out.contains("nan") && !run.out.contains("inf"));

    // With --years 0 a summary is still printed, a summary of zero years.
    const Run none = report({ "--indices", "--years", "0", write(EdgeYears) });
    QCOMPARE(none.exitCode, 0);
    QVERIFY(none.out.endsWith("\nsummary of 0 years\n"));
}

void TestGiniReport::indicesTableTrend_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("trend");
    // An even year (Gini 0.00000004) and a year in one month (0.91666667): the line through them.
    QTest::addRow("rising") << QByteArray("5,5,5,5,5,5,5,5,5,5,5,5\n0,0,0,0,0,0,0,0,0,0,0,7\n")
                            << "gini trend: +0.9167 a year (least squares over 2 years)\n"
                               "seasonality rose by 0.917 from year 1 to year 2\n";
    // Year 2 sums to 0 and has no coefficient, so the fit uses years 1 and 3 only: (0.00000004 −
    // 0.91666667) / (3 − 1) ≈ −0.4583 a year, a fall of 0.917 from year 1 to year 3.
    QTest::addRow("falling, a year without a coefficient left out")
        << QByteArray("0,0,0,0,0,0,0,0,0,0,0,7\n0,0,0,0,0,0,0,0,0,0,0,0\n5,5,5,5,5,5,5,5,5,5,5,5\n")
        << "gini trend: -0.4583 a year (least squares over 2 years)\n"
           "seasonality fell by 0.917 from year 1 to year 3\n";
    // Three identical years fit a slope of 0, printed as +0, and a fitted change below 0.0005
    // counts as level.
    QTest::addRow("level") << Year1 + Year1 + Year1
                           << "gini trend: +0 a year (least squares over 3 years)\n"
                              "seasonality stayed level from year 1 to year 3 (fitted change below 0.0005)\n";
    QTest::addRow("one year") << Year1 << "gini trend: needs the coefficient of two years or more\n";
}

void TestGiniReport::indicesTableTrend()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, trend);
    const Run run = report({ "--indices", write(content) });
    // The trend follows an empty line and comes straight before the season statistics.
    QCOMPARE(run.exitCode, 0);
    // The season statistics follow.
    QVERIFY2(QString::fromUtf8(run.out).contains("\n\n" + trend + "\nseason statistics: "), run.out.constData());
}

void TestGiniReport::csvWithIndices()
{
    const QString file = GINI_SAMPLE_DATA "/ukdriverdeaths.csv";
    const Run plain = report({ "--csv", file });
    const Run run = report({ "--csv", "--indices", file });
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> plainRows = plain.out.split('\n');
    const QList<QByteArray> rows = run.out.split('\n');
    QCOMPARE(rows.size(), plainRows.size());
    // The plain header without its \r, then the eleven index names, then a note column.
    QCOMPARE(rows.front(), plainRows.front().chopped(1) + "," + IndexNames.join(',').toLatin1() + ",note\r");
    // The existing columns as they were, the new ones after them.
    for (qsizetype i = 1; i + 1 < rows.size(); ++i) {
        // Each year's plain fields stay as they were: 17 fields (16 commas), then eleven indices
        // and a note, 12 commas more, 28 in all.
        QVERIFY(rows[i].startsWith(plainRows[i].chopped(1) + ","));
        QCOMPARE(rows[i].count(','), 16 + 12);
    }

    // Year1 followed by the edge years: row 1 is Year1 with every index, row 3 the zero-total
    // year, row 4 the negative one and row 5 the even one, each with its note.
    const Run worked = report({ "--csv", "--indices", write(Year1 + EdgeYears) });
    const QList<QByteArray> workedRows = worked.out.split('\n');
    QCOMPARE(workedRows.at(1),
        "1,1000,0.27166669580000025,3,7.000000000000001,12,17,23,30,38,47,56.99999999999999,69,84,100,FEB,JULY,"
        "0.29636363636363633,8.74,1.9200000000000002,0.5208333333333333,5.333333333333333,0.4857983120596448,"
        "0.11518424502802094,0.12140946302678579,0.4066666666666667,7.2874290254171665,0.324553122474308,\r");
    QCOMPARE(workedRows.at(3), "3,0,,,,,,,,,,,,,,JAN,DEC,,,,,,,,,,,,total is 0\r");
    QVERIFY(workedRows.at(4).endsWith(",JAN,SEPT,,,,,,,,,,,,negative values\r"));
    QVERIFY(workedRows.at(5).endsWith(",JAN,DEC,0,12,1,1,1,0,0,0,0,,0,no seasonal peak\r"));
}

void TestGiniReport::jsonLines_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("years");
    QTest::addRow("air passengers") << GINI_SAMPLE_DATA "/airpassengers.csv" << 12;
    QTest::addRow("UK driver deaths") << GINI_SAMPLE_DATA "/ukdriverdeaths.csv" << 16;
    // An empty name stands for Year1 followed by the five edge years, six years written by the
    // test.
    QTest::addRow("years without indices") << QString() << 6;
}

void TestGiniReport::jsonLines()
{
    QFETCH(QString, file);
    QFETCH(int, years);
    if (file.isEmpty())
        file = write(Year1 + EdgeYears);

    const Run run = report({ "--json", file });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QVERIFY(run.out.endsWith('\n'));
    // Dropping the final newline before splitting leaves one line per year and then the summary
    // line.
    const QList<QByteArray> lines = run.out.chopped(1).split('\n');
    QCOMPARE(lines.size(), years + 1);
    // The same numbers as the CSV, which writes each as the shortest text that reads back exactly.
    const QList<QByteArray> csv = report({ "--csv", "--indices", file }).out.split('\n');

    // Eighteen keys: six fixed ones, the eleven indices and the note. Because the key count
    // matches and every key is found, each year object has exactly these keys.
    const QStringList keys
        = QStringList { "year", "total", "gini", "cum", "lowest", "highest" } + IndexNames + QStringList { "note" };
    for (int i = 0; i < years; ++i) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(lines[i], &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + ": " + lines[i]));
        QVERIFY(document.isObject());
        const QJsonObject year = document.object();
        QCOMPARE(QStringList(year.keys()).size(), keys.size());
        for (const QString& key : keys)
            QVERIFY2(year.contains(key), qPrintable(key));
        // Keys in their fixed order, so that a reader can also take the line apart by eye.
        qsizetype at = 0;
        // at only grows, so a key found earlier in the line than the one before it fails the
        // check.
        for (const QString& key : keys) {
            const qsizetype next = lines[i].indexOf("\"" + key.toLatin1() + "\":");
            QVERIFY2(next > at, qPrintable(key));
            at = next;
        }

        // JSON line i matches CSV row i + 1. Its fields: 0 year, 1 total, 2 gini, 3 to 14 the
        // cumulative shares, 15 and 16 the lowest and highest month, 17 to 27 the indices, and 28
        // the note.
        const QList<QByteArray> fields = csv[i + 1].chopped(1).split(',');
        QCOMPARE(year["year"].toInt(), i + 1);
        // An empty CSV field must be a JSON null; any other field must read as exactly the double
        // the JSON holds.
        const auto sameNumber = [](const QJsonValue& value, const QByteArray& field) {
            return field.isEmpty() ? value.isNull() : value.isDouble() && value.toDouble() == field.toDouble();
        };
        QVERIFY(sameNumber(year["total"], fields[1]));
        QVERIFY(sameNumber(year["gini"], fields[2]));
        const QJsonArray cum = year["cum"].toArray();
        QCOMPARE(cum.size(), 12);
        for (int k = 0; k < 12; ++k)
            QVERIFY(sameNumber(cum[k], fields[3 + k]));
        QCOMPARE(year["lowest"].toString().toLatin1(), fields[15]);
        QCOMPARE(year["highest"].toString().toLatin1(), fields[16]);
        for (int k = 0; k < IndexNames.size(); ++k)
            QVERIFY2(sameNumber(year[IndexNames[k]], fields[17 + k]), qPrintable(IndexNames[k]));
        QCOMPARE(year["note"].toString().toLatin1(), fields[28]);
        // Year objects carry no kind key, so only the summary has one.
        QVERIFY(!year.contains("kind"));
    }

    // The summary after the years: the same figures as the --csv --summary row.
    const QJsonObject summary = QJsonDocument::fromJson(lines.back()).object();
    // The summary is the last line: its kind, the number of years, and the first year, which is 1
    // when the file has no dates.
    QCOMPARE(summary["kind"].toString(), "summary");
    QCOMPARE(summary["years_analysed"].toInt(), years);
    QCOMPARE(summary["first_year"].toInt(), 1);
    // --csv --summary gives a header, one row and the empty piece after the final newline.
    const QList<QByteArray> rows = report({ "--csv", "--summary", file }).out.split('\n');
    QCOMPARE(rows.size(), 3);
    // csvFields keeps a quoted field whole where a plain split would break it at its commas;
    // chopped(1) drops the \r first.
    const QList<QByteArray> header = csvFields(rows[0].chopped(1));
    const QList<QByteArray> row = csvFields(rows[1].chopped(1));
    QCOMPARE(row.size(), header.size());
    QCOMPARE(row[header.indexOf("trend_verdict")], summary["trend_verdict"].toString().toUtf8());
    for (const char* key :
        { "mean_gini", "least_squares_slope", "sen_slope", "sen_lower", "sen_upper", "mann_kendall_s", "mann_kendall_z",
            "mann_kendall_p", "friedman", "friedman_p", "kendall_w", "profile_gini", "walsh_lawler" }) {
        const QJsonValue value = summary[key];
        const QByteArray field = row[header.indexOf(key)];
        // Per summary key: empty in the CSV means null in the JSON, otherwise the two doubles are
        // equal.
        QVERIFY2(field.isEmpty() ? value.isNull() : value.toDouble() == field.toDouble(), key);
    }
    const QJsonArray profile = summary["profile"].toArray();
    QCOMPARE(profile.size(), 12);
    // Of the twelve profile values, only January is compared with its column.
    QCOMPARE(profile[0].toDouble(), row[header.indexOf("profile_jan")].toDouble());
    QCOMPARE(summary["peak_month"].toString().toLatin1(), row[header.indexOf("peak_month")]);

    // A second, independent parser, over every line at once.
    const QString python = "/usr/bin/python3";
    // The second parser is an installed python3; without it the rest of the test is skipped.
    if (!QFileInfo::exists(python))
        QSKIP("/usr/bin/python3 is not installed");
    QProcess tool;
    // A reader that wants the years alone filters on "kind".
    tool.start(python,
        { "-c",
            "import json, sys\nrecords = [json.loads(line) for line in sys.stdin]\n"
            "print(sum('kind' not in r for r in records), [r['kind'] for r in records if 'kind' in r])" });
    // The lines, joined again and ended with a newline, go in on standard input. The script prints
    // how many records lack kind and the list of kinds, which must be the year count and the
    // single summary.
    tool.write(lines.join('\n') + '\n');
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(60'000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    QCOMPARE(tool.readAllStandardOutput(), QByteArray::number(years) + " ['summary']\n");
}

void TestGiniReport::jsonAndCsvTogetherIsAUsageError()
{
    // Asking for both formats is a usage error: exit 2 and nothing on standard output.
    const Run run = report({ "--json", "--csv", GINI_SAMPLE_DATA "/airpassengers.csv" });
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains("give one of --csv and --json"));
}

// --- other layouts -------------------------------------------------------------------------------

namespace {
// Splits CSV output into records without their line ends: the empty piece after the final newline
// is dropped, and a trailing \r is cut from each row.
QList<QByteArray> csvRows(const QByteArray& out)
{
    QList<QByteArray> rows = out.split('\n');
    if (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    for (QByteArray& row : rows)
        row.chop(row.endsWith('\r') ? 1 : 0);
    return rows;
}
} // namespace

void TestGiniReport::datedSampleMatchesPlainFile()
{
    // The sample series as a statistical office exports it: DATE,VALUE with day dates.
    const Run plain = report({ "--csv", GINI_SAMPLE_DATA "/airpassengers.csv" });
    // The dated layout must give the same rows as the plain file, with only the series and year
    // labels added.
    const Run dated = report({ "--csv", GINI_TEST_DATA "/inputs/airpassengers-dated.csv" });
    QCOMPARE(dated.exitCode, 0);
    const QList<QByteArray> plainRows = csvRows(plain.out);
    const QList<QByteArray> datedRows = csvRows(dated.out);
    QCOMPARE(datedRows.size(), plainRows.size());
    // The dated layout adds a series column in front and a note column at the end.
    QCOMPARE(datedRows.front(), "series," + plainRows.front() + ",note");
    for (qsizetype i = 1; i < plainRows.size(); ++i) {
        const QList<QByteArray> p = plainRows[i].split(',');
        const QList<QByteArray> d = datedRows[i].split(',');
        QCOMPARE(d[0], "VALUE");
        // Row i is calendar year 1948 + i, so the first row is 1949.
        QCOMPARE(d[1], QByteArray::number(1948 + i));
        // Each number is the shortest text that reads back as its double: equal texts, equal bits.
        QCOMPARE(d.mid(2, p.size() - 1), p.mid(1));
        // Every note is empty: no year has a gap or a flag.
        QCOMPARE(d.back(), "");
    }

    // The screens: the same coefficients, and the year in the heading where the number was.
    const QList<QByteArray> plainScreens = report({ GINI_SAMPLE_DATA "/airpassengers.csv" }).out.split('\f');
    const Run datedScreens = report({ GINI_TEST_DATA "/inputs/airpassengers-dated.csv" });
    // Dated screens open with a series heading; cutting at the first SEASONAL line lines them up
    // with the plain screens.
    QVERIFY(datedScreens.out.startsWith("  SERIES VALUE\n\n  SEASONAL PATTERN IN ASCENDING ORDER\n"));
    const QList<QByteArray> screens = datedScreens.out.mid(datedScreens.out.indexOf("  SEASONAL")).split('\f');
    QCOMPARE(screens.size(), plainScreens.size());
    // The piece after the last form feed is skipped. Each year has three screens, and the middle
    // one (i % 3 == 1) carries the year. There the dated heading shows the calendar year, 1949 + i
    // / 3, so only the text from the first data line on is compared.
    for (qsizetype i = 0; i + 1 < screens.size(); ++i) {
        if (i % 3 == 1) {
            const QByteArray heading = "  CUMULATIVE VALUES FOR YEAR #  ";
            QVERIFY(screens[i].contains(heading + QByteArray::number(1949 + i / 3) + " \n"));
            QCOMPARE(screens[i].mid(screens[i].indexOf("\n    1 ")),
                plainScreens[i].mid(plainScreens[i].indexOf("\n    1 ")));
        } else {
            QCOMPARE(screens[i], plainScreens[i]);
        }
    }
    // Standard error gets one count line for each series, even on the screen output.
    QCOMPARE(datedScreens.err, "gini-report: VALUE: 12 years analysed, 0 skipped for gaps\n");
}

void TestGiniReport::inputLayouts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    // series,year,gini or the note, one a year, in the order written.
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QString>("summary");

    // Prefixes the gini fields of the first two years must start with.
    const QString air1949 = "0.05844302011842095";
    const QString air1950 = "0.07388627411694504";
    QTest::addRow("table, months in another order")
        << "yearbook-table.csv" << QStringList {}
        << QStringList { "yearbook-table,1949," + air1949, "yearbook-table,1950," + air1950 }
        << "yearbook-table.csv: line 1: column \"Total\" is not a month: it is left out\n";
    QTest::addRow("semicolons, decimal commas, gaps with a flag")
        << "nights-semicolon.csv"
        << QStringList {} // 10,5 read as 10.5: the coefficient checked against an independent computation.
        << QStringList { "Oslo,2019,0.339089115525", "Bergen,2019,0.217924559", "Oslo,2020,0.32729471",
               "Bergen,2020,missing: MAR (flag c), APR" }
        << "Bergen: 1 year analysed, 1 skipped for gaps";
    QTest::addRow("a series starting in April")
        << "stores-april.csv" << QStringList {}
        << QStringList { "Centre,2019,0.018648969874804466", "Harbour,2019,not covered: JAN–MAR",
               "Centre,2020,0.035152447640117934", "Harbour,2020,0.035152447640117934" }
        << "Harbour: 1 year analysed, 1 skipped for gaps";
    QTest::addRow("a series column") << "series-column.csv" << QStringList { "--series", "Bergen" }
                                     << QStringList { "Bergen,2019,0.234127014", "Bergen,2020,0.234127014" }
                                     << "Bergen: 2 years analysed, 0 skipped";
    // Rows out of order still come out in calendar order; an empty expectation checks only that a
    // coefficient is there.
    QTest::addRow("rows out of order") << "shuffled.csv" << QStringList {} << QStringList { "flow,1950,", "flow,1951," }
                                       << "flow: 2 years analysed";
    // With seasons starting in October, a season spans two calendar years and is named like
    // 2019/20; the partial first and last seasons are gaps.
    QTest::addRow("seasons from October")
        << "nights-semicolon.csv" << QStringList { "--season-start", "10", "--series", "Oslo" }
        << QStringList { "Oslo,2018/19,not covered: OCT–DEC", "Oslo,2019/20,0.33",
               "Oslo,2020/21,not covered: JAN–SEPT" }
        << "Oslo: 1 year analysed, 2 skipped for gaps";
}

void TestGiniReport::inputLayouts()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(QStringList, years);
    QFETCH(QString, summary);

    // Each row runs with --csv, its own options and its file from the test inputs.
    const Run run = report(QStringList { "--csv" } + options + QStringList { GINI_TEST_DATA "/inputs/" + file });
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> rows = csvRows(run.out);
    QCOMPARE(rows.size(), 1 + years.size());
    QVERIFY(rows.front().startsWith("series,year,total,gini,"));
    for (qsizetype i = 0; i < years.size(); ++i) {
        const QStringList expected = years[i].split(',');
        const QString row = QString::fromUtf8(rows[i + 1]);
        QVERIFY2(row.startsWith(expected[0] + "," + expected[1] + ","), qPrintable(row));
        const QString result = years[i].section(',', 2);
        // An empty or numeric expectation is an analysed year. Its gini field must be non-empty
        // and start with the given text, so a short value such as 0.33 checks only the leading
        // digits. Its empty note makes the row end in a comma.
        if (result.isEmpty() || result[0].isDigit()) {
            // An analysed year: a coefficient, no note.
            QVERIFY2(row.section(',', 3, 3).startsWith(result) && !row.section(',', 3, 3).isEmpty(), qPrintable(row));
            QVERIFY2(row.endsWith(","), qPrintable(row));
        } else {
            // A gap: every result empty, and the note says why.
            const QString quoted = result.contains(',') ? "\"" + result + "\"" : result;
            // A gap is series and year, sixteen empty fields from total to highest, then the note,
            // quoted when it holds a comma.
            QCOMPARE(row, expected[0] + "," + expected[1] + QString(16, ',') + "," + quoted);
        }
    }
    // Standard error must contain the given notice or count line.
    QVERIFY2(run.err.contains(summary.toUtf8()), run.err.constData());
}

void TestGiniReport::gapYearsInEveryOutput()
{
    const QString file = GINI_TEST_DATA "/inputs/nights-semicolon.csv";
    // JSON: the gap year as a row of nulls with its note.
    const Run json = report({ "--json", "--series", "Bergen", file });
    // The JSON lines are Bergen's 2019, its gap year 2020, and the summary.
    QCOMPARE(json.exitCode, 0);
    const QList<QByteArray> lines = json.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    const QJsonObject summary = QJsonDocument::fromJson(lines[2]).object();
    QCOMPARE(summary["series"].toString(), "Bergen");
    QCOMPARE(summary["years_analysed"].toInt(), 1);
    QCOMPARE(summary["years_skipped"].toInt(), 1);
    const QJsonObject gap = QJsonDocument::fromJson(lines[1]).object();
    QCOMPARE(gap["series"].toString(), "Bergen");
    QCOMPARE(gap["year"].toString(), "2020");
    // A gap year's figures are nulls, down to the first cumulative share.
    QVERIFY(gap["gini"].isNull() && gap["total"].isNull() && gap["cum"].toArray().at(0).isNull());
    QCOMPARE(gap["note"].toString(), "missing: MAR (flag c), APR");
    // An analysed year with nothing to note has an empty note rather than no note.
    QCOMPARE(QJsonDocument::fromJson(lines[0]).object()["note"].toString(), "");

    // Screens: one line in the year's place; each series on its own pages.
    const Run screens = report({ file });
    // Each series starts on a new page with its heading, and the gap year takes a single line
    // between form feeds.
    QCOMPARE(screens.exitCode, 0);
    QVERIFY(screens.out.startsWith("  SERIES Oslo\n\n"));
    QVERIFY(screens.out.contains("\f\n  SERIES Bergen\n\n"));
    QVERIFY(screens.out.contains("\f\n  YEAR 2020: NOT ANALYSED (missing: MAR (flag c), APR)\n\f\n"));
    // Three coefficients: Oslo's two years and Bergen's one.
    QCOMPARE(screens.out.count("GINI COEFFICIENT"), 3);
    QVERIFY(screens.err.contains("gini-report: Oslo: 2 years analysed, 0 skipped for gaps\n"
                                 "gini-report: Bergen: 1 year analysed, 1 skipped for gaps\n"));

    // The table: a block and a summary for each series.
    const Run table = report({ "--indices", file });
    // The table gets a heading and a summary for each series, and its gap year becomes one line.
    QCOMPARE(table.exitCode, 0);
    const QString text = QString::fromUtf8(table.out);
    QVERIFY(text.startsWith("series Oslo\n   year      total   gini"));
    QVERIFY(text.contains("\n\nseries Bergen\n   year      total   gini"));
    QVERIFY(text.contains("\n   2020  not analysed: missing: MAR (flag c), APR\n"));
    QCOMPARE(text.count("summary of "), 2);
    // When the years come from dates, the trend names the calendar years instead of year numbers.
    QVERIFY(text.contains("seasonality fell by 0.012 from 2019 to 2020"));
    QVERIFY(!text.contains("nan") && !text.contains("inf"));
}

void TestGiniReport::flagsInEveryOutput_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("rows");
    // The same nights of two series in two layouts, guessed or chosen. SDMX-CSV is read as a long
    // file: each series' years come together when its last row is read. A Eurostat file is held
    // whole: the series of one year together.
    const QString dom2019 = "NR / DOM / AT,2019,0.12562961871072365,flags: e in DEC";
    // Expected text for each year: series, year, gini and note; an empty gini marks the gap year.
    const QString for2019 = "NR / FOR / AT,2019,0.2502051782242002,flags: e in DEC";
    const QString dom2020 = "NR / DOM / AT,2020,0.12549231775601322,flags: p in MAR, APR";
    const QString for2020 = "NR / FOR / AT,2020,,missing: MAY (flag c); flags: p in MAR, APR";
    const QStringList seriesWhole { dom2019, dom2020, for2019, for2020 };
    const QStringList yearsTogether { dom2019, for2019, dom2020, for2020 };
    QTest::addRow("SDMX-CSV") << "nights-sdmx.csv" << QStringList {} << seriesWhole;
    QTest::addRow("SDMX-CSV chosen") << "nights-sdmx.csv" << QStringList { "--input", "sdmx" } << seriesWhole;
    QTest::addRow("Eurostat TSV, newest first") << "nights-eurostat.tsv" << QStringList {} << yearsTogether;
    QTest::addRow("Eurostat TSV chosen") << "nights-eurostat.tsv" << QStringList { "--input", "eurostat" }
                                         << yearsTogether;
}

void TestGiniReport::flagsInEveryOutput()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(QStringList, rows);
    const QString path = GINI_TEST_DATA "/inputs/" + file;

    // CSV: a flagged value still counts, the flags in the note; a confidential month is a gap.
    const Run csv = report(options + QStringList { "--csv", path });
    // The CSV holds a header and four years.
    QCOMPARE(csv.exitCode, 0);
    const QList<QByteArray> csvRows = csv.out.trimmed().split('\n');
    QCOMPARE(csvRows.size(), 5);
    QStringList lines;
    // Series, year, gini (field 3, after total) and the last field, the note, read with csvFields
    // because series names and notes hold commas.
    for (const QByteArray& row : csvRows.mid(1)) {
        const QList<QByteArray> fields = csvFields(row.trimmed());
        lines << QString::fromUtf8(fields[0] + "," + fields[1] + "," + fields[3] + "," + fields.back());
    }
    QCOMPARE(lines, rows);
    QVERIFY(csv.err.contains("gini-report: NR / FOR / AT: 1 year analysed, 1 skipped for gaps\n"));

    // JSON, with the indices' own note after the flags.
    const Run json = report(options + QStringList { "--json", path });
    QCOMPARE(json.exitCode, 0);
    const QList<QByteArray> objects = json.out.trimmed().split('\n');
    // The expected list gives the order of the output lines, so the position of the 2020 DOM row
    // in it is the position of its JSON object.
    QCOMPARE(QJsonDocument::fromJson(objects[rows.indexOf(rows.filter("DOM / AT,2020").value(0))])
                 .object()["note"]
                 .toString(),
        "flags: p in MAR, APR");
    // In both orders the first object is DOM 2019, carrying the same double as the CSV.
    QCOMPARE(QJsonDocument::fromJson(objects[0]).object()["gini"].toDouble(), 0.12562961871072365);

    // Screens: a line above the year's screens; the table: the note at the row's end.
    const Run screens = report(options + QStringList { path });
    QCOMPARE(screens.exitCode, 0);
    QVERIFY(screens.out.startsWith("  SERIES NR / DOM / AT\n\n  YEAR 2019: flags: e in DEC\n\n"));
    // Four years, one of them a gap, give three years' worth of screens.
    QCOMPARE(screenYears(screens.out), 3);
    const Run table = report(options + QStringList { "--indices", path });
    QCOMPARE(table.exitCode, 0);
    QVERIFY(table.out.contains(" flags: p in MAR, APR\n"));
    QVERIFY(table.out.contains("   2020  not analysed: missing: MAY (flag c); flags: p in MAR, APR\n"));

    // The page: the note beside the year.
    const QString page = m_dir->path() + "/nights.html";
    // A file name after -o writes one page; a path ending in a slash, below, writes a folder.
    const Run html = report(options + QStringList { "--html", "-o", page, path });
    QCOMPARE(html.exitCode, 0);
    const QByteArray text = readFile(page);
    QVERIFY(text.contains("flags: e in DEC"));
    QVERIFY(text.contains("missing: MAY (flag c); flags: p in MAR, APR"));

    // A page a series: the series interleave, and each page still holds all of its years.
    const QString folder = m_dir->path() + "/nights/";
    const Run pages = report(options + QStringList { "--html", "-o", folder, path });
    QCOMPARE(pages.exitCode, 0);
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Three files, among them index.html and the page of the FOR series, found by a name that
    // contains nr-for-at.
    QCOMPARE(files.size(), 3);
    const QByteArray foreign = readFile(folder + files.filter("nr-for-at").value(0));
    QVERIFY(foreign.contains("flags: e in DEC") && foreign.contains("missing: MAY (flag c)"));
    // The index names both series equally often.
    QCOMPARE(
        readFile(folder + "index.html").count("NR / FOR / AT"), readFile(folder + "index.html").count("NR / DOM / AT"));
}

void TestGiniReport::seriesInterleavedStayInOrder()
{
    // Three series, a gap early in the first: its pages still come first, each series whole.
    QByteArray content = "date,a,b,c\n";
    // Three years of months for series a, b and c. a holds NA in February 2000, so its year 2000
    // is a gap.
    for (int year = 2000; year <= 2002; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const QByteArray a = year == 2000 && month == 2 ? "NA" : QByteArray::number(month);
            content += QByteArray::number(year) + "-" + (month < 10 ? "0" : "") + QByteArray::number(month) + "," + a
                + "," + QByteArray::number(month * 2) + "," + QByteArray::number(13 - month) + "\n";
        }
    }
    const Run run = report({ write(content) });
    QCOMPARE(run.exitCode, 0);
    const qsizetype a = run.out.indexOf("  SERIES a\n");
    const qsizetype b = run.out.indexOf("  SERIES b\n");
    const qsizetype c = run.out.indexOf("  SERIES c\n");
    // a starts the output though its first year is a gap, and b and c follow in column order.
    QVERIFY(a == 0 && a < b && b < c);
    // a has two analysed years, and b and c three each.
    QCOMPARE(run.out.mid(a, b - a).count("GINI COEFFICIENT"), 2);
    QCOMPARE(run.out.mid(b, c - b).count("GINI COEFFICIENT"), 3);
    QCOMPARE(run.out.mid(c).count("GINI COEFFICIENT"), 3);
    // Within b, the heading for 2000 comes before the one for 2001.
    QVERIFY(run.out.mid(b, c - b).contains("#  2000 \n"));
    QVERIFY(run.out.mid(b, c - b).indexOf("#  2001 \n") > run.out.mid(b, c - b).indexOf("#  2000 \n"));
}

void TestGiniReport::layoutErrors_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    // Each row gives a file from the test inputs, its options and a piece the error must contain.
    QTest::addRow("duplicated month") << "duplicate-month.csv" << QStringList {}
                                      << "duplicate-month.csv: lines 3 and 5 both hold 1950-02 (read as a dated file";
    QTest::addRow("text in a column of numbers")
        << "text-cell.csv" << QStringList {}
        << "text-cell.csv: line 3, column \"sales\": \"1x3\" is neither a number nor a missing-cell mark";
    QTest::addRow("the hint names the other layouts")
        << "text-cell.csv" << QStringList {}
        << "--input plain or --input table or --input long reads it as another layout)";
    // An option a layout has no use for was passed over in silence.
    QTest::addRow("a table's dates are its rows and columns")
        << "yearbook-table.csv" << QStringList { "--input", "table", "--date-format", "%Y-%m" }
        << "yearbook-table.csv: --date-format does not apply to a table, whose rows are years and whose columns are "
           "months\n";
    QTest::addRow("a chosen layout gives no hint") << "text-cell.csv" << QStringList { "--input", "dated" }
                                                   << "or a missing-cell mark (empty, NA, NaN, ., .., : or -)\n";
    QTest::addRow("a table read as dated") << "yearbook-table.csv" << QStringList { "--input", "dated" }
                                           << "\"1949\" is a year: the report reads monthly series only";
    QTest::addRow("an SDMX file read as dated")
        << "nights-sdmx.csv" << QStringList { "--input", "dated" } << "lines 2 and 26 both hold 2019-01";
    QTest::addRow("--value-column with SDMX-CSV")
        << "nights-sdmx.csv" << QStringList { "--value-column", "OBS_VALUE" }
        << "--value-column does not apply to SDMX-CSV, whose columns are named by the layout";
    QTest::addRow("--aggregate with SDMX-CSV")
        << "nights-sdmx.csv" << QStringList { "--aggregate", "sum" }
        << "--aggregate and --min-days build months from the daily or weekly rows of a dated or a long file";
    QTest::addRow("--aggregate on months without a day")
        << "nights-semicolon.csv" << QStringList { "--aggregate", "mean" }
        << "has no day: --aggregate builds months from daily or weekly rows (YYYY-MM-DD or an ISO date-time)";
    QTest::addRow("--decimal-comma with a Eurostat file")
        << "nights-eurostat.tsv" << QStringList { "--decimal-comma" }
        << "a Eurostat file writes its numbers with a decimal point and no grouping";
    QTest::addRow("no such series") << "series-column.csv" << QStringList { "--series", "Tromso" }
                                    << "no series is named \"Tromso\"; the file's series are \"Oslo\", \"Bergen\"";
    // A plain file has no dates, so --season-start is refused for it.
    QTest::addRow("season start on a plain file")
        << "../../../data/airpassengers.csv" << QStringList { "--season-start", "4" }
        << "--season-start applies to a dated file or a table";
}

void TestGiniReport::layoutErrors()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    const Run run = report(options + QStringList { GINI_TEST_DATA "/inputs/" + file });
    // A layout or data error exits 1, and the message starts with the program name.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("gini-report: "), run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    // Without --input, a message that the row ends with a newline must stand without a read-as
    // hint. With --input the layout was chosen, so no "read as a" hint may appear at all.
    if (!options.contains("--input"))
        QVERIFY2(!message.endsWith("\n") || !run.err.contains("read as"), run.err.constData());
    else
        QVERIFY2(!run.err.contains("read as a"), run.err.constData());
}

void TestGiniReport::badOptionValues_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Bad option values are usage errors; every row has the same file appended.
    QTest::addRow("unknown layout") << QStringList { "--input",
        "excel" } << "\"excel\" is not a layout; give plain, dated, table, long, sdmx, eurostat or wide";
    QTest::addRow("month 13") << QStringList { "--season-start", "13" } << "give a number from 1 to 12";
    QTest::addRow("month 0") << QStringList { "--season-start", "0" } << "give a number from 1 to 12";
    QTest::addRow("month by name") << QStringList { "--season-start", "Oct" } << "\"Oct\" is not a month";
    // Python's season_start takes neither: a sign or a blank is refused, as there.
    QTest::addRow("month with a sign") << QStringList { "--season-start", "+3" } << "\"+3\" is not a month";
    QTest::addRow("month after a blank") << QStringList { "--season-start", " 3" } << "\" 3\" is not a month";
    QTest::addRow("days with a sign") << QStringList { "--min-days", "+20" } << "\"+20\" is not a number of days";
    QTest::addRow("lines with a sign") << QStringList { "--skip", "+1" } << "\"+1\" is not a number of lines";
    QTest::addRow("empty series name") << QStringList { "--series", "Oslo,,Bergen" } << "none of them empty";
    QTest::addRow("empty date column") << QStringList { "--date-column", "" } << "--date-column: give the name";
    QTest::addRow("summary alone") << QStringList { "--summary" } << "--summary goes with --csv (one row a series)";
    QTest::addRow("summary of JSON") << QStringList { "--json", "--summary" } << "--summary goes with --csv";
    QTest::addRow("summary and indices") << QStringList { "--csv", "--summary",
        "--indices" } << "--csv --summary writes one row a series, --csv --indices one row a year: give one of them";
    QTest::addRow("summary and decompose")
        << QStringList { "--csv", "--summary", "--decompose" } << "--summary and --decompose do not go together";
    QTest::addRow("pages of a text output")
        << QStringList { "--csv", "--max-pages", "5" } << "--max-pages goes with --html";
    // --max-pages needs 1 or more.
    QTest::addRow("no pages") << QStringList { "--max-pages", "0" } << "\"0\" is not a number of pages; give 1 or more";
}

void TestGiniReport::badOptionValues()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = report(arguments << GINI_TEST_DATA "/inputs/series-column.csv");
    // Exit 2, nothing on standard output, the specific message and a pointer to --help.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    QVERIFY(run.err.contains("--help"));
}

void TestGiniReport::decomposition_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("analysed");
    QTest::addColumn<int>("skipped");
    // Each file splits into two series; analysed counts the total rows that have figures and
    // skipped those without.
    QTest::addRow("a series column") << "series-column.csv" << 2 << 0;
    QTest::addRow("a gap in one part") << "nights-semicolon.csv" << 1 << 1;
    QTest::addRow("a part starting in April") << "stores-april.csv" << 1 << 1;
}

void TestGiniReport::decomposition()
{
    QFETCH(QString, file);
    QFETCH(int, analysed);
    QFETCH(int, skipped);
    const QString path = GINI_TEST_DATA "/inputs/" + file;
    const Run run = report({ "--decompose", "--csv", path });
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> rows = csvRows(run.out);
    // Column positions used below: 0 series (empty on total rows), 1 year, 2 component, 3 total, 4
    // share, 5 gini, 6 correlation, 7 rme, 8 note.
    QCOMPARE(rows.front(), "series,year,component,total,share,gini,correlation,rme,note");
    int totals = 0;
    int gaps = 0;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QList<QByteArray> total = rows[i].split(',');
        QCOMPARE(total[0], "");
        QCOMPARE(total[2], "total");
        // A total without figures is a gap year: it must carry a note, and no parts are read after
        // it.
        if (total[3].isEmpty()) {
            ++gaps;
            QVERIFY(rows[i].endsWith(",\"") || !total.back().isEmpty());
            continue;
        }
        ++totals;
        // The parts follow their total; shares add up to 1 and marginal effects to 0.
        double shares = 0;
        double effects = 0;
        double sum = 0;
        double sgr = 0;
        int parts = 0;
        // The inner loop moves i over the part rows, so the outer loop goes on at the next total
        // row.
        for (; i + 1 < rows.size() && rows[i + 1].split(',').at(2) == "part"; ++i, ++parts) {
            const QList<QByteArray> part = rows[i + 1].split(',');
            QCOMPARE(part[1], total[1]);
            shares += part[4].toDouble();
            effects += part[7].toDouble();
            sum += part[3].toDouble();
            sgr += part[4].toDouble() * part[5].toDouble() * part[6].toDouble();
        }
        // Two parts to each total; their shares sum to 1 and their marginal effects to 0 within
        // 1e-12, and their totals add up to the total.
        QCOMPARE(parts, 2);
        QVERIFY(std::abs(shares - 1) < 1e-12);
        QVERIFY(std::abs(effects) < 1e-12);
        QCOMPARE(sum, total[3].toDouble());
        // G(total) = sum of S R G.
        QVERIFY(std::abs(sgr - total[5].toDouble()) < 1e-12);
    }
    QCOMPARE(totals, analysed);
    QCOMPARE(gaps, skipped);

    // The screen form has one heading and one form feed for each year, gap years included.
    const Run table = report({ "--decompose", path });
    QCOMPARE(table.exitCode, 0);
    QCOMPARE(table.out.count("the total and its parts"), analysed + skipped);
    QCOMPARE(table.out.count("\f\n"), analysed + skipped);
    const Run json = report({ "--decompose", "--json", path });
    // Every JSON line, total or part, parses and carries component and rme.
    for (const QByteArray& line : json.out.trimmed().split('\n')) {
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
        QVERIFY(object.contains("component") && object.contains("rme"));
    }
}

void TestGiniReport::decomposeNeedsSeries()
{
    // A single series has nothing to split, so the run fails with exit 1 and no output.
    const Run run = report({ "--decompose", GINI_SAMPLE_DATA "/airpassengers.csv" });
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains("--decompose splits the total of several series"));
}

// Regions and their total as a spreadsheet exports them: the run fails with nothing on standard
// output, and the --series its message gives splits the regions alone.
void TestGiniReport::decomposeRefusesATotal()
{
    // Three regions and a fourth column equal to their sum. With m the month, 10m + (120 − 5m) + 7
    // = 127 + 5m, which is the last column.
    QByteArray data = "\xef\xbb\xbfMonat;Nord;S\xc3\xbc"
                      "d;Ost;Gesamt\r\n";
    for (int m = 1; m <= 12; ++m)
        data += "2019-" + QByteArray::number(m).rightJustified(2, '0') + ";" + QByteArray::number(10 * m) + ";"
            + QByteArray::number(120 - 5 * m) + ";7;" + QByteArray::number(127 + 5 * m) + "\r\n";
    const QString path = write(data);
    const Run refused = report({ "--decompose", "--csv", path });
    QCOMPARE(refused.exitCode, 1);
    QVERIFY(refused.out.isEmpty());
    const QString message = QString::fromUtf8(refused.err);
    QVERIFY2(message.contains("the series \"Gesamt\" is the sum of the others"), refused.err.constData());
    const QString leaveOut = "Leave it out with ";
    // The message ends with the options that name only the regions; the text after "Leave it out
    // with " is split into those options.
    const QStringList series = message.mid(message.indexOf(leaveOut) + leaveOut.size()).trimmed().split(' ');
    QCOMPARE(series, (QStringList { "--series", "Nord", "--series", "S\u00fcd", "--series", "Ost" }));
    const Run split = report(QStringList { "--decompose", "--csv" } + series + QStringList { path });
    QCOMPARE(split.exitCode, 0);
    // The true total, not twice it.
    QVERIFY2(split.out.contains("\r\n,2019,total,1914,1,"), split.out.constData());
    // Over the year the regions add up to 12 × 127 + 5 × 78 = 1914, where counting the sum column
    // too would give 3828; there are three part rows.
    QCOMPARE(split.out.count(",part,"), 3);
}

void TestGiniReport::yearWithoutRowsIsAGap()
{
    // 2020 has no row at all between 2019 and 2021: it is reported, never left out or filled.
    QByteArray content = "date,v\n";
    // Twelve months of 2019 and of 2021 only, each year summing to 78.
    for (const int year : { 2019, 2021 })
        for (int month = 1; month <= 12; ++month)
            content += QByteArray::number(year) + "-" + QByteArray::number(month).rightJustified(2, '0') + ","
                + QByteArray::number(month) + "\n";
    const Run run = report({ "--csv", write(content) });
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> rows = run.out.split('\n');
    QVERIFY(rows.size() >= 4);
    QVERIFY(rows.at(1).startsWith("v,2019,78,"));
    // The missing year is a row of empty figures with a quoted note that lists its months.
    QVERIFY2(
        rows.at(2).startsWith("v,2020,,,") && rows.at(2).contains("\"missing: JAN, FEB, MAR"), rows.at(2).constData());
    QVERIFY(rows.at(3).startsWith("v,2021,78,"));
    QVERIFY2(run.err.contains("v: 2 years analysed, 1 skipped for gaps"), run.err.constData());
}

void TestGiniReport::seriesCountsOnlyAfterAWholeReport_data()
{
    QTest::addColumn<QByteArray>("tail"); // after two whole series, as a database export sorts them
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");
    // Each series' count is set aside as the series ends, and told once the report is whole.
    QTest::addRow("whole") << QByteArray("C,2019-01,4\n") << 0
                           << QByteArray("gini-report: A: 1 year analysed, 0 skipped for gaps\n"
                                         "gini-report: B: 1 year analysed, 0 skipped for gaps\n"
                                         "gini-report: C: 0 years analysed, 1 skipped for gaps\n");
    // After a fault, no count: the report is not whole, and -o leaves no file to count for.
    QTest::addRow("a fault in a later series")
        << QByteArray("C,2019-01,4 000 000\n") << 1 << QByteArray("data.csv: line 26, column \"value\": \"4 000 000\"");
}

void TestGiniReport::seriesCountsOnlyAfterAWholeReport()
{
    QFETCH(QByteArray, tail);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    QByteArray content = "series,date,value\n";
    for (const char* name : { "A", "B" })
        for (int month = 1; month <= 12; ++month)
            content += QByteArray(name) + ",2019-" + QByteArray::number(month).rightJustified(2, '0') + ","
                + QByteArray::number(month) + "\n";
    const QString path = write(content + tail);
    // The same checks hold for CSV on standard output and for JSON written to a file with -o.
    for (const QStringList& output : { QStringList { "--csv" }, QStringList { "--json", "-o", path + ".json" } }) {
        const Run run = report(output + QStringList { path });
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(exitCode == 0 ? run.err == err : run.err.contains(err), run.err.constData());
        // Three count lines appear only when the run succeeds, and none after a fault.
        QCOMPARE(run.err.count("analysed"), exitCode == 0 ? 3 : 0);
    }
}

void TestGiniReport::pipesAndStandardInput_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("firstRow");
    // A pipe cannot be read twice, so its layout is not guessed: a plain file needs no option, a
    // dated one names its layout.
    QTest::addRow("plain") << QStringList { "--csv" } << QByteArray("1,2,3,4,5,6,7,8,9,10,11,12\n")
                           << QByteArray("1,78,");
    // Twelve months of one dated series under the header "date,v", so the first row is series v,
    // year 2000, total 78.
    QTest::addRow("dated") << QStringList { "--csv", "--input", "dated" }
                           << QByteArray("date,v\n2000-01,1\n2000-02,2\n2000-03,3\n2000-04,4\n2000-05,5\n2000-06,"
                                         "6\n2000-07,7\n2000-08,8\n2000-09,9\n2000-10,10\n2000-11,11\n2000-12,12\n")
                           << QByteArray("v,2000,78,");
}

void TestGiniReport::pipesAndStandardInput()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, firstRow);
    QProcess process;
    // "-" makes the program read standard input.
    process.start(QStringLiteral(GINI_REPORT), options << "-");
    QVERIFY(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60'000));
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(process.exitCode() == 0, err.constData());
    const QList<QByteArray> rows = process.readAllStandardOutput().split('\n');
    QVERIFY(rows.size() >= 2);
    QVERIFY2(rows.at(1).startsWith(firstRow), rows.at(1).constData());

    // The decomposition reads its file twice: it asks for a file instead of reading nothing; "-"
    // is standard input even beside a file of that name.
    m_dir->write("-", input);
    // An empty working directory means the test's own; the scratch folder holds a file named "-",
    // which must still not be read in place of standard input.
    for (const QString& folder : { QString(), m_dir->path() }) {
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral(GINI_REPORT), QStringList { "--decompose", "--input", "dated", "-" });
        QVERIFY(process.waitForStarted());
        process.write(input);
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60'000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("standard input: --decompose reads the file twice"));
    }
    // Reset, so the next start of this QProcess does not run in the scratch folder.
    process.setWorkingDirectory(QString());

    // Without --input an export with a header fails as a plain file would, and the message says
    // which option reads it.
    if (!options.contains("dated"))
        return;
    // Only the dated row gets here: its input without --input is read as plain and fails on the
    // word date.
    process.start(QStringLiteral(GINI_REPORT), QStringList { "--csv", "-" });
    QVERIFY(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60'000));
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardError().trimmed(),
        "gini-report: standard input: line 1, field 1: \"date\" is not a number (read as a plain data file: a pipe "
        "is read once, so its layout is not guessed; --input dated, table, long, sdmx, eurostat or wide reads "
        "another layout)");
}

// -o: the whole report or nothing; an older file stays until a new one is complete.
void TestGiniReport::outputFile()
{
    const QString out = m_dir->filePath("report.csv");
    const Run good = report({ "--csv", "-o", out, write(Year1 + Year2) });
    // With -o the report goes to the file and standard output stays empty; the file equals what
    // standard output gets without -o.
    QCOMPARE(good.exitCode, 0);
    QCOMPARE(good.out, QByteArray());
    const QByteArray written = readFile(out);
    QCOMPARE(written, report({ "--csv", write(Year1 + Year2) }).out);

    // A failing run leaves the existing report unchanged.
    const Run bad = report({ "--csv", "-o", out, write(Year1 + "1,2,3\n") });
    QCOMPARE(bad.exitCode, 1);
    QCOMPARE(readFile(out), written);
    // A failing run aimed at a new name creates no file: the folder holds only the data and the
    // earlier report.
    const Run none = report({ "--csv", "-o", m_dir->filePath("new.csv"), write(Year1 + "1,2,3\n") });
    QCOMPARE(none.exitCode, 1);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), (QStringList { "data.csv", "report.csv" }));
}

void TestGiniReport::outputThatCannotBeWritten_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("redirected");
    // redirected sends standard output to /dev/full, while the -o row names /dev/full as its
    // output file.
    QTest::addRow("screens to a full disk") << QStringList {} << true;
    QTest::addRow("CSV with -o on a full disk") << QStringList { "--csv", "-o", "/dev/full" } << false;
    QTest::addRow("series table, spooled") << QStringList { "--indices" } << true;
    QTest::addRow("decomposition") << QStringList { "--decompose", "--json" } << true;
}

// A full disk is a failure with its reason, never a short report with exit status 0.
void TestGiniReport::outputThatCannotBeWritten()
{
    QFETCH(QStringList, options);
    QFETCH(bool, redirected);
    // Writes to /dev/full fail with no space left; where the system lacks it the test is skipped.
    if (!QFileInfo::exists("/dev/full"))
        QSKIP("no /dev/full here");
    // The table and decomposition rows read a file with two tables, since --decompose needs more
    // than one series.
    const QString data = options.contains("--indices") || options.contains("--decompose")
        ? GINI_TEST_DATA "/inputs/two-tables.csv"
        : GINI_SAMPLE_DATA "/airpassengers.csv";
    QProcess process;
    if (redirected)
        process.setStandardOutputFile("/dev/full");
    process.start(QStringLiteral(GINI_REPORT), options << data);
    QVERIFY(process.waitForFinished(60'000));
    const QByteArray err = process.readAllStandardError();
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(err.contains("cannot write the report: No space left on device"), err.constData());
}

void TestGiniReport::seriesNames_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("series");
    // A quoted name keeps its comma. Names from several options or from one comma list are
    // combined, and rows follow the file's column order, not the order of the options.
    QTest::addRow("a name with a comma, quoted as in CSV")
        << QStringList { "--series", "\"Sales, north\"" } << QStringList { "\"Sales, north\"" };
    QTest::addRow("the option twice") << QStringList { "--series", "west", "--series", "\"Sales, north\"" }
                                      << QStringList { "\"Sales, north\"", "west" };
    QTest::addRow("names separated by commas")
        << QStringList { "--series", "west,east" } << QStringList { "east", "west" };
}

void TestGiniReport::seriesNames()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, series);
    const QString path = write("month,\"Sales, north\",east,west\n2019-01,1,2,3\n2019-02,4,5,6\n");
    const Run run = report(QStringList { "--csv" } + options + QStringList { path });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QStringList named;
    for (const QByteArray& row : csvRows(run.out).mid(1))
        named << QString::fromUtf8(row.left(row.lastIndexOf(",2019,")));
    QCOMPARE(named, series);

    // A quote that is never closed is a usage error.
    const Run empty = report({ "--series", "\"Sales", path });
    QCOMPARE(empty.exitCode, 2);
    QVERIFY2(empty.err.contains("--series: \"\"Sales\" is not a list of names"), empty.err.constData());
}

void TestGiniReport::helpLinesFit()
{
    const Run run = report({ "--help" });
    // Every help line is at most 100 characters, counted as UTF-16 units.
    for (const QByteArray& line : run.out.split('\n'))
        QVERIFY2(QString::fromUtf8(line).size() <= 100, line.constData());
}

void TestGiniReport::explainShowsTheTableFound()
{
    // A daily weather file under a title and a note, its dates in the third column.
    QByteArray content = "Daily precipitation, Central Park\r\nSource: NOAA GHCN-Daily\r\n"
                         "\"STATION\",\"NAME\",\"DATE\",\"PRCP\"\r\n";
    // One row for each of the 365 days of 2019, every cell quoted, the station name holding a
    // comma.
    for (QDate day(2019, 1, 1); day.year() == 2019; day = day.addDays(1))
        content += "\"USW00094728\",\"NY CITY CENTRAL PARK, NY US\",\"" + day.toString(Qt::ISODate).toUtf8()
            + "\",\"0.1\"\r\n";
    const QString path = write(content);
    const Run run = report({ "--explain", "--aggregate", "sum", path });
    QCOMPARE(run.exitCode, 0);
    const QString out = QString::fromUtf8(run.out);
    QVERIFY2(out.contains("above the header: lines 1\u20132 above the header on line 3 are passed over (a title and "
                          "notes), found by the rows of data below it\n"),
        qPrintable(out));
    QVERIFY2(out.contains("dates:            column \"DATE\" (the one column whose cells are all month dates), the "
                          "first \"2019-01-01\"\n"),
        qPrintable(out));
    QVERIFY2(
        out.contains("notice: " + path
            + ": lines 1\u20132 above the header on line 3 are passed over (a title and notes); --skip 2 says so\n"),
        qPrintable(out));
    QVERIFY2(out.contains("gini-report --input dated --skip 2 --date-column DATE --aggregate sum --decimal . " + path),
        qPrintable(out));

    // The command line it gives reads the file the same way, with nothing left to find.
    const Run stated = report({ "--input", "dated", "--skip", "2", "--date-column", "DATE", "--aggregate", "sum",
        "--decimal", ".", "--csv", path });
    // The command --explain prints, run with --csv, gives the same output as the bare run, and
    // because it names every choice no notice about found lines or columns appears.
    const Run found = report({ "--aggregate", "sum", "--csv", path });
    QCOMPARE(stated.exitCode, 0);
    QCOMPARE(found.out, stated.out);
    QVERIFY(!stated.err.contains("passed over"));
    QVERIFY(!stated.err.contains("the one column whose cells"));

    // --skip 0 says no line stands above the header: the title is read as one, and refused.
    const Run none = report({ "--skip", "0", "--aggregate", "sum", path });
    QCOMPARE(none.exitCode, 1);
    QVERIFY2(none.err.contains(": line 2, column \"Daily precipitation\": "), none.err.constData());
}

// --explain prints how a file is read, and its last line is a command that states every decision:
// that command reads the file to the same report as the file alone.
void TestGiniReport::explain_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("lines"); // lines of the plan, each in full
    QTest::addColumn<QString>("command"); // the plan's last line, the file's path left out
    QTest::addColumn<int>("exitCode");

    // Twelve months whose values, such as 101.235, read either way: the period could be the
    // decimal mark or could stand between thousands.
    QByteArray index = "\xef\xbb\xbfMonat;Index;Kommune\r\n";
    for (int m = 1; m <= 12; ++m)
        index += "2019-" + QByteArray::number(m).rightJustified(2, '0') + ";" + QByteArray::number(100 + m)
            + ".235;0301\r\n";
    QTest::addRow("a semicolon index whose next year shows the decimal point")
        << index + "2020-01;99.85;0301\r\n"
        << QStringList()
        << QStringList { "  layout:    dated (its first line holds letters, a header that names no months)",
               "  delimiter: a semicolon (the most frequent of tab, semicolon and comma on the header line)",
               "  header:    line 1", "  dates:     column \"Monat\" (the first column), the first \"2019-01\"",
               "  numbers:   a decimal point and a comma between thousands (line 14: \"99.85\")",
               "  series:    columns \"Index\"",
               "  notice: data.csv: column \"Kommune\" holds the code \"0301\" on every row: it is not a series and is "
               "left out; --series \"Kommune\" reads it as one" }
        << "gini-report --input dated --date-column Monat --decimal . --thousands ," << 0;
    // With --decimal . given, the plan says the options decided.
    QTest::addRow("the same, its marks stated")
        << index << QStringList { "--decimal", "." }
        << QStringList { "  numbers:   a decimal point and a comma between thousands (as the options state)" }
        << "gini-report --input dated --date-column Monat --decimal . --thousands ," << 0;
    QTest::addRow("the same, refused")
        << index << QStringList()
        << QStringList { "  refused: data.csv: line 2, column \"Index\": \"101.235\" is ambiguous: nothing in the file "
                         "shows whether its period is the decimal mark or stands between thousands: it is 101.235 "
                         "with --decimal . and 101235 with --decimal , (read as a dated file: its first line holds "
                         "letters, a "
                         "header that names no months; --input plain or --input table or --input long reads it as "
                         "another layout)" }
        << "gini-report --input dated --date-column Monat" << 1;
    // Two regions interleaved month by month, 24 rows, each value seven times its month.
    QByteArray tidy = "region,month,nights\n";
    for (int m = 1; m <= 12; ++m) {
        for (const QByteArray& region : { QByteArray("North"), QByteArray("South") })
            tidy += region + ",2019-" + QByteArray::number(m).rightJustified(2, '0') + "," + QByteArray::number(m * 7)
                + "\n";
    }
    QTest::addRow("a long file")
        << tidy << QStringList()
        << QStringList { "  dates:     column \"month\" (the one column of month dates on line 2)",
               "  values:    column \"nights\" (the one other column of numbers on line 2)",
               "  series:    named by columns \"region\" (every other column)" }
        << "gini-report --input long --date-column month --value-column nights --id-columns region --decimal ." << 0;
    // Three monthly columns, one annual column left out, and the cell 1,5 showing a decimal comma.
    QTest::addRow("a file wide by time")
        << QByteArray("\"region\";\"2019M01\";\"2019M02\";\"2019M03\";\"2019\"\r\n\"Oslo\";1.240;3.480;1,5;5.721,5\r\n")
        << QStringList()
        << QStringList { "  layout:    wide (its header on line 1 names 3 months in its columns, the first "
                         "\"2019-01\")",
               "  months:    3 columns, 2019-01 to 2019-03 (headed so)",
               "  series:    one a row, named by columns \"region\" (those before the first month)",
               "  numbers:   a decimal comma and a period between thousands (line 2: \"1,5\")",
               "  notice: data.csv: 1 column of periods other than months (\"2019\") is left out: the report reads "
               "monthly series" }
        << "gini-report --input wide --decimal , --thousands ." << 0;
    // Three header lines, years, then months, then the index names, above one row for North.
    QByteArray pivot
        = "year,2019,2019,2019,2019,2019,2019,2019,2019,2019,2019,2019,2019\nmonth,1,2,3,4,5,6,7,8,9,10,11,12\n"
          "region,,,,,,,,,,,,\nNorth,1.5,2,3,4,5,6,7,8,9,10,11,12\n";
    QTest::addRow("pandas' pivot_table")
        << pivot << QStringList()
        << QStringList { "  header:    lines 1\u20133 (pandas' lines of years and months, then the index's names)",
               "  months:    12 columns, 2019-01 to 2019-12 (headed so)" }
        << "gini-report --input wide --decimal ." << 0;
    // 24 rows. The length of each region's text sets its VECTOR and COORDINATE, so they differ
    // between the two regions and stay the same within one, and March carries a status code.
    QByteArray statcan
        = "\xef\xbb\xbf\"REF_DATE\",\"GEO\",\"DGUID\",\"UOM\",\"UOM_ID\",\"SCALAR_FACTOR\",\"SCALAR_ID\","
          "\"VECTOR\",\"COORDINATE\",\"VALUE\",\"STATUS\",\"SYMBOL\",\"TERMINATED\",\"DECIMALS\"\n";
    for (int m = 1; m <= 12; ++m) {
        for (const QByteArray& geo : { QByteArray("Canada\",\"2016A000011124"), QByteArray("Ontario\",\"2016A000235") })
            statcan += "\"2019-" + QByteArray::number(m).rightJustified(2, '0') + "\",\"" + geo
                + "\",\"Dollars\",\"81\",\"units\",\"0\",\"v" + QByteArray::number(geo.size()) + "\",\"1."
                + QByteArray::number(geo.size()) + "\",\"" + QByteArray::number(100 + m) + ".5\",\""
                + (m == 3 ? "E" : "") + "\",\"\",\"\",\"1\"\n";
    }
    QTest::addRow("Statistics Canada's full table")
        << statcan << QStringList()
        << QStringList { "  values:    column \"VALUE\" (named so)",
               "  series:    named by columns \"GEO\" (every other column but \"UOM\", \"UOM_ID\", \"SCALAR_FACTOR\", "
               "\"SCALAR_ID\", \"DECIMALS\" (the same on every row) and \"DGUID\", \"VECTOR\", \"COORDINATE\" (ids of "
               "the series the others name))",
               "  flags:     columns \"STATUS\", \"SYMBOL\", \"TERMINATED\" (named so: their codes go into the year's "
               "note)" }
        << "gini-report --input long --date-column REF_DATE --value-column VALUE --id-columns GEO --decimal ." << 0;
    // Two stations, each with one row a day over 2019, the value a quarter of the month number.
    QByteArray weather = "\"STATION\",\"NAME\",\"DATE\",\"PRCP\"\n";
    for (const QByteArray& station : { QByteArray("USW00094728\",\"NY CITY CENTRAL PARK, NY US"),
             QByteArray("USW00014732\",\"LAGUARDIA AIRPORT, NY US") }) {
        for (QDate day(2019, 1, 1); day.year() == 2019; day = day.addDays(1))
            weather += "\"" + station + "\",\"" + day.toString(Qt::ISODate).toUtf8() + "\",\""
                + QByteArray::number(day.month() * 0.25) + "\"\n";
    }
    QTest::addRow("NOAA daily, two stations")
        << weather << QStringList { "--aggregate", "sum", "--min-days", "28" }
        << QStringList { "  months:    the sum of their days (--aggregate), complete with 28 days (--min-days)" }
        << "gini-report --input long --date-column DATE --value-column PRCP --id-columns NAME --aggregate sum "
           "--min-days 28 --decimal ."
        << 0;
}

void TestGiniReport::explain()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, options);
    QFETCH(QStringList, lines);
    QFETCH(QString, command);
    QFETCH(int, exitCode);

    const QString path = write(content);
    const Run plan = report(QStringList { "--explain" } + options + QStringList { path });
    QCOMPARE(plan.exitCode, exitCode);
    // The scratch path is removed, so the expected lines can say data.csv.
    const QStringList printed = QString::fromUtf8(plan.out).remove(m_dir->path() + "/").split('\n');
    for (const QString& line : lines)
        QVERIFY2(printed.contains(line), qPrintable(printed.join('\n')));
    // The output ends in a newline, so the last piece is empty and the command is the line before
    // it.
    QVERIFY(printed.size() >= 2 && printed.last().isEmpty());
    QCOMPARE(printed[printed.size() - 2], "  " + command + " data.csv");
    if (exitCode != 0)
        return;
    // The stated command reads the file as the file alone does.
    const QStringList stated = command.split(' ').mid(1);
    // The command without its program name is rerun with --csv and must give the same, non-empty
    // output as the file read with only the row's options.
    const Run alone = report(QStringList { "--csv" } + options + QStringList { path });
    const Run restated = report(QStringList { "--csv" } + stated + QStringList { path });
    QCOMPARE(alone.exitCode, 0);
    QCOMPARE(restated.exitCode, 0);
    QCOMPARE(restated.out, alone.out);
    QVERIFY(!alone.out.isEmpty());
}

void TestGiniReport::namesNeverTurnTheFiguresBeside_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("shown");
    QTest::addRow("screens") << QStringList {} << QByteArray("  SERIES north?xyz\n");
    QTest::addRow("indices table") << QStringList { "--indices" } << QByteArray("series north?xyz\n");
    QTest::addRow("an error on standard error")
        << QStringList { "--series", "none" } << QByteArray("\"north\\xe2\\x80\\xaexyz\"");
}

// A right-to-left override left open in a name reverses the rest of the line ("north 0.184"
// reads "north 481.0"), so no text output shows it as it is; the CSV keeps the name for programs.
void TestGiniReport::namesNeverTurnTheFiguresBeside()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, shown);
    // A column name with the override after "north", then twelve months of 2019.
    QByteArray data = "month,north\xe2\x80\xaexyz\r\n";
    for (int month = 1; month <= 12; ++month)
        data += "2019-" + QByteArray::number(month).rightJustified(2, '0') + "," + QByteArray::number(month) + "\r\n";
    const QString path = write(data);
    const Run run = report(options + QStringList { path });
    // The --series none row names no column, so it fails with exit 1, and its message shows the
    // name escaped.
    QVERIFY2(run.exitCode == (options.contains("--series") ? 1 : 0), run.err.constData());
    QVERIFY2((run.out + run.err).contains(shown), (run.out + run.err).constData());
    // None of the three control sequences appears raw on either stream.
    for (const char* control : { "\xe2\x80\xae", "\xe2\x80\x8f", "\xe2\x81\xa9" })
        QVERIFY(!run.out.contains(control) && !run.err.contains(control));
    // The CSV keeps the name's bytes as they are.
    QVERIFY(report({ "--csv", path }).out.contains("north\xe2\x80\xaexyz"));
}

void TestGiniReport::closedStandardStreams_data()
{
    QTest::addColumn<QString>("redirection");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Each row closes standard input or standard output through a shell redirection.
    QTest::addRow("standard input") << "<&-" << QStringList { "--csv", "-" }
                                    << "gini-report: standard input is closed: give a data file by its name";
    QTest::addRow("standard input of a page")
        << "<&-" << QStringList { "--html", "-o", "OUT", "-" } << "gini-report: standard input is closed";
    QTest::addRow("standard output") << ">&-" << QStringList { "--csv", "SAMPLE" }
                                     << "gini-report: cannot write the report: Bad file descriptor";
}

// A stream the caller closed is never taken for the first file the program opens.
void TestGiniReport::closedStandardStreams()
{
    QFETCH(QString, redirection);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // OUT and SAMPLE are placeholders, replaced by a page path in the scratch folder and by the
    // sample file.
    arguments.replaceInStrings("OUT", m_dir->path() + "/page.html")
        .replaceInStrings("SAMPLE", GINI_SAMPLE_DATA "/airpassengers.csv");
    QProcess process;
    // sh runs exec with the program as $0 and the arguments as $@, so the program starts with the
    // stream already closed.
    process.start("/bin/sh", QStringList { "-c", "exec \"$0\" \"$@\" " + redirection, GINI_REPORT } + arguments);
    QVERIFY(process.waitForFinished(60'000));
    QCOMPARE(process.exitCode(), 1);
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(err.startsWith(message.toUtf8()), err.constData());
    // Closed input leaves no page behind.
    QVERIFY(!QFile::exists(m_dir->path() + "/page.html"));
}

// A header of more series than a file may hold cannot be split, so the file is read as plain;
// the message says why, not only that "date" is not a number.
void TestGiniReport::headerTooWideIsSaid()
{
    // The header gets 1 + (2^20 + 1) = 1,048,578 fields, two more than 1,048,576; reserve spares
    // repeated growth of a buffer of several megabytes.
    QByteArray header = "date";
    header.reserve(5'000'000);
    for (int c = 0; c <= (1 << 20); ++c)
        header += ",s";
    // The data row has the same number of fields as the header.
    const QString path = write(header + "\r\n2019-01" + QByteArray(",1").repeated((1 << 20) + 1) + "\r\n");
    const Run run = report({ "--csv", path });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("(read as a plain data file: its first line cannot be split as a header: line 1: more "
                              "than 1048576 fields on one line)"),
        run.err.constData());
}

QTEST_GUILESS_MAIN(TestGiniReport)
#include "tst_ginireport.moc"

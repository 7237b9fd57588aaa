// The report's writers through the library: small data files written the way exporters write
// them, the report compared line by line.

#include "blockoutput.h"
#include "report.h"
#include "reporttext.h"
#include "spool.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace {

// Two series by month, a spreadsheet's export: the second named in UTF-8, 2020 without a row, 2021
// begun.
const QByteArray TwoTowns = "month,Oslo,Bod\xc3\xb8\n"
                            "2019-01,1,4\n2019-02,2,4\n2019-03,3,4\n2019-04,4,4\n2019-05,5,4\n2019-06,6,4\n"
                            "2019-07,7,4\n2019-08,8,4\n2019-09,9,4\n2019-10,10,4\n2019-11,11,4\n2019-12,12,4\n"
                            "2021-01,1,1\n";

// A year of eleven even months and a July of 10 + 10k: the larger k, the higher the Gini.
QByteArray peakYear(int k, const QByteArray& separator = ",")
{
    // The eleven even months total 110, so with k = 2 the July of 30 gives a year of 140.
    QByteArrayList months(12, "10");
    // Index 6 is July.
    months[6] = QByteArray::number(10 + 10 * k);
    return months.join(separator);
}

// A spreadsheet's export of one series by month: `peaks` the k of each year from `firstYear`, 0
// for a year without any row; newest first as a download from some statistics offices comes.
QByteArray monthly(int firstYear, const QList<int>& peaks, bool newestFirst = false)
{
    // Each kept year is written as twelve rows of "YYYY-MM,value". For example, monthly(2015, {1,
    // 2, 0, 3, 4}) writes 2015, 2016, 2018 and 2019.
    QByteArrayList rows;
    for (qsizetype i = 0; i < peaks.size(); ++i) {
        if (peaks[i] == 0)
            continue;
        const QByteArrayList months = peakYear(peaks[i]).split(',');
        for (int m = 0; m < 12; ++m)
            rows << QByteArray::number(firstYear + i) + "-" + QByteArray::number(m + 1).rightJustified(2, '0') + ","
                    + months[m];
    }
    if (newestFirst)
        std::reverse(rows.begin(), rows.end());
    return "month,Sales\n" + rows.join('\n') + "\n";
}

// Three regions by month over 2019 and 2020, a spreadsheet's export with one decimal, and a last
// column `last` whose cell is made by `cell` from the regions' values of the month.
using RegionCell = std::function<QByteArray(int year, int month, double sum)>;
// The parts are written to one decimal, with CRLF line ends. The cell receives their unrounded
// sum, so a lambda can make a total exact, off by rounding, or wrong.
QByteArray regions(const QByteArray& last, const RegionCell& cell)
{
    QByteArray text = "month,North,South,East," + last + "\r\n";
    for (int year = 2019; year <= 2020; ++year) {
        for (int m = 1; m <= 12; ++m) {
            // North rises by 7 each year. South and East index their months by m times 5 and m
            // times 7, modulo 12, which gives each a different order across the year.
            const double north = 100.4 + 13 * m + 7 * (year - 2019);
            const double south = 80.1 + (m * 5 % 12) * 9;
            const double east = 40.7 + (m * 7 % 12) * 4;
            text += QByteArray::number(year) + "-" + QByteArray::number(m).rightJustified(2, '0') + ","
                + QByteArray::number(north, 'f', 1) + "," + QByteArray::number(south, 'f', 1) + ","
                + QByteArray::number(east, 'f', 1) + "," + cell(year, m, north + south + east) + "\r\n";
        }
    }
    return text;
}

// Tables one a series, each under its name, as a yearbook lays them out; `rows` the series' cells.
QByteArray tables(const QList<QPair<QByteArray, QList<QByteArray>>>& series)
{
    // Fields are separated by semicolons and years count up from 2019. A blank CRLF line ends each
    // table.
    QByteArray text;
    for (const auto& [name, rows] : series) {
        text += name + ";Jan;Feb;Mar;Apr;May;Jun;Jul;Aug;Sep;Oct;Nov;Dec\r\n";
        for (qsizetype i = 0; i < rows.size(); ++i)
            text += QByteArray::number(2019 + i) + ";" + rows[i] + "\r\n";
        text += "\r\n";
    }
    return text;
}

// One report run: whether WriteReport succeeded, its output split into lines, and its message.
struct Written {
    bool ok = false;
    QStringList lines;
    QString error;
};

} // namespace

class TestReport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void csvOfSeriesWithGaps();
    void jsonLinesKeepNames();
    void tableOfEachSeries();
    void tableSumsUpEachSeriesAsItEnds();
    void seasonStatisticsInTheTable_data();
    void seasonStatisticsInTheTable();
    void csvSummaryRows();
    void screensOfEachSeries();
    void decompositionRows();
    void totalAmongParts_data();
    void totalAmongParts();
    void fullDisk_data();
    void fullDisk();
    void readAheadWritesTheSame_data();
    void readAheadWritesTheSame();
    void spoolKeepsTheOrderOfTheSeries_data();
    void spoolKeepsTheOrderOfTheSeries();
    void spoolReportsAFailedWrite();
    void printable_data();
    void printable();
    void jsonString_data();
    void jsonString();
    void summariesInTheOrderOfTheSeries_data();
    void summariesInTheOrderOfTheSeries();

private:
    Written report(const QByteArray& data, gini::ReportOptions options);
    // Recreated by init before each test run, so every run writes its data.csv into a fresh
    // directory.
    std::unique_ptr<gini::test::ScratchDir> m_dir;
};

void TestReport::init()
{
    m_dir = std::make_unique<gini::test::ScratchDir>();
    QVERIFY(m_dir->isValid());
}

// The report of `data` in lines, line ends other than '\n' kept.
Written TestReport::report(const QByteArray& data, gini::ReportOptions options)
{
    // The data is always saved as data.csv, so error messages start with this path;
    // totalAmongParts strips the directory.
    const std::string path = m_dir->write("data.csv", data).toStdString();
    std::FILE* out = std::tmpfile();
    if (!out)
        qFatal("no temporary file");
    std::string error;
    Written written;
    // The output is read back whether or not the write succeeded, so tests can check what a
    // failure left behind.
    written.ok = gini::WriteReport(path, options, out, error);
    written.error = QString::fromStdString(error);
    // The stream is rewound to its start before the output is read back.
    std::rewind(out);
    QByteArray text;
    char buffer[4096];
    for (std::size_t size; (size = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        text.append(buffer, qsizetype(size));
    std::fclose(out);
    // Only the final '\n' is removed, and lines are split on '\n' alone. CSV lines therefore keep
    // their '\r', and empty output becomes the single line "".
    if (text.endsWith('\n'))
        text.chop(1);
    written.lines = QString::fromUtf8(text).split('\n');
    return written;
}

void TestReport::csvOfSeriesWithGaps()
{
    gini::ReportOptions options;
    options.format = gini::ReportFormat::Csv;
    const Written csv = report(TwoTowns, options);
    QVERIFY2(csv.ok, qPrintable(csv.error));
    // The note is quoted because it contains commas. Its line ends in '\r' because splitting
    // removed only the '\n'.
    const QString missing = "\"missing: JAN, FEB, MAR, APR, MAY, JUNE, JULY, AUG, SEPT, OCT, NOV, DEC\"\r";
    // Seventeen commas leave the sixteen fields from total to highest empty between the year and
    // the note.
    const QString empty = ",,,,,,,,,,,,,,,,,";
    QCOMPARE(csv.lines,
        (QStringList {
            "series,year,total,gini,cum1,cum2,cum3,cum4,cum5,cum6,cum7,cum8,cum9,cum10,cum11,cum12,lowest,highest,"
            "note\r",
            "Oslo,2019,78,0.30555558333333344,1.282051282051282,3.8461538461538463,7.6923076923076925,"
            "12.82051282051282,19.230769230769234,26.923076923076923,35.8974358974359,46.15384615384615,"
            "57.692307692307686,70.51282051282051,84.61538461538461,100,JAN,DEC,\r",
            "Bodø,2019,48,3.9999999978945766e-08,8.333333333333332,16.666666666666664,25,33.33333333333333,"
            "41.66666666666667,50,58.333333333333336,66.66666666666666,75,83.33333333333334,91.66666666666666,100,"
            "JAN,DEC,\r",
            "Oslo,2020" + empty + missing,
            "Oslo,2021" + empty + "not covered: FEB–DEC\r",
            "Bodø,2020" + empty + missing,
            "Bodø,2021" + empty + "not covered: FEB–DEC\r",
        }));
}

void TestReport::jsonLinesKeepNames()
{
    gini::ReportOptions options;
    options.format = gini::ReportFormat::Json;
    const Written json = report(TwoTowns, options);
    QVERIFY2(json.ok, qPrintable(json.error));
    // Six year lines, each series' 2019, 2020 and 2021, then one summary for each series.
    QCOMPARE(json.lines.size(), 6 + 2);
    // The year is written as a string, and the UTF-8 name is written as it is, not escaped.
    QVERIFY2(json.lines[1].startsWith(R"({"series":"Bodø","year":"2019","total":48,)"), qPrintable(json.lines[1]));
    // Bodø's equal months have no centroid, and their concentration is written as 0.
    QVERIFY2(json.lines[1].endsWith(R"("centroid_month":null,"concentration":0,"note":"no seasonal peak"})"),
        qPrintable(json.lines[1]));
    QVERIFY2(
        json.lines[3].endsWith(R"("concentration":null,"note":"not covered: FEB–DEC"})"), qPrintable(json.lines[3]));
    // After every year, a summary a series in the order of the series.
    QVERIFY2(json.lines[6].startsWith(R"({"kind":"summary","series":"Oslo","years_analysed":1,"years_skipped":2,)"
                                      R"("trend_years":1,"first_year":"2019","last_year":"2019",)"),
        qPrintable(json.lines[6]));
    QVERIFY2(json.lines[7].startsWith(R"({"kind":"summary","series":"Bodø",)"), qPrintable(json.lines[7]));
    QVERIFY2(json.lines[7].endsWith(R"("peak_month":null,"peak_years":null,"note":"fewer than 4 years with a Gini )"
                                    R"(coefficient: no trend test; fewer than 3 complete years: no season test; no )"
                                    R"(year has a single highest month"})"),
        qPrintable(json.lines[7]));

    // A fault in the file: the years before it, and no summary that would pass for the file's.
    const Written broken = report(TwoTowns + "2021-02,x,1\n", options);
    QVERIFY(!broken.ok);
    QCOMPARE(broken.lines.size(), 2);
    // No line carries a "kind" field, so no summary was written.
    QVERIFY(!broken.lines.join('\n').contains("\"kind\""));
}

// Each series a table and a summary of its own, the later series held back until the first is
// written whole.
void TestReport::tableOfEachSeries()
{
    gini::ReportOptions options;
    options.format = gini::ReportFormat::Table;
    const Written table = report(TwoTowns, options);
    QVERIFY2(table.ok, qPrintable(table.error));
    // The table header is repeated under each series' heading.
    const QString header = "   year      total   gini gini_c months   peak  indic  maxmin     cv  theil    mld  walsh "
                           "centre   conc lowest  highest note";
    QCOMPARE(table.lines.mid(0, 5),
        (QStringList {
            "series Oslo",
            header,
            "   2019         78  0.306 0.3333  8.333  1.846 0.5417   12.00 0.5311 0.1574 0.2062 0.4615  9.500 0.2972 "
            "JAN     DEC",
            "   2020  not analysed: missing: JAN, FEB, MAR, APR, MAY, JUNE, JULY, AUG, SEPT, OCT, NOV, DEC",
            "   2021  not analysed: not covered: FEB–DEC",
        }));
    const qsizetype second = table.lines.indexOf("series Bodø");
    QVERIFY(second > 5);
    // Oslo's block ends with its peak-month line and a blank line just before Bodø's heading.
    QCOMPARE(table.lines.mid(second - 2, 2), (QStringList { "  peak month      DEC, highest in 1 of 1 year", "" }));
    QCOMPARE(table.lines[second + 1], header);
    QCOMPARE(table.lines.count("summary of 1 year"), 2);
    QCOMPARE(table.lines.count("gini trend: needs the coefficient of two years or more"), 2);
    QCOMPARE(table.lines.count("season statistics: 1 year analysed, 2 skipped"), 2);
    // Bodø's months are all 4, so it has no single highest month, and that line ends the report.
    QCOMPARE(table.lines.back(), "  peak month      not defined: no year has a single highest month");
}

// A series whose rows have all been read is summed up under its rows at once: a fault further on
// in the file leaves its summary true, and the series at the fault has none.
void TestReport::tableSumsUpEachSeriesAsItEnds()
{
    QByteArray data = "series,date,value\n";
    for (const char* name : { "Oslo", "Bergen" })
        for (int month = 1; month <= 12; ++month)
            data += QByteArray(name) + ",2019-" + QByteArray::number(month).rightJustified(2, '0') + ","
                + QByteArray::number(month) + "\n";
    data += "Tromsø,2019-01,5\nTromsø,2019-02,five\n";
    gini::ReportOptions options;
    options.format = gini::ReportFormat::Table;
    // The file is read in long layout: one row for each series and month.
    options.reading.kind = gini::InputKind::Long;
    const Written table = report(data, options);
    QVERIFY(!table.ok);
    QVERIFY2(table.error.contains("line 27"), qPrintable(table.error));
    QCOMPARE(table.lines.count("summary of 1 year"), 2);
    const qsizetype last = table.lines.indexOf("series Bergen");
    // Bergen's summary must follow its own heading.
    QVERIFY(last > 0 && table.lines.indexOf("summary of 1 year", last) > last);
    // Tromsø's good row does not make its heading appear before the fault.
    QVERIFY(!table.lines.contains("series Tromsø"));
}

void TestReport::seasonStatisticsInTheTable_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("summary");
    const QString profileHeading
        = "  typical year      JAN   FEB   MAR   APR   MAY  JUNE  JULY   AUG  SEPT   OCT   NOV   DEC";
    // S = 10 of 10 pairs, Var S = 5 x 4 x 15 / 18, Z = 9 / sqrt(16.67) = 2.20; every year ranks its
    // months alike, so W = 1 and Q = 5 x 11; July's mean share (20/130 + ... + 60/170) / 5 = 26 %.
    QTest::addRow("rising")
        << QByteArray(
               peakYear(1) + "\n" + peakYear(2) + "\n" + peakYear(3) + "\n" + peakYear(4) + "\n" + peakYear(5) + "\n")
        << QStringList {
               "gini trend: +0.04964 a year (least squares over 5 years)",
               "seasonality rose by 0.199 from year 1 to year 5",
               "",
               "season statistics: 5 years analysed, 0 skipped",
               "  trend           5 years with a gini, from year 1 to year 5",
               "  Sen's slope     +0.0494 a year, 95 % band +0.0404 to +0.0604",
               "  Mann-Kendall    S = 10, Z = 2.20, p = 0.027",
               "  trend verdict   seasonality rises by 0.049 a year (Sen), p = 0.027: a significant rise",
               "  season          5 complete years",
               "  Friedman        55.0, df 11, p < 0.001; Kendall's W 1.000",
               "  season verdict  a stable season (p < 0.001)",
               profileHeading,
               "  % of the year    6.73  6.73  6.73  6.73  6.73  6.73 26.00  6.73  6.73  6.73  6.73  6.73",
               "  its gini        0.177",
               "  Walsh-Lawler    0.3534, regime: equable but with a definite wetter season",
               "  peak month      JULY, highest in 5 of 5 years",
           };
    // The twelve values total 1000, so each month's share is its value over ten: 40 gives 4.00 %.
    const QByteArray sameYear = "40,30,50,70,90,120,160,150,100,80,50,60\n";
    // Four identical years give a slope of 0 and no Mann-Kendall S. Friedman is 4 × 11 = 44, as in
    // the rising rows.
    QTest::addRow("flat") << sameYear.repeated(4)
                          << QStringList {
                                 "gini trend: +0 a year (least squares over 4 years)",
                                 "seasonality stayed level from year 1 to year 4 (fitted change below 0.0005)",
                                 "",
                                 "season statistics: 4 years analysed, 0 skipped",
                                 "  trend           4 years with a gini, from year 1 to year 4",
                                 "  Sen's slope     0 a year, 95 % band 0 to 0",
                                 "  Mann-Kendall    S = 0, Z = 0.00, p = 1",
                                 "  trend verdict   no significant trend (p = 1)",
                                 "  season          4 complete years",
                                 "  Friedman        44.0, df 11, p < 0.001; Kendall's W 1.000",
                                 "  season verdict  a stable season (p < 0.001)",
                                 profileHeading,
                                 "  % of the year    4.00  3.00  5.00  7.00  9.00 12.00 16.00 15.00 10.00  8.00  "
                                 "5.00  6.00",
                                 "  its gini        0.272",
                                 "  Walsh-Lawler    0.4067, regime: rather seasonal with a short drier season",
                                 "  peak month      JULY, highest in 4 of 4 years",
                             };
    // Read newest first, told oldest first: the fitted change too, which once read "fell from 2022
    // to 2019".
    const QStringList forward = {
        "gini trend: +0.05283 a year (least squares over 4 years)",
        "seasonality rose by 0.159 from 2019 to 2022",
        "",
        "season statistics: 4 years analysed, 0 skipped",
        "  trend           4 years with a gini, from 2019 to 2022",
        "  Sen's slope     +0.0526 a year, 95 % band not defined: too few years",
        "  Mann-Kendall    S = 6, Z = 1.70, p = 0.089",
        "  trend verdict   no significant trend (p = 0.089)",
        "  season          4 complete years",
        "  Friedman        44.0, df 11, p < 0.001; Kendall's W 1.000",
        "  season verdict  a stable season (p < 0.001)",
        profileHeading,
        "  % of the year    6.94  6.94  6.94  6.94  6.94  6.94 23.68  6.94  6.94  6.94  6.94  6.94",
        "  its gini        0.153",
        "  Walsh-Lawler    0.3070, regime: equable but with a definite wetter season",
        "  peak month      JULY, highest in 4 of 4 years",
    };
    // Both orders of the same dated rows must give identical lines.
    QTest::addRow("dated, oldest first") << monthly(2019, { 1, 2, 3, 4 }) << forward;
    QTest::addRow("dated, newest first") << monthly(2019, { 1, 2, 3, 4 }, true) << forward;
    // Three years are enough for the Friedman test, which gives 3 × 11 = 33, but the trend test
    // needs four.
    QTest::addRow("three years: no trend test")
        << monthly(2019, { 1, 2, 3 })
        << QStringList {
               "gini trend: +0.05641 a year (least squares over 3 years)",
               "seasonality rose by 0.113 from 2019 to 2021",
               "",
               "season statistics: 3 years analysed, 0 skipped",
               "  trend           3 years with a gini, from 2019 to 2021",
               "  Sen's slope     not defined: fewer than 4 years with a Gini coefficient",
               "  Mann-Kendall    not defined: fewer than 4 years with a Gini coefficient",
               "  trend verdict   no trend test: fewer than 4 years with a Gini coefficient",
               "  season          3 complete years",
               "  Friedman        33.0, df 11, p < 0.001; Kendall's W 1.000",
               "  season verdict  a stable season (p < 0.001)",
               profileHeading,
               "  % of the year    7.17  7.17  7.17  7.17  7.17  7.17 21.16  7.17  7.17  7.17  7.17  7.17",
               "  its gini        0.128",
               "  Walsh-Lawler    0.2565, regime: equable but with a definite wetter season",
               "  peak month      JULY, highest in 3 of 3 years",
           };
    // 2017 has no row: skipped, and the trend measured across the real distance in years.
    QTest::addRow("a gap year") << monthly(2015, { 1, 2, 0, 3, 4 })
                                << QStringList {
                                       "gini trend: +0.03697 a year (least squares over 4 years)",
                                       "seasonality rose by 0.148 from 2015 to 2019",
                                       "",
                                       "season statistics: 4 years analysed, 1 skipped",
                                       "  trend           4 years with a gini, from 2015 to 2019",
                                       "  Sen's slope     +0.0386 a year, 95 % band not defined: too few years",
                                       "  Mann-Kendall    S = 6, Z = 1.70, p = 0.089",
                                       "  trend verdict   no significant trend (p = 0.089)",
                                       "  season          4 complete years",
                                       "  Friedman        44.0, df 11, p < 0.001; Kendall's W 1.000",
                                       "  season verdict  a stable season (p < 0.001)",
                                       forward[11],
                                       forward[12],
                                       forward[13],
                                       forward[14],
                                       forward[15],
                                   };
}

// The summary's last lines: the least-squares trend, then the season statistics.
void TestReport::seasonStatisticsInTheTable()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, summary);
    gini::ReportOptions options;
    options.format = gini::ReportFormat::Table;
    const Written table = report(data, options);
    QVERIFY2(table.ok, qPrintable(table.error));
    // Only the last lines of the table are compared, as many as the expected summary holds.
    QCOMPARE(table.lines.mid(table.lines.size() - summary.size()), summary);
}

void TestReport::csvSummaryRows()
{
    gini::ReportOptions options;
    options.format = gini::ReportFormat::Csv;
    // With summary set, the CSV holds one summary row for each series in place of the year rows.
    options.summary = true;
    const Written csv = report(TwoTowns, options);
    QVERIFY2(csv.ok, qPrintable(csv.error));
    QCOMPARE(csv.lines.size(), 3);
    QCOMPARE(csv.lines[0],
        "series,years_analysed,years_skipped,mean_gini,least_squares_slope,sen_slope,sen_lower,sen_upper,"
        "mann_kendall_s,mann_kendall_z,mann_kendall_p,trend_verdict,friedman,friedman_df,friedman_p,kendall_w,"
        "season_verdict,profile_gini,walsh_lawler,regime,peak_month,peak_years,profile_jan,profile_feb,profile_mar,"
        "profile_apr,profile_may,profile_june,profile_july,profile_aug,profile_sept,profile_oct,profile_nov,"
        "profile_dec,note\r");
    // One year: every trend and season figure empty, the typical year that year, the reasons noted.
    QCOMPARE(csv.lines[1],
        "Oslo,1,2,0.30555558333333344,,,,,,,,no trend test: fewer than 4 years with a Gini coefficient,,,,,"
        "no season test: fewer than 3 complete years,0.30555558333333344,0.46153846153846145,"
        "rather seasonal with a short drier season,DEC,1,1.282051282051282,2.564102564102564,3.8461538461538463,"
        "5.128205128205128,6.41025641025641,7.6923076923076925,8.974358974358974,10.256410256410255,"
        "11.538461538461538,12.82051282051282,14.102564102564102,15.384615384615385,"
        "fewer than 4 years with a Gini coefficient: no trend test; fewer than 3 complete years: no season test\r");
    QVERIFY2(csv.lines[2].startsWith("Bodø,1,2,"), qPrintable(csv.lines[2]));
    // Bodø's equal months give the "very equable" regime, with the peak month and peak-year count
    // left empty.
    QVERIFY2(csv.lines[2].contains(",very equable,,,8.333333333333332,"), qPrintable(csv.lines[2]));

    // A plain file: one row, the series empty; a verdict with a comma quoted.
    const Written plain
        = report(peakYear(1) + "\n" + peakYear(2) + "\n" + peakYear(3) + "\n" + peakYear(4) + "\n" + peakYear(5) + "\n",
            options);
    QVERIFY2(plain.ok, qPrintable(plain.error));
    QCOMPARE(plain.lines.size(), 2);
    QVERIFY2(plain.lines[1].startsWith(",5,0,"), qPrintable(plain.lines[1]));
    // The verdict contains a comma, so it is quoted. The fields before it are S = 10 and the Z and
    // p shown in the table.
    QVERIFY2(plain.lines[1].contains(
                 ",10,2.2045407685048604,0.027486336111510353,\"seasonality rises by 0.049 a year (Sen), p = 0.027: "
                 "a significant rise\",55,11,"),
        qPrintable(plain.lines[1]));
}

void TestReport::screensOfEachSeries()
{
    // Default-constructed options are used here, with no format set.
    const Written screens = report(TwoTowns, {});
    QVERIFY2(screens.ok, qPrintable(screens.error));
    QCOMPARE(screens.lines.mid(0, 2), (QStringList { "  SERIES Oslo", "" }));
    QStringList headings;
    for (const QString& line : screens.lines) {
        // The lines kept are the series headings, the year headings, and the lines that name the
        // year 2019.
        if (line.startsWith("  SERIES") || line.startsWith("  YEAR") || line.contains("FOR YEAR #  2019"))
            headings << line.trimmed();
    }
    QCOMPARE(headings.size(), 8);
    QCOMPARE(headings.mid(2, 3),
        (QStringList {
            "YEAR 2020: NOT ANALYSED (missing: JAN, FEB, MAR, APR, MAY, JUNE, JULY, AUG, SEPT, OCT, NOV, DEC)",
            "YEAR 2021: NOT ANALYSED (not covered: FEB–DEC)", "SERIES Bodø" }));
    // Each form feed stands on a line of its own, so it is counted as a whole line.
    QCOMPARE(screens.lines.count("\f"), 3 + 2 + 3 + 2);
}

void TestReport::decompositionRows()
{
    gini::ReportOptions options;
    options.format = gini::ReportFormat::Csv;
    options.decompose = true;
    const Written csv = report(TwoTowns, options);
    QVERIFY2(csv.ok, qPrintable(csv.error));
    // The lines are one header, three for 2019 (the total and two parts), one for 2020 and one for
    // 2021.
    QCOMPARE(csv.lines.size(), 1 + 3 + 1 + 1);
    QCOMPARE(csv.lines[0], "series,year,component,total,share,gini,correlation,rme,note\r");
    // The total row has an empty series name. Its total is 78 + 48 = 126, with a share of 1.
    QVERIFY2(csv.lines[1].startsWith(",2019,total,126,1,"), qPrintable(csv.lines[1]));
    QVERIFY2(csv.lines[3].startsWith("Bodø,2019,part,48,"), qPrintable(csv.lines[3]));
    // A year that no series can analyse gets a single total row, whose note joins each series'
    // reason.
    QCOMPARE(csv.lines[4],
        ",2020,total,,,,,,\"Oslo: missing: JAN, FEB, MAR, APR, MAY, JUNE, JULY, AUG, SEPT, OCT, NOV, "
        "DEC; Bodø: missing: JAN, FEB, MAR, APR, MAY, JUNE, JULY, AUG, SEPT, OCT, NOV, DEC\"\r");
}

void TestReport::totalAmongParts_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error"); // empty: the split is written
    // Gives the exact sum of the written parts. Their decimals are .4, .1 and .7, so the sum ends
    // in .2.
    const auto sum = [](int, int, double total) { return QByteArray::number(total, 'f', 1); };
    const QString leaveOut = "split beside them it would count every value twice. Leave it out with --series North "
                             "--series South --series East";
    QTest::addRow("a Total column") << regions("Total", sum)
                                    << "data.csv: --decompose: the series \"Total\" is the sum of the others "
                                       "(\"North\", \"South\", \"East\") in every month of the years 2019 to 2020 "
                                       "where they all have values: "
            + leaveOut;
    // An office's total of unrounded parts: up to (3 + 1) / 2 units of the last place off their sum.
    const auto rounded = [](int, int m, double total) { return QByteArray::number(total + 0.1 * (m % 4 - 1), 'f', 1); };
    QTest::addRow("a total rounded on its own")
        << regions("Total", rounded)
        << "data.csv: --decompose: the series \"Total\" is the sum of the others (\"North\", \"South\", \"East\") in "
           "every month of the years 2019 to 2020 where they all have values, within the rounding of their figures: "
            + leaveOut;
    QTest::addRow("a year with a gap leaves the total shown by the other")
        << regions("Total",
               [](int year, int m, double total) {
                   // The empty March 2020 cell leaves 2020 without a full comparison, so only 2019
                   // is cited.
                   return year == 2020 && m == 3 ? QByteArray() : QByteArray::number(total, 'f', 1);
               })
        << "data.csv: --decompose: the series \"Total\" is the sum of the others (\"North\", \"South\", \"East\") in "
           "every month of the year 2019 where they all have values: "
            + leaveOut;
    QTest::addRow("a sum in one year only") << regions("West", [](int year, int m, double total) {
        // West matches the sum except in June 2020, where it is 12 more, so it counts as a part
        // and the split is written.
        return QByteArray::number(total + (year == 2020 && m == 6 ? 12 : 0), 'f', 1);
    }) << "";
    QTest::addRow("off by more than the rounding") << regions("West", [](int, int m, double total) {
        // West is 0.3 above the sum in each February, more than rounding allows, so it is kept as
        // a part.
        return QByteArray::number(total + (m == 2 ? 0.3 : 0), 'f', 1);
    }) << "";
    // Counts of a few a month: a third close to the sum of two by chance is not taken for their total,
    // one equal to it is.
    const QList<QByteArray> north = { "1;0;2;1;3;0;1;2;0;1;1;2", "0;1;1;2;1;0;3;1;1;0;2;1" };
    const QList<QByteArray> south = { "0;2;1;0;1;1;2;0;1;1;0;3", "1;1;0;1;2;2;0;1;0;2;1;0" };
    QTest::addRow("small counts near the sum") << tables({ { "North", north }, { "South", south },
        { "Third", { "2;2;2;1;4;1;2;2;1;3;1;5", "1;2;1;3;3;2;3;2;1;2;3;1" } } })
                                               << "";
    // The name is quoted in the file because of its comma, and the hint quotes it again for the
    // shell.
    QTest::addRow("small counts and their total, a comma in a name")
        << tables({ { "North", north }, { "\"South, coast\"", south },
               { "Both", { "1;2;3;1;4;1;3;2;1;2;1;5", "1;2;1;3;3;2;3;2;1;2;3;1" } } })
        << "data.csv: --decompose: the series \"Both\" is the sum of the others (\"North\", \"South, coast\") in "
           "every month of the years 2019 to 2020 where they all have values: split beside them it would count every "
           "value twice. Leave it out with --series North --series '\"South, coast\"'";
    // A terminal's escape in a name is not written out for the shell.
    QTest::addRow("a name with an escape")
        << tables({ { "North", north }, { "South\x1b[2J", south },
               { "Both", { "1;2;3;1;4;1;3;2;1;2;1;5", "1;2;1;3;3;2;3;2;1;2;3;1" } } })
        << "data.csv: --decompose: the series \"Both\" is the sum of the others (\"North\", \"South\\x1b[2J\") in "
           "every month of the years 2019 to 2020 where they all have values: split beside them it would count every "
           "value twice. Leave it out with --series, naming each of the others";
}

// A series that is the total of the others is refused by name before anything is written;
// parts that only come near a total are split.
void TestReport::totalAmongParts()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, error);
    gini::ReportOptions options;
    options.format = gini::ReportFormat::Csv;
    options.decompose = true;
    const Written csv = report(data, options);
    // The scratch directory is removed from the message, leaving it starting at "data.csv:".
    QCOMPARE(QString(csv.error).remove(m_dir->path() + "/"), error);
    QCOMPARE(csv.ok, error.isEmpty());
    if (!error.isEmpty()) {
        // A refused split writes nothing, which the helper returns as one empty line.
        QCOMPARE(csv.lines, QStringList { "" });
        return;
    }
    // Two years of a total and every part.
    QCOMPARE(csv.lines.size(), 1 + 2 * (1 + 3 + (data.startsWith("month") ? 1 : 0)));
}

void TestReport::fullDisk_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("series");
    QTest::addRow("screens of a plain file") << int(gini::ReportFormat::Screens) << false;
    QTest::addRow("table of every series, spooled") << int(gini::ReportFormat::Table) << true;
    QTest::addRow("JSON Lines") << int(gini::ReportFormat::Json) << true;
}

// Nothing of the report reaches the disk: a failure with the reason, never a short report.
void TestReport::fullDisk()
{
    QFETCH(int, format);
    QFETCH(bool, series);
    // Every write to /dev/full fails with "No space left on device". Systems without it skip the
    // test.
    if (!QFileInfo::exists("/dev/full"))
        QSKIP("no /dev/full here");
    const QByteArray plain = "1,2,3,4,5,6,7,8,9,10,11,12\n";
    // The plain case repeats one year 2000 times, so the screens have a lot of output to write.
    const std::string path = m_dir->write("data.csv", series ? TwoTowns : plain.repeated(2000)).toStdString();
    std::FILE* out = std::fopen("/dev/full", "w");
    QVERIFY(out);
    gini::ReportOptions options;
    options.format = gini::ReportFormat(format);
    std::string error;
    const bool ok = gini::WriteReport(path, options, out, error);
    std::fclose(out);
    QVERIFY(!ok);
    // The message must carry the system's reason for the failed write.
    QCOMPARE(QString::fromStdString(error), "cannot write the report: No space left on device");
}

namespace {
// `years` lines of twelve values of many lengths, signs and decimals, a few with CRLF or blanks
// or spread over two lines; `bad` replaces the field at that place (year, month) when given.
QByteArray manyYears(int years, int badYear = -1, const QByteArray& bad = {})
{
    QByteArray data;
    // A fixed seed, advanced by a linear congruential step below, makes every call produce the
    // same bytes. Both runs in readAheadWritesTheSame therefore read the same file.
    std::uint64_t state = 20240601;
    for (int year = 0; year < years; ++year) {
        for (int month = 0; month < 12; ++month) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The high bits of the state drive each choice below.
            const auto draw = state >> 33;
            // The bad text replaces the August value of that year and may hold several fields, as
            // in "7,,8".
            if (year == badYear && month == 7) {
                data += bad;
            } else if (draw % 97 == 0) {
                data += "0";
            } else {
                if (draw % 13 == 0)
                    data += '-';
                // Zero to four decimals, taken from the same draw.
                const int decimals = int(draw % 5);
                data += QByteArray::number(double(draw % 100000000) / std::pow(10.0, decimals), 'f', decimals);
            }
            // In every thirteenth year, a blank follows the April value.
            if (year % 13 == 0 && month == 3)
                data += ' ';
            // December ends the year's line, with CRLF in every seventh year. In every eleventh
            // year a line break follows June, spreading that year over two lines.
            data += month == 11 ? (year % 7 == 0 ? "\r\n" : "\n") : (year % 11 == 0 && month == 5 ? "\n" : ",");
        }
    }
    return data;
}
} // namespace

void TestReport::readAheadWritesTheSame_data()
{
    // The file holds three times the years of the full read-ahead queue, plus 17, so the last
    // stretch is shorter.
    const int years = int(gini::PlainBlockYears * gini::PlainBlocks) * 3 + 17;
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("indices");
    QTest::addColumn<double>("count");
    QTest::addColumn<int>("rows"); // the years written
    QTest::addColumn<bool>("complete");
    const auto csv = int(gini::ReportFormat::Csv);
    // The CSV rows of part of the years are written on the reader's thread.
    QTest::addRow("CSV of a file larger than the queue") << manyYears(years) << csv << false << 0.0 << years << true;
    QTest::addRow("CSV with the indices") << manyYears(years) << csv << true << 0.0 << years << true;
    QTest::addRow("JSON Lines of a file larger than the queue")
        << manyYears(years) << int(gini::ReportFormat::Json) << false << 0.0 << years << true;
    QTest::addRow("the indices' table, a bad field part-way")
        << manyYears(years, 4000, "7,,8") << int(gini::ReportFormat::Table) << false << 0.0 << 4000 << false;
    QTest::addRow("a bad field part-way")
        << manyYears(years, years - 900, "12.5x") << csv << false << 0.0 << years - 900 << false;
    QTest::addRow("a blank inside a value part-way")
        << manyYears(years, 5000, "1 234") << csv << true << 0.0 << 5000 << false;
    // A year of three values after the full ones fails the run after every full year has been
    // written.
    QTest::addRow("a short last year") << manyYears(years) + "1,2,3\n" << csv << false << 0.0 << years << false;
    // A year count of 4099.5 is expected to give 4099 rows, with the run still succeeding.
    QTest::addRow("a count of years") << manyYears(years) << csv << false << 4099.5 << 4099 << true;
}

// The years read on a second thread come out as on one: every byte, the fault and its message.
void TestReport::readAheadWritesTheSame()
{
    QFETCH(QByteArray, data);
    QFETCH(int, format);
    QFETCH(bool, indices);
    QFETCH(double, count);
    QFETCH(int, rows);
    QFETCH(bool, complete);
    gini::ReportOptions options;
    options.format = gini::ReportFormat(format);
    options.indices = indices;
    if (count > 0)
        options.reading.YearCount = count;
    // The same file is reported twice, first read on one thread and then with read-ahead. Output,
    // success and message must match.
    options.reading.readAhead = false;
    const Written one = report(data, options);
    options.reading.readAhead = true;
    const Written two = report(data, options);
    QCOMPARE(two.error, one.error);
    QCOMPARE(two.ok, one.ok);
    QCOMPARE(two.lines.size(), one.lines.size());
    QVERIFY(two.lines == one.lines);
    // The CSV's and the table's header, or the JSON Lines' summary after a complete file.
    const int extra = format != int(gini::ReportFormat::Json) || complete ? 1 : 0;
    QCOMPARE(one.lines.size(), rows + extra);
    QCOMPARE(one.ok, complete);
    if (!complete)
        QVERIFY(one.error.contains("data.csv: "));
}

namespace {
// A block output into a text, which fails once `limit` bytes would be passed.
gini::BlockOutput::Writer into(std::string& text, std::size_t limit = std::string::npos)
{
    // A write that would take the text past the limit is refused whole, appending nothing, so the
    // text never holds a cut block.
    return [&text, limit](const char* data, std::size_t size, std::string& error) {
        if (text.size() + size > limit) {
            error = "full";
            return false;
        }
        text.append(data, size);
        return true;
    };
}
} // namespace

void TestReport::spoolKeepsTheOrderOfTheSeries_data()
{
    // Each step: "N text" appends to series N, "end N" ends it.
    QTest::addColumn<QStringList>("steps");
    // This is what has reached the writer after the steps and a flush, before the spool is
    // finished.
    QTest::addColumn<QString>("beforeFinish"); // what the report holds before Finish
    QTest::addColumn<QString>("report");
    // Series 0 goes straight out; the others wait, longer than their small blocks.
    QTest::addRow("interleaved") << QStringList { "0 a1", "2 c1", "1 b1", "0 a2", "2 c2", "1 b2" } << "a1 a2 "
                                 << "a1 a2 end0 b1 b2 end1 c1 c2 end2 ";
    // One series after another, as a file sorted by series ends them: each goes straight out.
    QTest::addRow("series by series") << QStringList { "0 a1", "0 a2", "end 0", "1 b1", "end 1", "2 c1" }
                                      << "a1 a2 end0 b1 end1 c1 "
                                      << "a1 a2 end0 b1 end1 c1 end2 ";
    // A series that began while another was open waits, ended or not, and so does every one after it.
    QTest::addRow("ended while held") << QStringList { "0 a1", "1 b1", "end 1", "2 c1", "0 a2", "end 0", "3 d1" }
                                      << "a1 a2 end0 "
                                      << "a1 a2 end0 b1 end1 c1 end2 d1 end3 ";
}

void TestReport::spoolKeepsTheOrderOfTheSeries()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, beforeFinish);
    QFETCH(QString, report);
    std::string text;
    gini::BlockOutput out(into(text), 4);
    gini::Spool spool(out);
    std::string error;
    // Ending series N appends "endN " to the output it is given.
    const auto end = [](int no, gini::BlockOutput& to) { to.Append("end" + std::to_string(no) + " "); };
    for (const QString& step : steps) {
        const QStringList parts = step.split(' ');
        if (parts[0] == "end") {
            // End writes the series' closing text through the end callback, now or when the
            // series' turn comes.
            QVERIFY(spool.End(parts[1].toInt(), end, error));
            continue;
        }
        // The spool gives the output that series N writes to, which may hold its text back until
        // earlier series have ended.
        gini::BlockOutput* to = spool.For(parts[0].toInt(), error);
        QVERIFY(to);
        to->Append(parts[1].toStdString() + ' ');
    }
    // The flush passes every finished block to the writer, so the text shows what the spool has
    // released so far.
    out.Flush();
    QCOMPARE(QString::fromStdString(text), beforeFinish);
    // The spool is finished first, ending the series still open, and then the block output that
    // holds their text.
    QVERIFY(spool.Finish(end, error));
    QVERIFY(out.Finish(error));
    QCOMPARE(QString::fromStdString(text), report);
}

void TestReport::spoolReportsAFailedWrite()
{
    std::string text;
    // Limit of 8 bytes: either series' text is longer, so the first block handed over is refused.
    gini::BlockOutput report(into(text, 8), 4);
    {
        gini::Spool spool(report);
        std::string error;
        spool.For(0, error)->Append("first series ");
        spool.For(1, error)->Append("second series ");
        // The spool's own Finish succeeds, so the failure only surfaces when the block output is
        // finished below.
        QVERIFY(spool.Finish({}, error));
    }
    std::string error;
    QVERIFY(!report.Finish(error));
    QCOMPARE(QString::fromStdString(error), "full");
    // Nothing is written after the first failure.
    QCOMPARE(QString::fromStdString(text), "");
}

void TestReport::printable_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    // Valid UTF-8 is shown as it is, including the en dash.
    QTest::addRow("UTF-8 as it is") << QByteArray("Bod\xc3\xb8 \xe2\x80\x93 T\xc3\xb8nsberg") << "Bodø – Tønsberg";
    QTest::addRow("a terminal's escape") << QByteArray("a\x1b[2Jb") << "a?[2Jb";
    // The two bytes form one C1 control character, which becomes a single '?'.
    QTest::addRow("a C1 control in UTF-8") << QByteArray("a\xc2\x9b"
                                                         "2Jb")
                                           << "a?2Jb";
    QTest::addRow("Latin-1, not UTF-8") << QByteArray("Bod\xf8") << "Bod?";
    // The two bytes of the cut sequence each become a '?'.
    QTest::addRow("a cut sequence") << QByteArray("x\xe2\x80") << "x??";
}

void TestReport::printable()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(gini::Printable(name.toStdString())), shown);
}

void TestReport::jsonString_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("json");
    QTest::addRow("UTF-8 as it is") << QByteArray("Bod\xc3\xb8") << QByteArray("\"Bod\xc3\xb8\"");
    QTest::addRow("quote and backslash") << QByteArray("a\"b\\c") << QByteArray(R"("a\"b\\c")");
    QTest::addRow("controls") << QByteArray("a\tb\x7f") << QByteArray(R"("a\u0009b\u007f")");
    // The byte that is not valid UTF-8 becomes U+FFFD, which is EF BF BD in UTF-8.
    QTest::addRow("not UTF-8") << QByteArray("Bod\xf8") << QByteArray("\"Bod\xef\xbf\xbd\"");
}

void TestReport::jsonString()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, json);
    QCOMPARE(QByteArray::fromStdString(gini::JsonString(text.toStdString())), json);
}

void TestReport::summariesInTheOrderOfTheSeries_data()
{
    QTest::addColumn<gini::ReportFormat>("format");
    QTest::addColumn<bool>("summary");
    QTest::addRow("JSON") << gini::ReportFormat::Json << false;
    QTest::addRow("CSV summary") << gini::ReportFormat::Csv << true;
}

// A series is summed up when its last row is read, and Bergen's comes before Oslo's although
// Oslo's first year came first: the summaries still come in the order of the series' years.
void TestReport::summariesInTheOrderOfTheSeries()
{
    QFETCH(gini::ReportFormat, format);
    QFETCH(bool, summary);
    // The header and each field are quoted.
    QByteArray data = "\"series\",\"date\",\"value\"\n";
    const auto year = [&](const char* name, int y) {
        // Each call appends twelve rows with values from 1 to 17. For example, Oslo in January
        // 2019 gets 2019 % 17 + 1 = 14.
        for (int m = 1; m <= 12; ++m)
            data += QString("\"%1\",\"%2-%3\",%4\n")
                        .arg(name)
                        .arg(y)
                        .arg(m, 2, 10, QChar('0'))
                        .arg(m * y % 17 + 1)
                        .toUtf8();
    };
    year("Oslo", 2019);
    year("Oslo", 2020);
    year("Oslo", 2021);
    year("Bergen", 2019);
    // This row comes after Bergen's, so Oslo's last row is read last and Bergen ends first.
    data += "\"Oslo\",\"2022-01\",3\n";
    gini::ReportOptions options;
    options.format = format;
    const Written years = report(data, options);
    QVERIFY2(years.ok, qPrintable(years.error));
    const QString first = years.lines[format == gini::ReportFormat::Json ? 0 : 1];
    QVERIFY2(first.contains("Oslo"), qPrintable(first));

    options.summary = summary;
    const Written written = report(data, options);
    QVERIFY2(written.ok, qPrintable(written.error));
    QStringList order;
    for (const QString& line : written.lines) {
        // Split on quotes, {"kind":"summary","series":"Oslo" puts the name in section 7.
        if (line.startsWith(R"({"kind":"summary","series":")"))
            order << line.section('"', 7, 7);
        else if (summary && !line.startsWith("series,"))
            order << line.section(',', 0, 0);
    }
    QCOMPARE(order, (QStringList { "Oslo", "Bergen" }));
}

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"

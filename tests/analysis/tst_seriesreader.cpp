#include "datafile.h"
#include "lorenz.h"
#include "ranking.h"
#include "seriesreader.h"
#include "testsupport.h"

#include <QDate>
#include <QTest>

#include <sys/stat.h>
#include <thread>

using namespace gini;

Q_DECLARE_METATYPE(gini::InputKind)
Q_DECLARE_METATYPE(gini::ReadFailure)
Q_DECLARE_METATYPE(gini::Aggregation)

namespace {

const QString Inputs = QStringLiteral(GINI_TEST_DATA "/inputs/");

struct Result {
    bool ok = false;
    QStringList years; // "series label: JAN 112 .. DEC 118" or "series label: note"
    QStringList notices;
    QStringList summary; // "series analysed/skipped"
    QString error;
    ReadFailure failure = ReadFailure::None;
    std::vector<SeasonYear> kept;
};

QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

Result read(const QString& path, InputKind kind, const InputOptions& options = {})
{
    Result result;
    std::vector<SeriesSummary> summary;
    std::string error;
    result.ok = ReadSeriesFile(
        path.toStdString(), kind, options,
        [&](const SeasonYear& y) {
            QString line = text(y.Series) + " " + QString::fromStdString(y.Label) + ": ";
            if (y.Complete)
                line += QString("%1 %2 .. %3 %4")
                            .arg(text(y.MonthLabel[0]))
                            .arg(y.MonthValue[0])
                            .arg(text(y.MonthLabel[11]))
                            .arg(y.MonthValue[11])
                    + (y.Note.empty() ? QString() : " (" + QString::fromStdString(y.Note) + ")");
            else
                line += QString::fromStdString(y.Note);
            result.years << line;
            result.kept.push_back(y);
        },
        [&](const std::string& notice) { result.notices << QString::fromStdString(notice).remove(Inputs); }, summary,
        error, &result.failure);
    for (const SeriesSummary& s : summary)
        result.summary << QString("%1 %2/%3").arg(QString::fromStdString(s.Name)).arg(s.Analysed).arg(s.Skipped);
    result.error = QString::fromStdString(error).remove(Inputs);
    return result;
}

} // namespace

class TestSeriesReader : public QObject {
    Q_OBJECT

private slots:
    void gapBeyondTheLimit_data();
    void gapBeyondTheLimit();
    void init();
    void detection_data();
    void detection();
    void fixtures_data();
    void fixtures();
    void sameValuesAsThePlainFile();
    void seasonStartsInOctober();
    void rowOrder_data();
    void rowOrder();
    void errors_data();
    void errors();
    void anyOrder_data();
    void anyOrder();
    void beforeAFault_data();
    void beforeAFault();
    void pipe_data();
    void pipe();
    void failures_data();
    void failures();
    void aggregate_data();
    void aggregate();
    void longFiles_data();
    void longFiles();
    void statisticsOffices_data();
    void statisticsOffices();
    // A cell's flags ("1500 p", ": c") follow one grammar and give one note in every layout.
    void flagsReadAlikeInEveryLayout_data();
    void flagsReadAlikeInEveryLayout();

private:
    QString write(const QByteArray& content, const QString& name = "data.csv");
    std::unique_ptr<test::ScratchDir> m_dir;
};

void TestSeriesReader::init()
{
    m_dir = std::make_unique<test::ScratchDir>();
    QVERIFY(m_dir->isValid());
}

QString TestSeriesReader::write(const QByteArray& content, const QString& name) { return m_dir->write(name, content); }

namespace {

// Reads `content` through a named pipe, as from a process substitution: the reader can read it
// once only.
Result readPiped(const QString& fifo, const QByteArray& content, InputKind kind, const InputOptions& options = {})
{
    if (::mkfifo(fifo.toLocal8Bit().constData(), 0600) != 0)
        qFatal("cannot make a named pipe");
    std::thread writer([&] {
        QFile pipe(fifo);
        if (pipe.open(QIODevice::WriteOnly))
            pipe.write(content);
    });
    Result result = read(fifo, kind, options);
    writer.join();
    return result;
}

} // namespace

void TestSeriesReader::detection_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QString>("hint");

    QTest::addRow("plain values") << QByteArray("\n112,118\n132\n") << InputKind::Plain
                                  << "(read as a plain file: its first line holds no letter, so it has no header; "
                                     "--input dated or --input table or --input long reads it as another layout)";
    // The field splitter's message is the dated reader's to give, not the plain reader's "DATE".
    QTest::addRow("a broken quote in a header") << QByteArray("DATE,\"A\"x\n2020-01,1\n") << InputKind::Dated << "";
    QTest::addRow("dates without a header are plain") << QByteArray("1949-01,112\n") << InputKind::Plain << "";
    QTest::addRow("date and value header")
        << QByteArray("DATE,VALUE\n1949-01-01,112\n") << InputKind::Dated
        << "(read as a dated file: its first line holds letters, a header that names "
           "no months; --input plain or --input table or --input long reads it as another layout)";
    QTest::addRow("a series named May is still dated") << QByteArray("date;May;Oslo\n") << InputKind::Dated << "";
    QTest::addRow("month abbreviations") << QByteArray("year,Jan,Feb,Mar\n") << InputKind::Table << "";
    QTest::addRow("month numbers") << QByteArray("Oslo\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\n") << InputKind::Table
                                   << "(read as a table file: its header on line 1 names months; --input plain or "
                                      "--input dated or --input long reads it as another layout)";

    QTest::addRow("SDMX-CSV") << QByteArray("DATAFLOW,FREQ,GEO,TIME_PERIOD,OBS_VALUE,OBS_FLAG\n") << InputKind::Sdmx
                              << "(read as an sdmx file: its header on line 1 names TIME_PERIOD and OBS_VALUE; "
                                 "--input plain or --input dated or --input table or --input long reads it as "
                                 "another layout)";
    QTest::addRow("SDMX-CSV 2.0 with labels")
        << QByteArray("STRUCTURE,STRUCTURE_ID,ACTION,REF_AREA: Area,TIME_PERIOD: Time,OBS_VALUE\n") << InputKind::Sdmx
        << "";
    QTest::addRow("Eurostat TSV, more commas than tabs")
        << QByteArray("unit,c_resid,nace_r2,geo\\TIME_PERIOD\t2019-02 \t2019-01 \nNR,DOM,I551,AT\t1 \t2 p\n")
        << InputKind::Eurostat
        << "(read as a eurostat file: its header on line 1 begins with a field ending in \\TIME_PERIOD, then a tab; "
           "--input plain or --input dated or --input table or --input long reads it as another layout)";
    QTest::addRow("older Eurostat TSV") << QByteArray("geo\\time\t2019M02\t2019M01\nAT\t1\t2\n") << InputKind::Eurostat
                                        << "";
    QTest::addRow("\\TIME_PERIOD without a tab is no Eurostat heading")
        << QByteArray("geo\\TIME_PERIOD,value\n2019-01,1\n") << InputKind::Dated << "";
    const QByteArray longRows = "region,month,sales\nOslo,2019-01,112\nBergen,2019-01,31\nOslo,2019-02,118\n";
    QTest::addRow("long: a date repeated for another name")
        << longRows << InputKind::Long
        << "(read as a long file: its rows below the header on line 1 hold one column of dates, one of numbers and "
           "names in the others, with a date repeated for another name; --input plain or --input dated or --input "
           "table reads it as another layout)";
    QTest::addRow("long: missing marks among the values")
        << QByteArray("date;series;value\n2019-01;Oslo;NA\n2019-01;Bergen;3,5\n") << InputKind::Long << "";
    QTest::addRow("one series in long rows stays dated")
        << QByteArray("region,month,sales\nOslo,2019-01,112\nOslo,2019-02,118\n") << InputKind::Dated << "";
    QTest::addRow("a dated file with a flag column stays dated")
        << QByteArray("month,value,flag\n2019-01,112,p\n2019-02,118,e\n") << InputKind::Dated << "";
    // A date repeated for another name: a long file, whose reader asks which column holds the values.
    QTest::addRow("two value columns under a repeated date are long")
        << QByteArray("region,month,sales,cost\nOslo,2019-01,112,1\nBergen,2019-01,31,1\n") << InputKind::Long << "";
    QTest::addRow("daily dates repeated stay dated")
        << QByteArray("date,store,sales\n2019-01-01,A,1\n2019-01-02,A,2\n") << InputKind::Dated << "";
    QTest::addRow("a row of another width stays dated") << longRows + "Oslo,2019-03\n" << InputKind::Dated << "";
    QTest::addRow("a year and a period column")
        << QByteArray("series_id        \tyear\tperiod\t       value\tfootnote_codes\n"
                      "CUUR0000SA0      \t2019\tM01\t     251.712\t\n")
        << InputKind::Long
        << "(read as a long file: its header on line 1 names a year column (\"year\") and a period column "
           "(\"period\") and no column holds dates; --input plain or --input dated or --input table reads it as "
           "another layout)";
    QTest::addRow("year and month columns beside a date stay dated")
        << QByteArray("DATE,YEAR,MONTH,PRCP\n2019-01-01,2019,1,2.5\n") << InputKind::Dated << "";
    // A header of Chinese or Japanese names holds no ASCII letter; in an encoding not stated its
    // bytes are no UTF-8 text either. Either way it is a header, never a line of numbers.
    QTest::addRow("a header of Chinese names")
        << QByteArray("\xe6\x9c\x88\xe4\xbb\xbd,\xe6\xb8\xb8\xe5\xae\xa2\n2019-01,512\n") << InputKind::Dated << "";
    QTest::addRow("a GB18030 header not stated")
        << QByteArray("\xd4\xc2\xb7\xdd,\xd3\xce\xbf\xcd\xc8\xcb\xca\xfd\n2019-01,512\n") << InputKind::Dated << "";
    QTest::addRow("no-break spaces between thousands stay plain") << QByteArray("1\xc2\xa0"
                                                                                "240,1\xe2\x80\xaf"
                                                                                "530\n")
                                                                  << InputKind::Plain << "";
}

void TestSeriesReader::detection()
{
    QFETCH(QByteArray, content);
    QFETCH(InputKind, kind);
    QFETCH(QString, hint);

    InputKind found = InputKind::Plain;
    std::string why, error;
    QVERIFY(DetectInputKind(write(content).toStdString(), found, why, error));
    QCOMPARE(found, kind);
    if (!hint.isEmpty())
        QCOMPARE(QString::fromStdString(AssumedKindHint(found, why)), hint);
}

void TestSeriesReader::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QStringList>("series");
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QStringList>("summary");
    QTest::addColumn<QStringList>("notices");

    QTest::addRow("semicolons, decimal commas, colon gaps with a flag")
        << "nights-semicolon.csv" << InputKind::Dated << QStringList {}
        << QStringList { "Oslo 2019: JAN 10.5 .. DEC 15.5", "Bergen 2019: JAN 3.5 .. DEC 3.5",
               "Oslo 2020: JAN 11.5 .. DEC 16.5", "Bergen 2020: missing: MAR (flag c), APR" }
        << QStringList { "Oslo 2/0", "Bergen 1/1" }
        << QStringList { "nights-semicolon.csv: column \"Flag note\" holds text (\"provisional\" on line 25): it is "
                         "not a series and is left out" };
    QTest::addRow("one series picked") << "nights-semicolon.csv" << InputKind::Dated << QStringList { "Bergen" }
                                       << QStringList { "Bergen 2019: JAN 3.5 .. DEC 3.5",
                                              "Bergen 2020: missing: MAR (flag c), APR" }
                                       << QStringList { "Bergen 1/1" } << QStringList {};
    QTest::addRow("a store opening in April")
        << "stores-april.csv" << InputKind::Dated << QStringList {}
        << QStringList { "Centre 2019: JAN 101 .. DEC 112", "Harbour 2019: not covered: JAN\u2013MAR",
               "Centre 2020: JAN 102 .. DEC 124", "Harbour 2020: JAN 51 .. DEC 62" }
        << QStringList { "Centre 2/0", "Harbour 1/1" } << QStringList {};
    QTest::addRow("rows out of order") << "shuffled.csv" << InputKind::Dated << QStringList {}
                                       << QStringList { "flow 1950: JAN 10 .. DEC 120", "flow 1951: JAN 11 .. DEC 121" }
                                       << QStringList { "flow 2/0" } << QStringList {};
    QTest::addRow("months in another order, a total column")
        << "yearbook-table.csv" << InputKind::Table << QStringList {}
        << QStringList { "yearbook-table 1949: JAN 112 .. DEC 118", "yearbook-table 1950: JAN 115 .. DEC 140" }
        << QStringList { "yearbook-table 2/0" }
        << QStringList { "yearbook-table.csv: line 1: column \"Total\" is not a month: it is left out" };
    QTest::addRow("two tables one after another")
        << "two-tables.csv" << InputKind::Table << QStringList {}
        << QStringList { "Oslo 2019: JAN 10 .. DEC 15", "Oslo 2020: missing: MAR", "Bergen 2019: JAN 3 .. DEC 3" }
        << QStringList { "Oslo 1/1", "Bergen 1/0" } << QStringList {};
    QTest::addRow("a series column") << "series-column.csv" << InputKind::Table << QStringList {}
                                     << QStringList { "Oslo 2019: JAN 10 .. DEC 15", "Oslo 2020: JAN 11 .. DEC 16",
                                            "Bergen 2019: JAN 3 .. DEC 3", "Bergen 2020: JAN 3 .. DEC 3" }
                                     << QStringList { "Oslo 2/0", "Bergen 2/0" } << QStringList {};
}

void TestSeriesReader::fixtures()
{
    QFETCH(QString, file);
    QFETCH(InputKind, kind);
    QFETCH(QStringList, series);
    QFETCH(QStringList, years);
    QFETCH(QStringList, summary);
    QFETCH(QStringList, notices);

    InputKind detected = InputKind::Plain;
    std::string why, error;
    QVERIFY(DetectInputKind((Inputs + file).toStdString(), detected, why, error));
    QCOMPARE(detected, kind);
    InputOptions options;
    for (const QString& name : series)
        options.Series.push_back(name.toStdString());
    const Result result = read(Inputs + file, kind, options);
    QCOMPARE(result.error, QString());
    QVERIFY(result.ok);
    QCOMPARE(result.years, years);
    QCOMPARE(result.summary, summary);
    QCOMPARE(result.notices, notices);
}

// The sample series as a dated export gives the plain reader's values, hence its coefficients,
// to the bit.
void TestSeriesReader::sameValuesAsThePlainFile()
{
    const Result dated = read(Inputs + "airpassengers-dated.csv", InputKind::Dated);
    QVERIFY2(dated.ok, qPrintable(dated.error));
    QCOMPARE(dated.kept.size(), std::size_t(12));
    DataFile plain;
    QVERIFY(plain.Open(GINI_SAMPLE_DATA "/airpassengers.csv"));
    for (const SeasonYear& year : dated.kept) {
        QVERIFY(year.Complete);
        MonthValues MonthValue;
        for (double& value : MonthValue)
            QCOMPARE(plain.ReadField(value), DataFile::Read::Value);
        QCOMPARE(std::memcmp(MonthValue.data(), year.MonthValue.data(), sizeof MonthValue), 0);
        QCOMPARE(year.MonthLabel, CalendarMonthLabels);
        MonthLabels MonthLabel = year.MonthLabel;
        MonthValues ranked = year.MonthValue;
        RankMonths(ranked, MonthLabel);
        CumValues CumValue;
        CumPercents CumPercent;
        LorenzPoints LorenzPoint;
        QCOMPARE(AccumulateShares(ranked, CumValue, CumPercent), Shares::Defined);
        if (year.Year == 1949)
            QVERIFY(ComputeGini(CumPercent, LorenzPoint) > 0.05);
    }
    QVERIFY(plain.AtEnd());
}

void TestSeriesReader::seasonStartsInOctober()
{
    InputOptions options;
    options.SeasonStart = 10;
    const Result result = read(Inputs + "airpassengers-dated.csv", InputKind::Dated, options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.years.size(), 13);
    QCOMPARE(result.years.front(), "VALUE 1948/49: not covered: OCT\u2013DEC");
    QCOMPARE(result.years[1], "VALUE 1949/50: OCT 119 .. SEPT 158");
    QCOMPARE(result.years.back(), "VALUE 1960/61: not covered: JAN\u2013SEPT");
    QCOMPARE(result.summary, QStringList { "VALUE 11/2" });
    const SeasonYear& season = result.kept[1];
    QCOMPARE(season.Label, std::string("1949/50"));
    QCOMPARE(text(season.MonthLabel[0]), "OCT");
    QCOMPARE(text(season.MonthLabel[3]), "JAN");
    QCOMPARE(season.MonthValue[3], 115.0); // January 1950
}

namespace {

// A dated file of `count` months from year-month on, each holding year * 100 + month, newest
// first if asked, with its first two rows swapped as an export sorted by hand may have them.
QByteArray swappedDated(int year, int month, int count, bool newestFirst)
{
    QByteArrayList rows;
    for (int i = 0; i < count; ++i) {
        const int index = year * 12 + month - 1 + i;
        const int y = index / 12;
        const int m = index % 12 + 1;
        rows << QByteArray::number(y) + '-' + (m < 10 ? "0" : "") + QByteArray::number(m) + ','
                + QByteArray::number(y * 100 + m);
    }
    if (newestFirst)
        std::reverse(rows.begin(), rows.end());
    rows.swapItemsAt(0, 1);
    return "date,v\n" + rows.join('\n') + '\n';
}

// The rows of a table for the years in the order given, each month holding year * 100 + month,
// each row led by `lead` (a series column's cell and its comma).
QByteArray tableRows(const QList<int>& years, const QByteArray& lead = {})
{
    QByteArray content;
    for (const int y : years) {
        content += lead + QByteArray::number(y);
        for (int m = 1; m <= 12; ++m)
            content += ',' + QByteArray::number(y * 100 + m);
        content += '\n';
    }
    return content;
}

// A table of the years in the order given, each month holding year * 100 + month.
QByteArray table(const QList<int>& years) { return "year,1,2,3,4,5,6,7,8,9,10,11,12\n" + tableRows(years); }

// The rows of a dated file for the years in the order given, each month of each holding
// year * 100 + month.
QByteArray datedRows(const QList<int>& years)
{
    QByteArray content;
    for (const int y : years) {
        for (int m = 1; m <= 12; ++m)
            content += QByteArray::number(y) + (m < 10 ? "-0" : "-") + QByteArray::number(m) + ','
                + QByteArray::number(y * 100 + m) + '\n';
    }
    return content;
}

} // namespace

// A file whose first row strays across the turn of a year is still read in its true direction,
// and its later rows in perfect order are not refused as late.
void TestSeriesReader::rowOrder_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<int>("seasonStart");
    QTest::addColumn<QStringList>("years");

    QTest::addRow("dated, ascending, first rows swapped")
        << swappedDated(2000, 12, 25, false) << InputKind::Dated << 1
        << QStringList { "v 2000: not covered: JAN\u2013NOV", "v 2001: JAN 200101 .. DEC 200112",
               "v 2002: JAN 200201 .. DEC 200212" };
    QTest::addRow("dated, descending, first rows swapped")
        << swappedDated(2000, 1, 25, true) << InputKind::Dated << 1
        << QStringList { "v 2000: JAN 200001 .. DEC 200012", "v 2001: JAN 200101 .. DEC 200112",
               "v 2002: not covered: FEB\u2013DEC" };
    QTest::addRow("dated from October, ascending, first rows swapped")
        << swappedDated(2001, 9, 25, false) << InputKind::Dated << 10
        << QStringList { "v 2000/01: not covered: OCT\u2013AUG", "v 2001/02: OCT 200110 .. SEPT 200209",
               "v 2002/03: OCT 200210 .. SEPT 200309" };
    QTest::addRow("dated from October, descending, first rows swapped")
        << swappedDated(2001, 10, 25, true) << InputKind::Dated << 10
        << QStringList { "v 2001/02: OCT 200110 .. SEPT 200209", "v 2002/03: OCT 200210 .. SEPT 200309",
               "v 2003/04: not covered: NOV\u2013SEPT" };
    QTest::addRow("table, ascending, first rows swapped")
        << table({ 2001, 2000, 2002, 2003 }) << InputKind::Table << 1
        << QStringList { "data 2000: JAN 200001 .. DEC 200012", "data 2001: JAN 200101 .. DEC 200112",
               "data 2002: JAN 200201 .. DEC 200212", "data 2003: JAN 200301 .. DEC 200312" };
    QTest::addRow("table, descending, first rows swapped")
        << table({ 2002, 2003, 2001, 2000 }) << InputKind::Table << 1
        << QStringList { "data 2000: JAN 200001 .. DEC 200012", "data 2001: JAN 200101 .. DEC 200112",
               "data 2002: JAN 200201 .. DEC 200212", "data 2003: JAN 200301 .. DEC 200312" };
    QTest::addRow("table from October, ascending, first rows swapped")
        << table({ 2001, 2000, 2002, 2003 }) << InputKind::Table << 10
        << QStringList { "data 1999/00: not covered: OCT\u2013DEC", "data 2000/01: OCT 200010 .. SEPT 200109",
               "data 2001/02: OCT 200110 .. SEPT 200209", "data 2002/03: OCT 200210 .. SEPT 200309",
               "data 2003/04: not covered: JAN\u2013SEPT" };
    QTest::addRow("table from October, descending, first rows swapped")
        << table({ 2002, 2003, 2001, 2000 }) << InputKind::Table << 10
        << QStringList { "data 1999/00: not covered: OCT\u2013DEC", "data 2000/01: OCT 200010 .. SEPT 200109",
               "data 2001/02: OCT 200110 .. SEPT 200209", "data 2002/03: OCT 200210 .. SEPT 200309",
               "data 2003/04: not covered: JAN\u2013SEPT" };
    // A season from October spans two rows, so a row a year out of place holds months of a
    // season two rows back: that season is still open.
    QTest::addRow("table from October, a row a year out of place")
        << table({ 2000, 2001, 2003, 2002, 2004 }) << InputKind::Table << 10
        << QStringList { "data 1999/00: not covered: OCT\u2013DEC", "data 2000/01: OCT 200010 .. SEPT 200109",
               "data 2001/02: OCT 200110 .. SEPT 200209", "data 2002/03: OCT 200210 .. SEPT 200309",
               "data 2003/04: OCT 200310 .. SEPT 200409", "data 2004/05: not covered: JAN\u2013SEPT" };
}

void TestSeriesReader::rowOrder()
{
    QFETCH(QByteArray, content);
    QFETCH(InputKind, kind);
    QFETCH(int, seasonStart);
    QFETCH(QStringList, years);

    InputOptions options;
    options.SeasonStart = seasonStart;
    const Result result = read(write(content), kind, options);
    QCOMPARE(result.error, QString());
    QVERIFY(result.ok);
    QCOMPARE(result.years, years);
}

void TestSeriesReader::errors_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QString>("error");

    const auto fixture = [](const char* name) {
        QFile file(Inputs + name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing fixture");
        return file.readAll();
    };
    QTest::addRow("duplicated month") << fixture("duplicate-month.csv") << InputKind::Dated
                                      << "data.csv: lines 3 and 5 both hold 1950-02";
    QTest::addRow("text cell in a series") << fixture("text-cell.csv") << InputKind::Dated
                                           << "data.csv: line 3, column \"sales\": \"1x3\" is neither a number nor a "
                                              "missing-cell mark (empty, NA, NaN, ., "
                                              ".., : or -)";
    QTest::addRow("bad date")
        << QByteArray("date,v\n1949-01,1\n1949-13,2\n") << InputKind::Dated
        << "data.csv: line 3, column \"date\": \"1949-13\" is not a month date (YYYY-MM, "
           "YYYY-MM-DD, an ISO date-time, YYYY/MM, YYYY/MM/DD, YYYYMM, YYYYMnn, YYYY-Mnn, 2019-1, "
           "2019.01, 01/2019, Jan 2019, 2019 Jan, janv. 2019, 01.01.2019; other forms, such as "
           "Jan-19 or day serials, with --date-format)";
    QTest::addRow("no date") << QByteArray("date,v\n,1\n") << InputKind::Dated
                             << "data.csv: line 2, column \"date\": the date is missing";
    QTest::addRow("decimal comma among commas")
        << QByteArray("date,v\n1949-01,1,5\n") << InputKind::Dated
        << "data.csv: line 2 has 3 fields, the header 2 (a decimal comma in a "
           "comma-separated file? quote such numbers, or separate the fields by semicolons)";
    QTest::addRow("a header of data") << QByteArray("1949M01,x\n") << InputKind::Dated
                                      << "data.csv: line 1 holds the date \"1949M01\" where the header should name the "
                                         "columns: a dated file begins with a header row";
    QTest::addRow("only text columns") << QByteArray("date,note\n1949-01,calm\n") << InputKind::Dated
                                       << "data.csv: no column beside the dates holds numbers";
    QTest::addRow("header alone") << QByteArray("date,v\n") << InputKind::Dated
                                  << "data.csv: the file holds a header and no rows";
    QTest::addRow("two columns of one name")
        << QByteArray("date,v,v\n") << InputKind::Dated << "data.csv: line 1: columns 2 and 3 are both named \"v\"";
    QTest::addRow("a broken quote in the header")
        << QByteArray("DATE,\"A\"x\n2020-01,1\n") << InputKind::Dated
        << "data.csv: line 1: field 2 has text after its closing quote: \"A\\x22x\"";
    QTest::addRow("dated, nothing but marks")
        << QByteArray("DATE,A\n2020-01,NA\n") << InputKind::Dated << "data.csv: the file holds no values";
    QTest::addRow("table, nothing but marks") << QByteArray("year,1,2,3,4,5,6,7,8,9,10,11,12\n2020,,,,,,,,,,,,\n")
                                              << InputKind::Table << "data.csv: the file holds no values";
    QTest::addRow("huge number") << QByteArray("date,v\n1950-01," + QByteArray(400, '9') + "\n") << InputKind::Dated
                                 << "data.csv: line 2, column \"v\": \"9999999999999999999999999999999999999999...\" "
                                    "does not fit a double-precision number";
    QTest::addRow("table lacks months") << QByteArray("year,jan,feb,mar\n1950,1,2,3\n") << InputKind::Table
                                        << "data.csv: line 1: the header has no column for APR, MAY, JUNE, JULY, AUG, "
                                           "SEPT, OCT, NOV, DEC (a table names its months Jan to Dec, January to "
                                           "December or 1 to 12)";
    QTest::addRow("table names a month twice")
        << QByteArray("year,1,2,3,4,5,6,7,8,9,10,11,12,Jan\n") << InputKind::Table
        << "data.csv: line 1: columns 2 and 14 both name JAN";
    QTest::addRow("table year twice") << QByteArray(
        "year,1,2,3,4,5,6,7,8,9,10,11,12\n1950,1,2,3,4,5,6,7,8,9,10,11,12\n1950,1,2,3,4,5,6,7,8,9,10,11,12\n")
                                      << InputKind::Table
                                      << "data.csv: lines 2 and 3 both hold the year 1950 of the series \"data\"";
    QTest::addRow("table text cell")
        << QByteArray("year;1;2;3;4;5;6;7;8;9;10;11;12\n1950;1;2;3;4;5;6;7;8;9;10;11;twelve\n") << InputKind::Table
        << "data.csv: line 2, column \"12\": \"twelve\" is neither a number nor a missing-cell mark (empty, NA, NaN, "
           "., .., : or -)";
    QTest::addRow("table bad year") << QByteArray("year,1,2,3,4,5,6,7,8,9,10,11,12\n'50,1,2,3,4,5,6,7,8,9,10,11,12\n")
                                    << InputKind::Table << "data.csv: line 2, column \"year\": \"'50\" is not a year";
    QTest::addRow("second table for a series")
        << QByteArray(
               "Oslo,1,2,3,4,5,6,7,8,9,10,11,12\n1950,1,2,3,4,5,6,7,8,9,10,11,12\nBergen,1,2,3,4,5,6,7,8,9,10,11,12\n"
               "Oslo,1,2,3,4,5,6,7,8,9,10,11,12\n")
        << InputKind::Table
        << "data.csv: line 4: a second table for the series \"Oslo\" (its first began on line 1): a series' years "
           "belong in one table";
}

void TestSeriesReader::errors()
{
    QFETCH(QByteArray, content);
    QFETCH(InputKind, kind);
    QFETCH(QString, error);

    Result result = read(write(content), kind);
    QVERIFY(!result.ok);
    QCOMPARE(result.error.remove(m_dir->path() + "/"), error);
}

namespace {

// A dated file of Oslo and Bergen over three years from 2019, each cell year * 100 + month (Bergen
// the month and a half), with its rows in the order `order` gives, as an export writes it.
QByteArray twoSeries(const QByteArray& header, const std::function<int(int)>& order)
{
    QByteArrayList rows;
    for (int i = 0; i < 36; ++i) {
        const int y = 2019 + i / 12;
        const int m = i % 12 + 1;
        rows << QByteArray::number(y) + '-' + (m < 10 ? "0" : "") + QByteArray::number(m) + "-01,"
                + QByteArray::number(y * 100 + m) + ',' + QByteArray::number(m + 0.5);
    }
    QByteArrayList ordered;
    for (int i = 0; i < 36; ++i)
        ordered << rows[order(i)];
    return header + '\n' + ordered.join('\n') + '\n';
}

const QStringList TwoSeriesYears { "Oslo 2019: JAN 201901 .. DEC 201912", "Bergen 2019: JAN 1.5 .. DEC 12.5",
    "Oslo 2020: JAN 202001 .. DEC 202012", "Bergen 2020: JAN 1.5 .. DEC 12.5", "Oslo 2021: JAN 202101 .. DEC 202112",
    "Bergen 2021: JAN 1.5 .. DEC 12.5" };

} // namespace

// A file given by its name is read in any row order, years oldest first and the series of a year
// together; a year is reported only when no later row can belong to it.
void TestSeriesReader::anyOrder_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QStringList>("years");

    QTest::addRow("sorted, two series") << twoSeries("date,Oslo,Bergen", [](int i) { return i; }) << InputKind::Dated
                                        << TwoSeriesYears;
    QTest::addRow("pandas to_csv, newest first")
        << twoSeries("date,Oslo,Bergen", [](int i) { return 35 - i; }) << InputKind::Dated << TwoSeriesYears;
    QTest::addRow("database dump without ORDER BY")
        << twoSeries("month,Oslo,Bergen", [](int i) { return i * 7 % 36; }) << InputKind::Dated << TwoSeriesYears;
    QTest::addRow("a row far out of order")
        << QByteArray("date,v\n1950-01,1\n1951-01,1\n1952-01,1\n1953-01,1\n1950-02,1\n") << InputKind::Dated
        << QStringList { "v 1950: missing: MAR, APR, MAY, JUNE, JULY, AUG, SEPT, OCT, NOV, DEC",
               "v 1951: missing: FEB, MAR, APR, MAY, JUNE, JULY, AUG, SEPT, OCT, NOV, DEC",
               "v 1952: missing: FEB, MAR, APR, MAY, JUNE, JULY, AUG, SEPT, OCT, NOV, DEC",
               "v 1953: not covered: FEB\u2013DEC" };
    QTest::addRow("table, a row two years early")
        << table({ 1955, 1953, 1954 }) << InputKind::Table
        << QStringList { "data 1953: JAN 195301 .. DEC 195312", "data 1954: JAN 195401 .. DEC 195412",
               "data 1955: JAN 195501 .. DEC 195512" };
    QTest::addRow("table, a row a year out of place")
        << table({ 2019, 2021, 2020 }) << InputKind::Table
        << QStringList { "data 2019: JAN 201901 .. DEC 201912", "data 2020: JAN 202001 .. DEC 202012",
               "data 2021: JAN 202101 .. DEC 202112" };
    // Sorted by year alone: each series goes out whole, in the order of their last rows.
    QTest::addRow("table with a series column, sorted by year alone")
        << "series,year,1,2,3,4,5,6,7,8,9,10,11,12\n" + tableRows({ 2018, 2019 }, "N,") + tableRows({ 2020 }, "O,")
            + tableRows({ 2020 }, "N,") + tableRows({ 2021 }, "O,") + tableRows({ 2021 }, "N,")
        << InputKind::Table
        << QStringList { "O 2020: JAN 202001 .. DEC 202012", "O 2021: JAN 202101 .. DEC 202112",
               "N 2018: JAN 201801 .. DEC 201812", "N 2019: JAN 201901 .. DEC 201912",
               "N 2020: JAN 202001 .. DEC 202012", "N 2021: JAN 202101 .. DEC 202112" };
}

void TestSeriesReader::anyOrder()
{
    QFETCH(QByteArray, content);
    QFETCH(InputKind, kind);
    QFETCH(QStringList, years);

    const Result result = read(write(content), kind);
    QCOMPARE(result.error, QString());
    QVERIFY(result.ok);
    QCOMPARE(result.years, years);
}

// A file given by its name is looked at whole before it is read: the years reported before a fault
// in it are true of the whole file, whatever rows follow the fault.
void TestSeriesReader::beforeAFault_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QString>("error");

    const QString notMonthDate = " is not a month date (YYYY-MM, YYYY-MM-DD, an ISO date-time, YYYY/MM, YYYY/MM/DD, "
                                 "YYYYMM, YYYYMnn, YYYY-Mnn, 2019-1, 2019.01, 01/2019, Jan 2019, 2019 Jan, janv. 2019, "
                                 "01.01.2019; other forms, such as Jan-19 or day serials, with --date-format)";
    // The rows after the fault hold a year the rows before it lack.
    QTest::addRow("table, a year missing, its row after a fault")
        << table({ 2016, 2018, 2019 }) + ",1,2,3,4,5,6,7,8,9,10,11,12\n" + tableRows({ 2017 }) << InputKind::Table
        << QStringList {} << "data.csv: line 5, column \"year\": the year is missing";
    QTest::addRow("dated, a year missing, its rows after a fault")
        << "date,v\n" + datedRows({ 2016, 2018, 2019 }) + "2019-13,1\n" + datedRows({ 2017 }) << InputKind::Dated
        << QStringList {} << "data.csv: line 38, column \"date\": \"2019-13\"" + notMonthDate;
    QTest::addRow("long, a year missing, its rows after a fault")
        << "date,v,region\n"
            + QByteArray(datedRows({ 2016, 2018, 2019 }) + "2019-13,1\n" + datedRows({ 2017 })).replace("\n", ",N\n")
        << InputKind::Long << QStringList {} << "data.csv: line 38, column \"date\": \"2019-13\"" + notMonthDate;
    // Years that no row can change still go out: those before a bad cell of a file in order, and a
    // table that ended under the next table's header.
    QTest::addRow("table in order, a bad cell")
        << table({ 2016, 2017, 2018 }) + "2019,1,2,3,4,5,6,7,8,9,10,11,x\n"
        << InputKind::Table
        << QStringList { "data 2016: JAN 201601 .. DEC 201612", "data 2017: JAN 201701 .. DEC 201712",
               "data 2018: JAN 201801 .. DEC 201812" }
        << "data.csv: line 5, column \"12\": \"x\" is neither a number nor a missing-cell mark (empty, NA, NaN, ., "
           ".., : or -)";
    QTest::addRow("two tables, a fault in the second")
        << "Oslo,1,2,3,4,5,6,7,8,9,10,11,12\n" + tableRows({ 2016, 2017 }) + "Bergen,1,2,3,4,5,6,7,8,9,10,11,12\n"
            + tableRows({ 2016 }) + ",1,2,3,4,5,6,7,8,9,10,11,12\n" + tableRows({ 2017 })
        << InputKind::Table
        << QStringList { "Oslo 2016: JAN 201601 .. DEC 201612", "Oslo 2017: JAN 201701 .. DEC 201712" }
        << "data.csv: line 6, column \"Bergen\": the year is missing";
}

void TestSeriesReader::beforeAFault()
{
    QFETCH(QByteArray, content);
    QFETCH(InputKind, kind);
    QFETCH(QStringList, years);
    QFETCH(QString, error);

    Result result = read(write(content), kind);
    QCOMPARE(result.error.remove(m_dir->path() + "/"), error);
    QVERIFY(!result.ok);
    QCOMPARE(result.years, years);
}

// A pipe is read once, as a stream: newest first it is held whole; further out of order than
// about a year is an error, and the years reported before it are whole rows only.
void TestSeriesReader::pipe_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<int>("seasonStart");
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QString>("error");

    QTest::addRow("newest first") << twoSeries("date,Oslo,Bergen", [](int i) { return 35 - i; }) << InputKind::Dated
                                  << 1 << TwoSeriesYears << "";
    QTest::addRow("sorted") << twoSeries("date,Oslo,Bergen", [](int i) { return i; }) << InputKind::Dated << 1
                            << TwoSeriesYears << "";
    QTest::addRow("table, a row a year out of place")
        << table({ 2019, 2021, 2020 }) << InputKind::Table << 1
        << QStringList { "data 2019: JAN 201901 .. DEC 201912", "data 2020: JAN 202001 .. DEC 202012",
               "data 2021: JAN 202101 .. DEC 202112" }
        << "";
    // A row of a season from February holds the January of the season before: newest first, the
    // year 2010's row completes 2009/10 and belongs to 2010/11, both read whole.
    QTest::addRow("table from February, newest first, a row late")
        << table({ 2012, 2011, 2009, 2010 }) << InputKind::Table << 2
        << QStringList { "data 2008/09: not covered: FEB\u2013DEC", "data 2009/10: FEB 200902 .. JAN 201001",
               "data 2010/11: FEB 201002 .. JAN 201101", "data 2011/12: FEB 201102 .. JAN 201201",
               "data 2012/13: not covered: JAN" }
        << "";
    QTest::addRow("a row far out of order")
        << QByteArray("date,v\n1950-01,1\n1951-01,1\n1952-01,1\n1953-01,1\n1950-02,1\n") << InputKind::Dated << 1
        << QStringList { "v 1950: missing: FEB, MAR, APR, MAY, JUNE, JULY, AUG, SEPT, OCT, NOV, DEC",
               "v 1951: missing: FEB, MAR, APR, MAY, JUNE, JULY, AUG, SEPT, OCT, NOV, DEC" }
        << "data.csv: line 6: 1950-02 comes after its year was reported (line 5 has reached 1953-01): rows may stray "
           "from date order by about a year, no more; check the date on line 5, or sort the file by date (a file given "
           "by its name, not a pipe, may hold its rows in any "
           "order)";
    // One wild date among the rows of 2003 is named, not only the good row it makes late.
    QTest::addRow("a wild date")
        << QByteArray("date,v\n2003-05,1\n2003-04,1\n2086-04,1\n2003-03,1\n") << InputKind::Dated << 1
        << QStringList { "v 2003: not covered: JAN\u2013MAR; missing: JUNE, JULY, AUG, SEPT, OCT, NOV, DEC" }
        << "data.csv: line 5: 2003-03 comes after its year was reported (line 4 has reached 2086-04): rows may stray "
           "from date order by about a year, no more; check the date on line 4, or sort the file by date (a file given "
           "by its name, not a pipe, may hold its rows in any "
           "order)";
    QTest::addRow("table, a wild year")
        << QByteArray("year,1,2,3,4,5,6,7,8,9,10,11,12\n2003,1,2,3,4,5,6,7,8,9,10,11,12\n"
                      "2086,1,2,3,4,5,6,7,8,9,10,11,12\n2002,1,2,3,4,5,6,7,8,9,10,11,12\n")
        << InputKind::Table << 1 << QStringList { "data 2003: JAN 1 .. DEC 12" }
        << "data.csv: line 4: the year 2002 of the series \"data\" comes after its season was reported (line 3 has "
           "reached the year 2086): rows may stray from year order by a year, no more; check the year on line 3, or "
           "sort the table by year (a file given by its name, not a pipe, may hold its rows in any order)";
}

void TestSeriesReader::pipe()
{
    QFETCH(QByteArray, content);
    QFETCH(InputKind, kind);
    QFETCH(int, seasonStart);
    QFETCH(QStringList, years);
    QFETCH(QString, error);

    InputOptions options;
    options.SeasonStart = seasonStart;
    Result result = readPiped(m_dir->filePath("data.csv"), content, kind, options);
    QCOMPARE(result.error.remove(m_dir->path() + "/"), error);
    QCOMPARE(result.ok, error.isEmpty());
    QCOMPARE(result.failure, error.isEmpty() ? ReadFailure::None : ReadFailure::Late);
    QCOMPARE(result.years, years);
}

// Each failure carries its kind beside the message, whatever text the message quotes.
void TestSeriesReader::failures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<ReadFailure>("failure");

    QTest::addRow("a header's phrase in quotes")
        << QByteArray("DATE,\"a quote opens a field that never closes\"x\n") << InputKind::Dated << ReadFailure::Split;
    QTest::addRow("a text cell that reads like a duplicate")
        << QByteArray("date,v\n1950-01,1\n1950-02,lines 2 and 3 both hold\n") << InputKind::Dated << ReadFailure::Cell;
    QTest::addRow("a bad date") << QByteArray("date,v\n1950-13,1\n") << InputKind::Dated << ReadFailure::Date;
    QTest::addRow("a month twice") << QByteArray("date,v\n1950-01,1\n1950-01,2\n") << InputKind::Dated
                                   << ReadFailure::Duplicate;
    QTest::addRow("too many fields") << QByteArray("date,v\n1950-01,1,2\n") << InputKind::Dated << ReadFailure::Fields;
    QTest::addRow("no values") << QByteArray("date,v\n1950-01,NA\n") << InputKind::Dated << ReadFailure::Empty;
    QTest::addRow("table without months") << QByteArray("year,jan\n") << InputKind::Table << ReadFailure::Header;
    QTest::addRow("table, a second table")
        << QByteArray("Oslo,1,2,3,4,5,6,7,8,9,10,11,12\nOslo,1,2,3,4,5,6,7,8,9,10,11,12\n") << InputKind::Table
        << ReadFailure::Series;
}

void TestSeriesReader::failures()
{
    QFETCH(QByteArray, content);
    QFETCH(InputKind, kind);
    QFETCH(ReadFailure, failure);

    const Result result = read(write(content), kind);
    QVERIFY(!result.ok);
    QCOMPARE(result.failure, failure);
}

namespace {

// Daily rows of 2019 as R's write.csv(row.names = FALSE) writes them, each day holding its day of
// the month; the days listed in `leftOut` ("03-28") have no row, those in `marked` an NA.
QByteArray daily(const QStringList& leftOut = {}, const QStringList& marked = {})
{
    QByteArray content = "\"date\",\"rain\"\n";
    for (QDate day(2019, 1, 1); day.year() == 2019; day = day.addDays(1)) {
        const QString key = day.toString("MM-dd");
        if (leftOut.contains(key))
            continue;
        content += '"' + day.toString(Qt::ISODate).toLatin1() + "\","
            + (marked.contains(key) ? QByteArray("NA") : QByteArray::number(day.day())) + '\n';
    }
    return content;
}

} // namespace

// Daily and weekly rows built into months; a month short of days is missing and says how short.
void TestSeriesReader::aggregate_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Aggregation>("aggregation");
    QTest::addColumn<int>("minDays");
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QString>("error");

    // January: 1 + 2 + ... + 31 = 496; December the same.
    QTest::addRow("daily rainfall summed")
        << daily() << Aggregation::Sum << 0 << QStringList { "rain 2019: JAN 496 .. DEC 496" } << "";
    QTest::addRow("daily discharge averaged")
        << daily() << Aggregation::Mean << 0 << QStringList { "rain 2019: JAN 16 .. DEC 16" } << "";
    QTest::addRow("a day without a row") << daily({ "03-28" }) << Aggregation::Sum << 0
                                         << QStringList { "rain 2019: missing: MAR (30 of 31 days)" } << "";
    QTest::addRow("days marked NA, enough with --min-days") << daily({}, { "03-28", "12-01" }) << Aggregation::Sum << 28
                                                            << QStringList { "rain 2019: JAN 496 .. DEC 495" } << "";
    QTest::addRow("the first days of a series are missing, not uncovered")
        << daily({ "01-01", "01-02" }) << Aggregation::Mean << 0
        << QStringList { "rain 2019: missing: JAN (29 of 31 days)" } << "";
    QByteArray weekly = "week,sales\n";
    for (QDate day(2019, 1, 7); day.year() == 2019; day = day.addDays(7))
        weekly += day.toString(Qt::ISODate).toLatin1() + ",10\n";
    QTest::addRow("weekly sales with --min-days 4")
        << weekly << Aggregation::Sum << 4 << QStringList { "sales 2019: JAN 40 .. DEC 50" } << "";
    QTest::addRow("a day twice") << QByteArray("date,v\n2019-01-05,1\n2019-01-06,1\n2019-01-05,2\n") << Aggregation::Sum
                                 << 0 << QStringList {} << "data.csv: lines 2 and 4 both hold 2019-01-05";
    // A day twice is found at the first series of its row, after that series' cell is read.
    QTest::addRow("a day twice, a bad cell first")
        << QByteArray("date,a,b\n2019-01-05,1,1\n2019-01-05,x,1\n") << Aggregation::Sum << 0 << QStringList {}
        << "data.csv: line 3, column \"a\": \"x\" is neither a number nor a missing-cell mark (empty, NA, NaN, ., .., "
           ": or -)";
    QTest::addRow("a day twice behind a column of text")
        << QByteArray("date,note,v\n2019-01-05,,1\n2019-01-05,wet,2\n") << Aggregation::Sum << 0 << QStringList {}
        << "data.csv: lines 2 and 3 both hold 2019-01-05";
    QTest::addRow("a month date") << QByteArray("date,v\n2019-01,1\n") << Aggregation::Sum << 0 << QStringList {}
                                  << "data.csv: line 2, column \"date\": \"2019-01\" has no day: --aggregate builds "
                                     "months from daily or weekly rows (YYYY-MM-DD or an ISO date-time)";
    QTest::addRow("daily rows without --aggregate")
        << daily() << Aggregation::None << 0 << QStringList {}
        << "data.csv: lines 2 and 3 both hold 2019-01 (\"2019-01-02\"): the rows look daily or weekly; --aggregate "
           "sum or --aggregate mean builds each month from its days";
    QTest::addRow("a monthly row twice stays a duplicate")
        << QByteArray("date,v\n2019-01-01,1\n2019-01-01,2\n") << Aggregation::None << 0 << QStringList {}
        << "data.csv: lines 2 and 3 both hold 2019-01";
    QTest::addRow("quarters are refused")
        << QByteArray("date,v\n2019-Q1,1\n") << Aggregation::Sum << 0 << QStringList {}
        << "data.csv: line 2, column \"date\": \"2019-Q1\" is a quarter: the report reads monthly series only";
}

void TestSeriesReader::aggregate()
{
    QFETCH(QByteArray, content);
    QFETCH(Aggregation, aggregation);
    QFETCH(int, minDays);
    QFETCH(QStringList, years);
    QFETCH(QString, error);

    InputOptions options;
    options.Aggregate = aggregation;
    options.MinDays = minDays;
    Result result = read(write(content), InputKind::Dated, options);
    QCOMPARE(result.error.remove(m_dir->path() + "/"), error);
    QCOMPARE(result.ok, error.isEmpty());
    if (result.ok)
        QCOMPARE(result.years, years);
}

namespace {

// A long file of Oslo and Bergen over 2019 and 2020, series by series, as a database query or
// pandas' melt writes it: `row` writes one row from the series, the date and the value.
QByteArray longFile(const QByteArray& header, const std::function<QByteArray(QByteArray, QByteArray, QByteArray)>& row,
    bool shuffled = false)
{
    QByteArrayList rows;
    for (const QByteArray name : { "Oslo", "Bergen" }) {
        for (int i = 0; i < 24; ++i) {
            const int y = 2019 + i / 12;
            const int m = i % 12 + 1;
            const QByteArray date = QByteArray::number(y) + '-' + (m < 10 ? "0" : "") + QByteArray::number(m);
            rows << row(name, date, QByteArray::number(name == "Oslo" ? y * 100 + m : m + 0.5));
        }
    }
    if (shuffled) {
        QByteArrayList mixed;
        for (int i = 0; i < rows.size(); ++i)
            mixed << rows[i * 7 % rows.size()];
        rows = mixed;
    }
    return header + '\n' + rows.join('\n') + '\n';
}

// Each series' years go out after its last row, read from a file the reader looks at first.
const QStringList LongYears { "Oslo 2019: JAN 201901 .. DEC 201912", "Oslo 2020: JAN 202001 .. DEC 202012",
    "Bergen 2019: JAN 1.5 .. DEC 12.5", "Bergen 2020: JAN 1.5 .. DEC 12.5" };

} // namespace

// One row per series and month, the columns in any order, any row order in a file given by name.
void TestSeriesReader::longFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QString>("error");

    QTest::addRow("series, date, value") << longFile(
        "series,date,value", [](auto s, auto d, auto v) { return s + ',' + d + "-01," + v; })
                                         << QStringList {} << "" << LongYears << "";
    QTest::addRow("pandas melt: date, value, series")
        << longFile("date,value,series", [](auto s, auto d, auto v) { return d + "-01," + v + ',' + s; })
        << QStringList {} << "" << LongYears << "";
    QTest::addRow("database dump without ORDER BY") << longFile(
        "series,month,value", [](auto s, auto d, auto v) { return s + ',' + d + ',' + v; }, true)
                                                    << QStringList {} << "" << LongYears << "";
    QTest::addRow("two id columns joined")
        << longFile("region,product,month,sales",
               [](auto s, auto d, auto v) { return s + (s == "Oslo" ? ",tea," : ",coffee,") + d + ',' + v; })
        << QStringList {} << ""
        << QStringList { "Oslo / tea 2019: JAN 201901 .. DEC 201912", "Oslo / tea 2020: JAN 202001 .. DEC 202012",
               "Bergen / coffee 2019: JAN 1.5 .. DEC 12.5", "Bergen / coffee 2020: JAN 1.5 .. DEC 12.5" }
        << "";
    QTest::addRow("id and value columns named") << longFile(
        "region,product,month,sales,cost", [](auto s, auto d, auto v) { return s + ",tea," + d + ',' + v + ",1"; })
                                                << QStringList { "region" } << "sales" << LongYears << "";
    QTest::addRow("two columns of numbers")
        << longFile("region,month,sales,cost", [](auto s, auto d, auto v) { return s + ',' + d + ',' + v + ",1"; })
        << QStringList {} << "" << QStringList {}
        << "data.csv: line 2: several columns beside the dates hold numbers (2); --value-column NAME says which "
           "column holds the values";
    QTest::addRow("a month twice in a series")
        << QByteArray("series,date,value\nOslo,2019-01,1\nBergen,2019-01,1\nOslo,2019-01,2\n") << QStringList {} << ""
        << QStringList {} << "data.csv: lines 2 and 4 both hold 2019-01 of the series \"Oslo\"";
    // Rows out of order are kept until the end; the fault named is still the first in the file.
    QTest::addRow("out of order, the first repeat in the file named")
        << QByteArray("series,date,value\nOslo,2022-01,1\nOslo,2019-01,1\nBergen,2019-01,1\nOslo,2022-01,2\n"
                      "Oslo,2019-01,5\n")
        << QStringList {} << "" << QStringList {} << "data.csv: lines 2 and 5 both hold 2022-01 of the series \"Oslo\"";
    QTest::addRow("out of order, a repeat before a bad cell")
        << QByteArray("series,date,value\nOslo,2022-01,1\nOslo,2019-01,1\nOslo,2022-01,2\nOslo,2019-02,x\n")
        << QStringList {} << "" << QStringList {} << "data.csv: lines 2 and 4 both hold 2022-01 of the series \"Oslo\"";
    QTest::addRow("out of order, a bad cell before a repeat")
        << QByteArray("series,date,value\nOslo,2022-01,1\nOslo,2019-01,1\nOslo,2019-02,x\nOslo,2022-01,2\n")
        << QStringList {} << "" << QStringList {}
        << "data.csv: line 4, column \"value\": \"x\" is neither a number nor a missing-cell mark (empty, NA, NaN, "
           "., .., : or -)";
    // Joined plainly, both pairs of cells would be "Oslo / tea / coffee": one series mixing two.
    QByteArray joiner = "region,product,month,sales\r\n";
    for (int m = 1; m <= 12; ++m) {
        const QByteArray month = "2019-" + QByteArray::number(m).rightJustified(2, '0');
        joiner += "Oslo / tea,coffee," + month + "," + QByteArray::number(m) + "\r\n";
        joiner += "Oslo,tea / coffee," + month + "," + QByteArray::number(2 * m) + "\r\n";
        joiner += "\"\"\"Oslo\"\"\",tea," + month + "," + QByteArray::number(3 * m) + "\r\n";
    }
    QTest::addRow("cells holding the joiner stay apart")
        << joiner << QStringList {} << ""
        << QStringList { "\"Oslo / tea\" / coffee 2019: JAN 1 .. DEC 12",
               "Oslo / \"tea / coffee\" 2019: JAN 2 .. DEC 24", "\"\"\"Oslo\"\"\" / tea 2019: JAN 3 .. DEC 36" }
        << "";
    QTest::addRow("one id column is never quoted")
        << QByteArray("series,date,value\nOslo / tea,2019-01,1\n") << QStringList {} << ""
        << QStringList { "Oslo / tea 2019: not covered: FEB\u2013DEC" } << "";
}

void TestSeriesReader::longFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, ids);
    QFETCH(QString, value);
    QFETCH(QStringList, years);
    QFETCH(QString, error);

    InputOptions options;
    for (const QString& id : ids)
        options.IdColumns.push_back(id.toStdString());
    options.ValueColumn = value.toStdString();
    Result result = read(write(content), InputKind::Long, options);
    QCOMPARE(result.error.remove(m_dir->path() + "/"), error);
    QCOMPARE(result.ok, error.isEmpty());
    if (result.ok)
        QCOMPARE(result.years, years);
}

namespace {

// SDMX-CSV rows of 2019 and 2020, newest first, the series GEO AT and DE interleaved; AT's
// March values provisional.
QByteArray sdmxNewestFirst()
{
    QByteArray text = "DATAFLOW,FREQ,UNIT,GEO,TIME_PERIOD,OBS_VALUE,OBS_FLAG\n";
    for (int year = 2020; year >= 2019; --year) {
        for (int m = 12; m >= 1; --m) {
            const QByteArray date = QString("%1-%2").arg(year).arg(m, 2, 10, QChar('0')).toUtf8();
            text += "ESTAT:X(1.0),M,NR,AT," + date + "," + QByteArray::number(year * 100 + m)
                + (m == 3 ? ",p\n" : ",\n");
            text += "ESTAT:X(1.0),M,NR,DE," + date + "," + QByteArray::number(m) + ",\n";
        }
    }
    return text;
}

// A Eurostat TSV of two series over 2019, columns oldest first.
QByteArray eurostatTwoSeries()
{
    QByteArray text = "unit,geo\\TIME_PERIOD";
    for (int m = 1; m <= 12; ++m)
        text += QString("\t2019-%1 ").arg(m, 2, 10, QChar('0')).toUtf8();
    text += "\nNR,AT";
    for (int m = 1; m <= 12; ++m)
        text += "\t" + QByteArray::number(m) + (m == 10 ? " e" : " ");
    text += "\nNR,DE";
    for (int m = 1; m <= 12; ++m)
        text += "\t" + QByteArray::number(m * 2) + " ";
    return text + "\n";
}

} // namespace

void TestSeriesReader::statisticsOffices_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QStringList>("ids"); // --id-columns
    QTest::addColumn<QStringList>("series"); // --series
    QTest::addColumn<int>("seasonStart");
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QString>("error");

    const InputKind sdmx = InputKind::Sdmx;
    const InputKind eurostat = InputKind::Eurostat;
    // Read as a long file: each series whole, oldest first, when its last row is read.
    QTest::addRow("SDMX newest first, interleaved")
        << sdmxNewestFirst() << sdmx << QStringList {} << QStringList {} << 1
        << QStringList { "NR / AT 2019: JAN 201901 .. DEC 201912 (flags: p in MAR)",
               "NR / AT 2020: JAN 202001 .. DEC 202012 (flags: p in MAR)", "NR / DE 2019: JAN 1 .. DEC 12",
               "NR / DE 2020: JAN 1 .. DEC 12" }
        << "";
    QTest::addRow("SDMX --id-columns and --series")
        << sdmxNewestFirst() << sdmx << QStringList { "GEO" } << QStringList { "DE" } << 1
        << QStringList { "DE 2019: JAN 1 .. DEC 12", "DE 2020: JAN 1 .. DEC 12" } << "";
    // Three years newest first are held whole: the flags wait with their rows.
    QByteArray threeYears = "DATAFLOW,FREQ,GEO,TIME_PERIOD,OBS_VALUE,OBS_FLAG\n";
    for (int year = 2021; year >= 2019; --year) {
        for (int m = 12; m >= 1; --m) {
            const bool confidential = year == 2020 && m == 5;
            threeYears += "X,M,AT," + QString("%1-%2").arg(year).arg(m, 2, 10, QChar('0')).toUtf8() + ","
                + (confidential ? QByteArray() : QByteArray::number(year * 100 + m))
                + (confidential  ? ",c\n"
                        : m == 3 ? ",p\n"
                                 : ",\n");
        }
    }
    QTest::addRow("SDMX flags of rows held out of order")
        << threeYears << sdmx << QStringList {} << QStringList {} << 1
        << QStringList { "AT 2019: JAN 201901 .. DEC 201912 (flags: p in MAR)",
               "AT 2020: missing: MAY (flag c); flags: p in MAR",
               "AT 2021: JAN 202101 .. DEC 202112 (flags: p in MAR)" }
        << "";
    QTest::addRow("SDMX flags in a season from October")
        << sdmxNewestFirst() << sdmx << QStringList {} << QStringList { "NR / AT" } << 10
        << QStringList { "NR / AT 2018/19: not covered: OCT\u2013DEC; flags: p in MAR",
               "NR / AT 2019/20: OCT 201910 .. SEPT 202009 (flags: p in MAR)",
               "NR / AT 2020/21: not covered: JAN\u2013SEPT" }
        << "";
    QTest::addRow("SDMX month twice in a series")
        << QByteArray("DATAFLOW,FREQ,GEO,TIME_PERIOD,OBS_VALUE\nX,M,AT,2019-01,1\nX,M,DE,2019-01,1\nX,M,AT,2019-01,2\n")
        << sdmx << QStringList {} << QStringList {} << 1
        << QStringList { "DE 2019: not covered: FEB\u2013DEC" } // true: DE ended on line 3
        << "data.csv: lines 2 and 4 both hold 2019-01 of the series \"AT\"";
    QTest::addRow("SDMX attribute among the dimensions, --id-columns")
        << QByteArray("DATAFLOW,FREQ,OBS_FLAG,GEO,TIME_PERIOD,OBS_VALUE\nX,M,p,AT,2019-01,1\nX,M,p,AT,2019-02,2\n")
        << sdmx << QStringList { "GEO" } << QStringList {} << 1
        << QStringList { "AT 2019: not covered: MAR\u2013DEC; flags: p in JAN, FEB" } << "";
    QTest::addRow("SDMX without OBS_VALUE")
        << QByteArray("DATAFLOW,FREQ,GEO,TIME_PERIOD,VALUE\nX,M,AT,2019-01,1\n") << sdmx << QStringList {}
        << QStringList {} << 1 << QStringList {}
        << "data.csv: line 1: an SDMX-CSV header names the dates TIME_PERIOD and the values OBS_VALUE; this one has "
           "no OBS_VALUE column";
    QTest::addRow("SDMX with a column between date and value")
        << QByteArray("DATAFLOW,FREQ,GEO,TIME_PERIOD,UNIT,OBS_VALUE\nX,M,AT,2019-01,NR,1\n") << sdmx << QStringList {}
        << QStringList {} << 1 << QStringList {}
        << "data.csv: line 1: OBS_VALUE does not follow TIME_PERIOD, as SDMX-CSV writes them, so the columns naming a "
           "series are not certain; --input long with --id-columns NAME,... reads it";
    QTest::addRow("Eurostat two series, flags in a season")
        << eurostatTwoSeries() << eurostat << QStringList {} << QStringList {} << 1
        << QStringList { "NR / AT 2019: JAN 1 .. DEC 12 (flags: e in OCT)", "NR / DE 2019: JAN 2 .. DEC 24" } << "";
    QTest::addRow("Eurostat --series") << eurostatTwoSeries() << eurostat << QStringList {} << QStringList { "NR / DE" }
                                       << 1 << QStringList { "NR / DE 2019: JAN 2 .. DEC 24" } << "";
    QTest::addRow("Eurostat series not there")
        << eurostatTwoSeries() << eurostat << QStringList {} << QStringList { "NR / SE" } << 1 << QStringList {}
        << "data.csv: no series is named \"NR / SE\"";
    QTest::addRow("Eurostat key short of a code")
        << QByteArray(eurostatTwoSeries()).replace("NR,DE", "DE") << eurostat << QStringList {} << QStringList {} << 1
        << QStringList {} << "data.csv: line 3, column 1: \"DE\" holds 1 codes, the header 2 dimensions (\"unit,geo\")";
    QTest::addRow("Eurostat month column twice")
        << QByteArray(eurostatTwoSeries()).replace("2019-12", "2019M01") << eurostat << QStringList {} << QStringList {}
        << 1 << QStringList {} << "data.csv: line 1: columns 2 and 13 both hold the month 2019-01";
    QTest::addRow("Eurostat heading without \\TIME_PERIOD")
        << QByteArray(eurostatTwoSeries()).replace("\\TIME_PERIOD", "") << eurostat << QStringList {} << QStringList {}
        << 1 << QStringList {}
        << "data.csv: line 1, column 1: \"unit,geo\" is not a Eurostat heading: its first field names the dimensions "
           "and ends in \\TIME_PERIOD (\"unit,geo\\TIME_PERIOD\"), and the fields are separated by tabs";
    QTest::addRow("Eurostat --id-columns refused")
        << eurostatTwoSeries() << eurostat << QStringList { "geo" } << QStringList {} << 1 << QStringList {}
        << "data.csv: --id-columns does not apply to a Eurostat file, whose columns are named by the layout";
}

void TestSeriesReader::statisticsOffices()
{
    QFETCH(QByteArray, content);
    QFETCH(InputKind, kind);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, series);
    QFETCH(int, seasonStart);
    QFETCH(QStringList, years);
    QFETCH(QString, error);

    InputOptions options;
    for (const QString& id : ids)
        options.IdColumns.push_back(id.toStdString());
    for (const QString& name : series)
        options.Series.push_back(name.toStdString());
    options.SeasonStart = seasonStart;
    const QString path = write(content);
    Result result = read(path, kind, options);
    QCOMPARE(result.error.remove(m_dir->path() + "/"), error);
    QCOMPARE(result.ok, error.isEmpty());
    QCOMPARE(result.years.join("\n"), years.join("\n"));

    // A pipe is read once, as a stream: the same years, or the same message. A file given by its
    // name hands on each series when its last row is read; a pipe knows no series' end before its
    // own, so there the series of one year may come together instead.
    if (error.isEmpty()) {
        Result piped = readPiped(m_dir->path() + "/pipe", content, kind, options);
        QVERIFY2(piped.ok, qPrintable(piped.error));
        QStringList sorted = years;
        sorted.sort();
        piped.years.sort();
        QCOMPARE(piped.years, sorted);
    }
}

void TestSeriesReader::gapBeyondTheLimit_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<int>("maxGapYears");
    QTest::addColumn<QString>("error");
    // Each year between would be a row of the report: 2,002 of them for one mistyped digit.
    const QByteArray dated = "date,v\r\n2003-05,1\r\n2003-04,1\r\n4006-04,1\r\n2003-03,1\r\n";
    QTest::addRow("a date more than 100 years on")
        << dated << InputKind::Dated << -1
        << "data.csv: line 4: 4006-04 comes 2003 years after 2003-05 on line 2 with no row of the series between (at "
           "most 100 years may be skipped): is a year mistyped? --max-gap-years 2002 reads the years between as "
           "skipped";
    QTest::addRow("the same with the limit raised") << dated << InputKind::Dated << 2002 << "";
    QTest::addRow("a table's year more than 100 years back")
        << QByteArray("year,1,2,3,4,5,6,7,8,9,10,11,12\r\n2003,1,2,3,4,5,6,7,8,9,10,11,12\r\n"
                      "1900,1,2,3,4,5,6,7,8,9,10,11,12\r\n")
        << InputKind::Table << -1
        << "data.csv: line 3: 1900-01 comes 103 years before 2003-01 on line 2 with no row of the series between (at "
           "most 100 years may be skipped): is a year mistyped? --max-gap-years 102 reads the years between as "
           "skipped";
    QTest::addRow("a long file's rows in any order")
        << QByteArray("series,date,value\r\nOslo,2019-01,1\r\nBergen,2019-01,1\r\nOslo,1019-02,2\r\n")
        << InputKind::Long << -1
        << "data.csv: line 2: 2019-01 comes 1000 years after 1019-02 on line 4 with no row of the series between (at "
           "most 100 years may be skipped): is a year mistyped? --max-gap-years 999 reads the years between as skipped";
    QTest::addRow("100 years between is the most")
        << QByteArray("date,v\r\n1900-01,1\r\n2001-01,2\r\n") << InputKind::Dated << -1 << "";
}

void TestSeriesReader::gapBeyondTheLimit()
{
    QFETCH(QByteArray, content);
    QFETCH(InputKind, kind);
    QFETCH(int, maxGapYears);
    QFETCH(QString, error);
    InputOptions options;
    if (maxGapYears >= 0)
        options.MaxGapYears = maxGapYears;
    Result result = read(write(content), kind, options);
    QCOMPARE(result.error.remove(m_dir->path() + "/"), error);
    QCOMPARE(result.ok, error.isEmpty());
}

void TestSeriesReader::flagsReadAlikeInEveryLayout_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputKind>("kind");

    // March provisional, April confidential (no value), as each exporter writes its flags.
    const QList<QByteArray> cells { "1200", "1100", "1500 p", ": c", "1600", "1700", "1800", "1900", "1750", "1650",
        "1300", "1250" };
    const QList<QByteArray> commaCells { "1200", "1100", "1500,5 p", ": c", "1600", "1700", "1800", "1900", "1750",
        "1650", "1300", "1250" };
    QByteArray dated = "\xEF\xBB\xBFMonat;\xC3\x9C"
                       "bernachtungen\r\n"; // a German spreadsheet's CSV
    QByteArray table = "Year,JAN,FEB,MAR,APR,MAY,JUN,JUL,AUG,SEP,OCT,NOV,DEC\n2019";
    QByteArray longFile = "\"series\",\"date\",\"value\"\n"; // as R's write.csv quotes
    QByteArray wide = "series";
    QByteArray eurostat = "unit,geo\\TIME_PERIOD";
    for (int m = 1; m <= 12; ++m) {
        const QByteArray month = QString("2019-%1").arg(m, 2, 10, QChar('0')).toUtf8();
        const QByteArray& cell = cells[m - 1];
        dated += month + ";" + commaCells[m - 1] + "\r\n";
        table += "," + cell;
        longFile += "\"Oslo\",\"" + month + "\",\"" + cell + "\"\n";
        wide += "," + month;
        eurostat += "\t" + month + " ";
    }
    table += "\n";
    wide += "\nOslo";
    eurostat += "\nNR,AT";
    for (const QByteArray& cell : cells) {
        wide += "," + cell;
        eurostat += "\t" + (cell.startsWith(':') ? cell : cell.contains(' ') ? cell : cell + " ");
    }
    QTest::addRow("dated") << dated << InputKind::Dated;
    QTest::addRow("table") << table << InputKind::Table;
    QTest::addRow("long") << longFile << InputKind::Long;
    QTest::addRow("wide") << wide + "\n" << InputKind::Wide;
    QTest::addRow("Eurostat") << eurostat + "\n" << InputKind::Eurostat;
}

void TestSeriesReader::flagsReadAlikeInEveryLayout()
{
    QFETCH(QByteArray, content);
    QFETCH(InputKind, kind);

    const Result result = read(write(content), kind, InputOptions {});
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.years.size(), 1);
    QVERIFY2(result.years[0].endsWith("2019: missing: APR (flag c); flags: p in MAR"), qPrintable(result.years[0]));
}

QTEST_APPLESS_MAIN(TestSeriesReader)
#include "tst_seriesreader.moc"

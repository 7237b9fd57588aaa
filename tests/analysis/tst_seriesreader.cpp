#include "datafile.h"
#include "lorenz.h"
#include "ranking.h"
#include "seriesreader.h"
#include "testsupport.h"

#include <QTest>

using namespace gini;

Q_DECLARE_METATYPE(gini::InputKind)

namespace {

const QString Inputs = QStringLiteral(GINI_TEST_DATA "/inputs/");

struct Result {
    bool ok = false;
    QStringList years; // "series label: JAN 112 .. DEC 118" or "series label: note"
    QStringList notices;
    QStringList summary; // "series analysed/skipped"
    QString error;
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
                            .arg(y.MonthValue[11]);
            else
                line += QString::fromStdString(y.Note);
            result.years << line;
            result.kept.push_back(y);
        },
        [&](const std::string& notice) { result.notices << QString::fromStdString(notice).remove(Inputs); }, summary,
        error);
    for (const SeriesSummary& s : summary)
        result.summary << QString("%1 %2/%3").arg(QString::fromStdString(s.Name)).arg(s.Analysed).arg(s.Skipped);
    result.error = QString::fromStdString(error).remove(Inputs);
    return result;
}

} // namespace

class TestSeriesReader : public QObject {
    Q_OBJECT

private slots:
    void init();
    void detection_data();
    void detection();
    void fixtures_data();
    void fixtures();
    void sameValuesAsThePlainFile();
    void seasonStartsInOctober();
    void errors_data();
    void errors();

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

void TestSeriesReader::detection_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QString>("hint");

    QTest::addRow("plain values") << QByteArray("\n112,118\n132\n") << InputKind::Plain
                                  << "(read as a plain file: its first line holds no letter, so it has no header; "
                                     "--input dated or --input table reads it as another layout)";
    QTest::addRow("dates without a header are plain") << QByteArray("1949-01,112\n") << InputKind::Plain << "";
    QTest::addRow("date and value header")
        << QByteArray("DATE,VALUE\n1949-01-01,112\n") << InputKind::Dated
        << "(read as a dated file: its first line holds letters, a header that names "
           "no months; --input plain or --input table reads it as another layout)";
    QTest::addRow("a series named May is still dated") << QByteArray("date;May;Oslo\n") << InputKind::Dated << "";
    QTest::addRow("month abbreviations") << QByteArray("year,Jan,Feb,Mar\n") << InputKind::Table << "";
    QTest::addRow("month numbers") << QByteArray("Oslo\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\n") << InputKind::Table
                                   << "(read as a table file: its header on line 1 names months; --input plain or "
                                      "--input dated reads it as another layout)";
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
               "Oslo 2020: JAN 11.5 .. DEC 16.5", "Bergen 2020: missing: MAR, APR" }
        << QStringList { "Oslo 2/0", "Bergen 1/1" }
        << QStringList { "nights-semicolon.csv: column \"Flag note\" holds text (\"provisional\" on line 25): it is "
                         "not a series and is left out" };
    QTest::addRow("one series picked") << "nights-semicolon.csv" << InputKind::Dated << QStringList { "Bergen" }
                                       << QStringList { "Bergen 2019: JAN 3.5 .. DEC 3.5",
                                              "Bergen 2020: missing: MAR, APR" }
                                       << QStringList { "Bergen 1/1" } << QStringList {};
    QTest::addRow("a store opening in April")
        << "stores-april.csv" << InputKind::Dated << QStringList {}
        << QStringList { "Centre 2019: JAN 101 .. DEC 112", "Centre 2020: JAN 102 .. DEC 124",
               "Harbour 2019: not covered: JAN\u2013MAR", "Harbour 2020: JAN 51 .. DEC 62" }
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
                                     << QStringList { "Oslo 2019: JAN 10 .. DEC 15", "Bergen 2019: JAN 3 .. DEC 3",
                                            "Oslo 2020: JAN 11 .. DEC 16", "Bergen 2020: JAN 3 .. DEC 3" }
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
    QTest::addRow("bad date") << QByteArray("date,v\n1949-01,1\n01/02/1949,2\n") << InputKind::Dated
                              << "data.csv: line 3, column \"date\": \"01/02/1949\" is not a month date (YYYY-MM, "
                                 "YYYY-MM-DD, an ISO date-time, YYYY/MM, YYYYMM or YYYYMnn)";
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
    QTest::addRow("a row far out of order")
        << QByteArray("date,v\n1950-01,1\n1951-01,1\n1952-01,1\n1953-01,1\n1950-02,1\n") << InputKind::Dated
        << "data.csv: line 6: 1950-02 comes after its year was reported: rows may stray from date order by about a "
           "year, no more; sort the file by date";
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

QTEST_APPLESS_MAIN(TestSeriesReader)
#include "tst_seriesreader.moc"

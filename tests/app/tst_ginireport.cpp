#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray Year1 = "40,30,50,70,90,120,160,150,100,80,50,60\n";
const QByteArray Year2 = "1,2,3,4,5,6,7,8,9,10,11,12\n";
// Years where some or all indices have no meaning.
const QByteArray EdgeYears = "0,0,0,0,0,0,0,0,0,0,0,7\n" // a month is 0
                             "0,0,0,0,0,0,0,0,0,0,0,0\n" // total is 0
                             "-10,0,30,0,0,0,0,0,40,0,0,0\n" // negative values
                             "5,5,5,5,5,5,5,5,5,5,5,5\n" // no seasonal peak
                             "1,0,1,0,1,0,1,0,1,0,1,0\n"; // both

const QStringList IndexNames = { "gini_corrected", "months_equivalent", "peak_ratio", "indicator", "max_min_ratio",
    "cv", "theil", "mld", "walsh_lawler", "centroid_month", "concentration" };

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run report(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(GINI_REPORT), arguments);
    if (!process.waitForFinished(60'000))
        qFatal("gini-report did not finish");
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
        process.readAllStandardError() };
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Every screen ends in a form-feed line, three screens a year.
int screenYears(const QByteArray& out) { return int(out.count("\f\n") / 3); }

} // namespace

class TestGiniReport : public QObject {
    Q_OBJECT

private slots:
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

private:
    QString write(const QByteArray& content);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestGiniReport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestGiniReport::write(const QByteArray& content)
{
    const QString path = m_dir->filePath("data.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture");
    return path;
}

void TestGiniReport::screensOfSampleData()
{
    const Run run = report({ GINI_SAMPLE_DATA "/airpassengers.csv" });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(screenYears(run.out), 12);
    // Checked by hand against the screen layout, and every coefficient against an independent
    // computation; kept as it is, trailing blanks included.
    QCOMPARE(run.out, readFile(GINI_TEST_DATA "/airpassengers-report.txt"));
}

void TestGiniReport::csvOfSampleData()
{
    const Run run = report({ "--csv", GINI_SAMPLE_DATA "/ukdriverdeaths.csv" });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, readFile(GINI_TEST_DATA "/ukdriverdeaths-report.csv"));
    const QList<QByteArray> rows = run.out.split('\n');
    QCOMPARE(rows.size(), 1 + 16 + 1);
    QCOMPARE(rows.front(),
        "year,total,gini,cum1,cum2,cum3,cum4,cum5,cum6,cum7,cum8,cum9,cum10,cum11,cum12,lowest,highest\r");

    // The coefficient is written to read back as the very double the screens round.
    const Run worked = report({ "--csv", write(Year1) });
    QCOMPARE(worked.out.split('\n').at(1),
        "1,1000,0.27166669580000025,3,7.000000000000001,12,17,23,30,38,47,56.99999999999999,69,84,100,FEB,JULY\r");
}

void TestGiniReport::yearsOption_data()
{
    QTest::addColumn<QString>("years");
    QTest::addColumn<int>("analysed");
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

    QTest::addRow("values left over") << Year1 + Year2 + "1,2,3,4,5,6\n"
                                      << QStringList {} << 2
                                      << "the file ends after 30 values: year 3 has only 6 of its 12 values";
    QTest::addRow("fewer years than asked for") << Year1 + Year2 << QStringList { "--years", "3" } << 2
                                                << "the file ends after 24 values: year 3 has none of its 12 values";
    QTest::addRow("bad field in year two") << Year1 + "1,2,3,4,5,6,7,8,9,10,11,twelve\n"
                                           << QStringList {} << 1 << "line 2, field 12: \"twelve\" is not a number";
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
    QCOMPARE(QString::fromUtf8(run.err), "gini-report: " + path + ": " + message + "\n");
    if (options.contains("--csv"))
        QCOMPARE(run.out.count('\n'), 1 + yearsPrinted);
    else
        QCOMPARE(screenYears(run.out), yearsPrinted);
}

void TestGiniReport::yearAddingUpToZeroGoesOn()
{
    const Run run = report({ write(Year1 + "0,0,0,0,0,0,0,0,0,0,0,0\n-5,5,0,0,0,0,0,0,0,0,0,0\n" + Year2) });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(screenYears(run.out), 4);
    QCOMPARE(run.out.count("NO SHARES"), 4);
    QCOMPARE(run.out.count("NOT DEFINED"), 2);
    QVERIFY(!run.out.contains("nan") && !run.out.contains("inf"));

    const Run csv = report({ "--csv", write("-0,-0,-0,-0,-0,-0,-0,-0,-0,-0,-0,-0\n") });
    QCOMPARE(csv.out.split('\n').at(1), "1,0,,,,,,,,,,,,,,JAN,DEC\r");
}

void TestGiniReport::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addRow("no file") << QStringList {};
    QTest::addRow("two files") << QStringList { "a.csv", "b.csv" };
    QTest::addRow("unknown option") << QStringList { "--yeers", "2", "a.csv" };
    QTest::addRow("years without a value") << QStringList { "--years" };
}

void TestGiniReport::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Run run = report(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains("--help"));
}

void TestGiniReport::helpExplainsTheFormat()
{
    for (const char* option : { "--help", "--help-all" }) {
        const Run run = report({ option });
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("twelve for each"));
        QVERIFY(run.out.contains("--years"));
        QVERIFY(run.out.contains("--csv"));
        QVERIFY(run.out.contains("--indices"));
        QVERIFY(run.out.contains("--json"));
        for (const QString& name : IndexNames)
            QVERIFY2(run.out.contains("  " + name.toLatin1() + " "), qPrintable(name));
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
        const qsizetype end = header.indexOf(QRegularExpression("\\b" + heading + "\\b")) + heading.size();
        for (int year = 1; year <= years; ++year) {
            const QString& line = lines[year];
            QVERIFY2(line[end - 1].isDigit() && line[end] == ' ', qPrintable(heading + " in: " + line));
        }
    }
    QCOMPARE(lines[years + 1], "");
    QCOMPARE(lines[years + 2], QString("summary of %1 years").arg(years));
    const QString summary = lines.mid(years + 2).join('\n');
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
    QTest::addRow("falling, a year without a coefficient left out")
        << QByteArray("0,0,0,0,0,0,0,0,0,0,0,7\n0,0,0,0,0,0,0,0,0,0,0,0\n5,5,5,5,5,5,5,5,5,5,5,5\n")
        << "gini trend: -0.4583 a year (least squares over 2 years)\n"
           "seasonality fell by 0.917 from year 1 to year 3\n";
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
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(QString::fromUtf8(run.out).endsWith("\n\n" + trend), run.out.constData());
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
    QCOMPARE(rows.front(), plainRows.front().chopped(1) + "," + IndexNames.join(',').toLatin1() + ",note\r");
    // The existing columns as they were, the new ones after them.
    for (qsizetype i = 1; i + 1 < rows.size(); ++i) {
        QVERIFY(rows[i].startsWith(plainRows[i].chopped(1) + ","));
        QCOMPARE(rows[i].count(','), 16 + 12);
    }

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
    const QList<QByteArray> lines = run.out.chopped(1).split('\n');
    QCOMPARE(lines.size(), years);
    // The same numbers as the CSV, which writes each as the shortest text that reads back exactly.
    const QList<QByteArray> csv = report({ "--csv", "--indices", file }).out.split('\n');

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
        for (const QString& key : keys) {
            const qsizetype next = lines[i].indexOf("\"" + key.toLatin1() + "\":");
            QVERIFY2(next > at, qPrintable(key));
            at = next;
        }

        const QList<QByteArray> fields = csv[i + 1].chopped(1).split(',');
        QCOMPARE(year["year"].toInt(), i + 1);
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
    }

    // A second, independent parser, line by line.
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    for (const QByteArray& line : lines) {
        QProcess tool;
        tool.start(python, { "-m", "json.tool" });
        tool.write(line);
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished(60'000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    }
}

void TestGiniReport::jsonAndCsvTogetherIsAUsageError()
{
    const Run run = report({ "--json", "--csv", GINI_SAMPLE_DATA "/airpassengers.csv" });
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains("give one of --csv and --json"));
}

QTEST_GUILESS_MAIN(TestGiniReport)
#include "tst_ginireport.moc"

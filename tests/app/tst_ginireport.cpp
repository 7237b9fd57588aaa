#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray Year1 = "40,30,50,70,90,120,160,150,100,80,50,60\n";
const QByteArray Year2 = "1,2,3,4,5,6,7,8,9,10,11,12\n";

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
    QTest::addRow("blank lines only, csv") << QByteArray(" \n\n\t\n") << QStringList { "--csv" } << 0
                                           << "the file holds no values";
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
    }
}

QTEST_GUILESS_MAIN(TestGiniReport)
#include "tst_ginireport.moc"

#include "reportfor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace gini;

class TestReportFor : public QObject {
    Q_OBJECT

private slots:
    void init();
    void sampleFileGivesPageAndAddress();
    void badFiles_data();
    void badFiles();
    void failedPageKeepsOlderOne();
    void cacheFolderThatCannotBeMade();

private:
    QString write(const QString& name, const QByteArray& content);
    QString cacheDir() const { return m_dir->filePath("cache/reports"); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestReportFor::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestReportFor::write(const QString& name, const QByteArray& content)
{
    QFile file(m_dir->filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture %s", qPrintable(file.fileName()));
    return file.fileName();
}

void TestReportFor::sampleFileGivesPageAndAddress()
{
    const ReportPage page = MakeReportPage(QStringLiteral(GINI_SAMPLE_DATA "/airpassengers.csv"), cacheDir());
    QVERIFY2(page.ok, qPrintable(page.error));
    QCOMPARE(page.path, cacheDir() + "/airpassengers.html");
    QVERIFY(page.url.isLocalFile());
    QCOMPARE(page.url.toLocalFile(), page.path);

    QFile html(page.path);
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QByteArray text = html.readAll();
    QVERIFY(text.startsWith("<!DOCTYPE html>"));
    QVERIFY(text.contains("airpassengers.csv"));
    QVERIFY(text.contains("<svg"));
    QVERIFY(!text.contains("<script"));
}

void TestReportFor::badFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message"); // a part of the error the user is shown

    QTest::addRow("a value that is not a number")
        << "sales.csv" << QByteArray("1,2,3,4,5,6,7,8,9,10,11,12\n1,2,3,4,5,6,7,8,9,10,11,x\n") << "line 2, field 12";
    QTest::addRow("a short year") << "short.csv" << QByteArray("1,2,3\n") << "short.csv";
    QTest::addRow("a missing file") << "" << QByteArray() << "missing.csv";
}

void TestReportFor::badFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    const QString path = name.isEmpty() ? m_dir->filePath("missing.csv") : write(name, content);
    const ReportPage page = MakeReportPage(path, cacheDir());
    QVERIFY(!page.ok);
    QVERIFY2(page.error.contains(message), qPrintable(page.error));
    QVERIFY(page.url.isEmpty());
    QVERIFY(!QFile::exists(page.path));
}

void TestReportFor::failedPageKeepsOlderOne()
{
    QFile sample(QStringLiteral(GINI_SAMPLE_DATA "/airpassengers.csv"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QString data = write("series.csv", sample.readAll());
    const ReportPage first = MakeReportPage(data, cacheDir());
    QVERIFY2(first.ok, qPrintable(first.error));
    QFile page(first.path);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray older = page.readAll();
    page.close();

    write("series.csv", "1,2,3,4,5,6,7,8,9,10,11,12\n1,2,3,4,5,6,7,8,9,10,11,oops\n");
    const ReportPage second = MakeReportPage(data, cacheDir());
    QVERIFY(!second.ok);
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(page.readAll(), older);
}

void TestReportFor::cacheFolderThatCannotBeMade()
{
    const QString blocker = write("blocker", "a file where the folder should be");
    const ReportPage page = MakeReportPage(QStringLiteral(GINI_SAMPLE_DATA "/airpassengers.csv"), blocker + "/reports");
    QVERIFY(!page.ok);
    QVERIFY2(page.error.contains("cannot make the folder"), qPrintable(page.error));
}

QTEST_MAIN(TestReportFor)
#include "tst_reportfor.moc"

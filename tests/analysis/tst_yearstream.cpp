// The year stream: every layout as one stream of years, the series numbered as the reader keeps
// them, gaps handed on once.

// Before any Qt header: the readers have a member named emit, which Qt defines as a macro.
#include "yearstream.h"

#include "testsupport.h"

#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Two series in tables one after another, as a statistics yearbook prints them.
const QByteArray TwoTables = "A,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\n"
                             "2019,1,2,3,4,5,6,7,8,9,10,11,12\n"
                             "\n"
                             "B,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\n"
                             "2019,2,2,2,2,2,2,2,2,2,2,2,9\n"
                             "2020,2,2,2,2,2,2,2,2,2,2,2,9\n";

} // namespace

class TestYearStream : public QObject {
    Q_OBJECT

private slots:
    void init();
    void seriesNumbersCountKeptSeries_data();
    void seriesNumbersCountKeptSeries();
    void yearWithoutRowsIsOneGap();
    void handlerThatThrowsStopsTheReader();
    void seriesEndsAtItsLastRow_data();
    void seriesEndsAtItsLastRow();
    void pipedYearsComeWithTheirLines_data();
    void pipedYearsComeWithTheirLines();
    void seriesCountsComeAsEachSeriesEnds_data();
    void seriesCountsComeAsEachSeriesEnds();

private:
    std::unique_ptr<gini::test::ScratchDir> m_dir;
};

void TestYearStream::init()
{
    m_dir = std::make_unique<gini::test::ScratchDir>();
    QVERIFY(m_dir->isValid());
}

void TestYearStream::seriesNumbersCountKeptSeries_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("series");
    QTest::addColumn<QStringList>("years"); // number, name and label of every year handed on
    QTest::addColumn<QStringList>("counted");
    QTest::addRow("a text column before the values")
        << QByteArray("date,name,sales\n2019-01,shop,1\n2019-02,shop,2\n") << QStringList {}
        << QStringList { "0 sales 2019" } << QStringList { "sales 0 1" };
    QTest::addRow("the second table picked")
        << TwoTables << QStringList { "B" } << QStringList { "0 B 2019", "0 B 2020" } << QStringList { "B 2 0" };
    QTest::addRow("both tables") << TwoTables << QStringList {} << QStringList { "0 A 2019", "1 B 2019", "1 B 2020" }
                                 << QStringList { "A 1 0", "B 2 0" };
}

// Series numbers count only the series the reader keeps, so that a writer or the page can index
// by them: a text column and a table left out take none.
void TestYearStream::seriesNumbersCountKeptSeries()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, series);
    QFETCH(QStringList, years);
    QFETCH(QStringList, counted);
    gini::InputSettings settings;
    for (const QString& name : series)
        settings.options.Series.push_back(name.toStdString());
    QStringList handed;
    gini::ReportInput input;
    std::string error;
    const bool ok = gini::ReadReportYears(
        m_dir->write("data.csv", data).toStdString(), settings, {},
        [&](const gini::ReportYear& year) {
            handed << QString("%1 %2 %3")
                          .arg(year.seriesNo)
                          .arg(QString::fromUtf8(year.series.data(), qsizetype(year.series.size())),
                              QString::fromUtf8(year.label.data(), qsizetype(year.label.size())));
        },
        {}, input, error);
    QVERIFY2(ok, error.c_str());
    QCOMPARE(handed, years);
    QStringList counts;
    for (const gini::SeriesSummary& one : input.series)
        counts << QString("%1 %2 %3").arg(QString::fromStdString(one.Name)).arg(one.Analysed).arg(one.Skipped);
    QCOMPARE(counts, counted);
}

void TestYearStream::yearWithoutRowsIsOneGap()
{
    QByteArray data = "year,v\n";
    for (const int year : { 2018, 2021 }) {
        for (int month = 1; month <= 12; ++month)
            data += QByteArray::number(year) + "-" + QByteArray::number(month).rightJustified(2, '0') + ",5\n";
    }
    QStringList handed;
    gini::ReportInput input;
    std::string error;
    QVERIFY(gini::ReadReportYears(
        m_dir->write("data.csv", data).toStdString(), {}, {},
        [&](const gini::ReportYear& year) {
            handed << QString::fromUtf8(year.label.data(), qsizetype(year.label.size()))
                    + (year.analysis ? "" : " " + QString::fromUtf8(year.note.data(), qsizetype(year.note.size())));
        },
        {}, input, error));
    const QString missing = " missing: JAN, FEB, MAR, APR, MAY, JUNE, JULY, AUG, SEPT, OCT, NOV, DEC";
    QCOMPARE(handed, (QStringList { "2018", "2019" + missing, "2020" + missing, "2021" }));
    QCOMPARE(input.series.size(), std::size_t(1));
    QCOMPARE(input.series[0], (gini::SeriesSummary { "v", 2, 2 }));
}

// A handler that fails (a Python callback that raises) ends the stream with its exception, the
// reader on its own thread stopped wherever it was, full queue or not.
void TestYearStream::handlerThatThrowsStopsTheReader()
{
    const std::size_t years = gini::PlainBlockYears * gini::PlainBlocks * 4;
    QByteArray data;
    for (std::size_t year = 0; year < years; ++year)
        data += "1,2,3,4,5,6,7,8,9,10,11," + QByteArray::number(qulonglong(year)) + "\n";
    const std::string path = m_dir->write("data.csv", data).toStdString();
    for (const std::size_t stopAt : { std::size_t { 1 }, gini::PlainBlockYears + 1, years - 1 }) {
        std::size_t seen = 0;
        gini::ReportInput input;
        std::string error;
        bool thrown = false;
        try {
            gini::ReadReportYears(
                path, {}, {},
                [&](const gini::ReportYear& year) {
                    QCOMPARE(year.year, static_cast<long long>(++seen));
                    if (seen == stopAt)
                        throw std::runtime_error("stop");
                },
                {}, input, error);
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(seen, stopAt);
    }
}

void TestYearStream::seriesEndsAtItsLastRow_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("years"); // number, name and label of every year handed on, "last" on a series' last
    QByteArray bySeries = "series,date,value\n";
    QByteArray byDate = bySeries;
    for (const char* name : { "A", "B" })
        for (int month = 0; month < 24; ++month)
            if (!(name[0] == 'A' && month >= 18))
                bySeries += QString("%1,%2-%3,5\n").arg(name).arg(2019 + month / 12).arg(month % 12 + 1).toUtf8();
    for (int month = 0; month < 24; ++month)
        for (const char* name : { "A", "B" })
            byDate += QString("%1,%2-%3,5\n").arg(name).arg(2019 + month / 12).arg(month % 12 + 1).toUtf8();
    // A's rows end before B's begin: its years go out then, its last year cut short with them.
    QTest::addRow("long rows, series by series")
        << bySeries << QStringList { "0 A 2019", "0 A 2020 last", "1 B 2019", "1 B 2020 last" };
    QTest::addRow("long rows, date by date")
        << byDate << QStringList { "0 A 2019", "0 A 2020 last", "1 B 2019", "1 B 2020 last" };
    // Whole years stream as they come; the last one is marked though nothing else is held.
    QByteArray table = "series,year,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\n";
    for (int year = 2017; year <= 2020; ++year)
        table += "A," + QByteArray::number(year) + ",1,2,3,4,5,6,7,8,9,10,11,12\n";
    table += "B,2019,1,2,3,4,5,6,7,8,9,10,11,12\n";
    QTest::addRow("a table, series by series")
        << table << QStringList { "0 A 2017", "0 A 2018", "0 A 2019", "0 A 2020 last", "1 B 2019 last" };
}

// Where the reader can tell (a file it reads twice), a series' years are complete after its last
// row, and its last year says so; otherwise at the file's end.
void TestYearStream::seriesEndsAtItsLastRow()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, years);
    gini::InputSettings settings;
    if (data.startsWith("series,date"))
        settings.kind = gini::InputKind::Long;
    QStringList handed;
    gini::ReportInput input;
    std::string error;
    const bool ok = gini::ReadReportYears(
        m_dir->write("data.csv", data).toStdString(), settings, {},
        [&](const gini::ReportYear& year) {
            handed << QString("%1 %2 %3%4")
                          .arg(year.seriesNo)
                          .arg(QString::fromUtf8(year.series.data(), qsizetype(year.series.size())),
                              QString::fromUtf8(year.label.data(), qsizetype(year.label.size())),
                              year.last ? " last" : "");
        },
        {}, input, error);
    QVERIFY2(ok, error.c_str());
    QCOMPARE(handed, years);
}

void TestYearStream::pipedYearsComeWithTheirLines_data()
{
    QTest::addColumn<bool>("readAhead");
    QTest::addRow("read on this thread") << false;
    QTest::addRow("read ahead on a second thread") << true;
}

// A program writing to a pipe sees each year reported once its line is written, not when the
// reader's buffer fills or the pipe closes; pieces of a line that come apart still make one year.
void TestYearStream::pipedYearsComeWithTheirLines()
{
    QFETCH(bool, readAhead);
    struct Piece {
        const char* text;
        std::size_t yearsThen; // the years that must be reported before the next piece is written
    };
    const std::vector<Piece> pieces = {
        { "1,2,3,4,5,6,7,8,9,10,11,1", 0 },
        { "2\r", 0 },
        { "\n", 1 },
        { "13,14,15,16,17,18,19,20,21,22,23,24\n", 2 },
        { "25,26,27,28,29,30,31,32,33,34,35,3", 2 },
        { "6\n", 3 },
    };
    const std::string path = m_dir->filePath("pipe").toStdString();
    QCOMPARE(::mkfifo(path.c_str(), 0600), 0);

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<double> totals;
    bool late = false; // a year was still not reported after a generous wait
    std::thread writer([&] {
        std::ofstream out(path, std::ios::binary);
        for (const Piece& piece : pieces) {
            out << piece.text << std::flush;
            std::unique_lock lock(mutex);
            if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return totals.size() >= piece.yearsThen; }))
                late = true;
            lock.unlock();
            // Apart in time, so that the reader finds each piece on its own.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    gini::InputSettings settings;
    settings.readAhead = readAhead;
    gini::ReportInput input;
    std::string error;
    const bool ok = gini::ReadReportYears(
        path, settings, {},
        [&](const gini::ReportYear& year) {
            const std::lock_guard lock(mutex);
            totals.push_back(year.analysis->total);
            changed.notify_all();
        },
        {}, input, error);
    writer.join();
    QVERIFY2(ok, error.c_str());
    QVERIFY(!late);
    QCOMPARE(totals, (std::vector<double> { 78, 222, 366 }));
}

QTEST_GUILESS_MAIN(TestYearStream)
void TestYearStream::seriesCountsComeAsEachSeriesEnds_data()
{
    QTest::addColumn<QByteArray>("data");
    // "year" and the series' name and label of each year handed on; "end", the name and the
    // counts (analysed, skipped) of each series' end, in the order they came.
    QTest::addColumn<QStringList>("events");
    // As R's write.csv writes a panel sorted by series: A's 2020 ends in June, short of months.
    const auto row = [](const char* name, int month) {
        return QString("\"%1\",\"%2-%3\",%4\n")
            .arg(name)
            .arg(2019 + month / 12)
            .arg(month % 12 + 1, 2, 10, QChar('0'))
            .arg(month % 7 + 1)
            .toUtf8();
    };
    const QByteArray header = "\"series\",\"month\",\"value\"\n";
    QByteArray bySeries = header;
    QByteArray byDate = header;
    QByteArray comesBack = header;
    for (const char* name : { "A", "B" })
        for (int month = 0; month < 24; ++month)
            if (!(name[0] == 'A' && month >= 18))
                bySeries += row(name, month);
    for (int month = 0; month < 24; ++month)
        for (const char* name : { "A", "B" })
            if (!(name[0] == 'A' && month >= 18))
                byDate += row(name, month);
    for (int month = 0; month < 12; ++month)
        comesBack += row("A", month);
    for (int month = 0; month < 24; ++month)
        comesBack += row("B", month);
    for (int month = 12; month < 18; ++month)
        comesBack += row("A", month);

    // Read one series at a time: each series' counts as soon as the next begins.
    QTest::addRow("long rows, series by series")
        << bySeries
        << QStringList { "year A 2019", "year A 2020", "end A 1 1", "year B 2019", "year B 2020", "end B 2 0" };
    // Rows of the series side by side: their years as each one's last row passes, their counts
    // listed at the file's end.
    QTest::addRow("long rows, date by date")
        << byDate
        << QStringList { "year A 2019", "year A 2020", "year B 2019", "year B 2020", "end A 1 1", "end B 2 0" };
    QTest::addRow("long rows, a series that comes back")
        << comesBack
        << QStringList { "year B 2019", "year B 2020", "year A 2019", "year A 2020", "end A 1 1", "end B 2 0" };
    QTest::addRow("a table, series by series")
        << TwoTables << QStringList { "year A 2019", "year B 2019", "year B 2020", "end A 1 0", "end B 2 0" };
}

// With a handler for them, the counts of each series come as soon as the reader knows it has
// ended, none is listed at the end, and each is as it would have been listed.
void TestYearStream::seriesCountsComeAsEachSeriesEnds()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, events);
    const std::string path = m_dir->write("data.csv", data).toStdString();
    const auto text = [](std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); };
    gini::InputSettings listed;
    gini::ReportInput atEnd;
    std::string error;
    QVERIFY2(gini::ReadReportYears(path, listed, {}, {}, {}, atEnd, error), error.c_str());

    QStringList seen;
    gini::InputSettings settings;
    settings.onSeriesEnd = [&](const gini::SeriesSummary& counts) {
        seen << QString("end %1 %2 %3").arg(text(counts.Name)).arg(counts.Analysed).arg(counts.Skipped);
    };
    gini::ReportInput input;
    QVERIFY2(gini::ReadReportYears(
                 path, settings, {},
                 [&](const gini::ReportYear& year) { seen << "year " + text(year.series) + ' ' + text(year.label); },
                 {}, input, error),
        error.c_str());
    QCOMPARE(seen, events);
    QVERIFY(input.series.empty());
    QStringList listedEnds;
    for (const gini::SeriesSummary& counts : atEnd.series)
        listedEnds << QString("end %1 %2 %3").arg(text(counts.Name)).arg(counts.Analysed).arg(counts.Skipped);
    QCOMPARE(listedEnds, seen.filter(QRegularExpression("^end ")));
}

#include "tst_yearstream.moc"

/*
 * Tests a reader of monthly values separated by commas and line ends. Each test writes bytes into
 * a fresh scratch directory and opens them with DataFile. It then pulls values with ReadField, or
 * twelve at a time with ReadYear, until something other than Value comes back, and checks the
 * values, the Error text and AtEnd. Data-driven tests pair a _data function that fills table rows
 * with a test that fetches one row per run. The cases cover accepted layouts, messages for bad
 * fields and early ends, fields split across the buffer refills sized by BufferSize, a named pipe,
 * standard input, open failures and the bundled sample files.
 */
#include "datafile.h"
#include "testsupport.h"

#include <QTest>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace gini;

namespace {

// Two lines of twelve values, 1 to 24, which the reader's messages count as two whole years; many
// rows are made from it by swapping line ends or adding bytes in front.
const QByteArray TwoYearsOneALine = "1,2,3,4,5,6,7,8,9,10,11,12\n13,14,15,16,17,18,19,20,21,22,23,24\n";

// Gives 1.0 up to n in order, so oneTo(24) matches TwoYearsOneALine; an n below 1 gives an empty
// vector.
std::vector<double> oneTo(int n)
{
    std::vector<double> values;
    for (int i = 1; i <= n; ++i)
        values.push_back(i);
    return values;
}

} // namespace

class TestDataFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and every data row, so each run writes into
    // its own new directory.
    void init();
    void acceptedLayouts_data();
    void acceptedLayouts();
    void badFields_data();
    void badFields();
    void fileEndsEarly_data();
    void fileEndsEarly();
    void readsNoMoreThanAskedFor();
    void fieldsAcrossBufferBoundaries();
    void valuesAtTheLimits_data();
    void valuesAtTheLimits();
    void yearsReadAsFromChars();
    void lastFieldAcrossTheBuffer_data();
    void lastFieldAcrossTheBuffer();
    void offendingFieldAcrossTheBuffer_data();
    void offendingFieldAcrossTheBuffer();
    void namedPipe();
    void standardInput();
    void cannotOpen();
    void sampleData_data();
    void sampleData();

private:
    // Always writes "data.csv", so a second call in one test overwrites the first file, which
    // readsNoMoreThanAskedFor relies on when it reopens.
    std::string write(const QByteArray& content);
    std::vector<double> readAll(DataFile& file);

    // Replaced in init; the unique_ptr destroys the previous directory object at that point.
    std::unique_ptr<test::ScratchDir> m_dir;
};

void TestDataFile::init()
{
    m_dir = std::make_unique<test::ScratchDir>();
    QVERIFY(m_dir->isValid());
}

std::string TestDataFile::write(const QByteArray& content) { return m_dir->write("data.csv", content).toStdString(); }

std::vector<double> TestDataFile::readAll(DataFile& file)
{
    std::vector<double> values;
    double value = 0;
    // Stops at the first result that is not Value, End and Failed alike, so callers tell them
    // apart through Error, AtEnd or a further ReadField.
    while (file.ReadField(value) == DataFile::Read::Value)
        values.push_back(value);
    return values;
}

void TestDataFile::acceptedLayouts_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addRow("twelve a line") << TwoYearsOneALine;
    QTest::addRow("one a line") << QByteArray(
        "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n21\n22\n23\n24\n");
    QTest::addRow("any mix") << QByteArray("1,2,3\n4\n5,6,7,8,9,10,11,12,13,14\n15,16,17,18,19,20\n21,22,23,24\n");
    // Every "\n" becomes "\r\n", so each line also carries a carriage return before its end.
    QTest::addRow("CRLF line ends") << QByteArray(TwoYearsOneALine).replace("\n", "\r\n");
    // A carriage return alone must end a line just as a line feed does.
    QTest::addRow("carriage returns alone as line ends") << QByteArray(TwoYearsOneALine).replace("\n", "\r");
    QTest::addRow("byte-order mark") << "\xEF\xBB\xBF" + TwoYearsOneALine;
    QTest::addRow("blanks and tabs around values")
        << QByteArray("  1 , 2,\t3\t,4 ,5,6,7,8,9,10,11,12   \n13,14,15,16,17,18,19,20,21,22,23,24\t\n");
    QTest::addRow("empty and blank lines")
        << QByteArray("\n\n1,2,3,4,5,6,7,8,9,10,11,12\n   \n\n13,14,15,16,17,18,19,20,21,22,23,24\n\n");
    // chopped(1) drops the final line feed, so the last value meets the end of the file directly.
    QTest::addRow("no line end at the end") << TwoYearsOneALine.chopped(1);
    QTest::addRow("decimals that are whole numbers")
        << QByteArray("1.0,2.00,3.,04,5,6,7,8,9,10,11,12\n13,14,15,16,17,18,19,20,21,22,23,24.000\n");
}

void TestDataFile::acceptedLayouts()
{
    QFETCH(QByteArray, content);
    DataFile file;
    QVERIFY2(file.Open(write(content)), file.Error().c_str());
    QCOMPARE(readAll(file), oneTo(24));
    // ValuesRead counts the values handed out so far, 24 here.
    QCOMPARE(file.ValuesRead(), 24);
}

void TestDataFile::badFields_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("valuesBefore");
    QTest::addColumn<QString>("problem");

    // valuesBefore counts the values returned before the failure: 1, 2 and 3 come before the empty
    // field, so 3.
    QTest::addRow("two commas in a row") << QByteArray("1,2\n3,,4\n") << 3
                                         << "line 2, field 2: a value is missing (an empty field)";
    QTest::addRow("lines counted at carriage returns alone")
        << QByteArray("1,2\r3\r\r4,x\r") << 4 << "line 4, field 2: \"x\" is not a number";
    QTest::addRow("comma at the start") << QByteArray(",1\n") << 0
                                        << "line 1, field 1: a value is missing (an empty field)";
    QTest::addRow("comma at the end of a line")
        << QByteArray("1,2,\n3\n") << 2 << "line 1, field 3: a value is missing (an empty field)";
    // A comma that ends the file gets its own message, unlike one that ends a line.
    QTest::addRow("comma at the end of the file")
        << QByteArray("1,2,") << 2 << "line 1, field 3: a value is missing after the last comma";
    QTest::addRow("text") << QByteArray("1,2\n3,four\n") << 3 << "line 2, field 2: \"four\" is not a number";
    QTest::addRow("letters after digits") << QByteArray("12a,5\n") << 0 << "line 1, field 1: \"12a\" is not a number";
    QTest::addRow("blank inside a number")
        << QByteArray("7,1 234,5\n") << 1
        << "line 1, field 2: \"1 234\" is not one number: blanks do not separate values, commas and line ends do";
    QTest::addRow("values separated by tabs")
        << QByteArray("1\t2\n") << 0
        << "line 1, field 1: \"1\\x092\" is not one number: blanks do not separate values, commas and line ends do";
    // "1,234.5" reads as 1 and 234.5; the second line fails on its first field, the quote
    // character and the 1 before the comma, with the quote escaped as \x22.
    QTest::addRow("digit grouping") << QByteArray("1,234.5\n\"1,234\"\n") << 2
                                    << "line 2, field 1: \"\\x221\" is not a number";
    QTest::addRow("plus sign") << QByteArray("+5\n") << 0 << "line 1, field 1: \"+5\" is not a number";
    QTest::addRow("exponent") << QByteArray("1e5\n") << 0 << "line 1, field 1: \"1e5\" is not a number";
    QTest::addRow("infinity") << QByteArray("1\ninf\n") << 1 << "line 2, field 1: \"inf\" is not a number";
    QTest::addRow("not a number") << QByteArray("NaN\n") << 0 << "line 1, field 1: \"NaN\" is not a number";
    QTest::addRow("two periods") << QByteArray("1.2.3\n") << 0 << "line 1, field 1: \"1.2.3\" is not a number";
    QTest::addRow("minus alone") << QByteArray("-\n") << 0 << "line 1, field 1: \"-\" is not a number";
    QTest::addRow("too large for a double")
        << QByteArray(QByteArray(400, '9') + "\n") << 0
        << "line 1, field 1: \"" + QString(40, '9') + "\"... does not fit a double-precision number";
    QTest::addRow("control characters escaped")
        << QByteArray("1\n\x1b[2J\n") << 1 << "line 2, field 1: \"\\x1b[2J\" is not a number";
    QTest::addRow("bytes outside ASCII escaped")
        << QByteArray("1\n12\xc2\xa0\n") << 1 << "line 2, field 1: \"12\\xc2\\xa0\" is not a number";
    QTest::addRow("field longer than any number")
        << QByteArray(QByteArray(2000, '1') + "\n") << 0
        << "line 1, field 1: a field of more than 1024 characters: \"" + QString(40, '1') + "\"...";
    QTest::addRow("valid number longer than the limit")
        << QByteArray("1." + QByteArray(1098, '0') + "\n") << 0
        << "line 1, field 1: a field of more than 1024 characters: \"1." + QString(38, '0') + "\"...";
    QTest::addRow("blanks beyond the limit before text")
        << QByteArray("5,1" + QByteArray(2000, ' ') + "x\n") << 1
        << "line 1, field 2: a field of more than 1024 characters: \"1" + QString(39, ' ') + "\"...";
    QTest::addRow("long blank run shortened after the quote") << QByteArray("1" + QByteArray(40, ' ') + "2\n") << 0
                                                              << "line 1, field 1: \"1" + QString(39, ' ')
            + "\"... is not one number: blanks do not separate values, commas and line ends do";
    QTest::addRow("text with a blank quoted whole")
        << QByteArray("1\nx y,2\n") << 1 << "line 2, field 1: \"x y\" is not a number";
    QTest::addRow("number and words quoted whole")
        << QByteArray("12 apples\n") << 0 << "line 1, field 1: \"12 apples\" is not a number";
    QTest::addRow("blanks at the field's end left out")
        << QByteArray("1 2 \t ,3\n") << 0
        << "line 1, field 1: \"1 2\" is not one number: blanks do not separate values, commas and line ends do";
    QTest::addRow("field ending in three periods")
        << QByteArray("1...\n") << 0 << "line 1, field 1: \"1...\" is not a number";
    QTest::addRow("text in the last field without a line end")
        << QByteArray("1,2 x") << 1 << "line 1, field 2: \"2 x\" is not a number";
}

void TestDataFile::badFields()
{
    QFETCH(QByteArray, content);
    QFETCH(int, valuesBefore);
    QFETCH(QString, problem);

    const std::string path = write(content);
    DataFile file;
    QVERIFY(file.Open(path));
    QCOMPARE(readAll(file).size(), std::size_t(valuesBefore));
    // Error starts with the path given to Open, then ": " and the problem.
    QCOMPARE(QString::fromStdString(file.Error()), QString::fromStdString(path) + ": " + problem);
    double value = 0;
    // After a bad field, further calls keep returning Failed and AtEnd stays false, unlike a file
    // that ends early.
    QCOMPARE(file.ReadField(value), DataFile::Read::Failed);
    QVERIFY(!file.AtEnd());
}

void TestDataFile::fileEndsEarly_data()
{
    QTest::addColumn<int>("values");
    QTest::addColumn<QString>("problem");
    // 30 values are two whole years and 6 of the third, so year 3 is named with 6 of 12.
    QTest::addRow("inside a year") << 30 << "the file ends after 30 values: year 3 has only 6 of its 12 values";
    QTest::addRow("at a year's end") << 24 << "the file ends after 24 values: year 3 has none of its 12 values";
    // An empty file gives 0 values and names year 1.
    QTest::addRow("empty file") << 0 << "the file ends after 0 values: year 1 has none of its 12 values";
}

void TestDataFile::fileEndsEarly()
{
    QFETCH(int, values);
    QFETCH(QString, problem);
    QByteArray content;
    // One value per line, 1 up to values.
    for (int i = 1; i <= values; ++i)
        content += QByteArray::number(i) + '\n';
    const std::string path = write(content);

    DataFile file;
    QVERIFY(file.Open(path));
    QCOMPARE(readAll(file).size(), std::size_t(values));
    QCOMPARE(QString::fromStdString(file.Error()), QString::fromStdString(path) + ": " + problem);
    double value = 0;
    // An early end sets Error, yet ReadField reports End, not Failed, and AtEnd is true.
    QCOMPARE(file.ReadField(value), DataFile::Read::End);
    QCOMPARE(file.AtEnd(), true);
}

void TestDataFile::readsNoMoreThanAskedFor()
{
    // The third year is not even a valid one: reading two years must not touch it.
    DataFile file;
    // The third line, "x,y,z", comes right after the 24th value.
    QVERIFY(file.Open(write(TwoYearsOneALine + "x,y,z\n")));
    double value = 0;
    for (int i = 1; i <= 24; ++i) {
        QCOMPARE(file.ReadField(value), DataFile::Read::Value);
        QCOMPARE(value, double(i));
    }
    // Reading stopped after the 24th value, so no error was recorded and the file is not at its
    // end.
    QVERIFY(file.Error().empty());
    QVERIFY(!file.AtEnd());

    // The same DataFile is opened again on new content; blank lines after the last whole year
    // still lead to the end.
    QVERIFY(file.Open(write(TwoYearsOneALine + "\n \n")));
    QCOMPARE(readAll(file).size(), std::size_t(24));
    QVERIFY(file.AtEnd());
}

void TestDataFile::fieldsAcrossBufferBoundaries()
{
    // Values of every length, with runs of blanks of every length, so that fields, blanks and
    // separators all fall across the reader's buffer boundaries somewhere in a few megabytes.
    QByteArray content;
    std::vector<double> expected;
    for (int i = 0; content.size() < 3'000'000; ++i) {
        // The sign alternates by parity and the size is (i*7919 mod 1000003)/100; for i = 3 that
        // is 23757/100, so -237.57, written as "-237.57".
        const double value = (i % 2 ? -1 : 1) * (i * 7919 % 1000003) / 100.0;
        expected.push_back(value);
        // i%13 blanks before the value and i%7 after it, so the runs vary with i.
        content += QByteArray(i % 13, ' ') + QByteArray::number(value, 'f', 2) + QByteArray(i % 7, ' ');
        // Every fifth value ends with CRLF, other multiples of 11 with a lone carriage return, the
        // rest with a comma; i = 0 ends with CRLF.
        content += (i % 5 == 0) ? "\r\n" : (i % 11 == 0) ? "\r" : ",";
    }
    // Drops the last byte: a comma or lone carriage return disappears, and CRLF leaves "\r", so
    // the file never ends on a comma.
    content.chop(1);
    DataFile file;
    QVERIFY(file.Open(write(content)));
    const std::vector<double> values = readAll(file);
    // The values stop wherever 3 MB is reached, so reading ends with an early-end message, never
    // with a bad field.
    QVERIFY2(file.Error().find("ends after") != std::string::npos, file.Error().c_str());
    QCOMPARE(values.size(), expected.size());
    QVERIFY(values == expected);
}

void TestDataFile::valuesAtTheLimits_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<double>("value");
    // 1e-401 is below every double, so it rounds to zero, and to positive zero.
    QTest::addRow("too small for a double: the nearest, zero") << "0." + QByteArray(400, '0') + "1" << 0.0;
    // 1e-311 is subnormal and must still read as the literal does.
    QTest::addRow("subnormal") << "0." + QByteArray(310, '0') + "1" << 1e-311;
    // "1." and 1022 zeros are exactly 1024 characters, the longest field accepted.
    QTest::addRow("1024 characters") << "1." + QByteArray(1022, '0') << 1.0;
    // Format 'f' with 0 decimals prints every integer digit of the largest double.
    QTest::addRow("largest double") << QByteArray::number(std::numeric_limits<double>::max(), 'f', 0)
                                    << std::numeric_limits<double>::max();
    // 3000 blanks after the value exceed the limit but are ignored because nothing follows them.
    QTest::addRow("blanks after a value beyond the limit") << "7" + QByteArray(3000, ' ') << 7.0;
}

void TestDataFile::valuesAtTheLimits()
{
    QFETCH(QByteArray, field);
    QFETCH(double, value);
    // Each field is tried before a line end, before another field, and at the very end of the
    // file.
    for (const QByteArray& end : { QByteArray("\n"), QByteArray(",5\n"), QByteArray() }) {
        DataFile file;
        QVERIFY(file.Open(write(field + end)));
        double read = -1;
        QCOMPARE(file.ReadField(read), DataFile::Read::Value);
        QCOMPARE(read, value);
        // signbit confirms that a zero from underflow keeps a positive sign.
        QVERIFY(!std::signbit(read));
    }
    // A negative value keeps its sign, a zero too.
    if (field.size() >= 1024)
        return;
    DataFile file;
    QVERIFY(file.Open(write("-" + field)));
    double read = 1;
    QCOMPARE(file.ReadField(read), DataFile::Read::Value);
    QCOMPARE(read, -value);
    QVERIFY(std::signbit(read));
}

// Whole years of plain values are read by a shorter way than single fields: it must give
// from_chars' value to the last bit, at the edges of that way (15 digits, 22 decimals) and for
// seeded random numbers of every length and form, in a file larger than the buffer.
void TestDataFile::yearsReadAsFromChars()
{
    // Edge cases first; random texts follow.
    std::vector<std::string> texts { "0", "-0", "-0.0", ".5", "-.25", "7.", "2.675", "123456789012345",
        "1234567890123456", "9007199254740993", "99999999999999.9", "0.0000000000000000000001",
        "0.00000000000000000000001", "1.7976931348623157", "000000000000000012.5", "4503599627370497.5",
        "0.1000000000000000055511151231257827" };
    // A fixed seed gives the same texts on every run, so a failure repeats.
    std::mt19937_64 random(20241214);
    // At least 30000 texts and a multiple of 12, so they split into whole years.
    while (texts.size() < 30000 || texts.size() % 12 != 0) {
        std::string text = random() % 3 == 0 ? "-" : "";
        // 0 to 17 whole digits; with none there is at least one decimal, so a text is never empty
        // or a bare "-".
        const auto whole = random() % 18; // none: ".5"
        // Otherwise 0 to 24 decimals; with 0 the text has no period.
        const auto decimals = whole == 0 ? 1 + random() % 24 : random() % 25;
        for (std::uint64_t d = 0; d < whole + decimals; ++d)
            text += static_cast<char>('0' + random() % 10);
        if (decimals > 0)
            text.insert(text.size() - decimals, 1, '.');
        texts.push_back(text);
    }
    QByteArray content;
    for (std::size_t i = 0; i < texts.size(); ++i)
        content += QByteArray::fromStdString(texts[i]) + (i % 12 == 11 ? "\r\n" : ",");
    // More than two buffers of text, so refills fall inside years.
    QVERIFY(content.size() > qsizetype(2 * DataFile::BufferSize()));
    DataFile file;
    QVERIFY(file.Open(write(content)));
    for (std::size_t first = 0; first < texts.size(); first += 12) {
        MonthValues year {};
        QCOMPARE(file.ReadYear(year), DataFile::Read::Value);
        for (std::size_t m = 0; m < 12; ++m) {
            const std::string& text = texts[first + m];
            double expected = 0;
            // from_chars in fixed format is the reference; the bitwise check then catches a
            // last-bit or sign-of-zero difference.
            std::from_chars(text.data(), text.data() + text.size(), expected, std::chars_format::fixed);
            if (std::bit_cast<std::uint64_t>(year[m]) != std::bit_cast<std::uint64_t>(expected))
                QFAIL(qPrintable(QString("%1 read as %2, from_chars gives %3")
                                     .arg(QString::fromStdString(text))
                                     .arg(year[m], 0, 'g', 17)
                                     .arg(expected, 0, 'g', 17)));
        }
    }
    // After the last whole year the reader must stand at the end.
    QVERIFY(file.AtEnd());
}

void TestDataFile::lastFieldAcrossTheBuffer_data()
{
    // The last field, without a line end after it, starts `before` characters ahead of the end of
    // the buffer's first fill, so the refill that reads the rest of it reaches the file's end.
    QTest::addColumn<int>("before");
    for (const int before : { 0, 1, 2, 3, 5, 1024, 1025 })
        QTest::addRow("%d before the refill", before) << before;
}

void TestDataFile::lastFieldAcrossTheBuffer()
{
    QFETCH(int, before);
    const auto size = static_cast<qsizetype>(DataFile::BufferSize());
    // size - before line feeds put "12" at offset size - before; with before 0 it starts the
    // second fill exactly.
    QByteArray content(size - before, '\n');
    content += "12";
    DataFile file;
    QVERIFY(file.Open(write(content)));
    double value = 0;
    QCOMPARE(file.ReadField(value), DataFile::Read::Value);
    QCOMPARE(value, 12.0);
    // The single value is the only one in year 1, so the next read reports End.
    QCOMPARE(file.ReadField(value), DataFile::Read::End);
    QVERIFY(file.AtEnd());

    // Whole years of the sample, the last value crossing the refill: every year is read.
    QFile sample(QStringLiteral(GINI_SAMPLE_DATA "/airpassengers.csv"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    // trimmed plus one line feed makes each copy end exactly one line.
    const QByteArray years = sample.readAll().trimmed() + '\n';
    content.clear();
    // Whole copies are added only while they end before the refill point.
    while (content.size() + years.size() < size - before)
        content += years;
    const QByteArray lastLine = "1,2,3,4,5,6,7,8,9,10,11,432";
    // lastLine is 27 characters and "432" starts at its 24th, so the line feeds pad until "432"
    // begins at size - before.
    content += QByteArray(size - before - content.size() - (lastLine.size() - 3), '\n') + lastLine;
    QCOMPARE(content.indexOf("432", content.size() - 3), size - before);
    QVERIFY(file.Open(write(content)));
    const std::vector<double> values = readAll(file);
    // The file holds whole years only, so reading ends naming the next year as having none.
    QVERIFY2(file.Error().find("year " + std::to_string(values.size() / 12 + 1) + " has none") != std::string::npos,
        file.Error().c_str());
    QCOMPARE(values.size() % 12, std::size_t(0));
    // 432 crosses the refill and must still be read whole.
    QCOMPARE(values.back(), 432.0);
}

void TestDataFile::offendingFieldAcrossTheBuffer_data()
{
    // The blank inside the field stands `before` characters ahead of the end of the buffer's
    // first fill: the message still quotes the field up to its comma.
    QTest::addColumn<int>("before");
    for (const int before : { 0, 1, 2, 20, 1030 })
        QTest::addRow("%d before the refill", before) << before;
}

void TestDataFile::offendingFieldAcrossTheBuffer()
{
    QFETCH(int, before);
    const auto size = static_cast<qsizetype>(DataFile::BufferSize());
    // 25 characters: "12", 20 blanks, "345".
    const QByteArray field = "12" + QByteArray(20, ' ') + "345";
    // size - before - 2 line feeds put the blank run at offset size - before, and the field on
    // line size - before - 1.
    QByteArray content(size - before - 2, '\n');
    content += field + ",6\n";
    DataFile file;
    QVERIFY(file.Open(write(content)));
    double value = 0;
    QCOMPARE(file.ReadField(value), DataFile::Read::Failed);
    // At 25 characters the field is short enough to be quoted in full, blanks included.
    QCOMPARE(file.Error(),
        file.Name() + ": line " + std::to_string(size - before - 1) + ", field 1: \"" + field.toStdString()
            + "\" is not one number: blanks do not separate values, commas and line ends do");
}

void TestDataFile::namedPipe()
{
    const std::string path = m_dir->filePath("pipe").toStdString();
    // mkfifo creates a named pipe at the path, readable only by its owner.
    QCOMPARE(mkfifo(path.c_str(), 0600), 0);
    // The writer sends three copies, 72 values or six years, then its stream closes when the
    // lambda returns.
    std::thread writer([&path] {
        std::ofstream out(path, std::ios::binary);
        for (int year = 0; year < 3; ++year)
            out << TwoYearsOneALine.constData();
    });
    DataFile file;
    QVERIFY(file.Open(path));
    const std::vector<double> values = readAll(file);
    // Joined only after reading, since the reader's reads are what let the writer finish.
    writer.join();
    QCOMPARE(values.size(), std::size_t(72));
    QCOMPARE(values.back(), 24.0);
    // Six whole years, so the end is reported at year 7.
    QCOMPARE(file.Error(), path + ": the file ends after 72 values: year 7 has none of its 12 values");
}

void TestDataFile::standardInput()
{
    // The test's own standard input is replaced by a file; "-" reads it and never closes it.
    QVERIFY(std::freopen(write("1,2\n3,x\n").c_str(), "rb", stdin));
    DataFile file;
    QVERIFY(file.Open("-"));
    // "-" is shown as "standard input" in Name and in messages.
    QCOMPARE(file.Name(), "standard input");
    QCOMPARE(readAll(file), oneTo(3));
    QCOMPARE(file.Error(), "standard input: line 2, field 2: \"x\" is not a number");
    file.Close();
    // After Close, stdin still reads, reaching the end without an error.
    QVERIFY(std::fgetc(stdin) == EOF && !std::ferror(stdin));
}

void TestDataFile::cannotOpen()
{
    DataFile file;
    const std::string missing = m_dir->filePath("missing.csv").toStdString();
    QVERIFY(!file.Open(missing));
    // The system's reason follows the quoted path.
    QCOMPARE(file.Error(), "cannot open \"" + missing + "\": No such file or directory");
    QVERIFY(!file.IsOpen());

    const std::string directory = m_dir->path().toStdString();
    QVERIFY(!file.Open(directory));
    // A directory opens at the system level but is refused with its own message.
    QCOMPARE(file.Error(), "cannot open \"" + directory + "\": it is a directory, not a data file");

    // Root bypasses the permission check, so the last case cannot fail for root.
    if (geteuid() == 0)
        QSKIP("root reads files whatever their permissions");
    const std::string path = write(TwoYearsOneALine);
    // Owner may write only, so opening for reading is denied.
    QVERIFY(QFile::setPermissions(QString::fromStdString(path), QFileDevice::WriteOwner));
    QVERIFY(!file.Open(path));
    QCOMPARE(file.Error(), "cannot open \"" + path + "\": Permission denied");
}

void TestDataFile::sampleData_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("years");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    // 12 years, first value 112 and last 432.
    QTest::addRow("air passengers") << "airpassengers.csv" << 12 << 112.0 << 432.0;
    QTest::addRow("UK driver deaths") << "ukdriverdeaths.csv" << 16 << 1687.0 << 1763.0;
}

void TestDataFile::sampleData()
{
    QFETCH(QString, name);
    QFETCH(int, years);
    QFETCH(double, first);
    QFETCH(double, last);
    DataFile file;
    // GINI_SAMPLE_DATA names the directory of the bundled samples.
    QVERIFY(file.Open((QStringLiteral(GINI_SAMPLE_DATA "/") + name).toStdString()));
    const std::vector<double> values = readAll(file);
    QCOMPARE(values.size(), std::size_t(years * 12));
    QCOMPARE(values.front(), first);
    QCOMPARE(values.back(), last);
}

// QTEST_APPLESS_MAIN runs the tests without an application object; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_APPLESS_MAIN(TestDataFile)
#include "tst_datafile.moc"

#include "csvfields.h"
#include "numbermarks.h"
#include "testsupport.h"

#include <QTest>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <map>
#include <random>

using namespace gini;

Q_DECLARE_METATYPE(gini::Cell)

class TestCsvFields : public QObject {
    Q_OBJECT

private slots:
    void init();
    void records_data();
    void records();
    void badRecords_data();
    void badRecords();
    void longFileKeepsLineNumbers();
    void delimiterOfAHeaderLongerThanTheBuffer_data();
    void delimiterOfAHeaderLongerThanTheBuffer();
    void cells_data();
    void cells();
    void plainNumbersAsFromChars();
    void settledFormats_data();
    void settledFormats();
    void cellProblems_data();
    void cellProblems();
    void tabFileMarks_data();
    void tabFileMarks();
    void dates_data();
    void dates();
    void formattedDates_data();
    void formattedDates();
    void dateProblems_data();
    void dateProblems();
    void quoting_data();
    void quoting();
    void monthNames_data();
    void monthNames();
    void everyMonthNameMeansOneMonth();
    void headerMonthNames_data();
    void headerMonthNames();
    void dateFormatProblems_data();
    void dateFormatProblems();
    void decoratedCells_data();
    void decoratedCells();
    void columnForms_data();
    void columnForms();

private:
    std::string write(const QByteArray& content);
    std::unique_ptr<test::ScratchDir> m_dir;
};

void TestCsvFields::init()
{
    m_dir = std::make_unique<test::ScratchDir>();
    QVERIFY(m_dir->isValid());
}

std::string TestCsvFields::write(const QByteArray& content) { return m_dir->write("data.csv", content).toStdString(); }

// Each record as its fields joined by '|', with the line it starts on.
static QStringList readAll(CsvReader& csv, char& delimiter)
{
    QStringList records;
    std::vector<std::string> fields;
    while (csv.ReadRecord(fields) == CsvReader::Next::Record) {
        QStringList texts;
        for (const std::string& f : fields)
            texts << QString::fromStdString(f);
        records << QString::number(csv.Line()) + ":" + texts.join('|');
    }
    delimiter = csv.Delimiter();
    return records;
}

void TestCsvFields::records_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<QStringList>("records");

    QTest::addRow("commas, LF") << QByteArray("a,b\n1,2\n") << ',' << QStringList { "1:a|b", "2:1|2" };
    QTest::addRow("semicolons win over a comma in a name")
        << QByteArray("date;sales, north;south\r\n2019-01;1,5;2\r\n") << ';'
        << QStringList { "1:date|sales, north|south", "2:2019-01|1,5|2" };
    QTest::addRow("tabs keep blanks inside")
        << QByteArray("date\tthe sales\n2019-01\t 3 \n") << '\t' << QStringList { "1:date|the sales", "2:2019-01|3" };
    QTest::addRow("quoted delimiter, doubled quotes, line end in quotes")
        << QByteArray("\"a,1\",\"say \"\"hi\"\"\",\"two\nlines\"\nx,y,z\n") << ','
        << QStringList { "1:a,1|say \"hi\"|two\nlines", "3:x|y|z" };
    QTest::addRow("lone CR and CRLF, blank lines and empty rows skipped")
        << QByteArray("\xEF\xBB\xBFh,v\r\r\n1,2\r,,\n  \n3,4") << ',' << QStringList { "1:h|v", "3:1|2", "6:3|4" };
    QTest::addRow("blanks around quotes and an empty last field")
        << QByteArray("a,b,c\n \"1\" , 2 ,\n") << ',' << QStringList { "1:a|b|c", "2:1|2|" };
    QTest::addRow("a header alone") << QByteArray("\n\nDATE,VALUE") << ',' << QStringList { "3:DATE|VALUE" };
}

void TestCsvFields::records()
{
    QFETCH(QByteArray, content);
    QFETCH(char, delimiter);
    QFETCH(QStringList, records);

    CsvReader csv;
    QVERIFY(csv.Open(write(content)));
    char found = 0;
    QCOMPARE(readAll(csv, found), records);
    QCOMPARE(found, delimiter);
    QVERIFY2(csv.Error().empty(), csv.Error().c_str());
}

void TestCsvFields::badRecords_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");

    QTest::addRow("quote never closed") << QByteArray("a,b\n1,\"2\n3\n")
                                        << "data.csv: line 2: a quote opens a field that never closes";
    QTest::addRow("text after a closing quote")
        << QByteArray("a,b\n\"1\"x,2\n") << "data.csv: line 2: field 1 has text after its closing quote: \"1\\x22x\"";
    QTest::addRow("a field too long")
        << QByteArray("a,b\n" + QByteArray(5000, '7') + "\n")
        << "data.csv: line 2: field 1 is longer than 4096 characters: \"7777777777777777777777777777777777777777...\"";
}

void TestCsvFields::badRecords()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);

    CsvReader csv;
    QVERIFY(csv.Open(write(content)));
    std::vector<std::string> fields;
    CsvReader::Next next;
    while ((next = csv.ReadRecord(fields)) == CsvReader::Next::Record) { }
    QCOMPARE(next, CsvReader::Next::Failed);
    QVERIFY2(QString::fromStdString(csv.Error()).endsWith(error), csv.Error().c_str());
    QCOMPARE(csv.ReadRecord(fields), CsvReader::Next::Failed);
}

// Records across many buffer refills, with quoted CRLFs between them, still count their lines.
void TestCsvFields::longFileKeepsLineNumbers()
{
    QByteArray content = "date,\"note\"\r\n";
    for (int i = 0; i < 40000; ++i)
        content += "2019-01,\"a\r\nb\"\r\n";
    CsvReader csv;
    QVERIFY(csv.Open(write(content)));
    std::vector<std::string> fields;
    long long records = 0;
    long long lastLine = 0;
    while (csv.ReadRecord(fields) == CsvReader::Next::Record) {
        ++records;
        lastLine = csv.Line();
    }
    QCOMPARE(records, 40001);
    QCOMPARE(lastLine, 2 * 40000);
    // A line break inside quotes is the field's own, kept as the file holds it (RFC 4180).
    QCOMPARE(fields.back(), std::string("a\r\nb"));
}

namespace {

constexpr char Unsettled = NumberFormat::Unsettled;
constexpr char NoGrouping = NumberFormat::NoGrouping;

} // namespace

void TestCsvFields::delimiterOfAHeaderLongerThanTheBuffer_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("utf16");
    QTest::newRow("UTF-8") << QByteArray("utf-8") << false;
    // A decoded file leaves a few bytes of its buffer free for one more character.
    QTest::newRow("Windows-1252") << QByteArray("windows-1252") << false;
    QTest::newRow("Shift_JIS through iconv") << QByteArray("shift_jis") << false;
    QTest::newRow("UTF-16LE") << QByteArray("utf-8") << true;
}

void TestCsvFields::delimiterOfAHeaderLongerThanTheBuffer()
{
    QFETCH(QByteArray, encoding);
    QFETCH(bool, utf16);
    // Fields full of commas fill the first buffer; the semicolons after it are more.
    const qsizetype withCommas = qsizetype(InputFile::BufferSize()) / 1000 + 10;
    const qsizetype count = 1 + withCommas + 500 * withCommas + 10 + 1;
    const QByteArray header = "date;" + (QByteArray("a,").repeated(500) + ";").repeated(withCommas)
        + QByteArray("s;").repeated(500 * withCommas + 10) + "last\n";
    QByteArray content = header + "2019-01;1\n";
    if (utf16) {
        const QString text = QString::fromLatin1(content);
        content = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    CsvReader csv;
    QVERIFY(csv.Open(write(content), *InputFile::Encoding::Named(encoding.toStdString())));
    std::vector<std::string> fields;
    QCOMPARE(csv.ReadRecord(fields), CsvReader::Next::Record);
    QCOMPARE(csv.Delimiter(), ';');
    QCOMPARE(fields.size(), std::size_t(count));
    QCOMPARE(csv.ReadRecord(fields), CsvReader::Next::Record);
    QCOMPARE(csv.Line(), 2);
}

void TestCsvFields::cells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<char>("decimal");
    QTest::addColumn<char>("grouping");
    QTest::addColumn<Cell>("cell");
    QTest::addColumn<double>("value");

    QTest::addRow("plain") << "12.5" << '.' << Unsettled << Cell::Number << 12.5;
    QTest::addRow("negative, blanks around") << " -3 " << '.' << Unsettled << Cell::Number << -3.0;
    QTest::addRow("leading point") << ".75" << '.' << Unsettled << Cell::Number << 0.75;
    QTest::addRow("decimal comma") << "12,25" << ',' << '.' << Cell::Number << 12.25;
    // Read as 12.25 before: a period in a decimal-comma file groups thousands or is refused.
    QTest::addRow("period with decimal comma, not three digits") << "12.25" << ',' << '.' << Cell::Refused << 0.0;
    QTest::addRow("comma without decimal comma") << "12,25" << '.' << Unsettled << Cell::Refused << 0.0;
    QTest::addRow("digit grouping") << "1.234,5" << ',' << '.' << Cell::Number << 1234.5;
    QTest::addRow("period groups thousands") << "1.240" << ',' << '.' << Cell::Number << 1240.0;
    QTest::addRow("period groups millions") << "1.234.567" << ',' << '.' << Cell::Number << 1234567.0;
    QTest::addRow("period before four digits") << "1.2345" << ',' << '.' << Cell::Refused << 0.0;
    QTest::addRow("group of two, a number in no form") << "12.34.567" << ',' << '.' << Cell::Text << 0.0;
    QTest::addRow("lead of four") << "1234.567" << ',' << '.' << Cell::Refused << 0.0;
    QTest::addRow("negative grouped") << "-1.240,5" << ',' << '.' << Cell::Number << -1240.5;
    QTest::addRow("period after decimal comma") << "1,240.5" << ',' << '.' << Cell::Refused << 0.0;
    QTest::addRow("period is decimal in a comma file") << "1.240" << '.' << Unsettled << Cell::Number << 1.24;
    QTest::addRow("quoted comma, unsettled") << "1,240" << '.' << Unsettled << Cell::Refused << 0.0;
    QTest::addRow("comma grouping stated") << "1,240" << '.' << ',' << Cell::Number << 1240.0;
    QTest::addRow("comma grouping with decimals") << "1,240.5" << '.' << ',' << Cell::Number << 1240.5;
    QTest::addRow("comma grouping, group of two") << "1,24" << '.' << ',' << Cell::Refused << 0.0;
    QTest::addRow("blank grouping") << "1 240,0" << ',' << ' ' << Cell::Number << 1240.0;
    QTest::addRow("no-break space grouping") << "1\u00a0240,5" << ',' << ' ' << Cell::Number << 1240.5;
    QTest::addRow("narrow no-break space grouping") << "12\u202f345" << ',' << ' ' << Cell::Number << 12345.0;
    QTest::addRow("blank not stated") << "1 240" << ',' << '.' << Cell::Refused << 0.0;
    QTest::addRow("apostrophe grouping") << "1'240.5" << '.' << '\'' << Cell::Number << 1240.5;
    QTest::addRow("no grouping stated") << "1.240" << ',' << NoGrouping << Cell::Refused << 0.0;
    QTest::addRow("exponent") << "1e3" << '.' << Unsettled << Cell::Number << 1000.0;
    QTest::addRow("exponent as R writes it") << "1e+05" << ',' << '.' << Cell::Number << 100000.0;
    QTest::addRow("exponent with decimals") << "2.5E-3" << '.' << Unsettled << Cell::Number << 0.0025;
    QTest::addRow("exponent with decimal comma") << "2,5e-03" << ',' << '.' << Cell::Number << 0.0025;
    QTest::addRow("exponent with grouping") << "1.240e3" << ',' << '.' << Cell::Refused << 0.0;
    QTest::addRow("exponent without digits") << "1e" << '.' << Unsettled << Cell::Text << 0.0;
    QTest::addRow("exponent too large") << "1e999" << '.' << Unsettled << Cell::OutOfRange << 0.0;
    QTest::addRow("plus sign") << "+4" << '.' << Unsettled << Cell::Text << 0.0;
    QTest::addRow("inf") << "inf" << '.' << Unsettled << Cell::Text << 0.0;
    QTest::addRow("version number") << "1.2.3" << '.' << Unsettled << Cell::Text << 0.0;
    QTest::addRow("empty") << "" << '.' << Unsettled << Cell::Missing << 0.0;
    QTest::addRow("blanks") << "   " << '.' << Unsettled << Cell::Missing << 0.0;
    QTest::addRow("NA") << "NA" << '.' << Unsettled << Cell::Missing << 0.0;
    QTest::addRow("nan any case") << "nan" << '.' << Unsettled << Cell::Missing << 0.0;
    QTest::addRow("dot") << "." << ',' << '.' << Cell::Missing << 0.0;
    QTest::addRow("two dots") << ".." << '.' << Unsettled << Cell::Missing << 0.0;
    QTest::addRow("colon with flag") << ": c" << ',' << '.' << Cell::Missing << 0.0;
    QTest::addRow("dash with flag") << "- z" << '.' << Unsettled << Cell::Missing << 0.0;
    QTest::addRow("number with flag") << "12 p" << '.' << Unsettled << Cell::Number << 12.0;
    QTest::addRow("amount in kronor, no flag") << "12 kr" << '.' << Unsettled << Cell::Text << 0.0;
    QTest::addRow("capitals are no flag") << "12 P" << '.' << Unsettled << Cell::Text << 0.0;
    QTest::addRow("word") << "n/a yet" << '.' << Unsettled << Cell::Text << 0.0;
    QTest::addRow("huge") << QString("9").repeated(400) << '.' << Unsettled << Cell::OutOfRange << 0.0;
}

void TestCsvFields::cells()
{
    QFETCH(QString, text);
    QFETCH(char, decimal);
    QFETCH(char, grouping);
    QFETCH(Cell, cell);
    QFETCH(double, value);

    double read = 0;
    const QByteArray utf8 = text.toUtf8();
    QCOMPARE(
        ReadCell(std::string_view(utf8.data(), std::size_t(utf8.size())), NumberFormat { decimal, grouping }, read),
        cell);
    if (cell == Cell::Number)
        QCOMPARE(read, value);
}

// Digits with a minus and decimals are read by a shorter way than other numbers: it must give
// from_chars' value to the last bit, at the edges of that way (15 digits, 22 decimals) and for
// seeded random numbers of every length.
void TestCsvFields::plainNumbersAsFromChars()
{
    std::vector<std::string> texts { "0", "-0", "0.1", "-12.5", "2.675", "123456789012345", "1234567890123456",
        "9007199254740993", "99999999999999.9", "0.0000000000000000000001", "0.00000000000000000000001",
        "1.7976931348623157", "000000000000000012.5", "4503599627370497.5" };
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 20000; ++i) {
        std::string text = i % 3 == 0 ? "-" : "";
        const auto whole = 1 + random() % 17;
        const auto decimals = random() % 8;
        for (std::uint64_t d = 0; d < whole + decimals; ++d)
            text += static_cast<char>('0' + random() % 10);
        if (decimals > 0)
            text.insert(text.size() - decimals, 1, '.');
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        for (const char decimal : { '.', ',' }) {
            std::string cell = text;
            std::replace(cell.begin(), cell.end(), '.', decimal);
            double read = 0;
            QCOMPARE(ReadCell(cell, NumberFormat { decimal, decimal == '.' ? Unsettled : '.' }, read), Cell::Number);
            if (std::bit_cast<std::uint64_t>(read) != std::bit_cast<std::uint64_t>(expected))
                QFAIL(qPrintable(QString("%1 read as %2, from_chars gives %3")
                                     .arg(QString::fromStdString(cell))
                                     .arg(read, 0, 'g', 17)
                                     .arg(expected, 0, 'g', 17)));
        }
    }
}

void TestCsvFields::settledFormats_data()
{
    QTest::addColumn<QString>("decimal"); // stated, or empty
    QTest::addColumn<QString>("thousands"); // stated ("none" for none), or empty
    QTest::addColumn<bool>("decimalComma");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<char>("settledDecimal");
    QTest::addColumn<char>("settledGrouping");

    QTest::addRow("comma file") << ""
                                << "" << false << ',' << '.' << Unsettled;
    QTest::addRow("tab file") << ""
                              << "" << false << '\t' << '.' << Unsettled;
    QTest::addRow("semicolon file") << ""
                                    << "" << false << ';' << ',' << '.';
    QTest::addRow("--decimal-comma") << ""
                                     << "" << true << ',' << ',' << '.';
    QTest::addRow("--decimal . in a semicolon file") << "."
                                                     << "" << false << ';' << '.' << ',';
    QTest::addRow("--thousands ,") << ""
                                   << "," << false << ';' << '.' << ',';
    QTest::addRow("--thousands .") << ""
                                   << "." << false << ',' << ',' << '.';
    QTest::addRow("--thousands none") << ""
                                      << "none" << false << ',' << '.' << NoGrouping;
    QTest::addRow("--decimal , --thousands ' '") << ","
                                                 << " " << false << ',' << ',' << ' ';
}

void TestCsvFields::settledFormats()
{
    QFETCH(QString, decimal);
    QFETCH(QString, thousands);
    QFETCH(bool, decimalComma);
    QFETCH(char, delimiter);
    QFETCH(char, settledDecimal);
    QFETCH(char, settledGrouping);

    const std::optional<char> d = decimal.isEmpty() ? std::nullopt : std::optional(decimal.front().toLatin1());
    const std::optional<char> t = thousands.isEmpty() ? std::nullopt
        : thousands == "none"                         ? std::optional(NoGrouping)
                                                      : std::optional(thousands.front().toLatin1());
    const NumberFormat settled = SettleNumberFormat(d, t, decimalComma, delimiter);
    QCOMPARE(settled.Decimal, settledDecimal);
    QCOMPARE(settled.Grouping, settledGrouping);
    // Only a tab file whose marks nothing states leaves the period's meaning open.
    QCOMPARE(settled.PeriodUnsettled, delimiter == '\t' && decimal.isEmpty() && thousands.isEmpty() && !decimalComma);
}

// Excel saves "Unicode text" tab-separated with the locale's marks: the same "1.240" is 1.24 from
// an English spreadsheet and 1240 from a German one, so it is read only when an option says which.
void TestCsvFields::tabFileMarks_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cell");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("problem");

    const int number = int(Cell::Number);
    const int refused = int(Cell::Refused);
    QTest::addRow("three decimals, nothing stated")
        << ""
        << "1.240" << refused << 0.0
        << "\"1.240\" is ambiguous in a tab-separated file whose decimal mark nothing states: 1.24 (give --decimal "
           ".) or 1240 (give --decimal ,)";
    QTest::addRow("negative, nothing stated")
        << ""
        << "-12.500" << refused << 0.0
        << "\"-12.500\" is ambiguous in a tab-separated file whose decimal mark nothing states: -12.5 (give "
           "--decimal .) or -12500 (give --decimal ,)";
    QTest::addRow("two decimals are certain") << ""
                                              << "1.24" << number << 1.24 << "";
    QTest::addRow("a leading zero is certain") << ""
                                               << "0.125" << number << 0.125 << "";
    QTest::addRow("four decimals are certain") << ""
                                               << "1.2405" << number << 1.2405 << "";
    QTest::addRow("--decimal .") << "."
                                 << "1.240" << number << 1.24 << "";
    QTest::addRow("--decimal ,") << ","
                                 << "1.240" << number << 1240.0 << "";
}

void TestCsvFields::tabFileMarks()
{
    QFETCH(QString, decimal);
    QFETCH(QString, text);
    QFETCH(int, cell);
    QFETCH(double, value);
    QFETCH(QString, problem);

    const std::optional<char> d = decimal.isEmpty() ? std::nullopt : std::optional(decimal.front().toLatin1());
    const NumberFormat format = SettleNumberFormat(d, std::nullopt, false, '\t');
    double read = 0;
    const std::string cellText = text.toStdString();
    QCOMPARE(int(ReadCell(cellText, format, read)), cell);
    if (cell == int(Cell::Number))
        QCOMPARE(read, value);
    else
        QCOMPARE(QString::fromStdString(CellProblem(cellText, Cell(cell), format)), problem);
}

void TestCsvFields::cellProblems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<char>("decimal");
    QTest::addColumn<char>("grouping");
    QTest::addColumn<QString>("problem");

    QTest::addRow("ambiguous comma")
        << "1,240" << '.' << Unsettled
        << "\"1,240\" is ambiguous with a decimal point and no stated mark between thousands: 1.24 (give "
           "--decimal ,) or 1240 (give --thousands ,)";
    QTest::addRow("period before two digits with a decimal comma")
        << "1.24" << ',' << '.'
        << "\"1.24\" is not a number with a decimal comma and a period between thousands: a period stands only "
           "between groups of three digits (1.240 is 1240); it is 1.24 with --decimal .";
    QTest::addRow("decimal comma in a file with a decimal point and comma grouping")
        << "12,25" << '.' << ','
        << "\"12,25\" is not a number with a decimal point and a comma between thousands: the mark between "
           "thousands stands only between groups of three digits; it is 12.25 with --decimal ,";
    QTest::addRow("blank grouping not stated")
        << "1 240,5" << ',' << '.'
        << "\"1 240,5\" is not a number with a decimal comma and a period between thousands; it is 1240.5 with "
           "--thousands ' '";
    QTest::addRow("no digit before the decimals")
        << ".000" << ',' << '.'
        << "\".000\" is not a number with a decimal comma and a period between thousands: a period stands only "
           "between groups of three digits (1.240 is 1240); it is 0 with --decimal .";
    QTest::addRow("a lead group of 0 is no grouping")
        << "-0.356" << ',' << '.'
        << "\"-0.356\" is not a number with a decimal comma and a period between thousands: a period stands only "
           "between groups of three digits (1.240 is 1240); it is -0.356 with --decimal .";
    QTest::addRow("text") << "n/a yet" << '.' << Unsettled
                          << "\"n/a yet\" is neither a number nor a missing-cell mark (empty, NA, NaN, ., .., : or -)";
}

void TestCsvFields::cellProblems()
{
    QFETCH(QString, text);
    QFETCH(char, decimal);
    QFETCH(char, grouping);
    QFETCH(QString, problem);

    const NumberFormat format { decimal, grouping };
    double value = 0;
    const std::string cell = text.toStdString();
    QCOMPARE(QString::fromStdString(CellProblem(cell, ReadCell(cell, format, value), format)), problem);
}

void TestCsvFields::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");

    QTest::addRow("YYYY-MM") << "1949-03" << 1949 << 3;
    QTest::addRow("YYYY-MM-DD") << "1949-12-31" << 1949 << 12;
    QTest::addRow("date-time") << "2020-02-01T00:00:00Z" << 2020 << 2;
    QTest::addRow("date-time with blank and zone") << "2020-02-01 13:45+01:00" << 2020 << 2;
    QTest::addRow("YYYY/MM") << "2019/11" << 2019 << 11;
    QTest::addRow("YYYYMM") << "201911" << 2019 << 11;
    QTest::addRow("YYYYMnn") << "2019M07" << 2019 << 7;
    QTest::addRow("six-digit year") << "123456-01" << 123456 << 1;
    QTest::addRow("month 13") << "1949-13" << 0 << 0;
    QTest::addRow("day 32") << "1949-01-32" << 0 << 0;
    QTest::addRow("one-digit month") << "1949-1" << 1949 << 1;
    QTest::addRow("one-digit month 13") << "1949-13" << 0 << 0;
    QTest::addRow("day first with periods") << "01.03.1949" << 1949 << 3;
    QTest::addRow("day first, one digit each") << "1.3.1949" << 1949 << 3;
    QTest::addRow("day first, day 32") << "32.03.1949" << 0 << 0;
    QTest::addRow("slash date with a day") << "01/03/1949" << 0 << 0;
    QTest::addRow("American slash date") << "1/3/1949" << 0 << 0;
    QTest::addRow("month/year") << "01/2019" << 2019 << 1;
    QTest::addRow("one-digit month/year") << "3/2019" << 2019 << 3;
    QTest::addRow("month name and year") << "Jan 2019" << 2019 << 1;
    QTest::addRow("full month name and year") << "January 2019" << 2019 << 1;
    QTest::addRow("year and month name") << "2019 Jan" << 2019 << 1;
    QTest::addRow("name with hyphen") << "Sep-2019" << 2019 << 9;
    QTest::addRow("two-digit year after a name") << "Jan-19" << 0 << 0;
    QTest::addRow("YYYYMn") << "2019M1" << 2019 << 1;
    QTest::addRow("YYYY.MM") << "2019.01" << 2019 << 1;
    QTest::addRow("YYYY.M, a number") << "2019.1" << 0 << 0;
    QTest::addRow("quarter") << "2019Q1" << 0 << 0;
    QTest::addRow("year") << "2019" << 0 << 0;
    QTest::addRow("YYYY/MM/DD") << "1949/03/01" << 1949 << 3;
    QTest::addRow("YYYY/M/D") << "2019/1/5" << 2019 << 1;
    QTest::addRow("YYYY/MM/DD, month 13") << "2019/13/01" << 0 << 0;
    QTest::addRow("YYYY/MM/DD, day 32") << "2019/01/32" << 0 << 0;
    QTest::addRow("SDMX YYYY-Mnn") << "2019-M01" << 2019 << 1;
    QTest::addRow("SDMX YYYY-Mnn, lower case") << "2019-m12" << 2019 << 12;
    QTest::addRow("SDMX YYYY-Mnn, month 13") << "2019-M13" << 0 << 0;
    QTest::addRow("German name") << "März 2019" << 2019 << 3;
    QTest::addRow("German abbreviation, year first") << "2019 Mrz" << 2019 << 3;
    QTest::addRow("Austrian Jänner") << "Jänner 2019" << 2019 << 1;
    QTest::addRow("French abbreviation with period") << "janv. 2019" << 2019 << 1;
    QTest::addRow("French accented abbreviation") << "févr. 2019" << 2019 << 2;
    QTest::addRow("French accented, upper case") << "DÉC. 2019" << 2019 << 12;
    QTest::addRow("Spanish") << "ene 2019" << 2019 << 1;
    QTest::addRow("Italian, with hyphen") << "ott-2019" << 2019 << 10;
    QTest::addRow("Dutch") << "mrt 2019" << 2019 << 3;
    QTest::addRow("Portuguese") << "out 2019" << 2019 << 10;
    QTest::addRow("Swedish") << "maj 2019" << 2019 << 5;
    QTest::addRow("Norwegian") << "des 2019" << 2019 << 12;
    QTest::addRow("Finnish") << "tammikuu 2019" << 2019 << 1;
    QTest::addRow("Polish, upper case") << "PAŹ 2019" << 2019 << 10;
    QTest::addRow("Polish full name") << "wrzesień 2019" << 2019 << 9;
    QTest::addRow("two-digit year after a foreign name") << "janv.-19" << 0 << 0;
    QTest::addRow("spreadsheet day serial") << "43466" << 0 << 0;
    QTest::addRow("year 0") << "0000-01" << 0 << 0;
    QTest::addRow("month 0") << "1949-00" << 0 << 0;
    QTest::addRow("day 0") << "1949-01-00" << 0 << 0;
    QTest::addRow("blanks around") << " 1949-03 " << 1949 << 3;
    QTest::addRow("time without minutes") << "1949-01-01T10" << 0 << 0;
    QTest::addRow("a value") << "112" << 0 << 0;
}

void TestCsvFields::dates()
{
    QFETCH(QString, text);
    QFETCH(int, year);
    QFETCH(int, month);

    int y = 0, m = 0;
    QCOMPARE(ReadMonthDate(text.toStdString(), y, m), year != 0);
    if (year != 0) {
        QCOMPARE(y, year);
        QCOMPARE(m, month);
    }
}

void TestCsvFields::formattedDates_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");

    QTest::addRow("American") << "%m/%d/%Y"
                              << "1/31/2019" << 2019 << 1;
    QTest::addRow("American, day 13 as month") << "%m/%d/%Y"
                                               << "13/1/2019" << 0 << 0;
    QTest::addRow("European slash") << "%d/%m/%Y"
                                    << "13/1/2019" << 2019 << 1;
    QTest::addRow("German") << "%d.%m.%Y"
                            << "31.12.2019" << 2019 << 12;
    QTest::addRow("abbreviation") << "%b %Y"
                                  << "Dec 2019" << 2019 << 12;
    QTest::addRow("full name") << "%B %Y"
                               << "December 2019" << 2019 << 12;
    QTest::addRow("ISO form not read with a format") << "%d/%m/%Y"
                                                     << "2019-12" << 0 << 0;
    QTest::addRow("trailing text") << "%Y-%m"
                                   << "2019-12x" << 0 << 0;
    QTest::addRow("mmm-yy") << "%b-%y"
                            << "Jan-19" << 2019 << 1;
    QTest::addRow("mmm-yy, French") << "%b-%y"
                                    << "févr.-19" << 2019 << 2;
    QTest::addRow("mmm-yy, year 00") << "%b-%y"
                                     << "Dec-00" << 2000 << 12;
    QTest::addRow("two-digit year of four digits") << "%b-%y"
                                                   << "Jan-2019" << 0 << 0;
    QTest::addRow("two-digit year of one digit") << "%b-%y"
                                                 << "Jan-9" << 0 << 0;
    QTest::addRow("day first with a two-digit year") << "%d.%m.%y"
                                                     << "31.01.19" << 2019 << 1;
    QTest::addRow("period written in the format") << "%b. %Y"
                                                  << "janv. 2019" << 2019 << 1;
    QTest::addRow("name without its period") << "%b %Y"
                                             << "Okt 2019" << 2019 << 10;
    // The 1900 date system: serial 60 is its 29 February 1900, so serials from 61 on are a day ahead.
    QTest::addRow("serial, 2019-01-01") << "serial"
                                        << "43466" << 2019 << 1;
    QTest::addRow("serial, 2019-01-31") << "serial"
                                        << "43496" << 2019 << 1;
    QTest::addRow("serial, 2019-02-01") << "serial"
                                        << "43497" << 2019 << 2;
    QTest::addRow("serial with a time of day") << "serial"
                                               << "43496.75" << 2019 << 1;
    QTest::addRow("serial 1, 1900-01-01") << "serial"
                                          << "1" << 1900 << 1;
    QTest::addRow("serial 31, 1900-01-31") << "serial"
                                           << "31" << 1900 << 1;
    QTest::addRow("serial 59, 1900-02-28") << "serial"
                                           << "59" << 1900 << 2;
    QTest::addRow("serial 60, the day that never was") << "serial"
                                                       << "60" << 1900 << 2;
    QTest::addRow("serial 61, 1900-03-01") << "serial"
                                           << "61" << 1900 << 3;
    QTest::addRow("serial, 2000-02-29") << "serial"
                                        << "36585" << 2000 << 2;
    QTest::addRow("serial, 2000-03-01") << "serial"
                                        << "36586" << 2000 << 3;
    QTest::addRow("serial, last day") << "serial"
                                      << "2958465" << 9999 << 12;
    QTest::addRow("serial beyond the last day") << "serial"
                                                << "2958466" << 0 << 0;
    QTest::addRow("serial 0") << "serial"
                              << "0" << 0 << 0;
    QTest::addRow("negative serial") << "serial"
                                     << "-1" << 0 << 0;
    QTest::addRow("ISO date not read as serial") << "serial"
                                                 << "2019-01" << 0 << 0;
}

void TestCsvFields::formattedDates()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(int, year);
    QFETCH(int, month);

    std::string problem;
    QVERIFY(CheckDateFormat(format.toStdString(), problem));
    int y = 0, m = 0;
    QCOMPARE(ReadMonthDate(text.toStdString(), y, m, format.toStdString()), year != 0);
    if (year != 0) {
        QCOMPARE(y, year);
        QCOMPARE(m, month);
    }
}

void TestCsvFields::dateProblems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("format");

    QTest::addRow("slash date with a day")
        << "1/2/2019"
        << "\"1/2/2019\" is a date with a day, and which of its numbers is the month cannot be told (1/2/2019 is "
           "1 February or January 2): give --date-format, such as %d/%m/%Y or %m/%d/%Y"
        << "";
    QTest::addRow("quarter") << "2019Q1"
                             << "\"2019Q1\" is a quarter: the report reads monthly series only"
                             << "";
    QTest::addRow("quarter with hyphen") << "2019-Q1"
                                         << "\"2019-Q1\" is a quarter: the report reads monthly series only"
                                         << "";
    QTest::addRow("year") << "2019"
                          << "\"2019\" is a year: the report reads monthly series only (a table holds a year a row)"
                          << "";
    QTest::addRow("missing") << ""
                             << "the date is missing"
                             << "";
    QTest::addRow("mmm-yy") << "Jan-19"
                            << "\"Jan-19\" has a two-digit year, and which century it is the file does not say: give "
                               "--date-format %b-%y to read it as 2019 (%y is a year from 2000 to 2099)"
                            << "";
    QTest::addRow("mmm-yy, French") << "déc.-95"
                                    << "\"déc.-95\" has a two-digit year, and which century it is the file does not "
                                       "say: give --date-format %b-%y to read it as 2095 (%y is a year from 2000 to "
                                       "2099)"
                                    << "";
    QTest::addRow("YYYY/MM/DD is never ambiguous")
        << "2019/13/01"
        << "\"2019/13/01\" is not a month date (YYYY-MM, YYYY-MM-DD, an ISO date-time, YYYY/MM, YYYY/MM/DD, YYYYMM, "
           "YYYYMnn, YYYY-Mnn, 2019-1, 2019.01, 01/2019, Jan 2019, 2019 Jan, janv. 2019, 01.01.2019; other forms, such "
           "as Jan-19 or day serials, with --date-format)"
        << "";
    QTest::addRow("maybe a day serial") << "43466"
                                        << "\"43466\" is not a month date; if it is a spreadsheet's day serial "
                                           "(43466 is 2019-01-01), --date-format serial reads it"
                                        << "";
    QTest::addRow("not a serial") << "2019-01"
                                  << "\"2019-01\" is not a spreadsheet's day serial (a whole number from 1 to "
                                     "2958465, 1 being 1900-01-01) as --date-format serial reads"
                                  << "serial";
    QTest::addRow("not the format") << "Jan-2019"
                                    << "\"Jan-2019\" does not match --date-format \"%b-%y\""
                                    << "%b-%y";
}

void TestCsvFields::dateProblems()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    QFETCH(QString, format);
    QCOMPARE(QString::fromStdString(DateProblem(text.toStdString(), format.toStdString())), problem);
}

void TestCsvFields::quoting_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("quoted");

    QTest::addRow("UTF-8 name as it is") << QByteArray("Bod\xc3\xb8") << QByteArray("\"Bod\xc3\xb8\"");
    QTest::addRow("Windows-1252 byte escaped") << QByteArray("Bod\xf8") << QByteArray("\"Bod\\xf8\"");
    QTest::addRow("cut sequence escaped") << QByteArray("a\xe2\x82") << QByteArray("\"a\\xe2\\x82\"");
    QTest::addRow("terminal escape") << QByteArray("\x1b[2J") << QByteArray("\"\\x1b[2J\"");
    QTest::addRow("C1 control") << QByteArray("a\xc2\x9b") << QByteArray("\"a\\xc2\\x9b\"");
    QTest::addRow("direction override") << QByteArray("a\xe2\x80\xae") << QByteArray("\"a\\xe2\\x80\\xae\"");
    QTest::addRow("right-to-left mark") << QByteArray("a\xe2\x80\x8f"
                                                      "1")
                                        << QByteArray("\"a\\xe2\\x80\\x8f1\"");
    QTest::addRow("Arabic letter mark") << QByteArray("\xd8\x9c"
                                                      "1")
                                        << QByteArray("\"\\xd8\\x9c1\"");
    QTest::addRow("Arabic letters as they are") << QByteArray("\xd8\xb9\xd9\x85") << QByteArray("\"\xd8\xb9\xd9\x85\"");
    QTest::addRow("quote") << QByteArray("say \"hi\"") << QByteArray("\"say \\x22hi\\x22\"");
    QTest::addRow("long name cut between characters")
        << QByteArray("\xc3\xb8").repeated(25) << QByteArray("\"" + QByteArray("\xc3\xb8").repeated(20) + "...\"");
}

void TestCsvFields::quoting()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, quoted);
    QCOMPARE(QByteArray::fromStdString(QuoteText(text.toStdString())), quoted);
}

void TestCsvFields::monthNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("month");

    QTest::addRow("abbreviation") << "Jan" << 1;
    QTest::addRow("upper case") << "DEC" << 12;
    QTest::addRow("full name") << "september" << 9;
    QTest::addRow("Sept") << "Sept" << 9;
    QTest::addRow("number") << "7" << 7;
    QTest::addRow("number with zero") << "07" << 7;
    QTest::addRow("13") << "13" << 0;
    QTest::addRow("0") << "0" << 0;
    QTest::addRow("other word") << "Total" << 0;
    QTest::addRow("part of a name") << "Janu" << 0;
    QTest::addRow("English with period") << "Jan." << 1;
    QTest::addRow("German") << "Januar" << 1;
    QTest::addRow("German, Austrian") << "Jänner" << 1;
    QTest::addRow("German, März") << "März" << 3;
    QTest::addRow("German, MÄRZ") << "MÄRZ" << 3;
    QTest::addRow("German, Mrz") << "Mrz" << 3;
    QTest::addRow("German, Okt.") << "Okt." << 10;
    QTest::addRow("German, Dez") << "Dez" << 12;
    QTest::addRow("French, janvier") << "janvier" << 1;
    QTest::addRow("French, févr.") << "févr." << 2;
    QTest::addRow("French, Août") << "Août" << 8;
    QTest::addRow("French, juil.") << "juil." << 7;
    QTest::addRow("French, déc.") << "déc." << 12;
    QTest::addRow("Spanish, enero") << "enero" << 1;
    QTest::addRow("Spanish, dic") << "dic" << 12;
    QTest::addRow("Italian, gen") << "gen" << 1;
    QTest::addRow("Italian, giu") << "giu" << 6;
    QTest::addRow("Italian, lug") << "lug" << 7;
    QTest::addRow("Italian, set") << "set" << 9;
    QTest::addRow("Dutch, mrt") << "mrt" << 3;
    QTest::addRow("Dutch, mei") << "mei" << 5;
    QTest::addRow("Portuguese, março") << "março" << 3;
    QTest::addRow("Portuguese, MARÇO") << "MARÇO" << 3;
    QTest::addRow("Portuguese, out") << "out" << 10;
    QTest::addRow("Swedish, augusti") << "augusti" << 8;
    QTest::addRow("Norwegian, des") << "des" << 12;
    QTest::addRow("Danish, marts") << "marts" << 3;
    QTest::addRow("Finnish, helmikuu") << "helmikuu" << 2;
    QTest::addRow("Finnish, kesä") << "kesä" << 6;
    QTest::addRow("Finnish, heinäk.") << "heinäk." << 7;
    QTest::addRow("Polish, styczeń") << "styczeń" << 1;
    QTest::addRow("Polish, LUTY") << "LUTY" << 2;
    QTest::addRow("Polish, PAŹDZIERNIK") << "PAŹDZIERNIK" << 10;
    QTest::addRow("Polish, GRUDZIEŃ") << "GRUDZIEŃ" << 12;
    QTest::addRow("two periods") << "janv.." << 0;
    QTest::addRow("period alone") << "." << 0;
    QTest::addRow("März without its umlaut") << "Marz" << 0;
}

void TestCsvFields::monthNames()
{
    QFETCH(QString, text);
    QFETCH(int, month);
    QCOMPARE(MonthFromName(text.toStdString()), month);
}

// Every spelling against every other: one that two languages give different months would be read
// as one of them without a word. None does; a name added later that does fails here.
void TestCsvFields::everyMonthNameMeansOneMonth()
{
    std::map<QString, std::pair<int, QString>> seen; // folded name: month, language
    QStringList clashes;
    int languages = 0;
    QString previous;
    for (const MonthName& name : MonthNames()) {
        const QString text = QString::fromUtf8(name.Name.data(), qsizetype(name.Name.size()));
        const QString language = QString::fromUtf8(name.Language.data(), qsizetype(name.Language.size()));
        languages += language != previous ? 1 : 0;
        previous = language;
        QCOMPARE(text, text.toLower());
        const auto [found, added] = seen.try_emplace(text.toCaseFolded(), name.Month, language);
        if (!added && found->second.first != name.Month)
            clashes << QString("%1 is month %2 in %3 and %4 in %5")
                           .arg(text)
                           .arg(found->second.first)
                           .arg(found->second.second)
                           .arg(name.Month)
                           .arg(language);
        // Each spelling is read, in upper case and with a trailing period too.
        for (const QString& form : { text, text.toUpper(), text.left(1).toUpper() + text.mid(1), text + "." }) {
            if (MonthFromName(form.toStdString()) != name.Month)
                clashes << QString("%1 (%2) is read as %3, not %4")
                               .arg(form, language)
                               .arg(MonthFromName(form.toStdString()))
                               .arg(name.Month);
        }
    }
    QCOMPARE(clashes, QStringList());
    QCOMPARE(languages, 12);
}

void TestCsvFields::headerMonthNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("distinct");

    QTest::addRow("English abbreviation") << "Mar" << true;
    QTest::addRow("English, three letters") << "May" << true;
    QTest::addRow("full German name") << "März" << true;
    QTest::addRow("French abbreviation of four letters") << "janv." << true;
    QTest::addRow("Finnish short form") << "tammi" << true;
    QTest::addRow("Portuguese out") << "out" << false;
    QTest::addRow("Italian set") << "set" << false;
    QTest::addRow("Italian gen") << "gen" << false;
    QTest::addRow("Norwegian des") << "des" << false;
    QTest::addRow("German Mai") << "Mai" << false;
    QTest::addRow("a number") << "3" << false;
    QTest::addRow("no month") << "Total" << false;
}

void TestCsvFields::headerMonthNames()
{
    QFETCH(QString, text);
    QFETCH(bool, distinct);
    QCOMPARE(IsDistinctMonthName(text.toStdString()), distinct);
}

void TestCsvFields::dateFormatProblems_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("problem"); // empty: accepted

    QTest::addRow("mmm-yy") << "%b-%y"
                            << "";
    QTest::addRow("serial") << "serial"
                            << "";
    QTest::addRow("serial in capitals is no format")
        << "Serial"
        << "a format names the year (%Y or %y) and the month (%m, %b or %B), or is serial";
    QTest::addRow("unknown directive") << "%Q %Y"
                                       << "%Q is not one of %Y %y %m %d %b %B";
    QTest::addRow("no month") << "%y"
                              << "a format names the year (%Y or %y) and the month (%m, %b or %B), or is serial";
}

void TestCsvFields::dateFormatProblems()
{
    QFETCH(QString, format);
    QFETCH(QString, problem);
    std::string found;
    QCOMPARE(CheckDateFormat(format.toStdString(), found), problem.isEmpty());
    QCOMPARE(QString::fromStdString(found), problem);
}

// Cells as a spreadsheet's cell format writes them: the number inside follows the marks in
// force; the decoration is told back. `form`: the currency and its side, "%", "()" for
// parentheses, "-" for a minus sign; "" for a plain number.
void TestCsvFields::decoratedCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<char>("decimal");
    QTest::addColumn<char>("grouping");
    QTest::addColumn<Cell>("cell");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("problem"); // of a refused cell

    QTest::addRow("percent") << "45.2%" << '.' << Unsettled << Cell::Number << 45.2 << "%"
                             << "";
    QTest::addRow("percent after a no-break space, decimal comma")
        << "45,2\u00a0%" << ',' << '.' << Cell::Number << 45.2 << "%"
        << "";
    QTest::addRow("negative percent in parentheses") << "(12.5%)" << '.' << Unsettled << Cell::Number << -12.5 << "% ()"
                                                     << "";
    QTest::addRow("dollars, comma grouping") << "$30,772.79" << '.' << ',' << Cell::Number << 30772.79 << "$ before"
                                             << "";
    QTest::addRow("euros after, German marks")
        << "1.234,56 \u20ac" << ',' << '.' << Cell::Number << 1234.56 << "\u20ac after"
        << "";
    QTest::addRow("euros after a no-break space")
        << "1.234,56\u00a0\u20ac" << ',' << '.' << Cell::Number << 1234.56 << "\u20ac after"
        << "";
    QTest::addRow("euros before, English marks")
        << "\u20ac1,234.56" << '.' << ',' << Cell::Number << 1234.56 << "\u20ac before"
        << "";
    QTest::addRow("pounds") << "\u00a312.50" << '.' << Unsettled << Cell::Number << 12.5 << "\u00a3 before"
                            << "";
    QTest::addRow("kroner before, blank grouping") << "kr 1 234" << ',' << ' ' << Cell::Number << 1234.0 << "kr before"
                                                   << "";
    QTest::addRow("kroner after") << "1 234,50 kr" << ',' << ' ' << Cell::Number << 1234.5 << "kr after"
                                  << "";
    QTest::addRow("Swiss francs, apostrophes")
        << "CHF 1'234.50" << '.' << '\'' << Cell::Number << 1234.5 << "CHF before"
        << "";
    QTest::addRow("ISO code after") << "12 EUR" << '.' << Unsettled << Cell::Number << 12.0 << "EUR after"
                                    << "";
    QTest::addRow("ISO code before, no blank") << "USD5" << '.' << Unsettled << Cell::Number << 5.0 << "USD before"
                                               << "";
    QTest::addRow("accountants' negative") << "(2,328)" << '.' << ',' << Cell::Number << -2328.0 << "()"
                                           << "";
    QTest::addRow("accountants' negative in dollars")
        << "($2,328.00)" << '.' << ',' << Cell::Number << -2328.0 << "$ before ()"
        << "";
    QTest::addRow("minus before the currency") << "-$5.00" << '.' << Unsettled << Cell::Number << -5.0 << "$ before -"
                                               << "";
    QTest::addRow("minus after the currency") << "$ -5" << '.' << Unsettled << Cell::Number << -5.0 << "$ before -"
                                              << "";
    QTest::addRow("minus with the currency after")
        << "-1.234,56 \u20ac" << ',' << '.' << Cell::Number << -1234.56 << "\u20ac after -"
        << "";
    QTest::addRow("plain negative") << "-3" << '.' << Unsettled << Cell::Number << -3.0 << "-"
                                    << "";
    QTest::addRow("plain") << "12,5" << ',' << '.' << Cell::Number << 12.5 << ""
                           << "";
    // The marks in force hold inside the decoration.
    QTest::addRow("dollars, comma grouping not stated")
        << "$1,240" << '.' << Unsettled << Cell::Refused << 0.0 << "$ before"
        << "\"$1,240\" is ambiguous with a decimal point and no stated mark between thousands: 1.24 (give "
           "--decimal ,) or 1240 (give --thousands ,)";
    QTest::addRow("euros, a period before two digits with a decimal comma")
        << "1.24 \u20ac" << ',' << '.' << Cell::Refused << 0.0 << "\u20ac after"
        << "\"1.24 \u20ac\" is not a number with a decimal comma and a period between thousands: a period stands "
           "only between groups of three digits (1.240 is 1240); it is 1.24 with --decimal .";
    // Text that holds such characters stays text.
    QTest::addRow("percent in words") << "5 % growth" << '.' << Unsettled << Cell::Text << 0.0 << ""
                                      << "";
    QTest::addRow("currency in words") << "$ millions" << '.' << Unsettled << Cell::Text << 0.0 << ""
                                       << "";
    QTest::addRow("a code run into a word") << "EURO 5" << '.' << Unsettled << Cell::Text << 0.0 << ""
                                            << "";
    QTest::addRow("a currency and a percent") << "$5%" << '.' << Unsettled << Cell::Text << 0.0 << ""
                                              << "";
    QTest::addRow("two currencies") << "$5 \u20ac" << '.' << Unsettled << Cell::Text << 0.0 << ""
                                    << "";
    QTest::addRow("a minus inside parentheses") << "(-5)" << '.' << Unsettled << Cell::Text << 0.0 << ""
                                                << "";
    QTest::addRow("a currency alone") << "$" << '.' << Unsettled << Cell::Text << 0.0 << ""
                                      << "";
    QTest::addRow("a percent sign alone") << "%" << '.' << Unsettled << Cell::Text << 0.0 << ""
                                          << "";
    QTest::addRow("empty parentheses") << "()" << '.' << Unsettled << Cell::Text << 0.0 << ""
                                       << "";
    // Excel's accounting format writes a zero as a dash: not taken for 0 nor for a missing cell.
    QTest::addRow("accounting zero") << "$ -" << '.' << Unsettled << Cell::Text << 0.0 << ""
                                     << "";
}

void TestCsvFields::decoratedCells()
{
    QFETCH(QString, text);
    QFETCH(char, decimal);
    QFETCH(char, grouping);
    QFETCH(Cell, cell);
    QFETCH(double, value);
    QFETCH(QString, form);
    QFETCH(QString, problem);

    const QByteArray utf8 = text.toUtf8();
    const std::string_view cellText(utf8.data(), std::size_t(utf8.size()));
    const NumberFormat format { decimal, grouping };
    double read = 0;
    Decoration decoration;
    QCOMPARE(ReadCell(cellText, format, read, decoration), cell);
    if (cell == Cell::Number)
        QCOMPARE(read, value);
    if (cell == Cell::Refused)
        QCOMPARE(QString::fromStdString(CellProblem(cellText, cell, format)), problem);
    QStringList shown;
    if (!decoration.Currency.empty())
        shown << QString::fromUtf8(decoration.Currency.data(), qsizetype(decoration.Currency.size()))
                + (decoration.CurrencyAfter ? " after" : " before");
    if (decoration.Percent)
        shown << "%";
    if (decoration.Parentheses)
        shown << "()";
    if (decoration.Minus)
        shown << "-";
    QCOMPARE(shown.join(' '), form);
    // The plain reading takes a decorated cell for text, as it always did.
    if (!decoration.Plain())
        QCOMPARE(ReadCell(cellText, format, read), Cell::Text);
}

// One column of cells read in a decorated form, from line 2 down: when it is looked at whole
// first, as a file given by name is, and when it is read once, as a pipe is.
void TestCsvFields::columnForms_data()
{
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<bool>("lookFirst");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("values"); // read, or the refusal with its line
    QTest::addColumn<QString>("notice");

    QTest::addRow("dollars") << ',' << true << QStringList { "$30,772.79", "$1,200.00", "$950.5" }
                             << "30772.79 1200 950.5"
                             << "data.csv: column \"Sales\" holds amounts in $ (\"$30,772.79\" on line 2): the $ is "
                                "dropped";
    QTest::addRow("euros from a German sheet")
        << ';' << true << QStringList { "1.234,56 \u20ac", "980,00 \u20ac", "" } << "1234.56 980"
        << "data.csv: column \"Sales\" holds amounts in \u20ac (\"1.234,56 \u20ac\" on line 2): the \u20ac is dropped";
    QTest::addRow("Danish kroner, whose period shows no decimal mark")
        << ';' << false << QStringList { "5 kr.", "1.234,50 kr." } << "5 1234.5"
        << "data.csv: column \"Sales\" holds amounts in kr. (\"5 kr.\" on line 2): the kr. is dropped";
    QTest::addRow("percents") << ',' << false << QStringList { "45.2%", "12%", "NA" } << "45.2 12"
                              << "data.csv: column \"Sales\" holds percents (\"45.2%\" on line 2): read as written, "
                                 "45.2 for \"45.2%\"";
    QTest::addRow("accountants' negatives among plain numbers")
        << ',' << true << QStringList { "1,200.00", "(2,328.00)", "500" } << "1200 -2328 500"
        << "data.csv: column \"Sales\" holds accountants' negatives (\"(2,328.00)\" on line 3): read as -2328";
    QTest::addRow("dollars and accountants' negatives")
        << ',' << false << QStringList { "$1,200.00", "($2,328.00)" } << "1200 -2328"
        << "data.csv: column \"Sales\" holds amounts in $ (\"$1,200.00\" on line 2): the $ is dropped; and "
           "accountants' negatives (\"($2,328.00)\" on line 3): read as -2328";
    QTest::addRow("plain numbers with a minus, no notice") << ';' << true << QStringList { "5", "-6,5" } << "5 -6.5"
                                                           << "";
    QTest::addRow("two currencies") << ',' << true << QStringList { "$5", "\u20ac5" }
                                    << "line 3: \"\u20ac5\" breaks the column's form: its cells hold amounts in $ "
                                       "(\"$5\" on line 2), and a column is read only when all its cells are written "
                                       "in one form"
                                    << "";
    QTest::addRow("one currency on both sides")
        << ',' << true << QStringList { "$5", "5 $" }
        << "line 3: \"5 $\" breaks the column's form: its cells hold amounts in $ (\"$5\" on line 2), and a column "
           "is read only when all its cells are written in one form"
        << "";
    QTest::addRow("a percent below plain numbers, looked at first")
        << ',' << true << QStringList { "5", "6", "7%" }
        << "line 2: \"5\" breaks the column's form: its cells hold percents (\"7%\" on line 4), and a column is "
           "read only when all its cells are written in one form"
        << "";
    QTest::addRow("a percent below plain numbers, read once")
        << ',' << false << QStringList { "5", "6", "7%" }
        << "line 4: \"7%\" breaks the column's form: its cells hold numbers without a currency or a percent sign "
           "(\"5\" on line 2), and a column is read only when all its cells are written in one form"
        << "";
    QTest::addRow("parentheses after a minus")
        << ',' << false << QStringList { "-5", "(2)" }
        << "line 3: \"(2)\" breaks the column's form: its cells hold negatives with a minus (\"-5\" on line 2), and "
           "a column is read only when all its cells are written in one form"
        << "";
    QTest::addRow("a minus below parentheses, looked at first")
        << ',' << true << QStringList { "(2)", "-5" }
        << "line 2: \"(2)\" breaks the column's form: its cells hold negatives with a minus (\"-5\" on line 3), and "
           "a column is read only when all its cells are written in one form"
        << "";
    // A comma-separated file's comma between thousands, shown by a cell that can mean nothing else.
    QTest::addRow("1,234.5 shows the comma between thousands")
        << ',' << true << QStringList { "1,240", "1,234.5" } << "1240 1234.5"
        << "";
    QTest::addRow("1,240 before anything shows it, read once")
        << ',' << false << QStringList { "1,240", "1,234.5" }
        << "line 2: \"1,240\" is ambiguous with a decimal point and no stated mark between thousands: 1.24 (give "
           "--decimal ,) or 1240 (give --thousands ,)"
        << "";
}

void TestCsvFields::columnForms()
{
    QFETCH(char, delimiter);
    QFETCH(bool, lookFirst);
    QFETCH(QStringList, cells);
    QFETCH(QString, values);
    QFETCH(QString, notice);

    NumberMarks marks(std::nullopt, std::nullopt, false, delimiter);
    std::vector<std::string> texts;
    for (const QString& cell : cells)
        texts.push_back(cell.toStdString());
    if (lookFirst) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            marks.Observe(texts[i], static_cast<long long>(i) + 2, 0);
    }
    QStringList read;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        double value = 0;
        const Cell cell = marks.Read(texts[i], static_cast<long long>(i) + 2, value, 0);
        if (cell == Cell::Number) {
            read << QString::number(value, 'g', 12);
        } else if (cell != Cell::Missing) {
            read = QStringList { QString("line %1: ").arg(i + 2)
                + QString::fromStdString(marks.Problem(texts[i], cell, !lookFirst)) };
            break;
        }
    }
    QCOMPARE(read.join(' '), values);
    // A reader tells a column's form once the column is read whole.
    QStringList notices;
    if (!values.startsWith("line "))
        marks.TellForm(
            0, "data.csv", "Sales", [&](const std::string& n) { notices << QString::fromStdString(n); }, nullptr);
    QCOMPARE(notices.join('\n'), notice);
    // Without a column, a decorated cell is text, as the plain reading has it.
    double value = 0;
    QCOMPARE(NumberMarks(std::nullopt, std::nullopt, false, ',').Read("$5", 2, value), Cell::Text);
}

QTEST_APPLESS_MAIN(TestCsvFields)
#include "tst_csvfields.moc"

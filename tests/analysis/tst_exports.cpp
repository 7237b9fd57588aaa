// Files as spreadsheets, R, pandas and statistical offices export them, read by the dated and
// table readers: the numbers must come out as the exporter meant them, or the file is refused
// with a message that names the place and the option that settles it.

#include "csvfields.h"
#include "inputfile.h"
#include "seriesreader.h"
#include "testsupport.h"

#include <QDate>
#include <QTest>

#include <cstdio>
#include <functional>
#include <optional>

#include <iconv.h>

using namespace gini;

// Registers InputKind as a metatype so that QTest::addColumn<InputKind> and QFETCH can carry it
// through a data table; without it those columns would not compile.
Q_DECLARE_METATYPE(gini::InputKind)
Q_DECLARE_METATYPE(gini::InputOptions)

namespace {

// Holds one read as plain strings so a case can compare all of it with QCOMPARE. ok mirrors the
// reader's return value, years holds one line per year in the order the reader reports them, and
// notices and error hold the reader's messages with the scratch folder stripped, so every expected
// text starts with the bare file name.
struct Result {
    bool ok = false;
    QStringList years; // "series label: v1 v2 ... v12" or "series label: note"
    // Kept in the order the notice callback fires, and the cases compare the whole list, so a
    // reordering of notices fails a case just as a wrong text does.
    QStringList notices;
    // Left empty when the read succeeds; the test slots check ok against error.isEmpty(), so
    // success with an error text, or failure without one, fails the case.
    QString error;
};

Result read(const std::string& path, InputKind kind, const InputOptions& options, const QString& folder)
{
    // Starts with ok false; the reader's return value overwrites it.
    Result result;
    // Filled by the reader as an output argument; no case here inspects it.
    std::vector<SeriesSummary> summary;
    std::string error;
    // ReadSeriesFile returns whether the read succeeded and writes its message into `error`; the
    // callbacks run during the call, so `years` and `notices` may already hold lines when the read
    // fails partway through.
    result.ok = ReadSeriesFile(
        path, kind, options,
        [&](const SeasonYear& y) {
            // Series is converted with its explicit size rather than as a terminated string, then
            // joined to the label with a blank and closed with a colon, giving for example "Nights
            // 2019:" or "NR / DOM / AT 2019:".
            QString line = QString::fromUtf8(y.Series.data(), qsizetype(y.Series.size())) + " "
                + QString::fromStdString(y.Label) + ":";
            // A complete year lists its twelve values, with any note after them in parentheses. An
            // incomplete year shows only its note, so a year with a confidential May prints
            // "missing: MAY (flag c), JUNE; flags: ..." and no numbers.
            if (y.Complete) {
                // Uses format 'g' with twelve significant digits, which drops trailing zeros.
                // 1240.0 prints as 1240, 0.060 as 0.06 and 189867.5 in full, which is why the
                // expected lines show "1240" where the file had "1.240".
                for (const double v : y.MonthValue)
                    line += " " + QString::number(v, 'g', 12);
                // For a complete year the note carries the flags, as in "(flags: E in MAR)"; a
                // year with no flags has an empty note and gets nothing appended.
                if (!y.Note.empty())
                    line += " (" + QString::fromStdString(y.Note) + ")";
            } else {
                // An incomplete year has no values to list, so its note, such as "not covered:
                // APR–DEC", is all the line holds.
                line += " " + QString::fromStdString(y.Note);
            }
            // One line per callback, so a file with two series and two years yields four lines.
            // Their order is the reader's, and the expected lists depend on it.
            result.years << line;
        },
        [&](const std::string& notice) { result.notices << QString::fromStdString(notice).remove(folder); }, summary,
        error);
    // The error is stripped of the folder as the notices are, so an expected message can begin
    // "data.csv:" whatever scratch path the test used.
    result.error = QString::fromStdString(error).remove(folder);
    return result;
}

// The layout the command detects for the file at `path`; none when it cannot be read.
std::optional<InputKind> detectedKind(const QString& path)
{
    // Plain is only a starting value. The function returns the detected kind only when
    // DetectInputKind succeeds.
    InputKind kind = InputKind::Plain;
    std::string why, error;
    // The reason (`why`) and the error text are dropped. A failed detection becomes nullopt, which
    // then compares unequal to every expected kind in the QCOMPARE of the callers.
    if (!DetectInputKind(path.toStdString(), kind, why, error))
        return std::nullopt;
    return kind;
}

// Builds default options with only the decimal mark set. Callers that need more, such as the
// French case, set further fields on the result.
InputOptions decimal(char mark)
{
    InputOptions options;
    options.Decimal = mark;
    return options;
}

// Builds default options with only the thousands mark set. It is used where a case states the
// grouping mark and leaves the decimal mark to the file.
InputOptions thousands(char mark)
{
    InputOptions options;
    options.Thousands = mark;
    return options;
}

// Twelve months of 2019 in a dated file: the date, the delimiter, the value; lines end in `end`.
QByteArray months(const QStringList& values, const QByteArray& delimiter = ";", const QByteArray& end = "\r\n")
{
    // Each value becomes one row dated 2019-MM, so twelve values give January to December. A
    // thirteenth value would produce "2019-13".
    QByteArray rows;
    for (int m = 0; m < values.size(); ++m)
        rows += QString("2019-%1").arg(m + 1, 2, 10, QChar('0')).toUtf8() + delimiter + values[m].toUtf8() + end;
    return rows;
}

// Text as Excel's "Unicode text" writes it: UTF-16 little-endian after its byte-order mark.
QByteArray utf16(const QString& text, bool bigEndian = false)
{
    // The byte-order mark comes first: FF FE for little-endian, FE FF for big-endian. The reader
    // can tell the byte order from it.
    QByteArray bytes = bigEndian ? QByteArray("\xfe\xff") : QByteArray("\xff\xfe");
    // QString iterates over UTF-16 code units, so a character outside the Basic Multilingual Plane
    // comes out as its two surrogates in order. utf16AcrossRefills depends on this.
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xff);
        // Writes each code unit low byte first for little-endian and high byte first for
        // big-endian.
        bytes += bigEndian ? QByteArray() + high + low : QByteArray() + low + high;
    }
    return bytes;
}

// Text as a spreadsheet or an office's system saves it in a legacy encoding, made by iconv.
QByteArray encoded(const QString& text, const char* encoding)
{
    // iconv reads from a mutable buffer, so the UTF-8 text is held in a QByteArray whose data()
    // can be advanced.
    QByteArray utf8 = text.toUtf8();
    // Allows four output bytes for every input byte, plus slack. No character in the encodings
    // used here takes more than four bytes, and every character takes at least one UTF-8 byte, so
    // a single iconv call has room for the whole text.
    QByteArray bytes(utf8.size() * 4 + 16, '\0');
    // iconv_open takes the target encoding first and the source second, and it signals failure
    // with (iconv_t)-1. qFatal then stops the whole test run rather than let a case run on text
    // that was never converted.
    const iconv_t converter = iconv_open(encoding, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        qFatal("iconv does not convert to %s", encoding);
    char* in = utf8.data();
    std::size_t inLeft = utf8.size();
    char* out = bytes.data();
    std::size_t outLeft = bytes.size();
    // A single call converts the whole text. Its (size_t)-1 result means a character the target
    // encoding cannot hold, or bytes that are not UTF-8; both would make the case's input
    // meaningless, so the run stops.
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
        qFatal("the text is not %s", encoding);
    iconv_close(converter);
    // iconv has moved `out` past the last byte it wrote, so the buffer is cut to exactly the
    // converted bytes. The zero padding is dropped.
    bytes.truncate(out - bytes.data());
    return bytes;
}

// Builds options as a user naming an encoding would, through InputFile::Encoding::Named. A name it
// does not accept stops the run, so a case never runs silently without its stated encoding. The
// decimal mark defaults to a period and can be overridden, as the Czech case does with ','.
InputOptions stated(const char* name, char decimalMark = '.')
{
    InputOptions options;
    options.Encoding = InputFile::Encoding::Named(name);
    if (!options.Encoding)
        qFatal("iconv does not convert from %s", name);
    options.Decimal = decimalMark;
    return options;
}

const QStringList Nights
    = { "412", "530", "815", "960", "1.240", "3.480", "4.120", "3.950", "1.870", "905", "610", "450" };

// Twelve months of 2019 as SDMX-CSV rows: `lead` (the structure and dimension columns) before
// the month, each value followed by `after` (its attributes), LF line ends as the offices write.
QByteArray sdmxMonths(const QByteArray& lead, const QStringList& values, const QStringList& after)
{
    // Each row is `lead`, then "2019-MM,", then the value and its attributes, then LF. For
    // example, lead "X,M,AT,", value "1" and after ",3" give "X,M,AT,2019-01,1,3".
    QByteArray rows;
    for (int m = 0; m < values.size(); ++m)
        rows += lead + QString("2019-%1,").arg(m + 1, 2, 10, QChar('0')).toUtf8() + values[m].toUtf8()
            + after.value(m).toUtf8() + "\n";
    return rows;
}

// Eurostat's bulk TSV: a heading of the dimensions and `time`, one column a month of 2019 headed
// `YYYY` `separator` `MM` with a trailing blank, newest first; a row of cells for each key.
QByteArray eurostatFile(const QByteArray& dimensions, const QByteArray& separator,
    const QList<QPair<QByteArray, QStringList>>& rows, const QByteArray& time = "TIME_PERIOD")
{
    // The heading's first cell joins the dimension names and the time word with a backslash, for
    // example "unit,c_resid,geo\TIME_PERIOD". The reader has to split the dimensions out of that
    // one cell.
    QByteArray text = dimensions + "\\" + time;
    // Writes the columns from December down to January, each with a trailing blank. With separator
    // "-" the heading reads "\t2019-12 " ... "\t2019-01 "; with "M" it reads "2019M12 ".
    for (int m = 12; m >= 1; --m)
        text += "\t2019" + separator + QString("%1 ").arg(m, 2, 10, QChar('0')).toUtf8();
    text += "\n";
    for (const auto& [key, cells] : rows) {
        text += key;
        // Cells are taken from index 11 down, so December's cell lands under the first heading and
        // cells[0] under the last. A caller therefore lists its cells January first, as for the
        // other builders.
        for (int m = 11; m >= 0; --m)
            text += "\t" + cells.value(m).toUtf8();
        text += "\n";
    }
    return text;
}

// Each cell is a value, a blank, then flag letters or nothing, as the bulk TSV writes it: "801456
// p" is provisional and "1010045 e" an estimate. The SDMX case splits the same cells into a value
// column and a flag column, so both formats share the one expected line StaysYear.
const QStringList Stays = { "805203 ", "790112 ", "801456 p", "832974 p", "901877 ", "1104566 ", "1450321 ", "1502398 ",
    "1001245 ", "850999 ", "760312 ", "1010045 e" };
// The label joins the three dimension values with " / ", and the note lists each flag with its
// months, p in March and April and e in December.
const QString StaysYear = "NR / DOM / AT 2019: 805203 790112 801456 832974 901877 1104566 1450321 1502398 1001245 "
                          "850999 760312 1010045 (flags: p in MAR, APR; e in DEC)";
// The same monthly values as Nights without separators, for the SDMX cases, which state no marks
// and would otherwise meet the ambiguous "1.240".
const QStringList NightsPlain
    = { "412", "530", "815", "960", "1240", "3480", "4120", "3950", "1870", "905", "610", "450" };
// The year both Nights and NightsPlain should read to. Cases whose file names the column
// differently replace "Nights" with that name.
const QString NightsYear = "Nights 2019: 412 530 815 960 1240 3480 4120 3950 1870 905 610 450";

} // namespace

// Each private slot is a QTest test function. A slot ending in _data fills a table of rows, and
// QTest runs the slot of the same name once per row, fetching the row's columns with QFETCH.
class TestExports : public QObject {
    Q_OBJECT

private slots:
    void init();
    void exports_data();
    void exports();
    void utf16AcrossRefills();
    void iconvAcrossRefills_data();
    void iconvAcrossRefills();
    void notTextFarIn_data();
    void notTextFarIn();
    void standardInputNamed();
    void manySeries();
    void titleAboveTable();
    void monthNamesAndDateForms_data();
    void monthNamesAndDateForms();
    void spreadsheetCells_data();
    void spreadsheetCells();
    void headerAndDatesFound_data();
    void headerAndDatesFound();
    void wideByTime_data();
    void wideByTime();
    void longManyColumns_data();
    void longManyColumns();
    void rowNumbersBeforeTheDates_data();
    void rowNumbersBeforeTheDates();

private:
    // Held by unique_ptr so init can replace it with a fresh scratch folder; the previous folder
    // object is destroyed when the pointer is reassigned.
    std::unique_ptr<test::ScratchDir> m_dir;
};

void TestExports::init()
{
    // QTest calls init before each test function runs. Every test writes files such as "data.csv"
    // into this folder, so each one starts from a new folder.
    m_dir = std::make_unique<test::ScratchDir>();
    // A scratch folder that could not be made fails the test here, before any file is written into
    // it.
    QVERIFY(m_dir->isValid());
}

void TestExports::exports_data()
{
    // Rows give the file's bytes, the layout to read them as, the options, the expected leading
    // years, the whole expected notice list, and the expected error. An empty error means the read
    // must succeed.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<InputOptions>("options");
    QTest::addColumn<QStringList>("years"); // the first ones only
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("error");

    // The UTF-8 byte-order mark, which spreadsheets put before a CSV saved as UTF-8. Several cases
    // prepend it to show that it does not end up in the first header cell.
    const QByteArray bom = "\xef\xbb\xbf";
    const InputKind dated = InputKind::Dated;

    // Numbers: a semicolon says nothing of the decimal mark, the cells do.
    QTest::addRow("semicolons, periods that may be decimals or thousands")
        << bom + "Month;Nights\r\n" + months(Nights) << dated << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 6, column \"Nights\": \"1.240\" is ambiguous: nothing in the file shows whether its "
           "period is the decimal mark or stands between thousands: it is 1.24 with --decimal . and 1240 with "
           "--decimal ,";
    // With --decimal , a period can only stand between thousands, so May's "1.240" reads as 1240
    // and the year matches NightsYear.
    QTest::addRow("LibreOffice semicolons, --decimal ,")
        << bom + "Month;Nights\r\n" + months(Nights) << dated << decimal(',') << QStringList { NightsYear }
        << QStringList() << "";
    QTest::addRow("a period before two digits after a decimal comma")
        << bom + "Month;Nights\r\n2019-01;41,2\r\n2019-02;1.24\r\n"
        << dated << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 3, column \"Nights\": \"1.24\" is not a number with a decimal comma and a period between "
           "thousands: a period stands only between groups of three digits (1.240 is 1240); it is 1.24 with "
           "--decimal . (the file's marks are settled by line 2: \"41,2\")";
    // "14,5" with one digit after its comma shows a decimal comma, and "1.234,5" holds both marks.
    // The file read by name is settled by any of its cells, even one below the ambiguous "1.240",
    // so that cell reads as 1240.
    QTest::addRow("one column with 1.240 and 14,5")
        << QByteArray("Month;Oslo\n")
            + months({ "1.240", "14,5", "1.234,5", "3", "4", "5", "6", "7", "8", "9", "10", "11" }, ";", "\n")
        << dated << InputOptions() << QStringList { "Oslo 2019: 1240 14.5 1234.5 3 4 5 6 7 8 9 10 11" } << QStringList()
        << "";
    // In a comma file the comma inside the quoted cell is no delimiter, yet it may be a decimal
    // comma or a thousands mark. With no option stating either, the read is refused and both
    // options are named.
    QTest::addRow("quoted 1,240 among commas is ambiguous")
        << QByteArray("date,value\n2019-01,\"1,240\"\n") << dated << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 2, column \"value\": \"1,240\" is ambiguous with a decimal point and no stated mark "
           "between thousands: 1.24 (give --decimal ,) or 1240 (give --thousands ,)";
    // Only January's cell is quoted, because its comma would otherwise split the row into an extra
    // field.
    const QStringList grouped = { "\"1,240\"", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" };
    // --thousands , settles the comma as grouping, so the quoted cell reads as 1240.
    QTest::addRow("quoted 1,240 with --thousands ,")
        << "date,value\n" + months(grouped, ",", "\n") << dated << thousands(',')
        << QStringList { "value 2019: 1240 2 3 4 5 6 7 8 9 10 11 12" } << QStringList() << "";
    // --decimal . leaves the comma no role but grouping, so the same cell also reads as 1240.
    QTest::addRow("quoted 1,240 with --decimal .")
        << "date,value\n" + months(grouped, ",", "\n") << dated << decimal('.')
        << QStringList { "value 2019: 1240 2 3 4 5 6 7 8 9 10 11 12" } << QStringList() << "";
    // A decimal comma with a blank stated as the grouping mark. February's cell holds the UTF-8
    // bytes of a no-break space instead of a plain blank, and the case expects it read as the same
    // grouping mark: 2500.5.
    InputOptions french = decimal(',');
    french.Thousands = ' ';
    QTest::addRow("French blanks and a no-break space") << "date\tvalue\n"
            + months({ "1 240,0",
                         "2\xc2\xa0"
                         "500,5",
                         "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" },
                "\t", "\n") << dated << french << QStringList { "value 2019: 1240 2500.5 3 4 5 6 7 8 9 10 11 12" }
                                                        << QStringList() << "";
    // The apostrophe is stated as the grouping mark and the decimal mark is left to the default,
    // so "1'240.5" reads as 1240.5.
    QTest::addRow("Swiss apostrophes") << "date,value\n"
            + months({ "1'240.5", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" }, ",", "\n")
                                       << dated << thousands('\'')
                                       << QStringList { "value 2019: 1240.5 2 3 4 5 6 7 8 9 10 11 12" } << QStringList()
                                       << "";
    // Exponent notation as R writes it reads as the plain number: "1e+05" becomes 100000 and
    // "2.5e+05" becomes 250000. The header's quoted names are unquoted.
    QTest::addRow("R's exponents") << "\"date\",\"value\"\n"
            + months({ "1e+05", "2.5e+05", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" }, ",", "\n")
                                   << dated << InputOptions()
                                   << QStringList { "value 2019: 100000 250000 3 4 5 6 7 8 9 10 11 12" }
                                   << QStringList() << "";
    // A table holds one row per year with a column per month. With --decimal , its grouped cells
    // read as thousands. The series is named after the file, "data" for data.csv, as
    // titleAboveTable shows with "table" for table.csv.
    QTest::addRow("a table with grouped thousands, --decimal ,")
        << QByteArray("Year;Jan;Feb;Mar;Apr;May;Jun;Jul;Aug;Sep;Oct;Nov;Dec\r\n"
                      "2019;412;530;815;960;1.240;3.480;4.120;3.950;1.870;905;610;450\r\n")
        << InputKind::Table << decimal(',')
        << QStringList { "data 2019: 412 530 815 960 1240 3480 4120 3950 1870 905 610 450" } << QStringList() << "";
    // "1.24" has two digits after its period, which can only be a decimal point. That settles
    // every other cell in the table, so "3.480" reads as 3.48 with no option given.
    QTest::addRow("a table whose 1.24 shows a decimal point")
        << QByteArray("Year;Jan;Feb;Mar;Apr;May;Jun;Jul;Aug;Sep;Oct;Nov;Dec\r\n"
                      "2019;412;530;815;960;1.24;3.480;4.120;3.950;1.870;905;610;450\r\n")
        << InputKind::Table << InputOptions()
        << QStringList { "data 2019: 412 530 815 960 1.24 3.48 4.12 3.95 1.87 905 610 450" } << QStringList() << "";
    // A row of totals under a table's years, as a spreadsheet's SUM row or an office's export has
    // it: left out, with one notice a file; a year after it in its table is refused.
    const QByteArray german = bom
        + "\xc3\x9c"
          "bernachtungen;1;2;3;4;5;6;7;8;9;10;11;12\r\n"
          "2019;412;530;815;960;1.240;3.480;4.120;3.950;1.870;905;610;450\r\n"
          "2020;398,5;512;790;1.012;1.310;3.390;4.255;4.010;1.802;931;598;471\r\n"
          "Insgesamt;810,5;1.042;1.605;1.972;2.550;6.870;8.375;7.960;3.672;1.836;1.208;921\r\n";
    // The shared end of every total notice. Each case adds the file, the line and the row's
    // heading in front of it.
    const QString leftOut = " is taken for a total of the years above it and left out (as is a row like it under "
                            "any later table)";
    QTest::addRow("a German table with Insgesamt under its years")
        << german << InputKind::Table << InputOptions()
        << QStringList { "\u00dcbernachtungen 2019: 412 530 815 960 1240 3480 4120 3950 1870 905 610 450",
               "\u00dcbernachtungen 2020: 398.5 512 790 1012 1310 3390 4255 4010 1802 931 598 471" }
        << QStringList { "data.csv: line 4: the row headed \"Insgesamt\"" + leftOut } << "";
    const QByteArray monthHeads = "Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\r\n";
    const QByteArray towns = "Oslo," + monthHeads
        + "2019,10,11,14,20,30,45,60,58,35,20,12,15\r\n2020,12,12,15,22,31,47,63,61,36,21,13,16\r\n"
          "Total,22,23,29,42,61,92,123,119,71,41,25,31\r\n,,,,,,,,,,,,\r\nBergen,"
        + monthHeads + "2019,3,3,4,5,6,8,9,9,6,4,3,3\r\nTotal,3,3,4,5,6,8,9,9,6,4,3,3\r\n";
    QTest::addRow("English tables, each with Total under its years")
        << towns << InputKind::Table << InputOptions()
        << QStringList { "Oslo 2019: 10 11 14 20 30 45 60 58 35 20 12 15",
               "Oslo 2020: 12 12 15 22 31 47 63 61 36 21 13 16", "Bergen 2019: 3 3 4 5 6 8 9 9 6 4 3 3" }
        << QStringList { "data.csv: line 4: the row headed \"Total\"" + leftOut } << "";
    // An accented total heading in capitals is recognised as a total too. The single year above it
    // is kept.
    QTest::addRow("French capitals: TOTAL G\u00c9N\u00c9RAL")
        << bom
            + "Nuit\xc3\xa9"
              "es;1;2;3;4;5;6;7;8;9;10;11;12\r\n2019;3;3;4;5;6;8;9;9;6;4;3;3\r\n"
              "TOTAL G\xc3\x89N\xc3\x89RAL;3;3;4;5;6;8;9;9;6;4;3;3\r\n"
        << InputKind::Table << InputOptions() << QStringList { "Nuit\u00e9es 2019: 3 3 4 5 6 8 9 9 6 4 3 3" }
        << QStringList { "data.csv: line 3: the row headed \"TOTAL G\u00c9N\u00c9RAL\"" + leftOut } << "";
    // The Total row's notice is emitted before the read reaches 2020 and is refused there, so the
    // case expects both the notice and the error.
    QTest::addRow("a year under the total row")
        << "Year," + monthHeads
            + "2019,10,11,14,20,30,45,60,58,35,20,12,15\r\nTotal,10,11,14,20,30,45,60,58,35,20,12,15\r\n"
              "2020,12,12,15,22,31,47,63,61,36,21,13,16\r\n"
        << InputKind::Table << InputOptions() << QStringList()
        << QStringList { "data.csv: line 3: the row headed \"Total\"" + leftOut }
        << "data.csv: line 4, column \"Year\": \"2020\" follows the row on line 3 headed \"Total\", which is left "
           "out as a total only under the last year of its table";
    // With no year above it, "Total" is not taken for a total at all; it is refused as a cell in
    // the year column that is not a year.
    QTest::addRow("a total with no year above it")
        << "Year," + monthHeads + "Total,10,11,14,20,30,45,60,58,35,20,12,15\r\n"
        << InputKind::Table << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 2, column \"Year\": \"Total\" is not a year";
    // "Average" is not among the words taken for a total, so it is refused as not a year rather
    // than left out.
    QTest::addRow("another word under the years")
        << "Year," + monthHeads
            + "2019,10,11,14,20,30,45,60,58,35,20,12,15\r\nAverage,10,11,14,20,30,45,60,58,35,20,12,15\r\n"
        << InputKind::Table << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 3, column \"Year\": \"Average\" is not a year";
    // ": c" is the missing-value mark followed by flag letter c. March becomes a gap with its
    // flag, and the year prints as incomplete.
    QTest::addRow("Eurostat flags") << QByteArray("TIME;NO\n")
            + months({ "412", "530", ": c", "960", "1.240", "3.480", "4.120", "3.950", "1.870", "905", "610", "450" },
                ";", "\n") << dated << decimal(',')
                                    << QStringList { "NO 2019: missing: MAR (flag c)" } << QStringList() << "";

    // The same rules for every cell: evidence anywhere in a file given by name settles the marks.
    const QStringList index = { "100", "101.235", "100.512", "102.840", "103.115", "104.620", "105.004", "104.118",
        "103.275", "102.930", "101.777", "101.200" };
    // The index as it reads once its periods are settled as decimal points. 102.840 prints as
    // 102.84 under the 'g' format.
    const QString indexYear = "Index 2019: 100 101.235 100.512 102.84 103.115 104.62 105.004 104.118 103.275 102.93 "
                              "101.777 101.2";
    QTest::addRow("an index to three decimals beside 100")
        << bom + "Monat;Index\r\n" + months(index) << dated << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 3, column \"Index\": \"101.235\" is ambiguous: nothing in the file shows whether its "
           "period is the decimal mark or stands between thousands: it is 101.235 with --decimal . and 101235 "
           "with --decimal ,";
    // One extra row with "99.85", two digits after the period, settles a decimal point for the
    // whole file. The cells above it then read as decimals, which a file read by name allows and
    // standard input does not.
    QTest::addRow("an index whose next year shows a decimal point")
        << bom + "Monat;Index\r\n" + months(index) + "2020-01;99.85\r\n"
        << dated << InputOptions() << QStringList { indexYear } << QStringList() << "";
    // Stating --decimal . gives the same year without the settling row.
    QTest::addRow("an index, --decimal .") << bom + "Monat;Index\r\n" + months(index) << dated << decimal('.')
                                           << QStringList { indexYear } << QStringList() << "";
    // Every cell starts with "0." before three digits. The case expects decimals rather than
    // grouped thousands, so "0.060" reads as 0.06, with no option given.
    QTest::addRow("shares with a lead 0")
        << bom + "Monat;Anteil\r\n"
            + months({ "0.356", "0.041", "0.052", "0.060", "0.071", "0.080", "0.095", "0.110", "0.070", "0.030",
                "0.021", "0.014" })
        << dated << InputOptions()
        << QStringList { "Anteil 2019: 0.356 0.041 0.052 0.06 0.071 0.08 0.095 0.11 0.07 0.03 0.021 0.014" }
        << QStringList() << "";
    // "189.867,5" holds both marks, a period before the comma, which settles a decimal comma with
    // period grouping. December's "1.240" therefore reads as 1240.
    QTest::addRow("both marks in one cell")
        << bom + "Monat;Umsatz\r\n"
            + months({ "189.867,5", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "1.240" })
        << dated << InputOptions() << QStringList { "Umsatz 2019: 189867.5 2 3 4 5 6 7 8 9 10 11 1240" }
        << QStringList() << "";
    QTest::addRow("a decimal point after a decimal comma")
        << QByteArray("Month;Oslo\n2019-01;14,5\n2019-02;0.356\n") << dated << InputOptions() << QStringList()
        << QStringList()
        << "data.csv: line 3, column \"Oslo\": \"0.356\" is not a number with a decimal comma and a period between "
           "thousands: a period stands only between groups of three digits (1.240 is 1240); it is 0.356 with "
           "--decimal . (the file's marks are settled by line 2: \"14,5\")";
    // A tab file in which "1,5" settles a decimal comma, so January's "1.240" reads as 1240.
    QTest::addRow("tabs and a decimal comma")
        << "date\tvalue\r\n" + months({ "1.240", "1,5", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" }, "\t")
        << dated << InputOptions() << QStringList { "value 2019: 1240 1.5 3 4 5 6 7 8 9 10 11 12" } << QStringList()
        << "";
    // A long file with a region, a month and a value on each row. Each value is "0." followed by
    // 100 + m, so March gives "0.103".
    QByteArray shares = "region;month;share\r\n";
    for (int m = 1; m <= 12; ++m)
        shares += "North;2019-" + QByteArray::number(m).rightJustified(2, '0') + ";0." + QByteArray::number(100 + m)
            + "\r\n";
    QTest::addRow("a long file's shares")
        << shares << InputKind::Long << InputOptions()
        << QStringList { "North 2019: 0.101 0.102 0.103 0.104 0.105 0.106 0.107 0.108 0.109 0.11 0.111 0.112" }
        << QStringList() << "";
    QTest::addRow("a long file's values that may be either")
        << QByteArray("region;month;value\r\nNorth;2019-01;1.240\r\nSouth;2019-01;2\r\n") << InputKind::Long
        << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 2, column \"value\": \"1.240\" is ambiguous: nothing in the file shows whether its "
           "period is the decimal mark or stands between thousands: it is 1.24 with --decimal . and 1240 with "
           "--decimal ,";

    // Columns of numbers that are no series.
    QByteArray helpers = "DATE,YEAR,MONTH,PRCP\r\n";
    for (int m = 1; m <= 12; ++m)
        helpers += "2019-" + QByteArray::number(m).rightJustified(2, '0') + "-01,2019," + QByteArray::number(m) + ","
            + QByteArray::number(m * 2) + ".5\r\n";
    // YEAR and MONTH repeat the parts of each row's date, so they are left out, each with a notice
    // naming the --series option that keeps it.
    QTest::addRow("the date's year and month beside it")
        << helpers << dated << InputOptions()
        << QStringList { "PRCP 2019: 2.5 4.5 6.5 8.5 10.5 12.5 14.5 16.5 18.5 20.5 22.5 24.5" }
        << QStringList {
               "data.csv: column \"YEAR\" holds the year of each row's date: it is not a series and is left out; "
               "--series \"YEAR\" reads it as one",
               "data.csv: column \"MONTH\" holds the month of each row's date: it is not a series and is left out; "
               "--series \"MONTH\" reads it as one",
           }
        << "";
    // Series names the columns to read, which keeps YEAR despite the rule above.
    InputOptions keepYear;
    keepYear.Series = { "PRCP", "YEAR" };
    // The expected lines put YEAR before PRCP, the file's column order, though the option lists
    // PRCP first.
    QTest::addRow("the year column picked") << helpers << dated << keepYear
                                            << QStringList { "YEAR 2019: 2019 2019 2019 2019 2019 2019 2019 2019 2019 "
                                                             "2019 2019 2019",
                                                   "PRCP 2019: 2.5 4.5 6.5 8.5 10.5 12.5 14.5 16.5 18.5 20.5 22.5 "
                                                   "24.5" }
                                            << QStringList() << "";
    // The site number is the same zero-led code on every row and sits under a column named as an
    // id.
    QByteArray site = "date,site_no,discharge\n";
    for (int m = 1; m <= 12; ++m)
        site += "2019-" + QByteArray::number(m).rightJustified(2, '0') + ",01646500," + QByteArray::number(m * 10)
            + "\n";
    // site_no is left out by its name, with a notice; only discharge is read.
    QTest::addRow("a gauge's site number")
        << site << dated << InputOptions() << QStringList { "discharge 2019: 10 20 30 40 50 60 70 80 90 100 110 120" }
        << QStringList { "data.csv: column \"site_no\" is named as an id: it is not a series and is left out; "
                         "--series \"site_no\" reads it as one" }
        << "";
    // Each month's value carries "0301;" in front of it, which builds a middle Kommune column that
    // holds the same zero-led code on every row.
    QTest::addRow("a municipality's code on every row")
        << "Month;Kommune;Nights\r\n"
            + months({ "0301;412", "0301;530", "0301;815", "0301;960", "0301;1240", "0301;3480", "0301;4120",
                "0301;3950", "0301;1870", "0301;905", "0301;610", "0301;450" })
        << dated << InputOptions() << QStringList { NightsYear }
        << QStringList { "data.csv: column \"Kommune\" holds the code \"0301\" on every row: it is not a series and "
                         "is left out; --series \"Kommune\" reads it as one" }
        << "";
    // A constant 1200 under a plain name stays a series, unlike the zero-led code in the case
    // above.
    QTest::addRow("a quantity the same on every row stays a series")
        << "Month;Beds\r\n" + months(QStringList(12, "1200")) << dated << InputOptions()
        << QStringList { "Beds 2019: 1200 1200 1200 1200 1200 1200 1200 1200 1200 1200 1200 1200" } << QStringList()
        << "";

    // A date in two columns, as labour and statistics offices' flat files write it.
    QByteArray bls = "series_id        \tyear\tperiod\t       value\tfootnote_codes\n";
    for (int m = 1; m <= 13; ++m)
        bls += "CUUR0000SA0      \t2019\tM" + QByteArray::number(m).rightJustified(2, '0') + "\t     "
            + QByteArray::number(250 + m) + ".712\t" + (m == 3 ? "P" : "") + "\n";
    // A half-year period row, a second kind of non-monthly period beside M13.
    bls += "CUUR0000SA0      \t2019\tS01\t     254.100\t\n";
    // M13 and S01 are left out with one notice counting two rows. The twelve months are read, with
    // March's P shown as a flag.
    QTest::addRow("a labour office's flat file") << bls << InputKind::Long << decimal('.')
                                                 << QStringList { "CUUR0000SA0 2019: 251.712 252.712 253.712 254.712 "
                                                                  "255.712 256.712 257.712 258.712 259.712 260.712 "
                                                                  "261.712 262.712 (flags: P in MAR)" }
                                                 << QStringList { "data.csv: 2 rows of periods other than months "
                                                                  "(\"M13\", ...) are left out: the report reads "
                                                                  "monthly series" }
                                                 << "";
    // The year and a German month name sit in two columns. Every value "12,5" has a decimal comma,
    // so each month reads as 12.5.
    QByteArray genesis = bom + "Jahr;Monat;Wert\r\n";
    for (const char* month : { "Januar", "Februar", "M\xc3\xa4rz", "April", "Mai", "Juni", "Juli", "August",
             "September", "Oktober", "November", "Dezember" })
        genesis += QByteArray("2019;") + month + ";12,5\r\n";
    QTest::addRow("a year and a month name in two columns")
        << genesis << InputKind::Long << InputOptions()
        << QStringList { "Wert 2019: 12.5 12.5 12.5 12.5 12.5 12.5 12.5 12.5 12.5 12.5 12.5 12.5" } << QStringList()
        << "";
    // An annual row "2019" and a quarter row "2019 Q1" come before the twelve "2019 JAN" style
    // months, all quoted.
    QByteArray ons = "\"Period\",\"Retail sales index\"\n\"2019\",\"101.2\"\n\"2019 Q1\",\"100.9\"\n";
    for (const char* month : { "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC" })
        ons += "\"2019 " + QByteArray(month) + "\",\"100.5\"\n";
    // The two non-monthly rows are left out with a notice quoting the first, and the monthly rows
    // are read.
    QTest::addRow("a statistics office's years and quarters among its months")
        << ons << dated << InputOptions()
        << QStringList { "Retail sales index 2019: 100.5 100.5 100.5 100.5 100.5 100.5 100.5 100.5 100.5 100.5 100.5 "
                         "100.5" }
        << QStringList { "data.csv: 2 rows of periods other than months (\"2019\", ...) are left out: the report "
                         "reads monthly series" }
        << "";
    // A file of years alone is refused at its first year, and the message points to the table
    // layout.
    QTest::addRow("years only")
        << QByteArray("Period,Index\n2018,99.1\n2019,101.2\n") << dated << InputOptions() << QStringList()
        << QStringList()
        << "data.csv: line 2, column \"Period\": \"2018\" is a year: the report reads monthly series only (a table "
           "holds a year a row)";
    // "week 2" is neither a month form nor a period that is left out, so it is refused, and the
    // message lists the forms of both.
    QTest::addRow("a period that is no period")
        << QByteArray("year,period,value\n2019,M01,1\n2019,week 2,2\n") << InputKind::Long << InputOptions()
        << QStringList() << QStringList()
        << "data.csv: line 3, column \"period\": \"week 2\" is not a month (M01 to M12, 1 to 12, a month's name) nor "
           "another period (M13, Q1, S01, Annual), which is left out";

    // Encodings.
    QTest::addRow("Excel's Unicode text")
        << utf16("Month\tBod\u00f8\r\n" + QString::fromUtf8(months(Nights, "\t"))) << dated << decimal(',')
        << QStringList { QString(NightsYear).replace("Nights", "Bod\u00f8") } << QStringList() << "";
    // Decoding UTF-16 settles no marks, so the same May cell is ambiguous as in the UTF-8 file.
    QTest::addRow("Excel's Unicode text, its marks not stated")
        << utf16("Month\tBod\u00f8\r\n" + QString::fromUtf8(months(Nights, "\t"))) << dated << InputOptions()
        << QStringList() << QStringList()
        << "data.csv: line 6, column \"Bod\u00f8\": \"1.240\" is ambiguous: nothing in the file shows whether its "
           "period is the decimal mark or stands between thousands: it is 1.24 with --decimal . and 1240 with "
           "--decimal ,";
    // The big-endian mark and byte order with LF line ends. It reads to the same year as the
    // little-endian file.
    QTest::addRow("UTF-16 big-endian") << utf16("Month\tBod\u00f8\n" + QString::fromUtf8(months(Nights, "\t", "\n")),
        true) << dated << decimal(',') << QStringList { QString(NightsYear).replace("Nights", "Bod\u00f8") }
                                       << QStringList() << "";
    // The encoding is set directly as an InputFile::Encoding value rather than through Named, with
    // a decimal comma for the Nights cells.
    InputOptions cp1252;
    cp1252.Encoding = InputFile::Encoding::Windows1252;
    cp1252.Decimal = ',';
    // The header's two high bytes are valid windows-1252. The expected name shows how they read
    // once the encoding is stated.
    QTest::addRow("windows-1252 stated") << "Month;Bod\xf8 \x80\n" + months(Nights, ";", "\n") << dated << cp1252
                                         << QStringList { QString(NightsYear).replace("Nights", "Bod\u00f8 \u20ac") }
                                         << QStringList() << "";
    // Bytes that are not UTF-8 are refused with the encodings the whole file reads in, never kept
    // as they are under a name that shows them as U+FFFD.
    QTest::addRow("windows-1252 not stated")
        << "Month;Bod\xf8\n" + months(Nights, ";", "\n") << dated << decimal(',') << QStringList() << QStringList()
        << "data.csv: line 1, field 2: \"Bod\\xf8\" is not UTF-8 text; give --encoding windows-1252 (or iso-8859-2, "
           "windows-1250)";
    // Plain integers, so the CJK cases test encodings alone, with no decimal marks involved.
    const QStringList guests = { "15230", "13870", "17140", "16920", "18450", "17310", "21580", "26790", "18030",
        "17660", "15120", "16480" };
    // A two-word CJK header over comma rows. Converted to a legacy encoding, it gives multi-byte
    // characters on the first line only.
    const QString japanese = "\u5e74\u6708,\u5bbf\u6cca\u8005\u6570\r\n" + QString::fromUtf8(months(guests, ","));
    const QString japaneseYear
        = "\u5bbf\u6cca\u8005\u6570 2019: 15230 13870 17140 16920 18450 17310 21580 26790 18030 17660 15120 16480";
    // Stated as the name a user would type, the Shift_JIS file decodes and the series keeps its
    // CJK name.
    QTest::addRow("Shift_JIS stated") << encoded(japanese, "SHIFT_JIS") << dated << stated("shift_jis")
                                      << QStringList { japaneseYear } << QStringList() << "";
    // Unstated, the first field's bytes are shown escaped where they are not ASCII. Shift_JIS is
    // suggested first and gb18030 second.
    QTest::addRow("Shift_JIS not stated")
        << encoded(japanese, "SHIFT_JIS") << dated << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 1, field 1: \"\\x94N\\x8c\\x8e\" is not UTF-8 text; give --encoding shift_jis (or gb18030)";
    // Stating UTF-8 is refused with the same message as stating nothing, so the advice still names
    // the encoding that does read the file.
    QTest::addRow("Shift_JIS stated as UTF-8")
        << encoded(japanese, "SHIFT_JIS") << dated << stated("UTF-8") << QStringList() << QStringList()
        << "data.csv: line 1, field 1: \"\\x94N\\x8c\\x8e\" is not UTF-8 text; give --encoding shift_jis (or gb18030)";
    QTest::addRow("Shift_JIS with a byte it does not have")
        << encoded(japanese, "SHIFT_JIS")
               .replace("\r\n2019-04",
                   "\r\n\xff"
                   "2019-04")
        << dated << stated("shift_jis") << QStringList() << QStringList()
        << "data.csv: line 5: \"\\xff201\" is not shift_jis text (--encoding shift_jis); no common encoding "
           "(shift_jis, "
           "gb18030, euc-jp, big5, euc-kr, windows-1252, iso-8859-2, windows-1250, windows-1251, koi8-r) reads the "
           "file as text: --encoding names the one it is in, any that iconv converts";
    QTest::addRow("Shift_JIS cut off inside a character")
        << encoded(japanese, "SHIFT_JIS") + "\x94" << dated << stated("shift_jis") << QStringList() << QStringList()
        << "data.csv: line 14: \"\\x94\" at the file's end is not shift_jis text (--encoding shift_jis); no common "
           "encoding (shift_jis, gb18030, euc-jp, big5, euc-kr, windows-1252, iso-8859-2, windows-1250, "
           "windows-1251, koi8-r) reads the file as text: --encoding names the one it is in, any that iconv converts";
    // A Chinese header over the same values, with LF line ends.
    const QString chinese = "\u6708\u4efd,\u6e38\u5ba2\u4eba\u6570\n" + QString::fromUtf8(months(guests, ",", "\n"));
    // The expected line reuses japaneseYear with only the series name replaced, since the values
    // are the same guests list.
    QTest::addRow("GB18030 stated")
        << encoded(chinese, "GB18030") << dated << stated("gb18030")
        << QStringList { QString(japaneseYear).replace("\u5bbf\u6cca\u8005\u6570", "\u6e38\u5ba2\u4eba\u6570") }
        << QStringList() << "";
    // Unstated GB18030 is refused with gb18030 suggested first and euc-jp second.
    QTest::addRow("GB18030 not stated")
        << encoded(chinese, "GB18030") << dated << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 1, field 1: \"\\xd4\u00b7\\xdd\" is not UTF-8 text; give --encoding gb18030 (or euc-jp)";
    // EUC-KR stated by name reads to the same values under a Korean series name.
    QTest::addRow("EUC-KR stated")
        << encoded("\uc5f0\uc6d4,\ubc29\ubb38\uac1d\n" + QString::fromUtf8(months(guests, ",", "\n")), "EUC-KR")
        << dated << stated("euc-kr")
        << QStringList { QString(japaneseYear).replace("\u5bbf\u6cca\u8005\u6570", "\ubc29\ubb38\uac1d") }
        << QStringList() << "";
    // A Czech office's export: windows-1250, whose \u017e is a C1 control in ISO-8859-2.
    const QString czech = "M\u011bs\u00edc;Pr\u016fm\u011brn\u00e1 mzda;Po\u010det \u017een\r\n"
        + QString::fromUtf8(months({ "31204;12", "30981;12", "32450;13", "33012;13", "33870;13", "35120;14", "34060;14",
                                       "33598;14", "33911;14", "34407;15", "35002;15", "40316;15" },
            ";"));
    // Two series, the wage and a count, built from "31204;12"-style values. Only the first is
    // checked, since exports compares the leading years only.
    QTest::addRow("windows-1250 stated") << encoded(czech, "WINDOWS-1250") << dated << stated("windows-1250", ',')
                                         << QStringList { "Pr\u016fm\u011brn\u00e1 mzda 2019: 31204 30981 32450 "
                                                          "33012 33870 35120 34060 33598 33911 34407 35002 40316" }
                                         << QStringList() << "";
    // Unstated, the Czech header is refused with windows-1250 suggested first and windows-1252
    // second.
    QTest::addRow("windows-1250 not stated")
        << encoded(czech, "WINDOWS-1250") << dated << decimal(',') << QStringList() << QStringList()
        << "data.csv: line 1, field 1: \"M\\xecs\\xedc\" is not UTF-8 text; give --encoding windows-1250 (or "
           "windows-1252)";
    // An ISO-8859-2 header is refused with that encoding alone suggested.
    QTest::addRow("ISO-8859-2 not stated")
        << encoded("Miesi\u0105c;Noclegi\n" + QString::fromUtf8(months(Nights, ";", "\n")), "ISO-8859-2") << dated
        << decimal(',') << QStringList() << QStringList()
        << "data.csv: line 1, field 1: \"Miesi\\xb1c\" is not UTF-8 text; give --encoding iso-8859-2";
    const QString russian = "\u041c\u0435\u0441\u044f\u0446;\u041d\u043e\u0447\u0451\u0432\u043a\u0438\n"
        + QString::fromUtf8(months(Nights, ";", "\n"));
    // KOI8-R and windows-1251 encode the same Russian header differently. Each unstated file is
    // refused naming only its own encoding.
    QTest::addRow("KOI8-R not stated") << encoded(russian, "KOI8-R") << dated << decimal(',') << QStringList()
                                       << QStringList()
                                       << "data.csv: line 1, field 1: \"\\xed\\xc5\\xd3\\xd1\\xc3\" is not UTF-8 "
                                          "text; give --encoding koi8-r";
    // The windows-1251 counterpart of the KOI8-R case. Its first field's escaped bytes differ, and
    // so does the single suggestion.
    QTest::addRow("windows-1251 not stated")
        << encoded(russian, "WINDOWS-1251") << dated << decimal(',') << QStringList() << QStringList()
        << "data.csv: line 1, field 1: \"\\xcc\\xe5\\xf1\\xff\\xf6\" is "
           "not UTF-8 text; give --encoding windows-1251";
    // A French spreadsheet's no-break space between thousands, saved as windows-1252.
    QTest::addRow("a windows-1252 no-break space in a cell")
        << "Month;Nights\r\n"
            + months(Nights).replace("1.240",
                "1\xa0"
                "240")
        << dated << decimal(',') << QStringList() << QStringList()
        << "data.csv: line 6, field 2: \"1\\xa0240\" is not UTF-8 text; give --encoding windows-1252 (or iso-8859-2, "
           "windows-1250, windows-1251)";

    // Around the data.
    InputOptions title = decimal(',');
    // SkipLines 2 passes over the title and the unit line, so the header is the third line.
    title.SkipLines = 2;
    QTest::addRow("title, footnotes")
        << bom + "Nights spent; hotels\r\nUnit: nights\r\nMonth;Nights\r\n" + months(Nights)
            + ";\r\nSource: Statistics Norway;\r\n* provisional\r\n"
        << dated << title << QStringList { NightsYear }
        << QStringList { "data.csv: line 17: \"Source: Statistics Norway\" is not a date: the data end on the line "
                         "before, and this row and those after it are taken as footnotes" }
        << "";
    QTest::addRow("a date below a footnote")
        << "Month;Nights\n" + months(Nights, ";", "\n") + "* provisional\n2020-01;5\n"
        << dated << decimal(',') << QStringList()
        << QStringList { "data.csv: line 14: \"* provisional\" is not a date: the data end on the line before, and "
                         "this row and those after it are taken as footnotes" }
        << "data.csv: line 15, column \"Month\": the date \"2020-01\" stands below the footnote on line 14: footnotes "
           "end the data, so a row of data after them is taken for an error";
    // "2019-13" has the shape of a date, so it is refused as a bad date instead of being taken for
    // a footnote.
    QTest::addRow("a mistyped date is no footnote")
        << "Month;Nights\n" + months(Nights, ";", "\n") + "2019-13;5\n"
        << dated << decimal(',') << QStringList() << QStringList()
        << "data.csv: line 14, column \"Month\": \"2019-13\" is not a month date (YYYY-MM, YYYY-MM-DD, an ISO "
           "date-time, YYYY/MM, YYYY/MM/DD, YYYYMM, YYYYMnn, YYYY-Mnn, 2019-1, 2019.01, 01/2019, Jan 2019, 2019 Jan, "
           "janv. 2019, 01.01.2019; other forms, such as Jan-19 or day serials, with --date-format)";
    // Each row is an R-style quoted row number, a quoted first-of-month date and a value m*10, so
    // the first row is "\"1\",\"2019-01-01\",10".
    QByteArray rows;
    for (int m = 1; m <= 12; ++m)
        rows += "\"" + QByteArray::number(m) + "\",\"2019-" + QByteArray::number(m).rightJustified(2, '0') + "-01\","
            + QByteArray::number(m * 10) + "\n";
    // The header's first name is the empty quoted string. The column counts 1, 2, ..., so it is
    // left out as row numbers.
    QTest::addRow("R write.csv with row names")
        << "\"\",\"date\",\"value\"\n" + rows << dated << InputOptions()
        << QStringList { "value 2019: 10 20 30 40 50 60 70 80 90 100 110 120" }
        << QStringList { "data.csv: the unnamed first column holds row numbers (1, ...): it is left out" } << "";
    // pandas writes its index unquoted from 0, with values as m.0, so "0,2019-01-01,1.0" is the
    // first row.
    QByteArray pandas;
    for (int m = 0; m < 12; ++m)
        pandas += QByteArray::number(m) + ",2019-" + QByteArray::number(m + 1).rightJustified(2, '0') + "-01,"
            + QByteArray::number(m + 1) + ".0\n";
    QTest::addRow("pandas to_csv with its index")
        << ",date,value\n" + pandas << dated << InputOptions()
        << QStringList { "value 2019: 1 2 3 4 5 6 7 8 9 10 11 12" }
        << QStringList { "data.csv: the unnamed first column holds row numbers (0, ...): it is left out" } << "";
    QTest::addRow("pandas index that skips a row")
        << QByteArray(",date,value\n0,2019-01-01,1.0\n2,2019-02-01,2.0\n") << dated << InputOptions() << QStringList()
        << QStringList { "data.csv: the unnamed first column holds row numbers (0, ...): it is left out" }
        << "data.csv: line 3, column 1: \"2\" breaks the row numbers of the unnamed first column (1 was next); name "
           "the column in the header to read it as a series";
    // A bad first date is the date's fault, not the row numbers'.
    const QString notMonthDate = " is not a month date (YYYY-MM, YYYY-MM-DD, an ISO date-time, YYYY/MM, YYYY/MM/DD, "
                                 "YYYYMM, YYYYMnn, YYYY-Mnn, 2019-1, 2019.01, 01/2019, Jan 2019, 2019 Jan, janv. 2019, "
                                 "01.01.2019; other forms, such as Jan-19 or day serials, with --date-format)";
    // mid(indexOf('\n') + 1) drops the first built row, so the bad date stands in for January. The
    // index is still counted from 0, so the error falls on the date and not on the row numbers.
    QTest::addRow("pandas index, a bad first date")
        << ",date,value\n0,2019-13-01,1.0\n" + pandas.mid(pandas.indexOf('\n') + 1) << dated << InputOptions()
        << QStringList()
        << QStringList { "data.csv: the unnamed first column holds row numbers (0, ...): it is left out" }
        << "data.csv: line 2, column \"date\": \"2019-13-01\"" + notMonthDate;
    // The same case with R's quoted numbering from 1.
    QTest::addRow("R write.csv with row names, a bad first date")
        << "\"\",\"date\",\"value\"\n\"1\",\"2019-13-01\",10\n" + rows.mid(rows.indexOf('\n') + 1) << dated
        << InputOptions() << QStringList()
        << QStringList { "data.csv: the unnamed first column holds row numbers (1, ...): it is left out" }
        << "data.csv: line 2, column \"date\": \"2019-13-01\"" + notMonthDate;
    // An unnamed first column that holds dates stays the date column and is not taken for row
    // numbers.
    QTest::addRow("unnamed date column stays the dates")
        << ",Oslo\n" + months({ "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" }, ",", "\n") << dated
        << InputOptions() << QStringList { "Oslo 2019: 1 2 3 4 5 6 7 8 9 10 11 12" } << QStringList() << "";

    // Dates.
    QTest::addRow("American dates refused")
        << QByteArray("date,value\n1/31/2019,5\n") << dated << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 2, column \"date\": \"1/31/2019\" is a date with a day, and which of its numbers is the "
           "month cannot be told (1/2/2019 is 1 February or January 2): give --date-format, such as %d/%m/%Y or "
           "%m/%d/%Y";
    InputOptions american;
    // States month/day/year, so "1/28/2019" is read as January 2019.
    american.DateFormat = "%m/%d/%Y";
    QByteArray us;
    // Each row is month "/28/2019," and the month's number, so the year reads 1 to 12.
    for (int m = 1; m <= 12; ++m)
        us += QByteArray::number(m) + "/28/2019," + QByteArray::number(m) + "\n";
    QTest::addRow("American dates with --date-format")
        << "date,value\n" + us << dated << american << QStringList { "value 2019: 1 2 3 4 5 6 7 8 9 10 11 12" }
        << QStringList() << "";
    QByteArray names;
    // "Jan 2019;1" style rows: English month names before the year, each value 1.
    for (const char* month : { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" })
        names += QByteArray(month) + " 2019;1\n";
    QTest::addRow("month names") << "Month;v\n" + names << dated << InputOptions()
                                 << QStringList { "v 2019: 1 1 1 1 1 1 1 1 1 1 1 1" } << QStringList() << "";
    // A quarter in the date column is refused, not left out as a period.
    QTest::addRow("quarters refused")
        << QByteArray("TIME;v\n2019Q1;1\n") << dated << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 2, column \"TIME\": \"2019Q1\" is a quarter: the report reads monthly series only";

    // SDMX-CSV, as Eurostat, the ECB and the OECD's .Stat write it.
    const InputKind sdmx = InputKind::Sdmx;
    // section(' ', 0, 0) takes the value before the blank, and section(' ', 1) takes everything
    // after it, which is empty for unflagged cells. "801456 p" gives "801456" and ",p", so each
    // row ends with its OBS_VALUE and OBS_FLAG columns.
    QStringList staysValues, staysFlags;
    for (const QString& cell : Stays) {
        staysValues << cell.section(' ', 0, 0);
        staysFlags << "," + cell.section(' ', 1);
    }
    // The label joins the unit, c_resid and geo values as "NR / DOM / AT". DATAFLOW, LAST UPDATE
    // and freq stay out of it. OBS_FLAG supplies the same flags the TSV carries in its cells.
    QTest::addRow("Eurostat SDMX-CSV with OBS_FLAG")
        << "DATAFLOW,LAST UPDATE,freq,unit,c_resid,geo,TIME_PERIOD,OBS_VALUE,OBS_FLAG\n"
            + sdmxMonths("ESTAT:TOUR_OCC_NIM(1.0),22/11/24 23:00:00,M,NR,DOM,AT,", staysValues, staysFlags)
        << sdmx << InputOptions() << QStringList { StaysYear } << QStringList() << "";
    // Header and cells carry "code: label" forms. The expected label keeps the unit cell whole,
    // "NR: Nights".
    QTest::addRow("SDMX-CSV with labels")
        << "DATAFLOW,FREQ: Frequency,UNIT: Unit,TIME_PERIOD: Time,OBS_VALUE\n"
            + sdmxMonths("ESTAT:X(1.0),M: Monthly,NR: Nights,", NightsPlain, {})
        << sdmx << InputOptions() << QStringList { QString(NightsYear).replace("Nights", "NR: Nights") }
        << QStringList() << "";
    // UNIT_MULT 3 scales each value by 10^3, so "1.1" reads as 1100 and "2.25" as 2250. OBS_STATUS
    // E in March becomes the only flag, and the quoted TITLE with a comma stays one field.
    QTest::addRow("ECB data with UNIT_MULT 3 and OBS_STATUS")
        << "KEY,FREQ,REF_AREA,ADJUSTMENT,TIME_PERIOD,OBS_VALUE,OBS_STATUS,OBS_CONF,UNIT_MULT,TITLE\n"
            + sdmxMonths("BSI.M.U2.N,M,U2,N,", { "1.1", "2.25", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" },
                { ",A,F,3,\"Loans, total\"", ",A,F,3,Loans", ",E,F,3,Loans", ",A,F,3,Loans", ",A,F,3,Loans",
                    ",A,F,3,Loans", ",A,F,3,Loans", ",A,F,3,Loans", ",A,F,3,Loans", ",A,F,3,Loans", ",A,F,3,Loans",
                    ",A,F,3,Loans" })
        << sdmx << InputOptions()
        << QStringList { "U2 / N 2019: 1100 2250 3000 4000 5000 6000 7000 8000 9000 10000 11000 12000 (flags: E "
                         "in MAR)" }
        << QStringList() << "";
    // SDMX-CSV 2.0's STRUCTURE, STRUCTURE_ID and ACTION columns lead the row. The label is the
    // REF_AREA value alone.
    QTest::addRow("SDMX-CSV 2.0") << "STRUCTURE,STRUCTURE_ID,ACTION,REF_AREA,FREQ,TIME_PERIOD,OBS_VALUE\n"
            + sdmxMonths("dataflow,OECD.SDD:DF_X(1.0),I,NOR,M,", NightsPlain, {})
                                  << sdmx << InputOptions()
                                  << QStringList { QString(NightsYear).replace("Nights", "NOR") } << QStringList()
                                  << "";
    // Its only row is annual, so it is left out with a notice, and the read then fails for lack of
    // values.
    QTest::addRow("SDMX annual rows only")
        << QByteArray("DATAFLOW,FREQ,GEO,TIME_PERIOD,OBS_VALUE\nESTAT:X(1.0),A,AT,2019,9214000\n") << sdmx
        << InputOptions() << QStringList()
        << QStringList { "data.csv: 1 row of periods other than months (\"FREQ A\") is left out: the report reads "
                         "monthly series" }
        << "data.csv: the file holds no values";
    // A quarterly row before the months and an annual row after them are counted together in one
    // notice.
    QTest::addRow("SDMX quarterly and annual rows beside the monthly ones")
        << "DATAFLOW,FREQ,GEO,TIME_PERIOD,OBS_VALUE\nESTAT:X(1.0),Q,NO,2019-Q1,1757\n"
            + sdmxMonths("ESTAT:X(1.0),M,NO,", NightsPlain, {}) + "ESTAT:X(1.0),A,NO,2019,21000\n"
        << sdmx << InputOptions() << QStringList { QString(NightsYear).replace("Nights", "NO") }
        << QStringList { "data.csv: 2 rows of periods other than months (\"FREQ Q\", ...) are left out: the report "
                         "reads monthly series" }
        << "";
    // An attribute column before TIME_PERIOD leaves the series-naming columns uncertain, so the
    // read is refused, pointing to --id-columns.
    QTest::addRow("SDMX attribute among the dimensions")
        << QByteArray("DATAFLOW,FREQ,OBS_FLAG,GEO,TIME_PERIOD,OBS_VALUE\nESTAT:X(1.0),M,p,AT,2019-01,1\n") << sdmx
        << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 1: the attribute \"OBS_FLAG\" stands among the dimensions, before TIME_PERIOD, so the "
           "columns naming a series are not certain; --id-columns NAME,... names them";
    // UNIT_MULT is stated on one row and empty on the next, so the unit of the second value is
    // uncertain and the read is refused there.
    QTest::addRow("SDMX UNIT_MULT on some rows only")
        << QByteArray("DATAFLOW,FREQ,GEO,TIME_PERIOD,OBS_VALUE,UNIT_MULT\nX,M,AT,2019-01,1,3\nX,M,AT,2019-02,2,\n")
        << sdmx << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 3, column \"UNIT_MULT\": empty where line 2 states one: the unit of the values is not "
           "certain";
    // A grouped value cannot be scaled with certainty under UNIT_MULT 6, so it is refused.
    QTest::addRow("SDMX UNIT_MULT beside a grouped number")
        << QByteArray("DATAFLOW,FREQ,GEO,TIME_PERIOD,OBS_VALUE,UNIT_MULT\nX,M,AT,2019-01,1 240,6\n") << sdmx
        << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 2, column \"OBS_VALUE\": \"1 240\" is not plain digits and UNIT_MULT is 6: the value in "
           "units of 10^6 is not certain";

    // Eurostat's bulk TSV.
    const InputKind eurostat = InputKind::Eurostat;
    // The headings run newest first with flagged cells, and the year reads to the same StaysYear
    // as the SDMX-CSV file.
    QTest::addRow("Eurostat TSV newest first, flags")
        << eurostatFile("unit,c_resid,geo", "-", { { "NR,DOM,AT", Stays } }) << eurostat << InputOptions()
        << QStringList { StaysYear } << QStringList() << "";
    // May becomes ": c", missing and confidential, and June a bare ":". The expected line lists
    // both gaps, then the flags of the cells still present.
    QStringList confidential = Stays;
    confidential[4] = ": c";
    confidential[5] = ":";
    // "M" as the separator gives "2019M01" headings, and "time" replaces TIME_PERIOD in the corner
    // cell.
    QTest::addRow("Eurostat TSV 2019M01, missing and confidential")
        << eurostatFile("unit,c_resid,geo", "M", { { "NR,DOM,AT", confidential } }, "time") << eurostat
        << InputOptions()
        << QStringList { "NR / DOM / AT 2019: missing: MAY (flag c), JUNE; flags: p in MAR, APR; e in DEC" }
        << QStringList() << "";
    // A freq dimension of M on each key with two keys. The second series differs only in DOM
    // becoming FOR, and freq stays out of both labels.
    QTest::addRow("Eurostat TSV with freq, two series")
        << eurostatFile("freq,unit,c_resid,geo", "-", { { "M,NR,DOM,AT", Stays }, { "M,NR,FOR,AT", Stays } })
        << eurostat << InputOptions() << QStringList { StaysYear, QString(StaysYear).replace("DOM", "FOR") }
        << QStringList() << "";
    QTest::addRow("Eurostat TSV quarterly refused")
        << QByteArray("freq,geo\\TIME_PERIOD\t2019-Q1 \t2019-Q2 \nQ,AT\t1 \t2 \n") << eurostat << InputOptions()
        << QStringList() << QStringList()
        << "data.csv: line 1, column 2: \"2019-Q1\" is a quarter: the report reads monthly series (columns headed "
           "2019-01 or 2019M01)";
    // Year headings are refused the same way.
    QTest::addRow("Eurostat TSV annual refused")
        << QByteArray("geo\\time\t2019 \t2018 \nAT\t1 \t2 \n") << eurostat << InputOptions() << QStringList()
        << QStringList()
        << "data.csv: line 1, column 2: \"2019\" is a year: the report reads monthly series (columns headed 2019-01 "
           "or 2019M01)";
    // February's cell "790,5 " has a decimal comma. The bulk TSV allows only a decimal point, so
    // the cell is refused.
    QStringList comma = Stays;
    comma[1] = "790,5 ";
    QTest::addRow("Eurostat TSV decimal comma refused")
        << eurostatFile("unit,geo", "-", { { "NR,AT", comma } }) << eurostat << InputOptions() << QStringList()
        << QStringList()
        << "data.csv: line 2, column \"2019-02\": \"790,5\" is neither a number (a decimal point, no grouping) nor "
           "\":\", each with a blank and its flag letters after it (\"805203 p\", \": c\")";
    // Two rows with the key "NR,AT" would hold the same series, so both lines are named in the
    // refusal.
    QTest::addRow("Eurostat TSV same key twice")
        << eurostatFile("unit,geo", "-", { { "NR,AT", Stays }, { "NR,AT", Stays } }) << eurostat << InputOptions()
        << QStringList() << QStringList() << "data.csv: lines 2 and 3 both hold the series \"NR / AT\"";
    // A key whose freq is Q is refused even though the headings are monthly.
    QTest::addRow("Eurostat TSV monthly row among quarterly")
        << eurostatFile("freq,geo", "-", { { "Q,AT", Stays } }) << eurostat << InputOptions() << QStringList()
        << QStringList()
        << "data.csv: line 2, column 1: \"Q,AT\": the frequency \"Q\" is not M: the report reads monthly series only";
}

// Runs one exports_data row: it writes the bytes to data.csv, reads them with the row's kind and
// options, then compares the error, the success flag, the leading years and every notice.
void TestExports::exports()
{
    QFETCH(QByteArray, content);
    QFETCH(InputKind, kind);
    QFETCH(InputOptions, options);
    QFETCH(QStringList, years);
    QFETCH(QStringList, notices);
    QFETCH(QString, error);

    const QString path = m_dir->write("data.csv", content);
    // The folder is passed with its trailing '/' so that "folder/" is stripped and the messages
    // begin "data.csv:".
    const Result result = read(path.toStdString(), kind, options, m_dir->path() + "/");
    QCOMPARE(result.error, error);
    // A row that expects an error must fail, and a row with an empty error must succeed.
    QCOMPARE(result.ok, error.isEmpty());
    // Compares only as many years as the row lists. mid(0, 0) is empty, so a row with an empty
    // list checks nothing about the years read.
    QCOMPARE(result.years.mid(0, years.size()), years);
    QCOMPARE(result.notices, notices);
}

void TestExports::utf16AcrossRefills()
{
    // A name outside the Basic Multilingual Plane (a surrogate pair) on every row, so that the
    // buffer's refills fall between the halves of some pair.
    const QString clef = QString::fromUtf8("\xf0\x9d\x84\x9e");
    const QString name = "v" + clef;
    QString text = "Month\t" + name + "\tnote\r\n";
    int rows = 0;
    // text.size() counts UTF-16 code units of two bytes each, so the loop ends once the file
    // exceeds three read buffers. Whole years are added, so rows is always a multiple of 12.
    for (int year = 2000; text.size() * 2 < qsizetype(3 * InputFile::BufferSize()); ++year) {
        for (int m = 1; m <= 12; ++m, ++rows)
            text += QString("%1-%2\t%3\t%4\r\n").arg(year).arg(m, 2, 10, QChar('0')).arg(m).arg(clef.repeated(m));
    }
    const QString path = m_dir->write("unicode.txt", utf16(text));
    const Result result = read(path.toStdString(), InputKind::Dated, InputOptions(), m_dir->path() + "/");
    QCOMPARE(result.error, QString());
    // One series with rows / 12 complete years. With 300 rows that is 25 years, and the last is
    // 2000 + 25 - 1 = 2024.
    QCOMPARE(result.years.size(), rows / 12);
    // The last year shows the series name with the pair intact and the values 1 to 12, which fails
    // if a refill split a pair wrongly.
    QCOMPARE(result.years.back(), name + QString(" %1: 1 2 3 4 5 6 7 8 9 10 11 12").arg(2000 + rows / 12 - 1));
}

void TestExports::iconvAcrossRefills_data()
{
    // Each row names an encoding that iconv can open and a character it encodes in two, three or
    // four bytes.
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("character");

    QTest::addRow("Shift_JIS, two bytes") << QByteArray("SHIFT_JIS") << "\u5bbf";
    QTest::addRow("EUC-JP, three bytes") << QByteArray("EUC-JP") << "\u4e02";
    // The four-byte case is a character outside the Basic Multilingual Plane, given as UTF-8
    // bytes.
    QTest::addRow("GB18030, four bytes") << QByteArray("GB18030") << QString::fromUtf8("\xf0\xa0\x80\x80");
}

void TestExports::iconvAcrossRefills()
{
    // A character of several bytes on every row, repeated a varying number of times, so that the
    // buffer's refills fall inside some of them.
    QFETCH(QByteArray, encoding);
    QFETCH(QString, character);
    const QString name = "v" + character;
    QString text = "Month\t" + name + "\tnote\r\n";
    int rows = 0;
    // The bound counts UTF-16 units. Each unit encodes to at least one byte here, so the encoded
    // file is at least three buffers long.
    for (int year = 2000; text.size() < qsizetype(3 * InputFile::BufferSize()); ++year) {
        for (int m = 1; m <= 12; ++m, ++rows)
            text += QString("%1-%2\t%3\t%4\r\n").arg(year).arg(m, 2, 10, QChar('0')).arg(m).arg(character.repeated(m));
    }
    const QString path = m_dir->write("legacy.txt", encoded(text, encoding.constData()));
    // The encoding is stated through the namespace-scope helper, exactly as the row names it to
    // iconv.
    const Result result
        = read(path.toStdString(), InputKind::Dated, ::stated(encoding.constData()), m_dir->path() + "/");
    QCOMPARE(result.error, QString());
    QCOMPARE(result.years.size(), rows / 12);
    // A split character would corrupt the series name or fail the read, so matching the last year
    // checks decoding across every refill.
    QCOMPARE(result.years.back(), name + QString(" %1: 1 2 3 4 5 6 7 8 9 10 11 12").arg(2000 + rows / 12 - 1));
}

void TestExports::notTextFarIn_data()
{
    QTest::addColumn<QByteArray>("encoding"); // empty: not stated
    QTest::addColumn<QByteArray>("bad"); // the note on one row far into the file
    QTest::addColumn<bool>("standardInput");
    QTest::addColumn<QString>("error"); // after "line N"

    // Latin-1 bytes among UTF-8 text deep in the file are refused at field 3 of their line, with
    // windows-1252 suggested first.
    QTest::addRow("Latin-1 in a UTF-8 file")
        << QByteArray() << QByteArray("d\xe9j\xe0 vu") << false
        << ", field 3: \"d\\xe9j\\xe0 vu\" is not UTF-8 text; give --encoding windows-1252 (or iso-8859-2, "
           "windows-1250)";
    // Read once: the advice comes from the text in the buffer.
    QTest::addRow("Latin-1 in UTF-8 from standard input")
        << QByteArray() << QByteArray("d\xe9j\xe0 vu") << true
        << ", field 3: \"d\\xe9j\\xe0 vu\" is not UTF-8 text; give --encoding windows-1252 (or iso-8859-2, "
           "windows-1250)";
    // A Shift_JIS file whose note ends in a 0xff byte. The message quotes that byte and the CR, LF
    // and digit after it, and echoes the encoding as stated, in capitals.
    QTest::addRow("a byte Shift_JIS does not have")
        << QByteArray("SHIFT_JIS") << QByteArray("\x8f\x68\xff") << false
        << ": \"\\xff\\x0d\\x0a2\" is not SHIFT_JIS text (--encoding SHIFT_JIS); no common encoding (shift_jis, "
           "gb18030, euc-jp, big5, euc-kr, windows-1252, iso-8859-2, windows-1250, windows-1251, koi8-r) reads the "
           "file as text: --encoding names the one it is in, any that iconv converts";
}

void TestExports::notTextFarIn()
{
    // The refusal names the line of the bytes, though the buffer was refilled many times before.
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, bad);
    QFETCH(bool, standardInput);
    QFETCH(QString, error);
    // Without an encoding the note is ASCII. With one, the note is CJK, so every row before the
    // bad one holds multi-byte characters.
    const QString note = encoding.isEmpty() ? "ok" : "\u5bbf\u6cca";
    QString text = "Month,Nights,note\r\n";
    // Starts at 1 for the header and counts each row added, so after the loop it is the number of
    // the last generated line and the bad row is line + 1.
    long long line = 1;
    for (int year = 2000; text.size() < qsizetype(3 * InputFile::BufferSize()); ++year) {
        for (int m = 1; m <= 12; ++m, ++line)
            text += QString("%1-%2,%3,%4\r\n").arg(year).arg(m, 2, 10, QChar('0')).arg(m).arg(note);
    }
    const QByteArray before = encoding.isEmpty() ? text.toUtf8() : encoded(text, encoding.constData());
    // One good row follows the bad one, so the bad bytes are not at the file's end.
    const QByteArray content = before + "2100-01,1," + bad + "\r\n2100-02,1,ok\r\n";
    const QString path = m_dir->write("late.csv", content);
    InputOptions options;
    if (!encoding.isEmpty())
        options = ::stated(encoding.constData());
    Result result;
    if (standardInput) {
        // freopen makes the file the process's standard input, and the path "-" then tells the
        // reader to use it. The folder is empty because the messages say "standard input".
        QVERIFY(std::freopen(path.toLocal8Bit().constData(), "rb", stdin));
        result = read("-", InputKind::Dated, options, QString());
    } else {
        result = read(path.toStdString(), InputKind::Dated, options, m_dir->path() + "/");
    }
    // Prefixes the row's error tail with the source's name and the bad row's number, so the
    // refusal must name the line even after many refills.
    QCOMPARE(
        result.error, (standardInput ? "standard input" : "late.csv") + QString(": line %1").arg(line + 1) + error);
}

void TestExports::standardInputNamed()
{
    // Read once: only the rows read so far can show the marks, though a later one would.
    QVERIFY(std::freopen(
        m_dir->write("in.csv", "date;v\n2019-01;1.240\n2019-02;0,5\n").toLocal8Bit().constData(), "rb", stdin));
    const Result result = read("-", InputKind::Dated, InputOptions(), QString());
    // The message says "nothing read so far", where a file read by name says "nothing in the
    // file".
    QCOMPARE(result.error,
        "standard input: line 2, column \"v\": \"1.240\" is ambiguous: nothing read so far shows whether its period "
        "is the decimal mark or stands between thousands: it is 1.24 with --decimal . and 1240 with --decimal ,");
}

void TestExports::manySeries()
{
    // A dated file with 5,000 series, beyond the 4,096 fields a line once held.
    QByteArray header = "date";
    QByteArray row;
    // Builds a header of 5000 series names, s0 to s4999, and a row whose cells repeat each
    // column's index. Each of the twelve months reuses that same row.
    for (int c = 0; c < 5000; ++c) {
        header += ",s" + QByteArray::number(c);
        row += "," + QByteArray::number(c);
    }
    QByteArray content = header + "\n";
    for (int m = 1; m <= 12; ++m)
        content += "2019-" + QByteArray::number(m).rightJustified(2, '0') + row + "\n";
    const QString path = m_dir->write("wide.csv", content);
    const Result result = read(path.toStdString(), InputKind::Dated, InputOptions(), m_dir->path() + "/");
    QCOMPARE(result.error, QString());
    // One year per series, so 5000 lines, with s4999's value 4999 in every month.
    QCOMPARE(result.years.size(), 5000);
    QCOMPARE(result.years.back(), "s4999 2019: 4999 4999 4999 4999 4999 4999 4999 4999 4999 4999 4999 4999");
}

void TestExports::titleAboveTable()
{
    // The title line holds letters and no months: without --skip it would make the file dated.
    const QString path = m_dir->write("table.csv",
        "Nights spent at hotels, Oslo\r\nYear;Jan;Feb;Mar;Apr;May;Jun;Jul;Aug;Sep;Oct;Nov;Dec\r\n"
        "2019;412;530;815;960;1.240;3.480;4.120;3.950;1.870;905;610;450\r\n");
    // Plain is only a starting value. The QVERIFY below requires detection to succeed.
    InputKind kind = InputKind::Plain;
    std::string why, error;
    // Passes 1 after the output arguments, matching the SkipLines of 1 the read below uses.
    QVERIFY(DetectInputKind(path.toStdString(), kind, why, error, 1));
    QCOMPARE(kind, InputKind::Table);
    InputOptions options = decimal(',');
    options.SkipLines = 1;
    const Result result = read(path.toStdString(), kind, options, m_dir->path() + "/");
    QCOMPARE(result.error, QString());
    // The series is named after the file, "table" for table.csv. --decimal , reads the grouped
    // cells as thousands.
    QCOMPARE(result.years, QStringList { "table 2019: 412 530 815 960 1240 3480 4120 3950 1870 905 610 450" });
}

// Month names in other languages and the date forms that need an option, in whole files: the
// layout is detected as the command detects it, then read.
void TestExports::monthNamesAndDateForms_data()
{
    // Each row gives the file, the options, the kind detection must report, the complete expected
    // years, and the error. Rows list no notices.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputOptions>("options");
    QTest::addColumn<InputKind>("kind"); // as detected
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QString>("error");

    const QByteArray bom = "\xef\xbb\xbf";
    // Values without marks, so these rows test month names and date forms only. nightsYear is the
    // line every table row reads to.
    const QString nights = "412;530;815;960;1240;3480;4120;3950;1870;905;610;450";
    const QString nightsYear = "data 2019: 412 530 815 960 1240 3480 4120 3950 1870 905 610 450";
    // Excel in a German locale: a byte-order mark, semicolons, CRLF; "Jahr" is the year column.
    QTest::addRow("German table") << bom
            + QString("Jahr;Januar;Februar;März;April;Mai;Juni;Juli;August;September;Oktober;November;Dezember\r\n"
                      "2019;%1\r\n")
                  .arg(nights)
                  .toUtf8() << InputOptions()
                                  << InputKind::Table << QStringList { nightsYear } << "";
    // Abbreviations such as "Mrz", "Okt" and "Dez" are recognised as months.
    QTest::addRow("German table, Excel's abbreviations")
        << bom + QString("Jahr;Jan;Feb;Mrz;Apr;Mai;Jun;Jul;Aug;Sep;Okt;Nov;Dez\r\n2019;%1\r\n").arg(nights).toUtf8()
        << InputOptions() << InputKind::Table << QStringList { nightsYear } << "";
    // Only "mar" is also English: the twelve months together make the table.
    QTest::addRow("Polish table, abbreviations")
        << QString("Rok;sty;lut;mar;kwi;maj;cze;lip;sie;wrz;paź;lis;gru\r\n2019;%1\r\n").arg(nights).toUtf8()
        << InputOptions() << InputKind::Table << QStringList { nightsYear } << "";
    // Columns headed "gen" and "out", with "gen" m and "out" 2m on each month.
    QByteArray energy = "date,gen,out\n";
    for (int m = 1; m <= 12; ++m)
        energy += "2019-" + QByteArray::number(m).rightJustified(2, '0') + "," + QByteArray::number(m) + ","
            + QByteArray::number(m * 2) + "\n";
    // Those headings must not make a table: detection stays Dated, and both columns are read as
    // series.
    QTest::addRow("short foreign abbreviations alone make no table")
        << energy << InputOptions() << InputKind::Dated
        << QStringList { "gen 2019: 1 2 3 4 5 6 7 8 9 10 11 12", "out 2019: 2 4 6 8 10 12 14 16 18 20 22 24" } << "";

    // Excel in a French locale writes its "mmm yyyy" dates so.
    QByteArray french = bom + "Mois;Nuitées\r\n";
    // Month abbreviations with their periods as a French spreadsheet writes them.
    const QStringList frenchMonths
        = { "janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc." };
    for (int m = 0; m < 12; ++m)
        french += (frenchMonths[m] + " 2019;" + nights.split(';')[m] + "\r\n").toUtf8();
    QTest::addRow("French dates") << french << InputOptions() << InputKind::Dated
                                  << QStringList { QString(nightsYear).replace("data", "Nuitées") } << "";

    // A spreadsheet's "mmm-yy": the century is not in the file.
    QByteArray shortYears = "Month,Sales\r\n";
    for (const char* month : { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" })
        shortYears += QByteArray(month) + "-19,5\r\n";
    // A two-digit year is refused without a format, and the message names the --date-format that
    // reads it as 2019.
    QTest::addRow("mmm-yy refused") << shortYears << InputOptions() << InputKind::Dated << QStringList()
                                    << "data.csv: line 2, column \"Month\": \"Jan-19\" has a two-digit year, and "
                                       "which century it is the file does not say: give --date-format %b-%y to read "
                                       "it as 2019 (%y is a year from 2000 to 2099)";
    InputOptions monthYear;
    monthYear.DateFormat = "%b-%y";
    // With %b-%y, "Jan-19" reads as January 2019 and every month's value is 5.
    QTest::addRow("mmm-yy with its --date-format")
        << shortYears << monthYear << InputKind::Dated << QStringList { "Sales 2019: 5 5 5 5 5 5 5 5 5 5 5 5" } << "";

    // Dates whose cells lost their date format: Excel's day serials of the 1900 date system.
    QByteArray serials = "Date,Sales\r\n";
    for (int m = 1; m <= 12; ++m)
        serials += QByteArray::number(QDate(1899, 12, 30).daysTo(QDate(2019, m, m == 2 ? 28 : 1))) + ","
            + QByteArray::number(m) + "\r\n";
    InputOptions serial;
    serial.DateFormat = "serial";
    // --date-format serial turns each serial into its month, and the values 1 to 12 land in order.
    QTest::addRow("day serials with --date-format serial")
        << serials << serial << InputKind::Dated << QStringList { "Sales 2019: 1 2 3 4 5 6 7 8 9 10 11 12" } << "";
    // Without the option a serial is refused, and the message gives 43466's date as a hint.
    QTest::addRow("day serials never guessed")
        << serials << InputOptions() << InputKind::Dated << QStringList()
        << "data.csv: line 2, column \"Date\": \"43466\" is not a month date; if it is a spreadsheet's day serial "
           "(43466 is 2019-01-01), --date-format serial reads it";
}

void TestExports::monthNamesAndDateForms()
{
    QFETCH(QByteArray, content);
    QFETCH(InputOptions, options);
    QFETCH(InputKind, kind);
    QFETCH(QStringList, years);
    QFETCH(QString, error);

    const QString path = m_dir->write("data.csv", content);
    // Detection must report the row's kind before the file is read with that kind, as the command
    // would do it.
    QCOMPARE(detectedKind(path), kind);
    const Result result = read(path.toStdString(), kind, options, m_dir->path() + "/");
    QCOMPARE(result.error, error);
    // All years are compared, not only the leading ones.
    QCOMPARE(result.years, years);
}

// Cells a spreadsheet writes in its cell formats, currencies, percents and accountants'
// negatives, as Excel and LibreOffice export them: read when each column keeps to one form.
void TestExports::spreadsheetCells_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<InputOptions>("options");
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("error");

    const QByteArray bom = "\xef\xbb\xbf";
    const InputKind dated = InputKind::Dated;
    // The middle and end of the refusal every mixed-form case shares; each case adds the cell, the
    // form it breaks and where that form was first seen.
    const QString breaks = " breaks the column's form: its cells hold ";
    const QString oneForm = ", and a column is read only when all its cells are written in one form";

    // Excel in an English locale, "CSV (Comma delimited)": a currency format, and a number format
    // with thousands, each cell with a comma in quotes.
    QByteArray us = "Month,Sales,Units\r\n";
    // Currency cells with comma grouping and decimals. Quoted in the file, their commas stay
    // inside the field.
    const QStringList sales = { "$30,772.79", "$28,410.00", "$31,005.50", "$29,998.10", "$33,120.00", "$35,870.25",
        "$41,002.00", "$40,118.75", "$34,560.00", "$31,870.40", "$29,004.00", "$38,999.99" };
    // Some unit cells are grouped and quoted and others plain. The rows expect both read as whole
    // numbers, with no option given.
    const QStringList units = { "\"1,204\"", "980", "\"1,050\"", "990", "\"1,120\"", "\"1,230\"", "\"1,410\"",
        "\"1,380\"", "\"1,190\"", "\"1,060\"", "970", "\"1,300\"" };
    // The two-argument arg fills %2 with the sales cell, which the format quotes, and %3 with the
    // unit cell as written.
    for (int m = 0; m < 12; ++m)
        us += QString("2019-%1,\"%2\",%3\r\n").arg(m + 1, 2, 10, QChar('0')).arg(sales[m], units[m]).toUtf8();
    // The $ is dropped with one notice citing the first such cell, and the units column needs no
    // notice.
    QTest::addRow("US sales sheet")
        << us << dated << InputOptions()
        << QStringList { "Sales 2019: 30772.79 28410 31005.5 29998.1 33120 35870.25 41002 40118.75 34560 31870.4 29004 "
                         "38999.99",
               "Units 2019: 1204 980 1050 990 1120 1230 1410 1380 1190 1060 970 1300" }
        << QStringList { "data.csv: column \"Sales\" holds amounts in $ (\"$30,772.79\" on line 2): the $ is dropped" }
        << "";

    // Excel in a German locale, "CSV (Trennzeichen-getrennt)": a byte-order mark, semicolons, CRLF.
    QTest::addRow("German sales sheet")
        << bom + "Monat;Umsatz\r\n"
            + months({ "1.234,56 \u20ac", "980,00 \u20ac", "1.010,50 \u20ac", "1.100,00 \u20ac", "1.250,00 \u20ac",
                "1.480,75 \u20ac", "1.720,00 \u20ac", "1.690,20 \u20ac", "1.305,00 \u20ac", "1.150,00 \u20ac",
                "1.020,00 \u20ac", "1.610,40 \u20ac" })
        << dated << InputOptions()
        << QStringList { "Umsatz 2019: 1234.56 980 1010.5 1100 1250 1480.75 1720 1690.2 1305 1150 1020 1610.4" }
        << QStringList { "data.csv: column \"Umsatz\" holds amounts in \u20ac (\"1.234,56 \u20ac\" on line 2): the "
                         "\u20ac is dropped" }
        << "";

    // LibreOffice's percent format in a table of monthly shares.
    const QByteArray shares = "Year,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\r\n"
                              "2019,6.2%,5.8%,7.0%,8.1%,8.9%,9.6%,11.3%,11.0%,8.7%,8.0%,7.4%,8.0%\r\n";
    QTest::addRow("percent share table")
        << shares << InputKind::Table << InputOptions()
        << QStringList { "data 2019: 6.2 5.8 7 8.1 8.9 9.6 11.3 11 8.7 8 7.4 8" }
        << QStringList { "data.csv: the months' cells hold percents (\"6.2%\" on line 2): read as written, 6.2 for "
                         "\"6.2%\"" }
        << "";
    // One plain cell among the percents is refused at that cell, naming the first percent as the
    // form it breaks.
    QTest::addRow("a plain month in a percent share table")
        << QByteArray(shares).replace("5.8%", "5.8") << InputKind::Table << InputOptions() << QStringList()
        << QStringList()
        << "data.csv: line 2, column \"Feb\": \"5.8\"" + breaks + "percents (\"6.2%\" on line 2)" + oneForm;

    // An accountant's sheet: #,##0;(#,##0), its negatives in parentheses, no decimals to show
    // what its commas are.
    QByteArray net = "Month,Net\r\n";
    // Accountants' negatives in parentheses with comma grouping and no decimals, so nothing in the
    // cells shows what a comma is.
    const QStringList netCells = { "12,450", "(2,328)", "8,910", "15,002", "14,870", "(1,045)", "9,300", "11,200",
        "13,480", "10,050", "9,875", "21,500" };
    // Every cell is quoted, so the commas in "12,450" and "(2,328)" stay inside the field.
    for (int m = 0; m < 12; ++m)
        net += QString("2019-%1,\"%2\"\r\n").arg(m + 1, 2, 10, QChar('0')).arg(netCells[m]).toUtf8();
    // With --thousands , "(2,328)" reads as -2328, and the column gets one notice describing the
    // form.
    QTest::addRow("accountant's sheet, --thousands ,")
        << net << dated << thousands(',')
        << QStringList { "Net 2019: 12450 -2328 8910 15002 14870 -1045 9300 11200 13480 10050 9875 21500" }
        << QStringList { "data.csv: column \"Net\" holds accountants' negatives (\"(2,328)\" on line 3): read as "
                         "-2328" }
        << "";
    // Without the option the read is refused at the first cell, "12,450", naming both readings.
    QTest::addRow("accountant's sheet, its commas unsettled")
        << net << dated << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 2, column \"Net\": \"12,450\" is ambiguous with a decimal point and no stated mark "
           "between thousands: 12.45 (give --decimal ,) or 12450 (give --thousands ,)";
    QTest::addRow("a minus among accountants' negatives")
        << QByteArray(net).replace("\"(1,045)\"", "-1045") << dated << thousands(',') << QStringList() << QStringList()
        << "data.csv: line 3, column \"Net\": \"(2,328)\"" + breaks + "negatives with a minus (\"-1045\" on line 7)"
            + oneForm;

    // Mixed forms, and text that merely holds such characters.
    QTest::addRow("dollars and euros in one column")
        << QString("Month,Price\r\n2019-01,$5.00\r\n2019-02,\u20ac5.00\r\n").toUtf8() << dated << InputOptions()
        << QStringList() << QStringList()
        << "data.csv: line 3, column \"Price\": \"\u20ac5.00\"" + breaks + "amounts in $ (\"$5.00\" on line 2)"
            + oneForm;
    QTest::addRow("plain numbers above a percent")
        << "Month,Share\r\n" + months({ "5", "5.5%", "6%", "6%", "7%", "7%", "8%", "8%", "9%", "9%", "9%", "9%" }, ",")
        << dated << InputOptions() << QStringList() << QStringList()
        << "data.csv: line 2, column \"Share\": \"5\"" + breaks + "percents (\"5.5%\" on line 3)" + oneForm;
    QByteArray notes = "Month,Sales,Note\r\n";
    // Each row holds a dollar amount "$m" and the same note "5 % growth".
    for (int m = 1; m <= 12; ++m)
        notes += QString("2019-%1,$%2,5 % growth\r\n").arg(m, 2, 10, QChar('0')).arg(m).toUtf8();
    // A note that merely holds a percent sign is text, left out with a notice. Sales reads with
    // its $ dropped, and the notices list Note before Sales.
    QTest::addRow("a note with a percent sign stays text")
        << notes << dated << InputOptions() << QStringList { "Sales 2019: 1 2 3 4 5 6 7 8 9 10 11 12" }
        << QStringList { "data.csv: column \"Note\" holds text (\"5 % growth\" on line 2): it is not a series and is "
                         "left out",
               "data.csv: column \"Sales\" holds amounts in $ (\"$1\" on line 2): the $ is dropped" }
        << "";
}

void TestExports::spreadsheetCells()
{
    QFETCH(QByteArray, content);
    QFETCH(InputKind, kind);
    QFETCH(InputOptions, options);
    QFETCH(QStringList, years);
    QFETCH(QStringList, notices);
    QFETCH(QString, error);

    const QString path = m_dir->write("data.csv", content);
    const Result result = read(path.toStdString(), kind, options, m_dir->path() + "/");
    QCOMPARE(result.error, error);
    QCOMPARE(result.ok, error.isEmpty());
    // All years and notices are compared in full for these rows.
    QCOMPARE(result.years, years);
    QCOMPARE(result.notices, notices);
}

// The days of 2019 as daily rows: `row` makes a row's text from its date and the day's value
// (the month's number times `scale`).
QByteArray dailyRows(int year, const std::function<QByteArray(const QByteArray& date, int value)>& row, int scale = 1)
{
    QByteArray rows;
    // Walks every day of `year`, stopping when addDays crosses into the next year, so 2019 gives
    // 365 rows. Each day's value is its month times `scale`, so all days of a month carry one
    // value.
    for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1))
        rows += row(day.toString(Qt::ISODate).toUtf8(), day.month() * scale);
    return rows;
}

// Lines above the header that no --skip states, and a date column that is not the first, found
// in files as the offices write them; detected as the command detects them, then read.
void TestExports::headerAndDatesFound_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputOptions>("options");
    QTest::addColumn<InputKind>("kind"); // as detected
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("error");

    // Values 1 to 12, used where a case needs a plain dated file under a title.
    const QStringList byMonth = { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" };
    // The notice for passed-over lines: %1 is the last line passed, %2 the header's line and %3
    // the reason. %1 appears twice so the suggested --skip matches the range.
    const QString passed
        = "data.csv: lines 1\u2013%1 above the header on line %2 are passed over (%3); --skip %1 says so";

    // An ONS time series download: "Key","Value" notes, then the rows with no header of their own;
    // the line right above them is taken for it.
    QByteArray ons
        = "\"Title\",\"Retail sales index: all retailing, volume\"\n\"CDID\",\"J5EK\"\n"
          "\"Source dataset ID\",\"DRSI\"\n\"PreUnit\",\"\"\n\"Unit\",\"Index, base year = 100\"\n"
          "\"Release date\",\"20-12-2024\"\n\"Next release\",\"24 January 2025\"\n\"Important notes\",\"\"\n";
    const char* const onsMonths[]
        = { "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC" };
    for (int m = 0; m < 12; ++m)
        ons += "\"2019 " + QByteArray(onsMonths[m]) + "\",\"" + QByteArray::number(90.5 + m) + "\"\n";
    QTest::addRow("ONS notes above the months")
        << ons << InputOptions() << InputKind::Dated
        << QStringList { "column 2 2019: 90.5 91.5 92.5 93.5 94.5 95.5 96.5 97.5 98.5 99.5 100.5 101.5" }
        << QStringList { passed.arg(7).arg(8).arg("a title and notes") } << "";

    // A comma file whose title holds semicolons (and as many commas as the table has): the
    // delimiter is the table's.
    QTest::addRow("a title with semicolons above a comma file")
        << "Overnight stays; hotels, campsites and cabins\r\nMonth,Hotels,Campsites\r\n"
            + months({ "1,10", "2,20", "3,30", "4,40", "5,50", "6,60", "7,70", "8,80", "9,90", "10,100", "11,110",
                         "12,120" },
                ",")
        << InputOptions() << InputKind::Dated
        << QStringList { "Hotels 2019: 1 2 3 4 5 6 7 8 9 10 11 12",
               "Campsites 2019: 10 20 30 40 50 60 70 80 90 100 110 120" }
        << QStringList { "data.csv: line 1 above the header on line 2 is passed over (a title); --skip 1 says so" }
        << "";
    // A title and an empty line sit above a German table, and both are passed over. --decimal ,
    // reads the grouped cells.
    QTest::addRow("a title above a German table")
        << QByteArray("\xef\xbb\xbf\xc3\x9c"
                      "bernachtungen in Oslo, Hotels\r\n\r\n"
                      "Jahr;Jan;Feb;Mrz;Apr;Mai;Jun;Jul;Aug;Sep;Okt;Nov;Dez\r\n"
                      "2019;412;530;815;960;1.240;3.480;4.120;3.950;1.870;905;610;450\r\n")
        << decimal(',') << InputKind::Table << QStringList { NightsYear.mid(0).replace("Nights", "data") }
        << QStringList { "data.csv: lines 1\u20132 above the header on line 3 are passed over (a title); --skip 2 says "
                         "so" }
        << "";

    // USGS NWIS daily values as RDB: # comments, a tab-separated header, the line of column formats.
    const QByteArray rdb
        = "# ---------------------------------- WARNING ----------------------------------------\n"
          "# Some of the data that you have obtained from this U.S. Geological Survey database\n"
          "# may not have received Director's approval. Any such data values are qualified\n"
          "# as provisional and are subject to revision.\n"
          "#\n"
          "# File-format description:  https://help.waterdata.usgs.gov/faq/about-tab-delimited-output\n"
          "# retrieved: 2025-01-15 10:02:11 -05:00\t(caww01)\n"
          "#\n"
          "# Data for the following 1 site(s) are contained in this file\n"
          "#    USGS 01646500 POTOMAC RIVER NEAR WASH, DC LITTLE FALLS PUMP STA\n"
          "# -----------------------------------------------------------------------------------\n"
          "#\n"
          "# Data provided for site 01646500\n"
          "#            TS   parameter     statistic     Description\n"
          "#        69860       00060     00003     Discharge, cubic feet per second (Mean)\n"
          "#\n"
          "agency_cd\tsite_no\tdatetime\t69860_00060_00003\t69860_00060_00003_cd\n"
          "5s\t15s\t20d\t14n\t10s\n"
        + dailyRows(
            2019,
            [](const QByteArray& date, int value) {
                return "USGS\t01646500\t" + date + "\t" + QByteArray::number(value) + "\tA\n";
            },
            100);
    InputOptions mean;
    // Each month's days hold the same value, so their mean is that value: 100 for January and 1200
    // for December.
    mean.Aggregate = Aggregation::Mean;
    // The notices in the order the read emits them: the sixteen lines passed, the date column
    // found, the id column, then the two text columns, each with the line of its first cell.
    const QStringList rdbNotices = { passed.arg(16).arg(17).arg("comments"),
        "data.csv: the dates are read from column \"datetime\", the one column whose cells are all month dates; "
        "--date-column \"datetime\" says so",
        "data.csv: column \"site_no\" is named as an id: it is not a series and is left out; --series \"site_no\" "
        "reads "
        "it as one",
        "data.csv: column \"agency_cd\" holds text (\"USGS\" on line 19): it is not a series and is left out",
        "data.csv: column \"69860_00060_00003_cd\" holds text (\"A\" on line 19): it is not a series and is left out" };
    QTest::addRow("USGS RDB daily values, --aggregate mean")
        << rdb << mean << InputKind::Dated
        << QStringList { "69860_00060_00003 2019: 100 200 300 400 500 600 700 800 900 1000 1100 1200" } << rdbNotices
        << "";
    QTest::addRow("USGS RDB daily values need --aggregate")
        << rdb << InputOptions() << InputKind::Dated << QStringList() << rdbNotices
        << "data.csv: lines 19 and 20 both hold 2019-01 (\"2019-01-02\"): the rows look daily or weekly; --aggregate "
           "sum or --aggregate mean builds each month from its days";

    // NOAA's Climate Data Online CSV of GHCN-Daily: every field quoted, the station first.
    const auto noaa = [](const QByteArray& station, const QByteArray& name) {
        // Each day's precipitation is its month times 0.01, quoted with the station and name.
        return dailyRows(2019, [&](const QByteArray& date, int value) {
            return "\"" + station + "\",\"" + name + "\",\"" + date + "\",\"" + QByteArray::number(value * 0.01)
                + "\"\n";
        });
    };
    const QByteArray park = "NY CITY CENTRAL PARK, NY US";
    InputOptions sum;
    sum.Aggregate = Aggregation::Sum;
    // Summing the days gives January 31 × 0.01 = 0.31, February 28 × 0.02 = 0.56 and March 31 ×
    // 0.03 = 0.93.
    QTest::addRow("NOAA daily precipitation, --aggregate sum")
        << "\"STATION\",\"NAME\",\"DATE\",\"PRCP\"\n" + noaa("USW00094728", park) << sum << InputKind::Dated
        << QStringList { "PRCP 2019: 0.31 0.56 0.93 1.2 1.55 1.8 2.17 2.48 2.7 3.1 3.3 3.72" }
        << QStringList { "data.csv: the dates are read from column \"DATE\", the one column whose cells are all "
                         "month dates; --date-column \"DATE\" says so",
               "data.csv: column \"STATION\" is named as an id: it is not a series and is left out; --series "
               "\"STATION\" reads it as one",
               "data.csv: column \"NAME\" holds text (\"" + park + "\" on line 2): it is not a series and is left out" }
        << "";
    // Two stations one after the other, each with more rows than detection looks at at first:
    // a long file whose series are the stations (the name, the same on every row, names none).
    QByteArray monthly = "\"STATION\",\"NAME\",\"DATE\",\"PRCP\"\n";
    for (const QByteArray& station : { QByteArray("USW00094728"), QByteArray("USW00014732") }) {
        for (int year = 1960; year <= 2019; ++year) {
            for (int m = 1; m <= 12; ++m)
                monthly += "\"" + station + "\",\"" + park + "\",\"" + QByteArray::number(year) + "-"
                    + QByteArray::number(m).rightJustified(2, '0') + "\",\"" + QByteArray::number(m) + "\"\n";
        }
    }
    // Detection sees two stations under one name and reports Long. NAME is left out as the same on
    // every row, and STATION names the series.
    QTest::addRow("NOAA monthly summaries of two stations")
        << monthly << InputOptions() << InputKind::Long
        << QStringList { "USW00094728 1960: 1 2 3 4 5 6 7 8 9 10 11 12" }
        << QStringList { "data.csv: column \"NAME\" (the same on every row) does not name the series and is left "
                         "out; --id-columns names the columns that name the series (this reading: --id-columns "
                         "\"STATION\")" }
        << "";

    InputOptions noneAbove;
    // SkipStated with the default SkipLines states --skip 0, so the title line is read as the
    // header.
    noneAbove.SkipStated = true;
    // The one-cell title becomes a header of a single column and is refused, with a question about
    // the delimiter.
    QTest::addRow("--skip 0 reads the title as the header")
        << "Nights spent at hotels\r\nMonth,Nights\r\n" + months(byMonth, ",") << noneAbove << InputKind::Dated
        << QStringList() << QStringList()
        << "data.csv: line 1: the header names one column only: a dated file has a date column and a column for each "
           "series (is the delimiter a comma, a semicolon or a tab?)";

    // Refused: the header the rows need is not in the file, or the dates could be in either column.
    QTest::addRow("rows of data under a title and no header")
        << "Nights spent in Oslo\nSource: Statistics Norway\n" + months(byMonth, ",", "\n") << InputOptions()
        << InputKind::Dated << QStringList() << QStringList()
        << "data.csv: line 2 holds 1 field and is no header of the rows of data below it, which begin on line 3 "
           "with 2 fields each: a header naming their columns belongs right above them (--skip 2 passes over the "
           "lines above it)";
    // START and END hold month dates on every row, and the first column holds none, so the read is
    // refused, naming both options.
    QTest::addRow("two columns of dates")
        << QByteArray("\"STATION\",\"START\",\"END\",\"PRCP\"\n\"X\",\"2019-01-01\",\"2019-01-31\",\"1\"\n"
                      "\"X\",\"2019-02-01\",\"2019-02-28\",\"2\"\n")
        << InputOptions() << InputKind::Dated << QStringList() << QStringList()
        << "data.csv: line 1: the columns \"START\", \"END\" all hold month dates on every row and the first column "
           "none: --date-column \"START\" or --date-column \"END\" names the one that dates the rows";
    // A mistyped date in the first column is an error there, whatever other column holds dates.
    QTest::addRow("a bad date in the first column, dates in another")
        << QByteArray("Month,Sales,Revised\n2019-01,5,2019-02-02\n2019-13,6,2019-03-02\n2019-03,7,2019-04-01\n")
        << InputOptions() << InputKind::Dated << QStringList()
        << QStringList { "data.csv: column \"Revised\" holds text (\"2019-02-02\" on line 2): it is not a series and "
                         "is "
                         "left out" }
        << "data.csv: line 3, column \"Month\": \"2019-13\" is not a month date (YYYY-MM, YYYY-MM-DD, an ISO "
           "date-time, YYYY/MM, YYYY/MM/DD, YYYYMM, YYYYMnn, YYYY-Mnn, 2019-1, 2019.01, 01/2019, Jan 2019, 2019 Jan, "
           "janv. 2019, 01.01.2019; other forms, such as Jan-19 or day serials, with --date-format)";
}

void TestExports::headerAndDatesFound()
{
    QFETCH(QByteArray, content);
    QFETCH(InputOptions, options);
    QFETCH(InputKind, kind);
    QFETCH(QStringList, years);
    QFETCH(QStringList, notices);
    QFETCH(QString, error);

    const QString path = m_dir->write("data.csv", content);
    // Detection must match the row's kind before the read uses that kind.
    QCOMPARE(detectedKind(path), kind);
    const Result result = read(path.toStdString(), kind, options, m_dir->path() + "/");
    QCOMPARE(result.error, error);
    QCOMPARE(result.ok, error.isEmpty());
    // Only the leading years are compared, as in exports, because the NOAA monthly file reads 120
    // years.
    QCOMPARE(result.years.mid(0, years.size()), years);
    QCOMPARE(result.notices, notices);
}

// One header cell a month of `year` as `heading` writes it, joined by `delimiter`.
QByteArray monthHeadings(
    int year, const std::function<QByteArray(int year, int month)>& heading, const QByteArray& delimiter)
{
    // Puts the delimiter before each heading, so the result starts with a delimiter and follows
    // the cells that name the series.
    QByteArray line;
    for (int m = 1; m <= 12; ++m)
        line += delimiter + heading(year, m);
    return line;
}

void TestExports::wideByTime_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputOptions>("options");
    QTest::addColumn<InputKind>("kind"); // as detected
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("error");

    const InputKind wide = InputKind::Wide;
    const auto quoted = [](int year, int month) {
        // Gives headings such as "\"2019M01\"", quoted as the portal writes them.
        return "\"" + QByteArray::number(year) + "M" + QByteArray::number(month).rightJustified(2, '0') + "\"";
    };
    // The Oslo row's values with period grouping. Another row's "12,5" settles the marks.
    const QByteArray nights = "412;530;815;960;1.240;3.480;4.120;3.950;1.870;905;610;450";
    // A national portal's (PxWeb) export: quoted names, the region and the contents naming a row,
    // one column a month, ".." for a value not yet there; the semicolon file's marks from its cells.
    QTest::addRow("PxWeb, 2019M01 headings, semicolons")
        << "\"region\";\"contents\"" + monthHeadings(2019, quoted, ";") + "\r\n\"0301 Oslo\";\"Overnight stays\";"
            + nights + "\r\n\"4601 Bergen\";\"Overnight stays\";1;2;3;4;5;6;7;8;9;10;11;12,5\r\n"
            + "\"5001 Trondheim\";\"Overnight stays\";1;2;3;4;5;..;7;8;9;10;11;12\r\n"
        << InputOptions() << wide
        << QStringList { "0301 Oslo / Overnight stays 2019: 412 530 815 960 1240 3480 4120 3950 1870 905 610 450",
               "4601 Bergen / Overnight stays 2019: 1 2 3 4 5 6 7 8 9 10 11 12.5",
               "5001 Trondheim / Overnight stays 2019: missing: JUNE" }
        << QStringList() << "";
    // A dashboard's export: English month names with the year, a total column after the months.
    QTest::addRow("a dashboard, Jan 2020 headings and a total")
        << "Series"
            + monthHeadings(
                2020,
                [](int, int month) {
                    static const char* const names[]
                        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
                    return QByteArray(names[month - 1]) + " 2020";
                },
                ",")
            + ",Total\nVisits,10,20,30,40,50,60,70,80,90,100,110,120,780\n"
        << InputOptions() << wide << QStringList { "Visits 2020: 10 20 30 40 50 60 70 80 90 100 110 120" }
        << QStringList { "data.csv: line 1: column \"Total\" is not a month: it is left out" } << "";
    // A statistics office's table with the year's total and its quarters among the months.
    QTest::addRow("2019-01 headings with a year and quarters among them")
        << "geo,unit"
            + monthHeadings(
                2019,
                [](int year, int month) {
                    return QByteArray::number(year) + "-" + QByteArray::number(month).rightJustified(2, '0');
                },
                ",")
            + ",2019,2019Q1,2019-Q2\nNO,I15,1,2,3,4,5,6,7,8,9,10,11,12,78,6,15\n"
        << InputOptions() << wide << QStringList { "NO / I15 2019: 1 2 3 4 5 6 7 8 9 10 11 12" }
        << QStringList { "data.csv: 3 columns of periods other than months (\"2019\", ...) are left out: the report "
                         "reads monthly series" }
        << "";
    // SDMX's 2019-M01 and French month names, newest first.
    QByteArray french = "Indicateur";
    const char* const mois[]
        = { "janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc." };
    // Writes the headings December first, so the row's values run 12,5 down to 1.
    for (int m = 12; m >= 1; --m)
        french += QByteArray(";") + mois[m - 1] + " 2019";
    french += "\nNuitées;" + QByteArray("12,5;11;10;9;8;7;6;5;4;3;2;1") + "\n";
    // Read newest first, January is 1 and December 12.5, the comma settled by "12,5".
    QTest::addRow("French month names, newest first")
        << french << InputOptions() << wide << QStringList { "Nuitées 2019: 1 2 3 4 5 6 7 8 9 10 11 12.5" }
        << QStringList() << "";
    // Tab-separated "2019-M01" headings read as months.
    QTest::addRow("2019-M01 headings") << "series"
            + monthHeadings(
                2019,
                [](int year, int month) {
                    return QByteArray::number(year) + "-M" + QByteArray::number(month).rightJustified(2, '0');
                },
                "\t")
            + "\nA\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\n"
                                       << InputOptions() << wide << QStringList { "A 2019: 1 2 3 4 5 6 7 8 9 10 11 12" }
                                       << QStringList() << "";

    // pandas 1.5's DataFrame.pivot_table(index=..., columns=["year", "month"], values=...).to_csv(),
    // as it writes it: a line a level, the index's names below them.
    QByteArray years = "year";
    QByteArray monthsLine = "month";
    // The first two lines hold pandas' column levels: one carries each year twelve times, the
    // other the months 1 to 12 twice.
    for (int year : { 2019, 2020 }) {
        for (int m = 1; m <= 12; ++m) {
            years += "," + QByteArray::number(year);
            monthsLine += "," + QByteArray::number(m);
        }
    }
    QByteArray north = "North";
    QByteArray south = "South";
    for (int y = 0; y < 2; ++y) {
        for (int m = 1; m <= 12; ++m) {
            // North is 2m + .5 in both years. South is m + y, so its 2020 values run 2 to 13.
            north += "," + QByteArray::number(2 * m) + ".5";
            south += "," + QByteArray::number(m + y) + ".0";
        }
    }
    const QStringList pivotYears = { "North 2019: 2.5 4.5 6.5 8.5 10.5 12.5 14.5 16.5 18.5 20.5 22.5 24.5",
        "South 2019: 1 2 3 4 5 6 7 8 9 10 11 12", "North 2020: 2.5 4.5 6.5 8.5 10.5 12.5 14.5 16.5 18.5 20.5 22.5 24.5",
        "South 2020: 2 3 4 5 6 7 8 9 10 11 12 13" };
    // The index's name line: "region" followed by 24 empty cells, one under each month column.
    const QByteArray regionLine = "region" + QByteArray(24, ',');
    QTest::addRow("pandas pivot_table, year and month levels")
        << years + "\n" + monthsLine + "\n" + regionLine + "\n" + north + "\n" + south + "\n"
        << InputOptions() << wide << pivotYears << QStringList() << "";
    // The levels swapped, months above years, read to the same four years.
    QTest::addRow("pandas pivot_table, month and year levels")
        << monthsLine + "\n" + years + "\n" + regionLine + "\n" + north + "\n" + south + "\n"
        << InputOptions() << wide << pivotYears << QStringList() << "";
    // With no index name line the data rows follow the levels directly.
    QTest::addRow("pandas pivot_table, an unnamed index")
        << years + "\n" + monthsLine + "\n" + north + "\n" + south + "\n"
        << InputOptions() << wide << pivotYears << QStringList() << "";
    // margins=True adds a column and a row "All", each the sum of the others.
    QByteArray all = "All";
    for (int y = 0; y < 2; ++y) {
        for (int m = 1; m <= 12; ++m)
            all += "," + QByteArray::number(2 * m + m + y) + ".5";
    }
    QTest::addRow("pandas pivot_table with margins")
        << years + ",All\n" + monthsLine + ",\n" + regionLine + ",\n" + north + ",13.5\n" + south + ",7.0\n" + all
            + ",20.5\n"
        << InputOptions() << wide << pivotYears
        << QStringList { "data.csv: line 1: column \"All\" is not a month: it is left out",
               "data.csv: line 6: the row headed \"All\" is taken for a total of the series above it and left out" }
        << "";
    QTest::addRow("a total above a series")
        << years + "\n" + monthsLine + "\n" + regionLine + "\n" + north + "\n" + all + "\n" + south + "\n"
        << InputOptions() << wide << QStringList()
        << QStringList { "data.csv: line 5: the row headed \"All\" is taken for a total of the series above it and "
                         "left "
                         "out" }
        << "data.csv: line 6: the series \"South\" follows the row on line 5 headed \"All\", which is left out as a "
           "total only under the last series";
    // A title and an empty line sit above the header, and both are passed over with a notice
    // naming --skip 2.
    QTest::addRow("a title above the header")
        << "Nights spent by region\n\n" + QByteArray("region")
            + monthHeadings(
                2019,
                [](int year, int month) {
                    return QByteArray::number(year) + "M" + QByteArray::number(month).rightJustified(2, '0');
                },
                ",")
            + "\nNorth,1,2,3,4,5,6,7,8,9,10,11,12\n"
        << InputOptions() << wide << QStringList { "North 2019: 1 2 3 4 5 6 7 8 9 10 11 12" }
        << QStringList { "data.csv: lines 1\u20132 above the header on line 3 are passed over (a title); --skip 2 says "
                         "so" }
        << "";
    // mid(5) and mid(6) cut the leading "year," and "month," so two empty cells can stand before
    // the levels. insert(5, ",tea") adds a product cell after "North", so the labels become "North
    // / tea".
    QTest::addRow("pandas pivot_table, two index columns")
        << "year,," + years.mid(5) + "\nmonth,," + monthsLine.mid(6) + "\nregion,product" + QByteArray(24, ',') + "\n"
            + north.insert(5, ",tea") + "\n"
        << InputOptions() << wide
        << QStringList { pivotYears[0], pivotYears[2] }.replaceInStrings("North", "North / tea") << QStringList() << "";

    // Eurostat's file by the same rule: quarters among its months are left out.
    QTest::addRow("Eurostat TSV with quarters among the months")
        << QByteArray("geo\\TIME_PERIOD\t2019-Q1 \t2019-01 \t2019-02 \t2019-03 \nAT\t6 \t1 \t2 \t3 \n")
        << InputOptions() << InputKind::Eurostat << QStringList { "AT 2019: not covered: APR\u2013DEC" }
        << QStringList { "data.csv: 1 column of periods other than months (\"2019-Q1\") is left out: the report reads "
                         "monthly series" }
        << "";

    // Refused.
    QTest::addRow("a month in two columns")
        << QByteArray("series,2019-01,2019M01\nA,1,2\n") << InputOptions() << wide << QStringList() << QStringList()
        << "data.csv: line 1: columns 2 and 3 both hold the month 2019-01";
    QTest::addRow("a series on two rows")
        << QByteArray("series,2019-01,2019-02\nA,1,2\nA,3,4\n") << InputOptions() << wide << QStringList()
        << QStringList() << "data.csv: lines 2 and 3 both hold the series \"A\"";
    // "n/a" is not among the listed missing marks, so the read is refused with the list.
    QTest::addRow("text among the values")
        << QByteArray("series,2019-01,2019-02\nA,1,n/a\n") << InputOptions() << wide << QStringList() << QStringList()
        << "data.csv: line 2, column \"2019-02\": \"n/a\" is neither a number nor a missing-cell mark (empty, NA, "
           "NaN, ., .., : or -)";
    // With no column before the months, detection reports Plain. The test then reads the file as
    // Wide to get this refusal.
    QTest::addRow("no column names the series")
        << QByteArray("2019-01,2019-02\n1,2\n") << InputOptions() << InputKind::Plain << QStringList() << QStringList()
        << "data.csv: line 1, column 1: \"2019-01\" is a month: a file wide by time names each row's "
           "series in the columns before its months";
    InputOptions dateColumn;
    dateColumn.DateColumn = "series";
    // --date-column has no meaning for a file wide by time and is refused before any row is read.
    QTest::addRow("--date-column refused")
        << QByteArray("series,2019-01,2019-02\nA,1,2\n") << dateColumn << wide << QStringList() << QStringList()
        << "data.csv: --date-column does not apply to a file wide by time, whose columns are its months, after "
           "those that name its series";
    // Names joined as a long file's: a cell holding the joiner is quoted, so two rows stay two series.
    QTest::addRow("the name joiner in a cell")
        << QByteArray("region,product,2019-01,2019-02\nOslo / tea,coffee,1,2\nOslo,tea / coffee,3,4\n")
        << InputOptions() << wide
        << QStringList { "\"Oslo / tea\" / coffee 2019: not covered: MAR\u2013DEC",
               "Oslo / \"tea / coffee\" 2019: not covered: MAR\u2013DEC" }
        << QStringList() << "";
    // An empty product cell is refused as a missing part of the series name.
    QTest::addRow("a name's cell missing")
        << QByteArray("region,product,2019-01,2019-02\nOslo,,1,2\n") << InputOptions() << wide << QStringList()
        << QStringList()
        << "data.csv: line 2, column \"product\": the series' name is missing (a row's columns before "
           "the months name it)";
}

void TestExports::wideByTime()
{
    QFETCH(QByteArray, content);
    QFETCH(InputOptions, options);
    QFETCH(InputKind, kind);
    QFETCH(QStringList, years);
    QFETCH(QStringList, notices);
    QFETCH(QString, error);

    const QString path = m_dir->write("data.csv", content);
    QCOMPARE(detectedKind(path), kind);
    // Plain is what detection reports for the file with no series column, so it maps to Wide. The
    // wide reader's message is the one under test.
    const Result result
        = read(path.toStdString(), kind == InputKind::Plain ? InputKind::Wide : kind, options, m_dir->path() + "/");
    QCOMPARE(result.error, error);
    QCOMPARE(result.ok, error.isEmpty());
    QCOMPARE(result.years, years);
    QCOMPARE(result.notices, notices);
}

void TestExports::longManyColumns_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputOptions>("options");
    QTest::addColumn<InputKind>("kind"); // as detected
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("error");

    // Statistics Canada's full-table download: a byte-order mark, every field quoted, the rows by
    // month and then by region, ".." in STATUS beside a value not there, E for an estimate.
    const QByteArray statcanHeader = "\xef\xbb\xbf\"REF_DATE\",\"GEO\",\"DGUID\",\"UOM\",\"UOM_ID\",\"SCALAR_FACTOR\","
                                     "\"SCALAR_ID\",\"VECTOR\",\"COORDINATE\",\"VALUE\",\"STATUS\",\"SYMBOL\","
                                     "\"TERMINATED\",\"DECIMALS\"\n";
    QByteArray statcan = statcanHeader;
    // Builds a region's constant cells and its base value.
    struct Geo {
        QByteArray name, dguid, vector, coordinate;
        int base;
    };
    const Geo geos[] = { { "Canada", "2016A000011124", "v41690973", "1", 130 },
        { "Ontario", "2016A000235", "v41691244", "7", 132 } };
    for (int year : { 2019, 2020 }) {
        for (int m = 1; m <= 12; ++m) {
            for (const Geo& geo : geos) {
                // The base plus the month, plus 3 per year after 2019, written with ".0". Canada's
                // January 2019 reads as 131 and its January 2020 as 134.
                QByteArray value = QByteArray::number(geo.base + m + (year - 2019) * 3) + ".0";
                QByteArray status;
                // Ontario's May 2020 value is emptied and its STATUS set to "..", so that year is
                // missing MAY with that flag.
                if (geo.name == "Ontario" && year == 2020 && m == 5) {
                    value.clear();
                    status = "..";
                }
                // Canada's March 2020 is marked E, which appears as a flag on a complete year.
                if (geo.name == "Canada" && year == 2020 && m == 3)
                    status = "E";
                statcan += "\"" + QByteArray::number(year) + "-" + QByteArray::number(m).rightJustified(2, '0')
                    + "\",\"" + geo.name + "\",\"" + geo.dguid + "\",\"2002=100\",\"17\",\"units\",\"0\",\""
                    + geo.vector + "\",\"" + geo.coordinate + "\",\"" + value + "\",\"" + status
                    + "\",\"\",\"\",\"1\"\n";
            }
        }
    }
    // The notice for the dropped columns, grouped by reason. %1 is the column that names the
    // series in this reading.
    const QString leftOut
        = "data.csv: columns \"UOM\", \"UOM_ID\", \"SCALAR_FACTOR\", \"SCALAR_ID\", \"DECIMALS\" (the "
          "same on every row) and \"DGUID\", \"VECTOR\", \"COORDINATE\" (ids of the series the others "
          "name) do not name the series and are left out; --id-columns names the columns that name "
          "the series (this reading: --id-columns \"%1\")";
    // GEO names the series. The constant columns and the ids are left out in one notice.
    QTest::addRow("Statistics Canada, two regions")
        << statcan << InputOptions() << InputKind::Long
        << QStringList { "Canada 2019: 131 132 133 134 135 136 137 138 139 140 141 142",
               "Canada 2020: 134 135 136 137 138 139 140 141 142 143 144 145 (flags: E in MAR)",
               "Ontario 2019: 133 134 135 136 137 138 139 140 141 142 143 144", "Ontario 2020: missing: MAY (flag ..)" }
        << QStringList { leftOut.arg("GEO") } << "";

    // A table of several products for one region: the region, the same on every row, names none.
    QByteArray products = QByteArray(statcanHeader).replace("\"GEO\",\"DGUID\",", "\"GEO\",\"DGUID\",\"Products\",");
    for (int m = 1; m <= 12; ++m) {
        const QByteArray month = "\"2019-" + QByteArray::number(m).rightJustified(2, '0') + "\"";
        // GEO is Canada on every row, so Products names the series, and GEO joins the constant
        // columns.
        products += month
            + ",\"Canada\",\"2016A000011124\",\"All-items\",\"2002=100\",\"17\",\"units\",\"0\","
              "\"v41690973\",\"2.2\",\""
            + QByteArray::number(130 + m) + ".5\",\"\",\"\",\"\",\"1\"\n";
        products += month
            + ",\"Canada\",\"2016A000011124\",\"Food\",\"2002=100\",\"17\",\"units\",\"0\","
              "\"v41690974\",\"2.3\",\""
            + QByteArray::number(150 + m) + ".5\",\"\",\"\",\"\",\"1\"\n";
    }
    QTest::addRow("Statistics Canada, two products of one region")
        << products << InputOptions() << InputKind::Long
        << QStringList { "All-items 2019: 131.5 132.5 133.5 134.5 135.5 136.5 137.5 138.5 139.5 140.5 141.5 142.5",
               "Food 2019: 151.5 152.5 153.5 154.5 155.5 156.5 157.5 158.5 159.5 160.5 161.5 162.5" }
        << QStringList { "data.csv: columns \"GEO\", \"DGUID\", \"UOM\", \"UOM_ID\", \"SCALAR_FACTOR\", \"SCALAR_ID\", "
                         "\"DECIMALS\" (the same on every row) and \"VECTOR\", \"COORDINATE\" (ids of the series the "
                         "others name) do not name the series and are left out; --id-columns names the columns that "
                         "name the series (this reading: --id-columns \"Products\")" }
        << "";

    // A region column names the series as it is, whatever its name; the semicolon file's marks
    // from its cells.
    QByteArray regions = "Region;Month;Value\r\n";
    for (int m = 1; m <= 12; ++m) {
        const QByteArray month = "2019-" + QByteArray::number(m).rightJustified(2, '0');
        // Nord's values are "m,5" and Sør's are m. The semicolon file's "1,5" settles a decimal
        // comma, and Region names the series.
        regions += "Nord;" + month + ";" + QByteArray::number(m) + ",5\r\nSør;" + month + ";" + QByteArray::number(m)
            + "\r\n";
    }
    QTest::addRow("a region column, semicolons")
        << regions << InputOptions() << InputKind::Long
        << QStringList { "Nord 2019: 1.5 2.5 3.5 4.5 5.5 6.5 7.5 8.5 9.5 10.5 11.5 12.5",
               "Sør 2019: 1 2 3 4 5 6 7 8 9 10 11 12" }
        << QStringList() << "";

    // NOAA's Climate Data Online CSV of GHCN-Daily, two stations one after the other: daily rows
    // become months as in a dated file, with --aggregate and only so.
    QByteArray noaa = "\"STATION\",\"NAME\",\"DATE\",\"PRCP\"\n";
    const QByteArray stations[][2]
        = { { "USW00094728", "NY CITY CENTRAL PARK, NY US" }, { "USW00014732", "LAGUARDIA AIRPORT, NY US" } };
    for (const auto& station : stations) {
        // LaGuardia's days hold twice Central Park's values, 0.02 per month number, so its January
        // sum is 31 × 0.02 = 0.62.
        noaa += dailyRows(2019, [&](const QByteArray& date, int value) {
            return "\"" + station[0] + "\",\"" + station[1] + "\",\"" + date + "\",\""
                + QByteArray::number(value * (station[0] == "USW00014732" ? 0.02 : 0.01)) + "\"\n";
        });
    }
    InputOptions sum;
    sum.Aggregate = Aggregation::Sum;
    // STATION is left out as an id, and NAME names the series.
    const QString stationLeftOut
        = "data.csv: column \"STATION\" (an id of the series the others name) does not name the series and is left "
          "out; --id-columns names the columns that name the series (this reading: --id-columns \"NAME\")";
    QTest::addRow("NOAA daily precipitation of two stations, --aggregate sum")
        << noaa << sum << InputKind::Long
        << QStringList { "NY CITY CENTRAL PARK, NY US 2019: 0.31 0.56 0.93 1.2 1.55 1.8 2.17 2.48 2.7 3.1 3.3 3.72",
               "LAGUARDIA AIRPORT, NY US 2019: 0.62 1.12 1.86 2.4 3.1 3.6 4.34 4.96 5.4 6.2 6.6 7.44" }
        << QStringList { stationLeftOut } << "";
    QTest::addRow("NOAA daily precipitation of two stations needs --aggregate")
        << noaa << InputOptions() << InputKind::Long << QStringList() << QStringList { stationLeftOut }
        << "data.csv: lines 2 and 3 both hold 2019-01 of the series \"NY CITY CENTRAL PARK, NY US\": the rows look "
           "daily or weekly; --aggregate sum or --aggregate mean builds each month from its days";
    QTest::addRow("--aggregate needs days")
        << regions << sum << InputKind::Long << QStringList() << QStringList()
        << "data.csv: line 2, column \"Month\": \"2019-01\" has no day: --aggregate builds months from daily or weekly "
           "rows (YYYY-MM-DD or an ISO date-time)";

    // Refused: another column of numbers beside the named values may be a quantity or a code.
    QTest::addRow("a second number beside VALUE")
        << QByteArray("REF_DATE,GEO,VALUE,COUNT\n2019-01,A,1,5\n2019-01,B,2,6\n") << InputOptions() << InputKind::Dated
        << QStringList() << QStringList()
        << "data.csv: line 2, column \"COUNT\": \"5\" is a number beside the values of \"VALUE\", so the columns "
           "naming a series are not certain; --id-columns NAME,... names them";

    // The same weather export with several elements: which is read, and how its days make a month,
    // the options say, one element at a time.
    QByteArray elements = "\"STATION\",\"NAME\",\"DATE\",\"PRCP\",\"SNOW\",\"TMAX\",\"TMIN\"\n";
    for (const auto& station : stations) {
        // Adds constant SNOW, TMAX and TMIN to each daily row, so four columns of numbers stand
        // beside the date.
        elements += dailyRows(2019, [&](const QByteArray& date, int value) {
            return "\"" + station[0] + "\",\"" + station[1] + "\",\"" + date + "\",\""
                + QByteArray::number(value * (station[0] == "USW00014732" ? 0.02 : 0.01))
                + "\",\"0.0\",\"41\",\"28\"\n";
        });
    }
    // The four numeric columns make the value column uncertain, so the read is refused, counting
    // them and naming --value-column.
    QTest::addRow("NOAA daily elements of two stations, refused")
        << elements << sum << InputKind::Long << QStringList() << QStringList()
        << "data.csv: line 2: several columns beside the dates hold numbers (4); --value-column NAME says which column "
           "holds the values";
    InputOptions prcp = sum;
    prcp.ValueColumn = "PRCP";
    // Naming PRCP still leaves SNOW as a number beside it, so the read is refused, pointing to
    // --id-columns.
    QTest::addRow("NOAA daily elements, --value-column alone refused")
        << elements << prcp << InputKind::Long << QStringList() << QStringList()
        << "data.csv: line 2, column \"SNOW\": \"0.0\" is a number beside the values of \"PRCP\", so the columns "
           "naming a series are not certain; --id-columns NAME,... names them";
    prcp.IdColumns = { "STATION" };
    // With STATION named as the id, the series take station codes as labels and the days sum as
    // before.
    QTest::addRow("NOAA daily elements, --value-column PRCP --id-columns STATION --aggregate sum")
        << elements << prcp << InputKind::Long
        << QStringList { "USW00094728 2019: 0.31 0.56 0.93 1.2 1.55 1.8 2.17 2.48 2.7 3.1 3.3 3.72",
               "USW00014732 2019: 0.62 1.12 1.86 2.4 3.1 3.6 4.34 4.96 5.4 6.2 6.6 7.44" }
        << QStringList() << "";
}

void TestExports::longManyColumns()
{
    QFETCH(QByteArray, content);
    QFETCH(InputOptions, options);
    QFETCH(InputKind, kind);
    QFETCH(QStringList, years);
    QFETCH(QStringList, notices);
    QFETCH(QString, error);

    const QString path = m_dir->write("data.csv", content);
    QCOMPARE(detectedKind(path), kind);
    // Detection is only compared. The read always uses Long, so each row checks the long reader's
    // handling.
    const Result result = read(path.toStdString(), InputKind::Long, options, m_dir->path() + "/");
    QCOMPARE(result.error, error);
    QCOMPARE(result.ok, error.isEmpty());
    QCOMPARE(result.years, years);
    QCOMPARE(result.notices, notices);
}

void TestExports::rowNumbersBeforeTheDates_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<InputOptions>("options");
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("error");

    // pandas 1.5's DataFrame.to_csv() of a frame whose dates are not its first column: the
    // RangeIndex first, unnamed, counting from 0.
    QByteArray pandas = ",sales,month,cost\n";
    // R's write.csv: every name and row number quoted, counting from 1.
    QByteArray r = "\"\",\"sales\",\"month\",\"cost\"\n";
    for (int m = 1; m <= 12; ++m) {
        const QByteArray month = "2019-" + QByteArray::number(m).rightJustified(2, '0');
        // pandas numbers rows from 0 and writes sales as m.0, with the dates in the third column.
        // The first row is "0,1.0,2019-01,2.5".
        pandas += QByteArray::number(m - 1) + "," + QByteArray::number(m) + ".0," + month + ",2.5\n";
        // R quotes the row number and the date but not the numbers, counting from 1.
        r += "\"" + QByteArray::number(m) + "\"," + QByteArray::number(m) + ",\"" + month + "\",2.5\n";
    }
    const QStringList years
        = { "sales 2019: 1 2 3 4 5 6 7 8 9 10 11 12", "cost 2019: 2.5 2.5 2.5 2.5 2.5 2.5 2.5 2.5 2.5 2.5 2.5 2.5" };
    InputOptions month;
    month.DateColumn = "month";
    const QString found
        = "data.csv: the dates are read from column \"month\", the one column whose cells are all month "
          "dates; --date-column \"month\" says so";
    QTest::addRow("pandas, --date-column")
        << pandas << month << years
        << QStringList { "data.csv: the unnamed first column holds row numbers (0, ...): it is left out" } << "";
    // Without --date-column the month column is found. Its notice comes before the row-number
    // notice.
    QTest::addRow("pandas, the dates found")
        << pandas << InputOptions() << years
        << QStringList { found, "data.csv: the unnamed first column holds row numbers (0, ...): it is left out" } << "";
    QTest::addRow("R's write.csv, --date-column")
        << r << month << years
        << QStringList { "data.csv: the unnamed first column holds row numbers (1, ...): it is left out" } << "";
    QTest::addRow("a row number out of its count")
        << QByteArray(pandas).replace("\n3,", "\n7,") << month << QStringList()
        << QStringList { "data.csv: the unnamed first column holds row numbers (0, ...): it is left out" }
        << "data.csv: line 5, column 1: \"7\" breaks the row numbers of the unnamed first column (3 was next); name "
           "the column in the header to read it as a series";
}

void TestExports::rowNumbersBeforeTheDates()
{
    QFETCH(QByteArray, content);
    QFETCH(InputOptions, options);
    QFETCH(QStringList, years);
    QFETCH(QStringList, notices);
    QFETCH(QString, error);

    const QString path = m_dir->write("data.csv", content);
    // Detection must report Dated for these files, though their dates are not in the first column.
    QCOMPARE(detectedKind(path), InputKind::Dated);
    const Result result = read(path.toStdString(), InputKind::Dated, options, m_dir->path() + "/");
    QCOMPARE(result.error, error);
    QCOMPARE(result.ok, error.isEmpty());
    QCOMPARE(result.years, years);
    QCOMPARE(result.notices, notices);
}

// Builds main for the test class without creating a Qt application object.
QTEST_APPLESS_MAIN(TestExports)
#include "tst_exports.moc"

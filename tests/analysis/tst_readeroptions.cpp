/*
 * Tests the reader-option layer and the yearly column analysis. SetReaderOption is fed option
 * names and texts, and both its yes/no result and the exact message it leaves are checked.
 * ReaderOptionNames is checked against the underscore keyword spelling, and JoinNames with
 * SplitNames must round-trip a list of names. AnalyseYearColumns runs over a small three-year
 * table to see that per-year notes, a gap and month positions come through. Each test builds its
 * own InputSettings, so no state passes between tests.
 */
#include "readeroptions.h"
#include "yearcolumns.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace gini;

class TestReaderOptions : public QObject {
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void keywordNamesAreTheOptions();
    void listsAdd();
    void names_data();
    void names();
    void analysisColumnsKeepTheNotesTheyBring();
};

void TestReaderOptions::values_data()
{
    // Each row gives an option name as the caller spells it, the text for it, and the exact
    // message expected back. Names may use '_' or '-' (max_gap_years, value_column), while
    // messages always show the dashed --form.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem"); // empty: taken
    QTest::addRow("decimal comma") << "decimal"
                                   << ","
                                   << "";
    QTest::addRow("decimal semicolon") << "decimal"
                                       << ";"
                                       << R"(--decimal: ";" is not a decimal mark; give . or ,)";
    QTest::addRow("no grouping") << "thousands"
                                 << "none"
                                 << "";
    // The two no-break spaces are accepted as thousands marks besides the marks the error message
    // lists.
    QTest::addRow("no-break space") << "thousands"
                                    << "\u00a0"
                                    << "";
    QTest::addRow("narrow no-break space") << "thousands"
                                           << "\u202f"
                                           << "";
    QTest::addRow("grouping x") << "thousands"
                                << "x"
                                << R"(--thousands: "x" is not a mark between thousands; give . , ' ' "'" or none)";
    QTest::addRow("skip 0") << "skip"
                            << "0"
                            << "";
    QTest::addRow("skip a sign") << "skip"
                                 << "-1"
                                 << R"(--skip: "-1" is not a number of lines; give 0 or more)";
    QTest::addRow("skip a fraction") << "skip"
                                     << "1.5"
                                     << R"(--skip: "1.5" is not a number of lines; give 0 or more)";
    QTest::addRow("season 01") << "season-start"
                               << "01"
                               << "";
    QTest::addRow("season 13") << "season-start"
                               << "13"
                               << R"(--season-start: "13" is not a month; give a number from 1 to 12)";
    // The test expects " 1" to be refused, so season-start text is not trimmed before it is read
    // as a month.
    QTest::addRow("season blank") << "season-start"
                                  << " 1"
                                  << R"(--season-start: " 1" is not a month; give a number from 1 to 12)";
    QTest::addRow("max gap 0") << "max-gap-years"
                               << "0"
                               << "";
    QTest::addRow("max gap a word") << "max_gap_years"
                                    << "ten"
                                    << R"(--max-gap-years: "ten" is not a number of years; give 0 or more)";
    QTest::addRow("aggregate median") << "aggregate"
                                      << "median"
                                      << R"(--aggregate: "median" is not a way to build a month; give sum or mean)";
    QTest::addRow("min days 31") << "min-days"
                                 << "31"
                                 << "";
    QTest::addRow("min days 0") << "min-days"
                                << "0"
                                << R"(--min-days: "0" is not a number of days; give 1 to 31)";
    QTest::addRow("encoding klingon")
        << "encoding"
        << "klingon"
        << R"(--encoding: "klingon" is not an encoding iconv converts; give its name as iconv --list has it (utf-8, windows-1252, shift_jis, gb18030, ...))";
    QTest::addRow("layout xml")
        << "input"
        << "xml"
        << R"(--input: "xml" is not a layout; give plain, dated, table, long, sdmx, eurostat or wide)";
    // An empty value has its own message, which quotes no text.
    QTest::addRow("no value column") << "value_column"
                                     << ""
                                     << "--value-column: give the name of the column that holds the values";
    // Flags such as decimal-comma refuse any text at all, even one that would be valid for another
    // option.
    QTest::addRow("a flag with a value") << "decimal-comma"
                                         << "yes"
                                         << R"(--decimal-comma: takes no value, not "yes")";
    // An unknown name is the one message here without the --name prefix.
    QTest::addRow("no such option") << "colour"
                                    << "red"
                                    << R"("colour" is not an option of the readers)";
}

void TestReaderOptions::values()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    InputSettings settings;
    std::string why;
    // Success must coincide with an empty expected message, and why is compared too, so on success
    // it has to stay empty; on failure it holds the whole message.
    QCOMPARE(SetReaderOption(settings, name.toStdString(), text.toStdString(), why), problem.isEmpty());
    QCOMPARE(QString::fromStdString(why), problem);
}

void TestReaderOptions::keywordNamesAreTheOptions()
{
    // Every option the command line lists is one the bindings' keywords reach with '_' for '-'.
    for (const std::string_view name : ReaderOptionNames()) {
        // Keywords use '_' where command-line names use '-', so max-gap-years becomes
        // max_gap_years, which values_data shows is also accepted.
        std::string keyword(name);
        std::replace(keyword.begin(), keyword.end(), '-', '_');
        InputSettings settings;
        std::string why;
        // The result is ignored because an empty text may be refused for other reasons; only an
        // unknown-name message fails the check.
        SetReaderOption(settings, keyword, "", why);
        QVERIFY2(why.find("is not an option") == std::string::npos, keyword.c_str());
    }
}

void TestReaderOptions::listsAdd()
{
    InputSettings settings;
    std::string why;
    // Series calls add to the list rather than replace it.
    QVERIFY(SetReaderOption(settings, "series", "Oslo", why));
    // One text can carry several names split at commas, with a double-quoted name kept whole, so
    // this call adds two names and the list ends with three.
    QVERIFY(SetReaderOption(settings, "series", R"("Sales, north",Bergen)", why));
    QCOMPARE(settings.options.Series, (std::vector<std::string> { "Oslo", "Sales, north", "Bergen" }));
    // Decimal keeps only the last value given, so "." replaces ",".
    QVERIFY(SetReaderOption(settings, "decimal", ",", why));
    QVERIFY(SetReaderOption(settings, "decimal", ".", why));
    QCOMPARE(settings.options.Decimal, std::optional<char>('.'));
}

void TestReaderOptions::names_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addRow("plain") << QStringList { "Oslo", "Bergen" };
    QTest::addRow("a comma") << QStringList { "Sales, north", "x" };
    // Embedded quotes and commas must come back unchanged after joining and splitting.
    QTest::addRow("quotes") << QStringList { R"(the "best")", R"("quoted")" };
    QTest::addRow("one") << QStringList { "NR / FOR / AT" };
}

void TestReaderOptions::names()
{
    QFETCH(QStringList, names);
    std::vector<std::string> given;
    for (const QString& name : names)
        given.push_back(name.toStdString());
    std::vector<std::string> back;
    // SplitNames fills back and reports success; the comparison needs the exact original list,
    // order included.
    QVERIFY(SplitNames(JoinNames(given), back));
    QCOMPARE(back, given);
}

void TestReaderOptions::analysisColumnsKeepTheNotesTheyBring()
{
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    // Three years by months: analysed without a note, analysed with a reader's flags, a gap.
    double values[3][12];
    // Years 0 and 1 hold 10 to 21 for months 0 to 11; year 2 has NaN in its first three months and
    // 13 to 21 after them.
    for (int i = 0; i < 3; ++i)
        for (int p = 0; p < 12; ++p)
            values[i][p] = i == 2 && p < 3 ? NaN : 10.0 + p;
    const std::vector<std::string> notes { "", "flags: p in MAR", "not covered: JAN\u2013MAR" };
    const std::int64_t firstMonth = 1;
    // The row stride is sizeof values[0], twelve doubles, and the element stride is one double;
    // notes gives one text per year.
    const YearValues in { 3, values, sizeof values[0], sizeof values[0][0], &firstMonth, 1, &notes };
    std::vector<double> numbers(3 * YearNumberColumns);
    std::int8_t lowest[3], highest[3];
    std::int32_t note[3];
    YearColumns out;
    // Output is column-major: column c for year i sits at numbers[3 * c + i], so numbers[1 * 3 +
    // 2] below is column 1 of year 2.
    for (int c = 0; c < YearNumberColumns; ++c)
        out.numbers[c] = numbers.data() + 3 * c;
    out.lowest = lowest;
    out.highest = highest;
    out.note = note;
    AnalyseYearColumns(in, out);
    // note holds one index per year into out.noteTexts, and an empty note still maps to an entry
    // holding the empty string.
    QCOMPARE(out.noteTexts[note[0]], std::string());
    QCOMPARE(out.noteTexts[note[1]], notes[1]);
    QCOMPARE(out.noteTexts[note[2]], notes[2]);
    QVERIFY(std::isnan(numbers[1 * 3 + 2])); // the gap's Gini
    // Years 0 and 1 have equal values, so column 1 matches; only their notes differ.
    QCOMPARE(numbers[1 * 3 + 0], numbers[1 * 3 + 1]);
    // Month 0 holds year 0's smallest value, 10, so lowest is 0, while year 2, with its gap, gets
    // NoMonth for highest.
    QCOMPARE(lowest[0], std::int8_t(0));
    QCOMPARE(highest[2], NoMonth);
}

// QTEST_APPLESS_MAIN runs the slots without an application object; the moc include supplies the
// Q_OBJECT code for a class declared in this .cpp file.
QTEST_APPLESS_MAIN(TestReaderOptions)
#include "tst_readeroptions.moc"

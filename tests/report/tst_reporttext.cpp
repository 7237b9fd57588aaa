/*
 * Checks the report's fast number writers against texts made by std::to_chars, and checks that
 * Printable replaces control and direction characters. For each data row, asToChars takes a kind
 * and a seed, builds values with numbers(), and compares what IndexText, GiniText, TotalText and
 * AppendNumber write against referenceIndex, FixedDecimals with three decimals, referenceTotal and
 * referenceNumber. It counts every mismatch, prints only the first five, and then requires the
 * count to be zero. printable passes each row's bytes through Printable and compares the result
 * with the expected bytes.
 */
#include "reporttext.h"

#include <QTest>

#include <charconv>
#include <cmath>
#include <random>
#include <vector>

using namespace gini;

namespace {

// The texts as std::to_chars gives them: the definition the faster writing must keep to the byte.
std::string referenceIndex(double value)
{
    NumberBuffer buffer;
    const double size = std::abs(value);
    // From a million up the index goes to scientific form with one decimal, so 2500000 becomes
    // "2.5e+06".
    if (size >= 1e6) {
        const auto [end, ec]
            = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, 1);
        return { buffer.data(), end };
    }
    // The decimals shrink as the size grows, so 5.25 gets three decimals, 42.7 gets two and 999.5
    // gets one.
    const int decimals = size < 1 ? 4 : size < 10 ? 3 : size < 100 ? 2 : size < 1000 ? 1 : 0;
    return std::string(FixedDecimals(buffer, value, decimals));
}

std::string referenceNumber(double value)
{
    char text[64];
    // Negative zero is turned into 0.0 first, so the shortest form gives "0" and not "-0".
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value == 0 ? 0.0 : value);
    return { text, end };
}

std::string referenceTotal(double value)
{
    // Both zeros give "0" here, whatever their sign.
    if (value == 0)
        return "0";
    char text[64];
    // Twelve significant digits in general form: 1234.5 stays "1234.5" and 1e15 becomes "1e+15".
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 12);
    return { text, end };
}

// Numbers of every size a line of the table shows, with their neighbours: halves of the last
// decimal shown, a step either side of them, and numbers that round up to the next power of ten.
std::vector<double> numbers(const QString& kind, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::vector<double> out;
    const auto withNeighbours = [&](double value) {
        // Each call adds six values: the value, the next double toward zero and the next double
        // away from it, each also negated.
        for (const double v : { value, std::nextafter(value, 0.0), std::nextafter(value, 1e300) }) {
            out.push_back(v);
            out.push_back(-v);
        }
    };
    if (kind == "random") {
        // The exponent is uniform over [-7, 12), so sizes run from 1e-7 to just under 1e12.
        std::uniform_real_distribution<double> exponent(-7, 12);
        for (int i = 0; i < 200000; ++i)
            withNeighbours(std::pow(10.0, exponent(random)));
    } else if (kind == "halves") {
        for (int decimals = 0; decimals <= 11; ++decimals) {
            for (int i = 0; i < 20000; ++i) {
                const double whole = static_cast<double>(random() % 2000000);
                // For example whole 123 with two decimals gives 1.235, which is a tie in decimal
                // but lies to one side of it in binary.
                withNeighbours((whole + 0.5) / std::pow(10.0, decimals));
            }
        }
    } else if (kind == "cents") {
        // Totals as a statistics office gives them: two decimals.
        for (int i = 0; i < 200000; ++i)
            withNeighbours(static_cast<double>(random() % 100000000000ULL) / 100);
    } else if (kind == "round") {
        // Tenths and whole numbers with zeros at the end, up to and past fifteen digits.
        for (int i = 0; i < 200000; ++i) {
            const auto digits = static_cast<double>(random() % 1000);
            // The power runs from -2 to 17, so 370 can become 3.7 or 370000000000000000.
            withNeighbours(digits * std::pow(10.0, static_cast<int>(random() % 20) - 2));
        }
    } else {
        // Any kind not named above, "powers" included, lands here.
        for (int power = -6; power <= 12; ++power) {
            const double ten = std::pow(10.0, power);
            // Multiplying by these just-below-one factors gives values that can round up to the
            // power itself, which may push the value past a size threshold for the number of
            // decimals.
            for (const double nines : { 0.99999, 0.999995, 0.9999995, 0.99999999999949, 0.9999999999995 })
                withNeighbours(ten * nines);
            withNeighbours(ten);
        }
        // Both zeros are added once, to test how each writer handles the sign.
        out.push_back(0.0);
        out.push_back(-0.0);
    }
    return out;
}

} // namespace

class TestReportText : public QObject {
    Q_OBJECT

private slots:
    void asToChars_data();
    void asToChars();
    void printable_data();
    void printable();
};

void TestReportText::asToChars_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<quint64>("seed");

    QTest::addRow("every size") << "random" << quint64(1);
    QTest::addRow("halves of the last decimal") << "halves" << quint64(2);
    QTest::addRow("two decimals") << "cents" << quint64(3);
    QTest::addRow("whole numbers and tenths") << "round" << quint64(5);
    QTest::addRow("near powers of ten") << "powers" << quint64(4);
}

void TestReportText::asToChars()
{
    QFETCH(QString, kind);
    QFETCH(quint64, seed);
    NumberBuffer buffer;
    int failures = 0;
    for (const double value : numbers(kind, seed)) {
        const std::string index(IndexText(buffer, value));
        const std::string gini(GiniText(buffer, value));
        const std::string total(TotalText(buffer, value));
        const std::string wantedGini(FixedDecimals(buffer, value, 3));
        char text[32];
        // AppendNumber writes into text and returns the end pointer, which closes the string.
        const std::string number(text, AppendNumber(text, value));
        if (index != referenceIndex(value) || gini != wantedGini || total != referenceTotal(value)
            || number != referenceNumber(value)) {
            if (++failures <= 5)
                qWarning("%.17g: %s %s %s %s, wanted %s %s %s %s", value, index.c_str(), gini.c_str(), total.c_str(),
                    number.c_str(), referenceIndex(value).c_str(), wantedGini.c_str(), referenceTotal(value).c_str(),
                    referenceNumber(value).c_str());
        }
    }
    QCOMPARE(failures, 0);
}

void TestReportText::printable_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("shown");
    QTest::addRow("UTF-8 as it is") << QByteArray("Bod\xc3\xb8") << QByteArray("Bod\xc3\xb8");
    // Only the escape byte is replaced; the bytes after it stay as they are.
    QTest::addRow("terminal escape") << QByteArray("a\x1b[2J") << QByteArray("a?[2J");
    // The two-byte C1 character becomes a single '?', so the replacement is made per character and
    // not per byte.
    QTest::addRow("C1 control") << QByteArray("a\xc2\x9b"
                                              "b")
                                << QByteArray("a?b");
    QTest::addRow("byte that is not UTF-8") << QByteArray("Bod\xf8") << QByteArray("Bod?");
    // Left open, these reverse the figures that follow the name on the same line.
    QTest::addRow("right-to-left override") << QByteArray("north\xe2\x80\xae") << QByteArray("north?");
    QTest::addRow("isolates") << QByteArray("\xe2\x81\xa7n\xe2\x81\xa9") << QByteArray("?n?");
    // The left-to-right mark, the right-to-left mark and the Arabic letter mark each become one
    // '?'.
    QTest::addRow("marks") << QByteArray("\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c") << QByteArray("???");
    QTest::addRow("Arabic letters as they are") << QByteArray("\xd8\xb9\xd9\x85") << QByteArray("\xd8\xb9\xd9\x85");
    QTest::addRow("no-break space as it is") << QByteArray("1\xc2\xa0") << QByteArray("1\xc2\xa0");
}

void TestReportText::printable()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(Printable(text.toStdString())), shown);
}

// Runs without a QApplication, because the tests need no event loop.
QTEST_APPLESS_MAIN(TestReportText)
#include "tst_reporttext.moc"

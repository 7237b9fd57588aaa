/*
 * Renders Lorenz, trend and month-profile charts from small made-up data, then reads the SVG back
 * with ReadSvgShapes to count paths, cells and texts by their stroke and fill. The helpers in the
 * anonymous namespace build that data: rising gives cumulative percentages, and years and profile
 * add years with shares and, optionally, years without them. Other tests check the plain helpers
 * ChooseEvenly, TrendSlope, MonthHeadings and Viridis, and the pixel size from RenderImage.
 * WriteChartFile is checked for its extension rule, its messages, and keeping an existing file
 * when a write fails.
 */
#include "charts.h"
#include "svgshapes.h"

#include <QChart>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <cmath>
#include <limits>

using namespace gini::charts;

namespace {

// Marks missing values: years builds its years without shares from it, and in trendSlope's table
// it means a missing year or no slope.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The strokes the Lorenz test expects on the first drawn curve, the last one and every curve
// between them; the trend test also expects First on the Gini line.
const QString First = "#0072b2";
const QString Last = "#d55e00";
const QString Faint = "#808080";

// Cumulative percentages of a year whose month m weighs 1 + tilt*m, so tilt 0 gives an equal year.
// For tilt 0.01 the weights are 1, 1.01, ..., 1.11, with total 12.66, so cum[0] is 100/12.66,
// about 7.9, and cum[11] is 100 up to rounding.
std::array<double, 12> rising(double tilt)
{
    std::array<double, 12> cum {};
    double total = 0;
    // The total must be known before any share can be divided by it, hence the first pass.
    for (int m = 0; m < 12; ++m)
        total += 1 + tilt * m;
    double sum = 0;
    for (int m = 0; m < 12; ++m)
        cum[m] = (sum += 1 + tilt * m) / total * 100;
    return cum;
}

// Year y, labelled 1900 + y, gets tilt 0.01*y, so later years lean more. Each year without shares
// holds NaN in January and zeros after it, because the brace list sets only the first element.
LorenzData years(int count, int withoutShares = 0)
{
    LorenzData data { "Lorenz curves", {}, false };
    for (int y = 0; y < count; ++y)
        data.curves.push_back({ QString::number(1900 + y), rising(0.01 * y) });
    for (int y = 0; y < withoutShares; ++y)
        data.curves.push_back({ QString("gap %1").arg(y), std::array<double, 12> { NaN } });
    return data;
}

// Rows lean by (y % 5) tenths of a point per month around 100/12, so row 0 is flat and the pattern
// repeats every five rows. The offsets m - 5.5 add up to 0, so each row still totals 100. Rows
// without shares carry no array and the reason text the profile test looks for.
ProfileData profile(int count, int withoutShares = 0)
{
    ProfileData data { "Month profile", 1, {} };
    for (int y = 0; y < count; ++y) {
        std::array<double, 12> shares {};
        for (int m = 0; m < 12; ++m)
            shares[m] = 100.0 / 12 + (m - 5.5) * 0.1 * (y % 5);
        data.rows.push_back({ QString::number(y + 1), shares, {} });
    }
    for (int y = 0; y < withoutShares; ++y)
        data.rows.push_back({ "zero", std::nullopt, "total is 0" });
    return data;
}

} // namespace

class TestCharts : public QObject {
    Q_OBJECT

private slots:
    void chooseEvenly_data();
    void chooseEvenly();
    void lorenzSvgHoldsTheChosenCurves_data();
    void lorenzSvgHoldsTheChosenCurves();
    void lorenzAxisFollowsAMixedSignYear();
    void trendSlope_data();
    void trendSlope();
    void trendSvgBreaksTheLineAtAGap();
    void profileSvgHoldsOneCellAMonth_data();
    void profileSvgHoldsOneCellAMonth();
    void monthHeadingsStartAtTheSeason();
    void viridisRunsFromDarkToLight();
    void labelsFromTheDataAreText();
    void imageIsDrawnAtTwiceTheSize();
    void writeChartFile_data();
    void writeChartFile();
    void aFailedWriteKeepsTheOlderFile();
};

// The rows expect the first and last index to stay and the others to be spread evenly. For 100
// with limit 3 the middle one is 50, and for 13 with limit 5 the step is 3.
void TestCharts::chooseEvenly_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addRow("none") << 0 << 40 << QList<int> {};
    QTest::addRow("fewer than the limit") << 3 << 40 << QList<int> { 0, 1, 2 };
    QTest::addRow("one more than the limit") << 5 << 4 << QList<int> { 0, 1, 3, 4 };
    QTest::addRow("first and last always") << 100 << 3 << QList<int> { 0, 50, 99 };
    QTest::addRow("even steps") << 13 << 5 << QList<int> { 0, 3, 6, 9, 12 };
}

void TestCharts::chooseEvenly()
{
    QFETCH(int, count);
    QFETCH(int, limit);
    QFETCH(QList<int>, chosen);
    QList<int> actual;
    // ChooseEvenly yields std::size_t indexes; they are turned into int to compare with the
    // table's list.
    for (const std::size_t at : ChooseEvenly(count, limit))
        actual << int(at);
    QCOMPARE(actual, chosen);
}

// Each row gives the years with and without shares, the number of curves expected and
// LorenzCaption's text. Above 40 years only 40 are drawn, and years without shares are counted in
// the caption but never drawn.
void TestCharts::lorenzSvgHoldsTheChosenCurves_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("withoutShares");
    QTest::addColumn<int>("curves");
    QTest::addColumn<QString>("caption");
    QTest::addRow("one year") << 1 << 0 << 1 << "1 year";
    QTest::addRow("three years") << 3 << 0 << 3 << "3 years";
    QTest::addRow("forty years") << 40 << 0 << 40 << "40 years";
    QTest::addRow("120 years: 40 chosen") << 120 << 0 << 40 << "40 of 120 years, chosen evenly";
    QTest::addRow("a year without shares is no curve") << 2 << 1 << 2 << "2 of 3 years; 1 without shares not drawn";
    QTest::addRow("no year with shares") << 0 << 2 << 0 << "0 of 2 years; 2 without shares not drawn";
}

void TestCharts::lorenzSvgHoldsTheChosenCurves()
{
    QFETCH(int, count);
    QFETCH(int, withoutShares);
    QFETCH(int, curves);
    QFETCH(QString, caption);
    const LorenzData data = years(count, withoutShares);
    QCOMPARE(LorenzCaption(data), caption);
    // The last argument becomes the SVG title, which labelsFromTheDataAreText reads back from the
    // title element.
    const SvgShapes svg = ReadSvgShapes(RenderSvg(LorenzPainter(data), QSize(800, 600), "Lorenz"));
    QVERIFY2(svg.valid, qPrintable(svg.error));
    // A curve is one path through 13 points; the line of equality has two.
    QCOMPARE(svg.count("path", {}, {}, 13), curves);
    // The line of equality, stroked #404040, appears only when there is at least one curve.
    QCOMPARE(svg.count("path", "#404040", {}, 2), curves > 0 ? 1 : 0);
    // With two or more curves, the first and last have their own strokes, the rest are faint, and
    // the first curve's label is written as text.
    if (curves > 1) {
        QCOMPARE(svg.count("path", First, {}, 13), 1);
        QCOMPARE(svg.count("path", Last, {}, 13), 1);
        QCOMPARE(svg.count("path", Faint, {}, 13), curves - 2);
        QVERIFY(svg.texts().contains(data.curves.front().label));
    }
    // A single curve is expected to carry the text "Lorenz curve".
    if (curves == 1)
        QVERIFY(svg.texts().contains("Lorenz curve"));
    if (curves > 0)
        QVERIFY(svg.texts().contains("equal months"));
}

// The year's cumulative values run from -50 up to 190, so the vertical axis must reach below 0 and
// above 100 to hold them.
void TestCharts::lorenzAxisFollowsAMixedSignYear()
{
    LorenzData data { "mixed", { { "x", { -50, 10, 30, 50, 70, 90, 110, 130, 150, 170, 190, 100 } } }, false };
    QChart chart;
    DrawLorenz(chart, data);
    // The cast takes the first vertical axis to be a QValueAxis; front() needs DrawLorenz to have
    // added at least one.
    const auto* axis = static_cast<QValueAxis*>(chart.axes(Qt::Vertical).front());
    QVERIFY(axis->min() <= -50 && axis->max() >= 190);
}

// With 0.1, a gap, 0.3 and 0.4 at positions 0, 2 and 3, the slope stays 0.1, so a missing year
// keeps its place on the x axis. Fewer than two values give no slope.
void TestCharts::trendSlope_data()
{
    QTest::addColumn<QList<double>>("values"); // NaN for a missing year
    QTest::addColumn<double>("slope"); // NaN for none
    QTest::addRow("rising line") << QList<double> { 0.1, 0.2, 0.3, 0.4 } << 0.1;
    QTest::addRow("a gap keeps the positions") << QList<double> { 0.1, NaN, 0.3, 0.4 } << 0.1;
    QTest::addRow("flat") << QList<double> { 0.2, 0.2, 0.2 } << 0.0;
    QTest::addRow("one value") << QList<double> { 0.2, NaN } << NaN;
    QTest::addRow("none") << QList<double> {} << NaN;
}

void TestCharts::trendSlope()
{
    QFETCH(QList<double>, values);
    QFETCH(double, slope);
    std::vector<std::optional<double>> line;
    // A NaN in the table becomes an empty optional, which is how TrendSlope receives a missing
    // year.
    for (const double v : values)
        line.push_back(std::isnan(v) ? std::nullopt : std::optional<double>(v));
    const std::optional<double> actual = TrendSlope(line);
    // Whether a slope exists must match the table before the value itself is compared.
    QCOMPARE(actual.has_value(), !std::isnan(slope));
    if (actual)
        QVERIFY2(std::abs(*actual - slope) < 1e-12, qPrintable(QString::number(*actual)));
}

void TestCharts::trendSvgBreaksTheLineAtAGap()
{
    // Five years with the third missing in both series, so each line splits into two pieces of two
    // points.
    TrendData data { "Gini across the years", { "1", "2", "3", "4", "5" },
        { { "Gini", { 0.1, 0.12, std::nullopt, 0.15, 0.16 }, false },
            { "months-equivalent", { 10, 9.8, std::nullopt, 9.5, 9.4 }, true } } };
    const SvgShapes svg = ReadSvgShapes(RenderSvg(TrendPainter(data), QSize(900, 450), "Trend"));
    QVERIFY2(svg.valid, qPrintable(svg.error));
    // Two pieces of two points each, never a line through the missing year.
    QCOMPARE(svg.count("path", First, {}, 2), 2);
    QCOMPARE(svg.count("path", First, {}, 4), 0);
    // The dashed trend with its slope: (0.16 - 0.1) over 4 years is near 0.0147 a year.
    QCOMPARE(svg.count("path", "#404040", {}, 2), 1);
    const QStringList texts = svg.texts();
    // Only the label's prefix is matched, so its rounding can change. On failure, join('|') prints
    // every text.
    QVERIFY2(texts.filter("trend +0.0").size() == 1, qPrintable(texts.join('|')));
    QVERIFY(texts.contains("months-equivalent"));
}

// Each drawn year with shares gives 12 coloured cells. A zero-total year adds a grey row that
// ProfileCells leaves out, and with 100 years only MaxProfileRows rows are drawn.
void TestCharts::profileSvgHoldsOneCellAMonth_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("withoutShares");
    QTest::addColumn<int>("cells");
    QTest::addRow("three years") << 3 << 0 << 36;
    QTest::addRow("a zero-total year has a grey row") << 3 << 1 << 36;
    QTest::addRow("more years than rows: chosen evenly") << 100 << 0 << int(MaxProfileRows) * 12;
}

void TestCharts::profileSvgHoldsOneCellAMonth()
{
    QFETCH(int, count);
    QFETCH(int, withoutShares);
    QFETCH(int, cells);
    const ProfileData data = profile(count, withoutShares);
    const SvgShapes svg = ReadSvgShapes(RenderSvg(ProfilePainter(data), QSize(900, 600), "Profile"));
    QVERIFY2(svg.valid, qPrintable(svg.error));
    QCOMPARE(::ProfileCells(svg), cells);
    // Each year without shares gives exactly one #eeeeee rectangle.
    QCOMPARE(svg.count("rect", {}, "#eeeeee"), withoutShares);
    if (withoutShares)
        QVERIFY(svg.texts().contains("total is 0"));
    // The headings must show all twelve months, from Jan through Dec.
    QVERIFY(svg.texts().contains("Jan") && svg.texts().contains("Dec"));
}

// MonthHeadings(n) starts at month n and wraps past December; 13 starts at Jan again.
void TestCharts::monthHeadingsStartAtTheSeason()
{
    QCOMPARE(MonthHeadings(1).front(), QString("Jan"));
    QCOMPARE(MonthHeadings(7),
        (QStringList { "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Jan", "Feb", "Mar", "Apr", "May", "Jun" }));
    QCOMPARE(MonthHeadings(13).front(), QString("Jan"));
}

// The ends of the palette are checked exactly, lightness grows along it, and NaN and values below
// 0 fall back to the colour of 0.
void TestCharts::viridisRunsFromDarkToLight()
{
    QCOMPARE(Viridis(0), QColor(0x44, 0x01, 0x54));
    QCOMPARE(Viridis(1), QColor(0xfd, 0xe7, 0x25));
    QVERIFY(Viridis(0.25).lightness() < Viridis(0.75).lightness());
    QCOMPARE(Viridis(NaN), Viridis(0));
    QCOMPARE(Viridis(-3), Viridis(0));
}

// Labels and a title holding markup, an ampersand and the escape control byte must come back as
// plain text. The reader must see "<b>" as characters, not as an element, and the control byte is
// expected as U+FFFD.
void TestCharts::labelsFromTheDataAreText()
{
    LorenzData data = years(2);
    data.curves.front().label = "<b>1949</b> & co";
    data.curves.back().label = "a\x1b[2Jb";
    const QByteArray bytes = RenderSvg(LorenzPainter(data), QSize(800, 600), "<b>sales</b> & co");
    const SvgShapes svg = ReadSvgShapes(bytes);
    QVERIFY2(svg.valid, qPrintable(svg.error));
    QVERIFY2(svg.texts().contains("<b>1949</b> & co"), qPrintable(svg.texts().join('|')));
    QVERIFY(svg.texts().contains(QString("a\uFFFD[2Jb")));
    QXmlStreamReader xml(bytes);
    // readNextStartElement walks down into children, so the loop stops at the first title element,
    // even a nested one.
    while (xml.readNextStartElement() && xml.name() != QLatin1String("title"))
        ;
    QCOMPARE(xml.readElementText(), QString("<b>sales</b> & co"));
}

void TestCharts::imageIsDrawnAtTwiceTheSize()
{
    // The image is asked for at 600x400 and comes back with twice the pixels. Its
    // device-independent size stays 600x400, so its pixel ratio is 2.
    const QImage image = RenderImage(ProfilePainter(profile(3)), QSize(600, 400));
    QCOMPARE(image.size(), QSize(1200, 800));
    QCOMPARE(image.deviceIndependentSize(), QSizeF(600, 400));
    // The cells were drawn: a column through the grid meets the palette's colours.
    int coloured = 0;
    // Column 600 is the middle of the 1200-pixel-wide image. More than 100 pixels there with
    // saturation above 100 show that coloured cells were painted, not only white and grey.
    for (int y = 0; y < image.height(); ++y)
        coloured += image.pixelColor(600, y).saturation() > 100 ? 1 : 0;
    QVERIFY2(coloured > 100, qPrintable(QString::number(coloured)));
}

// The extension picks the format in any letter case; anything else is refused with a message, and
// a missing directory gets a message naming the path.
void TestCharts::writeChartFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("error");
    QTest::addRow("svg") << "chart.svg" << true << "";
    QTest::addRow("png, any case") << "chart.PNG" << true << "";
    QTest::addRow("another extension") << "chart.jpg" << false << "must end in .svg or .png";
    QTest::addRow("a directory that is not there") << "missing/chart.svg" << false << "missing/chart.svg";
}

void TestCharts::writeChartFile()
{
    QFETCH(QString, name);
    QFETCH(bool, written);
    QFETCH(QString, error);
    // The temporary directory, and any file written into it, is removed when the test returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QString message;
    QCOMPARE(WriteChartFile(LorenzPainter(years(3)), path, QSize(400, 300), message), written);
    QCOMPARE(QFile::exists(path), written);
    // The rows that succeed expect an empty error, and contains("") is always true, so any message
    // passes.
    QVERIFY2(message.contains(error), qPrintable(message));
    if (!written)
        return;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (name.endsWith("svg")) {
        QVERIFY(ReadSvgShapes(bytes).valid);
    } else {
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        // As with RenderImage, the PNG has twice the pixels of the 400x300 requested.
        QCOMPARE(image.size(), QSize(800, 600));
    }
    // Nothing is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestCharts::aFailedWriteKeepsTheOlderFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.png");
    {
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    QString message;
    // No image of these sizes is made, nor memory asked for: the older file stays as it was.
    for (const QSize size : { QSize(200000, 200000), QSize(8000, 8000), QSize(0, 800), QSize(-5, 10) }) {
        QVERIFY(!WriteChartFile(LorenzPainter(years(3)), path, size, message));
        // Each refusal message starts with the path, followed by ": cannot make an image of".
        QVERIFY2(message.startsWith(path + ": cannot make an image of"), qPrintable(message));
        QFile older(path);
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older"));
    }
    // The largest allowed.
    QVERIFY2(!RenderImage(ProfilePainter(profile(1)), QSize(4000, 4000)).isNull(), "4000x4000");
}

// Unlike the core tests' QTEST_APPLESS_MAIN, QTEST_MAIN creates an application object, which
// QChart and the text drawing need.
QTEST_MAIN(TestCharts)
#include "tst_charts.moc"

#include "indexsummary.h"
#include "seasonstatistics.h"
#include "yearanalysis.h"
#include "yearsupport.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <numeric>
#include <random>

using namespace gini;

namespace {

bool near(double actual, double expected, double tolerance) { return std::abs(actual - expected) <= tolerance; }

QString text(double value) { return QString::number(value, 'g', 17); }

// Mid-ranks 1 to k of one block, the way every textbook assigns them.
std::vector<double> midRanks(const std::vector<double>& block)
{
    std::vector<double> ranks(block.size());
    for (std::size_t i = 0; i < block.size(); ++i) {
        double less = 0;
        double equal = 0;
        for (const double other : block) {
            less += other < block[i];
            equal += other == block[i];
        }
        ranks[i] = less + (equal + 1) / 2;
    }
    return ranks;
}

// The Friedman inputs of a table of blocks: each treatment's rank sum and the tie term.
std::pair<std::vector<double>, double> rankSumsOf(const QList<QList<double>>& blocks)
{
    std::vector<double> sums(static_cast<std::size_t>(blocks.front().size()));
    double ties = 0;
    for (const QList<double>& block : blocks) {
        const std::vector<double> values(block.begin(), block.end());
        const std::vector<double> ranks = midRanks(values);
        for (std::size_t j = 0; j < ranks.size(); ++j)
            sums[j] += ranks[j];
        std::map<double, double> groups;
        for (const double value : values)
            groups[value] += 1;
        for (const auto& [value, t] : groups)
            ties += t * t * t - t;
    }
    return { sums, ties };
}

// The direct computation the accumulator must agree with: every pair, every year kept.
struct Direct {
    double s = 0;
    double variance = 0;
    double z = 0;
    double p = 1;
    std::vector<double> slopes; // sorted
};

Direct directTrend(const std::vector<std::pair<long long, double>>& byYear)
{
    Direct out;
    const std::size_t n = byYear.size();
    std::map<double, double> groups;
    for (std::size_t i = 0; i < n; ++i) {
        groups[byYear[i].second] += 1;
        for (std::size_t j = i + 1; j < n; ++j) {
            const double dy = byYear[j].second - byYear[i].second;
            out.s += (dy > 0) - (dy < 0);
            out.slopes.push_back(dy / (double(byYear[j].first) - double(byYear[i].first)));
        }
    }
    const double nn = double(n);
    double ties = 0;
    for (const auto& [value, t] : groups)
        ties += t * (t - 1) * (2 * t + 5);
    out.variance = (nn * (nn - 1) * (2 * nn + 5) - ties) / 18;
    if (out.s > 0)
        out.z = (out.s - 1) / std::sqrt(out.variance);
    else if (out.s < 0)
        out.z = (out.s + 1) / std::sqrt(out.variance);
    out.p = 2 * (1 - 0.5 * std::erfc(-std::abs(out.z) / std::numbers::sqrt2));
    std::sort(out.slopes.begin(), out.slopes.end());
    return out;
}

// The least-squares sums over (year, coefficient) pairs in the order given, oldest first, as the
// statistics take them: means from plain sums, then the products and squares about them.
std::pair<double, double> leastSquares(const std::vector<std::pair<long long, double>>& byYear)
{
    double sumYear = 0;
    double sumGini = 0;
    for (const auto& [year, gini] : byYear) {
        sumYear += double(year);
        sumGini += gini;
    }
    const double meanYear = sumYear / double(byYear.size());
    const double meanGini = sumGini / double(byYear.size());
    double products = 0;
    double squares = 0;
    for (const auto& [year, gini] : byYear) {
        squares += (double(year) - meanYear) * (double(year) - meanYear);
        products += (double(year) - meanYear) * (gini - meanGini);
    }
    return { products, squares };
}

// A year of twelve values drawn from `levels` steps (few levels: many ties), a zero-total year
// now and then (no coefficient, no shares).
MonthValues randomYear(std::mt19937_64& random, int levels)
{
    MonthValues values {};
    std::uniform_int_distribution<int> level(0, levels - 1);
    for (double& value : values)
        value = level(random);
    return values;
}

} // namespace

class TestSeasonStatistics : public QObject {
    Q_OBJECT

private slots:
    void yearsWithNegativeMonthsStayOutOfTheTrend();
    void friedmanPublished_data();
    void friedmanPublished();
    void chiSquareTable_data();
    void chiSquareTable();
    void walshLawlerClasses_data();
    void walshLawlerClasses();
    void straightLine();
    void longSeriesSpentAlike_data();
    void longSeriesSpentAlike();
    void againstDirectComputation_data();
    void againstDirectComputation();
    void pairwiseSlopeSelection_data();
    void pairwiseSlopeSelection();
    void tooFewYears_data();
    void tooFewYears();
    void repeatedYear();
    void typicalYear();
    void manyYearsAlike_data();
    void manyYearsAlike();
    void rankSumsAcrossBatches_data();
    void rankSumsAcrossBatches();
    void leastSquaresInAnyOrder_data();
    void leastSquaresInAnyOrder();
    void placesOfAnyByte();
    void yearsNotRanked();
    void refusals();
    void placesNotAPermutation_data();
    void placesNotAPermutation();
    void pValueText_data();
    void pValueText();
    void verdicts_data();
    void verdicts();
};

void TestSeasonStatistics::friedmanPublished_data()
{
    QTest::addColumn<QList<QList<double>>>("blocks");
    QTest::addColumn<bool>("tieCorrection");
    QTest::addColumn<double>("statistic");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("printed"); // half a unit of the last digit the source prints

    // Hollander and Wolfe (1999), Table 7.1, rounding first base: 22 players, three ways; R's
    // friedman.test (corrected for ties) prints Friedman chi-squared = 11.143, df = 2,
    // p-value = 0.003805.
    const QList<QList<double>> rounding {
        { 5.40, 5.50, 5.55 },
        { 5.85, 5.70, 5.75 },
        { 5.20, 5.60, 5.50 },
        { 5.55, 5.50, 5.40 },
        { 5.90, 5.85, 5.70 },
        { 5.45, 5.55, 5.60 },
        { 5.40, 5.40, 5.35 },
        { 5.45, 5.50, 5.35 },
        { 5.25, 5.15, 5.00 },
        { 5.85, 5.80, 5.70 },
        { 5.25, 5.20, 5.10 },
        { 5.65, 5.55, 5.45 },
        { 5.60, 5.35, 5.45 },
        { 5.05, 5.00, 4.95 },
        { 5.50, 5.50, 5.40 },
        { 5.45, 5.55, 5.50 },
        { 5.55, 5.55, 5.35 },
        { 5.45, 5.50, 5.55 },
        { 5.50, 5.45, 5.25 },
        { 5.65, 5.60, 5.40 },
        { 5.70, 5.65, 5.55 },
        { 6.30, 6.30, 6.25 },
    };
    QTest::addRow("Hollander and Wolfe 7.1 (R friedman.test)") << rounding << true << 11.143 << 0.003805 << 5e-7;
    // NAG's g08aef example: 18 blocks of three, given as ranks with one tie (block 15); NAG prints
    // the statistic without the tie correction, 8.583, significance 0.014.
    const QList<QList<double>> nag {
        { 1, 3, 2 },
        { 2, 3, 1 },
        { 1, 3, 2 },
        { 1, 2, 3 },
        { 3, 1, 2 },
        { 2, 3, 1 },
        { 3, 2, 1 },
        { 1, 3, 2 },
        { 3, 1, 2 },
        { 3, 1, 2 },
        { 2, 3, 1 },
        { 2, 3, 1 },
        { 3, 2, 1 },
        { 2, 3, 1 },
        { 2.5, 2.5, 1 },
        { 3, 2, 1 },
        { 3, 2, 1 },
        { 2, 3, 1 },
    };
    QTest::addRow("NAG g08aef example, uncorrected") << nag << false << 8.583 << 0.014 << 5e-4;
}

void TestSeasonStatistics::friedmanPublished()
{
    QFETCH(QList<QList<double>>, blocks);
    QFETCH(bool, tieCorrection);
    QFETCH(double, statistic);
    QFETCH(double, p);
    QFETCH(double, printed);

    const auto [sums, ties] = rankSumsOf(blocks);
    const FriedmanResult test = Friedman(sums, blocks.size(), tieCorrection ? ties : 0);
    QVERIFY(test.statistic && test.p && test.w);
    QVERIFY2(near(*test.statistic, statistic, 5e-4), qPrintable(text(*test.statistic)));
    QVERIFY2(near(*test.p, p, printed), qPrintable(text(*test.p)));
    QVERIFY(near(*test.w, *test.statistic / (blocks.size() * (sums.size() - 1.0)), 1e-12));
}

void TestSeasonStatistics::chiSquareTable_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("degrees");
    QTest::addColumn<double>("p");

    // Upper critical values of the chi-square distribution, as printed to three decimals in the
    // NIST/SEMATECH e-Handbook of Statistical Methods, table 1.3.6.7.4.
    QTest::addRow("1 df, 5 %%") << 3.841 << 1 << 0.05;
    QTest::addRow("2 df, 5 %%") << 5.991 << 2 << 0.05;
    QTest::addRow("3 df, 1 %%") << 11.345 << 3 << 0.01;
    QTest::addRow("10 df, 5 %%") << 18.307 << 10 << 0.05;
    QTest::addRow("11 df, 10 %%") << 17.275 << 11 << 0.10;
    QTest::addRow("11 df, 5 %%") << 19.675 << 11 << 0.05;
    QTest::addRow("11 df, 1 %%") << 24.725 << 11 << 0.01;
    QTest::addRow("11 df, 0.1 %%") << 31.264 << 11 << 0.001;
    QTest::addRow("11 df, 90 %% (lower tail 10 %%)") << 5.578 << 11 << 0.90;
    QTest::addRow("11 df at 0") << 0.0 << 11 << 1.0;
}

void TestSeasonStatistics::chiSquareTable()
{
    QFETCH(double, x);
    QFETCH(int, degrees);
    QFETCH(double, p);
    const double tail = ChiSquareUpperTail(x, degrees);
    QVERIFY2(near(tail, p, 2e-3 * p), qPrintable(text(tail)));
}

void TestSeasonStatistics::walshLawlerClasses_data()
{
    QTest::addColumn<double>("index");
    QTest::addColumn<QString>("regime");

    // Walsh and Lawler (1981), Weather 36, 201-208, as tabled in hydroTSM's si(): <= 0.19 very
    // equable, 0.20-0.39, 0.40-0.59, 0.60-0.79, 0.80-0.99, 1.00-1.19, >= 1.20 extreme.
    QTest::addRow("0 (an even year)") << 0.0 << "very equable";
    QTest::addRow("0.19") << 0.19 << "very equable";
    QTest::addRow("0.194 reads 0.19") << 0.194 << "very equable";
    QTest::addRow("0.20") << 0.20 << "equable but with a definite wetter season";
    QTest::addRow("0.39") << 0.39 << "equable but with a definite wetter season";
    QTest::addRow("0.40") << 0.40 << "rather seasonal with a short drier season";
    QTest::addRow("0.59") << 0.59 << "rather seasonal with a short drier season";
    QTest::addRow("0.60") << 0.60 << "seasonal";
    QTest::addRow("0.79") << 0.79 << "seasonal";
    QTest::addRow("0.80") << 0.80 << "markedly seasonal with a long drier season";
    QTest::addRow("0.99") << 0.99 << "markedly seasonal with a long drier season";
    QTest::addRow("1.00") << 1.00 << "most rain in 3 months or less";
    QTest::addRow("1.19") << 1.19 << "most rain in 3 months or less";
    QTest::addRow("1.20") << 1.20 << "extreme, almost all rain in 1-2 months";
    QTest::addRow("22/12 (one month)") << 22.0 / 12 << "extreme, almost all rain in 1-2 months";
}

void TestSeasonStatistics::walshLawlerClasses()
{
    QFETCH(double, index);
    QFETCH(QString, regime);
    QCOMPARE(QString::fromLatin1(WalshLawlerRegime(index)), regime);
}

void TestSeasonStatistics::straightLine()
{
    // A Gini that changes by exactly 1/64 a year: every pairwise slope is 1/64, so Sen's slope and
    // both ends of its band are 1/64, and least squares agrees.
    SeasonStatistics stats;
    for (int i = 0; i < 30; ++i) {
        YearAnalysis year;
        year.gini = 0.25 + i / 64.0;
        stats.Add(1990 + i, year);
    }
    const SeasonStatisticsResult result = stats.Result();
    QCOMPARE(result.senSlope, std::optional(1 / 64.0));
    QCOMPARE(result.senLower, std::optional(1 / 64.0));
    QCOMPARE(result.senUpper, std::optional(1 / 64.0));
    QVERIFY(near(*result.leastSquaresSlope, 1 / 64.0, 1e-15));
    QCOMPARE(result.mannKendallS, std::optional(30.0 * 29 / 2));
    QCOMPARE(result.firstTrendYear, 1990);
    QCOMPARE(result.lastTrendYear, 2019);
}

void TestSeasonStatistics::longSeriesSpentAlike_data()
{
    QTest::addColumn<bool>("newestFirst");
    QTest::addColumn<bool>("gaps"); // a gap after every ninth year
    QTest::addColumn<QString>("order"); // "kept", "shuffled", or "last year first": out of order only at the end
    QTest::addColumn<int>("levels"); // month values drawn from this many steps

    QTest::addRow("oldest first") << false << false << "kept" << 1000;
    QTest::addRow("newest first, many ties") << true << false << "kept" << 3;
    QTest::addRow("oldest first, with gaps") << false << true << "kept" << 1000;
    QTest::addRow("in no order, with gaps") << false << true << "shuffled" << 1000;
    // One year out of order at the very end puts every block back into year order.
    QTest::addRow("in order but the last year") << false << false << "last year first" << 1000;
    QTest::addRow("newest first but the last year") << true << true << "last year first" << 50;
}

void TestSeasonStatistics::longSeriesSpentAlike()
{
    // More years than one block of coefficients and than Sen's limit: the blocks are sorted and
    // merged, in a copy or where they are, to the Mann-Kendall figures of the whole sequence.
    QFETCH(bool, newestFirst);
    QFETCH(bool, gaps);
    QFETCH(QString, order);
    QFETCH(int, levels);
    const long long years = 2 * static_cast<long long>(SeasonStatistics::RunLength) + 1234;
    std::mt19937_64 random(42);
    std::vector<long long> numbers;
    for (long long i = 0; i < years; ++i) {
        const long long step = i + (gaps ? i / 9 : 0);
        numbers.push_back(newestFirst ? 3000000 - step : 1000 + step);
    }
    if (order == "shuffled")
        std::shuffle(numbers.begin(), numbers.end(), random);
    else if (order == "last year first")
        numbers.back() = numbers.front() + (newestFirst ? 1 : -1); // before the first in the order of the rest
    SeasonStatistics stats;
    std::vector<std::pair<long long, double>> byYear;
    for (const long long number : numbers) {
        const YearAnalysis analysis = AnalyseYear(randomYear(random, levels), 1, Measures::GiniOnly);
        stats.Add(number, analysis);
        if (analysis.gini)
            byYear.emplace_back(number, *analysis.gini);
    }
    std::sort(byYear.begin(), byYear.end());
    std::vector<double> ginis;
    for (const auto& [number, gini] : byYear)
        ginis.push_back(gini);
    const MannKendallResult direct = MannKendall(ginis, ginis.size());

    const SeasonStatisticsResult copied = stats.Result();
    QVERIFY(copied == stats.Result());
    QCOMPARE(copied.trendYears, qsizetype(ginis.size()));
    QCOMPARE(copied.mannKendallS, std::optional(direct.s));
    QCOMPARE(copied.mannKendallVariance, std::optional(direct.variance));
    QCOMPARE(copied.mannKendallP, std::optional(direct.p));
    QVERIFY(!copied.senSlope);
    // The least-squares slope over the years in their order, in the same steps to the bit.
    const auto [products, squares] = leastSquares(byYear);
    QCOMPARE(copied.leastSquaresSlope, std::optional(products / squares));
    QVERIFY(std::move(stats).Result() == copied);
}

void TestSeasonStatistics::againstDirectComputation_data()
{
    QTest::addColumn<int>("years");
    QTest::addColumn<int>("levels"); // month values drawn from this many steps; 0: the worked example
    QTest::addColumn<bool>("newestFirst");
    QTest::addColumn<bool>("shuffled");
    QTest::addColumn<int>("gapEvery"); // a skipped year every so many, 0 for none
    QTest::addColumn<quint64>("seed");

    QTest::addRow("the same year 30 times") << 30 << 0 << true << false << 4 << quint64(10);
    QTest::addRow("3 years") << 3 << 50 << false << false << 0 << quint64(1);
    QTest::addRow("4 years, newest first") << 4 << 50 << true << false << 0 << quint64(2);
    QTest::addRow("5 years, two levels") << 5 << 2 << false << false << 0 << quint64(3);
    QTest::addRow("12 years with gaps") << 12 << 20 << false << false << 3 << quint64(4);
    QTest::addRow("40 years, many ties, newest first") << 40 << 3 << true << false << 0 << quint64(5);
    QTest::addRow("200 years shuffled, gaps") << 200 << 1000 << false << true << 7 << quint64(6);
    QTest::addRow("1000 years, few levels") << 1000 << 4 << false << true << 0 << quint64(7);
    // More pairs than are gathered at once: the sampled selection runs.
    QTest::addRow("2600 years, sampled selection") << 2600 << 100000 << true << false << 11 << quint64(8);
    QTest::addRow("2600 years, two levels, sampled selection") << 2600 << 2 << false << true << 0 << quint64(9);
}

void TestSeasonStatistics::againstDirectComputation()
{
    QFETCH(int, years);
    QFETCH(int, levels);
    QFETCH(bool, newestFirst);
    QFETCH(bool, shuffled);
    QFETCH(int, gapEvery);
    QFETCH(quint64, seed);

    std::mt19937_64 random(seed);
    struct Year {
        long long number;
        MonthValues values;
        int firstMonth;
    };
    std::vector<Year> input;
    long long skipped = 0;
    long long number = 1900;
    for (int i = 0; i < years; ++i) {
        if (gapEvery > 0 && i % gapEvery == gapEvery - 1) {
            ++number; // a gap: the year is skipped, and the years either side are two apart
            ++skipped;
        }
        MonthValues values = levels == 0 ? test::WorkedExample : randomYear(random, levels);
        if (i % 17 == 5)
            values = MonthValues {}; // no coefficient, no shares
        input.push_back({ number++, values, 1 + static_cast<int>(random() % 12) });
    }
    if (newestFirst)
        std::reverse(input.begin(), input.end());
    if (shuffled)
        std::shuffle(input.begin(), input.end(), random);

    SeasonStatistics stats;
    std::vector<std::pair<long long, double>> trend;
    std::vector<std::vector<double>> season; // calendar months of each season year
    std::array<double, 12> shares {};
    std::array<long long, 12> peaks {};
    for (const Year& year : input) {
        const YearAnalysis analysis = AnalyseYear(year.values, year.firstMonth, Measures::GiniOnly);
        stats.Add(year.number, analysis);
        if (analysis.gini)
            trend.emplace_back(year.number, *analysis.gini);
        if (analysis.shares == Shares::Defined) {
            std::vector<double> calendar(12);
            for (int i = 0; i < 12; ++i)
                calendar[(year.firstMonth - 1 + i) % 12] = year.values[i];
            season.push_back(calendar);
            const double perTotal = 1 / analysis.total;
            for (int m = 0; m < 12; ++m)
                shares[m] += calendar[m] * perTotal;
            const double top = *std::max_element(calendar.begin(), calendar.end());
            if (std::count(calendar.begin(), calendar.end(), top) == 1)
                ++peaks[std::max_element(calendar.begin(), calendar.end()) - calendar.begin()];
        }
    }
    for (long long i = 0; i < skipped; ++i)
        stats.Skip();
    const SeasonStatisticsResult result = stats.Result();
    QCOMPARE(result.yearsAnalysed, years);
    QCOMPARE(result.yearsSkipped, skipped);
    QCOMPARE(result.trendYears, qsizetype(trend.size()));
    QCOMPARE(result.seasonYears, qsizetype(season.size()));

    // The trend, oldest first.
    std::sort(trend.begin(), trend.end());
    if (trend.size() >= 4) {
        const Direct direct = directTrend(trend);
        QCOMPARE(result.mannKendallS, std::optional(direct.s));
        QVERIFY(near(*result.mannKendallVariance, direct.variance, 1e-12 * direct.variance));
        QVERIFY(near(*result.mannKendallZ, direct.z, 1e-12));
        QVERIFY2(near(*result.mannKendallP, direct.p, 1e-12), qPrintable(text(*result.mannKendallP)));
        const std::size_t pairs = direct.slopes.size();
        const double median
            = pairs % 2 == 1 ? direct.slopes[pairs / 2] : (direct.slopes[pairs / 2 - 1] + direct.slopes[pairs / 2]) / 2;
        // The very doubles, not an approximation.
        QCOMPARE(result.senSlope, std::optional(median));
        const double c = 1.959963984540054 * std::sqrt(direct.variance);
        const double m1 = std::nearbyint((pairs - c) / 2);
        const double m2 = std::nearbyint((pairs + c) / 2) + 1;
        if (m1 >= 1 && m2 <= pairs) {
            QCOMPARE(result.senLower, std::optional(direct.slopes[std::size_t(m1) - 1]));
            QCOMPARE(result.senUpper, std::optional(direct.slopes[std::size_t(m2) - 1]));
        } else {
            QVERIFY(!result.senLower && !result.senUpper);
            QVERIFY(result.note.find("too few years for a 95 % band") != std::string::npos);
        }
    } else {
        QVERIFY(!result.mannKendallS && !result.senSlope);
        QVERIFY(result.note.find("fewer than 4 years") != std::string::npos);
    }

    // The season: ranks straight from each year's table.
    if (season.size() >= 3) {
        QList<QList<double>> blocks;
        for (const std::vector<double>& calendar : season)
            blocks << QList<double>(calendar.begin(), calendar.end());
        const auto [sums, ties] = rankSumsOf(blocks);
        const double b = double(season.size());
        double squares = 0;
        for (const double sum : sums)
            squares += (sum - b * 13 / 2) * (sum - b * 13 / 2);
        const double q = 12 * squares / (b * 12 * 13 - ties / 11);
        const double w = 12 * squares / (b * b * (12 * 12 * 12 - 12) - b * ties);
        QVERIFY2(near(*result.friedman, q, 1e-9 * q), qPrintable(text(*result.friedman) + " " + text(q)));
        QVERIFY(near(*result.kendallW, w, 1e-12));
        QVERIFY(near(*result.friedmanP, ChiSquareUpperTail(q, 11), 1e-12));
    } else {
        QVERIFY(!result.friedman && !result.kendallW);
    }

    // The typical year.
    if (!season.empty()) {
        MonthValues profile {};
        for (int m = 0; m < 12; ++m) {
            profile[m] = 100 * (shares[m] / double(season.size()));
            QCOMPARE(result.profile[m], std::optional(profile[m]));
        }
        const YearAnalysis typical = AnalyseYear(profile);
        QCOMPARE(result.profileGini, typical.gini);
        QCOMPARE(result.profileWalshLawler, typical.indices.walsh_lawler);
        const auto peak = std::max_element(peaks.begin(), peaks.end());
        if (*peak > 0) {
            QCOMPARE(result.peakMonth, std::optional(int(peak - peaks.begin()) + 1));
            QCOMPARE(result.peakYears, *peak);
        }
    }
}

void TestSeasonStatistics::pairwiseSlopeSelection_data()
{
    QTest::addColumn<int>("years");
    QTest::addColumn<int>("levels");
    QTest::addColumn<quint64>("seed");

    QTest::addRow("2100 years, continuous") << 2100 << 0 << quint64(11);
    QTest::addRow("2100 years, three levels") << 2100 << 3 << quint64(12);
    QTest::addRow("2100 years, constant") << 2100 << 1 << quint64(13);
}

void TestSeasonStatistics::pairwiseSlopeSelection()
{
    QFETCH(int, years);
    QFETCH(int, levels);
    QFETCH(quint64, seed);

    std::mt19937_64 random(seed);
    std::vector<long long> x;
    std::vector<double> y;
    std::vector<std::pair<long long, double>> points;
    long long year = -50;
    for (int i = 0; i < years; ++i) {
        year += 1 + static_cast<long long>(random() % 3);
        const double value = levels == 0 ? std::uniform_real_distribution<double>(0, 1)(random)
                                         : static_cast<double>(random() % levels) / 7;
        x.push_back(year);
        y.push_back(value);
        points.emplace_back(year, value);
    }
    const std::vector<double> slopes = directTrend(points).slopes;
    const long long pairs = static_cast<long long>(slopes.size());
    for (const long long k : { 1LL, 2LL, pairs / 3, pairs / 2, pairs / 2 + 1, pairs - 1, pairs }) {
        QCOMPARE(PairwiseSlope(x, y, k), slopes[std::size_t(k - 1)]);
    }
}

void TestSeasonStatistics::tooFewYears_data()
{
    QTest::addColumn<int>("years");
    QTest::addColumn<bool>("trend");
    QTest::addColumn<bool>("season");
    QTest::addColumn<QString>("note");

    QTest::addRow("none") << 0 << false << false
                          << "fewer than 4 years with a Gini coefficient: no trend test; fewer than 3 complete years: "
                             "no season test; no year with shares: no typical year";
    QTest::addRow("2 years") << 2 << false << false
                             << "fewer than 4 years with a Gini coefficient: no trend test; fewer than 3 complete "
                                "years: no season test";
    QTest::addRow("3 years") << 3 << false << true << "fewer than 4 years with a Gini coefficient: no trend test";
    QTest::addRow("4 years") << 4 << true << true << "too few years for a 95 % band of Sen's slope";
}

void TestSeasonStatistics::tooFewYears()
{
    QFETCH(int, years);
    QFETCH(bool, trend);
    QFETCH(bool, season);
    QFETCH(QString, note);

    SeasonStatistics stats;
    for (int i = 0; i < years; ++i) {
        MonthValues values = test::WorkedExample;
        values[i] += 25; // years that differ
        stats.Add(2000 + i, AnalyseYear(values));
    }
    const SeasonStatisticsResult result = stats.Result();
    QCOMPARE(result.mannKendallP.has_value(), trend);
    QCOMPARE(result.senSlope.has_value(), trend);
    QCOMPARE(result.friedmanP.has_value(), season);
    QCOMPARE(result.kendallW.has_value(), season);
    QCOMPARE(result.leastSquaresSlope.has_value(), years >= 2);
    QCOMPARE(QString::fromStdString(result.note), note);
}

void TestSeasonStatistics::repeatedYear()
{
    SeasonStatistics stats;
    for (const long long year : { 2001, 2002, 2002, 2003, 2004 })
        stats.Add(year, AnalyseYear(test::WorkedExample));
    const SeasonStatisticsResult result = stats.Result();
    QVERIFY(!result.mannKendallP && !result.senSlope);
    QVERIFY(result.note.find("a year appears twice: no trend test") != std::string::npos);
    QCOMPARE(QString::fromStdString(TrendVerdict(result)), "no trend test: a year appears twice");
}

void TestSeasonStatistics::typicalYear()
{
    // The worked example every year, once with its season starting in October: the profile is the
    // example in per cent (it adds up to 1000), its Gini the year's 0.272, July peaks every year, and
    // every year ranks the months alike, so W is 1.
    SeasonStatistics stats;
    for (int i = 0; i < 6; ++i)
        stats.Add(2000 + i, AnalyseYear(test::WorkedExample));
    MonthValues fromOctober {};
    for (int i = 0; i < 12; ++i)
        fromOctober[i] = test::WorkedExample[(9 + i) % 12];
    stats.Add(2006, AnalyseYear(fromOctober, 10));
    stats.Add(2007, AnalyseYear(MonthValues {})); // no shares: not in the typical year
    stats.Skip();
    const SeasonStatisticsResult result = stats.Result();
    QCOMPARE(result.yearsAnalysed, 8);
    QCOMPARE(result.yearsSkipped, 1);
    QCOMPARE(result.seasonYears, 7);
    for (int m = 0; m < 12; ++m)
        QVERIFY(near(*result.profile[m], test::WorkedExample[m] / 10, 1e-12));
    QVERIFY(near(*result.profileGini, 0.272, 5e-4));
    const YearAnalysis example = AnalyseYear(test::WorkedExample);
    QVERIFY(near(*result.profileWalshLawler, *example.indices.walsh_lawler, 1e-12));
    QCOMPARE(QString::fromLatin1(result.regime), "rather seasonal with a short drier season"); // 0.41
    QCOMPARE(result.peakMonth, std::optional(7));
    QCOMPARE(result.peakYears, 7);
    QVERIFY(near(*result.kendallW, 1, 1e-12));
    QVERIFY(*result.friedmanP < 0.001);
    QCOMPARE(QString::fromStdString(SeasonVerdict(result)), "a stable season (p < 0.001)");
}

void TestSeasonStatistics::manyYearsAlike_data()
{
    QTest::addColumn<int>("firstMonthEvery"); // years before the season's first month moves on; 0: never

    // The years' ranks are summed a batch at a time, in sums too small for a long series: more
    // years than a batch holds, and more than such a sum holds for the highest month.
    QTest::addRow("6000 years from January") << 0;
    QTest::addRow("6000 years, the first month moving on every 1000") << 1000;
}

void TestSeasonStatistics::manyYearsAlike()
{
    QFETCH(int, firstMonthEvery);

    // Every year the same, without ties, December highest: W is 1, Q is b (k - 1), December peaks
    // every year, and the profile is each month's share.
    constexpr int Years = 6000;
    MonthValues calendar {};
    for (int m = 0; m < 12; ++m)
        calendar[m] = 10.0 * (m + 1);
    SeasonStatistics stats;
    for (int i = 0; i < Years; ++i) {
        const int first = firstMonthEvery == 0 ? 1 : 1 + (i / firstMonthEvery) % 12;
        MonthValues year {};
        for (int m = 0; m < 12; ++m)
            year[m] = calendar[(first - 1 + m) % 12];
        stats.Add(1000 + i, AnalyseYear(year, first, Measures::GiniOnly));
    }
    const SeasonStatisticsResult result = std::move(stats).Result();
    QCOMPARE(result.seasonYears, Years);
    QVERIFY2(near(*result.kendallW, 1, 1e-12), qPrintable(text(*result.kendallW)));
    QVERIFY(near(*result.friedman, Years * 11.0, 1e-9 * Years));
    QCOMPARE(result.peakMonth, std::optional(12));
    QCOMPARE(result.peakYears, Years);
    for (int m = 0; m < 12; ++m)
        QVERIFY(near(*result.profile[m], 100 * calendar[m] / 780, 1e-9));
}

void TestSeasonStatistics::rankSumsAcrossBatches_data()
{
    QTest::addColumn<int>("years");
    QTest::addColumn<int>("tiedEvery"); // a year with ties every so many, 0 for none
    QTest::addColumn<int>("firstMonthAt"); // the season's first month moves on at this year, 0 never
    QTest::addColumn<int>("readAt"); // the figures read (and the statistics kept) at this year, 0 never

    // Batches of ranks filled past their flush, with the first month moving on between flushes,
    // and figures read in between. More years than Sen's slope is computed for, which would take
    // most of the time.
    QTest::addRow("10,500 years without ties") << 10500 << 0 << 0 << 0;
    QTest::addRow("10,500 years, ties now and then") << 10500 << 7 << 0 << 0;
    QTest::addRow("first month moves within the second batch") << 10100 << 5 << 5000 << 0;
    QTest::addRow("first month moves just after a flush") << 10100 << 0 << 4096 << 0;
    QTest::addRow("read within a batch, then more years") << 10100 << 3 << 0 << 4100;
    QTest::addRow("read, then the first month moves") << 10100 << 11 << 6000 << 5999;
}

void TestSeasonStatistics::rankSumsAcrossBatches()
{
    QFETCH(int, years);
    QFETCH(int, tiedEvery);
    QFETCH(int, firstMonthAt);
    QFETCH(int, readAt);
    std::mt19937_64 random(std::uint64_t(years + tiedEvery + firstMonthAt + readAt));
    SeasonStatistics stats;
    QList<QList<double>> blocks; // calendar months
    std::array<long long, 12> peaks {};
    long long peaksAtRead = 0;
    std::optional<SeasonStatisticsResult> early;
    for (int i = 0; i < years; ++i) {
        if (readAt > 0 && i == readAt) {
            early = stats.Result();
            peaksAtRead = *std::max_element(peaks.begin(), peaks.end());
        }
        const int first = firstMonthAt > 0 && i >= firstMonthAt ? 4 : 1;
        const bool tied = tiedEvery > 0 && i % tiedEvery == 0;
        MonthValues season {};
        for (double& value : season)
            value = tied ? double(random() % 4) : double(random() % 1000000) / 7;
        if (!tied)
            season[random() % 12] = 2e6; // one month high most years, its lane the fullest
        const YearAnalysis analysis = AnalyseYear(season, first, Measures::GiniOnly);
        stats.Add(1000 + i, analysis);
        if (analysis.shares != Shares::Defined)
            continue;
        QList<double> calendar(12);
        for (int m = 0; m < 12; ++m)
            calendar[(first - 1 + m) % 12] = season[m];
        blocks << calendar;
        const auto top = std::max_element(calendar.begin(), calendar.end());
        if (std::count(calendar.begin(), calendar.end(), *top) == 1)
            ++peaks[std::size_t(top - calendar.begin())];
    }
    const auto [sums, ties] = rankSumsOf(blocks);
    const FriedmanResult expected = Friedman(sums, blocks.size(), ties);
    const SeasonStatisticsResult result = std::move(stats).Result();
    QCOMPARE(result.seasonYears, blocks.size());
    QVERIFY2(near(*result.friedman, *expected.statistic, 1e-9 * *expected.statistic),
        qPrintable(text(*result.friedman) + " " + text(*expected.statistic)));
    const auto peak = std::max_element(peaks.begin(), peaks.end());
    QCOMPARE(result.peakMonth, std::optional(int(peak - peaks.begin()) + 1));
    QCOMPARE(result.peakYears, *peak);
    if (early)
        QCOMPARE(early->peakYears, peaksAtRead);
}

void TestSeasonStatistics::leastSquaresInAnyOrder_data()
{
    QTest::addColumn<QString>("order"); // "oldest first", "newest first", "shuffled"
    QTest::addColumn<long long>("firstYear");
    QTest::addColumn<int>("gapEvery"); // a year left out every so many, 0 for none
    QTest::addColumn<int>("noCoefficientEvery"); // a year without a coefficient every so many, 0 for none
    QTest::addColumn<int>("repeatEvery"); // a year given twice every so many, 0 for none

    QTest::addRow("oldest first") << "oldest first" << 1900LL << 0 << 0 << 0;
    QTest::addRow("newest first") << "newest first" << 1900LL << 0 << 0 << 0;
    QTest::addRow("shuffled") << "shuffled" << 1900LL << 0 << 0 << 0;
    QTest::addRow("oldest first, gaps") << "oldest first" << 1900LL << 4 << 0 << 0;
    QTest::addRow("newest first, gaps, years without one") << "newest first" << 1900LL << 5 << 3 << 0;
    QTest::addRow("oldest first, repeated years") << "oldest first" << 1900LL << 0 << 0 << 6;
    QTest::addRow("shuffled, everything") << "shuffled" << 1900LL << 7 << 4 << 9;
    QTest::addRow("oldest first, years without one") << "oldest first" << -500LL << 0 << 2 << 0;
    QTest::addRow("oldest first up to the last year")
        << "oldest first" << std::numeric_limits<long long>::max() - 99 << 0 << 0 << 0;
    QTest::addRow("newest first down to the first year")
        << "newest first" << std::numeric_limits<long long>::min() << 0 << 5 << 0;
    QTest::addRow("shuffled near the first year") << "shuffled" << std::numeric_limits<long long>::min() << 3 << 0 << 0;
}

void TestSeasonStatistics::leastSquaresInAnyOrder()
{
    // The least-squares slope, in whatever order the years come, is that of the years oldest first
    // to the bit.
    QFETCH(QString, order);
    QFETCH(long long, firstYear);
    QFETCH(int, gapEvery);
    QFETCH(int, noCoefficientEvery);
    QFETCH(int, repeatEvery);
    std::mt19937_64 random(77);
    std::vector<std::pair<long long, MonthValues>> input;
    long long offset = 0; // from firstYear
    for (int i = 0; i < 100; ++i, ++offset) {
        if (gapEvery > 0 && i % gapEvery == gapEvery - 1)
            ++offset;
        if (firstYear > 0 && offset > std::numeric_limits<long long>::max() - firstYear)
            break;
        const long long number = firstYear + offset;
        MonthValues values = randomYear(random, 50);
        values[0] += 1;
        if (noCoefficientEvery > 0 && i % noCoefficientEvery == 1)
            values = MonthValues {};
        input.emplace_back(number, values);
        if (repeatEvery > 0 && i % repeatEvery == 0)
            input.emplace_back(number, randomYear(random, 50));
    }
    if (order == "newest first")
        std::reverse(input.begin(), input.end());
    else if (order == "shuffled")
        std::shuffle(input.begin(), input.end(), random);
    SeasonStatistics stats;
    std::vector<std::pair<long long, double>> byYear;
    for (const auto& [year, values] : input) {
        const YearAnalysis analysis = AnalyseYear(values, 1, Measures::GiniOnly);
        stats.Add(year, analysis);
        if (analysis.gini)
            byYear.emplace_back(year, *analysis.gini);
    }
    // Repeated years keep the order given between them.
    std::stable_sort(byYear.begin(), byYear.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto [products, squares] = leastSquares(byYear);
    const SeasonStatisticsResult result = stats.Result();
    QCOMPARE(result.trendYears, qsizetype(byYear.size()));
    QCOMPARE(result.firstTrendYear, byYear.front().first);
    QCOMPARE(result.lastTrendYear, byYear.back().first);
    // Repeated years out of order are sorted by year alone, their order between them unspecified:
    // the means then differ by roundings.
    const double slope = products / squares;
    if (!(squares > 0))
        QVERIFY(!result.leastSquaresSlope);
    else if (repeatEvery > 0 && order == "shuffled")
        QVERIFY2(near(*result.leastSquaresSlope, slope, 1e-12 * std::abs(slope)),
            qPrintable(text(*result.leastSquaresSlope) + " " + text(slope)));
    else
        QCOMPARE(result.leastSquaresSlope, std::optional(slope));
    bool finite = true;
    for (const auto& figure : { result.senSlope, result.senLower, result.senUpper, result.mannKendallZ })
        finite = finite && (!figure || std::isfinite(*figure));
    // Years this far out are one double apart by 2048 or more: neighbouring years would become the
    // same double and their pairwise slope a division by 0.
    QVERIFY(finite);
    QCOMPARE(result.senSlope.has_value(), byYear.size() >= 4 && repeatEvery == 0);
    QVERIFY(std::move(stats).Result() == result);
}

void TestSeasonStatistics::placesOfAnyByte()
{
    // Places of any byte value, a permutation or not: never a read outside the year. Places that
    // are not a permutation are ranked anew, to the same figures as AnalyseYear's own.
    std::mt19937_64 random(99);
    SeasonStatistics ranked;
    SeasonStatistics garbled;
    SeasonStatistics permuted;
    for (int i = 0; i < 3000; ++i) {
        YearAnalysis year = AnalyseYear(randomYear(random, i % 2 ? 4 : 1000), 1 + i % 12, Measures::GiniOnly);
        ranked.Add(1000 + i, year);
        YearAnalysis other = year;
        for (std::uint8_t& place : other.place)
            place = static_cast<std::uint8_t>(random() % (i % 3 == 0 ? 256 : 13));
        const bool permutation = std::is_permutation(other.place.begin(), other.place.end(),
            std::array<std::uint8_t, 12> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }.begin());
        garbled.Add(1000 + i, permutation ? year : other);
        // A wrong ranking that is a permutation is taken as given: only the memory matters here.
        std::iota(other.place.begin(), other.place.end(), std::uint8_t { 0 });
        std::shuffle(other.place.begin(), other.place.end(), random);
        permuted.Add(1000 + i, other);
    }
    QVERIFY(ranked.Result() == garbled.Result());
    QVERIFY(permuted.Result().friedman);
}

void TestSeasonStatistics::yearsNotRanked()
{
    // A year put together by hand, without the ranking AnalyseYear gives, is ranked by the
    // statistics themselves, to the same result.
    std::mt19937_64 random(21);
    SeasonStatistics labelled;
    SeasonStatistics unlabelled;
    for (int i = 0; i < 60; ++i) {
        YearAnalysis year = AnalyseYear(randomYear(random, 6), 1 + i % 12);
        labelled.Add(1950 + i, year);
        year.MonthLabel = {};
        year.place = {};
        unlabelled.Add(1950 + i, year);
    }
    QVERIFY(labelled.Result() == unlabelled.Result());
    QVERIFY(labelled.Result().friedman);

    // Such a year with a month below 0 has no shares to sum, whatever its unranked months say.
    YearAnalysis negative = AnalyseYear(randomYear(random, 6));
    negative.calendar[3] = -5;
    negative.MonthValue = {};
    negative.place = {};
    unlabelled.Add(2010, negative);
    QCOMPARE(unlabelled.Result().seasonYears, labelled.Result().seasonYears);
}

void TestSeasonStatistics::placesNotAPermutation_data()
{
    QTest::addColumn<int>("levels"); // month values drawn from this many steps: few, many ties
    QTest::addColumn<int>("month"); // the month whose place is changed
    QTest::addColumn<int>("place"); // its place then, or -1
    QTest::addColumn<int>("shift"); // otherwise this added to its place

    QTest::addRow("a place taken twice") << 1000 << 4 << -1 << 1;
    QTest::addRow("a place past the last month") << 1000 << 0 << 12 << 0;
    QTest::addRow("the largest place") << 3 << 2 << 255 << 0;
    QTest::addRow("a place 32 past its own, no ties") << 1000 << 7 << -1 << 32;
    QTest::addRow("a place 32 past its own, ties") << 3 << 7 << -1 << 32;
    QTest::addRow("a place 64 past its own, ties") << 3 << 11 << -1 << 64;
}

void TestSeasonStatistics::placesNotAPermutation()
{
    // Places that are not each of 0 to 11 once cannot be the year's ranking: the statistics rank
    // the year themselves, to the same result as from AnalyseYear's places. A place of 32 or more
    // must not pass for the one 32 below it.
    QFETCH(int, levels);
    QFETCH(int, month);
    QFETCH(int, place);
    QFETCH(int, shift);
    std::mt19937_64 random(33);
    SeasonStatistics ranked;
    SeasonStatistics handMade;
    for (int i = 0; i < 40; ++i) {
        YearAnalysis year = AnalyseYear(randomYear(random, levels), 1);
        ranked.Add(1950 + i, year);
        const auto at = static_cast<std::size_t>(month);
        year.place[at] = static_cast<std::uint8_t>(place >= 0 ? place : year.place[at] + shift);
        handMade.Add(1950 + i, year);
    }
    const SeasonStatisticsResult expected = ranked.Result();
    const SeasonStatisticsResult result = handMade.Result();
    QVERIFY(expected.friedman);
    QCOMPARE(result.friedman, expected.friedman);
    QCOMPARE(result.peakMonth, expected.peakMonth);
    QCOMPARE(result.peakYears, expected.peakYears);
    QVERIFY(result == expected);
}

void TestSeasonStatistics::refusals()
{
    // What has no meaning is refused, never counted: a NaN among the values, a year whose first
    // month is no month, years too far apart for exact differences.
    const auto refused = [](const auto& call, const QString& words) {
        try {
            call();
        } catch (const std::invalid_argument& error) {
            return QString::fromLatin1(error.what()).contains(words);
        }
        return false;
    };
    const std::vector<double> withNaN { 0.2, std::nan(""), 0.3, 0.1 };
    QVERIFY(refused([&] { MannKendall(withNaN); }, "NaN"));
    QVERIFY(refused([&] { MannKendall(withNaN, 2); }, "NaN"));
    for (const int firstMonth : { 0, 13, -5 }) {
        YearAnalysis year = AnalyseYear(test::WorkedExample);
        year.firstMonth = firstMonth;
        SeasonStatistics stats;
        QVERIFY2(refused([&] { stats.Add(2000, year); }, QString::number(firstMonth)),
            qPrintable(QString::number(firstMonth)));
    }

    // Years further apart than a double's 2^53 whole numbers: their differences are not exact, so
    // Sen's slope is refused, and left out of a series' figures with a note; the rest stands.
    const long long far = (1LL << 53) + 1;
    const std::vector<long long> farYears { -2, -1, 0, far - 2 };
    const std::vector<double> ginis { 0.2, 0.25, 0.22, 0.3 };
    QVERIFY(refused([&] { PairwiseSlope(farYears, ginis, 1); }, "2^53"));
    SeasonStatistics stats;
    std::mt19937_64 random(5);
    for (const long long year : farYears)
        stats.Add(year, AnalyseYear(randomYear(random, 50), 1, Measures::GiniOnly));
    const SeasonStatisticsResult result = stats.Result();
    QVERIFY(!result.senSlope && result.mannKendallP && result.leastSquaresSlope);
    QVERIFY(std::isfinite(*result.leastSquaresSlope));
    QVERIFY(result.note.find("2^53") != std::string::npos);
}

void TestSeasonStatistics::pValueText_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<QString>("text");

    QTest::addRow("tiny") << 1e-9 << "p < 0.001";
    QTest::addRow("0.000999") << 0.000999 << "p < 0.001";
    QTest::addRow("0.001") << 0.001 << "p = 0.001";
    QTest::addRow("0.003") << 0.003 << "p = 0.003";
    QTest::addRow("0.0312") << 0.0312 << "p = 0.031";
    QTest::addRow("just under 5 %%") << 0.04996 << "p = 0.04996";
    QTest::addRow("5 %%") << 0.05 << "p = 0.05";
    QTest::addRow("0.41") << 0.4149 << "p = 0.41";
    QTest::addRow("0.6") << 0.6 << "p = 0.6";
    QTest::addRow("1") << 1.0 << "p = 1";
}

void TestSeasonStatistics::pValueText()
{
    QFETCH(double, p);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(PValueText(p)), text);
}

void TestSeasonStatistics::verdicts_data()
{
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("sen"); // NaN: no Sen's slope
    QTest::addColumn<QString>("verdict");

    QTest::addRow("a fall") << -40.0 << 0.003 << -0.0123
                            << "seasonality falls by 0.012 a year (Sen), p = 0.003: a "
                               "significant fall";
    QTest::addRow("a rise") << 40.0 << 0.0004 << 0.000456
                            << "seasonality rises by 0.00046 a year (Sen), p < 0.001: "
                               "a significant rise";
    QTest::addRow("a rise beyond Sen's limit")
        << 4e9 << 1e-12 << qQNaN() << "seasonality rises, p < 0.001: a significant rise";
    QTest::addRow("a fall with Sen's slope at 0")
        << -30.0 << 0.02 << 0.0 << "seasonality falls (Sen's slope 0 a year), p = 0.02: a significant fall";
    QTest::addRow("none") << 5.0 << 0.41 << 0.002 << "no significant trend (p = 0.41)";
    QTest::addRow("at 5 %% is not significant") << -9.0 << 0.05 << -0.01 << "no significant trend (p = 0.05)";
}

void TestSeasonStatistics::verdicts()
{
    QFETCH(double, s);
    QFETCH(double, p);
    QFETCH(double, sen);
    QFETCH(QString, verdict);

    SeasonStatisticsResult result;
    result.trendYears = 20;
    result.mannKendallS = s;
    result.mannKendallP = p;
    if (!std::isnan(sen))
        result.senSlope = sen;
    QCOMPARE(QString::fromStdString(TrendVerdict(result)), verdict);

    result.seasonYears = 20;
    result.friedmanP = p;
    QCOMPARE(QString::fromStdString(SeasonVerdict(result)),
        QString(p < 0.05 ? "a stable season (%1)" : "no stable season (%1)")
            .arg(QString::fromStdString(PValueText(p))));
}

// A net flow's year with a negative month gives a "Gini" of 106.0 or -3.0 by the arithmetic, which
// measures nothing: a trend through it would say "seasonality falls by 54.5 a year".
void TestSeasonStatistics::yearsWithNegativeMonthsStayOutOfTheTrend()
{
    SeasonStatistics with;
    SeasonStatistics without;
    IndexSummary summary;
    for (int i = 0; i < 8; ++i) {
        MonthValues values {};
        for (int m = 0; m < MonthsPerYear; ++m)
            values[static_cast<std::size_t>(m)] = 10 + m * (1 + i);
        const YearAnalysis year = AnalyseYear(values);
        with.Add(2000 + i, year);
        without.Add(2000 + i, year);
        summary.Add(2000 + i, year);
        if (i % 3 == 1) {
            values[5] = -40 - 30 * i;
            const YearAnalysis negative = AnalyseYear(values);
            QVERIFY(negative.gini && !GiniMeasuresSeasonality(negative));
            with.Add(2100 + i, negative);
            summary.Add(2100 + i, negative);
        }
    }
    const SeasonStatisticsResult a = with.Result();
    const SeasonStatisticsResult b = without.Result();
    QCOMPARE(a.senSlope, b.senSlope);
    QCOMPARE(a.mannKendallS, b.mannKendallS);
    QCOMPARE(a.trendYears, b.trendYears);
    QCOMPARE(summary.Stats(0).years, 8);
    QCOMPARE(summary.LastGiniYear(), 2007);
    QVERIFY(summary.GiniSlope() && *summary.GiniSlope() > 0);
}

QTEST_APPLESS_MAIN(TestSeasonStatistics)
#include "tst_seasonstatistics.moc"

// The Mann-Kendall test's counts against published figures and against every pair counted
// directly, over runs of any length.
#include "seasonstatistics.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

using namespace gini;

namespace {

bool near(double actual, double expected, double tolerance) { return std::abs(actual - expected) <= tolerance; }

QString text(double value) { return QString::number(value, 'g', 17); }

} // namespace

class TestMannKendall : public QObject {
    Q_OBJECT

private slots:
    void mannKendallPublished_data();
    void mannKendallPublished();
    void mannKendallInRuns_data();
    void mannKendallInRuns();
    void mannKendallEveryPair_data();
    void mannKendallEveryPair();
};

void TestMannKendall::mannKendallPublished_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("variance");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("oneSidedP");

    // J. Little, "A Mann-Kendall example (by hand)", College of the Holy Cross: 91 pairs, one tie,
    // S = 54, V = 14 x 13 x 33 / 18 - 2 x 1 x 9 / 18, Z = 2.9058, one-sided p about .0018.
    QTest::addRow("Little, Holy Cross: 14 values, one tie")
        << QList<double> { 12.9, 14.8, 13.2, 15.7, 13.8, 15.6, 12.9, 11.0, 17.3, 15.9, 19.0, 18.3, 20.1, 21.7 } << 54.0
        << (14.0 * 13 * 33 - 2 * 1 * 9) / 18 << 2.9058 << 0.0018;
    // MannKendall.jl's test suite: the values 1 to 100, S = 4950, var_s = 112750, z = 14.7387.
    QList<double> rising;
    for (int i = 1; i <= 100; ++i)
        rising << i;
    QTest::addRow("MannKendall.jl: 1 to 100") << rising << 4950.0 << 112750.0 << 14.73869998208331 << 0.0;
}

void TestMannKendall::mannKendallPublished()
{
    QFETCH(QList<double>, values);
    QFETCH(double, s);
    QFETCH(double, variance);
    QFETCH(double, z);
    QFETCH(double, oneSidedP);

    const std::vector<double> series(values.begin(), values.end());
    const MannKendallResult test = MannKendall(series);
    QCOMPARE(test.s, s);
    QVERIFY2(near(test.variance, variance, 1e-9 * variance), qPrintable(text(test.variance)));
    QVERIFY2(near(test.z, z, 1e-4), qPrintable(text(test.z)));
    // The source prints the one-sided p to two significant digits; ours is two-sided.
    QVERIFY2(near(test.p / 2, oneSidedP, 5e-5), qPrintable(text(test.p)));
}

void TestMannKendall::mannKendallInRuns_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("levels"); // values drawn from this many steps; 0: no two alike
    QTest::addColumn<int>("runLength");
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<bool>("signs"); // values about 0, with zeros of both signs
    QTest::addColumn<int>("drift"); // added to the i-th value: (i mod 3000) * drift / 1000

    QTest::addRow("one value") << 1 << 5 << 1 << quint64(1) << false << 0;
    QTest::addRow("every value a run of its own") << 60 << 4 << 1 << quint64(2) << false << 0;
    QTest::addRow("all alike, runs of 3") << 50 << 1 << 3 << quint64(3) << false << 0;
    QTest::addRow("many ties, runs of 7") << 1000 << 3 << 7 << quint64(4) << false << 0;
    QTest::addRow("some ties, a short last run") << 3001 << 500 << 64 << quint64(5) << false << 0;
    QTest::addRow("no ties, runs of 1000") << 3000 << 0 << 1000 << quint64(6) << false << 0;
    QTest::addRow("one run longer than the values") << 500 << 20 << 1000 << quint64(7) << false << 0;
    QTest::addRow("both signs, 0 and -0 alike, runs of 16") << 2000 << 9 << 16 << quint64(8) << true << 0;
    QTest::addRow("both signs, no ties") << 2000 << 0 << 64 << quint64(9) << true << 0;
    // Longer than the pieces the sort does first, with a piece cut short.
    QTest::addRow("100,000 values in one run") << 100000 << 0 << 100000 << quint64(10) << false << 0;
    QTest::addRow("100,000 values, many ties, runs of 40,000") << 100000 << 300 << 40000 << quint64(11) << true << 0;
    // Nearly in order: merges in which one side runs out long before the other, from either end.
    QTest::addRow("rising with noise, runs of 1000") << 5000 << 0 << 1000 << quint64(12) << false << 1;
    QTest::addRow("falling with ties, runs of 333") << 5000 << 50 << 333 << quint64(13) << true << -3;
    QTest::addRow("in order, then a jump back") << 4000 << 0 << 512 << quint64(14) << false << 1000;
}

void TestMannKendall::mannKendallInRuns()
{
    QFETCH(int, count);
    QFETCH(int, levels);
    QFETCH(int, runLength);
    QFETCH(quint64, seed);
    QFETCH(bool, signs);
    QFETCH(int, drift);

    std::mt19937_64 random(seed);
    std::vector<double> values(static_cast<std::size_t>(count));
    for (double& value : values) {
        value = levels == 0 ? std::uniform_real_distribution<double>(0, 1)(random)
                            : static_cast<double>(random() % static_cast<quint64>(levels)) / 7;
        if (signs) {
            value -= levels == 0 ? 0.5 : static_cast<double>(levels / 2) / 7;
            if (value == 0 && random() % 2 == 0)
                value = -0.0;
        }
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] += static_cast<double>(static_cast<long long>(i % 3000) * drift) / 1000;
    // Every pair, and the tie groups counted in a map; a long series by a Fenwick tree over the
    // values' ranks instead, which counts the earlier values below and above each.
    long long concordant = 0;
    long long discordant = 0;
    std::map<double, long long> groups;
    for (const double value : values)
        ++groups[value];
    if (values.size() <= 5000) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            for (std::size_t j = i + 1; j < values.size(); ++j) {
                concordant += values[j] > values[i];
                discordant += values[j] < values[i];
            }
        }
    } else {
        std::map<double, std::size_t> rankOf;
        for (const auto& [value, t] : groups)
            rankOf.emplace(value, rankOf.size() + 1);
        std::vector<long long> tree(rankOf.size() + 1, 0);
        const auto upTo = [&](std::size_t rank) {
            long long count = 0;
            for (; rank > 0; rank -= rank & (~rank + 1))
                count += tree[rank];
            return count;
        };
        for (std::size_t j = 0; j < values.size(); ++j) {
            const std::size_t rank = rankOf.at(values[j]);
            concordant += upTo(rank - 1);
            discordant += static_cast<long long>(j) - upTo(rank);
            for (std::size_t at = rank; at < tree.size(); at += at & (~at + 1))
                ++tree[at];
        }
    }
    double ties = 0;
    for (const auto& [value, t] : groups)
        ties += double(t) * double(t - 1) * double(2 * t + 5);
    const double n = count;

    const MannKendallResult inRuns = MannKendall(values, static_cast<std::size_t>(runLength));
    QCOMPARE(inRuns.concordant, concordant);
    QCOMPARE(inRuns.discordant, discordant);
    QCOMPARE(inRuns.pairs, static_cast<long long>(count) * (count - 1) / 2);
    QVERIFY(near(inRuns.variance, (n * (n - 1) * (2 * n + 5) - ties) / 18, 1e-12 * n * n * n));
    // The run length changes nothing, to the bit.
    const MannKendallResult whole = MannKendall(values, values.size());
    QCOMPARE(inRuns.s, whole.s);
    QCOMPARE(inRuns.variance, whole.variance);
    QCOMPARE(inRuns.z, whole.z);
    QCOMPARE(inRuns.p, whole.p);
}

void TestMannKendall::mannKendallEveryPair_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("longest"); // every count of values from 0 to this
    QTest::addColumn<int>("longestRun"); // every run length from 1 to this, and one run of all

    QTest::addRow("few levels") << "ties" << 70 << 40;
    QTest::addRow("both signs, 0 and -0 alike") << "signs" << 70 << 40;
    QTest::addRow("no ties") << "distinct" << 70 << 40;
    QTest::addRow("all alike") << "alike" << 40 << 40;
    QTest::addRow("nearly in order") << "rising" << 70 << 40;
    QTest::addRow("nearly in reverse") << "falling" << 70 << 40;
    QTest::addRow("in order, ties") << "risingTies" << 70 << 40;
    QTest::addRow("in reverse, ties") << "fallingTies" << 70 << 40;
    // Long single runs: merges of 64 values and more, from both ends.
    QTest::addRow("one long run, ties") << "ties" << 1100 << 0;
    QTest::addRow("one long run, nearly in reverse") << "falling" << 1100 << 0;
}

void TestMannKendall::mannKendallEveryPair()
{
    // The counts of rising, falling and tied pairs against every pair counted one by one.
    QFETCH(QString, kind);
    QFETCH(int, longest);
    QFETCH(int, longestRun);
    std::mt19937_64 random(qHash(kind) ^ std::size_t(longest));
    const auto valuesOf = [&](int count) {
        std::vector<double> values(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double at = double(i);
            if (kind == "ties")
                values[i] = double(random() % 4);
            else if (kind == "signs")
                values[i] = random() % 3 == 0 ? (random() % 2 ? 0.0 : -0.0) : double(int(random() % 5) - 2) / 4;
            else if (kind == "distinct")
                values[i] = double(random() % 1000000) + at / 1e7;
            else if (kind == "alike")
                values[i] = 0.25;
            else if (kind == "rising" || kind == "falling")
                values[i] = (kind == "rising" ? at : -at) + (random() % 8 == 0 ? double(random() % 7) - 3 : 0);
            else
                values[i] = std::floor((kind == "risingTies" ? at : -at) / 3);
        }
        if (kind == "rising" || kind == "falling")
            for (int swaps = 0; swaps < 2 && count > 1; ++swaps)
                std::swap(values[random() % values.size()], values[random() % values.size()]);
        return values;
    };
    int cases = 0;
    for (int count = 0; count <= longest; ++count) {
        const std::vector<double> values = valuesOf(count);
        long long rising = 0;
        long long falling = 0;
        std::map<double, double> groups;
        for (std::size_t i = 0; i < values.size(); ++i) {
            groups[values[i] + 0.0] += 1;
            for (std::size_t j = i + 1; j < values.size(); ++j) {
                rising += values[j] > values[i];
                falling += values[j] < values[i];
            }
        }
        const double n = count;
        double ties = 0;
        for (const auto& [value, t] : groups)
            ties += t * (t - 1) * (2 * t + 5);
        const double variance = (n * (n - 1) * (2 * n + 5) - ties) / 18;
        for (int runLength = 1; runLength <= longestRun + 1; ++runLength) {
            const std::size_t run
                = runLength > longestRun ? std::max<std::size_t>(values.size(), 1) : std::size_t(runLength);
            const MannKendallResult result = MannKendall(values, run);
            const QString where = QString("%1 values, runs of %2").arg(count).arg(run);
            QVERIFY2(result.concordant == rising, qPrintable(where));
            QVERIFY2(result.discordant == falling, qPrintable(where));
            QVERIFY2(result.variance == variance, qPrintable(where));
            ++cases;
        }
    }
    QCOMPARE(cases, (longest + 1) * (longestRun + 1));
}

QTEST_APPLESS_MAIN(TestMannKendall)
#include "tst_mannkendall.moc"

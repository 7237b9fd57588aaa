#pragma once

#include "yearanalysis.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gini {

// Whether a series' seasonality is real and whether it is changing, over all of its years:
//  - the trend of the Gini coefficient: Sen's slope with its 95 % band, the Mann-Kendall test and,
//    beside them, the least-squares slope;
//  - whether there is a season at all: the Friedman test on the months ranked within each year,
//    and Kendall's W;
//  - the typical year: each month's mean share, its Gini and Walsh-Lawler index, and the month
//    that peaks most often.
// Every figure that has no meaning is absent, and `note` says why.
struct SeasonStatisticsResult {
    long long yearsAnalysed = 0; // years given to Add
    long long yearsSkipped = 0; // years counted by Skip
    long long trendYears = 0; // analysed years with a Gini coefficient
    long long seasonYears = 0; // analysed years with shares and no negative month
    long long firstTrendYear = 0; // the oldest and newest year with a coefficient
    long long lastTrendYear = 0;

    // Trend of the Gini coefficient against the year number, from 4 years with a coefficient.
    std::optional<double> senSlope; // median of the pairwise slopes, per year
    std::optional<double> senLower; // its 95 % band
    std::optional<double> senUpper;
    std::optional<double> leastSquaresSlope; // from 2 years
    std::optional<double> mannKendallS; // concordant minus discordant pairs
    std::optional<double> mannKendallVariance; // of S under no trend, corrected for tied values
    std::optional<double> mannKendallZ; // with the continuity correction
    std::optional<double> mannKendallP; // two-sided, normal approximation

    // The twelve months ranked within each year, from 3 years.
    static constexpr int FriedmanDegrees = MonthsPerYear - 1;
    std::optional<double> friedman; // corrected for ties, chi-square with 11 degrees of freedom
    std::optional<double> friedmanP;
    std::optional<double> kendallW; // 0 no common pattern, 1 the same ranking every year

    // The typical year, calendar months January to December, from 1 year.
    std::array<std::optional<double>, MonthsPerYear> profile {}; // mean share of the year, in %
    std::optional<double> profileGini;
    std::optional<double> profileWalshLawler;
    std::string_view regime; // Walsh and Lawler's class of profileWalshLawler, "" without it
    std::optional<int> peakMonth; // calendar month 1 to 12 that is the year's single highest most often
    long long peakYears = 0; // in how many years it is

    std::string note; // "" when every figure is defined; otherwise the reasons, joined by "; "

    bool operator==(const SeasonStatisticsResult&) const = default;
};

// An allocator for the long blocks of coefficients: a block of 2 MiB or more is placed where the
// system can back it with large pages. A long series otherwise touches thousands of fresh pages,
// each a fault that costs more than the work done on it.
void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* block, std::size_t bytes);
template <class T> struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U> LargeBlockAllocator(const LargeBlockAllocator<U>&) { }
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLargeBlock(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) { FreeLargeBlock(block, n * sizeof(T)); }
    // Every block is written before it is read, so room made by resize is not zeroed first.
    template <class U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <class U, class... Args> void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    template <class U> bool operator==(const LargeBlockAllocator<U>&) const { return true; }
};
// The coefficients are kept as their bits, so that at the end they can be turned into sort keys
// where they are, without a second block of memory for each block.
using GiniBlock = std::vector<std::uint64_t, LargeBlockAllocator<std::uint64_t>>;

// Running statistics of one series, fed year by year in any order of years.
// Memory: the Gini coefficient of each year, in blocks of RunLength, and its year number unless the
// years follow one another (8 or 16 bytes a year); the rest is kept as running sums (rank sums and
// tie counts by month, share sums, peak counts). Result() sorts a copy of the coefficients (twice
// the memory for a moment); std::move(statistics).Result() sorts them where they are.
class SeasonStatistics {
public:
    // Above this many years with a coefficient Sen's slope and its band are left out: they need all
    // n (n - 1) / 2 pairwise slopes, which at this bound already take a good second.
    static constexpr long long SenYearLimit = 10000;
    // Nor for years further apart than this: their differences would no longer be exact in a double.
    static constexpr std::uint64_t SenYearSpanLimit = std::uint64_t { 1 } << 53;
    // The coefficients are kept and sorted in blocks of this many.
    static constexpr std::size_t RunLength = std::size_t { 1 } << 18; // 2 MiB, one large page

    void Add(long long year, const YearAnalysis& analysis);
    // A year that is not analysed (a gap, a year that could not be read).
    void Skip() { ++m_skipped; }

    SeasonStatisticsResult Result() const&;
    // The same figures; the statistics are spent.
    SeasonStatisticsResult Result() &&;

private:
    void addTrendYear(long long year);
    void growGini();
    void flushBatch();

    long long m_years = 0;
    long long m_skipped = 0;
    // The years with a coefficient: while they follow one another by one (either way) only the
    // first and the direction are kept; m_trendYear holds them all once they do not.
    bool m_consecutive = true;
    long long m_firstYear = 0;
    long long m_step = 0;
    bool m_nextKnown = false; // the run has two years or more, and m_nextYear follows the last
    long long m_nextYear = 0;
    std::vector<long long> m_trendYear;
    std::vector<GiniBlock> m_gini; // in the order given, blocks of RunLength
    std::size_t m_giniCount = 0;
    double m_sumYear = 0; // over the years with a coefficient, in the order given
    double m_sumGini = 0;
    long long m_seasonYears = 0;
    // By month, from calendar month m_sumsFirst (0 to 11) on.
    int m_sumsFirst = 0;
    std::array<long long, MonthsPerYear> m_doubleRankSum {}; // twice the rank sums
    long long m_tieSum = 0; // sum over years and tie groups of t^3 - t
    std::array<double, MonthsPerYear> m_shareSum {};
    std::array<long long, MonthsPerYear> m_peakCount {}; // years in which the month is the single highest
    // The latest years' ranks (years without ties) and single peaks, by month in 16-bit lanes: one
    // vector addition a year instead of twelve. Flushed into the sums above while no lane can
    // overflow (12 x BatchYears < 65,536), and before the sums are turned or read.
    static constexpr int BatchYears = 4096;
    alignas(32) std::array<std::uint16_t, 16> m_placeBatch {};
    alignas(32) std::array<std::uint16_t, 16> m_peakBatch {};
    int m_batchYears = 0;
};

// --- The tests behind the figures, for any data ----------------------------------------------

struct MannKendallResult {
    long long pairs = 0; // n (n - 1) / 2
    long long concordant = 0; // later value higher
    long long discordant = 0; // later value lower
    double s = 0;
    double variance = 0;
    double z = 0;
    double p = 1;
};

// values: in time order, none of them NaN (std::invalid_argument). S = concordant - discordant; the variance
// [n(n-1)(2n+5) - sum over groups of equal values t(t-1)(2t+5)] / 18; Z = (S - 1) / sqrt(variance)
// for S > 0, (S + 1) / sqrt(variance) for S < 0, 0 for S = 0; p = 2 (1 - Phi(|Z|)).
// O(n log n): merge sorts count the discordant pairs within runs of `runLength` values and a merge
// of the sorted runs those across them, in memory of n values and a run; the sorted values give
// the tie groups. The figures do not depend on `runLength`.
MannKendallResult MannKendall(std::span<const double> values, std::size_t runLength = SeasonStatistics::RunLength);

// The k-th smallest (1-based) of the n (n - 1) / 2 pairwise slopes
// (values[j] - values[i]) / double(years[j] - years[i]), i < j, years strictly rising and spanning
// at most SenYearSpanLimit (std::invalid_argument otherwise), exactly as that expression computes
// each in double. Exact selection without storing every pair.
double PairwiseSlope(std::span<const long long> years, std::span<const double> values, long long k);

struct SenResult {
    std::optional<double> slope;
    std::optional<double> lower;
    std::optional<double> upper;
};

// Sen's slope: the median of the pairwise slopes (the mean of the two middle ones for an even
// count); the 95 % band: C = 1.959964 sqrt(variance), M1 = (N - C) / 2, M2 = (N + C) / 2 for N
// pairs; the band runs from the round(M1)-th to the (round(M2) + 1)-th smallest slope, rounding half
// to even, and is absent when either rank falls outside 1 to N. years strictly rising.
SenResult SenSlope(std::span<const long long> years, std::span<const double> values, double variance);

struct FriedmanResult {
    std::optional<double> statistic;
    std::optional<double> p;
    std::optional<double> w;
};

// rankSums: each treatment's sum of its mid-ranks over `blocks` blocks; tieSum: the sum over blocks
// and their groups of equal values of t^3 - t. Q = 12 sum (R_j - b(k+1)/2)^2 / [b k (k+1) - tieSum /
// (k-1)], chi-square with k - 1 degrees of freedom; W = Q / (b (k - 1)). Absent when every block is
// one tie.
FriedmanResult Friedman(std::span<const double> rankSums, long long blocks, double tieSum);

// P(X > x) for X chi-square with `degrees` (1 or more) degrees of freedom: the closed forms of the
// regularized upper incomplete gamma function for whole degrees.
double ChiSquareUpperTail(double x, int degrees);

// Walsh and Lawler's regime class of a seasonality index, by the index rounded to two decimals.
std::string_view WalshLawlerRegime(double index);

// "p < 0.001", or "p = " and two significant digits ("p = 0.41", "p = 0.003").
std::string PValueText(double p);

// "seasonality falls by 0.012 a year (Sen), p = 0.003: a significant fall", "no significant trend
// (p = 0.41)", or why there is no test.
std::string TrendVerdict(const SeasonStatisticsResult& result);

// "a stable season (p < 0.001)", "no stable season (p = 0.6)", or why there is no test.
std::string SeasonVerdict(const SeasonStatisticsResult& result);

// The point Sen's line is drawn through: the median year and the median Gini coefficient of the
// years that have one (the slope is a year's change, so the line follows each year's number).
// The page and the bindings' charts draw it so; `years` and `ginis` pair up.
struct SenLineCentre {
    double year = 0;
    double gini = 0;
};
SenLineCentre SenLineCentreOf(std::vector<double> years, std::vector<double> ginis);

} // namespace gini

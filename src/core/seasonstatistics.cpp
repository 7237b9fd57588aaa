#include "seasonstatistics.h"

#include "mannkendall.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace gini {
namespace {

    constexpr int TrendLeastYears = 4;
    constexpr int SeasonLeastYears = 3;
    constexpr double Significance = 0.05;
    constexpr double Z975 = 1.959963984540054; // the standard normal's 97.5 % quantile

    // SplitMix64: the sampling only steers the search for a slope, never decides it, so any
    // well-mixed sequence does; a fixed seed keeps every run alike.
    class Random {
    public:
        std::uint64_t Next()
        {
            std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            return z ^ (z >> 31);
        }
        // 0 to bound - 1, by a multiplication instead of a division: bias far below any effect here.
        long long Below(long long bound)
        {
            const double unit = static_cast<double>(Next() >> 11) * 0x1.0p-53;
            return std::min(static_cast<long long>(unit * static_cast<double>(bound)), bound - 1);
        }

    private:
        std::uint64_t m_state = 0x5eed5eed5eed5eedULL;
    };

    // A uniform sample of the values seen, of a fixed size.
    class Reservoir {
    public:
        explicit Reservoir(std::size_t capacity)
            : m_capacity(capacity)
        {
        }
        void Offer(double value, Random& random)
        {
            ++m_seen;
            if (m_values.size() < m_capacity) {
                m_values.push_back(value);
                return;
            }
            const long long slot = random.Below(m_seen);
            if (slot < static_cast<long long>(m_capacity))
                m_values[static_cast<std::size_t>(slot)] = value;
        }
        std::vector<double> Take() { return std::move(m_values); }

    private:
        std::size_t m_capacity;
        long long m_seen = 0;
        std::vector<double> m_values;
    };

    template <class Visit> void forEachSlope(const std::vector<double>& x, std::span<const double> y, Visit&& visit)
    {
        const std::size_t n = y.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const double xi = x[i];
            const double yi = y[i];
            for (std::size_t j = i + 1; j < n; ++j)
                visit((y[j] - yi) / (x[j] - xi));
        }
    }

    void addNote(std::string& note, std::string_view text)
    {
        if (!note.empty())
            note += "; ";
        note += text;
    }

    // Two significant digits in plain decimals: 0.012, 0.41, 0.000012, 1.5.
    std::string twoDigits(double value)
    {
        if (value == 0)
            return "0";
        const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(value))));
        const int decimals = std::clamp(1 - magnitude, 0, 20);
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        return text;
    }

} // namespace

// Selection by sampling: a random sample of the slopes brackets the k-th tightly; one pass over all
// pairs counts the slopes below the bracket and samples those in and around it; once few enough
// remain in the bracket they are gathered and selected. Every decision compares the very doubles
// the direct expression gives, so the result is that of sorting all of them, whatever the sample.
double PairwiseSlope(std::span<const long long> years, std::span<const double> values, long long k)
{
    const std::size_t n = values.size();
    if (years.size() != n || n < 2)
        throw std::invalid_argument("PairwiseSlope needs two years or more, one value each");
    const long long pairs = static_cast<long long>(n) * static_cast<long long>(n - 1) / 2;
    if (k < 1 || k > pairs)
        throw std::invalid_argument("PairwiseSlope: rank out of range");
    // The years as offsets from the first: each offset, and so each difference of two, is exact in a
    // double while they span at most 2^53 years. Far-off years themselves are not (a double holds
    // only every 2048th near 2^64), and neighbours among them would be no year apart.
    const std::uint64_t span = static_cast<std::uint64_t>(years[n - 1]) - static_cast<std::uint64_t>(years[0]);
    if (years[n - 1] <= years[0] || span > SeasonStatistics::SenYearSpanLimit)
        throw std::invalid_argument("PairwiseSlope needs years rising by at most 2^53 in all");
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<double>(static_cast<std::uint64_t>(years[i]) - static_cast<std::uint64_t>(years[0]));

    constexpr std::size_t SampleSize = 1 << 16;
    const long long gatherLimit = std::max<long long>(1 << 21, 8 * static_cast<long long>(n));
    Random random;

    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    long long below = 0; // slopes under lo
    long long inside = pairs; // slopes from lo to hi
    // A sample of the slopes from lo to hi: random pairs, the ones outside thrown back; a bracket
    // too narrow for that is sampled in a pass over every pair.
    const auto sampleBracket = [&] {
        std::vector<double> drawn;
        drawn.reserve(SampleSize);
        for (std::size_t draw = 0; draw < 32 * SampleSize && drawn.size() < SampleSize; ++draw) {
            const auto a = static_cast<std::size_t>(random.Below(static_cast<long long>(n)));
            auto b = static_cast<std::size_t>(random.Below(static_cast<long long>(n) - 1));
            if (b >= a)
                ++b;
            const std::size_t i = std::min(a, b);
            const std::size_t j = std::max(a, b);
            const double q = (values[j] - values[i]) / (x[j] - x[i]);
            if (q >= lo && q <= hi)
                drawn.push_back(q);
        }
        if (drawn.size() < SampleSize / 16) {
            Reservoir reservoir(SampleSize);
            forEachSlope(x, values, [&](double q) {
                if (q >= lo && q <= hi)
                    reservoir.Offer(q, random);
            });
            drawn = reservoir.Take();
        }
        return drawn;
    };
    std::vector<double> sample;
    if (inside > gatherLimit)
        sample = sampleBracket();
    bool split = false; // the last pass kept every slope of the bracket
    while (inside > gatherLimit) {
        std::sort(sample.begin(), sample.end());
        const auto last = static_cast<long long>(sample.size()) - 1;
        const double position
            = (static_cast<double>(k - below) - 0.5) / static_cast<double>(inside) * static_cast<double>(sample.size());
        const double spread = 4 * std::sqrt(static_cast<double>(sample.size()));
        const auto at = [&](double p) {
            return sample[static_cast<std::size_t>(std::clamp(static_cast<long long>(p), 0LL, last))];
        };
        double innerLo = at(position - spread);
        double innerHi = at(position + spread);
        if (split || (innerLo == lo && innerHi == hi))
            innerLo = innerHi = at(position); // a bracket that would not shrink: split at one value

        // Only the inner bracket, where the k-th slope lies but for bad luck, is sampled on the way.
        long long under = 0;
        long long within = 0;
        Reservoir withinSample(SampleSize);
        forEachSlope(x, values, [&](double q) {
            if (q < lo || q > hi)
                return;
            if (q < innerLo) {
                ++under;
            } else if (q <= innerHi) {
                ++within;
                withinSample.Offer(q, random);
            }
        });
        if (k - below <= under) {
            hi = std::nextafter(innerLo, -std::numeric_limits<double>::infinity());
            inside = under;
            sample = sampleBracket();
        } else if (k - below <= under + within) {
            split = within == inside;
            below += under;
            lo = innerLo;
            hi = innerHi;
            inside = within;
            sample = withinSample.Take();
            if (lo == hi)
                return lo;
        } else {
            lo = std::nextafter(innerHi, std::numeric_limits<double>::infinity());
            inside -= under + within;
            below += under + within;
            sample = sampleBracket();
        }
    }

    std::vector<double> gathered;
    gathered.reserve(static_cast<std::size_t>(inside));
    forEachSlope(x, values, [&](double q) {
        if (q >= lo && q <= hi)
            gathered.push_back(q);
    });
    const auto nth = gathered.begin() + (k - below - 1);
    std::nth_element(gathered.begin(), nth, gathered.end());
    return *nth;
}

SenResult SenSlope(std::span<const long long> years, std::span<const double> values, double variance)
{
    SenResult out;
    const long long n = static_cast<long long>(values.size());
    if (n < 2)
        return out;
    const long long pairs = n * (n - 1) / 2;
    if (pairs % 2 == 1) {
        out.slope = PairwiseSlope(years, values, (pairs + 1) / 2);
    } else {
        const double lower = PairwiseSlope(years, values, pairs / 2);
        const double upper = PairwiseSlope(years, values, pairs / 2 + 1);
        out.slope = (lower + upper) / 2;
    }
    const double c = Z975 * std::sqrt(std::max(variance, 0.0));
    const double m1 = std::nearbyint((static_cast<double>(pairs) - c) / 2);
    const double m2 = std::nearbyint((static_cast<double>(pairs) + c) / 2) + 1;
    if (m1 >= 1 && m2 <= static_cast<double>(pairs)) {
        out.lower = PairwiseSlope(years, values, static_cast<long long>(m1));
        out.upper = PairwiseSlope(years, values, static_cast<long long>(m2));
    }
    return out;
}

double ChiSquareUpperTail(double x, int degrees)
{
    if (degrees < 1)
        throw std::invalid_argument("ChiSquareUpperTail needs 1 degree of freedom or more");
    if (!(x > 0))
        return 1;
    // Q(a + 1, y) = Q(a, y) + y^a e^-y / Gamma(a + 1), from Q(1, y) = e^-y or Q(1/2, y) = erfc(sqrt y);
    // every term is positive, so nothing cancels. The terms go through logarithms so that neither
    // y^a nor e^-y alone overflows or underflows.
    const double y = x / 2;
    double a = degrees % 2 == 0 ? 1 : 0.5;
    double tail = degrees % 2 == 0 ? std::exp(-y) : std::erfc(std::sqrt(y));
    for (; a < degrees / 2.0; a += 1)
        tail += std::exp(a * std::log(y) - y - std::lgamma(a + 1));
    return std::min(tail, 1.0);
}

FriedmanResult Friedman(std::span<const double> rankSums, long long blocks, double tieSum)
{
    FriedmanResult out;
    const auto k = static_cast<double>(rankSums.size());
    const auto b = static_cast<double>(blocks);
    if (rankSums.size() < 2 || blocks < 1)
        return out;
    const double expected = b * (k + 1) / 2;
    double squares = 0;
    for (const double sum : rankSums)
        squares += (sum - expected) * (sum - expected);
    const double denominator = b * k * (k + 1) - tieSum / (k - 1);
    if (!(denominator > 0))
        return out;
    const double q = 12 * squares / denominator;
    out.statistic = q;
    out.p = ChiSquareUpperTail(q, static_cast<int>(rankSums.size()) - 1);
    out.w = std::min(q / (b * (k - 1)), 1.0);
    return out;
}

std::string_view WalshLawlerRegime(double index)
{
    if (!std::isfinite(index))
        return "";
    // The published classes are in hundredths: 0.19 and below, 0.20 to 0.39, ...
    const double hundredths = std::floor(index * 100 + 0.5);
    if (hundredths <= 19)
        return "very equable";
    if (hundredths <= 39)
        return "equable but with a definite wetter season";
    if (hundredths <= 59)
        return "rather seasonal with a short drier season";
    if (hundredths <= 79)
        return "seasonal";
    if (hundredths <= 99)
        return "markedly seasonal with a long drier season";
    if (hundredths <= 119)
        return "most rain in 3 months or less";
    return "extreme, almost all rain in 1-2 months";
}

std::string PValueText(double p)
{
    if (p < 0.001)
        return "p < 0.001";
    char text[32];
    // A p just under 5 % must not read as 0.05: more digits until the text is on p's side.
    for (int digits = 2; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, p);
        if ((std::strtod(text, nullptr) < Significance) == (p < Significance))
            break;
    }
    return std::string("p = ") + text;
}

std::string TrendVerdict(const SeasonStatisticsResult& result)
{
    if (!result.mannKendallP) {
        if (result.trendYears < TrendLeastYears)
            return "no trend test: fewer than 4 years with a Gini coefficient";
        return "no trend test: a year appears twice";
    }
    const double p = *result.mannKendallP;
    if (!(p < Significance))
        return "no significant trend (" + PValueText(p) + ")";
    const bool rise = *result.mannKendallS > 0;
    std::string text = rise ? "seasonality rises" : "seasonality falls";
    if (result.senSlope) {
        const double sen = *result.senSlope;
        // Sen's slope can lean the other way than the count of rising and falling pairs.
        if (sen != 0 && (sen > 0) == rise)
            text += " by " + twoDigits(std::abs(sen)) + " a year (Sen)";
        else
            text += " (Sen's slope " + twoDigits(sen) + " a year)";
    }
    text += ", " + PValueText(p) + (rise ? ": a significant rise" : ": a significant fall");
    return text;
}

std::string SeasonVerdict(const SeasonStatisticsResult& result)
{
    if (!result.friedmanP) {
        if (result.seasonYears < SeasonLeastYears)
            return "no season test: fewer than 3 complete years";
        return "no season test: every year has twelve equal months";
    }
    const double p = *result.friedmanP;
    return std::string(p < Significance ? "a stable season (" : "no stable season (") + PValueText(p) + ")";
}

void SeasonStatistics::addTrendYear(long long year)
{
    // Add has taken the year expected next; any other breaks a run of two or more.
    const auto count = static_cast<long long>(m_giniCount);
    if (m_consecutive) {
        long long step = 0;
        if (count == 0) {
            m_firstYear = year;
            return;
        }
        if (count == 1 && year != m_firstYear && !__builtin_sub_overflow(year, m_firstYear, &step)
            && (step == 1 || step == -1)) {
            m_step = step;
            m_nextKnown = !__builtin_add_overflow(year, step, &m_nextYear);
            return;
        }
        // The run is broken: every year from now on is kept.
        m_consecutive = false;
        m_nextKnown = false;
        m_trendYear.reserve(static_cast<std::size_t>(count) + 1);
        for (long long i = 0; i < count; ++i)
            m_trendYear.push_back(m_firstYear + m_step * i);
    }
    m_trendYear.push_back(year);
}

void SeasonStatistics::growGini()
{
    // A series this long keeps going: its later blocks are taken whole at once rather than grown
    // and copied. The first grows, as most series are short, until an eighth of a block: fresh
    // memory costs more than the work done on it.
    if (m_gini.empty() || m_gini.back().size() == RunLength) {
        m_gini.emplace_back();
        if (m_gini.size() > 1)
            m_gini.back().reserve(RunLength);
    } else if (m_gini.back().size() >= RunLength / 8) {
        m_gini.back().reserve(RunLength);
    }
}

void SeasonStatistics::flushBatch()
{
    for (int i = 0; i < MonthsPerYear; ++i) {
        m_doubleRankSum[i] += 2 * static_cast<long long>(m_placeBatch[i]);
        m_peakCount[i] += m_peakBatch[i];
    }
    m_placeBatch = {};
    m_peakBatch = {};
    m_batchYears = 0;
}

void SeasonStatistics::Add(long long year, const YearAnalysis& analysis)
{
    ++m_years;
    if (GiniMeasuresSeasonality(analysis) && std::isfinite(*analysis.gini)) {
        if (m_nextKnown && year == m_nextYear)
            m_nextKnown = !__builtin_add_overflow(year, m_step, &m_nextYear);
        else
            addTrendYear(year);
        // A block's room never passes RunLength: a block with room left is not full.
        if (m_gini.empty() || m_gini.back().size() == m_gini.back().capacity())
            growGini();
        m_gini.back().push_back(std::bit_cast<std::uint64_t>(*analysis.gini));
        ++m_giniCount;
        // The sums of year and coefficient, as Result would take them at the end if the years came
        // oldest first.
        using Pair = double __attribute__((vector_size(16)));
        Pair sums { m_sumYear, m_sumGini };
        sums += Pair { static_cast<double>(year), *analysis.gini };
        m_sumYear = sums[0];
        m_sumGini = sums[1];
    }
    // The season needs shares between 0 and 1: a total above 0 and no month below 0 (the lowest
    // month once the year is ranked).
    if (analysis.shares != Shares::Defined || !(analysis.total > 0))
        return;
    if (analysis.firstMonth < 1 || analysis.firstMonth > MonthsPerYear)
        throw std::invalid_argument(
            "SeasonStatistics: the first month must be 1 to 12, not " + std::to_string(analysis.firstMonth));

    // The year comes ranked already, with each month's place. A year put together by hand
    // without the places is ranked here.
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Words = std::uint64_t __attribute__((vector_size(16)));
    using Lanes = std::uint16_t __attribute__((vector_size(32)));
    const auto placesOf = [](const MonthPlaces& place) {
        std::uint64_t low = 0;
        std::uint32_t high = 0;
        std::memcpy(&low, place.data(), sizeof low);
        std::memcpy(&high, place.data() + sizeof low, sizeof high);
        return reinterpret_cast<Bytes>(Words { low, high });
    };
    const MonthValues* ranked = &analysis.MonthValue;
    const MonthPlaces* place = &analysis.place;
    Bytes places = placesOf(*place);
    // Each place below twelve (four lanes of 0 beyond them), then each taken once.
    const Words over = reinterpret_cast<Words>(places > MonthsPerYear - 1);
    bool permutation = (over[0] | over[1]) == 0;
    if (permutation) {
        unsigned taken = 0;
        for (const std::uint8_t p : *place)
            taken |= 1U << p;
        permutation = taken == (1U << MonthsPerYear) - 1;
    }
    MonthValues ownRanking;
    MonthPlaces ownPlace;
    if (!permutation) {
        ownRanking = analysis.calendar;
        MonthLabels labels;
        RankMonths(ownRanking, labels, ownPlace);
        ranked = &ownRanking;
        place = &ownPlace;
        places = placesOf(ownPlace);
    }
    const MonthValues& value = *ranked;
    const MonthValues& calendar = analysis.calendar;
    if (!(value[0] >= 0))
        return;
    ++m_seasonYears;
    // The sums run in the order of the year as given: a series' years all start in one month, so
    // they are turned only if that month changes.
    if (analysis.firstMonth - 1 != m_sumsFirst) {
        flushBatch();
        const int by = (analysis.firstMonth - 1 - m_sumsFirst + MonthsPerYear) % MonthsPerYear;
        std::rotate(m_doubleRankSum.begin(), m_doubleRankSum.begin() + by, m_doubleRankSum.end());
        std::rotate(m_shareSum.begin(), m_shareSum.begin() + by, m_shareSum.end());
        std::rotate(m_peakCount.begin(), m_peakCount.begin() + by, m_peakCount.end());
        m_sumsFirst = analysis.firstMonth - 1;
    }

    // The shares two months at a time, with one division a year instead of twelve: a share differs
    // from value / total by a rounding at most.
    using Pair = double __attribute__((vector_size(16)));
    const double perTotal = 1 / analysis.total;
    for (int i = 0; i < MonthsPerYear; i += 2) {
        Pair sum;
        Pair month;
        std::memcpy(&sum, &m_shareSum[i], sizeof sum);
        std::memcpy(&month, &calendar[i], sizeof month);
        sum += month * perTotal;
        std::memcpy(&m_shareSum[i], &sum, sizeof sum);
    }
    // The single highest month, and the places, in the batch's lanes.
    const auto singlePeak = static_cast<std::uint8_t>(value[MonthsPerYear - 1] > value[MonthsPerYear - 2]);
    const Bytes peak = reinterpret_cast<Bytes>(places == MonthsPerYear - 1) & singlePeak;
    Lanes peaks;
    std::memcpy(&peaks, m_peakBatch.data(), sizeof peaks);
    peaks += __builtin_convertvector(peak, Lanes);
    std::memcpy(m_peakBatch.data(), &peaks, sizeof peaks);

    // Neighbours compared two at a time.
    const auto pairAt = [&value](int i) {
        Pair pair;
        std::memcpy(&pair, &value[i], sizeof pair);
        return pair;
    };
    auto equal = pairAt(0) == pairAt(1);
    for (const int i : { 2, 4, 6, 8, 9 })
        equal |= pairAt(i) == pairAt(i + 1);
    if (!(equal[0] | equal[1])) {
        // Without ties a month's rank is its place plus one.
        constexpr Lanes PlaceToRank { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
        Lanes ranks;
        std::memcpy(&ranks, m_placeBatch.data(), sizeof ranks);
        ranks += __builtin_convertvector(places, Lanes) + PlaceToRank;
        std::memcpy(m_placeBatch.data(), &ranks, sizeof ranks);
    } else {
        // Each group of equal values has its mid-rank; twice the mid-rank is a whole number.
        std::array<int, MonthsPerYear> doubleRank;
        for (int start = 0; start < MonthsPerYear;) {
            int end = start + 1;
            while (end < MonthsPerYear && value[end] == value[start])
                ++end;
            for (int r = start; r < end; ++r)
                doubleRank[r] = start + 1 + end;
            const long long t = end - start;
            m_tieSum += t * t * t - t;
            start = end;
        }
        for (int i = 0; i < MonthsPerYear; ++i)
            m_doubleRankSum[i] += doubleRank[(*place)[i]];
    }
    if (++m_batchYears == BatchYears)
        flushBatch();
}

SeasonStatisticsResult SeasonStatistics::Result() const&
{
    SeasonStatistics copy(*this);
    return std::move(copy).Result();
}

SeasonStatisticsResult SeasonStatistics::Result() &&
{
    flushBatch();
    SeasonStatisticsResult out;
    out.yearsAnalysed = m_years;
    out.yearsSkipped = m_skipped;
    out.seasonYears = m_seasonYears;
    // Where the sums keep calendar month m (0 to 11).
    const auto sumOf = [first = m_sumsFirst](
                           int m) { return static_cast<std::size_t>((m - first + MonthsPerYear) % MonthsPerYear); };

    // The trend: the years with a coefficient, oldest first. Usually the years come one after the
    // other, oldest or newest first: then only the first is kept, and nothing is sorted or copied.
    // Years in no order are sorted here.
    const std::size_t n = m_giniCount;
    out.trendYears = static_cast<long long>(n);
    std::vector<GiniBlock> runs = std::move(m_gini);
    std::vector<long long> sortedYears;
    bool reversed = false;
    bool sorted = false; // here, from the order given
    long long oldest = m_firstYear;
    if (m_consecutive) {
        reversed = m_step < 0;
        if (reversed)
            oldest = m_firstYear - static_cast<long long>(n - 1);
    } else if (!std::is_sorted(m_trendYear.begin(), m_trendYear.end())) {
        if (std::is_sorted(m_trendYear.rbegin(), m_trendYear.rend())) {
            reversed = true;
        } else {
            std::vector<std::size_t> order(n);
            for (std::size_t i = 0; i < n; ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(),
                [&](std::size_t a, std::size_t b) { return m_trendYear[a] < m_trendYear[b]; });
            std::vector<GiniBlock> sortedRuns;
            sortedYears.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                if (i % RunLength == 0)
                    sortedRuns.emplace_back().reserve(std::min(RunLength, n - i));
                sortedYears[i] = m_trendYear[order[i]];
                sortedRuns.back().push_back(runs[order[i] / RunLength][order[i] % RunLength]);
            }
            runs = std::move(sortedRuns);
            m_trendYear = std::move(sortedYears);
            sorted = true;
        }
    }
    const auto gini = [&](std::size_t i) {
        const std::size_t at = reversed ? n - 1 - i : i;
        return std::bit_cast<double>(runs[at / RunLength][at % RunLength]);
    };
    const auto yearOf = [&](std::size_t i) {
        if (m_consecutive)
            return oldest + static_cast<long long>(i);
        return m_trendYear[reversed ? n - 1 - i : i];
    };
    if (n > 0) {
        out.firstTrendYear = yearOf(0);
        out.lastTrendYear = yearOf(n - 1);
    }
    const bool repeatedYear
        = !m_consecutive && std::adjacent_find(m_trendYear.begin(), m_trendYear.end()) != m_trendYear.end();
    if (n >= 2) {
        // The means from sums taken oldest first: Add's, when the years came in that order.
        double sumYear = m_sumYear;
        double sumGini = m_sumGini;
        if (reversed || sorted) {
            sumYear = 0;
            sumGini = 0;
            for (std::size_t i = 0; i < n; ++i) {
                sumYear += static_cast<double>(yearOf(i));
                sumGini += gini(i);
            }
        }
        const double meanYear = sumYear / static_cast<double>(n);
        const double meanGini = sumGini / static_cast<double>(n);
        double squares = 0;
        double products = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double dx = static_cast<double>(yearOf(i)) - meanYear;
            squares += dx * dx;
            products += dx * (gini(i) - meanGini);
        }
        if (squares > 0)
            out.leastSquaresSlope = products / squares;
    }
    if (n < TrendLeastYears) {
        addNote(out.note, "fewer than 4 years with a Gini coefficient: no trend test");
    } else if (repeatedYear) {
        addNote(out.note, "a year appears twice: no trend test");
    } else if (static_cast<long long>(n) > SenYearLimit) {
        TurnIntoKeys(runs);
        const MannKendallResult test = MannKendallOfRuns(runs, reversed);
        out.mannKendallS = test.s;
        out.mannKendallVariance = test.variance;
        out.mannKendallZ = test.z;
        out.mannKendallP = test.p;
        addNote(out.note, "Sen's slope is computed for up to 10,000 years");
    } else {
        std::vector<long long> years(n);
        std::vector<double> ginis(n);
        for (std::size_t i = 0; i < n; ++i) {
            years[i] = yearOf(i);
            ginis[i] = gini(i);
        }
        const MannKendallResult test = MannKendall(ginis);
        out.mannKendallS = test.s;
        out.mannKendallVariance = test.variance;
        out.mannKendallZ = test.z;
        out.mannKendallP = test.p;
        if (static_cast<std::uint64_t>(years.back()) - static_cast<std::uint64_t>(years.front()) > SenYearSpanLimit) {
            addNote(out.note, "Sen's slope is computed for years at most 2^53 apart");
        } else {
            const SenResult sen = SenSlope(years, ginis, test.variance);
            out.senSlope = sen.slope;
            out.senLower = sen.lower;
            out.senUpper = sen.upper;
            if (!sen.lower)
                addNote(out.note, "too few years for a 95 % band of Sen's slope");
        }
    }

    // Whether there is a season.
    if (m_seasonYears < SeasonLeastYears) {
        addNote(out.note, "fewer than 3 complete years: no season test");
    } else {
        std::array<double, MonthsPerYear> rankSums {};
        for (int m = 0; m < MonthsPerYear; ++m)
            rankSums[m] = static_cast<double>(m_doubleRankSum[sumOf(m)]) / 2;
        const FriedmanResult test = Friedman(rankSums, m_seasonYears, static_cast<double>(m_tieSum));
        out.friedman = test.statistic;
        out.friedmanP = test.p;
        out.kendallW = test.w;
        if (!test.statistic)
            addNote(out.note, "every year has twelve equal months: no season test");
    }

    // The typical year.
    if (m_seasonYears == 0) {
        addNote(out.note, "no year with shares: no typical year");
        return out;
    }
    MonthValues profile {};
    for (int m = 0; m < MonthsPerYear; ++m) {
        profile[m] = 100 * (m_shareSum[sumOf(m)] / static_cast<double>(m_seasonYears));
        out.profile[m] = profile[m];
    }
    const YearAnalysis typical = AnalyseYear(profile);
    out.profileGini = typical.gini;
    out.profileWalshLawler = typical.indices.walsh_lawler;
    if (out.profileWalshLawler)
        out.regime = WalshLawlerRegime(*out.profileWalshLawler);
    // The earliest calendar month wins a tie in the count.
    int peakMonth = 0;
    for (int m = 1; m < MonthsPerYear; ++m) {
        if (m_peakCount[sumOf(m)] > m_peakCount[sumOf(peakMonth)])
            peakMonth = m;
    }
    if (m_peakCount[sumOf(peakMonth)] > 0) {
        out.peakMonth = peakMonth + 1;
        out.peakYears = m_peakCount[sumOf(peakMonth)];
    } else {
        addNote(out.note, "no year has a single highest month");
    }
    return out;
}

SenLineCentre SenLineCentreOf(std::vector<double> years, std::vector<double> ginis)
{
    const auto median = [](std::vector<double>& values) {
        if (values.empty())
            return 0.0;
        const std::size_t half = values.size() / 2;
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(half), values.end());
        const double upper = values[half];
        if (values.size() % 2)
            return upper;
        return (*std::max_element(values.begin(), values.begin() + std::ptrdiff_t(half)) + upper) / 2;
    };
    return { median(years), median(ginis) };
}

} // namespace gini

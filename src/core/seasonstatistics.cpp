#include "seasonstatistics.h"

#include "processors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <numbers>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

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

    // The values as whole numbers in the same order: a merge then picks and counts with masks,
    // without a jump, and its values never pass through the floating-point unit.
    using SortKey = std::uint64_t;
    using KeyBlock = GiniBlock;

    // Finite values and infinities keep their order; -0 and 0 become one key.
    SortKey sortKey(double value)
    {
        const auto bits = std::bit_cast<std::uint64_t>(value + 0.0);
        return bits >> 63 ? ~bits : bits | (std::uint64_t { 1 } << 63);
    }
    SortKey keyOfBits(std::uint64_t bits) { return sortKey(std::bit_cast<double>(bits)); }

    // One merge of two sorted sequences `a` and `b`, counting the pairs that change order: a step
    // that takes b's value counts every value of a still waiting (`aWaiting`: all of a's, beyond
    // `aLeft` too when a is kept in blocks).
    // From the front (Direction 1) a is the earlier sequence: a value taken from the later one is
    // below every earlier one still waiting. Of equal values, no inversion, the earlier goes first.
    // From the back (Direction -1) both are read backwards and the larger value goes first: a is
    // then the later sequence, and a value taken from the earlier one is above every later one
    // still waiting. Of equal values the later goes first, as it is the last in order.
    template <int Direction> struct Merging {
        // Where a pointer's next value stands: at it from the front, just before it from the back.
        static constexpr std::ptrdiff_t Here = Direction > 0 ? 0 : -1;
        static bool takesB(SortKey ka, SortKey kb) { return Direction > 0 ? kb < ka : ka < kb; }

        const SortKey* a = nullptr;
        std::size_t aLeft = 0;
        const SortKey* b = nullptr;
        std::size_t bLeft = 0;
        SortKey* out = nullptr;
        long long aWaiting = 0;
        long long inversions = 0;

        // How many steps can read both sides' next values ahead: none may end a side.
        std::size_t Ahead(std::size_t room) const
        {
            return aLeft < 2 || bLeft < 2 ? 0 : std::min({ aLeft - 1, bLeft - 1, room });
        }

        // Merges until a side is used up or `room` values are written.
        void Run(std::size_t room)
        {
            while (aLeft > 0 && bLeft > 0 && room > 0) {
                const std::size_t ahead = Ahead(room);
                std::uint64_t bSteps = 0;
                if (ahead > 0) {
                    Steps<true> steps(*this);
                    for (std::size_t i = 0; i < ahead; ++i)
                        steps.Step(i, bSteps);
                    steps.Into(*this, ahead, bSteps);
                    room -= ahead;
                } else {
                    Steps<false> step(*this);
                    step.Step(0, bSteps);
                    step.Into(*this, 1, bSteps);
                    --room;
                }
            }
        }

        // Merges `room` values: what is left of a side once the other is used up follows as it is.
        void Finish(std::size_t room)
        {
            SortKey* const before = out;
            Run(room);
            room -= static_cast<std::size_t>((out - before) * Direction);
            const auto take = [&](const SortKey*& from, std::size_t& left) {
                const std::size_t count = std::min(room, left);
                if constexpr (Direction > 0)
                    out = std::copy(from, from + count, out);
                else
                    out = std::copy_backward(from - count, from, out);
                from += Direction * static_cast<std::ptrdiff_t>(count);
                left -= count;
                room -= count;
                return static_cast<long long>(count);
            };
            aWaiting -= take(a, aLeft);
            take(b, bLeft);
        }

        // A stretch of steps, its state in locals the compiler can keep in registers. With
        // `readAhead` each side's next value is read while the step before is still comparing, so
        // that each step waits only for that comparison, not for a read; no side may then end.
        // Each step picks with masks, without a jump: on values in no order half of such jumps
        // would be mispredicted.
        template <bool readAhead> class Steps {
        public:
            explicit Steps(const Merging& merging)
                : m_a(merging.a)
                , m_b(merging.b)
                , m_out(merging.out)
                , m_ka(m_a[Here])
                , m_kb(m_b[Here])
            {
            }
            // The stretch's i-th step (from 0); adds i to `bSteps` if it takes b's value.
            void Step(std::size_t i, std::uint64_t& bSteps)
            {
                const SortKey nextA = readAhead ? m_a[Here + Direction] : 0;
                const SortKey nextB = readAhead ? m_b[Here + Direction] : 0;
                const SortKey fromB = -static_cast<SortKey>(takesB(m_ka, m_kb)); // all ones: b's value goes
                // The one taken is the lower from the front, the higher from the back, whichever side
                // it comes from when they are equal.
                m_out[Here] = Direction > 0 ? std::min(m_ka, m_kb) : std::max(m_ka, m_kb);
                m_out += Direction;
                bSteps += i & fromB;
                m_a += Direction * static_cast<std::ptrdiff_t>(~fromB & 1);
                m_b += Direction * static_cast<std::ptrdiff_t>(fromB & 1);
                if constexpr (readAhead) {
                    m_ka = nextA ^ ((nextA ^ m_ka) & fromB);
                    m_kb = m_kb ^ ((m_kb ^ nextB) & fromB);
                }
            }
            // The stretch of `count` steps done. The j-th value taken from b (from 0), at step i,
            // found a's waiting values less the i - j taken from a before it, so the counts need
            // only the sum of those i, `bSteps`. Merges stepped together may share one sum, given
            // to one of them: their total is then right, not each one's own count.
            void Into(Merging& merging, std::size_t count, std::uint64_t bSteps) const
            {
                const auto fromA = static_cast<std::size_t>((m_a - merging.a) * Direction);
                const auto fromB = static_cast<std::size_t>((m_b - merging.b) * Direction);
                const auto taken = static_cast<long long>(fromB);
                merging.inversions
                    += merging.aWaiting * taken + taken * (taken - 1) / 2 - static_cast<long long>(bSteps);
                merging.aWaiting -= static_cast<long long>(count - fromB);
                merging.a = m_a;
                merging.aLeft -= fromA;
                merging.b = m_b;
                merging.bLeft -= fromB;
                merging.out = m_out;
            }

        private:
            const SortKey* m_a;
            const SortKey* m_b;
            SortKey* m_out;
            SortKey m_ka;
            SortKey m_kb;
        };
    };

    // A sorting network for eight values: 19 comparisons in 6 rounds.
    constexpr std::size_t Eight = 8;
    constexpr std::array<std::array<int, 2>, 19> EightNetwork { {
        { 0, 2 }, { 1, 3 }, { 4, 6 }, { 5, 7 }, //
        { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 }, //
        { 0, 1 }, { 2, 3 }, { 4, 5 }, { 6, 7 }, //
        { 2, 4 }, { 3, 5 }, //
        { 1, 4 }, { 3, 6 }, //
        { 1, 2 }, { 3, 4 }, { 5, 6 }, //
    } };
    // A network that sorts every sequence of 0s and 1s sorts every sequence.
    static_assert([] {
        for (unsigned bits = 0; bits < (1U << Eight); ++bits) {
            std::array<unsigned, Eight> v {};
            for (std::size_t i = 0; i < Eight; ++i)
                v[i] = bits >> i & 1;
            for (const auto& [a, b] : EightNetwork) {
                const unsigned low = std::min(v[a], v[b]);
                v[b] = std::max(v[a], v[b]);
                v[a] = low;
            }
            if (!std::is_sorted(v.begin(), v.end()))
                return false;
        }
        return true;
    }());

    // Sorts each group of eight where it is, and what is left after the last, and counts the pairs
    // within them that change order. The merges' first three rounds would cost more: their
    // stretches are too short to pay for setting up.
    long long sortEights(SortKey* values, std::size_t n)
    {
        long long inversions = 0;
        std::size_t start = 0;
        for (; start + Eight <= n; start += Eight) {
            std::array<SortKey, Eight> v;
            std::copy(values + start, values + start + Eight, v.begin());
#pragma GCC unroll 8
            for (std::size_t i = 0; i < Eight; ++i) {
#pragma GCC unroll 8
                for (std::size_t j = i + 1; j < Eight; ++j)
                    inversions += v[j] < v[i];
            }
            // Unrolled, each comparison's places are constants and its values stay in registers;
            // the swap is done with a mask, as a jump on values in no order goes wrong half the time.
#pragma GCC unroll 19
            for (const auto& [a, b] : EightNetwork) {
                const SortKey swap = (v[a] ^ v[b]) & -static_cast<SortKey>(v[b] < v[a]);
                v[a] ^= swap;
                v[b] ^= swap;
            }
            std::copy(v.begin(), v.end(), values + start);
        }
        // Fewer than eight: an insertion sort, each move an inversion.
        for (std::size_t i = start + 1; i < n; ++i) {
            const SortKey value = values[i];
            std::size_t j = i;
            for (; j > start && value < values[j - 1]; --j) {
                values[j] = values[j - 1];
                ++inversions;
            }
            values[j] = value;
        }
        return inversions;
    }

    // Merges in[lo, mid) and in[mid, hi) into out[lo, hi) from both ends at once, half the values
    // each: two chains of steps that do not wait for each other, so that a core runs them side by
    // side. A pair of an earlier value the back takes and a later one the front takes is counted by
    // both (the later value is below, as the front's values come first), and taken off once.
    long long mergeFromBothEnds(const SortKey* in, SortKey* out, std::size_t lo, std::size_t mid, std::size_t hi)
    {
        const std::size_t earlier = mid - lo;
        const std::size_t later = hi - mid;
        if (earlier == 0 || later == 0) {
            std::copy(in + lo, in + hi, out + lo);
            return 0;
        }
        Merging<1> front { in + lo, earlier, in + mid, later, out + lo, static_cast<long long>(earlier) };
        Merging<-1> back { in + hi, later, in + mid, earlier, out + hi, static_cast<long long>(later) };
        std::size_t frontRoom = (hi - lo) / 2;
        std::size_t backRoom = hi - lo - frontRoom;
        for (;;) {
            const std::size_t both = std::min(front.Ahead(frontRoom), back.Ahead(backRoom));
            if (both == 0)
                break;
            Merging<1>::Steps<true> frontSteps(front);
            Merging<-1>::Steps<true> backSteps(back);
            std::uint64_t bSteps = 0; // one sum for both
            for (std::size_t i = 0; i < both; ++i) {
                frontSteps.Step(i, bSteps);
                backSteps.Step(i, bSteps);
            }
            frontSteps.Into(front, both, bSteps);
            backSteps.Into(back, both, 0);
            frontRoom -= both;
            backRoom -= both;
        }
        front.Finish(frontRoom);
        back.Finish(backRoom);
        const auto countedTwice = static_cast<long long>((earlier - back.bLeft) * (later - front.bLeft));
        return front.inversions + back.inversions - countedTwice;
    }

    // One round of merges: the sorted stretches of `width` in [from, to) of `in`, two by two, into
    // `out`; gives the pairs that changed order.
    long long mergeRound(const SortKey* in, SortKey* out, std::size_t from, std::size_t to, std::size_t width)
    {
        long long inversions = 0;
        for (std::size_t lo = from; lo < to; lo += 2 * width)
            inversions += mergeFromBothEnds(in, out, lo, std::min(lo + width, to), std::min(lo + 2 * width, to));
        return inversions;
    }

    // The first rounds go piece by piece, each piece and its room small enough to stay in a
    // core's own cache while all of its rounds are done; an even number of rounds leaves each
    // piece back where it was.
    constexpr std::size_t CachePiece = std::size_t { 1 } << 15; // 32,768 values, 256 KiB
    static_assert(std::countr_zero(CachePiece / Eight) % 2 == 0);

    // Counts the pairs i < j with values[i] > values[j] and leaves the values sorted; `merged` is
    // room the caller keeps from one call to the next.
    long long sortCountingInversions(KeyBlock& values, KeyBlock& merged)
    {
        const std::size_t n = values.size();
        merged.resize(n);
        long long inversions = sortEights(values.data(), n);
        for (std::size_t from = 0; from < n; from += CachePiece) {
            const std::size_t to = std::min(from + CachePiece, n);
            SortKey* in = values.data();
            SortKey* out = merged.data();
            for (std::size_t width = Eight; width < CachePiece; width *= 2) {
                inversions += mergeRound(in, out, from, to, width);
                std::swap(in, out);
            }
        }
        for (std::size_t width = CachePiece; width < n; width *= 2) {
            inversions += mergeRound(values.data(), merged.data(), 0, n, width);
            values.swap(merged);
        }
        return inversions;
    }

    // A sorted sequence too long for one block of memory: blocks of at most `length` values, each
    // block full but the last. Merging two frees each block of theirs as soon as it is used and
    // reuses it, so memory grows by about one block, not by the sequences' length.
    class BlockMerge {
    public:
        // `spare`: blocks to write into before any is freed (the sorts' own room).
        BlockMerge(std::size_t length, std::vector<KeyBlock>&& spare)
            : m_length(length)
            , m_free(std::move(spare))
        {
        }

        using Sequence = std::vector<KeyBlock>;

        // `earlier` then `later` in time, merged into one; gives the pairs that changed order.
        long long Merge(Sequence&& earlier, Sequence&& later, Sequence& out)
        {
            long long earlierLeft = 0;
            for (const KeyBlock& block : earlier)
                earlierLeft += static_cast<long long>(block.size());
            std::size_t aBlock = 0;
            std::size_t bBlock = 0;
            const SortKey* a = earlier.empty() ? nullptr : earlier[0].data();
            const SortKey* b = later.empty() ? nullptr : later[0].data();
            long long inversions = 0;
            KeyBlock block = takeBlock();
            std::size_t used = 0;
            const auto putOut = [&] {
                block.resize(used);
                out.push_back(std::move(block));
                block = takeBlock();
                used = 0;
            };
            // Moves on to the next block of a side when its current one is used up.
            const auto advance = [&](Sequence& side, std::size_t& index, const SortKey*& at) {
                while (index < side.size() && at == side[index].data() + side[index].size()) {
                    m_free.push_back(std::move(side[index]));
                    ++index;
                    at = index < side.size() ? side[index].data() : nullptr;
                }
            };
            advance(earlier, aBlock, a);
            advance(later, bBlock, b);
            while (aBlock < earlier.size() && bBlock < later.size()) {
                if (used == m_length)
                    putOut();
                const KeyBlock& aSide = earlier[aBlock];
                const KeyBlock& bSide = later[bBlock];
                Merging<1> merging { a, static_cast<std::size_t>(aSide.data() + aSide.size() - a), b,
                    static_cast<std::size_t>(bSide.data() + bSide.size() - b), block.data() + used, earlierLeft };
                merging.Run(m_length - used);
                used = static_cast<std::size_t>(merging.out - block.data());
                inversions += merging.inversions;
                earlierLeft = merging.aWaiting;
                a = merging.a;
                b = merging.b;
                advance(earlier, aBlock, a);
                advance(later, bBlock, b);
            }
            // The rest of the side that is left, in order.
            for (auto [side, index, at] : { std::tuple { &earlier, aBlock, a }, std::tuple { &later, bBlock, b } }) {
                for (; index < side->size(); ++index, at = index < side->size() ? (*side)[index].data() : nullptr) {
                    const SortKey* const end = (*side)[index].data() + (*side)[index].size();
                    while (at != end) {
                        if (used == m_length)
                            putOut();
                        const std::size_t count = std::min(static_cast<std::size_t>(end - at), m_length - used);
                        std::copy(at, at + count, block.data() + used);
                        at += count;
                        used += count;
                    }
                    m_free.push_back(std::move((*side)[index]));
                }
            }
            if (used > 0)
                putOut();
            m_free.push_back(std::move(block));
            earlier.clear();
            later.clear();
            return inversions;
        }

    private:
        // A block of `m_length` values to write over: one given back, or a new one.
        KeyBlock takeBlock()
        {
            while (!m_free.empty()) {
                KeyBlock block = std::move(m_free.back());
                m_free.pop_back();
                if (block.capacity() >= m_length) {
                    block.resize(m_length);
                    return block;
                }
            }
            return KeyBlock(m_length);
        }

        std::size_t m_length;
        std::vector<KeyBlock> m_free;
    };

    // The coefficients' bits turned into keys where they are.
    void turnIntoKeys(std::vector<GiniBlock>& runs)
    {
        for (GiniBlock& run : runs)
            std::transform(run.begin(), run.end(), run.begin(), keyOfBits);
    }

    // The Mann-Kendall counts of a sequence held in runs, in time order (reversed: newest first).
    // Each run is sorted where it is, counting the pairs within it; neighbouring runs are then
    // merged two by two, counting the pairs across them, until one sorted sequence is left, in
    // which equal values stand side by side for the tie groups. Memory beyond the runs: about two
    // runs' length.
    MannKendallResult mannKendallOfRuns(std::vector<KeyBlock>& runs, bool reversed)
    {
        MannKendallResult out;
        long long n = 0;
        std::size_t longest = 1;
        for (const KeyBlock& run : runs) {
            n += static_cast<long long>(run.size());
            longest = std::max(longest, run.size());
        }
        out.pairs = n * (n - 1) / 2;

        // The runs are sorted apart from one another: on two threads, where there are two runs
        // and a second processor, as nothing else is left to do by now.
        std::vector<long long> within(runs.size(), 0);
        std::vector<KeyBlock> room(2); // each thread's, kept for the merges after
        const auto sortRuns = [&](std::size_t from, std::size_t to, KeyBlock& merged) {
            for (std::size_t r = from; r < to; ++r)
                within[r] = sortCountingInversions(runs[r], merged);
        };
        const std::size_t half = runs.size() >= 2 && SecondProcessor() ? runs.size() / 2 : runs.size();
        std::exception_ptr failure;
        std::thread helper;
        if (half < runs.size()) {
            try {
                helper = std::thread([&] {
                    try {
                        sortRuns(half, runs.size(), room[1]);
                    } catch (...) {
                        failure = std::current_exception();
                    }
                });
            } catch (const std::system_error&) {
                sortRuns(half, runs.size(), room[1]); // no thread to be had
            }
        }
        try {
            sortRuns(0, half, room[0]);
        } catch (...) {
            if (helper.joinable())
                helper.join();
            throw;
        }
        if (helper.joinable())
            helper.join();
        if (failure)
            std::rethrow_exception(failure);
        long long inversions = 0;
        for (const long long count : within)
            inversions += count;

        std::vector<BlockMerge::Sequence> sequences;
        for (KeyBlock& run : runs)
            sequences.emplace_back().push_back(std::move(run));
        BlockMerge blocks(longest, std::move(room));
        while (sequences.size() > 1) {
            std::vector<BlockMerge::Sequence> merged((sequences.size() + 1) / 2);
            for (std::size_t i = 0; i + 1 < sequences.size(); i += 2)
                inversions += blocks.Merge(std::move(sequences[i]), std::move(sequences[i + 1]), merged[i / 2]);
            if (sequences.size() % 2 == 1)
                merged.back() = std::move(sequences.back());
            sequences = std::move(merged);
        }

        // Equal values side by side: the tie groups.
        long long tiedPairs = 0;
        double tieTerm = 0;
        long long group = 0;
        SortKey groupValue = 0;
        const auto closeGroup = [&] {
            const auto t = static_cast<double>(group);
            tiedPairs += group * (group - 1) / 2;
            tieTerm += t * (t - 1) * (2 * t + 5);
        };
        if (!sequences.empty()) {
            for (const KeyBlock& block : sequences[0]) {
                for (const SortKey value : block) {
                    if (group > 0 && value == groupValue) {
                        ++group;
                        continue;
                    }
                    if (group > 0)
                        closeGroup();
                    group = 1;
                    groupValue = value;
                }
            }
        }
        if (group > 0)
            closeGroup();

        // Newest first, a falling pair is a rising one in time.
        out.discordant = reversed ? out.pairs - inversions - tiedPairs : inversions;
        out.concordant = out.pairs - out.discordant - tiedPairs;
        out.s = static_cast<double>(out.concordant - out.discordant);
        const double nn = static_cast<double>(n);
        out.variance = (nn * (nn - 1) * (2 * nn + 5) - tieTerm) / 18;
        if (out.s != 0 && out.variance > 0) {
            out.z = (out.s > 0 ? out.s - 1 : out.s + 1) / std::sqrt(out.variance);
            out.p = std::erfc(std::abs(out.z) / std::numbers::sqrt2);
        }
        return out;
    }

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

void* AllocateLargeBlock(std::size_t bytes)
{
    constexpr std::size_t Large = std::size_t { 2 } << 20;
    if (bytes < Large)
        return ::operator new(bytes);
    const std::size_t rounded = (bytes + Large - 1) / Large * Large;
    void* const block = std::aligned_alloc(Large, rounded);
    if (!block)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: where large pages are not to be had, the block is made of small ones.
    ::madvise(block, rounded, MADV_HUGEPAGE);
#endif
    return block;
}

void FreeLargeBlock(void* block, std::size_t bytes)
{
    if (bytes < (std::size_t { 2 } << 20))
        ::operator delete(block);
    else
        std::free(block);
}

MannKendallResult MannKendall(std::span<const double> values, std::size_t runLength)
{
    if (runLength < 1)
        throw std::invalid_argument("MannKendall needs runs of 1 value or more");
    // A NaN is neither above nor below any value: no pair with it has a sign.
    if (std::any_of(values.begin(), values.end(), [](double value) { return std::isnan(value); }))
        throw std::invalid_argument("MannKendall needs values that are numbers, not NaN");
    std::vector<KeyBlock> runs;
    for (std::size_t i = 0; i < values.size(); i += runLength) {
        const auto first = values.begin() + static_cast<std::ptrdiff_t>(i);
        KeyBlock& run = runs.emplace_back(std::min(runLength, values.size() - i));
        std::transform(first, first + static_cast<std::ptrdiff_t>(run.size()), run.begin(), sortKey);
    }
    return mannKendallOfRuns(runs, false);
}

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
        turnIntoKeys(runs);
        const MannKendallResult test = mannKendallOfRuns(runs, reversed);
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

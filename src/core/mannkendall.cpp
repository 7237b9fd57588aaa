// The Mann-Kendall test's counting: the pairs of a sequence that fall, counted by merge sorts on
// the values' bits as whole numbers, and the tie groups from the sorted values. This is what lets
// the statistics test a series of millions of years; it is kept apart so the statistics read as
// statistics.

#include "mannkendall.h"

#include "processors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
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
    void turnIntoKeysHere(std::vector<GiniBlock>& runs)
    {
        for (GiniBlock& run : runs)
            std::transform(run.begin(), run.end(), run.begin(), keyOfBits);
    }

    // The Mann-Kendall counts of a sequence held in runs, in time order (reversed: newest first).
    // Each run is sorted where it is, counting the pairs within it; neighbouring runs are then
    // merged two by two, counting the pairs across them, until one sorted sequence is left, in
    // which equal values stand side by side for the tie groups. Memory beyond the runs: about two
    // runs' length.
    MannKendallResult mannKendallOfRunsHere(std::vector<KeyBlock>& runs, bool reversed)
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

} // namespace

void TurnIntoKeys(std::vector<GiniBlock>& runs) { turnIntoKeysHere(runs); }

MannKendallResult MannKendallOfRuns(std::vector<GiniBlock>& runs, bool reversed)
{
    return mannKendallOfRunsHere(runs, reversed);
}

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
    return MannKendallOfRuns(runs, false);
}

} // namespace gini

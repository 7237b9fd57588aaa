#include "yearstream.h"

#include "datafile.h"
#include "processors.h"
#include "seasons.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

namespace gini {
namespace {

    // The layout: the one chosen, or the one the first line shows. A pipe or standard input can be
    // read only once, so its first line cannot be looked at before the reader starts: without a
    // choice it is read as a plain data file.
    void settleKind(const std::string& path, const std::optional<InputKind>& kind, const InputOptions& options,
        ReportInput& input, std::string& why)
    {
        std::error_code status;
        if (kind) {
            input.kind = *kind;
            return;
        }
        if (!std::filesystem::is_regular_file(path, status)) {
            input.kind = InputKind::Plain;
            return;
        }
        input.guessed = true;
        // A first line that cannot be split into fields (a plain file of many years on one line
        // has more fields than any header) is left to the plain reader and its messages.
        std::string detectError;
        if (!DetectInputKind(path, input.kind, why, detectError, options.SkipLines, options.SkipStated,
                options.Encoding.value_or(InputFile::Encoding::Utf8))) {
            input.kind = InputKind::Plain;
            why = "its first line cannot be split as a header: " + detectError.substr(detectError.find(": ") + 2);
        }
    }

    // Reads the plain file's years as the years question counts them and hands each year's values
    // to `take`, which returns false to stop. False with `error` at the first fault, every year
    // before it handed on.
    template <class Take>
    bool readPlainYears(
        const std::string& path, DataFile& file, const InputSettings& settings, Take take, std::string& error)
    {
        const std::optional<double>& count = settings.YearCount;
        MonthValues values;
        for (long long yearNo = 1; count ? yearNo <= *count : !file.AtEnd(); ++yearNo) {
            if (file.ReadYear(values) != DataFile::Read::Value) {
                error = file.Error();
                return false;
            }
            if (!take(values))
                return true;
        }
        // An empty file is much more likely the wrong file than a series of no years.
        if (!count && file.ValuesRead() == 0) {
            error = path + ": the file holds no values";
            return false;
        }
        return true;
    }

    void handOn(YearSink& sink, long long yearNo, const YearAnalysis& year, std::string_view rendered = {})
    {
        std::array<char, 24> label;
        const char* const labelEnd = std::to_chars(label.data(), label.data() + label.size(), yearNo).ptr;
        sink.Year({ {}, 0, { label.data(), static_cast<std::size_t>(labelEnd - label.data()) }, yearNo, 1, &year, {},
            false, rendered });
    }

    // The plain file read ahead: a thread reads, parses and analyses the years into blocks, the
    // caller takes the blocks in order and writes them. Writing the numbers' text is most of a
    // report's work, so the reader also makes the text of as many years as keeps both threads
    // busy (InputSettings::render). A fixed number of blocks bounds the memory. A caller that
    // leaves early waits for a read in progress to end: the reader stops only between reads.
    class PlainReadAhead {
    public:
        struct Block {
            std::vector<YearAnalysis> years = std::vector<YearAnalysis>(PlainBlockYears);
            std::size_t size = 0;
            std::string text; // the years' text the reader made, one after another
            std::vector<std::size_t> textEnds; // where each year's text ends; equal ends: none made

            std::string_view Rendered(std::size_t i) const
            {
                if (textEnds.empty())
                    return {};
                const std::size_t begin = i == 0 ? 0 : textEnds[i - 1];
                return std::string_view(text).substr(begin, textEnds[i] - begin);
            }
        };

        PlainReadAhead(const std::string& path, DataFile& file, const InputSettings& settings)
            : m_path(path)
            , m_file(file)
            , m_settings(settings)
        {
            for (std::size_t i = 0; i < PlainBlocks; ++i) {
                m_blocks.emplace_back(std::make_unique<Block>());
                m_free.push_back(m_blocks.back().get());
            }
            m_current = m_free.back();
            m_free.pop_back();
            m_thread = std::thread([this] { run(); });
        }

        // Stops the reader where it is, when the caller leaves early (a sink that threw).
        ~PlainReadAhead()
        {
            {
                const std::lock_guard lock(m_mutex);
                m_stop = true;
                m_free.insert(m_free.end(), m_full.begin(), m_full.end());
                m_full.clear();
            }
            m_forReader.notify_one();
            m_thread.join();
        }

        PlainReadAhead(const PlainReadAhead&) = delete;
        PlainReadAhead& operator=(const PlainReadAhead&) = delete;

        // The next block of years, or null when the reader has finished. A caller that has to
        // wait is woken when several blocks are ready, not for each: waking a sleeping thread
        // costs more than the work on a block.
        Block* Next()
        {
            std::unique_lock lock(m_mutex);
            if (m_full.empty() && !m_finished) {
                // The caller is ahead: the reader makes less of the text.
                m_renderShare = std::max(m_renderShare - 1, 0);
                m_callerWaits = true;
                m_forCaller.wait(lock,
                    [this] { return m_finished || (!m_full.empty() && (m_full.size() >= WakeBlocks || m_handOnNow)); });
                m_callerWaits = false;
            }
            m_handOnNow = false;
            if (m_full.empty())
                return nullptr;
            Block* const block = m_full.front();
            m_full.pop_front();
            return block;
        }

        void Done(Block* block)
        {
            block->size = 0;
            block->text.clear();
            block->textEnds.clear();
            bool wake = false;
            {
                const std::lock_guard lock(m_mutex);
                m_free.push_back(block);
                wake = m_readerWaits && m_free.size() >= WakeBlocks;
            }
            if (wake)
                m_forReader.notify_one();
        }

        // After Next gave null: how the reading ended, as readPlainYears tells it.
        bool Finish(std::string& error)
        {
            if (m_failure)
                std::rethrow_exception(m_failure);
            error = m_error;
            return m_ok;
        }

    private:
        // A block is woken for in groups of this many; the queue holds twice as many.
        static constexpr std::size_t WakeBlocks = PlainBlocks / 2;
        // The reader makes the text of `share` years in every RenderSteps, the share moved by one
        // each time a thread has to wait for the other.
        static constexpr int RenderSteps = 8;

        void run()
        {
            try {
                // Before a read that may wait, the years so far go on at once: a terminal shows
                // each year as soon as it is computed.
                if (m_file.ReadsCanWait())
                    m_file.BeforeRead([this] { publish(true); });
                m_ok = readPlainYears(
                    m_path, m_file, m_settings,
                    [this](const MonthValues& values) {
                        if (m_stopped.load(std::memory_order_relaxed) || !m_current)
                            return false;
                        Block& block = *m_current;
                        const YearAnalysis& year = block.years[block.size];
                        AnalyseYear(values, 1, m_settings.measures, block.years[block.size++]);
                        ++m_yearNo;
                        if (m_settings.render) {
                            if (static_cast<int>(m_yearNo % RenderSteps) < m_readerShare)
                                m_settings.render(m_yearNo, year, block.text);
                            block.textEnds.push_back(block.text.size());
                        }
                        if (block.size == PlainBlockYears)
                            publish(false);
                        return true;
                    },
                    m_error);
                publish(true);
            } catch (...) {
                m_failure = std::current_exception();
            }
            m_file.BeforeRead({});
            {
                const std::lock_guard lock(m_mutex);
                m_finished = true;
            }
            m_forCaller.notify_one();
        }

        // Hands the years read so far on and takes a free block for the next, waiting for one.
        // `now`: the caller is woken even for a single block.
        void publish(bool now)
        {
            if (!m_current)
                return;
            std::unique_lock lock(m_mutex);
            if (m_stop) {
                m_stopped.store(true, std::memory_order_relaxed);
                m_current->size = 0;
                return;
            }
            if (m_current->size > 0) {
                m_full.push_back(m_current);
                m_current = nullptr;
            }
            m_handOnNow = m_handOnNow || (now && !m_full.empty());
            if (m_callerWaits && (m_full.size() >= WakeBlocks || m_handOnNow))
                m_forCaller.notify_one();
            if (m_current)
                return;
            if (m_free.empty()) {
                // The reader is ahead: it makes more of the text.
                m_renderShare = std::min(m_renderShare + 1, RenderSteps);
                m_readerWaits = true;
                m_forReader.wait(lock, [this] { return m_free.size() >= WakeBlocks || m_stop; });
                m_readerWaits = false;
            }
            if (m_stop)
                m_stopped.store(true, std::memory_order_relaxed);
            if (!m_free.empty()) {
                m_current = m_free.back();
                m_free.pop_back();
            }
            m_readerShare = m_renderShare;
        }

        const std::string& m_path;
        DataFile& m_file;
        const InputSettings& m_settings;
        std::vector<std::unique_ptr<Block>> m_blocks;
        std::mutex m_mutex;
        std::condition_variable m_forCaller;
        std::condition_variable m_forReader;
        std::vector<Block*> m_free; // guarded by m_mutex
        std::deque<Block*> m_full; // guarded by m_mutex, in the file's order
        bool m_callerWaits = false; // guarded by m_mutex
        bool m_readerWaits = false; // guarded by m_mutex
        bool m_handOnNow = false; // guarded by m_mutex: a block the caller should not wait on
        int m_renderShare = RenderSteps / 2; // guarded by m_mutex
        int m_readerShare = RenderSteps / 2; // the reader's copy of it
        long long m_yearNo = 0; // the reader's
        bool m_stop = false; // guarded by m_mutex: the caller has left
        bool m_finished = false; // guarded by m_mutex: the reader has left
        std::atomic<bool> m_stopped { false }; // the reader's own view of m_stop
        Block* m_current = nullptr; // the reader's
        // The reader's, read by the caller only after m_finished.
        bool m_ok = false;
        std::string m_error;
        std::exception_ptr m_failure;
        std::thread m_thread;
    };

    // `yearNo`: the years handed on.
    bool readPlain(const std::string& path, const InputSettings& settings, YearSink& sink, const ReportInput& input,
        long long& yearNo, std::string& error)
    {
        DataFile file;
        if (!file.Open(path)) {
            error = file.Error();
            return false;
        }
        sink.Open(input);
        if (settings.readAhead && SecondProcessor()) {
            std::optional<PlainReadAhead> ahead;
            try {
                ahead.emplace(path, file, settings);
            } catch (const std::system_error&) {
                // No thread to be had: the years are read on this one.
            }
            if (ahead) {
                while (PlainReadAhead::Block* const block = ahead->Next()) {
                    for (std::size_t i = 0; i < block->size; ++i)
                        handOn(sink, ++yearNo, block->years[i], block->Rendered(i));
                    ahead->Done(block);
                }
                return ahead->Finish(error);
            }
        }
        YearAnalysis year; // one for every year: it is handed on and done with before the next
        return readPlainYears(
            path, file, settings,
            [&](const MonthValues& values) {
                AnalyseYear(values, 1, settings.measures, year);
                handOn(sink, ++yearNo, year);
                return true;
            },
            error);
    }

    // The years of the series the reader keeps, as they come: each series numbered when its first
    // year comes (the reader's own numbers count columns and tables it leaves out), the years
    // without any row between two of a series' years handed on as gaps, a count of years cut.
    class SeriesStream {
    public:
        SeriesStream(const InputSettings& settings, YearSink& sink)
            : m_settings(settings)
            , m_sink(sink)
            , m_wholeYearMissing(WholeYearMissingNote(settings.options.SeasonStart))
        {
        }

        void Add(const SeasonYear& season)
        {
            const auto [found, added] = m_open.try_emplace(season.SeriesNo);
            Series& series = found->second;
            if (added)
                series = { m_kept++, { std::string(season.Series) }, std::nullopt };
            const int no = series.keptNo;
            const int firstMonth = m_settings.options.SeasonStart;
            ForEachSkippedYear(series.lastYear, season.Year, [&](int y) {
                if (full(series))
                    return false;
                const std::string label = SeasonLabel(y, firstMonth);
                ++series.count.Skipped;
                m_sink.Year({ season.Series, no, label, y, firstMonth, nullptr, m_wholeYearMissing });
                return true;
            });
            series.lastYear = season.Year;
            if (full(series))
                return;
            ReportYear year { season.Series, no, season.Label, season.Year, firstMonth, nullptr, season.Note,
                season.Last };
            if (!season.Complete) {
                ++series.count.Skipped;
                m_sink.Year(year);
                return;
            }
            const YearAnalysis analysis = AnalyseYear(season.MonthValue, firstMonth, m_settings.measures);
            year.analysis = &analysis;
            ++series.count.Analysed;
            m_sink.Year(year);
        }

        // The reader's word that its series `readerNo` has ended (`read`: its counts): the series'
        // counts of the years handed on go out, and nothing of it is kept.
        void Ended(int readerNo, const SeriesSummary& read)
        {
            const auto found = m_open.find(readerNo);
            if (found == m_open.end()) {
                handOut(SeriesSummary { read.Name });
                return;
            }
            handOut(std::move(found->second.count));
            m_open.erase(found);
        }

        // The file has ended: the reader's list of the series it has not said were ended, in file
        // order, each with the counts of the years handed on. The series that gave a year are those
        // with a year in the reader's count, in the order of the reader's numbers.
        void Finish(const std::vector<SeriesSummary>& read)
        {
            std::vector<std::pair<int, Series*>> byReader;
            for (auto& [readerNo, series] : m_open)
                byReader.emplace_back(readerNo, &series);
            std::sort(byReader.begin(), byReader.end());
            std::size_t next = 0;
            for (const SeriesSummary& series : read) {
                const bool gaveYears = series.Analysed + series.Skipped > 0 && next < byReader.size();
                handOut(gaveYears ? std::move(byReader[next++].second->count) : SeriesSummary { series.Name });
            }
            m_open.clear();
        }

        // The series' counts, in the order their series ended.
        std::vector<SeriesSummary> Counts() { return std::move(m_ended); }

    private:
        struct Series {
            int keptNo = 0;
            SeriesSummary count;
            std::optional<int> lastYear;
        };

        void handOut(SeriesSummary counts)
        {
            if (m_settings.onSeriesEnd)
                m_settings.onSeriesEnd(counts);
            else
                m_ended.push_back(std::move(counts));
        }

        bool full(const Series& series) const
        {
            const std::optional<double>& count = m_settings.YearCount;
            return count && static_cast<double>(series.count.Analysed + series.count.Skipped) >= std::floor(*count);
        }

        const InputSettings& m_settings;
        YearSink& m_sink;
        std::string m_wholeYearMissing;
        // The series begun and not yet ended, by the reader's number; numbered for the sink
        // (`m_kept`) as their first year comes.
        std::unordered_map<int, Series> m_open;
        int m_kept = 0;
        std::vector<SeriesSummary> m_ended;
    };

    class HandlerSink : public YearSink {
    public:
        HandlerSink(const ReportOpenHandler& onOpen, const ReportYearHandler& onYear)
            : m_onOpen(onOpen)
            , m_onYear(onYear)
        {
        }
        void Open(const ReportInput& input) override
        {
            if (m_onOpen)
                m_onOpen(input);
        }
        void Year(const ReportYear& year) override
        {
            if (m_onYear)
                m_onYear(year);
        }

    private:
        const ReportOpenHandler& m_onOpen;
        const ReportYearHandler& m_onYear;
    };

} // namespace

bool ReadReportYears(const std::string& path, const InputSettings& settings, YearSink& sink,
    const NoticeHandler& onNotice, ReportInput& input, std::string& error)
{
    input = {};
    std::string why;
    settleKind(path, settings.kind, settings.options, input, why);
    const InputOptions& options = settings.options;
    if (ReadingPlan* plan = options.Plan) {
        const std::string kind = InputKindName(input.kind);
        plan->Decide("layout",
            kind
                + (settings.kind ? std::string(" (--input)")
                        : input.guessed
                        ? " (" + why + ")"
                        : std::string(" (a pipe or standard input cannot be looked at first: a plain file "
                                      "unless --input says otherwise)")));
        plan->State("input", kind);
    }
    if (input.kind == InputKind::Plain) {
        const char* picked = !options.DateColumn.empty() ? "--date-column"
            : !options.Series.empty()                    ? "--series"
            : options.SeasonStart != 1                   ? "--season-start"
            : options.DecimalComma                       ? "--decimal-comma"
            : options.Decimal                            ? "--decimal"
            : options.Thousands                          ? "--thousands"
            : options.Encoding                           ? "--encoding"
            : options.SkipLines != 0                     ? "--skip"
            : !options.DateFormat.empty()                ? "--date-format"
            : options.Aggregate != Aggregation::None     ? "--aggregate"
            : !options.IdColumns.empty()                 ? "--id-columns"
            : !options.ValueColumn.empty()               ? "--value-column"
            : options.MaxGapYears != DefaultMaxGapYears  ? "--max-gap-years"
                                                         : nullptr;
        if (picked) {
            error = path + ": " + picked
                + " applies to a dated file or a table; a plain data file holds calendar years of values only";
            if (input.guessed)
                error += ' ' + AssumedKindHint(input.kind, why);
            return false;
        }
        // A plain file keeps the plain reader's messages as they were. A pipe read as one by default
        // that fails before its first year may well be an export with a header: the message says
        // how to read another layout.
        long long years = 0;
        const bool ok = readPlain(path, settings, sink, input, years, error);
        std::error_code status;
        if (!ok && years == 0 && !settings.kind && !std::filesystem::is_regular_file(path, status)
            && (path == "-" || std::filesystem::exists(path, status)))
            error += " (read as a plain data file: a pipe is read once, so its layout is not guessed; --input dated, "
                     "table, long, sdmx, eurostat or wide reads another layout)";
        // A header too wide to split (millions of series) is no plain file either: say why it was
        // read as one.
        else if (!ok && years == 0 && input.guessed && why.rfind("its first line cannot be split", 0) == 0)
            error += " (read as a plain data file: " + why + ")";
        return ok;
    }

    SeriesStream stream(settings, sink);
    sink.Open(input);
    std::vector<SeriesSummary> read;
    const SeriesEndHandler ended = [&](int readerNo, const SeriesSummary& counts) { stream.Ended(readerNo, counts); };
    InputOptions reading = options;
    reading.OnSeriesEnd = &ended;
    const bool ok = ReadSeriesFile(
        path, input.kind, reading, [&](const SeasonYear& season) { stream.Add(season); },
        onNotice ? onNotice : [](const std::string&) {}, read, error);
    if (!ok) {
        if (input.guessed)
            error += ' ' + AssumedKindHint(input.kind, why);
        return false;
    }
    stream.Finish(read);
    input.series = stream.Counts();
    return true;
}

bool ReadReportYears(const std::string& path, const InputSettings& settings, const ReportOpenHandler& onOpen,
    const ReportYearHandler& onYear, const NoticeHandler& onNotice, ReportInput& input, std::string& error)
{
    HandlerSink sink(onOpen, onYear);
    return ReadReportYears(path, settings, sink, onNotice, input, error);
}

} // namespace gini

#include "yearstream.h"

#include "datafile.h"
#include "seasons.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace gini {
namespace {

    // The layout: the one chosen, or the one the first line shows. A pipe or standard input can be
    // read only once, so its first line cannot be looked at before the reader starts: without a
    // choice it is read as a plain data file.
    void settleKind(const std::string& path, const std::optional<InputKind>& kind, long long skipLines,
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
        if (!DetectInputKind(path, input.kind, why, detectError, skipLines)) {
            input.kind = InputKind::Plain;
            why = "its first line is not a header";
        }
    }

    bool readPlain(const std::string& path, const InputSettings& settings, YearSink& sink, const ReportInput& input,
        std::string& error)
    {
        DataFile file;
        if (!file.Open(path)) {
            error = file.Error();
            return false;
        }
        sink.Open(input);
        const std::optional<double>& count = settings.YearCount;
        MonthValues values;
        std::array<char, 24> label;
        for (long long yearNo = 1; count ? yearNo <= *count : !file.AtEnd(); ++yearNo) {
            for (double& value : values) {
                if (file.ReadField(value) != DataFile::Read::Value) {
                    error = file.Error();
                    return false;
                }
            }
            const YearAnalysis year = AnalyseYear(values, 1, settings.measures);
            const char* const labelEnd = std::to_chars(label.data(), label.data() + label.size(), yearNo).ptr;
            sink.Year(
                { {}, 0, { label.data(), static_cast<std::size_t>(labelEnd - label.data()) }, yearNo, 1, &year, {} });
        }
        // An empty file is much more likely the wrong file than a series of no years.
        if (!count && file.ValuesRead() == 0) {
            error = path + ": the file holds no values";
            return false;
        }
        return true;
    }

    // The years of the series the reader keeps, as they come: each series numbered when its first
    // year comes (the reader's own numbers count columns and tables it leaves out), the years
    // without any row between two of a series' years handed on as gaps, a count of years cut.
    class SeriesStream {
    public:
        SeriesStream(const InputSettings& settings, YearSink& sink)
            : m_settings(settings)
            , m_sink(sink)
        {
            std::string months;
            const int first = settings.options.SeasonStart;
            for (int m = 0; m < MonthsPerYear; ++m)
                months += (m ? ", " : "") + std::string(CalendarMonthLabels[(first - 1 + m) % MonthsPerYear]);
            m_wholeYearMissing = "missing: " + months;
        }

        void Add(const SeasonYear& season)
        {
            const auto [found, added] = m_keptNo.try_emplace(season.SeriesNo, static_cast<int>(m_series.size()));
            if (added)
                m_series.push_back({ season.SeriesNo, { std::string(season.Series) }, std::nullopt });
            const int no = found->second;
            Series& series = m_series[static_cast<std::size_t>(no)];
            const int firstMonth = m_settings.options.SeasonStart;
            if (const std::optional<int> last = series.lastYear; last && std::abs(season.Year - *last) > 1) {
                const int step = season.Year > *last ? 1 : -1;
                for (int y = *last + step; y != season.Year && !full(series); y += step) {
                    const std::string label = SeasonLabel(y, firstMonth);
                    ++series.count.Skipped;
                    m_sink.Year({ season.Series, no, label, y, firstMonth, nullptr, m_wholeYearMissing });
                }
            }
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

        // The reader's list of its series in file order, with the counts of the years handed on.
        // The series that gave a year are those with a year in the reader's count, in the order
        // of the reader's numbers.
        std::vector<SeriesSummary> Counts(const std::vector<SeriesSummary>& read) const
        {
            std::vector<const Series*> byReader;
            for (const Series& series : m_series)
                byReader.push_back(&series);
            std::sort(byReader.begin(), byReader.end(),
                [](const Series* a, const Series* b) { return a->readerNo < b->readerNo; });
            std::vector<SeriesSummary> counts;
            std::size_t next = 0;
            for (const SeriesSummary& series : read) {
                const bool gaveYears = series.Analysed + series.Skipped > 0 && next < byReader.size();
                counts.push_back(gaveYears ? byReader[next++]->count : SeriesSummary { series.Name });
            }
            return counts;
        }

    private:
        struct Series {
            int readerNo = 0;
            SeriesSummary count;
            std::optional<int> lastYear;
        };

        bool full(const Series& series) const
        {
            const std::optional<double>& count = m_settings.YearCount;
            return count && static_cast<double>(series.count.Analysed + series.count.Skipped) >= std::floor(*count);
        }

        const InputSettings& m_settings;
        YearSink& m_sink;
        std::string m_wholeYearMissing;
        std::map<int, int> m_keptNo;
        std::vector<Series> m_series;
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
    settleKind(path, settings.kind, settings.options.SkipLines, input, why);
    const InputOptions& options = settings.options;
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
                                                         : nullptr;
        if (picked) {
            error = path + ": " + picked
                + " applies to a dated file or a table; a plain data file holds calendar years of values only";
            if (input.guessed)
                error += ' ' + AssumedKindHint(input.kind, why);
            return false;
        }
        // A plain file keeps the plain reader's messages as they were.
        return readPlain(path, settings, sink, input, error);
    }

    SeriesStream stream(settings, sink);
    sink.Open(input);
    std::vector<SeriesSummary> read;
    const bool ok = ReadSeriesFile(
        path, input.kind, options, [&](const SeasonYear& season) { stream.Add(season); },
        onNotice ? onNotice : [](const std::string&) {}, read, error);
    if (!ok) {
        if (input.guessed)
            error += ' ' + AssumedKindHint(input.kind, why);
        return false;
    }
    input.series = stream.Counts(read);
    return true;
}

bool ReadReportYears(const std::string& path, const InputSettings& settings, const ReportOpenHandler& onOpen,
    const ReportYearHandler& onYear, const NoticeHandler& onNotice, ReportInput& input, std::string& error)
{
    HandlerSink sink(onOpen, onYear);
    return ReadReportYears(path, settings, sink, onNotice, input, error);
}

} // namespace gini

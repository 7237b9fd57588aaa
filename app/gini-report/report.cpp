#include "report.h"

#include "datafile.h"
#include "lorenz.h"
#include "ranking.h"
#include "screens.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace gini {
namespace {

    // Collects the report and hands it to the stream in large blocks: one write call per line or per
    // number would cost more than computing the year.
    class Output {
    public:
        static constexpr std::size_t BlockSize = 1 << 16;
        // More than the longest row or screen line that is appended in one piece.
        static constexpr std::size_t Room = 4096;

        explicit Output(std::FILE* out)
            : m_out(out)
        {
            m_buffer.resize(BlockSize + Room);
        }
        ~Output() { Flush(); }
        Output(const Output&) = delete;
        Output& operator=(const Output&) = delete;

        // A place for at most Room characters; Commit says how many were written there.
        char* Reserve()
        {
            if (m_used > BlockSize)
                Flush();
            return m_buffer.data() + m_used;
        }
        void Commit(char* end) { m_used = static_cast<std::size_t>(end - m_buffer.data()); }

        void Append(std::string_view text)
        {
            if (text.size() > Room) {
                Flush();
                std::fwrite(text.data(), 1, text.size(), m_out);
                return;
            }
            char* p = Reserve();
            Commit(std::copy(text.begin(), text.end(), p));
        }

        void Flush()
        {
            if (m_used > 0)
                std::fwrite(m_buffer.data(), 1, m_used, m_out);
            m_used = 0;
        }

    private:
        std::FILE* m_out;
        std::vector<char> m_buffer;
        std::size_t m_used = 0;
    };

    void writeScreen(const TextPage& page, Output& out)
    {
        out.Append(page.Text());
        out.Append("\f\n");
    }

    // Shortest text that reads back as the same double; 24 characters at most. A zero is
    // written without a sign, as on the screens.
    char* appendNumber(char* p, double value)
    {
        constexpr std::size_t longest = 24;
        if (value == 0)
            value = 0;
        const auto [end, ec] = std::to_chars(p, p + longest, value);
        return ec == std::errc {} ? end : p;
    }

    char* append(char* p, std::string_view text) { return std::copy(text.begin(), text.end(), p); }

    void writeCsvHeader(Output& out)
    {
        std::string header = "year,total,gini";
        for (int k = 1; k <= MonthsPerYear; ++k)
            header += ",cum" + std::to_string(k);
        header += ",lowest,highest\r\n";
        out.Append(header);
    }

    // Numbers and the fixed month labels only, none of which needs quoting. An undefined share or
    // coefficient is an empty field.
    void writeCsvRow(long long YearNo, double total, const MonthLabels& MonthLabel, const CumPercents& CumPercent,
        double GiniCoefficient, Shares shares, Output& out)
    {
        char* p = out.Reserve();
        p = std::to_chars(p, p + 24, YearNo).ptr;
        *p++ = ',';
        if (std::isfinite(total))
            p = appendNumber(p, total);
        *p++ = ',';
        if (shares == Shares::Defined)
            p = appendNumber(p, GiniCoefficient);
        for (const double percent : CumPercent) {
            *p++ = ',';
            if (shares == Shares::Defined)
                p = appendNumber(p, percent);
        }
        *p++ = ',';
        p = append(p, MonthLabel.front());
        *p++ = ',';
        p = append(p, MonthLabel.back());
        p = append(p, "\r\n");
        out.Commit(p);
    }

} // namespace

bool WriteReport(const std::string& path, const ReportOptions& options, std::FILE* out, std::string& error)
{
    const auto& [format, YearCount, flushEachYear] = options;
    DataFile file;
    if (!file.Open(path)) {
        error = file.Error();
        return false;
    }
    Output output(out);
    if (format == ReportFormat::Csv)
        writeCsvHeader(output);

    TextPage page;
    MonthValues MonthValue;
    MonthLabels MonthLabel;
    CumValues CumValue;
    CumPercents CumPercent;
    LorenzPoints LorenzPoint;
    for (long long YearNo = 1; YearCount ? YearNo <= *YearCount : !file.AtEnd(); ++YearNo) {
        MonthLabel = CalendarMonthLabels;
        for (double& value : MonthValue) {
            if (file.ReadField(value) != DataFile::Read::Value) {
                error = file.Error();
                return false;
            }
        }
        RankMonths(MonthValue, MonthLabel);
        const Shares shares = AccumulateShares(MonthValue, CumValue, CumPercent);
        const double GiniCoefficient = shares == Shares::Defined ? ComputeGini(CumPercent, LorenzPoint) : 0.0;
        if (format == ReportFormat::Csv) {
            writeCsvRow(YearNo, CumValue.back(), MonthLabel, CumPercent, GiniCoefficient, shares, output);
        } else {
            PrintSeasonalPattern(page, MonthLabel);
            writeScreen(page, output);
            PrintCumulativeValues(page, YearNo, CumPercent, shares);
            writeScreen(page, output);
            PrintGiniCoefficient(page, GiniCoefficient, shares);
            writeScreen(page, output);
        }
        if (flushEachYear) {
            output.Flush();
            std::fflush(out);
        }
    }
    // An empty file is much more likely the wrong file than a series of no years.
    if (!YearCount && file.ValuesRead() == 0) {
        error = path + ": the file holds no values";
        return false;
    }
    return true;
}

} // namespace gini

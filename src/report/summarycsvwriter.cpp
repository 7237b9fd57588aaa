/*
 * Writes the CSV summary of season statistics. Open writes the header. Each year then goes into a
 * SummaryHold, which turns a series into a row with summaryRow once its last year arrives and sets
 * the row aside. Finish writes the held rows in series order, and only when the file was read
 * completely. Open has to run before Year so that a plain file's series 0 is kept.
 */
#include "summarycsvwriter.h"

#include "reporttext.h"

#include <cctype>
#include <utility>

namespace gini {
namespace {

    // An absent figure becomes an empty field.
    std::string field(std::optional<double> value) { return OptionalNumber(value, ""); }

    void writeHeader(BlockOutput& out)
    {
        std::string header = "series,years_analysed,years_skipped,mean_gini,least_squares_slope,sen_slope,sen_lower,"
                             "sen_upper,mann_kendall_s,mann_kendall_z,mann_kendall_p,trend_verdict,friedman,"
                             "friedman_df,friedman_p,kendall_w,season_verdict,profile_gini,walsh_lawler,regime,"
                             "peak_month,peak_years";
        // After the fixed columns comes one profile column for each calendar month label,
        // lower-cased, so "Jan" would give "profile_jan".
        for (const std::string_view month : CalendarMonthLabels) {
            header += ",profile_";
            for (const char c : month)
                header += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        header += ",note\r\n";
        out.Append(header);
    }

    std::string summaryRow(SeriesStatistics&& series)
    {
        // Result consumes the statistics, which is why the series arrives as an rvalue.
        const SeasonStatisticsResult result = std::move(series.statistics).Result();
        std::string row = CsvField(series.name);
        row += ',' + std::to_string(result.yearsAnalysed);
        row += ',' + std::to_string(result.yearsSkipped);
        row += ',' + field(series.MeanGini());
        row += ',' + field(result.leastSquaresSlope);
        row += ',' + field(result.senSlope);
        row += ',' + field(result.senLower);
        row += ',' + field(result.senUpper);
        row += ',' + field(result.mannKendallS);
        row += ',' + field(result.mannKendallZ);
        row += ',' + field(result.mannKendallP);
        row += ',' + CsvField(TrendVerdict(result));
        row += ',' + field(result.friedman);
        // The degrees of freedom are written only beside a Friedman statistic; without one the
        // field stays empty.
        row += ',' + (result.friedman ? std::to_string(SeasonStatisticsResult::FriedmanDegrees) : std::string());
        row += ',' + field(result.friedmanP);
        row += ',' + field(result.kendallW);
        row += ',' + CsvField(SeasonVerdict(result));
        row += ',' + field(result.profileGini);
        row += ',' + field(result.profileWalshLawler);
        row += ',' + CsvField(result.regime);
        // peakMonth counts from 1, so month 1 takes label index 0.
        row += ',' + std::string(result.peakMonth ? CalendarMonthLabels[*result.peakMonth - 1] : "");
        row += ',' + (result.peakMonth ? std::to_string(result.peakYears) : std::string());
        // The profile percentages follow in the profile's own order, each left empty when absent.
        for (const std::optional<double>& percent : result.profile)
            row += ',' + field(percent);
        row += ',' + CsvField(result.note) + "\r\n";
        return row;
    }

} // namespace

SummaryCsvWriter::SummaryCsvWriter(BlockOutput& out)
    : m_out(out)
    , m_series(summaryRow)
{
}

void SummaryCsvWriter::Open(const ReportInput& input)
{
    // A plain data file is one series, with a row even when it has no year.
    if (input.kind == InputKind::Plain)
        m_series.Keep(0);
    writeHeader(m_out);
}

void SummaryCsvWriter::Year(const ReportYear& year) { m_series.Year(year); }

bool SummaryCsvWriter::Finish(bool complete, std::string& error)
{
    // An incomplete read leaves the output at the header and still reports success; only a failure
    // to read back the held rows returns false.
    return !complete || m_series.WriteAll(m_out, error);
}

} // namespace gini

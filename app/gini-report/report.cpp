#include "report.h"

#include "datafile.h"
#include "lorenz.h"
#include "ranking.h"
#include "screens.h"

#include <array>
#include <charconv>
#include <cmath>

namespace gini {
namespace {

void writeScreen(const TextPage& page, std::FILE* out)
{
    for (const std::string& line : page.Lines()) {
        std::fwrite(line.data(), 1, line.size(), out);
        std::fputc('\n', out);
    }
    std::fputs("\f\n", out);
}

// Shortest text that reads back as the same double.
void appendNumber(std::string& row, double value)
{
    std::array<char, 32> buffer;
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    row.append(buffer.data(), ec == std::errc{} ? end : buffer.data());
}

void writeCsvHeader(std::FILE* out)
{
    std::string header = "year,total,gini";
    for (int k = 1; k <= MonthsPerYear; ++k)
        header += ",cum" + std::to_string(k);
    header += ",lowest,highest\r\n";
    std::fputs(header.c_str(), out);
}

// Numbers and the fixed month labels only, none of which needs quoting. An undefined share or
// coefficient is an empty field.
void writeCsvRow(long long YearNo, double total, const MonthLabels& MonthLabel, const CumPercents& CumPercent,
                 double GiniCoefficient, Shares shares, std::FILE* out)
{
    std::string row = std::to_string(YearNo);
    row += ',';
    if (std::isfinite(total))
        appendNumber(row, total);
    row += ',';
    if (shares == Shares::Defined)
        appendNumber(row, GiniCoefficient);
    for (const double percent : CumPercent) {
        row += ',';
        if (shares == Shares::Defined)
            appendNumber(row, percent);
    }
    row += ',';
    row += MonthLabel.front();
    row += ',';
    row += MonthLabel.back();
    row += "\r\n";
    std::fwrite(row.data(), 1, row.size(), out);
}

} // namespace

bool WriteReport(const std::string& path, ReportFormat format, std::optional<double> YearCount, std::FILE* out, std::string& error)
{
    DataFile file;
    if (!file.Open(path)) {
        error = file.Error();
        return false;
    }
    if (format == ReportFormat::Csv)
        writeCsvHeader(out);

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
            writeCsvRow(YearNo, CumValue.back(), MonthLabel, CumPercent, GiniCoefficient, shares, out);
            continue;
        }
        PrintSeasonalPattern(page, MonthLabel);
        writeScreen(page, out);
        PrintCumulativeValues(page, YearNo, CumPercent, shares);
        writeScreen(page, out);
        PrintGiniCoefficient(page, GiniCoefficient, shares);
        writeScreen(page, out);
    }
    return true;
}

} // namespace gini

#include "seasonsummary.h"

#include "reporttext.h"
#include "seasons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace gini {
namespace {

    constexpr int LabelWidth = 18; // "  season verdict" and two blanks
    constexpr int ProfileWidth = 6; // "  JUNE", " 12.34"

    // Three significant digits in plain decimals with a sign (+0.00253, -0.012); powers of ten only
    // for slopes too small to matter.
    std::string slopeText(double value)
    {
        if (value == 0)
            return "0";
        char text[64];
        const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(value))));
        if (magnitude < -8)
            std::snprintf(text, sizeof text, "%+.2e", value);
        else
            std::snprintf(text, sizeof text, "%+.*f", std::clamp(2 - magnitude, 0, 10), value);
        return text;
    }

    std::string fixed(double value, int decimals)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, value == 0 ? 0.0 : value);
        return text;
    }

    std::string label(std::string_view text)
    {
        std::string line = "  ";
        line += text;
        line.resize(std::max<std::size_t>(line.size() + 1, LabelWidth), ' ');
        return line;
    }

    std::string right(std::string text, std::size_t width)
    {
        if (text.size() < width)
            text.insert(0, width - text.size(), ' ');
        return text;
    }

    std::string years(long long count, std::string_view what)
    {
        return std::to_string(count) + (count == 1 ? " year" : " years") + std::string(what);
    }

    // Why a trend figure is missing: the same words as the verdict.
    std::string trendMissing(const SeasonStatisticsResult& result)
    {
        const std::string verdict = TrendVerdict(result);
        const std::string_view prefix = "no trend test: ";
        return verdict.starts_with(prefix) ? verdict.substr(prefix.size()) : verdict;
    }

    std::string seasonMissing(const SeasonStatisticsResult& result)
    {
        const std::string verdict = SeasonVerdict(result);
        const std::string_view prefix = "no season test: ";
        return verdict.starts_with(prefix) ? verdict.substr(prefix.size()) : verdict;
    }

    std::string jsonNumber(std::optional<double> value) { return OptionalNumber(value, "null"); }

} // namespace

void SeriesStatistics::Add(const ReportYear& year)
{
    if (!year.analysis) {
        statistics.Skip();
        return;
    }
    statistics.Add(year.year, *year.analysis);
    if (year.analysis->gini && std::isfinite(*year.analysis->gini)) {
        giniSum += *year.analysis->gini;
        ++giniYears;
    }
}

std::optional<double> SeriesStatistics::MeanGini() const
{
    if (giniYears == 0)
        return std::nullopt;
    return giniSum / static_cast<double>(giniYears);
}

std::string SeasonStatisticsLines(const SeasonStatisticsResult& result,
    const std::function<std::string(long long)>& yearName, bool numbered, int firstMonth)
{
    NumberBuffer buffer;
    std::string text = "\nseason statistics: " + years(result.yearsAnalysed, " analysed, ")
        + std::to_string(result.yearsSkipped) + " skipped\n";

    // The trend, oldest year first.
    text += label("trend");
    if (result.trendYears == 0) {
        text += "no year with a gini\n";
    } else {
        const std::string from = numbered ? "year " : "";
        text += years(result.trendYears, " with a gini, ");
        if (result.trendYears == 1)
            text += from + yearName(result.firstTrendYear) + "\n";
        else
            text += "from " + from + yearName(result.firstTrendYear) + " to " + from + yearName(result.lastTrendYear)
                + "\n";
    }
    text += label("Sen's slope");
    if (result.senSlope) {
        text += slopeText(*result.senSlope) + " a year, 95 % band ";
        if (result.senLower && result.senUpper)
            text += slopeText(*result.senLower) + " to " + slopeText(*result.senUpper) + "\n";
        else
            text += "not defined: too few years\n";
    } else if (result.mannKendallP && result.trendYears > SeasonStatistics::SenYearLimit) {
        text += "not defined: computed for up to " + std::to_string(SeasonStatistics::SenYearLimit) + " years\n";
    } else if (result.mannKendallP) {
        text += "not defined: computed for years at most 2^53 apart\n";
    } else {
        text += "not defined: " + trendMissing(result) + "\n";
    }
    text += label("Mann-Kendall");
    if (result.mannKendallP && result.mannKendallS && result.mannKendallZ)
        text += "S = " + fixed(*result.mannKendallS, 0) + ", Z = " + fixed(*result.mannKendallZ, 2) + ", "
            + PValueText(*result.mannKendallP) + "\n";
    else
        text += "not defined: " + trendMissing(result) + "\n";
    text += label("trend verdict") + TrendVerdict(result) + "\n";

    // Whether there is a season.
    text += label("season") + std::to_string(result.seasonYears)
        + (result.seasonYears == 1 ? " complete year" : " complete years") + "\n";
    text += label("Friedman");
    if (result.friedman && result.friedmanP && result.kendallW)
        text += fixed(*result.friedman, 1) + ", df " + std::to_string(SeasonStatisticsResult::FriedmanDegrees) + ", "
            + PValueText(*result.friedmanP) + "; Kendall's W " + fixed(*result.kendallW, 3) + "\n";
    else
        text += "not defined: " + seasonMissing(result) + "\n";
    text += label("season verdict") + SeasonVerdict(result) + "\n";

    // The typical year, in the order of the season.
    text += label("typical year");
    if (!result.profile[0]) {
        text += "not defined: no year with shares\n";
        return text;
    }
    text.resize(text.size() - 1); // the month labels stand right-aligned over their values
    std::string values = label("% of the year");
    values.resize(values.size() - 1);
    for (int i = 0; i < MonthsPerYear; ++i) {
        const int m = (firstMonth - 1 + i) % MonthsPerYear;
        text += right(std::string(CalendarMonthLabels[m]), ProfileWidth);
        const std::optional<double> percent = result.profile[m];
        values += right(percent && std::isfinite(*percent) ? fixed(*percent, 2) : "", ProfileWidth);
    }
    text += "\n" + values + "\n";
    text += label("its gini")
        + (result.profileGini ? std::string(GiniText(buffer, *result.profileGini)) : "not defined") + "\n";
    text += label("Walsh-Lawler");
    if (result.profileWalshLawler)
        text += std::string(IndexText(buffer, *result.profileWalshLawler)) + ", regime: " + std::string(result.regime)
            + "\n";
    else
        text += "not defined\n";
    text += label("peak month");
    if (result.peakMonth)
        text += std::string(CalendarMonthLabels[*result.peakMonth - 1]) + ", highest in "
            + std::to_string(result.peakYears) + " of " + years(result.seasonYears, "") + "\n";
    else
        text += "not defined: no year has a single highest month\n";
    return text;
}

std::string SeasonStatisticsJson(SeriesStatistics&& series, bool named)
{
    const SeasonStatisticsResult result = std::move(series.statistics).Result();
    const auto yearText = [&](long long year) {
        if (result.trendYears == 0)
            return std::string("null");
        return named ? JsonString(SeasonLabel(static_cast<int>(year), series.firstMonth)) : std::to_string(year);
    };
    const bool friedman = result.friedman.has_value();
    std::string line = "{\"kind\":\"summary\"";
    if (named)
        line += ",\"series\":" + JsonString(series.name);
    line += ",\"years_analysed\":" + std::to_string(result.yearsAnalysed);
    line += ",\"years_skipped\":" + std::to_string(result.yearsSkipped);
    line += ",\"trend_years\":" + std::to_string(result.trendYears);
    line += ",\"first_year\":" + yearText(result.firstTrendYear);
    line += ",\"last_year\":" + yearText(result.lastTrendYear);
    line += ",\"mean_gini\":" + jsonNumber(series.MeanGini());
    line += ",\"least_squares_slope\":" + jsonNumber(result.leastSquaresSlope);
    line += ",\"sen_slope\":" + jsonNumber(result.senSlope);
    line += ",\"sen_lower\":" + jsonNumber(result.senLower);
    line += ",\"sen_upper\":" + jsonNumber(result.senUpper);
    line += ",\"mann_kendall_s\":" + jsonNumber(result.mannKendallS);
    line += ",\"mann_kendall_variance\":" + jsonNumber(result.mannKendallVariance);
    line += ",\"mann_kendall_z\":" + jsonNumber(result.mannKendallZ);
    line += ",\"mann_kendall_p\":" + jsonNumber(result.mannKendallP);
    line += ",\"trend_verdict\":" + JsonString(TrendVerdict(result));
    line += ",\"season_years\":" + std::to_string(result.seasonYears);
    line += ",\"friedman\":" + jsonNumber(result.friedman);
    line += ",\"friedman_df\":"
        + (friedman ? std::to_string(SeasonStatisticsResult::FriedmanDegrees) : std::string("null"));
    line += ",\"friedman_p\":" + jsonNumber(result.friedmanP);
    line += ",\"kendall_w\":" + jsonNumber(result.kendallW);
    line += ",\"season_verdict\":" + JsonString(SeasonVerdict(result));
    line += ",\"profile\":[";
    for (int m = 0; m < MonthsPerYear; ++m) {
        if (m > 0)
            line += ',';
        line += jsonNumber(result.profile[m]);
    }
    line += "],\"profile_gini\":" + jsonNumber(result.profileGini);
    line += ",\"walsh_lawler\":" + jsonNumber(result.profileWalshLawler);
    line += ",\"regime\":" + (result.regime.empty() ? std::string("null") : JsonString(result.regime));
    line += ",\"peak_month\":"
        + (result.peakMonth ? JsonString(CalendarMonthLabels[*result.peakMonth - 1]) : std::string("null"));
    line += ",\"peak_years\":" + (result.peakMonth ? std::to_string(result.peakYears) : std::string("null"));
    line += ",\"note\":" + JsonString(result.note) + "}\n";
    return line;
}

} // namespace gini

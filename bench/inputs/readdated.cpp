// The dated reader alone, as the report will drive it: every year of every series of FILE
// through the ranking, the shares and the Gini coefficient, one CSV row a year
// (series,year,gini) on standard output; gaps leave the coefficient empty.

#include "lorenz.h"
#include "ranking.h"
#include "seriesreader.h"

#include <charconv>
#include <cstdio>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: gini-bench-readdated FILE\n", stderr);
        return 2;
    }
    std::string out;
    out.reserve(1 << 16);
    const auto flush = [&] {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    };
    out += "series,year,gini\n";
    std::vector<gini::SeriesSummary> summary;
    std::string error;
    const bool ok = gini::ReadDatedFile(
        argv[1], {},
        [&](const gini::SeasonYear& year) {
            out.append(year.Series).append(",").append(year.Label).append(",");
            if (year.Complete) {
                gini::MonthValues MonthValue = year.MonthValue;
                gini::MonthLabels MonthLabel = year.MonthLabel;
                gini::CumValues CumValue;
                gini::CumPercents CumPercent;
                gini::LorenzPoints LorenzPoint;
                gini::RankMonths(MonthValue, MonthLabel);
                if (gini::AccumulateShares(MonthValue, CumValue, CumPercent) == gini::Shares::Defined) {
                    char number[32];
                    const auto end
                        = std::to_chars(number, number + sizeof number, gini::ComputeGini(CumPercent, LorenzPoint)).ptr;
                    out.append(number, end);
                }
            }
            out += '\n';
            if (out.size() > (1 << 16) - 128)
                flush();
        },
        [](const std::string& notice) { std::fprintf(stderr, "%s\n", notice.c_str()); }, summary, error);
    flush();
    if (!ok) {
        std::fprintf(stderr, "gini-bench-readdated: %s\n", error.c_str());
        return 1;
    }
    for (const auto& s : summary)
        std::fprintf(stderr, "%s: %lld years analysed, %lld skipped\n", s.Name.c_str(), s.Analysed, s.Skipped);
    return 0;
}

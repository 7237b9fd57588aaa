/*
 * Builds the page's series from a monthly data file, one year for each twelve values read, until
 * the reader reaches the file's end. Each year's values are ranked together with their month
 * labels and accumulated into shares, and the year gets a Gini coefficient when the shares are
 * defined. A copy in calendar order feeds the month profile. The three screens are printed in turn
 * into one reused TextPage, and each one's text is appended, followed by a form feed line.
 */
#include "pagesample.h"

#include "datafile.h"
#include "lorenz.h"
#include "ranking.h"
#include "screens.h"
#include "textpage.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace gini;

bool ReadPageSeries(const QString& path, long long firstYear, page::PageSeries& series, QString& error)
{
    DataFile file;
    if (!file.Open(QFile::encodeName(path).toStdString())) {
        error = QString::fromStdString(file.Error());
        return false;
    }
    // Cleared only after the open succeeds, so a file that cannot be opened leaves the caller's
    // series as it was.
    series = {};
    series.fileName = QFileInfo(path).fileName();
    TextPage text;
    for (long long YearNo = 1; !file.AtEnd(); ++YearNo) {
        MonthValues MonthValue {};
        MonthLabels MonthLabel = CalendarMonthLabels;
        CumValues CumValue {};
        CumPercents CumPercent {};
        LorenzPoints LorenzPoint {};
        for (double& value : MonthValue)
            if (file.ReadField(value) != DataFile::Read::Value) {
                error = QString::fromStdString(file.Error());
                return false;
            }
        // Copied before RankMonths reorders MonthValue, so the shares below stay in calendar
        // order.
        const MonthValues calendar = MonthValue;
        RankMonths(MonthValue, MonthLabel);
        const Shares shares = AccumulateShares(MonthValue, CumValue, CumPercent);

        page::PageYear year;
        // YearNo counts from 1, so with firstYear 1949 the third year is labelled 1951.
        year.label = QString::number(firstYear + YearNo - 1);
        year.total = CumValue.back();
        year.lowest = QString::fromLatin1(MonthLabel.front().data(), MonthLabel.front().size());
        year.highest = QString::fromLatin1(MonthLabel.back().data(), MonthLabel.back().size());
        double GiniCoefficient = 0;
        if (shares == Shares::Defined) {
            GiniCoefficient = ComputeGini(CumPercent, LorenzPoint);
            year.gini = GiniCoefficient;
            year.cumPercent = CumPercent;
            std::array<double, 12> share {};
            for (int m = 0; m < 12; ++m)
                share[m] = calendar[m] / year.total * 100;
            year.sharePercent = share;
        } else {
            year.note = shares == Shares::ZeroTotal ? "total is 0" : "values too large";
        }
        QString screens;
        PrintSeasonalPattern(text, MonthLabel);
        screens += QString::fromStdString(std::string(text.Text())) + "\f\n";
        PrintCumulativeValues(text, YearNo, CumPercent, shares);
        screens += QString::fromStdString(std::string(text.Text())) + "\f\n";
        PrintGiniCoefficient(text, GiniCoefficient, shares);
        screens += QString::fromStdString(std::string(text.Text())) + "\f\n";
        year.screens = screens;
        series.years.push_back(year);
    }
    return true;
}

#pragma once

#include "charts.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace gini::page {

// One year of a series as the page shows it. Everything is plain data, so the batch report fills
// it from whatever it computed and the page never reads a file itself.
struct PageYear {
    QString label; // "1949", "3", ...
    long long year = 0; // the calendar year the season begins in (the running number of a plain file)
    // A year left out of the analysis: no values, only the reason in `note`.
    bool skipped = false;
    double total = 0;
    std::optional<double> gini; // empty when not defined (a zero total)
    // The months' shares of the year and the cumulative percentages of the ranked months, in
    // percent; empty when the year has no shares. Shares are in the year's own order, from the
    // season's first month.
    std::optional<std::array<double, 12>> sharePercent;
    std::optional<std::array<double, 12>> cumPercent;
    // Further indices by name, in the order to show them; an empty value is "not defined".
    std::vector<std::pair<QString, std::optional<double>>> indices;
    QString lowest; // the months with the smallest and largest value
    QString highest;
    QString screens; // the three report screens exactly as the screens mode prints them
    QString note; // why something is missing ("total is 0", the reason a year was skipped)
};

// The trend of the Gini coefficient as the series' statistics state it: Sen's slope with its 95 %
// band, and the verdict of the Mann-Kendall test in words. The chart draws Sen's line and words its
// caption by the verdict, so that it says what the page's text says.
struct PageTrend {
    std::optional<double> slope; // Sen's slope a year; absent: no line (too few years, too many)
    std::optional<double> lower; // its 95 % band
    std::optional<double> upper;
    QString verdict; // "no significant trend (p = 0.82)", "seasonality rises by …", or why there is no test
};

// A slope a year as the page states it: three significant digits, its sign kept.
QString SlopeText(double slope);

struct PageSeries {
    QString fileName;
    QString seriesName; // may be empty for a file of one series
    int firstMonth = 1; // the season's first month, 1 = January
    std::vector<PageYear> years; // in order, skipped years included
    QString anchor; // the section's id on a page of several series; may be empty
    QString statistics; // HTML of the series' season statistics, put under its heading; may be empty
    std::optional<PageTrend> trend; // absent: the chart draws no trend
};

// The report screens of this many years at most, chosen evenly: each year's take some 360 bytes,
// and a page of 10,000 years must stay a file a browser opens at once.
inline constexpr std::size_t MaxScreenYears = 1000;

// Index names drawn beside the Gini across the years when the years carry them.
inline const char* const CorrectedGiniIndex = "gini_corrected";
inline const char* const MonthsEquivalentIndex = "months_equivalent";

// The whole page: one self-contained HTML document, charts as inline SVG, no script, nothing
// fetched, styles for a phone and for print. Every text taken from the input is escaped.
// `navigation` is HTML put under the title (links to an overview); `before` is HTML put before the
// series (an overview of them).
QByteArray PageHtml(const QString& title, const std::vector<PageSeries>& series, const QString& navigation = {},
    const QString& before = {});

// Text of the input made safe for HTML: escaped, control characters replaced.
QString EscapeHtml(const QString& text);

// A name of the input for HTML: escaped and isolated, so that a right-to-left name never changes
// the order of the figure beside it.
QString NameHtml(const QString& name);

// The width of `text` drawn at `fontSize` in DejaVu Sans, the widest of the charts' fonts, from
// its glyphs' advances, rounded up: what a chart reserves so that no label leaves its view box.
double TextWidth(const QString& text, double fontSize);

// The page's style sheet, for other pages of the same report.
const char* PageStyle();

// The page written to `path` through a temporary file beside it, renamed only when complete, so a
// failure leaves any older page as it was. False with `error` naming the file and the reason.
bool WritePage(const QString& path, const QString& title, const std::vector<PageSeries>& series, QString& error);

// The page's charts one at a time, for image files: the same data and drawing as on the page.
// The page draws them as small SVG of its own, with text that stays 11 pixels high on a phone.
enum class PageChart { Lorenz, Trend, Profile };
QStringList PageChartNames(); // "lorenz", "trend", "profile", in the order of PageChart
std::optional<PageChart> PageChartNamed(const QString& name);
// The chart as an SVG document `size` pixels large, its drawing in proportion and centred.
QByteArray PageChartSvg(PageChart chart, const PageSeries& series, QSize size, const QString& title);
// The chart written to `path`, SVG or PNG (twice the pixels of `size`) by its extension, through a
// temporary file beside it. False with `error` naming the file and the reason.
bool WritePageChart(PageChart chart, const PageSeries& series, const QString& path, QSize size, QString& error);

// What each chart is drawn from.
charts::TrendData TrendDataOf(const PageSeries& series);
charts::LorenzData LorenzDataOf(const PageSeries& series);
charts::ProfileData ProfileDataOf(const PageSeries& series);

// An SVG document made fit to sit inside HTML: no XML prolog, scaled to the width of its box.
QByteArray InlineSvg(const QByteArray& svg, const QString& label);

} // namespace gini::page

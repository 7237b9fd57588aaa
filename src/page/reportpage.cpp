#include "reportpage.h"

#include "indexsummary.h"
#include "outputfile.h"
#include "screens.h"
#include "seasonstatistics.h"
#include "textpage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include <sys/stat.h>

namespace gini {
namespace {

    QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

    QString displayName(const std::string& dataPath)
    {
        if (dataPath == "-")
            return "standard input";
        return QFileInfo(QFile::decodeName(QByteArray::fromStdString(dataPath))).fileName();
    }

    // The three screens as the screens mode prints them, each ended by a form-feed line. A year of
    // a dated file or a table shows its label in screen 2's heading where a plain file shows its
    // running number, in the same columns.
    QString screensOf(const ReportYear& report, bool plain, TextPage& text)
    {
        const YearAnalysis& year = *report.analysis;
        std::string screens;
        PrintSeasonalPattern(text, year.MonthLabel);
        screens.append(text.Text()).append("\f\n");
        // Headed as the screens mode heads it: the running number of a plain file, else the label.
        if (plain)
            PrintCumulativeValues(text, report.year, year.CumPercent, year.shares);
        else
            PrintCumulativeValues(text, report.label, year.CumPercent, year.shares);
        screens.append(text.Text()).append("\f\n");
        PrintGiniCoefficient(text, year.gini.value_or(0.0), year.shares);
        screens.append(text.Text()).append("\f\n");
        return QString::fromStdString(screens);
    }

    page::PageYear pageYear(const ReportYear& report, bool plain, TextPage& text)
    {
        page::PageYear year;
        year.label = fromView(report.label);
        year.year = report.year;
        if (!report.analysis) {
            year.skipped = true;
            year.note = fromView(report.note);
            return year;
        }
        const YearAnalysis& analysis = *report.analysis;
        year.total = analysis.total;
        year.lowest = fromView(analysis.lowest);
        year.highest = fromView(analysis.highest);
        // A year with a negative month has no shares to draw and a "Gini" that measures nothing:
        // it stays out of the charts and the trend, its row saying why.
        if (analysis.shares == Shares::Defined && GiniMeasuresSeasonality(analysis)) {
            year.gini = analysis.gini;
            year.cumPercent = analysis.CumPercent;
            std::array<double, 12> share {};
            for (std::size_t m = 0; m < share.size(); ++m)
                share[m] = analysis.calendar[m] / analysis.total * 100;
            year.sharePercent = share;
        }
        const auto values = IndexValues(analysis.indices);
        for (std::size_t i = 0; i < values.size(); ++i)
            year.indices.emplace_back(fromView(IndexNames[i]), values[i]);
        if (analysis.shares == Shares::ZeroTotal)
            year.note = "total is 0";
        else if (analysis.shares == Shares::OutOfRange)
            year.note = "values too large";
        else if (!GiniMeasuresSeasonality(analysis))
            year.note = "negative values";
        else
            year.note = fromView(analysis.indices.note);
        if (!report.note.empty())
            year.note = fromView(report.note) + (year.note.isEmpty() ? "" : "; ") + year.note;
        year.screens = screensOf(report, plain, text);
        return year;
    }

    // What the trend chart draws and says, from the same figures as the page's text.
    page::PageTrend trendOf(const SeasonStatisticsResult& result)
    {
        return { result.senSlope, result.senLower, result.senUpper, QString::fromStdString(TrendVerdict(result)) };
    }

} // namespace

void SortOldestFirst(page::PageSeries& series)
{
    std::stable_sort(series.years.begin(), series.years.end(),
        [](const page::PageYear& a, const page::PageYear& b) { return a.year < b.year; });
}

QString ReportPageTitle(const std::string& dataPath) { return "Seasonality of " + displayName(dataPath); }

PageCollector::PageCollector(std::string dataPath)
    : m_fileName(displayName(dataPath))
{
}

void PageCollector::Open(const ReportInput& input) { m_plain = input.kind == InputKind::Plain; }

void PageCollector::Year(const ReportYear& report)
{
    const auto no = static_cast<std::size_t>(report.seriesNo);
    if (m_series.size() <= no)
        m_series.resize(no + 1);
    page::PageSeries& one = m_series[no];
    if (m_statistics.size() <= no)
        m_statistics.resize(no + 1);
    if (report.analysis)
        m_statistics[no].Add(report.year, *report.analysis);
    else
        m_statistics[no].Skip();
    if (one.years.empty()) {
        one.fileName = m_fileName;
        one.seriesName = fromView(report.series);
        one.firstMonth = report.firstMonth;
    }
    one.years.push_back(pageYear(report, m_plain, m_text));
}

void PageCollector::AddTrends()
{
    for (std::size_t i = 0; i < m_series.size() && i < m_statistics.size(); ++i)
        m_series[i].trend = trendOf(m_statistics[i].Result());
}

void PageCollector::AddSeriesWithoutYears(const ReportInput& input, int firstMonth)
{
    // A series named in the header without a single year still gets its heading, saying so.
    for (const SeriesSummary& read : input.series) {
        if (read.Analysed + read.Skipped > 0)
            continue;
        page::PageSeries& one = m_series.emplace_back();
        one.fileName = m_fileName;
        one.seriesName = QString::fromStdString(read.Name);
        one.firstMonth = firstMonth;
    }
    if (m_series.empty()) {
        m_series.emplace_back();
        m_series.back().fileName = m_fileName;
    }
}

bool ReadReportSeries(const std::string& dataPath, const InputSettings& settings, std::vector<page::PageSeries>& series,
    QString& error, const NoticeHandler& onNotice)
{
    InputSettings withIndices = settings;
    withIndices.measures = Measures::WithIndices;
    series.clear();
    PageCollector collector(dataPath);
    ReportInput input;
    std::string message;
    if (!ReadReportYears(dataPath, withIndices, collector, onNotice, input, message)) {
        error = QString::fromStdString(message);
        return false;
    }
    collector.AddSeriesWithoutYears(input, settings.options.SeasonStart);
    collector.AddTrends();
    series = std::move(collector.Series());
    // A file may run newest first; the page always reads oldest first.
    for (page::PageSeries& one : series)
        SortOldestFirst(one);
    return true;
}

bool WriteReportPage(const std::string& dataPath, const InputSettings& settings, const QString& outPath, QString& error,
    const NoticeHandler& onNotice)
{
    std::vector<page::PageSeries> series;
    if (!ReadReportSeries(dataPath, settings, series, error, onNotice))
        return false;
    return page::WritePage(outPath, ReportPageTitle(dataPath), series, error);
}

namespace {

    const char* const MonthNames[] = { "January", "February", "March", "April", "May", "June", "July", "August",
        "September", "October", "November", "December" };

    QString fixed(double value, int decimals)
    {
        return std::isfinite(value) ? QString::number(value, 'f', decimals) : QString();
    }

    // "0.0123" with its sign kept, so that a falling trend never reads as a rising one.
    QString signedSlope(double slope) { return page::SlopeText(slope); }

    // What the overview keeps of a series: a few numbers, not its years.
    struct OverviewRow {
        QString name;
        QString link; // the page's file name, or "#anchor" on a page of one file
        long long analysed = 0;
        long long skipped = 0;
        std::optional<double> meanGini;
        std::optional<double> lastGini;
        std::optional<double> sen;
        QString verdict;
        std::optional<double> monthsEquivalent;
        std::optional<int> peakMonth;
        long long peakYears = 0;
        long long seasonYears = 0; // the years the peak month is counted among
        std::vector<double> giniLine; // the years' coefficients, oldest first, for small multiples
        std::size_t order = 0; // in the file
    };

    struct PendingSeries {
        page::PageSeries page;
        SeasonStatistics statistics;
        double giniSum = 0;
        long long giniCount = 0;
        double monthsSum = 0;
        long long monthsCount = 0;
        std::vector<std::pair<long long, double>> giniLine; // year and coefficient
        std::optional<double> lastGini;
        std::optional<long long> lastYear;
    };

    QString statisticsHtml(const SeasonStatisticsResult& result, int firstMonth)
    {
        using page::EscapeHtml;
        QString html = "<div class=\"statistics\">\n<p><strong>Trend:</strong> "
            + EscapeHtml(QString::fromStdString(TrendVerdict(result)));
        if (result.senSlope && result.senLower && result.senUpper)
            html += QString("; Sen's slope %1 a year, 95 % band %2 to %3")
                        .arg(signedSlope(*result.senSlope), signedSlope(*result.senLower),
                            signedSlope(*result.senUpper));
        html
            += ".<br><strong>Season:</strong> " + EscapeHtml(QString::fromStdString(SeasonVerdict(result))) + ".</p>\n";
        // The typical year as bars of the months' mean shares, from the season's first month, the
        // peak month marked.
        double top = 0;
        for (const auto& share : result.profile)
            if (share)
                top = std::max(top, *share);
        if (top > 0) {
            const int width = 440;
            const int barWidth = width / MonthsPerYear;
            QString svg
                = QString("<svg class=\"bars\" viewBox=\"0 0 %1 128\" role=\"img\" aria-label=\"Typical year\">")
                      .arg(width);
            for (int i = 0; i < MonthsPerYear; ++i) {
                const int month = (firstMonth - 1 + i) % MonthsPerYear;
                const auto& share = result.profile[std::size_t(month)];
                const bool peak = result.peakMonth && *result.peakMonth == month + 1;
                if (share) {
                    const double h = *share / top * 95;
                    svg += QString(
                        "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"><title>%6: %7 %</title></rect>")
                               .arg(i * barWidth + 2)
                               .arg(105 - h, 0, 'f', 1)
                               .arg(barWidth - 4)
                               .arg(h, 0, 'f', 1)
                               .arg(peak ? "#d55e00" : "#0072b2", MonthNames[month], fixed(*share, 2));
                }
                svg += QString("<text x=\"%1\" y=\"122\" text-anchor=\"middle\">%2</text>")
                           .arg(i * barWidth + barWidth / 2)
                           .arg(QString(MonthNames[month]).left(1));
            }
            svg += "</svg>";
            html += "<figure class=\"typical\">" + svg + "<figcaption>The typical year: each month's mean share";
            if (result.peakMonth)
                html += QString("; in orange %1, the highest month in %2 of %3 years")
                            .arg(MonthNames[*result.peakMonth - 1])
                            .arg(result.peakYears)
                            .arg(result.seasonYears);
            html += ".</figcaption></figure>\n";
        }
        return html + "</div>\n";
    }

    const char* const OverviewStyle = R"css(
.statistics svg.bars { width: 100%; max-width: 36rem; height: auto; display: block; }
svg.scatter text { font: 22px "DejaVu Sans", Arial, sans-serif; fill: #333; }
.statistics svg.bars text { font: 16px "DejaVu Sans", Arial, sans-serif; fill: #333; }
svg.scatter { width: 100%; max-width: 36rem; height: auto; display: block; }
.multiples { display: grid; grid-template-columns: repeat(auto-fill, minmax(11rem, 1fr)); gap: 0.5rem; }
.multiples figure { margin: 0; }
.multiples svg { width: 100%; height: auto; display: block; }
.multiples svg text { font: 16px "DejaVu Sans", Arial, sans-serif; fill: #555; }
.multiples figcaption { overflow-wrap: anywhere; }
td.name, th.name { text-align: left; white-space: normal; overflow-wrap: anywhere; min-width: 8rem; }
td.words { white-space: normal; text-align: left; min-width: 12rem; }
nav { margin: 0 0 1rem; }
/* The rankings take the window's width on a wide screen, their headings wrapped, so that the last
   column is never cut; on a phone they scroll in their box as before. */
main:has(.ranking) { max-width: 100rem; }
@media (min-width: 60rem) {
  .ranking th { white-space: normal; vertical-align: bottom; }
  .ranking td.words { min-width: 9rem; }
}
h1, h2, p { overflow-wrap: anywhere; }
)css";

    QString rowHtml(const OverviewRow& row, int rank)
    {
        using page::EscapeHtml;
        const QString name = row.name.isEmpty() ? QString("(no name)") : row.name;
        const QString shown = row.link.isEmpty()
            ? page::NameHtml(name)
            : "<a href=\"" + EscapeHtml(row.link) + "\">" + page::NameHtml(name) + "</a>";
        QString html = QString("<tr><td>%1<td class=\"name\">%2<td>%3<td>%4<td>%5<td>%6<td>%7")
                           .arg(rank)
                           .arg(shown)
                           .arg(row.analysed)
                           .arg(row.skipped)
                           .arg(row.meanGini ? fixed(*row.meanGini, 4) : QString("–"),
                               row.lastGini ? fixed(*row.lastGini, 4) : QString("–"),
                               row.sen ? signedSlope(*row.sen) : QString("–"));
        html += "<td class=\"words\">" + EscapeHtml(row.verdict);
        html += "<td>" + (row.monthsEquivalent ? fixed(*row.monthsEquivalent, 2) : QString("–"));
        html += "<td class=\"words\">"
            + (row.peakMonth ? QString("%1 (%2 of %3 years)")
                                   .arg(MonthNames[*row.peakMonth - 1])
                                   .arg(row.peakYears)
                                   .arg(row.seasonYears)
                             : QString("–"))
            + "</tr>\n";
        return html;
    }

    QString tableHtml(const std::vector<const OverviewRow*>& rows, bool all)
    {
        QString html
            = "<div class=\"table-box ranking\"><table>\n<thead><tr><th>Rank<th class=\"name\">Series<th>Years "
              "analysed<th>Years skipped<th>Mean Gini<th>Gini of the last year<th>Trend a year (Sen)"
              "<th class=\"words\">Trend<th>Months-equivalent<th class=\"words\">Peak month</tr></thead>\n<tbody>\n";
        const std::size_t n = rows.size();
        const std::size_t edge = 50;
        for (std::size_t i = 0; i < n; ++i) {
            if (!all && n > 2 * edge && i == edge) {
                html += QString("<tr><td colspan=\"10\">… %1 series in between: see the ranking by mean Gini</tr>\n")
                            .arg(n - 2 * edge);
                i = n - edge;
            }
            html += rowHtml(*rows[i], int(i + 1));
        }
        return html + "</tbody>\n</table></div>\n";
    }

    // Mean Gini against the trend, one point a series, the most and least seasonal few named.
    QString scatterHtml(const std::vector<const OverviewRow*>& byGini)
    {
        std::vector<const OverviewRow*> drawn;
        for (const OverviewRow* row : byGini)
            if (row->meanGini && row->sen)
                drawn.push_back(row);
        if (drawn.empty())
            return "<p>No series has a trend to draw (each needs 4 years with a Gini coefficient).</p>\n";
        double xMin = 1, xMax = 0, yMin = 0, yMax = 0;
        for (const OverviewRow* row : drawn) {
            xMin = std::min(xMin, *row->meanGini);
            xMax = std::max(xMax, *row->meanGini);
            yMin = std::min(yMin, *row->sen);
            yMax = std::max(yMax, *row->sen);
        }
        if (xMax - xMin < 1e-9) {
            xMin -= 0.01;
            xMax += 0.01;
        }
        if (yMax - yMin < 1e-12) {
            yMin -= 0.001;
            yMax += 0.001;
        }
        // Text of 22 units: at a phone's width the chart is some 330 pixels of its 640 units.
        const double size = 22, ascent = 21, descent = 6;
        const QString highText = signedSlope(yMax), lowText = signedSlope(yMin);
        // Room on the left for the widest of the trend's labels, so that a minus sign is never cut.
        const double left
            = std::max(60.0, std::max(page::TextWidth(highText, size), page::TextWidth(lowText, size)) + 12);
        const double right = 620, top = 15, bottom = 320;
        const auto x = [&](double v) { return left + (v - xMin) / (xMax - xMin) * (right - left); };
        const auto y = [&](double v) { return bottom - (v - yMin) / (yMax - yMin) * (bottom - top); };
        QString svg = "<svg class=\"scatter\" viewBox=\"0 0 640 380\" role=\"img\" aria-label=\"Mean Gini against "
                      "trend\">";
        svg += QString("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#999\" stroke-dasharray=\"4 3\"/>")
                   .arg(left, 0, 'f', 1)
                   .arg(y(0), 0, 'f', 1)
                   .arg(right);
        svg += QString("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"none\" stroke=\"#333\"/>")
                   .arg(left, 0, 'f', 1)
                   .arg(top)
                   .arg(right - left, 0, 'f', 1)
                   .arg(bottom - top);
        svg += QString("<text x=\"%1\" y=\"%2\">%3</text><text x=\"%4\" y=\"%2\" text-anchor=\"end\">%5</text>")
                   .arg(left, 0, 'f', 1)
                   .arg(bottom + 24)
                   .arg(fixed(xMin, 3))
                   .arg(right)
                   .arg(fixed(xMax, 3));
        svg += QString("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">mean Gini</text>")
                   .arg((left + right) / 2, 0, 'f', 1)
                   .arg(bottom + 50);
        svg += QString("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text><text x=\"%1\" y=\"%4\" "
                       "text-anchor=\"end\">%5</text>")
                   .arg(left - 4, 0, 'f', 1)
                   .arg(top + 16)
                   .arg(highText)
                   .arg(bottom)
                   .arg(lowText);
        // The zero line's label, unless it would crowd the top or the bottom one (or is one of them).
        const double zeroAt = y(0) + 7;
        if (zeroAt - (top + 16) >= ascent + descent && bottom - zeroAt >= ascent + descent)
            svg += QString("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">0</text>")
                       .arg(left - 4, 0, 'f', 1)
                       .arg(zeroAt, 0, 'f', 1);
        svg += "<g fill=\"#0072b2\" fill-opacity=\"0.5\">";
        for (const OverviewRow* row : drawn)
            svg += QString("<circle cx=\"%1\" cy=\"%2\" r=\"3\"/>")
                       .arg(x(*row->meanGini), 0, 'f', 1)
                       .arg(y(*row->sen), 0, 'f', 1);
        svg += "</g>";
        // The named points' labels inside the frame, none over another: beside the point when there
        // is room, else moved up or down a line at a time (a leader line back to the point). A name
        // with no room anywhere is said in the caption instead.
        struct Box {
            double x0, y0, x1, y1;
        };
        std::vector<Box> taken;
        QStringList unplaced;
        const std::size_t named = std::min<std::size_t>(3, drawn.size() / 2);
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            if (i >= named && i + named < drawn.size())
                continue;
            const OverviewRow* row = drawn[i];
            const QString name = row->name.isEmpty() ? QString("(no name)")
                : row->name.size() > 16              ? row->name.left(15) + "…"
                                                     : row->name;
            const double px = x(*row->meanGini), py = y(*row->sen), width = page::TextWidth(name, size);
            svg += QString("<circle cx=\"%1\" cy=\"%2\" r=\"4\" fill=\"#d55e00\"/>")
                       .arg(px, 0, 'f', 1)
                       .arg(py, 0, 'f', 1);
            std::optional<Box> chosen;
            bool toRight = true;
            const double step = ascent + descent + 2;
            for (int k = 0; k <= 2 * int((bottom - top) / step) + 1 && !chosen; ++k) {
                const double dy = (k % 2 ? -1 : 1) * double((k + 1) / 2) * step;
                const double base = py + (ascent - descent) / 2 + dy;
                for (const bool right_ : { px < (left + right) / 2, px >= (left + right) / 2 }) {
                    const Box box = right_ ? Box { px + 8, base - ascent, px + 8 + width, base + descent }
                                           : Box { px - 8 - width, base - ascent, px - 8, base + descent };
                    if (box.x0 < left + 2 || box.x1 > right - 2 || box.y0 < top + 2 || box.y1 > bottom - 2)
                        continue;
                    if (std::any_of(taken.begin(), taken.end(), [&](const Box& other) {
                            return box.x0 < other.x1 + 2 && other.x0 < box.x1 + 2 && box.y0 < other.y1 + 2
                                && other.y0 < box.y1 + 2;
                        }))
                        continue;
                    chosen = box;
                    toRight = right_;
                    break;
                }
            }
            if (!chosen) {
                unplaced << page::NameHtml(row->name);
                continue;
            }
            taken.push_back(*chosen);
            const double base = chosen->y1 - descent;
            if (std::abs(base - (ascent - descent) / 2 - py) > 1)
                svg += QString("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"#d55e00\"/>")
                           .arg(px, 0, 'f', 1)
                           .arg(py, 0, 'f', 1)
                           .arg(toRight ? chosen->x0 - 2 : chosen->x1 + 2, 0, 'f', 1)
                           .arg((chosen->y0 + chosen->y1) / 2, 0, 'f', 1);
            svg += QString("<text x=\"%1\" y=\"%2\"%3>%4</text>")
                       .arg(toRight ? chosen->x0 : chosen->x1, 0, 'f', 1)
                       .arg(base, 0, 'f', 1)
                       .arg(toRight ? "" : " text-anchor=\"end\"", page::EscapeHtml(name));
        }
        svg += "</svg>";
        return "<figure>" + svg
            + "<figcaption>Each series' mean Gini (across) against its trend a year (Sen's slope, up); above the "
              "dashed line seasonality rises, below it falls. The most and least seasonal series are named"
            + (unplaced.isEmpty() ? QString() : " (without room in the chart: " + unplaced.join(", ") + ")")
            + ".</figcaption></figure>\n";
    }

    // `high`: the top of the common scale of the small multiples, so that they compare.
    QString sparkHtml(const OverviewRow& row, double high)
    {
        QString svg = "<svg class=\"spark\" viewBox=\"0 0 200 70\" role=\"img\" aria-label=\"Gini across the years\">"
                      "<rect x=\"0.5\" y=\"0.5\" width=\"199\" height=\"59\" fill=\"none\" stroke=\"#ccc\"/>";
        if (row.giniLine.size() >= 2) {
            QString points;
            const double n = double(row.giniLine.size() - 1);
            for (std::size_t i = 0; i < row.giniLine.size(); ++i)
                points += QString("%1,%2 ")
                              .arg(4 + double(i) / n * 192, 0, 'f', 1)
                              .arg(56 - row.giniLine[i] / high * 52, 0, 'f', 1);
            svg += "<polyline fill=\"none\" stroke=\"#0072b2\" stroke-width=\"1.5\" points=\"" + points.trimmed()
                + "\"/>";
        } else {
            // No line to draw: the box says why rather than stand empty.
            svg += QString("<text x=\"100\" y=\"36\" text-anchor=\"middle\">%1</text>")
                       .arg(row.giniLine.empty() ? "no year with a Gini" : "one year");
        }
        svg += "</svg>";
        return "<figure>" + svg + "<figcaption><a href=\"" + page::EscapeHtml(row.link) + "\">"
            + page::NameHtml(row.name.isEmpty() ? QString("(no name)") : row.name) + "</a> "
            + (row.meanGini ? fixed(*row.meanGini, 3) : QString()) + "</figcaption></figure>";
    }

    QString overviewHtml(std::vector<OverviewRow>& rows, const QString& remark)
    {
        std::vector<const OverviewRow*> byGini;
        for (const OverviewRow& row : rows)
            byGini.push_back(&row);
        const auto missingLast = [](const std::optional<double>& a, const std::optional<double>& b, bool high) {
            if (a.has_value() != b.has_value())
                return a.has_value();
            if (!a)
                return false;
            return high ? *a > *b : *a < *b;
        };
        const auto ranked = [&](auto better) {
            std::vector<const OverviewRow*> sorted = byGini;
            std::stable_sort(sorted.begin(), sorted.end(), [&](const OverviewRow* a, const OverviewRow* b) {
                return better(*a, *b) ? true : better(*b, *a) ? false : a->order < b->order;
            });
            return sorted;
        };
        byGini = ranked(
            [&](const OverviewRow& a, const OverviewRow& b) { return missingLast(a.meanGini, b.meanGini, true); });
        QString html = QString("<p>%1 series. Each name leads to the series' own page.</p>\n").arg(rows.size());
        if (!remark.isEmpty())
            html += "<p class=\"remark\"><strong>" + page::EscapeHtml(remark) + "</strong></p>\n";
        html += "<h2>Seasonality and its trend</h2>\n" + scatterHtml(byGini);
        html += "<h2>The most and least seasonal</h2>\n";
        const std::size_t few = std::min<std::size_t>(6, byGini.size());
        double high = 0;
        for (const OverviewRow* row : byGini)
            for (const double gini : row->giniLine)
                high = std::max(high, gini);
        high = high > 0 ? std::ceil(high * 10) / 10 : 1;
        html += QString("<p>Each line from 0 (bottom) to %1 (top).</p>\n").arg(high);
        html += "<div class=\"multiples\">";
        for (std::size_t i = 0; i < few; ++i)
            html += sparkHtml(*byGini[i], high);
        for (std::size_t i = std::max(few, byGini.size() - std::min(byGini.size() - few, std::size_t(6)));
             i < byGini.size(); ++i)
            html += sparkHtml(*byGini[i], high);
        html += "</div>\n<h2>Every series, by mean Gini</h2>\n" + tableHtml(byGini, true);
        const auto other = [&](const char* title, const std::vector<const OverviewRow*>& sorted) {
            html += QString("<details><summary>Ranked %1</summary>\n").arg(title) + tableHtml(sorted, false)
                + "</details>\n";
        };
        other("by the trend, steepest rise first",
            ranked([&](const OverviewRow& a, const OverviewRow& b) { return missingLast(a.sen, b.sen, true); }));
        other("by the trend, steepest fall first",
            ranked([&](const OverviewRow& a, const OverviewRow& b) { return missingLast(a.sen, b.sen, false); }));
        other("by the Gini of the last year", ranked([&](const OverviewRow& a, const OverviewRow& b) {
            return missingLast(a.lastGini, b.lastGini, true);
        }));
        other("by the months-equivalent, fewest first", ranked([&](const OverviewRow& a, const OverviewRow& b) {
            return missingLast(a.monthsEquivalent, b.monthsEquivalent, false);
        }));
        other("by years skipped, most first",
            ranked([](const OverviewRow& a, const OverviewRow& b) { return a.skipped > b.skipped; }));
        other("by name", ranked([](const OverviewRow& a, const OverviewRow& b) { return a.name < b.name; }));
        return html;
    }

    bool saveFile(const QString& path, const QByteArray& bytes, QString& error)
    {
        std::string failed;
        if (!WriteOutputFile(
                QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), bytes.size()), failed)) {
            error = QString::fromStdString(failed);
            return false;
        }
        return true;
    }

    QString withStyle(QByteArray html)
    {
        QString text = QString::fromUtf8(html);
        text.replace("</style>", QString(OverviewStyle) + "</style>");
        return text;
    }

    // The years of each series as they arrive, its page written when the series is complete.
    class PagesSink : public YearSink {
    public:
        PagesSink(const std::string& dataPath, const QString& outPath, bool folder, long long maxPages)
            : m_fileName(displayName(dataPath))
            , m_title(ReportPageTitle(dataPath))
            , m_out(outPath)
            , m_folder(folder)
            , m_maxPages(maxPages)
        {
        }
        void Open(const ReportInput& input) override { m_plain = input.kind == InputKind::Plain; }
        void Year(const ReportYear& report) override
        {
            if (!m_error.isEmpty())
                return;
            m_seriesSeen = std::max(m_seriesSeen, report.seriesNo + 1);
            PendingSeries& one = m_pending[report.seriesNo];
            if (one.page.years.empty()) {
                one.page.fileName = m_fileName;
                one.page.seriesName = fromView(report.series);
                one.page.firstMonth = report.firstMonth;
            }
            one.page.years.push_back(pageYear(report, m_plain, m_text));
            const page::PageYear& year = one.page.years.back();
            // The newest year, whichever way the file runs; a skipped one has no coefficient.
            if (!one.lastYear || report.year > *one.lastYear) {
                one.lastYear = report.year;
                one.lastGini = report.analysis ? year.gini : std::nullopt;
            }
            if (!report.analysis)
                one.statistics.Skip();
            else
                add(one, report, one.page.years.back());
            // The reader says when a series has ended; the others wait for the file's end.
            if (report.last)
                flush(report.seriesNo);
        }
        // The rest, in the file's order, then the overview. `input` lists the series without a year.
        bool Close(const ReportInput& input, int firstMonth, QString& error, QString* remark)
        {
            int next = m_seriesSeen;
            for (const SeriesSummary& read : input.series)
                if (read.Analysed + read.Skipped == 0) {
                    PendingSeries& one = m_pending[next++];
                    one.page.fileName = m_fileName;
                    one.page.seriesName = QString::fromStdString(read.Name);
                    one.page.firstMonth = firstMonth;
                }
            if (m_pending.empty() && m_rows.empty()) {
                m_pending[0].page.fileName = m_fileName;
                m_pending[0].page.firstMonth = firstMonth;
            }
            while (m_error.isEmpty() && !m_pending.empty())
                flush(m_pending.begin()->first);
            if (!m_error.isEmpty()) {
                error = m_error;
                return false;
            }
            if (!m_folder && m_rows.size() == 1) {
                // A file of one series keeps the page it always had.
                m_kept.front().anchor.clear();
                return page::WritePage(m_out, m_title, m_kept, error);
            }
            QString note;
            if (!m_folder && m_rows.size() > MaxSeriesInOneFile)
                note = QString("This page holds the first %1 of the %2 series; write the report with -o FOLDER/ for a "
                               "page of every series.")
                           .arg(MaxSeriesInOneFile)
                           .arg(m_rows.size());
            if (remark)
                *remark = note;
            const QString overview = overviewHtml(m_rows, note);
            if (m_folder)
                return saveFile(QDir(m_out).filePath("index.html"),
                    withStyle(page::PageHtml(m_title, {}, QString(), overview)).toUtf8(), error);
            return saveFile(m_out, withStyle(page::PageHtml(m_title, m_kept, QString(), overview)).toUtf8(), error);
        }

        std::size_t SeriesCount() const { return m_rows.size(); }

    private:
        // What the overview keeps of an analysed year.
        static void add(PendingSeries& one, const ReportYear& report, const page::PageYear& year)
        {
            one.statistics.Add(report.year, *report.analysis);
            if (year.gini) {
                one.giniSum += *year.gini;
                ++one.giniCount;
                one.giniLine.emplace_back(report.year, *year.gini);
            }
            for (const auto& [key, value] : year.indices)
                if (key == QLatin1String(page::MonthsEquivalentIndex) && value) {
                    one.monthsSum += *value;
                    ++one.monthsCount;
                }
        }

        void flush(int seriesNo)
        {
            auto found = m_pending.find(seriesNo);
            if (found == m_pending.end())
                return;
            PendingSeries& one = found->second;
            const SeasonStatisticsResult result = one.statistics.Result();
            OverviewRow row;
            row.name = one.page.seriesName;
            row.order = std::size_t(seriesNo); // as the file holds them, whenever each ended
            row.analysed = result.yearsAnalysed;
            row.skipped = result.yearsSkipped;
            if (one.giniCount > 0)
                row.meanGini = one.giniSum / double(one.giniCount);
            row.lastGini = one.lastGini;
            row.sen = result.senSlope;
            row.verdict = QString::fromStdString(TrendVerdict(result));
            if (one.monthsCount > 0)
                row.monthsEquivalent = one.monthsSum / double(one.monthsCount);
            row.peakMonth = result.peakMonth;
            row.peakYears = result.peakYears;
            row.seasonYears = result.seasonYears;
            std::stable_sort(one.giniLine.begin(), one.giniLine.end());
            for (const auto& [year, gini] : one.giniLine)
                row.giniLine.push_back(gini);
            SortOldestFirst(one.page);
            one.page.statistics = statisticsHtml(result, one.page.firstMonth);
            one.page.trend = trendOf(result);
            if (m_folder && static_cast<long long>(m_rows.size()) >= m_maxPages) {
                m_error = QString("%1: more than %2 series: a folder of pages holds at most %2, one file a series; "
                                  "--max-pages N raises it, --series picks some")
                              .arg(m_fileName)
                              .arg(m_maxPages);
                m_pending.erase(found);
                return;
            }
            const QString base = SeriesPageName(row.name, &m_taken);
            if (m_folder) {
                row.link = base;
                const QString title = row.name.isEmpty() ? m_title : m_title + ": " + row.name;
                const QString nav
                    = "<nav><a href=\"index.html\">← Every series of " + page::NameHtml(m_fileName) + "</a></nav>\n";
                QString error;
                if (!saveFile(QDir(m_out).filePath(base), withStyle(page::PageHtml(title, { one.page }, nav)).toUtf8(),
                        error))
                    m_error = error;
            } else {
                row.link = "#" + base.chopped(5);
                if (m_kept.size() < MaxSeriesInOneFile) {
                    one.page.anchor = base.chopped(5);
                    m_kept.push_back(std::move(one.page));
                } else {
                    row.link.clear();
                }
            }
            m_rows.push_back(std::move(row));
            m_pending.erase(found);
        }

        QString m_fileName;
        QString m_title;
        QString m_out;
        bool m_folder = false;
        long long m_maxPages = DefaultMaxPages;
        bool m_plain = true;
        TextPage m_text;
        int m_seriesSeen = 0; // one past the highest series number handed on
        std::map<int, PendingSeries> m_pending;
        std::vector<OverviewRow> m_rows;
        std::vector<page::PageSeries> m_kept;
        QSet<QString> m_taken;
        QString m_error;
    };

} // namespace

bool IsFolderOutput(const QString& outPath) { return outPath.endsWith('/') || QFileInfo(outPath).isDir(); }

bool CheckPageOutput(const QString& outPath, bool folder, QString& error)
{
    const QFileInfo out(outPath);
    QFileInfo where = folder ? out : QFileInfo(out.absolutePath());
    if (folder && !out.exists()) {
        // The folder is made when its parent can hold it.
        const QFileInfo parent(QFileInfo(QDir::cleanPath(out.absoluteFilePath())).absolutePath());
        if (!parent.isDir()) {
            error = QString("%1: cannot write there: the folder %2 does not exist").arg(outPath, parent.filePath());
            return false;
        }
        if (!parent.isWritable()) {
            error = QString("%1: cannot write there: the folder %2 is not writable").arg(outPath, parent.filePath());
            return false;
        }
        // Made by WriteReportPages when the pages are complete.
        return true;
    }
    if (!where.exists()) {
        error = QString("%1: cannot write there: the folder %2 does not exist").arg(outPath, where.filePath());
        return false;
    }
    if (!where.isDir()) {
        error = QString("%1: cannot write there: %2 is not a folder").arg(outPath, where.filePath());
        return false;
    }
    if (!where.isWritable()) {
        error = QString("%1: cannot write there: the folder %2 is not writable").arg(outPath, where.filePath());
        return false;
    }
    if (!folder && out.isDir()) {
        error = QString("%1: is a folder").arg(outPath);
        return false;
    }
    return true;
}

QString SeriesPageName(const QString& seriesName, QSet<QString>* taken)
{
    QString slug;
    for (const QChar c : seriesName.normalized(QString::NormalizationForm_KD)) {
        if (c.unicode() < 128 && c.isLetterOrNumber())
            slug += c.toLower();
        else if (c.unicode() < 128 && !slug.isEmpty() && !slug.endsWith('-'))
            slug += '-';
        if (slug.size() >= 48)
            break;
    }
    while (slug.endsWith('-'))
        slug.chop(1);
    if (slug.isEmpty())
        slug = "series";
    // The name itself when it is already a safe name; otherwise a hash tells apart the names that
    // make the same slug ("Sales, north" and "sales north").
    if (slug != seriesName || slug == "index")
        slug += "-"
            + QString::fromLatin1(
                QCryptographicHash::hash(seriesName.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    QString name = slug + ".html";
    if (taken) {
        // By hash: a panel of a million series is named in linear time.
        for (int n = 2; taken->contains(name.toCaseFolded()); ++n)
            name = slug + "-" + QString::number(n) + ".html";
        taken->insert(name.toCaseFolded());
    }
    return name;
}

namespace {

    // The pages of a folder are written into a hidden folder first and moved into place only when
    // every one is complete, so that a run stopped by a data error leaves nothing that looks like
    // a report. A folder that exists keeps what it held; a new one appears whole, by one rename.
    // The hidden folder is the owner's alone (0700) while it is written, so nobody can plant a
    // link under a page's name in it; a new report folder gets its usual mode as it takes its place.
    class PagesFolder {
    public:
        explicit PagesFolder(const QString& outPath)
            : m_target(QDir::cleanPath(QFileInfo(outPath).absoluteFilePath()))
            , m_existed(QFileInfo(m_target).isDir())
        {
            const std::string target = QFile::encodeName(m_target).toStdString();
            const std::string parent
                = m_existed ? target : QFile::encodeName(QFileInfo(m_target).absolutePath()).toStdString();
            const std::string name = QFile::encodeName(QFileInfo(m_target).fileName()).toStdString();
            RemoveStaleUnfinished(parent, name);
            std::string work = UnfinishedName(parent, name);
            if (MakeUnfinished(work, true) == 0) {
                m_work = work;
            } else {
                m_error = std::strerror(errno);
            }
        }
        ~PagesFolder()
        {
            if (m_work.empty())
                return;
            ForgetOnSignal(m_work);
            std::error_code ignored;
            std::filesystem::remove_all(m_work, ignored);
        }
        PagesFolder(const PagesFolder&) = delete;
        PagesFolder& operator=(const PagesFolder&) = delete;
        bool Valid(QString& error) const
        {
            if (m_work.empty())
                error = QString("%1: cannot write there: %2").arg(m_target, QString::fromStdString(m_error));
            return !m_work.empty();
        }
        QString WorkPath() const { return QFile::decodeName(m_work.c_str()); }
        bool Commit(QString& error)
        {
            std::error_code failed;
            const std::string target = QFile::encodeName(m_target).toStdString();
            if (!m_existed) {
                const mode_t mask = ::umask(0);
                ::umask(mask);
                std::filesystem::permissions(m_work, static_cast<std::filesystem::perms>(0777 & ~mask), failed);
                if (!failed)
                    std::filesystem::rename(m_work, target, failed);
                if (!failed) {
                    ForgetOnSignal(m_work);
                    m_work.clear();
                }
            } else {
                // Each page replaces its older copy (or a link in its place) at once.
                for (const QString& name : QDir(WorkPath()).entryList(QDir::Files)) {
                    const std::string file = QFile::encodeName(name).toStdString();
                    std::filesystem::rename(m_work + "/" + file, target + "/" + file, failed);
                    if (failed)
                        break;
                }
            }
            if (failed)
                error = QString("%1: %2").arg(m_target, QString::fromStdString(failed.message()));
            return !failed;
        }

    private:
        QString m_target;
        bool m_existed;
        std::string m_work;
        std::string m_error;
    };

} // namespace

bool WriteReportPages(const std::string& dataPath, const InputSettings& settings, const QString& outPath,
    QString& error, const NoticeHandler& onNotice, QString* remark, std::size_t* seriesCount, long long maxPages)
{
    InputSettings withIndices = settings;
    withIndices.measures = Measures::WithIndices;
    const bool folder = IsFolderOutput(outPath);
    std::optional<PagesFolder> pages;
    if (folder) {
        pages.emplace(outPath);
        if (!pages->Valid(error))
            return false;
    }
    PagesSink sink(dataPath, folder ? pages->WorkPath() : outPath, folder, maxPages);
    ReportInput input;
    std::string message;
    if (!ReadReportYears(dataPath, withIndices, sink, onNotice, input, message)) {
        error = QString::fromStdString(message);
        return false;
    }
    const bool ok = sink.Close(input, settings.options.SeasonStart, error, remark) && (!pages || pages->Commit(error));
    if (seriesCount)
        *seriesCount = sink.SeriesCount();
    return ok;
}

bool WriteReportChart(const std::string& dataPath, const InputSettings& settings, page::PageChart kind,
    const QString& seriesName, const QString& outPath, QSize size, QString& error, ChartFault* fault,
    const NoticeHandler& onNotice)
{
    const auto failed = [&](ChartFault why) {
        if (fault)
            *fault = why;
        return false;
    };
    if (fault)
        *fault = ChartFault::None;
    std::vector<page::PageSeries> series;
    if (!ReadReportSeries(dataPath, settings, series, error, onNotice))
        return failed(ChartFault::Data);
    QStringList names;
    for (const page::PageSeries& one : series)
        names << one.seriesName;
    const page::PageSeries* chosen = nullptr;
    if (!seriesName.isEmpty()) {
        const qsizetype at = names.indexOf(seriesName);
        if (at < 0) {
            error = QString("%1: no series named \"%2\"; the file holds %3")
                        .arg(displayName(dataPath), seriesName,
                            names.size() == 1 && names.front().isEmpty() ? QString("one series without a name")
                                                                         : names.join(", "));
            return failed(ChartFault::Choice);
        }
        chosen = &series[std::size_t(at)];
    } else if (series.size() == 1) {
        chosen = &series.front();
    } else {
        error = QString("%1 holds %2 series (%3); choose one with --series NAME")
                    .arg(displayName(dataPath))
                    .arg(series.size())
                    .arg(names.join(", "));
        return failed(ChartFault::Choice);
    }
    if (!page::WritePageChart(kind, *chosen, outPath, size, error))
        return failed(ChartFault::Output);
    return true;
}

} // namespace gini

/*
 * Builds a standalone HTML page for one or more series of analysed years, and draws its three
 * charts (trend, Lorenz curves, month profile) as small SVG written by hand. PageHtml gives each
 * PageSeries one section: a heading, its statistics, the three figures, a table of every year and
 * the report screens. Each chart first collects its data through TrendDataOf, LorenzDataOf or
 * ProfileDataOf. It then lays that data out in a view box 440 units wide, using TextWidth
 * estimates to size its left margin. PageChartSvg and WritePageChart reuse the same drawings as
 * chart files, and InlineSvg removes a root's fixed size so the chart can be embedded.
 */
#include "page.h"

#include "charts.h"
#include "directionmarks.h"
#include "outputfile.h"
#include "screens.h"
#include "seasonstatistics.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace gini::page {
namespace {

    // PageHtml embeds this sheet in the head of each page, and PageStyle returns it. The
    // right-aligned cells and the left alignment of the first column, the last three columns
    // (Lowest, Highest, Note) and the colspan cell follow the column layout that yearTable writes.
    // In print, each series after the first starts on a new page.
    const char* const Style = R"css(
:root { color-scheme: light; }
body { font-family: system-ui, "DejaVu Sans", Arial, sans-serif; margin: 0; color: #111; background: #fff;
  line-height: 1.4; }
main { max-width: 60rem; margin: 0 auto; padding: 1rem; }
h1 { font-size: 1.6rem; margin: 0.5rem 0 1rem; }
h2 { font-size: 1.3rem; border-bottom: 2px solid #0072b2; padding-bottom: 0.2rem; }
h3 { font-size: 1.1rem; margin: 1.5rem 0 0.5rem; }
figure { margin: 1rem 0; break-inside: avoid; page-break-inside: avoid; }
figure svg { display: block; width: 100%; height: auto; }
figure svg text { font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; }
figure svg.compact { max-width: 36rem; }
figure svg.compact.profile { max-width: 30rem; }
svg.compact text { font-size: 16px; }
svg.compact text:not([fill]) { fill: #222; }
figcaption { font-size: 0.9rem; color: #333; margin-top: 0.3rem; overflow-wrap: anywhere; }
h1, h2, h3, p, summary { overflow-wrap: anywhere; }
.table-box { overflow-x: auto; }
table { border-collapse: collapse; font-size: 0.9rem; }
th, td { padding: 0.2rem 0.5rem; border-bottom: 1px solid #ccc; text-align: right; white-space: nowrap; }
th { background: #f0f0f0; }
th:first-child, td:first-child, th:nth-last-child(-n+3), td:nth-last-child(-n+3), td[colspan] { text-align: left; }
tr.gap td { color: #555; font-style: italic; }
details { margin: 0.3rem 0; }
summary { cursor: pointer; }
pre { font-family: "DejaVu Sans Mono", "Courier New", monospace; font-size: 0.85rem; overflow-x: auto;
  background: #f7f7f7; padding: 0.5rem; }
@media print {
  main { max-width: none; padding: 0; }
  section.series { break-before: page; page-break-before: always; }
  section.series:first-of-type { break-before: auto; page-break-before: auto; }
  figure svg { max-height: 22cm; }
  h2, h3 { break-after: avoid; page-break-after: avoid; }
  tr { break-inside: avoid; page-break-inside: avoid; }
  /* Every column on the paper: nothing scrolls there. */
  .table-box { overflow: visible; }
  table { font-size: 7pt; }
  th, td { padding: 0.1rem 0.25rem; }
  th { white-space: normal; }
}
)css";

    // Used for every piece of data text that goes into the markup, attribute values included.
    // First the characters are replaced, then the markup characters are escaped, so a replacement
    // can never produce a tag.
    QString escape(const QString& text)
    {
        QString clean = text;
        // Control characters have no place in a page; they would make it invalid. A mark that
        // turns the text's direction would run on past the name that holds it and reverse the
        // figure beside it: it is shown, as the replacement character.
        for (QChar& c : clean)
            if ((c.unicode() < 0x20 && c != '\t' && c != '\n' && c != '\f') || c.unicode() == 0x7f
                || IsDirectionControl(c.unicode()))
                c = QChar(0xfffd);
        // The screens mode ends each screen with a form feed, a page break on a printer; here the
        // line stays, empty.
        clean.remove(QChar('\f'));
        // toHtmlEscaped turns <, >, & and the double quote into entities, which keeps a label safe
        // to place inside an attribute value such as aria-label or id.
        return clean.toHtmlEscaped();
    }

    // Shortest text that reads back as the same double; never "nan" or "inf".
    QString number(double value)
    {
        // std::to_chars would write "nan" or "inf" here, so the table cell gets words instead.
        if (!std::isfinite(value))
            return "not a finite number";
        // 32 bytes is enough for the shortest round-trip form of any double; the longest, such as
        // -2.2250738585072014e-308, has 24 characters.
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        // to_chars writes no terminator, so the length comes from the end pointer it returns.
        return QString::fromLatin1(buffer, int(result.ptr - buffer));
    }

    // Four significant digits, at most four decimals, as the batch report's table shows them; a
    // ratio of a million or more in powers of ten.
    QString index(double value)
    {
        // An empty cell stands for a value that is not finite.
        if (!std::isfinite(value))
            return QString();
        const double size = std::abs(value);
        // For example, 2.5e6 becomes "2.5e+06".
        if (size >= 1e6)
            return QString::number(value, 'e', 1);
        // The decimals shrink as the integer part grows, which keeps four significant digits:
        // 0.1234 keeps four decimals, 56.789 gives "56.79", and 4567.8 gives "4568".
        const int decimals = size < 1 ? 4 : size < 10 ? 3 : size < 100 ? 2 : size < 1000 ? 1 : 0;
        return QString::number(value, 'f', decimals);
    }

    // Non-finite coefficients give an empty string rather than going to FormatGini.
    QString gini(double value) { return std::isfinite(value) ? QString::fromStdString(FormatGini(value)) : QString(); }

    // A linear search of the year's (name, value) pairs that returns the first match; a year
    // without that index gives nullopt.
    std::optional<double> indexOf(const PageYear& year, const char* name)
    {
        for (const auto& [key, value] : year.indices)
            if (key == QLatin1String(name))
                return value;
        return std::nullopt;
    }

    // True when any year carries the named index, skipped years included. TrendDataOf uses this to
    // decide whether a line is drawn at all.
    bool hasIndex(const PageSeries& series, const char* name)
    {
        for (const PageYear& year : series.years)
            for (const auto& entry : year.indices)
                if (entry.first == QLatin1String(name))
                    return true;
        return false;
    }

    // The caption is inserted as given, so callers escape it first. kind becomes a second class on
    // the figure element.
    QString figure(const QByteArray& svg, const QString& label, const QString& caption, const char* kind)
    {
        return QString("<figure class=\"chart %1\">\n").arg(kind) + QString::fromUtf8(InlineSvg(svg, label))
            + "\n<figcaption>" + caption + "</figcaption>\n</figure>\n";
    }

    // --- Charts as small hand-written SVG: a view box 440 units wide with text of 16 units, so
    // that at a phone's 360 pixels (some 330 of them for the figure) the text is still 11 to 12
    // pixels high. Each is a few kilobytes; the charts library's SVG of the same chart was 530 kB.

    constexpr double ChartWidth = 440;
    // Matches the 16px font size that the style sheet sets for svg.compact text.
    constexpr double TextSize = 16;
    // The spacing between legend rows, and in lorenzSvg the smallest gap between two ticks.
    constexpr double LineHeight = 20;
    // Used for the first Lorenz curve, its shading and its legend; it is the same blue as the
    // first trend colour and the h2 rule.
    const char* const FirstColour = "#0072b2";
    const char* const LastColour = "#d55e00";
    // Drawn for the equality diagonal, Sen's dashed line and the shaded band.
    const char* const EqualityColour = "#404040";
    // Trend lines take these colours in order and start again after the fourth.
    const char* const TrendColours[] = { "#0072b2", "#009e73", "#cc79a7", "#e69f00" };

    // Every coordinate is written with one decimal, which keeps the SVG short.
    QString at(double value) { return QString::number(value, 'f', 1); }

    // Font attributes on the root, so the chart reads the same alone as inside the page (whose
    // style sheet sets the same size).
    QString svgOpen(double height, const char* kind)
    {
        // The view box height is each chart's computed total. The class "compact kind" is what the
        // style sheet's max-width rules select.
        return QString("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"compact %1\" viewBox=\"0 0 %2 %3\" "
                       "font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" font-size=\"%4\">")
            .arg(kind)
            .arg(ChartWidth)
            .arg(at(height))
            .arg(TextSize);
    }

    // The content goes in raw, so callers escape any data text. The text-anchor attribute is left
    // out for "start" because that is the SVG default.
    QString text(double x, double y, const QString& content, const char* anchor = "start")
    {
        return QString("<text x=\"%1\" y=\"%2\"%3>%4</text>")
            .arg(at(x), at(y),
                QLatin1String(anchor) == QLatin1String("start") ? QString()
                                                                : " text-anchor=\"" + QString(anchor) + "\"",
                content);
    }

    // A legend's row: a short line in the series' stroke, then its name.
    QString legendRow(double y, const QString& stroke, const QString& name, bool dashed = false, double width = 2.5)
    {
        // The sample line runs from x 10 to x 40, five units above the text baseline so it sits at
        // about mid-height of the name at x 48. The name is not escaped here.
        return QString("<line x1=\"10\" y1=\"%1\" x2=\"40\" y2=\"%1\" stroke=\"%2\" stroke-width=\"%3\"%4/>")
                   .arg(at(y - 5), stroke, at(width), dashed ? QString(" stroke-dasharray=\"6 4\"") : QString())
            + text(48, y, name);
    }

    // A tick's value: three significant digits.
    QString tick(double value) { return QString::number(value, 'g', 3); }

    // Draws each TrendDataOf line against a left scale from 0 up to the largest value rounded up
    // to a tenth. A line marked rightAxis (the months-equivalent) uses a fixed 0 to 12 scale on
    // the right. Sen's dashed line and its band are added when the series has a finite slope.
    QString trendSvg(const PageSeries& series)
    {
        const charts::TrendData data = TrendDataOf(series);
        const bool rightAxis = std::any_of(
            data.lines.begin(), data.lines.end(), [](const charts::TrendLine& line) { return line.rightAxis; });
        // One x position per label, so skipped years keep their place on the axis.
        const std::size_t n = data.labels.size();
        // Sen's line, and its band, through the median year and the median Gini of the years with a
        // coefficient (the slope is a year's change, so the line follows each year's number).
        const std::vector<std::optional<double>>& gini = data.lines.front().values;
        const std::optional<PageTrend>& trend = series.trend;
        std::vector<double> trendYears, trendGini;
        std::size_t firstAt = n, lastAt = 0;
        // firstAt and lastAt limit the dashed line and the band to the span of years that have a
        // finite coefficient.
        for (std::size_t i = 0; i < n && i < series.years.size(); ++i)
            if (gini[i] && std::isfinite(*gini[i])) {
                trendYears.push_back(double(series.years[i].year));
                trendGini.push_back(*gini[i]);
                firstAt = std::min(firstAt, i);
                lastAt = i;
            }
        // A line needs at least two points to go through.
        const bool drawTrend = trend && trend->slope && std::isfinite(*trend->slope) && trendGini.size() >= 2;
        const SenLineCentre centre = drawTrend ? SenLineCentreOf(trendYears, trendGini) : SenLineCentre {};
        const double centreYear = centre.year, centreGini = centre.gini;
        // Gives the line's value in year i. For example, a centre at 2000 and 0.30 with a slope of
        // 0.002 gives 0.32 for 2010.
        const auto fitted = [&](std::size_t i, double slope) {
            return centreGini + slope * (double(series.years[i].year) - centreYear);
        };
        const bool band
            = drawTrend && trend->lower && trend->upper && std::isfinite(*trend->lower) && std::isfinite(*trend->upper);

        double high = 0;
        for (const charts::TrendLine& line : data.lines)
            if (!line.rightAxis)
                for (const auto& value : line.values)
                    if (value && std::isfinite(*value))
                        high = std::max(high, *value);
        if (drawTrend)
            high = std::max({ high, fitted(firstAt, *trend->slope), fitted(lastAt, *trend->slope) });
        // A largest value of 0.437 gives ceil(4.37)/10 = 0.5. The small subtraction keeps an exact
        // tenth such as 0.4 from rising a step. A scale with nothing above 0 falls back to 1, and
        // charts::AxisLimit caps the scale.
        high = high <= 0 ? 1 : std::min(charts::AxisLimit, std::ceil(high * 10 - 1e-9) / 10);
        const double rightHigh = 12; // the months-equivalent runs from 1 to 12
        // Room on the left for the widest tick, so that a long one keeps its first digits.
        double widest = 0;
        for (const double v : { 0.0, high / 2, high })
            widest = std::max(widest, TextWidth(tick(v), TextSize));
        // The right margin widens from 12 to 34 when the right scale needs room for its ticks. The
        // plot runs from y 12 down to y 200.
        const double left = std::max(50.0, widest + 10), right = ChartWidth - (rightAxis ? 34 : 12), top = 12,
                     bottom = 200;
        const auto x = [&](std::size_t i) {
            // A single year sits in the middle. Otherwise year i of n sits at left + i/(n-1) of
            // the width.
            return n < 2 ? (left + right) / 2 : left + double(i) / double(n - 1) * (right - left);
        };
        const auto y = [&](double v, bool onRight) {
            // Values are clamped to between -5 % and 105 % of their scale, so a point beyond the
            // scale is drawn just past the edge instead of off the chart.
            return bottom - std::clamp(v / (onRight ? rightHigh : high), -0.05, 1.05) * (bottom - top);
        };

        QString svg;
        // Grid lines at 0, half the scale and the top, the same three values that get tick labels.
        svg += QString("<path d=\"M%1 %2H%3M%1 %4H%3M%1 %5H%3\" stroke=\"#ddd\"/>")
                   .arg(at(left), at(bottom), at(right), at(y(high / 2, false)), at(top));
        // The +5 lowers the 16-unit text so that it is roughly centred on its grid line.
        for (const double v : { 0.0, high / 2, high })
            svg += text(left - 6, y(v, false) + 5, tick(v), "end");
        if (rightAxis)
            for (const double v : { 0.0, rightHigh / 2, rightHigh })
                svg += text(right + 6, y(v, true) + 5, tick(v));
        // Only the first, the middle and the last year are labelled. A lone year is centred under
        // its point.
        if (n > 0) {
            svg += text(x(0), bottom + 22, escape(data.labels.front()), n > 1 ? "start" : "middle");
            if (n > 2)
                svg += text(x((n - 1) / 2), bottom + 22, escape(data.labels[int((n - 1) / 2)]), "middle");
            if (n > 1)
                svg += text(right, bottom + 22, escape(data.labels.back()), "end");
        }
        // The band under the lines: between the lines of its two ends, which cross at the centre.
        if (band) {
            QString upperEdge, lowerEdge;
            for (std::size_t i = firstAt; i <= lastAt; ++i) {
                const double a = fitted(i, *trend->lower), b = fitted(i, *trend->upper);
                upperEdge += QString("%1%2 %3").arg(i == firstAt ? "M" : "L", at(x(i)), at(y(std::max(a, b), false)));
                lowerEdge = QString("L%1 %2").arg(at(x(i)), at(y(std::min(a, b), false))) + lowerEdge;
            }
            svg += QString("<path fill=\"%1\" fill-opacity=\"0.15\" stroke=\"none\" d=\"%2%3Z\"/>")
                       .arg(EqualityColour, upperEdge, lowerEdge);
        }
        // Markers only where they can be told apart.
        const bool markers = n <= 120;
        for (std::size_t l = 0; l < data.lines.size(); ++l) {
            const charts::TrendLine& line = data.lines[l];
            const char* colour = TrendColours[l % std::size(TrendColours)];
            QString segment;
            QString points;
            // Flushes the current run of points as one path. Each missing year calls it, so a gap
            // splits the line into separate paths.
            const auto close = [&] {
                if (!segment.isEmpty())
                    svg += QString("<path fill=\"none\" stroke=\"%1\" stroke-width=\"2\" d=\"%2\"/>")
                               .arg(colour, segment);
                segment.clear();
            };
            for (std::size_t i = 0; i < n && i < line.values.size(); ++i) {
                const std::optional<double>& value = line.values[i];
                if (!value || !std::isfinite(*value)) {
                    close(); // a year without a value breaks the line
                    continue;
                }
                const double py = y(*value, line.rightAxis);
                segment += QString("%1%2 %3").arg(segment.isEmpty() ? "M" : "L", at(x(i)), at(py));
                if (markers)
                    points += QString("<circle cx=\"%1\" cy=\"%2\" r=\"3\"/>").arg(at(x(i)), at(py));
            }
            close();
            if (!points.isEmpty())
                svg += QString("<g fill=\"%1\">").arg(colour) + points + "</g>";
        }
        // Sen's line is drawn after the data lines, so it stays on top.
        if (drawTrend) {
            QString line;
            for (std::size_t i = firstAt; i <= lastAt; ++i)
                line += QString("%1%2 %3").arg(
                    i == firstAt ? "M" : "L", at(x(i)), at(y(fitted(i, *trend->slope), false)));
            svg += QString("<path fill=\"none\" stroke=\"%1\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\" d=\"%2\"/>")
                       .arg(EqualityColour, line);
        }
        // The legend starts 50 units below the plot, clear of the year labels at +22.
        double row = bottom + 50;
        for (std::size_t l = 0; l < data.lines.size(); ++l, row += LineHeight)
            svg += legendRow(row, TrendColours[l % std::size(TrendColours)], data.lines[l].name, false, 2);
        if (drawTrend) {
            svg += legendRow(
                row, EqualityColour, QString("Sen's slope %1 a year").arg(SlopeText(*trend->slope)), true, 1.5);
            row += LineHeight;
        }
        // row has already moved one LineHeight past the last legend row, so the height steps back
        // one row and adds 10 for the descenders.
        return svgOpen(row - LineHeight + 10, "trend") + svg + "</svg>";
    }

    // Draws cumulative percent against months, smallest first, in a square. The scale runs from
    // min(0, lowest) to max(100, highest), clamped to ±AxisLimit, so it always spans at least 0 to
    // 100 and high − low is never 0.
    QString lorenzSvg(const PageSeries& series)
    {
        const charts::LorenzData data = LorenzDataOf(series);
        const std::vector<std::size_t> drawn = charts::DrawnLorenzCurves(data);
        double low = 0, high = 100;
        for (const std::size_t k : drawn)
            for (const double v : data.curves[k].cumPercent) {
                low = std::min(low, std::max(v, -charts::AxisLimit));
                high = std::max(high, std::min(v, charts::AxisLimit));
            }
        // The ends of the scale, then 0, 100 and 50 % where they do not crowd a tick already there
        // (a negative month stretches the scale far beyond them).
        const double size0 = 300;
        std::vector<double> ticks;
        // Candidates are taken in this order: the two ends, then 0, 100 and 50. Each is dropped if
        // it lands within LineHeight of a kept tick on a 300-unit scale. With low = −10, 0 lies
        // 10/110 × 300 ≈ 27 units from −10 and is kept. With low = −5 it lies about 14 units away
        // and is dropped.
        for (const double share : { low, high, 0.0, 100.0, 50.0 })
            if (share >= low && share <= high && std::none_of(ticks.begin(), ticks.end(), [&](double kept) {
                    return std::abs(kept - share) / (high - low) * size0 < LineHeight;
                }))
                ticks.push_back(share);
        // Only the 100 tick carries the percent sign.
        const auto tickText = [](double share) { return tick(share) + (share == 100 ? " %" : ""); };
        double widest = 0;
        for (const double share : ticks)
            widest = std::max(widest, TextWidth(tickText(share), TextSize));
        // Room on the left for the widest tick; the square gives way to it.
        const double left = std::max(56.0, widest + 10), size = std::min(size0, ChartWidth - left - 14), top = 12;
        const auto px = [&](double month) { return left + month / 12 * size; };
        // Maps low to the bottom of the square and high to its top, so 0 % is above the bottom
        // whenever a month is negative.
        const auto py = [&](double share) { return top + size - (share - low) / (high - low) * size; };
        QString svg;
        svg += QString("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" fill=\"none\" stroke=\"#999\"/>")
                   .arg(at(left), at(top), at(size));
        for (const double share : ticks)
            svg += text(left - 6, py(share) + 5, tickText(share), "end");
        // Month numbers every three months, from 0 to 12.
        for (int m = 0; m <= 12; m += 3)
            svg += text(px(m), top + size + 20, QString::number(m), "middle");
        svg += text(left + size / 2, top + size + 42, "months, smallest first", "middle");
        // The diagonal runs from (0, 0 %) to (12, 100 %) in scale units, not from corner to
        // corner.
        if (!drawn.empty()) {
            svg += QString("<path fill=\"none\" stroke=\"%1\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\" "
                           "d=\"M%2 %3L%4 %5\"/>")
                       .arg(EqualityColour, at(px(0)), at(py(0)), at(px(12)), at(py(100)));
        }
        // Shading and the plain "Lorenz curve" legend are used only when the series has exactly
        // one curve and it is drawn.
        const bool single = drawn.size() == 1 && data.curves.size() == 1;
        const auto curve = [&](std::size_t k) {
            QString d = QString("M%1 %2").arg(at(px(0)), at(py(0)));
            for (std::size_t m = 0; m < 12; ++m)
                d += QString("L%1 %2").arg(at(px(double(m + 1))), at(py(data.curves[k].cumPercent[m])));
            return d;
        };
        if (single) {
            // The shaded area is half the Gini coefficient.
            QString points = QString("%1,%2").arg(at(px(0)), at(py(0)));
            for (std::size_t m = 0; m < 12; ++m)
                points += QString(" %1,%2").arg(at(px(double(m + 1))), at(py(data.curves[drawn[0]].cumPercent[m])));
            svg += QString("<polygon fill=\"%1\" fill-opacity=\"0.19\" points=\"%2\"/>").arg(FirstColour, points);
        }
        // The faint years first, so that the first and the last stay on top.
        for (std::size_t n = 1; n + 1 < drawn.size(); ++n)
            svg += "<path fill=\"none\" stroke=\"#808080\" stroke-opacity=\"0.45\" stroke-width=\"1\" d=\""
                + curve(drawn[n]) + "\"/>";
        // The first curve drawn is blue. The last is orange, and only when there are at least two.
        if (!drawn.empty())
            svg += QString("<path fill=\"none\" stroke=\"%1\" stroke-width=\"2.5\" d=\"%2\"/>")
                       .arg(FirstColour, curve(drawn.front()));
        if (drawn.size() > 1)
            svg += QString("<path fill=\"none\" stroke=\"%1\" stroke-width=\"2.5\" d=\"%2\"/>")
                       .arg(LastColour, curve(drawn.back()));
        // The legend begins below the month numbers (+20) and the axis caption (+42).
        double row = top + size + 72;
        if (!drawn.empty()) {
            svg += legendRow(row, EqualityColour, "equal months", true, 1.5);
            row += LineHeight;
            // With several curves, the legend names the first and the last by their labels. The
            // grey "years between" row appears only when three or more curves are drawn.
            if (single) {
                svg += legendRow(row, FirstColour, "Lorenz curve");
                row += LineHeight;
            } else {
                svg += legendRow(row, FirstColour, escape(data.curves[drawn.front()].label));
                row += LineHeight;
                if (drawn.size() > 2) {
                    svg += legendRow(row, "#bbb", "the years between", false, 1);
                    row += LineHeight;
                }
                svg += legendRow(row, LastColour, escape(data.curves[drawn.back()].label));
                row += LineHeight;
            }
        }
        // The same height rule as the trend chart.
        return svgOpen(row - LineHeight + 10, "lorenz") + svg + "</svg>";
    }

    // Six months a block, the second block under the first: twelve columns of a phone's width
    // would leave no room for a share's value in its cell.
    QString profileSvg(const PageSeries& series)
    {
        // Each drawn row gets twelve cells coloured by viridis, from the smallest share drawn
        // (dark) to the largest (yellow), with the value written in each cell. The months come in
        // two blocks of six.
        const charts::ProfileData data = ProfileDataOf(series);
        const std::vector<std::size_t> rows = charts::DrawnProfileRows(data);
        // Starting at ±infinity means the first finite share sets both ends. With no finite share,
        // the check below resets both ends to 0.
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        for (const std::size_t r : rows)
            if (data.rows[r].sharePercent)
                for (const double share : *data.rows[r].sharePercent)
                    if (std::isfinite(share)) {
                        low = std::min(low, std::max(share, -charts::AxisLimit));
                        high = std::max(high, std::min(share, charts::AxisLimit));
                    }
        if (!(low <= high))
            low = high = 0;
        // A label longer than eight characters is cut to seven plus an ellipsis, so it is eight
        // characters long.
        const auto rowLabel = [](const QString& label) { return label.size() > 8 ? label.left(7) + "…" : label; };
        const QString lowText = QString::number(low, 'f', 1) + " %", highText = QString::number(high, 'f', 1) + " %";
        // Room on the left for the widest year and the scale's ends (the scale is as wide on the right).
        double widest = std::max(TextWidth(lowText, TextSize), TextWidth(highText, TextSize));
        for (const std::size_t r : rows)
            widest = std::max(widest, TextWidth(rowLabel(charts::PrintableText(data.rows[r].label)), TextSize));
        // The six cells of a block share the width left after the label column and 4 units at the
        // right.
        const double left = std::max(74.0, widest + 10), cell = (ChartWidth - left - 4) / 6, rowHeight = 22;
        const QStringList months = charts::MonthHeadings(data.firstMonth);
        QString svg;
        double top = 4;
        // The values centred in their cells.
        QString values = "<g text-anchor=\"middle\">";
        // Block 0 draws months 0 to 5 of the headings and shares, block 1 months 6 to 11, each
        // with its own heading row.
        for (int block = 0; block < 2; ++block) {
            for (int m = 0; m < 6; ++m)
                svg += text(left + (m + 0.5) * cell, top + 16, months[block * 6 + m], "middle");
            top += LineHeight + 4;
            for (std::size_t k = 0; k < rows.size(); ++k) {
                const charts::ProfileRow& row = data.rows[rows[k]];
                const double y = top + double(k) * rowHeight;
                const QString label = charts::PrintableText(row.label);
                svg += text(left - 6, y + 16, escape(rowLabel(label)), "end");
                // A row without shares becomes one grey bar across the block, with its note as the
                // tooltip. The note is written only in the first block.
                if (!row.sharePercent) {
                    const QString note = charts::PrintableText(row.note.isEmpty() ? QString("no shares") : row.note);
                    svg += QString(
                        "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#eeeeee\"><title>%5</title></rect>")
                               .arg(at(left), at(y + 1), at(cell * 6), at(rowHeight - 2), escape(note));
                    if (block == 0) {
                        // Shortened to the row's width; the whole note is the row's title.
                        QString shown = note;
                        // Each pass drops two characters and adds one ellipsis, so the text gets
                        // one character shorter per pass. It stops once the text fits or a single
                        // character remains.
                        while (shown.size() > 1 && TextWidth(shown, TextSize) > cell * 6 - 10)
                            shown = shown.left(shown.size() - 2) + "…";
                        svg += text(left + 6, y + 16, escape(shown));
                    }
                    continue;
                }
                for (int m = block * 6; m < block * 6 + 6; ++m) {
                    const double share = (*row.sharePercent)[std::size_t(m)];
                    const double cx = left + (m - block * 6) * cell;
                    // A non-finite share leaves a grey cell with no value.
                    if (!std::isfinite(share)) {
                        svg += QString("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#eeeeee\"/>")
                                   .arg(at(cx), at(y + 1), at(cell - 1), at(rowHeight - 2));
                        continue;
                    }
                    // The share's position between low and high, from 0 to 1. When all shares are
                    // equal there is no range, so the middle colour is used.
                    const double fraction = high > low ? (std::clamp(share, low, high) - low) / (high - low) : 0.5;
                    // Values under 1000 get one decimal. Larger ones get two significant digits,
                    // so 1234.5 becomes "1.2e+03".
                    const QString value
                        = std::abs(share) < 1000 ? QString::number(share, 'f', 1) : QString::number(share, 'g', 2);
                    svg += QString("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>")
                               .arg(at(cx), at(y + 1), at(cell - 1), at(rowHeight - 2),
                                   charts::Viridis(fraction).name());
                    // Values on the darker colours (below 0.6 on the scale) are written in white.
                    values += QString("<text x=\"%1\" y=\"%2\"%3>%4</text>")
                                  .arg(at(cx + cell / 2), at(y + 16), fraction < 0.6 ? " fill=\"#fff\"" : "", value);
                }
            }
            // The second block starts below the rows of the first, 12 units further down.
            top += double(rows.size()) * rowHeight + 12;
        }
        svg += values + "</g>";
        // The scale: from the smallest share drawn (dark) to the largest (yellow).
        if (low < high) {
            const double width = (ChartWidth - 2 * left) / 11;
            svg += text(left - 6, top + 14, lowText, "end");
            for (int i = 0; i <= 10; ++i)
                svg += QString("<path d=\"M%1 %2h%3v16h-%3z\" fill=\"%4\"/>")
                           .arg(at(left + i * width), at(top), at(width), charts::Viridis(i / 10.0).name());
            svg += text(ChartWidth - left + 6, top + 14, highText);
            top += 24;
        }
        return svgOpen(top, "profile") + svg + "</svg>";
    }

    // The Profile case, and any value outside the three, draws the month profile.
    QString chartSvg(PageChart chart, const PageSeries& series)
    {
        switch (chart) {
        case PageChart::Lorenz:
            return lorenzSvg(series);
        case PageChart::Trend:
            return trendSvg(series);
        case PageChart::Profile:
            break;
        }
        return profileSvg(series);
    }

    QString trendFigure(const PageSeries& series)
    {
        const charts::TrendData data = TrendDataOf(series);
        QString caption = "Gini coefficient of each year";
        // The months-equivalent line is the only one on the right scale, and TrendDataOf pushes it
        // last, so back() is enough to check.
        if (data.lines.back().rightAxis)
            caption += ", with the months-equivalent on the right-hand scale";
        // The trend in the words of its test, as the page's text states it.
        if (series.trend) {
            if (series.trend->slope && std::isfinite(*series.trend->slope))
                // The band's ends here rather than in the legend: the chart keeps its height, and the
                // printed page its pages.
                caption += series.trend->lower && series.trend->upper
                    ? QString("; dashed: Sen's slope, shaded: its 95 % band, %1 to %2 a year")
                          .arg(SlopeText(*series.trend->lower), SlopeText(*series.trend->upper))
                    : QString("; dashed: Sen's slope");
            // The verdict is added whenever a trend exists, even without a finite slope. The whole
            // caption is escaped below.
            caption += "; " + series.trend->verdict;
        }
        return figure(trendSvg(series).toUtf8(), "Gini across the years", escape(caption), "trend");
    }

    // The year labels go into the caption unescaped, because the whole caption passes through
    // escape at the end.
    QString lorenzFigure(const PageSeries& series)
    {
        const charts::LorenzData data = LorenzDataOf(series);
        QString caption;
        if (data.curves.empty()) {
            caption = "No year has shares to draw.";
        } else {
            const std::vector<std::size_t> drawn = charts::DrawnLorenzCurves(data);
            caption = QString("The dashed diagonal is a year of equal months");
            if (drawn.size() > 1)
                caption += QString("; the first year drawn (%1) in blue, the last (%2) in orange, the others grey")
                               .arg(data.curves[drawn.front()].label, data.curves[drawn.back()].label);
            caption += ". " + charts::LorenzCaption(data) + ".";
        }
        return figure(lorenzSvg(series).toUtf8(), "Lorenz curves", escape(caption), "lorenz");
    }

    QString profileFigure(const PageSeries& series)
    {
        const charts::ProfileData data = ProfileDataOf(series);
        const QString caption = "Each month's share of its year in percent, darkest the smallest, in two rows of six "
                                "months. "
            + charts::ProfileCaption(data) + ".";
        return figure(profileSvg(series).toUtf8(), "Month profile", escape(caption), "profile");
    }

    // The index columns are the union of all years' index names, in the order they first appear. A
    // year without an index gets an empty cell, so the columns stay aligned.
    QString yearTable(const PageSeries& series)
    {
        QStringList names;
        for (const PageYear& year : series.years)
            for (const auto& entry : year.indices)
                if (!names.contains(entry.first))
                    names << entry.first;
        // Cells are aligned by their column in the style sheet and their end tags left out (as HTML
        // allows), which keeps a table of thousands of years small.
        QString html = "<div class=\"table-box\"><table>\n<thead><tr><th>Year</th><th>Total</th>"
                       "<th>Gini</th>";
        for (const QString& name : names)
            html += "<th>" + escape(name).replace("_", "_<wbr>") + "</th>";
        html += "<th>Lowest</th><th>Highest</th><th>Note</th>"
                "</tr></thead>\n<tbody>\n";
        for (const PageYear& year : series.years) {
            if (year.skipped) {
                // A row has Year, Total, Gini, the index columns, then Lowest, Highest and Note,
                // so after the year cell the note spans the names plus 5 columns.
                html += QString("<tr class=\"gap\"><td>%1<td colspan=\"%2\">skipped: %3</tr>\n")
                            .arg(escape(year.label))
                            .arg(names.size() + 5)
                            .arg(escape(year.note));
                continue;
            }
            // A year without a Gini gets the gap style and the words "not defined" in its Gini
            // cell.
            html += QString("<tr%1><td>%2<td>%3<td>%4")
                        .arg(year.gini ? "" : " class=\"gap\"", escape(year.label), number(year.total),
                            year.gini ? gini(*year.gini) : QString("not defined"));
            for (const QString& name : names) {
                std::optional<double> value;
                // Without a break, the last entry with the name wins.
                for (const auto& entry : year.indices)
                    if (entry.first == name)
                        value = entry.second;
                html += "<td>" + (value ? index(*value) : QString());
            }
            html += QString("<td>%1<td>%2<td>%3</tr>\n")
                        .arg(escape(year.lowest), escape(year.highest), escape(year.note));
        }
        return html + "</tbody>\n</table></div>\n";
    }

    // Shows at most MaxScreenYears of the years that have screens, chosen by charts::ChooseEvenly.
    // A note says so whenever years are left out.
    QString screens(const PageSeries& series)
    {
        std::vector<std::size_t> withScreens;
        for (std::size_t i = 0; i < series.years.size(); ++i)
            if (!series.years[i].skipped && !series.years[i].screens.isEmpty())
                withScreens.push_back(i);
        QString html;
        const std::vector<std::size_t> shown = charts::ChooseEvenly(withScreens.size(), MaxScreenYears);
        if (shown.size() < withScreens.size())
            html += QString("<p>The screens of %1 of the %2 years, chosen evenly, first and last included; the batch "
                            "report prints those of every year.</p>\n")
                        .arg(shown.size())
                        .arg(withScreens.size());
        // at indexes withScreens, which holds the positions of those years in series.years.
        for (const std::size_t at : shown) {
            const PageYear& year = series.years[withScreens[at]];
            html += "<details><summary>Year " + escape(year.label) + "</summary><pre>" + escape(year.screens)
                + "</pre></details>\n";
        }
        return html;
    }

    // Lists up to 20 analysed years by name. Beyond that, only the count and the first and last
    // labels are given. Each skipped year follows with its note.
    QString heading(const PageSeries& series)
    {
        QStringList analysed;
        QStringList skipped;
        for (const PageYear& year : series.years)
            if (year.skipped)
                skipped << escape(year.label) + " (" + escape(year.note) + ")";
            else
                analysed << escape(year.label);
        // NameHtml wraps the names in bdi, so a right-to-left file or series name cannot reorder
        // the text around it.
        QString html = "<h2>" + NameHtml(series.fileName)
            + (series.seriesName.isEmpty() ? QString() : " — " + NameHtml(series.seriesName)) + "</h2>\n<p>";
        if (analysed.isEmpty())
            html += "No year analysed.";
        else if (analysed.size() <= 20)
            html += QString("Years analysed (%1): %2.").arg(analysed.size()).arg(analysed.join(", "));
        else
            html += QString("Years analysed (%1): %2 to %3.")
                        .arg(analysed.size())
                        .arg(analysed.front(), analysed.back());
        html += skipped.isEmpty() ? QString(" No year skipped.") : " Skipped: " + skipped.join("; ") + ".";
        return html + "</p>\n";
    }

} // namespace

// Each year, skipped or not, adds a label and a value, so every line has one entry per year and a
// skipped year breaks it. The Gini line is always first, and trendSvg relies on that. The
// corrected Gini and the months-equivalent are added only when some year carries them.
charts::TrendData TrendDataOf(const PageSeries& series)
{
    charts::TrendData data;
    data.title = "Gini across the years";
    charts::TrendLine line { "Gini", {}, false };
    charts::TrendLine corrected { "corrected Gini", {}, false };
    charts::TrendLine months { "months-equivalent", {}, true };
    for (const PageYear& year : series.years) {
        data.labels << year.label;
        line.values.push_back(year.skipped ? std::nullopt : year.gini);
        corrected.values.push_back(year.skipped ? std::nullopt : indexOf(year, CorrectedGiniIndex));
        months.values.push_back(year.skipped ? std::nullopt : indexOf(year, MonthsEquivalentIndex));
    }
    data.lines.push_back(line);
    if (hasIndex(series, CorrectedGiniIndex))
        data.lines.push_back(corrected);
    if (hasIndex(series, MonthsEquivalentIndex))
        data.lines.push_back(months);
    return data;
}

// Only years that are not skipped and have cumulative percents give a curve, so there can be fewer
// curves than years, and none at all.
charts::LorenzData LorenzDataOf(const PageSeries& series)
{
    charts::LorenzData data;
    data.title = "Lorenz curves";
    for (const PageYear& year : series.years)
        if (!year.skipped && year.cumPercent)
            data.curves.push_back({ year.label, *year.cumPercent });
    return data;
}

// Gives one row per year, skipped ones included. A row has shares only when the year is not
// skipped and no share is below 0.
charts::ProfileData ProfileDataOf(const PageSeries& series)
{
    charts::ProfileData data;
    data.title = "Month profile";
    data.firstMonth = series.firstMonth;
    for (const PageYear& year : series.years) {
        // A year with a negative month has no shares: its "shares" run to thousands of percent and
        // below zero and say nothing of a season. Its row says why.
        const bool negative = year.sharePercent
            && std::any_of(year.sharePercent->begin(), year.sharePercent->end(), [](double s) { return s < 0; });
        QString note = year.note.isEmpty() ? QString("no shares") : year.note;
        // "negative values" is prefixed only when the note does not already say it. A note "x"
        // becomes "negative values; x".
        if (negative && !year.note.contains(QLatin1String("negative values")))
            note = year.note.isEmpty() ? QString("negative values") : "negative values; " + year.note;
        data.rows.push_back({ year.label, year.skipped || negative ? std::nullopt : year.sharePercent, note });
    }
    return data;
}

// PageChartNamed converts a name's position in this list straight into a PageChart, so the list
// has to follow the order of the enumeration's values.
QStringList PageChartNames() { return { "lorenz", "trend", "profile" }; }

std::optional<PageChart> PageChartNamed(const QString& name)
{
    // The match is exact and case-sensitive. An unknown name gives nullopt.
    const qsizetype at = PageChartNames().indexOf(name);
    if (at < 0)
        return std::nullopt;
    return PageChart(at);
}

// Gives a standalone SVG document of the requested size, with the title as the root's first child
// and an XML declaration in front.
QByteArray PageChartSvg(PageChart chart, const PageSeries& series, QSize size, const QString& title)
{
    // The drawing keeps its proportions, centred in the size asked for.
    QString svg = chartSvg(chart, series);
    // svgOpen's root has no '>' inside its attributes, so the first '>' closes the root tag and
    // the size is inserted just before it.
    const qsizetype end = svg.indexOf('>');
    svg.insert(end, QString(" width=\"%1\" height=\"%2\"").arg(size.width()).arg(size.height()));
    svg.insert(svg.indexOf('>') + 1, "<title>" + escape(title) + "</title>");
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + svg.toUtf8() + "\n";
}

// Writes an .svg file as text. Any other path, including one whose format ImageFormatOf does not
// recognise, goes to charts::WriteChartFile with a painter that renders the same SVG. The title is
// the file name up to its last dot, so "gini.2001.png" gives "gini.2001".
bool WritePageChart(PageChart chart, const PageSeries& series, const QString& path, QSize size, QString& error)
{
    const std::optional<charts::ImageFormat> format = charts::ImageFormatOf(path);
    if (format != charts::ImageFormat::Svg) {
        // A PNG is the same drawing, rendered by Qt SVG.
        const QByteArray svg = PageChartSvg(chart, series, size, QFileInfo(path).completeBaseName());
        const auto paint = [&svg](QPainter& painter, const QRectF& area) {
            QSvgRenderer renderer(svg);
            renderer.setAspectRatioMode(Qt::KeepAspectRatio);
            renderer.render(&painter, area);
        };
        return charts::WriteChartFile(paint, path, size, error);
    }
    const QByteArray bytes = PageChartSvg(chart, series, size, QFileInfo(path).completeBaseName());
    std::string failed;
    // encodeName converts the path to the file system's encoding. On failure, the message from
    // WriteOutputFile goes into error.
    if (!WriteOutputFile(
            QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), bytes.size()), failed)) {
        error = QString::fromStdString(failed);
        return false;
    }
    return true;
}

// Drops anything before "<svg", such as an XML declaration. Without a root tag it gives an empty
// array. Only the root's width and height give way, to width 100 % with an ARIA label.
QByteArray InlineSvg(const QByteArray& svg, const QString& label)
{
    QString text = QString::fromUtf8(svg);
    const qsizetype start = text.indexOf("<svg");
    if (start < 0)
        return QByteArray();
    text.remove(0, start);
    // The root's fixed size gives way to the width of the box; the view box keeps the proportions.
    const qsizetype end = text.indexOf('>');
    QString root = text.left(end);
    // The leading \s keeps attributes that merely end in "width", such as stroke-width, from
    // matching.
    root.remove(QRegularExpression(R"(\s(width|height)="[^"]*")"));
    root += QString(" width=\"100%\" role=\"img\" aria-label=\"%1\"").arg(escape(label));
    text.replace(0, end, root);
    return text.toUtf8();
}

// Three significant digits, so 0.0012345 becomes "0.00123". A slope that is not finite gives an
// empty string.
QString SlopeText(double slope) { return std::isfinite(slope) ? QString::number(slope, 'g', 3) : QString(); }

// Estimates the width of a text at fontSize without any font. For example, "0.25" is 3 × 0.637 +
// 0.32 = 2.231 em, about 35.7 units at 16. The charts use this for margins and for cutting notes
// to fit.
double TextWidth(const QString& text, double fontSize)
{
    // DejaVu Sans' advances in ems; a glyph not listed is taken as wide as an em.
    double ems = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            ems += 0.637;
        else if (u == '.' || u == ',' || u == ':' || u == ';' || u == ' ' || u == '!' || u == '\'')
            ems += 0.32;
        else if (u == '-' || u == '(' || u == ')' || u == '/')
            ems += 0.4;
        else if (u == '+' || u == u'−' || u == '=' || u == '<' || u == '>')
            ems += 0.84;
        else if (u == 'i' || u == 'j' || u == 'l')
            ems += 0.28;
        else if (u == 'f' || u == 'r' || u == 't')
            ems += 0.42;
        else if (u == 'm' || u == 'w')
            ems += 0.98;
        else if (u >= 'a' && u <= 'z')
            ems += 0.64;
        else if (u == 'M' || u == 'W')
            ems += 1.0;
        else if (u >= 'A' && u <= 'Z')
            ems += 0.78;
        else
            ems += 1.0;
    }
    return ems * fontSize;
}

// Lets other files use the same escaping as the page.
QString EscapeHtml(const QString& text) { return escape(text); }

QString NameHtml(const QString& name) { return "<bdi>" + escape(name) + "</bdi>"; }

const char* PageStyle() { return Style; }

// navigation, before and each series' statistics are inserted as ready HTML, unescaped. A series
// with an anchor gets it as its section's id.
QByteArray PageHtml(
    const QString& title, const std::vector<PageSeries>& series, const QString& navigation, const QString& before)
{
    QString html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                   "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                   "<title>"
        + escape(title) + "</title>\n<style>" + Style + "</style>\n</head>\n<body>\n<main>\n<h1>" + escape(title)
        + "</h1>\n" + navigation + before;
    for (const PageSeries& one : series) {
        html += (one.anchor.isEmpty() ? QString("<section class=\"series\">\n")
                                      : "<section class=\"series\" id=\"" + escape(one.anchor) + "\">\n")
            + heading(one) + one.statistics;
        html += "<h3>Gini across the years</h3>\n" + trendFigure(one);
        html += "<h3>Lorenz curves</h3>\n" + lorenzFigure(one);
        html += "<h3>Month profile</h3>\n" + profileFigure(one);
        html += "<h3>Every year</h3>\n" + yearTable(one);
        html += "<h3>Report screens</h3>\n" + screens(one);
        html += "</section>\n";
    }
    html += "</main>\n</body>\n</html>\n";
    return html.toUtf8();
}

// Writes the page with PageHtml's defaults for navigation and the text before the series. On
// failure, error receives the message from WriteOutputFile.
bool WritePage(const QString& path, const QString& title, const std::vector<PageSeries>& series, QString& error)
{
    const QByteArray html = PageHtml(title, series);
    std::string failed;
    if (!WriteOutputFile(
            QFile::encodeName(path).toStdString(), std::string_view(html.constData(), html.size()), failed)) {
        error = QString::fromStdString(failed);
        return false;
    }
    return true;
}

} // namespace gini::page

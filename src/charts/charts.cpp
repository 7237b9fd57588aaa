/*
 * Draws three charts and writes them to SVG or PNG: Lorenz curves of the years, yearly index lines
 * with a fitted trend, and a year-by-month colour grid. The first two are built as Qt Charts
 * series on a QChart the caller passes in. The grid is painted straight onto a QPainter. The
 * Painter factories wrap either kind in a closure over a painter and a rectangle; for Qt Charts,
 * paintChart builds an off-screen scene holding a fresh QChart. RenderSvg and RenderImage run a
 * Painter into an SVG buffer or a bounded image, and WriteChartFile chooses between them by
 * extension and hands the bytes to WriteOutputFile.
 */
#include "charts.h"

#include "directionmarks.h"
#include "outputfile.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace gini::charts {
namespace {

    // Okabe-Ito blue and vermillion: told apart by every kind of colour vision.
    const QColor StrongFirst(0x00, 0x72, 0xb2);
    const QColor StrongLast(0xd5, 0x5e, 0x00);
    // The translucent grey of the middle Lorenz curves, drawn thin beneath the two strong ones.
    const QColor Faint(0x80, 0x80, 0x80, 0x70);
    const QColor EqualityColour(0x40, 0x40, 0x40);
    // Trend lines take these colours by index modulo four, so a fifth line repeats the first
    // colour.
    const QColor TrendColours[]
        = { QColor(0x00, 0x72, 0xb2), QColor(0x00, 0x9e, 0x73), QColor(0xcc, 0x79, 0xa7), QColor(0xe6, 0x9f, 0x00) };

    // Qt Charts takes its titles and labels as rich text; a label from a data file is plain text.
    QString plain(const QString& text) { return PrintableText(text).toHtmlEscaped(); }

    // Infinities become ±AxisLimit, but NaN passes through std::clamp unchanged, so every caller
    // first drops values that are not finite.
    double clampToAxis(double value) { return std::clamp(value, -AxisLimit, AxisLimit); }

    // One NaN or infinite month is enough to keep the whole curve out of DrawnLorenzCurves and the
    // caption's count.
    bool allFinite(const std::array<double, 12>& points)
    {
        return std::all_of(points.begin(), points.end(), [](double p) { return std::isfinite(p); });
    }

    // Resets the chart so that drawing again into the window's same QChart replaces the old series
    // and axes instead of stacking on them.
    void clearChart(QChart& chart)
    {
        chart.removeAllSeries();
        // axes() returns its list by value, so removing axes while iterating does not disturb the
        // loop. removeAxis gives up ownership, which is why each axis is then deleted.
        for (QAbstractAxis* axis : chart.axes())
            chart.removeAxis(axis), delete axis;
        chart.legend()->setVisible(true);
        chart.legend()->setAlignment(Qt::AlignBottom);
        chart.setBackgroundRoundness(0);
        chart.setAnimationOptions(QChart::NoAnimation);
    }

    QPen pen(const QColor& colour, qreal width, Qt::PenStyle style = Qt::SolidLine)
    {
        QPen p(colour, width, style);
        // Qt Charts draws a solid line one segment at a time; a dash pattern without a visible gap
        // makes it draw one path, so an image file holds one element a curve instead of thousands.
        if (style == Qt::SolidLine)
            p.setDashPattern({ 1e6, 1e-6 });
        // Round caps and joins keep the corners of a 2.5-wide line from spiking at the month
        // points.
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
        return p;
    }

    // The series stays drawn; only its legend entries disappear.
    void hideFromLegend(QChart& chart, QAbstractSeries* series)
    {
        for (QLegendMarker* marker : chart.legend()->markers(series))
            marker->setVisible(false);
    }

    // A value axis over [low, high] on round numbers, with enough labels to read a value off.
    void fitAxis(QValueAxis& axis, double low, double high)
    {
        // An empty, reversed or NaN range becomes one unit wide, e.g. low = high = 0 gives [0, 1],
        // so the axis never has a zero span.
        if (!(low < high))
            high = low + 1;
        axis.setRange(low, high);
        // applyNiceNumbers widens the range to round values and may change the tick count, so the
        // tick count is checked only after it.
        axis.applyNiceNumbers();
        // Doubling minus one keeps the existing ticks and adds one between each pair, e.g. 3 ticks
        // become 5 and 4 become 7.
        if (axis.tickCount() < 5)
            axis.setTickCount(2 * axis.tickCount() - 1);
    }

    // Renders a QChart filled by `fill` into the painter's rectangle, with no window involved.
    void paintChart(QPainter& painter, const QRectF& area, const std::function<void(QChart&)>& fill)
    {
        // The scene lives on the stack and owns the chart once it is added, so both are destroyed
        // when this function returns.
        QGraphicsScene scene;
        auto* chart = new QChart;
        scene.addItem(chart);
        fill(*chart);
        // The chart is sized to the target area at the origin, and its layout is activated so that
        // axes and legend are placed before the scene is rendered.
        chart->setGeometry(QRectF(QPointF(0, 0), area.size()));
        chart->layout()->activate();
        scene.setSceneRect(chart->geometry());
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // render maps the chart's scene rectangle onto `area`. The save/restore pair keeps the
        // caller's render hints unchanged.
        scene.render(&painter, area, scene.sceneRect());
        painter.restore();
    }

} // namespace

// Each replaced character is one UTF-16 unit and becomes one, so the length is unchanged. Tab and
// newline are below 0x20 and are replaced too. Surrogates lie far above 0xa0 and are kept.
QString PrintableText(const QString& text)
{
    QString printable = text;
    for (QChar& c : printable)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) || IsDirectionControl(c.unicode()))
            c = QChar(0xfffd);
    return printable;
}

std::vector<std::size_t> ChooseEvenly(std::size_t count, std::size_t limit)
{
    std::vector<std::size_t> chosen;
    // An empty input or a zero limit gives an empty list.
    if (count == 0 || limit == 0)
        return chosen;
    // With limit 1 only position 0 is returned, so in that case the last position is not included.
    if (count <= limit || limit == 1) {
        for (std::size_t i = 0; i < std::min(count, limit); ++i)
            chosen.push_back(i);
        return chosen;
    }
    for (std::size_t i = 0; i < limit; ++i) {
        // Rounded to the nearest, so the steps differ by at most one.
        const std::size_t at = (i * (count - 1) * 2 + (limit - 1)) / ((limit - 1) * 2);
        // Skipping a repeat keeps the list strictly ascending even if two steps round to the same
        // position.
        if (chosen.empty() || chosen.back() != at)
            chosen.push_back(at);
    }
    return chosen;
}

// This loops over chart.axes(), so it must run after the axes are added. DrawLorenz calls it last
// for that reason.
void MakeCompact(QChart& chart)
{
    chart.setMargins(QMargins(2, 2, 2, 2));
    chart.layout()->setContentsMargins(0, 0, 0, 0);
    // Both fonts derive from the legend font with bold cleared. The title alone keeps the boldness
    // of the chart's current title font.
    QFont small = chart.legend()->font();
    small.setBold(false);
    small.setPointSizeF(7);
    QFont title = small;
    title.setBold(chart.titleFont().bold());
    title.setPointSizeF(8);
    chart.setTitleFont(title);
    chart.legend()->setFont(small);
    chart.legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    for (QAbstractAxis* axis : chart.axes()) {
        axis->setLabelsFont(small);
        axis->setTitleVisible(false);
        axis->setTruncateLabels(false);
    }
}

// ----- Lorenz curves -------------------------------------------------------------------------

std::vector<std::size_t> DrawnLorenzCurves(const LorenzData& data)
{
    // Indices refer to data.curves. For example, 100 curves of which 2 are not finite leave 98
    // usable, and ChooseEvenly picks 40 of them by position in the usable list; those picks are
    // then mapped back.
    std::vector<std::size_t> usable;
    for (std::size_t i = 0; i < data.curves.size(); ++i)
        if (allFinite(data.curves[i].cumPercent))
            usable.push_back(i);
    std::vector<std::size_t> drawn;
    for (const std::size_t at : ChooseEvenly(usable.size(), MaxLorenzCurves))
        drawn.push_back(usable[at]);
    return drawn;
}

QString LorenzCaption(const LorenzData& data)
{
    const std::size_t drawn = DrawnLorenzCurves(data).size();
    const std::size_t all = data.curves.size();
    // With nothing left out the caption is just a count, including "0 years" when there are no
    // curves.
    if (drawn == all)
        return all == 1 ? QString("1 year") : QString("%1 years").arg(all);
    std::size_t usable = 0;
    for (const LorenzCurve& curve : data.curves)
        usable += allFinite(curve.cumPercent) ? 1 : 0;
    // E.g. 100 curves with 2 unusable and 40 drawn give "40 of 100 years, chosen evenly; 2 without
    // shares not drawn". With 98 drawn the words "chosen evenly" are dropped.
    QString caption = drawn == usable ? QString("%1 of %2 years").arg(drawn).arg(all)
                                      : QString("%1 of %2 years, chosen evenly").arg(drawn).arg(all);
    if (usable < all)
        caption += QString("; %1 without shares not drawn").arg(all - usable);
    return caption;
}

void DrawLorenz(QChart& chart, const LorenzData& data)
{
    clearChart(chart);
    chart.setTitle(plain(data.title));

    // The x axis runs from 0 to 12 with one tick per month, to match the points at x = 1..12 plus
    // the origin.
    auto* months = new QValueAxis;
    months->setRange(0, 12);
    months->setTickCount(13);
    months->setLabelFormat("%d");
    months->setTitleText("months, smallest first");
    auto* percent = new QValueAxis;
    percent->setLabelFormat("%.4g");
    percent->setTitleText("% of the year");
    chart.addAxis(months, Qt::AlignBottom);
    chart.addAxis(percent, Qt::AlignLeft);

    const std::vector<std::size_t> drawn = DrawnLorenzCurves(data);
    // The bounds start at 0 and 100 so that the axis always holds the whole line of equality. They
    // widen only when a clamped point leaves that band.
    double low = 0;
    double high = 100;

    auto* equality = new QLineSeries;
    equality->setName("equal months");
    equality->append(0, 0);
    equality->append(12, 100);
    equality->setPen(pen(EqualityColour, 1.5, Qt::DashLine));

    // Shading applies only when the data hold exactly one curve and that curve is drawn; one drawn
    // curve out of several is not shaded.
    const bool single = drawn.size() == 1 && data.curves.size() == 1;
    std::vector<QLineSeries*> curves;
    for (std::size_t n = 0; n < drawn.size(); ++n) {
        const LorenzCurve& curve = data.curves[drawn[n]];
        auto* line = new QLineSeries;
        // Every curve starts at the origin so that it meets the line of equality there.
        line->append(0, 0);
        for (int m = 0; m < 12; ++m) {
            const double y = clampToAxis(curve.cumPercent[m]);
            line->append(m + 1, y);
            low = std::min(low, y);
            high = std::max(high, y);
        }
        const bool first = n == 0;
        const bool last = n + 1 == drawn.size();
        if (single)
            line->setName("Lorenz curve");
        else
            line->setName(plain(curve.label));
        // With two or more curves the first is blue, the last vermillion and any between them
        // faint. A single curve is simply the first one.
        if (first)
            line->setPen(pen(StrongFirst, 2.5));
        else if (last)
            line->setPen(pen(StrongLast, 2.5));
        else
            line->setPen(pen(Faint, 1));
        curves.push_back(line);
    }

    // The area lies between the diagonal as its upper bound and a copy of the curve's points as
    // its lower bound. The curve's own series is still drawn separately on top.
    if (single) {
        // The shaded area is half the Gini coefficient.
        auto* upper = new QLineSeries;
        upper->append(0, 0);
        upper->append(12, 100);
        auto* lower = new QLineSeries;
        for (const QPointF& p : curves.front()->points())
            lower->append(p);
        auto* area = new QAreaSeries(upper, lower);
        // The area draws its bounds but does not own them.
        upper->setParent(area);
        lower->setParent(area);
        QColor fill = StrongFirst;
        fill.setAlpha(0x30);
        area->setBrush(fill);
        area->setPen(Qt::NoPen);
        // The area is added before any line, so it is painted underneath them.
        chart.addSeries(area);
        area->attachAxis(months);
        area->attachAxis(percent);
        hideFromLegend(chart, area);
    }

    // Faint curves first, so the strong ones lie on top.
    std::vector<QLineSeries*> order;
    // The drawing order is the middle curves, then the first, then the last. One curve adds only
    // itself, and two add first then last.
    for (std::size_t n = 1; n + 1 < curves.size(); ++n)
        order.push_back(curves[n]);
    if (!curves.empty())
        order.push_back(curves.front());
    if (curves.size() > 1)
        order.push_back(curves.back());
    // The diagonal is added only with at least one curve. Otherwise it never joins the chart and
    // is deleted, since nothing else owns it.
    if (!curves.empty())
        chart.addSeries(equality), equality->attachAxis(months), equality->attachAxis(percent);
    else
        delete equality;
    for (QLineSeries* line : order) {
        chart.addSeries(line);
        line->attachAxis(months);
        line->attachAxis(percent);
    }
    // Only the diagonal and the first and last curves keep legend entries.
    for (std::size_t n = 1; n + 1 < curves.size(); ++n)
        hideFromLegend(chart, curves[n]);

    // When every point lies within 0..100 the axis stays fixed, with ticks every 10 %, or every 25
    // % when compact. Otherwise fitAxis rounds the widened bounds.
    if (low == 0 && high == 100) {
        percent->setRange(0, 100);
        percent->setTickCount(data.compact ? 5 : 11);
    } else {
        fitAxis(*percent, low, high);
    }
    if (data.compact) {
        // Five ticks on 0..12 put month labels at 0, 3, 6, 9 and 12.
        months->setTickCount(5);
        MakeCompact(chart);
    }
}

// ----- Gini across the years -------------------------------------------------------------------

std::optional<double> TrendSlope(const std::vector<std::optional<double>>& values)
{
    // Centred sums keep the precision for long series.
    double n = 0;
    // These are running means: each finite value moves the mean by (value − mean)/n. For [1, none,
    // 3]: after x = 0 the means are 0 and 1; after x = 2 they are 1 and 2.
    double meanX = 0;
    double meanY = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i] || !std::isfinite(*values[i]))
            continue;
        n += 1;
        meanX += (double(i) - meanX) / n;
        meanY += (*values[i] - meanY) / n;
    }
    // Fewer than two finite values leave no slope to fit.
    if (n < 2)
        return std::nullopt;
    double sxy = 0;
    double sxx = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i] || !std::isfinite(*values[i]))
            continue;
        sxy += (double(i) - meanX) * (*values[i] - meanY);
        sxx += (double(i) - meanX) * (double(i) - meanX);
    }
    // Continuing [1, none, 3]: sxy = (−1)(−1) + (1)(1) = 2 and sxx = 1 + 1 = 2, so the slope is 1
    // per position. Huge values that overflow to infinity or NaN give no result.
    const double slope = sxy / sxx;
    if (!std::isfinite(slope))
        return std::nullopt;
    return slope;
}

void DrawGiniTrend(QChart& chart, const TrendData& data)
{
    clearChart(chart);
    chart.setTitle(plain(data.title));
    const int count = int(data.labels.size());

    // Labels sit on the values, with the range running half a step past the first and last
    // position. With no labels the range is −0.5..0.5.
    auto* years = new QCategoryAxis;
    years->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    years->setRange(-0.5, std::max(count, 1) - 0.5);
    // At most 12 year labels are shown; beyond 12 the first and last are always among them.
    for (const std::size_t at : ChooseEvenly(std::size_t(count), 12))
        years->append(plain(data.labels[int(at)]), double(at));
    years->setTitleText("year");
    chart.addAxis(years, Qt::AlignBottom);

    auto* left = new QValueAxis;
    left->setLabelFormat("%.3g");
    chart.addAxis(left, Qt::AlignLeft);
    // The right axis is created only when some line asks for it.
    QValueAxis* right = nullptr;
    // All bounds start at 0, so each axis always includes zero.
    double leftLow = 0, leftHigh = 0, rightLow = 0, rightHigh = 0;
    bool anyLeft = false;

    // Markers are drawn only where they can be told apart.
    const bool markers = count <= 120;
    for (std::size_t l = 0; l < data.lines.size(); ++l) {
        const TrendLine& line = data.lines[l];
        QValueAxis* axis = left;
        if (line.rightAxis) {
            if (!right) {
                right = new QValueAxis;
                right->setLabelFormat("%.3g");
                chart.addAxis(right, Qt::AlignRight);
            }
            axis = right;
        }
        const QColor colour = TrendColours[l % std::size(TrendColours)];
        // The references select the bounds that belong to whichever axis this line is on.
        double& low = line.rightAxis ? rightLow : leftLow;
        double& high = line.rightAxis ? rightHigh : leftHigh;
        QLineSeries* segment = nullptr;
        QScatterSeries* points = markers ? new QScatterSeries : nullptr;
        bool named = false;
        // Every series of the line is attached to the shared year axis and to this line's value
        // axis.
        auto addSeries = [&](QXYSeries* series) {
            chart.addSeries(series);
            series->attachAxis(years);
            series->attachAxis(axis);
        };
        // Values run only as far as the shorter of the labels and the line's values.
        for (int i = 0; i < count && i < int(line.values.size()); ++i) {
            const std::optional<double>& value = line.values[i];
            // A missing or non-finite value closes the open segment, and the next value starts a
            // new one. The line therefore breaks there instead of joining across the gap.
            if (!value || !std::isfinite(*value)) {
                if (segment)
                    addSeries(segment), segment = nullptr;
                continue;
            }
            const double y = clampToAxis(*value);
            low = std::min(low, y);
            high = std::max(high, y);
            if (!line.rightAxis)
                anyLeft = true;
            if (!segment) {
                segment = new QLineSeries;
                segment->setPen(pen(colour, 2));
                segment->setName(plain(line.name));
                // Segments after the first are marked, so the legend shows each line's name only
                // once.
                if (named)
                    segment->setProperty("continued", true);
                named = true;
            }
            segment->append(i, y);
            if (points)
                points->append(i, y);
        }
        if (segment)
            addSeries(segment);
        // The scatter series holds all of the line's points across its breaks. It is added after
        // the segments and kept out of the legend.
        if (points) {
            points->setName(plain(line.name));
            points->setColor(colour);
            points->setBorderColor(colour);
            points->setMarkerSize(7);
            addSeries(points);
            hideFromLegend(chart, points);
        }
        // The scan covers every series in the chart, so the segments of earlier lines are hidden
        // again, without any change.
        for (QAbstractSeries* series : chart.series())
            if (series->property("continued").toBool())
                hideFromLegend(chart, series);
    }

    if (!data.lines.empty()) {
        // Only lines[0] gets a trend, and it is always drawn against the left axis, even when that
        // line is on the right.
        if (const std::optional<double> slope = TrendSlope(data.lines.front().values)) {
            // The fitted line through the centre of the values.
            const auto& values = data.lines.front().values;
            // The same running means as in TrendSlope, recomputed here to anchor the fitted line.
            double n = 0, meanX = 0, meanY = 0;
            for (std::size_t i = 0; i < values.size(); ++i)
                if (values[i] && std::isfinite(*values[i]))
                    n += 1, meanX += (double(i) - meanX) / n, meanY += (*values[i] - meanY) / n;
            auto* trend = new QLineSeries;
            // The sign uses U+2212 for negatives and the number has three significant digits, e.g.
            // "trend +0.00123 a year".
            trend->setName(QString("trend %1%2 a year")
                               .arg(*slope >= 0 ? "+" : "−")
                               .arg(QString::number(std::abs(*slope), 'g', 3)));
            trend->setPen(pen(EqualityColour, 1.5, Qt::DashLine));
            // The line runs from the first position to the last through (meanX, meanY). For [1,
            // none, 3] the slope is 1 and it runs from (0, 1) to (2, 3).
            for (const double x : { 0.0, double(std::max(count - 1, 0)) }) {
                const double y = clampToAxis(meanY + *slope * (x - meanX));
                trend->append(x, y);
                leftLow = std::min(leftLow, y);
                leftHigh = std::max(leftHigh, y);
            }
            chart.addSeries(trend);
            trend->attachAxis(years);
            trend->attachAxis(left);
        }
    }
    // With no left-axis value the top is 1, so an empty chart gets a [0, 1] axis.
    fitAxis(*left, leftLow, anyLeft ? leftHigh : 1);
    left->setTitleText(data.lines.empty() ? QString() : plain(data.lines.front().name));
    if (right) {
        fitAxis(*right, rightLow, rightHigh);
        QStringList names;
        for (const TrendLine& line : data.lines)
            if (line.rightAxis)
                names << plain(line.name);
        // The right axis is titled with the names of all right-axis lines, comma-separated.
        right->setTitleText(names.join(", "));
    }
}

// ----- Month profile ---------------------------------------------------------------------------

QColor Viridis(double fraction)
{
    static const QColor stops[] = { QColor(0x44, 0x01, 0x54), QColor(0x48, 0x24, 0x75), QColor(0x41, 0x44, 0x87),
        QColor(0x35, 0x5f, 0x8d), QColor(0x2a, 0x78, 0x8e), QColor(0x21, 0x91, 0x8c), QColor(0x22, 0xa8, 0x84),
        QColor(0x44, 0xbf, 0x70), QColor(0x7a, 0xd1, 0x51), QColor(0xbd, 0xdf, 0x26), QColor(0xfd, 0xe7, 0x25) };
    // A non-finite fraction maps to the first stop.
    if (!std::isfinite(fraction))
        fraction = 0;
    // There are eleven stops at tenths, with linear interpolation between neighbours. E.g. 0.25
    // gives at = 2.5, i = 2 and t = 0.5, halfway from stop 2 to stop 3.
    const double at = std::clamp(fraction, 0.0, 1.0) * 10;
    // Capping at 9 makes fraction 1 give i = 9 and t = 1, which is exactly the last stop, without
    // reading past the array.
    const int i = std::min(int(at), 9);
    const double t = at - i;
    const QColor& a = stops[i];
    const QColor& b = stops[i + 1];
    return QColor(qRound(a.red() + t * (b.red() - a.red())), qRound(a.green() + t * (b.green() - a.green())),
        qRound(a.blue() + t * (b.blue() - a.blue())));
}

QStringList MonthHeadings(int firstMonth)
{
    static const char* const names[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // Out-of-range months fall back to January. E.g. 7 gives Jul through Jun.
    const int first = (firstMonth >= 1 && firstMonth <= 12) ? firstMonth - 1 : 0;
    QStringList headings;
    for (int m = 0; m < 12; ++m)
        headings << names[(first + m) % 12];
    return headings;
}

std::vector<std::size_t> DrawnProfileRows(const ProfileData& data)
{
    // Unlike the Lorenz curves, rows without shares are kept here; they are drawn as grey bands.
    return ChooseEvenly(data.rows.size(), MaxProfileRows);
}

QString ProfileCaption(const ProfileData& data)
{
    const std::size_t drawn = DrawnProfileRows(data).size();
    if (drawn == data.rows.size())
        return drawn == 1 ? QString("1 year") : QString("%1 years").arg(drawn);
    return QString("%1 of %2 years, chosen evenly").arg(drawn).arg(data.rows.size());
}

void PaintMonthProfile(QPainter& painter, const QRectF& area, const ProfileData& data)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(area, Qt::white);

    // The scale runs from the smallest share drawn to the largest, so that the months of a
    // mildly seasonal series still differ in colour.
    const std::vector<std::size_t> rows = DrawnProfileRows(data);
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const std::size_t r : rows)
        if (const auto& shares = data.rows[r].sharePercent)
            for (const double s : *shares)
                if (std::isfinite(s))
                    low = std::min(low, clampToAxis(s)), high = std::max(high, clampToAxis(s));
    // With no finite share both bounds stay infinite, and low <= high fails, so the range becomes
    // 0..1 through the next check.
    if (!(low <= high))
        low = 0, high = 0;
    // A single repeated value, e.g. every share 8.3, gives the range 8.3..9.3, so the later
    // division by (high − low) never divides by zero.
    if (!(low < high))
        high = low + 1;

    QFont font = painter.font();
    // Text scales with the height, e.g. 480 px tall gives 12 px, kept between 9 and 14 px.
    font.setPixelSize(std::clamp(int(area.height() / 40), 9, 14));
    QFont titleFont = font;
    titleFont.setBold(true);
    titleFont.setPixelSize(font.pixelSize() + 3);
    const QFontMetricsF metrics(font);
    const QFontMetricsF titleMetrics(titleFont);
    const qreal gap = metrics.height() * 0.5;

    // Title, then the headings, the grid, and the colour scale to the right.
    qreal top = area.top() + gap;
    painter.setPen(Qt::black);
    if (!data.title.isEmpty()) {
        painter.setFont(titleFont);
        painter.drawText(
            QRectF(area.left(), top, area.width(), titleMetrics.height()), Qt::AlignCenter, PrintableText(data.title));
        top += titleMetrics.height() + gap;
    }
    painter.setFont(font);
    qreal labelWidth = metrics.horizontalAdvance("0000");
    for (const std::size_t r : rows)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(data.rows[r].label));
    // The label column is at least as wide as four digits, at most a fifth of the area, plus one
    // gap.
    labelWidth = std::min(labelWidth, area.width() / 5) + gap;
    const qreal scaleWidth = metrics.horizontalAdvance("-100.0 %") + 3 * gap;
    const qreal gridLeft = area.left() + gap + labelWidth;
    // The grid is at least 12 px wide, which leaves each month at least one pixel.
    const qreal gridWidth = std::max(area.right() - gap - scaleWidth - gridLeft, 12.0);
    const qreal cellWidth = gridWidth / 12;
    const qreal headTop = top;
    top += metrics.height() + gap / 2;
    const qreal gridHeight = std::max(area.bottom() - gap - top, 1.0);
    // Row height is the grid height shared among the rows but capped at 2.2 text lines, so a few
    // years do not become huge bands. With no rows it is 0.
    const qreal cellHeight = rows.empty() ? 0 : std::min(gridHeight / rows.size(), metrics.height() * 2.2);

    const QStringList headings = MonthHeadings(data.firstMonth);
    for (int m = 0; m < 12; ++m)
        painter.drawText(
            QRectF(gridLeft + m * cellWidth, headTop, cellWidth, metrics.height()), Qt::AlignCenter, headings[m]);

    // Labels need 90 % of a text line. Values also need a cell wide enough for "-00.0" plus 4 px.
    const bool labelsFit = cellHeight >= metrics.height() * 0.9;
    const bool valuesFit = labelsFit && cellWidth >= metrics.horizontalAdvance("-00.0") + 4;
    // Row labels thinned to those that fit, so they never overlap.
    const std::size_t labelStep = labelsFit ? 1 : std::size_t(std::ceil(metrics.height() / std::max(cellHeight, 0.01)));
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const ProfileRow& row = data.rows[rows[n]];
        const qreal y = top + n * cellHeight;
        // The last row is labelled even when it falls between steps.
        if (n % labelStep == 0 || n + 1 == rows.size()) {
            painter.setPen(Qt::black);
            // The label box is at least one text line high and centred on its row.
            const qreal h = std::max(cellHeight, metrics.height());
            painter.drawText(QRectF(area.left() + gap, y + cellHeight / 2 - h / 2, labelWidth - gap, h),
                Qt::AlignRight | Qt::AlignVCenter,
                metrics.elidedText(PrintableText(row.label), Qt::ElideRight, labelWidth - gap));
        }
        // A row without shares becomes a grey band holding its note, or "no shares" when it has
        // none and the labels fit.
        if (!row.sharePercent) {
            painter.fillRect(QRectF(gridLeft, y, gridWidth, cellHeight), QColor(0xee, 0xee, 0xee));
            if (labelsFit) {
                painter.setPen(Qt::black);
                painter.drawText(QRectF(gridLeft, y, gridWidth, cellHeight), Qt::AlignCenter,
                    row.note.isEmpty() ? QString("no shares") : PrintableText(row.note));
            }
            continue;
        }
        for (int m = 0; m < 12; ++m) {
            const double share = (*row.sharePercent)[m];
            const QRectF cell(gridLeft + m * cellWidth, y, cellWidth, cellHeight);
            if (!std::isfinite(share)) {
                painter.fillRect(cell, QColor(0xee, 0xee, 0xee));
                continue;
            }
            // The position is relative to the drawn rows' own range, so the lowest share is 0 and
            // the highest is 1.
            const double fraction = (clampToAxis(share) - low) / (high - low);
            painter.fillRect(cell, Viridis(fraction));
            if (valuesFit) {
                // Cells below 0.6 on the scale are the darker ones and get white text.
                painter.setPen(fraction < 0.6 ? Qt::white : Qt::black);
                const QString text
                    = std::abs(share) < 1000 ? QString::number(share, 'f', 1) : QString::number(share, 'g', 2);
                // A value wider than its cell is left out instead of overflowing into its
                // neighbours.
                if (metrics.horizontalAdvance(text) + 4 <= cellWidth)
                    painter.drawText(cell, Qt::AlignCenter, text);
            }
        }
    }

    // The colour scale: a bar from the lowest share at the bottom to the highest at the top.
    const qreal barLeft = gridLeft + gridWidth + 2 * gap;
    const qreal barWidth = gap * 1.5;
    // The bar is as tall as the drawn rows, but at least three text lines so that both end labels
    // fit.
    const qreal barHeight = std::max(std::min(gridHeight, rows.size() * cellHeight), metrics.height() * 3);
    // An image rather than a gradient: SVG readers disagree on the gradients QSvgGenerator writes.
    QImage scale(1, 256, QImage::Format_RGB32);
    for (int i = 0; i < 256; ++i)
        scale.setPixelColor(0, 255 - i, Viridis(i / 255.0));
    // Smooth scaling blends the 256 rows when the bar is stretched.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(barLeft, top, barWidth, barHeight), scale);
    painter.setPen(Qt::black);
    const qreal textLeft = barLeft + barWidth + gap / 2;
    const qreal textWidth = area.right() - textLeft;
    auto percent = [](double v) { return QString::number(v, 'f', 1) + " %"; };
    painter.drawText(QRectF(textLeft, top, textWidth, metrics.height()), Qt::AlignLeft | Qt::AlignTop, percent(high));
    painter.drawText(QRectF(textLeft, top + barHeight - metrics.height(), textWidth, metrics.height()),
        Qt::AlignLeft | Qt::AlignBottom, percent(low));
    painter.restore();
}

// ----- Painters and files ----------------------------------------------------------------------

Painter LorenzPainter(LorenzData data)
{
    // The data are moved into the closure, so the Painter keeps its own copy. Every call builds a
    // new chart from it.
    return [data = std::move(data)](QPainter& painter, const QRectF& area) {
        paintChart(painter, area, [&](QChart& chart) { DrawLorenz(chart, data); });
    };
}

Painter TrendPainter(TrendData data)
{
    return [data = std::move(data)](QPainter& painter, const QRectF& area) {
        paintChart(painter, area, [&](QChart& chart) { DrawGiniTrend(chart, data); });
    };
}

Painter ProfilePainter(ProfileData data)
{
    // The profile needs no QChart and paints straight onto the given painter.
    return [data = std::move(data)](QPainter& painter, const QRectF& area) { PaintMonthProfile(painter, area, data); };
}

QByteArray RenderSvg(const Painter& paint, QSize size, const QString& title)
{
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    // A view box equal to the size makes one SVG unit one pixel.
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(96);
    generator.setTitle(PrintableText(title).toHtmlEscaped());
    {
        // The painter is scoped so that it ends, finishing the SVG document, before the buffer is
        // returned.
        QPainter painter(&generator);
        paint(painter, QRectF(QPointF(0, 0), size));
    }
    return svg;
}

QImage RenderImage(const Painter& paint, QSize size, qreal scale)
{
    // QImage would try to allocate whatever it is asked for; a mistyped size must not take the
    // machine's memory.
    const QSize pixels = size * scale;
    if (pixels.isEmpty() || pixels.width() > MaxImageSide || pixels.height() > MaxImageSide
        || qint64(pixels.width()) * pixels.height() > MaxImagePixels)
        return QImage();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Allocation can still fail within the bounds, and the null image is then passed on.
    if (image.isNull())
        return image;
    // The pixel ratio lets the painter work in logical units, so `area` is the unscaled size.
    image.setDevicePixelRatio(scale);
    // The format has an alpha channel, so the image is filled white to give an opaque background.
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(0, 0), size));
    return image;
}

std::optional<ImageFormat> ImageFormatOf(const QString& path)
{
    // Only the text after the last dot counts, in any case, e.g. "chart.PNG" is a PNG.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "svg")
        return ImageFormat::Svg;
    if (suffix == "png")
        return ImageFormat::Png;
    return std::nullopt;
}

bool WriteChartFile(const Painter& paint, const QString& path, QSize size, QString& error)
{
    const std::optional<ImageFormat> format = ImageFormatOf(path);
    if (!format) {
        error = QString("%1: the file name must end in .svg or .png").arg(path);
        return false;
    }
    QByteArray bytes;
    if (*format == ImageFormat::Svg) {
        // The SVG title is the file name without its last extension, e.g. "gini.2020.svg" gives
        // "gini.2020".
        bytes = RenderSvg(paint, size, QFileInfo(path).completeBaseName());
    } else {
        const QImage image = RenderImage(paint, size);
        if (image.isNull()) {
            // The bounds apply to the doubled image, so the message halves the side and quarters
            // the pixel count: 8192 per side and 16 million pixels.
            error = QString("%1: cannot make an image of %2x%3 pixels at twice the scale (from 1x1 to %4x%4, "
                            "%5 million pixels at most)")
                        .arg(path)
                        .arg(size.width())
                        .arg(size.height())
                        .arg(MaxImageSide / 2)
                        .arg(MaxImagePixels / 4 / 1000000);
            return false;
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The PNG is encoded into memory first, so the file write below receives a complete set of
        // bytes.
        image.save(&buffer, "PNG");
    }
    std::string failed;
    // encodeName turns the path into the local file-name encoding expected by WriteOutputFile, and
    // its failure text becomes `error`.
    if (!WriteOutputFile(
            QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), bytes.size()), failed)) {
        error = QString::fromStdString(failed);
        return false;
    }
    return true;
}

} // namespace gini::charts

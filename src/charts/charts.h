#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QChart;
class QPainter;

namespace gini::charts {

// Each chart is drawn by one function, whatever it is drawn for: the window's panel fills its own
// QChart, a page or an image file paints the same chart through a Painter.

inline constexpr std::size_t MaxLorenzCurves = 40;
// A profile grid taller than this is unreadable on a page and weighs megabytes as SVG.
inline constexpr std::size_t MaxProfileRows = 60;
// Beyond this the axis arithmetic (span, tick steps) would overflow.
inline constexpr double AxisLimit = 1e300;

// The text with every control character (which no SVG file may hold) and every mark that turns
// the text's direction (which would reverse the figures beside it) shown as U+FFFD.
QString PrintableText(const QString& text);

// The `limit` positions out of `count` chosen evenly, first and last included, ascending.
std::vector<std::size_t> ChooseEvenly(std::size_t count, std::size_t limit);

// One year's curve: the cumulative percentages of its ranked months, smallest month first.
struct LorenzCurve {
    QString label;
    std::array<double, 12> cumPercent {};
};

struct LorenzData {
    QString title;
    std::vector<LorenzCurve> curves;
    // For a small panel: small type, no axis titles, fewer labels.
    bool compact = false;
    // One curve alone is shaded against the line of equality and named "Lorenz curve"; with more,
    // the first and last are strong and named by their labels, the others faint.
};

// Small type, thin margins and no axis titles, so a chart a few hundred pixels wide keeps its
// labels whole.
void MakeCompact(QChart& chart);

// The curves actually drawn: all, or MaxLorenzCurves of them chosen evenly. A curve with a point
// that is not a finite number is left out: a gap is not a curve.
std::vector<std::size_t> DrawnLorenzCurves(const LorenzData& data);
void DrawLorenz(QChart& chart, const LorenzData& data);
// The caption that says which curves are drawn, e.g. "40 of 120 years, chosen evenly".
QString LorenzCaption(const LorenzData& data);

// Lines across the years: the Gini first, then optional further indices. A missing value is a
// break in the line, never a point at 0.
struct TrendLine {
    QString name;
    std::vector<std::optional<double>> values; // one for each label
    bool rightAxis = false; // for an index on another scale (months-equivalent, 1 to 12)
};

struct TrendData {
    QString title;
    QStringList labels; // the years, in order
    std::vector<TrendLine> lines; // lines[0] is the one whose least-squares trend is drawn
};

// Least-squares slope per year of a line against the year's position; empty with fewer than two
// values.
std::optional<double> TrendSlope(const std::vector<std::optional<double>>& values);
void DrawGiniTrend(QChart& chart, const TrendData& data);

// The month profile: one row a year, one column a month from the season's first month, each cell
// coloured by the month's share of its year.
struct ProfileRow {
    QString label;
    std::optional<std::array<double, 12>> sharePercent; // in the year's own order; empty: no shares
    QString note; // said in place of the cells when there are no shares
};

struct ProfileData {
    QString title;
    int firstMonth = 1; // 1 = January
    std::vector<ProfileRow> rows;
};

// The rows drawn: all, or MaxProfileRows of them chosen evenly.
std::vector<std::size_t> DrawnProfileRows(const ProfileData& data);
QString ProfileCaption(const ProfileData& data);
void PaintMonthProfile(QPainter& painter, const QRectF& area, const ProfileData& data);
// The colour of a value between 0 and 1 on the viridis scale, which stays readable in grey and
// for colour-blind readers.
QColor Viridis(double fraction);
// Short month names from the season's first month.
QStringList MonthHeadings(int firstMonth);

// A chart ready to paint into any rectangle.
using Painter = std::function<void(QPainter&, const QRectF&)>;
Painter LorenzPainter(LorenzData data);
Painter TrendPainter(TrendData data);
Painter ProfilePainter(ProfileData data);

// SVG document of the chart, `size` in pixels at 96 DPI.
QByteArray RenderSvg(const Painter& painter, QSize size, const QString& title);
// Bounds of an image file in device pixels: 64 million pixels are 256 MB in memory.
inline constexpr int MaxImageSide = 16384;
inline constexpr qint64 MaxImagePixels = 64'000'000;
// The chart as an image of `size` logical pixels drawn at `scale` (so 2 gives twice the pixels);
// a null image when the size is empty or beyond the bounds above.
QImage RenderImage(const Painter& painter, QSize size, qreal scale = 2);

enum class ImageFormat { Svg, Png };
// The format a file name asks for by its extension, or none.
std::optional<ImageFormat> ImageFormatOf(const QString& path);
// Writes the chart to `path` (SVG or PNG by its extension) through a temporary file that replaces
// the target only when complete. False with `error` naming the file and the reason.
bool WriteChartFile(const Painter& painter, const QString& path, QSize size, QString& error);

} // namespace gini::charts

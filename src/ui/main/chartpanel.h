#pragma once

#include <QList>
#include <QWidget>

#include <array>

class QBarSet;
class QBarCategoryAxis;
class QChart;
class QChartView;
class QValueAxis;

namespace gini {

// The chart panel beside the text: twelve points drawn as bars numbered 1 to 12 under a caption,
// or, under the caption "Months sorted & accumulated", as the Lorenz curve they are: a line from 0 at
// month 0 through the twelve cumulative percentages, beside the line of equality.
// It is driven through four properties only, each of which is assigned, never read back by the
// analysis:
//   PointValue    one number per assignment; the last twelve assigned are points 1 to 12, the
//                 oldest first. A complete row of twelve so always replaces the points, whatever
//                 a broken-off row before it left behind.
//   DrawAction    2 draws the twelve points under the current caption; the drawing stays until the
//                 next 2. 4 leaves the drawing in view. Other codes do nothing.
//   ChartCaption  the caption of the next drawing.
//   Setting1      kept, with no effect on the drawing.
// A point that is not a finite number is drawn as no bar and left out of the value axis; a Lorenz
// curve with such a point is not drawn at all (a year without shares).
class ChartPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double PointValue READ PointValue WRITE setPointValue)
    Q_PROPERTY(int DrawAction READ DrawAction WRITE setDrawAction)
    Q_PROPERTY(QString ChartCaption READ ChartCaption WRITE setChartCaption)
    Q_PROPERTY(int Setting1 READ Setting1 WRITE setSetting1)

public:
    static constexpr int PointCount = 12;
    static constexpr int Draw = 2;
    static constexpr int KeepInView = 4;
    static constexpr const char* LorenzCaption = "Months sorted & accumulated";

    explicit ChartPanel(QWidget* parent = nullptr);
    ~ChartPanel() override;

    double PointValue() const { return m_lastValue; }
    void setPointValue(double value);
    int DrawAction() const { return m_drawAction; }
    void setDrawAction(int action);
    QString ChartCaption() const { return m_caption; }
    void setChartCaption(const QString& caption);
    int Setting1() const { return m_setting1; }
    void setSetting1(int setting);

    // Points 1 to 12 as they stand now, and as the last drawing showed them.
    QList<double> Points() const;
    QList<double> DrawnPoints() const { return m_drawnPoints; }
    // The caption on screen, which is the caption of the last drawing.
    QString DrawnCaption() const { return m_drawnCaption; }
    // Whether the last drawing was a Lorenz curve.
    bool DrawnLorenz() const { return Chart() != m_chart; }
    int DrawCount() const { return m_drawCount; }

    // The chart on show: the bar chart, or the last Lorenz curve's.
    QChart* Chart() const;

private:
    void draw();
    bool compact() const;

    std::array<double, PointCount> m_points;
    int m_next = 0; // where the next PointValue goes, the oldest point
    double m_lastValue;
    int m_drawAction = 0;
    QString m_caption;
    QString m_drawnCaption;
    int m_setting1 = 0;
    QList<double> m_drawnPoints;
    int m_drawCount = 0;

    QChart* m_chart; // the bar chart
    QChartView* m_view;
    QBarSet* m_bars;
    QBarCategoryAxis* m_months;
    QValueAxis* m_values;
    bool m_compactBars = false;
};

} // namespace gini

#pragma once

#include <QDebug>
#include <QMetaType>

namespace gini {

// A window's place and size in twips, single precision as the windows hold them: Left and Top
// of its outer top-left corner, Width and Height of its outer size.
struct TwipsRect {
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;
    bool operator==(const TwipsRect&) const = default;
};

QDebug operator<<(QDebug debug, const TwipsRect& rect);

// The main window at start-up: 90 % of the screen's width and 75 % of its height, centred.
TwipsRect MainWindowGeometry(float screenWidth, float screenHeight);

// The chart panel inside the main window's client area, from the main window's geometry as
// MainWindowGeometry set it. The main window's screen position enters the formula, not 0: the
// panel so ends up right of the text, in the upper part of the client area.
TwipsRect ChartPanelGeometry(const TwipsRect& main);

} // namespace gini

Q_DECLARE_METATYPE(gini::TwipsRect)

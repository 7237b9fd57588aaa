#pragma once

#include <QString>

namespace gini {

class ChartPanel;
class TextArea;

// The text area paints its characters itself and the chart draws into a graphics scene, so
// neither is anything a screen reader could read by default. These interfaces expose the page's
// text (as a read-only text with character positions on the page's grid) and the chart's
// caption and drawn values through Qt's accessibility framework.
//
// Installs the factory for both; the main window calls it, and calls after the first do nothing.
void InstallAccessibility();

// Tells assistive technology that the chart now shows something else.
void NotifyChartChanged(ChartPanel& chart);

// Tells assistive technology that the page now reads `now` instead of `before`.
void NotifyTextChanged(TextArea& area, const QString& before, const QString& now);

// The chart's drawn values as a screen reader speaks them: "1: 112, 2: 118, ...", with "no value"
// for a point that has none.
QString ChartValuesText(const ChartPanel& chart);

} // namespace gini

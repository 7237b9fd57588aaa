#pragma once

#include "textpage.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace gini {

// The main window's client area as a surface to print on: it paints a TextPage in a bold
// fixed-pitch font, one line height apart from the top-left corner, with no margin, no wrap and
// no scrolling. Whatever lies beyond the edges, or under the chart panel, is simply out of sight.
class TextArea : public QWidget {
    Q_OBJECT

public:
    explicit TextArea(QWidget* parent = nullptr);

    // Runs print operations on the page, then repaints.
    void Print(const std::function<void(TextPage&)>& print);
    void Clear();

    const TextPage& Page() const { return m_page; }
    QStringList Lines() const;
    // The page's lines joined by line feeds, as assistive technology reads it.
    QString PageText() const;

    // The width of one column: one character of the area's font.
    int ColumnWidth() const;
    int LineHeight() const;

    // "Courier", 9.6 points, bold; where Courier is missing, the system's fixed-pitch family.
    static QFont ReportFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextPage m_page;
};

} // namespace gini

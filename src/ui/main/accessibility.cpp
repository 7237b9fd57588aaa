/*
 * Gives the painted report page and the chart an accessible face through Qt's factory mechanism.
 * Once InstallAccessibility has registered Factory, Qt asks it for an interface when it needs one
 * for an object, and it answers only for the two widget classes, returning null otherwise so Qt's
 * defaults apply. The text interface rereads the TextArea's page text, line list and grid metrics
 * on every call and keeps no copy. The notify functions send change events only while an assistive
 * client is active.
 */
#include "accessibility.h"

#include "chartpanel.h"
#include "textarea.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <cmath>

namespace gini {
namespace {

    // The page as a read-only text: its lines joined by line feeds. Each character stands in its
    // own column of the page's grid, so offsets map to rectangles without any text layout.
    class TextAreaAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
    public:
        explicit TextAreaAccessible(TextArea* area)
            : QAccessibleWidget(area, QAccessible::StaticText)
        {
        }

        // Qt reaches the text interface only through this cast; without it a screen reader would
        // see a plain static-text widget with no access to characters.
        void* interface_cast(QAccessible::InterfaceType type) override
        {
            if (type == QAccessible::TextInterface)
                return static_cast<QAccessibleTextInterface*>(this);
            return QAccessibleWidget::interface_cast(type);
        }

        QString text(QAccessible::Text kind) const override
        {
            switch (kind) {
            case QAccessible::Name:
                return QStringLiteral("Report");
            case QAccessible::Value:
                // The value is the whole page, the same string that the offsets below index into.
                return area()->PageText();
            default:
                return QAccessibleWidget::text(kind);
            }
        }

        QAccessible::State state() const override
        {
            QAccessible::State state = QAccessibleWidget::state();
            state.readOnly = true;
            state.multiLine = true;
            return state;
        }

        // No selection and no caret: the page is only read.
        void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
        int selectionCount() const override { return 0; }
        void addSelection(int, int) override { }
        void removeSelection(int) override { }
        void setSelection(int, int, int) override { }
        int cursorPosition() const override { return 0; }
        void setCursorPosition(int) override { }
        void scrollToSubstring(int, int) override { }
        QString attributes(int offset, int* startOffset, int* endOffset) const override
        {
            *startOffset = *endOffset = offset;
            return QString();
        }

        QString text(int startOffset, int endOffset) const override
        {
            const QString page = area()->PageText();
            // Offsets are clamped into the page, and the end never falls before the start: on a
            // 10-character page, (-3, 50) reads characters 0 to 10 and (7, 2) reads nothing.
            startOffset = qBound(0, startOffset, int(page.size()));
            endOffset = qBound(startOffset, endOffset, int(page.size()));
            return page.mid(startOffset, endOffset - startOffset);
        }
        int characterCount() const override { return int(area()->PageText().size()); }

        QRect characterRect(int offset) const override
        {
            const QString page = area()->PageText();
            // The offset just past the last character is accepted and gives the cell after it.
            if (offset < 0 || offset > page.size())
                return QRect();
            const qsizetype lineStart = page.lastIndexOf(u'\n', offset - 1) + 1;
            const int line = int(page.left(lineStart).count(u'\n'));
            const int column = int(offset - lineStart);
            const int width = area()->ColumnWidth();
            const int height = area()->LineHeight();
            return QRect(area()->mapToGlobal(QPoint(column * width, line * height)), QSize(width, height));
        }

        int offsetAtPoint(const QPoint& point) const override
        {
            const QPoint at = area()->mapFromGlobal(point);
            if (at.x() < 0 || at.y() < 0)
                return -1;
            const QStringList lines = area()->Lines();
            // Integer division maps the point to a grid cell, with the cell size held at least 1
            // so it never divides by zero; a cell past the end of its line or below the last line
            // gives -1.
            const int line = at.y() / qMax(1, area()->LineHeight());
            const int column = at.x() / qMax(1, area()->ColumnWidth());
            if (line >= lines.size() || column >= lines[line].size())
                return -1;
            int offset = 0;
            for (int i = 0; i < line; ++i)
                offset += int(lines[i].size()) + 1;
            return offset + column;
        }

    private:
        // The cast holds because Factory builds this interface only for a TextArea.
        TextArea* area() const { return static_cast<TextArea*>(widget()); }
    };

    // The chart: its caption as the name, the drawn values as the value and description.
    class ChartPanelAccessible : public QAccessibleWidget {
    public:
        explicit ChartPanelAccessible(ChartPanel* chart)
            : QAccessibleWidget(chart, QAccessible::Chart)
        {
        }

        QString text(QAccessible::Text kind) const override
        {
            const auto* chart = static_cast<const ChartPanel*>(widget());
            switch (kind) {
            case QAccessible::Name:
                return chart->DrawnCaption();
            case QAccessible::Value:
            case QAccessible::Description:
                return ChartValuesText(*chart);
            default:
                return QAccessibleWidget::text(kind);
            }
        }
    };

    QAccessibleInterface* Factory(const QString& className, QObject* object)
    {
        if (className == QLatin1String(TextArea::staticMetaObject.className()))
            return new TextAreaAccessible(static_cast<TextArea*>(object));
        if (className == QLatin1String(ChartPanel::staticMetaObject.className()))
            return new ChartPanelAccessible(static_cast<ChartPanel*>(object));
        return nullptr;
    }

} // namespace

void InstallAccessibility()
{
    // The static initialiser runs the registration once, so later calls never install the factory
    // a second time.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void NotifyChartChanged(ChartPanel& chart)
{
    // Without an active assistive client no events are built at all.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent name(&chart, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    // The values are announced as a description change, matching the Description text the chart
    // interface returns.
    QAccessibleEvent values(&chart, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&values);
}

void NotifyTextChanged(TextArea& area, const QString& before, const QString& now)
{
    if (!QAccessible::isActive() || before == now)
        return;
    // The update starts at offset 0 and carries the whole old and new page, so a client replaces
    // the entire text rather than a changed span.
    QAccessibleTextUpdateEvent update(&area, 0, before, now);
    QAccessible::updateAccessibility(&update);
}

QString ChartValuesText(const ChartPanel& chart)
{
    QStringList values;
    const QList<double> points = chart.DrawnPoints();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const double value = points[i];
        // Points are numbered from 1; a NaN or infinite value reads "no value", and a finite one
        // keeps up to ten significant digits, so a third point of 112 reads "3: 112".
        values << QStringLiteral("%1: %2").arg(i + 1).arg(
            std::isfinite(value) ? QString::number(value, 'g', 10) : QStringLiteral("no value"));
    }
    return values.join(QStringLiteral(", "));
}

} // namespace gini

#include "textarea.h"

#include "accessibility.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>

namespace gini {

TextArea::TextArea(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("TextArea");
    setFont(ReportFont());
    // The system's window-background and window-text colours.
    setBackgroundRole(QPalette::Base);
    setForegroundRole(QPalette::Text);
    setAutoFillBackground(true);
}

QFont TextArea::ReportFont()
{
    QFont font("Courier");
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(9.6);
    font.setBold(true);
    return font;
}

void TextArea::Print(const std::function<void(TextPage&)>& print)
{
    // The page's text is put together only when a screen reader listens.
    const bool tell = QAccessible::isActive();
    const QString before = tell ? PageText() : QString();
    print(m_page);
    update();
    if (tell)
        NotifyTextChanged(*this, before, PageText());
}

void TextArea::Clear()
{
    Print([](TextPage& page) { page.Clear(); });
}

QStringList TextArea::Lines() const
{
    QStringList lines;
    for (const std::string& line : m_page.Lines())
        lines << QString::fromUtf8(line.data(), qsizetype(line.size()));
    return lines;
}

QString TextArea::PageText() const { return Lines().join(u'\n'); }

int TextArea::ColumnWidth() const { return fontMetrics().horizontalAdvance(QLatin1Char('0')); }

int TextArea::LineHeight() const { return fontMetrics().height(); }

void TextArea::paintEvent(QPaintEvent* event)
{
    // Until the first print the page is empty: the background is all there is, and the report
    // font is not loaded for nothing while the window starts.
    const std::vector<std::string>& lines = m_page.Lines();
    if (lines.empty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics = fontMetrics();
    const int column = ColumnWidth();
    const int lineHeight = LineHeight();
    const QRect dirty = event->rect();
    int top = 0;
    // Each character in its own column, so print zones line up even where the font that stands
    // in for Courier is not strictly fixed-pitch.
    for (const std::string& line : lines) {
        if (top > dirty.bottom())
            break;
        if (top + lineHeight > dirty.top()) {
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (line[i] != ' ')
                    painter.drawText(int(i) * column, top + metrics.ascent(), QString(QChar::fromLatin1(line[i])));
            }
        }
        top += lineHeight;
    }
}

} // namespace gini

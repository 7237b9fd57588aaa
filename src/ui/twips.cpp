#include "twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace gini {

Twips::Twips(const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (screen->logicalDotsPerInchX() > 0)
        m_perPixelX = PerInch / screen->logicalDotsPerInchX();
    if (screen->logicalDotsPerInchY() > 0)
        m_perPixelY = PerInch / screen->logicalDotsPerInchY();
    const QSize size = screen->geometry().size();
    m_screen = QSizeF(size.width() * m_perPixelX, size.height() * m_perPixelY);
}

int Twips::toPixelsX(double twips) const { return int(std::lround(twips / m_perPixelX)); }

int Twips::toPixelsY(double twips) const { return int(std::lround(twips / m_perPixelY)); }

QRect Twips::toPixels(double left, double top, double width, double height) const
{
    // The far edges are rounded, not the sizes, so that neighbours meet without a gap.
    const int x = toPixelsX(left);
    const int y = toPixelsY(top);
    return QRect(x, y, toPixelsX(left + width) - x, toPixelsY(top + height) - y);
}

float Twips::fromPixelsX(int pixels) const { return float(pixels * m_perPixelX); }

float Twips::fromPixelsY(int pixels) const { return float(pixels * m_perPixelY); }

} // namespace gini

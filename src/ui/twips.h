#pragma once

#include <QRect>
#include <QSizeF>

class QScreen;

namespace gini {

// The windows are laid out in twips, 1/1440 inch, as single-precision numbers; Qt places widgets
// in device-independent pixels. One conversion for every window: through the screen's logical
// DPI, so at 96 DPI a pixel is 15 twips and the layout scales with the user's font DPI setting.
class Twips {
public:
    static constexpr double PerInch = 1440.0;

    // The primary screen when none is given.
    explicit Twips(const QScreen* screen = nullptr);

    double perPixelX() const { return m_perPixelX; }
    double perPixelY() const { return m_perPixelY; }

    int toPixelsX(double twips) const;
    int toPixelsY(double twips) const;
    QRect toPixels(double left, double top, double width, double height) const;

    float fromPixelsX(int pixels) const;
    float fromPixelsY(int pixels) const;

    // The whole screen, in twips.
    QSizeF screenSize() const { return m_screen; }

private:
    double m_perPixelX = 15.0;
    double m_perPixelY = 15.0;
    QSizeF m_screen;
};

} // namespace gini

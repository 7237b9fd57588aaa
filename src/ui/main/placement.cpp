#include "placement.h"

namespace gini {

QDebug operator<<(QDebug debug, const TwipsRect& rect)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "TwipsRect(Left " << rect.Left << ", Top " << rect.Top << ", Width " << rect.Width << ", Height "
                    << rect.Height << ')';
    return debug;
}

TwipsRect MainWindowGeometry(float screenWidth, float screenHeight)
{
    TwipsRect main;
    main.Width = float(screenWidth * 0.9);
    main.Height = float(screenHeight * 0.75);
    main.Top = (screenHeight - main.Height) / 2;
    main.Left = (screenWidth - main.Width) / 2;
    return main;
}

TwipsRect ChartPanelGeometry(const TwipsRect& main)
{
    TwipsRect panel;
    panel.Height = float(main.Height * 0.6);
    panel.Width = main.Width / 2;
    panel.Top = float((main.Top + main.Height) - 1.8 * panel.Height);
    panel.Left = float((main.Left + main.Width) - 1.2 * panel.Width);
    return panel;
}

} // namespace gini

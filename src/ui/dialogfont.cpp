/*
 * Builds the single font both dialogs share, trying its family list in order before a generic sans
 * serif.
 */
#include "dialogfont.h"

#include <QStringList>

namespace gini {

QFont DialogFont()
{
    QFont font(QStringList { QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("Liberation Sans"), QStringLiteral("Arial") });
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(7.8);
    font.setBold(true);
    return font;
}

} // namespace gini

#pragma once

#include <QFont>

namespace gini {

// The font of the two dialogs, the chooser and the pause bar: "MS Sans Serif", 7.8 points, bold.
// Linux has no MS Sans Serif, so the same list of stand-ins is tried for both, and the two never
// end up in different families.
QFont DialogFont();

} // namespace gini

#pragma once

// The year record's fixtures for the tests of the computation and the screens: its types for
// data-driven tables, and the worked example year.

#include "lorenz.h"
#include "testsupport.h"
#include "yearrecord.h"

Q_DECLARE_METATYPE(gini::MonthValues)
Q_DECLARE_METATYPE(gini::Shares)

namespace gini::test {

// The year every part of the computation is checked against, January to December: ranked it is
// 30, 40, 50, 50, 60, 70, 80, 90, 100, 120, 150, 160, a total of 1000 and a Gini of 0.272.
inline constexpr MonthValues WorkedExample { 40, 30, 50, 70, 90, 120, 160, 150, 100, 80, 50, 60 };

} // namespace gini::test

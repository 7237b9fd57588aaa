#pragma once

#include "seasonstatistics.h"

#include <vector>

namespace gini {

// The coefficients' bits, as SeasonStatistics keeps them, turned into sort keys where they are:
// whole numbers in the values' order (-0 and 0 one key), so that merges compare without a jump.
void TurnIntoKeys(std::vector<GiniBlock>& runs);

// The Mann-Kendall figures of a sequence held as sort keys in runs, in time order (reversed:
// newest first). Each run is sorted where it is; memory beyond the runs is about two runs' length.
MannKendallResult MannKendallOfRuns(std::vector<GiniBlock>& runs, bool reversed);

} // namespace gini

/*
 * Both methods replace an earlier entry of the same key in place, keeping its position, and append
 * a new one otherwise. A file read twice therefore leaves one entry per decision or option, in the
 * order first made, holding the last value.
 */
#include "readingplan.h"

#include <algorithm>

namespace gini {

void ReadingPlan::Decide(const std::string& what, const std::string& settled)
{
    const auto found
        = std::find_if(Decisions.begin(), Decisions.end(), [&](const Decision& d) { return d.What == what; });
    if (found != Decisions.end())
        found->Settled = settled;
    else
        Decisions.push_back({ what, settled });
}

void ReadingPlan::State(const std::string& option, const std::string& value)
{
    const auto found = std::find_if(Options.begin(), Options.end(), [&](const auto& o) { return o.first == option; });
    if (found != Options.end())
        found->second = value;
    else
        Options.emplace_back(option, value);
}

} // namespace gini

#pragma once

namespace gini {

// Whether this process may run on more than one processor at once (its affinity, as taskset sets
// it). On one, a second thread only takes turns with the first and adds the cost of the handover.
bool SecondProcessor();

} // namespace gini

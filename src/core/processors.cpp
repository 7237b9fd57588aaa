#include "processors.h"

#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace gini {

bool SecondProcessor()
{
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return CPU_COUNT(&allowed) > 1;
#endif
    return std::thread::hardware_concurrency() != 1;
}

} // namespace gini

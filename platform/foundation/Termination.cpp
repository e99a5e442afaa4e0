/*
 * Keeps one process-wide atomic flag, which one function sets and the other reads.
 */
#include "platform/foundation/Termination.h"

#include <atomic>

namespace ns {

namespace {
std::atomic<bool> requested{false};
} // namespace

void noteTerminationRequested()
{
    requested.store(true);
}

bool terminationRequested()
{
    return requested.load();
}

} // namespace ns

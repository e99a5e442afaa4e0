/*
 * Counts calls under one mutex and gives tests a gate inside getBrushMap: hold it, start the
 * worker, wait until it has entered, then release.
 */
#include "app/page/testing/ProjectBrushesManagerDouble.h"

namespace pagetest {

bool ProjectBrushesManagerDouble::hasBrushes()
{
    std::lock_guard lock(mutex);
    return has;
}

void ProjectBrushesManagerDouble::getBrushMap(BrushMap*)
{
    std::unique_lock lock(mutex);
    entered_ = true;
    changed_.notify_all();
    // The wait gives up the mutex while it blocks, so releaseBrushMap can take it; without a hold
    // it returns at once.
    changed_.wait(lock, [&] { return !held_; });
}

void ProjectBrushesManagerDouble::refreshBrushes()
{
    std::lock_guard lock(mutex);
    ++refreshes;
}

void ProjectBrushesManagerDouble::collectUnused()
{
    std::lock_guard lock(mutex);
    ++collected;
}

void ProjectBrushesManagerDouble::holdBrushMap()
{
    std::lock_guard lock(mutex);
    held_ = true;
}

void ProjectBrushesManagerDouble::waitUntilBrushMapEntered()
{
    std::unique_lock lock(mutex);
    // entered_ stays true after the first call, so later waits return at once.
    changed_.wait(lock, [&] { return entered_; });
}

void ProjectBrushesManagerDouble::releaseBrushMap()
{
    std::lock_guard lock(mutex);
    held_ = false;
    changed_.notify_all();
}

} // namespace pagetest

#include "engine/view/ViewCoordinator.h"

namespace view {

ViewCoordinator& ViewCoordinator::instance()
{
    // Never destroyed: a page a process still holds at its exit goes in the exit's teardown, in an order nothing
    // chose, and its views leave this coordinator as they go.
    static auto* coordinator = new ViewCoordinator;
    return *coordinator;
}

void ViewCoordinator::notifyPending()
{
    if (pending_)
        return;
    pending_ = true;
    dispatchEvent(PendingViews());
}

void ViewCoordinator::updateViews()
{
    pending_ = false;
    dispatchEvent(UpdateViews());
}

} // namespace view

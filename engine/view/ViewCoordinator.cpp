#include "engine/view/ViewCoordinator.h"

namespace view {

ViewCoordinator& ViewCoordinator::instance()
{
    static ViewCoordinator coordinator;
    return coordinator;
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

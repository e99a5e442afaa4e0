/*
 * Routes render-group notices through one process-wide coordinator, with a local fallback while
 * none is registered, and announces them on the main thread at most once between calls of
 * updateGroups(), which clears the flag.
 */
#include "engine/view/RenderCoordination.h"

#include "platform/foundation/RunLoop.h"

#include <atomic>

namespace view {

namespace {
std::atomic<RenderCoordination*>& slot()
{
    static std::atomic<RenderCoordination*> installed{nullptr};
    return installed;
}
} // namespace

RenderCoordination& RenderCoordination::instance()
{
    if (RenderCoordination* installed = slot().load())
        return *installed;
    static RenderCoordination fallback;
    return fallback;
}

void RenderCoordination::setInstance(RenderCoordination* coordination)
{
    slot().store(coordination);
}

void RenderCoordination::notifyPending()
{
    if (!ns::RunLoop::isMainThread()) {
        ns::RunLoop::performOnMainThread([this] { notifyPending(); }, false, ns::RunLoopMode::Common);
        return;
    }
    if (pending_)
        return;
    // Set before dispatching, so a listener that calls notifyPending() again returns early instead
    // of recursing.
    pending_ = true;
    dispatchEvent(PendingGroups());
}

void RenderCoordination::updateGroups()
{
    pending_ = false;
}

void RenderCoordination::suspend(bool) {}

void RenderCoordination::resume() {}

} // namespace view

#pragma once

#include "engine/base/MultiEventDispatcher.h"

namespace view {

// Some render group needs its GPU contents brought up to date.
struct PendingGroups : base::Event {};

// What the frame loop needs of the render-group coordinator: its pending notice, the group update and
// the suspension of the render worker. The render-group coordinator stands behind it.
class RenderCoordination : public base::MultiEventDispatcher<PendingGroups> {
public:
    // The process's coordination; a stand-in that only announces until the render groups register theirs.
    static RenderCoordination& instance();
    static void setInstance(RenderCoordination* coordination);

    // Any thread; announced on the main thread, once until the next update.
    virtual void notifyPending();
    virtual void updateGroups();
    // With `wait`, returns once the running render job has finished.
    virtual void suspend(bool wait);
    virtual void resume();

protected:
    bool pending_ = false;
};

} // namespace view

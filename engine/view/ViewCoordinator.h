#pragma once

#include "engine/base/events/MultiEventDispatcher.h"

namespace view {

// Some host view asked for an update since the last one.
struct PendingViews : base::Event {};
// Every host view brings its strategy up to date.
struct UpdateViews : base::Event {};

// Where host views ask for a view update; the frame loop answers with one update per cycle. Main thread.
class ViewCoordinator : public base::MultiEventDispatcher<UpdateViews, PendingViews> {
public:
    static ViewCoordinator& instance();
    ViewCoordinator() = default;

    // At most one PendingViews between two updates, however many views ask.
    void notifyPending();
    void updateViews();
    bool pending() const { return pending_; }

private:
    bool pending_ = false;
};

} // namespace view

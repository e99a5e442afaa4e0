#pragma once

#include "engine/renderer/groups/RenderGroup.h"

#include <memory>

namespace artwork {
class AnimationCoordinator;
struct ChangeAnimationRate;
struct RunningAnimations;
} // namespace artwork

namespace ca {
class DisplayLink;
}

namespace renderer {
struct PendingGroups;
}

namespace view {
class ViewCoordinator;
struct PendingViews;
} // namespace view

// The frame loop: one display link on the main run loop that steps the animations, then the pending host
// views, then the pending render groups. The link runs only while animations do; view and group changes
// come through one immediate perform at a time. Main thread only.
class IOSComponentCoordinator : public std::enable_shared_from_this<IOSComponentCoordinator> {
public:
    static IOSComponentCoordinator& instance();
    // A loop over the given coordinators, on the main run loop as it is now (tests make one per case).
    static std::shared_ptr<IOSComponentCoordinator> create(artwork::AnimationCoordinator& animations,
                                                           view::ViewCoordinator& views);
    ~IOSComponentCoordinator();
    IOSComponentCoordinator(const IOSComponentCoordinator&) = delete;
    IOSComponentCoordinator& operator=(const IOSComponentCoordinator&) = delete;

    // Blocks until the running render job, if any, has finished.
    void suspend();
    void prepareToSuspend();
    void resume();
    void didEnterBackground();
    void didBecomeActive();
    bool isSuspended() const { return suspended_; }
    bool respondsToApplicationStateChanges() const { return respondsToApplicationStateChanges_; }
    void setRespondsToApplicationStateChanges(bool responds) { respondsToApplicationStateChanges_ = responds; }

    void scheduleAnimations(const artwork::RunningAnimations& event);
    void changeAnimationRate(const artwork::ChangeAnimationRate& event);
    void scheduleViews(const view::PendingViews& event);
    void scheduleRender(const renderer::PendingGroups& event);
    void scheduleImmediate();
    void handleTimer();
    void handleImmediate();
    void update();

    const ca::DisplayLink& displayLink() const { return *timer_; }
    double animationInterval() const { return animationInterval_; }

private:
    IOSComponentCoordinator(artwork::AnimationCoordinator& animations, view::ViewCoordinator& views);
    void init();
    void setFrameInterval();

    bool suspended_ = false;
    bool quashed_ = false;
    double animationInterval_ = 1.0;
    bool scheduled_ = false;
    bool updating_ = false;
    std::shared_ptr<ca::DisplayLink> timer_;
    double lastAnimationTime_ = 0;
    int animationCount_ = 0;
    artwork::AnimationCoordinator* animationCoordinator_;
    bool viewPending_ = false;
    view::ViewCoordinator* viewCoordinator_;
    bool renderPending_ = false;
    renderer::RenderGroup::Coordinator* renderCoordinator_;
    bool respondsToApplicationStateChanges_ = true;
    bool listening_ = false;
};

/*
 * Drives animations, view updates and render groups from one pass, update(), on the main run loop.
 * Two triggers lead there: a display link that runs while animations do, and a one-shot callback
 * queued when views or groups report pending work. The pending flags carry that work until a pass
 * takes it. While suspended, a pass does nothing but note that it was missed, and resume() makes
 * up for it.
 */
#include "engine/view/host/IOSComponentCoordinator.h"

#include "engine/artwork/Animation.h"
#include "engine/view/ViewCoordinator.h"
#include "platform/ca/DisplayLink.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/kernel/Application.h"

#include <exception>

IOSComponentCoordinator& IOSComponentCoordinator::instance()
{
    // Never released: the loop lives as long as the process.
    static auto* loop = new std::shared_ptr<IOSComponentCoordinator>(
        create(artwork::AnimationCoordinator::instance(), view::ViewCoordinator::instance()));
    return **loop;
}

// Setup is kept out of the constructor because weak_from_this() and shared_from_this() work only
// once a shared pointer owns the object.
std::shared_ptr<IOSComponentCoordinator> IOSComponentCoordinator::create(artwork::AnimationCoordinator& animations,
                                                                         view::ViewCoordinator& views)
{
    std::shared_ptr<IOSComponentCoordinator> loop(new IOSComponentCoordinator(animations, views));
    loop->init();
    return loop;
}

IOSComponentCoordinator::IOSComponentCoordinator(artwork::AnimationCoordinator& animations,
                                                 view::ViewCoordinator& views)
    : animationCoordinator_(&animations), viewCoordinator_(&views),
      renderCoordinator_(&renderer::RenderGroup::Coordinator::instance())
{
}

void IOSComponentCoordinator::init()
{
    suspended_ = false;
    quashed_ = false;
    animationInterval_ = 1.0;

    // The observers hold the loop weakly, so they neither keep it alive nor touch it once it is
    // gone.
    std::weak_ptr<IOSComponentCoordinator> weak = weak_from_this();
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::ApplicationDidEnterBackgroundNotification, nullptr, [weak](const ns::Notification&) {
        if (auto loop = weak.lock())
            loop->didEnterBackground();
    });
    center.addObserver(this, ui::ApplicationDidBecomeActiveNotification, nullptr, [weak](const ns::Notification&) {
        if (auto loop = weak.lock())
            loop->didBecomeActive();
    });

    respondsToApplicationStateChanges_ = true;
    scheduled_ = false;

    // The default mode only: while a touch is tracked the link rests and immediate updates carry on.
    timer_ = ca::DisplayLink::create(
        ns::Selector::weak(shared_from_this(), "handleTimer:", &IOSComponentCoordinator::handleTimer));
    timer_->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Default);
    // The link rests until scheduleAnimations() reports a running animation or
    // changeAnimationRate() a rate other than zero.
    timer_->setPaused(true);
    setFrameInterval();

    lastAnimationTime_ = 0;
    animationCount_ = 0;

    animationCoordinator_->addEventListener(*this, &IOSComponentCoordinator::scheduleAnimations);
    animationCoordinator_->addEventListener(*this, &IOSComponentCoordinator::changeAnimationRate);
    viewPending_ = false;
    viewCoordinator_->addEventListener(*this, &IOSComponentCoordinator::scheduleViews);
    renderPending_ = false;
    renderCoordinator_->addEventListener(*this, &IOSComponentCoordinator::scheduleRender);
    listening_ = true;
    // A loop that went before answering leaves its coordinators pending; they would never notify again.
    if (viewCoordinator_->pending())
        scheduleViews(view::PendingViews());
    if (renderCoordinator_->pending())
        scheduleRender(renderer::PendingGroups());

    animationInterval_ = 1.0 / animationCoordinator_->maximumRate();
    setFrameInterval();
}

IOSComponentCoordinator::~IOSComponentCoordinator()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (timer_)
        timer_->invalidate();
    if (listening_) {
        animationCoordinator_->removeEventListener(*this, &IOSComponentCoordinator::scheduleAnimations);
        animationCoordinator_->removeEventListener(*this, &IOSComponentCoordinator::changeAnimationRate);
        viewCoordinator_->removeEventListener(*this, &IOSComponentCoordinator::scheduleViews);
        renderCoordinator_->removeEventListener(*this, &IOSComponentCoordinator::scheduleRender);
    }
}

// Turns the interval in seconds into whole display frames, dropping any fraction. At 60 frames a
// second, 0.25 s becomes 15 frames and 1/40 s, which is 1.5 frames, becomes 1.
void IOSComponentCoordinator::setFrameInterval()
{
    timer_->setFrameInterval(static_cast<int>(animationInterval_ * ca::DisplayLink::kFramesPerSecond));
}

void IOSComponentCoordinator::suspend()
{
    suspended_ = true;
    renderCoordinator_->suspend(true);
}

// Stops passes just as suspend() does; the two differ only in the flag given to the render
// coordinator.
void IOSComponentCoordinator::prepareToSuspend()
{
    suspended_ = true;
    renderCoordinator_->suspend(false);
}

void IOSComponentCoordinator::resume()
{
    suspended_ = false;
    renderCoordinator_->resume();
    // However many passes were missed, one makes up for them, since the pending flags were left
    // standing. A resume with nothing missed queues no pass.
    if (quashed_) {
        quashed_ = false;
        scheduleImmediate();
    }
}

void IOSComponentCoordinator::didEnterBackground()
{
    if (respondsToApplicationStateChanges_)
        suspend();
}

void IOSComponentCoordinator::didBecomeActive()
{
    if (respondsToApplicationStateChanges_)
        resume();
}

void IOSComponentCoordinator::scheduleAnimations(const artwork::RunningAnimations& event)
{
    animationCount_ = event.count;
    timer_->setPaused(animationCount_ == 0);
}

void IOSComponentCoordinator::changeAnimationRate(const artwork::ChangeAnimationRate& event)
{
    // Returning here keeps the division below from seeing zero and leaves the last interval in
    // place.
    if (event.rate == 0) {
        timer_->setPaused(true);
        return;
    }
    animationInterval_ = 1.0 / event.rate;
    setFrameInterval();
    timer_->setPaused(false);
}

void IOSComponentCoordinator::scheduleViews(const view::PendingViews&)
{
    viewPending_ = true;
    scheduleImmediate();
}

void IOSComponentCoordinator::scheduleRender(const renderer::PendingGroups&)
{
    renderPending_ = true;
    scheduleImmediate();
}

// Keeps at most one callback queued. A request made during an update leaves just its pending flag,
// which the end of update() picks up.
void IOSComponentCoordinator::scheduleImmediate()
{
    // A running update re-arms itself at its end.
    if (updating_ || scheduled_)
        return;
    scheduled_ = true;
    // The common modes, so updates also run while a touch is tracked.
    ns::RunLoop::main().performSelector(
        ns::Selector::weak(shared_from_this(), "handleImmediate", &IOSComponentCoordinator::handleImmediate),
        ns::Clock::Duration::zero(), ns::RunLoopMode::Common);
}

// A tick also serves pending views and groups, so a callback queued earlier may find nothing left
// to do.
void IOSComponentCoordinator::handleTimer()
{
    update();
}

void IOSComponentCoordinator::handleImmediate()
{
    // Cleared before the update, or the re-arming at its end would take this callback for one
    // still queued and return.
    scheduled_ = false;
    update();
}

void IOSComponentCoordinator::update()
{
    // Returns before any pending flag is cleared, so the work waits for resume().
    if (suspended_) {
        quashed_ = true;
        return;
    }
    const double now = ca::mediaTime();
    updating_ = true;
    try {
        // Immediate passes can fall between ticks, so animations advance only after most of an
        // interval has gone by. At 1/30 s the threshold is about 26.7 ms: a tick coming slightly
        // early at 30 ms counts, a pass after 10 ms does not.
        if (animationCount_ > 0 && now - lastAnimationTime_ >= 0.8 * animationInterval_) {
            animationCoordinator_->updateAnimations(ca::mediaTime());
            // Takes the time from the start of the pass, so a slow animation update does not push
            // the next one back.
            lastAnimationTime_ = now;
        }
        if (viewPending_) {
            // Cleared before the call, so that a view asking again during the update sets the flag
            // anew and gets another pass.
            viewPending_ = false;
            viewCoordinator_->updateViews();
        }
        // Groups made pending by the view update above are brought up to date in this same pass.
        if (renderPending_) {
            renderPending_ = false;
            renderCoordinator_->updateGroups();
        }
    } catch (const std::exception&) {
        // Dropped: the pending work left is re-armed below.
    }
    // Has to come before the re-arming, because scheduleImmediate() does nothing while an update
    // is marked as running.
    updating_ = false;
    if (viewPending_ || renderPending_)
        scheduleImmediate();
}

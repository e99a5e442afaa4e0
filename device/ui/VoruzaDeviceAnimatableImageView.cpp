/*
 * Steps an image view through its frames from a repeating timer on the main run loop. Each tick
 * moves the index and adds a fade to the layer, while starting, stopping and replacing the frames
 * all go through stopAnimating().
 */
#include "device/ui/VoruzaDeviceAnimatableImageView.h"

#include "platform/ca/Animation.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"

#include <chrono>

std::shared_ptr<VoruzaDeviceAnimatableImageView> VoruzaDeviceAnimatableImageView::create()
{
    return make<VoruzaDeviceAnimatableImageView>();
}

VoruzaDeviceAnimatableImageView::~VoruzaDeviceAnimatableImageView()
{
    if (timer_)
        timer_->invalidate();
}

void VoruzaDeviceAnimatableImageView::setAnimationImages(std::vector<cg::Image> images)
{
    stopAnimating();
    images_ = std::move(images);
}

void VoruzaDeviceAnimatableImageView::startAnimating()
{
    stopAnimating();
    // A strong capture would make a cycle of view, timer and callback, and the destructor that
    // invalidates the timer would not run.
    std::weak_ptr<VoruzaDeviceAnimatableImageView> weak =
        std::static_pointer_cast<VoruzaDeviceAnimatableImageView>(shared_from_this());
    timer_ = ns::Timer::create(
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(animationDuration())), true,
        [weak](ns::Timer&) {
            if (auto self = weak.lock())
                self->timerTick();
        });
    ns::RunLoop::main().addTimer(timer_, ns::RunLoopMode::Common);
}

void VoruzaDeviceAnimatableImageView::stopAnimating()
{
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    currentFrameIndex_ = 0;
}

void VoruzaDeviceAnimatableImageView::setCurrentFrameIndex(std::int64_t index)
{
    currentFrameIndex_ = index;
    // The index is stored even when no frame matches it. With 3 frames, index 7 shows nothing and
    // the next tick goes to 8 % 3 = 2.
    if (index >= 0 && std::size_t(index) < images_.size())
        setImage(images_[std::size_t(index)]);
}

void VoruzaDeviceAnimatableImageView::timerTick()
{
    if (images_.empty())
        return;
    // After a start the index is 0, so the first tick shows frame 1; with 3 frames, index 2 wraps
    // to 0.
    setCurrentFrameIndex((currentFrameIndex_ + 1) % std::int64_t(images_.size()));
    auto fade = ca::Transition::create();
    fade->setDuration(0.5);
    fade->setTimingFunction(ca::TimingFunction::EaseInEaseOut);
    layer()->addAnimation(fade, ca::Transition::kLayerKey);
}

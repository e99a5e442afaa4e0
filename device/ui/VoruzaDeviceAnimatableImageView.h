#pragma once

#include "platform/ui/controls/ImageView.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ns {
class Timer;
}

// An image view that steps through its frames on a repeating timer, cross-fading each change. The interval is
// the image view's animation duration, which the caller sets before starting.
class VoruzaDeviceAnimatableImageView : public ui::ImageView {
public:
    static std::shared_ptr<VoruzaDeviceAnimatableImageView> create();
    ~VoruzaDeviceAnimatableImageView() override;
    const char* className() const override { return "VoruzaDeviceAnimatableImageView"; }

    // Stops any animation and keeps the frames.
    void setAnimationImages(std::vector<cg::Image> images) override;
    const std::vector<cg::Image>& images() const { return images_; }
    // Restarts the timer.
    void startAnimating() override;
    // Drops the timer and rewinds to frame 0; the frame on screen stays.
    void stopAnimating() override;
    bool isAnimating() const override { return timer_ != nullptr; }

    std::int64_t currentFrameIndex() const { return currentFrameIndex_; }
    // Shows that frame; an index outside the frames shows nothing new.
    void setCurrentFrameIndex(std::int64_t index);
    // One step: the next frame, wrapping, with a half-second fade.
    void timerTick();

protected:
    friend class ui::View;
    VoruzaDeviceAnimatableImageView() = default;

private:
    std::vector<cg::Image> images_;
    std::shared_ptr<ns::Timer> timer_;
    std::int64_t currentFrameIndex_ = 0;
};

#pragma once

#include "platform/ui/kernel/View.h"
#include "publish/airplay/AirplayAnimation.h"

#include <memory>

namespace ui {
class ActivityIndicatorView;
class Button;
} // namespace ui
class GXImageView;

// The slideshow's small remote for the host's interface: the current object's cover, previous, play/pause and
// next in a centred strip, and a button that folds the control down to itself at the right edge.
class AirplayPlaybackControl : public ui::View {
public:
    // At (8, 0), as wide as the main screen's shorter side less 16, 48 high.
    static std::shared_ptr<AirplayPlaybackControl> create();
    static std::shared_ptr<AirplayPlaybackControl> createWithFrame(const ui::Rect& frame);
    const char* className() const override { return "AirplayPlaybackControl"; }

    const std::shared_ptr<ui::View>& controlsContainer() const { return controlsContainer_; }
    const std::shared_ptr<ui::Button>& prevButton() const { return prevButton_; }
    const std::shared_ptr<ui::Button>& playPauseButton() const { return playPauseButton_; }
    const std::shared_ptr<ui::Button>& nextButton() const { return nextButton_; }
    const std::shared_ptr<ui::Button>& airplayButton() const { return airplayButton_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& loadingActivityIndicatorView() const { return loading_; }
    const std::shared_ptr<GXImageView>& coverImageView() const { return coverImageView_; }
    bool isControlVisible() const { return controlVisible_; }

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    void toggleControlVisibility();
    void setControlVisible(bool visible);
    // Only inside a superview: open across it, or folded to 60 points at its right edge.
    void setControlVisible(bool visible, AirplayAnimation animation);
    void markControlVisible() { controlVisible_ = true; }
    void markControlInvisible() { controlVisible_ = false; }
    // The indicator in the next button's place while more content loads.
    void showLoadingMore(bool loading);

protected:
    friend class ui::View;
    AirplayPlaybackControl() = default;

private:
    void setUpWithWidth(double width);

    std::shared_ptr<ui::View> controlsContainer_;
    std::shared_ptr<ui::Button> prevButton_;
    std::shared_ptr<ui::Button> playPauseButton_;
    std::shared_ptr<ui::Button> nextButton_;
    std::shared_ptr<ui::Button> airplayButton_;
    std::shared_ptr<ui::ActivityIndicatorView> loading_;
    std::shared_ptr<GXImageView> coverImageView_;
    bool controlVisible_ = false;
};

/*
 * Lays out the remote's cover, button strip and fold button, and moves the control between its
 * open and folded shapes. A control comes from one of the create functions, which own it through a
 * shared pointer before the set-up registers the fold button's action. A press on that button goes
 * through the toggle to the animated form of setControlVisible, which derives both shapes from the
 * superview's width. The flag for open or folded is recorded when that animation completes, so it
 * can lag behind the frame.
 */
#include "publish/airplay/AirplayPlaybackControl.h"

#include "platform/ca/Layer.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/images/GXImageView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHeight = 48;
constexpr double kMargin = 8;
// Three places of 44 points with gaps of 8: 0 to 44, 52 to 96 and 104 to 148. The frames in
// setUpWithWidth use these numbers, so change them together.
constexpr double kContainerWidth = 148;
// The fold button's 44 points with 8 on either side.
constexpr double kCollapsedWidth = 60;

std::shared_ptr<ui::Button> buttonWithImage(const char* name, const ui::Rect& frame)
{
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setImage(ui::imageNamed(name, GXKitBundle::bundle()), ui::ControlStateNormal);
    return button;
}

} // namespace

std::shared_ptr<AirplayPlaybackControl> AirplayPlaybackControl::create()
{
    // The shorter side gives the same width in portrait and landscape: on a 390 by 844 screen it
    // is 390 - 16 = 374.
    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    return createWithFrame({kMargin, 0, std::min(screen.width(), screen.height()) - 2 * kMargin, kHeight});
}

std::shared_ptr<AirplayPlaybackControl> AirplayPlaybackControl::createWithFrame(const ui::Rect& frame)
{
    auto control = make<AirplayPlaybackControl>();
    control->setFrame(frame);
    // Kept out of the constructor because it calls shared_from_this, which needs a shared pointer
    // that already owns the control.
    control->setUpWithWidth(frame.width());
    return control;
}

void AirplayPlaybackControl::setUpWithWidth(double width)
{
    setBackgroundColor(ui::Color{0, 0, 0, 0.7});
    // Without clipping, the subviews would show past the rounded ends, and past the narrow frame
    // when folded.
    setClipsToBounds(true);

    coverImageView_ = GXImageView::create({16, 7, 44, 34});
    addSubview(coverImageView_);

    // Rounded down so that the strip starts on a whole point: a width of 375 gives 113.5, hence
    // 113. The flexible margins keep it centred when the control's width changes.
    controlsContainer_ = ui::View::create({std::floor((width - kContainerWidth) / 2), 0, kContainerWidth, kHeight});
    controlsContainer_->setAutoresizingMask(
        ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
        ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    addSubview(controlsContainer_);

    prevButton_ = buttonWithImage("airplay_icon_prev", {0, 0, 44, kHeight});
    controlsContainer_->addSubview(prevButton_);
    playPauseButton_ = buttonWithImage("airplay_icon_pause", {52, 0, 44, kHeight});
    // The button shows pause in its normal state and play once it is marked selected.
    playPauseButton_->setImage(ui::imageNamed("airplay_icon_play", GXKitBundle::bundle()), ui::ControlStateSelected);
    controlsContainer_->addSubview(playPauseButton_);
    loading_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::White);
    // The same place as the next button, so showLoadingMore can swap the two without moving
    // anything else.
    loading_->setFrame({104, 0, 44, kHeight});
    loading_->setHidesWhenStopped(true);
    controlsContainer_->addSubview(loading_);
    nextButton_ = buttonWithImage("airplay_icon_next", {104, 0, 44, kHeight});
    controlsContainer_->addSubview(nextButton_);

    airplayButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // Ends 8 points from the right edge. With only its left margin flexible horizontally, it keeps
    // that distance when the control narrows to 60 points and so stays in view.
    airplayButton_->setFrame({width - 52, 0, 44, kHeight});
    airplayButton_->setImage(ui::imageNamed("icon_airplay", GXKitBundle::bundle()), ui::ControlStateNormal,
                             cg::ImageRenderingMode::AlwaysTemplate);
    airplayButton_->setTintColor(ui::Color{1, 1, 1, 1});
    airplayButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin |
                                        ui::ViewAutoresizingFlexibleBottomMargin);
    airplayButton_->addAction(ui::ControlEventTouchUpInside,
                              std::static_pointer_cast<AirplayPlaybackControl>(shared_from_this()),
                              &AirplayPlaybackControl::toggleControlVisibility);
    addSubview(airplayButton_);
}

void AirplayPlaybackControl::layoutSubviews()
{
    // Half the height makes the ends semicircles: 24 for a height of 48.
    layer()->setCornerRadius(bounds().height() / 2);
}

void AirplayPlaybackControl::didMoveToSuperview()
{
    // Also reached on removal, when there is no superview and the frame stays as it was. Otherwise
    // the control spans its new parent, keeping its own vertical place and height.
    if (ui::View* parent = superview()) {
        ui::Rect f = frame();
        setFrame({kMargin, f.minY(), parent->bounds().width() - 2 * kMargin, f.height()});
    }
}

void AirplayPlaybackControl::toggleControlVisibility()
{
    // The flag changes in the completion block, so a second press before then asks for the same
    // shape again.
    setControlVisible(!controlVisible_, AirplayAnimation::Animated);
}

void AirplayPlaybackControl::setControlVisible(bool visible)
{
    setControlVisible(visible, AirplayAnimation::Immediate);
    // With no superview the call above returns early and records nothing, so the flag is set here
    // in any case.
    controlVisible_ = visible;
}

void AirplayPlaybackControl::setControlVisible(bool visible, AirplayAnimation animation)
{
    ui::View* parent = superview();
    if (!parent)
        return;
    // Open, the control stretches with its parent; folded, it keeps its width and its distance
    // from the right edge.
    setAutoresizingMask(visible ? (ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin)
                                : (ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin));
    const double parentWidth = parent->bounds().width();
    const double y = frame().minY();
    const double height = controlsContainer_->frame().height();
    std::weak_ptr<AirplayPlaybackControl> weak = std::static_pointer_cast<AirplayPlaybackControl>(shared_from_this());
    // The first block captures the locals by reference, so it has to run before this method
    // returns. The completion may come later, so it copies the flag and holds the control weakly.
    ui::View::animateWithDuration(
        animation == AirplayAnimation::Animated ? 0.3 : 0.0,
        [&] {
            // 68 is the folded width of 60 plus the margin of 8. In a parent 390 wide, open runs
            // from 8 to 382 and folded from 322 to 382, so the right edge stays put.
            setFrame(visible ? ui::Rect{kMargin, y, parentWidth - 2 * kMargin, height}
                             : ui::Rect{parentWidth - 68, y, kCollapsedWidth, height});
            controlsContainer_->setAlpha(visible ? 1 : 0);
            coverImageView_->setAlpha(visible ? 1 : 0);
        },
        [weak, visible](bool) {
            if (auto self = weak.lock())
                self->controlVisible_ = visible;
        });
}

void AirplayPlaybackControl::showLoadingMore(bool loading)
{
    nextButton_->setHidden(loading);
    if (loading)
        loading_->startAnimating();
    else
        loading_->stopAnimating();
}

#pragma once

#include "kit/utils/TWKFrameSpinnerView.h"

#include <vector>

// The image panel's spinner, with the frames of its bundle.
class MYRActivityIndicatorView : public TWKFrameSpinnerView {
public:
    static std::shared_ptr<MYRActivityIndicatorView> init();
    const char* className() const override { return "MYRActivityIndicatorView"; }

    // The 24 frames of the library bundle, loaded once and shared by every spinner.
    static const std::vector<cg::Image>& createAnimationImages();
    // Starts reading them on worker threads, ahead of a screen with a spinner.
    static void prefetchAnimationImages();

protected:
    friend class ui::View;
    MYRActivityIndicatorView() = default;
};

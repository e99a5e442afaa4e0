#pragma once

#include "kit/utils/TWKFrameSpinnerView.h"

#include <vector>

// The shared interface library's spinner, with the frames of its bundle.
class OGQActivityIndicatorView : public TWKFrameSpinnerView {
public:
    static std::shared_ptr<OGQActivityIndicatorView> init();
    const char* className() const override { return "OGQActivityIndicatorView"; }

    // The 24 frames of the library bundle, loaded once and shared by every spinner.
    static const std::vector<cg::Image>& createAnimationImages();
    // Starts reading them on worker threads, ahead of a screen with a spinner.
    static void prefetchAnimationImages();

protected:
    friend class ui::View;
    OGQActivityIndicatorView() = default;
};

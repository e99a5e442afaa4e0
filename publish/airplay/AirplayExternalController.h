#pragma once

#include "publish/airplay/AirplayAnimation.h"
#include "publish/kit/GXViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ActivityIndicatorView;
}

// The second screen's content: full-screen layers stacked as images come, each fading in over the one before,
// which goes once its successor is in; a spinner until the first image.
class AirplayExternalController : public GXViewController {
public:
    static std::shared_ptr<AirplayExternalController> create();
    const char* className() const override { return "AirplayExternalController"; }

    void loadView() override;
    void viewDidLayoutSubviews() override;
    // A new layer of that colour over everything held, with the image at `url` fitted inside it (no image for an
    // empty or absent address).
    void showImageWithURL(const std::optional<std::string>& url, const ui::Color& backgroundColor,
                          AirplayAnimation animation);
    // On black.
    void showImageWithURL(const std::optional<std::string>& url, AirplayAnimation animation);
    // Every layer gone, the spinner stopped.
    void reset();

    const std::vector<std::shared_ptr<ui::View>>& imageViews() const { return imageViews_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }

protected:
    friend class ui::ViewController;
    AirplayExternalController() = default;

private:
    std::vector<std::shared_ptr<ui::View>> imageViews_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
};

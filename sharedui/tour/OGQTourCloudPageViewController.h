#pragma once

#include "sharedui/tour/OGQTourPageViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class ImageView;
}
class OGQTourCloudPageView;

// The tour page of the cloud: a strip of palettes and files glides under a cloud logo, which swells over a
// file as it passes and sinks or rises with its shadow as the page leaves. The swell shows in full at rest
// and is damped while the page moves fast.
class OGQTourCloudPageViewController : public OGQTourPageViewController {
public:
    static std::shared_ptr<OGQTourCloudPageViewController>
    cloudPageControllerWithHeadingText(std::string heading, std::string description,
                                       std::vector<std::string> paletteImageNames,
                                       std::vector<std::string> fileImageNames);
    static std::shared_ptr<OGQTourCloudPageViewController>
    initWithPaletteImageFilenames(std::vector<std::string> paletteImageFilenames,
                                  std::vector<std::string> fileImageFilenames);
    const char* className() const override { return "OGQTourCloudPageViewController"; }
    // Starts reading on worker threads what a page of these pictures shows, ahead of its making.
    static void prefetchImages(const std::vector<std::string>& paletteImageNames,
                               const std::vector<std::string>& fileImageNames);

    void loadView() override;
    void updateViewForScrollPosition(double position) override;

    const std::shared_ptr<OGQTourCloudPageView>& cloudPageView() const { return cloudPageView_; }
    const std::shared_ptr<ui::ImageView>& cloudImageView() const { return cloudImageView_; }
    const std::shared_ptr<ui::ImageView>& shadowImageView() const { return shadowImageView_; }
    // The factor of the logo's swell over a file: 1 at rest, falling to 0 as the page moves faster.
    double bulgeDampingForScrollPosition(double position, double time) const;

protected:
    friend class ui::ViewController;
    OGQTourCloudPageViewController() = default;

private:
    std::shared_ptr<OGQTourCloudPageView> cloudPageView_;
    std::shared_ptr<ui::ImageView> cloudImageView_;
    std::shared_ptr<ui::ImageView> shadowImageView_;
    double lastScrollTime_ = 0;
    double lastScrollPosition_ = 0;
    std::vector<std::string> paletteImageFilenames_;
    std::vector<std::string> fileImageFilenames_;
    bool isPad_ = false;
    ui::Size logoSize_{}, shadowSize_{};
};

#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/graphics/Image.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <optional>
#include <string>

class OGQTutorialPageView;

// A page of the tutorials: its clip plays while the page is in view, pauses while it moves and stops a whole
// page away; the heading and the clip follow the scrolling, the description runs ahead of them.
class OGQTutorialPageViewController : public ui::ViewController {
public:
    static std::shared_ptr<OGQTutorialPageViewController>
    initWithHeadingText(std::string heading, std::string description, std::optional<ns::URL> videoURL,
                        cg::Image videoImage, bool showLoadingIndicator, ui::Color loadingIndicatorColor);
    const char* className() const override { return "OGQTutorialPageViewController"; }

    std::shared_ptr<OGQTutorialPageView> pageView();
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The position as the viewer forms it: 0 in view, ±1 a page or more away.
    void updateViewForScrollPosition(double position);

protected:
    friend class ui::ViewController;
    OGQTutorialPageViewController() = default;

private:
    std::string headingText_;
    std::string descriptionText_;
    std::optional<ns::URL> videoURL_;
    cg::Image videoImage_;
    bool showLoadingIndicator_ = false;
    ui::Color loadingIndicatorColor_{0.5, 0.5, 0.5, 1};
};

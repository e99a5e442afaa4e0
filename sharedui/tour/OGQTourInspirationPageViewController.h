#pragma once

#include "sharedui/tour/OGQTourPageViewController.h"

#include <memory>
#include <string>

class OGQTourInspirationPageView;

// The tour page of artwork that scrolls by itself while the tour is shown.
class OGQTourInspirationPageViewController : public OGQTourPageViewController {
public:
    static std::shared_ptr<OGQTourInspirationPageViewController>
    inspirationPageControllerWithHeadingText(std::string heading, std::string description, std::string iPadImageName,
                                             std::string iPhoneImageName);
    static std::shared_ptr<OGQTourInspirationPageViewController> initWithIPadImageNamed(std::string iPadImageName,
                                                                                        std::string iPhoneImageName);
    const char* className() const override { return "OGQTourInspirationPageViewController"; }
    // The artwork's area: 1024 by 444 on a pad, the app frame's width by 200 on a phone.
    static ui::Size contentSize();

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void updateViewForScrollPosition(double position) override;
    const std::shared_ptr<OGQTourInspirationPageView>& inspirationView() const { return inspirationView_; }

protected:
    friend class ui::ViewController;
    OGQTourInspirationPageViewController() = default;

private:
    std::shared_ptr<OGQTourInspirationPageView> inspirationView_;
    std::string iPadImageName_;
    std::string iPhoneImageName_;
};

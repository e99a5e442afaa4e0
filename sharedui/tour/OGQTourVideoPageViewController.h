#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/graphics/Image.h"
#include "sharedui/tour/OGQTourPageViewController.h"

#include <memory>
#include <optional>
#include <string>

class OGQTourVideoPageView;

// A tour page whose artwork is a looping clip of the application's, one for the pad and one for the phone:
// it plays while the page is centred and pauses a whole screen away.
class OGQTourVideoPageViewController : public OGQTourPageViewController {
public:
    static std::shared_ptr<OGQTourVideoPageViewController>
    videoPageControllerWithHeadingText(std::string heading, std::string description, std::string iPadVideoName,
                                       std::string iPadVideoImageName, std::string iPhoneVideoName,
                                       std::string iPhoneVideoImageName);
    // A video name that names no resource gives no clip: the page shows its still picture only.
    static std::shared_ptr<OGQTourVideoPageViewController> initWithIPadVideoNamed(std::string iPadVideoName,
                                                                                  std::string iPadVideoImageName,
                                                                                  std::string iPhoneVideoName,
                                                                                  std::string iPhoneVideoImageName);
    const char* className() const override { return "OGQTourVideoPageViewController"; }
    // The clip's area: 1024 by 444 on a pad, the app frame less 210 high on a phone.
    static ui::Size contentSize();

    void loadView() override;
    void setAccentColor(const ui::Color& color) override;
    void updateViewForScrollPosition(double position) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    const std::optional<ns::URL>& videoURL() const { return videoURL_; }
    const std::shared_ptr<OGQTourVideoPageView>& videoView() const { return videoView_; }

protected:
    friend class ui::ViewController;
    OGQTourVideoPageViewController() = default;

private:
    bool isPad_ = false;
    std::string iPadVideoName_, iPadVideoImageName_, iPhoneVideoName_, iPhoneVideoImageName_;
    std::optional<ns::URL> videoURL_;
    cg::Image videoImage_;
    std::shared_ptr<OGQTourVideoPageView> videoView_;
    bool accentGiven_ = false;
};

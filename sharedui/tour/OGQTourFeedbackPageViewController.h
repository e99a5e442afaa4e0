#pragma once

#include "sharedui/tour/OGQTourPageViewController.h"

#include <optional>
#include <string>

class OGQTourFeedbackPageView;

// The tour page of publishing: as it scrolls in from the right, the background fades in, the published work
// comes down onto its place and the badges rise onto theirs, one after another, on their springs.
class OGQTourFeedbackPageViewController : public OGQTourPageViewController {
public:
    // Any name may be missing; the view is loaded at once.
    static std::shared_ptr<OGQTourFeedbackPageViewController> feedbackPageControllerWithHeadingText(
        std::string heading, std::string description, std::optional<std::string> cellImageName,
        std::optional<std::string> cellShortPhoneImageName, std::optional<std::string> cellLargePhoneImageName,
        std::optional<std::string> cellNormalPhoneImageName);
    static std::shared_ptr<OGQTourFeedbackPageViewController>
    initWithCellImageNamed(std::optional<std::string> cellImageName, std::optional<std::string> cellShortPhoneImageName,
                           std::optional<std::string> cellLargePhoneImageName,
                           std::optional<std::string> cellNormalPhoneImageName);
    // Lets the view's display link go, so that the view goes too.
    ~OGQTourFeedbackPageViewController() override;
    const char* className() const override { return "OGQTourFeedbackPageViewController"; }

    std::shared_ptr<OGQTourFeedbackPageView> feedbackView();
    void loadView() override;
    // The springs' display link runs only while the page is shown, so a tour kept after it has gone costs no
    // frames.
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void updateViewForScrollPosition(double position) override;

protected:
    friend class ui::ViewController;
    OGQTourFeedbackPageViewController() = default;

private:
    std::optional<std::string> cellImageName_, cellShortPhoneImageName_, cellLargePhoneImageName_,
        cellNormalPhoneImageName_;
};

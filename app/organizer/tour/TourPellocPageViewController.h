#pragma once

#include "sharedui/tour/OGQTourPageViewController.h"

#include <memory>
#include <string>

class TourPellocPageView;

// The tour's drawing page. Its drawing takes touches only while the page fills the tour.
class TourPellocPageViewController : public OGQTourPageViewController {
public:
    static std::shared_ptr<TourPellocPageViewController> pellocPageControllerWithHeadingText(std::string heading,
                                                                                             std::string description);
    const char* className() const override { return "TourPellocPageViewController"; }

    std::shared_ptr<TourPellocPageView> pellocPageView();
    void loadView() override;
    void viewWillAppear(bool animated) override;
    // The tour outlives its showing here (the desktop keeps it for a later sign-out), so the scratch drawing
    // goes with the page: the engine then holds nothing of it while pages are drawn.
    void viewDidDisappear(bool animated) override;
    void updateViewForScrollPosition(double position) override;

protected:
    friend class ui::ViewController;
    TourPellocPageViewController() = default;

private:
    void loadDrawingViewWhenInReach();

    bool appeared_ = false;
};

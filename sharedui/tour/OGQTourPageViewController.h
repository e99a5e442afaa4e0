#pragma once

#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <string>

class OGQTourPageView;

// A page of the first-run tour. The tour gives it its position on every scroll: 0 while it fills the screen,
// positive while it lies to the right, one unit a screen width. The heading follows the position, the
// description runs ahead of it, and the page hides once it is a screen away.
class OGQTourPageViewController : public ui::ViewController {
public:
    static std::shared_ptr<OGQTourPageViewController> create();
    const char* className() const override { return "OGQTourPageViewController"; }

    // The page view, loaded on first use.
    std::shared_ptr<OGQTourPageView> pageView();
    void loadView() override;

    std::string headingText();
    void setHeadingText(std::string text);
    std::string descriptionText();
    void setDescriptionText(std::string text);

    const ui::Color& accentColor() const { return accentColor_; }
    virtual void setAccentColor(const ui::Color& color) { accentColor_ = color; }
    double scrollPosition() const { return scrollPosition_; }

    // Subclasses call this first.
    virtual void updateViewForScrollPosition(double position);

protected:
    friend class ui::ViewController;
    OGQTourPageViewController() = default;
    // The alpha of the ready-made pages' artwork for a position: full to 0.2 away, gone from 0.5.
    static double contentFadeForScrollPosition(double position);

private:
    ui::Color accentColor_{0, 0, 0, 1};
    double scrollPosition_ = 0;
};

#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>
#include <string>

namespace ui {
class ScrollView;
}

// Artwork that scrolls by itself, one tile every 90 seconds: two copies of the picture side by side on a
// pad (moving leftwards) or one above the other on a phone (moving upwards), so the loop has no seam.
class OGQTourInspirationPageView : public ui::View {
public:
    static std::shared_ptr<OGQTourInspirationPageView>
    initWithFrame(const ui::Rect& frame, const std::string& iPadImageName, const std::string& iPhoneImageName);
    const char* className() const override { return "OGQTourInspirationPageView"; }

    void startScrollingAnimation();
    void stopScrollingAnimation();
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

protected:
    friend class ui::View;
    OGQTourInspirationPageView() = default;

private:
    std::shared_ptr<ui::ScrollView> scrollView_;
    bool isPad_ = false;
};

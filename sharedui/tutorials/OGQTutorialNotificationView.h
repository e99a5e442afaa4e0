#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <string>

namespace ui {
class ScrollView;
}

// A banner in the accent colour with an icon and a line of white text, which scrolls once when the text is
// wider than the banner, and a small handle at its foot.
class OGQTutorialNotificationView : public ui::View {
public:
    static std::shared_ptr<OGQTutorialNotificationView>
    initWithFrame(const ui::Rect& frame, const ui::Color& accentColor, const cg::Image& icon, const std::string& text);
    ~OGQTutorialNotificationView() override;
    const char* className() const override { return "OGQTutorialNotificationView"; }

    // Seconds the banner is meant to stay.
    double notificationDuration() const;
    // Seconds its text takes to scroll; 0 when it fits or on a pad.
    double scrollingDuration() const;
    void startScrollingAnimation();
    void stopScrollingAnimation();

    bool isScrolling() const { return isScrolling_; }
    // Only when the content is wider than the banner.
    const std::shared_ptr<ui::ScrollView>& contentScrollView() const { return contentScrollView_; }
    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    const std::shared_ptr<ui::View>& handleView() const { return handle_; }

protected:
    friend class ui::View;
    OGQTutorialNotificationView() = default;

private:
    void createContentViewWithText(const std::string& text, const cg::Image& icon);

    std::shared_ptr<ui::ScrollView> contentScrollView_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::View> handle_;
    bool isScrolling_ = false;
};

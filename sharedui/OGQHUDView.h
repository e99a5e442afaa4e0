#pragma once

#include "platform/ui/kernel/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Label;
}

// A short confirmation over the whole window: a check mark and a line of text in a rounded 200-point box that
// fades in, stays a second and fades out, while the application takes no touches. It never takes a touch
// itself.
class OGQHUDView : public ui::View {
public:
    // The frame is the application's.
    static std::shared_ptr<OGQHUDView> createWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQHUDView"; }

    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    // The box takes the colour at 0.9.
    void setAccentColor(const ui::Color& color);
    const std::string& alertText() const { return alertText_; }
    // Its bottom line sits 33 points above the box's bottom.
    void setAlertText(std::string text);
    // 1.6 seconds in all; the block, when given, runs after the application takes touches again. The view
    // must be in the window first.
    void showWithCompletionBlock(std::function<void()> completion);

    const std::shared_ptr<ui::View>& hudView() const { return hudView_; }
    const std::shared_ptr<ui::Label>& alertLabel() const { return alertLabel_; }

protected:
    friend class ui::View;
    OGQHUDView() = default;

private:
    void createHUD(ui::Size size);
    void fadeOut(std::function<void()> completion);

    std::shared_ptr<ui::View> hudView_;
    std::shared_ptr<ui::Label> alertLabel_;
    std::optional<ui::Color> accentColor_;
    std::string alertText_;
};

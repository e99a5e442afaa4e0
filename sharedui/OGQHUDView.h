#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <string>
#include <vector>

// A short heads-up message.
class OGQHUDView : public ui::View {
public:
    static std::shared_ptr<OGQHUDView> createWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQHUDView"; }

    void setAccentColor(const ui::Color& color) { setTintColor(color); }
    const std::string& alertText() const { return alertText_; }
    void setAlertText(std::string text) { alertText_ = std::move(text); }
    // The block runs once the message has been shown, on a later turn of the main loop.
    void showWithCompletionBlock(std::function<void()> completion);
    // The texts shown so far in this process, oldest first.
    static std::vector<std::string>& shownTexts();

protected:
    friend class ui::View;
    OGQHUDView() = default;

private:
    std::string alertText_;
};

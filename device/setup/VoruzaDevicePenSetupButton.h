#pragma once

#include "platform/foundation/objects/Selector.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
} // namespace ui

// The wizard's text-and-arrow button: Previous ("<" before the text), Next (">" after it), or plain text. The text
// and arrow take the touches; a full-size touch area can fire the action too.
class VoruzaDevicePenSetupButton : public ui::View {
public:
    enum NavigationType : long { Plain = 0, Previous = 1, Next = 2 };

    static std::shared_ptr<VoruzaDevicePenSetupButton> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaDevicePenSetupButton"; }

    long navigationType() const { return navigationType_; }
    void setNavigationType(long type);
    // 0 left, 1 centre, 2 right.
    long textAlignment() const { return textAlignment_; }
    void setTextAlignment(long alignment);
    void setTitle(const std::string& title);

    enum class TouchArea { Text, Frame };
    void addTarget(ns::Selector action, TouchArea touchArea = TouchArea::Text);

    void buttonTouched();
    void resetButton();

    const std::shared_ptr<ui::View>& textView() const { return textView_; }
    const std::shared_ptr<ui::Label>& navigationLabel() const { return navigationLabel_; }
    const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
    const std::shared_ptr<ui::Button>& setupButton() const { return setupButton_; }
    const std::shared_ptr<ui::Button>& touchArea() const { return touchArea_; }

    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDevicePenSetupButton() = default;

private:
    void setUp();

    long navigationType_ = Plain;
    long textAlignment_ = 0;
    std::shared_ptr<ui::View> textView_;
    std::shared_ptr<ui::Label> navigationLabel_, textLabel_;
    std::shared_ptr<ui::Button> setupButton_, touchArea_;
};

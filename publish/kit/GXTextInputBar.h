#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/containers/NavigationBar.h"

#include <memory>
#include <vector>

namespace ns {
struct Notification;
} // namespace ns
namespace ui {
class Button;
} // namespace ui
class GXGrowableTextView;

// A half-transparent bar with a hairline on top, a rounded box holding a growing text view and a Send button
// at the right that is enabled only while the text holds more than blanks. As its text view grows, the bar
// grows with it and keeps the button at its bottom; its intrinsic size is its size, for constraints. The owner
// attaches its action to the button and reads the text.
class GXTextInputBar : public ui::NavigationBar {
public:
    static constexpr double kMinimumBoxHeight = 28;
    static std::shared_ptr<GXTextInputBar> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXTextInputBar"; }

    const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }
    const std::shared_ptr<GXGrowableTextView>& textField() const { return textField_; }
    const std::shared_ptr<ui::View>& textFieldBgView() const { return textFieldBgView_; }
    double prevTextFieldHeight() const { return prevTextFieldHeight_; }

    void layoutSubviews() override;
    ui::Size intrinsicContentSize() const override { return bounds().size; }
    // Its own text view's resize notices, while that view resizes itself.
    void textFieldDidAutoResize(const ns::Notification& notification);
    // Its own text view's begin-editing and change notices: Send follows the text.
    void textFieldTextDidChange(const ns::Notification& notification);

protected:
    friend class ui::View;
    GXTextInputBar() = default;

private:
    void build(const ui::Rect& frame);

    std::shared_ptr<ui::Button> sendButton_;
    std::shared_ptr<GXGrowableTextView> textField_;
    std::shared_ptr<ui::View> textFieldBgView_;
    std::shared_ptr<ui::View> background_;
    std::shared_ptr<ui::View> hairline_;
    double prevTextFieldHeight_ = 0;
    std::vector<ns::Connection> notices_;
};

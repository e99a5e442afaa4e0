#pragma once

#include "platform/ui/kernel/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class AlertView;
class TextField;
class View;
class Window;

enum class AlertViewStyle { Default = 0, PlainTextInput = 2 };

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, long) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, long) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, long) {}
};

// A modal alert with a title, a message and buttons. The cancel button, when given, has index 0 and
// the other buttons follow in order. Shown, it gets a window of its own at the alert level: a veil taking
// every touch under a white box with the title, the message and the buttons (two side by side, cancel on the
// left; otherwise stacked, cancel last). A tap on a button tells the delegate clicked and will-dismiss, and
// did-dismiss once the box has faded, on the clock. A second alert shows over the first, which shows again
// when the second goes. Shown alerts are also listed, for tests and for code that answers them.
class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    static std::shared_ptr<AlertView> create(std::string title, std::string message,
                                             std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles);

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

    long numberOfButtons() const { return static_cast<long>(buttonTitles_.size()); }
    // -1 when there is no cancel button.
    long cancelButtonIndex() const { return cancelButtonIndex_; }
    std::string buttonTitleAtIndex(long index) const;
    long addButtonWithTitle(std::string title);
    // PlainTextInput adds one text field under the message; its frame's x and height are kept.
    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // The fields in order (index 0 that of a text-input alert); null past them.
    std::shared_ptr<TextField> textFieldAtIndex(long index) const;
    // One more field under the message, below those there are; its frame's x and height are kept.
    void addTextField(std::shared_ptr<TextField> field);
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }

    bool isVisible() const { return visible_; }
    void show();
    // Tells the delegate clicked, will-dismiss and did-dismiss, in that order, and hides the alert at once.
    void dismissWithClickedButtonIndex(long index, bool animated);

    // The window it shows in while visible, and the frame of a button's rectangle in it.
    std::shared_ptr<Window> alertWindow() const { return window_; }
    Rect buttonFrameAtIndex(long index) const;

    // The alerts now on screen, oldest first. The list keeps them alive, as the window does.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

private:
    AlertView() = default;
    void buildWindow();
    void userTappedButton(long index);
    void hide();

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    long cancelButtonIndex_ = -1;
    long tag_ = 0;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> textFields_;
    bool visible_ = false;
    std::shared_ptr<Window> window_;
    std::vector<std::shared_ptr<View>> buttons_; // by index
};

} // namespace ui

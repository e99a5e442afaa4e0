#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, long) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, long) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, long) {}
};

// A modal alert with a title, a message and buttons. The cancel button, when given, has index 0 and
// the other buttons follow in order. Headless: shown alerts are listed for whoever drives the
// interface (a test, or the host that draws them), which dismisses them with a button index.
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

    bool isVisible() const { return visible_; }
    void show();
    // Tells the delegate clicked, will-dismiss and did-dismiss, in that order, and hides the alert.
    void dismissWithClickedButtonIndex(long index, bool animated);

    // The alerts now on screen, oldest first. The list keeps them alive, as the window does.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

private:
    AlertView() = default;

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    long cancelButtonIndex_ = -1;
    bool visible_ = false;
};

} // namespace ui

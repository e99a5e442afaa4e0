#pragma once

#include "platform/ui/kernel/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class AlertView;
class ActionSheet;
class TextField;

// With the platform's values.
enum class AlertControllerStyle { ActionSheet = 0, Alert = 1 };
enum class AlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };

class AlertAction {
public:
    using Handler = std::function<void(AlertAction&)>;
    static std::shared_ptr<AlertAction> create(std::string title, AlertActionStyle style, Handler handler = nullptr);
    const std::string& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    bool hasHandler() const { return static_cast<bool>(handler_); }
    const Handler& handler() const { return handler_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

private:
    AlertAction() = default;
    std::string title_;
    AlertActionStyle style_ = AlertActionStyle::Default;
    Handler handler_;
    bool enabled_ = true;
};

// An alert or an action sheet with actions, presented by a controller. An alert is drawn in a window of its
// own (the alert view's, with the text fields under the message); an action sheet shows from the presenter's
// view. Choosing an action dismisses the controller, then runs the action's handler, if any.
class AlertController : public ViewController {
public:
    static std::shared_ptr<AlertController> create(std::string title, std::string message,
                                                   AlertControllerStyle preferredStyle);
    const char* className() const override { return "AlertController"; }

    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    AlertControllerStyle preferredStyle() const { return style_; }

    // Actions in the order added; the platform allows one cancel action.
    void addAction(const std::shared_ptr<AlertAction>& action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    // Alerts only: a field made now, handed to the configuration first; it sends its editing events as any
    // text field does.
    void addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configurationHandler);
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }

    // While shown: the alert view behind an alert, the sheet behind an action sheet.
    std::shared_ptr<AlertView> alertView() const { return alertView_; }
    std::shared_ptr<ActionSheet> actionSheet() const { return sheet_; }
    // Chooses an action as a tap on it would.
    void chooseAction(const AlertAction& action);

protected:
    AlertController() = default;
    // Both styles stand apart from the presenter's view: an alert in its window, a sheet in its popover.
    bool showsInOwnWindow() const override { return true; }
    void showOwnWindow(bool animated) override;
    void hideOwnWindow(bool animated) override;

private:
    class Chooser;
    friend class ViewController;
    void chosen(long index);
    long indexOfAction(const AlertAction& action) const;

    std::string message_;
    AlertControllerStyle style_ = AlertControllerStyle::Alert;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::vector<std::shared_ptr<TextField>> textFields_;
    std::shared_ptr<Chooser> chooser_;
    std::shared_ptr<AlertView> alertView_;
    std::shared_ptr<ActionSheet> sheet_;
    std::vector<long> buttonToAction_; // the alert view's or sheet's button index -> action index
};

} // namespace ui

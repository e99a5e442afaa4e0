#pragma once

#include "platform/ui/kernel/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class OGQActivityIndicatorView;
namespace ui {
class Button;
class Label;
} // namespace ui

// A full-screen blocking overlay for a long task: a dimmed screen, a white box with a spinner, a message and,
// when the task can be cancelled, a Cancel button. A delay keeps short tasks from flashing it.
class OGQActivityCancelView : public ui::View {
public:
    // Made with the application frame and added to the parent.
    static std::shared_ptr<OGQActivityCancelView> createWithParentView(ui::View& parentView);
    static std::shared_ptr<OGQActivityCancelView> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQActivityCancelView"; }

    // Hidden until the delay has passed; a dismissed overlay never shows.
    void setDelay(double seconds);
    void showAlert();
    void setLabel(std::string text);
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    void setAccentColor(std::optional<ui::Color> color);
    // The box grows to hold the Cancel button once there is an action to run.
    void setCancelAction(std::function<void()> action);
    // The Cancel button's action: the task's cancellation, then dismiss.
    void cancelAction();
    void dismiss();

    void layoutSubviews() override;

    ui::View& backgroundView() const { return *backgroundView_; }
    ui::View& alertView() const { return *alertView_; }
    ui::Label& alertLabel() const { return *alertLabel_; }
    ui::Button& cancelButton() const { return *cancelButton_; }
    OGQActivityIndicatorView& activityIndicatorView() const { return *activityIndicatorView_; }

protected:
    friend class ui::View;
    OGQActivityCancelView() = default;

private:
    void buildAlertView();

    std::shared_ptr<ui::View> backgroundView_;
    std::shared_ptr<ui::View> alertView_;
    std::shared_ptr<OGQActivityIndicatorView> activityIndicatorView_;
    std::shared_ptr<ui::Label> alertLabel_;
    std::shared_ptr<ui::Button> cancelButton_;
    std::optional<ui::Color> accentColor_;
    std::function<void()> cancelAction_;
    bool dismissed_ = false;
};

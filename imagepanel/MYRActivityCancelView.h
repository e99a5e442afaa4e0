#pragma once

#include "platform/ui/kernel/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class Label;
} // namespace ui
class MYRActivityIndicatorView;

// A full-screen busy view: a white alert with a spinner, a label and, with a cancel action, a Cancel button.
// During its delay it shows nothing but takes every touch.
class MYRActivityCancelView : public ui::View {
public:
    // Over the application frame, added to the parent.
    static std::shared_ptr<MYRActivityCancelView> createWithParentView(const std::shared_ptr<ui::View>& parent);
    static std::shared_ptr<MYRActivityCancelView> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "MYRActivityCancelView"; }

    void setAccentColor(std::optional<ui::Color> color);
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    double delay() const { return delay_; }
    // Shows the alert after that many seconds on the main queue, unless the view has gone by then.
    void setDelay(double seconds);
    void showAlert();
    std::string label() const;
    void setLabel(std::string label);
    // Nil leaves the view without a way out: its host dismisses it.
    void setCancelAction(std::function<void()> action);
    // The Cancel button's action: the cancel block once, then dismiss.
    void cancelAction();
    // Visible once the delay has passed and until it is dismissed.
    bool isShowing() const;
    void dismiss();

    void layoutSubviews() override;

    const std::shared_ptr<ui::View>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<ui::View>& alertView() const { return alertView_; }
    const std::shared_ptr<MYRActivityIndicatorView>& activityIndicatorView() const { return spinner_; }
    const std::shared_ptr<ui::Label>& alertLabel() const { return label_; }
    const std::shared_ptr<ui::View>& divider() const { return divider_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }

protected:
    friend class ui::View;
    MYRActivityCancelView() = default;

private:
    void build();

    std::shared_ptr<ui::View> backgroundView_;
    std::shared_ptr<ui::View> alertView_;
    std::shared_ptr<MYRActivityIndicatorView> spinner_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::View> divider_;
    std::shared_ptr<ui::Button> cancelButton_;
    std::optional<ui::Color> accentColor_;
    std::function<void()> cancel_;
    double delay_ = 0;
};

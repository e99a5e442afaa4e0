#pragma once

#include "platform/ui/View.h"

#include <string>

// A busy view over the application frame. It stays transparent until its delay has passed on the main
// queue, so short waits show nothing.
class MYRActivityCancelView : public ui::View {
public:
    static std::shared_ptr<MYRActivityCancelView> createWithParentView(const std::shared_ptr<ui::View>& parent);
    const char* className() const override { return "MYRActivityCancelView"; }

    void setAccentColor(const ui::Color& color) { setTintColor(color); }
    double delay() const { return delay_; }
    void setDelay(double seconds);
    const std::string& label() const { return label_; }
    void setLabel(std::string label) { label_ = std::move(label); }
    // Visible once the delay has passed and until it is dismissed.
    bool isShowing() const { return showing_; }
    void dismiss();

protected:
    friend class ui::View;
    MYRActivityCancelView() = default;

private:
    double delay_ = 0;
    std::string label_;
    bool showing_ = false;
    bool dismissed_ = false;
    unsigned generation_ = 0;
};

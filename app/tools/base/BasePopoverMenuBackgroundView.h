#pragma once

#include "platform/ui/kernel/PopoverBackgroundView.h"
#include "ui/assets/common/VoruzaCommonPopoverDefaultBackgroundView.h"

#include <memory>

// The frame of the application's menu popovers: a light grey rounded body, a small round-tipped arrow on the
// side the popover points from, and a dim veil over the rest of the screen.
class BasePopoverMenuBackgroundView : public ui::PopoverBackgroundView {
public:
    static std::shared_ptr<BasePopoverMenuBackgroundView> initWithFrame(const ui::Rect& frame);
    static std::shared_ptr<BasePopoverMenuBackgroundView> create() { return initWithFrame({}); }
    // The class as popover controllers take it, with the metrics below.
    static ui::PopoverBackgroundViewClass viewClass();
    const char* className() const override { return "BasePopoverMenuBackgroundView"; }

    static ui::EdgeInsets contentViewInsets() { return {0, 0, 0, 0}; }
    static double arrowHeight() { return 12; }
    static double arrowBase() { return 20; }
    static ui::Color backgroundColor() { return {0xF1 / 255.0, 0xF1 / 255.0, 0xF1 / 255.0, 1}; }
    static constexpr double kCornerRadius = 11;
    static constexpr double kTipRadius = 5;

    const std::shared_ptr<ui::View>& background() const { return parts_.veil; }
    const std::shared_ptr<ui::View>& body() const { return parts_.body; }
    const std::shared_ptr<ui::View>& arrow() const { return parts_.arrow; }
    void layoutSubviews() override;

protected:
    friend class ui::View;
    BasePopoverMenuBackgroundView() = default;

private:
    VoruzaCommonPopoverBodyAndArrow parts_;
};

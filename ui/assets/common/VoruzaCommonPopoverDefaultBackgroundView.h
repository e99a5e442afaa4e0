#pragma once

#include "platform/ui/kernel/PopoverBackgroundView.h"

#include <memory>
#include <optional>

// A popover background class that draws its body in the colour the popover is given.
class VoruzaCommonPopoverBackgroundViewProtocol {
public:
    virtual ~VoruzaCommonPopoverBackgroundViewProtocol() = default;
    virtual cg::Color bodyColor() const = 0;
    // An absent colour keeps the one shown.
    virtual void setBodyColor(const std::optional<cg::Color>& color) = 0;
};

// The kit's popover look: the screen dimmed, a body rounded on all corners and a round-tipped arrow on the side
// that points at the anchor. The arrow is drawn pointing up and turned by the layout.
class VoruzaCommonPopoverDefaultBackgroundView : public ui::PopoverBackgroundView,
                                                 public VoruzaCommonPopoverBackgroundViewProtocol {
public:
    static std::shared_ptr<VoruzaCommonPopoverDefaultBackgroundView> initWithFrame(const ui::Rect& frame);
    // The class as a popover takes it, with the metrics below.
    static ui::PopoverBackgroundViewClass viewClass();
    const char* className() const override { return "VoruzaCommonPopoverDefaultBackgroundView"; }

    static ui::EdgeInsets contentViewInsets() { return {0, 0, 0, 0}; }
    static double arrowHeight() { return 18; }
    static double arrowBase() { return 30; }
    static cg::Color backgroundColor();
    static constexpr double kCornerRadius = 11;
    static constexpr double kTipRadius = 5;

    cg::Color bodyColor() const override { return bodyColor_; }
    void setBodyColor(const std::optional<cg::Color>& color) override;
    void setPopoverColor(const ui::Color& color) override { setBodyColor(color); }
    void layoutSubviews() override;

    const std::shared_ptr<ui::View>& background() const { return background_; }
    const std::shared_ptr<ui::View>& body() const { return body_; }
    const std::shared_ptr<ui::View>& arrow() const { return arrow_; }

protected:
    friend class ui::View;
    VoruzaCommonPopoverDefaultBackgroundView() = default;

private:
    cg::Color bodyColor_;
    std::shared_ptr<ui::View> background_;
    std::shared_ptr<ui::View> body_;
    std::shared_ptr<ui::View> arrow_;
};

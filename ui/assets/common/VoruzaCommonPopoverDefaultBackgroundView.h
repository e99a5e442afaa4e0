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

// What every popover background of the kit and the application is made of: a veil dimming the screen, a body
// rounded on all corners and a round-tipped arrow, drawn pointing up and turned by the layout onto the side that
// points at the anchor. Only the arrow's size differs between the backgrounds.
struct VoruzaCommonPopoverBodyAndArrow {
    double arrowHeight = 18;
    double arrowBase = 30;
    static constexpr double kCornerRadius = 11;
    static constexpr double kTipRadius = 5;

    std::shared_ptr<ui::View> veil;
    std::shared_ptr<ui::View> body;
    std::shared_ptr<ui::View> arrow;

    // Adds the veil (the screen, wherever the view sits), the body for the view's frame and the arrow to the view,
    // in that order, in the colour.
    void build(ui::View& view, const cg::Color& colour);
    void setColour(const cg::Color& colour) const;
    // Places body and arrow for the direction and the arrow's offset from the middle of its side. The arrow's base
    // keeps 11 points from the body's corners, so it stays on the body however far the offset reaches; no
    // direction leaves an empty body. The veil covers the top-most controller's view, or the window without one.
    void layOut(ui::View& view, unsigned long direction, double offset) const;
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

    cg::Color bodyColor() const override { return bodyColor_; }
    void setBodyColor(const std::optional<cg::Color>& color) override;
    void setPopoverColor(const ui::Color& color) override { setBodyColor(color); }
    void layoutSubviews() override;

    const std::shared_ptr<ui::View>& background() const { return parts_.veil; }
    const std::shared_ptr<ui::View>& body() const { return parts_.body; }
    const std::shared_ptr<ui::View>& arrow() const { return parts_.arrow; }

protected:
    friend class ui::View;
    VoruzaCommonPopoverDefaultBackgroundView() = default;

private:
    cg::Color bodyColor_;
    VoruzaCommonPopoverBodyAndArrow parts_;
};

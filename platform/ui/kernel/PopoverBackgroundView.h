#pragma once

#include "platform/ui/kernel/View.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

// With the platform's bits.
enum PopoverArrowDirection : unsigned long {
    PopoverArrowDirectionUp = 1 << 0,
    PopoverArrowDirectionDown = 1 << 1,
    PopoverArrowDirectionLeft = 1 << 2,
    PopoverArrowDirectionRight = 1 << 3,
    PopoverArrowDirectionAny = 15,
    PopoverArrowDirectionUnknown = ~0UL,
};

// What draws a popover's body and arrow. It is told the arrow's direction and its offset from the middle of
// its side before each layout.
class PopoverBackgroundView : public View {
public:
    const char* className() const override { return "PopoverBackgroundView"; }
    PopoverArrowDirection arrowDirection() const { return arrowDirection_; }
    void setArrowDirection(PopoverArrowDirection direction)
    {
        arrowDirection_ = direction;
        setNeedsLayout();
    }
    double arrowOffset() const { return arrowOffset_; }
    void setArrowOffset(double offset)
    {
        arrowOffset_ = offset;
        setNeedsLayout();
    }
    // The colour the popover was given for its panel; a class that draws its own body takes it here.
    virtual void setPopoverColor(const Color&) {}

protected:
    friend class View;
    PopoverBackgroundView() = default;

private:
    PopoverArrowDirection arrowDirection_ = PopoverArrowDirectionUp;
    double arrowOffset_ = 0;
};

// A background view class handed over by name, with the means to make one and the class's metrics.
struct PopoverBackgroundViewClass {
    std::string name;
    std::function<std::shared_ptr<View>()> make;
    double arrowBase = 37;
    double arrowHeight = 13;
    EdgeInsets contentViewInsets{8, 8, 8, 8};
    bool wantsDefaultContentAppearance = true;
};

// The popover without a class of its own: a white rounded body with an arrow.
class DefaultPopoverBackgroundView : public PopoverBackgroundView {
public:
    static std::shared_ptr<DefaultPopoverBackgroundView> create();
    static PopoverBackgroundViewClass viewClass();
    const char* className() const override { return "DefaultPopoverBackgroundView"; }
    // The body's colour (white unless the popover sets one).
    Color fillColor() const { return fill_; }
    void setFillColor(const Color& color)
    {
        fill_ = color;
        setNeedsDisplay();
    }
    bool implementsDrawRect() const override { return true; }
    void drawRect(const Rect& rect) override;
    void layoutSubviews() override { setNeedsDisplay(); }

protected:
    friend class View;
    DefaultPopoverBackgroundView() = default;

private:
    Color fill_{1, 1, 1, 1};
};

// Where a popover goes: the arrow's direction (0 when none), the popover's frame (body and arrow) in the
// window, the arrow's offset from the middle of its side, and the content's frame inside the popover.
struct PopoverPlacement {
    unsigned long direction = 0;
    Rect frame;
    double arrowOffset = 0;
    Rect contentFrame;
};

// The first permitted direction, in the order up, down, left, right, whose content fits in the window less
// the margins; else the roomiest, with the content shrunk. The arrow points at the middle of the anchor's side,
// its offset clamped onto the body. No direction permitted: no arrow, centred on the anchor.
PopoverPlacement placePopover(const Rect& anchor, Size contentSize, unsigned long permittedArrowDirections,
                              const Rect& windowBounds, const EdgeInsets& margins,
                              const PopoverBackgroundViewClass& viewClass);

} // namespace ui

#pragma once

#include "platform/foundation/objects/Connection.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {
class Button;
}

// The own-drawn popover: plain views in the top-most controller's view over a catch-all button that takes a
// tap outside. Anchored, the background class draws the body and an arrow aimed at the anchor, the body kept
// inside the margins; arrowless, a plain sheet lies at the content origin over the screen dimmed.
class VoruzaCommonPopoverPhoneController : public std::enable_shared_from_this<VoruzaCommonPopoverPhoneController>,
                                           public VoruzaCommonPopoverControllerProtocol {
public:
    static std::shared_ptr<VoruzaCommonPopoverPhoneController>
    initWithContentViewController(std::shared_ptr<ui::ViewController> content);
    ~VoruzaCommonPopoverPhoneController() override;

    const std::shared_ptr<VoruzaCommonPopoverProtocolDelegate>& myrDelegate() const { return myrDelegate_; }
    void setMyrDelegate(std::shared_ptr<VoruzaCommonPopoverProtocolDelegate> delegate)
    {
        myrDelegate_ = std::move(delegate);
    }

    const std::shared_ptr<ui::ViewController>& contentViewController() const override { return content_; }
    void setContentViewController(std::shared_ptr<ui::ViewController> content, bool animated) override;
    void setContentViewController(std::shared_ptr<ui::ViewController> content)
    {
        setContentViewController(std::move(content), false);
    }
    ui::Size popoverContentSize() const override { return contentSize_; }
    void setPopoverContentSize(ui::Size size, bool animated) override;
    using VoruzaCommonPopoverControllerProtocol::setPopoverContentSize;
    ui::Point popoverContentOrigin() const override { return contentOrigin_; }
    void setPopoverContentOrigin(ui::Point origin, bool animated) override;
    using VoruzaCommonPopoverControllerProtocol::setPopoverContentOrigin;
    // The content's frame before the arrow is laid out: its origin places the sheet, its size is the content's.
    const ui::Rect& popoverFrame() const { return popoverFrame_; }
    void setPopoverFrame(const ui::Rect& frame, bool animated);
    void setPopoverFrame(const ui::Rect& frame) { setPopoverFrame(frame, true); }

    void presentPopoverFromRect(const ui::Rect& rect, const std::shared_ptr<ui::View>& inView,
                                unsigned long permittedArrowDirections, bool animated) override;
    // Anchored at the view that shows the item in its bar; nothing while the item is in none.
    void presentPopoverFromBarButtonItem(const std::shared_ptr<ui::BarButtonItem>& item,
                                         unsigned long permittedArrowDirections, bool animated) override;
    void dismissPopoverAnimated(bool animated) override;
    // A tap on the catch-all: asks the delegate, and on yes dismisses with animation and tells it.
    void dismissByUser();

    bool isPopoverVisible() const override { return visible_; }
    unsigned long popoverArrowDirection() const override { return arrowDirection_; }
    double arrowSize() const { return arrowSize_; }
    double arrowOffset() const { return arrowOffset_; }
    // While shown: the background class's view or the sheet's plain view, and the catch-all below it.
    const std::shared_ptr<ui::View>& popoverView() const { return popoverView_; }
    std::shared_ptr<ui::View> catchAll() const;

    std::vector<std::weak_ptr<ui::View>> passthroughViews() const override { return passthroughViews_; }
    void setPassthroughViews(std::vector<std::weak_ptr<ui::View>> views) override;
    std::optional<ui::Color> backgroundColor() const override { return backgroundColor_; }
    void setBackgroundColor(std::optional<ui::Color> color) override;
    ui::EdgeInsets popoverLayoutMargins() const override { return layoutMargins_; }
    void setPopoverLayoutMargins(const ui::EdgeInsets& margins) override { layoutMargins_ = margins; }
    const PopoverBackgroundViewClass& popoverBackgroundViewClass() const override { return backgroundViewClass_; }
    void setPopoverBackgroundViewClass(PopoverBackgroundViewClass viewClass) override;

    // Where the popover lies in the top-most view for a direction and an anchor in that view's coordinates,
    // and how far its arrow is shifted from the middle of its side.
    struct Placement {
        unsigned long direction = 0;
        ui::Rect frame;
        double arrowOffset = 0;
        ui::Rect contentFrame;
    };
    [[nodiscard]] Placement placementFor(const ui::Rect& anchor, const ui::Rect& topBounds) const;

private:
    class CatchAll;
    void takeContent(std::shared_ptr<ui::ViewController> content);
    void layCatchAll();
    void addPopover(bool animated);
    void removePopover(bool animated);
    void reposition();
    [[nodiscard]] std::shared_ptr<ui::View> topView() const;
    [[nodiscard]] ui::Rect anchorInTopView(const ui::View& top) const;

    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::View> popoverView_;
    std::shared_ptr<ui::Button> catchAll_;
    ui::Rect fromRect_;
    std::weak_ptr<ui::View> inView_;
    unsigned long arrowDirection_ = 0;
    double arrowSize_ = 0;
    double arrowOffset_ = 0;
    bool visible_ = false;
    std::shared_ptr<ui::ViewController> content_;
    std::optional<ui::Color> backgroundColor_;
    std::vector<std::weak_ptr<ui::View>> passthroughViews_;
    PopoverBackgroundViewClass backgroundViewClass_;
    std::shared_ptr<VoruzaCommonPopoverProtocolDelegate> myrDelegate_;
    ui::Size contentSize_;
    ui::Point contentOrigin_;
    ui::EdgeInsets layoutMargins_{10, 10, 10, 10};
    ui::Rect popoverFrame_;
    // The top-most view the popover was last laid in, for a catch-all and a popover that outlive a change of it.
    std::weak_ptr<ui::View> shownIn_;
    ns::Connection orientationObserver_;
};

#pragma once

#include "ui/assets/VoruzaCommonPopoverController.h"

#include <memory>
#include <vector>

namespace ui {
class Button;
}

// The popover protocol over the platform's own popover: the content lives in a container controller, and an
// invisible catch-all over the top-most controller's view, the platform's only passthrough view, takes a tap
// outside so the delegate is asked first. Nothing in the application makes one; the wrapper draws its own.
class VoruzaCommonPopoverUIPopoverController
    : public std::enable_shared_from_this<VoruzaCommonPopoverUIPopoverController>,
      public VoruzaCommonPopoverControllerProtocol {
public:
    static std::shared_ptr<VoruzaCommonPopoverUIPopoverController>
    initWithContentViewController(std::shared_ptr<ui::ViewController> content);
    ~VoruzaCommonPopoverUIPopoverController() override;

    const std::shared_ptr<VoruzaCommonPopoverProtocolDelegate>& myrDelegate() const { return myrDelegate_; }
    void setMyrDelegate(std::shared_ptr<VoruzaCommonPopoverProtocolDelegate> delegate)
    {
        myrDelegate_ = std::move(delegate);
    }
    const std::shared_ptr<ui::PopoverController>& platformPopover() const { return platform_; }
    const std::shared_ptr<ui::ViewController>& container() const { return container_; }
    // Between a presentation and the dismissal.
    std::shared_ptr<ui::View> catchAll() const;

    // The container's only child, or the container while a swap holds two.
    const std::shared_ptr<ui::ViewController>& contentViewController() const override;
    // Fades from the old content to the new over 0.5 s when animated.
    void setContentViewController(std::shared_ptr<ui::ViewController> content, bool animated) override;
    ui::Size popoverContentSize() const override;
    void setPopoverContentSize(ui::Size size, bool animated) override;
    using VoruzaCommonPopoverControllerProtocol::setPopoverContentSize;
    // Only kept: the platform places its popover itself.
    ui::Point popoverContentOrigin() const override { return contentOrigin_; }
    void setPopoverContentOrigin(ui::Point origin, bool) override { contentOrigin_ = origin; }
    using VoruzaCommonPopoverControllerProtocol::setPopoverContentOrigin;

    void presentPopoverFromRect(const ui::Rect& rect, const std::shared_ptr<ui::View>& inView,
                                unsigned long permittedArrowDirections, bool animated) override;
    void presentPopoverFromBarButtonItem(const std::shared_ptr<ui::BarButtonItem>& item,
                                         unsigned long permittedArrowDirections, bool animated) override;
    void dismissPopoverAnimated(bool animated) override;
    // A tap on the catch-all: the delegate is asked, and on yes the popover goes and the delegate is told.
    void dismissCheck();

    bool isPopoverVisible() const override;
    unsigned long popoverArrowDirection() const override;
    std::vector<std::weak_ptr<ui::View>> passthroughViews() const override { return passthroughViews_; }
    void setPassthroughViews(std::vector<std::weak_ptr<ui::View>> views) override;
    std::optional<ui::Color> backgroundColor() const override;
    void setBackgroundColor(std::optional<ui::Color> color) override;
    ui::EdgeInsets popoverLayoutMargins() const override;
    void setPopoverLayoutMargins(const ui::EdgeInsets& margins) override;
    const PopoverBackgroundViewClass& popoverBackgroundViewClass() const override { return backgroundViewClass_; }
    void setPopoverBackgroundViewClass(PopoverBackgroundViewClass viewClass) override;

private:
    void layCatchAll();
    void givePassthroughViews();

    std::shared_ptr<ui::ViewController> container_;
    std::shared_ptr<ui::PopoverController> platform_;
    std::shared_ptr<VoruzaCommonPopoverProtocolDelegate> myrDelegate_;
    std::vector<std::weak_ptr<ui::View>> passthroughViews_;
    std::shared_ptr<ui::Button> catchAll_;
    ui::Point contentOrigin_;
    PopoverBackgroundViewClass backgroundViewClass_;
};

#include "ui/assets/VoruzaCommonPopoverController.h"

#include "platform/ui/PopoverController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

// Hears the platform popover's dismissal by the user and passes it on once.
class VoruzaCommonPopoverController::Relay : public ui::PopoverControllerDelegate {
public:
    explicit Relay(std::weak_ptr<VoruzaCommonPopoverController> owner) : owner_(std::move(owner)) {}
    void popoverControllerDidDismissPopover(ui::PopoverController&) override
    {
        if (auto owner = owner_.lock())
            owner->userDismissed();
    }

private:
    std::weak_ptr<VoruzaCommonPopoverController> owner_;
};

std::shared_ptr<VoruzaCommonPopoverController>
VoruzaCommonPopoverController::initWithContentViewController(std::shared_ptr<ui::ViewController> content)
{
    auto popover = std::make_shared<VoruzaCommonPopoverController>();
    popover->content_ = std::move(content);
    return popover;
}

void VoruzaCommonPopoverController::setBackgroundColor(std::optional<ui::Color> color)
{
    backgroundColor_ = color;
    if (platform_)
        platform_->setBackgroundColor(color);
}

ui::Size VoruzaCommonPopoverController::popoverContentSize() const
{
    if (contentSize_)
        return *contentSize_;
    return content_ ? content_->preferredContentSize() : ui::Size{};
}

void VoruzaCommonPopoverController::setPopoverContentSize(ui::Size size, bool animated)
{
    contentSize_ = size;
    if (platform_)
        platform_->setPopoverContentSize(size, animated);
}

void VoruzaCommonPopoverController::presentPopoverFromRect(const ui::Rect& rect,
                                                           const std::shared_ptr<ui::View>& inView,
                                                           unsigned long permittedArrowDirections, bool animated)
{
    fromRect_ = rect;
    inView_ = inView;
    arrowDirections_ = permittedArrowDirections;
    visible_ = true;
    if (!content_ || !inView)
        return;
    if (!platform_) {
        platform_ = ui::PopoverController::create(content_);
        relay_ = std::make_shared<Relay>(weak_from_this());
        platform_->setDelegate(relay_);
    }
    platform_->setBackgroundColor(backgroundColor_);
    if (backgroundViewClass_.make)
        platform_->setPopoverBackgroundViewClass(backgroundViewClass_);
    if (contentSize_)
        platform_->setPopoverContentSize(*contentSize_, false);
    platform_->presentPopoverFromRect(rect, inView, permittedArrowDirections, animated);
}

void VoruzaCommonPopoverController::dismissPopoverAnimated(bool animated)
{
    visible_ = false;
    if (platform_)
        platform_->dismissPopoverAnimated(animated);
}

void VoruzaCommonPopoverController::dismissByUser()
{
    if (!visible_)
        return;
    if (platform_)
        platform_->dismissPopoverAnimated(true);
    userDismissed();
}

void VoruzaCommonPopoverController::userDismissed()
{
    if (!visible_)
        return;
    visible_ = false;
    if (auto d = delegate())
        d->popoverControllerDidDismissPopover(*this);
}

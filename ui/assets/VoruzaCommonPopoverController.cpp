#include "ui/assets/VoruzaCommonPopoverController.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

std::shared_ptr<VoruzaCommonPopoverController>
VoruzaCommonPopoverController::initWithContentViewController(std::shared_ptr<ui::ViewController> content)
{
    auto popover = std::make_shared<VoruzaCommonPopoverController>();
    popover->content_ = std::move(content);
    return popover;
}

void VoruzaCommonPopoverController::presentPopoverFromRect(const ui::Rect& rect,
                                                           const std::shared_ptr<ui::View>& inView,
                                                           unsigned long permittedArrowDirections, bool)
{
    fromRect_ = rect;
    inView_ = inView;
    arrowDirections_ = permittedArrowDirections;
    visible_ = true;
}

void VoruzaCommonPopoverController::dismissPopoverAnimated(bool)
{
    visible_ = false;
}

void VoruzaCommonPopoverController::dismissByUser()
{
    if (!visible_)
        return;
    visible_ = false;
    if (auto d = delegate())
        d->popoverControllerDidDismissPopover(*this);
}

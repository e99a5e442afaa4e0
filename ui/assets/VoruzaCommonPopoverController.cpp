#include "ui/assets/VoruzaCommonPopoverController.h"

#include "platform/foundation/Device.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"

namespace {

constexpr double kPinDuration = 0.3;

} // namespace

std::shared_ptr<VoruzaCommonPopoverController>
VoruzaCommonPopoverController::initWithContentViewController(std::shared_ptr<ui::ViewController> content)
{
    auto popover = std::make_shared<VoruzaCommonPopoverController>();
    popover->content_ = std::move(content);
    return popover;
}

VoruzaCommonPopoverController::~VoruzaCommonPopoverController()
{
    if (popover_) {
        popover_->setDelegate({});
        popover_->dismissPopoverAnimated(false);
    }
}

void VoruzaCommonPopoverController::makePlatformPopover()
{
    if (!popover_) {
        popover_ = ui::PopoverController::create(content_);
        popover_->setDelegate(std::weak_ptr<ui::PopoverControllerDelegate>(shared_from_this()));
    }
    popover_->setBackgroundColor(backgroundColor_);
    popover_->setPopoverBackgroundViewClass(
        backgroundViewClass_.make ? std::optional<PopoverBackgroundViewClass>(backgroundViewClass_) : std::nullopt);
    if (contentSize_)
        popover_->setPopoverContentSize(*contentSize_, false);
    if (layoutMargins_)
        popover_->setPopoverLayoutMargins(*layoutMargins_);
}

void VoruzaCommonPopoverController::setPopoverLayoutMargins(const ui::EdgeInsets& margins)
{
    layoutMargins_ = margins;
    if (popover_)
        popover_->setPopoverLayoutMargins(margins);
}

void VoruzaCommonPopoverController::setContentViewController(std::shared_ptr<ui::ViewController> content, bool animated)
{
    if (content == content_)
        return;
    content_ = std::move(content);
    contentOrigin_.reset();
    if (popover_)
        popover_->setContentViewController(content_, animated);
}

void VoruzaCommonPopoverController::setBackgroundColor(std::optional<ui::Color> color)
{
    backgroundColor_ = color;
    if (popover_)
        popover_->setBackgroundColor(color);
}

void VoruzaCommonPopoverController::setPopoverBackgroundViewClass(PopoverBackgroundViewClass viewClass)
{
    backgroundViewClass_ = std::move(viewClass);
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
    if (popover_)
        popover_->setPopoverContentSize(size, animated);
    // The platform popover places the panel at its anchor again.
    applyContentOrigin(animated);
}

void VoruzaCommonPopoverController::setPopoverContentOrigin(ui::Point origin, bool animated)
{
    contentOrigin_ = origin;
    applyContentOrigin(animated);
}

void VoruzaCommonPopoverController::applyContentOrigin(bool animated)
{
    if (!contentOrigin_ || !popover_ || !content_ || !content_->isViewLoaded())
        return;
    auto contentView = content_->view();
    auto panel = popover_->popoverView();
    if (!contentView->window() || !panel)
        return;
    const ui::Rect inWindow = contentView->convertRectToView(contentView->bounds(), nullptr);
    ui::Rect frame = panel->frame();
    frame.origin.x += contentOrigin_->x - inWindow.minX();
    frame.origin.y += contentOrigin_->y - inWindow.minY();
    if (!animated) {
        panel->setFrame(frame);
        return;
    }
    ui::View::animateWithDuration(kPinDuration, [panel, frame] { panel->setFrame(frame); });
}

void VoruzaCommonPopoverController::presentPopoverFromRect(const ui::Rect& rect,
                                                           const std::shared_ptr<ui::View>& inView,
                                                           unsigned long permittedArrowDirections, bool animated)
{
    presentedRect_ = rect;
    presentedView_ = inView;
    presentedItem_.reset();
    arrowDirections_ = permittedArrowDirections;
    visible_ = true;
    if (!content_ || !inView)
        return;
    makePlatformPopover();
    popover_->presentPopoverFromRect(rect, inView, permittedArrowDirections, animated);
    applyContentOrigin(false);
}

void VoruzaCommonPopoverController::presentPopoverFromBarButtonItem(const std::shared_ptr<ui::BarButtonItem>& item,
                                                                    unsigned long permittedArrowDirections,
                                                                    bool animated)
{
    presentedItem_ = item;
    presentedView_.reset();
    arrowDirections_ = permittedArrowDirections;
    visible_ = true;
    if (!item || !content_)
        return;
    makePlatformPopover();
    popover_->presentPopoverFromBarButtonItem(*item, permittedArrowDirections, animated);
}

void VoruzaCommonPopoverController::dismissPopoverAnimated(bool animated)
{
    visible_ = false;
    if (popover_)
        popover_->dismissPopoverAnimated(animated);
}

void VoruzaCommonPopoverController::dismissByUser()
{
    if (!isPopoverVisible())
        return;
    auto self = shared_from_this();
    if (auto d = delegate(); d && !d->popoverControllerShouldDismissPopover(*this))
        return;
    dismissPopoverAnimated(true);
    if (auto d = delegate())
        d->popoverControllerDidDismissPopover(*this);
}

bool VoruzaCommonPopoverController::popoverControllerShouldDismissPopover(ui::PopoverController&)
{
    auto d = delegate();
    return !d || d->popoverControllerShouldDismissPopover(*this);
}

void VoruzaCommonPopoverController::popoverControllerDidDismissPopover(ui::PopoverController&)
{
    auto self = shared_from_this();
    visible_ = false;
    if (auto d = delegate())
        d->popoverControllerDidDismissPopover(*this);
}

void VoruzaCommonPopoverController::pinPopoverToPhoneScreenBottomAnimated(bool animated)
{
    if (ns::Device::userInterfaceIdiom() != ns::Device::Idiom::Phone || !popover_ || !content_)
        return;
    auto contentView = content_->view();
    auto window = contentView ? contentView->window() : nullptr;
    if (!window)
        return;
    // The content's frame in the window, moved so its top starts below the screen, then up to the bottom edge.
    const double screenHeight = ui::Screen::mainScreen()->bounds().height();
    const ui::Rect inWindow = contentView->convertRectToView(contentView->bounds(), nullptr);
    auto panel = popover_->popoverView();
    if (!panel)
        return;
    const double target = screenHeight - inWindow.height();
    const double below = screenHeight - inWindow.minY();
    const double up = target - inWindow.minY();
    ui::Rect frame = panel->frame();
    if (!animated) {
        frame.origin.y += up;
        panel->setFrame(frame);
        return;
    }
    ui::Rect start = frame;
    start.origin.y += below;
    panel->setFrame(start);
    ui::View::animateWithDuration(kPinDuration, [panel, frame, up] {
        ui::Rect end = frame;
        end.origin.y += up;
        panel->setFrame(end);
    });
}

bool VoruzaCommonPopoverController::isPopoverVisible() const
{
    return visible_;
}

unsigned long VoruzaCommonPopoverController::popoverArrowDirection() const
{
    if (popover_ && popover_->isPopoverVisible())
        return popover_->popoverArrowDirection();
    return arrowDirections_;
}

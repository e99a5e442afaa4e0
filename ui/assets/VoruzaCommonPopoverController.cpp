/*
 * Wraps an own-drawn popover and forwards presentation, layout and appearance calls to it, keeping
 * only the delegate and the last anchor for itself. Events travel the other way: the inner popover
 * reports to the internal delegate, which passes them to the wrapper's delegate with the wrapper
 * as sender. The wrapper also answers the platform popover's delegate calls in the same manner, so
 * its delegate sees one kind of popover whichever side asks.
 */
#include "ui/assets/VoruzaCommonPopoverController.h"

#include "platform/foundation/Device.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/VoruzaCommonPopoverPhoneController.h"

bool VoruzaCommonPopoverInternalDelegate::popoverControllerShouldDismissPopover(VoruzaCommonPopoverControllerProtocol&)
{
    // A released wrapper and a missing delegate are treated alike: nobody can object, so the
    // dismissal is allowed.
    auto popover = popover_.lock();
    auto delegate = popover ? popover->delegate() : nullptr;
    return !delegate || delegate->popoverControllerShouldDismissPopover(*popover);
}

void VoruzaCommonPopoverInternalDelegate::popoverControllerDidDismissPopover(VoruzaCommonPopoverControllerProtocol&)
{
    // The locked pointer also keeps the wrapper alive during the call, even if the delegate lets
    // go of its own reference.
    auto popover = popover_.lock();
    if (auto delegate = popover ? popover->delegate() : nullptr)
        delegate->popoverControllerDidDismissPopover(*popover);
}

// Rectangle and view are passed on by reference, so a replacement made by the delegate reaches the
// popover that is about to move.
void VoruzaCommonPopoverInternalDelegate::popoverControllerWillRepositionPopoverToRect(
    VoruzaCommonPopoverControllerProtocol&, ui::Rect& rect, std::shared_ptr<ui::View>& view)
{
    auto popover = popover_.lock();
    if (auto delegate = popover ? popover->delegate() : nullptr)
        delegate->popoverControllerWillRepositionPopoverToRect(*popover, rect, view);
}

std::shared_ptr<VoruzaCommonPopoverController>
VoruzaCommonPopoverController::initWithContentViewController(std::shared_ptr<ui::ViewController> content)
{
    // The wrapper must exist first, because the go-between is built from a weak pointer to it. The
    // wrapper owns the go-between, and the weak link back avoids a cycle.
    auto popover = std::make_shared<VoruzaCommonPopoverController>();
    popover->internalDelegate_ = std::make_shared<VoruzaCommonPopoverInternalDelegate>(popover);
    popover->popover_ = VoruzaCommonPopoverPhoneController::initWithContentViewController(std::move(content));
    popover->popover_->setMyrDelegate(popover->internalDelegate_);
    return popover;
}

// By the time this runs, weak pointers to the wrapper have expired, so the go-between can no
// longer reach the delegate. popover_ is used unchecked, as in the forwarding methods, so
// instances have to come from initWithContentViewController.
VoruzaCommonPopoverController::~VoruzaCommonPopoverController()
{
    // Nothing of a released popover stays on the screen.
    popover_->dismissPopoverAnimated(false);
}

std::shared_ptr<VoruzaCommonPopoverControllerProtocol> VoruzaCommonPopoverController::popoverController() const
{
    return popover_;
}

std::shared_ptr<ui::View> VoruzaCommonPopoverController::popoverView() const
{
    return popover_->popoverView();
}

// No copy of the content is kept here: the inner popover holds the state, and the returned
// reference is to what it provides.
const std::shared_ptr<ui::ViewController>& VoruzaCommonPopoverController::contentViewController() const
{
    return popover_->contentViewController();
}

void VoruzaCommonPopoverController::setContentViewController(std::shared_ptr<ui::ViewController> content, bool animated)
{
    popover_->setContentViewController(std::move(content), animated);
}

ui::Size VoruzaCommonPopoverController::popoverContentSize() const
{
    return popover_->popoverContentSize();
}

void VoruzaCommonPopoverController::setPopoverContentSize(ui::Size size, bool animated)
{
    popover_->setPopoverContentSize(size, animated);
}

ui::Point VoruzaCommonPopoverController::popoverContentOrigin() const
{
    return popover_->popoverContentOrigin();
}

void VoruzaCommonPopoverController::setPopoverContentOrigin(ui::Point origin, bool animated)
{
    popover_->setPopoverContentOrigin(origin, animated);
}

void VoruzaCommonPopoverController::presentPopoverFromRect(const ui::Rect& rect,
                                                           const std::shared_ptr<ui::View>& inView,
                                                           unsigned long permittedArrowDirections, bool animated)
{
    // Recording the rectangle and view clears the bar button item, so at most one kind of anchor
    // is remembered. Both are held weakly and read as null once their owner drops them.
    presentedRect_ = rect;
    presentedView_ = inView;
    presentedItem_.reset();
    popover_->presentPopoverFromRect(rect, inView, permittedArrowDirections, animated);
}

void VoruzaCommonPopoverController::presentPopoverFromBarButtonItem(const std::shared_ptr<ui::BarButtonItem>& item,
                                                                    unsigned long permittedArrowDirections,
                                                                    bool animated)
{
    // presentedRect_ isn't reset here and may still hold an earlier presentation's rectangle, so
    // it is meaningful only while presentedView() returns a view.
    presentedItem_ = item;
    presentedView_.reset();
    popover_->presentPopoverFromBarButtonItem(item, permittedArrowDirections, animated);
}

void VoruzaCommonPopoverController::dismissPopoverAnimated(bool animated)
{
    popover_->dismissPopoverAnimated(animated);
}

void VoruzaCommonPopoverController::dismissByUser()
{
    // A popover that isn't visible is left alone, so its delegate is neither asked nor told about
    // a dismissal that can't happen.
    if (isPopoverVisible())
        popover_->dismissByUser();
}

void VoruzaCommonPopoverController::pinPopoverToPhoneScreenBottomAnimated(bool animated)
{
    if (ns::Device::userInterfaceIdiom() != ns::Device::Idiom::Phone)
        return;
    const double screenHeight = ui::Screen::mainScreen()->bounds().height();
    // The first, unanimated move sets the starting point, so that an animated second move slides
    // the sheet up from below. On a screen 800 high with content 300 high, y goes to 800 and then
    // to 500, which puts the bottom edge at 800. The content size is read now, so set it before
    // pinning; a later change doesn't pin again from here.
    popover_->setPopoverContentOrigin({0, screenHeight}, false);
    popover_->setPopoverContentOrigin({0, screenHeight - popover_->popoverContentSize().height}, animated);
}

bool VoruzaCommonPopoverController::isPopoverVisible() const
{
    return popover_->isPopoverVisible();
}

unsigned long VoruzaCommonPopoverController::popoverArrowDirection() const
{
    return popover_->popoverArrowDirection();
}

std::vector<std::weak_ptr<ui::View>> VoruzaCommonPopoverController::passthroughViews() const
{
    return popover_->passthroughViews();
}

void VoruzaCommonPopoverController::setPassthroughViews(std::vector<std::weak_ptr<ui::View>> views)
{
    popover_->setPassthroughViews(std::move(views));
}

std::optional<ui::Color> VoruzaCommonPopoverController::backgroundColor() const
{
    return popover_->backgroundColor();
}

// An empty optional is handed on as it is, so the inner popover decides what no colour means.
void VoruzaCommonPopoverController::setBackgroundColor(std::optional<ui::Color> color)
{
    popover_->setBackgroundColor(color);
}

ui::EdgeInsets VoruzaCommonPopoverController::popoverLayoutMargins() const
{
    return popover_->popoverLayoutMargins();
}

void VoruzaCommonPopoverController::setPopoverLayoutMargins(const ui::EdgeInsets& margins)
{
    popover_->setPopoverLayoutMargins(margins);
}

const PopoverBackgroundViewClass& VoruzaCommonPopoverController::popoverBackgroundViewClass() const
{
    return popover_->popoverBackgroundViewClass();
}

void VoruzaCommonPopoverController::setPopoverBackgroundViewClass(PopoverBackgroundViewClass viewClass)
{
    popover_->setPopoverBackgroundViewClass(std::move(viewClass));
}

bool VoruzaCommonPopoverController::popoverControllerShouldDismissPopover(ui::PopoverController&)
{
    // Same rule as in the go-between: without a living delegate the answer is yes.
    auto d = delegate();
    return !d || d->popoverControllerShouldDismissPopover(*this);
}

void VoruzaCommonPopoverController::popoverControllerDidDismissPopover(ui::PopoverController&)
{
    // Holds the wrapper for the length of the call, since a delegate often drops its last
    // reference on hearing of the dismissal. It needs a wrapper owned by a shared_ptr; otherwise
    // shared_from_this throws.
    auto self = shared_from_this();
    if (auto d = delegate())
        d->popoverControllerDidDismissPopover(*this);
}

void VoruzaCommonPopoverController::popoverControllerWillRepositionPopoverToRect(ui::PopoverController&, ui::Rect& rect,
                                                                                 std::shared_ptr<ui::View>& view)
{
    // With no delegate the rectangle and view stay as the platform proposed them.
    if (auto d = delegate())
        d->popoverControllerWillRepositionPopoverToRect(*this, rect, view);
}

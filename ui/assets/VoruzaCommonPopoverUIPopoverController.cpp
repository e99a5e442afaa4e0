/*
 * Wraps the platform's popover controller behind the same interface as the own-drawn popover. The
 * platform shows one fixed container controller, and the real content is its child, so content can
 * be cross-faded without replacing what the platform holds. Each presentation first lays a clear
 * button over the top-most view and names it as a passthrough view; a tap outside thus reaches the
 * button, and dismissCheck lets the delegate decide. Visibility, size, colour and margins live in
 * the platform object and are read back from it.
 */
#include "ui/assets/VoruzaCommonPopoverUIPopoverController.h"

#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/common/VoruzaUXCommon.h"

namespace {

constexpr double kSwapSeconds = 0.5;

// Zero means both sides are zero, the sign that a controller states no preferred size; 0 by 100
// still counts as a size.
bool isZero(ui::Size size)
{
    return size.width == 0 && size.height == 0;
}

} // namespace

// Sets up container_ and platform_, which later methods use without a null test, so instances have
// to come from here. The content is joined in the order containment asks for: child first, then
// its view, then the notice that it has moved.
std::shared_ptr<VoruzaCommonPopoverUIPopoverController>
VoruzaCommonPopoverUIPopoverController::initWithContentViewController(std::shared_ptr<ui::ViewController> content)
{
    auto popover = std::make_shared<VoruzaCommonPopoverUIPopoverController>();
    popover->container_ = ui::ViewController::create();
    popover->platform_ = ui::PopoverController::create(popover->container_);
    popover->backgroundViewClass_ = VoruzaCommonPopoverDefaultBackgroundView::viewClass();
    if (content) {
        popover->container_->addChildViewController(content);
        popover->container_->view()->addSubview(content->view());
        content->didMoveToParentViewController(popover->container_.get());
        // The popover takes its first size from the content's preferred size, so that should be
        // set before the controller is handed over.
        popover->platform_->setPopoverContentSize(content->preferredContentSize(), false);
    }
    return popover;
}

// The button lies in another controller's view, which would go on holding it and catching taps
// after this object has gone.
VoruzaCommonPopoverUIPopoverController::~VoruzaCommonPopoverUIPopoverController()
{
    if (catchAll_)
        catchAll_->removeFromSuperview();
}

std::shared_ptr<ui::View> VoruzaCommonPopoverUIPopoverController::catchAll() const
{
    return catchAll_;
}

// With exactly one child that child is the content. With none, or with two during a cross-fade,
// the container itself is returned, which setPopoverContentSize takes as a sign to leave the
// frames alone. The reference can point into the child list, so copy it before changing the
// children.
const std::shared_ptr<ui::ViewController>& VoruzaCommonPopoverUIPopoverController::contentViewController() const
{
    const auto& children = container_->childViewControllers();
    return children.size() == 1 ? children.front() : container_;
}

// Null and the content already shown are ignored. The new view is added clear above the old one
// and the two are faded across; the old controller stays a child until the fade completes.
void VoruzaCommonPopoverUIPopoverController::setContentViewController(std::shared_ptr<ui::ViewController> content,
                                                                      bool animated)
{
    if (!content)
        return;
    // A copy, because adding the new child below changes the container's own list.
    const auto children = container_->childViewControllers();
    std::shared_ptr<ui::ViewController> old = children.empty() ? nullptr : children.front();
    if (old == content)
        return;
    container_->addChildViewController(content);
    const ui::Size preferred = content->preferredContentSize();
    // A controller without a preferred size keeps the frame its view came with.
    if (!isZero(preferred))
        content->view()->setFrame({0, 0, preferred.width, preferred.height});
    container_->setPreferredContentSize(preferred);
    auto view = content->view();
    view->setAlpha(0);
    container_->view()->addSubview(view);
    auto oldView = old ? old->view() : nullptr;
    ui::View::animateWithDuration(
        animated ? kSwapSeconds : 0,
        [view, oldView] {
            if (oldView)
                oldView->setAlpha(0);
            view->setAlpha(1);
        },
        [old, content](bool) {
            if (!old)
                return;
            // Leaving runs in the containment order: notice first, then the view, then the child
            // link. The old view's alpha is put back to 1 at the end, since the fade left it at 0
            // and the controller may be shown again elsewhere.
            old->willMoveToParentViewController(nullptr);
            old->view()->removeFromSuperview();
            old->removeFromParentViewController();
            old->view()->setAlpha(1);
            content->didMoveToParentViewController(content->parentViewController());
        });
}

ui::Size VoruzaCommonPopoverUIPopoverController::popoverContentSize() const
{
    return platform_->popoverContentSize();
}

// The requested size goes to the platform, while the container's and content's frames follow the
// content's preferred size. Asked for 300 by 400 with a preferred size of 320 by 200, the platform
// gets the former and both views the latter.
void VoruzaCommonPopoverUIPopoverController::setPopoverContentSize(ui::Size size, bool animated)
{
    platform_->setPopoverContentSize(size, animated);
    const auto& content = contentViewController();
    const ui::Size preferred = content->preferredContentSize();
    if (content == container_ || isZero(preferred))
        return;
    container_->view()->setFrame({0, 0, preferred.width, preferred.height});
    content->view()->setFrame({0, 0, preferred.width, preferred.height});
    container_->setPreferredContentSize(preferred);
}

// Replaces the button left by an earlier presentation, so that no more than one of them is kept.
// Without a top-most controller there is none, and catchAll_ stays null, which the callers allow
// for.
void VoruzaCommonPopoverUIPopoverController::layCatchAll()
{
    if (catchAll_)
        catchAll_->removeFromSuperview();
    catchAll_.reset();
    auto top = VoruzaUXCommon::topmostViewController();
    if (!top)
        return;
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(top->view()->bounds());
    button->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    button->setBackgroundColor(VoruzaCommonColorWithHexString::colorWithHexString("#ff0000", 0));
    button->addAction(ui::ControlEventTouchUpInside, shared_from_this(),
                      &VoruzaCommonPopoverUIPopoverController::dismissCheck);
    top->view()->addSubview(button);
    catchAll_ = button;
}

// Works on a copy, so the list the caller set does not come to include the button: two views given
// by the caller reach the platform as three while a catch-all is laid.
void VoruzaCommonPopoverUIPopoverController::givePassthroughViews()
{
    std::vector<std::weak_ptr<ui::View>> views = passthroughViews_;
    if (catchAll_)
        views.push_back(catchAll_);
    platform_->setPassthroughViews(std::move(views));
}

// The order matters. The button has to exist before the passthrough list is made, and the platform
// gets that list before it presents. The list holds a weak pointer to a button that changes with
// each presentation, so it must be given anew.
void VoruzaCommonPopoverUIPopoverController::presentPopoverFromRect(const ui::Rect& rect,
                                                                    const std::shared_ptr<ui::View>& inView,
                                                                    unsigned long permittedArrowDirections,
                                                                    bool animated)
{
    layCatchAll();
    platform_->setPassthroughViews(catchAll_ ? std::vector<std::weak_ptr<ui::View>>{catchAll_}
                                             : std::vector<std::weak_ptr<ui::View>>{});
    platform_->presentPopoverFromRect(rect, inView, permittedArrowDirections, animated);
}

void VoruzaCommonPopoverUIPopoverController::presentPopoverFromBarButtonItem(
    const std::shared_ptr<ui::BarButtonItem>& item, unsigned long permittedArrowDirections, bool animated)
{
    layCatchAll();
    platform_->setPassthroughViews(catchAll_ ? std::vector<std::weak_ptr<ui::View>>{catchAll_}
                                             : std::vector<std::weak_ptr<ui::View>>{});
    // The platform call takes the item itself and not a pointer, so null has to be stopped here.
    if (item)
        platform_->presentPopoverFromBarButtonItem(*item, permittedArrowDirections, animated);
}

void VoruzaCommonPopoverUIPopoverController::dismissPopoverAnimated(bool animated)
{
    platform_->dismissPopoverAnimated(animated);
    if (catchAll_)
        catchAll_->removeFromSuperview();
    // The platform was given a weak pointer, so letting go here does not leave it owning the
    // button. With no button laid this does nothing.
    catchAll_.reset();
}

void VoruzaCommonPopoverUIPopoverController::dismissCheck()
{
    // Whoever is told may let go of this popover: it stays alive until this returns.
    auto self = shared_from_this();
    auto delegate = myrDelegate_;
    // Without a delegate a tap outside does nothing, unlike in the own-drawn popover; dismissal
    // then has to come from a call to dismissPopoverAnimated.
    if (!delegate || !delegate->popoverControllerShouldDismissPopover(*this))
        return;
    dismissPopoverAnimated(true);
    delegate->popoverControllerDidDismissPopover(*this);
}

// No flag is kept here, so a dismissal made by the platform itself shows in the answer too.
bool VoruzaCommonPopoverUIPopoverController::isPopoverVisible() const
{
    return platform_->isPopoverVisible();
}

unsigned long VoruzaCommonPopoverUIPopoverController::popoverArrowDirection() const
{
    return platform_->popoverArrowDirection();
}

// Passed on at once, so a change made while the popover is shown reaches the platform with the
// present catch-all still in the list.
void VoruzaCommonPopoverUIPopoverController::setPassthroughViews(std::vector<std::weak_ptr<ui::View>> views)
{
    passthroughViews_ = std::move(views);
    givePassthroughViews();
}

std::optional<ui::Color> VoruzaCommonPopoverUIPopoverController::backgroundColor() const
{
    return platform_->backgroundColor();
}

void VoruzaCommonPopoverUIPopoverController::setBackgroundColor(std::optional<ui::Color> color)
{
    platform_->setBackgroundColor(color);
}

ui::EdgeInsets VoruzaCommonPopoverUIPopoverController::popoverLayoutMargins() const
{
    return platform_->popoverLayoutMargins();
}

void VoruzaCommonPopoverUIPopoverController::setPopoverLayoutMargins(const ui::EdgeInsets& margins)
{
    platform_->setPopoverLayoutMargins(margins);
}

// A class without a make function is replaced by the default before it reaches the platform, so
// passing an empty one is the way to return to the default look.
void VoruzaCommonPopoverUIPopoverController::setPopoverBackgroundViewClass(PopoverBackgroundViewClass viewClass)
{
    backgroundViewClass_ =
        viewClass.make ? std::move(viewClass) : VoruzaCommonPopoverDefaultBackgroundView::viewClass();
    platform_->setPopoverBackgroundViewClass(backgroundViewClass_);
}

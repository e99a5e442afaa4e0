/*
 * Keeps what a popover should look like and where it points, and leaves the showing to a shell it
 * owns. Presenting stores the anchor, wires the shell's callbacks to the delegate and shows; later
 * changes of size or passthrough views go through refresh(), which hands the shell a full new set
 * of settings. While content is presented, its preferred size is observed so that the popover
 * follows it.
 */
#include "platform/ui/containers/PopoverController.h"

#include "platform/ui/kernel/PopoverShell.h"
#include "platform/ui/kernel/ViewController.h"

namespace ui {

std::shared_ptr<PopoverController> PopoverController::create(std::shared_ptr<ViewController> content)
{
    // The constructor is protected, so std::make_shared could not reach it.
    std::shared_ptr<PopoverController> controller(new PopoverController());
    controller->content_ = std::move(content);
    return controller;
}

PopoverController::PopoverController() : shell_(std::make_unique<PopoverShell>()) {}

PopoverController::~PopoverController() = default;

void PopoverController::setContentViewController(std::shared_ptr<ViewController> content, bool animated)
{
    if (content_ == content)
        return;
    // Read before the dismissal, because it decides below whether the new content is presented
    // again.
    const bool shown = isPopoverVisible();
    if (shown)
        shell_->dismiss(animated);
    contentSizeObserver_.disconnect();
    content_ = std::move(content);
    // The new content appears at the last anchor with the same arrow directions. With null content
    // the popover just stays dismissed.
    if (shown && content_)
        presentPopoverFromRect(rect_, view_.lock(), permitted_, animated);
}

Size PopoverController::popoverContentSize() const
{
    if (contentSize_)
        return *contentSize_;
    return content_ ? content_->preferredContentSize() : Size{};
}

void PopoverController::setPopoverContentSize(Size size, bool)
{
    contentSize_ = size;
    refresh();
}

void PopoverController::setPassthroughViews(std::vector<std::weak_ptr<View>> views)
{
    passthroughViews_ = std::move(views);
    refresh();
}

void PopoverController::presentPopoverFromRect(const Rect& rect, const std::shared_ptr<View>& inView,
                                               unsigned long permittedArrowDirections, bool animated)
{
    rect_ = rect;
    view_ = inView;
    permitted_ = permittedArrowDirections;
    // The controller owns the shell and the shell holds these callbacks, so a strong reference
    // here would keep both alive for good.
    std::weak_ptr<PopoverController> weak = std::static_pointer_cast<PopoverController>(shared_from_this());
    shell_->shouldDismiss = [weak] {
        auto self = weak.lock();
        auto d = self ? self->delegate() : nullptr;
        // With no delegate, or once the controller is gone, nobody can object and the dismissal
        // goes ahead.
        return !d || d->popoverControllerShouldDismissPopover(*self);
    };
    shell_->didDismiss = [weak] {
        auto self = weak.lock();
        if (auto d = self ? self->delegate() : nullptr)
            d->popoverControllerDidDismissPopover(*self);
    };
    shell_->willReposition = [weak](Rect& r, std::shared_ptr<View>& v) {
        auto self = weak.lock();
        if (auto d = self ? self->delegate() : nullptr)
            d->popoverControllerWillRepositionPopoverToRect(*self, r, v);
        if (self) {
            // The anchor is stored even when no delegate moved it, so a later refresh() does not
            // send the popover back to an old place.
            self->rect_ = r;
            self->view_ = v;
        }
    };
    // If the shell does not show the popover, the content is not observed.
    if (!apply(Apply::Show, animated))
        return;
    if (content_) {
        contentSizeObserver_ = content_->addObserver("preferredContentSize", [weak](const std::string&, ns::Object&) {
            if (auto self = weak.lock())
                self->refresh();
        });
    }
}

void PopoverController::refresh()
{
    // A change made while hidden is only stored; the next presentation picks it up, since apply()
    // reads all members afresh.
    if (isPopoverVisible())
        (void)apply(Apply::Update, false);
}

bool PopoverController::apply(Apply how, bool animated)
{
    PopoverShell::Settings settings;
    settings.rect = rect_;
    settings.view = view_;
    settings.permittedArrowDirections = permitted_;
    settings.contentSize = popoverContentSize();
    settings.backgroundColor = backgroundColor_;
    settings.backgroundViewClass = backgroundClass_;
    settings.passthroughViews = passthroughViews_;
    settings.layoutMargins = layoutMargins_;
    if (how == Apply::Show)
        return shell_->show(content_, settings, animated);
    shell_->update(settings);
    return true;
}

void PopoverController::dismissPopoverAnimated(bool animated)
{
    // Disconnected first, so that a size change of the content during the dismissal causes no
    // update.
    contentSizeObserver_.disconnect();
    shell_->dismiss(animated);
}

bool PopoverController::isPopoverVisible() const
{
    return shell_->isVisible();
}

unsigned long PopoverController::popoverArrowDirection() const
{
    return shell_->isVisible() ? shell_->arrowDirection() : PopoverArrowDirectionUnknown;
}

std::shared_ptr<View> PopoverController::popoverView() const
{
    return shell_->popoverView();
}

std::shared_ptr<View> PopoverController::backgroundView() const
{
    return shell_->backgroundView();
}

} // namespace ui

/*
 * Links a presented view controller and its delegate to the shell that puts the popover on screen.
 * Presenting asks the delegate to prepare, wires the shell's callbacks and passes on the current
 * settings. A dismissal by the user comes back through those callbacks.
 */
#include "platform/ui/kernel/PopoverShell.h"
#include "platform/ui/kernel/ViewController.h"

namespace ui {

PopoverPresentationController::PopoverPresentationController(ViewController& presented)
    : presented_(presented), shell_(std::make_unique<PopoverShell>())
{
}

// Defined here because destroying the unique_ptr needs the complete PopoverShell type.
PopoverPresentationController::~PopoverPresentationController() = default;

unsigned long PopoverPresentationController::arrowDirection() const
{
    return shell_->isVisible() ? shell_->arrowDirection() : PopoverArrowDirectionUnknown;
}

bool PopoverPresentationController::isShown() const
{
    return shell_->isVisible();
}

std::shared_ptr<View> PopoverPresentationController::backgroundView() const
{
    return shell_->backgroundView();
}

bool PopoverPresentationController::present(bool animated)
{
    // Comes before the settings are gathered, so whatever the delegate changes on this controller
    // now still counts.
    if (auto d = delegate())
        d->prepareForPopoverPresentation(*this);
    // The presented controller must already be owned by a shared_ptr, or shared_from_this throws.
    auto presented = std::static_pointer_cast<ViewController>(presented_.shared_from_this());
    shell_->shouldDismiss = [this] {
        auto d = delegate();
        return !d || d->popoverPresentationControllerShouldDismissPopover(*this);
    };
    // The weak pointer keeps the callback from holding the presented controller alive; the locked
    // copy holds it while the presentation ends and the delegate is told.
    shell_->didDismiss = [this, weak = std::weak_ptr<ViewController>(presented)] {
        auto keep = weak.lock();
        if (!keep)
            return;
        // The user's dismissal ends the presentation too.
        if (auto* presenting = keep->presentingViewController())
            presenting->dismissViewControllerAnimated(false);
        if (auto d = delegate())
            d->popoverPresentationControllerDidDismissPopover(*this);
    };
    PopoverShell::Settings settings;
    settings.rect = sourceRect_;
    settings.view = sourceView_;
    settings.permittedArrowDirections = permitted_;
    settings.contentSize = presented_.preferredContentSize();
    settings.backgroundColor = backgroundColor_;
    settings.backgroundViewClass = backgroundClass_;
    settings.passthroughViews = passthroughViews_;
    return shell_->show(presented, settings, animated);
}

void PopoverPresentationController::dismiss(bool animated)
{
    // The shell runs didDismiss only for taps outside, so the delegate is not told of this
    // dismissal.
    shell_->dismiss(animated);
}

} // namespace ui

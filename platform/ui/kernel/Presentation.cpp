// Where a presented controller's view goes for each presentation style, and what goes with it.

#include "platform/foundation/Device.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"

#include <cmath>

namespace ui {

namespace {

constexpr Size kFormSheetSize{540, 620};
constexpr double kVeilAlpha = 0.4;

bool isPad()
{
    return ns::Device::userInterfaceIdiom() != ns::Device::Idiom::Phone;
}

// Only the vertical position changes, so a view moving between the two frames slides straight up
// or down. A frame at (242, 74) of 540 by 620 in a window 768 high goes to (242, 768), its top
// edge on the window's bottom edge.
Rect below(const Rect& r, const Rect& bounds)
{
    return {r.minX(), bounds.maxY(), r.width(), r.height()};
}

} // namespace

// The answer for a form sheet depends on the device as well as on the style. prepareDismissal()
// takes its leaveToView from here.
bool ViewController::presentationKeepsPresenter() const
{
    switch (presentationStyle_) {
    case ModalPresentationStyle::Custom:
    case ModalPresentationStyle::OverFullScreen:
    case ModalPresentationStyle::OverCurrentContext:
        return true;
    case ModalPresentationStyle::FormSheet:
        // A phone shows a form sheet full screen.
        return isPad();
    default:
        return false;
    }
}

void ViewController::preparePresentation(Transition& t, View& window)
{
    const Rect bounds = window.bounds();
    t.toEnd = bounds;
    if (presentationStyle_ == ModalPresentationStyle::FormSheet && isPad()) {
        const Size preferred = preferredContentSize();
        // Both sides must be positive: a preferred size with only a width falls back to the whole
        // default and is never mixed with it.
        const Size size = preferred.width > 0 && preferred.height > 0 ? preferred : kFormSheetSize;
        // Centred and rounded to whole points: 540 by 620 in a window of 1024 by 768 gives (242,
        // 74).
        t.toEnd = {std::round((bounds.width() - size.width) / 2), std::round((bounds.height() - size.height) / 2),
                   size.width, size.height};
        // With all four margins flexible and no flexible side, the sheet keeps its size and its
        // place in the middle when the window is resized.
        view()->setAutoresizingMask(ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleRightMargin |
                                    ViewAutoresizingFlexibleTopMargin | ViewAutoresizingFlexibleBottomMargin);
        presentationVeil_ = View::create(bounds);
        presentationVeil_->setBackgroundColor(Color{0, 0, 0, kVeilAlpha});
        presentationVeil_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        window.addSubview(presentationVeil_);
        if (t.animated) {
            // The block holds the veil itself, so it does not depend on the member, which
            // endPresentationChrome() clears.
            auto veil = presentationVeil_;
            veil->setAlpha(0);
            View::animateWithDuration(t.duration, [veil] { veil->setAlpha(1); });
        }
    } else if (presentationStyle_ == ModalPresentationStyle::Custom) {
        // The animator's container: a view of its own over the window, so constraints can hold between the two.
        presentationContainer_ = View::create(bounds);
        presentationContainer_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        window.addSubview(presentationContainer_);
        t.container = presentationContainer_;
        t.leaveToView = true;
    }
    // Worked out only once toEnd is final, as the start derives from it. A cross dissolve then
    // starts where it ends, so that only the fade shows.
    t.toStart = below(t.toEnd, bounds);
    if (transitionStyle_ == ModalTransitionStyle::CrossDissolve) {
        t.toStart = t.toEnd;
        t.fade = Transition::Fade::In;
    }
}

void ViewController::prepareDismissal(Transition& t)
{
    t.leaveToView = presentationKeepsPresenter();
    const Rect bounds = t.container ? t.container->bounds() : t.fromStart;
    t.fromEnd = below(t.fromStart, bounds);
    if (transitionStyle_ == ModalTransitionStyle::CrossDissolve) {
        t.fromEnd = t.fromStart;
        t.fade = Transition::Fade::Out;
    }
    // The veil is only faded here; it stays in its window until endPresentationChrome() removes
    // it.
    if (presentationVeil_ && t.animated) {
        auto veil = presentationVeil_;
        View::animateWithDuration(t.duration, [veil] { veil->setAlpha(0); });
    }
}

void ViewController::endPresentationChrome()
{
    // The loop goes over the members' addresses so that reset() clears the members themselves.
    // Empty ones are skipped, which makes a second call harmless.
    for (auto* chrome : {&presentationVeil_, &presentationContainer_}) {
        if (*chrome) {
            (*chrome)->removeFromSuperview();
            chrome->reset();
        }
    }
}

} // namespace ui

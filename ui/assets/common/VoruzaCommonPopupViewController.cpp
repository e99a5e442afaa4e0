#include "ui/assets/common/VoruzaCommonPopupViewController.h"

#include "platform/foundation/Device.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <cmath>
#include <map>
#include <mutex>

namespace {

using Popup = VoruzaCommonPopupViewController::Popup;
using DismissBlock = VoruzaCommonPopupViewController::DismissBlock;

constexpr double kFadeSeconds = 0.2;
constexpr double kRise = 60;
constexpr double kDimmedAlpha = 0.5;

// The slots of one controller: a presenter's stack, modal flag and background; a popup's dismiss block.
struct Slots {
    std::weak_ptr<ui::ViewController> owner;
    std::vector<Popup> popups;
    bool modal = false;
    std::shared_ptr<ui::View> background;
    DismissBlock dismissBlock;
};

// Keyed by the controller, held weakly: an entry whose controller has gone is dropped at the next use.
class SlotTable {
public:
    template <class Read> auto read(const ui::ViewController& controller, Read&& reader)
    {
        std::lock_guard lock(mutex_);
        sweep();
        auto it = slots_.find(&controller);
        static const Slots empty;
        return reader(it == slots_.end() ? empty : it->second);
    }
    template <class Write> void write(ui::ViewController& controller, Write&& writer)
    {
        std::lock_guard lock(mutex_);
        sweep();
        auto [it, made] = slots_.try_emplace(&controller);
        if (made)
            it->second.owner = std::static_pointer_cast<ui::ViewController>(controller.shared_from_this());
        writer(it->second);
    }

private:
    void sweep()
    {
        std::erase_if(slots_, [](const auto& entry) { return entry.second.owner.expired(); });
    }

    // Guards slots_, so the dismiss block is read and written atomically; recursive, as a controller going with a
    // dropped entry may reach the table again.
    std::recursive_mutex mutex_;
    std::map<const ui::ViewController*, Slots> slots_;
};

SlotTable& table()
{
    static SlotTable instance;
    return instance;
}

bool popupOnPad()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

std::shared_ptr<ui::View> hostView(ui::ViewController& presenter)
{
    auto top = VoruzaUXCommon::topmostViewController();
    // A presenter outside any window hosts its own popups.
    return top ? top->view() : presenter.view();
}

std::shared_ptr<ui::View> subviewWithTag(const ui::View& host, long tag)
{
    for (const auto& view : host.subviews())
        if (view->tag() == tag)
            return view;
    return nullptr;
}

long depthOf(const ui::ViewController& presenter)
{
    return long(VoruzaCommonPopupViewController::popupViewControllers(presenter).size());
}

} // namespace

// MARK: presenting

void VoruzaCommonPopupViewController::presentPopupViewController(ui::ViewController& presenter, const Popup& popup)
{
    presentPopupViewControllerAnimatedModalCallViewWillAppearDismissBlock(
        presenter, popup, VoruzaPopupAnimation::Animated, VoruzaPopupModal::Dismissable,
        VoruzaPopupWillAppear::NotCalled, nullptr);
}

void VoruzaCommonPopupViewController::presentPopupViewControllerCallViewWillAppear(
    ui::ViewController& presenter, const Popup& popup, VoruzaPopupWillAppear callViewWillAppear)
{
    presentPopupViewControllerAnimatedModalCallViewWillAppearDismissBlock(
        presenter, popup, VoruzaPopupAnimation::Animated, VoruzaPopupModal::Dismissable, callViewWillAppear, nullptr);
}

void VoruzaCommonPopupViewController::presentPopupViewControllerModalDismissBlock(ui::ViewController& presenter,
                                                                                  const Popup& popup,
                                                                                  VoruzaPopupModal modal,
                                                                                  DismissBlock dismissBlock)
{
    presentPopupViewControllerAnimatedModalCallViewWillAppearDismissBlock(
        presenter, popup, VoruzaPopupAnimation::Animated, modal, VoruzaPopupWillAppear::NotCalled,
        std::move(dismissBlock));
}

void VoruzaCommonPopupViewController::presentPopupViewControllerAnimatedModalDismissBlock(ui::ViewController& presenter,
                                                                                          const Popup& popup,
                                                                                          VoruzaPopupAnimation animated,
                                                                                          VoruzaPopupModal modal,
                                                                                          DismissBlock dismissBlock)
{
    presentPopupViewControllerAnimatedModalCallViewWillAppearDismissBlock(
        presenter, popup, animated, modal, VoruzaPopupWillAppear::NotCalled, std::move(dismissBlock));
}

void VoruzaCommonPopupViewController::presentPopupViewControllerModalCallViewWillAppearDismissBlock(
    ui::ViewController& presenter, const Popup& popup, VoruzaPopupModal modal, VoruzaPopupWillAppear callViewWillAppear,
    DismissBlock dismissBlock)
{
    presentPopupViewControllerAnimatedModalCallViewWillAppearDismissBlock(
        presenter, popup, VoruzaPopupAnimation::Animated, modal, callViewWillAppear, std::move(dismissBlock));
}

void VoruzaCommonPopupViewController::presentPopupViewControllerAnimatedModalCallViewWillAppearDismissBlock(
    ui::ViewController& presenter, const Popup& popup, VoruzaPopupAnimation animated, VoruzaPopupModal modal,
    VoruzaPopupWillAppear callViewWillAppear, DismissBlock dismissBlock)
{
    if (!popup)
        return;
    const bool animate = animated == VoruzaPopupAnimation::Animated;
    if (dismissBlock)
        setDismissBlock(*popup, std::move(dismissBlock));
    if (callViewWillAppear == VoruzaPopupWillAppear::Called)
        popup->viewWillAppear(animate);
    if (!popupOnPad()) {
        presenter.presentViewController(popup, animate, nullptr);
        return;
    }
    setModal(presenter, modal);
    table().write(presenter, [&](Slots& slots) { slots.popups.push_back(popup); });
    presentPopupViewAnimated(presenter, popup->view(), animated);
}

void VoruzaCommonPopupViewController::presentPopupView(ui::ViewController& presenter,
                                                       const std::shared_ptr<ui::View>& popupView)
{
    presentPopupViewAnimated(presenter, popupView, VoruzaPopupAnimation::Animated);
}

void VoruzaCommonPopupViewController::presentPopupViewAnimated(ui::ViewController& presenter,
                                                               const std::shared_ptr<ui::View>& popupView,
                                                               VoruzaPopupAnimation animated)
{
    if (!popupView)
        return;
    auto host = hostView(presenter);
    const long depth = depthOf(presenter);
    popupView->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                   ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    popupView->setTag(VoruzaCommonPopupViewTagBase + depth);
    if (popupView->superview() == host.get())
        return;

    auto overlay = subviewWithTag(*host, VoruzaCommonPopupOverlayTagBase + depth);
    if (!overlay) {
        overlay = ui::View::create(host->bounds());
        overlay->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        overlay->setBackgroundColor(cg::Color{0, 0, 0, 0});
        overlay->setTag(VoruzaCommonPopupOverlayTagBase + depth);
    }

    auto background = popupBackgroundView(presenter);
    if (background) {
        background->setFrame(host->bounds());
    } else {
        background = ui::View::create(host->bounds());
        background->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        background->setBackgroundColor(cg::Color{0, 0, 0, 1});
        auto tap = ui::TapGestureRecognizer::create();
        tap->setNumberOfTapsRequired(1);
        tap->setNumberOfTouchesRequired(1);
        std::weak_ptr<ui::ViewController> weak =
            std::static_pointer_cast<ui::ViewController>(presenter.shared_from_this());
        tap->addTarget(&presenter, "handleTap", [weak](ui::GestureRecognizer&) {
            if (auto self = weak.lock())
                handleTap(*self);
        });
        // The presenter is the tap's delegate: one that answers the recogniser's questions decides the tap.
        if (auto asked = std::dynamic_pointer_cast<ui::GestureRecognizerDelegate>(weak.lock()))
            tap->setDelegate(asked);
        background->addGestureRecognizer(tap);
        background->setAlpha(animated == VoruzaPopupAnimation::Animated ? 0 : kDimmedAlpha);
        setPopupBackgroundView(presenter, background);
    }

    // A background that already exists moves into the new overlay, under the new popup.
    overlay->addSubview(background);
    host->addSubview(overlay);
    overlay->addSubview(popupView);
    fadeViewIn(presenter, popupView, host, animated);
}

void VoruzaCommonPopupViewController::fadeViewIn(ui::ViewController& presenter,
                                                 const std::shared_ptr<ui::View>& popupView,
                                                 const std::shared_ptr<ui::View>& sourceView,
                                                 VoruzaPopupAnimation animated)
{
    const ui::Size host = sourceView->bounds().size;
    const ui::Size size = popupView->frame().size;
    const double x = std::round((host.width - size.width) / 2);
    const double y = std::round((host.height - size.height) / 2);
    if (animated == VoruzaPopupAnimation::Immediate) {
        popupView->setFrame({x, y, size.width, size.height});
        return;
    }
    popupView->setFrame({x, y + kRise, size.width, size.height});
    popupView->setAlpha(0);
    auto background = popupBackgroundView(presenter);
    ui::View::animateWithDuration(kFadeSeconds, [=] {
        if (background)
            background->setAlpha(kDimmedAlpha);
        popupView->setAlpha(1);
        popupView->setFrame({x, y, size.width, size.height});
    });
}

// MARK: dismissing

void VoruzaCommonPopupViewController::dismissPopupViewController(ui::ViewController& presenter)
{
    dismissPopupViewControllerAnimatedCompletionBlock(presenter, VoruzaPopupAnimation::Animated, nullptr);
}

void VoruzaCommonPopupViewController::dismissPopupViewControllerAnimated(ui::ViewController& presenter,
                                                                         VoruzaPopupAnimation animated)
{
    dismissPopupViewControllerAnimatedCompletionBlock(presenter, animated, nullptr);
}

void VoruzaCommonPopupViewController::dismissPopupViewControllerAnimatedCompletionBlock(
    ui::ViewController& presenter, VoruzaPopupAnimation animated, std::function<void()> completion)
{
    if (!popupOnPad()) {
        presenter.dismissViewControllerAnimated(animated == VoruzaPopupAnimation::Animated, std::move(completion));
        return;
    }
    auto host = hostView(presenter);
    const long depth = depthOf(presenter);
    auto overlay = depth > 0 ? subviewWithTag(*host, VoruzaCommonPopupOverlayTagBase + depth) : nullptr;
    auto popupView = overlay ? subviewWithTag(*overlay, VoruzaCommonPopupViewTagBase + depth) : nullptr;
    if (!popupView) {
        // Nothing is shown: there is nothing to take away.
        if (completion)
            completion();
        return;
    }
    fadeViewOut(presenter, popupView, host, overlay, animated, std::move(completion));
}

void VoruzaCommonPopupViewController::fadeViewOut(ui::ViewController& presenter,
                                                  const std::shared_ptr<ui::View>& popupView,
                                                  const std::shared_ptr<ui::View>& sourceView,
                                                  const std::shared_ptr<ui::View>& overlayView,
                                                  VoruzaPopupAnimation animated, std::function<void()> completion)
{
    auto weak =
        std::weak_ptr<ui::ViewController>(std::static_pointer_cast<ui::ViewController>(presenter.shared_from_this()));
    auto background = popupBackgroundView(presenter);
    const bool last = depthOf(presenter) <= 1;
    auto finish = [weak, popupView, sourceView, overlayView, background, completion = std::move(completion)] {
        auto self = weak.lock();
        popupView->removeFromSuperview();
        if (!self) {
            overlayView->removeFromSuperview();
            return;
        }
        auto top = popupViewController(*self);
        const long remaining = depthOf(*self) - 1;
        auto under = remaining > 0 ? subviewWithTag(*sourceView, VoruzaCommonPopupOverlayTagBase + remaining) : nullptr;
        if (background && under) {
            // The popup that stays keeps the dimming, and the tap that dismisses it.
            background->setFrame(under->bounds());
            background->setAlpha(kDimmedAlpha);
            under->insertSubview(background, 0);
        } else {
            if (background)
                background->removeFromSuperview();
            setPopupBackgroundView(*self, nullptr);
        }
        overlayView->removeFromSuperview();
        if (top) {
            if (auto block = dismissBlock(*top)) {
                setDismissBlock(*top, nullptr);
                block();
            }
        }
        removeLastViewController(*self);
        if (completion)
            completion();
    };
    if (animated == VoruzaPopupAnimation::Immediate) {
        finish();
        return;
    }
    const ui::Size host = sourceView->bounds().size;
    const ui::Size size = popupView->frame().size;
    ui::View::animateWithDuration(
        kFadeSeconds, 0, ui::ViewAnimationOptionCurveEaseOut,
        [=] {
            if (background && last)
                background->setAlpha(0);
            popupView->setAlpha(0);
            popupView->setFrame(
                {(host.width - size.width) / 2, (host.height - size.height) / 2 + kRise, size.width, size.height});
        },
        [finish](bool) { finish(); });
}

void VoruzaCommonPopupViewController::handleTap(ui::ViewController& presenter)
{
    if (!isModal(presenter))
        dismissPopupViewControllerAnimated(presenter, VoruzaPopupAnimation::Animated);
}

void VoruzaCommonPopupViewController::removeLastViewController(ui::ViewController& presenter)
{
    table().write(presenter, [](Slots& slots) {
        if (!slots.popups.empty())
            slots.popups = std::vector<Popup>(slots.popups.begin(), slots.popups.end() - 1);
    });
}

// MARK: slots

std::vector<Popup> VoruzaCommonPopupViewController::popupViewControllers(const ui::ViewController& presenter)
{
    return table().read(presenter, [](const Slots& slots) { return slots.popups; });
}

void VoruzaCommonPopupViewController::setPopupViewControllers(ui::ViewController& presenter, std::vector<Popup> popups)
{
    table().write(presenter, [&](Slots& slots) { slots.popups = std::move(popups); });
}

Popup VoruzaCommonPopupViewController::popupViewController(const ui::ViewController& presenter)
{
    return table().read(presenter,
                        [](const Slots& slots) { return slots.popups.empty() ? nullptr : slots.popups.back(); });
}

bool VoruzaCommonPopupViewController::isModal(const ui::ViewController& presenter)
{
    return table().read(presenter, [](const Slots& slots) { return slots.modal; });
}

void VoruzaCommonPopupViewController::setModal(ui::ViewController& presenter, VoruzaPopupModal modal)
{
    table().write(presenter, [&](Slots& slots) { slots.modal = modal == VoruzaPopupModal::Modal; });
}

std::shared_ptr<ui::View> VoruzaCommonPopupViewController::popupBackgroundView(const ui::ViewController& presenter)
{
    return table().read(presenter, [](const Slots& slots) { return slots.background; });
}

void VoruzaCommonPopupViewController::setPopupBackgroundView(ui::ViewController& presenter,
                                                             std::shared_ptr<ui::View> background)
{
    table().write(presenter, [&](Slots& slots) { slots.background = std::move(background); });
}

DismissBlock VoruzaCommonPopupViewController::dismissBlock(const ui::ViewController& popup)
{
    return table().read(popup, [](const Slots& slots) { return slots.dismissBlock; });
}

void VoruzaCommonPopupViewController::setDismissBlock(ui::ViewController& popup, DismissBlock dismissBlock)
{
    table().write(popup, [&](Slots& slots) { slots.dismissBlock = std::move(dismissBlock); });
}

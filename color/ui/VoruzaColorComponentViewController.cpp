/*
 * Lets the colour panel act as a node in the pen menu, standing between the panel, whose reports
 * it receives as the root's delegate, and the host held in internalDelegate_. Colour reports
 * repaint the node and then go on to the host. lastSetColor_ ties the steps together: reports fill
 * it, opening the popover loads it into the panel, and closing files it in the history and sends
 * it to the host.
 */
#include "color/ui/VoruzaColorComponentViewController.h"

#include "color/model/VoruzaColor.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"

#include <algorithm>

namespace {

constexpr double kMinimumPopoverWidth = 320;
constexpr ui::Size kDefaultPopoverSize{320, 560};
// The platform's popover arrow directions.
constexpr unsigned long kArrowLeft = 4;
constexpr unsigned long kArrowRight = 8;
constexpr unsigned long kArrowLeftOrRight = kArrowLeft | kArrowRight;

} // namespace

std::shared_ptr<VoruzaColorComponentViewController> VoruzaColorComponentViewController::create()
{
    // shared_from_this in initWithNibName needs an owning pointer, so the set-up runs here after
    // make and not in the constructor. It also creates nodeAppearance_, which paintNode needs.
    auto component = make<VoruzaColorComponentViewController>();
    component->initWithNibName();
    component->commonInit();
    // The common set-up gave the panel its opaque black.
    component->paintNode(component->initialColor());
    component->lastSetColor_ = VoruzaColor::initWithColor(component->initialColor());
    component->setPreferredContentSize(component->componentPreferredContentSize());
    return component;
}

void VoruzaColorComponentViewController::registerPenMenuColorContent()
{
    VoruzaDevicePenMenuContents::setColorContentFactory(
        [] { return std::static_pointer_cast<ui::ViewController>(create()); });
}

void VoruzaColorComponentViewController::initWithNibName()
{
    nodeAppearance_ = VoruzaDeviceNodeAppearance::create();
    nodeAppearance_->setAdjustsImageWhenHighlighted(false);
    nodeButtonPosition_ = {0, 0};
    auto* hub = VoruzaDeviceHub::installed();
    const cg::Color border = hub ? hub->nibbetMenuNodeBackgroundColor() : cg::Color{1, 1, 1, 1};
    nodeAppearance_->setInnerBorderSize(1.0);
    nodeAppearance_->setSelectedInnerBorderSize(1.0);
    nodeAppearance_->setHighlightedInnerBorderSize(1.0);
    nodeAppearance_->setInnerBorderColor(border);
    nodeAppearance_->setSelectedInnerBorderColor(border);
    nodeAppearance_->setHighlightedInnerBorderColor(border);
    setColorHistoryManaged(true);
    if (hub) {
        auto deviceCloud = hub->cloud();
        auto manager = VoruzaCloudManager::sharedManager();
        auto defaultCloud = manager ? manager->defaultCloud() : nullptr;
        // Set only when the device's cloud differs from the default one, or when there is no
        // default to compare with.
        if (deviceCloud && !(defaultCloud && deviceCloud->isStrictlyEqual(*defaultCloud))) {
            setCloud(deviceCloud);
        }
    }
    auto self = std::static_pointer_cast<VoruzaColorComponentViewController>(shared_from_this());
    // The qualified name reaches the root's setter. This class's own setDelegate would make the
    // component its own host, and a colour report would then forward to itself without end.
    VoruzaColorViewController::setDelegate(std::static_pointer_cast<VoruzaColorPickerControllerDelegate>(self));
}

ui::Size VoruzaColorComponentViewController::componentPreferredContentSize() const
{
    const ui::Size own = preferredContentSize();
    // Only 0 × 0 counts as unset; 0 × 400 is returned as it is.
    return own.width == 0 && own.height == 0 ? kDefaultPopoverSize : own;
}

void VoruzaColorComponentViewController::paintNode(const std::optional<ui::Color>& color)
{
    if (color) {
        resetAppearanceWithColor(*color);
    }
}

void VoruzaColorComponentViewController::resetAppearanceWithColor(const ui::Color& color)
{
    nodeAppearance_->setBackgroundColor(color);
    nodeAppearance_->setSelectedBackgroundColor(color);
    nodeAppearance_->setHighlightedBackgroundColor(color);
}

void VoruzaColorComponentViewController::setInitialColor(const ui::Color& color)
{
    lastSetColor_ = VoruzaColor::initWithColor(color);
    VoruzaColorViewController::setInitialColor(color);
    paintNode(initialColor());
}

unsigned long VoruzaColorComponentViewController::popoverArrowDirection() const
{
    const ui::Point at = nodeButtonPosition_;
    // A zero in either coordinate counts as no position, and both sides are allowed: 4 | 8 = 12.
    if (at.x == 0 || at.y == 0) {
        return kArrowLeftOrRight;
    }
    const double width = std::max(componentPreferredContentSize().width, kMinimumPopoverWidth);
    // An arrow pointing right puts the popover on the node's left, chosen when it fits there with
    // 20 to spare. At width 320, x = 340 gives right and x = 339 gives left.
    return at.x - width >= 20 ? kArrowRight : kArrowLeft;
}

void VoruzaColorComponentViewController::willPresentInView(const std::shared_ptr<ui::View>&, const ui::Rect&)
{
    if (lastSetColor_) {
        setInitialVoruzaColor(lastSetColor_);
    }
}

// Adds one history entry per closing, not one per change while the panel is open. The history is
// updated before the host hears of the colour, and the dismissal goes last. With no last colour
// nothing is sent, not even the dismissal.
void VoruzaColorComponentViewController::popoverDismissed()
{
    if (!lastSetColor_) {
        return;
    }
    const ui::Color last = lastSetColor_->uicolor();
    if (colorHistoryQueue_) {
        addToColorHistoryQueue(last);
    }
    if (auto host = internalDelegate()) {
        host->colorPickerControllerColorChanged(last);
    }
    dismissColorPickerController(*this);
}

// The panel's reports.

void VoruzaColorComponentViewController::colorPickerControllerColorChanged(const std::optional<ui::Color>& color)
{
    paintNode(color);
    // Without a current colour the earlier lastSetColor_ stays, while the host still gets the
    // report, even an empty one.
    if (currentVoruzaColor()) {
        lastSetColor_ = currentVoruzaColor();
    }
    if (auto host = internalDelegate()) {
        host->colorPickerControllerColorChanged(color);
    }
}

// Takes the same steps as a change but ends in the host's colour-set report; the history waits for
// popoverDismissed.
void VoruzaColorComponentViewController::colorPickerControllerColorSet(const std::optional<ui::Color>& color)
{
    paintNode(color);
    if (currentVoruzaColor()) {
        lastSetColor_ = currentVoruzaColor();
    }
    if (auto host = internalDelegate()) {
        host->colorPickerControllerColorSet(color);
    }
}

void VoruzaColorComponentViewController::dismissColorPickerController(VoruzaColorViewController& controller)
{
    if (auto host = internalDelegate()) {
        host->dismissColorPickerController(controller);
    }
}

void VoruzaColorComponentViewController::colorPickerColorHistoryCleared()
{
    if (colorHistoryQueue_) {
        clearColorHistoryQueue();
    }
    if (auto host = internalDelegate()) {
        host->colorPickerColorHistoryCleared();
    }
}

// The managed history.

void VoruzaColorComponentViewController::setColorHistoryManaged(bool managed)
{
    // Turning management on twice keeps the entries; turning it off discards them.
    if (managed && !colorHistoryQueue_) {
        colorHistoryQueue_.emplace();
    } else if (!managed) {
        colorHistoryQueue_.reset();
    }
    colorHistoryManaged_ = managed;
}

std::vector<ui::Color> VoruzaColorComponentViewController::historyList() const
{
    return colorHistoryQueue_ ? std::vector<ui::Color>(colorHistoryQueue_->begin(), colorHistoryQueue_->end())
                              : std::vector<ui::Color>();
}

void VoruzaColorComponentViewController::addToColorHistoryQueue(const ui::Color& color)
{
    if (!colorHistoryManaged_ || !colorHistoryQueue_) {
        return;
    }
    // Drops the oldest entry, at the back, to stay within kHistoryLimit: with 14 held, one goes
    // and one comes. Repeated colours are kept as separate entries.
    if (colorHistoryQueue_->size() >= kHistoryLimit) {
        colorHistoryQueue_->pop_back();
    }
    colorHistoryQueue_->push_front(color);
    setColorHistory(historyList());
}

void VoruzaColorComponentViewController::clearColorHistoryQueue()
{
    if (!colorHistoryManaged_ || !colorHistoryQueue_) {
        return;
    }
    // The queue is emptied but stays present, so later colours are still recorded.
    colorHistoryQueue_->clear();
    setColorHistory(historyList());
}

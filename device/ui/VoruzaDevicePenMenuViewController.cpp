/*
 * Runs the pen menu's controller: it keeps a content controller for each node, copies a content's
 * appearance onto its node, and turns node presses into popovers. create() builds the object and
 * init() then fills it, because delegates and observers need shared_from_this. Touches and popover
 * requests arrive with a node type, which is mapped to a content, and asContent finds the
 * interface that content is driven through. popover_ is the state shared by presenting, closing,
 * dismissal notices and rotation. Rotation closes an open popover and selects its node again
 * afterwards.
 */
#include "device/ui/VoruzaDevicePenMenuViewController.h"

#include "device/ui/VoruzaDevicePopoverBackgroundView.h"
#include "platform/foundation/objects/NotificationCenter.h"

namespace {

// Cross-casts a controller to the content interface. A null controller, or one that does not
// implement the interface, gives null, so callers pass an empty slot's get() and test only the
// result. dynamic_cast cannot drop const, hence the const_cast first.
VoruzaDevicePenContentViewControllerDelegate* asContent(const ui::ViewController* controller)
{
    return dynamic_cast<VoruzaDevicePenContentViewControllerDelegate*>(const_cast<ui::ViewController*>(controller));
}

} // namespace

// init() cannot run from the constructor: it calls shared_from_this, which works only once a
// shared_ptr owns the object.
std::shared_ptr<VoruzaDevicePenMenuViewController> VoruzaDevicePenMenuViewController::create()
{
    auto controller = make<VoruzaDevicePenMenuViewController>();
    controller->init();
    return controller;
}

// Observers are registered under this as their key, so they are taken off before the address goes
// away. The contents may outlive the controller, since others can hold them too.
VoruzaDevicePenMenuViewController::~VoruzaDevicePenMenuViewController()
{
    stopObservingAppearance(color_);
    stopObservingAppearance(clipboard_);
}

std::weak_ptr<VoruzaDevicePenMenuPopoverDelegate> VoruzaDevicePenMenuViewController::weakSelf()
{
    return std::dynamic_pointer_cast<VoruzaDevicePenMenuViewController>(shared_from_this());
}

// Both contents are stored before the first call that asks for the menu view, because loadView
// picks each node's appearance by whether its content is null.
void VoruzaDevicePenMenuViewController::init()
{
    resetService();
    color_ = VoruzaDevicePenMenuContents::makeColorContent();
    if (auto* c = asContent(color_.get()))
        c->setPopoverDelegate(weakSelf());
    observeAppearance(color_);
    clipboard_ = VoruzaDevicePenMenuContents::makeClipboardContent();
    if (auto* c = asContent(clipboard_.get()))
        c->setPopoverDelegate(weakSelf());
    observeAppearance(clipboard_);
    setColorNodeHidden(false);
    setShareMenuNodeHidden(false);
    // The customHidden_ flags already start as true; this loop is what passes that state on to the
    // menu view.
    for (int i = 0; i < 4; ++i)
        setCustomHidden(i, true);
}

void VoruzaDevicePenMenuViewController::resetService()
{
    // Assigning drops this controller's hold on the previous service. The result is tested before
    // use, so clipboardService_ may stay null, and clipboardDataService() then returns null.
    clipboardService_ = VoruzaClipboardDataService::create();
    if (clipboardService_)
        clipboardService_->setDelegate(
            std::dynamic_pointer_cast<VoruzaDevicePenMenuViewController>(shared_from_this()));
}

std::shared_ptr<VoruzaDevicePenMenuView> VoruzaDevicePenMenuViewController::menuView()
{
    // The cast is unchecked and relies on loadView having installed a VoruzaDevicePenMenuView; a
    // different view set here would break every caller.
    return std::static_pointer_cast<VoruzaDevicePenMenuView>(view());
}

void VoruzaDevicePenMenuViewController::loadView()
{
    auto menu = VoruzaDevicePenMenuView::create();
    menu->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    menu->setDelegate(std::dynamic_pointer_cast<VoruzaDevicePenMenuViewController>(shared_from_this()));
    // The view must be set before the appearance calls below, since they reach the menu through
    // menuView() and not through the local pointer.
    setView(menu);
    // A node whose kit is not installed still shows, in the class-wide defaults, and opens nothing.
    if (!color_)
        menu->setNodeAppearance(VoruzaDeviceNodeAppearance::create(), VoruzaDevicePenMenuNodeTypeColor);
    if (!clipboard_)
        menu->setNodeAppearance(VoruzaDeviceNodeAppearance::create(), VoruzaDevicePenMenuNodeTypeClipboard);
    // An empty content makes this call return early, so the defaults set above stay in place.
    setAppearanceFromContentController(color_);
    setAppearanceFromContentController(clipboard_);
}

void VoruzaDevicePenMenuViewController::observeAppearance(const Content& content)
{
    if (!content)
        return;
    // The callback holds the controller weakly, so an observed content does not keep its observer
    // alive.
    std::weak_ptr<VoruzaDevicePenMenuViewController> weak =
        std::dynamic_pointer_cast<VoruzaDevicePenMenuViewController>(shared_from_this());
    content->addObserver(this, "nodeAppearance", [weak](const std::string&, ns::Object& object) {
        auto self = weak.lock();
        auto* controller = dynamic_cast<ui::ViewController*>(&object);
        // The changed object is taken from the notice itself, so one callback serves both colour
        // and clipboard; its node is worked out again from its address.
        if (self && controller && asContent(controller))
            self->setAppearanceFromContentController(
                std::static_pointer_cast<ui::ViewController>(controller->shared_from_this()));
    });
}

void VoruzaDevicePenMenuViewController::stopObservingAppearance(const Content& content)
{
    if (content)
        content->removeObserver(this, "nodeAppearance");
}

void VoruzaDevicePenMenuViewController::setAppearanceFromContentController(const Content& content)
{
    // Empty slots and controllers without the content interface are skipped, leaving the node's
    // appearance as it was.
    auto* c = asContent(content.get());
    if (!c)
        return;
    // The content must already be in its slot: the node is found by comparing addresses, and an
    // unknown content would be taken for custom node 4.
    menuView()->setNodeAppearance(c->nodeAppearance(), nodeTypeForContentViewController(content.get()));
}

void VoruzaDevicePenMenuViewController::setColorContentViewController(Content content)
{
    // The old content is released from observation before the slot is overwritten, as its pointer
    // is lost afterwards. Setting the same content again therefore ends with one registration, not
    // two.
    stopObservingAppearance(color_);
    color_ = std::move(content);
    if (auto* c = asContent(color_.get()))
        c->setPopoverDelegate(weakSelf());
    // Uses color_, since content was emptied by the move. The appearance is copied once by hand
    // because observing only reports later changes.
    setAppearanceFromContentController(color_);
    observeAppearance(color_);
}

void VoruzaDevicePenMenuViewController::setCustomContent(int index, Content content)
{
    // Custom contents are not observed: a later appearance reaches the node when the content is set again.
    custom_[index] = std::move(content);
    if (auto* c = asContent(custom_[index].get()))
        c->setPopoverDelegate(weakSelf());
    setAppearanceFromContentController(custom_[index]);
}

void VoruzaDevicePenMenuViewController::setColorNodeHidden(bool hidden)
{
    colorHidden_ = hidden;
    menuView()->setColorNodeHidden(hidden);
}

void VoruzaDevicePenMenuViewController::setCustomHidden(int index, bool hidden)
{
    customHidden_[index] = hidden;
    auto menu = menuView();
    // The index is 0 to 3, so default stands for index 3, the fourth custom node.
    switch (index) {
    case 0:
        menu->setCustomNode1Hidden(hidden);
        break;
    case 1:
        menu->setCustomNode2Hidden(hidden);
        break;
    case 2:
        menu->setCustomNode3Hidden(hidden);
        break;
    default:
        menu->setCustomNode4Hidden(hidden);
        break;
    }
}

VoruzaDevicePenMenuViewController::Content
VoruzaDevicePenMenuViewController::contentViewControllerForNodeType(VoruzaDevicePenMenuNodeType type) const
{
    switch (type) {
    case VoruzaDevicePenMenuNodeTypeCustom1:
    case VoruzaDevicePenMenuNodeTypeCustom2:
    case VoruzaDevicePenMenuNodeTypeCustom3:
    case VoruzaDevicePenMenuNodeTypeCustom4:
        // The node type is used directly as an array index, so the values of Custom1 to Custom4
        // must stay 0 to 3, in the order the numbered setters use.
        return custom_[type];
    case VoruzaDevicePenMenuNodeTypeColor:
        return color_;
    case VoruzaDevicePenMenuNodeTypeClipboard:
        return clipboard_;
    default:
        return nullptr;
    }
}

VoruzaDevicePenMenuNodeType
VoruzaDevicePenMenuViewController::nodeTypeForContentViewController(const ui::ViewController* content) const
{
    // Compares addresses only and never dereferences the pointer. Colour and clipboard are tested
    // first, so a content placed in several slots resolves to the earliest match.
    if (content == color_.get())
        return VoruzaDevicePenMenuNodeTypeColor;
    if (content == clipboard_.get())
        return VoruzaDevicePenMenuNodeTypeClipboard;
    // The loop index is returned as the node type: a match in custom_[1] gives 1, which is
    // Custom2. Slot 3 is not compared, as it is the result left when nothing else matches.
    for (VoruzaDevicePenMenuNodeType i = 0; i < 3; ++i)
        if (content == custom_[i].get())
            return i;
    return VoruzaDevicePenMenuNodeTypeCustom4;
}

void VoruzaDevicePenMenuViewController::updateAccentColor()
{
    menuView()->updateAccentColor();
}

void VoruzaDevicePenMenuViewController::showAnimated(bool animated, Completion completion)
{
    updateAccentColor();
    menuView()->showAnimated(animated ? VoruzaDevicePenMenuView::Animate::Yes : VoruzaDevicePenMenuView::Animate::No,
                             std::move(completion));
}

void VoruzaDevicePenMenuViewController::closePopover(bool animated)
{
    if (popover_) {
        // popover_ is emptied before the dismissal, so a callback that arrives during it sees no
        // open popover and a nested closePopover does nothing. The local pointer keeps the popover
        // alive until the call returns.
        auto popover = std::move(popover_);
        popover->dismissPopoverAnimated(animated);
    }
}

void VoruzaDevicePenMenuViewController::hideAnimated(bool animated, Completion completion)
{
    // The flag passed in governs the menu's own hiding; the popover's dismissal is animated either
    // way.
    closePopover(true);
    menuView()->hideAnimated(animated ? VoruzaDevicePenMenuView::Animate::Yes : VoruzaDevicePenMenuView::Animate::No,
                             std::move(completion));
}

void VoruzaDevicePenMenuViewController::dismissPopoverAnimated(bool animated)
{
    // closePopover leaves the node selection alone, because it also runs while another node's
    // popover is being opened. The selection is therefore cleared here.
    closePopover(animated);
    menuView()->unselectSelectedNode();
}

bool VoruzaDevicePenMenuViewController::hasPopoverContentForNodeType(VoruzaDevicePenMenuNodeType type)
{
    auto* c = asContent(contentViewControllerForNodeType(type).get());
    return c && c->hasPopoverContent();
}

void VoruzaDevicePenMenuViewController::presentPopoverInRect(const ui::Rect& nodeRect, VoruzaDevicePenMenuNodeType type)
{
    auto content = contentViewControllerForNodeType(type);
    auto* c = asContent(content.get());
    if (!c || !c->hasPopoverContent())
        return;
    // Such a content shows its own popover, so popover_ is not set and neither closePopover nor
    // rotation deals with it.
    if (c->popoverContentManagedByNode()) {
        c->showPopoverWithController(std::static_pointer_cast<ui::ViewController>(shared_from_this()), nodeRect);
        return;
    }
    closePopover(true);
    auto popover = ui::PopoverController::create(content);
    popover->setDelegate(std::dynamic_pointer_cast<VoruzaDevicePenMenuViewController>(shared_from_this()));
    // Takes the node's own origin from nodeRect, because rect may be replaced by the menu's bounds
    // below.
    c->setNodeButtonPosition(nodeRect.origin);
    ui::Rect rect = nodeRect;
    const unsigned long direction = c->popoverArrowDirection();
    auto menu = menuView();
    if (direction != 0) {
        if (backgroundClass_)
            popover->setPopoverBackgroundViewClass(backgroundClass_);
    } else {
        // Arrowless, over the whole menu.
        popover->setPopoverBackgroundViewClass(VoruzaDeviceTransparentPopoverBackgroundView::viewClass());
        // Each margin changes sign: a top margin of 10 becomes -10.
        const auto m = popover->popoverLayoutMargins();
        popover->setPopoverLayoutMargins({-m.top, -m.left, -m.bottom, -m.right});
        rect = menu->bounds();
    }
    // The content is told before its preferred size and background colour are read, so changes it
    // makes in this call still count. It gets the final rect, which for an arrowless popover is
    // the menu's bounds.
    c->willPresentInView(menu, rect);
    popover->setPopoverContentSize(content->preferredContentSize());
    if (auto colour = c->popoverBackgroundColor())
        popover->setBackgroundColor(colour);
    // Stored before presenting, so a callback during presentation already finds this popover as
    // the current one.
    popover_ = popover;
    popover->presentPopoverFromRect(rect, menu, direction, true);
}

void VoruzaDevicePenMenuViewController::nodeDidTouchDownInsideForNodeType(VoruzaDevicePenMenuNodeType type,
                                                                          ui::Point location)
{
    // Touches are forwarded whether or not the content has a popover, so a node that opens nothing
    // can still react to them.
    if (auto* c = asContent(contentViewControllerForNodeType(type).get()))
        c->nodeDidTouchDownInsideAtLocation(location);
}

void VoruzaDevicePenMenuViewController::nodeTouchMovedForNodeType(VoruzaDevicePenMenuNodeType type, ui::Point location)
{
    if (auto* c = asContent(contentViewControllerForNodeType(type).get()))
        c->nodeTouchMovedToLocation(location);
}

void VoruzaDevicePenMenuViewController::nodeDidTouchUpInsideForNodeType(VoruzaDevicePenMenuNodeType type)
{
    if (auto* c = asContent(contentViewControllerForNodeType(type).get()))
        c->nodeDidTouchUpInside();
}

void VoruzaDevicePenMenuViewController::popoverControllerDidDismissPopover(ui::PopoverController& popover)
{
    // Copied first, because clearing popover_ may drop the last reference to the popover, and the
    // content is still needed to hear of the dismissal.
    auto content = popover.contentViewController();
    // A late notice from an earlier popover must not clear the one now open, hence the identity
    // check.
    if (popover_.get() == &popover)
        popover_ = nullptr;
    menuView()->unselectSelectedNode();
    if (auto* c = asContent(content.get()))
        c->popoverDismissed();
}

void VoruzaDevicePenMenuViewController::popoverControllerWillRepositionPopoverToRect(ui::PopoverController&,
                                                                                     ui::Rect& rect,
                                                                                     std::shared_ptr<ui::View>&)
{
    // The node may have moved since the popover opened, so its current position is asked for
    // instead of reusing the old rect.
    rect = menuView()->nodePositionRectForSelectedNode();
}

void VoruzaDevicePenMenuViewController::viewWillAppear(bool)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaDevicePenMenuWillAppearNotification);
}

void VoruzaDevicePenMenuViewController::viewWillDisappear(bool)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaDevicePenMenuWillDisappearNotification);
}

void VoruzaDevicePenMenuViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation, double)
{
    if (popover_ && popover_->isPopoverVisible()) {
        // Read before closePopover, which empties popover_.
        currentContent_ = popover_->contentViewController().get();
        closePopover(false);
    } else {
        // Clears any leftover, so the end of this rotation does not reopen a popover that was not
        // showing.
        currentContent_ = nullptr;
    }
}

void VoruzaDevicePenMenuViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    ViewController::didRotateFromInterfaceOrientation(orientation);
    if (currentContent_) {
        auto menu = menuView();
        const auto type = nodeTypeForContentViewController(currentContent_);
        // Cleared before the node is selected, so the saved content is used for one rotation only.
        currentContent_ = nullptr;
        menu->selectNodeWithNodeType(type);
    }
}

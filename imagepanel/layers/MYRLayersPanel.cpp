/*
 * Runs one showing of the layers popover. Presenting wraps the list's view controller in a
 * popover; a request for an image swaps the popover's content to the image-source menu, and going
 * back swaps the list in again. hidePanel and the popover's own report of a dismissal both end in
 * dismissed, which drops the popover and the list and then tells the host. The list controller is
 * made in initWithDelegate alone, so a panel that has closed does nothing when presented again.
 */
#include "imagepanel/layers/MYRLayersPanel.h"

#include "imagepanel/layers/MYRLayersPanelViewController.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ui/kernel/Screen.h"

std::shared_ptr<MYRLayersPanel> MYRLayersPanel::initWithDelegate(const std::shared_ptr<MYRLayersPanelDelegate>& host)
{
    // The panel hands itself on as a delegate, so a shared pointer must own it before the list
    // controller is made.
    std::shared_ptr<MYRLayersPanel> panel(new MYRLayersPanel());
    panel->host_ = host;
    panel->layersPanelViewController_ = MYRLayersPanelViewController::initWithLayersPanel(panel, host, panel);
    return panel;
}

void MYRLayersPanel::setAccentColor(const ui::Color& color)
{
    // Kept for image menus made later; a menu already open keeps the colour it was given.
    accentColor_ = color;
    if (layersPanelViewController_)
        layersPanelViewController_->setAccentColor(color);
}

void MYRLayersPanel::presentPanelFromRect(const ui::Rect& rect, const std::shared_ptr<ui::View>& inView,
                                          unsigned long permittedArrowDirections, bool animated)
{
    if (!layersPanelViewController_)
        return;
    popover_ = VoruzaCommonPopoverController::initWithContentViewController(layersPanelViewController_);
    popover_->setDelegate(weak_from_this());
    if (popoverBackgroundViewClass_)
        popover_->setPopoverBackgroundViewClass(*popoverBackgroundViewClass_);
    // A phone's panel is as wide as the screen and sits on its bottom edge: no margins keep it from the sides.
    if (twk::UIDeviceCurrentDeviceIsPhone())
        popover_->setPopoverLayoutMargins({0, 0, 0, 0});
    // Comes after popover_ is set, since the method returns early without a popover, and before
    // presenting, so that the popover opens at the list's size.
    layersPanelViewControllerView(this, layersPanelViewController_->view()->frame().size);
    popover_->presentPopoverFromRect(rect, inView, permittedArrowDirections, animated);
}

void MYRLayersPanel::layersPanelViewControllerView(MYRLayersPanel*, ui::Size size)
{
    // The image-source menu keeps its own size.
    if (!popover_ || !layersPanelViewController_ || popover_->contentViewController() != layersPanelViewController_)
        return;
    const bool animated = twk::CurrentOSVersionIs8_0OrLater();
    // The origin puts the content's bottom on the screen's: on a screen 667 high, a list 300 high
    // starts at y 367.
    if (twk::UIDeviceCurrentDeviceIsPhone())
        popover_->setPopoverContentOrigin({0, ui::Screen::mainScreen()->bounds().height() - size.height}, animated);
    popover_->setPopoverContentSize(size, animated);
}

void MYRLayersPanel::showImageSourceMenu()
{
    if (!popover_)
        return;
    auto host = host_.lock();
    imageMenu_ = MYRImageSourceMenuViewController::initWithViewControllerDelegate(
        shared_from_this(), host, MYRImageSourceMenuViewController::BackButton::Shown);
    imageMenu_->setAccentColor(accentColor_);
    imageMenu_->setPresentingPopover(popover_);
    popover_->setContentViewController(imageMenu_, true);
    popover_->setPopoverContentSize(imageMenu_->preferredContentSize(), true);
    popover_->pinPopoverToPhoneScreenBottomAnimated(true);
}

void MYRLayersPanel::viewControllerGoBack(MYRImageSourceMenuViewController&)
{
    if (popover_ && layersPanelViewController_) {
        popover_->setContentViewController(layersPanelViewController_, true);
        popover_->setPopoverContentSize(layersPanelViewController_->layersPanelContentSize(), true);
        // The pin serves the menu; the list is placed by its origin in
        // layersPanelViewControllerView.
        popover_->pinPopoverToPhoneScreenBottomAnimated(false);
    }
    imageMenu_.reset();
}

void MYRLayersPanel::viewControllerDoneImagePicking()
{
    imageMenu_.reset();
    if (auto host = host_.lock())
        host->layersPanelClosed(*this);
}

void MYRLayersPanel::hidePanel(bool animated)
{
    if (!popover_)
        return;
    popover_->dismissPopoverAnimated(animated);
    // A dismissal the panel asks for is not reported by the popover.
    dismissed();
}

void MYRLayersPanel::popoverControllerDidDismissPopover(VoruzaCommonPopoverController&)
{
    dismissed();
}

void MYRLayersPanel::dismissed()
{
    // The host may let go of its last reference when told of the closing; this one keeps the panel
    // alive until the method returns. The popover is dropped before the host is told, so a
    // hidePanel call from the host at that moment returns at once.
    auto keep = shared_from_this();
    popover_.reset();
    layersPanelViewController_.reset();
    viewControllerDoneImagePicking();
}

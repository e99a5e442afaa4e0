#pragma once

#include "imagepanel/sources/MYRImageSourceMenuViewController.h"
#include "imagepanel/layers/MYRLayersPanelDelegate.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include <memory>
#include <optional>

class MYRLayersPanelViewController;

// What a host makes and keeps to show the layers of a page: the panel's view controller in the common popover,
// whose content becomes the image-source menu while the photo layer is filled. One object serves one showing;
// the host is told when the panel has closed.
class MYRLayersPanel : public MYRLayersPanelViewControllerDelegate,
                       public VoruzaCommonPopoverControllerDelegate,
                       public MYRImageSourceMenuViewControllerDelegate,
                       public std::enable_shared_from_this<MYRLayersPanel> {
public:
    static std::shared_ptr<MYRLayersPanel> initWithDelegate(const std::shared_ptr<MYRLayersPanelDelegate>& host);

    void presentPanelFromRect(const ui::Rect& rect, const std::shared_ptr<ui::View>& inView,
                              unsigned long permittedArrowDirections, bool animated);
    // Nothing when the panel is not shown.
    void hidePanel(bool animated);

    ui::Color accentColor() const { return accentColor_; }
    void setAccentColor(const ui::Color& color);
    const std::optional<ui::PopoverBackgroundViewClass>& popoverBackgroundViewClass() const
    {
        return popoverBackgroundViewClass_;
    }
    void setPopoverBackgroundViewClass(std::optional<ui::PopoverBackgroundViewClass> viewClass)
    {
        popoverBackgroundViewClass_ = std::move(viewClass);
    }

    const std::shared_ptr<VoruzaCommonPopoverController>& popoverController() const { return popover_; }
    const std::shared_ptr<MYRLayersPanelViewController>& layersPanelViewController() const
    {
        return layersPanelViewController_;
    }
    const std::shared_ptr<MYRImageSourceMenuViewController>& imageMenuViewController() const { return imageMenu_; }

    void layersPanelViewControllerView(MYRLayersPanel* sender, ui::Size adjustSize) override;
    void showImageSourceMenu() override;
    bool imageSourceMultipleSelectionEnabled() override { return false; }
    void viewControllerGoBack(MYRImageSourceMenuViewController&) override;
    void viewControllerDoneImagePicking() override;
    void popoverControllerDidDismissPopover(VoruzaCommonPopoverController&) override;

private:
    MYRLayersPanel() = default;
    void dismissed();

    ui::Color accentColor_{0, 0, 0, 1};
    std::optional<ui::PopoverBackgroundViewClass> popoverBackgroundViewClass_;
    std::weak_ptr<MYRLayersPanelDelegate> host_;
    std::shared_ptr<VoruzaCommonPopoverController> popover_;
    std::shared_ptr<MYRLayersPanelViewController> layersPanelViewController_;
    std::shared_ptr<MYRImageSourceMenuViewController> imageMenu_;
};

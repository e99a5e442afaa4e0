#pragma once

#include "imagepanel/MYRImageSourceDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaCommonPopoverController;

// Told by the image-source menu when it is done and asked how it should look.
class MYRImageSourceMenuViewControllerDelegate {
public:
    virtual ~MYRImageSourceMenuViewControllerDelegate() = default;
    virtual void viewControllerDoneImagePicking() = 0;
    virtual bool imageSourceMultipleSelectionEnabled() = 0;
    virtual bool imageSourceShowBackButton() = 0;
};

// The menu of image sources (camera roll, camera, cloud files, market, paste). The sources' screens come
// with the image panel; this holds what the drawing screen hands it.
class MYRImageSourceMenuViewController : public ui::ViewController {
public:
    static std::shared_ptr<MYRImageSourceMenuViewController>
    initWithViewControllerDelegate(const std::shared_ptr<MYRImageSourceMenuViewControllerDelegate>& delegate,
                                   const std::shared_ptr<MYRImageSourceDelegate>& imageSourceDelegate,
                                   bool showBackButton);
    const char* className() const override { return "MYRImageSourceMenuViewController"; }

    std::shared_ptr<MYRImageSourceMenuViewControllerDelegate> viewControllerDelegate() const
    {
        return viewControllerDelegate_.lock();
    }
    std::shared_ptr<MYRImageSourceDelegate> imageSourceDelegate() const { return imageSourceDelegate_.lock(); }
    bool showBackButton() const { return showBackButton_; }
    std::shared_ptr<VoruzaCommonPopoverController> presentingPopover() const { return presentingPopover_.lock(); }
    void setPresentingPopover(std::weak_ptr<VoruzaCommonPopoverController> popover)
    {
        presentingPopover_ = std::move(popover);
    }

protected:
    friend class ui::ViewController;
    MYRImageSourceMenuViewController() = default;

private:
    std::weak_ptr<MYRImageSourceMenuViewControllerDelegate> viewControllerDelegate_;
    std::weak_ptr<MYRImageSourceDelegate> imageSourceDelegate_;
    std::weak_ptr<VoruzaCommonPopoverController> presentingPopover_;
    bool showBackButton_ = false;
};

#pragma once

#include <memory>

class MYRImageSourceDelegate;
class MYRImageSourceMenuViewControllerDelegate;
class VoruzaCommonPopoverController;

// What a row of the image-source menu runs.
class MYRImageSourceMenuActionProtocol {
public:
    virtual ~MYRImageSourceMenuActionProtocol() = default;
    virtual void runAction() = 0;
    // Asked once when the menu is made; an action that does not say is shown.
    virtual bool shouldShowAction() { return true; }
    // A row that answers no is dimmed and ignores taps.
    virtual bool shouldEnableAction() { return true; }
};

// The base of the image actions: the menu's host, the picture receiver and the menu's popover, and the one
// finishing step every pick ends with.
class MYRImageAction : public std::enable_shared_from_this<MYRImageAction>, public MYRImageSourceMenuActionProtocol {
public:
    static std::shared_ptr<MYRImageAction> create() { return std::make_shared<MYRImageAction>(); }
    ~MYRImageAction() override = default;

    void runAction() override {}
    // Tells the host, while it is there, that picking is done, then lets the receiver drop the strategy.
    void doneStrategy();

    std::shared_ptr<MYRImageSourceMenuViewControllerDelegate> viewControllerDelegate() const
    {
        return viewControllerDelegate_.lock();
    }
    void setViewControllerDelegate(std::weak_ptr<MYRImageSourceMenuViewControllerDelegate> delegate)
    {
        viewControllerDelegate_ = std::move(delegate);
    }
    std::shared_ptr<MYRImageSourceDelegate> imageSourceDelegate() const { return imageSourceDelegate_.lock(); }
    void setImageSourceDelegate(std::weak_ptr<MYRImageSourceDelegate> delegate)
    {
        imageSourceDelegate_ = std::move(delegate);
    }
    std::shared_ptr<VoruzaCommonPopoverController> presentingPopover() const { return presentingPopover_.lock(); }
    void setPresentingPopover(std::weak_ptr<VoruzaCommonPopoverController> popover)
    {
        presentingPopover_ = std::move(popover);
    }

private:
    std::weak_ptr<MYRImageSourceMenuViewControllerDelegate> viewControllerDelegate_;
    std::weak_ptr<MYRImageSourceDelegate> imageSourceDelegate_;
    std::weak_ptr<VoruzaCommonPopoverController> presentingPopover_;
};

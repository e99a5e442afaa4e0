#pragma once

class MYRImageSourceMenuViewController;

// The image-source menu's host: told when picking is done and asked whether files may be picked several at a
// time. Going back is optional: a host without it leaves the chevron doing nothing.
class MYRImageSourceMenuViewControllerDelegate {
public:
    virtual ~MYRImageSourceMenuViewControllerDelegate() = default;
    virtual void viewControllerDoneImagePicking() = 0;
    virtual bool imageSourceMultipleSelectionEnabled() = 0;
    virtual void viewControllerGoBack(MYRImageSourceMenuViewController&) {}
};

#include "imagepanel/sources/MYRImageAction.h"

#include "imagepanel/sources/MYRImageSourceDelegate.h"
#include "imagepanel/sources/MYRImageSourceMenuViewControllerDelegate.h"

void MYRImageAction::doneStrategy()
{
    // The receiver may hold the last reference to the strategy that holds this action.
    auto self = shared_from_this();
    if (auto host = viewControllerDelegate())
        host->viewControllerDoneImagePicking();
    if (auto receiver = imageSourceDelegate())
        receiver->setImageMenuStrategy(nullptr);
}

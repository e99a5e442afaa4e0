/*
 * Creates the menu and stores what it is handed. Both delegates are held weakly, so their owner
 * must keep them alive; afterwards the getters return null.
 */
#include "imagepanel/MYRImageSourceMenuViewController.h"

std::shared_ptr<MYRImageSourceMenuViewController> MYRImageSourceMenuViewController::initWithViewControllerDelegate(
    const std::shared_ptr<MYRImageSourceMenuViewControllerDelegate>& delegate,
    const std::shared_ptr<MYRImageSourceDelegate>& imageSourceDelegate, bool showBackButton)
{
    auto menu = make<MYRImageSourceMenuViewController>();
    menu->viewControllerDelegate_ = delegate;
    menu->imageSourceDelegate_ = imageSourceDelegate;
    menu->showBackButton_ = showBackButton;
    return menu;
}

/*
 * Builds the pen settings popover's page stack and keeps its preferred size in step with the page
 * being shown. As its own delegate it hears of a page before it appears, asks that page for its
 * size and copies the answer to the pages it holds and to itself. The dismiss block and the accent
 * colour are passed on to the first page.
 */
#include "device/ui/VoruzaDevicePenSettingNavigationController.h"

#include "device/ui/VoruzaDevicePenSettingViewController.h"
#include "device/ui/VoruzaDevicePenSettingWritingStyleViewController.h"

std::shared_ptr<VoruzaDevicePenSettingNavigationController> VoruzaDevicePenSettingNavigationController::create()
{
    auto navigation = make<VoruzaDevicePenSettingNavigationController>();
    navigation->first_ = VoruzaDevicePenSettingViewController::create();
    // The first page goes on before the delegate is set, so its size is copied by hand below
    // instead of coming through the will-show callback.
    navigation->pushViewController(navigation->first_, false);
    navigation->setNavigationBarHidden(true);
    navigation->setDelegate(navigation);
    navigation->setPreferredContentSize(navigation->first_->preferredContentSize());
    navigation->updateAccentColor();
    return navigation;
}

void VoruzaDevicePenSettingNavigationController::pushWritingStyleViewController()
{
    writingStyle_ = VoruzaDevicePenSettingWritingStyleViewController::create();
    pushViewController(writingStyle_, true);
}

void VoruzaDevicePenSettingNavigationController::setDismissPopoverBlock(std::function<void()> block)
{
    // Copied first, since the next line moves the block away.
    dismiss_ = block;
    first_->setDismissPopoverBlock(std::move(block));
}

void VoruzaDevicePenSettingNavigationController::navigationControllerWillShowViewController(ui::NavigationController&,
                                                                                            ui::ViewController& shown,
                                                                                            bool)
{
    auto* page = dynamic_cast<VoruzaDevicePenSettingPage*>(&shown);
    if (!page)
        return;
    const ui::Size size = page->invalidatePopoverSize();
    first_->setPreferredContentSize(size);
    if (writingStyle_)
        writingStyle_->setPreferredContentSize(size);
    setPreferredContentSize(size);
}

void VoruzaDevicePenSettingNavigationController::updateAccentColor()
{
    first_->updateAccentColor();
}

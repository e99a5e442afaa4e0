#include "app/organizer/SettingsDelegate.h"

#include "app/sync/SyncCommands.h"
#include "model/network/VoruzaCloudManager.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "ui/assets/VoruzaCommonPopoverController.h"
#include "ui/assets/VoruzaUXCommon.h"
#include "ui/auth/VoruzaCommonAccountViewController.h"

void SettingsDelegate::settingsDidAskToSignOut()
{
    SyncCommands::signOut();
}

void SettingsDelegate::settingsDidAskForAccount(ui::ViewController& panel, ui::View& row)
{
    if (accountPopover_) {
        accountPopover_->dismissPopoverAnimated(false);
        accountPopover_.reset();
    }
    auto account = std::dynamic_pointer_cast<VoruzaCommonAccountViewController>(
        VoruzaUXCommon::instantiateViewControllerWithIdentifier(VoruzaCommonAccountViewController::kStoryboardID));
    if (!account) {
        ns::logWarning("settings: the account view is not among the common scenes");
        return;
    }
    account->setCloud(VoruzaCloudManager::sharedManager()->defaultCloud());
    // The block lives in the popover this delegate holds, so the delegate outlives it.
    account->setDismissBlock([this] {
        if (accountPopover_)
            accountPopover_->dismissPopoverAnimated(true);
    });
    auto navigation = ui::NavigationController::create(account);
    static_cast<void>(navigation->view());              // the bar joins the view as it loads
    navigation->navigationBar()->setTranslucent(false); // the rows begin below the bar
    accountPopover_ = VoruzaCommonPopoverController::initWithContentViewController(navigation);
    static_cast<void>(account->view());
    const ui::Size rows = account->preferredContentSize();
    accountPopover_->setPopoverContentSize({rows.width, rows.height + 44}, false);
    accountPopover_->presentPopoverFromRect(row.frame(), panel.view(), PopoverArrowDirectionAny, true);
}

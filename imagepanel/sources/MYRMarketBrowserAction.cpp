#include "imagepanel/sources/MYRMarketBrowserAction.h"

#include "imagepanel/sources/MYRImageSourceDelegate.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowser.h"

namespace {

// Analytics source of the market.
constexpr long kMarketSource = 3;
// Every category but those named.
constexpr int kExclusiveCategories = 2;

} // namespace

MYRMarketBrowserAction::MYRMarketBrowserAction()
    : MYRBrowserImageAction(kMarketSource, "$$$/MYRMarketBrowserAction/NoNetworkError/NoNetworkTitle=Browsing "
                                           "Cirrane Market Requires an Active Network Connection")
{
}

void MYRMarketBrowserAction::runAction()
{
    if (!mayOpenBrowser())
        return;
    VoruzaUXMarketAssetBrowserConfiguration configuration;
    if (auto account = TWKAccountModel::instance())
        configuration.setCloud(account->defaultCloud());
    configuration.setCategories({kMarketAssetsCategoryBrushes});
    configuration.setCategoryFilterType(kExclusiveCategories);
    // The blocks keep the action until the browser answers, so that every opening ends the pick.
    auto self = std::static_pointer_cast<MYRMarketBrowserAction>(shared_from_this());
    VoruzaUXMarketAssetBrowser::sharedBrowser()->popupMarketAssetBrowserWithParent(
        twk::UIViewTopMostViewController(), configuration,
        [self](const std::shared_ptr<VoruzaMarketAsset>& asset) { self->browserDidSelect(asset); },
        // The browser has said what went wrong; the pick only ends.
        [self](const ns::ErrorPtr&) { self->doneStrategy(); });
}

void MYRMarketBrowserAction::browserDidSelect(const std::shared_ptr<VoruzaMarketAsset>& asset)
{
    if (!asset) {
        doneStrategy();
        return;
    }
    if (!handOver([&asset](MYRImageSourceDelegate& receiver, const std::shared_ptr<TWKCommandResponder>& responder) {
            receiver.addMarketImage(asset, responder);
        }))
        doneStrategy();
}

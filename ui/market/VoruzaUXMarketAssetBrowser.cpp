#include "ui/market/VoruzaUXMarketAssetBrowser.h"

#include "platform/foundation/Dispatch.h"

std::shared_ptr<VoruzaUXMarketAssetBrowser> VoruzaUXMarketAssetBrowser::sharedBrowser()
{
    static const auto browser = std::make_shared<VoruzaUXMarketAssetBrowser>();
    return browser;
}

void VoruzaUXMarketAssetBrowser::popupMarketAssetBrowserWithParent(
    const std::shared_ptr<ui::ViewController>& parent, const VoruzaUXMarketAssetBrowserConfiguration& configuration,
    SuccessBlock successBlock, ErrorBlock errorBlock)
{
    if (auto presenter = presenter_) {
        presenter->presentMarketAssetBrowser(parent, configuration, std::move(successBlock), std::move(errorBlock));
        return;
    }
    ns::dispatch::async(ns::dispatch::mainQueue(), [errorBlock = std::move(errorBlock)] {
        if (errorBlock)
            errorBlock(ns::Error::create(kErrorDomain, kErrorUnavailable));
    });
}

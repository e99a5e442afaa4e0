#pragma once

#include "ui/market/browser/VoruzaUXMarketAssetBrowser.h"

#include <memory>
#include <vector>

namespace voruza::testing {

// The market browser's screens as a test plays them: each opening is kept with its parent and configuration
// until the test answers it with an asset (or none) or an error.
class ScriptedMarketBrowser : public VoruzaUXMarketAssetBrowserPresenter {
public:
    struct Opening {
        std::shared_ptr<ui::ViewController> parent;
        VoruzaUXMarketAssetBrowserConfiguration configuration;
        SuccessBlock successBlock;
        ErrorBlock errorBlock;
    };

    static std::shared_ptr<ScriptedMarketBrowser> install()
    {
        auto browser = std::make_shared<ScriptedMarketBrowser>();
        VoruzaUXMarketAssetBrowser::sharedBrowser()->setPresenter(browser);
        return browser;
    }

    void presentMarketAssetBrowser(const std::shared_ptr<ui::ViewController>& parent,
                                   const VoruzaUXMarketAssetBrowserConfiguration& configuration,
                                   SuccessBlock successBlock, ErrorBlock errorBlock) override
    {
        openings.push_back({parent, configuration, std::move(successBlock), std::move(errorBlock)});
    }

    void choose(const std::shared_ptr<VoruzaMarketAsset>& asset)
    {
        auto success = openings.back().successBlock;
        success(asset);
    }
    void fail(const ns::ErrorPtr& error)
    {
        auto failure = openings.back().errorBlock;
        failure(error);
    }

    std::vector<Opening> openings;
};

// Removes whatever presenter a test installed.
struct MarketBrowserScope {
    ~MarketBrowserScope() { VoruzaUXMarketAssetBrowser::sharedBrowser()->setPresenter(nullptr); }
};

} // namespace voruza::testing

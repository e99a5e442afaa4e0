#pragma once

#include "ui/assets/VoruzaUXAssetBrowser.h"

#include <memory>
#include <vector>

namespace voruza::testing {

// The file browser's screens as a test plays them: each opening is kept with its parent and configuration
// until the test answers it with selections or an error.
class ScriptedAssetBrowser : public VoruzaUXAssetBrowserPresenter {
public:
    struct Opening {
        std::shared_ptr<ui::ViewController> parent;
        std::shared_ptr<VoruzaUXAssetBrowserConfiguration> configuration;
        SuccessBlock onSuccess;
        ErrorBlock onError;
    };

    // Installed on the shared browser until an AssetBrowserScope ends.
    static std::shared_ptr<ScriptedAssetBrowser> install()
    {
        auto browser = std::make_shared<ScriptedAssetBrowser>();
        VoruzaUXAssetBrowser::sharedBrowser()->setPresenter(browser);
        return browser;
    }
    void presentFileBrowser(const std::shared_ptr<ui::ViewController>& parent,
                            const std::shared_ptr<VoruzaUXAssetBrowserConfiguration>& configuration,
                            SuccessBlock onSuccess, ErrorBlock onError) override
    {
        openings.push_back({parent, configuration, std::move(onSuccess), std::move(onError)});
    }

    // Answers the latest opening.
    void choose(std::vector<std::shared_ptr<VoruzaSelection>> selections)
    {
        auto success = openings.back().onSuccess;
        success(selections);
    }
    void fail(const ns::ErrorPtr& error)
    {
        auto failure = openings.back().onError;
        failure(error);
    }

    std::vector<Opening> openings;
};

// Removes whatever presenter a test installed.
struct AssetBrowserScope {
    ~AssetBrowserScope() { VoruzaUXAssetBrowser::sharedBrowser()->setPresenter(nullptr); }
};

} // namespace voruza::testing

#pragma once

#include "platform/foundation/objects/Error.h"
#include "ui/market/browser/VoruzaMarketCategory.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaCloud;
class VoruzaMarketAsset;
namespace ui {
class Responder;
class ViewController;
} // namespace ui

// What the market browser is opened with. Category filter type 2 shows every category but those named;
// any other type only those named.
class VoruzaUXMarketAssetBrowserConfiguration {
public:
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) { cloud_ = std::move(cloud); }
    const std::vector<std::string>& categories() const { return categories_; }
    void setCategories(std::vector<std::string> categories) { categories_ = std::move(categories); }
    int categoryFilterType() const { return categoryFilterType_; }
    void setCategoryFilterType(int type) { categoryFilterType_ = type; }
    // The category the browser starts in, or none.
    const std::optional<std::string>& initialCategory() const { return initialCategory_; }
    void setInitialCategory(std::optional<std::string> category) { initialCategory_ = std::move(category); }

private:
    std::shared_ptr<VoruzaCloud> cloud_;
    std::optional<std::string> initialCategory_;
    std::vector<std::string> categories_;
    int categoryFilterType_ = 0;
};

// Shows the market browser's screens in place of the market's own (a test's scripted browser); blocks are called on the
// main queue, exactly one of them per opening (the success block with no asset when nothing was chosen).
class VoruzaUXMarketAssetBrowserPresenter {
public:
    using SuccessBlock = std::function<void(const std::shared_ptr<VoruzaMarketAsset>& asset)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;
    virtual ~VoruzaUXMarketAssetBrowserPresenter() = default;
    // A null parent means the key window's controller.
    virtual void presentMarketAssetBrowser(const std::shared_ptr<ui::ViewController>& parent,
                                           const VoruzaUXMarketAssetBrowserConfiguration& configuration,
                                           SuccessBlock successBlock, ErrorBlock errorBlock) = 0;
};

class VoruzaUXMarketAssetBrowserImpl;

// The public entry of the market browser: the installed presenter when there is one, else the market's own
// screens, signed in first.
class VoruzaUXMarketAssetBrowser : public std::enable_shared_from_this<VoruzaUXMarketAssetBrowser> {
public:
    using SuccessBlock = VoruzaUXMarketAssetBrowserPresenter::SuccessBlock;
    using ErrorBlock = VoruzaUXMarketAssetBrowserPresenter::ErrorBlock;

    static std::shared_ptr<VoruzaUXMarketAssetBrowser> sharedBrowser();

    // Opens the market over the parent (none: the controller of the key window's first view). Without a cloud
    // or a default one, a signed-in user's clouds are refreshed first; a refresh error goes to the error block.
    void popupMarketAssetBrowserWithParent(const std::shared_ptr<ui::ViewController>& parent,
                                           const VoruzaUXMarketAssetBrowserConfiguration& configuration,
                                           SuccessBlock successBlock, ErrorBlock errorBlock);
    // A parent that is no controller gives asset error 2 on the next turn of the main queue.
    void internalPopupMarketAssetBrowserWithParent(const std::shared_ptr<ui::Responder>& parent,
                                                   const VoruzaUXMarketAssetBrowserConfiguration& configuration,
                                                   SuccessBlock successBlock, ErrorBlock errorBlock);
    // The presenter of the latest presentation by the market's own screens.
    const std::shared_ptr<VoruzaUXMarketAssetBrowserImpl>& marketAssetBrowser() const { return marketAssetBrowser_; }

    const std::shared_ptr<VoruzaUXMarketAssetBrowserPresenter>& presenter() const { return presenter_; }
    void setPresenter(std::shared_ptr<VoruzaUXMarketAssetBrowserPresenter> presenter)
    {
        presenter_ = std::move(presenter);
    }

private:
    std::shared_ptr<VoruzaUXMarketAssetBrowserPresenter> presenter_;
    std::shared_ptr<VoruzaUXMarketAssetBrowserImpl> marketAssetBrowser_;
};

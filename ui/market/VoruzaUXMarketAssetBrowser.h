#pragma once

#include "platform/foundation/Error.h"
#include "ui/market/VoruzaMarketCategory.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class VoruzaCloud;
class VoruzaMarketAsset;
namespace ui {
class ViewController;
}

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

private:
    std::shared_ptr<VoruzaCloud> cloud_;
    std::vector<std::string> categories_;
    int categoryFilterType_ = 0;
};

// Shows the market browser's screens. The market's own screens install theirs; blocks are called on the main
// queue, exactly one of them per opening (the success block with no asset when nothing was chosen).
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

// The public entry of the market browser.
class VoruzaUXMarketAssetBrowser {
public:
    using SuccessBlock = VoruzaUXMarketAssetBrowserPresenter::SuccessBlock;
    using ErrorBlock = VoruzaUXMarketAssetBrowserPresenter::ErrorBlock;
    static constexpr const char* kErrorDomain = "VoruzaUXMarketAssetBrowserErrorDomain";
    // No market screens are installed.
    static constexpr long kErrorUnavailable = 1;

    static std::shared_ptr<VoruzaUXMarketAssetBrowser> sharedBrowser();

    // Opens the market over the parent. Without screens to show, the error block is called on the next turn
    // of the main queue, so the caller's pick still ends.
    void popupMarketAssetBrowserWithParent(const std::shared_ptr<ui::ViewController>& parent,
                                           const VoruzaUXMarketAssetBrowserConfiguration& configuration,
                                           SuccessBlock successBlock, ErrorBlock errorBlock);

    const std::shared_ptr<VoruzaUXMarketAssetBrowserPresenter>& presenter() const { return presenter_; }
    void setPresenter(std::shared_ptr<VoruzaUXMarketAssetBrowserPresenter> presenter)
    {
        presenter_ = std::move(presenter);
    }

private:
    std::shared_ptr<VoruzaUXMarketAssetBrowserPresenter> presenter_;
};

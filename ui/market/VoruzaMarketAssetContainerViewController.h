#pragma once

#include "ui/market/VoruzaMarketAssetCollectionViewController.h"
#include "ui/market/VoruzaMarketDownloadContainerViewController.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaCloud;
class VoruzaMarketAssetMainViewController;
class VoruzaMarketDataSource;
namespace ui {
class BarButtonItem;
}

// The browser's first screen: the grid of featured assets of every category under the host's filter, with
// Close; a download button's save goes through the download container it is.
class VoruzaMarketAssetContainerViewController : public VoruzaMarketDownloadContainerViewController,
                                                 public VoruzaMarketAssetContainerChildViewController {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaMarketAssetContainerViewController";
    static std::shared_ptr<VoruzaMarketAssetContainerViewController> create();
    const char* className() const override { return "VoruzaMarketAssetContainerViewController"; }

    std::shared_ptr<VoruzaMarketAssetMainViewController> mainViewController() const { return main_.lock(); }
    void setMainViewController(const std::shared_ptr<VoruzaMarketAssetMainViewController>& main) { main_ = main; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) override;
    const std::optional<std::string>& initialCategory() const { return initialCategory_; }
    void setInitialCategory(std::optional<std::string> category) { initialCategory_ = std::move(category); }
    const std::shared_ptr<VoruzaMarketDataSource>& dataSource() const { return dataSource_; }
    const std::shared_ptr<VoruzaMarketAssetCollectionViewController>& grid() const { return grid_; }
    const std::shared_ptr<ui::BarButtonItem>& closeButton() const { return close_; }

    // Close: the browser ends without a choice.
    void closeButtonTapped();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // What the grid tells.
    void willLoadData() override {}
    void didLoadDataWithCount(std::uint64_t) override {}
    bool didPerformSearch() override { return false; }
    std::string searchTerm() override { return {}; }

protected:
    friend class ui::ViewController;
    VoruzaMarketAssetContainerViewController() = default;

private:
    // Two in portrait, three in landscape, one on a private cloud.
    long columnsForSize(const ui::Size& size) const;
    ui::Rect gridFrame();

    std::weak_ptr<VoruzaMarketAssetMainViewController> main_; // it holds this screen in its stack
    std::optional<std::string> initialCategory_;
    std::shared_ptr<VoruzaMarketDataSource> dataSource_;
    std::shared_ptr<VoruzaMarketAssetCollectionViewController> grid_;
    std::shared_ptr<ui::BarButtonItem> close_;
};

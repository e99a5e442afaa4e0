#pragma once

#include "ui/market/VoruzaMarketAssetCollectionViewController.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"
#include "ui/market/VoruzaMarketDownloadContainerViewController.h"
#include "ui/market/VoruzaMarketUnsupportedOverlayViewController.h"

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
// Close and, where accounts may switch, the account button; a download button's save goes through the download
// container it is. On a private cloud the unsupported overlay covers it.
class VoruzaMarketAssetContainerViewController : public VoruzaMarketDownloadContainerViewController,
                                                 public VoruzaMarketAssetContainerChildViewController,
                                                 public VoruzaMarketUnsupportedOverlayViewControllerDelegate,
                                                 public VoruzaCommonAccountViewControllerDelegate {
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
    const std::shared_ptr<ui::BarButtonItem>& accountButton() const { return account_; }
    const std::shared_ptr<ui::ViewController>& myAccountMenu() const { return myAccountMenu_; }

    // Close: the browser ends without a choice.
    void closeButtonTapped();
    // The account view: in a popover from the account button on a tablet, pushed on a phone.
    void accountToolbarButtonHandler();
    void dismissAccountPopover();
    void enableNavigationItems(bool enabled);
    void willSwitchAccount() override { dismissAccountPopover(); }
    void didSelectEditSettings() override { dismissAccountPopover(); }
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;
    void unsupportedOverlayViewDidTapCloseButton() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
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
    std::shared_ptr<ui::BarButtonItem> account_;
    std::shared_ptr<ui::ViewController> myAccountMenu_;
    std::shared_ptr<ui::PopoverController> toolbarPopoverController_;
    bool showingUnsupportedFullOverlayForPrivateClouds_ = false;
};

/*
 * Declares the screen for one market asset, together with the table that lists the asset's facts
 * and the cell used for its rows. The caller hands over the asset, the cloud and the filter
 * through the setters of VoruzaMarketAssetDetailsInput, and the screen keeps them as plain state.
 * The screen is also the delegate of the more menu, so a tap on that menu's info item arrives here
 * as didSelectAssetInfo. The large preview and the info popover are held by shared pointers, while
 * the tool bar is held weakly.
 */
#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/containers/TableViewController.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/lists/TableViewCell.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/market/browser/VoruzaMarketAssetCollectionViewController.h"
#include "ui/market/browser/VoruzaMarketAssetMainViewController.h"
#include "ui/market/details/VoruzaMarketAssetMoreMenu.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaCloud;
class VoruzaCommonToolBarViewController;
class VoruzaMarketAsset;
class VoruzaMarketAssetOneUpViewController;
namespace ui {
class BarButtonItem;
class Label;
} // namespace ui

// A row of the info screen: a title with its value under it, both in the light font.
class VoruzaMarketAssetInfoTableViewCell : public ui::TableViewCell {
public:
    // The more menu's cell uses the same string. The two do not clash, because a reuse identifier
    // is looked up in the table it was registered with.
    static constexpr const char* kReuseIdentifier = "Cell";
    static constexpr double kFontSize = 15;
    static std::shared_ptr<VoruzaMarketAssetInfoTableViewCell> create();
    const char* className() const override { return "VoruzaMarketAssetInfoTableViewCell"; }
    static const cg::TextAttributes& titleLabelAttributes();
    static const cg::TextAttributes& infoLabelAttributes();

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& info() const { return info_; }
    void setInfo(std::string info);
    void layoutSubviews() override;

    // Both labels are null in a cell that has just been constructed, since the constructor is
    // defaulted and fills in nothing.
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> infoLabel;

protected:
    // The constructor is protected so that outside code gets cells from create(), already owned by
    // a shared_ptr. The friend declaration gives ui::View access to it.
    friend class ui::View;
    VoruzaMarketAssetInfoTableViewCell() = default;

private:
    std::string title_, info_;
};

// The asset's size, date and tags, a row each, built once as it loads.
class VoruzaMarketAssetInfoViewController : public ui::TableViewController {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaMarketAssetInfoViewControllerID";
    static constexpr const char* kInfoKey = "InfoKey";
    static constexpr double kRowHeight = 44;
    static constexpr double kTagsWidth = 200;
    static constexpr double kTagsPadding = 20;
    static constexpr double kWidth = 300;
    static std::shared_ptr<VoruzaMarketAssetInfoViewController> create();
    const char* className() const override { return "VoruzaMarketAssetInfoViewController"; }

    const std::shared_ptr<VoruzaMarketAsset>& asset() const { return asset_; }
    // Stores the pointer and rebuilds nothing. As the rows are built when the view loads, the
    // asset has to be set before that to appear in them.
    void setAsset(std::shared_ptr<VoruzaMarketAsset> asset) { asset_ = std::move(asset); }
    const VoruzaAssetBrowserMenuDataSource& dataSource() const { return dataSource_; }

    void loadView() override;
    void viewDidLoad() override;
    void configureDataSource();
    // The texts of the three rows; none where the asset has nothing to show.
    [[nodiscard]] std::string sizeString() const;
    // Date and tags may be absent, unlike the size, so a caller has to test the optional before
    // using the text.
    [[nodiscard]] std::optional<std::string> dateString() const;
    [[nodiscard]] std::optional<std::string> tagsString() const;

    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

protected:
    friend class ui::TableViewController;
    VoruzaMarketAssetInfoViewController() : ui::TableViewController(ui::TableViewStyle::Plain) {}

private:
    std::optional<std::string> infoAt(long row) const;
    std::shared_ptr<VoruzaMarketAsset> asset_;
    // Held by value, so it exists from construction on, empty until filled. The more menu keeps
    // its data source behind a pointer that is null until configured.
    VoruzaAssetBrowserMenuDataSource dataSource_;
};

// The asset large under a navigation title, with an info button that shows the asset's size, date and tags: in a
// popover at the button on a tablet, pushed on a phone.
class VoruzaMarketAssetDetailsViewController
    : public ui::ViewController,
      public ui::PopoverControllerDelegate,
      public VoruzaMarketAssetMoreToolbarButtonPopoverContentViewControllerDelegate,
      public VoruzaMarketAssetDetailsInput {
public:
    // Taken from the input interface, so code that knows only the interface and code that knows
    // this class name the same scene.
    static constexpr const char* kSceneIdentifier = VoruzaMarketAssetDetailsInput::kSceneIdentifier;
    static constexpr const char* kInfoSegue = "MarketAssetInfoViewControllerSegueID";
    static constexpr const char* kOneUpSegue = "VoruzaMarketAssetOneUpEmbedSegueID";
    static constexpr double kToolBarHeight = 50;
    static std::shared_ptr<VoruzaMarketAssetDetailsViewController> create();
    // This screen's scenes and segues, the one-up view's and the info screen's, in the market storyboards.
    static void registerScenes();
    const char* className() const override { return "VoruzaMarketAssetDetailsViewController"; }

    const std::shared_ptr<VoruzaMarketAsset>& asset() const { return asset_; }
    // This and the setters below override the input interface, which lets a caller configure the
    // screen without knowing its concrete type. They only store, and take their arguments by
    // value, so a caller that passes a copy keeps its own list or pointer.
    void setAsset(std::shared_ptr<VoruzaMarketAsset> asset) override { asset_ = std::move(asset); }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) override { cloud_ = std::move(cloud); }
    bool isFilterInclusive() const { return filterInclusive_; }
    void setFilterInclusive(bool inclusive) override { filterInclusive_ = inclusive; }
    const std::vector<std::string>& categoryFilter() const { return categoryFilter_; }
    void setCategoryFilter(std::vector<std::string> filter) override { categoryFilter_ = std::move(filter); }
    // Returns null once the bar has been destroyed or if none was set. Keep the returned pointer
    // for as long as the bar is in use, since this screen does not keep it alive.
    std::shared_ptr<VoruzaCommonToolBarViewController> navBarController() const { return navBar_.lock(); }
    void setNavBarController(std::weak_ptr<VoruzaCommonToolBarViewController> bar) { navBar_ = std::move(bar); }
    const std::shared_ptr<ui::PopoverController>& infoPopoverController() const { return infoPopover_; }
    const std::shared_ptr<VoruzaMarketAssetOneUpViewController>& oneUp() const { return oneUp_; }

    std::shared_ptr<ui::BarButtonItem> navigationBarMoreBarButtonItem;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;
    void moreToolbarButtonHandler();
    void showMoreToolbarButtonPopoverView(bool show);
    // Reached from the more menu's row action through the menu's weak delegate pointer. The base
    // version has an empty body, so a changed signature would silently stop the call if override
    // did not turn it into a compile error.
    void didSelectAssetInfo() override;
    void dismissFileBrowser();
    bool popoverControllerShouldDismissPopover(ui::PopoverController& popover) override;

protected:
    friend class ui::ViewController;
    VoruzaMarketAssetDetailsViewController() = default;

private:
    std::shared_ptr<VoruzaMarketAsset> asset_;
    std::shared_ptr<VoruzaCloud> cloud_;
    // With nothing set by the caller, the filter is inclusive and its category list is empty.
    bool filterInclusive_ = true;
    std::vector<std::string> categoryFilter_;
    // Weak, so that this screen does not extend the bar's life or form an ownership cycle with it.
    std::weak_ptr<VoruzaCommonToolBarViewController> navBar_;
    std::shared_ptr<ui::PopoverController> infoPopover_;
    std::shared_ptr<VoruzaMarketAssetOneUpViewController> oneUp_;
};

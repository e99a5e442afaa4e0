#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/ui/containers/TableViewController.h"
#include "platform/ui/lists/TableViewCell.h"
#include "ui/assets/VoruzaAssetBrowser.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// The market's menus are the asset browser's menu model; their items' keys carry the market's names.
using VoruzaMarketAssetMenuDataSource = VoruzaAssetBrowserMenuDataSource;
inline constexpr const char VoruzaMarketAssetMenuDataSourceKeyItemTitle[] =
    "VoruzaMarketAssetMenuDataSourceKeyItemTitle";
inline constexpr const char VoruzaMarketAssetMenuDataSourceKeyItemIconName[] =
    "VoruzaMarketAssetMenuDataSourceKeyItemIconName";
inline constexpr const char VoruzaMarketAssetMenuDataSourceKeyItemUserInfo[] =
    "VoruzaMarketAssetMenuDataSourceKeyItemUserInfo";
inline constexpr const char VoruzaMarketAssetMenuDataSourceKeyItemActionBlock[] =
    "VoruzaMarketAssetMenuDataSourceKeyItemActionBlock";

// What the more menu tells the screen that shows it.
class VoruzaMarketAssetMoreToolbarButtonPopoverContentViewControllerDelegate {
public:
    virtual ~VoruzaMarketAssetMoreToolbarButtonPopoverContentViewControllerDelegate() = default;
    virtual void didSelectAssetInfo() {}
};

// A row of the more menu: its icon left of its title.
class VoruzaMarketAssetMoreToolbarButtonPopoverContentViewCell : public ui::TableViewCell {
public:
    static constexpr const char kReuseIdentifier[] = "Cell";
    static std::shared_ptr<VoruzaMarketAssetMoreToolbarButtonPopoverContentViewCell> create();
    const char* className() const override { return "VoruzaMarketAssetMoreToolbarButtonPopoverContentViewCell"; }
    // VoruzaClean-Light at 15 points in the text grey, made once.
    static const cg::TextAttributes& titleLabelAttributes();

    const std::optional<cg::Image>& image() const { return image_; }
    void setImage(std::optional<cg::Image> image);
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<ui::ImageView>& leftImageView() const { return leftImageView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaMarketAssetMoreToolbarButtonPopoverContentViewCell() = default;

private:
    std::optional<cg::Image> image_;
    std::string title_;
    std::shared_ptr<ui::ImageView> leftImageView_;
    std::shared_ptr<ui::Label> titleLabel_;
};

// The menu behind an asset's more button: one item, the asset's info, which it tells its delegate. It sizes its
// popover once as its view loads (250 wide, 43 a row), unless a size was set before.
class VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController : public ui::TableViewController {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaMarketAssetMoreToolbarButtonPopoverContentViewControllerID";
    static constexpr double kWidth = 250;
    static constexpr double kRowHeight = 44;
    static std::shared_ptr<VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController> create();
    const char* className() const override { return "VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController"; }

    std::shared_ptr<VoruzaMarketAssetMoreToolbarButtonPopoverContentViewControllerDelegate> delegate() const
    {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<VoruzaMarketAssetMoreToolbarButtonPopoverContentViewControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    ui::Size calculatedPopoverSize() const { return calculatedPopoverSize_; }
    // Also the preferred content size.
    void setCalculatedPopoverSize(ui::Size size);
    const std::shared_ptr<VoruzaMarketAssetMenuDataSource>& dataSource() const { return dataSource_; }

    // The one info item again.
    void configureDataSource();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

protected:
    friend class ui::TableViewController;
    VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController()
        : ui::TableViewController(ui::TableViewStyle::Plain)
    {
    }

private:
    std::weak_ptr<VoruzaMarketAssetMoreToolbarButtonPopoverContentViewControllerDelegate> delegate_;
    ui::Size calculatedPopoverSize_;
    std::shared_ptr<VoruzaMarketAssetMenuDataSource> dataSource_;
};

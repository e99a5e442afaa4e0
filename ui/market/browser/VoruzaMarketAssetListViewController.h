#pragma once

#include "platform/foundation/objects/IndexPath.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/containers/TableViewController.h"
#include "platform/ui/lists/TableViewCell.h"
#include "ui/market/browser/VoruzaMarketCategory.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
}

// Hears the choice of a list popup: "type" (0 sort orders, 1 categories, 2 sub-categories) with
// "selectedSortType" for sort orders, or "indexPath" ([section, row] in the container's category table).
class VoruzaMarketAssetListViewPickerDelegate {
public:
    virtual ~VoruzaMarketAssetListViewPickerDelegate() = default;
    virtual void listItemSelected(const ns::DictionaryPtr& item) = 0;
};

// A row of a list popup; its check mark shows exactly while it is selected.
class VoruzaMarketAssetListViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "VoruzaMarketAssetListViewCell";
    static std::shared_ptr<VoruzaMarketAssetListViewCell> create();
    const char* className() const override { return "VoruzaMarketAssetListViewCell"; }
    const std::shared_ptr<ui::ImageView>& checkbox() const { return checkbox_; }
    void setSelected(bool selected, bool animated) override;
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaMarketAssetListViewCell() = default;

private:
    std::shared_ptr<ui::ImageView> checkbox_;
};

// The phone's small list of sort orders, categories or the chosen category's sub-categories, the current choice
// checked. The container sets what it shows before each showing; the popup keeps no other state and leaves the
// choice to the container.
class VoruzaMarketAssetListViewController : public ui::TableViewController {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaMarketAssetListViewControllerId";
    enum Kind : long { Sort = 0, Categories = 1, SubCategories = 2 };
    static std::shared_ptr<VoruzaMarketAssetListViewController> create();
    const char* className() const override { return "VoruzaMarketAssetListViewController"; }

    std::shared_ptr<VoruzaMarketAssetListViewPickerDelegate> listViewPickerDelegate() const { return delegate_.lock(); }
    void setListViewPickerDelegate(std::weak_ptr<VoruzaMarketAssetListViewPickerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    unsigned long fontSize() const { return fontSize_; }
    void setFontSize(unsigned long size) { fontSize_ = size; }
    bool didPerformSearch() const { return didPerformSearch_; }
    void setDidPerformSearch(bool searching) { didPerformSearch_ = searching; }
    const VoruzaMarketCategory::Categories& categories() const { return categories_; }
    void setCategories(VoruzaMarketCategory::Categories categories) { categories_ = std::move(categories); }
    long selectedSortType() const { return selectedSortType_; }
    void setSelectedSortType(long sortType) { selectedSortType_ = sortType; }
    long voruzaMarketAssetListViewType() const { return type_; }
    void setVoruzaMarketAssetListViewType(long type) { type_ = type; }
    const ns::IndexPath& selectedCategoryIndexPath() const { return selectedCategoryIndexPath_; }
    void setSelectedCategoryIndexPath(ns::IndexPath path) { selectedCategoryIndexPath_ = path; }

    // The image of a row of the category list: all categories for row 0, else the category's own.
    std::optional<cg::Image> categoryImageForIndex(long index) const;
    // Row height times rows, at the width given.
    ui::Size sizeThatFits(ui::Size size) const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                      const ns::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override;

protected:
    friend class ui::TableViewController;
    VoruzaMarketAssetListViewController() : ui::TableViewController(ui::TableViewStyle::Plain) {}

private:
    // The category whose sub-categories the list shows; none outside the categories.
    VoruzaMarketCategory::Ptr chosenCategory() const;

    std::weak_ptr<VoruzaMarketAssetListViewPickerDelegate> delegate_;
    unsigned long fontSize_ = 14;
    bool didPerformSearch_ = false;
    VoruzaMarketCategory::Categories categories_;
    long selectedSortType_ = 0;
    long type_ = Sort;
    ns::IndexPath selectedCategoryIndexPath_{1, 0};
};

// The index path a list popup's choice carries: [section, row].
ns::Value marketIndexPathValue(const ns::IndexPath& path);
std::optional<ns::IndexPath> marketIndexPathOf(const ns::Value& value);
// "category-" and the stem of a known category id ("brush" for "brushes" and so on); the prefix alone else.
std::string marketCategoryImageName(const std::optional<std::string>& categoryID, bool selected);

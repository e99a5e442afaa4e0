#pragma once

#include "platform/ui/lists/ExpandableTableView.h"
#include "platform/ui/lists/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

// A row of the market's side table: a sort order, all categories, all of a category or one of its
// sub-categories (indented). The chosen row is marked in the accent blue with its "-selected" image.
class VoruzaMarketAssetContainerFilterCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "Filter Cell";
    static std::shared_ptr<VoruzaMarketAssetContainerFilterCell> create();
    const char* className() const override { return "VoruzaMarketAssetContainerFilterCell"; }

    bool isCellSelected() const { return cellSelected_; }
    void setCellSelected(bool selected);
    bool isSubCategory() const { return subCategory_; }
    void setSubCategory(bool subCategory);
    // The row of a category without sub-categories shows that category's own image.
    const std::optional<std::string>& categoryID() const { return categoryID_; }
    void setCategoryID(std::optional<std::string> id);
    // A category's image when one is set; else by the label's text: a sort order's image, or all categories';
    // "sort-option-" for any other text.
    std::optional<cg::Image> imageForCell() const;
    void layoutSubviews() override;
    void prepareForReuse() override;

protected:
    friend class ui::View;
    VoruzaMarketAssetContainerFilterCell() = default;

private:
    bool cellSelected_ = false;
    bool subCategory_ = false;
    std::optional<std::string> categoryID_;
};

// The heading row of a category with sub-categories: its name and image, blue with the selected image while its
// section is open.
class VoruzaMarketAssetContainerCategoryHeaderCell : public ui::TableViewCell, public ui::ExpandingTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "Category Header Cell";
    static constexpr long kSeparatorTag = 10;
    static std::shared_ptr<VoruzaMarketAssetContainerCategoryHeaderCell> create();
    const char* className() const override { return "VoruzaMarketAssetContainerCategoryHeaderCell"; }

    const std::optional<std::string>& categoryID() const { return categoryID_; }
    void setCategoryID(std::optional<std::string> id) { categoryID_ = std::move(id); }
    ui::TableViewExpansionStyle expansionStyle() const { return expansion_; }
    void setExpansionStyle(ui::TableViewExpansionStyle style, bool animated) override;
    static std::optional<cg::Image> imageForCategoryId(const std::optional<std::string>& id, bool selected);
    void layoutSubviews() override;
    void prepareForReuse() override;

protected:
    friend class ui::View;
    VoruzaMarketAssetContainerCategoryHeaderCell() = default;

private:
    std::optional<std::string> categoryID_;
    ui::TableViewExpansionStyle expansion_ = ui::TableViewExpansionStyle::Collapsed;
};

// The tablet's side table of the market's main screen: the sort orders, all categories and one section per
// category that opens onto the whole category and its sub-categories.
#include "ui/market/browser/VoruzaMarketAssetContainerViewController.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/market/browser/VoruzaMarketAssetContainerCells.h"
#include "ui/market/browser/VoruzaMarketAssetContainerText.h"
#include "ui/market/browser/VoruzaMarketAssetMainViewController.h"
#include "ui/market/browser/VoruzaMarketDataSource.h"

#include <cmath>

namespace {

using Container = VoruzaMarketAssetContainerViewController;
using namespace voruza::market::container;

// One row of the sort section. type is the number kept in selectedSortType_ and handed to the data
// source; label and image are keys looked up when the cell is made.
struct SortOption {
    long type;
    const char* label;
    const char* image;
};

// The sort section's rows: Most relevant only while a search is active.
SortOption sortOptionAt(long row, bool searching)
{
    static const SortOption options[] = {
        {0, "MARKET_ASSET_SORT_OPTION_FEATURED", "sort-option-featured"},
        {1, "MARKET_ASSET_SORT_OPTION_RECENT", "sort-option-recent"},
        {2, "MARKET_ASSET_SORT_OPTION_MOST_RELEVANT", "sort-option-most-relevant"},
        {3, "MARKET_ASSET_SORT_OPTION_DOWNLOADED", "sort-option-downloaded"},
    };
    // Without a search the list is one row shorter, so row 2 shows the last option: rows 0, 1, 2
    // give types 0, 1, 3, while during a search rows 0 to 3 give types 0 to 3.
    if (row == 2 && !searching)
        return options[3];
    return options[std::min<long>(row, 3)];
}

// Zero when either the flag or the list is absent, so a non-zero result tells the caller that
// subCategories() can be dereferenced.
long subCategoryCount(const VoruzaMarketCategory& category)
{
    return category.hasSubCategories() && category.subCategories() ? long(category.subCategories()->size()) : 0;
}

} // namespace

long VoruzaMarketAssetContainerViewController::numberOfSectionsInTableView(ui::TableView&)
{
    // An empty list gives no sections at all, or the two fixed ones after a failed load. Otherwise
    // 5 categories give 7 sections, and category i sits in section i + 2.
    if (categories_.empty())
        return categoriesFailed_ ? 2 : 0;
    return long(categories_.size()) + 2;
}

long VoruzaMarketAssetContainerViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section)
{
    if (section == 0)
        return didPerformSearch_ ? 4 : 3;
    if (section == 1)
        return 1;
    const long index = section - 2;
    if (index >= long(categories_.size()))
        return 0;
    const long subs = subCategoryCount(*categories_[std::size_t(index)]);
    // An expandable section has its header in row 0, the whole category in row 1 and sub-category
    // n in row n + 2, so 3 sub-categories make 5 rows. The selection code decodes rows by the same
    // offsets.
    return subs ? subs + 2 : 1;
}

bool VoruzaMarketAssetContainerViewController::tableViewCanExpandSection(ui::ExpandableTableView&, long section)
{
    const long index = section - 2;
    // The range test comes first: sections 0 and 1 give -2 and -1, which must be stopped before
    // they are used as an index.
    return index >= 0 && index < long(categories_.size()) && subCategoryCount(*categories_[std::size_t(index)]) > 0;
}

std::optional<std::string> VoruzaMarketAssetContainerViewController::tableViewTitleForHeaderInSection(ui::TableView&,
                                                                                                      long section)
{
    if (section == 0)
        return marketText("MARKET_ASSETS_CATEGORY_HEADER_SORT");
    if (section == 1)
        return marketText("MARKET_ASSETS_CATEGORY_HEADER_CATEGORIES");
    return std::nullopt;
}

std::shared_ptr<ui::TableViewCell>
VoruzaMarketAssetContainerViewController::tableViewExpandingCellForSection(ui::ExpandableTableView& table, long section)
{
    auto cell = std::dynamic_pointer_cast<VoruzaMarketAssetContainerCategoryHeaderCell>(
        table.dequeueReusableCellWithIdentifier(VoruzaMarketAssetContainerCategoryHeaderCell::kReuseIdentifier));
    if (!cell)
        cell = VoruzaMarketAssetContainerCategoryHeaderCell::create();
    // Needs a section for which tableViewCanExpandSection holds, since the index is used as it
    // comes.
    const auto& category = categories_[std::size_t(section - 2)];
    cell->setCategoryID(category->categoryID());
    cell->textLabel()->setText(category->categoryName().value_or(""));
    return cell;
}

std::shared_ptr<ui::TableViewCell>
VoruzaMarketAssetContainerViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                         const ns::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<VoruzaMarketAssetContainerFilterCell>(
        table.dequeueReusableCellWithIdentifier(VoruzaMarketAssetContainerFilterCell::kReuseIdentifier));
    if (!cell)
        cell = VoruzaMarketAssetContainerFilterCell::create();
    const long row = path.row();
    if (path.section == 0) {
        const SortOption option = sortOptionAt(row, didPerformSearch_);
        cell->imageView()->setImage(marketImageNamed(option.image).value_or(cg::Image()));
        cell->textLabel()->setText(marketText(option.label));
        // Sort rows are marked by type, not by row number, because Downloaded moves between row 2
        // and row 3 as a search ends or starts.
        cell->setCellSelected(selectedSortType_ == option.type);
        return cell;
    }
    if (path.section == 1) {
        cell->textLabel()->setText(marketText("MARKET_ASSET_CATEGORY_ALL_CATEGORIES"));
    } else {
        const auto& category = categories_[std::size_t(path.section - 2)];
        if (row == 0) {
            // A category without sub-categories: one row of its own, which chooses it.
            cell->textLabel()->setText(category->categoryName().value_or(""));
            cell->setCategoryID(category->categoryID());
        } else {
            cell->setSubCategory(true);
            // Row 1 stands for the whole category; row 2 is the first sub-category, so row 4 reads
            // element 2.
            cell->textLabel()->setText(
                row == 1 ? marketText("MARKET_ASSET_SUB_CATEGORY_ALL")
                         : (*category->subCategories())[std::size_t(row - 2)]->categoryName().value_or(""));
        }
    }
    // Comparing with the stored choice lets a row that scrolls into view, or is made after a
    // reload, show its mark without markCategoryRow.
    cell->setCellSelected(path == selectedCategoryIndexPath_);
    return cell;
}

std::optional<double> VoruzaMarketAssetContainerViewController::tableViewHeightForHeaderInSection(ui::TableView&,
                                                                                                  long section)
{
    if (section < 2)
        return std::nullopt;
    return 0.0;
}

std::shared_ptr<ui::View>
VoruzaMarketAssetContainerViewController::tableViewViewForHeaderInSection(ui::TableView& table, long section)
{
    const double height = table.sectionHeaderHeight();
    auto header = ui::View::create({0, 0, kTableViewWidth, height});
    header->setBackgroundColor(kPanel);
    const std::string title = tableViewTitleForHeaderInSection(table, section).value_or("");
    cg::TextStyle style;
    style.font = lightFont(10);
    // An empty title is measured as a blank, so the label keeps a line's height. With a 44-point
    // header and a 12-point line it starts at 44 - 20 = 24 and leaves 8 points below.
    const double h = std::round(cg::measureText(title.empty() ? " " : title, style).height);
    auto label = ui::Label::create();
    label->setFrame({0, height - (h + 8), kTableViewWidth, h});
    label->setText(title);
    label->setFont(style.font);
    label->setTextColor(kHeaderTitle);
    label->setBackgroundColor(kPanel);
    header->addSubview(label);
    auto line = ui::View::create({0, height - 1, kTableViewWidth, 1 / ui::Screen::mainScreen()->scale()});
    line->setBackgroundColor(kSeparator);
    header->addSubview(line);
    return header;
}

// Changes only the look of a visible cell, never selectedSortType_, so callers must set that as
// well. For a row off screen the cast yields null, and the cell takes its mark from
// selectedSortType_ when it is made.
void VoruzaMarketAssetContainerViewController::markSortRow(long row, bool marked)
{
    if (!tableView_)
        return;
    if (auto cell = std::dynamic_pointer_cast<VoruzaMarketAssetContainerFilterCell>(
            tableView_->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, 0))))
        cell->setCellSelected(marked);
}

void VoruzaMarketAssetContainerViewController::markCategoryRow(const ns::IndexPath& path, bool marked)
{
    if (!tableView_ || path.section < 1)
        return;
    // Cells off screen get their mark when they are made.
    if (auto cell =
            std::dynamic_pointer_cast<VoruzaMarketAssetContainerFilterCell>(tableView_->cellForRowAtIndexPath(path)))
        cell->setCellSelected(marked);
}

void VoruzaMarketAssetContainerViewController::selectInTable(const ns::IndexPath& path)
{
    if (!tableView_)
        return;
    // The path can name a row that the table does not have at the moment, such as row 0 of section
    // 1 while the table still has no sections.
    if (path.section < tableView_->numberOfSections() && path.row() < tableView_->numberOfRowsInSection(path.section))
        tableView_->selectRowAtIndexPath(path, false, ui::TableViewScrollPosition::None);
    markCategoryRow(path, true);
}

// Works from the old choice, so callers run this before they store a new path. Sections 0 and 1 do
// not expand and are skipped.
void VoruzaMarketAssetContainerViewController::collapseChosenSection()
{
    if (tableView_ && selectedCategoryIndexPath_.section >= 2)
        tableView_->collapseSection(selectedCategoryIndexPath_.section, true);
}

void VoruzaMarketAssetContainerViewController::chooseAllCategories()
{
    selectedCategoryIndexPath_ = ns::IndexPath::indexPathForRow(0, 1);
    selectInTable(selectedCategoryIndexPath_);
}

std::optional<ns::IndexPath>
VoruzaMarketAssetContainerViewController::tableViewWillSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path)
{
    // The stored path still names the previous category here; once
    // tableViewDidSelectRowAtIndexPath replaces it, that row could no longer be found. A sort row
    // leaves the mark alone, since a sort order can be combined with the chosen category.
    if (path.section > 1)
        markCategoryRow(selectedCategoryIndexPath_, false);
    return path;
}

void VoruzaMarketAssetContainerViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                                const ns::IndexPath& path)
{
    auto main = mainViewController();
    const long row = path.row();
    if (path.section == 0) {
        const bool searching = didPerformSearch_;
        for (long r = 0; r < (searching ? 4 : 3); ++r)
            markSortRow(r, false);
        auto category = selectedCategoryID();
        auto subCategories = selectedSubCategoryID();
        bool searchEnded = false;
        // Downloaded drops the search text, the category and the sub-category. selectedSortType_
        // and didPerformSearch_ must change before the reload, since the row count and the marks
        // are computed from them.
        auto toDownloaded = [&] {
            selectedSortType_ = 3;
            collapseChosenSection();
            searchQueryString_.reset();
            if (searching) {
                didPerformSearch_ = false;
                table.reloadData(); // three sort rows again, Downloaded marked in row 2
                searchEnded = true;
            }
            chooseAllCategories();
            category.reset();
            subCategories.reset();
        };
        // Row 2 is Most relevant during a search and Downloaded otherwise; row 3 exists only
        // during a search and is Downloaded.
        if (row == 0 || row == 1)
            selectedSortType_ = row;
        else if (searching && row == 2)
            selectedSortType_ = 2;
        else
            toDownloaded();
        if (dataSource_) {
            // The Downloaded list is loaded without the host's category filter; the other orders
            // put it back, as an earlier Downloaded choice may have removed it.
            if (selectedSortType_ != 3 && main)
                dataSource_->setCategoryFilter(main->filter());
            else
                dataSource_->setCategoryFilter(std::nullopt);
            if (main)
                dataSource_->setCategoryFilterInclusive(main->filterIsInclusive());
        }
        reloadFromScratch(category, subCategories);
        // After a search ended, the tapped row 3 is gone and Downloaded is row 2, already marked
        // by the reload; marking by the old number would miss it.
        if (!searchEnded) {
            markSortRow(row, true);
            table.selectRowAtIndexPath(path, false, ui::TableViewScrollPosition::None);
        }
        return;
    }
    const bool ownCategory = path.section >= 2 && row == 0;
    if (row == 0 && !ownCategory) {
        collapseChosenSection();
        applyConfigurationFilter();
        reloadFromScratch(std::nullopt, std::nullopt);
    } else {
        const auto& category = categories_[std::size_t(path.section - 2)];
        // Stays empty for row 1 and for a sub-category without an ID, and the load then covers the
        // whole category.
        std::optional<std::vector<std::string>> subCategories;
        if (row >= 2)
            if (const auto& id = (*category->subCategories())[std::size_t(row - 2)]->categoryID())
                subCategories = std::vector<std::string>{*id};
        if (ownCategory)
            collapseChosenSection();
        if (dataSource_ && main)
            dataSource_->setCategoryFilter(main->filter());
        reloadFromScratch(category->categoryID(), subCategories);
    }
    // Stored last, because collapseChosenSection above still needs the previous section.
    selectedCategoryIndexPath_ = path;
    selectInTable(path);
}

void VoruzaMarketAssetContainerViewController::tableViewWillExpandSection(ui::ExpandableTableView&, long section, bool)
{
    if (selectedCategoryIndexPath_.section >= 1)
        markCategoryRow(selectedCategoryIndexPath_, false);
    if (selectedCategoryIndexPath_.section != section)
        collapseChosenSection();
    // The whole category; its row shows marked once the table opens the section.
    selectedCategoryIndexPath_ = ns::IndexPath::indexPathForRow(1, section);
    selectInTable(selectedCategoryIndexPath_);
    // Featured, and Downloaded outside a search, give way to Recent when a category opens. Type 3
    // sits in row 2 here because no search is active, hence the row passed to markSortRow.
    if (selectedSortType_ == 0 || (selectedSortType_ == 3 && !didPerformSearch_)) {
        markSortRow(selectedSortType_ == 0 ? 0 : 2, false);
        selectedSortType_ = 1;
        markSortRow(1, true);
    }
    reloadFromScratch(categories_[std::size_t(section - 2)]->categoryID(), std::nullopt);
}

void VoruzaMarketAssetContainerViewController::tableViewDidCollapseSection(ui::ExpandableTableView&, long section, bool)
{
    // Collapses asked while the choice moved elsewhere change nothing.
    if (section != selectedCategoryIndexPath_.section)
        return;
    chooseAllCategories();
    reloadFromScratch(std::nullopt, std::nullopt);
}

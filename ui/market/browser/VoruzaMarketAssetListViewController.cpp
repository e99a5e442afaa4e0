/*
 * Fills the popup list with sort orders, categories or sub-categories, as type_ says. The row
 * count, the cell contents and the result of a tap each switch on type_, so a new type needs a
 * branch in all three. Rows are built from state the container sets beforehand, and a tap goes
 * back to it as a dictionary through the picker delegate. Row 0 of both category lists stands for
 * "all", which shifts the other rows by one against the data and explains the offsets in the index
 * paths.
 */
#include "ui/market/browser/VoruzaMarketAssetListViewController.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"

#include <cstring>

namespace {

using List = VoruzaMarketAssetListViewController;
// Used for the table's rows and for the height in sizeThatFits(). The two have to agree, or the
// popup cuts rows off or leaves a gap.
constexpr double kRowHeight = 44;
const cg::Color kAssetListViewControllerText{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};

cg::Font assetListViewControllerLightFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

std::string assetListViewControllerText(const char* key)
{
    return VoruzaUXMarketAssetBrowserImpl::localizedString(key);
}

struct SortRow {
    const char* image;
    const char* label;
};

// The sort list's rows: Downloaded third without a search, Most relevant third and Downloaded fourth with one.
SortRow sortRow(long row, bool searching)
{
    static const SortRow featured{"sort-option-featured", "MARKET_ASSET_SORT_OPTION_FEATURED"};
    static const SortRow recent{"sort-option-recent", "MARKET_ASSET_SORT_OPTION_RECENT"};
    static const SortRow relevant{"sort-option-most-relevant", "MARKET_ASSET_SORT_OPTION_MOST_RELEVANT"};
    static const SortRow downloaded{"sort-option-downloaded", "MARKET_ASSET_SORT_OPTION_DOWNLOADED"};
    switch (row) {
    case 0:
        return featured;
    case 1:
        return recent;
    case 2:
        return searching ? relevant : downloaded;
    // Takes row 3 and also any number outside the list, so an unexpected row reads as Downloaded.
    default:
        return downloaded;
    }
}

} // namespace

// Section first, then row: section 4, row 3 becomes [4, 3]. marketIndexPathOf() relies on this
// order.
ns::Value marketIndexPathValue(const ns::IndexPath& path)
{
    return ns::Value(ns::Array::create({ns::Value(path.section), ns::Value(path.row())}));
}

std::optional<ns::IndexPath> marketIndexPathOf(const ns::Value& value)
{
    auto array = value.array();
    if (!array || array->count() != 2)
        return std::nullopt;
    // indexPathForRow() takes the row first, so the elements are read in reverse. Just their
    // number was checked: whether the path fits the current categories is left to the caller.
    return ns::IndexPath::indexPathForRow(long((*array)[1].integerValue()), long((*array)[0].integerValue()));
}

// For "icons" with selected set this gives "category-icon-selected". With no id, or one not in the
// table, it gives the bare "category-" and ignores selected.
std::string marketCategoryImageName(const std::optional<std::string>& categoryID, bool selected)
{
    static const std::pair<const char*, const char*> stems[] = {
        {"brushes", "brush"},     {"for_placement", "for-placement"}, {"icons", "icon"},
        {"patterns", "patterns"}, {"user_interfaces", "ui"},          {"vector_shapes", "vector"},
    };
    std::string name = "category-";
    // The loop runs on after a match, so the ids in the table have to stay distinct; a repeated
    // one would append two stems.
    for (const auto& [id, stem] : stems)
        if (categoryID && *categoryID == id) {
            name += stem;
            if (selected)
                name += "-selected";
        }
    return name;
}

std::shared_ptr<VoruzaMarketAssetListViewCell> VoruzaMarketAssetListViewCell::create()
{
    auto cell = make<VoruzaMarketAssetListViewCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    cell->checkbox_ = ui::ImageView::create(
        VoruzaUXMarketAssetBrowserImpl::imageNamed("design-library-checkmark").value_or(cg::Image()));
    cell->checkbox_->setHidden(true);
    cell->contentView()->addSubview(cell->checkbox_);
    return cell;
}

void VoruzaMarketAssetListViewCell::setSelected(bool selected, bool animated)
{
    ui::TableViewCell::setSelected(selected, animated);
    // checkbox_ is empty until create() has got past setUpCell(), so a call that arrives earlier
    // has nothing to show or hide.
    if (checkbox_)
        checkbox_->setHidden(!selected);
}

void VoruzaMarketAssetListViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    if (!checkbox_)
        return;
    const ui::Size size = checkbox_->image().size();
    const ui::Rect bounds = contentView()->bounds();
    // Puts the mark 15 from the right edge, centred in height. In a content view 300 wide and 44
    // high, a 20 by 14 image lands at x 265, y 15.
    checkbox_->setFrame(
        {bounds.width() - size.width - 15, (bounds.height() - size.height) / 2, size.width, size.height});
}

std::shared_ptr<List> VoruzaMarketAssetListViewController::create()
{
    return make<List>();
}

void VoruzaMarketAssetListViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    auto table = tableView();
    table->setRowHeight(kRowHeight);
    table->registerClass([] { return VoruzaMarketAssetListViewCell::create(); },
                         VoruzaMarketAssetListViewCell::kReuseIdentifier);
    table->setTableFooterView(ui::View::create({0, 0, 0, 0}));
}

void VoruzaMarketAssetListViewController::viewWillAppear(bool animated)
{
    ui::TableViewController::viewWillAppear(animated);
    // The marks follow what the container set last.
    tableView()->reloadData();
}

// Keeps the offered width but ignores the offered height: four sort rows give 176 even if less was
// offered, so any cap is up to the caller.
ui::Size VoruzaMarketAssetListViewController::sizeThatFits(ui::Size size) const
{
    // The casts are needed because the table getter and the row count aren't const; the row count
    // itself changes nothing.
    auto table = const_cast<List*>(this)->tableView();
    const long rows = const_cast<List*>(this)->tableViewNumberOfRowsInSection(*table, 0);
    return {size.width, double(rows) * kRowHeight};
}

// Null for all categories, where section 1 gives index -1, and for a section past the end of the
// list. Section 2 is the first category.
VoruzaMarketCategory::Ptr VoruzaMarketAssetListViewController::chosenCategory() const
{
    const long index = selectedCategoryIndexPath_.section - 2;
    return index >= 0 && index < long(categories_.size()) ? categories_[std::size_t(index)] : nullptr;
}

long VoruzaMarketAssetListViewController::tableViewNumberOfRowsInSection(ui::TableView&, long)
{
    switch (type_) {
    case Sort:
        return didPerformSearch_ ? 4 : 3;
    case Categories:
        return long(categories_.size()) + 1;
    case SubCategories: {
        auto category = chosenCategory();
        // Without a chosen category or its sub-categories just the "all" row remains, so no later
        // row can index a missing list.
        return category && category->subCategories() ? long(category->subCategories()->size()) + 1 : 1;
    }
    default:
        return 0;
    }
}

std::optional<cg::Image> VoruzaMarketAssetListViewController::categoryImageForIndex(long index) const
{
    if (index == 0)
        return VoruzaUXMarketAssetBrowserImpl::imageNamed("category-all");
    // Compared as long, so a negative index is turned away here before the cast to std::size_t
    // would make it huge.
    if (index - 1 >= long(categories_.size()) || index < 1)
        return std::nullopt;
    // An id outside the six names the bare prefix, which is no image.
    return VoruzaUXMarketAssetBrowserImpl::imageNamed(
        marketCategoryImageName(categories_[std::size_t(index - 1)]->categoryID(), false));
}

std::shared_ptr<ui::TableViewCell>
VoruzaMarketAssetListViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(VoruzaMarketAssetListViewCell::kReuseIdentifier);
    if (!cell)
        cell = VoruzaMarketAssetListViewCell::create();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->textLabel()->setFont(assetListViewControllerLightFont(double(fontSize_)));
    cell->textLabel()->setTextColor(kAssetListViewControllerText);
    const long row = path.row();
    bool marked = false;
    std::optional<cg::Image> image;
    std::string title;
    switch (type_) {
    case Sort: {
        const SortRow entry = sortRow(row, didPerformSearch_);
        image = VoruzaUXMarketAssetBrowserImpl::imageNamed(entry.image);
        title = assetListViewControllerText(entry.label);
        // Without a search Downloaded is row 2, yet the stored number may still be 3 from a
        // search. Comparing the label as well marks row 2 in that case.
        marked = row == selectedSortType_ ||
                 (std::strcmp(entry.label, "MARKET_ASSET_SORT_OPTION_DOWNLOADED") == 0 && selectedSortType_ == 3);
        break;
    }
    case Categories:
        image = categoryImageForIndex(row);
        if (row == 0) {
            title = assetListViewControllerText("MARKET_ASSET_CATEGORY_ALL_CATEGORIES");
            marked = selectedCategoryIndexPath_.row() == 0;
        } else {
            // Relies on the row count being one more than the number of categories, so the table
            // has to be reloaded after the list changes.
            title = categories_[std::size_t(row - 1)]->categoryName().value_or("");
            // List row 3 shows categories_[2], which is section 4 in the index path.
            marked = selectedCategoryIndexPath_.section == row + 1;
        }
        break;
    case SubCategories:
        if (row == 0) {
            title = assetListViewControllerText("MARKET_ASSET_SUB_CATEGORY_ALL");
        } else if (auto category = chosenCategory(); category && category->subCategories()) {
            title = (*category->subCategories())[std::size_t(row - 1)]->categoryName().value_or("");
        }
        // In the index path row 1 is the whole category, so list row 0 matches path row 1 and list
        // row 2 matches path row 3.
        marked = selectedCategoryIndexPath_.row() == row + 1;
        break;
    default:
        break;
    }
    cell->textLabel()->setText(title);
    // Set even when there is no image, since a reused cell would otherwise keep the picture of its
    // former row.
    cell->imageView()->setImage(image.value_or(cg::Image()));
    if (marked)
        table.selectRowAtIndexPath(path, false, ui::TableViewScrollPosition::None);
    else
        table.deselectRowAtIndexPath(path, false);
    // The table hasn't received this cell yet, so its checkmark is set directly here, next to the
    // table's own selection.
    cell->setSelected(marked, false);
    return cell;
}

void VoruzaMarketAssetListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path)
{
    const long row = path.row();
    ns::DictionaryPtr item;
    switch (type_) {
    case Sort:
        // The sort number is kept at once, while the category branches leave
        // selectedCategoryIndexPath_ as it is until the container sets it.
        selectedSortType_ = row;
        item = ns::Dictionary::create({{"type", ns::Value(long(Sort))}, {"selectedSortType", ns::Value(row)}});
        break;
    case Categories:
        // Row 0 sends section 1, row 0. List row 3 sends section 4, row 1: the whole of
        // categories_[2], with no sub-category picked.
        item = ns::Dictionary::create(
            {{"type", ns::Value(long(Categories))},
             {"indexPath", marketIndexPathValue(row == 0 ? ns::IndexPath::indexPathForRow(0, 1)
                                                         : ns::IndexPath::indexPathForRow(1, row + 1))}});
        break;
    case SubCategories:
        item = ns::Dictionary::create({{"type", ns::Value(long(SubCategories))},
                                       {"indexPath", marketIndexPathValue(ns::IndexPath::indexPathForRow(
                                                         row + 1, selectedCategoryIndexPath_.section))}});
        break;
    default:
        return;
    }
    // With no delegate the item is dropped.
    if (auto delegate = listViewPickerDelegate())
        delegate->listItemSelected(item);
}

/*
 * Builds and styles two kinds of row for a narrow table of fixed width, one for single choices and
 * one for expandable headings. Both factories run the same styling helper and add a hairline, and
 * both layouts place image and text through one function. The shown state lives in a few fields,
 * and the setters turn it into a colour and an image name. A filter row without a category ID
 * finds its image from its label, so the label's text has to be set before the selection. Reuse
 * puts fields, image and text back to their blank state.
 */
#include "ui/market/browser/VoruzaMarketAssetContainerCells.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/market/browser/VoruzaMarketAssetListViewController.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"

#include <cmath>

namespace {

constexpr double kWidth = 196;
// Room between a row's text and the table's right edge.
constexpr double kTextRightMargin = 8;
const cg::Color kText{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
const cg::Color kMarked{32 / 255.0, 152 / 255.0, 245 / 255.0, 1};
const cg::Color kCellsPanel{246 / 255.0, 249 / 255.0, 250 / 255.0, 1};
const cg::Color kCellsSeparator{235 / 255.0, 239 / 255.0, 240 / 255.0, 1};

cg::Font cellLightFont(double size)
{
    // The system font is the fallback when the named font can't be loaded, so callers get a usable
    // font either way.
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

void addSeparator(ui::TableViewCell& cell, long tag)
{
    auto content = cell.contentView();
    // The height is one device pixel: at a screen scale of 2 the line is 0.5 points high.
    auto line = ui::View::create({0, content->bounds().height() - 1, kWidth, 1 / ui::Screen::mainScreen()->scale()});
    line->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    line->setBackgroundColor(kCellsSeparator);
    line->setTag(tag);
    content->addSubview(line);
}

void setUpLook(ui::TableViewCell& cell)
{
    cell.contentView()->setBackgroundColor(kCellsPanel);
    cell.imageView()->setContentMode(ui::ViewContentMode::Left);
    cell.textLabel()->setBackgroundColor(cg::Color{0, 0, 0, 0});
    cell.textLabel()->setFont(cellLightFont(14));
    cell.textLabel()->setTextColor(kText);
    // A long category name takes a second line, cut at its end only beyond that, inside the table's width.
    cell.textLabel()->setNumberOfLines(2);
    cell.setSeparatorInset({0, 0, 0, 0});
}

// The image at the left edge, centred in the cell's height; the text from x on, to a margin short of the table's
// width, over the cell's height.
void placeImageAndText(ui::TableViewCell& cell, double x)
{
    // The image keeps its own size and only moves. With a cell 44 high and an image 19 high, 12.5
    // rounds to a y of 13. Text starting at 26 gets a width of 196 - 8 - 26 = 162, and at 40 it
    // gets 148.
    auto image = cell.imageView();
    const ui::Rect frame = image->frame();
    image->setFrame({0, std::round((cell.bounds().height() - frame.height()) / 2), frame.width(), frame.height()});
    cell.textLabel()->setFrame({x, 0, kWidth - kTextRightMargin - x, cell.bounds().height()});
}

std::string text(const char* key)
{
    return VoruzaUXMarketAssetBrowserImpl::localizedString(key);
}

} // namespace

std::shared_ptr<VoruzaMarketAssetContainerFilterCell> VoruzaMarketAssetContainerFilterCell::create()
{
    auto cell = make<VoruzaMarketAssetContainerFilterCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    setUpLook(*cell);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    addSeparator(*cell, 0);
    return cell;
}

void VoruzaMarketAssetContainerFilterCell::layoutSubviews()
{
    // The base layout runs first, so the frames set afterwards are the ones that stay.
    ui::TableViewCell::layoutSubviews();
    placeImageAndText(*this, subCategory_ ? 40 : 26);
}

void VoruzaMarketAssetContainerFilterCell::setCellSelected(bool selected)
{
    // Stored before the image lookup below, which reads it to choose the "-selected" variant.
    cellSelected_ = selected;
    textLabel()->setTextColor(selected ? kMarked : kText);
    imageView()->setImage(imageForCell().value_or(cg::Image()));
    setNeedsLayout();
}

void VoruzaMarketAssetContainerFilterCell::setSubCategory(bool subCategory)
{
    subCategory_ = subCategory;
    setNeedsLayout();
}

void VoruzaMarketAssetContainerFilterCell::setCategoryID(std::optional<std::string> id)
{
    categoryID_ = std::move(id);
    imageView()->setImage(imageForCell().value_or(cg::Image()));
}

std::optional<cg::Image> VoruzaMarketAssetContainerFilterCell::imageForCell() const
{
    // A category ID takes precedence, and the label is then not looked at.
    if (categoryID_)
        return VoruzaUXMarketAssetBrowserImpl::imageNamed(marketCategoryImageName(categoryID_, cellSelected_));
    // The label is compared with localized strings, so it must hold exactly the text that the key
    // gives in the current language.
    const std::string label = textLabel()->text();
    std::string name = "sort-option-";
    static const std::pair<const char*, const char*> sorts[] = {
        {"MARKET_ASSET_SORT_OPTION_DOWNLOADED", "downloaded"},
        {"MARKET_ASSET_SORT_OPTION_FEATURED", "featured"},
        {"MARKET_ASSET_SORT_OPTION_MOST_RELEVANT", "most-relevant"},
        {"MARKET_ASSET_SORT_OPTION_RECENT", "recent"},
    };
    bool known = false;
    // The first match wins: should two keys have the same translation, the earlier entry names the
    // image.
    for (const auto& [key, stem] : sorts)
        if (!known && label == text(key)) {
            name += stem;
            known = true;
        }
    if (!known && label == text("MARKET_ASSET_CATEGORY_ALL_CATEGORIES")) {
        name = "category-all";
        known = true;
    }
    // A selected row labelled as recent gives "sort-option-recent-selected". An unknown text gets
    // no suffix, selected or not.
    if (known && cellSelected_)
        name += "-selected";
    return VoruzaUXMarketAssetBrowserImpl::imageNamed(name);
}

void VoruzaMarketAssetContainerFilterCell::prepareForReuse()
{
    ui::TableViewCell::prepareForReuse();
    // The fields are cleared directly, because setCellSelected would look up an image from the
    // previous row's label.
    cellSelected_ = false;
    subCategory_ = false;
    categoryID_.reset();
    imageView()->setImage(cg::Image());
    textLabel()->setText("");
    textLabel()->setTextColor(kText);
}

std::shared_ptr<VoruzaMarketAssetContainerCategoryHeaderCell> VoruzaMarketAssetContainerCategoryHeaderCell::create()
{
    auto cell = make<VoruzaMarketAssetContainerCategoryHeaderCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    setUpLook(*cell);
    cell->setBackgroundColor(kCellsPanel);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    addSeparator(*cell, kSeparatorTag);
    return cell;
}

void VoruzaMarketAssetContainerCategoryHeaderCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    placeImageAndText(*this, 26);
}

// The image comes from categoryID_, so the ID has to be set before this call. Setting the ID alone
// leaves the image as it was.
void VoruzaMarketAssetContainerCategoryHeaderCell::setExpansionStyle(ui::TableViewExpansionStyle style, bool)
{
    // The look changes at once, also when the table animates.
    expansion_ = style;
    const bool expanded = style == ui::TableViewExpansionStyle::Expanded;
    textLabel()->setTextColor(expanded ? kMarked : kText);
    imageView()->setImage(imageForCategoryId(categoryID_, expanded).value_or(cg::Image()));
    setNeedsLayout();
}

std::optional<cg::Image>
VoruzaMarketAssetContainerCategoryHeaderCell::imageForCategoryId(const std::optional<std::string>& id, bool selected)
{
    return VoruzaUXMarketAssetBrowserImpl::imageNamed(marketCategoryImageName(id, selected));
}

void VoruzaMarketAssetContainerCategoryHeaderCell::prepareForReuse()
{
    ui::TableViewCell::prepareForReuse();
    categoryID_.reset();
    // This assigns an image for an absent ID, so the image is blanked after it, not before.
    setExpansionStyle(ui::TableViewExpansionStyle::Collapsed, false);
    imageView()->setImage(cg::Image());
    textLabel()->setText("");
    textLabel()->setTextColor(kText);
}

/*
 * Builds the small menu behind an asset's more button and the cell that draws its rows. Loading
 * the view registers the cell, fills the data source and derives the popover's size from the item
 * count; each later appearance fills the data source again and reloads the table. A tap goes from
 * the table to the data source, which runs the item's action, and the action passes it on to the
 * menu's delegate. The table callbacks depend on the data source, so it has to be configured
 * before rows are asked for.
 */
#include "ui/market/details/VoruzaMarketAssetMoreMenu.h"

#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"

#include <cmath>

using MoreMenu = VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController;
using MoreMenuCell = VoruzaMarketAssetMoreToolbarButtonPopoverContentViewCell;

// The cell.

const cg::TextAttributes& VoruzaMarketAssetMoreToolbarButtonPopoverContentViewCell::titleLabelAttributes()
{
    // Built on the first call and shared afterwards. Font and colour are both set here, the font
    // falling back to the system font, which is why create() can dereference them without a test.
    static const cg::TextAttributes attributes = [] {
        cg::TextAttributes made;
        made.font = cg::Font::fontWithName("VoruzaClean-Light", 15).value_or(cg::Font::systemFont(15));
        made.foregroundColor = cg::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
        return made;
    }();
    return attributes;
}

std::shared_ptr<MoreMenuCell> VoruzaMarketAssetMoreToolbarButtonPopoverContentViewCell::create()
{
    auto cell = make<MoreMenuCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    // Image view and label have to exist before the cell is returned, because setImage, setTitle
    // and layoutSubviews use them without a null check.
    cell->leftImageView_ = ui::ImageView::create();
    cell->titleLabel_ = ui::Label::create();
    cell->titleLabel_->setFont(*titleLabelAttributes().font);
    cell->titleLabel_->setTextColor(*titleLabelAttributes().foregroundColor);
    cell->contentView()->addSubview(cell->leftImageView_);
    cell->contentView()->addSubview(cell->titleLabel_);
    return cell;
}

void VoruzaMarketAssetMoreToolbarButtonPopoverContentViewCell::setImage(std::optional<cg::Image> image)
{
    image_ = std::move(image);
    // A row without an icon gets an empty image rather than no call, so a reused cell does not
    // keep the icon of its previous row.
    leftImageView_->setImage(image_.value_or(cg::Image()));
}

void VoruzaMarketAssetMoreToolbarButtonPopoverContentViewCell::setTitle(std::string title)
{
    title_ = std::move(title);
    titleLabel_->setText(title_);
    // layoutSubviews takes the label's size from its frame, so the label is measured here, before
    // the new layout is requested.
    titleLabel_->sizeToFit();
    setNeedsLayout();
}

void VoruzaMarketAssetMoreToolbarButtonPopoverContentViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    // Floored to keep the icon on whole points: a content height of 44 gives y = 11, and 43 gives
    // 10 instead of 10.5. The icon ends at x = 36, which leaves 12 points before the title at 48.
    leftImageView_->setFrame({14, std::floor((bounds.height() - 22) / 2), 22, 22});
    const ui::Size title = titleLabel_->frame().size;
    titleLabel_->setFrame({48, std::floor((bounds.height() - title.height) / 2), title.width, title.height});
}

// The menu.

std::shared_ptr<MoreMenu> VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController::create()
{
    return make<MoreMenu>();
}

void VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController::setCalculatedPopoverSize(ui::Size size)
{
    calculatedPopoverSize_ = size;
    setPreferredContentSize(size);
}

void VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController::configureDataSource()
{
    // A new data source on each call, so that repeated calls do not pile up copies of the item.
    dataSource_ = std::make_shared<VoruzaMarketAssetMenuDataSource>();
    const long section = dataSource_->addSectionWithTitle(std::nullopt);
    // The action holds the menu weakly and asks for its delegate when it runs.
    std::weak_ptr<MoreMenu> weak = std::static_pointer_cast<MoreMenu>(shared_from_this());
    // (void): the table finds the item by its row.
    (void)dataSource_->addItemInSection(
        section, {VoruzaUXMarketAssetBrowserImpl::localizedString("MARKET_ASSET_MORE_MENU_ASSET_INFO_LABEL"),
                  std::string("button-info"), std::nullopt, [weak] {
                      auto menu = weak.lock();
                      if (auto delegate = menu ? menu->delegate() : nullptr)
                          delegate->didSelectAssetInfo();
                  }});
}

void VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    tableView()->registerClass([] { return MoreMenuCell::create(); }, MoreMenuCell::kReuseIdentifier);
    configureDataSource();
    if (calculatedPopoverSize_.width != 0 || calculatedPopoverSize_.height != 0)
        return; // a size set before loading stays, and so does the row height
    const double count = double(dataSource_->numberOfItemsInSection(0));
    // One point is taken off per row: one item gives a height of 43, two would give 86, while the
    // rows themselves stay 44 high.
    setCalculatedPopoverSize({kWidth, count * kRowHeight - count});
    VoruzaCommonLearnedSettings::setLastCalculatedPopoverSize(calculatedPopoverSize_);
    tableView()->setRowHeight(kRowHeight);
}

void VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController::viewWillAppear(bool animated)
{
    ui::TableViewController::viewWillAppear(animated);
    // The rows are read from the data source, so the reload has to follow the rebuild.
    configureDataSource();
    tableView()->reloadData();
}

long VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                                                    long section)
{
    // Before the data source exists, or for a section past its end, the table is told there are no
    // rows, so it does not ask for cells.
    return dataSource_ && section < dataSource_->sectionCount() ? dataSource_->numberOfItemsInSection(section) : 0;
}

std::shared_ptr<ui::TableViewCell>
VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ns::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<MoreMenuCell>(
        table.dequeueReusableCellWithIdentifier(MoreMenuCell::kReuseIdentifier, path));
    // Covers a dequeue that yields nothing or a cell of another class.
    if (!cell)
        cell = MoreMenuCell::create();
    cell->setTitle(dataSource_->titleForItemAtIndexPath(path).value_or(std::string()));
    const auto icon = dataSource_->iconNameForItemAtIndexPath(path);
    // An icon the bundle lacks leaves the row without one.
    cell->setImage(icon ? VoruzaUXAssetBrowserImpl::imageNamed(*icon) : std::nullopt);
    return cell;
}

void VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& table, const ns::IndexPath& path)
{
    (void)dataSource_->selectItemAtIndexPath(path); // an item without an action does nothing
    // Clears the highlight after the action has been run, so the row does not look selected when
    // the menu is seen again.
    table.deselectRowAtIndexPath(path, true);
}

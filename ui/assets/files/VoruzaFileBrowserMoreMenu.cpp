/*
 * Builds a short popover menu whose rows depend on the delegate's answers, the learned layout and
 * sort, and the device. Loading the view registers the cell, builds the items and then measures
 * them; each later appearance rebuilds the items and reloads the rows but leaves the size alone.
 * The delegate should therefore be set before the view loads, or the size is worked out without
 * the layout and sort rows. A tap passes through the data source to a closure, which looks up the
 * delegate at that moment.
 */
#include "ui/assets/files/VoruzaFileBrowserMoreMenu.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"

#include <cmath>

namespace {

// Compared with the learned layout; a value other than 2 is treated as the list.
constexpr long kGridLayoutValue = 2;
// Compared with the learned sort; a value other than 1 is treated as sorting by date.
constexpr long kNameSort = 1;
// Used both for the table's rows and for the popover's height, which keeps the two in step.
constexpr double kRowHeight = 44;
// Room beside the widest title: the icon, the gaps and the popover's margins.
constexpr float kTitleMargins = 48.0f + 10.0f + 50.0f;

// Without a bundle the key itself becomes the title, so the row still shows some text.
std::string menuText(const std::string& key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}

// The account title is looked up in the common bundle, not the asset browser's, hence a second
// helper with the same fallback.
std::string commonMenuText(const std::string& key)
{
    auto bundle = VoruzaUXCommon::frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}

bool isPhone()
{
    // A device that cannot tell counts as a phone.
    return ns::Device::userInterfaceIdiom() != ns::Device::Idiom::Pad;
}

} // namespace

// The cell.

const cg::TextStyle& VoruzaFileBrowserMoreToolbarButtonViewCell::titleLabelAttributes()
{
    // Labels and calculatePopoverSize share this style. If they used different fonts, the measured
    // width would not fit the drawn titles.
    static const cg::TextStyle attributes = [] {
        cg::TextStyle style;
        // If the named font cannot be had, the system font steps in at the same 15 points.
        style.font = cg::Font::fontWithName("VoruzaClean-Light", 15).value_or(cg::Font::systemFont(15));
        style.color = cg::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
        return style;
    }(); // made once for the process, as the menu's measures are
    return attributes;
}

// Subviews are created and added once here. The setters only change their content, so a dequeued
// cell can be filled again without piling up views.
std::shared_ptr<VoruzaFileBrowserMoreToolbarButtonViewCell> VoruzaFileBrowserMoreToolbarButtonViewCell::create()
{
    auto cell = make<VoruzaFileBrowserMoreToolbarButtonViewCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    cell->leftImageView_ = ui::ImageView::create();
    cell->titleLabel_ = ui::Label::create();
    cell->titleLabel_->setFont(titleLabelAttributes().font);
    cell->titleLabel_->setTextColor(titleLabelAttributes().color);
    cell->contentView()->addSubview(cell->leftImageView_);
    cell->contentView()->addSubview(cell->titleLabel_);
    return cell;
}

void VoruzaFileBrowserMoreToolbarButtonViewCell::setImage(std::optional<cg::Image> image)
{
    image_ = std::move(image);
    // A missing image sets an empty one, which clears the icon a reused cell had for its former
    // row.
    leftImageView_->setImage(image_.value_or(cg::Image()));
}

void VoruzaFileBrowserMoreToolbarButtonViewCell::setTitle(std::string title)
{
    title_ = std::move(title);
    titleLabel_->setText(title_);
    // Gives the label the size that layoutSubviews reads back from its frame; without it the new
    // title would be laid out in the old title's size.
    titleLabel_->sizeToFit();
    setNeedsLayout();
}

void VoruzaFileBrowserMoreToolbarButtonViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    // Flooring keeps the icon on whole points: a content height of 44 gives a top of 11, and 45
    // gives 11.5, cut to 11.
    leftImageView_->setFrame({14, std::floor((bounds.height() - 22) / 2), 22, 22});
    const ui::Size title = titleLabel_->frame().size;
    // The icon ends at 14 + 22 = 36, so starting at 48 leaves a gap of 12.
    titleLabel_->setFrame({48, std::floor((bounds.height() - title.height) / 2), title.width, title.height});
}

// The menu.

std::shared_ptr<VoruzaFileBrowserMoreToolbarButtonViewController>
VoruzaFileBrowserMoreToolbarButtonViewController::create()
{
    return make<VoruzaFileBrowserMoreToolbarButtonViewController>();
}

void VoruzaFileBrowserMoreToolbarButtonViewController::registerScene()
{
    // The scene gets a factory, not an instance, so a menu is made only when the factory runs.
    VoruzaUXFileBrowser::registerScene(VoruzaUXFileBrowser::kMoreMenuScene, [] { return create(); });
}

void VoruzaFileBrowserMoreToolbarButtonViewController::setCalculatedPopoverSize(ui::Size size)
{
    calculatedPopoverSize_ = size;
    // The popover follows the preferred size, so both values are set together here.
    setPreferredContentSize(size);
}

void VoruzaFileBrowserMoreToolbarButtonViewController::configureDataSource()
{
    // Starting from a fresh data source lets this run repeatedly, on load and at each appearance,
    // without doubling the items.
    dataSource_ = std::make_shared<VoruzaAssetBrowserMenuDataSource>();
    // The one section added, and so section 0, which calculatePopoverSize counts and measures.
    const long section = dataSource_->addSectionWithTitle(std::nullopt);
    auto delegate = this->delegate();
    // The menu owns the data source, which holds the actions; a strong pointer in them would close
    // a cycle and keep the menu alive.
    std::weak_ptr<VoruzaFileBrowserMoreToolbarButtonViewController> weak =
        std::static_pointer_cast<VoruzaFileBrowserMoreToolbarButtonViewController>(shared_from_this());
    // The actions hold the menu weakly and ask for its delegate when they run.
    auto send = [weak](void (VoruzaFileBrowserMoreToolbarButtonDelegate::*call)()) {
        return [weak, call] {
            auto self = weak.lock();
            if (auto delegate = self ? self->delegate() : nullptr)
                ((*delegate).*call)();
        };
    };
    if (delegate && delegate->supportsVisualStyleChanges()) {
        // The row names the layout to switch to, not the present one: a learned value of 2 means
        // grid, so it offers the list.
        const bool grid = VoruzaCommonLearnedSettings::lastVisualLayout() == kGridLayoutValue;
        dataSource_->addItemInSection(
            section,
            {menuText(grid ? "IDS_CAPTION_NAVIGATION_BAR_MORE_BUTTON_POPOVER_VIEW_AS_LIST"
                           : "IDS_CAPTION_NAVIGATION_BAR_MORE_BUTTON_POPOVER_VIEW_AS_GRID"),
             std::string(grid ? "more-popover-view-as-list-button-image" : "more-popover-view-as-grid-button-image"),
             std::nullopt, send(&VoruzaFileBrowserMoreToolbarButtonDelegate::didSelectChangeVisualStyle)});
    }
    if (delegate && delegate->supportsSorting()) {
        // Again the opposite of the present state: a learned value of 1 offers the chronological
        // sort.
        const bool byName = VoruzaCommonLearnedSettings::lastFilesSortType() == kNameSort;
        dataSource_->addItemInSection(
            section, {menuText(byName ? "IDS_CAPTION_NAVIGATION_BAR_MORE_BUTTON_POPOVER_SORT_CHRONOLOGICALLY"
                                      : "IDS_CAPTION_NAVIGATION_BAR_MORE_BUTTON_POPOVER_SORT_ALPHABETICALLY"),
                      std::string(byName ? "more-popover-sort-chronologically-button-image"
                                         : "more-popover-sort-alphabetically-button-image"),
                      std::nullopt, send(&VoruzaFileBrowserMoreToolbarButtonDelegate::didSelectChangeSortType)});
    }
    auto auth = VoruzaUXAuthManager::sharedManager();
    // A missing auth manager counts like a switchability of 0. Any other value hides the account
    // row, and so does a pad.
    if ((!auth || auth->accountSwitchability() == 0) && isPhone())
        dataSource_->addItemInSection(section, {commonMenuText("IDS_CAPTION_TOOLBAR_CONTEXT_MENU_MY_ACCOUNT"),
                                                std::string("more-popover-my-account-button-image"), std::nullopt,
                                                send(&VoruzaFileBrowserMoreToolbarButtonDelegate::didSelectMyAccount)});
}

void VoruzaFileBrowserMoreToolbarButtonViewController::calculatePopoverSize()
{
    // One nonzero side is enough to count as set, so only a size of 0 by 0 is worked out here.
    if (calculatedPopoverSize_.width != 0 || calculatedPopoverSize_.height != 0)
        return; // a size set by the caller stays
    const long count = dataSource_->numberOfItemsInSection(0);
    ui::Size widest;
    for (long row = 0; row < count; ++row) {
        const auto title = dataSource_->titleForItemAtIndexPath(ns::IndexPath::indexPathForRow(row, 0));
        const cg::Size size = cg::measureText(title.value_or(std::string()),
                                              VoruzaFileBrowserMoreToolbarButtonViewCell::titleLabelAttributes());
        if (size.width > widest.width)
            widest = {size.width, size.height};
    }
    // A widest title of 120.3 rounds up to 121, and 121 + 108 makes 229. Rounding up keeps the
    // title from losing a fraction of a point.
    const float width = float(std::ceil(widest.width)) + kTitleMargins;
    // One point is taken off per row: three rows give 132 - 3 = 129.
    const double height = kRowHeight * double(count) - double(count);
    setCalculatedPopoverSize({double(width), height});
    VoruzaCommonLearnedSettings::setLastCalculatedPopoverSize(calculatedPopoverSize_);
}

void VoruzaFileBrowserMoreToolbarButtonViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    tableView()->registerClass([] { return VoruzaFileBrowserMoreToolbarButtonViewCell::create(); },
                               VoruzaFileBrowserMoreToolbarButtonViewCell::kReuseIdentifier);
    // Has to come before calculatePopoverSize, which uses the data source without a null check.
    configureDataSource();
    calculatePopoverSize();
    tableView()->setRowHeight(kRowHeight);
}

void VoruzaFileBrowserMoreToolbarButtonViewController::viewWillAppear(bool animated)
{
    ui::TableViewController::viewWillAppear(animated);
    // The learned layout or sort may have changed since the last appearance, so the titles are
    // chosen anew; the reload then brings the rows in line with the new items.
    configureDataSource();
    tableView()->reloadData();
}

long VoruzaFileBrowserMoreToolbarButtonViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section)
{
    // Zero rows before the first configureDataSource, so the cell method, which does not check the
    // pointer, is not asked for a row.
    return dataSource_ ? dataSource_->numberOfItemsInSection(section) : 0;
}

std::shared_ptr<ui::TableViewCell>
VoruzaFileBrowserMoreToolbarButtonViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ns::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<VoruzaFileBrowserMoreToolbarButtonViewCell>(
        table.dequeueReusableCellWithIdentifier(VoruzaFileBrowserMoreToolbarButtonViewCell::kReuseIdentifier, path));
    // Covers a dequeue that returns nothing or a cell of another class, since the cast gives null
    // for both.
    if (!cell)
        cell = VoruzaFileBrowserMoreToolbarButtonViewCell::create();
    cell->setTitle(dataSource_->titleForItemAtIndexPath(path).value_or(std::string()));
    const auto icon = dataSource_->iconNameForItemAtIndexPath(path);
    cell->setImage(icon ? VoruzaUXAssetBrowserImpl::imageNamed(*icon) : std::nullopt);
    return cell;
}

void VoruzaFileBrowserMoreToolbarButtonViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                                        const ns::IndexPath& path)
{
    (void)dataSource_->selectItemAtIndexPath(path); // an item without an action does nothing
    // Done whether or not the item had an action, so the row does not stay highlighted.
    table.deselectRowAtIndexPath(path, true);
}

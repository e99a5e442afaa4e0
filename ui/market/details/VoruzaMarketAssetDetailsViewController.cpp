/*
 * Shows the details of one market asset and a small table with its size, date and tags. The
 * details screen passes its asset on to the embedded one-up screen and to the info screen, which
 * appears in a popover on a tablet and through a segue elsewhere. The info screen builds its rows
 * once, when its view loads, so the asset must be set before that. Its cells and row heights read
 * those rows and measure the tags with the same width and attributes, which keeps text and row in
 * step.
 */
#include "ui/market/details/VoruzaMarketAssetDetailsViewController.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/dates/Calendar.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/NumberFormatter.h"
#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "ui/assets/common/VoruzaCommonToolBarViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/market/browser/VoruzaMarketAsset.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"
#include "ui/market/details/VoruzaMarketAssetOneUpViewController.h"

#include <any>
#include <cmath>

namespace {

using Details = VoruzaMarketAssetDetailsViewController;
using Info = VoruzaMarketAssetInfoViewController;
using InfoCell = VoruzaMarketAssetInfoTableViewCell;

bool onPad()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

// Reads the general asset browser's bundle, not the market's. Without that bundle the result is
// empty, unlike the market's localizedString, which returns the key.
std::string browserText(const char* key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key, "") : std::string();
}

// Both the font and the colour are filled in every time, with the system font of the same size
// when the named one is not found. The cell's create relies on this when it dereferences them.
cg::TextAttributes lightInk()
{
    cg::TextAttributes attributes;
    attributes.font = cg::Font::fontWithName("VoruzaClean-Light", InfoCell::kFontSize)
                          .value_or(cg::Font::systemFont(InfoCell::kFontSize));
    attributes.foregroundColor = cg::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
    return attributes;
}

} // namespace

// The info cell.

std::shared_ptr<InfoCell> VoruzaMarketAssetInfoTableViewCell::create()
{
    auto cell = make<InfoCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    cell->titleLabel = ui::Label::create();
    cell->infoLabel = ui::Label::create();
    // Both labels take their look from the shared attributes, so text measured with those
    // attributes matches what the label draws.
    for (const auto& [label, attributes] :
         {std::pair{cell->titleLabel, titleLabelAttributes()}, std::pair{cell->infoLabel, infoLabelAttributes()}}) {
        label->setFont(*attributes.font);
        label->setTextColor(*attributes.foregroundColor);
        cell->contentView()->addSubview(label);
    }
    // Zero lifts the limit on lines, so a long tag list can wrap instead of being cut after one
    // line.
    cell->infoLabel->setNumberOfLines(0);
    return cell;
}

const cg::TextAttributes& VoruzaMarketAssetInfoTableViewCell::titleLabelAttributes()
{
    static const cg::TextAttributes attributes = lightInk();
    return attributes;
}

const cg::TextAttributes& VoruzaMarketAssetInfoTableViewCell::infoLabelAttributes()
{
    // Built on first use and then shared by the label, layoutSubviews and the row height
    // calculation. Changing the attributes in one place only would make rows too tall or too short
    // for their text.
    static const cg::TextAttributes attributes = lightInk();
    return attributes;
}

void VoruzaMarketAssetInfoTableViewCell::setTitle(std::string title)
{
    title_ = std::move(title);
    titleLabel->setText(title_);
    // layoutSubviews keeps the size set here and changes only the position, so the title must be
    // fitted whenever its text changes.
    titleLabel->sizeToFit();
}

void VoruzaMarketAssetInfoTableViewCell::setInfo(std::string info)
{
    // The text is kept beside the label because layoutSubviews measures this string to find the
    // wrapped height.
    info_ = std::move(info);
    infoLabel->setText(info_);
    infoLabel->sizeToFit();
}

void VoruzaMarketAssetInfoTableViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    constexpr double inset = 15, top = 4;
    const ui::Rect title = titleLabel->frame();
    titleLabel->setFrame({inset, top, title.size.width, title.size.height});
    // The width is fixed and 1e6 stands for unlimited height, so the text wraps at kTagsWidth and
    // the result tells how tall it becomes.
    const cg::Rect measured =
        cg::AttributedString(info_, infoLabelAttributes())
            .boundingRectWithSize({Info::kTagsWidth, 1e6}, cg::StringDrawingUsesLineFragmentOrigin);
    // The info text starts right under the title: with a title 18 high it begins at 4 + 18 = 22.
    // Rounding up, say from 33.2 to 34, keeps the last line from being clipped.
    infoLabel->setFrame({inset, top + title.size.height, Info::kTagsWidth, std::ceil(measured.size.height)});
}

// The info screen.

std::shared_ptr<Info> VoruzaMarketAssetInfoViewController::create()
{
    return make<Info>();
}

void VoruzaMarketAssetInfoViewController::loadView()
{
    ui::TableViewController::loadView();
    // The screen asks for a size that is the sum of its rows, so there is nothing to scroll.
    tableView()->setScrollEnabled(false);
    // Must happen before the first dequeue, which expects a cell of this type under this
    // identifier.
    tableView()->registerClass([] { return InfoCell::create(); }, InfoCell::kReuseIdentifier);
}

void VoruzaMarketAssetInfoViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    setTitle(VoruzaUXMarketAssetBrowserImpl::localizedString("MARKET_ASSET_MORE_MENU_ASSET_INFO_LABEL"));
    if (auto back = navigationItem()->backBarButtonItem())
        back->setTitle("");
    // Rows come before the measuring loop, which reads their number and the tag text from the data
    // source.
    configureDataSource();
    double height = 0;
    // Adds up the heights the table itself will use: two fixed rows and the tags row. The popover
    // takes this sum as its content size.
    for (long row = 0; row < dataSource_.numberOfItemsInSection(0); ++row)
        height += tableViewHeightForRowAtIndexPath(*tableView(), ns::IndexPath::indexPathForRow(row, 0)).value_or(0);
    setPreferredContentSize({kWidth, height});
}

// The order of the rows is a contract: the height method treats row 2 as the tags. A row added or
// moved here needs the same change there.
void VoruzaMarketAssetInfoViewController::configureDataSource()
{
    // Starts from an empty source, so a second call replaces the rows instead of doubling them.
    dataSource_ = VoruzaAssetBrowserMenuDataSource();
    const long section = dataSource_.addSectionWithTitle(std::nullopt);
    auto item = [](const std::string& title, const std::optional<std::string>& value) {
        VoruzaAssetBrowserMenuDataSource::Item made;
        made.title = title;
        // A missing value leaves the item without user info; infoAt then returns nothing and the
        // cell shows its title with an empty text.
        if (value)
            made.userInfo = VoruzaAssetBrowserMenuDataSource::UserInfo{{kInfoKey, *value}};
        return made;
    };
    (void)dataSource_.addItemInSection(section, item(browserText("IDS_INFO_FILE_SIZE"), sizeString()));
    (void)dataSource_.addItemInSection(
        section, item(VoruzaUXMarketAssetBrowserImpl::localizedString("MARKET_ASSETS_DETAILS_MODIFIED"), dateString()));
    (void)dataSource_.addItemInSection(
        section, item(VoruzaUXMarketAssetBrowserImpl::localizedString("MARKET_ASSETS_DETAILS_TAGS"), tagsString()));
}

std::string VoruzaMarketAssetInfoViewController::sizeString() const
{
    // Without an asset the size counts as zero and the row reads 0.0 in the KB form.
    const std::int64_t size = asset_ ? asset_->fileSize() : 0;
    constexpr std::int64_t kMega = 1048576, kGiga = 1073741824;
    float number = 0;
    const char* key = "IDS_INFO_SIZE_KB";
    // Units change exactly at 1048576 and 1073741824 bytes. 1572864 bytes give 1.5 in MB, while
    // 1048575 bytes stay in KB and round to 1024.0. Sizes below one kilobyte stay in KB too, so
    // 512 bytes give 0.5.
    if (size > kMega - 1 && size < kGiga) {
        number = float(double(size) / kMega);
        key = "IDS_INFO_SIZE_MB";
    } else if (size >= kGiga) {
        number = float(double(size) / kGiga);
        key = "IDS_INFO_SIZE_GB";
    } else {
        number = float(double(size) / 1024);
    }
    ns::NumberFormatter formatter;
    formatter.setNumberStyle(ns::NumberFormatter::Style::Decimal);
    // One decimal is always shown, even when it is zero, and thousands are grouped.
    formatter.setPositiveFormat("#,##0.0");
    const std::string text = formatter.stringFromNumber(number);
    // The localized text supplies the unit around the number. If formatting yields nothing, the
    // bare number is shown.
    return ns::formatChecked(browserText(key), {text}).value_or(text);
}

std::optional<std::string> VoruzaMarketAssetInfoViewController::dateString() const
{
    if (!asset_ || !asset_->dateCreated())
        return std::nullopt;
    ns::DateFormatter formatter;
    // The template names only the parts wanted: short month, day and year. The locale decides
    // their order and punctuation.
    formatter.setDateFormat(ns::dateFormatFromTemplate("MMMdy", ns::Locale::currentLocaleIdentifier()));
    // The day shown is that of the device's time zone, so one moment near midnight can read as
    // different dates on two devices.
    formatter.setTimeZone(ns::TimeZone::systemTimeZoneName());
    return formatter.stringFromDate(*asset_->dateCreated());
}

std::optional<std::string> VoruzaMarketAssetInfoViewController::tagsString() const
{
    const auto& tags = asset_ ? asset_->tags() : nullptr;
    // No asset, no tag list and an empty list all end here, so the caller sees one kind of
    // absence.
    if (!tags || tags->empty())
        return std::nullopt;
    std::string joined;
    for (std::size_t i = 0; i < tags->count(); ++i) {
        const std::string tag = tags->objectAtIndex(i).stringOr();
        // The separator goes in front of each tag except the first: "red" and "blue" become "red,
        // blue", with nothing trailing.
        joined = i == 0 ? tag : joined + ", " + tag;
    }
    return joined;
}

std::optional<std::string> VoruzaMarketAssetInfoViewController::infoAt(long row) const
{
    auto info = dataSource_.userInfoForItemAtIndexPath(ns::IndexPath::indexPathForRow(row, 0));
    if (!info)
        return std::nullopt;
    auto found = info->find(kInfoKey);
    if (found == info->end())
        return std::nullopt;
    // The pointer form of any_cast gives null on a different type instead of throwing. The stored
    // type must be exactly std::string, as configureDataSource stores it.
    const auto* text = std::any_cast<std::string>(&found->second);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

long VoruzaMarketAssetInfoViewController::tableViewNumberOfRowsInSection(ui::TableView&, long)
{
    // The source has no section until configureDataSource has run, and a table asking earlier gets
    // zero rows rather than a query for a section that does not exist.
    return dataSource_.sectionCount() > 0 ? dataSource_.numberOfItemsInSection(0) : 0;
}

std::shared_ptr<ui::TableViewCell>
VoruzaMarketAssetInfoViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    auto cell =
        std::dynamic_pointer_cast<InfoCell>(table.dequeueReusableCellWithIdentifier(InfoCell::kReuseIdentifier, path));
    cell->setTitle(dataSource_.titleForItemAtIndexPath(path).value_or(""));
    cell->setInfo(infoAt(path.row()).value_or(""));
    // No line under the last row.
    if (path.row() == tableViewNumberOfRowsInSection(table, path.section) - 1)
        cell->setSeparatorInset({0, cell->bounds().width(), 0, 0});
    return cell;
}

std::optional<double> VoruzaMarketAssetInfoViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                            const ns::IndexPath& path)
{
    // Only the tags can wrap, so the other two rows have a fixed height.
    if (path.row() != 2)
        return kRowHeight;
    // No tags measure nothing: the row is its padding alone.
    const std::string tags = infoAt(2).value_or("");
    if (tags.empty())
        return kTagsPadding;
    // Measured with the same width, attributes and option as in the cell's layoutSubviews. The
    // padding has to cover the title line and the margins, since only the tag text is measured.
    const cg::Rect measured = cg::AttributedString(tags, InfoCell::infoLabelAttributes())
                                  .boundingRectWithSize({kTagsWidth, 1e6}, cg::StringDrawingUsesLineFragmentOrigin);
    return measured.size.height + kTagsPadding;
}

void VoruzaMarketAssetInfoViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                           const ns::IndexPath& path)
{
    (void)dataSource_.selectItemAtIndexPath(path); // the rows have no action
    table.deselectRowAtIndexPath(path, true);
}

// The details screen.

std::shared_ptr<Details> VoruzaMarketAssetDetailsViewController::create()
{
    return make<Details>();
}

void VoruzaMarketAssetDetailsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The button item is owned by this screen and holds the handler, so the handler gets a weak
    // pointer to avoid keeping the screen alive.
    std::weak_ptr<Details> weak = std::static_pointer_cast<Details>(shared_from_this());
    navigationBarMoreBarButtonItem = ui::BarButtonItem::createWithImage(
        VoruzaUXCommon::imageNamed("button-info").value_or(cg::Image()), ui::BarButtonItemStyle::Plain,
        ns::Selector(this, "moreToolbarButtonHandler:", [weak] {
            if (auto me = weak.lock())
                me->moreToolbarButtonHandler();
        }));
    navigationBarMoreBarButtonItem->setAccessibilityLabel(
        browserText("IDS_CAPTION_NAVIGATION_BAR_INFO_BUTTON_ACCESSIBILITY_LABEL"));
    navigationItem()->setRightBarButtonItem(navigationBarMoreBarButtonItem);
    navigationItem()->setTitle(VoruzaUXMarketAssetBrowserImpl::localizedString("MARKET_ASSETS_DETAILS_TITLE"));
    // The next screen pushed takes its back button from this item, and the empty title leaves just
    // the arrow there.
    navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::createWithTitle("", ui::BarButtonItemStyle::Plain, ns::Selector()));
}

void VoruzaMarketAssetDetailsViewController::viewWillLayoutSubviews()
{
    ui::ViewController::viewWillLayoutSubviews();
    // Only a screen given a tool bar lays one out.
    if (auto bar = navBarController()) {
        auto parent = parentViewController();
        // The bar spans the parent's width when this screen is embedded and its own view's width
        // otherwise. Its origin is kept; width and height are set on every layout pass, so the bar
        // follows a rotation.
        const double width = parent ? parent->view()->bounds().width() : view()->bounds().width();
        const ui::Rect frame = bar->view()->frame();
        bar->view()->setFrame({frame.origin.x, frame.origin.y, width, kToolBarHeight});
    }
}

void VoruzaMarketAssetDetailsViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender)
{
    ui::ViewController::prepareForSegue(segue, sender);
    auto destination = segue.destinationViewController();
    // The destination's type decides what is handed over, not the segue's identifier, so a new
    // segue to either screen is served as well.
    if (auto oneUp = std::dynamic_pointer_cast<VoruzaMarketAssetOneUpViewController>(destination)) {
        // Values are copied over at this moment. The asset, filter and cloud must therefore be set
        // on this screen before the segue runs.
        oneUp->setAsset(asset_);
        oneUp->setFilterInclusive(filterInclusive_);
        oneUp->setCategoryFilter(categoryFilter_);
        oneUp->setCloud(cloud_);
        oneUp_ = oneUp;
    } else if (auto info = std::dynamic_pointer_cast<Info>(destination)) {
        // Early enough for the info screen, whose rows are built when its view loads.
        info->setAsset(asset_);
    }
}

void VoruzaMarketAssetDetailsViewController::moreToolbarButtonHandler()
{
    showMoreToolbarButtonPopoverView(true);
}

void VoruzaMarketAssetDetailsViewController::showMoreToolbarButtonPopoverView(bool)
{
    if (!onPad()) {
        // On this path prepareForSegue supplies the asset; the popover path below runs no segue
        // and has to set it by itself.
        performSegueWithIdentifier(kInfoSegue, shared_from_this());
        return;
    }
    auto info = std::dynamic_pointer_cast<Info>(
        VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(Info::kSceneIdentifier));
    // Has to precede the view() call that follows, because loading the view builds the rows from
    // the asset and computes the preferred size.
    info->setAsset(asset_);
    (void)info->view(); // its size comes from its rows
    // Kept in a member so the popover outlives this call; popoverControllerShouldDismissPopover
    // lets it go.
    infoPopover_ = ui::PopoverController::create(info);
    infoPopover_->setDelegate(
        std::static_pointer_cast<ui::PopoverControllerDelegate>(std::static_pointer_cast<Details>(shared_from_this())));
    // Valid only after the view was loaded above, since viewDidLoad sets the preferred size.
    infoPopover_->setPopoverContentSize(info->preferredContentSize());
    // The arrow points at the info button, which viewDidLoad creates, so this screen's own view
    // must be loaded by now.
    infoPopover_->presentPopoverFromBarButtonItem(*navigationBarMoreBarButtonItem, ui::PopoverArrowDirectionUp, true);
}

void VoruzaMarketAssetDetailsViewController::didSelectAssetInfo()
{
    showMoreToolbarButtonPopoverView(true);
}

void VoruzaMarketAssetDetailsViewController::dismissFileBrowser()
{
    // Nothing is closed here: the notice is posted without a sender, and closing is left to
    // whoever observes it.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaMarketAssetDidDismissNotification, nullptr);
}

bool VoruzaMarketAssetDetailsViewController::popoverControllerShouldDismissPopover(ui::PopoverController& popover)
{
    // The popover is dismissed here and the method answers false, so the asking side does not
    // dismiss it a second time.
    popover.dismissPopoverAnimated(true);
    // Only the popover held here is released, and that comes last because the member may be its
    // last owner; the reference is not used afterwards.
    if (infoPopover_.get() == &popover)
        infoPopover_.reset();
    return false;
}

// Must run before the details scene is instantiated by identifier or one of its segues is
// performed. The one-up screen registers its own scenes first, as the embed segue below leads to
// one of them.
void VoruzaMarketAssetDetailsViewController::registerScenes()
{
    VoruzaMarketAssetOneUpViewController::registerScenes();
    VoruzaUXMarketAssetBrowserImpl::registerScene(kSceneIdentifier, [](ui::Storyboard&) { return create(); });
    VoruzaUXMarketAssetBrowserImpl::registerScene(Info::kSceneIdentifier,
                                                  [](ui::Storyboard&) { return Info::create(); });
    VoruzaUXMarketAssetBrowserImpl::registerScene(
        VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController::kSceneIdentifier,
        [](ui::Storyboard&) { return VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController::create(); });
    // Embedding places the one-up screen inside the details screen; its controller receives the
    // asset, filter and cloud in prepareForSegue.
    ui::Storyboard::Segue embed;
    embed.identifier = kOneUpSegue;
    embed.kind = ui::StoryboardSegueKind::Embed;
    embed.destination = VoruzaMarketAssetOneUpViewController::kSceneIdentifier;
    VoruzaUXMarketAssetBrowserImpl::registerSegue(kSceneIdentifier, embed);
    // This segue is performed only off the tablet, where the info screen is shown as a screen of
    // its own. It needs the Info scene registered above.
    ui::Storyboard::Segue info;
    info.identifier = kInfoSegue;
    info.kind = ui::StoryboardSegueKind::Show;
    info.destination = Info::kSceneIdentifier;
    VoruzaUXMarketAssetBrowserImpl::registerSegue(kSceneIdentifier, info);
}

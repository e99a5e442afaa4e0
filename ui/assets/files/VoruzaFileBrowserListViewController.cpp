/*
 * Drives a table of folders and files from a collation that the data source supplies. Each refresh
 * rebuilds the collation's sections, and the table callbacks read rows back from it, with one
 * placeholder row standing in when it has no sections. File rows ask for thumbnails under a
 * per-file serial number, so late answers can be told from current ones, and requests are issued
 * again at another priority when rows scroll away or a folder opens. Taps go through a single
 * recognizer that checks a file, opens it in the viewer or follows the folder segue. The scroll
 * offset and row remembered at that moment are used when the list next appears.
 */
#include "ui/assets/files/VoruzaFileBrowserListViewController.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetFilters.h"
#include "model/assets/VoruzaAssetFolder.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/CrossDissolveTransition.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/RefreshControl.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/VoruzaUXNotifications.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/files/VoruzaAssetBrowserContainerViewController.h"
#include "ui/assets/files/VoruzaAssetFilteredDataSource.h"
#include "ui/assets/files/VoruzaBrowserScreenTexts.h"
#include "ui/assets/files/VoruzaFileBrowserCollations.h"
#include "ui/assets/files/VoruzaFileBrowserContainerViewController.h"
#include "ui/assets/files/VoruzaFileBrowserListCells.h"
#include "ui/assets/files/VoruzaFileBrowserThumbnails.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"

#include <algorithm>
#include <cmath>

namespace {

using List = VoruzaFileBrowserListViewController;
using Selection = VoruzaFileBrowserAssetSelectionState;
using voruza::browser::browserText;

// A fraction of the scrollable distance, not of the content height. scrollViewDidScroll asks for
// the next page once the offset has gone beyond it.
constexpr double kListPageAt = 0.8;
// Opacity handed to the thumbnail of a file that the MIME filter excludes; admitted files get 1.0.
constexpr double kListViewControllerExcludedAlpha = 0.1;
constexpr double kBottomInset = 30;
constexpr double kMaximumHeaderWidth = 745;
constexpr double kPadStripHeight = 86, kPhoneStripHeight = 75;
const ui::Color kListViewControllerWhite{1, 1, 1, 1};
const ui::Color kBand{246 / 255.0, 249 / 255.0, 250 / 255.0, 1};
const ui::Color kHeaderText{157 / 255.0, 163 / 255.0, 168 / 255.0, 1};
const ui::Color kListViewControllerBorder{236 / 255.0, 239 / 255.0, 240 / 255.0, 1};
const ui::Color kListViewControllerSeparator{225 / 255.0, 230 / 255.0, 234 / 255.0, 1};

// Thickness of one device pixel in points: 0.5 on a screen of scale 2. The section header's height
// and its border lines both use it, so the two have to stay in step.
double listViewControllerHairline()
{
    return 1 / ui::Screen::mainScreen()->scale();
}

bool listViewControllerOnTablet()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

// An unspecified idiom counts as a phone. An idiom that is neither this nor Pad matches neither
// helper, so callers that test both need to cope with no branch being taken.
bool listViewControllerOnPhone()
{
    const auto idiom = ns::Device::userInterfaceIdiom();
    return idiom == ns::Device::Idiom::Phone || idiom == ns::Device::Idiom::Unspecified;
}

bool online()
{
    return VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
}

// Before an application object exists there is no status bar to ask, and portrait is assumed, so a
// refresh can still work out a row height.
ui::InterfaceOrientation statusBarOrientation()
{
    auto application = ui::Application::sharedApplicationIfMade();
    return application ? application->statusBarOrientation() : ui::InterfaceOrientation::Portrait;
}

bool landscape(ui::InterfaceOrientation orientation)
{
    return orientation == ui::InterfaceOrientation::LandscapeLeft ||
           orientation == ui::InterfaceOrientation::LandscapeRight;
}

// Falls back to the system font at the same size when the named font can't be found, so labels get
// a usable font either way.
cg::Font regularFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Regular", size).value_or(cg::Font::systemFont(size));
}

} // namespace

std::shared_ptr<List> VoruzaFileBrowserListViewController::create()
{
    return make<List>();
}

// Registers the scene together with the segue that leaves it. The identifier given here is the one
// handleTap performs, and the container scene it leads to is the type prepareForSegue casts the
// destination to; change them together.
void VoruzaFileBrowserListViewController::registerScene()
{
    VoruzaUXFileBrowser::registerScene(kScene, [] { return create(); });
    ui::Storyboard::Segue folder;
    folder.identifier = VoruzaUXFileBrowser::kLoadFolderSegue;
    folder.kind = ui::StoryboardSegueKind::Show;
    folder.destination = VoruzaUXFileBrowser::kContainerScene;
    VoruzaUXFileBrowser::registerSegue(kScene, folder);
}

// Needs a shared_ptr to own this object already, so it can't be called from the constructor. The
// table, recognizer and header registrations all obtain their pointer through it.
std::shared_ptr<List> VoruzaFileBrowserListViewController::self()
{
    return std::static_pointer_cast<List>(shared_from_this());
}

void VoruzaFileBrowserListViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    setClearsSelectionOnViewWillAppear(false); // selected rows are the checked files
    auto table = tableView();
    table->registerClass([] { return VoruzaFileBrowserListViewEmptyViewCell::create(); },
                         VoruzaFileBrowserListViewEmptyViewCell::kReuseIdentifier);
    table->registerClass([] { return VoruzaFileBrowserListViewFolderViewCell::create(); },
                         VoruzaFileBrowserListViewFolderViewCell::kReuseIdentifier);
    table->registerClass([] { return VoruzaFileBrowserListViewAssetViewCell::create(); },
                         VoruzaFileBrowserListViewAssetViewCell::kReuseIdentifier);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setAllowsMultipleSelection(true);
    table->setBackgroundColor(listViewControllerOnTablet() ? kBand : kBand);

    // The callbacks below are held by objects that this controller's own view holds in turn. A
    // strong pointer in them would form a cycle and keep the controller alive, so they lock a weak
    // one each time they run.
    std::weak_ptr<List> weak = self();
    auto tap = ui::TapGestureRecognizer::create();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(this, "handleTap:", [weak](ui::GestureRecognizer& recognizer) {
        if (auto me = weak.lock())
            me->handleTap(recognizer);
    });
    // As the recognizer's delegate, gestureRecognizerShouldBegin can turn a tap down before
    // handleTap sees it.
    tap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
    table->addGestureRecognizer(tap);
    auto refresh = ui::RefreshControl::create();
    refresh->addTarget(ns::Selector(this, "pullToRefresh",
                                    [weak] {
                                        if (auto me = weak.lock())
                                            me->pullToRefresh();
                                    }),
                       ui::ControlEventValueChanged);
    setRefreshControl(refresh);

    // The strip at the root when the browser offers sources; a blank band in its place elsewhere.
    auto delegate = assetBrowserDelegate();
    // A missing delegate counts as offering no sources. The choice between strip and band is made
    // once, here, so the delegate, rootCollection_ and cloud_ have to be set before the view
    // loads.
    hideSourceSelectionHeader_ = !delegate || delegate->availableDataSourceTitles().empty();
    if (rootCollection_ && !hideSourceSelectionHeader_) {
        headerView_ = VoruzaAssetBrowserSourceSelectionGridHeaderView::create(listViewControllerOnTablet());
        headerView_->setFrame(
            {0, 0, table->bounds().width(), listViewControllerOnTablet() ? kPadStripHeight : kPhoneStripHeight});
        headerView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        headerView_->setDelegate(std::static_pointer_cast<VoruzaAssetBrowserSourceSelectionHeaderViewDelegate>(self()));
        auto navigation = assetBrowserNavigationController();
        headerView_->setDataSourceFilter(navigation ? navigation->dataSourceFilter() : nullptr);
        headerView_->setCloud(cloud_);
        table->setTableHeaderView(headerView_);
    } else {
        auto band = ui::View::create({0, 0, 1, kSubfolderBand});
        band->setBackgroundColor(table->backgroundColor());
        table->setTableHeaderView(band);
    }
    // The inset is read, changed and written back so that its other three edges keep their values.
    auto inset = table->contentInset();
    inset.bottom = kBottomInset;
    table->setContentInset(inset);
    table->setAccessibilityLabel(VoruzaUXFileBrowser::localizedString(kAccessibilityLabelKey));
}

// Brings the table back to life in a fixed order: data source, observers, reload, layout, then
// highlight and scroll position. The last two need real rows and a real content size, so they
// can't move ahead of the reload and layout.
void VoruzaFileBrowserListViewController::viewWillAppear(bool animated)
{
    ui::TableViewController::viewWillAppear(animated);
    auto table = tableView();
    // viewDidDisappear may have taken the source away. It has to be back before refreshAnimated
    // reloads, or the table would find no rows.
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    std::weak_ptr<List> weak = self();
    auto& centre = ns::NotificationCenter::defaultCenter();
    // Clearing first keeps a second appearance without a disappearance in between from adding to
    // the observers of the first.
    observers_.clear();
    observers_.push_back(centre.addObserver(VoruzaUXEndRefreshNotification, nullptr, [weak](const ns::Notification&) {
        if (auto me = weak.lock())
            me->refreshControl()->endRefreshing();
    }));
    observers_.push_back(centre.addObserver(VoruzaFileBrowserAssetMultiSelectModeDidChangeNotification, nullptr,
                                            [weak](const ns::Notification&) {
                                                if (auto me = weak.lock())
                                                    me->multipleSelectionNotificationHandler();
                                            }));
    observers_.push_back(centre.addObserver(VoruzaFileBrowserAssetSelectionStateCountChangeNotification, nullptr,
                                            [weak](const ns::Notification&) {
                                                if (auto me = weak.lock())
                                                    me->selectedAssetCountChangeNotificationHandler();
                                            }));
    observers_.push_back(centre.addObserver(
        VoruzaAssetBrowserSourceSelectionDidChangeNotification, nullptr, [weak](const ns::Notification& notice) {
            auto me = weak.lock();
            // The strip exists only at the root, and a notification may carry no user info or no
            // string under the type key; in those cases the buttons keep their appearance.
            if (!me || !me->headerView_ || !notice.userInfo)
                return;
            if (const std::string* type =
                    notice.userInfo->objectForKey(VoruzaAssetBrowserSourceSelectionTypeKey).string())
                me->headerView_->setButtonAppearanceForSourceType(*type);
        }));
    refreshAnimated(false);
    // Multi-select mode may have changed while the observers were gone, so the editing state is
    // read afresh here, without animation. Later changes come through
    // multipleSelectionNotificationHandler.
    table->setEditing(Selection::isMultiSelectModeActive(), false);
    if (headerView_) {
        // A tablet strip reloads its list of sources, while other devices mark the source type
        // that was last stored in the learned settings.
        if (listViewControllerOnTablet())
            headerView_->reloadDataSources();
        else
            headerView_->setButtonAppearanceForSourceType(
                VoruzaCommonLearnedSettings::lastAssetBrowserDataSourceType());
    }
    // Forces the reloaded rows into being now. Without this pass cellForRowAtIndexPath could find
    // no cell for the remembered row, and the content height used below could be out of date.
    table->layoutIfNeeded();
    // The row that led to the viewer or the folder was left with its highlight showing by openFile
    // or handleTap. It is taken off on return, through whichever of the two cell types stands at
    // that path now.
    if (lastIndexPath_) {
        auto cell = table->cellForRowAtIndexPath(*lastIndexPath_);
        if (auto file = std::dynamic_pointer_cast<VoruzaFileBrowserListViewAssetViewCell>(cell))
            file->hideHighlightOverlayView();
        else if (auto folder = std::dynamic_pointer_cast<VoruzaFileBrowserListViewFolderViewCell>(cell))
            folder->hideHighlightOverlayView();
    }
    // Zero means there is nothing to restore. The value is used once and reset, so a later
    // appearance without a new tap leaves the table where it is.
    if (lastVerticalContentOffset_ > 0) {
        table->setContentOffset({0, std::min(table->contentSize().height, double(lastVerticalContentOffset_))});
        lastVerticalContentOffset_ = 0;
    }
}

void VoruzaFileBrowserListViewController::viewWillDisappear(bool animated)
{
    ui::TableViewController::viewWillDisappear(animated);
    observers_.clear();
}

void VoruzaFileBrowserListViewController::viewDidDisappear(bool animated)
{
    ui::TableViewController::viewDidDisappear(animated);
    // A hidden list holds no rows; the next appearance gives the table its source again.
    auto source = dataSource();
    // A table whose collation has no sections is left as it is, since it has no item rows to drop.
    auto collation = source ? source->sortIndexCollator() : nullptr;
    if (collation && collation->numberOfSections() > 0) {
        tableView()->setDataSource(std::weak_ptr<ui::TableViewDataSource>());
        tableView()->reloadData();
    }
}

void VoruzaFileBrowserListViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                           double duration)
{
    ui::TableViewController::willRotateToInterfaceOrientation(orientation, duration);
    // The orientation passed in is the one being turned to. It is handed on explicitly because the
    // status bar may still report the old one at this point.
    resetTableViewRowHeightForOrientation(orientation);
    if (headerView_)
        headerView_->recalculateLayoutForOrientation(orientation);
}

// Real rows have one fixed height, while the placeholder row is sized to fill the space, which
// depends on device, orientation and whether this is the root. A tablet in landscape, for example,
// gets 488 at the root and 565 in a subfolder. It reads emptyCollection_, so call it after that
// flag is updated. An idiom that is neither tablet nor phone keeps its present height while the
// list is empty.
void VoruzaFileBrowserListViewController::resetTableViewRowHeightForOrientation(ui::InterfaceOrientation orientation)
{
    auto table = tableView();
    if (!emptyCollection_) {
        table->setRowHeight(kRowHeight);
    } else if (listViewControllerOnTablet()) {
        if (landscape(orientation))
            table->setRowHeight(rootCollection_ ? 488 : 565);
        else
            table->setRowHeight(rootCollection_ ? 744 : 850);
    } else if (listViewControllerOnPhone()) {
        table->setRowHeight(rootCollection_ ? table->frame().height() : 340);
    }
}

// Content.

std::shared_ptr<VoruzaAsset> VoruzaFileBrowserListViewController::itemAt(const ns::IndexPath& path) const
{
    auto source = dataSource();
    auto collation = source ? source->sortIndexCollator() : nullptr;
    if (!collation || path.section < 0 || std::size_t(path.section) >= collation->numberOfSections() ||
        path.row() < 0 || std::size_t(path.row()) >= collation->objectAtIndex(std::size_t(path.section)).size())
        return nullptr;
    return collation->itemAtSection(std::size_t(path.section), std::size_t(path.row()));
}

// Decides whether a file can be opened and whether its row looks enabled. With an inclusive filter
// of image/png, a video/mp4 file is refused; with an exclusive filter of the same type it is
// admitted. A file without a type counts as not listed, so a non-empty inclusive filter refuses it
// and an exclusive one lets it in. An inclusive filter with an empty list admits everything.
bool VoruzaFileBrowserListViewController::admits(const VoruzaAssetFile& file) const
{
    auto navigation = assetBrowserNavigationController();
    auto filter = navigation ? navigation->mimeTypeFilter() : nullptr;
    if (!filter)
        return true; // no filter reads as exclusive with no types
    const auto& types = filter->MIMETypes();
    const bool listed = file.type() && std::find(types.begin(), types.end(), *file.type()) != types.end();
    return filter->isInclusive() ? types.empty() || listed : !listed;
}

// Differs from admits in one case: an inclusive filter with an empty list admits nothing here.
// tableViewCanEditRowAtIndexPath uses this form, so under such a filter a file can be opened but
// its row can't be edited in multi-select mode.
bool VoruzaFileBrowserListViewController::admitsStrictly(const VoruzaAssetFile& file) const
{
    auto navigation = assetBrowserNavigationController();
    auto filter = navigation ? navigation->mimeTypeFilter() : nullptr;
    if (!filter)
        return true;
    const auto& types = filter->MIMETypes();
    const bool listed = file.type() && std::find(types.begin(), types.end(), *file.type()) != types.end();
    return filter->isInclusive() ? listed : !listed;
}

// Rebuilds the sections from the source's current assets, then the empty flag, then the row
// height, and reloads last. The order matters because the flag is derived from the new sections,
// the height from the flag, and the reload asks for rows on the strength of both.
void VoruzaFileBrowserListViewController::refreshAnimated(bool animated)
{
    auto source = dataSource();
    auto collation = source ? source->sortIndexCollator() : nullptr;
    if (collation)
        (void)collation->createSectionDataFromMaster(source->assetsToDisplay()); // reloaded either way
    // The first refresh never shows the empty row: the folder may not have answered yet.
    if (didInitializeDataSource_)
        emptyCollection_ = !collation || collation->numberOfSections() == 0;
    didInitializeDataSource_ = true;
    resetTableViewRowHeightForOrientation(statusBarOrientation());
    auto table = tableView();
    if (!animated) {
        table->reloadData();
        return;
    }
    // The reload runs inside the transition, so the old rows fade into the new ones. The table is
    // captured by shared pointer and stays alive until the block has run.
    ui::crossDissolveTransition(table, kRefreshFade, [table] { table->reloadData(); });
}

void VoruzaFileBrowserListViewController::loadItems()
{
    if (auto source = dataSource())
        (void)source->loadItems(); // a page already loading brings the one asked for
}

// Shows rows that the collation already holds; nothing here adds them to it. The table's counts
// come from that same collation, so the paths given have to agree with it.
void VoruzaFileBrowserListViewController::insertSections(const std::set<std::size_t>& sections,
                                                         const std::vector<ns::IndexPath>& rows)
{
    if (rows.empty())
        return;
    auto source = dataSource();
    auto collation = source ? source->sortIndexCollator() : nullptr;
    // With nothing in the collation there are no rows to insert beside, so the sections are
    // rebuilt from the source and the table is reloaded whole.
    if (!collation || collation->flattenedItems().empty()) {
        refreshAnimated(false);
        return;
    }
    if (source->assetsToDisplay().empty())
        return;
    auto table = tableView();
    // New sections and their rows go into one batch, so the table doesn't check its counts between
    // the two steps. The sections come from a std::set and so are passed in ascending order.
    table->beginUpdates();
    if (!sections.empty())
        table->insertSections(std::vector<long>(sections.begin(), sections.end()), ui::TableViewRowAnimation::None);
    table->insertRowsAtIndexPaths(rows, ui::TableViewRowAnimation::None);
    table->endUpdates();
}

// The placeholder needs a section of its own, because the collation has none when emptyCollection_
// is set. This has to agree with the single row that tableViewNumberOfRowsInSection reports.
long VoruzaFileBrowserListViewController::numberOfSectionsInTableView(ui::TableView&)
{
    if (emptyCollection_)
        return 1;
    auto source = dataSource();
    auto collation = source ? source->sortIndexCollator() : nullptr;
    return collation ? long(collation->numberOfSections()) : 0;
}

long VoruzaFileBrowserListViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section)
{
    // This test comes ahead of the empty flag, so without a cloud not even the placeholder row is
    // shown.
    if (!cloud_)
        return 0;
    if (emptyCollection_)
        return 1;
    auto source = dataSource();
    auto collation = source ? source->sortIndexCollator() : nullptr;
    if (!collation || section < 0 || std::size_t(section) >= collation->numberOfSections())
        return 0;
    return long(collation->objectAtIndex(std::size_t(section)).size());
}

std::shared_ptr<ui::TableViewCell>
VoruzaFileBrowserListViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    // Has to come first: the placeholder's path has no item behind it, so itemAt would return null
    // for it.
    if (emptyCollection_) {
        auto cell = table.dequeueReusableCellWithIdentifier(VoruzaFileBrowserListViewEmptyViewCell::kReuseIdentifier);
        if (auto empty = std::dynamic_pointer_cast<VoruzaFileBrowserListViewEmptyViewCell>(cell)) {
            if (searchModeActive_)
                empty->setSearching(true);
            else
                empty->setRootCollection(rootCollection_);
        }
        return cell;
    }
    auto asset = itemAt(path);
    std::shared_ptr<ui::TableViewCell> cell;
    if (auto folder = std::dynamic_pointer_cast<VoruzaAssetFolder>(asset)) {
        cell = table.dequeueReusableCellWithIdentifier(VoruzaFileBrowserListViewFolderViewCell::kReuseIdentifier);
        if (auto row = std::dynamic_pointer_cast<VoruzaFileBrowserListViewFolderViewCell>(cell)) {
            row->setTitle(folder->name());
            row->setGuid(folder->GUID().value_or(""));
            row->setSharedFolder(folder->isShared());
        }
    } else if (auto file = std::dynamic_pointer_cast<VoruzaAssetFile>(asset)) {
        cell = fileRow(file, path);
    } else {
        // The path no longer maps to a folder or a file, but the table still needs a cell, so it
        // gets an unconfigured placeholder.
        return table.dequeueReusableCellWithIdentifier(VoruzaFileBrowserListViewEmptyViewCell::kReuseIdentifier);
    }
    // Caches the drawn row as a bitmap, which spares drawing its layers again while scrolling. The
    // scale has to match the screen, because the default of 1 would look blurred on a denser
    // display.
    cell->layer()->setShouldRasterize(true);
    cell->layer()->setRasterizationScale(ui::Screen::mainScreen()->scale());
    return cell;
}

// Fills a file row and starts its thumbnail. The picture arrives through a callback that may run
// at once, when a decoded one is kept, or much later, when the cell may already stand for another
// file.
std::shared_ptr<ui::TableViewCell>
VoruzaFileBrowserListViewController::fileRow(const std::shared_ptr<VoruzaAssetFile>& file, const ns::IndexPath& path)
{
    auto table = tableView();
    auto cell = table->dequeueReusableCellWithIdentifier(VoruzaFileBrowserListViewAssetViewCell::kReuseIdentifier);
    auto row = std::dynamic_pointer_cast<VoruzaFileBrowserListViewAssetViewCell>(cell);
    if (!row)
        return cell;
    const std::string guid = file->GUID().value_or("");
    row->setTitle(file->name());
    row->setGuid(guid);
    // Cells are reused, so the disabled state left by a previous file is cleared before the filter
    // is asked about this one.
    row->setDisabled(false);
    const bool out = !admits(*file);
    if (out) {
        row->setDisabled(true);
        row->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    // The selection state outlives the table's rows, so a checked file gets its table selection
    // back whenever its row is built.
    if (Selection::containsAsset(file))
        table->selectRowAtIndexPath(path, false, ui::TableViewScrollPosition::None);
    // An earlier request for this file may still be out, perhaps at the low priority given when
    // its row scrolled away. It is cancelled so that the one made below, at visible priority,
    // takes its place.
    if (requestedThumbnails_.count(guid))
        file->cancelRenditionRequest();
    std::weak_ptr<List> weak = self();
    std::weak_ptr<VoruzaFileBrowserListViewAssetViewCell> weakRow = row;
    const double alpha = out ? kListViewControllerExcludedAlpha : 1.0;
    loadThumbnail(file, kVisiblePriority,
                  [weak, weakRow, path, alpha](const std::shared_ptr<VoruzaAssetFile>& done,
                                               const std::optional<cg::Image>& image, bool fromCache) {
                      auto me = weak.lock();
                      auto own = weakRow.lock();
                      if (!me)
                          return;
                      if (own)
                          own->setVideoAsset(done->type() && done->type()->find("video/") != std::string::npos);
                      if (fromCache) {
                          // Decoded off the main thread, the picture may come after the row went to another file.
                          if (own && own->guid() == done->GUID().value_or(""))
                              own->displayThumbnail(image, alpha, false);
                          return;
                      }
                      // For an answer that wasn't cached, the cell is looked up again by path,
                      // because the one configured above may have been reused since. If no file
                      // row is on screen there, the picture isn't drawn.
                      if (auto now = std::dynamic_pointer_cast<VoruzaFileBrowserListViewAssetViewCell>(
                              me->tableView()->cellForRowAtIndexPath(path)))
                          now->displayThumbnail(image, alpha, true);
                  });
    return cell;
}

// Outside multi-select mode every row but the placeholder can be edited. In that mode files have
// to pass the strict filter, while folders still return true.
bool VoruzaFileBrowserListViewController::tableViewCanEditRowAtIndexPath(ui::TableView&, const ns::IndexPath& path)
{
    if (emptyCollection_)
        return false;
    if (!Selection::isMultiSelectModeActive())
        return true;
    auto file = std::dynamic_pointer_cast<VoruzaAssetFile>(itemAt(path));
    return !file || admitsStrictly(*file);
}

// Thumbnails.

std::uint64_t VoruzaFileBrowserListViewController::noteRequest(const std::string& guid,
                                                               const std::shared_ptr<VoruzaAssetFile>& file)
{
    requestedThumbnails_[guid] = file;
    requestSerials_[guid] = ++lastSerial_;
    return lastSerial_;
}

void VoruzaFileBrowserListViewController::forgetRequest(const std::string& guid, std::uint64_t serial)
{
    // A cancelled request answers after the one that replaced it: only the latest is forgotten.
    auto found = requestSerials_.find(guid);
    // Suppose a file is asked for as serial 7, cancelled, and asked for again as 8. When the
    // cancellation of 7 is reported, the map holds 8, so the entry stays and the newer request can
    // still be found and cancelled.
    if (found == requestSerials_.end() || found->second != serial)
        return;
    requestSerials_.erase(found);
    requestedThumbnails_.erase(guid);
}

// Asks for a file's picture and, if done is given, reports it there. A decoded picture that is
// kept is passed on before this call returns and no request is recorded, so callers must be ready
// for done to run straight away. Otherwise the request is recorded first, and each of the three
// outcomes below, data, cancellation or error, takes the record away again by its serial.
void VoruzaFileBrowserListViewController::loadThumbnail(const std::shared_ptr<VoruzaAssetFile>& file, int priority,
                                                        ThumbnailDone done)
{
    const std::string guid = file->GUID().value_or("");
    const cg::Size size{kThumbnailSide, kThumbnailSide};
    const std::string key = VoruzaFileBrowserThumbnails::imageKey(*file, size);
    // A picture decoded already shows at once, asking nothing; a requeue without a completion still fills the
    // cache.
    if (done)
        if (auto kept = VoruzaFileBrowserThumbnails::kept(key)) {
            done(file, kept, true);
            return;
        }
    const std::uint64_t serial = noteRequest(guid, file);
    std::weak_ptr<List> weak = self();
    std::weak_ptr<VoruzaAssetFile> weakFile = file;
    file->getRenditionWithType(
        VoruzaAssetFileRenditionTypePNG, size, priority, nullptr,
        [weak, weakFile, guid, serial, done, key](const std::optional<ns::Data>& data, bool fromCache) {
            // The record is dropped before the other checks, so an answer without a completion, or
            // for a file that has gone, doesn't leave an entry behind.
            auto me = weak.lock();
            auto file = weakFile.lock();
            if (me)
                me->forgetRequest(guid, serial);
            if (!me || !file || !done)
                return;
            // The row shows its placeholder until the picture comes off its worker.
            VoruzaFileBrowserThumbnails::show(weakFile, key, data,
                                              [weak, done, fromCache](const std::shared_ptr<VoruzaAssetFile>& file,
                                                                      const std::optional<cg::Image>& image) {
                                                  if (weak.lock() && done)
                                                      done(file, image, fromCache);
                                              });
        },
        [weak, guid, serial] {
            // A cancellation doesn't call done: the row keeps what it shows, and whoever cancelled
            // decides whether to ask again.
            if (auto me = weak.lock())
                me->forgetRequest(guid, serial);
        },
        [weak, weakFile, guid, serial, done](const ns::ErrorPtr&) {
            auto me = weak.lock();
            auto file = weakFile.lock();
            // Marks the file as not renderable before done runs, so the row already sees that
            // state when it draws. The missing picture is reported as if from the cache, which
            // sends fileRow down the branch that checks the cell's GUID.
            if (file)
                file->setRenderable(false);
            if (file && done)
                done(file, std::nullopt, true);
            if (me)
                me->forgetRequest(guid, serial);
        });
}

// Changes the priority of a request by cancelling it and making a new one. The null completion
// also skips the look-up of kept pictures, so the request really goes out.
void VoruzaFileBrowserListViewController::requeue(const std::shared_ptr<VoruzaAssetFile>& file, int priority)
{
    // Asked again without a completion, so the rendition still reaches the cache.
    file->cancelRenditionRequest();
    loadThumbnail(file, priority, nullptr);
}

// A request still out for a row that has left the screen is lowered in priority, not dropped. Rows
// whose thumbnail was already answered have no entry here and nothing happens.
void VoruzaFileBrowserListViewController::tableViewDidEndDisplayingCell(ui::TableView&, ui::TableViewCell& cell,
                                                                        const ns::IndexPath&)
{
    auto* row = dynamic_cast<VoruzaFileBrowserListViewAssetViewCell*>(&cell);
    if (!row)
        return;
    auto found = requestedThumbnails_.find(row->guid());
    if (found != requestedThumbnails_.end())
        requeue(found->second, kScrolledAwayPriority);
}

void VoruzaFileBrowserListViewController::scrollViewDidScroll(ui::ScrollView& view)
{
    // With 2000 points of content in a 600-point view, 1400 can be scrolled, so a page is asked
    // for once the offset passes 1120. Content that fits the view gives zero or less and returns,
    // which also avoids dividing by zero.
    const double scrollable = view.contentSize().height - view.bounds().height();
    if (scrollable <= 0)
        return;
    // Capped at 1 for a bounce beyond the end. A pull beyond the top gives a negative share, which
    // asks for nothing.
    const double reached = std::min(1.0, view.contentOffset().y / scrollable);
    if (reached <= kListPageAt || reached < 0 || !online())
        return;
    if (auto source = dataSource())
        (void)source->loadItems(); // ignored while a page loads or when none is left
}

// Taps.

bool VoruzaFileBrowserListViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    auto table = tableView();
    // A tap that ended after the list left the window (its source strip chose another source) opens nothing.
    return table->window() && table->indexPathForRowAtPoint(recognizer.locationInView(table.get())).has_value();
}

// Sorts a tap into one of four results: a folder opens, an excluded file is deselected, a tap in
// the check zone during multi-select toggles the file, and another tap on an admitted file opens
// it. The folder test comes first, so the MIME filter has no say over folders.
void VoruzaFileBrowserListViewController::handleTap(ui::GestureRecognizer& recognizer)
{
    if (emptyCollection_ || recognizer.state() != ui::GestureRecognizerStateRecognized)
        return;
    auto table = tableView();
    const auto path = table->indexPathForRowAtPoint(recognizer.locationInView(table.get()));
    if (!path)
        return;
    auto asset = itemAt(*path);
    auto cell = table->cellForRowAtIndexPath(*path);
    if (auto folder = std::dynamic_pointer_cast<VoruzaFileBrowserListViewFolderViewCell>(cell)) {
        // Opening a folder moves the outstanding thumbnails of this list to another priority
        // instead of giving them up.
        const auto outstanding = requestedThumbnails_; // a copy: each request asked again replaces its entry
        for (const auto& [guid, file] : outstanding)
            requeue(file, kFolderOpenedPriority);
        lastIndexPath_ = *path;
        folder->showHighlightOverlayView();
        performSegueWithIdentifier(VoruzaUXFileBrowser::kLoadFolderSegue, folder);
        return;
    }
    // Cut to whole points, so 123.7 is remembered as 123. On the folder path above,
    // prepareForSegue does this instead.
    lastVerticalContentOffset_ = long(table->contentOffset().y);
    auto file = std::dynamic_pointer_cast<VoruzaAssetFile>(asset);
    if (file && !admits(*file)) {
        table->deselectRowAtIndexPath(*path, false);
        return;
    }
    if (!cell || !file)
        return;
    // The point is taken in the cell's own coordinates, so the zone is a strip at the row's left
    // edge, whatever the scroll position. Outside multi-select mode the strip has no effect and
    // the file opens.
    const ui::Point inRow = recognizer.locationInView(cell.get());
    const ui::Rect zone{0, 0, kCheckZoneWidth, table->rowHeight()};
    if (Selection::isMultiSelectModeActive() && ui::rectContainsPoint(zone, inRow)) {
        // The table's selection, the remembered last item and the shared selection state change
        // together in both branches. If one were left out, fileRow would restore a check that
        // doesn't match what the user sees.
        if (cell->isSelected()) {
            table->deselectRowAtIndexPath(*path, false);
            VoruzaCommonLearnedSettings::setLastSelectedItemGUID(std::nullopt);
            VoruzaCommonLearnedSettings::setLastSelectedIndexPath(std::nullopt);
            Selection::removeSelectedAsset(file);
        } else {
            table->selectRowAtIndexPath(*path, false, ui::TableViewScrollPosition::None);
            VoruzaCommonLearnedSettings::setLastSelectedItemGUID(file->GUID());
            VoruzaCommonLearnedSettings::setLastSelectedIndexPath(*path);
            Selection::addSelectedAsset(file);
        }
        return;
    }
    openFile(file, *path, cell.get());
}

// Pushes the full-size viewer, started at the tapped file. If the scene isn't a viewer, or there
// is no navigation controller or data source, it returns before anything is pushed or highlighted.
void VoruzaFileBrowserListViewController::openFile(const std::shared_ptr<VoruzaAssetFile>& file,
                                                   const ns::IndexPath& path, ui::TableViewCell* row)
{
    auto* fileRow = dynamic_cast<VoruzaFileBrowserListViewAssetViewCell*>(row);
    // The tapped row's own thumbnail request is cancelled, while those of other rows carry on.
    if (fileRow && requestedThumbnails_.count(fileRow->guid()))
        requestedThumbnails_.at(fileRow->guid())->cancelRenditionRequest();
    auto scene = VoruzaUXCommon::instantiateViewControllerWithIdentifier(
        VoruzaCommonAssetOneUpViewerConfiguration::kStoryboardIdentifier);
    if (!online())
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAssetBrowserHideOfflinePopupNotification);
    auto* viewer = dynamic_cast<VoruzaCommonAssetOneUpViewerConfiguration*>(scene.get());
    auto navigation = assetBrowserNavigationController();
    auto source = dataSource();
    if (!viewer || !navigation || !source)
        return;
    viewer->setShowInfoButton(true);
    viewer->setShowMultiSelect(Selection::isMultiSelectModeSupported());
    viewer->setDataSource(source);
    const auto& purified = source->purifiedAssetsToDisplay();
    // The viewer counts in one flat list, whereas a table path counts within its section, so the
    // position is searched for by object. In a list of a, b and c, tapping c gives 2; a file that
    // isn't in the list starts the viewer at 0.
    const auto at = std::find(purified.begin(), purified.end(), file);
    viewer->setStartingIndex(at == purified.end() ? 0 : std::size_t(at - purified.begin()));
    viewer->setAssetBrowserNavigationController(navigation);
    lastIndexPath_ = path;
    if (fileRow)
        fileRow->showHighlightOverlayView();
    navigation->pushViewController(scene, true);
}

// Runs while the folder segue is performed, with the tapped cell as sender. The folder is found
// from the cell's current path, and the destination receives the same delegate, navigation
// controller and cloud as this list, so browsing goes on in the same context one level down.
void VoruzaFileBrowserListViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender)
{
    auto table = tableView();
    lastVerticalContentOffset_ = long(table->contentOffset().y);
    auto destination =
        std::dynamic_pointer_cast<VoruzaFileBrowserContainerViewController>(segue.destinationViewController());
    auto* row = dynamic_cast<ui::TableViewCell*>(sender);
    if (!destination || !row)
        return;
    const auto path = table->indexPathForCell(*row);
    auto folder = path ? std::dynamic_pointer_cast<VoruzaAssetFolder>(itemAt(*path)) : nullptr;
    if (!folder)
        return;
    destination->setTargetFolder(folder);
    destination->setAssetBrowserDelegate(assetBrowserDelegate());
    destination->setAssetBrowserNavigationController(assetBrowserNavigationController());
    destination->setCloud(cloud_);
}

// Acts when the shared selection has become empty, for example after it was cleared elsewhere, and
// removes the checks left in the table. While something is still selected the rows are left alone.
void VoruzaFileBrowserListViewController::selectedAssetCountChangeNotificationHandler()
{
    if (Selection::isAssetSelected())
        return;
    auto table = tableView();
    for (const auto& path : table->indexPathsForSelectedRows())
        table->deselectRowAtIndexPath(path, false);
}

void VoruzaFileBrowserListViewController::multipleSelectionNotificationHandler()
{
    tableView()->setEditing(Selection::isMultiSelectModeActive(), true);
}

// Online, the control keeps spinning until VoruzaUXEndRefreshNotification arrives at the observer
// set in viewWillAppear. Offline, no refresh is requested, so the control is stopped here.
void VoruzaFileBrowserListViewController::pullToRefresh()
{
    if (online())
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaUXBeginRefreshNotification);
    else
        refreshControl()->endRefreshing();
}

// The strip.

std::map<std::string, std::string> VoruzaFileBrowserListViewController::availableDataSourceTitles()
{
    auto delegate = assetBrowserDelegate();
    return delegate ? delegate->availableDataSourceTitles() : std::map<std::string, std::string>{};
}

std::map<std::string, std::string> VoruzaFileBrowserListViewController::availableDataSourceImageNames()
{
    auto delegate = assetBrowserDelegate();
    return delegate ? delegate->availableDataSourceImageNames() : std::map<std::string, std::string>{};
}

void VoruzaFileBrowserListViewController::headerViewDidSelectSourceType(const std::string& type)
{
    if (auto delegate = assetBrowserDelegate())
        delegate->didSelectSourceType(type);
}

void VoruzaFileBrowserListViewController::didTapSourceSelectionView(VoruzaAssetBrowserSourceSelectionGridHeaderView&)
{
    // The popover for choosing a source belongs to the phone layout; on other devices a tap on the
    // strip itself does nothing.
    if (!listViewControllerOnPhone())
        return;
    if (auto delegate = assetBrowserDelegate())
        delegate->presentSourceTypeSelectionPopover();
}

// Reads the strip's sideways scroll position, and the setter below writes it. A list without a
// strip reports the zero point and ignores what is set, so callers needn't know whether it has
// one.
cg::Point VoruzaFileBrowserListViewController::sourceSelectorContentOffset()
{
    return headerView_ && headerView_->collectionView() ? headerView_->collectionView()->contentOffset() : cg::Point{};
}

void VoruzaFileBrowserListViewController::setSourceSelectorContentOffset(cg::Point offset)
{
    if (headerView_ && headerView_->collectionView())
        headerView_->collectionView()->setContentOffset(offset);
}

// Section headers and footers.

std::optional<double> VoruzaFileBrowserListViewController::tableViewHeightForHeaderInSection(ui::TableView&,
                                                                                             long section)
{
    auto source = dataSource();
    auto collation = source ? source->sortIndexCollator() : nullptr;
    // A height of zero goes with the null view that tableViewViewForHeaderInSection returns for
    // the same cases; keep the two conditions alike. The hairline added below is the room for the
    // separator.
    if (emptyCollection_ || !collation || section < 0 || !collation->titleForHeaderInSection(std::size_t(section)))
        return 0.0;
    return kSectionHeaderHeight + listViewControllerHairline();
}

// Builds a full-width band holding a panel with the title, a hairline at either side and a
// separator beneath. It is made anew on each call, so width and screen scale are current.
std::shared_ptr<ui::View> VoruzaFileBrowserListViewController::tableViewViewForHeaderInSection(ui::TableView& table,
                                                                                               long section)
{
    auto source = dataSource();
    auto collation = source ? source->sortIndexCollator() : nullptr;
    const auto title = collation && section >= 0 && !emptyCollection_
                           ? collation->titleForHeaderInSection(std::size_t(section))
                           : std::nullopt;
    if (!title)
        return nullptr;
    const double h = listViewControllerHairline();
    const double width = table.bounds().width();
    auto outer = ui::View::create({0, 0, width, kSectionHeaderHeight});
    outer->setBackgroundColor(kBand);
    std::shared_ptr<ui::View> inner;
    if (listViewControllerOnTablet()) {
        // The inner view lines up with the centred rows: its x is theirs.
        const double innerWidth = std::min(width, kMaximumHeaderWidth);
        // At a table width of 1024 the panel is 745 wide and starts at floor(139.5), which is 139.
        // A table narrower than the maximum gives a panel of its own width at x 0.
        inner = ui::View::create({std::floor((width - innerWidth) / 2), 0, innerWidth, kSectionHeaderHeight + h});
        inner->setBackgroundColor(kListViewControllerWhite);
        inner->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
    } else {
        inner = ui::View::create({0, 0, width, kSectionHeaderHeight});
        inner->setBackgroundColor(kBand);
    }
    outer->addSubview(inner);
    const double innerWidth = inner->bounds().width();
    auto label = ui::Label::create();
    label->setFrame({9, 0, innerWidth - 18, kSectionHeaderHeight});
    label->setFont(regularFont(12));
    label->setTextColor(kHeaderText);
    label->setText(*title);
    inner->addSubview(label);
    auto left = ui::View::create({0, 0, h, inner->bounds().height()});
    left->setBackgroundColor(kListViewControllerBorder);
    inner->addSubview(left);
    auto right = ui::View::create({innerWidth - h, 0, h, inner->bounds().height()});
    right->setBackgroundColor(kListViewControllerBorder);
    inner->addSubview(right);
    // Lies just under the header's nominal height, in the extra hairline that
    // tableViewHeightForHeaderInSection adds, and is shortened by one hairline at each end so that
    // it doesn't cross the side borders.
    auto separator = ui::View::create({h, kSectionHeaderHeight, innerWidth - 2 * h, h});
    separator->setBackgroundColor(kListViewControllerSeparator);
    separator->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
    inner->addSubview(separator);
    return outer;
}

// The footer and its spinner are made on first use and kept for later pages.
void VoruzaFileBrowserListViewController::showLoadingFooter()
{
    auto table = tableView();
    const double width = table->bounds().width();
    if (!loadingFooter_) {
        loadingFooter_ = ui::View::create({0, 0, width, kLoadingFooterHeight});
        spinner_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
        const double side = ui::ActivityIndicatorView::sizeForStyle(ui::ActivityIndicatorViewStyle::Gray);
        spinner_->setFrame({std::round((width - side) / 2), std::round((kLoadingFooterHeight - side) / 2), side, side});
        spinner_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
        loadingFooter_->addSubview(spinner_);
    }
    spinner_->startAnimating();
    // Set on each showing, because hideFooter shrinks the frame to zero height and the table may
    // have changed width since the footer was made.
    loadingFooter_->setFrame({0, 0, width, kLoadingFooterHeight});
    table->setTableFooterView(loadingFooter_);
}

// Takes the place of the loading footer, since the table has one footer slot. Like that footer, it
// is built once and given a fresh frame each time.
void VoruzaFileBrowserListViewController::showErrorFooter()
{
    if (!online())
        return; // the folder screen shows its offline bar instead
    auto table = tableView();
    const double width = table->bounds().width();
    if (!errorFooter_) {
        errorFooter_ = ui::View::create({0, 0, width, kErrorFooterHeight});
        auto label = ui::Label::create();
        label->setFrame(errorFooter_->bounds());
        label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        label->setTextAlignment(cg::TextAlignment::Center);
        label->setText(browserText("IDS_CAPTION_LOADING_MORE_ITEMS_FAILED"));
        label->setFont(regularFont(18));
        label->setAdjustsFontSizeToFitWidth(true);
        // Long translations shrink to fit the single line, down to 0.65 of 18, or 11.7 points.
        label->setMinimumScaleFactor(0.65);
        label->setNumberOfLines(1);
        label->setTextColor(VoruzaCommonColorWithHexString::colorWithHexString("#3f4c56", 1));
        errorFooter_->addSubview(label);
    }
    errorFooter_->setFrame({0, 0, width, kErrorFooterHeight});
    table->setTableFooterView(errorFooter_);
}

// Fades and collapses the current footer, then removes it. With no footer in place it returns at
// once, so it can be called when nothing is showing.
void VoruzaFileBrowserListViewController::hideFooter()
{
    auto table = tableView();
    auto footer = table->tableFooterView();
    if ((!loadingFooter_ && !errorFooter_) || !footer)
        return;
    std::weak_ptr<List> weak = self();
    ui::View::animateWithDuration(
        kFooterFade,
        [footer] {
            footer->setAlpha(0);
            auto frame = footer->frame();
            frame.size.height = 0;
            footer->setFrame(frame);
        },
        [weak](bool) {
            auto me = weak.lock();
            if (!me)
                return;
            me->tableView()->setTableFooterView(nullptr);
            // Both footers are kept and used again, so the faded one has to regain its opacity
            // here; the show methods restore the frame but not the alpha.
            for (const auto& made : {me->loadingFooter_, me->errorFooter_})
                if (made)
                    made->setAlpha(1);
            if (me->spinner_)
                me->spinner_->stopAnimating();
        });
}

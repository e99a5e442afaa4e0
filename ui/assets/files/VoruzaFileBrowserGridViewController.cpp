/*
 * Shows a folder's assets as a waterfall grid of folder and file tiles, sized from file metadata
 * before any picture arrives. The listing comes from the data source's collator, flattened into
 * section 0, and refreshAnimated rebuilds it, decides whether the grid is empty and reloads.
 * Showing a file tile asks for its thumbnail; outstanding requests are kept by file id with a
 * serial, so scrolling away or opening a folder can ask again at another priority. Taps come
 * through the grid's own recogniser and open a folder, tick a file or push the viewer. Scroll
 * offset and last tapped path are saved before leaving and used on the next appearance.
 */
#include "ui/assets/files/VoruzaFileBrowserGridViewController.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetFilters.h"
#include "model/assets/VoruzaAssetFolder.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/containers/CrossDissolveTransition.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/RefreshControl.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/VoruzaUXNotifications.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/files/VoruzaAssetBrowserContainerViewController.h"
#include "ui/assets/files/VoruzaAssetFilteredDataSource.h"
#include "ui/assets/files/VoruzaFileBrowserContainerViewController.h"
#include "ui/assets/files/VoruzaFileBrowserCollations.h"
#include "ui/assets/files/VoruzaFileBrowserGridCells.h"
#include "ui/assets/files/VoruzaFileBrowserThumbnails.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kPadHeaderHeight = 86, kPhoneHeaderHeight = 75;
constexpr double kFolderTabletWidth = 175, kFolderTabletHeight = 122;
constexpr double kFolderPhoneWidth = 141, kFolderPhoneHeight = 105;
// Width and height used together when a file's metadata gives no usable dimensions; this square is
// not limited by the thumbnail cap.
constexpr double kNoDimensionsSide = 250;
// Share of the scrollable distance that must be passed before scrollViewDidScroll asks for the
// next page.
constexpr double kPageAt = 0.8;
constexpr double kRefreshFade = 0.2;
// Opacity of the picture on a file the MIME type filter rules out: the tile stays in the listing,
// faded, and cannot be opened or ticked.
constexpr double kExcludedAlpha = 0.1;

bool gridOnTablet()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

// Before an application object exists this answers Portrait, so layout code can call it at any
// time without making one.
ui::InterfaceOrientation gridOrientation()
{
    auto application = ui::Application::sharedApplicationIfMade();
    return application ? application->statusBarOrientation() : ui::InterfaceOrientation::Portrait;
}

bool gridLandscape(ui::InterfaceOrientation orientation)
{
    return orientation == ui::InterfaceOrientation::LandscapeLeft ||
           orientation == ui::InterfaceOrientation::LandscapeRight;
}

// Gives 0 for missing metadata and for a value that is not a number. thumbnailSizeInColumn reads 0
// as unknown, so callers need no check of their own.
long pixelDimension(const VoruzaAssetFile& file, const char* key)
{
    const auto& metadata = file.optionalMetadata();
    if (!metadata)
        return 0;
    const ns::Value& value = metadata->objectForKey(key); // asked for every tile shown: read in place, not copied
    return value.isNumber() ? long(value.integerValue()) : 0;
}

} // namespace

std::shared_ptr<VoruzaFileBrowserGridViewController> VoruzaFileBrowserGridViewController::create()
{
    return make<VoruzaFileBrowserGridViewController>();
}

// Must run before a folder can be opened: handleSelectionAtIndexPath performs the segue registered
// here by the same identifier, and prepareForSegue expects its destination to be the container
// scene's controller.
void VoruzaFileBrowserGridViewController::registerScene()
{
    VoruzaUXFileBrowser::registerScene(kScene, [] { return create(); });
    ui::Storyboard::Segue folder;
    folder.identifier = VoruzaUXFileBrowser::kLoadFolderSegue;
    folder.kind = ui::StoryboardSegueKind::Show;
    folder.destination = VoruzaUXFileBrowser::kContainerScene;
    VoruzaUXFileBrowser::registerSegue(kScene, folder);
}

void VoruzaFileBrowserGridViewController::viewDidLoad()
{
    VoruzaAssetBrowserCollectionViewController::viewDidLoad();
    auto& grid = *collectionView();
    grid.registerClass<VoruzaFileBrowserGridViewEmptyViewCell>(
        VoruzaFileBrowserGridViewEmptyViewCell::kReuseIdentifier);
    grid.registerClass<VoruzaFileBrowserGridViewFolderViewCell>(
        VoruzaFileBrowserGridViewFolderViewCell::kReuseIdentifier);
    grid.registerClass<VoruzaFileBrowserGridViewAssetViewCell>(
        VoruzaFileBrowserGridViewAssetViewCell::kReuseIdentifier);
    // Several files can be ticked at once. The view's own tap selection is refused in
    // collectionViewShouldSelectItemAtIndexPath, so paths become selected through the explicit
    // calls in fileCell and handleSelectionAtIndexPath.
    grid.setAllowsMultipleSelection(true);
    grid.setAccessibilityIdentifier(std::string(kAccessibilityIdentifier));
    grid.setAccessibilityLabel(VoruzaUXFileBrowser::localizedString("IDS_CAPTION_FILE_GRID_BROWSER"));
    interfaceOrientation_ = gridOrientation();

    // The tap and refresh closures hold the controller weakly: one that fires after the controller
    // has gone does nothing, and neither closure keeps it alive.
    std::weak_ptr<VoruzaFileBrowserGridViewController> weak =
        std::static_pointer_cast<VoruzaFileBrowserGridViewController>(shared_from_this());
    auto tap = ui::TapGestureRecognizer::create();
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(this, "handleTap:", [weak](ui::GestureRecognizer& recognizer) {
        if (auto me = weak.lock())
            me->handleTap(recognizer);
    });
    tap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(weak.lock()));
    grid.addGestureRecognizer(tap);
    refreshControl_ = ui::RefreshControl::create();
    refreshControl_->addTarget(ns::Selector(this, "pullToRefresh",
                                            [weak] {
                                                if (auto me = weak.lock())
                                                    me->pullToRefresh();
                                            }),
                               ui::ControlEventValueChanged);
    grid.addSubview(refreshControl_);
}

// The order matters. The listing is reloaded first, then laid out, because both the cell lookup
// and the content height used below are meaningful only after layout.
void VoruzaFileBrowserGridViewController::viewWillAppear(bool animated)
{
    VoruzaAssetBrowserCollectionViewController::viewWillAppear(animated);
    std::weak_ptr<VoruzaFileBrowserGridViewController> weak =
        std::static_pointer_cast<VoruzaFileBrowserGridViewController>(shared_from_this());
    auto& centre = ns::NotificationCenter::defaultCenter();
    // Ends the spinner that pullToRefresh leaves running when online.
    observers_.push_back(centre.addObserver(VoruzaUXEndRefreshNotification, nullptr, [weak](const ns::Notification&) {
        if (auto me = weak.lock())
            me->refreshControl_->endRefreshing();
    }));
    observers_.push_back(centre.addObserver(VoruzaFileBrowserAssetSelectionStateCountChangeNotification, nullptr,
                                            [weak](const ns::Notification&) {
                                                if (auto me = weak.lock())
                                                    me->selectedAssetCountChangeNotificationHandler();
                                            }));
    refreshAnimated(false);
    auto& grid = *collectionView();
    grid.layoutIfNeeded();
    // The remembered tile was highlighted when it was tapped, and the highlight is taken off on
    // return. The listing may have shrunk meanwhile, so the section is checked against the
    // reloaded grid; a tile that is not on screen gives a null cell, which both casts pass over.
    if (lastIndexPath_ && lastIndexPath_->section < grid.numberOfSections() &&
        grid.numberOfItemsInSection(lastIndexPath_->section) > 0) {
        auto cell = grid.cellForItemAtIndexPath(*lastIndexPath_);
        if (auto file = std::dynamic_pointer_cast<VoruzaFileBrowserGridViewAssetViewCell>(cell))
            file->hideHighlightOverlayView();
        else if (auto folder = std::dynamic_pointer_cast<VoruzaFileBrowserGridViewFolderViewCell>(cell))
            folder->hideHighlightOverlayView();
    }
    // The saved offset is limited to the new content height: 2400 saved against content now 1800
    // high gives 1800. It is then zeroed, so a later appearance with nothing newly saved leaves
    // the scroll position alone.
    if (lastVerticalContentOffset_ > 0) {
        grid.setContentOffset({0, std::min(double(lastVerticalContentOffset_), grid.contentSize().height)});
        lastVerticalContentOffset_ = 0;
    }
}

void VoruzaFileBrowserGridViewController::viewWillDisappear(bool animated)
{
    VoruzaAssetBrowserCollectionViewController::viewWillDisappear(animated);
    // viewWillAppear adds two observers each time it runs, so they are let go here; otherwise they
    // would pile up and one notification would be handled several times.
    observers_.clear();
}

// Lays out for the orientation being turned to, not the one the status bar reports.
// interfaceOrientation_ is left as it was, so the next refreshAnimated sees the difference and
// sets the layout once more.
void VoruzaFileBrowserGridViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                           double duration)
{
    VoruzaAssetBrowserCollectionViewController::willRotateToInterfaceOrientation(orientation, duration);
    resetLayoutForOrientation(orientation, emptyCollection_);
}

// Null before there is a collection view, or when its layout is of another class. Callers have to
// test the result.
ui::CollectionViewWaterfallLayout* VoruzaFileBrowserGridViewController::waterfall() const
{
    return collectionView()
               ? dynamic_cast<ui::CollectionViewWaterfallLayout*>(collectionView()->collectionViewLayout().get())
               : nullptr;
}

// Decides both the height reserved for the header and, on tablets, the top inset, so the two have
// to be read from the same answer.
bool VoruzaFileBrowserGridViewController::headerShown() const
{
    return rootCollection_ && !hideSourceSelectionHeader();
}

// Sets columns, insets and spacing for the device and orientation. With emptyCheck true and an
// empty grid only the column count changes, to 1, so the placeholder gets the whole row and the
// earlier insets and spacing stay. With emptyCheck false the normal columns are used even when the
// grid is marked empty.
void VoruzaFileBrowserGridViewController::resetLayoutForOrientation(ui::InterfaceOrientation orientation,
                                                                    bool emptyCheck)
{
    auto* layout = waterfall();
    if (!layout)
        return;
    if (emptyCheck && emptyCollection_) {
        layout->setColumnCount(1);
    } else if (gridOnTablet() && gridLandscape(orientation)) {
        layout->setColumnCount(5);
        // A shown header already separates the tiles from the top, so the top inset drops to 0;
        // without it 30 points are left.
        layout->setSectionInset({headerShown() ? 0.0 : 30.0, 44, 15, 44});
        layout->setMinimumColumnSpacing(15);
        layout->setMinimumInteritemSpacing(15);
    } else if (gridOnTablet()) {
        layout->setColumnCount(4);
        layout->setSectionInset({headerShown() ? 0.0 : 19.0, 19, 19, 19});
        layout->setMinimumColumnSpacing(10);
        layout->setMinimumInteritemSpacing(15);
    } else {
        layout->setColumnCount(2);
        layout->setSectionInset({rootCollection_ ? 0.0 : 17.0, 12, 17, 12});
        // The phone's spacing between tiles.
        layout->setMinimumColumnSpacing(10);
        layout->setMinimumInteritemSpacing(10);
    }
    // Reached only when a waterfall layout was found, so refreshAnimated keeps trying the first
    // layout until one is there.
    didLayoutCollectionView_ = true;
}

std::size_t VoruzaFileBrowserGridViewController::itemCount() const
{
    auto source = dataSource();
    auto collation = source ? source->sortIndexCollator() : nullptr;
    return collation ? collation->flattenedCount() : 0;
}

// The section of the path is ignored, since the grid shows the collation flattened. A negative
// item is turned away before the cast, which would make it a huge unsigned index. Null means no
// source, no collation or no asset, and callers handle it.
std::shared_ptr<VoruzaAsset> VoruzaFileBrowserGridViewController::itemAt(const ns::IndexPath& path) const
{
    // Asked for every tile the layout sizes and shows: found by index, the listing not copied.
    auto source = dataSource();
    auto collation = source ? source->sortIndexCollator() : nullptr;
    return collation && path.item >= 0 ? collation->flattenedItemAt(std::size_t(path.item)) : nullptr;
}

// An inclusive filter rules out files whose type is not listed, but an empty list rules out
// nothing. An exclusive filter rules out the listed ones. With "image/png" listed, a PNG passes
// the inclusive filter and fails the exclusive one; a file without a type counts as not listed, so
// the result is the reverse.
bool VoruzaFileBrowserGridViewController::excluded(const VoruzaAssetFile& file) const
{
    auto navigation = assetBrowserNavigationController();
    auto filter = navigation ? navigation->mimeTypeFilter() : nullptr;
    if (!filter)
        return false;
    const auto& types = filter->MIMETypes();
    const bool listed = file.type() && std::find(types.begin(), types.end(), *file.type()) != types.end();
    if (filter->isInclusive())
        return !types.empty() && !listed;
    return filter->filterType() == VoruzaAssetFilterTypeExclusive && listed;
}

// Rebuilds the collator's sections from the assets to display, then settles emptiness and layout,
// and reloads last, because the item count, cells and tile sizes asked for during a reload all
// read emptyCollection_. The first pass that finds no layout yet just sets one; later passes work
// out emptiness.
void VoruzaFileBrowserGridViewController::refreshAnimated(bool animated)
{
    auto source = dataSource();
    if (source && source->sortIndexCollator())
        (void)source->sortIndexCollator()->createSectionDataFromMaster(
            source->assetsToDisplay()); // whether it
                                        // changed: reloaded either way
    const auto orientation = gridOrientation();
    if (didLayoutCollectionView_) {
        const bool wasEmpty = emptyCollection_;
        auto collation = source ? source->sortIndexCollator() : nullptr;
        emptyCollection_ = !collation || collation->numberOfSections() == 0 || itemCount() == 0;
        // The layout is touched only when the grid turned empty or filled, or the device was
        // turned; an ordinary refresh keeps its columns.
        if (wasEmpty != emptyCollection_ || orientation != interfaceOrientation_)
            resetLayoutForOrientation(orientation, true);
    } else {
        resetLayoutForOrientation(orientation, false);
    }
    interfaceOrientation_ = orientation;
    if (!collectionView())
        return;
    if (!animated) {
        collectionView()->reloadData();
        return;
    }
    auto grid = collectionView();
    // The closure holds its own reference to the grid, not to the controller, so the reload does
    // not depend on the controller still being there.
    ui::crossDissolveTransition(grid, kRefreshFade, [grid] { grid->reloadData(); });
}

void VoruzaFileBrowserGridViewController::loadItems()
{
    if (auto source = dataSource())
        (void)source->loadItems(); // a page already loading brings the one asked for
}

// The rows are counted, not read: new tiles go after those the grid already holds, whatever paths
// the source names. With no items to show it falls back to a full refresh, which can bring up the
// placeholder.
void VoruzaFileBrowserGridViewController::insertSections(const std::set<std::size_t>&,
                                                         const std::vector<ns::IndexPath>& rows)
{
    if (rows.empty() || !collectionView())
        return;
    if (itemCount() == 0) {
        refreshAnimated(false);
        return;
    }
    auto source = dataSource();
    if (!source || source->assetsToDisplay().empty())
        return;
    auto& grid = *collectionView();
    // Asked before the update starts, as the new paths continue from it: a grid of 40 tiles given
    // three rows inserts items 40, 41 and 42.
    const long first = grid.numberOfItemsInSection(0);
    std::vector<ns::IndexPath> added;
    for (std::size_t i = 0; i < rows.size(); ++i)
        added.push_back(ns::IndexPath::indexPathForItem(first + long(i), 0));
    grid.performBatchUpdates([&grid, added] { grid.insertItemsAtIndexPaths(added); });
}

// Without a cloud the grid shows nothing at all, not even the placeholder. An empty grid reports
// one item, which collectionViewCellForItemAtIndexPath answers with the placeholder cell.
long VoruzaFileBrowserGridViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    if (!cloud())
        return 0;
    if (emptyCollection_)
        return 1;
    return long(itemCount());
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaFileBrowserGridViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                          const ns::IndexPath& path)
{
    if (emptyCollection_) {
        auto cell =
            view.dequeueReusableCellWithReuseIdentifier(VoruzaFileBrowserGridViewEmptyViewCell::kReuseIdentifier, path);
        if (auto empty = std::dynamic_pointer_cast<VoruzaFileBrowserGridViewEmptyViewCell>(cell)) {
            if (searchModeActive_)
                empty->setSearching(true);
            else
                empty->setRootCollection(rootCollection_);
        }
        return cell;
    }
    auto asset = itemAt(path);
    std::shared_ptr<ui::CollectionViewCell> cell;
    if (auto folder = std::dynamic_pointer_cast<VoruzaAssetFolder>(asset)) {
        cell = view.dequeueReusableCellWithReuseIdentifier(VoruzaFileBrowserGridViewFolderViewCell::kReuseIdentifier,
                                                           path);
        if (auto tile = std::dynamic_pointer_cast<VoruzaFileBrowserGridViewFolderViewCell>(cell)) {
            tile->setTitle(folder->name());
            tile->setGuid(folder->GUID().value_or(""));
            tile->setSharedFolder(folder->isShared());
        }
    } else if (auto file = std::dynamic_pointer_cast<VoruzaAssetFile>(asset)) {
        cell = fileCell(file, path);
    } else {
        return ui::CollectionViewCell::create(); // neither folder nor file: an empty place keeps the indexes
    }
    // Rasterizing draws the tile once into a bitmap that is reused while scrolling. The bitmap's
    // scale has to follow the screen's, as a layer's default of 1 would look blurred on denser
    // screens.
    cell->layer()->setShouldRasterize(true);
    cell->layer()->setRasterizationScale(ui::Screen::mainScreen()->scale());
    cell->setAccessibilityIdentifier(asset->name());
    return cell;
}

// Fills a tile that may have shown another file before, so title, id, selection style and editing
// are set anew each time. Exclusion is applied after the general editing state because it
// overrides it.
std::shared_ptr<ui::CollectionViewCell>
VoruzaFileBrowserGridViewController::fileCell(const std::shared_ptr<VoruzaAssetFile>& file, const ns::IndexPath& path)
{
    auto cell = collectionView()->dequeueReusableCellWithReuseIdentifier(
        VoruzaFileBrowserGridViewAssetViewCell::kReuseIdentifier, path);
    auto tile = std::dynamic_pointer_cast<VoruzaFileBrowserGridViewAssetViewCell>(cell);
    if (!tile)
        return cell;
    const std::string guid = file->GUID().value_or("");
    tile->setTitle(file->name());
    // Must be set before loadThumbnail. A picture already decoded is delivered during that call,
    // and the completion drops it unless the tile carries this id.
    tile->setGuid(guid);
    tile->setSelectionStyle(VoruzaFileBrowserCellSelectionStyle::Selectable);
    tile->setEditing(VoruzaFileBrowserAssetSelectionState::isMultiSelectModeActive());
    const bool out = excluded(*file);
    if (out) {
        tile->setEditing(false);
        tile->setSelectionStyle(VoruzaFileBrowserCellSelectionStyle::None);
        collectionView()->deselectItemAtIndexPath(path, false);
    }
    // The chosen files are kept outside the grid, so the tick is put back here after a reload or
    // when a tile scrolls into view again.
    if (VoruzaFileBrowserAssetSelectionState::containsAsset(file)) {
        collectionView()->selectItemAtIndexPath(path, false, ui::CollectionViewScrollPositionNone);
        tile->setSelected(true);
    }
    // A request is still out for this file, perhaps the low priority one made when it scrolled
    // away. It is cancelled so that the new one, at visible priority, takes its place.
    if (requestedThumbnails_.count(guid))
        file->cancelRenditionRequest();
    std::weak_ptr<VoruzaFileBrowserGridViewController> weak =
        std::static_pointer_cast<VoruzaFileBrowserGridViewController>(shared_from_this());
    std::weak_ptr<VoruzaFileBrowserGridViewAssetViewCell> weakTile = tile;
    const double alpha = out ? kExcludedAlpha : 1.0;
    // The tile holds the returned connection, and collectionViewDidEndDisplayingCell lets it go,
    // which stops a decode nobody would see.
    tile->holdThumbnailAsk(loadThumbnail(
        file, path, kVisiblePriority,
        [weak, weakTile, path, alpha, guid](const std::shared_ptr<VoruzaAssetFile>& done,
                                            const std::optional<cg::Image>& image, bool fromCache) {
            auto me = weak.lock();
            if (!me)
                return;
            const bool video = done->type() && done->type()->find("video/") != std::string::npos;
            if (fromCache) {
                // Decoded off the main thread, the picture may come after the tile went to another file.
                auto own = weakTile.lock();
                if (!own || own->guid() != guid)
                    return;
                // Set before the picture is displayed, and also when the tile already has a
                // picture and the display itself is skipped.
                own->setVideoAsset(video);
                if (!(own->image() && own->guid() == guid))
                    own->displayThumbnail(image, alpha, false);
                return;
            }
            // A picture that was not cached may have taken long enough for the grid to reload, so
            // the tile is looked up again by its path. The section check comes first, since a
            // reload can leave fewer sections than the path expects; a tile now off screen gives
            // null.
            auto grid = me->collectionView();
            if (!grid || path.section >= grid->numberOfSections())
                return;
            auto now =
                std::dynamic_pointer_cast<VoruzaFileBrowserGridViewAssetViewCell>(grid->cellForItemAtIndexPath(path));
            if (!now || (now->image() && now->guid() == guid))
                return;
            now->setVideoAsset(video);
            now->displayThumbnail(image, alpha, true);
        }));
    return cell;
}

// The width returned is the column's, and the height follows the picture up to the cap. With a
// column of 200 and a cap of 500, an 800 by 400 picture gives 200 by 100, a 120 by 90 one keeps
// its height of 90, and a narrow 100 by 900 one takes the full 500. Zero or negative dimensions
// give the fixed square instead.
ui::Size VoruzaFileBrowserGridViewController::thumbnailSizeInColumn(long w, long h, double column, double cap)
{
    if (w <= 0 || h <= 0)
        return {kNoDimensionsSide, kNoDimensionsSide};
    double height = cap;
    if (double(w) > column && double(h) != column)
        height = std::min(cap, std::ceil(column * double(h) / double(w)));
    else if (double(w) <= column && double(h) <= column)
        height = double(h);
    return {column, height};
}

// Folders have a fixed size per device, and an asset that is neither folder nor file gets a
// square. A file that cannot be rendered gets a shorter tile; loadThumbnail marks a file so when
// its rendition fails, so its size changes at the next layout.
ui::Size VoruzaFileBrowserGridViewController::tileSizeForAsset(const VoruzaAsset& asset, double column, double cap,
                                                               bool tablet)
{
    if (dynamic_cast<const VoruzaAssetFolder*>(&asset))
        return tablet ? ui::Size{kFolderTabletWidth, kFolderTabletHeight}
                      : ui::Size{kFolderPhoneWidth, kFolderPhoneHeight};
    auto* file = dynamic_cast<const VoruzaAssetFile*>(&asset);
    if (!file)
        return {column, column};
    if (!file->isRenderable())
        return {column, column - 30};
    const double t = std::trunc(
        thumbnailSizeInColumn(pixelDimension(*file, "width"), pixelDimension(*file, "height"), column, cap).height);
    // Very flat pictures get a fixed height of 76. In a column of 200, a 1000 by 100 picture has a
    // height of 20 and so gives 76, while one of 800 by 400 gives 100 plus the title's height.
    return {column, t >= 46 ? t + VoruzaFileBrowserGridViewAssetViewCell::kTitleHeight : 76.0};
}

// Greatest picture height for the device. On tablets it depends on the orientation, so the same
// file can be asked for at another size after a turn.
double VoruzaFileBrowserGridViewController::thumbnailCap() const
{
    double cap = 150;
    switch (ns::Device::userInterfaceIdiom()) {
    case ns::Device::Idiom::Pad:
        cap = gridLandscape(gridOrientation()) ? 500 : 750;
        break;
    case ns::Device::Idiom::Phone:
    case ns::Device::Idiom::Unspecified:
        cap = 150;
        break;
    default:
        cap = 250;
    }
    return cap;
}

// The size asked of the server and used for the cache key. Without a waterfall layout the column
// counts as 0, so a file with known dimensions gets an empty size.
ui::Size VoruzaFileBrowserGridViewController::thumbnailSizeForAssetWithDimensions(long w, long h, long section) const
{
    auto* layout = waterfall();
    return thumbnailSizeInColumn(w, h, layout ? layout->itemWidthInSectionAtIndex(section) : 0, thumbnailCap());
}

ui::Size VoruzaFileBrowserGridViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& view, ui::CollectionViewWaterfallLayout& layout, const ns::IndexPath& path)
{
    // The single placeholder spans the controller's view and leaves room below its height: with a
    // grid 700 high it is 520 in the root collection and 630 elsewhere.
    if (emptyCollection_)
        return {this->view()->bounds().width(), view.bounds().height() - (rootCollection_ ? 180.0 : 70.0)};
    const double column = layout.itemWidthInSectionAtIndex(path.section);
    auto asset = itemAt(path);
    if (!asset)
        return {column, column};
    return tileSizeForAsset(*asset, column, thumbnailCap(), gridOnTablet());
}

double VoruzaFileBrowserGridViewController::collectionViewLayoutHeightForHeaderInSection(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout&, long section)
{
    if (section != 0 || !headerShown())
        return 0;
    switch (ns::Device::userInterfaceIdiom()) {
    case ns::Device::Idiom::Pad:
        return kPadHeaderHeight;
    case ns::Device::Idiom::Phone:
    case ns::Device::Idiom::Unspecified:
        return kPhoneHeaderHeight;
    default:
        return 0;
    }
}

// Records the file as outstanding under a new serial. A second request for the same id overwrites
// both entries, which is how the earlier one loses its claim. The two maps have to change
// together.
std::uint64_t VoruzaFileBrowserGridViewController::noteRequest(const std::string& guid,
                                                               const std::shared_ptr<VoruzaAssetFile>& file)
{
    requestedThumbnails_[guid] = file;
    requestSerials_[guid] = ++lastSerial_;
    return lastSerial_;
}

// Clears an entry only for the request that still owns it. If a file was asked for under serial 7
// and again under 8, a late answer to 7 finds 8 and leaves the entry, so the newer request can
// still be found and moved to another priority.
void VoruzaFileBrowserGridViewController::forgetRequest(const std::string& guid, std::uint64_t serial)
{
    auto found = requestSerials_.find(guid);
    if (found == requestSerials_.end() || found->second != serial)
        return;
    requestSerials_.erase(found);
    requestedThumbnails_.erase(guid);
}

// Delivers a file's thumbnail to the completion, either before returning, when it is already
// decoded, or later. The connection returned is empty in the first case; in the second,
// disconnecting it drops the ask. Dropping stops the decode but not the request, whose bytes may
// still come.
ns::Connection VoruzaFileBrowserGridViewController::loadThumbnail(const std::shared_ptr<VoruzaAssetFile>& file,
                                                                  const ns::IndexPath& path, int priority,
                                                                  ThumbnailDone done)
{
    const std::string guid = file->GUID().value_or("");
    const ui::Size size = thumbnailSizeForAssetWithDimensions(pixelDimension(*file, "width"),
                                                              pixelDimension(*file, "height"), path.section);
    const std::string key = VoruzaFileBrowserThumbnails::imageKey(*file, size);
    // A picture decoded already shows at once, asking nothing.
    if (auto kept = VoruzaFileBrowserThumbnails::kept(key)) {
        if (done)
            done(file, kept, true);
        return {};
    }
    // One ask held by its three answers: each tile shown asks, and copies of the file's id, key and completion for
    // each answer were a good part of what a tile cost the main thread.
    struct Ask {
        std::weak_ptr<VoruzaFileBrowserGridViewController> grid;
        std::weak_ptr<VoruzaAssetFile> file;
        std::string guid, key;
        std::uint64_t serial = 0;
        ThumbnailDone done;
        // The decode of the rendition's bytes, once they came; dropped with the tile that asked.
        std::shared_ptr<ns::ImageLoad> decode;
        bool dropped = false;
        void forget() const
        {
            if (auto me = grid.lock())
                me->forgetRequest(guid, serial);
        }
        void drop()
        {
            dropped = true;
            // Taking the decode out before cancelling leaves the member empty, so dropping the ask
            // twice cancels once.
            if (auto going = std::exchange(decode, nullptr))
                going->cancel();
        }
    };
    auto ask = std::make_shared<Ask>();
    ask->grid = std::static_pointer_cast<VoruzaFileBrowserGridViewController>(shared_from_this());
    ask->file = file;
    // Noted before the request is sent: an answer arriving within the call must find its entry, or
    // the entry would be added afterwards and stay.
    ask->serial = noteRequest(guid, file);
    ask->guid = guid;
    ask->key = key;
    ask->done = std::move(done);
    file->getRenditionWithType(
        VoruzaAssetFileRenditionTypePNG, size, priority, nullptr,
        [ask](const std::optional<ns::Data>& data, bool fromCache) {
            // Done ahead of the early return, so the request stops counting as outstanding even
            // when its tile has gone.
            ask->forget();
            // A tile gone meanwhile has its picture decoded when it shows again, not now for nobody.
            if (ask->dropped || ask->grid.expired() || ask->file.expired())
                return;
            // The tile shows its placeholder until the picture comes off its worker. The decode's end holds the
            // ask weakly: the ask holds the decode.
            std::weak_ptr<Ask> asked = ask;
            ask->decode = VoruzaFileBrowserThumbnails::showWhileHeld(
                ask->file, ask->key, data,
                [asked, fromCache](const std::shared_ptr<VoruzaAssetFile>& file,
                                   const std::optional<cg::Image>& image) {
                    auto ask = asked.lock();
                    if (ask && !ask->grid.expired() && ask->done)
                        ask->done(file, image, fromCache);
                });
        },
        [ask] { ask->forget(); },
        [ask](const ns::ErrorPtr&) {
            auto file = ask->file.lock();
            if (file)
                file->setRenderable(false);
            // Reported with no image and as if cached, so the completion goes to the tile that
            // asked and checks its id instead of looking up the path.
            if (file && ask->done)
                ask->done(file, std::nullopt, true);
            ask->forget();
        });
    return ns::Connection([ask] { ask->drop(); });
}

// Cancels a file's request and sends it again at the given priority. The cancel comes before the
// new entry is noted: whether the old request answers at once or later, its serial can no longer
// clear the new one.
void VoruzaFileBrowserGridViewController::requeue(const std::shared_ptr<VoruzaAssetFile>& file, int priority)
{
    file->cancelRenditionRequest();
    // Asked again without a completion, so the rendition still reaches the cache for the tile's return.
    const std::string guid = file->GUID().value_or("");
    // There is no path here to take the section from; the grid's tiles are in section 0, so this
    // gives the same size the tile asked for.
    const ui::Size size =
        thumbnailSizeForAssetWithDimensions(pixelDimension(*file, "width"), pixelDimension(*file, "height"), 0);
    const std::uint64_t serial = noteRequest(guid, file);
    std::weak_ptr<VoruzaFileBrowserGridViewController> weak =
        std::static_pointer_cast<VoruzaFileBrowserGridViewController>(shared_from_this());
    const auto forget = [weak, guid, serial] {
        if (auto me = weak.lock())
            me->forgetRequest(guid, serial);
    };
    file->getRenditionWithType(
        VoruzaAssetFileRenditionTypePNG, size, priority, nullptr,
        [forget](const std::optional<ns::Data>&, bool) { forget(); }, forget,
        [forget](const ns::ErrorPtr&) { forget(); });
}

void VoruzaFileBrowserGridViewController::collectionViewDidEndDisplayingCell(ui::CollectionView&,
                                                                             ui::CollectionViewCell& cell,
                                                                             const ns::IndexPath&)
{
    auto* tile = dynamic_cast<VoruzaFileBrowserGridViewAssetViewCell*>(&cell);
    if (!tile)
        return;
    // The ask is dropped before the request is renewed, so nothing more is decoded for a tile that
    // is off screen. Files whose thumbnail has already come have no entry left and are not asked
    // for again.
    tile->dropThumbnailAsk();
    auto found = requestedThumbnails_.find(tile->guid());
    if (found == requestedThumbnails_.end())
        return;
    // Copied out of the map because requeue replaces the entry, and the cancel inside it may erase
    // it; the file must outlive both.
    auto file = found->second;
    requeue(file, kScrolledAwayPriority);
}

void VoruzaFileBrowserGridViewController::scrollViewDidScroll(ui::ScrollView& view)
{
    // Distance the content can travel. With content 3000 high in a view of 1000 it is 2000, and
    // the next page is asked for once the offset passes 1600. Content that fits the view never
    // asks from here.
    const double scrollable = view.contentSize().height - view.bounds().height();
    if (scrollable <= 0)
        return;
    const double reached = std::min(1.0, view.contentOffset().y / scrollable);
    if (reached <= kPageAt || !VoruzaNetworkReachability::sharedNetworkReachability()->isOnline())
        return;
    if (auto source = dataSource())
        (void)source->loadNextPage(); // ignored while a page loads or when none is left
}

bool VoruzaFileBrowserGridViewController::collectionViewShouldSelectItemAtIndexPath(ui::CollectionView&,
                                                                                    const ns::IndexPath&)
{
    // Taps reach the grid through its recogniser, which the view's own selection would beat to the tile, opening it
    // at the tile's corner; the grid selects tiles itself.
    return false;
}

bool VoruzaFileBrowserGridViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    auto grid = collectionView();
    // A tap that ended after the grid left the window (its source header chose another source) opens nothing.
    return grid && grid->window() && grid->indexPathForItemAtPoint(recognizer.locationInView(grid.get())).has_value();
}

// Repeats the window and path checks, as the grid may have changed between the tap's beginning and
// its recognition.
void VoruzaFileBrowserGridViewController::handleTap(ui::GestureRecognizer& recognizer)
{
    auto grid = collectionView();
    if (recognizer.state() != ui::GestureRecognizerStateRecognized || emptyCollection_ || !grid || !grid->window())
        return;
    const auto path = grid->indexPathForItemAtPoint(recognizer.locationInView(grid.get()));
    if (!path)
        return;
    auto cell = grid->cellForItemAtIndexPath(*path);
    if (!cell)
        return;
    // The point is given in the tile's own coordinates, because it is compared with the tile's
    // checkmark frame.
    handleSelectionAtIndexPath(*path, recognizer.locationInView(cell.get()));
}

void VoruzaFileBrowserGridViewController::requeueAll(int priority)
{
    // A copy: each request asked again replaces its own entry.
    const auto outstanding = requestedThumbnails_;
    for (const auto& [guid, file] : outstanding)
        requeue(file, priority);
}

// A folder is opened through the segue. A file the filter rules out is ignored; otherwise a tap on
// the checkmark in multi-select mode toggles it, and a tap anywhere else on the tile opens the
// viewer, also in that mode.
void VoruzaFileBrowserGridViewController::handleSelectionAtIndexPath(const ns::IndexPath& path, cg::Point point)
{
    auto grid = collectionView();
    auto asset = itemAt(path);
    if (!grid || !asset)
        return;
    auto cell = grid->cellForItemAtIndexPath(path);
    if (std::dynamic_pointer_cast<VoruzaAssetFolder>(asset)) {
        // Outstanding thumbnails are moved to the folder-opened priority before the segue starts,
        // while the map still describes this grid's requests.
        requeueAll(kFolderOpenedPriority);
        lastIndexPath_ = path;
        auto folderTile = std::dynamic_pointer_cast<VoruzaFileBrowserGridViewFolderViewCell>(cell);
        if (folderTile)
            folderTile->showHighlightOverlayView();
        performSegueWithIdentifier(VoruzaUXFileBrowser::kLoadFolderSegue, cell);
        return;
    }
    lastVerticalContentOffset_ = long(grid->contentOffset().y);
    auto file = std::dynamic_pointer_cast<VoruzaAssetFile>(asset);
    if (!file || excluded(*file))
        return;
    auto tile = std::dynamic_pointer_cast<VoruzaFileBrowserGridViewAssetViewCell>(cell);
    if (VoruzaFileBrowserAssetSelectionState::isMultiSelectModeActive() && tile &&
        ui::rectContainsPoint(tile->multiSelectCheckmarkFrame(), point)) {
        // Four records change together: the grid's selection, the tile's look, the learned last
        // selection and the shared selection state. fileCell restores ticks from the last of
        // these, so leaving it out would bring an old tick back on reuse.
        if (tile->isSelected()) {
            grid->deselectItemAtIndexPath(path, false);
            tile->setSelected(false);
            VoruzaCommonLearnedSettings::setLastSelectedItemGUID(std::nullopt);
            VoruzaCommonLearnedSettings::setLastSelectedIndexPath(std::nullopt);
            VoruzaFileBrowserAssetSelectionState::removeSelectedAsset(file);
        } else {
            grid->selectItemAtIndexPath(path, false, ui::CollectionViewScrollPositionNone);
            tile->setSelected(true);
            VoruzaCommonLearnedSettings::setLastSelectedItemGUID(file->GUID());
            VoruzaCommonLearnedSettings::setLastSelectedIndexPath(path);
            VoruzaFileBrowserAssetSelectionState::addSelectedAsset(file);
        }
        return;
    }
    if (tile)
        tile->showHighlightOverlayView();
    openFile(file, path);
}

// Pushes the full viewer for a file, sharing this grid's data source with it. Without a viewer
// scene, navigation controller or source nothing is pushed.
void VoruzaFileBrowserGridViewController::openFile(const std::shared_ptr<VoruzaAssetFile>& file,
                                                   const ns::IndexPath& path)
{
    if (requestedThumbnails_.count(file->GUID().value_or("")))
        file->cancelRenditionRequest();
    auto scene = VoruzaUXCommon::instantiateViewControllerWithIdentifier(
        VoruzaCommonAssetOneUpViewerConfiguration::kStoryboardIdentifier);
    auto* viewer = dynamic_cast<VoruzaCommonAssetOneUpViewerConfiguration*>(scene.get());
    if (!VoruzaNetworkReachability::sharedNetworkReachability()->isOnline())
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAssetBrowserHideOfflinePopupNotification);
    auto navigation = assetBrowserNavigationController();
    auto source = dataSource();
    if (!viewer || !navigation || !source)
        return;
    viewer->setShowInfoButton(true);
    viewer->setShowMultiSelect(VoruzaFileBrowserAssetSelectionState::isMultiSelectModeSupported());
    viewer->setDataSource(source);
    const auto& purified = source->purifiedAssetsToDisplay();
    // The index is looked up in this list because the path's item counts the grid's listing,
    // folders included. The comparison is by pointer, so a different object for the same file is
    // not found, and the viewer then starts at 0.
    const auto at = std::find(purified.begin(), purified.end(), file);
    viewer->setStartingIndex(at == purified.end() ? 0 : std::size_t(at - purified.begin()));
    viewer->setAssetBrowserNavigationController(navigation);
    // Lets viewWillAppear find the tile and take off its highlight when the viewer is closed.
    lastIndexPath_ = path;
    navigation->pushViewController(scene, true);
}

// Runs while the folder segue is performed, with the tapped tile as sender. The folder is found
// again through the tile's path, so the tile must still be in the grid; if it is not, the
// destination gets no folder, delegate or cloud.
void VoruzaFileBrowserGridViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender)
{
    if (auto grid = collectionView())
        lastVerticalContentOffset_ = long(grid->contentOffset().y);
    auto destination =
        std::dynamic_pointer_cast<VoruzaFileBrowserContainerViewController>(segue.destinationViewController());
    auto* cell = dynamic_cast<ui::CollectionViewCell*>(sender);
    if (!destination || !cell || !collectionView())
        return;
    const auto path = collectionView()->indexPathForCell(*cell);
    auto folder = path ? std::dynamic_pointer_cast<VoruzaAssetFolder>(itemAt(*path)) : nullptr;
    if (!folder)
        return;
    destination->setTargetFolder(folder);
    destination->setAssetBrowserDelegate(assetBrowserDelegate());
    destination->setAssetBrowserNavigationController(assetBrowserNavigationController());
    destination->setCloud(cloud());
}

void VoruzaFileBrowserGridViewController::selectedAssetCountChangeNotificationHandler()
{
    auto grid = collectionView();
    // Single ticks are handled where they are tapped. This acts once no asset is selected any
    // more, so that clearing the selection elsewhere also clears the grid.
    if (!grid || VoruzaFileBrowserAssetSelectionState::isAssetSelected())
        return;
    for (const auto& path : grid->indexPathsForSelectedItems()) {
        grid->deselectItemAtIndexPath(path, false);
        // A selected path may be off screen and have no tile; deselecting it in the grid is then
        // enough.
        if (auto tile =
                std::dynamic_pointer_cast<VoruzaFileBrowserGridViewAssetViewCell>(grid->cellForItemAtIndexPath(path)))
            tile->setSelected(false);
    }
}

// Online, the refresh is only announced, and the spinner turns until the end notification observed
// since viewWillAppear. Offline no refresh is announced, so the spinner is stopped at once.
void VoruzaFileBrowserGridViewController::pullToRefresh()
{
    if (VoruzaNetworkReachability::sharedNetworkReachability()->isOnline())
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaUXBeginRefreshNotification);
    else
        refreshControl_->endRefreshing();
}

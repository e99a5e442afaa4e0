/*
 * Shows one album of a photo service as a scrolling grid, page by page, with its thumbnails, empty
 * state, footer and error view. A container page embeds the grid through a segue and hands it the
 * collection. Scrolling, the one-up viewer or a repetitive service asks for a page;
 * loadAssetsOnPage lets one through while queryForMoreData_ is open, and the answer goes into
 * assets_, the collection view and the viewer's data source. The gate, nextPage_ and assetsLoaded_
 * are shared by the paging methods, and emptyCollection_ switches the layout answers to one
 * full-size cell. Blocks that outlive a call hold the grid weakly.
 */
#include "ui/photo/VoruzaPhotoAssetsViewController.h"

#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Nib.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/RefreshControl.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/common/VoruzaCommonErrorViewController.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/photo/VoruzaPhotoBrowserSupport.h"
#include "ui/photo/VoruzaUXPhotoBrowser.h"

#include <cmath>

using namespace voruzaphoto;

namespace {

using Grid = VoruzaPhotoAssetsViewController;

constexpr int kThumbnailPriority = 0;
// Lower than kThumbnailPriority, so a thumbnail that has scrolled away queues behind the ones on
// screen.
constexpr int kOffScreenThumbnailPriority = -8;
constexpr double kDuplicateShare = 0.7;
// The browser container hides its offline popup when told so.
constexpr const char kHideOfflinePopupNotification[] = "HideOfflinePopupNotification";
constexpr const char kNoPreview[] = "collection-cell-no-preview-image";

bool isLandscape(ui::InterfaceOrientation orientation)
{
    return orientation == ui::InterfaceOrientation::LandscapeLeft ||
           orientation == ui::InterfaceOrientation::LandscapeRight;
}

// A size of the photo's payload as the service wrote it; none when absent.
std::optional<double> metadataSize(const VoruzaPhotoAsset& photo, const char* key)
{
    // Absent metadata, an absent key and a value that is not a number all give none, and the
    // layout then falls back to a square tile.
    const auto& metadata = photo.metadata();
    if (!metadata || !metadata->containsKey(key))
        return std::nullopt;
    const ns::Value value = metadata->objectForKey(key);
    if (!value.isNumber())
        return std::nullopt;
    // The value passes through single precision, so a whole number above 16777216 can be rounded:
    // 16777217 comes back as 16777216.
    return double(float(value.doubleValue()));
}

} // namespace

// The photo button.

std::shared_ptr<VoruzaPhotoAssetButton> VoruzaPhotoAssetButton::create()
{
    auto button = make<VoruzaPhotoAssetButton>();
    button->setBackgroundColor(ui::Color{0, 0, 0, 0});
    return button;
}

// The photo cell.

std::shared_ptr<VoruzaPhotoAssetViewCell> VoruzaPhotoAssetViewCell::create()
{
    auto cell = make<VoruzaPhotoAssetViewCell>();
    cell->setUpCell();
    cell->imageView_ = ui::ImageView::create();
    cell->imageView_->setClipsToBounds(true);
    cell->imageView_->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    cell->imageView_->setBackgroundColor(VoruzaCommonColorWithHexString::colorWithHexString("#EAEFF1", 1.0));
    cell->button_ = VoruzaPhotoAssetButton::create();
    cell->contentView()->addSubview(cell->imageView_);
    cell->contentView()->addSubview(cell->button_);
    return cell;
}

// True for the no-preview picture as well as for a real thumbnail, since both are set on the same
// image view. Late downloads ask this before they draw, so whichever picture came first stays.
bool VoruzaPhotoAssetViewCell::showsImage() const
{
    return !imageView_->image().isNull();
}

void VoruzaPhotoAssetViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    contentView()->setFrame(bounds());
    imageView_->setFrame(bounds());
    button_->setFrame(bounds());
}

// Clears what the last photo left behind. With asset_ null, a thumbnail still on its way no longer
// matches this cell, and with the image gone showsImage is false again. The background is put back
// because the no-preview look turns it white; the content mode needs no reset, as displayThumbnail
// sets it in both of its cases.
void VoruzaPhotoAssetViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    asset_ = nullptr;
    imageView_->setImage(cg::Image());
    imageView_->setAlpha(1.0);
    imageView_->setBackgroundColor(VoruzaCommonColorWithHexString::colorWithHexString("#EAEFF1", 1.0));
}

// Puts a thumbnail on the tile, or the no-preview picture when image is none. A thumbnail fills
// the tile and may be cropped, while the no-preview picture keeps its own size in the centre on
// white. With animated set, the picture fades in to alpha; otherwise it appears at once.
void VoruzaPhotoAssetViewCell::displayThumbnail(const std::optional<cg::Image>& image, double alpha, bool animated)
{
    cg::Image shown;
    if (image) {
        imageView_->setContentMode(ui::ViewContentMode::ScaleAspectFill);
        shown = *image;
    } else {
        shown = VoruzaUXAssetBrowserImpl::imageNamed(kNoPreview).value_or(cg::Image());
        imageView_->setContentMode(ui::ViewContentMode::Center);
        imageView_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    }
    // Made transparent before the new image goes in, so the picture is not seen at full strength
    // ahead of the fade.
    imageView_->setAlpha(0);
    imageView_->setImage(shown);
    if (!animated) {
        imageView_->setAlpha(alpha);
        return;
    }
    // The animation holds the image view weakly, so a fade does not keep a discarded cell's view
    // alive.
    std::weak_ptr<ui::ImageView> weak = imageView_;
    ui::View::animateWithDuration(
        0.3, 0, 0,
        [weak, alpha] {
            if (auto view = weak.lock())
                view->setAlpha(alpha);
        },
        nullptr);
}

// The empty-album cell.

std::shared_ptr<VoruzaPhotoEmptyCollectionCell> VoruzaPhotoEmptyCollectionCell::create()
{
    auto cell = make<VoruzaPhotoEmptyCollectionCell>();
    cell->setUpCell();
    cell->label_ = ui::Label::create();
    // Falls back to the system font of the same size when the named font cannot be found.
    cell->label_->setFont(cg::Font::fontWithName("VoruzaClean-Light", 20).value_or(cg::Font::systemFont(20)));
    cell->label_->setTextColor(kLabelColour);
    cell->label_->setTextAlignment(cg::TextAlignment::Center);
    cell->label_->setNumberOfLines(0);
    const std::string text = photoText("IDS_CAPTION_PHOTO_NO_ASSETS");
    cell->label_->setText(text);
    cell->setAccessibilityLabel(text);
    cell->icon_ = ui::ImageView::create();
    cell->contentView()->addSubview(cell->icon_);
    cell->contentView()->addSubview(cell->label_);
    return cell;
}

// Centres the icon, a gap of 16 and a 60 point text block as one group. In a 320 by 400 cell with
// an icon of 160 pixels at scale 2, the icon is 80 points, top is floor((400 - 80 - 16 - 60) / 2)
// = 122, the icon's left edge is 120, and the label starts at 122 + 80 + 16 = 218 with a width of
// 280.
void VoruzaPhotoEmptyCollectionCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    contentView()->setFrame(bounds());
    const ui::Rect area = bounds();
    const cg::Image& image = icon_->image();
    // Pixels divided by the image's scale give points. Without an image the icon counts as 0 by 0,
    // and the text is still placed.
    const ui::Size icon = image.isNull()
                              ? ui::Size{0, 0}
                              : ui::Size{double(image.width()) / image.scale(), double(image.height()) / image.scale()};
    const double textHeight = 60;
    const double top = std::floor((area.height() - icon.height - 16 - textHeight) / 2);
    icon_->setFrame({std::floor((area.width() - icon.width) / 2), top, icon.width, icon.height});
    // The width is held at zero or more, since a cell narrower than the two 20 point margins would
    // otherwise give a negative one.
    label_->setFrame({20, top + icon.height + 16, std::max(0.0, area.width() - 40), textHeight});
}

// Chooses between the empty-album and the offline message by the connection at this moment. The
// grid calls it each time it hands out the cell, so a reload is what brings the message up to
// date.
void VoruzaPhotoEmptyCollectionCell::refreshMessage()
{
    if (isOnline()) {
        label_->setText(photoText("IDS_CAPTION_PHOTO_NO_ASSETS"));
        icon_->setImage(
            VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-empty-collection-thumbnail").value_or(cg::Image()));
    } else {
        label_->setText(commonText("IDS_CAPTION_NO_INTERNET_CONNECTION"));
        icon_->setImage(VoruzaUXCommon::imageNamed("offline-yield-sign").value_or(cg::Image()));
    }
    // The two icons may differ in size, and layoutSubviews derives both frames from the icon.
    setNeedsLayout();
}

// The album's page.

std::shared_ptr<VoruzaPhotoAssetsViewContainerViewController> VoruzaPhotoAssetsViewContainerViewController::create()
{
    return make<VoruzaPhotoAssetsViewContainerViewController>();
}

void VoruzaPhotoAssetsViewContainerViewController::registerScenes()
{
    VoruzaUXPhotoBrowser::registerScene(kSceneIdentifier, [] { return create(); });
    VoruzaUXPhotoBrowser::registerScene(VoruzaPhotoAssetsViewController::kSceneIdentifier,
                                        [] { return VoruzaPhotoAssetsViewController::create(); });
}

// Ties the container's scene to the grid's scene. Both identifiers must match those given to
// registerScenes, or the embed has no scene to create.
void VoruzaPhotoAssetsViewContainerViewController::registerSegues()
{
    ui::Storyboard::Segue embed;
    embed.identifier = kEmbedSegue;
    embed.kind = ui::StoryboardSegueKind::Embed;
    embed.destination = VoruzaPhotoAssetsViewController::kSceneIdentifier;
    VoruzaUXPhotoBrowser::registerSegue(kSceneIdentifier, embed);
}

// Finds the embedded grid among the children by its type; null until the embed segue has added it.
std::shared_ptr<VoruzaPhotoAssetsViewController> VoruzaPhotoAssetsViewContainerViewController::grid() const
{
    for (const auto& child : childViewControllers())
        if (auto grid = std::dynamic_pointer_cast<VoruzaPhotoAssetsViewController>(child))
            return grid;
    return nullptr;
}

void VoruzaPhotoAssetsViewContainerViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(ui::Color{1, 1, 1, 1});
    setView(root);
}

void VoruzaPhotoAssetsViewContainerViewController::viewWillAppear(bool animated)
{
    VoruzaAssetBrowserViewController::viewWillAppear(animated);
    // An absent collection or one without a name gives an empty title.
    const std::string name = collection_ ? collection_->name().value_or("") : std::string();
    setTitle(name);
    if (auto navigation = navigationController())
        if (auto top = navigation->navigationBar()->topItem())
            top->setTitle(name);
}

// Hands the grid what it works with. The grid's viewDidLoad reads the collection for its title and
// loads the first page from it, so the collection has to be set before the grid's view loads; a
// grid without one shows as an empty album.
void VoruzaPhotoAssetsViewContainerViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object*)
{
    auto grid = std::dynamic_pointer_cast<VoruzaPhotoAssetsViewController>(segue.destinationViewController());
    if (!grid)
        return;
    grid->setCollection(collection_);
    grid->setAssetBrowserDelegate(assetBrowserDelegate());
    grid->setAssetBrowserNavigationController(assetBrowserNavigationController());
    grid->setContainerViewController(
        std::static_pointer_cast<VoruzaPhotoAssetsViewContainerViewController>(shared_from_this()));
}

// The grid.

std::shared_ptr<VoruzaPhotoAssetsViewController> VoruzaPhotoAssetsViewController::create()
{
    return make<VoruzaPhotoAssetsViewController>();
}

// Gives blocks a way back to the grid without owning it. It relies on shared_from_this, so the
// grid must already be held by a shared pointer, as create makes it; calling this from the
// constructor would throw.
std::weak_ptr<VoruzaPhotoAssetsViewController> VoruzaPhotoAssetsViewController::weakSelf()
{
    return std::static_pointer_cast<VoruzaPhotoAssetsViewController>(shared_from_this());
}

// An empty album has one column for its single message cell. Otherwise a phone shows 2 in either
// orientation, and a pad shows 5 in landscape and 4 in portrait. The answer depends on
// emptyCollection_, so callers set that flag first.
long VoruzaPhotoAssetsViewController::columnCountFor(ui::InterfaceOrientation orientation) const
{
    if (emptyCollection_)
        return 1;
    if (!isPad())
        return 2;
    return isLandscape(orientation) ? 5 : 4;
}

void VoruzaPhotoAssetsViewController::setColumns(long count)
{
    // Kept even while there is no layout yet, because loadView is what creates the layout.
    columnCount_ = count;
    if (layout_)
        layout_->setColumnCount(count);
}

void VoruzaPhotoAssetsViewController::loadView()
{
    layout_ = ui::CollectionViewWaterfallLayout::create();
    collectionView_ = ui::CollectionView::create(ui::Screen::mainScreen()->bounds(), layout_);
    collectionView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    collectionView_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    collectionView_->registerClass<VoruzaPhotoAssetViewCell>(VoruzaPhotoAssetViewCell::kReuseIdentifier);
    collectionView_->registerClass<VoruzaPhotoEmptyCollectionCell>(VoruzaPhotoEmptyCollectionCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<Grid>(shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    // The cast goes through the waterfall delegate first, the interface by which the grid also
    // answers the layout's questions on sizes, insets and footers.
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateWaterfallLayout>(self)));
    setView(collectionView_);
}

void VoruzaPhotoAssetsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The unset value means that no page has been answered yet, as distinct from a loaded album
    // without photos. updateOneUpDataSource stays silent while it is unset.
    assets_ = std::nullopt;
    uniqueAssets_.clear();
    requestedThumbnails_.clear();
    collectionView_->setBounces(true);
    collectionView_->setAlwaysBounceVertical(true);
    // The one-up viewer's back button has no title.
    auto back = ui::BarButtonItem::createWithTitle("", ui::BarButtonItemStyle::Plain, {});
    if (auto container = containerViewController())
        container->navigationItem()->setBackBarButtonItem(back);
    navigationItem()->setBackBarButtonItem(back);
    refresh_ = ui::RefreshControl::create();
    refresh_->addAction(ui::ControlEventValueChanged, std::static_pointer_cast<Grid>(shared_from_this()),
                        &Grid::refreshPulled);
    collectionView_->addSubview(refresh_);
    setColumns(columnCountFor(statusBarOrientation()));
    const double spacing = isPad() ? 16 : 11;
    const double inset = isPad() ? 15 : 11;
    layout_->setMinimumInteritemSpacing(spacing);
    layout_->setMinimumColumnSpacing(spacing);
    layout_->setSectionInset({inset, inset, inset, inset});
    navigationItem()->setTitle(collection_ ? collection_->name().value_or("") : std::string());
    // Read before loadFirstPage below, which passes the order on to the service.
    sortType_ = VoruzaCommonLearnedSettings::lastPhotosSortType();
    // Registered before the first load, since a footer can be dequeued as soon as pages are asked
    // for.
    collectionView_->registerNibForSupplementaryViewOfKind(
        ui::Nib::nibWithNibName(VoruzaAssetBrowserLoadingFooterView::kNib, VoruzaUXAssetBrowserImpl::frameworkBundle()),
        ui::CollectionElementKindSectionFooter, VoruzaAssetBrowserCollectionViewController::kFooterIdentifier);
    loadFirstPage(nullptr);
}

void VoruzaPhotoAssetsViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // The grid starts below the browser's bar.
    if (auto navigation = navigationController(); navigation && !navigation->isNavigationBarHidden()) {
        auto inset = collectionView_->contentInset();
        // Only a changed bar height moves the grid. With the bar ending at 64, the top inset
        // becomes 64 and the offset -64, which puts the first row right under the bar. On a later
        // return with the same bar nothing is touched, so the scroll position survives a visit to
        // the viewer.
        if (inset.top != navigation->navigationBar()->frame().maxY()) {
            inset.top = navigation->navigationBar()->frame().maxY();
            collectionView_->setContentInset(inset);
            collectionView_->setContentOffset({0, -inset.top});
        }
    }
    auto weak = weakSelf();
    // The observer is kept in online_ from appearing to disappearing, so wentOnline serves the
    // grid while it shows.
    online_ = ns::NotificationCenter::defaultCenter().addObserver(VoruzaNetworkReachabilityOnlineNotification, nullptr,
                                                                  [weak](const ns::Notification& notice) {
                                                                      if (auto self = weak.lock())
                                                                          self->wentOnline(notice);
                                                                  });
}

void VoruzaPhotoAssetsViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    online_ = {};
}

void VoruzaPhotoAssetsViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                       double duration)
{
    ui::ViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Uses the orientation being turned to, so the new column count is in place while the rotation
    // runs.
    setColumns(columnCountFor(orientation));
}

void VoruzaPhotoAssetsViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    ui::ViewController::didRotateFromInterfaceOrientation(orientation);
    // The message cell takes its size from the view's frame, which has its new value only after
    // the rotation; the reload makes the layout ask for it again.
    if (emptyCollection_)
        reloadCrossDissolving(nullptr);
}

// Reloads the collection view inside a cross dissolve and calls completion afterwards. Paging
// relies on that order: callers reopen queryForMoreData_ in completion, so that no new page is
// asked for while the grid is still changing.
void VoruzaPhotoAssetsViewController::reloadCrossDissolving(std::function<void()> completion)
{
    auto grid = collectionView_;
    transitionCrossDissolve(
        grid, kDissolveSeconds, [grid] { grid->reloadData(); }, std::move(completion));
}

void VoruzaPhotoAssetsViewController::stopContainerSpinnerLater()
{
    // Held weakly, so the queued call does nothing once the page is gone.
    std::weak_ptr<VoruzaPhotoAssetsViewContainerViewController> container = container_;
    ns::dispatch::async(ns::dispatch::mainQueue(), [container] {
        if (auto shown = container.lock())
            shown->stopLoadingSpinner();
    });
}

void VoruzaPhotoAssetsViewController::refreshPulled()
{
    if (auto container = containerViewController())
        container->stopLoadingSpinner();
    // Offline, the photos already loaded stay as they are. Going on to loadFirstPage would reset
    // the paging state for a request that cannot succeed.
    if (!isOnline()) {
        refresh_->endRefreshing();
        return;
    }
    auto weak = weakSelf();
    // loadFirstPage calls the block after a success and after a failure alike, so the refresh
    // control stops turning in both cases.
    loadFirstPage([weak] {
        if (auto self = weak.lock())
            self->refresh_->endRefreshing();
    });
}

void VoruzaPhotoAssetsViewController::didSelectChangeSortType(long sortType)
{
    sortType_ = sortType;
    collectionView_->setContentOffset({0, 0});
    loadFirstPage(nullptr);
}

// Pages.

void VoruzaPhotoAssetsViewController::loadItems()
{
    // This is also the way in from the error view's retry button, whose spinner has to stop before
    // the view is taken down by loadFirstPage.
    if (auto error = errorViewController())
        error->stopSpinner();
    // The control is created in viewDidLoad and is null before that.
    if (refresh_)
        refresh_->endRefreshing();
    loadFirstPage(nullptr);
}

void VoruzaPhotoAssetsViewController::wentOnline(const ns::Notification&)
{
    // The flag turns true when a page has been answered, not when it is asked for. If the first
    // page has arrived, only the error view has to go; if it has not, the album is loaded from the
    // start.
    if (initialQueryRequested_)
        hideFullScreenErrorView();
    else
        loadItems();
}

// Starts the album over: resets the paging state, asks for the count and the first page side by
// side, and calls completion once the page has succeeded or failed. assets_ and uniqueAssets_ are
// left alone until the new page arrives, so a refresh keeps the old photos on screen meanwhile.
void VoruzaPhotoAssetsViewController::loadFirstPage(std::function<void()> completion)
{
    hideFooter();
    hideFullScreenErrorView();
    assetsLoaded_ = false;
    // Opened by force, so a reload gets through loadAssetsOnPage even when an earlier page had
    // closed the gate. initialQueryRequested_ and nextPage_ must be reset with it, or the call
    // would be taken for the end of the album.
    queryForMoreData_ = true;
    initialQueryRequested_ = false;
    emptyCollection_ = false;
    nextPage_ = nullptr;
    totalNumberOfPhotos_ = 0;
    immediateRequests_ = 0;
    if (auto container = containerViewController())
        container->startLoadingSpinner();
    auto weak = weakSelf();
    // The count and the page can be answered in either order. A count of 120 arriving after a
    // first page of 50 replaces the 50 noted below; arriving before, it is kept, because that step
    // fills in a total of 0 only.
    if (auto session = collection_ ? VoruzaPhotoSession::sessionOf(collection_->cloud()) : nullptr)
        (void)session->getAssetCountInCollection(collection_, 0, ns::OperationQueue::mainQueue(),
                                                 [weak](const std::uint64_t& count, const ns::ErrorPtr& error) {
                                                     // A failed count leaves it to the photos loaded.
                                                     if (auto self = weak.lock(); self && !error) {
                                                         self->totalNumberOfPhotos_ = (unsigned long)count;
                                                         self->updateOneUpDataSource();
                                                     }
                                                 });
    // Sort type 1 asks for the album order; other values are folded into 0, the service's default
    // order.
    loadAssetsOnPage(
        nullptr, sortType_ == 1 ? 1 : 0,
        [weak, completion](const std::optional<VoruzaPhotoCollection::Assets>& photos) {
            auto self = weak.lock();
            if (!self)
                return;
            self->stopContainerSpinnerLater();
            // Set ahead of setColumns and the reload, as the column count, the number of items and
            // the kind of cell all follow from it.
            self->emptyCollection_ = !photos || photos->empty();
            self->assets_ = photos.value_or(VoruzaPhotoCollection::Assets{});
            if (self->totalNumberOfPhotos_ == 0)
                self->totalNumberOfPhotos_ = (unsigned long)self->assets_->size();
            // Built afresh from the page that replaces assets_. Ids left from before would make
            // appendAssets drop photos that are no longer in the grid.
            self->uniqueAssets_.clear();
            for (const auto& photo : *self->assets_)
                if (photo && photo->GUID())
                    self->uniqueAssets_.insert(*photo->GUID());
            self->setColumns(self->columnCountFor(statusBarOrientation()));
            self->updateOneUpDataSource();
            self->reloadCrossDissolving([weak] {
                if (auto me = weak.lock()) {
                    // The gate closed by loadAssetsOnPage opens again only now, after the
                    // dissolve. A viewer that wanted a page in the meantime was turned away, so it
                    // gets its turn here.
                    me->queryForMoreData_ = true;
                    me->askForWaitingPages();
                }
            });
            if (completion)
                completion();
        },
        [weak, completion](const ns::ErrorPtr& error) {
            auto self = weak.lock();
            if (!self)
                return;
            self->stopContainerSpinnerLater();
            // The other order fails as the album order does: the error view says why nothing shows.
            self->showFullscreenErrorView(error);
            // Offline in the default order, the grid also switches to its single message cell,
            // which then shows the offline text. In album order the grid keeps its present
            // contents under the error view.
            if (self->sortType_ != 1 && !isOnline()) {
                self->emptyCollection_ = true;
                self->setColumns(1);
                self->collectionView_->reloadData();
            }
            // loadAssetsOnPage leaves the gate closed after a failure; without this, scrolling
            // could not ask again.
            self->queryForMoreData_ = true;
            if (completion)
                completion();
        });
}

// Asks the service for one page, with queryForMoreData_ as the gate that keeps requests from
// overlapping. While it is closed the call returns and neither block runs. onSuccess gets none at
// the end of the album and a list otherwise. After an answer from the service the gate stays
// closed, and the caller reopens it when its grid update is done; the two early exits below reopen
// it themselves and call onSuccess before this method returns.
void VoruzaPhotoAssetsViewController::loadAssetsOnPage(const VoruzaPhotoPage::Ptr& page, long sortType,
                                                       AssetsBlock onSuccess, ErrorBlock onError)
{
    if (!queryForMoreData_)
        return;
    queryForMoreData_ = false;
    // A null nextPage_ has two meanings, told apart by the flag: before the first answer it stands
    // for the first page, afterwards for no further page. Say page one names A as next and A names
    // none: the call after that ends here without asking the service.
    if (initialQueryRequested_ && !nextPage_) {
        // The album has ended.
        queryForMoreData_ = true;
        if (onSuccess)
            onSuccess(std::nullopt);
        return;
    }
    // Without a collection the answer is an empty list rather than none, so loadFirstPage shows
    // the empty album.
    if (!collection_) {
        queryForMoreData_ = true;
        if (onSuccess)
            onSuccess(VoruzaPhotoCollection::Assets{});
        return;
    }
    auto weak = weakSelf();
    collection_->listAssetsOnPage(
        page, sortType == 1 ? VoruzaPhotoCollectionSortType::AlbumOrder : VoruzaPhotoCollectionSortType::Default,
        kPageSize, VoruzaPhotoAssetFlag::All,
        [weak, onSuccess](const VoruzaPhotoCollection::Assets& photos, const VoruzaPhotoPage::Ptr&,
                          const VoruzaPhotoPage::Ptr& next) {
            auto self = weak.lock();
            if (!self)
                return;
            self->initialQueryRequested_ = true;
            // nextPage_ still holds the page this request was for, so the comparison has to come
            // before nextPage_ is overwritten. Without it, a service that keeps naming the same
            // page would be asked for it without end.
            if (self->nextPage_ && next && next->isEqualToPage(*self->nextPage_)) {
                // The service handed back the page just asked for: nothing follows.
                self->nextPage_ = nullptr;
                if (onSuccess)
                    onSuccess(std::nullopt);
                return;
            }
            self->nextPage_ = next;
            if (onSuccess)
                onSuccess(photos);
        },
        [weak, onError](const ns::ErrorPtr& error) {
            if (!weak.expired() && onError)
                onError(error);
        });
}

// Loads the page after the last one and appends it. Scrolling, the one-up viewer and appendAssets
// all come through here, and once assetsLoaded_ is set the call does nothing until loadFirstPage
// clears it.
void VoruzaPhotoAssetsViewController::loadNextPageOfData()
{
    if (assetsLoaded_)
        return;
    showLoadingFooter();
    auto weak = weakSelf();
    loadAssetsOnPage(
        nextPage_, sortType_ == 1 ? 1 : 0,
        [weak](const std::optional<VoruzaPhotoCollection::Assets>& photos) {
            auto self = weak.lock();
            if (!self)
                return;
            // None marks the end of the album. assetsLoaded_ is set before the viewer is told,
            // because updateOneUpDataSource then reports the number of loaded photos instead of
            // the service's count.
            if (!photos) {
                self->assetsLoaded_ = true;
                self->hideFooter();
                self->updateOneUpDataSource();
                return;
            }
            // True when appendAssets has already gone on to the next page by itself.
            const bool appendedMore = self->appendAssets(*photos);
            self->reloadCrossDissolving([weak, appendedMore] {
                auto me = weak.lock();
                // With a further page under way, that request owns the footer and the gate.
                // Opening the gate here would let the same page be asked for twice.
                if (!me || appendedMore)
                    return;
                me->hideFooter();
                me->queryForMoreData_ = true;
                me->askForWaitingPages();
            });
        },
        [weak](const ns::ErrorPtr&) {
            auto self = weak.lock();
            if (!self)
                return;
            // nextPage_ is unchanged after a failure, so the next scroll near the bottom asks for
            // the same page again.
            self->queryForMoreData_ = true;
            // The loading footer must go first, since showErrorFooter does nothing while a footer
            // is showing.
            self->hideFooter();
            self->showErrorFooter();
        });
}

// Adds the photos whose ids are not in the grid yet. When most of the page was known already, it
// asks for the next one at once, so the user does not scroll to the bottom and find nothing new.
// Returns true if it did so, which tells the caller to leave the footer and the gate alone.
bool VoruzaPhotoAssetsViewController::appendAssets(const VoruzaPhotoCollection::Assets& photos)
{
    if (!assets_)
        assets_ = VoruzaPhotoCollection::Assets{};
    std::size_t duplicates = 0;
    for (const auto& photo : photos) {
        if (!photo)
            continue;
        const std::string guid = photo->GUID().value_or("");
        if (uniqueAssets_.count(guid)) {
            ++duplicates;
            continue;
        }
        assets_->push_back(photo);
        // Entered as the loop goes, so a photo that appears twice within one page is also added
        // once.
        uniqueAssets_.insert(guid);
    }
    // Reached when neither the count request nor an earlier page gave a total; the photos loaded
    // so far then stand in for it.
    if (totalNumberOfPhotos_ == 0)
        totalNumberOfPhotos_ = (unsigned long)assets_->size();
    updateOneUpDataSource();
    // Of 10 photos, 7 known ones give 0.7 and count as mostly known, while 6 do not. The check for
    // an empty page comes first and avoids a division by zero.
    const bool mostlyKnown = !photos.empty() && double(duplicates) / double(photos.size()) >= kDuplicateShare;
    // A service that repeats its photos gets a few pages asked at once, then waits for the user's scroll.
    if (!mostlyKnown || immediateRequests_ >= kImmediateRequests) {
        // Back to zero both after a useful page and when the limit is reached, so the user's next
        // scroll starts a new run of immediate requests.
        immediateRequests_ = 0;
        return false;
    }
    ++immediateRequests_;
    // The page just received closed the gate, and its caller has not reopened it yet; without this
    // line the call below would be turned away.
    queryForMoreData_ = true;
    loadNextPageOfData();
    return true;
}

void VoruzaPhotoAssetsViewController::scrollViewDidScroll(ui::ScrollView& scroll)
{
    // The message cell has no pages after it, and before the first answer nextPage_ would still
    // mean the first page.
    if (emptyCollection_ || !initialQueryRequested_)
        return;
    // The share of the scrollable distance covered so far. With 2000 points of content in a 500
    // point view, an offset of 1210 gives 1210 / 1500, about 0.81, and asks for the next page; an
    // offset of 900 gives 0.6 and does not. Content exactly as tall as the view at offset 0 gives
    // 0 / 0, which the test below turns into 1, so a page is asked for.
    double ratio = scroll.contentOffset().y / (scroll.contentSize().height - scroll.bounds().height());
    if (!(ratio < 1))
        ratio = 1; // also what cannot be computed
    // This fires on many scroll steps in a row; the gate in loadAssetsOnPage lets the first
    // through and turns the others away while that page is under way.
    if (ratio > 0.8)
        loadNextPageOfData();
}

void VoruzaPhotoAssetsViewController::askForWaitingPages()
{
    // A one-up page past the loaded photos asked while a page was under way asks again once the grid can.
    if (oneUp_ && oneUp_->hasWaitingPages() && !assetsLoaded_)
        loadNextPageOfData();
}

// Gives an open one-up viewer the current photos and the total to page through. Called after
// changes to assets_, the total or assetsLoaded_; without a viewer or a first answer it does
// nothing.
void VoruzaPhotoAssetsViewController::updateOneUpDataSource()
{
    if (!oneUp_ || !assets_)
        return;
    VoruzaCommonAssetViewArrayDataSource::Items items(assets_->begin(), assets_->end());
    const unsigned long loaded = (unsigned long)assets_->size();
    // With a count of 120 and 50 photos loaded the viewer gets 120, so it can page past the loaded
    // ones. If the album then ends at 118, the viewer gets 118 and no places that never fill. The
    // maximum covers a count lower than what has already arrived.
    oneUp_->photosDidChange(std::move(items), assetsLoaded_ ? loaded : std::max(totalNumberOfPhotos_, loaded));
}

// The footer.

void VoruzaPhotoAssetsViewController::showLoadingFooter()
{
    // A footer already showing stays, so repeated scroll steps do not invalidate the layout each
    // time. An error footer therefore also stays up during the next attempt.
    if (showingFooter_)
        return;
    footerType_ = VoruzaAssetBrowserFooterType::Loading;
    showingFooter_ = true;
    layout_->invalidateLayout();
}

void VoruzaPhotoAssetsViewController::showErrorFooter()
{
    if (showingFooter_ || !isOnline())
        return;
    footerType_ = VoruzaAssetBrowserFooterType::Error;
    showingFooter_ = true;
    // The footer's place comes from its height, which the layout asks for again when invalidated.
    // The type is set beforehand because the footer reads it when it is dequeued.
    layout_->invalidateLayout();
}

void VoruzaPhotoAssetsViewController::hideFooter()
{
    if (!showingFooter_)
        return;
    showingFooter_ = false;
    layout_->invalidateLayout();
}

// The error view.

void VoruzaPhotoAssetsViewController::showFullscreenErrorView(const ns::ErrorPtr& error)
{
    // The spinner belongs to the browser and is stopped on a later turn of the main queue.
    // requester says whose spinner is meant; it is a plain pointer that keeps nothing alive.
    std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> delegate = delegate_;
    const void* requester = container_.lock().get();
    ns::dispatch::async(ns::dispatch::mainQueue(), [delegate, requester] {
        if (auto browser = delegate.lock())
            browser->stopAnimatingLoadingSpinnerFor(requester);
    });
    std::string key;
    // Two situations have a message: no connection, and a cloud that cannot be reached while
    // online, worded by whether the cloud is private. For other errors no view is shown, and one
    // still standing is removed.
    const bool network = error && error->domain() == VoruzaNetworkErrorDomain;
    if (!isOnline() || (network && error->code() == VoruzaNetworkErrorOffline))
        key = "IDS_CAPTION_NO_INTERNET_CONNECTION";
    else if (network && error->code() == VoruzaNetworkErrorNetworkErrorWhileOnline)
        key = collection_ && collection_->cloud() && collection_->cloud()->isPrivateCloud()
                  ? "IDS_CAPTION_CANNOT_REACH_PRIVATE_CLOUD"
                  : "IDS_CAPTION_CANNOT_REACH_PUBLIC_CLOUD";
    else {
        hideFullScreenErrorView();
        return;
    }
    const std::string text = commonText(key);
    if (text.empty()) {
        hideFullScreenErrorView();
        return;
    }
    // One error view at most: if it is already up, only its message changes.
    auto shown = errorViewController();
    if (!shown) {
        shown = std::dynamic_pointer_cast<VoruzaCommonErrorViewController>(
            VoruzaUXCommon::instantiateViewControllerWithIdentifier(VoruzaCommonErrorViewControllerIdentifier));
        if (!shown)
            return;
        errorView_ = shown;
        auto weak = weakSelf();
        // The grid holds this view and the view holds the handler, so a strong reference to the
        // grid would form a ring that never frees.
        shown->setRetryButtonHandler([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // The service is told to reconnect before the photos are asked for again. Without a
            // session or a service the load is still tried.
            if (auto session = self->collection_ ? VoruzaPhotoSession::sessionOf(self->collection_->cloud()) : nullptr)
                if (auto service = session->service())
                    service->reconnect();
            self->loadItems();
        });
        shown->view()->setFrame(view()->bounds());
        view()->addSubview(shown->view());
        addChildViewController(shown);
        shown->didMoveToParentViewController(this);
        if (auto container = containerViewController())
            container->navigationItem()->setRightBarButtonItems({});
        navigationItem()->setRightBarButtonItems({});
    }
    shown->setMessage(text);
}

// Takes the error view down in the order that view controller containment expects: notice to the
// child, then its view, then the child itself. Does nothing when no error view is up, so callers
// need not check.
void VoruzaPhotoAssetsViewController::hideFullScreenErrorView()
{
    auto shown = errorViewController();
    if (!shown)
        return;
    shown->willMoveToParentViewController(nullptr);
    shown->stopSpinner();
    shown->view()->removeFromSuperview();
    shown->removeFromParentViewController();
    errorView_.reset();
}

// Opening a photo.

void VoruzaPhotoAssetsViewController::showAsset(const std::shared_ptr<VoruzaPhotoAssetButton>& sender)
{
    if (!sender)
        return;
    if (!isOnline())
        ns::NotificationCenter::defaultCenter().postNotificationName(kHideOfflinePopupNotification);
    auto viewer = VoruzaUXCommon::instantiateViewControllerWithIdentifier(
        VoruzaCommonAssetOneUpViewerConfiguration::kStoryboardIdentifier);
    auto* configuration = dynamic_cast<VoruzaCommonAssetOneUpViewerConfiguration*>(viewer.get());
    if (!configuration)
        return;
    auto navigation = assetBrowserNavigationController();
    configuration->setAssetBrowserNavigationController(navigation);
    configuration->setShowMultiSelect(false);
    configuration->setShowInfoButton(false);
    // A negative item is taken as 0, as the cast to an unsigned type would turn it into a huge
    // index.
    configuration->setStartingIndex(std::size_t(std::max(0L, sender->indexPath().item)));
    oneUp_ = std::make_shared<VoruzaPhotoAssetBrowserViewDataSource>();
    auto weak = weakSelf();
    // False tells the viewer that nothing more will come, either because the album has ended or
    // because the grid is gone. The grid is captured weakly, since it owns oneUp_ and oneUp_ owns
    // this block.
    oneUp_->setNextPageLoader([weak] {
        auto self = weak.lock();
        if (!self || self->assetsLoaded_)
            return false;
        self->loadNextPageOfData();
        return true;
    });
    // Filled before the viewer receives it, so the starting index finds its photo there.
    updateOneUpDataSource();
    configuration->setDataSource(oneUp_);
    if (navigation)
        navigation->pushViewController(viewer, true);
}

// The grid's answers.

long VoruzaPhotoAssetsViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    // The single item is the message cell; the sizes, insets and cells below follow the same flag.
    if (emptyCollection_)
        return 1;
    return assets_ ? long(assets_->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaPhotoAssetsViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                      const ns::IndexPath& path)
{
    if (emptyCollection_) {
        auto cell = view.dequeueReusableCellWithReuseIdentifier(VoruzaPhotoEmptyCollectionCell::kReuseIdentifier, path);
        if (auto empty = std::dynamic_pointer_cast<VoruzaPhotoEmptyCollectionCell>(cell))
            empty->refreshMessage();
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<VoruzaPhotoAssetViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(VoruzaPhotoAssetViewCell::kReuseIdentifier, path));
    // The path may lie outside the photos at hand, and the cell is then returned bare, as
    // prepareForReuse left it.
    if (!assets_ || path.item < 0 || path.item >= long(assets_->size()))
        return cell;
    const auto& photo = (*assets_)[std::size_t(path.item)];
    cell->setAsset(photo);
    auto button = cell->assetButton();
    button->setAsset(photo);
    button->setIndexPath(path);
    // A reused button still has the target from its previous photo. Without this removal the
    // targets would add up, and one tap would open several viewers.
    button->removeTarget(this, "", ~0UL);
    auto weak = weakSelf();
    // The button keeps its target, so a strong reference to the button in the block would keep
    // both alive for good.
    std::weak_ptr<VoruzaPhotoAssetButton> weakButton = button;
    button->addTarget(ns::Selector(this, "showAsset:",
                                   [weak, weakButton] {
                                       auto self = weak.lock();
                                       auto sender = weakButton.lock();
                                       if (self && sender)
                                           self->showAsset(sender);
                                   }),
                      ui::ControlEventTouchUpInside);
    if (!photo->renditions().empty()) {
        if (photo->renditionNamed(VoruzaPhotoAssetRenditionImageThumbnail2x))
            downloadThumbnail(photo, cell);
        // Without the thumbnail the tile keeps its empty look.
    } else {
        cell->displayThumbnail(std::nullopt, 1.0, false);
    }
    const ui::Rect bounds = cell->bounds();
    cg::Path shadow;
    // An explicit path spares the layer from working out the shadow's outline from its contents,
    // which is costly while scrolling.
    shadow.addRect({0, 0, bounds.width(), bounds.height()});
    cell->layer()->setShadowPath(shadow);
    cell->layer()->setShouldRasterize(true);
    // A rasterized layer is drawn at scale 1 unless told otherwise and would look blurred on a
    // denser screen.
    cell->layer()->setRasterizationScale(ui::Screen::mainScreen()->scale());
    return cell;
}

// Fills a tile from the decoded pictures, the photo cache or the network. The caller has checked
// that the thumbnail rendition exists, as it is dereferenced here. While the request runs,
// requestedThumbnails_ holds the photo under its id, so collectionViewDidEndDisplayingCell can
// find it; each way the download can end removes the entry.
void VoruzaPhotoAssetsViewController::downloadThumbnail(const std::shared_ptr<VoruzaPhotoAsset>& photo,
                                                        const std::shared_ptr<VoruzaPhotoAssetViewCell>& cell)
{
    const std::string guid = photo->GUID().value_or("");
    const auto rendition = photo->renditionNamed(VoruzaPhotoAssetRenditionImageThumbnail2x);
    const std::string key = photo->renditionImageKey(*rendition);
    // A thumbnail decoded already shows at once, asking nothing.
    if (auto kept = keptPicture(key)) {
        if (!cell->showsImage())
            cell->displayThumbnail(kept, 1.0, false);
        return;
    }
    requestedThumbnails_[guid] = photo;
    auto weak = weakSelf();
    std::weak_ptr<VoruzaPhotoAssetViewCell> asking = cell;
    // A late picture lands only on a cell that still shows its photo; the photo cache keeps it for the photo's
    // return.
    const auto stillShows = [guid](const std::shared_ptr<VoruzaPhotoAssetViewCell>& shown) {
        return shown && shown->asset() && shown->asset()->GUID() == guid;
    };
    photo->downloadRendition(
        rendition, kThumbnailPriority, nullptr,
        [weak, asking, guid, key, stillShows](const std::optional<ns::Data>& data, bool fromCache) {
            auto self = weak.lock();
            if (!self)
                return;
            self->requestedThumbnails_.erase(guid);
            // Decoded off the main thread: the cell keeps its empty look until then.
            pictureOf(key, data, [asking, stillShows, fromCache](const std::optional<cg::Image>& picture) {
                // Checked after decoding, as the cell may have been reused or filled by another
                // request in the meantime. A picture from the network fades in, and one from the
                // cache appears at once.
                auto cell = asking.lock();
                if (!stillShows(cell) || cell->showsImage())
                    return;
                cell->displayThumbnail(picture, 1.0, !fromCache);
            });
        },
        [weak, guid] {
            if (auto self = weak.lock())
                self->requestedThumbnails_.erase(guid);
        },
        [weak, asking, guid, stillShows](const ns::ErrorPtr&) {
            auto self = weak.lock();
            if (!self)
                return;
            // A failure shows the no-preview picture at once; a cancellation leaves the tile as it
            // was.
            self->requestedThumbnails_.erase(guid);
            if (auto cell = asking.lock(); stillShows(cell))
                cell->displayThumbnail(std::nullopt, 1.0, false);
        });
}

void VoruzaPhotoAssetsViewController::collectionViewDidEndDisplayingCell(ui::CollectionView&,
                                                                         ui::CollectionViewCell& cell,
                                                                         const ns::IndexPath&)
{
    auto* tile = dynamic_cast<VoruzaPhotoAssetViewCell*>(&cell);
    if (!tile || !tile->asset() || !tile->asset()->GUID())
        return;
    // No entry means that the download has ended or was never needed, so there is nothing to lower
    // in priority.
    auto found = requestedThumbnails_.find(*tile->asset()->GUID());
    if (found == requestedThumbnails_.end())
        return;
    // Off screen, the thumbnail still fills the cache, behind the ones that show.
    auto photo = found->second;
    // The entry goes before the cancel, whose cancellation block erases the same id. The photo was
    // copied out first, because erasing the entry drops the map's hold on it.
    requestedThumbnails_.erase(found);
    photo->cancelDownloadRequest();
    // Asked again without blocks: no cell waits for the result any longer.
    photo->downloadRendition(photo->renditionNamed(VoruzaPhotoAssetRenditionImageThumbnail2x),
                             kOffScreenThumbnailPriority, nullptr, nullptr, nullptr, nullptr);
}

std::shared_ptr<ui::CollectionReusableView>
VoruzaPhotoAssetsViewController::collectionViewViewForSupplementaryElementOfKind(ui::CollectionView& view,
                                                                                 const std::string& kind,
                                                                                 const ns::IndexPath& path)
{
    if (kind != ui::CollectionElementKindSectionFooter)
        return ui::CollectionReusableView::create();
    auto reusable = view.dequeueReusableSupplementaryViewOfKind(
        kind, VoruzaAssetBrowserCollectionViewController::kFooterIdentifier, path);
    if (auto footer = std::dynamic_pointer_cast<VoruzaAssetBrowserLoadingFooterView>(reusable)) {
        footerView_ = footer;
        // Set each time a footer is handed out, because a reused one may still have the other
        // type.
        footer->setType(footerType_);
    }
    return reusable;
}

// Gives a photo's tile the column width w and a height from its metadata. For w = 150, a 600 by
// 400 photo is scaled to round(400 * 150 / 600) = 100, so 150 by 100. A photo narrower than the
// column is not enlarged: 100 by 80 gives a tile of 150 by 80, which the picture fills with some
// cropping.
ui::Size VoruzaPhotoAssetsViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& view, ui::CollectionViewWaterfallLayout& layout, const ns::IndexPath& path)
{
    if (emptyCollection_)
        return {this->view()->frame().width(), view.frame().height() - 70};
    const double w = layout.itemWidthInSectionAtIndex(0);
    if (!assets_ || path.item < 0 || path.item >= long(assets_->size()))
        return {w, w};
    const auto& photo = (*assets_)[std::size_t(path.item)];
    const auto width = metadataSize(*photo, "width");
    const auto height = metadataSize(*photo, "height");
    // Without renditions, or without a known size, the tile is a square.
    if (photo->renditions().empty() || !width || !height || *width <= 0 || *height <= 0)
        return {w, w};
    const double pw = std::max(1.0, *width);
    double ph = std::max(1.0, *height);
    if (pw >= w)
        ph = std::round(ph * (w / pw));
    return {w, ph};
}

ui::EdgeInsets VoruzaPhotoAssetsViewController::collectionViewLayoutInsetForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout& layout, long)
{
    // The message cell spans the whole width, so the margins meant for photo tiles are dropped.
    return emptyCollection_ ? ui::EdgeInsets{} : layout.sectionInset();
}

ui::WaterfallItemWidthPolicy VoruzaPhotoAssetsViewController::collectionViewLayoutItemWidthPolicyForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout& layout, long)
{
    // GivenSize makes the layout use the full width returned above for the message cell instead of
    // a column's width.
    return emptyCollection_ ? ui::WaterfallItemWidthPolicy::GivenSize : layout.itemWidthPolicy();
}

double VoruzaPhotoAssetsViewController::collectionViewLayoutHeightForHeaderInSection(ui::CollectionView&,
                                                                                     ui::CollectionViewWaterfallLayout&,
                                                                                     long)
{
    return 0;
}

double VoruzaPhotoAssetsViewController::collectionViewLayoutHeightForFooterInSection(ui::CollectionView&,
                                                                                     ui::CollectionViewWaterfallLayout&,
                                                                                     long)
{
    // Zero height is how a hidden footer leaves no gap; the show and hide methods flip the flag
    // and invalidate the layout so that this is asked again.
    return showingFooter_ ? VoruzaAssetBrowserCollectionViewController::kFooterHeight : 0;
}

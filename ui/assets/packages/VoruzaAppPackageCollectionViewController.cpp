/*
 * Runs the browsing of packages: a grid of packages, a container for one package's pages, and the
 * grid of pages inside it. The package grid makes its data source when its view loads, asks it for
 * items on appearing, on a pull and near the end of a scroll, and follows the answers through the
 * delegate callbacks. Those callbacks keep a few flags (empty, loading, loaded, ready for another
 * page) that decide the layout, the cell kind, the spinner and the next request. Tapping a package
 * with one page opens the viewer; other packages go through the show segue to the container, whose
 * embed segue brings in the pages grid.
 */
#include "ui/assets/packages/VoruzaAppPackageCollectionViewController.h"

#include "model/assets/VoruzaAssetPackage.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/Format.h"
#include "platform/ui/containers/CrossDissolveTransition.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/RefreshControl.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/common/VoruzaCommonErrorViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/packages/VoruzaAppPackageCells.h"
#include "ui/assets/packages/VoruzaAppPackageDataSource.h"
#include "ui/assets/packages/VoruzaUXAppPackageBrowser.h"

#include <algorithm>

namespace {

constexpr double kPackagePadHeader = 86, kPackagePhoneHeader = 75;
constexpr unsigned long kPackagePortraitMask = 2;
// 30 is 2 + 4 + 8 + 16, so it includes the portrait bit above along with the three other
// orientations.
constexpr unsigned long kPackageAllOrientationsMask = 30;
constexpr VoruzaCloudServiceType kPackageStorageService = 4;

bool packageOnTablet()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

// An unspecified idiom counts as a phone here, so it gets the phone's header height in the package
// grid.
bool packageOnPhone()
{
    const auto idiom = ns::Device::userInterfaceIdiom();
    return idiom == ns::Device::Idiom::Phone || idiom == ns::Device::Idiom::Unspecified;
}

// Portrait stands in while no application object exists; asking this way does not create one.
ui::InterfaceOrientation packageOrientation()
{
    auto application = ui::Application::sharedApplicationIfMade();
    return application ? application->statusBarOrientation() : ui::InterfaceOrientation::Portrait;
}

bool packageLandscape(ui::InterfaceOrientation orientation)
{
    return orientation == ui::InterfaceOrientation::LandscapeLeft ||
           orientation == ui::InterfaceOrientation::LandscapeRight;
}

bool packageOnline()
{
    return VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
}

// Without the bundle the key itself is shown, so the user sees some text and callers need no null
// case.
std::string packageCommonText(const std::string& key)
{
    auto bundle = VoruzaUXCommon::frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}

std::string packageBrowserText(const std::string& key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}

// Zero stands for no usable status: no error, no user info, no such key, or a value that is not an
// integer. Callers can therefore compare the result with a status such as 404 directly.
long packageHTTPStatus(const ns::ErrorPtr& error)
{
    if (!error || !error->userInfo() || !error->userInfo()->containsKey(VoruzaNetworkHTTPStatusKey))
        return 0;
    const auto& value = error->userInfo()->objectForKey(VoruzaNetworkHTTPStatusKey);
    return value.isInteger() ? long(value.integerValue()) : 0;
}

// The one-up viewer of the common storyboard, set up for package pages and pushed; none when it cannot be made.
bool packageOpenOneUp(const std::shared_ptr<VoruzaAssetBrowserAppPackageDataSource>& source, std::size_t index,
                      const std::shared_ptr<VoruzaAssetBrowserNavigationController>& navigation)
{
    if (!navigation)
        return false;
    auto scene = VoruzaUXCommon::instantiateViewControllerWithIdentifier(
        VoruzaCommonAssetOneUpViewerConfiguration::kStoryboardIdentifier);
    // The storyboard returns a plain view controller; the cast finds the interface through which
    // the viewer is configured. Both a null scene and a scene of another class end here, before
    // anything is pushed.
    auto* viewer = dynamic_cast<VoruzaCommonAssetOneUpViewerConfiguration*>(scene.get());
    if (!viewer)
        return false;
    viewer->setShowMultiSelect(false);
    viewer->setShowInfoButton(false);
    // Index and source are set before the push, so the viewer is complete by the time the
    // navigation controller shows it.
    viewer->setStartingIndex(index);
    viewer->setAssetBrowserNavigationController(navigation);
    viewer->setDataSource(source);
    navigation->pushViewController(scene, true);
    return true;
}

} // namespace

// The pages grid.

std::shared_ptr<VoruzaAppPackagePageCollectionViewController> VoruzaAppPackagePageCollectionViewController::create()
{
    return make<VoruzaAppPackagePageCollectionViewController>();
}

// The pointer is borrowed from the collection view, so it must not be kept beyond the current
// call. It is null before loadView and for a layout of another class.
ui::CollectionViewWaterfallLayout* VoruzaAppPackagePageCollectionViewController::waterfall() const
{
    return collectionView_
               ? dynamic_cast<ui::CollectionViewWaterfallLayout*>(collectionView_->collectionViewLayout().get())
               : nullptr;
}

void VoruzaAppPackagePageCollectionViewController::loadView()
{
    collectionView_ =
        ui::CollectionView::create(ui::Screen::mainScreen()->bounds(), ui::CollectionViewWaterfallLayout::create());
    collectionView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    collectionView_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    collectionView_->setAlwaysBounceVertical(true);
    // shared_from_this works only once a shared pointer owns the controller, so this belongs here
    // and not in a constructor. The casts then give the collection view the same object under its
    // two roles.
    auto me = std::static_pointer_cast<VoruzaAppPackagePageCollectionViewController>(shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(me));
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegateWaterfallLayout>(me));
    collectionView_->registerClass<VoruzaAppPackagePageCollectionViewCell>(
        VoruzaAppPackagePageCollectionViewCell::kReuseIdentifier);
    setView(collectionView_);
}

// Reads the package for the title and the container for the spinner, so both have to be set before
// the view loads. The container's prepareForSegue does that.
void VoruzaAppPackagePageCollectionViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setTitle(package_ ? package_->name() : std::string());
    // The controller holds the control and the control holds this handler; a strong capture would
    // close the circle and neither would be freed.
    std::weak_ptr<VoruzaAppPackagePageCollectionViewController> weak =
        std::static_pointer_cast<VoruzaAppPackagePageCollectionViewController>(shared_from_this());
    refreshControl_ = ui::RefreshControl::create();
    refreshControl_->addTarget(ns::Selector(this, "pullToRefresh",
                                            [weak] {
                                                if (auto me = weak.lock())
                                                    me->pullToRefresh();
                                            }),
                               ui::ControlEventValueChanged);
    collectionView_->addSubview(refreshControl_);
    // The spinner started here is stopped by the first page picture that arrives, in the cell
    // method below.
    if (auto container = container_.lock())
        container->startLoadingSpinner();
    resetLayoutForOrientation(packageOrientation());
}

void VoruzaAppPackagePageCollectionViewController::willRotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation, double duration)
{
    ui::ViewController::willRotateToInterfaceOrientation(orientation, duration);
    resetLayoutForOrientation(orientation);
}

// Only the tablet and phone idioms are set; any other keeps the layout's own values. On a tablet
// grid 1024 wide, five columns leave 1024 - 90 - 4 × 10 = 894, or 178.8 each, close to the item
// width of 177.
void VoruzaAppPackagePageCollectionViewController::resetLayoutForOrientation(ui::InterfaceOrientation orientation)
{
    auto* layout = waterfall();
    if (!layout)
        return;
    const auto idiom = ns::Device::userInterfaceIdiom();
    if (idiom == ns::Device::Idiom::Pad) {
        layout->setColumnCount(packageLandscape(orientation) ? 5 : 4);
        layout->setMinimumColumnSpacing(10);
        layout->setMinimumInteritemSpacing(10);
        layout->setSectionInset({30, 45, 30, 45});
    } else if (idiom == ns::Device::Idiom::Phone) {
        // In landscape a phone keeps the column count it already has.
        if (!packageLandscape(orientation))
            layout->setColumnCount(2);
        layout->setMinimumColumnSpacing(12);
        layout->setMinimumInteritemSpacing(14);
        layout->setSectionInset({15, 12, 15, 12});
    }
}

void VoruzaAppPackagePageCollectionViewController::pullToRefresh()
{
    // No request is made in these cases, so no callback would ever stop the control; it has to be
    // stopped here.
    if (!packageOnline() || !package_) {
        refreshControl_->endRefreshing();
        return;
    }
    std::weak_ptr<VoruzaAppPackagePageCollectionViewController> weak =
        std::static_pointer_cast<VoruzaAppPackagePageCollectionViewController>(shared_from_this());
    // The package answers on the main queue.
    package_->reloadMetadata(
        [weak] {
            if (auto me = weak.lock()) {
                // The control stops before the reload, and the reload asks for the page count
                // again, as new metadata can change the number of pages.
                me->refreshControl_->endRefreshing();
                me->collectionView_->reloadData();
            }
        },
        [weak](const ns::ErrorPtr&) {
            // The pages shown stay; only the control stops.
            if (auto me = weak.lock())
                me->refreshControl_->endRefreshing();
        });
}

long VoruzaAppPackagePageCollectionViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    return package_ ? long(package_->pages().size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaAppPackagePageCollectionViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                   const ns::IndexPath& path)
{
    auto cell =
        view.dequeueReusableCellWithReuseIdentifier(VoruzaAppPackagePageCollectionViewCell::kReuseIdentifier, path);
    auto pageCell = std::dynamic_pointer_cast<VoruzaAppPackagePageCollectionViewCell>(cell);
    // An index outside the page list gets the cell as it was dequeued, without a page index or a
    // picture.
    if (!pageCell || !package_ || path.item < 0 || std::size_t(path.item) >= package_->pages().size())
        return cell;
    // The index goes in before the picture is requested, because the callback compares against it;
    // with -1 still there, even the right picture would be dropped.
    pageCell->setPageIndex(path.item);
    const auto& page = package_->pages()[std::size_t(path.item)];
    std::weak_ptr<VoruzaAppPackagePageCollectionViewController> weak =
        std::static_pointer_cast<VoruzaAppPackagePageCollectionViewController>(shared_from_this());
    std::weak_ptr<VoruzaAppPackagePageCollectionViewCell> weakCell = pageCell;
    // The callback can run after path has gone, so it takes a copy of the number and weak
    // references to everything else.
    const long item = path.item;
    // Decoded off the main thread: the cell shows its blank page until the picture comes.
    page->getRenditionPictureWithType(
        kPNG, {kThumbnailSide, kThumbnailSide}, 0,
        [weak, weakCell, item](const std::optional<cg::Image>& image, bool) {
            // An answer without a picture changes nothing: the cell stays blank and the spinner
            // keeps running.
            if (!image)
                return;
            if (auto me = weak.lock())
                if (auto container = me->container_.lock())
                    container->stopLoadingSpinner();
            // A cell taken for another page since keeps that page's picture.
            auto shown = weakCell.lock();
            // Example: a cell asks for page 3, scrolls away and is reused for page 9. When picture
            // 3 comes, pageIndex is 9 and the picture is dropped. The test for an existing picture
            // keeps a repeated answer from replacing the one shown.
            if (shown && !shown->pageThumbnail() && shown->pageIndex() == item)
                shown->setPageThumbnail(*image);
        },
        [](const ns::ErrorPtr&) {
            // A page without a thumbnail stays blank; the spinner waits for another page.
        });
    // The cell is drawn once into a bitmap that is reused while scrolling. The scale has to follow
    // the screen, because the default of 1 would look blurred on a sharper display.
    cell->layer()->setShouldRasterize(true);
    cell->layer()->setRasterizationScale(ui::Screen::mainScreen()->scale());
    cell->setAccessibilityIdentifier(page->name());
    return cell;
}

void VoruzaAppPackagePageCollectionViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                                          const ns::IndexPath& path)
{
    if (path.item >= 0)
        openPageAtIndex(std::size_t(path.item));
}

void VoruzaAppPackagePageCollectionViewController::openPageAtIndex(std::size_t index)
{
    // Each opening makes a new source over the current package; the member keeps it alive after
    // this method returns and releases the one before.
    oneUpDataSource_ = std::make_shared<VoruzaAssetBrowserAppPackageDataSource>(package_);
    (void)packageOpenOneUp(oneUpDataSource_, index, assetBrowserNavigationController()); // no viewer: nothing opens
}

// Sizes are close to 4:3 on both devices. An idiom that is neither tablet nor phone gets an empty
// size.
ui::Size VoruzaAppPackagePageCollectionViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout&, const ns::IndexPath&)
{
    switch (ns::Device::userInterfaceIdiom()) {
    case ns::Device::Idiom::Pad:
        return {177, 132};
    case ns::Device::Idiom::Phone:
        return {142, 106};
    default:
        return {0, 0};
    }
}

// The page container.

std::shared_ptr<VoruzaAppPackagePageContainerViewController> VoruzaAppPackagePageContainerViewController::create()
{
    return make<VoruzaAppPackagePageContainerViewController>();
}

// The root view is only a white background; the grid of pages comes in as a child through the
// embed segue.
void VoruzaAppPackagePageContainerViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(ui::Color{1, 1, 1, 1});
    setView(root);
}

// Looks among the children on each call, so there is no second pointer to keep in step. Null until
// the grid has been embedded.
std::shared_ptr<VoruzaAppPackagePageCollectionViewController>
VoruzaAppPackagePageContainerViewController::pagesGrid() const
{
    for (const auto& child : childViewControllers())
        if (auto grid = std::dynamic_pointer_cast<VoruzaAppPackagePageCollectionViewController>(child))
            return grid;
    return nullptr;
}

void VoruzaAppPackagePageContainerViewController::viewWillAppear(bool animated)
{
    VoruzaAssetBrowserViewController::viewWillAppear(animated);
    const std::string name = package_ ? package_->name() : std::string();
    setTitle(name);
    // The bar's top item is set as well as the controller's own title, so the name also shows when
    // that item belongs to another controller.
    if (auto navigation = navigationController())
        if (auto top = navigation->navigationBar()->topItem())
            top->setTitle(name);
}

void VoruzaAppPackagePageContainerViewController::viewDidLayoutSubviews()
{
    VoruzaAssetBrowserViewController::viewDidLayoutSubviews();
    auto grid = pagesGrid();
    if (!grid)
        return;
    auto navigation = navigationController();
    // The grid starts below the navigation bar. With a guide of 64 and a view 1024 high, it gets y
    // 64 and a height of 960; a guide taller than the view gives a height of 0.
    const double top = navigation ? navigation->topLayoutGuideLength(*this) : 0;
    const ui::Rect bounds = view()->bounds();
    grid->view()->setFrame({0, top, bounds.width(), std::max(0.0, bounds.height() - top)});
}

// Hands the container's state on to the embedded grid. The setters have to stay ahead of
// grid->view(), since loading the view runs viewDidLoad, which reads the package and the
// container.
void VoruzaAppPackagePageContainerViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object*)
{
    auto grid =
        std::dynamic_pointer_cast<VoruzaAppPackagePageCollectionViewController>(segue.destinationViewController());
    if (!grid)
        return;
    grid->setPackage(package_);
    grid->setDataSource(dataSource());
    grid->setAssetBrowserDelegate(assetBrowserDelegate());
    grid->setAssetBrowserNavigationController(assetBrowserNavigationController());
    // The grid reaches its container through a weak reference, so parent and child do not keep
    // each other alive.
    grid->setContainerViewController(
        std::static_pointer_cast<VoruzaAppPackagePageContainerViewController>(shared_from_this()));
    grid->view()->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
}

// The package grid.

std::shared_ptr<VoruzaAppPackageCollectionViewController> VoruzaAppPackageCollectionViewController::create()
{
    return make<VoruzaAppPackageCollectionViewController>();
}

// Joins the three screens by name: a show segue leads from the package grid to the container, and
// an embed segue from the container to the pages grid. It has to run before one of these scenes or
// segues is asked for by its identifier.
void VoruzaAppPackageCollectionViewController::registerScenes()
{
    VoruzaUXAppPackageBrowser::registerScene(VoruzaUXAppPackageBrowser::kPackageGridScene, [] { return create(); });
    VoruzaUXAppPackageBrowser::registerScene(VoruzaUXAppPackageBrowser::kPageContainerScene,
                                             [] { return VoruzaAppPackagePageContainerViewController::create(); });
    VoruzaUXAppPackageBrowser::registerScene(VoruzaUXAppPackageBrowser::kPagesGridScene,
                                             [] { return VoruzaAppPackagePageCollectionViewController::create(); });
    ui::Storyboard::Segue pages;
    pages.identifier = VoruzaUXAppPackageBrowser::kShowPagesSegue;
    pages.kind = ui::StoryboardSegueKind::Show;
    pages.destination = VoruzaUXAppPackageBrowser::kPageContainerScene;
    VoruzaUXAppPackageBrowser::registerSegue(VoruzaUXAppPackageBrowser::kPackageGridScene, pages);
    ui::Storyboard::Segue embed;
    embed.identifier = VoruzaUXAppPackageBrowser::kEmbedPagesSegue;
    embed.kind = ui::StoryboardSegueKind::Embed;
    embed.destination = VoruzaUXAppPackageBrowser::kPagesGridScene;
    VoruzaUXAppPackageBrowser::registerSegue(VoruzaUXAppPackageBrowser::kPageContainerScene, embed);
}

ui::CollectionViewWaterfallLayout* VoruzaAppPackageCollectionViewController::waterfall() const
{
    return collectionView()
               ? dynamic_cast<ui::CollectionViewWaterfallLayout*>(collectionView()->collectionViewLayout().get())
               : nullptr;
}

// Sizes asked of the renderer, in step with the places in the package cell. On a tablet they match
// exactly: a cell 223 wide has places of 221 × 166 and 73 × 55. On a phone, a cell 141 wide has
// places of 139 × 104 and 45 × 34, a point smaller than the pictures.
cg::Size VoruzaAppPackageCollectionViewController::thumbnailSizeForPage(std::size_t page)
{
    if (packageOnTablet())
        return page == 0 ? cg::Size{221, 166} : cg::Size{73, 55};
    return page == 0 ? cg::Size{140, 105} : cg::Size{46, 35};
}

void VoruzaAppPackageCollectionViewController::viewDidLoad()
{
    VoruzaAssetBrowserCollectionViewController::viewDidLoad();
    auto& grid = *collectionView();
    grid.registerClass<VoruzaAppPackageCollectionViewCell>(VoruzaAppPackageCollectionViewCell::kReuseIdentifier);
    // Both identifiers stand for the same class, so the class alone cannot tell them apart; the
    // maker is what gives this one the single layout.
    grid.registerClass(ui::CollectionView::CellMaker([] {
                           return std::static_pointer_cast<ui::CollectionViewCell>(
                               VoruzaAppPackageCollectionViewCell::createSingleThumbnail());
                       }),
                       VoruzaAppPackageCollectionViewCell::kSingleThumbnailReuseIdentifier);
    grid.registerClass<VoruzaAppPackageCollectionViewEmptyCell>(
        VoruzaAppPackageCollectionViewEmptyCell::kReuseIdentifier);
    // A plain cell for rows that have no package behind them, as the grid needs a cell for each
    // row it asks about.
    grid.registerClass<ui::CollectionViewCell>("NoCell");
    std::weak_ptr<VoruzaAppPackageCollectionViewController> weak =
        std::static_pointer_cast<VoruzaAppPackageCollectionViewController>(shared_from_this());
    refreshControl_ = ui::RefreshControl::create();
    refreshControl_->addTarget(ns::Selector(this, "pullToRefresh",
                                            [weak] {
                                                if (auto me = weak.lock())
                                                    me->pullToRefresh();
                                            }),
                               ui::ControlEventValueChanged);
    grid.addSubview(refreshControl_);
    dataSourceLoaded_ = false;
    // The source is made from the type known at this moment, so dataSourceType has to be set
    // before the view loads.
    dataSource_ = VoruzaAssetDataSource::initWithDataSourceType(dataSourceType());
    dataSource_->setDelegate(std::static_pointer_cast<VoruzaAssetDataSourceDelegate>(weak.lock()));
    queryForMoreData_ = true;
    // Until the first page has arrived, scrollViewDidScroll requests nothing; otherwise the layout
    // of an unfilled grid would count as having reached the end.
    initialQueryRequested_ = false;
}

void VoruzaAppPackageCollectionViewController::pullToRefresh()
{
    // The refresh control shows progress itself, so the browser's spinner would be a second one.
    if (auto delegate = assetBrowserDelegate())
        delegate->stopAnimatingLoadingSpinnerFor(this);
    if (!packageOnline()) {
        refreshControl_->endRefreshing();
        return;
    }
    queryForMoreData_ = true;
    // Stays set until didFinishLoading, so leaving the screen and returning during the refresh
    // brings the spinner back.
    loadingData_ = true;
    (void)dataSource_->loadItemsFromScratch(true); // refused only while a load runs, whose end reloads the grid
    // Asks the next viewWillAppear to load again if this refresh brings nothing;
    // didLoadMoreDataWithCount sets it to true while online.
    dataSourceLoaded_ = false;
}

void VoruzaAppPackageCollectionViewController::viewWillAppear(bool animated)
{
    VoruzaAssetBrowserCollectionViewController::viewWillAppear(animated);
    interfaceOrientation_ = packageOrientation();
    // Another cloud means another list, so what was loaded before no longer counts.
    if (dataSource_->cloud() != cloud()) {
        dataSource_->setCloud(cloud());
        dataSourceLoaded_ = false;
    }
    // An empty grid asks again on each appearance, as items may have been added since. A filled
    // one only has its layout renewed, because the device may have turned while another screen was
    // on top.
    if (!dataSourceLoaded_ || emptyCollection_) {
        loadingData_ = true;
        (void)dataSource_->loadItems(); // a load already running brings its list
        // Offline, the flag stays false, so the next appearance tries again.
        if (packageOnline())
            dataSourceLoaded_ = true;
    } else {
        resetLayoutForOrientation(interfaceOrientation_, true);
    }
    if (auto delegate = assetBrowserDelegate()) {
        if (loadingData_)
            delegate->startAnimatingLoadingSpinnerFor(this);
        else
            delegate->stopAnimatingLoadingSpinnerFor(this);
    }
}

void VoruzaAppPackageCollectionViewController::viewWillDisappear(bool animated)
{
    VoruzaAssetBrowserCollectionViewController::viewWillDisappear(animated);
    // loadingData_ keeps its value: if the load is still running when the screen returns,
    // viewWillAppear starts the spinner again.
    if (loadingData_)
        if (auto delegate = assetBrowserDelegate())
            delegate->stopAnimatingLoadingSpinnerFor(this);
}

void VoruzaAppPackageCollectionViewController::viewDidLayoutSubviews()
{
    VoruzaAssetBrowserCollectionViewController::viewDidLayoutSubviews();
    auto shown = errorView_.lock();
    if (!shown)
        return;
    // The error view has to follow each change of size, and subviews added after it must not cover
    // it.
    shown->view()->setFrame(view()->bounds());
    view()->bringSubviewToFront(shown->view().get());
}

void VoruzaAppPackageCollectionViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                                double duration)
{
    VoruzaAssetBrowserCollectionViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Uses the orientation being turned to, as the status bar may still report the old one at this
    // point.
    resetLayoutForOrientation(orientation, true);
}

// The notice cell takes its size from the view, which has its new bounds only after the turn, so
// the empty grid is reloaded here. A filled grid was already dealt with before the turn.
void VoruzaAppPackageCollectionViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from)
{
    VoruzaAssetBrowserCollectionViewController::didRotateFromInterfaceOrientation(from);
    if (!emptyCollection_ || !collectionView())
        return;
    auto grid = collectionView();
    // The closure holds the grid, so it stays alive through the fade even if the controller goes.
    ui::crossDissolveTransition(grid, kRotationFade, [grid] { grid->reloadData(); });
}

unsigned long VoruzaAppPackageCollectionViewController::supportedInterfaceOrientations() const
{
    return packageOnTablet() ? kPackageAllOrientationsMask : kPackagePortraitMask;
}

// No value means that this controller has no name for the source type; the image name below
// follows the same three types.
std::optional<std::string> VoruzaAppPackageCollectionViewController::localizedDataSourceName()
{
    const std::string& type = dataSourceType();
    if (type == VoruzaAssetDataSourceVexel)
        return packageBrowserText("IDS_CAPTION_SOURCE_TYPE_SELECTION_POPOVER_VEXEL");
    if (type == VoruzaAssetDataSourceStrelo)
        return packageBrowserText("IDS_CAPTION_SOURCE_TYPE_SELECTION_POPOVER_STRELO");
    if (type == VoruzaAssetDataSourcePelloces)
        return packageBrowserText("IDS_CAPTION_SOURCE_TYPE_SELECTION_POPOVER_PELLOCES");
    return std::nullopt;
}

std::optional<std::string> VoruzaAppPackageCollectionViewController::dataSourceImageName()
{
    const std::string& type = dataSourceType();
    if (type == VoruzaAssetDataSourceVexel)
        return std::string("button-source-selection-vexel-image");
    if (type == VoruzaAssetDataSourceStrelo)
        return std::string("button-source-selection-strelo-image");
    if (type == VoruzaAssetDataSourcePelloces)
        return std::string("button-source-selection-pelloc-image");
    return std::nullopt;
}

void VoruzaAppPackageCollectionViewController::loadItems()
{
    if (dataSource_)
        (void)dataSource_->loadItems(); // a load already running brings its list
}

// Scrolling calls this many times near the end, and the flag lets only the first call through. It
// opens again when a page arrives, when a load fails or when the user pulls to refresh. After the
// last page none of these happens, so scrolling stops asking.
void VoruzaAppPackageCollectionViewController::loadNextPageOfData()
{
    if (!queryForMoreData_)
        return;
    // Cleared before the request, so an answer that comes during the call can set it again without
    // being overwritten.
    queryForMoreData_ = false;
    (void)dataSource_->loadNextPage(); // none left: the data source only tells it has finished
}

bool VoruzaAppPackageCollectionViewController::dataSourceEmpty() const
{
    return !dataSource_ || dataSource_->count() == 0;
}

// Null covers three cases: no source, a row outside the list, and an asset that is not a package.
// The cell method answers it with a plain cell, the size method with the size of a single cell.
std::shared_ptr<VoruzaAssetPackagePages> VoruzaAppPackageCollectionViewController::packageAt(long row) const
{
    if (!dataSource_ || row < 0 || std::size_t(row) >= dataSource_->assetsToDisplay().size())
        return nullptr;
    return std::dynamic_pointer_cast<VoruzaAssetPackagePages>(dataSource_->assetsToDisplay()[std::size_t(row)]);
}

void VoruzaAppPackageCollectionViewController::resetLayoutForOrientation(ui::InterfaceOrientation orientation,
                                                                         bool emptyCheck)
{
    auto* layout = waterfall();
    if (!layout)
        return;
    // When the source header is hidden, its height is 0, and 30 points keep the first row away
    // from the top edge. The phone branch below uses 0 in both cases.
    const double top = hideSourceSelectionHeader() ? 30 : 0;
    // Only the column count changes for the notice cell; its width is later worked out from
    // whatever insets are set at that time.
    if (emptyCheck && emptyCollection_) {
        layout->setColumnCount(1);
    } else if (packageOnTablet() && packageLandscape(orientation)) {
        // At 1024 wide this leaves 1024 - 88 - 3 × 14 = 894, or 223.5 a column. Portrait at 768
        // leaves 768 - 67 - 2 × 15 = 671, about 223.7. Both suit the tablet cell width of 223.
        layout->setColumnCount(4);
        layout->setSectionInset({top, 44, 15, 44});
        layout->setMinimumColumnSpacing(14);
        layout->setMinimumInteritemSpacing(15);
    } else if (packageOnTablet()) {
        layout->setColumnCount(3);
        layout->setSectionInset({top, 34, 15, 33});
        layout->setMinimumColumnSpacing(15);
        layout->setMinimumInteritemSpacing(15);
    } else {
        layout->setColumnCount(2);
        layout->setSectionInset({0, 12, 17, 12});
    }
    // Tells didFinishLoading that the layout has been set at least once, so it need not do so when
    // nothing has changed.
    didLayoutCollectionView_ = true;
}

// Does nothing when no error is shown, so callers need not test first. The local reference keeps
// the controller alive until it has left its parent.
void VoruzaAppPackageCollectionViewController::hideFullScreenErrorView()
{
    auto shown = errorView_.lock();
    if (!shown)
        return;
    // Leaving a parent follows a fixed order: announce the move, take the view out, then detach
    // the controller.
    shown->willMoveToParentViewController(nullptr);
    shown->stopSpinner();
    shown->view()->removeFromSuperview();
    shown->removeFromParentViewController();
    errorView_.reset();
    heldErrorView_.reset();
}

// The footer shown here goes again when the page arrives, when the load fails or when it finishes.
void VoruzaAppPackageCollectionViewController::willLoadNextPageForExistingFolder()
{
    showLoadingFooter();
}

// Handles one page that has arrived. It updates the flags and the layout but does not reload the
// grid; didFinishLoading does that.
void VoruzaAppPackageCollectionViewController::didLoadMoreDataWithCount(std::size_t)
{
    hideFullScreenErrorView();
    initialQueryRequested_ = true;
    const bool wasEmpty = emptyCollection_;
    emptyCollection_ = dataSourceEmpty();
    const auto orientation = packageOrientation();
    // The layout is renewed only if something it depends on has changed. When the first items
    // arrive after an empty list, the single column becomes 3 on a tablet in portrait.
    if (wasEmpty != emptyCollection_ || orientation != interfaceOrientation_)
        resetLayoutForOrientation(orientation, true);
    if (packageOnline())
        dataSourceLoaded_ = true;
    hideFooter();
    queryForMoreData_ = true;
}

void VoruzaAppPackageCollectionViewController::didFinishLoading()
{
    const bool wasEmpty = emptyCollection_;
    emptyCollection_ = dataSourceEmpty();
    const auto orientation = packageOrientation();
    if (!didLayoutCollectionView_ || wasEmpty != emptyCollection_ || orientation != interfaceOrientation_)
        resetLayoutForOrientation(orientation, true);
    loadingData_ = false;
    // Every load ends here; an empty last page tells nothing else, and its loading footer would spin on.
    if (footerType() == VoruzaAssetBrowserFooterType::Loading)
        hideFooter();
    if (auto delegate = assetBrowserDelegate())
        delegate->stopAnimatingLoadingSpinnerFor(this);
    if (refreshControl_)
        refreshControl_->endRefreshing();
    // Comes after emptyCollection_ has its new value, since the item count, the kind of cell and
    // its size all depend on it.
    if (auto grid = collectionView())
        grid->reloadData();
}

// An empty result means that the error does not deserve the whole screen, and the caller turns to
// the error footer. A device that is offline gets the connection text whatever the error was, even
// when error is null.
std::string VoruzaAppPackageCollectionViewController::errorMessage(const ns::ErrorPtr& error) const
{
    const bool network = error && error->domain() == VoruzaNetworkErrorDomain;
    if (!packageOnline() || (network && error->code() == VoruzaNetworkErrorOffline))
        return packageCommonText("IDS_CAPTION_NO_INTERNET_CONNECTION");
    // The device is online but the server could not be reached. The text names the kind of cloud;
    // without a cloud it is the public one.
    if (network && error->code() == VoruzaNetworkErrorNetworkErrorWhileOnline)
        return packageCommonText(cloud() && cloud()->isPrivateCloud() ? "IDS_CAPTION_CANNOT_REACH_PRIVATE_CLOUD"
                                                                      : "IDS_CAPTION_CANNOT_REACH_PUBLIC_CLOUD");
    return std::string();
}

void VoruzaAppPackageCollectionViewController::didFailToLoadMoreDataWithError(const ns::ErrorPtr& error)
{
    // A view already on screen may have its retry spinner running, and this failure is the answer
    // to that retry.
    if (auto shown = errorView_.lock())
        shown->stopSpinner();
    const bool wasEmpty = emptyCollection_;
    emptyCollection_ = dataSourceEmpty();
    const auto orientation = packageOrientation();
    if (wasEmpty != emptyCollection_ || orientation != interfaceOrientation_)
        resetLayoutForOrientation(orientation, true);
    // The next appearance will load again, and the line below lets scrolling ask for the failed
    // page once more.
    dataSourceLoaded_ = false;
    queryForMoreData_ = true;
    // The loading footer of the page that failed goes; left up, it would spin on and keep the error footer out.
    hideFooter();
    const std::string message = errorMessage(error);
    if (message.empty()) {
        hideFullScreenErrorView();
        // A 404 ends quietly without a footer. An error with no HTTP status gives 0 and does show
        // it.
        if (packageHTTPStatus(error) != 404)
            showErrorFooter();
        return;
    }
    // A second failure reuses the view already shown and only changes its message, so error views
    // do not pile up.
    auto screen = errorView_.lock();
    if (!screen) {
        screen = std::dynamic_pointer_cast<VoruzaCommonErrorViewController>(
            VoruzaUXCommon::instantiateViewControllerWithIdentifier(VoruzaCommonErrorViewControllerIdentifier));
        if (!screen)
            return;
        // The controller holds the error view and the view holds its retry handler, so a strong
        // capture here would keep both alive for good.
        std::weak_ptr<VoruzaAppPackageCollectionViewController> weak =
            std::static_pointer_cast<VoruzaAppPackageCollectionViewController>(shared_from_this());
        screen->setRetryButtonHandler([weak] {
            auto me = weak.lock();
            if (!me)
                return;
            // The storage service reconnects first, so that the load that follows can use the
            // renewed connection. If one link in this chain is absent, the reconnect is skipped
            // and the load still starts.
            if (auto cloud = me->cloud())
                if (auto session = cloud->sessionForService(kPackageStorageService))
                    if (auto service = session->serviceForSchemaId(std::string(VoruzaStorageSessionAssetServiceTag)))
                        service->reconnect();
            (void)me->dataSource_->loadItemsFromScratch(true); // a running load ends with its own notice
        });
        screen->view()->setFrame(view()->bounds());
        // Over the whole screen: the grid's empty cell below says the same and must not show through.
        screen->view()->setBackgroundColor(ui::Color{1, 1, 1, 1});
        screen->view()->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        view()->addSubview(screen->view());
        addChildViewController(screen);
        screen->didMoveToParentViewController(this);
        errorView_ = screen;
        // errorView_ is the weak reference used to find the view; this second one is released with
        // it in hideFullScreenErrorView.
        heldErrorView_ = screen;
        // Removes the buttons on the right of the bar while the error covers the grid. This
        // happens only when the view is first added, not for a later message.
        if (auto delegate = assetBrowserDelegate())
            if (auto item = delegate->navigationItem())
                item->setRightBarButtonItems({});
    }
    screen->setMessage(message);
}

long VoruzaAppPackageCollectionViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    // The single item is the notice cell. The cell, size and tap methods test the same flag and
    // have to agree with this count.
    if (emptyCollection_)
        return 1;
    return dataSource_ ? long(dataSource_->assetsToDisplay().size()) : 0;
}

// Puts an arrived picture into the right cell, or drops it. A cached one goes to the cell that
// asked, because the grid may not yet list that cell under its path. A later one looks the cell up
// by path, so a cell that has scrolled away gives null and takes nothing.
void VoruzaAppPackageCollectionViewController::showThumbnail(const std::shared_ptr<VoruzaAssetPackagePages>& package,
                                                             long index, const cg::Image& image,
                                                             const ns::IndexPath& path,
                                                             const std::weak_ptr<ui::CollectionViewCell>& made,
                                                             bool fromCache)
{
    std::shared_ptr<VoruzaAppPackageCollectionViewCell> cell;
    if (fromCache) {
        cell = std::dynamic_pointer_cast<VoruzaAppPackageCollectionViewCell>(made.lock());
    } else if (auto grid = collectionView(); grid && path.section < grid->numberOfSections()) {
        cell = std::dynamic_pointer_cast<VoruzaAppPackageCollectionViewCell>(grid->cellForItemAtIndexPath(path));
    }
    // Only a cell of the asking package takes it, and only into a free place: after a refresh another package
    // may stand at that index.
    if (!cell || !cell->package() || !package || !cell->package()->isEqualToPackage(*package))
        return;
    // A place that is already filled keeps its picture; drawing it again would start from alpha 0
    // and flicker.
    if (cell->imageForIndex(index))
        return;
    // Cached pictures appear at once and only those that took time fade in, so scrolling back over
    // known packages stays calm.
    cell->displayThumbnail(image, index, 1, !fromCache);
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaAppPackageCollectionViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                               const ns::IndexPath& path)
{
    if (emptyCollection_) {
        auto cell = view.dequeueReusableCellWithReuseIdentifier(
            VoruzaAppPackageCollectionViewEmptyCell::kReuseIdentifier, path);
        if (auto empty = std::dynamic_pointer_cast<VoruzaAppPackageCollectionViewEmptyCell>(cell))
            empty->setDataSourceType(dataSourceType());
        return cell;
    }
    auto package = packageAt(path.item);
    if (!package)
        return view.dequeueReusableCellWithReuseIdentifier("NoCell", path);
    const auto& pages = package->pages();
    // A package of no pages or one page gets the single layout, and two or more get the four
    // places. The size method makes the same split, and the two must stay alike or the thumbnails
    // would not fit their cell.
    auto cell = view.dequeueReusableCellWithReuseIdentifier(
        pages.size() > 1 ? VoruzaAppPackageCollectionViewCell::kReuseIdentifier
                         : VoruzaAppPackageCollectionViewCell::kSingleThumbnailReuseIdentifier,
        path);
    auto packageCell = std::dynamic_pointer_cast<VoruzaAppPackageCollectionViewCell>(cell);
    if (!packageCell)
        return cell;
    // The type comes from the class of the package itself and decides the wording of the page
    // count.
    const char* type = std::dynamic_pointer_cast<VoruzaAssetVexelFile>(package)    ? VoruzaAssetDataSourceVexel
                       : std::dynamic_pointer_cast<VoruzaAssetStreloFile>(package) ? VoruzaAssetDataSourceStrelo
                       : std::dynamic_pointer_cast<VoruzaAssetPellocbook>(package) ? VoruzaAssetDataSourcePelloces
                                                                                   : "";
    // Has to precede setPageCount, which picks its text from the type.
    packageCell->setDataSourceType(type);
    packageCell->setPageCount(std::int64_t(pages.size()));
    packageCell->setTitle(package->name());
    // Has to precede the picture requests below, since showThumbnail accepts a picture only if the
    // cell's package equals the one that asked.
    packageCell->setPackage(package);
    packageCell->setAccessibilityIdentifier(package->name());
    cell->layer()->setShouldRasterize(true);
    cell->layer()->setRasterizationScale(ui::Screen::mainScreen()->scale());
    std::weak_ptr<VoruzaAppPackageCollectionViewController> weak =
        std::static_pointer_cast<VoruzaAppPackageCollectionViewController>(shared_from_this());
    // Cell and package are held weakly, so a slow request does not keep alive a cell or package
    // that is no longer needed.
    std::weak_ptr<ui::CollectionViewCell> made = cell;
    std::weak_ptr<VoruzaAssetPackagePages> asking = package;
    // Asks for at most four pictures: a package of 7 pages uses indexes 0 to 3, one of 2 pages
    // uses 0 and 1 and leaves the other two places blank.
    for (std::size_t i = 0; i < pages.size() && i < VoruzaAppPackageCollectionViewCell::kSlots; ++i) {
        const long index = long(i);
        // Decoded off the main thread: the place stays blank until the picture comes.
        pages[i]->getRenditionPictureWithType(
            kPNG, thumbnailSizeForPage(i), 0,
            [weak, made, asking, index, path](const std::optional<cg::Image>& image, bool fromCache) {
                auto me = weak.lock();
                if (me && image)
                    me->showThumbnail(asking.lock(), index, *image, path, made, fromCache);
            },
            [](const ns::ErrorPtr&) {
                // The place stays without a thumbnail.
            });
    }
    return cell;
}

// Goes by the cell on screen and not by the data source, so the package opened is the one the user
// sees, even if the list behind it has changed.
void VoruzaAppPackageCollectionViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view,
                                                                                      const ns::IndexPath& path)
{
    if (emptyCollection_)
        return;
    auto cell = std::dynamic_pointer_cast<VoruzaAppPackageCollectionViewCell>(view.cellForItemAtIndexPath(path));
    if (!cell || !cell->package())
        return;
    // With one page there is nothing to choose from, so the grid of pages is skipped. A count of 0
    // takes the segue, like a count above 1.
    if (cell->pageCount() == 1) {
        oneUpDataSource_ = std::make_shared<VoruzaAssetBrowserAppPackageDataSource>(cell->package());
        (void)packageOpenOneUp(oneUpDataSource_, 0, assetBrowserNavigationController()); // no viewer: nothing opens
        return;
    }
    performSegueWithIdentifier(VoruzaUXAppPackageBrowser::kShowPagesSegue, cell);
}

// The sender is the tapped cell passed on by the selection method, and its package tells the
// container what to show.
void VoruzaAppPackageCollectionViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender)
{
    auto destination =
        std::dynamic_pointer_cast<VoruzaAppPackagePageContainerViewController>(segue.destinationViewController());
    auto* cell = dynamic_cast<VoruzaAppPackageCollectionViewCell*>(sender);
    if (!destination || !cell || !cell->package())
        return;
    // The target folder is set on a copy, so this grid's own source still lists packages when the
    // user comes back.
    auto copy = dataSource_->copy();
    copy->setTargetFolder(cell->package());
    destination->setDataSource(copy);
    destination->setPackage(cell->package());
    destination->setAssetBrowserNavigationController(assetBrowserNavigationController());
    destination->setAssetBrowserDelegate(assetBrowserDelegate());
    destination->setCloud(cloud());
}

// Asks for the next page once the scrolled share passes kPageAt. Content 3000 high in a view of
// 1000 can scroll 2000, so an offset of 1500 is a share of 0.75.
void VoruzaAppPackageCollectionViewController::scrollViewDidScroll(ui::ScrollView& view)
{
    if (emptyCollection_ || !initialQueryRequested_)
        return;
    const double scrollable = view.contentSize().height - view.bounds().height();
    // Content that fits the view cannot be scrolled, so it counts as fully read and lets the next
    // page load. Pulling past the end is capped at 1, and pulling down at the top gives a negative
    // share that asks for nothing.
    const double reached = scrollable > 0 ? std::min(1.0, view.contentOffset().y / scrollable) : 1.0;
    if (reached > kPageAt)
        loadNextPageOfData();
}

ui::Size VoruzaAppPackageCollectionViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& view, ui::CollectionViewWaterfallLayout& layout, const ns::IndexPath& path)
{
    if (emptyCollection_) {
        const auto inset = layout.sectionInset();
        // The notice cell spans the width between the insets: at 768 wide with insets of 34 and
        // 33, it is 701. It is kept shorter than the grid by a fixed amount.
        return {this->view()->bounds().width() - inset.left - inset.right, view.bounds().height() - kEmptyShorterBy};
    }
    auto package = packageAt(path.item);
    // A row without a package counts as single here, which gives its plain cell a size.
    const bool single = !package || package->pages().size() <= 1;
    if (packageOnTablet())
        return single ? ui::Size{223, 222} : ui::Size{223, 278};
    return single ? ui::Size{141, 150} : ui::Size{141, 190};
}

// Only the first section has the source header, and hiding it gives back its whole height. An
// idiom that is neither tablet nor phone gets none.
double VoruzaAppPackageCollectionViewController::collectionViewLayoutHeightForHeaderInSection(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout&, long section)
{
    if (section != 0 || hideSourceSelectionHeader())
        return 0;
    if (packageOnTablet())
        return kPackagePadHeader;
    return packageOnPhone() ? kPackagePhoneHeader : 0;
}

#include "ui/assets/libraries/VoruzaDesignLibraryCollectionViewController.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/RefreshControl.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaDesignLibraryCells.h"
#include "ui/assets/VoruzaDesignLibraryItemCollectionViewController.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/VoruzaUXDesignLibraryBrowser.h"
#include "ui/assets/common/VoruzaCommonErrorViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLibraryListPNG = 1;
constexpr double kLibraryListThumbnail = 250;
constexpr VoruzaCloudServiceType kLibraryListStorageService = 4;

// The first of a kind's items by the text `key` gives.
template <class Item, class Key>
std::shared_ptr<Item> libraryListFirstOf(const std::map<std::string, std::shared_ptr<Item>>& items, Key key)
{
    std::shared_ptr<Item> first;
    for (const auto& [id, item] : items)
        if (item && (!first || ns::localizedCaseInsensitiveCompare(key(*item), key(*first)) < 0))
            first = item;
    return first;
}

template <class Item>
std::shared_ptr<Item> libraryListFirstOf(const std::map<std::string, std::shared_ptr<Item>>& items)
{
    return libraryListFirstOf(items, [](const Item& item) { return item.nameOrIdForDisplay(); });
}

bool libraryListOnline()
{
    return VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
}

ui::InterfaceOrientation libraryListOrientation()
{
    auto application = ui::Application::sharedApplicationIfMade();
    return application ? application->statusBarOrientation() : ui::InterfaceOrientation::Portrait;
}

std::string libraryListCommonText(const std::string& key)
{
    auto bundle = VoruzaUXCommon::frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}

std::string libraryListBrowserText(const std::string& key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}

long libraryListHTTPStatus(const ns::ErrorPtr& error)
{
    if (!error || !error->userInfo() || !error->userInfo()->containsKey(VoruzaNetworkHTTPStatusKey))
        return 0;
    const auto& value = error->userInfo()->objectForKey(VoruzaNetworkHTTPStatusKey);
    return value.isInteger() ? long(value.integerValue()) : 0;
}

} // namespace

// The library page.

std::shared_ptr<VoruzaDesignLibraryItemsContainerViewController>
VoruzaDesignLibraryItemsContainerViewController::create()
{
    return make<VoruzaDesignLibraryItemsContainerViewController>();
}

void VoruzaDesignLibraryItemsContainerViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    setView(root);
}

void VoruzaDesignLibraryItemsContainerViewController::viewDidLoad()
{
    VoruzaAssetBrowserViewController::viewDidLoad();
    // The storyboard's embed segue: the grid fills the page.
    grid_ = VoruzaUXDesignLibraryBrowser::instantiateViewControllerWithIdentifier(
        VoruzaDesignLibraryItemCollectionViewController::kSceneIdentifier);
    ui::StoryboardSegue segue(kEmbedSegue, ui::StoryboardSegueKind::Embed,
                              std::static_pointer_cast<ui::ViewController>(shared_from_this()), grid_);
    prepareForSegue(segue, nullptr);
    addChildViewController(grid_);
    grid_->view()->setFrame(view()->bounds());
    grid_->view()->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    view()->addSubview(grid_->view());
    grid_->didMoveToParentViewController(this);
}

void VoruzaDesignLibraryItemsContainerViewController::viewWillAppear(bool animated)
{
    VoruzaAssetBrowserViewController::viewWillAppear(animated);
    const std::string name = library_ ? library_->name() : std::string();
    setTitle(name);
    if (auto navigation = navigationController())
        if (auto top = navigation->navigationBar()->topItem())
            top->setTitle(name);
}

void VoruzaDesignLibraryItemsContainerViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object*)
{
    auto grid =
        std::dynamic_pointer_cast<VoruzaDesignLibraryItemCollectionViewController>(segue.destinationViewController());
    if (!grid)
        return;
    grid->setLibrary(library_);
    grid->setAssetBrowserNavigationController(assetBrowserNavigationController());
    grid->setAssetBrowserDelegate(assetBrowserDelegate());
    grid->setDataSource(dataSource());
}

// The library list.

std::shared_ptr<VoruzaDesignLibraryCollectionViewController> VoruzaDesignLibraryCollectionViewController::create()
{
    auto made = make<VoruzaDesignLibraryCollectionViewController>();
    // As woken from the storyboard.
    made->setDataSourceType(VoruzaAssetDataSourceLibrary);
    return made;
}

void VoruzaDesignLibraryCollectionViewController::registerScenes()
{
    VoruzaUXDesignLibraryBrowser::registerScene(kSceneIdentifier, [] { return create(); });
    VoruzaUXDesignLibraryBrowser::registerScene(VoruzaDesignLibraryItemsContainerViewController::kSceneIdentifier, [] {
        return VoruzaDesignLibraryItemsContainerViewController::create();
    });
    ui::Storyboard::Segue items;
    items.identifier = kShowLibrarySegue;
    items.kind = ui::StoryboardSegueKind::Show;
    items.destination = VoruzaDesignLibraryItemsContainerViewController::kSceneIdentifier;
    VoruzaUXDesignLibraryBrowser::registerSegue(kSceneIdentifier, items);
    VoruzaDesignLibraryItemCollectionViewController::registerScene();
}

ui::CollectionViewWaterfallLayout* VoruzaDesignLibraryCollectionViewController::layout() const
{
    return collectionView()
               ? dynamic_cast<ui::CollectionViewWaterfallLayout*>(collectionView()->collectionViewLayout().get())
               : nullptr;
}

std::vector<std::shared_ptr<VoruzaAssetLibrary>> VoruzaDesignLibraryCollectionViewController::libraries() const
{
    std::vector<std::shared_ptr<VoruzaAssetLibrary>> found;
    if (dataSource_)
        for (const auto& item : dataSource_->assetsToDisplay())
            if (auto library = std::dynamic_pointer_cast<VoruzaAssetLibrary>(item))
                found.push_back(library);
    return found;
}

bool VoruzaDesignLibraryCollectionViewController::noLibraryToDisplay() const
{
    return !dataSource_ || dataSource_->assetsToDisplay().empty();
}

std::shared_ptr<VoruzaAssetLibrary> VoruzaDesignLibraryCollectionViewController::libraryAt(long row) const
{
    if (!dataSource_ || row < 0 || std::size_t(row) >= dataSource_->assetsToDisplay().size())
        return nullptr;
    return std::dynamic_pointer_cast<VoruzaAssetLibrary>(dataSource_->assetsToDisplay()[std::size_t(row)]);
}

void VoruzaDesignLibraryCollectionViewController::viewDidLoad()
{
    VoruzaAssetBrowserCollectionViewController::viewDidLoad();
    auto& grid = *collectionView();
    grid.setBackgroundColor(cg::Color{0.93, 0.94, 0.95, 1});
    grid.registerClass<VoruzaDesignLibraryCollectionViewCell>(VoruzaDesignLibraryCollectionViewCell::kReuseIdentifier);
    grid.registerClass<VoruzaDesignLibraryEmptyCollectionCell>(
        VoruzaDesignLibraryEmptyCollectionCell::kReuseIdentifier);
    grid.registerClass<ui::CollectionViewCell>("NoCell");
    std::weak_ptr<VoruzaDesignLibraryCollectionViewController> weak =
        std::static_pointer_cast<VoruzaDesignLibraryCollectionViewController>(shared_from_this());
    refreshControl_ = ui::RefreshControl::create();
    refreshControl_->addTarget(ns::Selector(this, "pullToRefresh",
                                            [weak] {
                                                if (auto me = weak.lock())
                                                    me->pullToRefresh();
                                            }),
                               ui::ControlEventValueChanged);
    grid.addSubview(refreshControl_);
    dataSourceLoaded_ = false;
    dataSource_ = VoruzaAssetDataSource::initWithDataSourceType(dataSourceType());
    queryForMoreData_ = true;
    initialQueryRequested_ = false;
}

void VoruzaDesignLibraryCollectionViewController::pullToRefresh()
{
    if (auto delegate = assetBrowserDelegate())
        delegate->stopAnimatingLoadingSpinnerFor(this);
    if (!libraryListOnline()) {
        endRefresh();
        return;
    }
    queryForMoreData_ = true;
    loadingData_ = true;
    (void)dataSource_->loadItemsFromScratch(true); // refused only while a load runs, whose end reloads the list
    dataSourceLoaded_ = false;
}

void VoruzaDesignLibraryCollectionViewController::endRefresh()
{
    if (refreshControl_)
        refreshControl_->endRefreshing();
}

void VoruzaDesignLibraryCollectionViewController::dismissFileBrowser()
{
    auto navigation = assetBrowserNavigationController();
    if (!navigation)
        return;
    navigation->dismissViewControllerAnimated(true);
    if (navigation->successBlock())
        navigation->successBlock()({});
}

void VoruzaDesignLibraryCollectionViewController::viewWillAppear(bool animated)
{
    VoruzaAssetBrowserCollectionViewController::viewWillAppear(animated);
    dataSource_->setDelegate(std::static_pointer_cast<VoruzaAssetDataSourceDelegate>(
        std::static_pointer_cast<VoruzaDesignLibraryCollectionViewController>(shared_from_this())));
    dataSource_->setCloud(cloud());
    if (!dataSourceLoaded_ || emptyCollection_) {
        loadingData_ = true;
        suppressFooterSpinner_ = true;
        (void)dataSource_->loadItems(); // a load already running brings its list
        if (libraryListOnline())
            dataSourceLoaded_ = true;
    }
    if (auto delegate = assetBrowserDelegate()) {
        if (loadingData_)
            delegate->startAnimatingLoadingSpinnerFor(this);
        else
            delegate->stopAnimatingLoadingSpinnerFor(this);
    }
    emptyCollection_ = noLibraryToDisplay();
    interfaceOrientation_ = libraryListOrientation();
    resetLayoutForOrientation(interfaceOrientation_, emptyCollection_);
    collectionView()->reloadData();
}

void VoruzaDesignLibraryCollectionViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                                   double duration)
{
    VoruzaAssetBrowserCollectionViewController::willRotateToInterfaceOrientation(orientation, duration);
    resetLayoutForOrientation(orientation, emptyCollection_);
    interfaceOrientation_ = orientation;
}

void VoruzaDesignLibraryCollectionViewController::viewDidLayoutSubviews()
{
    VoruzaAssetBrowserCollectionViewController::viewDidLayoutSubviews();
    if (!errorView_ || errorView_->view()->superview() != view().get())
        return;
    // The grid scrolls under it: it covers the part in view.
    errorView_->view()->setFrame(view()->bounds());
    view()->bringSubviewToFront(errorView_->view().get());
}

void VoruzaDesignLibraryCollectionViewController::loadItems()
{
    if (dataSource_)
        (void)dataSource_->loadItems(); // a load already running brings its list
}

void VoruzaDesignLibraryCollectionViewController::loadNextPageOfData()
{
    if (!queryForMoreData_)
        return;
    queryForMoreData_ = false;
    (void)dataSource_->loadNextPage(); // none left: the data source only tells it has finished
}

void VoruzaDesignLibraryCollectionViewController::resetLayoutForOrientation(ui::InterfaceOrientation orientation,
                                                                            bool emptyCheck)
{
    auto* waterfall = layout();
    if (!waterfall)
        return;
    if (emptyCheck && emptyCollection_) {
        waterfall->setColumnCount(1);
        didLayoutCollectionView_ = true;
        return;
    }
    const bool landscape = orientation == ui::InterfaceOrientation::LandscapeLeft ||
                           orientation == ui::InterfaceOrientation::LandscapeRight;
    if (ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad) {
        waterfall->setColumnCount(landscape ? 4 : 3);
        waterfall->setSectionInset(landscape ? ui::EdgeInsets{30, 46, 30, 45} : ui::EdgeInsets{30, 36, 30, 36});
    } else {
        waterfall->setColumnCount(2);
        waterfall->setSectionInset({20, 13, 8, 12});
    }
    waterfall->setMinimumInteritemSpacing(15);
    waterfall->setMinimumColumnSpacing(15);
    didLayoutCollectionView_ = true;
}

ui::Size VoruzaDesignLibraryCollectionViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& view, ui::CollectionViewWaterfallLayout&, const ns::IndexPath&)
{
    // The layout scales the height by the column's width over this width.
    if (emptyCollection_)
        return {this->view()->bounds().width(), view.bounds().height()};
    if (ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad)
        return {222, 278};
    return {140, 190};
}

void VoruzaDesignLibraryCollectionViewController::removeErrorView()
{
    if (!errorView_)
        return;
    errorView_->willMoveToParentViewController(nullptr);
    errorView_->stopSpinner();
    errorView_->view()->removeFromSuperview();
    errorView_->removeFromParentViewController();
    errorView_.reset();
}

void VoruzaDesignLibraryCollectionViewController::willLoadNextPageForExistingFolder()
{
    if (!suppressFooterSpinner_)
        showLoadingFooter();
}

void VoruzaDesignLibraryCollectionViewController::didLoadMoreDataWithCount(std::size_t)
{
    removeErrorView();
    suppressFooterSpinner_ = false;
    hideFooter();
    const auto orientation = libraryListOrientation();
    if (didLayoutCollectionView_) {
        const bool wasEmpty = emptyCollection_;
        emptyCollection_ = noLibraryToDisplay();
        if (wasEmpty != emptyCollection_ || orientation != interfaceOrientation_)
            resetLayoutForOrientation(orientation, emptyCollection_);
    } else {
        resetLayoutForOrientation(orientation, false);
    }
    queryForMoreData_ = true;
    initialQueryRequested_ = true;
    loadingData_ = false;
    if (libraryListOnline())
        dataSourceLoaded_ = true;
    collectionView()->reloadData();
    endRefresh();
}

void VoruzaDesignLibraryCollectionViewController::didFinishLoading()
{
    if (libraryListOnline())
        dataSourceLoaded_ = true;
    loadingData_ = false;
    emptyCollection_ = noLibraryToDisplay();
    // An empty last page tells nothing else; its loading footer would spin on.
    if (showingFooterView() && footerType() == VoruzaAssetBrowserFooterType::Loading)
        hideFooter();
    if (auto delegate = assetBrowserDelegate())
        delegate->stopAnimatingLoadingSpinnerFor(this);
    endRefresh();
    collectionView()->reloadData();
}

std::string VoruzaDesignLibraryCollectionViewController::errorMessage(const ns::ErrorPtr& error, bool& quiet) const
{
    quiet = false;
    if (error && error->domain() == VoruzaNetworkErrorDomain && error->code() == VoruzaNetworkErrorOffline)
        return libraryListCommonText("IDS_CAPTION_NO_INTERNET_CONNECTION");
    if (error && error->domain() == VoruzaNetworkErrorDomain &&
        error->code() == VoruzaNetworkErrorNetworkErrorWhileOnline)
        return libraryListCommonText(cloud() && cloud()->isPrivateCloud() ? "IDS_CAPTION_CANNOT_REACH_PRIVATE_CLOUD"
                                                                          : "IDS_CAPTION_CANNOT_REACH_PUBLIC_CLOUD");
    const long status = libraryListHTTPStatus(error);
    switch (status) {
    case 404:
        quiet = true;
        return std::string();
    case 408:
    case 504:
        return ns::format("%@ (%li)", {libraryListBrowserText("IDS_CAPTION_NETWORK_ERROR_CODE_TIMEDOUT"), status});
    case 503:
        return ns::format("%@ (%li)", {libraryListBrowserText("IDS_CAPTION_NETWORK_ERROR_CODE_UNAVAILABLE"), status});
    default:
        if (status != 0)
            return ns::format("%@ (%li)", {libraryListBrowserText("IDS_CAPTION_NETWORK_ERROR_CODE_OTHER"), status});
        return libraryListBrowserText("IDS_CAPTION_NETWORK_ERROR_CODE_OTHER");
    }
}

void VoruzaDesignLibraryCollectionViewController::didFailToLoadMoreDataWithError(const ns::ErrorPtr& error)
{
    if (errorView_)
        errorView_->stopSpinner();
    const bool wasEmpty = emptyCollection_;
    emptyCollection_ = noLibraryToDisplay();
    suppressFooterSpinner_ = false;
    hideFooter();
    const auto orientation = libraryListOrientation();
    if (wasEmpty != emptyCollection_ || orientation != interfaceOrientation_ || !libraryListOnline())
        resetLayoutForOrientation(orientation, emptyCollection_);
    loadingData_ = false;
    dataSourceLoaded_ = false;
    queryForMoreData_ = true;
    if (noLibraryToDisplay()) {
        bool quiet = false;
        const std::string message = errorMessage(error, quiet);
        if (quiet) {
            // Nothing there yet: the end of the load shows the empty state.
            dataSourceLoaded_ = true;
            return;
        }
        showErrorView(message);
    }
    collectionView()->reloadData();
    endRefresh();
}

void VoruzaDesignLibraryCollectionViewController::showErrorView(const std::string& message)
{
    if (!errorView_) {
        auto screen = std::dynamic_pointer_cast<VoruzaCommonErrorViewController>(
            VoruzaUXCommon::instantiateViewControllerWithIdentifier(VoruzaCommonErrorViewControllerIdentifier));
        if (!screen)
            return;
        std::weak_ptr<VoruzaDesignLibraryCollectionViewController> weak =
            std::static_pointer_cast<VoruzaDesignLibraryCollectionViewController>(shared_from_this());
        screen->setRetryButtonHandler([weak] {
            auto me = weak.lock();
            if (!me)
                return;
            const auto& folder = me->dataSource_->targetFolder();
            if (auto cloud = folder ? folder->cloud() : me->cloud())
                if (auto session = cloud->sessionForService(kLibraryListStorageService))
                    for (const auto& [id, service] : session->httpServices())
                        if (service)
                            service->reconnect();
            (void)me->dataSource_->loadItemsFromScratch(true); // a running load ends with its own notice
        });
        auto delegate = assetBrowserDelegate();
        auto area = delegate ? delegate->containerView() : nullptr;
        auto parent = delegate ? delegate->containerViewController() : nullptr;
        if (!area)
            area = view();
        if (!parent)
            parent = std::static_pointer_cast<ui::ViewController>(shared_from_this());
        screen->view()->setFrame(area->bounds());
        // Opaque: the empty cell below would show through with its own text.
        screen->view()->setBackgroundColor(ui::Color{1, 1, 1, 1});
        screen->view()->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        area->addSubview(screen->view());
        parent->addChildViewController(screen);
        screen->didMoveToParentViewController(parent.get());
        errorView_ = screen;
        navigationItem()->setRightBarButtonItems({});
    }
    errorView_->setMessage(message);
}

bool VoruzaDesignLibraryCollectionViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    auto on = recognizer.view();
    return collectionView() && collectionView()->indexPathForItemAtPoint(recognizer.locationInView(on.get()));
}

long VoruzaDesignLibraryCollectionViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    return emptyCollection_ ? 1 : long(dataSource_ ? dataSource_->assetsToDisplay().size() : 0);
}

void VoruzaDesignLibraryCollectionViewController::collectionViewWillDisplayCell(ui::CollectionView&,
                                                                                ui::CollectionViewCell& cell,
                                                                                const ns::IndexPath&)
{
    if (auto* empty = dynamic_cast<VoruzaDesignLibraryEmptyCollectionCell*>(&cell))
        empty->setHidden(loadingData_ && libraryListOnline());
}

bool VoruzaDesignLibraryCollectionViewController::collectionViewShouldSelectItemAtIndexPath(ui::CollectionView&,
                                                                                            const ns::IndexPath&)
{
    return !emptyCollection_;
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaDesignLibraryCollectionViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                  const ns::IndexPath& path)
{
    if (emptyCollection_) {
        auto cell =
            view.dequeueReusableCellWithReuseIdentifier(VoruzaDesignLibraryEmptyCollectionCell::kReuseIdentifier, path);
        if (auto empty = std::dynamic_pointer_cast<VoruzaDesignLibraryEmptyCollectionCell>(cell)) {
            empty->setHidden(loadingData_ && libraryListOnline());
            empty->refreshMessage();
        }
        return cell;
    }
    auto library = libraryAt(path.item);
    if (!library)
        return view.dequeueReusableCellWithReuseIdentifier("NoCell", path);
    auto cell =
        view.dequeueReusableCellWithReuseIdentifier(VoruzaDesignLibraryCollectionViewCell::kReuseIdentifier, path);
    if (auto libraryCell = std::dynamic_pointer_cast<VoruzaDesignLibraryCollectionViewCell>(cell))
        configureCell(*libraryCell, library, path);
    return cell;
}

void VoruzaDesignLibraryCollectionViewController::configureCell(VoruzaDesignLibraryCollectionViewCell& cell,
                                                                const std::shared_ptr<VoruzaAssetLibrary>& library,
                                                                const ns::IndexPath& path)
{
    cell.setPageCount(long(library->count()));
    cell.setTitle(library->name());
    cell.setLibrary(library);
    cell.setAccessibilityIdentifier(library->name());
    if (library->count() == 0) {
        cell.showEmptyLibrary();
        return;
    }
    // The first kind the library has: images, themes, colours, brushes, character styles, layout styles.
    std::shared_ptr<VoruzaAssetFile> picture;
    if (!library->images().empty()) {
        if (auto image = libraryListFirstOf(library->images()))
            picture = image->primaryComponentType() == kVoruzaMimeTypeShape ? image->rendition() : image->image();
    } else if (!library->colorThemes().empty()) {
        if (auto theme = libraryListFirstOf(library->colorThemes()))
            cell.setColors(theme->getRGBColors());
        return;
    } else if (!library->colors().empty()) {
        auto colour = libraryListFirstOf(library->colors(), [](const VoruzaAssetLibraryItemColor& item) {
            return item.colorNameOrHexValue().value_or(std::string());
        });
        if (colour)
            cell.setColor(colour->color().value_or(cg::Color{1, 1, 1, 1}));
        return;
    } else if (!library->brushes().empty()) {
        if (auto brush = libraryListFirstOf(library->brushes()))
            picture = brush->rendition();
    } else if (!library->characterStyles().empty()) {
        if (auto style = libraryListFirstOf(library->characterStyles()))
            picture = style->rendition();
    } else if (auto layer = libraryListFirstOf(library->layoutStyles())) {
        picture = layer->rendition();
    }
    if (!picture)
        return;
    const cg::Size size{kLibraryListThumbnail, kLibraryListThumbnail};
    if (auto cached = picture->getRenditionFromCacheWithType(kLibraryListPNG, size)) {
        cell.setMainThumbnail(*cached);
        return;
    }
    std::weak_ptr<VoruzaDesignLibraryCollectionViewController> weak =
        std::static_pointer_cast<VoruzaDesignLibraryCollectionViewController>(shared_from_this());
    std::weak_ptr<VoruzaAssetLibrary> asking = library;
    // Decoded off the main thread: the cell shows its empty picture until it comes.
    picture->getRenditionPictureWithType(
        kLibraryListPNG, size, 0,
        [weak, asking, path](const std::optional<cg::Image>& image, bool) {
            auto me = weak.lock();
            auto wanted = asking.lock();
            if (!me || !image || !wanted || !me->collectionView() ||
                path.section >= me->collectionView()->numberOfSections())
                return;
            auto shown = std::dynamic_pointer_cast<VoruzaDesignLibraryCollectionViewCell>(
                me->collectionView()->cellForItemAtIndexPath(path));
            // Only an empty picture of a cell still showing the asking library takes it.
            if (shown && !shown->mainThumbnail() && shown->library() && shown->library()->isEqualToPackage(*wanted))
                shown->setMainThumbnail(*image);
        },
        [](const ns::ErrorPtr&) {
            // The cell keeps what it shows.
        });
    cell.layer()->setShouldRasterize(true);
    cell.layer()->setRasterizationScale(ui::Screen::mainScreen()->scale());
}

void VoruzaDesignLibraryCollectionViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view,
                                                                                         const ns::IndexPath& path)
{
    if (emptyCollection_)
        return;
    if (auto cell = std::dynamic_pointer_cast<VoruzaDesignLibraryCollectionViewCell>(view.cellForItemAtIndexPath(path)))
        openLibrary(*cell);
}

void VoruzaDesignLibraryCollectionViewController::openLibrary(VoruzaDesignLibraryCollectionViewCell& cell)
{
    if (!cell.library())
        return;
    performSegueWithIdentifier(kShowLibrarySegue, cell.shared_from_this());
}

void VoruzaDesignLibraryCollectionViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender)
{
    auto destination =
        std::dynamic_pointer_cast<VoruzaDesignLibraryItemsContainerViewController>(segue.destinationViewController());
    auto* cell = dynamic_cast<VoruzaDesignLibraryCollectionViewCell*>(sender);
    if (!destination || !cell || !cell->library())
        return;
    auto copy = dataSource_->copy();
    copy->setTargetFolder(cell->library());
    destination->setLibrary(cell->library());
    destination->setAssetBrowserNavigationController(assetBrowserNavigationController());
    destination->setAssetBrowserDelegate(assetBrowserDelegate());
    destination->setDataSource(copy);
    destination->setCloud(cloud());
}

void VoruzaDesignLibraryCollectionViewController::scrollViewDidScroll(ui::ScrollView& view)
{
    if (emptyCollection_ || !initialQueryRequested_)
        return;
    const double scrollable = view.contentSize().height - view.bounds().height();
    const double ratio = view.contentOffset().y / scrollable;
    const double reached = std::isfinite(ratio) && ratio < 1 ? ratio : 1.0;
    if (reached > kPageAt)
        loadNextPageOfData();
}

/*
 * Builds the browsable list of design libraries and the page that opens for one of them. At each
 * appearance the list reads the library manager into a vector, and the collection view's callbacks
 * answer from that vector, with a single placeholder cell standing in when it is empty. Filling a
 * cell picks one representative item and may finish later, when a requested picture arrives.
 * Choosing a cell builds a page, hands it the library, navigation, delegate and a data source, and
 * pushes it; the page passes these on to its embedded grid when its view loads. The scenes must be
 * registered before a library can be opened.
 */
#include "ui/assets/VoruzaDesignLibraryCollectionViewController.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaMarketDesignLibrary.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/StringEncoding.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/containers/Storyboard.h"
#include "ui/assets/VoruzaDesignLibraryAssets.h"
#include "ui/assets/VoruzaDesignLibraryCells.h"
#include "ui/assets/VoruzaDesignLibraryItemCollectionViewController.h"
#include "ui/assets/VoruzaUXDesignLibraryBrowser.h"

#include <algorithm>

namespace {

constexpr int kPNG = 1;
// Side of the square picture asked for, a little over the cell's 240-point picture area. The cache
// lookup and the request in configureCell both use it with kPNG, so they ask for the same
// rendition.
constexpr double kListThumbnail = 250;

// The first of a kind's items by display text.
template <class Item> std::shared_ptr<Item> firstOf(const std::map<std::string, std::shared_ptr<Item>>& items)
{
    // The map is ordered by key, not by display text, so the whole of it is scanned. Null entries
    // are skipped, and the strict comparison lets the earlier key win a tie. Items shown as "Sky"
    // and "apple" give "apple", since case is ignored. An empty map gives null, which lets
    // configureCell fall through to the next kind.
    std::shared_ptr<Item> first;
    for (const auto& [key, item] : items)
        if (item && (!first ||
                     ns::localizedCaseInsensitiveCompare(item->nameOrIdForDisplay(), first->nameOrIdForDisplay()) < 0))
            first = item;
    return first;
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
    // There is no storyboard run to fire the segue, so it is made by hand. It is prepared before
    // the grid's view is first asked for below, so the grid already has its library and data
    // source by then.
    ui::StoryboardSegue segue(kEmbedSegue, ui::StoryboardSegueKind::Embed,
                              std::static_pointer_cast<ui::ViewController>(shared_from_this()), grid_);
    prepareForSegue(segue, nullptr);
    // Containment order: the child is added to the parent first, then its view goes into the
    // hierarchy, and didMoveToParentViewController closes the sequence.
    addChildViewController(grid_);
    grid_->view()->setFrame(view()->bounds());
    grid_->view()->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    view()->addSubview(grid_->view());
    grid_->didMoveToParentViewController(this);
}

// The title is taken again at each appearance, and is empty when no library was set. It goes to
// the controller and also to the bar's current top item.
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
    // Destinations of another type are ignored. The values are copied once, from viewDidLoad, so a
    // setLibrary call on this page after its view has loaded does not reach the grid.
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
    return make<VoruzaDesignLibraryCollectionViewController>();
}

// openLibrary finds the page by its identifier, and the page finds its grid the same way, so this
// has to run before either is instantiated.
void VoruzaDesignLibraryCollectionViewController::registerScenes()
{
    VoruzaUXDesignLibraryBrowser::registerScene(kSceneIdentifier, [] { return create(); });
    VoruzaUXDesignLibraryBrowser::registerScene(VoruzaDesignLibraryItemsContainerViewController::kSceneIdentifier, [] {
        return VoruzaDesignLibraryItemsContainerViewController::create();
    });
    VoruzaDesignLibraryItemCollectionViewController::registerScene();
}

void VoruzaDesignLibraryCollectionViewController::loadView()
{
    // layout_ and collectionView_ are null until this runs, which is why resetLayoutForOrientation
    // and reloadLibraries test them.
    layout_ = ui::CollectionViewWaterfallLayout::create();
    collectionView_ = ui::CollectionView::create(ui::Screen::mainScreen()->bounds(), layout_);
    collectionView_->setBackgroundColor(cg::Color{0.93, 0.94, 0.95, 1});
    collectionView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    collectionView_->registerClass<VoruzaDesignLibraryCollectionViewCell>(
        VoruzaDesignLibraryCollectionViewCell::kReuseIdentifier);
    collectionView_->registerClass<VoruzaDesignLibraryEmptyCollectionCell>(
        VoruzaDesignLibraryEmptyCollectionCell::kReuseIdentifier);
    // One shared pointer to this controller is turned into the two interfaces the collection view
    // wants. The delegate cast passes through the waterfall delegate, the base by which this class
    // is a CollectionViewDelegate.
    auto self = std::dynamic_pointer_cast<VoruzaDesignLibraryCollectionViewController>(shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateWaterfallLayout>(self)));
    setView(collectionView_);
}

void VoruzaDesignLibraryCollectionViewController::resetLayoutForOrientation(ui::InterfaceOrientation orientation,
                                                                            bool emptyCheck)
{
    // Set even when there is no layout yet: it records that a reset was asked for, not that
    // columns were applied.
    didLayoutCollectionView_ = true;
    if (!layout_)
        return;
    // The placeholder takes a single column. Insets and spacings keep their former values here,
    // and the next call with libraries present sets them all again.
    if (emptyCheck && isEmptyCollection()) {
        layout_->setColumnCount(1);
        return;
    }
    const bool landscape = orientation == ui::InterfaceOrientation::LandscapeLeft ||
                           orientation == ui::InterfaceOrientation::LandscapeRight;
    if (ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad) {
        layout_->setColumnCount(landscape ? 4 : 3);
        layout_->setSectionInset(landscape ? ui::EdgeInsets{30, 46, 30, 45} : ui::EdgeInsets{30, 36, 30, 36});
    } else {
        // Two columns in either orientation; landscape matters on the pad alone.
        layout_->setColumnCount(2);
        layout_->setSectionInset({20, 13, 8, 12});
    }
    layout_->setMinimumInteritemSpacing(15);
    layout_->setMinimumColumnSpacing(15);
}

ui::Size VoruzaDesignLibraryCollectionViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& view, ui::CollectionViewWaterfallLayout&, const ns::IndexPath&)
{
    // The layout scales the height by the column's width over this width.
    if (isEmptyCollection())
        return {this->view()->bounds().width(), view.bounds().height()};
    // This matches the column widths from resetLayoutForOrientation on a 1024 by 768 screen:
    // landscape gives (1024 - 46 - 45 - 3 * 15) / 4 = 222, portrait (768 - 36 - 36 - 2 * 15) / 3 =
    // 222. Changing insets, spacing or column counts there shifts the scale of the cells.
    if (ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad)
        return {222, 278};
    // On a 320-wide screen the column is (320 - 13 - 12 - 15) / 2 = 140, so the height stays 190.
    // A 170-wide column would scale it to about 231.
    return {140, 190};
}

void VoruzaDesignLibraryCollectionViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                                   double duration)
{
    VoruzaAssetBrowserViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Uses the orientation being turned to, not the stored one, which is updated afterwards.
    resetLayoutForOrientation(orientation, isEmptyCollection());
    orientation_ = orientation;
}

void VoruzaDesignLibraryCollectionViewController::viewWillAppear(bool animated)
{
    VoruzaAssetBrowserViewController::viewWillAppear(animated);
    // Starts the content below a visible navigation bar. With the bar's lower edge at 64, the top
    // inset becomes 64 and the offset -64, which puts the first row just under the bar. It also
    // returns the list to its top at each appearance. With the bar hidden or absent, inset and
    // offset are left alone.
    if (auto navigation = navigationController(); navigation && !navigation->isNavigationBarHidden()) {
        auto inset = collectionView_->contentInset();
        inset.top = navigation->navigationBar()->frame().maxY();
        collectionView_->setContentInset(inset);
        collectionView_->setContentOffset({0, -inset.top});
    }
    // The kit's screens read the libraries through the kit's facade, whose registration admits every kind the
    // browser shows: the manager hides the kinds none of its delegates asked for, and the application's own ask
    // for brushes and colours only. The application started the manager; the facade only joins it then.
    if (auto manager = VoruzaLibraryManager::sharedInstance(); manager && manager->isStarted())
        if (!VoruzaMarketDesignLibrary::sharedDesignLibrary()->startup())
            ns::log(ns::LogLevel::Warning, "library list: the kit's library facade could not join the manager");
    // Comes after joining the facade, since that decides which kinds the manager lists, and before
    // the layout reset, which depends on whether the list is empty. A failed join is logged and
    // the list is still read.
    reloadLibraries();
    // Without an application object the last known orientation stands, portrait at first.
    if (auto app = ui::Application::sharedApplicationIfMade())
        orientation_ = app->statusBarOrientation();
    resetLayoutForOrientation(orientation_, isEmptyCollection());
}

void VoruzaDesignLibraryCollectionViewController::reloadLibraries()
{
    // Rebuilt from nothing, leaving out libraries that await deletion. With no manager the list
    // ends up empty and the placeholder shows. The view reloads last, so its callbacks see the
    // finished vector.
    libraries_.clear();
    if (auto manager = VoruzaLibraryManager::sharedInstance())
        for (const auto& library : manager->libraries())
            if (library && !library->isPendingDelete())
                libraries_.push_back(VoruzaDesignLibraryAssetLibrary::create(library));
    if (collectionView_)
        collectionView_->reloadData();
}

long VoruzaDesignLibraryCollectionViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    // An empty list still reports one item, the placeholder. The size, selection and cell
    // callbacks test the same condition and must keep agreeing with this count.
    return isEmptyCollection() ? 1 : long(libraries_.size());
}

bool VoruzaDesignLibraryCollectionViewController::collectionViewShouldSelectItemAtIndexPath(ui::CollectionView&,
                                                                                            const ns::IndexPath&)
{
    return !isEmptyCollection();
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaDesignLibraryCollectionViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                  const ns::IndexPath& path)
{
    if (isEmptyCollection()) {
        auto empty = std::dynamic_pointer_cast<VoruzaDesignLibraryEmptyCollectionCell>(
            view.dequeueReusableCellWithReuseIdentifier(VoruzaDesignLibraryEmptyCollectionCell::kReuseIdentifier,
                                                        path));
        empty->refreshMessage();
        return empty;
    }
    auto cell = std::dynamic_pointer_cast<VoruzaDesignLibraryCollectionViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(VoruzaDesignLibraryCollectionViewCell::kReuseIdentifier, path));
    // A path outside the list yields the dequeued cell without configuring it.
    if (path.item >= 0 && path.item < long(libraries_.size()))
        configureCell(*cell, libraries_[std::size_t(path.item)], path);
    return cell;
}

void VoruzaDesignLibraryCollectionViewController::configureCell(VoruzaDesignLibraryCollectionViewCell& cell,
                                                                const std::shared_ptr<VoruzaAssetLibrary>& library,
                                                                const ns::IndexPath& path)
{
    cell.setPageCount(long(library->count()));
    cell.setTitle(library->name());
    // The picture handler below compares this with the library it was asked for, so it must be set
    // before the request goes out.
    cell.setLibrary(library);
    if (library->count() == 0) {
        cell.showEmptyLibrary();
        return;
    }
    // The first image, else the first theme, else the first colour, else a brush or style picture.
    std::shared_ptr<VoruzaAssetFile> picture;
    // Shape images are shown through their rendition, other images through the image file itself.
    // Themes and colours need no file and return at once. A library with a brush and two colours
    // therefore shows a colour, the first by display text.
    if (auto image = firstOf(library->images()))
        picture = image->primaryComponentType() == kVoruzaMimeTypeShape ? image->rendition() : image->image();
    else if (auto theme = firstOf(library->colorThemes())) {
        cell.setColors(theme->getRGBColors());
        return;
    } else if (auto colour = firstOf(library->colors())) {
        // A colour item without a value is shown as opaque white.
        cell.setColor(colour->color().value_or(cg::Color{1, 1, 1, 1}));
        return;
    } else if (auto brush = firstOf(library->brushes()))
        picture = brush->rendition();
    else if (auto style = firstOf(library->characterStyles()))
        picture = style->rendition();
    else if (auto layer = firstOf(library->layoutStyles()))
        picture = layer->rendition();
    // Clears whatever a reused cell showed before, so that a missing, slow or failed picture
    // leaves a blank and not another library's thumbnail.
    cell.setMainThumbnail(cg::Image());
    if (!picture)
        return;
    const cg::Size size{kListThumbnail, kListThumbnail};
    // A cached rendition fills the cell at once and spares the request.
    if (auto cached = picture->getRenditionFromCacheWithType(kPNG, size)) {
        cell.setMainThumbnail(*cached);
        return;
    }
    // The request may outlast the list, so its handler holds the controller and the library weakly
    // and keeps neither alive.
    std::weak_ptr<VoruzaDesignLibraryCollectionViewController> weak =
        std::dynamic_pointer_cast<VoruzaDesignLibraryCollectionViewController>(shared_from_this());
    std::weak_ptr<VoruzaAssetLibrary> wanted = library;
    picture->getRenditionWithType(
        kPNG, size, 0, nullptr,
        [weak, wanted, path](const std::optional<ns::Data>& data, bool) {
            // No picture: the cell keeps its blank one.
            if (!data)
                return;
            // The path names a position, not a library: after a reload or reuse another library
            // may sit there. The cell is looked up afresh, and the picture is dropped if the
            // controller has gone or no such cell is found.
            auto self = weak.lock();
            auto shown = self ? std::dynamic_pointer_cast<VoruzaDesignLibraryCollectionViewCell>(
                                    self->collectionView_->cellForItemAtIndexPath(path))
                              : nullptr;
            // Only while the cell still shows that library.
            if (shown && shown->library() == wanted.lock())
                shown->setMainThumbnail(cg::decodeImage(data->bytes(), data->length()));
        },
        nullptr,
        [](const ns::ErrorPtr& error) {
            // The cell keeps its blank picture; the next configuration asks again.
            ns::log(ns::LogLevel::Debug,
                    "library list: no first picture: " + (error ? error->description() : std::string("no error")));
        });
}

void VoruzaDesignLibraryCollectionViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                                         const ns::IndexPath& path)
{
    if (path.item >= 0 && path.item < long(libraries_.size()))
        openLibrary(libraries_[std::size_t(path.item)]);
}

void VoruzaDesignLibraryCollectionViewController::openLibrary(const std::shared_ptr<VoruzaAssetLibrary>& library)
{
    auto page = std::dynamic_pointer_cast<VoruzaDesignLibraryItemsContainerViewController>(
        VoruzaUXDesignLibraryBrowser::instantiateViewControllerWithIdentifier(
            VoruzaDesignLibraryItemsContainerViewController::kSceneIdentifier));
    if (!page)
        return;
    // All of this is set before the push, because the page hands it to its grid when its view
    // loads.
    page->setLibrary(library);
    page->setAssetBrowserNavigationController(assetBrowserNavigationController());
    page->setAssetBrowserDelegate(assetBrowserDelegate());
    // Each opened page gets its own data source aimed at the chosen library, so pages do not share
    // a target folder.
    auto source = std::make_shared<VoruzaAssetDataSource>();
    source->setTargetFolder(library);
    page->setDataSource(source);
    // With no browser navigation nothing is pushed, and the page is released on return.
    if (auto navigation = assetBrowserNavigationController())
        navigation->pushViewController(page, true);
}

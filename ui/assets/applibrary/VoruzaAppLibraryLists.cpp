/*
 * Shows the app library's catalogue as a grid of tiles or as a table of rows, both fed by a weakly
 * held data source and sharing one cell-filling routine and one kind of store card. A list asks
 * its source to load when its view has loaded and again when the network returns; refreshAnimated
 * then reloads the cells, and each cell is built from the record at its index. Reachability
 * notices are held from viewWillAppear to viewWillDisappear. Presenting a product goes through the
 * store card, which accepts no second request until the list's productViewControllerDidFinish has
 * called finish.
 */
#include "ui/assets/applibrary/VoruzaAppLibraryLists.h"

#include "model/assets/VoruzaAppLibraryItem.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/text/Format.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Nib.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableView.h"
#include "ui/assets/applibrary/VoruzaAppLibraryCells.h"
#include "ui/assets/applibrary/VoruzaUXAppLibraryImpl.h"

#include <cmath>

namespace {

using Grid = VoruzaAppLibraryCollectionViewController;
using Table = VoruzaAppLibraryTableViewController;
using Header = VoruzaAppLibraryCollectionViewReusableHeaderView;

// Both lists request their icons with this one priority, through configureCell.
constexpr long kIconPriority = 4;
const cg::Color kDescriptionGrey{146 / 255.0, 156 / 255.0, 164 / 255.0, 1};
const cg::Color kSeparator{223 / 255.0, 226 / 255.0, 229 / 255.0, 1};
const cg::Color kBackground{1, 1, 1, 1};

// Gives an empty string when there is no framework bundle, so the description is left blank and a
// null bundle is not dereferenced.
std::string catalogueText(const char* key)
{
    auto bundle = VoruzaUXAppLibraryImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key, "") : std::string();
}

// Converts one device pixel to points: at scale 2 it gives 0.5, at scale 3 about 0.333. Separators
// take this as their height, because a height of 1 would be drawn two or three pixels thick there.
double onePixel()
{
    return 1 / ui::Screen::mainScreen()->scale();
}

// The last controller of the key window's presentation chain.
std::shared_ptr<ui::ViewController> topPresenter()
{
    // Each step falls back to null, so a process without an application object, a key window or a
    // root controller ends with a null result, which present treats as nowhere to show the card.
    auto application = ui::Application::sharedApplicationIfMade();
    auto window = application ? application->keyWindow() : nullptr;
    auto controller = window ? window->rootViewController() : nullptr;
    // Walks to the end of the chain because a controller that already presents another one cannot
    // present a second on top of it.
    while (controller && controller->presentedViewController())
        controller = controller->presentedViewController();
    return controller;
}

// Halves go away from zero, as the platform rounds.
double roundedHalf(double free)
{
    return std::round(free / 2);
}

// Fills a tile or a row from its record; the icon comes from the record, or once it has downloaded, into the cell
// that shows the same index then (a cell reused for another row meanwhile keeps its own).
template <class List>
void configureCell(VoruzaAppLibraryCellParts& cell, const VoruzaAppLibraryItem::Ptr& item, const ns::IndexPath& path,
                   const std::shared_ptr<List>& list, const std::function<void(VoruzaAppLibraryCellParts&)>& gridLine,
                   const std::function<VoruzaAppLibraryCellParts*(const ns::IndexPath&)>& cellAt)
{
    cell.setAppLibItem(item);
    cell.setTitle(item->title);
    cell.setArtistName(item->artistName);
    cell.setCategory(item->category);
    // The list itself becomes the cell's action delegate, so what the user does in a tile or row
    // comes back to the controller that shows it.
    cell.setActionDelegate(std::static_pointer_cast<VoruzaAppLibraryCellDelegate>(list));
    // The table passes nullptr here, since its rows have no grid line to adjust; the empty
    // function has to be tested because calling it would throw.
    if (gridLine)
        gridLine(cell);
    // Runs on each configuration, which is why the lists reload after the store card closes: the
    // reload brings visible cells through here again.
    cell.configureDownloadOpenButton();
    if (item->thumbnailImage) {
        cell.setThumbnail(*item->thumbnailImage);
        return;
    }
    // A dequeued cell may still show the icon of the record it held before, so it is emptied
    // first. Clearing has to come before the request; done afterwards, it could wipe an icon that
    // had been delivered at once.
    cell.setThumbnail(cg::Image());
    // The download callback may outlive the list, so it holds the list weakly and does nothing
    // once the list is gone.
    std::weak_ptr<List> weak = list;
    item->downloadThumbnailWithRequestPriority(
        kIconPriority,
        [weak, path, cellAt](const cg::Image& icon) {
            if (!weak.lock())
                return;
            // The cell is looked up again by index and not captured, because by now it may have
            // scrolled away or serve another row. A null result means that no cell is shown at
            // that index, and the icon is then not drawn. The raw pointer is meant for this one
            // call and must not be stored.
            if (auto* shown = cellAt(path))
                shown->setThumbnail(icon);
        },
        [](const ns::ErrorPtr&) {}); // the icon stays empty; the next reload asks again
}

// Pairs each notification with its callback and hands the connections to the caller, who must keep
// them for as long as notices are wanted. The lists store them in notices_ and pass callbacks that
// hold the controller weakly.
std::vector<ns::Connection> observeReachability(const std::function<void()>& online,
                                                const std::function<void()>& offline)
{
    auto& centre = ns::NotificationCenter::defaultCenter();
    std::vector<ns::Connection> notices;
    notices.push_back(centre.addObserver(VoruzaNetworkReachabilityOnlineNotification, nullptr,
                                         [online](const ns::Notification&) { online(); }));
    notices.push_back(centre.addObserver(VoruzaNetworkReachabilityOfflineNotification, nullptr,
                                         [offline](const ns::Notification&) { offline(); }));
    return notices;
}

} // namespace

// The store card.

VoruzaAppLibraryStoreCard::VoruzaAppLibraryStoreCard(Centre centre) : centre_(centre)
{
    // One spinner is made for the life of this object and added to each new card in turn. As it
    // hides when stopped, stopAnimating is enough to take it off the screen.
    spinner_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    spinner_->setHidesWhenStopped(true);
}

VoruzaAppLibraryStoreCard::~VoruzaAppLibraryStoreCard() = default;

void VoruzaAppLibraryStoreCard::present(const std::string& appId, const std::string& title,
                                        const std::shared_ptr<ui::StoreProductViewControllerDelegate>& delegate,
                                        const std::shared_ptr<VoruzaUXAppLibraryTrackerDelegate>& tracker)
{
    // A repeated tap while a card is up, or still on its way up, ends here; without this a second
    // card would be stacked on the first.
    if (showing_)
        return;
    auto card = ui::StoreProductViewController::create();
    card->setDelegate(delegate);
    auto presenter = topPresenter();
    // Nothing has been recorded yet at this point, so a refused attempt leaves showing_ false and
    // a later tap can try again. A controller that is being dismissed cannot carry a new card;
    // finish clears showing_ before its animated dismissal has ended, so the previous card may
    // still be that controller.
    if (!presenter || presenter->isBeingDismissed())
        return;
    // Set before the presentation starts and not in its completion, so that calls arriving during
    // the animation are already turned away.
    showing_ = true;
    card_ = card;
    // The completion block works on these copies and does not capture this object, which may be
    // destroyed before the animation ends. The spinner is shared so that it stays alive for the
    // block, while the card and the tracker are held weakly so that the block does not prolong
    // their lives.
    auto spinner = spinner_;
    const Centre centre = centre_;
    std::weak_ptr<VoruzaUXAppLibraryTrackerDelegate> weakTracker = tracker;
    std::weak_ptr<ui::StoreProductViewController> weakCard = card;
    presenter->presentViewController(card, true, [weakCard, spinner, centre, weakTracker, appId, title] {
        auto card = weakCard.lock();
        if (!card)
            return;
        auto view = card->view();
        view->addSubview(spinner);
        spinner->startAnimating();
        // Only the size of the chosen area is used, not its origin. The grid centres on the card's
        // own frame, the table on the whole screen.
        const ui::Rect area = centre == Centre::CardFrame ? view->frame() : ui::Screen::mainScreen()->bounds();
        const ui::Size size = spinner->frame().size;
        // For an area 375 wide and a spinner 20 wide, 355 is free, half of it is 177.5, and the
        // left edge lands on 178. Rounding keeps the spinner on whole points.
        spinner->setFrame({roundedHalf(area.width() - size.width), roundedHalf(area.height() - size.height), size.width,
                           size.height});
        // Tracking happens once the card is really on screen, so refused attempts are not counted.
        // A title of Notes is reported as "AL App Store Opened: Notes".
        if (auto tracker = weakTracker.lock())
            tracker->trackAction(ns::format(kTrackerAction, {title}), nullptr);
        // The identifier is read as a decimal number: "123" gives 123, and text that does not
        // begin with a number gives 0. Success and failure are handled alike, the spinner stops
        // either way.
        card->loadProductWithItemIdentifier(std::strtoll(appId.c_str(), nullptr, 10),
                                            [spinner](bool, const ns::ErrorPtr&) { spinner->stopAnimating(); });
    });
}

void VoruzaAppLibraryStoreCard::finish()
{
    // Cleared first so that the next present is accepted.
    showing_ = false;
    spinner_->stopAnimating();
    // Moving the pointer out leaves card_ null, so a second finish without a new card dismisses
    // nothing.
    if (auto card = std::move(card_))
        card->dismissViewControllerAnimated(true);
}

// The grid's header.

std::shared_ptr<Header> VoruzaAppLibraryCollectionViewReusableHeaderView::create()
{
    auto header = make<Header>();
    // The width is only a starting value, since layoutSubviews places the label and the line again
    // from the actual bounds.
    header->setFrame({0, 0, 768, kHeight});
    header->textLabel = ui::Label::create();
    header->textLabel->setFont(voruza::applibrary::lightFont(14));
    header->textLabel->setTextColor(kDescriptionGrey);
    header->textLabel->setTextAlignment(cg::TextAlignment::Center);
    header->addSubview(header->textLabel);
    header->separator = ui::View::create();
    header->separator->setBackgroundColor(kSeparator);
    header->addSubview(header->separator);
    // Serves here as the holder of the line's thickness: layoutSubviews reads its constant and
    // sets the frames from it.
    header->separatorHeightConstraint =
        ui::LayoutConstraint::create(header->separator, ui::LayoutAttribute::Height, ui::LayoutRelation::Equal, nullptr,
                                     ui::LayoutAttribute::NotAnAttribute, 1, onePixel());
    return header;
}

void VoruzaAppLibraryCollectionViewReusableHeaderView::setLibraryDescription(const std::string& text)
{
    textLabel->setText(text);
}

std::string VoruzaAppLibraryCollectionViewReusableHeaderView::libraryDescription() const
{
    return textLabel->text();
}

void VoruzaAppLibraryCollectionViewReusableHeaderView::layoutSubviews()
{
    // Runs again whenever the bounds change, as on rotation. With bounds of 768 by 50 and a line
    // of 0.5, the label gets 720 by 49.5 at x 24 and the line sits at y 49.5. A view narrower than
    // 48 gets a width of 0, not a negative one.
    ui::CollectionReusableView::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    const double line = separatorHeightConstraint->constant();
    textLabel->setFrame({24, 0, std::max(0.0, bounds.width() - 48), bounds.height() - line});
    separator->setFrame({24, bounds.height() - line, std::max(0.0, bounds.width() - 48), line});
}

// The grid.

std::shared_ptr<Grid> VoruzaAppLibraryCollectionViewController::create()
{
    return make<Grid>();
}

long VoruzaAppLibraryCollectionViewController::columnsForOrientation(ui::InterfaceOrientation orientation)
{
    // The layout is never given this number. It packs as many tiles as fit the width, so these
    // counts serve to find the last tile of a row and must agree with the tile width, insets and
    // spacing. In portrait at a width of 768, the insets leave 719, and five tiles with four gaps
    // of 1 fit up to a tile width of 143.
    return ui::interfaceOrientationIsLandscape(orientation) ? 6 : 5;
}

ui::EdgeInsets VoruzaAppLibraryCollectionViewController::insetsForOrientation(ui::InterfaceOrientation orientation)
{
    return ui::interfaceOrientationIsLandscape(orientation) ? ui::EdgeInsets{10, 70, 0, 70}
                                                            : ui::EdgeInsets{10, 24, 0, 25};
}

ui::InterfaceOrientation VoruzaAppLibraryCollectionViewController::currentOrientation() const
{
    auto application = ui::Application::sharedApplicationIfMade();
    // Without an application object the grid behaves as in landscape, with six columns and the
    // wide insets.
    return application ? application->statusBarOrientation() : ui::InterfaceOrientation::LandscapeRight;
}

void VoruzaAppLibraryCollectionViewController::loadView()
{
    // The layout must exist before the collection view that is created with it, and the cell class
    // must be registered before the first dequeue, which would otherwise have nothing to create.
    layout_ = ui::CollectionViewFlowLayout::create();
    layout_->setItemSize({VoruzaAppLibraryCollectionViewCell::kWidth, VoruzaAppLibraryCollectionViewCell::kHeight});
    collectionView_ = ui::CollectionView::create(ui::Screen::mainScreen()->bounds(), layout_);
    collectionView_->setBackgroundColor(kBackground);
    collectionView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    collectionView_->registerClass<VoruzaAppLibraryCollectionViewCell>(
        VoruzaAppLibraryCollectionViewCell::kReuseIdentifier);
    collectionView_->registerClassForSupplementaryViewOfKind([] { return ui::CollectionReusableView::create(); },
                                                             ui::CollectionElementKindSectionHeader, "Header Cell");
    auto self = std::static_pointer_cast<Grid>(shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    setView(collectionView_);
}

void VoruzaAppLibraryCollectionViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Uses the orientation at load time; later changes arrive through
    // willRotateToInterfaceOrientation.
    layout_->setSectionInset(insetsForOrientation(currentOrientation()));
    layout_->setMinimumInteritemSpacing(1);
    layout_->setMinimumLineSpacing(0);
    auto bundle = VoruzaUXAppLibraryImpl::frameworkBundle();
    // The nib's content is built in code: its name is tied to a factory that returns a new header.
    // This has to happen before nibWithNibName asks for the same name and bundle just below.
    ui::Nib::registerNib(
        Header::kNibName, [](ns::Object*) { return std::vector<std::shared_ptr<ns::Object>>{Header::create()}; },
        bundle);
    collectionView_->registerNibForSupplementaryViewOfKind(ui::Nib::nibWithNibName(Header::kNibName, bundle),
                                                           ui::CollectionElementKindSectionHeader, Header::kIdentifier);
    // Comes last, so that a source which answers at once finds the layout and the header already
    // set up.
    if (auto source = dataSource())
        source->loadAppLibraryItemsFromScratch();
}

void VoruzaAppLibraryCollectionViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    std::weak_ptr<Grid> weak = std::static_pointer_cast<Grid>(shared_from_this());
    // Assigning replaces the connections of an earlier appearance, so they do not pile up when the
    // view appears repeatedly.
    notices_ = observeReachability(
        [weak] {
            if (auto self = weak.lock())
                self->wentOnline();
        },
        [weak] {
            if (auto self = weak.lock())
                self->wentOffline();
        });
}

void VoruzaAppLibraryCollectionViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    notices_.clear();
}

void VoruzaAppLibraryCollectionViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                                double duration)
{
    ui::ViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Takes the orientation being turned to from the argument, since currentOrientation may still
    // report the old one at this moment.
    layout_->setSectionInset(insetsForOrientation(orientation));
    const long columns = columnsForOrientation(orientation);
    for (const auto& cell : collectionView_->visibleCells())
        if (auto tile = std::dynamic_pointer_cast<VoruzaAppLibraryCollectionViewCell>(cell))
            if (auto path = collectionView_->indexPathForCell(*tile))
                tile->setShouldIgnoreGridLine((path->item + 1) % columns == 0);
}

void VoruzaAppLibraryCollectionViewController::refreshAnimated(bool animated)
{
    // Reloading comes before the fade, so what fades in is already the new content.
    collectionView_->reloadData();
    if (!animated)
        return;
    // The new contents fade in over the old list's place.
    collectionView_->setAlpha(0);
    std::weak_ptr<ui::CollectionView> weak = collectionView_;
    ui::View::animateWithDuration(kRefreshDuration, [weak] {
        if (auto view = weak.lock())
            view->setAlpha(1);
    });
}

void VoruzaAppLibraryCollectionViewController::wentOnline()
{
    // The reload below does not wait for the load: it redraws the tiles from whatever the source
    // holds at that moment.
    if (auto source = dataSource())
        source->loadAppLibraryItemsFromScratch();
    collectionView_->reloadData();
}

void VoruzaAppLibraryCollectionViewController::wentOffline()
{
    // No load is attempted without a network; the reload only configures the visible tiles again.
    collectionView_->reloadData();
}

void VoruzaAppLibraryCollectionViewController::presentStoreKitProductDetailsForAppId(const std::string& appId,
                                                                                     const std::string& title)
{
    // Passes itself as the card's delegate, so the controller must be owned by a shared_ptr. The
    // card's closing then arrives in productViewControllerDidFinish.
    storeCard_.present(appId, title,
                       std::static_pointer_cast<ui::StoreProductViewControllerDelegate>(
                           std::static_pointer_cast<Grid>(shared_from_this())),
                       trackerDelegate());
}

void VoruzaAppLibraryCollectionViewController::productViewControllerDidFinish(ui::StoreProductViewController&)
{
    storeCard_.finish();
    // The user may have installed the application from the card, so the tiles are configured again
    // and with them their buttons.
    collectionView_->reloadData();
}

long VoruzaAppLibraryCollectionViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    auto source = dataSource();
    // The source is held weakly; once it is gone the grid is simply empty.
    return source ? long(source->appLibraryItems().size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaAppLibraryCollectionViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                               const ns::IndexPath& path)
{
    auto cell = std::static_pointer_cast<VoruzaAppLibraryCollectionViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(VoruzaAppLibraryCollectionViewCell::kReuseIdentifier, path));
    auto source = dataSource();
    // The list of records may have changed since the view asked for the count. An index past its
    // end yields the bare cell and no read out of range.
    if (!source || path.item >= long(source->appLibraryItems().size()))
        return cell;
    const long columns = columnsForOrientation(currentOrientation());
    // The lookup below is stored in the download callback, so it holds the view weakly and does
    // not keep it alive until the icon arrives.
    std::weak_ptr<ui::CollectionView> weakView = collectionView_;
    configureCell<Grid>(
        *cell, source->appLibraryItems()[std::size_t(path.item)], path,
        std::static_pointer_cast<Grid>(shared_from_this()),
        [columns, path](VoruzaAppLibraryCellParts& parts) {
            // The downcast holds because the parts passed in are the tile dequeued above. With
            // five columns, indexes 4, 9 and 14 lose their line.
            if ((path.item + 1) % columns == 0)
                static_cast<VoruzaAppLibraryCollectionViewCell&>(parts).setShouldIgnoreGridLine(true);
        },
        [weakView](const ns::IndexPath& at) -> VoruzaAppLibraryCellParts* {
            auto view = weakView.lock();
            auto shown =
                view ? std::dynamic_pointer_cast<VoruzaAppLibraryCollectionViewCell>(view->cellForItemAtIndexPath(at))
                     : nullptr;
            return shown.get(); // the view keeps the shown cell
        });
    return cell;
}

std::shared_ptr<ui::CollectionReusableView>
VoruzaAppLibraryCollectionViewController::collectionViewViewForSupplementaryElementOfKind(ui::CollectionView& view,
                                                                                          const std::string& kind,
                                                                                          const ns::IndexPath& path)
{
    if (kind != ui::CollectionElementKindSectionHeader)
        return view.dequeueReusableSupplementaryViewOfKind(kind, "Header Cell", path);
    auto header =
        std::static_pointer_cast<Header>(view.dequeueReusableSupplementaryViewOfKind(kind, Header::kIdentifier, path));
    // The text is set on each dequeue, because a reused or new header does not bring it along.
    header->setLibraryDescription(catalogueText("IDS_APPLIBRARY_DESCRIPTION"));
    return header;
}

std::optional<ui::Size> VoruzaAppLibraryCollectionViewController::collectionViewLayoutReferenceSizeForHeaderInSection(
    ui::CollectionView& view, ui::CollectionViewLayout&, long)
{
    return ui::Size{view.bounds().width(), Header::kHeight};
}

// The table.

std::shared_ptr<Table> VoruzaAppLibraryTableViewController::create()
{
    return make<Table>();
}

void VoruzaAppLibraryTableViewController::loadView()
{
    ui::TableViewController::loadView();
    auto table = tableView();
    table->registerClass([] { return VoruzaAppLibraryTableViewCell::create(); },
                         VoruzaAppLibraryTableViewCell::kReuseIdentifier);
    // Frames are left for viewDidLoad; the resizing masks then keep the label and line as wide as
    // the table needs, and the line at the bottom edge.
    auto header = ui::View::create({0, 0, table->bounds().width(), 44});
    header->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    descLabel = ui::Label::create();
    descLabel->setTextAlignment(cg::TextAlignment::Center);
    descLabel->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    header->addSubview(descLabel);
    separator_ = ui::View::create();
    separator_->setBackgroundColor(kSeparator);
    separator_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    header->addSubview(separator_);
    // The height of 1 is provisional; viewDidLoad replaces it with one device pixel before it is
    // read.
    separatorHeightConstraint =
        ui::LayoutConstraint::create(separator_, ui::LayoutAttribute::Height, ui::LayoutRelation::Equal, nullptr,
                                     ui::LayoutAttribute::NotAnAttribute, 1, 1);
    table->setTableHeaderView(header);
}

void VoruzaAppLibraryTableViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    auto table = tableView();
    // Only the top is changed and the other sides keep their values, so the scroll indicator
    // starts where the content does, below the top inset.
    auto indicators = table->scrollIndicatorInsets();
    indicators.top = table->contentInset().top;
    table->setScrollIndicatorInsets(indicators);
    descLabel->setFont(voruza::applibrary::lightFont(13));
    descLabel->setTextColor(kDescriptionGrey);
    separatorHeightConstraint->setConstant(onePixel());
    auto header = table->tableHeaderView();
    const double line = separatorHeightConstraint->constant();
    // For a header of 320 by 44 and a line of 0.5, the label is 290 wide, with 15 free on both
    // sides, while the line is 305 wide and runs to the right edge.
    descLabel->setFrame({15, 0, header->bounds().width() - 30, header->bounds().height() - line});
    separator_->setFrame({15, header->bounds().height() - line, header->bounds().width() - 15, line});
    if (auto source = dataSource())
        source->loadAppLibraryItemsFromScratch();
}

void VoruzaAppLibraryTableViewController::viewWillAppear(bool animated)
{
    ui::TableViewController::viewWillAppear(animated);
    // Unlike the grid, the table reloads on each appearance, so rows are configured afresh after a
    // time off screen.
    tableView()->reloadData();
    std::weak_ptr<Table> weak = std::static_pointer_cast<Table>(shared_from_this());
    notices_ = observeReachability(
        [weak] {
            if (auto self = weak.lock())
                self->wentOnline();
        },
        [weak] {
            if (auto self = weak.lock())
                self->wentOffline();
        });
}

void VoruzaAppLibraryTableViewController::viewWillDisappear(bool animated)
{
    ui::TableViewController::viewWillDisappear(animated);
    notices_.clear();
}

void VoruzaAppLibraryTableViewController::refreshAnimated(bool animated)
{
    auto table = tableView();
    table->reloadData();
    if (animated) {
        table->setAlpha(0);
        std::weak_ptr<ui::TableView> weak = table;
        ui::View::animateWithDuration(VoruzaAppLibraryCollectionViewController::kRefreshDuration, [weak] {
            if (auto view = weak.lock())
                view->setAlpha(1);
        });
    }
    // The description is filled in here and not when the view loads, so the label stays blank
    // until the first refresh, animated or not.
    descLabel->setText(catalogueText("IDS_APPLIBRARY_DESCRIPTION"));
}

void VoruzaAppLibraryTableViewController::wentOnline()
{
    if (auto source = dataSource())
        source->loadAppLibraryItemsFromScratch();
    // As in the grid, rows are redrawn at once from what the source holds, without waiting for the
    // load to end.
    tableView()->reloadData();
}

void VoruzaAppLibraryTableViewController::wentOffline()
{
    tableView()->reloadData();
}

void VoruzaAppLibraryTableViewController::presentStoreKitProductDetailsForAppId(const std::string& appId,
                                                                                const std::string& title)
{
    storeCard_.present(appId, title,
                       std::static_pointer_cast<ui::StoreProductViewControllerDelegate>(
                           std::static_pointer_cast<Table>(shared_from_this())),
                       trackerDelegate());
}

void VoruzaAppLibraryTableViewController::productViewControllerDidFinish(ui::StoreProductViewController&)
{
    storeCard_.finish();
    // Brings the visible rows through configureCell again, so their buttons are set up anew after
    // the card.
    tableView()->reloadData();
}

long VoruzaAppLibraryTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, long)
{
    auto source = dataSource();
    return source ? long(source->appLibraryItems().size()) : 0;
}

std::shared_ptr<ui::TableViewCell>
VoruzaAppLibraryTableViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    auto cell = std::static_pointer_cast<VoruzaAppLibraryTableViewCell>(
        table.dequeueReusableCellWithIdentifier(VoruzaAppLibraryTableViewCell::kReuseIdentifier, path));
    auto source = dataSource();
    // Guards against an index that the source no longer covers, as well as against a source that
    // has gone.
    if (!source || path.row() >= long(source->appLibraryItems().size()))
        return cell;
    std::weak_ptr<ui::TableView> weakTable = tableView();
    // The nullptr stands in the place of the grid-line step, which rows do not have.
    configureCell<Table>(*cell, source->appLibraryItems()[std::size_t(path.row())], path,
                         std::static_pointer_cast<Table>(shared_from_this()), nullptr,
                         [weakTable](const ns::IndexPath& at) -> VoruzaAppLibraryCellParts* {
                             auto table = weakTable.lock();
                             auto shown = table ? std::dynamic_pointer_cast<VoruzaAppLibraryTableViewCell>(
                                                      table->cellForRowAtIndexPath(at))
                                                : nullptr;
                             return shown.get(); // the table keeps the shown cell
                         });
    return cell;
}

std::optional<double> VoruzaAppLibraryTableViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                            const ns::IndexPath&)
{
    // All rows share one fixed height, whatever the record holds.
    return VoruzaAppLibraryTableViewCell::kHeight;
}

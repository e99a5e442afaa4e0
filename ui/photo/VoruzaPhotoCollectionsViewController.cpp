/*
 * Shows the albums of a photo catalog as a grid of covers and names, loads them page by page, and
 * opens an album's photos through a segue. An appearance, a pull to refresh or a retry gets the
 * catalog first, then its first page; scrolling near the end appends the next one. Page requests
 * share one gate, queryForMoreData_, which closes when a page is asked and opens again once the
 * reload's dissolve has played or the request has failed. A counter of first pages drops answers
 * that a newer first page has overtaken. Covers are fetched as cells are built and land in a cell
 * only if it still shows the same album. Callbacks hold the screen weakly, so an answer that comes
 * after it is gone does nothing.
 */
#include "ui/photo/VoruzaPhotoCollectionsViewController.h"

#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/RefreshControl.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/common/VoruzaCommonErrorViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/photo/VoruzaPhotoAssetsViewController.h"
#include "ui/photo/VoruzaPhotoBrowserSupport.h"
#include "ui/photo/VoruzaUXPhotoBrowser.h"

#include <cmath>

using namespace voruzaphoto;

namespace {

// Stands in for a cover when the album lists no photo, or when its cover photo has no 2x
// thumbnail.
constexpr const char kEmptyCover[] = "collection-empty";
constexpr int kCoverPriority = 0;
// Below kCoverPriority, so a cover whose cell has scrolled away gives way to the ones on screen.
constexpr int kOffScreenCoverPriority = -4;

const ui::Color kLineColour{0.84, 0.86, 0.88, 1};

// When the named face is not available, the system font of the same size takes its place, so
// callers get a usable font either way.
cg::Font lightFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

// Upside down counts as portrait; whatever else the orientation holds gets the landscape insets in
// sectionInsetFor.
bool isPortrait(ui::InterfaceOrientation orientation)
{
    return orientation == ui::InterfaceOrientation::Portrait ||
           orientation == ui::InterfaceOrientation::PortraitUpsideDown;
}

} // namespace

// The album button.

std::shared_ptr<VoruzaPhotoCollectionButton> VoruzaPhotoCollectionButton::create()
{
    auto button = make<VoruzaPhotoCollectionButton>();
    // Clear at rest, because the button lies over the whole cell: highlightCollection tints it and
    // unhighlightCollection puts this same colour back.
    button->setBackgroundColor(ui::Color{0, 0, 0, 0});
    return button;
}

// The album cell.

std::shared_ptr<VoruzaPhotoCollectionViewCell> VoruzaPhotoCollectionViewCell::create()
{
    auto cell = make<VoruzaPhotoCollectionViewCell>();
    // awake() adds its views to contentView(), so the cell is set up before it is called.
    cell->setUpCell();
    cell->awake();
    return cell;
}

// Builds the views and constraints once for the life of the cell. Reuse changes only what they
// show, through prepareForReuse and the data source.
void VoruzaPhotoCollectionViewCell::awake()
{
    setBackgroundColor(ui::Color{1, 1, 1, 1});
    cover_ = ui::ImageView::create();
    // Aspect fill lets a picture reach past the view on one axis; clipping keeps it off the frame
    // lines and the name.
    cover_->setClipsToBounds(true);
    cover_->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    label_ = ui::Label::create();
    label_->setFont(lightFont(12.5));
    label_->setTextColor(kLabelColour);
    label_->setOpaque(true);
    label_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    arrow_ = ui::ImageView::create(
        VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-folder-arrow-image").value_or(cg::Image()));
    // Takes the picture's own size, which is read back below as the arrow's width and height
    // constants.
    arrow_->sizeToFit();
    button_ = VoruzaPhotoCollectionButton::create();
    // The order is the one the references below rely on: top, left, right, bottom, divider,
    // shadow. Index 5, the shadow line, is the darker one.
    for (int i = 0; i < 6; ++i) {
        auto line = ui::View::create();
        line->setBackgroundColor(i == 5 ? ui::Color{0.75, 0.78, 0.8, 1} : kLineColour);
        lines_.push_back(line);
    }
    const auto& content = contentView();
    content->addSubview(cover_);
    content->addSubview(label_);
    content->addSubview(arrow_);
    for (const auto& line : lines_)
        content->addSubview(line);
    // Added last, so it lies above the cover and the name and takes the touches for the whole
    // cell.
    content->addSubview(button_);

    // The frame lines, the divider above the name and the shadow line under the cell, each as thick as its own
    // constraint; the cover sits inside the frame above the divider, the name between the divider and the
    // bottom line, left of the arrow.
    using A = ui::LayoutAttribute;
    std::vector<ui::LayoutConstraintPtr> all;
    // Ties one edge of an item to an edge of another view and collects the constraint. It also
    // turns off the item's autoresizing mask, whose own constraints would conflict with these;
    // only the item is changed, so the content view keeps its mask.
    auto pin = [&all](const std::shared_ptr<ui::View>& item, A attribute, const std::shared_ptr<ui::View>& to,
                      A toAttribute, double constant = 0) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        all.push_back(
            ui::LayoutConstraint::create(item, attribute, ui::LayoutRelation::Equal, to, toAttribute, 1, constant));
        return all.back();
    };
    // Fixes a width or height at 1 for now; the caller sets the real constant. It leaves the
    // autoresizing mask alone, so the view must also go through pin, as the lines and the arrow
    // do.
    auto thick = [&all](const std::shared_ptr<ui::View>& item, A attribute) {
        all.push_back(
            ui::LayoutConstraint::create(item, attribute, ui::LayoutRelation::Equal, nullptr, A::NotAnAttribute, 1, 1));
        return all.back();
    };
    const auto &top = lines_[0], &left = lines_[1], &right = lines_[2], &bottom = lines_[3], &divider = lines_[4],
               &shadow = lines_[5];
    for (const auto& across : {top, bottom, divider, shadow}) {
        pin(across, A::Left, content, A::Left);
        pin(across, A::Right, content, A::Right);
    }
    for (const auto& down : {left, right}) {
        pin(down, A::Top, content, A::Top);
        pin(down, A::Bottom, content, A::Bottom);
    }
    pin(top, A::Top, content, A::Top);
    pin(left, A::Left, content, A::Left);
    pin(right, A::Right, content, A::Right);
    pin(shadow, A::Bottom, content, A::Bottom);
    // The shadow line is the lowest, and the frame's bottom line rests directly on it.
    pin(bottom, A::Bottom, shadow, A::Top);
    // A negative constant moves up from the content's bottom edge: the divider ends kLabelStrip
    // above it, and the name gets the strip in between.
    pin(divider, A::Bottom, content, A::Bottom, -kLabelStrip);
    topLine_ = thick(top, A::Height);
    leftLine_ = thick(left, A::Width);
    rightLine_ = thick(right, A::Width);
    bottomLine_ = thick(bottom, A::Height);
    dividerLine_ = thick(divider, A::Height);
    shadowLine_ = thick(shadow, A::Height);
    pin(cover_, A::Top, top, A::Bottom);
    pin(cover_, A::Left, left, A::Right);
    pin(cover_, A::Right, right, A::Left);
    pin(cover_, A::Bottom, divider, A::Top);
    const ui::Size arrow = arrow_->frame().size;
    pin(arrow_, A::Right, content, A::Right, -8);
    // Centres the arrow in the name strip, measured from the content's bottom. With a strip of 40
    // and an arrow 13 high, floor(27 / 2) is 13 and the constant is -27, so the arrow starts 27
    // points above the bottom. The floor keeps the offset within the strip whole.
    pin(arrow_, A::Top, content, A::Bottom, -kLabelStrip + std::floor((kLabelStrip - arrow.height) / 2));
    thick(arrow_, A::Width)->setConstant(arrow.width);
    thick(arrow_, A::Height)->setConstant(arrow.height);
    pin(label_, A::Left, content, A::Left, 8);
    // The name gives way to the arrow: it ends 8 points before it, so a long name does not run
    // under it.
    pin(label_, A::Right, arrow_, A::Left, -8);
    pin(label_, A::Top, divider, A::Bottom);
    pin(label_, A::Bottom, bottom, A::Top);
    // Activated together and only now, because a constraint between two views needs both in one
    // view tree.
    ui::LayoutConstraint::activateConstraints(all);
    // One device pixel.
    const double pixel = 1.0 / ui::Screen::mainScreen()->scale();
    // With a scale of 2 each line becomes 0.5 points thick, with 3 a third of a point. The cover
    // is pinned to the lines, so it takes up the room this frees.
    for (const auto& line : {topLine_, leftLine_, rightLine_, bottomLine_, dividerLine_, shadowLine_})
        line->setConstant(pixel);
}

void VoruzaPhotoCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    // The button has no constraints, so its frame must follow the cell's size at each layout.
    button_->setFrame(bounds());
}

// Strips the cell of its last album. With collection_ null, a cover that arrives late for that
// album fails the comparison in downloadCover and is not drawn here.
void VoruzaPhotoCollectionViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    collection_ = nullptr;
    label_->setText("");
    cover_->setImage(cg::Image());
    // A fade may have been cut off part way, so the opacity is put back for the next picture.
    cover_->setAlpha(1.0);
}

void VoruzaPhotoCollectionViewCell::displayThumbnail(const cg::Image& image, double alpha, bool animated)
{
    // Hidden before the new picture goes in, so a fade starts from nothing and not from the new
    // picture at the old opacity.
    cover_->setAlpha(0);
    cover_->setImage(image);
    if (!animated) {
        cover_->setAlpha(alpha);
        return;
    }
    // The animation block does not keep the image view alive; if the cell is gone, the fade has
    // nothing left to set.
    std::weak_ptr<ui::ImageView> weak = cover_;
    ui::View::animateWithDuration(
        0.3, 0, 0,
        [weak, alpha] {
            if (auto cover = weak.lock())
                cover->setAlpha(alpha);
        },
        nullptr);
}

// The empty-catalog cell.

std::shared_ptr<VoruzaPhotoEmptyCatalogCell> VoruzaPhotoEmptyCatalogCell::create()
{
    auto cell = make<VoruzaPhotoEmptyCatalogCell>();
    cell->setUpCell();
    cell->label_ = ui::Label::create();
    cell->label_->setFont(lightFont(20));
    cell->label_->setTextColor(kLabelColour);
    cell->label_->setTextAlignment(cg::TextAlignment::Center);
    // Zero means no limit on lines, so a long translation wraps within the label.
    cell->label_->setNumberOfLines(0);
    const std::string text = photoText("IDS_CAPTION_PHOTO_NO_COLLECTIONS");
    cell->label_->setText(text);
    cell->setAccessibilityLabel(text);
    // Has no picture until refreshMessage chooses one; layoutSubviews counts it as zero-sized
    // until then.
    cell->icon_ = ui::ImageView::create();
    cell->contentView()->addSubview(cell->icon_);
    cell->contentView()->addSubview(cell->label_);
    return cell;
}

void VoruzaPhotoEmptyCatalogCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    contentView()->setFrame(bounds());
    // The icon over the message, the pair centred.
    const ui::Rect area = bounds();
    // A picture's size is in pixels, so it is divided by its scale to give points: 120 pixels at
    // 2x take 60 points.
    const ui::Size icon = icon_->image().isNull() ? ui::Size{0, 0}
                                                  : ui::Size{double(icon_->image().width()) / icon_->image().scale(),
                                                             double(icon_->image().height()) / icon_->image().scale()};
    const double textHeight = 60;
    // Icon, a gap of 16 and the 60-point message are centred as one block. In a cell 400 high with
    // an icon of 60, top is (400 - 60 - 16 - 60) / 2 = 132; the message starts at 208, ends at 268
    // and leaves 132 below.
    const double top = std::floor((area.height() - icon.height - 16 - textHeight) / 2);
    icon_->setFrame({std::floor((area.width() - icon.width) / 2), top, icon.width, icon.height});
    // The message keeps 20 points free on both sides; the maximum stops the width from going
    // negative in a cell narrower than 40.
    label_->setFrame({20, top + icon.height + 16, std::max(0.0, area.width() - 40), textHeight});
}

// Picks the text and icon for the connection as it is at this moment. The data source calls it
// whenever it hands out the cell, so a reload brings the message up to date.
void VoruzaPhotoEmptyCatalogCell::refreshMessage()
{
    if (isOnline()) {
        label_->setText(photoText("IDS_CAPTION_PHOTO_NO_COLLECTIONS"));
        icon_->setImage(
            VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-empty-collection-thumbnail").value_or(cg::Image()));
    } else {
        label_->setText(commonText("IDS_CAPTION_NO_INTERNET_CONNECTION"));
        icon_->setImage(VoruzaUXCommon::imageNamed("offline-yield-sign").value_or(cg::Image()));
    }
    // The two icons may differ in size, and the positions are worked out from the icon, so the
    // cell must be laid out again.
    setNeedsLayout();
}

// The album browser.

std::shared_ptr<VoruzaPhotoCollectionsViewController> VoruzaPhotoCollectionsViewController::create()
{
    auto made = make<VoruzaPhotoCollectionsViewController>();
    // As the storyboard wakes it.
    made->setDataSourceType(VoruzaAssetDataSourcePhotos);
    return made;
}

// Used by the callbacks that outlive a call. shared_from_this needs an owning shared_ptr, so this
// must not be called from a constructor.
std::weak_ptr<VoruzaPhotoCollectionsViewController> VoruzaPhotoCollectionsViewController::weakSelf()
{
    return std::static_pointer_cast<VoruzaPhotoCollectionsViewController>(shared_from_this());
}

std::shared_ptr<ui::CollectionViewLayout> VoruzaPhotoCollectionsViewController::makeLayout()
{
    // Kept in layout_ as well, because applyLayout changes its spacing and insets later, on load
    // and on rotation.
    layout_ = ui::CollectionViewFlowLayout::create();
    return layout_;
}

std::optional<std::string> VoruzaPhotoCollectionsViewController::localizedDataSourceName()
{
    return assetBrowserText("IDS_CAPTION_SOURCE_TYPE_SELECTION_POPOVER_PHOTOS");
}

// A phone gets the same insets whichever way it is held; a pad's side and bottom insets go from 28
// to 37 in landscape.
ui::EdgeInsets VoruzaPhotoCollectionsViewController::sectionInsetFor(ui::InterfaceOrientation orientation)
{
    if (!isPad())
        return {0, 12, 17, 12};
    return isPortrait(orientation) ? ui::EdgeInsets{0, 28, 28, 28} : ui::EdgeInsets{0, 37, 37, 37};
}

void VoruzaPhotoCollectionsViewController::applyLayout(ui::InterfaceOrientation orientation)
{
    if (!layout_)
        return;
    const double spacing = isPad() ? 15 : 11;
    layout_->setMinimumLineSpacing(spacing);
    layout_->setMinimumInteritemSpacing(spacing);
    layout_->setSectionInset(sectionInsetFor(orientation));
}

// Starts from a blank loading state: with catalogLoaded_ false, the viewWillAppear that follows
// asks for the catalog.
void VoruzaPhotoCollectionsViewController::viewDidLoad()
{
    VoruzaAssetBrowserCollectionViewController::viewDidLoad();
    catalog_ = nullptr;
    catalogLoaded_ = false;
    collections_.clear();
    requestedThumbnails_.clear();
    auto grid = collectionView();
    // Both cell kinds are registered up front, because the data source dequeues one or the other
    // by identifier depending on emptyCatalog_.
    grid->registerClass<VoruzaPhotoCollectionViewCell>(VoruzaPhotoCollectionViewCell::kReuseIdentifier);
    grid->registerClass<VoruzaPhotoEmptyCatalogCell>(VoruzaPhotoEmptyCatalogCell::kReuseIdentifier);
    grid->setBackgroundColor(ui::Color{0.93, 0.94, 0.95, 1});
    grid->setBounces(true);
    // Lets a grid too short to scroll be pulled down too, so that pull to refresh works with few
    // albums or none.
    grid->setAlwaysBounceVertical(true);
    // The album's screen shows a back button without a title.
    if (auto delegate = assetBrowserDelegate())
        if (auto item = delegate->navigationItem())
            item->setBackBarButtonItem(ui::BarButtonItem::createWithTitle("", ui::BarButtonItemStyle::Plain, {}));
    // Sets the layout for the orientation the screen opens in; willRotateToInterfaceOrientation
    // takes over from there.
    applyLayout(statusBarOrientation());
    refresh_ = ui::RefreshControl::create();
    refresh_->addAction(ui::ControlEventValueChanged,
                        std::static_pointer_cast<VoruzaPhotoCollectionsViewController>(shared_from_this()),
                        &VoruzaPhotoCollectionsViewController::refreshPulled);
    grid->addSubview(refresh_);
}

void VoruzaPhotoCollectionsViewController::refreshPulled()
{
    // The refresh control shows its own progress, so the browser's spinner is not left turning
    // beside it.
    if (auto delegate = assetBrowserDelegate())
        delegate->stopAnimatingLoadingSpinnerFor(this);
    // Offline, nothing is asked and the albums on show stay as they are.
    if (!isOnline()) {
        refresh_->endRefreshing();
        return;
    }
    auto weak = weakSelf();
    loadCatalog(
        [weak](const std::shared_ptr<VoruzaPhotoCatalog>& catalog) {
            auto self = weak.lock();
            if (!self || !catalog)
                return;
            self->loadFirstPage([weak] {
                // Ends the control in a later turn of the main queue, after the page's answer has
                // been handled. The block looks the screen up again, since it may be gone by then.
                ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
                    if (auto me = weak.lock())
                        me->refresh_->endRefreshing();
                });
            });
        },
        [weak](const ns::ErrorPtr&) {
            if (auto self = weak.lock()) {
                self->refresh_->endRefreshing();
                self->queryForMoreData_ = true;
            }
        });
}

void VoruzaPhotoCollectionsViewController::viewWillAppear(bool animated)
{
    VoruzaAssetBrowserCollectionViewController::viewWillAppear(animated);
    // The grid starts below the browser's bar.
    if (auto navigation = navigationController(); navigation && !navigation->isNavigationBarHidden()) {
        auto inset = collectionView()->contentInset();
        // Acts only when the bar's lower edge has changed, so coming back from an album keeps the
        // scroll position. A bar that ends at 64 gives a top inset of 64 and an offset of -64,
        // which puts the first row right under it.
        if (inset.top != navigation->navigationBar()->frame().maxY()) {
            inset.top = navigation->navigationBar()->frame().maxY();
            collectionView()->setContentInset(inset);
            collectionView()->setContentOffset({0, -inset.top});
        }
    }
    // Stays set until viewDidAppear. An error that arrives in between only raises
    // shouldShowAlert_, and the alert waits for the screen to be up.
    appearing_ = true;
    queryForMoreData_ = true;
    // With albums on show there is nothing to load on a return. An empty catalog is asked for
    // again, since albums may have been added meanwhile.
    if (catalogLoaded_ && !emptyCatalog_)
        return;
    auto weak = weakSelf();
    // Only a token that tells the delegate whose spinner to start or stop; it is not dereferenced
    // in these blocks.
    const void* me = this;
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak, me] {
        if (auto self = weak.lock())
            if (auto delegate = self->assetBrowserDelegate())
                delegate->startAnimatingLoadingSpinnerFor(me);
    });
    // Goes through the main queue like the start above. The queue runs its blocks in order, so
    // even an immediate answer cannot stop the spinner before it has started.
    const auto stopSpinner = [weak, me] {
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak, me] {
            if (auto self = weak.lock())
                if (auto delegate = self->assetBrowserDelegate())
                    delegate->stopAnimatingLoadingSpinnerFor(me);
        });
    };
    loadCatalog(
        [weak, stopSpinner](const std::shared_ptr<VoruzaPhotoCatalog>& catalog) {
            auto self = weak.lock();
            if (!self)
                return;
            // A service that answers with no catalog holds no albums: the empty state, not a spinner for ever.
            // Offline the error view already says why nothing shows.
            if (catalog || (self->catalogLoaded_ && isOnline() && !self->errorViewController()))
                self->loadFirstPage(stopSpinner);
            else
                stopSpinner();
        },
        [weak, stopSpinner](const ns::ErrorPtr&) {
            auto self = weak.lock();
            if (!self)
                return;
            stopSpinner();
            self->queryForMoreData_ = true;
            // Raised before appearing_ is looked at: if the screen is still on its way in,
            // viewDidAppear finds the flag and shows the alert; otherwise it is shown here.
            self->shouldShowAlert_ = true;
            if (!self->appearing_)
                self->showCatalogLoadingErrorAlert();
        });
}

void VoruzaPhotoCollectionsViewController::viewDidAppear(bool animated)
{
    VoruzaAssetBrowserCollectionViewController::viewDidAppear(animated);
    // Cleared before the alert is tried, so an error that arrives from now on shows its own alert.
    // The call below does nothing unless an error has raised the flag.
    appearing_ = false;
    showCatalogLoadingErrorAlert();
}

void VoruzaPhotoCollectionsViewController::didMoveToParentViewController(ui::ViewController* parent)
{
    VoruzaAssetBrowserCollectionViewController::didMoveToParentViewController(parent);
    // The container's source switch adds the screen to a shown container without telling it that it appears.
    if (parent && isViewLoaded() && view()->window() && !appearing_) {
        // Both steps are run by hand in their usual order: the first sets appearing_ and starts
        // loading, the second clears it and shows a waiting alert. The appearing_ test above keeps
        // this from cutting into an appearance already under way.
        viewWillAppear(false);
        viewDidAppear(false);
    }
}

void VoruzaPhotoCollectionsViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                            double duration)
{
    VoruzaAssetBrowserCollectionViewController::willRotateToInterfaceOrientation(orientation, duration);
    // The new insets are in place before the turn, so the grid is laid out with them as it
    // rotates.
    applyLayout(orientation);
}

void VoruzaPhotoCollectionsViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    VoruzaAssetBrowserCollectionViewController::didRotateFromInterfaceOrientation(orientation);
    // The message cell's size comes from the view's width and height, so it is asked for again
    // after the turn. No page was loaded, so the gate is left alone.
    if (emptyCatalog_)
        reloadCrossDissolving(false);
}

// Reloads the grid in a dissolve. With openGate, queryForMoreData_ opens only once the dissolve
// has played, so scrolling during it cannot ask for another page; the page loads pass true, the
// rotation false.
void VoruzaPhotoCollectionsViewController::reloadCrossDissolving(bool openGate)
{
    auto grid = collectionView();
    if (!grid)
        return;
    auto weak = weakSelf();
    transitionCrossDissolve(
        grid, kDissolveSeconds, [grid] { grid->reloadData(); },
        [weak, openGate] {
            if (auto self = weak.lock(); self && openGate)
                self->queryForMoreData_ = true;
        });
}

// Loading.

void VoruzaPhotoCollectionsViewController::loadItems()
{
    if (auto error = errorViewController())
        error->stopSpinner();
    if (refresh_)
        refresh_->endRefreshing();
    // A catalog already in hand is kept, and only its albums are asked for again.
    if (catalog_) {
        loadFirstPage(nullptr);
        return;
    }
    auto weak = weakSelf();
    loadCatalog(
        [weak](const std::shared_ptr<VoruzaPhotoCatalog>& catalog) {
            if (auto self = weak.lock(); self && catalog)
                self->loadFirstPage(nullptr);
        },
        nullptr);
}

// Gets the catalog and keeps the first one listed. onSuccess may receive null: the service listed
// none, or the request failed offline. onError gets only failures that happen while online. Either
// block may be null.
void VoruzaPhotoCollectionsViewController::loadCatalog(CatalogBlock onSuccess, ErrorBlock onError)
{
    auto weak = weakSelf();
    VoruzaPhotoCatalog::listOfType(
        VoruzaPhotoCatalogTypeLumaro, cloud(),
        [weak, onSuccess](const VoruzaPhotoCatalog::List& catalogs) {
            auto self = weak.lock();
            if (!self)
                return;
            // Records that the service has answered, even with an empty list. viewWillAppear uses
            // this to tell a catalog without albums from a request that never got through.
            self->catalogLoaded_ = true;
            self->hideFullScreenErrorView();
            self->catalog_ = catalogs.empty() ? nullptr : catalogs.front();
            if (onSuccess)
                onSuccess(self->catalog_);
        },
        [weak, onSuccess, onError](const ns::ErrorPtr& error) {
            auto self = weak.lock();
            if (!self)
                return;
            // The connection is checked when the failure arrives, not when the request was sent.
            if (isOnline()) {
                if (onError)
                    onError(error);
                return;
            }
            // Once a listing has succeeded, going offline does not cover the albums with the error
            // view.
            if (!self->catalogLoaded_)
                self->showFullscreenErrorView(error);
            // Offline still ends in onSuccess, with null, so that viewWillAppear can stop its
            // spinner.
            if (onSuccess)
                onSuccess(nullptr);
        });
}

// Asks for one page of albums after the given name. onSuccess gets nullopt when the list has
// ended, an empty list when there is no catalog or the page is empty, and otherwise the albums. If
// the gate is closed, the call returns without running either block.
void VoruzaPhotoCollectionsViewController::loadCollectionsAfterName(const std::optional<std::string>& name,
                                                                    CollectionsBlock onSuccess, ErrorBlock onError)
{
    if (!queryForMoreData_)
        return;
    // Closed before the request goes out, because scrolling calls this many times while one page
    // is on its way. An answer leaves it closed for the caller's reload to open; the callers'
    // error blocks open it themselves.
    queryForMoreData_ = false;
    // lastName_ is also empty before the first page, so initialQueryRequested_ is needed to tell
    // the start from the end.
    if (initialQueryRequested_ && !lastName_) {
        // The previous page was empty: the list has ended.
        queryForMoreData_ = true;
        if (onSuccess)
            onSuccess(std::nullopt);
        return;
    }
    if (!catalog_) {
        queryForMoreData_ = true;
        if (onSuccess)
            onSuccess(VoruzaPhotoCatalog::Collections{});
        return;
    }
    auto weak = weakSelf();
    // Taken along to be compared when the answer comes. If a next page is asked at count 3 and a
    // pull to refresh raises it to 4, the late page runs neither block and is not added to the new
    // list.
    const std::uint64_t asked = firstPagesAsked_;
    catalog_->listCollectionsAfterName(
        name, kPageSize, false,
        [weak, onSuccess, asked](const VoruzaPhotoCatalog::Collections& albums) {
            auto self = weak.lock();
            // Overtaken by a first page asked since: its answer would put the albums as they were over the later
            // ones.
            if (!self || self->firstPagesAsked_ != asked)
                return;
            self->initialQueryRequested_ = true;
            // The name the next page starts after. An empty page, or a last album without a name,
            // leaves it unset, which the next call reads as the end of the list.
            self->lastName_ = albums.empty() || !albums.back() ? std::nullopt : albums.back()->name();
            if (onSuccess)
                onSuccess(albums);
        },
        [weak, onError, asked](const ns::ErrorPtr& error) {
            auto self = weak.lock();
            if (!self || self->firstPagesAsked_ != asked)
                return;
            if (onError)
                onError(error);
        });
}

// Starts the list over. The completion, which may be null, runs after the page has been applied or
// has failed.
void VoruzaPhotoCollectionsViewController::loadFirstPage(std::function<void()> completion)
{
    hideFullScreenErrorView();
    hideFooter();
    // Forced open, since an earlier request may still hold it closed and the first page would then
    // not be asked at all.
    queryForMoreData_ = true;
    collectionsLoaded_ = false;
    initialQueryRequested_ = false;
    lastName_ = std::nullopt;
    // Must be raised before the request below, which remembers the new value; requests still under
    // way keep the old one and are dropped.
    ++firstPagesAsked_;
    auto weak = weakSelf();
    loadCollectionsAfterName(
        std::nullopt,
        [weak, completion](const std::optional<VoruzaPhotoCatalog::Collections>& albums) {
            auto self = weak.lock();
            if (!self)
                return;
            self->collections_ = albums.value_or(VoruzaPhotoCatalog::Collections{});
            // Set before the reload, because the item count, the cells and their sizes are chosen
            // by it. No catalog gives an empty list too, and so the same message cell.
            self->emptyCatalog_ = self->collections_.empty();
            self->reloadCrossDissolving(true);
            if (completion)
                completion();
        },
        [weak, completion](const ns::ErrorPtr&) {
            // The albums shown before stay.
            if (auto self = weak.lock())
                self->queryForMoreData_ = true;
            if (completion)
                completion();
        });
}

void VoruzaPhotoCollectionsViewController::loadNextPageOfData()
{
    // Set once the end of the list has been reached; only a new first page clears it.
    if (collectionsLoaded_)
        return;
    showLoadingFooter();
    auto weak = weakSelf();
    loadCollectionsAfterName(
        lastName_,
        [weak](const std::optional<VoruzaPhotoCatalog::Collections>& albums) {
            auto self = weak.lock();
            if (!self)
                return;
            // nullopt marks the end, which an empty page does not. If the second page comes back
            // empty, nothing is appended and lastName_ is cleared; the next call then gets nullopt
            // here and paging stops.
            if (!albums) {
                self->collectionsLoaded_ = true;
                self->hideFooter();
                return;
            }
            self->collections_.insert(self->collections_.end(), albums->begin(), albums->end());
            self->hideFooter();
            self->reloadCrossDissolving(true);
        },
        [weak](const ns::ErrorPtr&) {
            auto self = weak.lock();
            if (!self)
                return;
            // lastName_ has not moved, so scrolling again asks for the same page.
            self->queryForMoreData_ = true;
            // The loading footer goes first, then the error takes its place.
            self->hideFooter();
            self->showErrorFooter();
        });
}

void VoruzaPhotoCollectionsViewController::scrollViewDidScroll(ui::ScrollView& scroll)
{
    // There is nothing to page through in the empty state, nor before a first page has answered.
    if (emptyCatalog_ || !initialQueryRequested_)
        return;
    // The share of the scrollable way already covered. With content 2000 high in a grid of 800, an
    // offset of 900 gives 0.75 and asks nothing, while 1000 gives 0.83 and asks for the next page.
    double ratio = scroll.contentOffset().y / (scroll.contentSize().height - scroll.bounds().height());
    // Written as a negation because NaN fails each comparison: content exactly as high as the grid
    // at offset 0 gives 0 / 0, which counts as 1 here.
    if (!(ratio < 1))
        ratio = 1; // also what cannot be computed
    if (ratio > 0.8)
        loadNextPageOfData();
}

// Errors.

void VoruzaPhotoCollectionsViewController::showFullscreenErrorView(const ns::ErrorPtr& error)
{
    auto weak = weakSelf();
    const void* me = this;
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak, me] {
        if (auto self = weak.lock())
            if (auto delegate = self->assetBrowserDelegate())
                delegate->stopAnimatingLoadingSpinnerFor(me);
    });
    std::string key;
    // Error codes mean something only within their domain, so the domain is checked before a code
    // is compared.
    const bool network = error && error->domain() == VoruzaNetworkErrorDomain;
    if (!isOnline() || (network && error->code() == VoruzaNetworkErrorOffline))
        key = "IDS_CAPTION_NO_INTERNET_CONNECTION";
    else if (network && error->code() == VoruzaNetworkErrorNetworkErrorWhileOnline)
        key = cloud() && cloud()->isPrivateCloud() ? "IDS_CAPTION_CANNOT_REACH_PRIVATE_CLOUD"
                                                   : "IDS_CAPTION_CANNOT_REACH_PUBLIC_CLOUD";
    else {
        // Other errors have no full-screen message, and a view left from an earlier error is taken
        // down.
        hideFullScreenErrorView();
        return;
    }
    // One error view serves repeated failures: if it is up already, only its message changes.
    auto shown = errorViewController();
    if (!shown) {
        shown = std::dynamic_pointer_cast<VoruzaCommonErrorViewController>(
            VoruzaUXCommon::instantiateViewControllerWithIdentifier(VoruzaCommonErrorViewControllerIdentifier));
        if (!shown)
            return;
        errorView_ = shown;
        // Retry reconnects the service first, if there is one, and then loads again. The handler
        // belongs to a child of this screen, so it holds the screen weakly to avoid a cycle of
        // ownership.
        shown->setRetryButtonHandler([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto session = VoruzaPhotoSession::sessionOf(self->cloud()))
                if (auto service = session->service())
                    service->reconnect();
            self->loadItems();
        });
        shown->view()->setFrame(view()->bounds());
        view()->addSubview(shown->view());
        addChildViewController(shown);
        // Completes the containment: the child is told of its parent after it has been added.
        shown->didMoveToParentViewController(this);
        if (auto delegate = assetBrowserDelegate())
            if (auto item = delegate->navigationItem())
                item->setRightBarButtonItems({});
    }
    shown->setMessage(commonText(key));
}

void VoruzaPhotoCollectionsViewController::hideFullScreenErrorView()
{
    auto shown = errorViewController();
    if (!shown)
        return;
    // The child is told it is leaving before its view is taken out and the parent link is cut, the
    // reverse of how it was added.
    shown->willMoveToParentViewController(nullptr);
    shown->stopSpinner();
    shown->view()->removeFromSuperview();
    shown->removeFromParentViewController();
    errorView_.reset();
}

void VoruzaPhotoCollectionsViewController::showCatalogLoadingErrorAlert()
{
    if (!shouldShowAlert_)
        return;
    auto alert =
        ui::AlertController::create(assetBrowserText("IDS_CAPTION_ERROR"), photoText("IDS_CAPTION_PHOTO_LIST_CATALOG"),
                                    ui::AlertControllerStyle::Alert);
    auto weak = weakSelf();
    // The flag is cleared when the user answers with OK, not when the alert is shown.
    alert->addAction(ui::AlertAction::create(assetBrowserText("IDS_CAPTION_OK"), ui::AlertActionStyle::Cancel,
                                             [weak](ui::AlertAction&) {
                                                 if (auto self = weak.lock())
                                                     self->shouldShowAlert_ = false;
                                             }));
    presentViewController(alert, true);
}

// The album button's actions.

void VoruzaPhotoCollectionsViewController::highlightCollection(ns::Object* sender)
{
    // An action's sender may be any object; one that is not an album button is ignored.
    auto* button = dynamic_cast<VoruzaPhotoCollectionButton*>(sender);
    if (!button)
        return;
    // Grey at 0.3 opacity, so the cover and name show through the tint.
    button->setBackgroundColor(ui::Color{128 / 255.0, 128 / 255.0, 128 / 255.0, 0.3});
    if (auto cell = button->cell())
        cell->setHighlighted(true);
}

void VoruzaPhotoCollectionsViewController::unhighlightCollection(ns::Object* sender)
{
    auto* button = dynamic_cast<VoruzaPhotoCollectionButton*>(sender);
    if (!button)
        return;
    button->setBackgroundColor(ui::Color{0, 0, 0, 0});
    if (auto cell = button->cell())
        cell->setHighlighted(false);
}

// The sender is the button, from which prepareForSegue reads the album. The tint is removed here
// because lifting the finger inside the button is not among the events that call
// unhighlightCollection.
void VoruzaPhotoCollectionsViewController::showCollection(const std::shared_ptr<ns::Object>& sender)
{
    performSegueWithIdentifier(kShowCollectionSegue, sender);
    unhighlightCollection(sender.get());
}

void VoruzaPhotoCollectionsViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender)
{
    auto grid =
        std::dynamic_pointer_cast<VoruzaPhotoAssetsViewContainerViewController>(segue.destinationViewController());
    auto* button = dynamic_cast<VoruzaPhotoCollectionButton*>(sender);
    // A segue to another screen, or one not started by an album button, passes through unchanged.
    if (!grid || !button)
        return;
    grid->setAssetBrowserDelegate(assetBrowserDelegate());
    grid->setAssetBrowserNavigationController(assetBrowserNavigationController());
    grid->setCollection(button->collection());
    grid->setCloud(cloud());
}

// The grid.

long VoruzaPhotoCollectionsViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    // The empty state is a single item, the message cell.
    return emptyCatalog_ ? 1 : long(collections_.size());
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaPhotoCollectionsViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                           const ns::IndexPath& path)
{
    if (emptyCatalog_) {
        auto cell = view.dequeueReusableCellWithReuseIdentifier(VoruzaPhotoEmptyCatalogCell::kReuseIdentifier, path);
        if (auto empty = std::dynamic_pointer_cast<VoruzaPhotoEmptyCatalogCell>(cell))
            empty->refreshMessage();
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<VoruzaPhotoCollectionViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(VoruzaPhotoCollectionViewCell::kReuseIdentifier, path));
    // A path outside the list gets a cell without an album, and the vector is not read past its
    // end.
    if (path.item < 0 || path.item >= long(collections_.size()))
        return cell;
    const auto& album = collections_[std::size_t(path.item)];
    cell->collectionLabel()->setText(album->name().value_or(""));
    auto button = cell->collectionButton();
    // The actions receive only the button, so it carries the album to open and the cell to
    // highlight.
    button->setCollection(album);
    button->setCell(cell);
    // Cells are reused, and with them their buttons. Targets left from an earlier use would run
    // beside the new ones, so one tap would open the album twice. ~0UL has each event bit set.
    button->removeTarget(this, "", ~0UL);
    auto self = std::static_pointer_cast<VoruzaPhotoCollectionsViewController>(shared_from_this());
    std::weak_ptr<VoruzaPhotoCollectionsViewController> weak = self;
    // The button stores these actions, so a strong reference to itself inside them would keep it
    // alive for ever.
    std::weak_ptr<VoruzaPhotoCollectionButton> weakButton = button;
    const auto action = [this, weak, weakButton](const char* name,
                                                 void (VoruzaPhotoCollectionsViewController::*method)(ns::Object*)) {
        return ns::Selector(this, name, [weak, weakButton, method] {
            auto me = weak.lock();
            auto sender = weakButton.lock();
            if (me && sender)
                ((*me).*method)(sender.get());
        });
    };
    // Together with the events below, this makes the tint follow the finger: on when it touches or
    // slides back in, off when it slides out, lifts outside or the touch is cancelled.
    button->addTarget(action("highlightCollection:", &VoruzaPhotoCollectionsViewController::highlightCollection),
                      ui::ControlEventTouchDown | ui::ControlEventTouchDragEnter);
    button->addTarget(action("unhighlightCollection:", &VoruzaPhotoCollectionsViewController::unhighlightCollection),
                      ui::ControlEventTouchUpOutside | ui::ControlEventTouchCancel | ui::ControlEventTouchDragExit);
    // Does not use the helper above, because showCollection needs the shared pointer to pass on to
    // the segue, not a raw one.
    button->addTarget(ns::Selector(this, "showCollection:",
                                   [weak, weakButton] {
                                       auto me = weak.lock();
                                       auto sender = weakButton.lock();
                                       if (me && sender)
                                           me->showCollection(sender);
                                   }),
                      ui::ControlEventTouchUpInside);
    cell->setCollection(album);
    // prepareForReuse leaves the last album's cover GUID in place, so it is cleared here; an album
    // without a cover must not be matched to it.
    cell->setCollectionCoverGUID(std::nullopt);
    if (auto cover = album->coverAsset()) {
        cell->setCollectionCoverGUID(cover->GUID());
        if (cover->renditionNamed(VoruzaPhotoAssetRenditionImageThumbnail2x))
            downloadCover(cover, album, cell);
        else
            cell->displayThumbnail(VoruzaUXPhotoBrowser::imageNamed(kEmptyCover).value_or(cg::Image()), 1.0, false);
    } else if (coverListings_.insert(album.get()).second) {
        // Reached only by the first request for an album: insert reports false while its listing
        // is under way, so scrolling back and forth does not ask again. The set holds plain
        // addresses, which stay valid because both blocks keep the album alive until its entry is
        // erased. One photo is enough for a cover.
        album->listAssetsOnPage(
            nullptr, VoruzaPhotoCollectionSortType::Default, 1, VoruzaPhotoAssetFlag::All,
            [weak, album](const VoruzaPhotoCollection::Assets& photos, const VoruzaPhotoPage::Ptr&,
                          const VoruzaPhotoPage::Ptr&) {
                auto self = weak.lock();
                if (!self)
                    return;
                self->coverListings_.erase(album.get());
                // Found covers are the album's from now on, shown where the album still shows.
                auto shown = self->cellShowing(album);
                // The album is left without a cover asset, so its photos are listed again the next
                // time a cell is built for it.
                if (photos.empty() || !photos.front()) {
                    if (shown)
                        shown->displayThumbnail(VoruzaUXPhotoBrowser::imageNamed(kEmptyCover).value_or(cg::Image()),
                                                1.0, false);
                    return;
                }
                const auto& first = photos.front();
                album->setCoverAsset(first);
                if (!shown)
                    return;
                // Set before the download starts, since its answer is compared with this GUID.
                shown->setCollectionCoverGUID(first->GUID());
                if (first->renditionNamed(VoruzaPhotoAssetRenditionImageThumbnail2x))
                    self->downloadCover(first, album, shown);
            },
            [weak, album](const ns::ErrorPtr& error) {
                if (auto self = weak.lock())
                    self->coverListings_.erase(album.get());
                // The cell keeps its current picture.
                ns::log(ns::LogLevel::Debug,
                        "album browser: no cover listing: " + (error ? error->description() : std::string()));
            });
    }
    const ui::Rect bounds = cell->bounds();
    cg::Path shadow;
    shadow.addRect({0, 0, bounds.width(), bounds.height()});
    // An explicit path spares the layer from working out the shadow's shape from its contents.
    cell->layer()->setShadowPath(shadow);
    cell->layer()->setShouldRasterize(true);
    // The cached bitmap is drawn at the screen's scale; at 1x it would look blurred on a 2x
    // screen.
    cell->layer()->setRasterizationScale(ui::Screen::mainScreen()->scale());
    return cell;
}

// Finds the visible cell that holds this very album object, or null. A listing takes time, and by
// its end the album may be in a different cell from the one that asked, or off screen.
std::shared_ptr<VoruzaPhotoCollectionViewCell>
VoruzaPhotoCollectionsViewController::cellShowing(const std::shared_ptr<VoruzaPhotoCollection>& album) const
{
    auto grid = collectionView();
    if (!grid)
        return nullptr;
    for (const auto& cell : grid->visibleCells())
        if (auto shown = std::dynamic_pointer_cast<VoruzaPhotoCollectionViewCell>(cell);
            shown && shown->collection() == album)
            return shown;
    return nullptr;
}

// Shows a kept cover at once or downloads it. The caller must have made sure that the cover has a
// 2x thumbnail, because the rendition is dereferenced here without a check.
void VoruzaPhotoCollectionsViewController::downloadCover(const std::shared_ptr<VoruzaPhotoAsset>& cover,
                                                         const std::shared_ptr<VoruzaPhotoCollection>& album,
                                                         const std::shared_ptr<VoruzaPhotoCollectionViewCell>& cell)
{
    std::weak_ptr<VoruzaPhotoCollectionViewCell> asking = cell;
    const std::string guid = cover->GUID().value_or("");
    const auto rendition = cover->renditionNamed(VoruzaPhotoAssetRenditionImageThumbnail2x);
    const std::string key = cover->renditionImageKey(*rendition);
    // A cover decoded already shows at once, asking nothing.
    if (auto kept = keptPicture(key)) {
        cell->displayThumbnail(*kept, 1.0, false);
        return;
    }
    // Noted before the download starts, so that collectionViewDidEndDisplayingCell can find the
    // photo and lower its priority.
    requestedThumbnails_[guid] = cover;
    auto weak = weakSelf();
    cover->downloadRendition(
        rendition, kCoverPriority, nullptr,
        [weak, guid, key, album, asking](const std::optional<ns::Data>& data, bool fromCache) {
            auto self = weak.lock();
            if (!self)
                return;
            self->requestedThumbnails_.erase(guid);
            // Decoded off the main thread; a late cover lands only where its album still shows, and the photo
            // cache keeps it for its return.
            pictureOf(key, data, [guid, album, asking, fromCache](const std::optional<cg::Image>& picture) {
                // Without a usable picture the cell keeps what it shows.
                if (!picture)
                    return;
                // The cell must still exist, hold the same album and expect the same cover. If it
                // was reused for another album while the download ran, the comparison fails and
                // the picture is not drawn there. A cover from the cache appears at once; a fresh
                // one fades in.
                if (auto shown = asking.lock();
                    shown && shown->collection() == album && shown->collectionCoverGUID() == guid)
                    shown->displayThumbnail(*picture, 1.0, !fromCache);
            });
        },
        nullptr,
        [weak, guid](const ns::ErrorPtr&) {
            if (auto self = weak.lock())
                self->requestedThumbnails_.erase(guid);
        });
}

void VoruzaPhotoCollectionsViewController::collectionViewDidEndDisplayingCell(ui::CollectionView&,
                                                                              ui::CollectionViewCell& cell,
                                                                              const ns::IndexPath&)
{
    auto* album = dynamic_cast<VoruzaPhotoCollectionViewCell*>(&cell);
    if (!album || !album->collectionCoverGUID())
        return;
    auto found = requestedThumbnails_.find(*album->collectionCoverGUID());
    // The cover has already arrived or failed, so there is no request to change.
    if (found == requestedThumbnails_.end())
        return;
    // Off screen, the cover still fills the cache, behind the covers that show.
    auto photo = found->second;
    requestedThumbnails_.erase(found);
    // Cancels the request made for the screen and asks again at the lower priority without
    // callbacks, as no cell is waiting. If the album scrolls back, downloadCover asks anew at the
    // normal priority.
    photo->cancelDownloadRequest();
    photo->downloadRendition(photo->renditionNamed(VoruzaPhotoAssetRenditionImageThumbnail2x), kOffScreenCoverPriority,
                             nullptr, nullptr, nullptr, nullptr);
}

std::shared_ptr<ui::CollectionReusableView>
VoruzaPhotoCollectionsViewController::collectionViewViewForSupplementaryElementOfKind(ui::CollectionView& view,
                                                                                      const std::string& kind,
                                                                                      const ns::IndexPath& path)
{
    return VoruzaAssetBrowserCollectionViewController::collectionViewViewForSupplementaryElementOfKind(view, kind,
                                                                                                       path);
}

// Sizes.

std::optional<ui::Size> VoruzaPhotoCollectionsViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& view, ui::CollectionViewLayout&, const ns::IndexPath&)
{
    if (emptyCatalog_) {
        const ui::EdgeInsets inset = layout_ ? layout_->sectionInset() : ui::EdgeInsets{};
        // Fills the width between the section insets: a phone view 320 wide gives 320 - 12 - 12 =
        // 296. The height leaves 180 points of the grid free.
        return ui::Size{this->view()->frame().width() - inset.left - inset.right, view.frame().height() - 180};
    }
    // In a pad grid 768 wide, insets of 28 leave 712, enough for three cells and two gaps (696).
    // At 1024, insets of 37 leave 950, enough for four cells and three gaps (933).
    if (isPad())
        return ui::Size{222, 253};
    // Gives two cells to a row: at 320 wide each is 140, and 140 + 11 + 140 = 291 fits the 296
    // between the insets. The 5 points to spare are the same at other widths.
    return ui::Size{view.frame().width() * 0.5 - 20, 170};
}

std::optional<ui::EdgeInsets>
VoruzaPhotoCollectionsViewController::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&,
                                                                                 ui::CollectionViewLayout&, long)
{
    return std::nullopt; // the layout's, set for the orientation
}

std::optional<ui::Size> VoruzaPhotoCollectionsViewController::collectionViewLayoutReferenceSizeForHeaderInSection(
    ui::CollectionView& view, ui::CollectionViewLayout&, long section)
{
    // Only the first section has the source header, and none when it is hidden; a zero size takes
    // no room.
    if (section != 0 || hideSourceSelectionHeader())
        return ui::Size{0, 0};
    return ui::Size{view.frame().width(), isPad() ? 86.0 : 75.0};
}

std::optional<ui::Size> VoruzaPhotoCollectionsViewController::collectionViewLayoutReferenceSizeForFooterInSection(
    ui::CollectionView& view, ui::CollectionViewLayout&, long)
{
    // The footer takes up room only while it is showing.
    return showingFooterView() ? ui::Size{view.frame().width(), kFooterHeight} : ui::Size{0, 0};
}

// The photo browser's storyboards.

void VoruzaPhotoCollectionsViewController::registerScenes()
{
    VoruzaUXPhotoBrowser::registerScene(kSceneIdentifier, [] { return create(); });
    VoruzaPhotoAssetsViewContainerViewController::registerScenes();
    // A segue registered twice would run twice: once per process.
    static const bool segues = [] {
        VoruzaPhotoAssetsViewContainerViewController::registerSegues();
        ui::Storyboard::Segue show;
        // Must be the identifier that showCollection performs, or the tap finds no segue.
        show.identifier = kShowCollectionSegue;
        show.kind = ui::StoryboardSegueKind::Show;
        show.destination = VoruzaPhotoAssetsViewContainerViewController::kSceneIdentifier;
        VoruzaUXPhotoBrowser::registerSegue(kSceneIdentifier, show);
        return true;
    }();
    (void)segues; // made once, above
}

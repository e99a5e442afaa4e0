/*
 * Shows one asset library as a grid with a section for each of six kinds of item and opens a
 * viewer on a tap. viewDidLoad fixes the section order from the browser's filter; viewWillAppear
 * and a successful pull set the empty flag, sort the items into arrays and then reload the grid.
 * The grid's callbacks answer from that state and first turn a section's position into a kind,
 * because the order varies while arrays and tables are indexed by kind. Thumbnails not yet decoded
 * arrive through later callbacks, which look the cell up again by its path.
 */
#include "ui/assets/VoruzaDesignLibraryItemCollectionViewController.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetLibraryItem.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/kernel/Nib.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaDesignLibraryCells.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/VoruzaUXDesignLibraryBrowser.h"

#include <algorithm>
#include <cmath>

namespace {

using Grid = VoruzaDesignLibraryItemCollectionViewController;

// Opacity for the kinds that cannot be chosen.
constexpr double kDimmed = 0.3;
constexpr int kPNG = 1;

// One row per kind: the key of the section title's localized text, and the name under which the
// browser's filter lists the kind.
struct TypeInfo {
    const char* headerKey;
    const char* filterItem;
};
// Indexed by SectionType, so the rows must stay in the enum's order; a swapped row would give a
// section another kind's title and filter state.
const TypeInfo kTypes[6] = {
    {"DESIGN_LIBRARIES_TYPES_COLORS", VoruzaAssetDesignLibraryItemColors},
    {"DESIGN_LIBRARIES_TYPES_COLORTHEMES", VoruzaAssetDesignLibraryItemColorThemes},
    {"DESIGN_LIBRARIES_TYPES_GRAPHICS", VoruzaAssetDesignLibraryItemImages},
    {"DESIGN_LIBRARIES_TYPES_BRUSHES", VoruzaAssetDesignLibraryItemBrushes},
    {"DESIGN_LIBRARIES_TYPES_TEXTSTYLES", VoruzaAssetDesignLibraryItemCharacterStyles},
    {"DESIGN_LIBRARIES_TYPES_LAYERSTYLES", VoruzaAssetDesignLibraryItemLayoutStyles},
};

// Runs parallel to kTypes. The %lu in each text takes the unsigned long count that the header
// passes.
const char* const kHeaderFallback[6] = {"Colours (%lu)", "Colour themes (%lu)", "Graphics (%lu)",
                                        "Brushes (%lu)", "Text styles (%lu)",   "Layer styles (%lu)"};

// The items of one of the library's dictionaries in the order of their display texts.
template <class Item, class Text>
std::vector<std::shared_ptr<VoruzaAssetLibraryItem>>
sortedValues(const std::map<std::string, std::shared_ptr<Item>>& items, Text text)
{
    // These base-class pointers share ownership with the library's dictionary, so an item in the
    // grid outlives its removal from there.
    std::vector<std::shared_ptr<VoruzaAssetLibraryItem>> values;
    // The map is walked in key order and null entries are left out, so the comparison below can
    // dereference every value.
    for (const auto& [key, item] : items)
        if (item)
            values.push_back(item);
    // Stability matters for equal texts: "Red" and "red" compare as equal and keep the order of
    // their keys, so they do not change places between reloads.
    std::stable_sort(values.begin(), values.end(), [&](const auto& a, const auto& b) {
        return ns::localizedCaseInsensitiveCompare(text(*a), text(*b)) < 0;
    });
    return values;
}

} // namespace

// The page has to be owned by a shared_ptr from the start, as loadView() and later methods call
// shared_from_this().
std::shared_ptr<VoruzaDesignLibraryItemCollectionViewController>
VoruzaDesignLibraryItemCollectionViewController::create()
{
    return make<VoruzaDesignLibraryItemCollectionViewController>();
}

// Has to run before a scene is asked for by kSceneIdentifier; the registered factory makes a new
// page at each call.
void VoruzaDesignLibraryItemCollectionViewController::registerScene()
{
    VoruzaDesignLibraryItemHeaderView::registerNib();
    VoruzaUXDesignLibraryBrowser::registerScene(kSceneIdentifier, [] { return create(); });
}

// The layout callbacks know two sets of measures: whatever is not a pad gets the phone's.
bool VoruzaDesignLibraryItemCollectionViewController::isPad() const
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

// Reads the stored orientation, not the device's, so layout answers given during a rotation
// already suit the coming orientation.
bool VoruzaDesignLibraryItemCollectionViewController::isLandscape() const
{
    return orientation_ == ui::InterfaceOrientation::LandscapeLeft ||
           orientation_ == ui::InterfaceOrientation::LandscapeRight;
}

// Makes the grid itself the page's view. The cell classes are registered here because dequeuing by
// identifier needs it; the header's nib follows in viewDidLoad().
void VoruzaDesignLibraryItemCollectionViewController::loadView()
{
    layout_ = ui::CollectionViewWaterfallLayout::create();
    collectionView_ = ui::CollectionView::create(ui::Screen::mainScreen()->bounds(), layout_);
    collectionView_->setBackgroundColor(cg::Color{0.93, 0.94, 0.95, 1});
    // Lets a pull start even when the content is shorter than the screen, as with the single
    // message cell.
    collectionView_->setAlwaysBounceVertical(true);
    collectionView_->registerClass<VoruzaDesignLibraryEmptyCollectionCell>(
        VoruzaDesignLibraryEmptyCollectionCell::kReuseIdentifier);
    collectionView_->registerClass<VoruzaDesignLibraryColorCollectionCell>(
        VoruzaDesignLibraryColorCollectionCell::kReuseIdentifier);
    collectionView_->registerClass<VoruzaDesignLibraryColorThemeCollectionCell>(
        VoruzaDesignLibraryColorThemeCollectionCell::kReuseIdentifier);
    collectionView_->registerClass<VoruzaDesignLibraryImageCollectionCell>(
        VoruzaDesignLibraryImageCollectionCell::kReuseIdentifier);
    // Goes down from the base's pointer to this class, from which both interfaces can be reached.
    auto self = std::dynamic_pointer_cast<Grid>(shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    // Goes by way of the waterfall interface, through which this class inherits the plain
    // delegate.
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateWaterfallLayout>(self)));
    setView(collectionView_);
}

// The section order is settled here once: neither a new appearance nor a pull rebuilds it, so a
// filter changed later needs buildSectionOrderArray() and a reload.
void VoruzaDesignLibraryItemCollectionViewController::viewDidLoad()
{
    VoruzaAssetBrowserViewController::viewDidLoad();
    if (library_)
        setTitle(library_->name());
    buildSectionOrderArray();
    // Repeats a step of registerScene(), so a page made directly with create() does not depend on
    // that call.
    VoruzaDesignLibraryItemHeaderView::registerNib();
    collectionView_->registerNibForSupplementaryViewOfKind(
        ui::Nib::nibWithNibName(VoruzaUXDesignLibraryBrowser::kHeaderNib,
                                VoruzaUXDesignLibraryBrowser::frameworkBundle()),
        ui::CollectionElementKindSectionHeader, VoruzaDesignLibraryItemHeaderView::kReuseIdentifier);
    refresh_ = ui::RefreshControl::create();
    // The page holds the control and the control holds this closure, so a strong pointer here
    // would keep the page alive for good.
    std::weak_ptr<Grid> weak = std::dynamic_pointer_cast<Grid>(shared_from_this());
    refresh_->addTarget(ns::Selector(this, "refresh",
                                     [weak] {
                                         if (auto self = weak.lock())
                                             self->refresh();
                                     }),
                        ui::ControlEventValueChanged);
    collectionView_->addSubview(refresh_);
}

// Runs at each appearance, so coming back from the viewer sorts the items afresh and, under a
// visible bar, returns the grid to its top. The flag, the arrays and the orientation are set
// before the layout is invalidated and the data reloaded, since the answers to both depend on
// them.
void VoruzaDesignLibraryItemCollectionViewController::viewWillAppear(bool animated)
{
    VoruzaAssetBrowserViewController::viewWillAppear(animated);
    if (dataSource())
        dataSource()->setDelegate(std::dynamic_pointer_cast<VoruzaAssetDataSourceDelegate>(shared_from_this()));
    const auto folder = shownLibrary();
    // A missing library counts as empty, and the grid then shows one message cell.
    emptyCollection_ = !folder || folder->count() == 0;
    sortLibraryElementsIntoArraysOfValues();
    // Without an application object the orientation keeps its last value.
    if (auto app = ui::Application::sharedApplicationIfMade())
        orientation_ = app->statusBarOrientation();
    // The grid starts below the browser's bar.
    if (auto navigation = navigationController(); navigation && !navigation->isNavigationBarHidden()) {
        // The bar's lower edge becomes the top inset and its negative the scroll offset: an edge
        // at 64 gives an inset of 64 and an offset of -64, which puts the first row just under the
        // bar.
        auto inset = collectionView_->contentInset();
        inset.top = navigation->navigationBar()->frame().maxY();
        collectionView_->setContentInset(inset);
        collectionView_->setContentOffset({0, -inset.top});
    }
    layout_->invalidateLayout();
    collectionView_->reloadData();
}

void VoruzaDesignLibraryItemCollectionViewController::willRotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation, double duration)
{
    VoruzaAssetBrowserViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Stored before the layout is invalidated, because the column counts, spacings and sizes asked
    // for afterwards depend on it.
    orientation_ = orientation;
    // There is no layout until loadView() has run.
    if (layout_)
        layout_->invalidateLayout();
}

// Sections.

void VoruzaDesignLibraryItemCollectionViewController::buildSectionOrderArray()
{
    // Without a navigation controller or a filter nothing is listed and the filter counts as
    // exclusive, so every kind is accepted and the order is 0 to 5.
    auto navigation = assetBrowserNavigationController();
    auto filter = navigation ? navigation->designLibraryItemFilter() : nullptr;
    const bool inclusive = filter && filter->isInclusive();
    sectionOrder_.clear();
    // Walks downwards because accepted kinds are inserted at the front, which leaves them
    // ascending; the others are appended and stay descending. An inclusive filter listing 0 and 2
    // first appends 5, 4, 3, then puts 2 in front, appends 1 and puts 0 in front: 0, 2, 5, 4, 3,
    // 1.
    for (unsigned long type : {5UL, 4UL, 3UL, 2UL, 1UL, 0UL}) {
        const bool listed = filter && std::count(filter->designLibraryItems().begin(),
                                                 filter->designLibraryItems().end(), kTypes[type].filterItem) > 0;
        // Accepted kinds go to the front, the others to the back.
        if (listed == inclusive)
            sectionOrder_.insert(sectionOrder_.begin(), type);
        else
            sectionOrder_.push_back(type);
    }
}

// Decides what is dimmed, what can be tapped and what the viewer's list leaves out. It takes a
// kind, so callers convert a section's position first.
bool VoruzaDesignLibraryItemCollectionViewController::shouldDisableItemForSection(unsigned long type) const
{
    // Brushes, text styles and layer styles are disabled whatever the filter says; the filter
    // decides only on kinds 0 to 2.
    if (type >= Brushes)
        return true;
    auto navigation = assetBrowserNavigationController();
    auto filter = navigation ? navigation->designLibraryItemFilter() : nullptr;
    const bool listed = filter && std::count(filter->designLibraryItems().begin(), filter->designLibraryItems().end(),
                                             kTypes[type].filterItem) > 0;
    // The condition is the whole of "filter && inclusive". With no filter, listed is false and the
    // kind stays enabled.
    return filter && filter->isInclusive() ? !listed : listed;
}

// A position outside the order answers Colors, and so does every position while the order has not
// been built.
unsigned long VoruzaDesignLibraryItemCollectionViewController::sectionForSectionIndex(long position) const
{
    return position >= 0 && position < long(sectionOrder_.size()) ? sectionOrder_[std::size_t(position)] : Colors;
}

// Refills the arrays from library_; with no library set they end up empty. The grid's paths index
// these arrays, so a reload has to follow whenever the grid is already showing.
void VoruzaDesignLibraryItemCollectionViewController::sortLibraryElementsIntoArraysOfValues()
{
    for (auto& items : arrays_)
        items.clear();
    if (!library_)
        return;
    auto display = [](const VoruzaAssetLibraryItem& item) { return item.nameOrIdForDisplay(); };
    // Colours sort by the same text that their cells show as title. The downcast holds because
    // these items come from colors() alone.
    arrays_[Colors] = sortedValues(library_->colors(), [](const VoruzaAssetLibraryItem& item) {
        return static_cast<const VoruzaAssetLibraryItemColor&>(item).colorNameOrHexValue().value_or(std::string());
    });
    arrays_[ColorThemes] = sortedValues(library_->colorThemes(), display);
    arrays_[Graphics] = sortedValues(library_->images(), display);
    arrays_[Brushes] = sortedValues(library_->brushes(), display);
    arrays_[TextStyles] = sortedValues(library_->characterStyles(), display);
    arrays_[LayerStyles] = sortedValues(library_->layoutStyles(), display);
}

const VoruzaDesignLibraryItemCollectionViewController::Items&
VoruzaDesignLibraryItemCollectionViewController::itemsOf(unsigned long type) const
{
    // A kind above 5 answers with the layer styles, which keeps the index inside the array.
    return arrays_[std::min(type, 5UL)];
}

// The header's title, visibility and height all rest on this count, so a header that is hidden
// also takes no height.
unsigned long VoruzaDesignLibraryItemCollectionViewController::libraryCountOf(unsigned long type) const
{
    if (!library_)
        return 0;
    switch (type) {
    case Colors:
        return library_->colors().size();
    case ColorThemes:
        return library_->colorThemes().size();
    case Graphics:
        return library_->images().size();
    case Brushes:
        return library_->brushes().size();
    case TextStyles:
        return library_->characterStyles().size();
    // Takes LayerStyles and any value beyond it, in step with itemsOf().
    default:
        return library_->layoutStyles().size();
    }
}

// Answers null when the item index lies outside its section, as with a path kept from before a
// reload that shortened the list.
std::shared_ptr<VoruzaAssetLibraryItem>
VoruzaDesignLibraryItemCollectionViewController::getItemAtIndexPath(const ns::IndexPath& path) const
{
    const auto& items = itemsOf(sectionForSectionIndex(path.section));
    return path.item >= 0 && path.item < long(items.size()) ? items[std::size_t(path.item)] : nullptr;
}

// Joins the enabled kinds in section order, so the viewer's list follows the grid. With the first
// three kinds enabled in their plain order, 4 colours and 2 themes put the second graphic at index
// 4 + 2 + 1 = 7.
std::shared_ptr<VoruzaAssetBrowserDesignLibraryDataSource>
VoruzaDesignLibraryItemCollectionViewController::buildOneUpDataSource() const
{
    VoruzaAssetBrowserDesignLibraryDataSource::Items list;
    for (unsigned long type : sectionOrder_) {
        if (shouldDisableItemForSection(type))
            continue;
        const auto& items = itemsOf(type);
        list.insert(list.end(), items.begin(), items.end());
    }
    auto source = std::make_shared<VoruzaAssetBrowserDesignLibraryDataSource>();
    source->setArraySource(std::move(list));
    return source;
}

// Thumbnails.

ui::Size VoruzaDesignLibraryItemCollectionViewController::thumbnailSizeForAssetWithDimensions(double width,
                                                                                              double height,
                                                                                              long position) const
{
    // An asset without usable dimensions gets a fixed square that ignores the column; this also
    // keeps a zero width out of the division below.
    if (width <= 0 || height <= 0)
        return {250, 250};
    const auto idiom = ns::Device::userInterfaceIdiom();
    // The greatest height: 750 on an upright pad, 500 on one held sideways, 150 on a phone and 250
    // elsewhere.
    const double limit = idiom == ns::Device::Idiom::Pad     ? (isLandscape() ? 500 : 750)
                         : idiom == ns::Device::Idiom::Phone ? 150
                                                             : 250;
    // The layout is asked by position, not by kind.
    const double column = layout_ ? layout_->itemWidthInSectionAtIndex(position) : 0;
    double shown;
    // The height follows the picture's proportions up to the limit. In a column of 140 on a phone,
    // 400 by 300 becomes ceil(140 * 300 / 400) = 105, while 200 by 800 would come to 560 and is
    // cut to 150.
    if (width > column && height != column)
        shown = std::min(limit, std::ceil(column * height / width));
    else if (width <= column && height <= column)
        shown = height;
    else
        shown = limit;
    // The width is the column's even for a smaller picture: 100 by 80 in a column of 140 gives 140
    // by 80. A narrow but tall one, such as 100 by 300, takes the limit as its height.
    return {column, shown};
}

// Null for a missing item or one of another class; the cell then shows its title without a
// thumbnail being requested.
std::shared_ptr<VoruzaAssetFile> VoruzaDesignLibraryItemCollectionViewController::thumbnailFileOf(
    unsigned long type, const std::shared_ptr<VoruzaAssetLibraryItem>& item) const
{
    if (type == Graphics) {
        auto image = std::dynamic_pointer_cast<VoruzaAssetLibraryItemImage>(item);
        if (!image)
            return nullptr;
        // A shape is shown through its rendition, any other graphic through its own image file.
        // dimensionsOf() splits them the same way, so the file and the dimensions belong together.
        return image->primaryComponentType() == kVoruzaMimeTypeShape ? image->rendition() : image->image();
    }
    auto rendered = std::dynamic_pointer_cast<VoruzaAssetLibraryItemRendered>(item);
    return rendered ? rendered->rendition() : nullptr;
}

namespace {

// Falls back to an empty image when the lookup by name yields none.
cg::Image noPreviewImage()
{
    return VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-no-preview-image").value_or(cg::Image());
}

// The asset's own dimensions for its thumbnail; 0 by 0 when it gives none.
ui::Size dimensionsOf(const std::shared_ptr<VoruzaAssetLibraryItem>& item)
{
    // A null item, or one that is not a graphic, counts as 250 by 250; in a column of 140 on a
    // phone that leads to a thumbnail of 140 by 140.
    auto image = std::dynamic_pointer_cast<VoruzaAssetLibraryItemImage>(item);
    if (!image)
        return {250, 250};
    if (image->primaryComponentType() == kVoruzaMimeTypeShape)
        return {image->renditionWidth(), image->renditionHeight()};
    return {image->imageWidth(), image->imageHeight()};
}

} // namespace

// Returns the cell at once with title and dimming set, and fills in the picture now or later:
// first from the decoded copies, else by a request whose answer is decoded and set only if a cell
// at this path still waits for it.
std::shared_ptr<ui::CollectionViewCell> VoruzaDesignLibraryItemCollectionViewController::loadThumbnailForFile(
    const std::shared_ptr<VoruzaAssetFile>& file, const std::shared_ptr<VoruzaAssetLibraryItem>& item,
    const ns::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<VoruzaDesignLibraryImageCollectionCell>(
        collectionView_->dequeueReusableCellWithReuseIdentifier(
            VoruzaDesignLibraryImageCollectionCell::kReuseIdentifier, path));
    cell->setTitle(item ? item->nameOrIdForDisplay() : std::string());
    // Drawn once at the screen's density and composited from there while the grid scrolls.
    cell->layer()->setShouldRasterize(true);
    cell->layer()->setRasterizationScale(ui::Screen::mainScreen()->scale());
    const unsigned long type = sectionForSectionIndex(path.section);
    // Set for enabled kinds too, since this cell class serves four kinds and a reused cell may
    // carry the alpha of another.
    const double alpha = shouldDisableItemForSection(type) ? kDimmed : 1;
    cell->setImageAlpha(alpha);
    if (!file)
        return cell;
    const ui::Size dimensions = dimensionsOf(item);
    // This size and kPNG go into the cache lookup, the request and the key alike; a difference in
    // one of them would name another rendition.
    const ui::Size size = thumbnailSizeForAssetWithDimensions(dimensions.width, dimensions.height, path.section);
    // A picture decoded already shows at once; any other comes off a worker, the cell empty until then.
    if (auto kept = file->getRenditionFromCacheWithType(kPNG, size)) {
        cell->setImage(*kept);
        cell->setImageAlpha(alpha);
        return cell;
    }
    // The callbacks hold the page weakly, so a picture still on its way does not keep a closed
    // page alive.
    std::weak_ptr<Grid> weak = std::dynamic_pointer_cast<Grid>(shared_from_this());
    // A cell reused or scrolled away meanwhile, or one that has its picture, is left alone.
    const auto waitingAt = [weak, path]() -> std::shared_ptr<VoruzaDesignLibraryImageCollectionCell> {
        auto self = weak.lock();
        // A reload into the empty state leaves one section, so a path in section 3 has to be
        // turned away before the grid is asked for its cell.
        if (!self || path.section >= self->collectionView_->numberOfSections())
            return nullptr;
        // Null when the path is off screen or now holds a cell of another class.
        auto shown = std::dynamic_pointer_cast<VoruzaDesignLibraryImageCollectionCell>(
            self->collectionView_->cellForItemAtIndexPath(path));
        return shown && shown->image().isNull() ? shown : nullptr;
    };
    // The key is worked out now and captured by value, so the answer can be tied to its decoded
    // picture without the callback holding the file.
    file->getRenditionWithType(
        kPNG, size, 0, nullptr,
        [waitingAt, alpha, key = file->renditionImageKey(kPNG, size, 0)](const std::optional<ns::Data>& data, bool) {
            // A cell gone meanwhile: its picture is not even decoded.
            if (!waitingAt())
                return;
            // Found decoded when the file decoded it on its way here.
            VoruzaAssetFile::decodeRenditionPicture(key, data,
                                                    [waitingAt, alpha](const std::optional<cg::Image>& image) {
                                                        // Asked a second time, because the grid may have
                                                        // scrolled or reloaded while the picture was being
                                                        // decoded.
                                                        auto shown = waitingAt();
                                                        if (!shown)
                                                            return;
                                                        // No picture came (the service had none, or sent bytes that are
                                                        // none): the cell says so.
                                                        shown->setImage(image ? *image : noPreviewImage());
                                                        shown->setImageAlpha(alpha);
                                                    });
        },
        nullptr,
        [waitingAt](const ns::ErrorPtr&) {
            // No picture came (an answer that is none, a failed rendition): online, the cell says so, as the file
            // grid's do; offline it stays empty, to be asked again.
            auto reachability = VoruzaNetworkReachability::sharedNetworkReachability();
            // Without a reachability object the cell stays empty, as it does offline.
            if (auto shown = waitingAt(); shown && reachability && reachability->isOnline())
                shown->setImage(noPreviewImage());
        });
    return cell;
}

// The pull.

void VoruzaDesignLibraryItemCollectionViewController::refresh()
{
    // Stops the browser's own spinner for this page before the reload that the pull control
    // accompanies.
    if (auto browser = assetBrowserDelegate())
        browser->stopAnimatingLoadingSpinnerFor(this);
    const auto folder = shownLibrary();
    // Nothing is reloaded without a library, so no callback would come to end the control's
    // animation.
    if (!folder) {
        refresh_->endRefreshing();
        return;
    }
    // Both callbacks may arrive after the page is gone, and then do nothing.
    std::weak_ptr<Grid> weak = std::dynamic_pointer_cast<Grid>(shared_from_this());
    folder->reloadMetadata(
        [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            self->refresh_->endRefreshing();
            // Looked up afresh, so the flag follows the library shown when the answer arrives.
            const auto target = self->shownLibrary();
            self->emptyCollection_ = !target || target->count() == 0;
            // The flag and the arrays must change before reloadData(), as the grid takes its
            // counts and cells from them; the section order stays as it was.
            self->sortLibraryElementsIntoArraysOfValues();
            self->layout_->invalidateLayout();
            self->collectionView_->reloadData();
        },
        [weak](const ns::ErrorPtr&) {
            // The grid keeps what it shows.
            if (auto self = weak.lock()) {
                self->refresh_->endRefreshing();
                // Asks for the cells again all the same, which gives thumbnails that are still
                // missing another request.
                self->collectionView_->reloadData();
            }
        });
}

// Data source and delegate.

long VoruzaDesignLibraryItemCollectionViewController::numberOfSectionsInCollectionView(ui::CollectionView&)
{
    // The empty state is one section with one message cell. Otherwise a kind without items still
    // has its section, with zero cells.
    return emptyCollection_ ? 1 : long(sectionOrder_.size());
}

long VoruzaDesignLibraryItemCollectionViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&,
                                                                                           long section)
{
    // Counts the array that getItemAtIndexPath() indexes, so the paths the grid derives from this
    // number have an item behind them.
    return emptyCollection_ ? 1 : long(itemsOf(sectionForSectionIndex(section)).size());
}

// Colours and themes are drawn from their values alone, while the other kinds go through
// loadThumbnailForFile(). The empty state is handled first, since its single path has no item
// behind it.
std::shared_ptr<ui::CollectionViewCell>
VoruzaDesignLibraryItemCollectionViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                      const ns::IndexPath& path)
{
    if (emptyCollection_) {
        auto cell = std::dynamic_pointer_cast<VoruzaDesignLibraryEmptyCollectionCell>(
            view.dequeueReusableCellWithReuseIdentifier(VoruzaDesignLibraryEmptyCollectionCell::kReuseIdentifier,
                                                        path));
        cell->refreshMessage();
        return cell;
    }
    const unsigned long type = sectionForSectionIndex(path.section);
    const double alpha = shouldDisableItemForSection(type) ? kDimmed : 1;
    auto item = getItemAtIndexPath(path);
    if (type == Colors) {
        auto cell = std::dynamic_pointer_cast<VoruzaDesignLibraryColorCollectionCell>(
            view.dequeueReusableCellWithReuseIdentifier(VoruzaDesignLibraryColorCollectionCell::kReuseIdentifier,
                                                        path));
        if (auto colour = std::dynamic_pointer_cast<VoruzaAssetLibraryItemColor>(item)) {
            cell->setTitle(colour->colorNameOrHexValue().value_or(std::string()));
            // A colour that gives no value is shown white.
            cell->setColor(colour->color().value_or(cg::Color{1, 1, 1, 1}));
        }
        // Dims the whole cell, title included, whereas thumbnail cells dim only through their
        // image alpha.
        cell->setAlpha(alpha);
        return cell;
    }
    if (type == ColorThemes) {
        auto cell = std::dynamic_pointer_cast<VoruzaDesignLibraryColorThemeCollectionCell>(
            view.dequeueReusableCellWithReuseIdentifier(VoruzaDesignLibraryColorThemeCollectionCell::kReuseIdentifier,
                                                        path));
        if (auto theme = std::dynamic_pointer_cast<VoruzaAssetLibraryItemColorTheme>(item)) {
            cell->setTitle(theme->nameOrIdForDisplay());
            cell->setColors(theme->getRGBColors());
        }
        cell->setAlpha(alpha);
        return cell;
    }
    return loadThumbnailForFile(thumbnailFileOf(type, item), item, path);
}

std::shared_ptr<ui::CollectionReusableView>
VoruzaDesignLibraryItemCollectionViewController::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, const ns::IndexPath& path)
{
    auto header = std::dynamic_pointer_cast<VoruzaDesignLibraryItemHeaderView>(
        view.dequeueReusableSupplementaryViewOfKind(kind, VoruzaDesignLibraryItemHeaderView::kReuseIdentifier, path));
    if (!header)
        return nullptr;
    const unsigned long type = sectionForSectionIndex(path.section);
    // The empty state's one section still maps to a kind, so the count is forced to 0 to keep its
    // header away.
    const unsigned long count = emptyCollection_ ? 0 : libraryCountOf(type);
    // Set in both directions, since a header taken for reuse may have been hidden for a kind
    // without items.
    header->setHidden(count == 0);
    if (count == 0) {
        header->setFrame({});
        return header;
    }
    // With the fallback text, 12 graphics read "Graphics (12)".
    header->setTitle(ns::formatLocalized(VoruzaUXDesignLibraryBrowser::localizedString(kTypes[type].headerKey),
                                         kHeaderFallback[type], {count}));
    return header;
}

// Refuses the message cell and the disabled kinds. The latter are not in the list from
// buildOneUpDataSource(), so a tap on one could not be matched to an entry there.
bool VoruzaDesignLibraryItemCollectionViewController::collectionViewShouldSelectItemAtIndexPath(
    ui::CollectionView&, const ns::IndexPath& path)
{
    return !emptyCollection_ && !shouldDisableItemForSection(sectionForSectionIndex(path.section));
}

void VoruzaDesignLibraryItemCollectionViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                                             const ns::IndexPath& path)
{
    auto scene = VoruzaUXCommon::instantiateViewControllerWithIdentifier(
        VoruzaCommonAssetOneUpViewerConfiguration::kStoryboardIdentifier);
    // A scene of another class ends the tap with nothing shown.
    auto* viewer = dynamic_cast<VoruzaCommonAssetOneUpViewerConfiguration*>(scene.get());
    if (!viewer)
        return;
    auto navigation = assetBrowserNavigationController();
    viewer->setAssetBrowserNavigationController(navigation);
    viewer->setShowInfoButton(false);
    viewer->setShowMultiSelect(false);
    // Built at each tap, so the list matches the arrays and the filter of that moment; the member
    // keeps it alive until the next tap or the end of the page.
    oneUp_ = buildOneUpDataSource();
    viewer->setDataSource(oneUp_);
    const auto chosen = getItemAtIndexPath(path);
    const std::size_t at = chosen ? oneUp_->indexOfAssetFile(chosen) : VoruzaCommonAssetViewArrayDataSource::kNotFound;
    // An item that is not found opens the viewer at the first entry. The index is set before the
    // push, so the viewer has it when it appears.
    viewer->setStartingIndex(at == VoruzaCommonAssetViewArrayDataSource::kNotFound ? 0 : at);
    if (navigation)
        navigation->pushViewController(scene, true);
}

// Layout values.

ui::Size VoruzaDesignLibraryItemCollectionViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout&, const ns::IndexPath& path)
{
    const bool pad = isPad();
    if (emptyCollection_)
        return pad ? ui::Size{678, 600} : ui::Size{300, 200};
    const unsigned long type = sectionForSectionIndex(path.section);
    if (type == Colors)
        return pad ? ui::Size{82, 84} : ui::Size{88, 88};
    if (type == ColorThemes)
        return pad ? ui::Size{202, 84} : ui::Size{297, 88};
    auto item = getItemAtIndexPath(path);
    if (type == Graphics) {
        const ui::Size dimensions = dimensionsOf(item);
        const ui::Size thumbnail =
            thumbnailSizeForAssetWithDimensions(dimensions.width, dimensions.height, path.section);
        // The thumbnail is measured as in loadThumbnailForFile(), so the cell suits the picture
        // requested. On a phone, a thumbnail 105 high makes an item of 137.
        return {thumbnail.width, std::floor(thumbnail.height) + (pad ? 29 : 32)};
    }
    const double width = pad ? (isLandscape() ? 177 : 174) : 140;
    auto rendered = std::dynamic_pointer_cast<VoruzaAssetLibraryItemRendered>(item);
    // A rendition without dimensions counts as square, which also keeps zero out of the division.
    // On a phone, 200 by 100 has the aspect 2 and gives 140 / 2 + 35 = 105; without dimensions the
    // height is 140 + 35 = 175.
    const double aspect = rendered && rendered->renditionWidth() > 0 && rendered->renditionHeight() > 0
                              ? rendered->renditionWidth() / rendered->renditionHeight()
                              : 1;
    return {width, std::round(width / aspect) + 35};
}

// The number follows the kind, so a section keeps its columns wherever the filter places it.
// Graphics, brushes and both kinds of style share the default.
long VoruzaDesignLibraryItemCollectionViewController::collectionViewLayoutColumnCountForSection(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout&, long section)
{
    if (emptyCollection_)
        return 1;
    const bool pad = isPad(), landscape = isLandscape();
    switch (sectionForSectionIndex(section)) {
    case Colors:
        return pad ? (landscape ? 10 : 8) : 3;
    case ColorThemes:
        return pad ? (landscape ? 4 : 3) : 1;
    default:
        return pad ? (landscape ? 5 : 4) : 2;
    }
}

double VoruzaDesignLibraryItemCollectionViewController::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout&, long section)
{
    // The empty state takes the values of the kind at position 0.
    const unsigned long type = sectionForSectionIndex(emptyCollection_ ? 0 : section);
    // Colours on a pad sit closer, at 13 or 10 by orientation.
    if (type == Colors)
        return isPad() ? (isLandscape() ? 13 : 10) : 15;
    return 15;
}

double VoruzaDesignLibraryItemCollectionViewController::collectionViewLayoutMinimumColumnSpacingForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout&, long section)
{
    const unsigned long type = sectionForSectionIndex(emptyCollection_ ? 0 : section);
    // On a pad, themes keep 15 in both orientations while the other kinds follow the orientation.
    if (type == ColorThemes)
        return isPad() ? 15 : 14;
    return isPad() ? (isLandscape() ? 13 : 10) : 14;
}

ui::EdgeInsets VoruzaDesignLibraryItemCollectionViewController::collectionViewLayoutInsetForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout&, long section)
{
    // Tests the position, not the kind: whichever kind comes sixth gets the extra room at the
    // bottom. The 5 goes with the six entries of sectionOrder_.
    const bool last = section == 5;
    if (isPad()) {
        const bool landscape = isLandscape();
        return {0, landscape ? 44.0 : 21.0, last ? 30.0 : 0.0, landscape ? 43.0 : 21.0};
    }
    return {0, 13, last ? 13.0 : 0.0, 13};
}

ui::EdgeInsets VoruzaDesignLibraryItemCollectionViewController::collectionViewLayoutInsetForHeaderInSection(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout&, long section)
{
    // The first section's top inset differs from the later ones: 30 against 23 on a pad, 13
    // against 16 on a phone. The side insets repeat those of the items, so headers and cells line
    // up.
    if (isPad()) {
        const bool landscape = isLandscape();
        return {section == 0 ? 30.0 : 23.0, landscape ? 44.0 : 21.0, 10, landscape ? 43.0 : 21.0};
    }
    return section == 0 ? ui::EdgeInsets{13, 13, 9, 13} : ui::EdgeInsets{16, 13, 9, 13};
}

double VoruzaDesignLibraryItemCollectionViewController::collectionViewLayoutHeightForHeaderInSection(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout&, long section)
{
    if (emptyCollection_)
        return 0;
    // Must use the same count as the header view, or a visible title would get no height.
    return libraryCountOf(sectionForSectionIndex(section)) > 0 ? 20 : 0;
}

ui::WaterfallItemWidthPolicy
VoruzaDesignLibraryItemCollectionViewController::collectionViewLayoutItemWidthPolicyForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout&, long section)
{
    // Themes ask for their given size, 202 wide on a pad and 297 on a phone; the other kinds ask
    // for the column's width.
    return sectionForSectionIndex(section) == ColorThemes ? ui::WaterfallItemWidthPolicy::GivenSize
                                                          : ui::WaterfallItemWidthPolicy::ColumnWidth;
}

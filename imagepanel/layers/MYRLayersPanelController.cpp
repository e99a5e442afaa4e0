/*
 * Carries changes both ways between a list of layer rows and the host that owns the layers. Host
 * changes arrive through observers, wait for the run loop and end in a refresh of the visible rows
 * or a new selection; taps and bar commands travel the other way, to the host. The layer count and
 * active index are read from the host at each use, so the only layer state held here is the last
 * selected index and, for a drag, its starting row and the row order. The partners are held weakly
 * and locked before use, as they may go first.
 */
#include "imagepanel/layers/MYRLayersPanelController.h"

#include "imagepanel/layers/MYRLayersPanel.h"
#include "imagepanel/layers/MYRLayersPanelCollectionViewCell.h"
#include "imagepanel/layers/MYRLayersPanelConstants.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <algorithm>

namespace {

// The destructor unregisters by this list, while observeHost spells out the same three paths. A
// path added to one must be added to the other, or its observer stays registered on the host.
constexpr const char* kObservedKeyPaths[] = {"editInProgressTouched", "activeLayerIndex", "layerCount"};

} // namespace

std::shared_ptr<MYRLayersPanelController> MYRLayersPanelController::initWithLayersPanel(
    std::weak_ptr<MYRLayersPanel> panel, std::weak_ptr<MYRLayersPanelDelegate> host,
    std::weak_ptr<ui::CollectionView> layersCollectionView,
    std::weak_ptr<MYRLayersPanelViewControllerDelegate> viewControllerDelegate)
{
    // The constructor is private, so std::make_shared can't reach it. The shared_ptr must exist
    // before observeHost runs, because shared_from_this throws std::bad_weak_ptr on an object that
    // no shared_ptr owns.
    std::shared_ptr<MYRLayersPanelController> controller(new MYRLayersPanelController());
    controller->panel_ = std::move(panel);
    controller->host_ = std::move(host);
    controller->collectionView_ = std::move(layersCollectionView);
    controller->viewControllerDelegate_ = std::move(viewControllerDelegate);
    // Seeds the comparison in activeLayerChanged, so a first notification that brings no new index
    // is ignored. Without a host the index stays 0.
    if (auto h = controller->host_.lock())
        controller->previousActiveLayerIndex_ = h->activeLayerIndex();
    controller->observeHost();
    return controller;
}

MYRLayersPanelController::~MYRLayersPanelController()
{
    // Withdraws the reactions that schedule has queued and that have not run yet.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    if (auto h = host_.lock())
        for (const char* path : kObservedKeyPaths)
            h->removeObserver(this, path);
}

void MYRLayersPanelController::observeHost()
{
    auto h = host_.lock();
    if (!h)
        return;
    // The callbacks are handed to the host, so they capture a weak pointer. A strong one could
    // keep the controller alive, and the destructor that removes the observers would then not run.
    std::weak_ptr<MYRLayersPanelController> weak = shared_from_this();
    h->addObserver(this, "editInProgressTouched", [weak](const std::string&, ns::Object&) {
        if (auto c = weak.lock())
            c->schedule("editInProgressTouched", &MYRLayersPanelController::editInProgressTouched);
    });
    h->addObserver(this, "activeLayerIndex", [weak](const std::string&, ns::Object&) {
        if (auto c = weak.lock())
            c->schedule("activeLayerChanged", &MYRLayersPanelController::activeLayerChanged);
    });
    h->addObserver(this, "layerCount", [weak](const std::string&, ns::Object&) {
        if (auto c = weak.lock())
            c->schedule("layerCountChanged", &MYRLayersPanelController::layerCountChanged);
    });
}

void MYRLayersPanelController::schedule(const char* name, void (MYRLayersPanelController::*reaction)())
{
    std::weak_ptr<MYRLayersPanelController> weak = shared_from_this();
    // The weak pointer is locked again when the loop runs the reaction, as the controller may have
    // gone since. The selector names this as its target, which is what the destructor cancels by.
    ns::RunLoop::main().performSelector(ns::Selector(this, name, [weak, reaction] {
        if (auto c = weak.lock())
            ((*c).*reaction)();
    }));
}

void MYRLayersPanelController::viewWillAppear(bool)
{
    auto list = collectionView_.lock();
    auto h = host_.lock();
    if (!list || !h)
        return;
    // Only a row that exists: with no layers, or an active index out of range, there is nothing to show.
    const long active = h->activeLayerIndex();
    if (active < 0 || active >= long(h->layerCount()))
        return;
    list->scrollToItemAtIndexPath(activeIndexPath(), ui::CollectionViewScrollPositionTop, false);
}

// With five layers, row 0 gives 5 - 1 - 0 = 4, the top layer, and row 4 gives 0, the photo layer.
// Input out of range is not rejected: with three layers -1 gives 3, and without a host 0 gives -1,
// so a caller that needs a real row must check.
long MYRLayersPanelController::convertIndex(long index) const
{
    auto h = host_.lock();
    const long n = h ? long(h->layerCount()) : 0;
    // During a drag the rows have moved but the host's numbering has not. If the top row of four
    // is dragged to row 2, the order is 1, 2, 0, 3, so row 2 maps to item 0 and then to layer 3,
    // the layer now shown there.
    if (dragOrder_ && index >= 0 && index < long(dragOrder_->size()))
        index = (*dragOrder_)[std::size_t(index)];
    return n - 1 - index;
}

ns::IndexPath MYRLayersPanelController::indexPathFromDelegateIndex(unsigned long index) const
{
    return ns::IndexPath::indexPathForItem(convertIndex(long(index)), 0);
}

ns::IndexPath MYRLayersPanelController::activeIndexPath() const
{
    auto h = host_.lock();
    return indexPathFromDelegateIndex(h ? (unsigned long)h->activeLayerIndex() : 0);
}

bool MYRLayersPanelController::allowMoreLayers() const
{
    auto h = host_.lock();
    return h && h->layerCount() != h->maxLayerCount();
}

bool MYRLayersPanelController::canDeleteLayers() const
{
    auto h = host_.lock();
    // Needs three layers or more, so that a deletion leaves the photo layer and at least one
    // other.
    return h && h->layerCount() > 2;
}

bool MYRLayersPanelController::imageLayerHasImage() const
{
    auto h = host_.lock();
    return h && h->imageLayerHasImage();
}

// Null when the list is gone or has no cell at the path, as for a row scrolled out of view, so
// callers must test the result.
std::shared_ptr<MYRLayersPanelCollectionViewCell> MYRLayersPanelController::visibleCell(const ns::IndexPath& path) const
{
    auto list = collectionView_.lock();
    return list ? std::dynamic_pointer_cast<MYRLayersPanelCollectionViewCell>(list->cellForItemAtIndexPath(path))
                : nullptr;
}

void MYRLayersPanelController::resetCellProperties()
{
    auto h = host_.lock();
    if (!h)
        return;
    const bool more = allowMoreLayers();
    const bool canDelete = canDeleteLayers();
    const unsigned long n = h->layerCount();
    // Touches only rows that have a cell. The others get the same values in
    // collectionViewCellForItemAtIndexPath when the list asks for them.
    for (unsigned long i = 0; i < n; ++i)
        if (auto cell = visibleCell(indexPathFromDelegateIndex(i)))
            cell->resetCellProperties(i, h->layerVisible(i), canDelete, more, h->imageLayerHasImage());
}

// The user's choices and the host's changes of active layer both end here. The cell may be missing
// while the list's selection and the host are still updated, so a layer scrolled out of view can
// become active.
void MYRLayersPanelController::selectOrDeselectCell(const ns::IndexPath& path, Select select,
                                                    InvalidateLayout invalidate)
{
    auto list = collectionView_.lock();
    if (!list)
        return;
    auto cell = visibleCell(path);
    if (cell)
        cell->setSelected(select == Select::Yes);
    if (select == Select::Yes) {
        // Names the row being selected, so that its own bar stays open. With no cell the pointer
        // is null, which addresses every bar.
        dismissOperationsMenu(cell.get());
        list->selectItemAtIndexPath(path, true, ui::CollectionViewScrollPositionNone);
        const long index = convertIndex(path.item);
        // What the list shows selected now, so that the host's echo of this choice changes nothing.
        previousActiveLayerIndex_ = index;
        auto h = host_.lock();
        auto p = panel_.lock();
        if (h && p)
            h->layersPanelSetActiveLayerWithIndex(*p, index);
    } else {
        // A deselect tells the host nothing and leaves previousActiveLayerIndex_ alone; both are
        // the business of a select.
        list->deselectItemAtIndexPath(path, true);
    }
    // Row heights follow the host's active index, 100 for the active row and 67 for the others, so
    // the layout is invalidated only after the host has been told of a new one.
    if (invalidate == InvalidateLayout::Yes)
        if (auto layout = list->collectionViewLayout())
            layout->invalidateLayout();
}

void MYRLayersPanelController::dismissOperationsMenu(const void* object)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(
        MYRLayersPanelConstants::layersPanelDismissOperationsView(), object);
}

void MYRLayersPanelController::activeLayerChanged()
{
    auto h = host_.lock();
    if (!h)
        return;
    // A host that sets the index again when told of the selection would otherwise hear of it for ever.
    if (h->activeLayerIndex() == previousActiveLayerIndex_)
        return;
    // The old row comes first, since selecting the new one overwrites previousActiveLayerIndex_.
    // With four layers and a change from layer 3 to layer 1, row 0 is deselected and row 2
    // selected.
    selectOrDeselectCell(indexPathFromDelegateIndex((unsigned long)previousActiveLayerIndex_), Select::No,
                         InvalidateLayout::Yes);
    selectOrDeselectCell(activeIndexPath(), Select::Yes, InvalidateLayout::Yes);
    previousActiveLayerIndex_ = h->activeLayerIndex();
}

void MYRLayersPanelController::layerCountChanged()
{
    // Whether layers can be added or deleted depends on the count, so the visible rows are
    // refreshed. Inserting and deleting rows is left to afterCountChange.
    resetCellProperties();
}

void MYRLayersPanelController::editInProgressTouched()
{
    resetCellProperties();
}

// Commands.

void MYRLayersPanelController::afterCountChange(const std::optional<ns::IndexPath>& row, bool insert)
{
    auto list = collectionView_.lock();
    auto h = host_.lock();
    if (!list || !h)
        return;
    // The count is the one after the host's change. With room for 5 rows, adding a sixth (6 > 5)
    // or going from six to five (5 >= 5) is animated, because the list overflows after or before
    // the change; adding a fifth or going from five to four reloads.
    const double n = double(h->layerCount());
    const double m = MYRLayersPanelConstants::layersPanelViewMaxVisibleLayers();
    if (insert ? n > m : n >= m) {
        // Without a given row this is the active layer's row after the change, so an insert relies
        // on the host having made the new layer active. When layer 2 of four is merged down and
        // the host activates layer 1, the row is 3 - 1 - 1 = 1, the one layer 2 held before.
        const ns::IndexPath path = row ? *row : activeIndexPath();
        if (insert)
            list->insertItemsAtIndexPaths({path});
        else
            list->deleteItemsAtIndexPaths({path});
    } else {
        list->reloadData();
    }
}

void MYRLayersPanelController::addLayer()
{
    auto h = host_.lock();
    auto p = panel_.lock();
    if (!h || !p)
        return;
    // The host has to act before the list does: collectionViewNumberOfItemsInSection reads the
    // live count, and an animated insert needs the new total to agree with it.
    h->layersPanelAddLayer(*p);
    afterCountChange(std::nullopt, true);
}

void MYRLayersPanelController::duplicateLayer()
{
    auto h = host_.lock();
    auto p = panel_.lock();
    if (!h || !p)
        return;
    h->layersPanelDuplicateLayerWithIndex(*p, h->activeLayerIndex());
    afterCountChange(std::nullopt, true);
}

void MYRLayersPanelController::transformLayer()
{
    auto h = host_.lock();
    auto p = panel_.lock();
    if (h && p)
        h->layersPanelTransformLayerWithIndex(*p, h->activeLayerIndex());
}

void MYRLayersPanelController::deleteLayer()
{
    auto h = host_.lock();
    auto p = panel_.lock();
    if (!h || !p)
        return;
    // Taken before the host acts, as the deletion shifts the numbering. Layer 2 of four is row 1;
    // worked out afterwards, with three layers left, layer 2 would be row 0.
    const ns::IndexPath row = activeIndexPath();
    h->layersPanelDeleteLayerWithIndex(*p, convertIndex(row.item));
    afterCountChange(row, false);
}

void MYRLayersPanelController::mergeDown()
{
    // Sent before the host is looked up, so the bars are told to close even when the command can't
    // be carried out. The flips and deleteImage keep the same order.
    dismissOperationsMenu(nullptr);
    auto h = host_.lock();
    auto p = panel_.lock();
    if (!h || !p)
        return;
    h->layersPanelMergeDownLayerWithIndex(*p, h->activeLayerIndex());
    afterCountChange(std::nullopt, false);
}

void MYRLayersPanelController::flipVertically()
{
    dismissOperationsMenu(nullptr);
    auto h = host_.lock();
    auto p = panel_.lock();
    if (h && p)
        h->layersPanelFlipLayerVerticallyWithIndex(*p, h->activeLayerIndex());
}

void MYRLayersPanelController::flipHorizontally()
{
    dismissOperationsMenu(nullptr);
    auto h = host_.lock();
    auto p = panel_.lock();
    if (h && p)
        h->layersPanelFlipLayerHorizontallyWithIndex(*p, h->activeLayerIndex());
}

void MYRLayersPanelController::deleteImage()
{
    // Unlike deleteLayer, this passes no index and removes no row: the photo layer stays in the
    // list.
    dismissOperationsMenu(nullptr);
    auto h = host_.lock();
    auto p = panel_.lock();
    if (h && p)
        h->layersPanelDeleteImage(*p);
}

ui::Color MYRLayersPanelController::accentColor() const
{
    auto p = panel_.lock();
    return p ? p->accentColor() : ui::Color{0, 0, 0, 1};
}

void MYRLayersPanelController::selectLayer(MYRLayersPanelCollectionViewCell& cell)
{
    auto list = collectionView_.lock();
    if (!list)
        return;
    const auto path = list->indexPathForCell(cell);
    if (!path)
        return;
    // A tap on the row that is already active ends here, with no call to the host and no bar
    // closed. The path is kept because the select below changes the active index.
    const ns::IndexPath active = activeIndexPath();
    if (active == *path)
        return;
    selectOrDeselectCell(active, Select::No, InvalidateLayout::Yes);
    selectOrDeselectCell(*path, Select::Yes, InvalidateLayout::Yes);
}

void MYRLayersPanelController::showLayer(MYRLayersPanelCollectionViewCell& cell)
{
    auto list = collectionView_.lock();
    auto h = host_.lock();
    auto p = panel_.lock();
    if (!list || !h || !p)
        return;
    // The row is looked up from the cell at each call, since inserts, deletions and moves shift
    // the rows. A cell without a path is ignored.
    if (const auto path = list->indexPathForCell(cell))
        h->layersPanelShowLayerWithIndex(*p, convertIndex(path->item));
}

void MYRLayersPanelController::hideLayer(MYRLayersPanelCollectionViewCell& cell)
{
    auto list = collectionView_.lock();
    auto h = host_.lock();
    auto p = panel_.lock();
    if (!list || !h || !p)
        return;
    if (const auto path = list->indexPathForCell(cell))
        h->layersPanelHideLayerWithIndex(*p, convertIndex(path->item));
}

void MYRLayersPanelController::changeOpacity(double opacity)
{
    // A row sends only the value, which goes to the active layer. Outside a drag, converting to a
    // row and back returns the same index: layer 1 of four is row 2, and 4 - 1 - 2 = 1.
    auto h = host_.lock();
    auto p = panel_.lock();
    if (h && p)
        h->layersPanelChangeOpacity(*p, opacity, convertIndex(activeIndexPath().item));
}

void MYRLayersPanelController::showImageSourceMenu()
{
    if (auto d = viewControllerDelegate_.lock())
        d->showImageSourceMenu();
}

// The list.

long MYRLayersPanelController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    auto h = host_.lock();
    return h ? long(h->layerCount()) : 0;
}

std::shared_ptr<ui::CollectionViewCell>
MYRLayersPanelController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path)
{
    // The static cast is unchecked, so the list must have this cell class registered under the
    // identifier.
    auto cell = std::static_pointer_cast<MYRLayersPanelCollectionViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(MYRLayersPanelCollectionViewCell::identifier(), path));
    auto h = host_.lock();
    if (!h)
        return cell;
    const long index = convertIndex(path.item);
    if (index == 0) {
        cell->setLayerName(MYRLayersPanelConstants::layersPanelPhotoLayerName());
        cell->setIsImageLayer(true);
    }
    cell->setDelegate(weak_from_this());
    // The list applies its own selection to the row it is given, so it holds the active row too (no delegate
    // calls), or the active row would show collapsed.
    const bool active = index == h->activeLayerIndex();
    if (active && !view.cellForItemAtIndexPath(path))
        view.selectItemAtIndexPath(path, false, ui::CollectionViewScrollPositionNone);
    cell->setSelected(active);
    const auto i = (unsigned long)index;
    cell->setLayerOpacity(h->layerOpacity(i));
    cell->setThumbnailView(h->thumbnailView(MYRLayersPanelCollectionViewCell::thumbnailViewFrame(), i));
    cell->resetCellProperties(i, h->layerVisible(i), canDeleteLayers(), allowMoreLayers(), h->imageLayerHasImage());
    return cell;
}

void MYRLayersPanelController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path)
{
    // The layer becomes active before any menu opens. With three layers, a tap on row 2 selects
    // layer 0, and the image-source menu follows if it has no image.
    selectOrDeselectCell(path, Select::Yes, InvalidateLayout::Yes);
    if (convertIndex(path.item) == 0 && !imageLayerHasImage())
        showImageSourceMenu();
}

void MYRLayersPanelController::collectionViewDidDeselectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path)
{
    selectOrDeselectCell(path, Select::No, InvalidateLayout::Yes);
}

std::optional<ui::Size> MYRLayersPanelController::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& view,
                                                                                             ui::CollectionViewLayout&,
                                                                                             const ns::IndexPath& path)
{
    auto h = host_.lock();
    // Without a host each row gets the collapsed height. During a drag convertIndex goes through
    // dragOrder_, so the expanded height follows the active layer to its new row.
    const bool active = h && convertIndex(path.item) == h->activeLayerIndex();
    return ui::Size{view.frame().width(), active ? MYRLayersPanelConstants::layersPanelViewCellExpandedHeight()
                                                 : MYRLayersPanelConstants::layersPanelViewCellCollapsedHeight()};
}

// Reordering.

bool MYRLayersPanelController::collectionViewCanMoveItemAtIndexPathWithTouch(ui::CollectionView&,
                                                                             const ns::IndexPath& path, ui::Touch&)
{
    return convertIndex(path.item) != 0;
}

bool MYRLayersPanelController::collectionViewItemAtIndexPathCanMoveToIndexPath(ui::CollectionView&,
                                                                               const ns::IndexPath&,
                                                                               const ns::IndexPath& to)
{
    // With the test above, this pins the photo layer to the last row: it can't be lifted and no
    // row may take its place. The last entry of dragOrder_ therefore stays put, and the test holds
    // throughout a drag.
    return convertIndex(to.item) != 0;
}

void MYRLayersPanelController::collectionViewItemAtIndexPathWillMoveToIndexPath(ui::CollectionView& view,
                                                                                const ns::IndexPath& from,
                                                                                const ns::IndexPath& to)
{
    if (!dragOrder_)
        return;
    auto& order = *dragOrder_;
    // Erase and insert are undefined outside the vector, so both positions are checked first. A
    // target of 3 among four rows is still valid after the erase: it is the end of the remaining
    // three, where insert appends.
    if (from.item < 0 || from.item >= long(order.size()) || to.item < 0 || to.item >= long(order.size()))
        return;
    const long moved = order[std::size_t(from.item)];
    order.erase(order.begin() + from.item);
    order.insert(order.begin() + to.item, moved);
    // The active layer's row keeps its height wherever it now lies.
    if (auto layout = view.collectionViewLayout())
        layout->invalidateLayout();
}

void MYRLayersPanelController::collectionViewLayoutWillBeginDraggingItemAtIndexPath(ui::CollectionView&,
                                                                                    ui::CollectionViewLayout&,
                                                                                    const ns::IndexPath& path)
{
    auto h = host_.lock();
    dragStartItem_ = path.item;
    // Starts as 0, 1, 2 and so on, so convertIndex gives unchanged answers until the first move.
    std::vector<long> order(h ? h->layerCount() : 0);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = long(i);
    dragOrder_ = std::move(order);
}

void MYRLayersPanelController::collectionViewLayoutDidEndDraggingItemAtIndexPath(ui::CollectionView&,
                                                                                 ui::CollectionViewLayout&,
                                                                                 const ns::IndexPath& path)
{
    // Cleared before the conversions, because the host still has the old order and needs plain
    // layer indices. When row 0 of four is dropped on row 2, from is 3 and to is 1; with the order
    // still set they would come out as 2 and 3.
    dragOrder_.reset();
    const long from = convertIndex(dragStartItem_);
    const long to = convertIndex(path.item);
    auto h = host_.lock();
    auto p = panel_.lock();
    if (h && p)
        h->layersPanelMoveLayerFromIndex(*p, from, to);
}

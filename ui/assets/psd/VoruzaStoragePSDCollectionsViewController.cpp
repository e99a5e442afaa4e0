/*
 * Fills a collection view with one thumbnail per entry of the layer list and turns taps and long
 * presses into selections, notices and segues. On appearing, the list is cut into batch operations
 * on one queue. A cell's own thumbnail request waits behind the batch of its row, then fetches,
 * decodes and paints the picture if the cell still shows that layer. Picks live in a selection
 * state outside the controller, which is read again when cells are rebuilt. The view must be
 * loaded before batches can be planned, and leaving the screen cancels what is still queued.
 */
#include "ui/assets/psd/VoruzaStoragePSDCollectionsViewController.h"

#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/composites/VoruzaPSDConstants.h"
#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/layers/VoruzaPSDMutableLayerNode.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/assets/psd/composites/VoruzaPSDUtils.h"
#include "model/assets/psd/files/VoruzaStoragePSDGetRenditionsForLayersOperation.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/psd/VoruzaStoragePSDContainerViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDExtractionCells.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerExplorerViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerImageSelectionState.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerPreviewViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDMainViewController.h"

#include <algorithm>
#include <cmath>

namespace {

// One value goes into both the picture key and the rendition request, so the key names what was
// asked for.
constexpr int kCollectionsGridPNG = 1;

// Posts with no sender object, so an observer learns which layer is meant only from the "layerId"
// entry of the dictionary.
void collectionsGridPostLayerNotice(const char* name, const ns::Value& layerId)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(name, nullptr,
                                                                 ns::Dictionary::create({{"layerId", layerId}}));
}

// Shared by planBatches, which cuts the list with it, and loadThumbnail, which divides a row by
// it. The two agree on a row's batch only while the stored setting stays the same between them.
long collectionsGridChunk()
{
    const long chunk = ns::UserDefaults::standardUserDefaults()->integerForKey("keyPSDBatchRenderChunkSize");
    // A setting that was never stored reads as 0, so 0 and negative values fall back to 10. This
    // also keeps loadThumbnail from dividing by zero.
    return chunk > 0 ? chunk : 10;
}

// Width S when the layer is at least as wide as high, else height T; the free side is 0.
cg::Size collectionsGridRenditionSize(const VoruzaPSDPreviewLayerNode& layer, double wide, double tall)
{
    const cg::Rect bounds = layer.bounds();
    // With 185 and 105 given, a 300 x 200 layer yields {185, 0} and a 200 x 300 layer {0, 105}; a
    // square one counts as wide.
    return bounds.width() >= bounds.height() ? cg::Size{wide, 0} : cg::Size{0, tall};
}

// Guards against cell reuse: a picture that arrives late may be painted only while the cell still
// holds the layer it was asked for. A cell without an image or a layer shows nothing, so the
// answer is false.
bool collectionsGridShows(const VoruzaStoragePSDCollectionViewAssetViewCell& cell, const ns::Value& layerId)
{
    const auto& image = cell.psdLayerImage();
    return image && image->layer() && image->layer()->layerId().doubleValue() == layerId.doubleValue();
}

} // namespace

std::shared_ptr<VoruzaStoragePSDCollectionsViewController> VoruzaStoragePSDCollectionsViewController::create()
{
    return make<VoruzaStoragePSDCollectionsViewController>();
}

// Gives a typed shared pointer to this object, from which the weak references for delegates and
// callbacks are made. It needs the object to be owned by a shared_ptr already, so it can't be used
// in the constructor.
std::shared_ptr<VoruzaStoragePSDCollectionsViewController> VoruzaStoragePSDCollectionsViewController::self()
{
    return std::static_pointer_cast<VoruzaStoragePSDCollectionsViewController>(shared_from_this());
}

// Empty when no comp is set or its id isn't a number. Batches, picture keys and single requests
// all take the comp from here, so they name the same one.
std::optional<long> VoruzaStoragePSDCollectionsViewController::compId() const
{
    if (layerComp_ && layerComp_->layerCompId().isNumber())
        return long(layerComp_->layerCompId().integerValue());
    return std::nullopt;
}

void VoruzaStoragePSDCollectionsViewController::loadView()
{
    auto root = ui::View::create({0, 0, 600, 536});
    // It fills the explorer's container, which the selection bar and the keyboard shorten.
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    flow_ = ui::CollectionViewFlowLayout::create();
    flow_->setMinimumLineSpacing(0);
    flow_->setMinimumInteritemSpacing(0);
    flow_->setSectionInset({0, 0, 0, 0});
    // With no spacing or insets, three cells of 200 fill the initial width of 600 exactly.
    flow_->setItemSize({200, 156});
    collection_ = ui::CollectionView::create(root->bounds(), flow_);
    collection_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // Channels run from 0 to 1: 0x2B is 43, and 43 / 255.0 is about 0.17. The divisor must stay a
    // floating-point number, as integer division would give 0.
    collection_->setBackgroundColor(ui::Color{0x2B / 255.0, 0x2F / 255.0, 0x32 / 255.0, 1});
    // Has to happen before the first dequeue. The data source casts dequeued cells to this class
    // without a check, relying on this identifier being tied to it.
    collection_->registerClass(
        ui::CollectionView::CellMaker([] { return VoruzaStoragePSDCollectionViewAssetViewCell::create(); }),
        VoruzaStoragePSDCollectionViewAssetViewCell::kCollectionsReuseIdentifier);
    root->addSubview(collection_);
    setView(root);
}

void VoruzaStoragePSDCollectionsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    auto me = self();
    // The controller owns the collection, so the collection gets only weak references back; strong
    // ones would form a cycle and neither would be freed.
    collection_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(me));
    collection_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(me));
    auto tap = ui::TapGestureRecognizer::create();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->addAction(me, &VoruzaStoragePSDCollectionsViewController::handleTap);
    tap->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(me));
    collection_->addGestureRecognizer(tap);
    auto press = ui::LongPressGestureRecognizer::create();
    press->addAction(me, &VoruzaStoragePSDCollectionsViewController::handleLongPress);
    press->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(me));
    collection_->addGestureRecognizer(press);
    // Lets several cells stay selected at once. Touches never select through the collection
    // itself, since the should-select callback returns false; picks are made in
    // tapItemAtIndexPath.
    collection_->setAllowsMultipleSelection(true);
    if (asset_)
        setTitle(asset_->name());
    // planBatches does nothing without this queue, and it is first called from viewWillAppear,
    // after the view has loaded.
    opQueue_ = ns::OperationQueue::create();
    opsArray_.clear();
}

void VoruzaStoragePSDCollectionsViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Above zero only after a segue from a scrolled grid saved its position. The layout has to run
    // first so that contentSize is up to date, and the value is cleared so that it is restored
    // just once.
    if (lastVerticalContentOffset_ > 0) {
        collection_->layoutIfNeeded();
        const double y = std::min(double(lastVerticalContentOffset_), collection_->contentSize().height);
        collection_->setContentOffset({0, y}, false);
        lastVerticalContentOffset_ = 0;
    }
    planBatches();
}

void VoruzaStoragePSDCollectionsViewController::planBatches()
{
    // The old batches were cancelled as the grid went away.
    opsArray_.clear();
    if (!asset_ || !opQueue_)
        return;
    const long chunk = collectionsGridChunk();
    VoruzaAssetPSDFile::LayerList batch;
    // Operations are stored in the order they are filled, because loadThumbnail finds a row's
    // batch by its index here. Clearing the batch afterwards lets the loop start the next one.
    auto flush = [&] {
        auto op = VoruzaStoragePSDGetRenditionsForLayersOperation::initWithPSDFile(asset_, compId(), batch);
        opsArray_.push_back(op);
        opQueue_->addOperation(op);
        batch.clear();
    };
    for (const auto& image : layers_) {
        const auto& layer = image ? image->layer() : nullptr;
        if (!layer)
            continue;
        // The batch asks by the layer's id and keys its thumbnail by its bounds, all a preview node tells.
        auto node = VoruzaPSDMutableLayerNode::layerNodeWithName(layer->name(), VoruzaPSDLayerTypePixels);
        node->mutableNode()->setValue(layer->layerId(), VoruzaPSDCompositeLayerIdKey);
        node->mutableNode()->setValue(ns::Value(VoruzaPSDUtils::boundsFromRect(layer->bounds())),
                                      VoruzaPSDCompositeLayerBoundsKey);
        batch.push_back(node);
        // A full batch leaves at once and the remainder after the loop: 23 layers with a chunk of
        // 10 make batches of 10, 10 and 3, while 20 make two and no empty third.
        if (long(batch.size()) == chunk)
            flush();
    }
    if (!batch.empty())
        flush();
}

void VoruzaStoragePSDCollectionsViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // The batches cancel their requests; the thumbnails waiting for them never run.
    if (opQueue_)
        opQueue_->cancelAllOperations();
}

// Before loadView there is no collection, so the list is only kept and read when the grid first
// asks for its rows.
void VoruzaStoragePSDCollectionsViewController::setLayers(LayerImages layers)
{
    layers_ = std::move(layers);
    if (collection_)
        collection_->reloadData();
}

// Asks for one rendition, has its data decoded, then hands the picture to landed. Without an
// asset, a layer or a numeric id, or when data or picture is missing, landed is never called, so
// callers must not count on an answer.
void VoruzaStoragePSDCollectionsViewController::requestRendition(
    const std::shared_ptr<VoruzaPSDPreviewLayerNode>& layer, cg::Size size,
    std::function<void(const cg::Image&)> landed)
{
    if (!asset_ || !layer || !layer->layerId().isNumber())
        return;
    const long layerId = long(layer->layerId().integerValue());
    const std::string pictureKey = asset_->layerRenditionImageKey(layerId, compId(), kCollectionsGridPNG, size);
    // The key only serves to cancel a tracked call, and a call without a progress handler is not tracked.
    (void)asset_->getRenditionForLayer(
        layerId, compId(), kCollectionsGridPNG, size, 0, nullptr,
        [landed, pictureKey](const std::optional<ns::Data>& data, bool) {
            if (!data || !landed)
                return;
            // Decoded off the main thread; no picture leaves the cell its spinner.
            VoruzaAssetFile::decodeRenditionPicture(pictureKey, data,
                                                    [landed](const std::optional<cg::Image>& picture) {
                                                        if (picture)
                                                            landed(*picture);
                                                    });
        },
        nullptr,
        // A rendition that does not come leaves the spinner; a long press then opens nothing.
        [](const ns::ErrorPtr&) {});
}

void VoruzaStoragePSDCollectionsViewController::loadThumbnail(const std::shared_ptr<VoruzaPSDPreviewLayerNode>& layer,
                                                              const std::shared_ptr<VoruzaPSDPreviewLayerComp>& comp,
                                                              const ns::IndexPath& path, ThumbnailCompletion completion)
{
    if (!layer)
        return;
    (void)comp; // the grid's own comp names every rendition, as the batches asked with it
    const cg::Size size = collectionsGridRenditionSize(*layer, 185, 105);
    // The closure may sit in the queue for a while; a weak reference keeps it from holding the
    // controller alive, and it does nothing once the controller is gone.
    std::weak_ptr<VoruzaStoragePSDCollectionsViewController> weak = self();
    auto ask = [weak, layer, size, completion] {
        auto me = weak.lock();
        if (!me)
            return;
        me->requestRendition(layer, size, [layer, completion](const cg::Image& picture) {
            if (completion)
                completion(layer, picture);
        });
    };
    // Integer division: with a chunk of 10, rows 20 to 29 belong to batch 2.
    const std::size_t batch = std::size_t(path.item / collectionsGridChunk());
    // A row without a batch (a list longer than the planned one) asks at once.
    if (batch >= opsArray_.size() || opsArray_[batch]->isFinished() || !opQueue_) {
        ask();
        return;
    }
    // A block operation runs on the queue's own thread, so it only passes the request on to the
    // main queue.
    auto waiting = ns::BlockOperation::create([ask] { ns::dispatch::async(ns::dispatch::mainQueue(), ask); });
    // The dependency must be set before the operation is queued; otherwise it could start before
    // its batch has finished.
    waiting->addDependency(opsArray_[batch]);
    opQueue_->addOperation(waiting);
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaStoragePSDCollectionsViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                const ns::IndexPath& path)
{
    auto cell = std::static_pointer_cast<VoruzaStoragePSDCollectionViewAssetViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(
            VoruzaStoragePSDCollectionViewAssetViewCell::kCollectionsReuseIdentifier, path));
    const std::size_t row = std::size_t(path.item);
    // The collection may still ask for a row that the current list no longer has; it then gets a
    // cell without a layer.
    if (row >= layers_.size())
        return cell;
    const auto& image = layers_[row];
    cell->setPsdLayerImage(image);
    std::weak_ptr<VoruzaStoragePSDCollectionsViewController> weak = self();
    std::weak_ptr<VoruzaStoragePSDCollectionViewAssetViewCell> requested = cell;
    loadThumbnail(
        image ? image->layer() : nullptr, layerComp_, path,
        [weak, requested, path](const std::shared_ptr<VoruzaPSDPreviewLayerNode>& layer, const cg::Image& picture) {
            auto me = weak.lock();
            // The grid may have been reloaded with fewer rows while the picture was on its way, so
            // section and item are checked before the path is used.
            if (!me || !me->collection_ || path.section >= me->collection_->numberOfSections())
                return;
            const ns::Value layerId = layer->layerId();
            std::shared_ptr<VoruzaStoragePSDCollectionViewAssetViewCell> target;
            if (path.item < me->collection_->numberOfItemsInSection(path.section))
                target = std::dynamic_pointer_cast<VoruzaStoragePSDCollectionViewAssetViewCell>(
                    me->collection_->cellForItemAtIndexPath(path));
            // The collection has no cell to give for a row that is off screen or still being set
            // up. The cell that made the request then stands in, subject to the same layer check.
            if (!target)
                target = requested.lock();
            // A cell that shows another layer by now keeps its picture; this one waits in the cache.
            if (target && collectionsGridShows(*target, layerId))
                target->displayThumbnail(picture, 1, true);
        });
    // Cells are reused and grids rebuilt, so the pick is restored from the shared state. Both the
    // collection and the cell are told, as tapItemAtIndexPath does.
    if (VoruzaStoragePSDLayerImageSelectionState::containsLayerImage(image)) {
        view.selectItemAtIndexPath(path, false, ui::CollectionViewScrollPositionNone);
        cell->setSelected(true);
    }
    return cell;
}

// Both recognizers use this as delegate, so neither a tap nor a long press begins on an empty part
// of the grid.
bool VoruzaStoragePSDCollectionsViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    return bool(collection_->indexPathForItemAtPoint(recognizer.locationInView(collection_.get())));
}

void VoruzaStoragePSDCollectionsViewController::handleTap(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != ui::GestureRecognizerStateRecognized)
        return;
    const ui::Point point = recognizer.locationInView(collection_.get());
    const auto path = collection_->indexPathForItemAtPoint(point);
    if (!path)
        return;
    auto cell = collection_->cellForItemAtIndexPath(*path);
    // The point is converted because the title strip is given in the cell's coordinates. Without a
    // cell the point doesn't matter, as tapItemAtIndexPath then returns early.
    tapItemAtIndexPath(*path, cell ? cell->convertPointFromView(point, collection_.get()) : ui::Point{});
}

void VoruzaStoragePSDCollectionsViewController::tapItemAtIndexPath(const ns::IndexPath& path, ui::Point inCell)
{
    auto cell = std::dynamic_pointer_cast<VoruzaStoragePSDCollectionViewAssetViewCell>(
        collection_->cellForItemAtIndexPath(path));
    if (!cell || std::size_t(path.item) >= layers_.size())
        return;
    const auto& image = layers_[std::size_t(path.item)];
    // Only the title strip opens a group; a tap elsewhere on a folder cell picks the group like an
    // ordinary layer.
    if (cell->isFolder() && ui::rectContainsPoint(VoruzaStoragePSDCollectionViewAssetViewCell::titleStrip(), inCell)) {
        lastVerticalContentOffset_ = long(collection_->contentOffset().y);
        performSegueWithIdentifier(kLoadLayerGroupSegue, cell);
        return;
    }
    const ns::Value layerId = image->layer()->layerId();
    // In this mode a tap only toggles the pick and posts a pull or cancel notice. The shared state
    // is changed before the notice goes out, so an observer that reads it sees the new selection.
    if (VoruzaCommonLearnedSettings::enableMultiplePSDLayerSelection()) {
        if (cell->isSelected()) {
            collection_->deselectItemAtIndexPath(path, false);
            cell->setSelected(false);
            VoruzaStoragePSDLayerImageSelectionState::removeLayerImage(image);
            collectionsGridPostLayerNotice(VoruzaStorageCancelPullComponentsForLayersNotification, layerId);
        } else {
            collection_->selectItemAtIndexPath(path, false, ui::CollectionViewScrollPositionNone);
            cell->setSelected(true);
            VoruzaStoragePSDLayerImageSelectionState::addLayerImage(image);
            collectionsGridPostLayerNotice(VoruzaStoragePullComponentsForLayersNotification, layerId);
        }
        return;
    }
    // With single selection nothing is marked or remembered: the pull notice goes first, then the
    // send request for the same layer.
    collectionsGridPostLayerNotice(VoruzaStoragePullComponentsForLayersNotification, layerId);
    VoruzaStoragePSDSendRequest request;
    request.layerId = layerId;
    request.layerImage = image;
    request.layerComp = layerComp_;
    request.post();
}

void VoruzaStoragePSDCollectionsViewController::handleLongPress(ui::GestureRecognizer& recognizer)
{
    // A long press reports further states as the finger moves and lifts; acting on the first alone
    // opens one preview per press.
    if (recognizer.state() != ui::GestureRecognizerState::Began)
        return;
    if (const auto path = collection_->indexPathForItemAtPoint(recognizer.locationInView(collection_.get())))
        longPressItemAtIndexPath(*path);
}

// Nothing opens right away: the segue is performed only once the larger picture has landed, and
// only if controller and cell still exist. Background layers have no preview.
void VoruzaStoragePSDCollectionsViewController::longPressItemAtIndexPath(const ns::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<VoruzaStoragePSDCollectionViewAssetViewCell>(
        collection_->cellForItemAtIndexPath(path));
    if (!cell || !cell->psdLayerImage())
        return;
    const auto& layer = cell->psdLayerImage()->layer();
    if (!layer || layer->type() == VoruzaPSDPreviewLayerTypeBackground)
        return;
    std::weak_ptr<VoruzaStoragePSDCollectionsViewController> weak = self();
    std::weak_ptr<VoruzaStoragePSDCollectionViewAssetViewCell> sender = cell;
    // Uses the same rule as the thumbnails with 400 for either side, so an 800 x 600 layer is
    // asked for at width 400.
    requestRendition(layer, collectionsGridRenditionSize(*layer, 400, 400), [weak, sender](const cg::Image& picture) {
        auto me = weak.lock();
        auto cell = sender.lock();
        if (!me || !cell)
            return;
        // Must be set before the segue is performed, because prepareForSegue passes this picture
        // to the preview.
        me->psdLayerImage_ = picture;
        me->performSegueWithIdentifier(kPreviewLayerSegue, cell);
    });
}

// The destination's type decides what is handed over. An explorer gets this grid's context and the
// children of the tapped group, a preview the picture and a backdrop.
void VoruzaStoragePSDCollectionsViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender)
{
    // Saved for both kinds of segue, so viewWillAppear can scroll back on return; the fraction of
    // a point is dropped.
    lastVerticalContentOffset_ = long(collection_->contentOffset().y);
    const auto& destination = segue.destinationViewController();
    if (auto explorer = std::dynamic_pointer_cast<VoruzaStoragePSDLayerExplorerViewController>(destination)) {
        // The sender is the cell given to performSegueWithIdentifier. If it is another object or
        // has no layer, the explorer still gets the context but neither layers nor title.
        auto* cell = dynamic_cast<VoruzaStoragePSDCollectionViewAssetViewCell*>(sender);
        const auto& group = cell && cell->psdLayerImage() ? cell->psdLayerImage()->layer() : nullptr;
        explorer->setCurrentAsset(asset_);
        explorer->setPsdPreview(preview_);
        explorer->setLayerComp(layerComp_);
        explorer->setDrawnPath(drawnPath_);
        explorer->setMainViewController(main_);
        // The shallow recursion lists one level only; deeper groups are listed when they are
        // opened in turn. The drawn path goes along, so the area limits the deeper levels too.
        if (group && preview_)
            explorer->setLayers(VoruzaPSDLayerImageEnumerator::enumeratorWithPSDPreview(
                                    preview_, group->layerId(), layerComp_ ? layerComp_->layerCompId() : ns::Value(),
                                    drawnPath_, VoruzaPSDPathSelection::Fill, VoruzaPSDRecursion::Shallow)
                                    ->allObjects());
        if (group)
            explorer->setTitle(group->name().value_or(""));
        return;
    }
    if (auto preview = std::dynamic_pointer_cast<VoruzaStoragePSDLayerPreviewViewController>(destination)) {
        preview->setLayerImage(psdLayerImage_);
        auto main = main_.lock();
        // The backdrop is a darkened picture of the main controller's whole view, or of this
        // grid's view alone when the main controller is gone.
        ui::View& screen = main ? *main->view() : *view();
        preview->setBackgroundImage(
            VoruzaStorageImageEffects::applyDarkEffect(VoruzaCommonScreenShot::captureScreenShot(screen)));
    }
}

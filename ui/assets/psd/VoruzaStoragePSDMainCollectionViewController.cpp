/*
 * Runs the extraction's first screen as one collection view with a canvas cell, a filter bar cell
 * and the layers found. Whether the collection scrolls is the mode: locked while an area is drawn,
 * free while layers are browsed. A drawn area, a picked comp or the view button leads to
 * standardEnumeration, whose result goes through setLayers into layers_ and displayLayers_ and on
 * to the cells. Thumbnails are fetched in batches, then asked for cell by cell. A pick goes to the
 * process-wide selection store or straight out as a send request, and a folder can open in the
 * explorer.
 */
#include "ui/assets/psd/VoruzaStoragePSDMainCollectionViewController.h"

#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/composites/VoruzaPSDConstants.h"
#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/layers/VoruzaPSDMutableLayerNode.h"
#include "model/assets/psd/composites/VoruzaPSDUtils.h"
#include "model/assets/psd/files/VoruzaStoragePSDGetRenditionsForLayersOperation.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/text/DiacriticFolding.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/kernel/Geometry.h"
#include "ui/assets/psd/VoruzaStoragePSDCollectionsViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDExtractionCells.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerExplorerViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerCompsDropDownButton.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerCompsViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerImageSelectionState.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerPreviewViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDMainViewController.h"

#include <algorithm>
#include <cmath>

namespace {

// Goes into both the picture key and the rendition request, so a picture is kept under the format
// it was asked for in.
constexpr int kMainGridPNG = 1;

// The notice carries the layer's id alone, so a listener has to find the layer by it.
void mainGridPostLayerNotice(const char* name, const ns::Value& layerId)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(name, nullptr,
                                                                 ns::Dictionary::create({{"layerId", layerId}}));
}

// A null comp and an id that is not a number both give an empty result, so the calls to the file
// get either a number or no comp.
std::optional<long> mainGridCompId(const std::shared_ptr<VoruzaPSDPreviewLayerComp>& comp)
{
    if (comp && comp->layerCompId().isNumber())
        return long(comp->layerCompId().integerValue());
    return std::nullopt;
}

} // namespace

std::shared_ptr<VoruzaStoragePSDMainCollectionViewController> VoruzaStoragePSDMainCollectionViewController::create()
{
    return make<VoruzaStoragePSDMainCollectionViewController>();
}

// Looks up the preview's applied id in its list of comps. Ids are compared as numbers, and a null
// id is refused first so that its numeric reading cannot match a comp. The result is null without
// a preview, without a comp list or when no comp has the id.
std::shared_ptr<VoruzaPSDPreviewLayerComp> VoruzaStoragePSDMainCollectionViewController::appliedComp() const
{
    if (!preview_ || !preview_->layerComps())
        return nullptr;
    const ns::Value applied = preview_->appliedLayerCompId();
    for (const auto& comp : *preview_->layerComps())
        if (comp && !applied.isNull() && comp->layerCompId().doubleValue() == applied.doubleValue())
            return comp;
    return nullptr;
}

void VoruzaStoragePSDMainCollectionViewController::setPsdPreview(std::shared_ptr<VoruzaPSDPreview> preview)
{
    // The preview goes in first, because standardEnumeration reads it. Before loadView there is no
    // collection yet and nothing to reload.
    preview_ = std::move(preview);
    topLayers_ = standardEnumeration();
    if (collection_)
        collection_->reloadData();
}

// Builds the top-level list from preview_, selectedComp_ and drawnPath_, so these must hold their
// new values before the call. A comp picked by hand goes before the one applied in the document.
// The null value stands where prepareForSegue gives a group's id, and the shallow recursion leaves
// the contents of folders to the explorer.
std::vector<std::shared_ptr<VoruzaPSDLayerImage>>
VoruzaStoragePSDMainCollectionViewController::standardEnumeration() const
{
    if (!preview_)
        return {};
    const ns::Value comp = selectedComp_ ? selectedComp_->layerCompId() : preview_->appliedLayerCompId();
    return VoruzaPSDLayerImageEnumerator::enumeratorWithPSDPreview(
               preview_, ns::Value(), comp, drawnPath_, VoruzaPSDPathSelection::Fill, VoruzaPSDRecursion::Shallow)
        ->allObjects();
}

// The asset cell is held weakly, so this is null until that cell has been made and can become null
// again when the collection lets it go.
std::shared_ptr<VoruzaStoragePSDAssetScrollView> VoruzaStoragePSDMainCollectionViewController::canvas() const
{
    auto cell = assetCell_.lock();
    return cell ? cell->scrollView : nullptr;
}

void VoruzaStoragePSDMainCollectionViewController::loadView()
{
    auto root = ui::View::create({0, 0, 600, 630});
    flow_ = ui::CollectionViewFlowLayout::create();
    // With no spacing and no insets, three layer cells of 200 points fill the 600-point width
    // exactly. scrollToBottom counts three layers to a row on that ground.
    flow_->setMinimumLineSpacing(0);
    flow_->setMinimumInteritemSpacing(0);
    flow_->setSectionInset({0, 0, 0, 0});
    collection_ = ui::CollectionView::create(root->bounds(), flow_);
    collection_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    collection_->setBackgroundColor(ui::Color{0x2B / 255.0, 0x2F / 255.0, 0x32 / 255.0, 1});
    collection_->registerClass(
        ui::CollectionView::CellMaker([] { return VoruzaStoragePSDMainCollectionAssetCell::create(); }),
        VoruzaStoragePSDMainCollectionAssetCell::kReuseIdentifier);
    collection_->registerClass(
        ui::CollectionView::CellMaker([] { return VoruzaStoragePSDMainCollectionFilterCell::create(); }),
        VoruzaStoragePSDMainCollectionFilterCell::kReuseIdentifier);
    collection_->registerClass(
        ui::CollectionView::CellMaker([] { return VoruzaStoragePSDCollectionViewAssetViewCell::create(); }),
        VoruzaStoragePSDCollectionViewAssetViewCell::kMainGridReuseIdentifier);
    root->addSubview(collection_);
    setView(root);
}

void VoruzaStoragePSDMainCollectionViewController::viewDidLoad()
{
    auto me = std::static_pointer_cast<VoruzaStoragePSDMainCollectionViewController>(shared_from_this());
    // Given as weak pointers, so the collection does not keep the controller that owns it alive.
    collection_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(me));
    collection_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(me));
    collection_->setAllowsMultipleSelection(true);
    // Drawing mode: the document takes the screen and the grid keeps still, leaving the canvas its touches.
    collection_->setScrollEnabled(false);
    // Touches reach the canvas at once, and the collection does not take them back for a scroll in
    // the middle of a stroke. scrollToBottom and scrollToTop switch the cancelling together with
    // the scrolling.
    collection_->setDelaysContentTouches(false);
    collection_->setCanCancelContentTouches(false);
    auto tap = ui::TapGestureRecognizer::create();
    tap->addAction(me, &VoruzaStoragePSDMainCollectionViewController::handleTap);
    tap->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(me));
    collection_->addGestureRecognizer(tap);
    auto press = ui::LongPressGestureRecognizer::create();
    press->addAction(me, &VoruzaStoragePSDMainCollectionViewController::handleLongPress);
    press->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(me));
    collection_->addGestureRecognizer(press);
    // Every opening starts with nothing picked.
    VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
    // The queue and the comp table have to exist before the screen appears: prepareBatchRenditions
    // gives up without a queue, and the drop-down uses the table without a test.
    opQueue_ = ns::OperationQueue::create();
    compsTable_ = VoruzaStoragePSDLayerCompsViewController::create();
    compsTable_->setAppliedLayerComp(appliedComp());
}

void VoruzaStoragePSDMainCollectionViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // The controller owns these connections. A strong pointer inside their handlers would form a
    // cycle and keep it alive.
    std::weak_ptr<VoruzaStoragePSDMainCollectionViewController> weak =
        std::static_pointer_cast<VoruzaStoragePSDMainCollectionViewController>(shared_from_this());
    compPicked_ = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaStorageDidSelectLayerCompNotification, nullptr, [weak](const ns::Notification& notification) {
            if (auto self = weak.lock())
                self->handleLayerCompSelected(notification.object);
        });
    auto& center = ns::NotificationCenter::defaultCenter();
    // Cleared first, so that a second appearance without a disappearance in between does not leave
    // two observers for one notice.
    rotation_.clear();
    rotation_.push_back(center.addObserver(ui::ApplicationWillChangeStatusBarOrientationNotification, nullptr,
                                           [weak](const ns::Notification&) {
                                               if (auto self = weak.lock())
                                                   self->willChangeStatusBarOrientationNotificationHandler();
                                           }));
    rotation_.push_back(center.addObserver(ui::ApplicationDidChangeStatusBarOrientationNotification, nullptr,
                                           [weak](const ns::Notification&) {
                                               if (auto self = weak.lock())
                                                   self->didChangeStatusBarOrientationNotificationHandler();
                                           }));
    if (VoruzaCommonLearnedSettings::suppressAssetLayerExtractionInstructions() || didDisplayInstructionsOverlay_)
        return;
    // Set before the post, so the notice goes out at most once in this controller's life. While
    // the learned setting suppresses the instructions, the method has already returned and the
    // flag stays as it was.
    didDisplayInstructionsOverlay_ = true;
    ns::NotificationCenter::defaultCenter().postNotificationName(
        VoruzaStoragePSDExtractionWillDisplayMainControllerNotification);
}

void VoruzaStoragePSDMainCollectionViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // The list is enumerated afresh at each appearance, which also drops a narrowing by search. It
    // must come before prepareBatchRenditions, which cuts its batches out of displayLayers_.
    setLayers(standardEnumeration());
    prepareBatchRenditions();
}

long VoruzaStoragePSDMainCollectionViewController::batchChunk() const
{
    const long chunk = ns::UserDefaults::standardUserDefaults()->integerForKey("keyPSDBatchRenderChunkSize");
    // A setting of zero or less falls back to 10. loadThumbnail divides by this number, so it must
    // not be zero.
    return chunk > 0 ? chunk : 10;
}

// Cuts the shown layers into operations of batchChunk() layers and queues them: 25 layers with a
// chunk of 10 give batches of 10, 10 and 5. opsArray_ keeps the operations in list order, so
// loadThumbnail can find one by its index. It is emptied before the tests, so without a file the
// thumbnails are not tied to old batches.
void VoruzaStoragePSDMainCollectionViewController::prepareBatchRenditions()
{
    opsArray_.clear();
    auto file = asset_.lock();
    if (!file || !opQueue_)
        return;
    const long chunk = batchChunk();
    std::optional<long> applied;
    // Without a numeric applied id this stays empty, and the operation is told of no comp.
    if (preview_ && preview_->appliedLayerCompId().isNumber())
        applied = long(preview_->appliedLayerCompId().integerValue());
    VoruzaAssetPSDFile::LayerList batch;
    // Captures by reference, as the lambda is called within this function alone. The operation is
    // given the batch before the batch is emptied for the next layers.
    auto flush = [&] {
        auto op = VoruzaStoragePSDGetRenditionsForLayersOperation::initWithPSDFile(file, applied, batch);
        opsArray_.push_back(op);
        opQueue_->addOperation(op);
        batch.clear();
    };
    for (const auto& image : displayLayers_) {
        const auto& layer = image ? image->layer() : nullptr;
        if (!layer)
            continue;
        // The batch asks by the layer's id and keys its thumbnail by its bounds, all a preview node tells.
        auto node = VoruzaPSDMutableLayerNode::layerNodeWithName(layer->name(), VoruzaPSDLayerTypePixels);
        node->mutableNode()->setValue(layer->layerId(), VoruzaPSDCompositeLayerIdKey);
        node->mutableNode()->setValue(ns::Value(VoruzaPSDUtils::boundsFromRect(layer->bounds())),
                                      VoruzaPSDCompositeLayerBoundsKey);
        batch.push_back(node);
        if (long(batch.size()) == chunk)
            flush();
    }
    // The last batch is seldom a full chunk; without this its layers would be in no operation.
    if (!batch.empty())
        flush();
}

// Takes back what the appearance set up. The observers are dropped, the file's requests go from
// the priority 4 given in the cell method down to -4, and the queue is cancelled, which also
// covers the waiting operations that loadThumbnail adds to it.
void VoruzaStoragePSDMainCollectionViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    compPicked_ = ns::Connection();
    rotation_.clear();
    if (auto cell = assetCell_.lock(); cell && cell->asset())
        cell->asset()->changeRenditionRequestPriority(-4);
    if (opQueue_)
        opQueue_->cancelAllOperations();
}

// Scrolling doubles as the mode flag: viewDidLoad starts with it off, scrollToBottom turns it on
// and scrollToTop off. A change to the collection's scrolling anywhere else would also change the
// buttons that a remade asset cell shows.
bool VoruzaStoragePSDMainCollectionViewController::browsing() const
{
    return collection_ && collection_->isScrollEnabled();
}

// layers_ keeps the whole list and displayLayers_ what the grid shows. A new list drops a
// narrowing by search, while the search itself calls setDisplayLayers alone, so layers_ outlives
// it.
void VoruzaStoragePSDMainCollectionViewController::setLayers(std::vector<std::shared_ptr<VoruzaPSDLayerImage>> layers)
{
    layers_ = std::move(layers);
    setDisplayLayers(layers_);
    reloadLayersSection();
}

void VoruzaStoragePSDMainCollectionViewController::setDisplayLayers(
    std::vector<std::shared_ptr<VoruzaPSDLayerImage>> layers)
{
    displayLayers_ = std::move(layers);
}

void VoruzaStoragePSDMainCollectionViewController::reloadLayersSection()
{
    if (collection_)
        collection_->reloadData(); // the section may change its count, which a section reload refuses
}

// Clears the marks in the collection and on the visible cells but leaves the store of picked
// images alone. A layer still in that store is marked again when its cell is next made.
void VoruzaStoragePSDMainCollectionViewController::deselectAllSelectedLayers()
{
    for (const auto& path : collection_->indexPathsForSelectedItems())
        collection_->deselectItemAtIndexPath(path, false);
    for (const auto& cell : collection_->visibleCells())
        if (auto layer = std::dynamic_pointer_cast<VoruzaStoragePSDCollectionViewAssetViewCell>(cell))
            layer->setSelected(false);
}

long VoruzaStoragePSDMainCollectionViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&,
                                                                                        long section)
{
    // The canvas and the filter bar have one cell each; the layer section is empty when nothing
    // was found.
    return section == kLayerSection ? long(displayLayers_.size()) : 1;
}

std::optional<ui::Size> VoruzaStoragePSDMainCollectionViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout&, const ns::IndexPath& path)
{
    // Laid out for the tablet's panel; a phone shows nothing.
    if (ns::Device::userInterfaceIdiom() != ns::Device::Idiom::Pad)
        return ui::Size{0, 0};
    // scrollToBottom uses 565 + 90 as the top of the layer section and three cells to a row, so a
    // change of these sizes has to be made there too.
    switch (path.section) {
    case kAssetSection:
        return ui::Size{600, 565};
    case kFilterSection:
        return ui::Size{600, 90};
    default:
        return ui::Size{200, kLayerRowHeight};
    }
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaStoragePSDMainCollectionViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                   const ns::IndexPath& path)
{
    auto me = std::static_pointer_cast<VoruzaStoragePSDMainCollectionViewController>(shared_from_this());
    if (path.section == kAssetSection) {
        auto cell = std::static_pointer_cast<VoruzaStoragePSDMainCollectionAssetCell>(
            view.dequeueReusableCellWithReuseIdentifier(VoruzaStoragePSDMainCollectionAssetCell::kReuseIdentifier,
                                                        path));
        // Remembered weakly, so that button and drawing handlers can change the cell directly,
        // without a reload.
        assetCell_ = cell;
        auto file = asset_.lock();
        // Set only when the file differs, so a reload does not hand the same document to the
        // canvas again.
        if (file && cell->asset() != file)
            cell->setAsset(file);
        if (file)
            file->changeRenditionRequestPriority(4);
        cell->setParent(std::weak_ptr<VoruzaStoragePSDAssetViewScrollViewDelegate>(me));
        // A reused cell still has its targets. One button without any shows that the cell is new,
        // which keeps the actions from being added again at each dequeue.
        if (cell->drawSelectionButton->allTargets().empty()) {
            cell->layerCompsButton->addAction(
                ui::ControlEventTouchUpInside, me,
                &VoruzaStoragePSDMainCollectionViewController::layerCompsDropDownButtonTouchUpInside);
            cell->editSelectionButton->addAction(
                ui::ControlEventTouchUpInside, me,
                &VoruzaStoragePSDMainCollectionViewController::editSelectionButtonTouchUpInside);
            cell->drawSelectionButton->addAction(
                ui::ControlEventTouchUpInside, me,
                &VoruzaStoragePSDMainCollectionViewController::editSelectionButtonTouchUpInside);
        }
        const bool hasComps = preview_ && preview_->layerComps() && !preview_->layerComps()->empty();
        // The cell may have been made in another mode, so its buttons follow the present state.
        // Browsing with a drawn area offers to edit it, and browsing without one offers to draw.
        // While drawing, the comps button shows only if the preview has comps.
        if (browsing()) {
            if (drawnPath_) {
                cell->hideDrawSelectionButton();
                cell->showEditSelectionButton();
            } else {
                cell->hideEditSelectionButton();
                cell->showDrawSelectionButton();
            }
        } else if (hasComps) {
            cell->showLayerCompsButton();
            cell->setAppliedLayerComp(appliedComp());
        } else {
            cell->hideLayerCompsButton();
        }
        return cell;
    }
    if (path.section == kFilterSection) {
        auto cell = std::static_pointer_cast<VoruzaStoragePSDMainCollectionFilterCell>(
            view.dequeueReusableCellWithReuseIdentifier(VoruzaStoragePSDMainCollectionFilterCell::kReuseIdentifier,
                                                        path));
        filterCell_ = cell;
        // The same test as for the asset cell: the actions are added once per cell, not at each
        // dequeue.
        if (cell->viewAndSearchButton->allTargets().empty()) {
            cell->viewAndSearchButton->addAction(
                ui::ControlEventTouchUpInside, me,
                &VoruzaStoragePSDMainCollectionViewController::viewAndSearchButtonTouchUpInside);
            cell->filterLayersButton->addAction(
                ui::ControlEventTouchUpInside, me,
                &VoruzaStoragePSDMainCollectionViewController::searchLayersButtonTouchUpInside);
            cell->filterTextField->addAction(
                ui::ControlEventEditingChanged, me,
                &VoruzaStoragePSDMainCollectionViewController::searchLayersTextFieldValueChanged);
        }
        return cell;
    }
    auto cell = std::static_pointer_cast<VoruzaStoragePSDCollectionViewAssetViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(
            VoruzaStoragePSDCollectionViewAssetViewCell::kMainGridReuseIdentifier, path));
    const std::size_t row = std::size_t(path.item);
    // A row beyond the present list gets a bare cell instead of a read past the end.
    if (row >= displayLayers_.size())
        return cell;
    const auto& image = displayLayers_[row];
    cell->setPsdLayerImage(image);
    loadThumbnail(cell, image);
    // Marked twice, as the collection keeps its selection by index path and the cell its own
    // state. The store knows picks by layer id, so a pick outlives a search, a reload and a new
    // enumeration.
    if (VoruzaStoragePSDLayerImageSelectionState::containsLayerImage(image)) {
        view.selectItemAtIndexPath(path, false, ui::CollectionViewScrollPositionNone);
        cell->setSelected(true);
    }
    return cell;
}

// Fills a cell's thumbnail, by way of the batch operations when they are still at work. A layer
// without a numeric id gets no thumbnail, since the request needs the number.
void VoruzaStoragePSDMainCollectionViewController::loadThumbnail(
    const std::shared_ptr<VoruzaStoragePSDCollectionViewAssetViewCell>& cell,
    const std::shared_ptr<VoruzaPSDLayerImage>& image)
{
    auto file = asset_.lock();
    const auto& layer = image ? image->layer() : nullptr;
    if (!file || !layer || !layer->layerId().isNumber())
        return;
    std::weak_ptr<VoruzaStoragePSDCollectionViewAssetViewCell> weakCell = cell;
    // A row whose batch has not finished asks once the batch has: then the cache answers. A row without a batch
    // (the list grew since the grid appeared) asks at once.
    const auto row = std::find(displayLayers_.begin(), displayLayers_.end(), image) - displayLayers_.begin();
    // With a chunk of 10, row 23 belongs to batch 23 / 10 = 2, the third operation. This relies on
    // the chunk size with which prepareBatchRenditions made the batches.
    const std::size_t batch = std::size_t(row / batchChunk());
    if (batch < opsArray_.size() && !opsArray_[batch]->isFinished() && opQueue_) {
        std::weak_ptr<VoruzaStoragePSDMainCollectionViewController> weak =
            std::static_pointer_cast<VoruzaStoragePSDMainCollectionViewController>(shared_from_this());
        // The operation does no loading of its own. It depends on the batch, so it runs after it,
        // and then moves to the main queue, where the interface may be touched. By then the cell
        // may show another layer or be gone, hence the test against the image.
        auto waiting = ns::BlockOperation::create([weak, weakCell, image] {
            ns::dispatch::async(ns::dispatch::mainQueue(), [weak, weakCell, image] {
                auto self = weak.lock();
                auto target = weakCell.lock();
                if (self && target && target->psdLayerImage() == image)
                    self->requestThumbnail(target, image);
            });
        });
        waiting->addDependency(opsArray_[batch]);
        opQueue_->addOperation(waiting);
        return;
    }
    requestThumbnail(cell, image);
}

// Asks the file for one layer's rendition, has it decoded and shows it if the cell still stands
// for that layer. It must be called on the main thread, as it reads the controller's state and the
// cell.
void VoruzaStoragePSDMainCollectionViewController::requestThumbnail(
    const std::shared_ptr<VoruzaStoragePSDCollectionViewAssetViewCell>& cell,
    const std::shared_ptr<VoruzaPSDLayerImage>& image)
{
    auto file = asset_.lock();
    const auto& layer = image ? image->layer() : nullptr;
    if (!file || !layer)
        return;
    const cg::Rect bounds = layer->bounds();
    // The longer side alone is given, the other is 0: a layer of 400 by 200 asks for a width of
    // 185, one of 200 by 400 for a height of 105. A square counts as wide.
    const cg::Size size = bounds.width() >= bounds.height() ? cg::Size{185, 0} : cg::Size{0, 105};
    std::weak_ptr<VoruzaStoragePSDCollectionViewAssetViewCell> weakCell = cell;
    const ns::Value layerId = layer->layerId();
    const auto comp = mainGridCompId(selectedComp_ ? selectedComp_ : appliedComp());
    // Built from the same id, comp, format and size as the request below, so that the decoded
    // picture is filed under what was asked for.
    const std::string pictureKey = file->layerRenditionImageKey(long(layerId.integerValue()), comp, kMainGridPNG, size);
    // A cell reused for another layer meanwhile keeps its own picture; this one waits in the cache.
    const auto stillShows = [weakCell, layerId]() -> std::shared_ptr<VoruzaStoragePSDCollectionViewAssetViewCell> {
        auto target = weakCell.lock();
        // Compared by the layer's id and not by the image object, since a new enumeration may
        // bring other objects for the same layers.
        if (!target || !target->psdLayerImage() || !target->psdLayerImage()->layer() ||
            target->psdLayerImage()->layer()->layerId().doubleValue() != layerId.doubleValue())
            return nullptr;
        return target;
    };
    // The key only serves to cancel a tracked call, and a call without a progress handler is not tracked.
    (void)file->getRenditionForLayer(
        long(layerId.integerValue()), comp, kMainGridPNG, size, 0, nullptr,
        [stillShows, pictureKey](const std::optional<ns::Data>& data, bool) {
            // Tested before the decoding to spare the work for a cell that has moved on, and once
            // more afterwards, because the cell can be reused while the decoding runs.
            if (!data || !stillShows())
                return;
            // Decoded off the main thread; no picture leaves the thumbnail empty.
            VoruzaAssetFile::decodeRenditionPicture(pictureKey, data,
                                                    [stillShows](const std::optional<cg::Image>& picture) {
                                                        if (auto target = stillShows(); target && picture)
                                                            target->displayThumbnail(*picture, 1, true);
                                                    });
        },
        nullptr, [](const ns::ErrorPtr&) {});
}

// Answers for both the tap and the long press. Refusing them outside the layer section leaves the
// canvas and the filter bar their own touches.
bool VoruzaStoragePSDMainCollectionViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    const auto path = collection_->indexPathForItemAtPoint(recognizer.locationInView(collection_.get()));
    return path && path->section == kLayerSection;
}

void VoruzaStoragePSDMainCollectionViewController::handleTap(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != ui::GestureRecognizerStateRecognized)
        return;
    const ui::Point point = recognizer.locationInView(collection_.get());
    const auto path = collection_->indexPathForItemAtPoint(point);
    if (!path || path->section != kLayerSection)
        return;
    auto cell = collection_->cellForItemAtIndexPath(*path);
    // Without a cell the point stays in the collection's coordinates. That has no effect, as
    // tapLayerAtIndex looks at the point only when it finds a cell.
    tapLayerAtIndex(std::size_t(path->item), cell ? cell->convertPointFromView(point, collection_.get()) : point);
}

// On a folder the title strip opens the group, while the rest of the cell picks the folder as a
// whole. Other layers are picked wherever they are touched. The cell goes along as the segue's
// sender, because prepareForSegue reads the group from it.
void VoruzaStoragePSDMainCollectionViewController::tapLayerAtIndex(std::size_t index, ui::Point inCell)
{
    auto cell = std::dynamic_pointer_cast<VoruzaStoragePSDCollectionViewAssetViewCell>(
        collection_->cellForItemAtIndexPath({kLayerSection, long(index)}));
    if (cell && cell->isFolder() &&
        ui::rectContainsPoint(VoruzaStoragePSDCollectionViewAssetViewCell::titleStrip(), inCell)) {
        performSegueWithIdentifier(VoruzaStoragePSDCollectionsViewController::kLoadLayerGroupSegue, cell);
        return;
    }
    pickLayerAtIndex(index);
}

// Hands the explorer the state behind this grid and the layers of the tapped group. A segue to
// another kind of screen, or from a sender that is not a layer cell, is let through untouched.
void VoruzaStoragePSDMainCollectionViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender)
{
    auto explorer =
        std::dynamic_pointer_cast<VoruzaStoragePSDLayerExplorerViewController>(segue.destinationViewController());
    auto* cell = dynamic_cast<VoruzaStoragePSDCollectionViewAssetViewCell*>(sender);
    if (!explorer || !cell || !cell->psdLayerImage() || !cell->psdLayerImage()->layer())
        return;
    const auto& group = cell->psdLayerImage()->layer();
    explorer->setMainViewController(main_);
    explorer->setCurrentAsset(asset_.lock());
    explorer->setPsdPreview(preview_);
    explorer->setDrawnPath(drawnPath_);
    explorer->clearSearchTextField();
    // The same choice as in standardEnumeration, so the group opens in the comp whose layers the
    // grid is showing.
    auto comp = selectedComp_ ? selectedComp_ : appliedComp();
    explorer->setLayerComp(comp);
    // The group's id limits the enumeration to its contents, and the drawn area narrows them as it
    // does the top level. Without a preview the explorer keeps the list it has.
    if (preview_)
        explorer->setLayers(VoruzaPSDLayerImageEnumerator::enumeratorWithPSDPreview(
                                preview_, group->layerId(), comp ? comp->layerCompId() : ns::Value(), drawnPath_,
                                VoruzaPSDPathSelection::Fill, VoruzaPSDRecursion::Shallow)
                                ->allObjects());
    explorer->setTitle(group->name().value_or(""));
}

void VoruzaStoragePSDMainCollectionViewController::handleLongPress(ui::GestureRecognizer& recognizer)
{
    // A long press goes on reporting while the finger moves and lifts. Acting on Began alone opens
    // one preview for each press.
    if (recognizer.state() != ui::GestureRecognizerState::Began)
        return;
    const auto path = collection_->indexPathForItemAtPoint(recognizer.locationInView(collection_.get()));
    if (path && path->section == kLayerSection)
        longPressLayerAtIndex(std::size_t(path->item));
}

// Fetches a larger picture of the layer and presents it. A background layer, a layer without a
// numeric id and an index past the list are ignored.
void VoruzaStoragePSDMainCollectionViewController::longPressLayerAtIndex(std::size_t index)
{
    auto file = asset_.lock();
    if (index >= displayLayers_.size() || !file)
        return;
    const auto& layer = displayLayers_[index]->layer();
    if (!layer || layer->type() == VoruzaPSDPreviewLayerTypeBackground || !layer->layerId().isNumber())
        return;
    const cg::Rect bounds = layer->bounds();
    // As for the thumbnail, one side is given: a layer of 1000 by 500 is asked for at a width of
    // 400, one of 500 by 1000 at a height of 400.
    const cg::Size size = bounds.width() >= bounds.height() ? cg::Size{400, 0} : cg::Size{0, 400};
    std::weak_ptr<VoruzaStoragePSDMainCollectionViewController> weak =
        std::static_pointer_cast<VoruzaStoragePSDMainCollectionViewController>(shared_from_this());
    const long layerId = long(layer->layerId().integerValue());
    const std::string pictureKey =
        file->layerRenditionImageKey(layerId, mainGridCompId(selectedComp_), kMainGridPNG, size);
    // The key only serves to cancel a tracked call, and a call without a progress handler is not tracked.
    (void)file->getRenditionForLayer(
        layerId, mainGridCompId(selectedComp_), kMainGridPNG, size, 0, nullptr,
        [weak, pictureKey](const std::optional<ns::Data>& data, bool) {
            // Tested before the decoding, so that a screen closed meanwhile costs no further work.
            if (!weak.lock() || !data)
                return;
            // Decoded off the main thread; no picture shows nothing large.
            VoruzaAssetFile::decodeRenditionPicture(pictureKey, data, [weak](const std::optional<cg::Image>& picture) {
                if (auto self = weak.lock(); self && picture)
                    self->showLayerPreview(*picture);
            });
        },
        nullptr,
        // A preview that does not come shows nothing.
        [](const ns::ErrorPtr&) {});
}

void VoruzaStoragePSDMainCollectionViewController::showLayerPreview(const cg::Image& picture)
{
    psdLayerImage_ = picture;
    auto preview = VoruzaStoragePSDLayerPreviewViewController::create();
    // Both pictures have to be set before presenting, because the preview puts them into its views
    // in viewWillAppear.
    preview->setLayerImage(psdLayerImage_);
    auto main = main_.lock();
    // The main controller's view serves as the backdrop when there is one, this grid's own view
    // otherwise. The shot is taken before the preview is presented, so the preview is not in it.
    ui::View& screen = main ? *main->view() : *view();
    preview->setBackgroundImage(
        VoruzaStorageImageEffects::applyDarkEffect(VoruzaCommonScreenShot::captureScreenShot(screen)));
    presentViewController(preview, true);
}

// Acts on a layer in one of two ways. With multiple selection it toggles the pick and nothing is
// sent yet; otherwise the touch sends the layer at once. A cell that is off screen is no obstacle,
// since the store and the notices do not depend on it.
void VoruzaStoragePSDMainCollectionViewController::pickLayerAtIndex(std::size_t index)
{
    if (index >= displayLayers_.size())
        return;
    const auto& image = displayLayers_[index];
    const ns::Value layerId = image->layer()->layerId();
    const ns::IndexPath path{kLayerSection, long(index)};
    auto cell = std::dynamic_pointer_cast<VoruzaStoragePSDCollectionViewAssetViewCell>(
        collection_->cellForItemAtIndexPath(path));
    if (VoruzaCommonLearnedSettings::enableMultiplePSDLayerSelection()) {
        // The store decides whether this touch adds or removes. The collection, the cell and the
        // store change before the notice goes out, so a listener to the pull or the cancel finds
        // them already in step.
        if (VoruzaStoragePSDLayerImageSelectionState::containsLayerImage(image)) {
            collection_->deselectItemAtIndexPath(path, false);
            if (cell)
                cell->setSelected(false);
            VoruzaStoragePSDLayerImageSelectionState::removeLayerImage(image);
            mainGridPostLayerNotice(VoruzaStorageCancelPullComponentsForLayersNotification, layerId);
        } else {
            collection_->selectItemAtIndexPath(path, false, ui::CollectionViewScrollPositionNone);
            if (cell)
                cell->setSelected(true);
            VoruzaStoragePSDLayerImageSelectionState::addLayerImage(image);
            mainGridPostLayerNotice(VoruzaStoragePullComponentsForLayersNotification, layerId);
        }
        return;
    }
    // The pull notice goes out before the send request, so the fetching of components can start
    // before the send is handled.
    mainGridPostLayerNotice(VoruzaStoragePullComponentsForLayersNotification, layerId);
    VoruzaStoragePSDSendRequest request;
    request.layerId = layerId;
    request.layerImage = image;
    // Set only when a comp was picked by hand; the one applied in the document is not put in.
    request.layerComp = selectedComp_;
    request.post();
}

// Takes the outline drawn on the canvas, turns it into document coordinates and lists the layers
// it touches. The screen then goes from drawing to browsing.
void VoruzaStoragePSDMainCollectionViewController::scrollViewDidDrawSelectionWithPath(const ui::BezierPath& path,
                                                                                      ui::Size thumbnailSize,
                                                                                      double zoomScale)
{
    if (!preview_)
        return;
    // setLayers is about to show the new list whole, so the text of an earlier search would no
    // longer fit it.
    if (auto filter = filterCell_.lock())
        filter->clearTextField();
    // The shown picture's side stands for the document's longer side, whether the document is larger or smaller.
    const cg::Rect document = preview_->bounds();
    const double w = document.width(), h = document.height();
    // A document of 2000 by 1000 shown 500 wide at zoom 2 gives 2000 / 500 / 2 = 2, so the drawn
    // point (100, 50) becomes (200, 100). A thumbnail side below 1 counts as 1, and so does a zoom
    // of 0 or less, which keeps the divisor above zero.
    const double scale = (w > h ? w / std::max(thumbnailSize.width, 1.0) : h / std::max(thumbnailSize.height, 1.0)) /
                         (zoomScale > 0 ? zoomScale : 1);
    drawnPath_ = path.path().transformed(cg::AffineTransform::scale(scale, scale));
    // Must follow the line above, because the enumeration reads drawnPath_.
    lassoed_ = standardEnumeration();
    // In multiple selection the area also picks what it touches, each layer once.
    if (VoruzaCommonLearnedSettings::enableMultiplePSDLayerSelection())
        for (const auto& image : lassoed_)
            if (!VoruzaStoragePSDLayerImageSelectionState::containsLayerImage(image)) {
                // Earlier picks stay, so several areas drawn one after the other add up. A layer
                // already picked is skipped, which also avoids a second pull notice for it.
                VoruzaStoragePSDLayerImageSelectionState::addLayerImage(image);
                mainGridPostLayerNotice(VoruzaStoragePullComponentsForLayersNotification, image->layer()->layerId());
            }
    setLayers(lassoed_);
    // Comes after setLayers, because the distance is worked out from the number of layers shown.
    // It also unlocks the scrolling and so begins browsing.
    scrollToBottom();
    if (auto cell = assetCell_.lock()) {
        cell->hideLayerCompsButton();
        cell->hideDrawSelectionButton();
        cell->showEditSelectionButton();
        cell->disableDrawing();
    }
    // The bar follows the mode: its drawing controls give way to the filter.
    // editSelectionButtonTouchUpInside does the reverse.
    if (auto filter = filterCell_.lock()) {
        filter->hideSelectionToolbar();
        filter->showFilterToolbar();
    }
}

// Switches the document to a comp picked in the drop-down. The notice's object is compared by
// address with the preview's own comps and not read, so an object from elsewhere is simply
// ignored.
void VoruzaStoragePSDMainCollectionViewController::handleLayerCompSelected(const void* picked)
{
    std::shared_ptr<VoruzaPSDPreviewLayerComp> comp;
    if (preview_ && preview_->layerComps())
        for (const auto& candidate : *preview_->layerComps())
            if (candidate.get() == picked)
                comp = candidate;
    auto file = asset_.lock();
    if (!comp || !file)
        return;
    if (popover_)
        popover_->dismiss(true);
    if (auto cell = assetCell_.lock()) {
        // The drawing on the canvas goes together with drawnPath_ below. With the path left
        // behind, the next enumeration would still be narrowed to an area no longer on view.
        cell->clearSelection();
        cell->setLayerComp(comp);
    }
    drawnPath_.reset();
    selectedComp_ = comp;
    // The screen takes no touches until the answer comes, so no layer of the old comp can be
    // picked meanwhile. The three callbacks each turn touches on again; a new way out of the
    // request has to do so too.
    view()->setUserInteractionEnabled(false);
    std::weak_ptr<VoruzaStoragePSDMainCollectionViewController> weak =
        std::static_pointer_cast<VoruzaStoragePSDMainCollectionViewController>(shared_from_this());
    auto enable = [weak] {
        if (auto self = weak.lock())
            self->view()->setUserInteractionEnabled(true);
    };
    file->getPreviewWithAppliedLayerCompId(
        mainGridCompId(comp), nullptr,
        [weak](const std::shared_ptr<VoruzaPSDPreview>& preview) {
            auto self = weak.lock();
            if (!self)
                return;
            self->view()->setUserInteractionEnabled(true);
            if (!preview)
                return;
            // Replaced before the enumeration, which reads it. selectedComp_ was set above, so the
            // new list is made for the picked comp.
            self->preview_ = preview;
            self->setLayers(self->standardEnumeration());
        },
        enable,
        // The previous preview and its layers stay.
        [enable](const ns::ErrorPtr&) { enable(); });
}

// Opens the list of comps over a dimmed screen. The table gets its comps and its size before the
// popover is built around its view.
void VoruzaStoragePSDMainCollectionViewController::layerCompsDropDownButtonTouchUpInside()
{
    if (!preview_ || !preview_->layerComps() || preview_->layerComps()->empty())
        return;
    if (auto cell = assetCell_.lock())
        cell->didShowLayerCompsDropDown();
    const auto& comps = *preview_->layerComps();
    compsTable_->setLayerComps(comps);
    if (ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad) {
        const ui::Rect frame = compsTable_->view()->frame();
        // The height is 50 points for each comp plus 25, up to 410: three comps give 175, while
        // eight would give 425 and are held to 410.
        compsTable_->view()->setFrame(
            {frame.minX(), frame.minY(), 275, std::min(50.0 * double(comps.size()) + 25, 410.0)});
    }
    // The dimming covers the parent's view when there is one, otherwise just this screen.
    auto parent = parentView_.lock();
    ui::View& under = parent ? *parent : *view();
    dimming_ = ui::View::create(under.frame());
    dimming_->setFrame(under.bounds());
    dimming_->setBackgroundColor(ui::Color{26 / 255.0, 28 / 255.0, 28 / 255.0, 1});
    // Starts clear and fades to 0.7. The popover is shown at once, without waiting for the fade.
    dimming_->setAlpha(0);
    under.addSubview(dimming_);
    auto dim = dimming_;
    ui::View::animateWithDuration(0.25, [dim] { dim->setAlpha(0.7); });
    displayLayerCompsDropDownMenu();
}

// Builds and places the popover alone, without the dimming, because it is also called after a
// rotation, when the dimming is still up. Without an asset cell there is no button to point at and
// nothing is shown.
void VoruzaStoragePSDMainCollectionViewController::displayLayerCompsDropDownMenu()
{
    auto cell = assetCell_.lock();
    if (!cell)
        return;
    popover_ = ui::PopoverView::create();
    popover_->setTip(ui::PopoverViewTip::Pointing);
    popover_->setDelegate(std::static_pointer_cast<VoruzaStoragePSDMainCollectionViewController>(shared_from_this()));
    const ui::Rect button = cell->layerCompsButtonFrame();
    // The button's lower edge is converted into this view's coordinates, since its frame is
    // relative to its own superview. Only the height is used; sideways the popover is centred.
    const ui::Point below =
        cell->layerCompsButton->superview()->convertPointToView({button.minX(), button.maxY()}, view().get());
    popover_->showAtPoint({view()->bounds().width() / 2, below.y}, view(), compsTable_->view());
}

// Takes down what the drop-down put up: the button's open state, the dimming and the popover. This
// runs through the delegate, so the rotation handler removes the delegate first when the dimming
// is to stay.
void VoruzaStoragePSDMainCollectionViewController::popoverViewWillDismiss(ui::PopoverView&)
{
    if (auto cell = assetCell_.lock())
        cell->didHideLayerCompsDropDown();
    if (dimming_)
        dimming_->removeFromSuperview();
    dimming_.reset();
    popover_.reset();
}

void VoruzaStoragePSDMainCollectionViewController::popoverViewDidDismiss(ui::PopoverView&)
{
    popover_.reset();
}

void VoruzaStoragePSDMainCollectionViewController::willChangeStatusBarOrientationNotificationHandler()
{
    // Records that the popover was open when the turn began. The handler for its end shows it
    // again only with this mark.
    if (popover_)
        rotatingView_ = true;
}

void VoruzaStoragePSDMainCollectionViewController::didChangeStatusBarOrientationNotificationHandler()
{
    if (!popover_ || !rotatingView_)
        return;
    // Without its delegate the popover goes alone: the dimming view stays for the one shown again.
    popover_->setDelegate({});
    popover_->dismiss(false);
    popover_.reset();
    std::weak_ptr<VoruzaStoragePSDMainCollectionViewController> weak =
        std::static_pointer_cast<VoruzaStoragePSDMainCollectionViewController>(shared_from_this());
    // The popover is placed anew 150 milliseconds later, from the button's position and the view's
    // width at that moment. The mark is cleared after that, and a controller gone meanwhile does
    // nothing.
    ns::dispatch::after(std::chrono::milliseconds(150), ns::dispatch::mainQueue(), [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->displayLayerCompsDropDownMenu();
        self->rotatingView_ = false;
    });
}

// With no preview there is nothing to draw on, so the bar's drawing controls are hidden.
void VoruzaStoragePSDMainCollectionViewController::scrollViewDidShowNoPreviewView()
{
    if (auto filter = filterCell_.lock())
        filter->hideSelectionToolbar();
}

// Goes back to drawing; both the draw and the edit button lead here. The area and the list are
// dropped, but the picked layers stay in the store, so a new area adds to them.
void VoruzaStoragePSDMainCollectionViewController::editSelectionButtonTouchUpInside()
{
    ns::NotificationCenter::defaultCenter().postNotificationName(
        VoruzaStoragePSDMainCollectionFilterCellDidFinishDisplayingNotification);
    if (auto cell = assetCell_.lock()) {
        cell->hideEditSelectionButton();
        cell->hideDrawSelectionButton();
        if (preview_ && preview_->layerComps() && !preview_->layerComps()->empty())
            cell->showLayerCompsButton();
        else
            cell->hideLayerCompsButton();
        cell->clearSelection();
        cell->enableDrawing();
    }
    if (auto filter = filterCell_.lock()) {
        filter->showSelectionToolbar();
        filter->hideFilterToolbar();
    }
    // Locks the scrolling and so ends browsing. It comes before setLayers, whose reload rebuilds
    // the asset cell from browsing().
    scrollToTop();
    drawnPath_.reset();
    lassoed_.clear();
    setLayers({});
}

// Starts browsing without a new drawing: the grid lists what standardEnumeration finds in the
// present state. The list is set before the scroll, which needs its length.
void VoruzaStoragePSDMainCollectionViewController::viewAndSearchButtonTouchUpInside()
{
    setLayers(standardEnumeration());
    scrollToBottom();
    if (auto cell = assetCell_.lock()) {
        cell->hideEditSelectionButton();
        cell->showDrawSelectionButton();
        cell->hideLayerCompsButton();
    }
    if (auto filter = filterCell_.lock()) {
        filter->hideSelectionToolbar();
        filter->showFilterToolbar();
    }
}

void VoruzaStoragePSDMainCollectionViewController::searchLayersButtonTouchUpInside()
{
    if (auto filter = filterCell_.lock())
        filter->beginFilteringLayers();
}

// Narrows the grid as the text changes. Each change starts again from layers_ and not from the
// last result, so deleting a letter brings layers back. An empty field shows the whole list.
void VoruzaStoragePSDMainCollectionViewController::searchLayersTextFieldValueChanged(ui::TextField& field)
{
    if (field.text().empty()) {
        filterString_.reset();
        setDisplayLayers(layers_);
    } else {
        filterString_ = field.text();
        // Folded once, outside the loop. Each name gets the same folding, without which the two
        // could not be compared.
        const std::string needle = ns::foldingForSearch(field.text());
        std::vector<std::shared_ptr<VoruzaPSDLayerImage>> found;
        for (const auto& image : layers_)
            if (image && image->layer() &&
                ns::foldedContains(ns::foldingForSearch(image->layer()->name().value_or("")), needle))
                found.push_back(image);
        setDisplayLayers(std::move(found));
    }
    reloadLayersSection();
}

// Scrolls to the layers and turns browsing on. 565 + 90 = 655 is the height of the canvas and the
// filter bar, where the layer section begins.
void VoruzaStoragePSDMainCollectionViewController::scrollToBottom()
{
    const double top = 565 + 90;
    const std::size_t n = displayLayers_.size();
    const double height = view()->bounds().height();
    // Below 10 layers the end of the list meets the bottom of the view: 7 layers make 3 rows, so
    // the offset is 655 plus 3 row heights less the view's height. From 10 on it is 655 - 77 =
    // 578, which leaves the last 77 points of the filter bar in sight above the first row.
    const double y = n < 10 ? std::trunc(top + std::ceil(double(n) / 3) * kLayerRowHeight) - height : top - 77;
    collection_->setScrollEnabled(true);
    collection_->setCanCancelContentTouches(true);
    // Lays out the reloaded rows first, so the offset is set against the new content height.
    collection_->layoutIfNeeded();
    // A short list in a tall view would give a negative offset, which is held at 0.
    collection_->setContentOffset({0, std::max(0.0, y)}, true);
}

// Brings the canvas back and locks the grid in drawing mode: strokes then stay with the canvas,
// and browsing() turns false.
void VoruzaStoragePSDMainCollectionViewController::scrollToTop()
{
    collection_->scrollRectToVisible({0, 0, view()->bounds().width(), view()->bounds().height()}, true);
    collection_->setContentOffset({0, 0}, true);
    collection_->setScrollEnabled(false);
    collection_->setCanCancelContentTouches(false);
}

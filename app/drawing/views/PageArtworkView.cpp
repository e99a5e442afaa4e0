/*
 * Joins the open page's artwork to the engine's layered view and works out where undo and redo may
 * stop. attachPage sets everything up in a fixed order: journal folder, saved states, undo
 * positions, target, then observers. After that the edit state drives the view through observers
 * and delegate calls, and each committed undo group brings undoPositions_ up to date. That list is
 * kept in ascending order, which the binary searches for counting and checking history positions
 * depend on.
 */
#include "app/drawing/views/PageArtworkView.h"

#include "app/drawing/views/PageRenditionDataProvider.h"
#include "app/drawing/state/StateKeys.h"
#include "app/model/AppData.h"
#include "app/model/AppDataConstants.h"
#include "app/model/ViewConstants.h"
#include "app/model/AppSettings.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/view/LayerStates.h"
#include "engine/view/host/IOSLayeredGraphicView.h"
#include "kit/Paths.h"

#include <algorithm>
#include <filesystem>

namespace {

// Index of the drawing layer, used both in the artwork's layers and in the engine view's journal
// and undo calls.
constexpr int kDrawingLayer = 1;

// Null when there is no artwork, when it has fewer than two layers, or when the child at index 1
// is not an artwork::Layer. The const_cast only gets at childAt; the result is const again.
const artwork::Layer* drawingLayerOf(const artwork::Artwork* artwork)
{
    if (!artwork || artwork->layers().numChildren() <= std::size_t(kDrawingLayer))
        return nullptr;
    return dynamic_cast<const artwork::Layer*>(
        &const_cast<artwork::Artwork*>(artwork)->layers().childAt(kDrawingLayer));
}

geom::Box<float> canvasBox()
{
    const AppDataConstants::ArtworkBox box = AppDataConstants::canvasSizeArtworkCoordinates();
    return {box.xmin, box.xmax, box.ymin, box.ymax};
}

} // namespace

std::shared_ptr<PageArtworkView> PageArtworkView::create()
{
    // Sharing renders the open page from below this library; it reaches the live layers through the maker.
    static const bool registered = [] {
        // The static local runs this once, on the first create, so later views do not set the
        // maker again.
        RenditionDataProvider::setMaker([](const std::shared_ptr<PageArtworkView>& view) {
            return std::static_pointer_cast<RenditionDataProvider>(view->createRenditionDataProvider());
        });
        return true;
    }();
    (void)registered;
    return std::make_shared<PageArtworkView>();
}

PageArtworkView::PageArtworkView()
{
    const cg::Size size = AppDataConstants::canvasSize();
    view_ = IOSLayeredGraphicView::createWithSize(size);
    const geom::Box<float> canvas = canvasBox();
    view_->configureFor(artwork::ZintelConfiguration(), canvas, 2);
    view_->setFrameRect(cg::Rect(canvas.xmin, canvas.ymin, canvas.xmax - canvas.xmin, canvas.ymax - canvas.ymin));
    view_->setBackgroundImage(ViewConstants::paperBackgroundPicture());
}

PageArtworkView::~PageArtworkView()
{
    // The observer callbacks capture a raw this, so they go before anything else is torn down.
    removeObservers();
    releaseTemporaryDirectory();
}

// Only these two keys are answered; any other key gives null and is not passed on to the base
// class.
std::shared_ptr<ns::Object> PageArtworkView::objectValueForKey(const std::string& key) const
{
    if (key == "view")
        return view_;
    if (key == "editState")
        return editState_;
    return nullptr;
}

// Moves the origin from the canvas centre to its top left corner and turns y downwards. On a
// canvas of 1000 by 800, (0, 0) goes to (500, 400) and (0, 100) goes to (500, 300).
cg::AffineTransform PageArtworkView::viewFromCenteredTransform()
{
    const cg::Size size = AppDataConstants::canvasSize();
    return {1, 0, 0, -1, size.width / 2, size.height / 2};
}

bool PageArtworkView::showsLoadedPage() const
{
    return editState_ && contents_ && contents_->status() == PageContents::Status::Loaded;
}

// The readiness observer is added even without an edit state, so a non-empty vector means that
// observing is on and a second call does nothing. To change the edit state, call removeObservers
// first, or the new one is never observed.
void PageArtworkView::addObservers()
{
    if (!observers_.empty())
        return;
    if (editState_) {
        // shared_from_this needs an owning shared pointer, so this cannot run from the
        // constructor.
        editState_->setDelegate(std::static_pointer_cast<PageArtworkView>(shared_from_this()));
        observers_.push_back(editState_->addObserver("viewTransform", [this](const std::string&, ns::Object&) {
            // Centred coordinates go to canvas points first, and the user's view transform is
            // applied to the result.
            if (showsLoadedPage())
                view_->setTargetToViewTransform(viewFromCenteredTransform().concat(editState_->viewTransform()));
        }));
        observers_.push_back(editState_->addObserver("isStroking", [this](const std::string&, ns::Object&) {
            if (!showsLoadedPage())
                return;
            // Double buffering lasts exactly as long as the stroke; both edges arrive through this
            // one key.
            if (editState_->isStroking())
                view_->beginDoubleBuffering(kDrawingLayer);
            else
                view_->endDoubleBuffering();
        }));
    }
    observers_.push_back(view_->addObserver("contentsAreReady", [this](const std::string&, ns::Object&) {
        setContentsAreReady(view_->contentsAreReady());
    }));
}

void PageArtworkView::removeObservers()
{
    if (observers_.empty())
        return;
    // editState_ must still be the old one here, so that the old edit state lets go of this
    // delegate.
    if (editState_)
        editState_->setDelegate(std::weak_ptr<PageEditStateDelegate>());
    observers_.clear();
}

// Also used to detach and to change pages, so it begins by undoing the previous attachment. The
// journal setting is read only here, so a change of the setting takes effect at the next attach.
void PageArtworkView::attachPage(std::shared_ptr<PageContents> contents, std::shared_ptr<PageEditState> editState,
                                 const ns::DictionaryPtr& states)
{
    removeObservers();
    auto model = Model::instance();
    enableJournal_ = model && model->appData() && model->appData()->appSettings() &&
                     model->appData()->appSettings()->enableWatercolor();
    if (contents && contents->artwork()) {
        // Clearing comes before loading, or the saved states just loaded would be lost. The undo
        // positions come after loading because they ask the journal which marks it has.
        view_->clearJournal(kDrawingLayer, acquireTemporaryDirectory());
        updateStates(states);
        updateUndoPositions(contents->artwork());
        view_->setTarget(&contents->artwork()->layers());
        view_->setTargetToViewTransform(viewFromCenteredTransform());
        // The observer is not connected yet, so the current value is carried over by hand.
        setContentsAreReady(view_->contentsAreReady());
    } else {
        view_->detachTarget();
        view_->clearJournal(kDrawingLayer, std::nullopt);
        undoPositions_.clear();
        releaseTemporaryDirectory();
    }
    // The old contents are let go only now, when the view no longer has their layers as its
    // target.
    contents_ = std::move(contents);
    editState_ = std::move(editState);
    addObservers();
}

// Makes the folder on first use and returns the same path until releaseTemporaryDirectory, so one
// page after another can share it.
const std::optional<std::string>& PageArtworkView::acquireTemporaryDirectory()
{
    if (!tmpPath_) {
        // The name comes as an empty file, which keeps it from any other writer; the folder takes its place.
        const std::string path = twk::NSTemporaryFilePath(std::nullopt);
        std::error_code error;
        std::filesystem::remove(path, error);
        std::filesystem::create_directories(path, error);
        tmpPath_ = path;
    }
    return tmpPath_;
}

void PageArtworkView::releaseTemporaryDirectory()
{
    if (!tmpPath_)
        return;
    // remove_all takes symbolic links away without following them.
    std::error_code error;
    std::filesystem::remove_all(*tmpPath_, error);
    tmpPath_.reset();
}

// Loads saved states into the journal. Entries whose value is not a string or whose key does not
// parse are skipped, so one odd entry does not stop the others. The keys have the form
// enumerateStates builds: a position prefix followed by a name.
void PageArtworkView::updateStates(const ns::DictionaryPtr& states)
{
    if (!enableJournal_ || !states)
        return;
    for (const auto& [key, value] : *states) {
        const std::string* path = value.string();
        if (!path)
            continue;
        std::uint64_t position = 0;
        std::string name;
        if (!parseStateKey(key, position, name))
            continue;
        view_->loadJournal(kDrawingLayer, position, name, *path);
    }
}

// True for a figure whose stroke is shaded with AquarellShading. Such a graphic makes the position
// after it depend on a journal mark; other graphics do not. A null shading value gives false, as
// dynamic_cast passes null through.
bool PageArtworkView::shouldSaveState(const graphics::Graphic& graphic)
{
    auto* figure = dynamic_cast<const graphics::FigureGraphic*>(&graphic);
    if (!figure || !figure->figure().paint().hasStroke())
        return false;
    const shapes::Shading& shading = figure->figure().paint().strokeLayer().shading();
    return dynamic_cast<const shapes::AquarellShading*>(shading.value()) != nullptr;
}

bool PageArtworkView::shouldSaveState() const
{
    if (!enableJournal_ || !contents_)
        return false;
    const artwork::Layer* layer = drawingLayerOf(contents_->artwork());
    // Only the newest child decides, as it is the one that led to the current position.
    return layer && layer->numChildren() > 0 && shouldSaveState(layer->getLastChild());
}

// No page and no drawing layer count as position 0, the same as an empty layer.
std::uint64_t PageArtworkView::currentPosition() const
{
    const artwork::Layer* layer = contents_ ? drawingLayerOf(contents_->artwork()) : nullptr;
    return layer ? layer->numChildren() : 0;
}

// Rebuilds the list from nothing by walking the layer. Position i is the state with i children.
// Take three children where the second needs a raster state, and a mark only at 3: positions 0 and
// 1 are restorable, 2 is not, and the mark at 3 makes it so again. The list is then 0, 1, 3, less
// those the schedule drops.
void PageArtworkView::updateUndoPositions(const artwork::Artwork* artwork)
{
    undoPositions_.clear();
    const artwork::Layer* layer = drawingLayerOf(artwork);
    if (!enableJournal_ || !layer)
        return;
    const std::uint64_t n = layer->numChildren();
    const view::LayerStates::FixedSchedule schedule(10, 20, n);
    std::uint64_t i = 0;
    bool restorable = true;
    for (auto it = layer->begin(); it != layer->end(); ++it) {
        if (restorable && schedule.keep(i))
            undoPositions_.push_back(i);
        // From here on i is the position after this child, which is the one its mark is stored
        // under.
        ++i;
        if (view_->journalHasMark(kDrawingLayer, i))
            restorable = true;
        else if (shouldSaveState(*it))
            restorable = false;
    }
    // The loop handles the position before each child; the one after the last child is left for
    // here.
    if (restorable && schedule.keep(n))
        undoPositions_.push_back(n);
}

// Brings the list up to date after one commit without walking the layer. With 0, 1, 2, 3, 4 and a
// new graphic drawn after going back to 2, n is 3: the old 3 and 4 belong to the dropped redo
// branch and go, and the new 3 is added, giving 0, 1, 2, 3 as far as the schedule keeps them.
void PageArtworkView::updateUndoForCommit(const artwork::Artwork* artwork)
{
    const artwork::Layer* layer = drawingLayerOf(artwork);
    if (!enableJournal_ || !layer)
        return;
    const std::uint64_t n = layer->numChildren();
    const view::LayerStates::FixedSchedule schedule(10, 20, n);
    std::erase_if(undoPositions_, [&](std::uint64_t p) { return p >= n || !schedule.keep(p); });
    // Everything left is below n, so appending keeps the order. The current position goes in
    // without asking the schedule, which leaves the newest state a valid stop.
    undoPositions_.push_back(n);
    view_->collectJournal(kDrawingLayer, n, [this](std::uint64_t position) {
        return std::binary_search(undoPositions_.begin(), undoPositions_.end(), position);
    });
}

bool PageArtworkView::enumerateStates(
    const std::function<void(const std::string& key, const std::optional<std::string>& path)>& block)
{
    // Having no page is not a failed save, so this reports success without calling the block.
    if (!contents_ || !contents_->artwork())
        return true;
    const std::uint64_t n = currentPosition();
    if (!view_->prepareForSave(kDrawingLayer, shouldSaveState()))
        return false;
    view_->visitJournal(
        kDrawingLayer, 0, n + 1,
        [&](std::uint64_t position, const std::optional<std::string>& name, const std::optional<std::string>& path) {
            if (block)
                block(stateKeyPrefix(position) + name.value_or(""), path);
        });
    return true;
}

void PageArtworkView::attachToLayer(const std::shared_ptr<ca::Layer>& layer)
{
    view_->attachToLayer(layer);
}

// The border colour and the layer at index 0 change together; hiding uses a fully transparent
// fill.
void PageArtworkView::showBackgroundLayer(bool show)
{
    view_->setBorderFill(show ? IOSLayeredGraphicView::Color{0.2f, 0.2f, 0.2f, 1}
                              : IOSLayeredGraphicView::Color{0, 0, 0, 0});
    view_->showLayerAt(0, show);
    view_->scheduleUpdate();
}

cg::AffineTransform PageArtworkView::viewToTargetTransform() const
{
    return view_->viewToTargetTransform();
}

cg::Point PageArtworkView::viewToTarget(cg::Point point) const
{
    return view_->viewToTarget(point);
}

cg::Point PageArtworkView::targetToView(cg::Point point) const
{
    return view_->targetToView(point);
}

void PageArtworkView::beginUndoGroup(int layer)
{
    if (layer != kDrawingLayer)
        return;
    // Decided before the group opens, while the last child is still the one that undo will come
    // back to.
    const bool save = shouldSaveState();
    view_->beginUndoGroup(kDrawingLayer);
    view_->markJournal(kDrawingLayer, save, true);
}

void PageArtworkView::endUndoGroup(int layer)
{
    if (layer != kDrawingLayer)
        return;
    // False commits the group and true, in abortUndoGroup, drops it. Only a commit changes the
    // undo positions, after the new graphic has been counted.
    view_->endUndoGroup(kDrawingLayer, false);
    updateUndoForCommit(contents_ ? contents_->artwork() : nullptr);
}

void PageArtworkView::abortUndoGroup(int layer)
{
    if (layer == kDrawingLayer)
        view_->endUndoGroup(kDrawingLayer, true);
}

// Waits for the journal first, then marks the state being left if its last graphic needs one.
void PageArtworkView::beginHistoryRollback()
{
    view_->waitSyncJournal(kDrawingLayer);
    if (shouldSaveState())
        view_->markJournal(kDrawingLayer, true, false);
}

// Double buffering stays on until endHistoryRollforward, so the two calls must come in pairs.
void PageArtworkView::beginHistoryRollforward()
{
    view_->beginDoubleBuffering(kDrawingLayer);
}

void PageArtworkView::endHistoryRollforward()
{
    view_->endDoubleBuffering();
}

// Counts the stops below the current position. With stops 0, 1, 3, 5 and position 3 that is 2
// steps back, and historyRollforwardCount finds 1 step forward. Without a journal the caller's own
// count stands.
std::int64_t PageArtworkView::historyRollbackCount(std::int64_t count)
{
    if (!enableJournal_)
        return count;
    const std::uint64_t c = currentPosition();
    return std::lower_bound(undoPositions_.begin(), undoPositions_.end(), c) - undoPositions_.begin();
}

std::int64_t PageArtworkView::historyRollforwardCount(std::int64_t count)
{
    if (!enableJournal_)
        return count;
    const std::uint64_t c = currentPosition();
    return undoPositions_.end() - std::upper_bound(undoPositions_.begin(), undoPositions_.end(), c);
}

// Without a journal any position will do; with one, history may rest only on a listed stop.
bool PageArtworkView::validHistoryPosition()
{
    if (!enableJournal_)
        return true;
    return std::binary_search(undoPositions_.begin(), undoPositions_.end(), currentPosition());
}

// The provider keeps a plain pointer to the source, and its shared pointer to this object keeps
// the owner of that source alive.
std::shared_ptr<PageRenditionDataProvider> PageArtworkView::createRenditionDataProvider()
{
    return PageRenditionDataProvider::initWithView(std::static_pointer_cast<PageArtworkView>(shared_from_this()),
                                                   view_->strategy().source());
}

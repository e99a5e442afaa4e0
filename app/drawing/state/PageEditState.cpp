/*
 * Opens and closes edits on a layer, steps through the history of changes and runs the drying
 * animation. An edit runs from beginEditing to endEditing or abortEditing, with revertEditing
 * possible in between; editInProgress_ and editingLayer_ carry it from call to call. These steps
 * act on the journal of the edited layer's partition, while undo, redo and the counts use the
 * drawing layer's. Standard exceptions from journal changes come back as error objects, but those
 * from the animation are only logged.
 */
#include "app/drawing/state/PageEditState.h"

#include "app/page/PageContents.h"
#include "engine/artwork/Animation.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/Partition.h"
#include "engine/base/Fault.h"
#include "engine/graphics/FigureGraphic.h"
#include "platform/foundation/Log.h"

#include <exception>

namespace {

// Null for a null layer and for one whose collective is not a partition; without a partition there
// is no journal to work on.
artwork::Partition* partitionOf(artwork::Layer* layer)
{
    return layer ? dynamic_cast<artwork::Partition*>(layer->collective()) : nullptr;
}

// Engine failures come out of the journal as standard exceptions; the interface wants error objects.
template <class F> [[nodiscard]] ns::ErrorPtr pageEditStateGuarded(F&& f)
{
    // Null means success. Exceptions not derived from std::exception pass through to the caller.
    try {
        f();
        return nullptr;
    } catch (const std::exception& exception) {
        return base::NSErrorWithException(exception);
    }
}

} // namespace

// --- the drying animator

PageAnimator::PageAnimator(std::weak_ptr<PageEditState> editState) : editState_(std::move(editState))
{
    // The coordinator is a shared instance, so these settings are not limited to this page's
    // animator.
    artwork::AnimationCoordinator& coordinator = artwork::AnimationCoordinator::instance();
    coordinator.enable(true);
    coordinator.setMaximumRate(10);
}

PageAnimator::~PageAnimator() = default;

void PageAnimator::beginAnimating(double duration)
{
    auto editState = editState_.lock();
    if (!editState)
        return;
    try {
        // Built on the first start and then reused, so it stays bound to the drawing layer of that
        // moment until endAnimating drops it.
        if (!animator_) {
            artwork::Layer* layer = editState->drawingLayer();
            if (!layer)
                return;
            animator_ =
                std::make_unique<artwork::GroupDurationAnimator>(artwork::AnimationCoordinator::instance(), *layer);
        }
        animator_->start(duration);
    } catch (const std::exception& e) {
        ns::logDebug(std::string("Layer animation not started: ") + e.what());
    }
}

void PageAnimator::endAnimating(bool finish)
{
    if (!animator_)
        return;
    try {
        if (animator_->active()) {
            if (finish)
                animator_->finish();
            animator_->stop();
        }
    } catch (const std::exception& e) {
        ns::logDebug(std::string("Layer animation not stopped: ") + e.what());
    }
    // Dropped even when stopping threw, so the next start builds a new animator for the drawing
    // layer of that time.
    animator_.reset();
}

// --- the edit state

std::shared_ptr<PageEditState> PageEditState::createWithContents(std::shared_ptr<PageContents> contents)
{
    // The animator takes a weak pointer to the state, which needs a shared owner first, so it
    // cannot be made in the constructor. Weak, because the state owns the animator and a strong
    // pointer back would keep both alive forever.
    auto state = std::make_shared<PageEditState>(std::move(contents));
    state->animator_ = std::make_unique<PageAnimator>(state);
    return state;
}

PageEditState::PageEditState(std::shared_ptr<PageContents> contents) : contents_(std::move(contents)) {}

// The animator's weak pointer to this state has already expired here; endAnimating works all the
// same because it never locks it.
PageEditState::~PageEditState()
{
    // The engine animator must not outlive the layer it drives.
    if (animator_)
        animator_->endAnimating(false);
}

std::shared_ptr<ns::Object> PageEditState::objectValueForKey(const std::string& key) const
{
    if (key == "contents")
        return contents_;
    return nullptr;
}

ns::Value PageEditState::valueForKey(const std::string& key) const
{
    if (key == "isStroking")
        return isStroking_;
    return ns::Value();
}

artwork::Layer* PageEditState::layerAt(int index) const
{
    if (!contents_ || !contents_->artwork() || index < 0)
        return nullptr;
    artwork::Layers& layers = contents_->artwork()->layers();
    if (std::size_t(index) >= layers.numChildren())
        return nullptr;
    // Null also when the child at this index is not a layer.
    return dynamic_cast<artwork::Layer*>(&layers.childAt(index));
}

int PageEditState::indexOfLayer(const artwork::Layer* layer) const
{
    if (!layer || !contents_ || !contents_->artwork())
        return -1;
    return contents_->artwork()->layers().indexOfChild(*layer);
}

// beginEditing itself refuses only when an edit is open; it does not look at the loading status or
// the task count.
bool PageEditState::editingIsAllowed() const
{
    return contents_ && contents_->status() == PageContents::Status::Loaded && contents_->taskCount() == 0 &&
           !editInProgress_;
}

// Null is returned on success, but also when nothing was done because the layer is null or an edit
// is already open.
ns::ErrorPtr PageEditState::beginEditing(artwork::Layer* layer, bool canUndo)
{
    if (!layer || editInProgress_)
        return nullptr;
    setEditingLayer(layer);
    const int index = indexOfLayer(layer);
    artwork::Partition* partition = partitionOf(layer);
    if (!partition)
        return ns::Error::create("PageEditState", 1);
    // The journal group opens before the delegate hears of it and before the flag is set, so after
    // a failure here closeEditing has nothing to close.
    if (ns::ErrorPtr error = beginUndoGroup(*partition, canUndo))
        return error;
    if (auto d = delegate())
        d->beginUndoGroup(index);
    setEditInProgress(true);
    return nullptr;
}

// Drops the changes made so far but leaves the edit open on the same layer; the delegate is not
// told.
ns::ErrorPtr PageEditState::revertEditing()
{
    if (!editInProgress_)
        return nullptr;
    artwork::Partition* partition = partitionOf(editingLayer_);
    return partition ? revertUndoGroup(*partition) : nullptr;
}

ns::ErrorPtr PageEditState::closeEditing(bool abort)
{
    if (!editInProgress_)
        return nullptr;
    // Partition and index both come from editingLayer_, so they are read before it is cleared.
    artwork::Partition* partition = partitionOf(editingLayer_);
    const int index = indexOfLayer(editingLayer_);
    // Cleared before the journal is touched, so an error while closing does not block the next
    // edit. The delegate is told in that case too.
    setEditInProgress(false);
    setEditingLayer(nullptr);
    ns::ErrorPtr error;
    if (partition)
        error = abort ? abortUndoGroup(*partition) : endUndoGroup(*partition);
    if (auto d = delegate()) {
        if (abort)
            d->abortUndoGroup(index);
        else
            d->endUndoGroup(index);
    }
    updateUndoRedoCounts();
    return error;
}

ns::ErrorPtr PageEditState::endEditing()
{
    return closeEditing(false);
}

ns::ErrorPtr PageEditState::abortEditing()
{
    return closeEditing(true);
}

ns::ErrorPtr PageEditState::beginUndoGroup(artwork::Partition& partition, bool canUndo)
{
    return pageEditStateGuarded([&] {
        artwork::Journal& journal = partition.journal();
        // An edit that cannot be undone also wipes the partition's earlier history, and its group
        // gets no mark.
        if (!canUndo) {
            journal.clear();
            journal.beginGroup();
            return;
        }
        journal.beginGroup();
        journal.mark();
    });
}

ns::ErrorPtr PageEditState::revertUndoGroup(artwork::Partition& partition)
{
    return pageEditStateGuarded([&] {
        artwork::Journal& journal = partition.journal();
        // A new group is opened at once because closeEditing will later end or abort one.
        journal.abortGroup();
        journal.beginGroup();
        journal.mark();
    });
}

ns::ErrorPtr PageEditState::endUndoGroup(artwork::Partition& partition)
{
    return pageEditStateGuarded([&] {
        partition.journal().endGroup();
        partition.journal().trimBack();
    });
}

ns::ErrorPtr PageEditState::abortUndoGroup(artwork::Partition& partition)
{
    return pageEditStateGuarded([&] { partition.journal().abortGroup(); });
}

ns::ErrorPtr PageEditState::undoChangesDrawingLayers(std::uint64_t count)
{
    artwork::Partition* partition = partitionOf(drawingLayer());
    if (!partition)
        return nullptr;
    ns::ErrorPtr error = pageEditStateGuarded([&] {
        artwork::Journal& journal = partition->journal();
        journal.trimBack();
        auto d = delegate();
        if (d)
            d->beginHistoryRollback();
        // One undo rolls back until the delegate accepts the position, so it can take several
        // journal steps. With count 2, if the delegate rejects the first position and accepts the
        // next two, three steps are rolled back. When the journal runs out, the remaining passes
        // do nothing.
        for (std::uint64_t i = 0; i < count; ++i) {
            bool valid = false;
            while (journal.numBack(false) > 0 && !valid) {
                journal.rollBack();
                valid = d ? d->validHistoryPosition() : true;
            }
        }
        if (d)
            d->endHistoryRollback();
    });
    // After an error the counts keep their previous values.
    if (!error)
        updateUndoRedoCounts();
    return error;
}

ns::ErrorPtr PageEditState::redoChangesDrawingLayers(std::uint64_t count)
{
    artwork::Partition* partition = partitionOf(drawingLayer());
    if (!partition)
        return nullptr;
    ns::ErrorPtr error = pageEditStateGuarded([&] {
        artwork::Journal& journal = partition->journal();
        auto d = delegate();
        if (d)
            d->beginHistoryRollforward();
        // Mirrors undo: with no delegate, a count of 5 and 3 steps forward, three passes roll
        // forward and two do nothing.
        for (std::uint64_t i = 0; i < count; ++i) {
            bool valid = false;
            while (journal.numForward() > 0 && !valid) {
                journal.rollForward();
                valid = d ? d->validHistoryPosition() : true;
            }
        }
        if (d)
            d->endHistoryRollforward();
    });
    if (!error)
        updateUndoRedoCounts();
    return error;
}

void PageEditState::updateUndoRedoCounts()
{
    artwork::Partition* partition = partitionOf(drawingLayer());
    if (!partition)
        return;
    const std::int64_t back = partition->journal().numBack(true), forward = partition->journal().numForward();
    // As one undo may span several journal steps, the delegate turns journal counts into its own;
    // without one, the journal's counts are used as they are.
    if (auto d = delegate()) {
        setUndoCountDrawingLayers(d->historyRollbackCount(back));
        setRedoCountDrawingLayers(d->historyRollforwardCount(forward));
    } else {
        setUndoCountDrawingLayers(back);
        setRedoCountDrawingLayers(forward);
    }
}

// Reads the first component of the last value in the last curve of the drawing layer's newest
// child. On false, width is left untouched; a null width just asks whether there is one.
bool PageEditState::getStrokeWidth(double* width) const
{
    artwork::Layer* layer = drawingLayer();
    if (!layer || layer->numChildren() == 0)
        return false;
    auto* figure = dynamic_cast<const graphics::FigureGraphic*>(&layer->getLastChild());
    if (!figure)
        return false;
    const shapes::PathData& data = figure->figure().data();
    if (data.curves.empty() || data.curves.back().values.empty())
        return false;
    if (width)
        *width = data.curves.back().values.back()[0];
    return true;
}

// Needs a state made by createWithContents, since the constructor alone sets no animator.
void PageEditState::beginAnimating(double duration)
{
    animator_->beginAnimating(duration);
}

void PageEditState::endAnimating(bool finish)
{
    animator_->endAnimating(finish);
}

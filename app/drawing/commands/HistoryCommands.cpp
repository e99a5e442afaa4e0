/*
 * Undoes and redoes changes to the drawing layers and marks the span of a history scrub. Both
 * directions share one routine that checks whether editing is allowed, makes the change and judges
 * success by the remaining count. Returned errors and exceptions are both presented and yield
 * false.
 */
#include "app/drawing/commands/HistoryCommands.h"

#include "app/drawing/state/PageEditState.h"
#include "app/model/Model.h"
#include "engine/base/Fault.h"

#include <exception>

namespace {

std::shared_ptr<PageEditState> editState()
{
    auto model = Model::instance();
    return model ? model->pageEditState() : nullptr;
}

bool step(std::uint64_t count, bool forward)
{
    auto edit = editState();
    if (!edit || !edit->editingIsAllowed())
        return false;
    try {
        // Refreshed first, so the count read next is not a stale one.
        edit->updateUndoRedoCounts();
        const std::int64_t before = forward ? edit->redoCountDrawingLayers() : edit->undoCountDrawingLayers();
        if (before <= 0)
            return false;
        // Comes after the count test, so a call with nothing to undo or redo leaves a running
        // animation alone.
        edit->endAnimating(true);
        const ns::ErrorPtr error =
            forward ? edit->redoChangesDrawingLayers(count) : edit->undoChangesDrawingLayers(count);
        if (error) {
            HistoryCommands::presentError(error);
            return false;
        }
        const std::int64_t after = forward ? edit->redoCountDrawingLayers() : edit->undoCountDrawingLayers();
        // Success means the stack shrank: 3 before and 1 after is true, an unchanged count is
        // false.
        return after < before;
    } catch (const std::exception& e) {
        HistoryCommands::presentError(base::NSErrorWithException(e));
        return false;
    }
}

} // namespace

bool HistoryCommands::undo(std::uint64_t count)
{
    return step(count, false);
}

bool HistoryCommands::redo(std::uint64_t count)
{
    return step(count, true);
}

void HistoryCommands::beginHistoryScrub()
{
    if (auto edit = editState()) {
        edit->setHistoryScrubInProgress(true);
        edit->updateUndoRedoCounts();
    }
}

void HistoryCommands::endHistoryScrub()
{
    if (auto edit = editState())
        edit->setHistoryScrubInProgress(false);
}

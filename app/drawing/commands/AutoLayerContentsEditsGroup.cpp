#include "app/drawing/commands/AutoLayerContentsEditsGroup.h"

#include "app/drawing/state/PageEditState.h"
#include "engine/base/Fault.h"
#include "platform/foundation/Log.h"

AutoLayerContentsEditsGroup::AutoLayerContentsEditsGroup(std::shared_ptr<PageEditState> editState,
                                                         artwork::Layer* layer)
{
    if (!editState)
        return;
    if (ns::ErrorPtr error = editState->beginEditing(layer, false))
        throw base::Fault(error);
    editState_ = std::move(editState);
}

AutoLayerContentsEditsGroup::~AutoLayerContentsEditsGroup()
{
    // A destructor cannot report: an edit that does not end is logged, and the page's next edit or save
    // meets the state it left.
    if (!editState_)
        return;
    if (ns::ErrorPtr error = editState_->endEditing())
        ns::logWarning("Layer edit not ended: " + error->description());
}

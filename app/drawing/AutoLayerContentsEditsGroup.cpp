/*
 * Keeps a layer's editing group open for as long as the object lives.
 */
#include "app/drawing/AutoLayerContentsEditsGroup.h"

#include "app/drawing/PageEditState.h"
#include "engine/base/Fault.h"

AutoLayerContentsEditsGroup::AutoLayerContentsEditsGroup(std::shared_ptr<PageEditState> editState,
                                                         artwork::Layer* layer)
{
    if (!editState)
        return;
    if (ns::ErrorPtr error = editState->beginEditing(layer, false))
        throw base::Fault(error);
    // Stored once beginEditing has succeeded, so the destructor ends a group that did begin.
    editState_ = std::move(editState);
}

AutoLayerContentsEditsGroup::~AutoLayerContentsEditsGroup()
{
    if (editState_)
        editState_->endEditing();
}

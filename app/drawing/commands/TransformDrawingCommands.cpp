/*
 * Passes pan and zoom of the open page to the current model's page edit state, which is looked up
 * on each call and not kept here. The begin and end calls set and clear one flag around a gesture;
 * setting the transform does not check that flag.
 */
#include "app/drawing/commands/TransformDrawingCommands.h"

#include "app/drawing/commands/AnimateTransformToIdentityTask.h"
#include "app/drawing/state/PageEditState.h"
#include "app/model/Model.h"
#include "kit/TWKModelTaskQueue.h"

namespace {

std::shared_ptr<PageEditState> transformDrawingCommandsEditState()
{
    auto model = Model::instance();
    return model ? model->pageEditState() : nullptr;
}

} // namespace

void TransformDrawingCommands::beginDrawingViewTransform()
{
    if (auto edit = transformDrawingCommandsEditState())
        edit->setViewBeingTransformed(true);
}

void TransformDrawingCommands::endDrawingViewTransform()
{
    if (auto edit = transformDrawingCommandsEditState())
        edit->setViewBeingTransformed(false);
}

void TransformDrawingCommands::setDrawingViewTransform(const cg::AffineTransform& transform)
{
    if (auto edit = transformDrawingCommandsEditState())
        edit->setViewTransform(transform);
}

void TransformDrawingCommands::animateDrawingViewToIdentityTransformWithFrameCount(double frameCount, bool async)
{
    auto model = Model::instance();
    if (!model || !model->pageEditState() || !model->pageContents())
        return;
    // The task works on both the contents and the edit state, hence the check for both above.
    auto task =
        AnimateTransformToIdentityTask::initWithFrameCount(frameCount, model->pageContents(), model->pageEditState());
    // Run directly, the zoom is complete when this call returns.
    if (async)
        TWKModelTaskQueue::mainQueue()->scheduleTask(task);
    else
        task->runToCompletion();
}

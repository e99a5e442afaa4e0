/*
 * Plays a view transform back to the identity in equal steps. The constructor raises the page's
 * task count, start records the transform and its per-frame share, applyCanvasTransform
 * reschedules itself, and finishAnimation undoes the flags and the count. Each frame is computed
 * from the recorded start and the frame index, not from the previous frame, so rounding errors do
 * not add up.
 */
#include "app/drawing/commands/AnimateTransformToIdentityTask.h"

#include "app/drawing/state/PageEditState.h"
#include "app/page/PageContents.h"

std::shared_ptr<AnimateTransformToIdentityTask>
AnimateTransformToIdentityTask::initWithFrameCount(double frameCount, std::shared_ptr<PageContents> pageContents,
                                                   std::shared_ptr<PageEditState> editState)
{
    return std::make_shared<AnimateTransformToIdentityTask>(frameCount, std::move(pageContents), std::move(editState));
}

AnimateTransformToIdentityTask::AnimateTransformToIdentityTask(double frameCount,
                                                               std::shared_ptr<PageContents> pageContents,
                                                               std::shared_ptr<PageEditState> editState)
    : frameCount_(frameCount), pageContents_(std::move(pageContents)), editState_(std::move(editState))
{
    setCancelOnSuspend(true);
    // Balanced only in finishAnimation, so each task made has to be run to its end or the page
    // keeps counting it.
    pageContents_->setTaskCount(pageContents_->taskCount() + 1);
}

void AnimateTransformToIdentityTask::start()
{
    editState_->setViewBeingTransformed(true);
    editState_->setViewBeingAnimated(true);
    initialTransform_ = editState_->viewTransform();
    const double n = frameCount_;
    const cg::AffineTransform& t = initialTransform_;
    // The share of the distance to the identity covered per frame. With a scale of 2 and 4 frames
    // it is 0.25, giving 1.75, 1.5, 1.25 and 1. The b and c terms are dropped, so a rotation or
    // skew would vanish at the first frame.
    incrementalTransform_ = {(t.a - 1) / n, 0, 0, (t.d - 1) / n, t.tx / n, t.ty / n};
    frameIndex_ = 1;
    performStep(selector(&AnimateTransformToIdentityTask::applyCanvasTransform, "applyCanvasTransform"));
}

void AnimateTransformToIdentityTask::applyCanvasTransform()
{
    const double i = frameIndex_;
    const cg::AffineTransform& t0 = initialTransform_;
    const cg::AffineTransform& dt = incrementalTransform_;
    editState_->setViewTransform({t0.a - i * dt.a, 0, 0, t0.d - i * dt.d, t0.tx - i * dt.tx, t0.ty - i * dt.ty});
    // A cancelled task still goes through finishAnimation, which keeps the flags and the task
    // count balanced.
    if (!isCancelled() && i < frameCount_) {
        frameIndex_ += 1;
        performStep(selector(&AnimateTransformToIdentityTask::applyCanvasTransform, "applyCanvasTransform"));
    } else {
        performStep(selector(&AnimateTransformToIdentityTask::finishAnimation, "finishAnimation"));
    }
}

void AnimateTransformToIdentityTask::finishAnimation()
{
    // Set exactly, since a cancel may stop midway and division can leave a small remainder.
    editState_->setViewTransform(cg::AffineTransform::identity());
    editState_->setViewBeingTransformed(false);
    editState_->setViewBeingAnimated(false);
    pageContents_->setTaskCount(pageContents_->taskCount() - 1);
    performStep(finishSelector());
}

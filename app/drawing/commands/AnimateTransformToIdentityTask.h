#pragma once

#include "kit/TWKModelTask.h"
#include "platform/graphics/Geometry.h"

#include <memory>

class PageContents;
class PageEditState;

// Moves the view transform linearly back to the identity, one step per turn of the run loop. While it lives
// the page counts one more task, so editing is refused; a cancel (on suspend) jumps to the identity.
class AnimateTransformToIdentityTask : public TWKModelTask {
public:
    static std::shared_ptr<AnimateTransformToIdentityTask>
    initWithFrameCount(double frameCount, std::shared_ptr<PageContents> pageContents,
                       std::shared_ptr<PageEditState> editState);
    AnimateTransformToIdentityTask(double frameCount, std::shared_ptr<PageContents> pageContents,
                                   std::shared_ptr<PageEditState> editState);

    void start() override;
    void applyCanvasTransform();
    void finishAnimation();

    double frameCount() const { return frameCount_; }
    double frameIndex() const { return frameIndex_; }
    const cg::AffineTransform& initialTransform() const { return initialTransform_; }
    const cg::AffineTransform& incrementalTransform() const { return incrementalTransform_; }

private:
    double frameCount_;
    std::shared_ptr<PageContents> pageContents_;
    std::shared_ptr<PageEditState> editState_;
    cg::AffineTransform initialTransform_;
    cg::AffineTransform incrementalTransform_;
    double frameIndex_ = 1;
};

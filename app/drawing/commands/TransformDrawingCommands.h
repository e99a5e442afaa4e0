#pragma once

#include "app/model/AnyCommand.h"
#include "platform/graphics/Geometry.h"

// The user's pan and zoom of the open page. Nothing happens without a page. Main thread only.
class TransformDrawingCommands : public AnyCommand {
public:
    static void beginDrawingViewTransform();
    static void endDrawingViewTransform();
    static void setDrawingViewTransform(const cg::AffineTransform& transform);
    // Zooms back to the whole page in `frameCount` steps, one per turn of the run loop when asynchronous.
    static void animateDrawingViewToIdentityTransformWithFrameCount(double frameCount, bool async);
};

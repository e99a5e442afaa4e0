#pragma once

#include "engine/graphics/Handle.h"
#include "platform/graphics/Geometry.h"

#include <memory>

class MarkingTool;

namespace artwork {
class Layer;
}

namespace operators {
class MediaStrokeInterpreter;
}

// The one stroke in progress. Main thread only.
class ActiveStrokingState {
public:
    enum Phase : int { NoStroke = 0, Begun = 1, Started = 2 };

    static ActiveStrokingState& instance();

    // Artwork coordinates.
    cg::Point initialPoint;
    double initialTouchTime = 0;
    double viewScale = 1.0;
    // 1: begun, the interpreter waits for the first valid pressure; 2: the interpreter runs.
    int drawingPhase = NoStroke;
    // One of the engine's process-wide interpreters; not owned.
    operators::MediaStrokeInterpreter* strokeInterpreter = nullptr;
    // Kept after the stroke ends.
    std::shared_ptr<MarkingTool> tool;
    // The layer the running stroke draws on: a page may close, or change its artwork, under the stroke.
    graphics::Handle<artwork::Layer> layer;
};

#pragma once

#include "engine/graphics/Handle.h"
#include "platform/graphics/Geometry.h"

#include <functional>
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
    // Makes the interpreter of a stroke that begins, for its tool on its layer at its scale (synthetic pressure,
    // stamped); not owned.
    using InterpreterFactory = std::function<operators::MediaStrokeInterpreter*(
        artwork::Layer* layer, const std::shared_ptr<MarkingTool>& tool, double scale, bool syntheticPressure,
        bool stamped)>;

    static ActiveStrokingState& instance();

    // Artwork coordinates.
    cg::Point initialPoint;
    double initialTouchTime = 0;
    double viewScale = 1.0;
    // 1: begun, the interpreter waits for the first valid pressure; 2: the interpreter runs.
    int drawingPhase = NoStroke;
    // One of the engine's process-wide interpreters; not owned.
    operators::MediaStrokeInterpreter* strokeInterpreter = nullptr;
    // Empty: the media's own (StrokeCommands::setupStrokeInterpreter).
    InterpreterFactory interpreterFactory;
    // Kept after the stroke ends.
    std::shared_ptr<MarkingTool> tool;
    // The layer the running stroke draws on: a page may close, or change its artwork, under the stroke.
    graphics::Handle<artwork::Layer> layer;
};

#pragma once

#include "app/drawing/state/StrokeData.h"
#include "app/model/AnyCommand.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>
#include <vector>

class MarkingTool;

namespace artwork {
class Layer;
}
namespace operators {
class MediaStrokeInterpreter;
}
namespace shapes {
class BlendModeDefinition;
}

// Turns the samples of one touch or stylus stroke into an engine stroke of the tool's medium: on the open
// page's drawing layer, through the page edit state, or on a tour page's own layer. Points are artwork
// coordinates and times seconds. Failures are presented, never returned. Main thread only.
class StrokeCommands : public AnyCommand {
public:
    // Page strokes, with the current marking tool unless one is given.
    static void begin(cg::Point point, double timestamp, double scale, const StrokeData& strokeData);
    static void begin(cg::Point point, double timestamp, double scale, const StrokeData& strokeData,
                      const std::shared_ptr<MarkingTool>& markingTool);
    // A stroke drawn from a shape: no bulb or start dynamics.
    static void beginStamp(cg::Point point, double timestamp, double scale, const StrokeData& strokeData);
    static void beginStamp(cg::Point point, double timestamp, double scale, const StrokeData& strokeData,
                           const std::shared_ptr<MarkingTool>& markingTool);
    static void addPoint(cg::Point point, double timestamp, const StrokeData& strokeData);
    // The first 3 × count points: two control points and the end of each cubic segment.
    static void addCurve(const std::vector<cg::Point>& points, int count, double timestamp,
                         const StrokeData& strokeData);
    static void end(double timestamp, const StrokeData& strokeData);
    static void end(double timestamp, const StrokeData& strokeData, const std::vector<cg::Point>& tailCurve, int count);
    static void cancel();

    // The length of the run of cubic segments; segment i takes points 3i to 3i + 3.
    static double measure(const std::vector<cg::Point>& points, int count);
    static operators::MediaStrokeInterpreter* strokeInterpreter();

    // Tour strokes: the caller owns the layer, and no edit state is involved.
    static void beginTourStroke(cg::Point point, double timestamp, double scale, const StrokeData& strokeData,
                                artwork::Layer* layer);
    static void addTourStrokePoint(cg::Point point, double timestamp, const StrokeData& strokeData,
                                   artwork::Layer* layer);
    static void endTourStroke(double timestamp, const StrokeData& strokeData, artwork::Layer* layer);
    static void cancelTourStrokeOnLayer(artwork::Layer* layer);

    // The steps both kinds share.
    static void beginStrokeAtPoint(cg::Point point, double timestamp, double scale, const StrokeData& strokeData,
                                   bool stamped, artwork::Layer* layer, bool isTour,
                                   const std::shared_ptr<MarkingTool>& markingTool);
    static void addStrokePoint(cg::Point point, double timestamp, const StrokeData& strokeData, artwork::Layer* layer,
                               bool isTour);
    static void endStroke(double timestamp, const StrokeData& strokeData, const std::vector<cg::Point>* tailCurve,
                          int count, artwork::Layer* layer, bool isTour);
    static void cancelStrokeOnLayer(artwork::Layer* layer, bool isTour);
    // False when the edit could not be opened; the failure has been presented.
    static bool beginEditingLayer(artwork::Layer* layer, const std::shared_ptr<MarkingTool>& markingTool, bool isTour);
    static void abortEditingLayer(artwork::Layer* layer, bool isTour);
    static void endEditingLayer(artwork::Layer* layer, operators::MediaStrokeInterpreter* strokeInterpreter,
                                bool isTour);

    // The interpreter of the tool's medium, set up for a stroke on the layer.
    static operators::MediaStrokeInterpreter* setupStrokeInterpreter(artwork::Layer* layer,
                                                                     const std::shared_ptr<MarkingTool>& markingTool,
                                                                     double scale, bool isSyntheticPressure,
                                                                     bool isStamped);
    static operators::MediaStrokeInterpreter* setupPencilStrokeInterpreter(artwork::Layer* layer, double scale,
                                                                           bool stamped);
    static operators::MediaStrokeInterpreter* setupPenStrokeInterpreter(artwork::Layer* layer, double scale,
                                                                        bool stamped);
    static operators::MediaStrokeInterpreter* setupEraseStrokeInterpreter(artwork::Layer* layer, double scale,
                                                                          bool stamped);
    static operators::MediaStrokeInterpreter* setupEraserPenStrokeInterpreter(artwork::Layer* layer, double scale,
                                                                              bool stamped);
    static operators::MediaStrokeInterpreter* setupLargeMarkerStrokeInterpreter(artwork::Layer* layer, double scale,
                                                                                bool stamped);
    static operators::MediaStrokeInterpreter* setupSmallMarkerStrokeInterpreter(artwork::Layer* layer, double scale,
                                                                                bool stamped);
    // Null for an empty GUID.
    static operators::MediaStrokeInterpreter* setupBrushesStrokeInterpreter(artwork::Layer* layer, double scale,
                                                                            const std::string& brushGuid);
    static operators::MediaStrokeInterpreter* setupWatercolorStrokeInterpreter(artwork::Layer* layer, double scale,
                                                                               bool stamped);

    // Red, green, blue and alpha.
    static std::vector<float> toolColor(const std::shared_ptr<MarkingTool>& tool);
    // Null for a blending the engine has no mode for.
    static const shapes::BlendModeDefinition* toolBlending(const std::shared_ptr<MarkingTool>& tool);
    // Reports a library brush's use once per run of strokes with it.
    static void recordForAnalytics(const std::string& brushGuid);
};

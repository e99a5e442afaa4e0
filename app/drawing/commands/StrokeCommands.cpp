/*
 * Turns touch input into a painted stroke: a begin opens an edit and sets up a stroke interpreter
 * for the tool, points or curves feed it, and an end applies the result or a cancel drops it.
 * ActiveStrokingState carries the stroke between calls, its phase going from NoStroke to Begun to
 * Started and back. Page strokes edit through PageEditState, tour strokes through the journal of
 * the layer's partition; both share the same steps and state, so one stroke runs at a time. A step
 * that throws aborts the edit, resets the phase and shows the error.
 */
#include "app/drawing/commands/StrokeCommands.h"

#include "app/drawing/state/ActiveStrokingState.h"
#include "app/drawing/state/PageEditState.h"
#include "app/model/AppData.h"
#include "app/model/AppDataConstants.h"
#include "app/model/AppSettings.h"
#include "app/model/AppState.h"
#include "app/model/ColorData.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/model/ToolSettings.h"
#include "app/page/PageContents.h"
#include "app/page/ProjectBrushesManager.h"
#include "brushdata/BrushesManager.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/Partition.h"
#include "engine/base/Fault.h"
#include "engine/geom/Bezier2f.h"
#include "engine/operators/watercolor/AquarellStrokeInterpreter.h"
#include "engine/operators/brushes/BrushesStrokeInterpreter.h"
#include "engine/operators/brushes/BrushesStroker.h"
#include "engine/operators/marker/CopicStrokeInterpreter.h"
#include "engine/operators/pen/EraseStrokeInterpreter.h"
#include "engine/operators/pen/PenStrokeInterpreter.h"
#include "engine/operators/pencil/PencilStrokeInterpreter.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PaintLayer.h"
#include "engine/shapes/PenShading.h"
#include "engine/shapes/PencilShading.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/Log.h"

#include <cmath>
#include <stdexcept>

namespace {

using Vec2 = geom::Vector<2, float>;
using Vec3 = geom::Vector<3, float>;
using Vec4 = geom::Vector<4, float>;

// The interpreter and tool stay set in this record after a stroke ends, so the phase, not a null
// pointer, tells whether a stroke is running.
ActiveStrokingState& state()
{
    return ActiveStrokingState::instance();
}

std::shared_ptr<PageEditState> strokeCommandsEditState()
{
    auto model = Model::instance();
    return model ? model->pageEditState() : nullptr;
}

// Null when the model or its data is missing: begin then passes no tool, and no stroke starts.
std::shared_ptr<AppState> strokeCommandsAppState()
{
    auto model = Model::instance();
    return model && model->appData() ? model->appData()->appState() : nullptr;
}

std::shared_ptr<AppSettings> appSettings()
{
    auto model = Model::instance();
    return model && model->appData() ? model->appData()->appSettings() : nullptr;
}

// Each medium takes its settings from the tool of its own type, whatever tool the stroke began with.
std::shared_ptr<MarkingTool> toolOfType(std::int32_t type)
{
    // A type that maps to a null tool is treated like a missing one.
    if (auto app = strokeCommandsAppState()) {
        auto it = app->availableMarkingTools().find(std::uint32_t(type));
        if (it != app->availableMarkingTools().end() && it->second)
            return it->second;
    }
    // The set-ups ask for their tool before they change a shared interpreter, so this leaves the
    // interpreter as it was. beginStrokeAtPoint catches it and aborts the edit it has just opened.
    throw std::logic_error("No marking tool of type " + std::to_string(type));
}

// Throws instead of returning null, so the set-ups can use the reference unchecked.
AppSettings& settings()
{
    auto s = appSettings();
    if (!s)
        throw std::logic_error("No application settings");
    return *s;
}

// NaN in either value marks a sample without a usable reading. On the way such samples are
// skipped, at the begin they put off the start, and at the end they are replaced.
bool isNumber(const StrokeData& data)
{
    return !std::isnan(data.pressure) && !std::isnan(data.velocity);
}

Vec2 toEngine(cg::Point p)
{
    return Vec2{float(p.x), float(p.y)};
}

// Packs width, pressure and velocity in that order. The width is that of the tool the stroke began
// with, so the tool must be stored in the state before the first sample is sent; without a tool
// the width is 1.
Vec3 sampleOf(const StrokeData& data)
{
    return Vec3{float(state().tool ? state().tool->width() : 1.0), float(data.pressure), float(data.velocity)};
}

// Copies up to `count` curves of three points each. A negative count gives nothing and a short
// list caps the copy: with a count of 2 and 5 points, 5 are copied, and the callers' division by 3
// then passes on 1 curve.
std::vector<Vec2> enginePoints(const std::vector<cg::Point>& points, int count)
{
    const std::size_t n = std::min(points.size(), std::size_t(std::max(count, 0)) * 3);
    std::vector<Vec2> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(toEngine(points[i]));
    return out;
}

// The box takes both x limits before the y limits, not corner by corner. Pencil, pen, marker,
// eraser and watercolor strokes are clipped to it; the brush set-up passes no clip rectangle.
geom::Box<float> canvasRect()
{
    const auto box = AppDataConstants::canvasSizeArtworkCoordinates();
    return geom::Box<float>{box.xmin, box.xmax, box.ymin, box.ymax};
}

Vec4 colorVector(const std::shared_ptr<MarkingTool>& tool)
{
    const std::vector<float> c = StrokeCommands::toolColor(tool);
    return Vec4{c[0], c[1], c[2], c[3]};
}

shapes::StrokeLayer strokeLayer(const Vec4& color, float width, const shapes::Shading& shading,
                                const shapes::BlendModeDefinition* blend)
{
    return shapes::StrokeLayer(color, width, shading, blend);
}

// The interpreter waits for the first valid pressure: it starts where and when the stroke began.
void startLateIfNeeded(const StrokeData& data)
{
    ActiveStrokingState& s = state();
    // A stroke already started is left alone, so callers can run this before each sample.
    if (s.drawingPhase != ActiveStrokingState::Begun)
        return;
    // Pressure and velocity are borrowed from the late sample, as the first touch had none to
    // offer.
    s.strokeInterpreter->beginStroke(s.initialTouchTime, toEngine(s.initialPoint), sampleOf(data));
    s.drawingPhase = ActiveStrokingState::Started;
}

void presentException(const std::exception& e)
{
    StrokeCommands::presentError(base::NSErrorWithException(e));
}

// A page that closed or changed under a running stroke: the interpreter is cancelled on the layer it was
// set up for while that layer lives (else its figure went with it), so the next stroke starts afresh.
void dropOrphanedStroke()
{
    ActiveStrokingState& s = state();
    // Taken as a shared pointer, so the layer cannot go away while the interpreter cancels on it.
    const std::shared_ptr<artwork::Layer> layer = s.layer.get();
    if (s.drawingPhase != ActiveStrokingState::NoStroke && s.strokeInterpreter && layer) {
        try {
            s.strokeInterpreter->cancelStroke();
        } catch (const std::exception&) {
            // Nothing of the stroke is kept either way.
        }
    }
    // Reset in every case: beginStrokeAtPoint refuses to start in another phase, so one left
    // behind would block all later strokes.
    s.drawingPhase = ActiveStrokingState::NoStroke;
    s.layer = {};
}

// Lets flows be compared to two decimals: 0.504 becomes 50 and equals 0.5, while 0.51 becomes 51.
float rounded100(double value)
{
    return float(std::round(value * 100));
}

} // namespace

// Page strokes

void StrokeCommands::begin(cg::Point point, double timestamp, double scale, const StrokeData& strokeData)
{
    auto app = strokeCommandsAppState();
    begin(point, timestamp, scale, strokeData, app ? app->currentMarkingTool() : nullptr);
}

void StrokeCommands::begin(cg::Point point, double timestamp, double scale, const StrokeData& strokeData,
                           const std::shared_ptr<MarkingTool>& markingTool)
{
    // A refused begin opens no edit and leaves the phase as it was, so the points and the end that
    // follow find no stroke to work on.
    auto edit = strokeCommandsEditState();
    if (edit && edit->editingIsAllowed())
        beginStrokeAtPoint(point, timestamp, scale, strokeData, false, edit->drawingLayer(), false, markingTool);
}

void StrokeCommands::beginStamp(cg::Point point, double timestamp, double scale, const StrokeData& strokeData)
{
    auto app = strokeCommandsAppState();
    beginStamp(point, timestamp, scale, strokeData, app ? app->currentMarkingTool() : nullptr);
}

// Differs from begin just in the stamped flag, which makes the set-ups below leave out the pen's
// bulb and the markers' start dynamics.
void StrokeCommands::beginStamp(cg::Point point, double timestamp, double scale, const StrokeData& strokeData,
                                const std::shared_ptr<MarkingTool>& markingTool)
{
    auto edit = strokeCommandsEditState();
    if (edit && edit->editingIsAllowed())
        beginStrokeAtPoint(point, timestamp, scale, strokeData, true, edit->drawingLayer(), false, markingTool);
}

// Asks whether an edit is open, not whether editing is allowed: begin settled that, and the point
// belongs to the edit begin opened.
void StrokeCommands::addPoint(cg::Point point, double timestamp, const StrokeData& strokeData)
{
    auto edit = strokeCommandsEditState();
    if (edit && edit->editInProgress())
        addStrokePoint(point, timestamp, strokeData, edit->drawingLayer(), false);
}

// Feeds a batch of curves that share one timestamp and one pressure sample; a batch with a NaN
// reading is dropped whole.
void StrokeCommands::addCurve(const std::vector<cg::Point>& points, int count, double timestamp,
                              const StrokeData& strokeData)
{
    if (!isNumber(strokeData))
        return;
    auto edit = strokeCommandsEditState();
    ActiveStrokingState& s = state();
    if (!edit || !edit->editInProgress() || s.drawingPhase == ActiveStrokingState::NoStroke)
        return;
    try {
        startLateIfNeeded(strokeData);
        const std::vector<Vec2> engine = enginePoints(points, count);
        // The division drops a leftover of one or two points: 7 points make 2 curves.
        s.strokeInterpreter->addCurve(timestamp, int(engine.size() / 3), engine.data(), sampleOf(strokeData));
    } catch (const std::exception& e) {
        // The same clean-up as abortEditingLayer does for a page stroke, on the edit state already
        // at hand. The error is shown last, when the stroke is fully reset, so whatever the
        // message sets off finds no stroke running.
        edit->setIsStroking(false);
        if (ns::ErrorPtr aborted = edit->abortEditing())
            ns::logDebug("Stroke's edit not aborted: " + aborted->description());
        s.drawingPhase = ActiveStrokingState::NoStroke;
        s.layer = {};
        presentException(e);
    }
}

// With no edit in progress there is nothing to close, but the stroke's own state must still be
// cleared, or its phase would block the next begin.
void StrokeCommands::end(double timestamp, const StrokeData& strokeData)
{
    auto edit = strokeCommandsEditState();
    if (edit && edit->editInProgress())
        endStroke(timestamp, strokeData, nullptr, 0, edit->drawingLayer(), false);
    else
        dropOrphanedStroke();
}

// The tail points reach the interpreter only if strokeData.isCurve is set; otherwise endStroke
// ignores them.
void StrokeCommands::end(double timestamp, const StrokeData& strokeData, const std::vector<cg::Point>& tailCurve,
                         int count)
{
    auto edit = strokeCommandsEditState();
    if (edit && edit->editInProgress())
        endStroke(timestamp, strokeData, &tailCurve, count, edit->drawingLayer(), false);
    else
        dropOrphanedStroke();
}

// An edit in progress without a running stroke stays open: cancelStrokeOnLayer aborts nothing when
// the phase is NoStroke.
void StrokeCommands::cancel()
{
    auto edit = strokeCommandsEditState();
    if (edit && edit->editInProgress())
        cancelStrokeOnLayer(edit->drawingLayer(), false);
    else
        dropOrphanedStroke();
}

// Adds up the lengths of up to `count` joined curves. Curve i uses points 3i to 3i+3 and shares
// its first point with the curve before, so n curves need 3n+1 points: 7 points give 2 curves, and
// a count of 3 stops there because the third would need index 9.
double StrokeCommands::measure(const std::vector<cg::Point>& points, int count)
{
    double length = 0;
    for (int i = 0; i < count && std::size_t(3 * i + 3) < points.size(); ++i) {
        Vec2 segment[4];
        for (int k = 0; k < 4; ++k)
            segment[k] = toEngine(points[std::size_t(3 * i + k)]);
        length += geom::Bezier2f::length(segment, 0, 1, 0.001f);
    }
    return length;
}

// Points at the interpreter set up last, also after its stroke has ended.
operators::MediaStrokeInterpreter* StrokeCommands::strokeInterpreter()
{
    return state().strokeInterpreter;
}

// Tour strokes

void StrokeCommands::beginTourStroke(cg::Point point, double timestamp, double scale, const StrokeData& strokeData,
                                     artwork::Layer* layer)
{
    auto app = strokeCommandsAppState();
    // Tour strokes go to the layer the caller names and ask the page's edit state neither for
    // permission nor for an open edit. The later calls need the same layer, since the journal with
    // the open group is found through it.
    beginStrokeAtPoint(point, timestamp, scale, strokeData, false, layer, true,
                       app ? app->currentMarkingTool() : nullptr);
}

void StrokeCommands::addTourStrokePoint(cg::Point point, double timestamp, const StrokeData& strokeData,
                                        artwork::Layer* layer)
{
    addStrokePoint(point, timestamp, strokeData, layer, true);
}

void StrokeCommands::endTourStroke(double timestamp, const StrokeData& strokeData, artwork::Layer* layer)
{
    endStroke(timestamp, strokeData, nullptr, 0, layer, true);
}

void StrokeCommands::cancelTourStrokeOnLayer(artwork::Layer* layer)
{
    cancelStrokeOnLayer(layer, true);
}

// Shared steps

void StrokeCommands::beginStrokeAtPoint(cg::Point point, double timestamp, double scale, const StrokeData& strokeData,
                                        bool stamped, artwork::Layer* layer, bool isTour,
                                        const std::shared_ptr<MarkingTool>& markingTool)
{
    ActiveStrokingState& s = state();
    // The phase check keeps a second begin from overwriting the state of a stroke under way; such
    // a begin is ignored without an error.
    if (s.drawingPhase != ActiveStrokingState::NoStroke || !layer || !markingTool)
        return;
    // The edit is opened before any state changes, so a refusal leaves nothing to take back. Past
    // this line, each failure has to abort it.
    if (!beginEditingLayer(layer, markingTool, isTour))
        return;
    try {
        s.drawingPhase = ActiveStrokingState::Begun;
        // Kept for later steps: a stroke whose first sample has no pressure starts from this point
        // and time, and the scale is used again for the tail and for applying the stroke.
        s.initialPoint = point;
        s.initialTouchTime = timestamp;
        s.viewScale = scale;
        s.tool = markingTool;
        // The handle lets dropOrphanedStroke find out later whether the layer still lives.
        s.layer = graphics::Handle<artwork::Layer>(*layer);
        // A factory set on the state takes the place of the built-in choice of interpreter,
        // fallbacks included.
        s.strokeInterpreter =
            s.interpreterFactory
                ? s.interpreterFactory(layer, markingTool, scale, strokeData.isSyntheticPressure, stamped)
                : setupStrokeInterpreter(layer, markingTool, scale, strokeData.isSyntheticPressure, stamped);
        // Thrown so that the catch below aborts the edit, as for a set-up that fails by itself.
        if (!s.strokeInterpreter)
            throw std::logic_error("Stroke Interpreter is NULL");
        // Returns with the edit open and the phase at Begun; the next sample with numbers, or the
        // end, starts the interpreter.
        if (!isNumber(strokeData))
            return;
        s.strokeInterpreter->beginStroke(s.initialTouchTime, toEngine(point), sampleOf(strokeData));
        s.drawingPhase = ActiveStrokingState::Started;
    } catch (const std::exception& e) {
        abortEditingLayer(layer, isTour);
        s.drawingPhase = ActiveStrokingState::NoStroke;
        s.layer = {};
        presentException(e);
    }
}

void StrokeCommands::addStrokePoint(cg::Point point, double timestamp, const StrokeData& strokeData,
                                    artwork::Layer* layer, bool isTour)
{
    ActiveStrokingState& s = state();
    // A sample without numbers is skipped and the stroke goes on with the next good one.
    if (!isNumber(strokeData) || s.drawingPhase == ActiveStrokingState::NoStroke)
        return;
    try {
        startLateIfNeeded(strokeData);
        s.strokeInterpreter->addSample(timestamp, toEngine(point), sampleOf(strokeData));
    } catch (const std::exception& e) {
        abortEditingLayer(layer, isTour);
        s.drawingPhase = ActiveStrokingState::NoStroke;
        s.layer = {};
        presentException(e);
    }
}

// Ends the interpreter's input, applies the stroke to the layer and then closes the edit. The edit
// is closed after applyStroke so that what it does to the layer belongs to the edit.
void StrokeCommands::endStroke(double timestamp, const StrokeData& strokeData, const std::vector<cg::Point>* tailCurve,
                               int count, artwork::Layer* layer, bool isTour)
{
    ActiveStrokingState& s = state();
    if (s.drawingPhase != ActiveStrokingState::NoStroke) {
        StrokeData data = strokeData;
        // The end cannot be skipped as a point can, because the edit has to be closed, so a sample
        // with NaN is replaced by fixed values. A stroke still at Begun, say a tap that never had
        // a pressure reading, can then start and end here.
        if (!isNumber(data))
            data = StrokeDataMake(strokeData.isSyntheticPressure, 1, -1, false, 0);
        try {
            startLateIfNeeded(data);
            operators::MediaStrokeInterpreter& interpreter = *s.strokeInterpreter;
            if (data.isCurve) {
                // beginTail must run first, as its result is an argument of endStroke. With a view
                // scale of 2 and a raw velocity of 600 it is given 2 * 600 / 60 = 20.
                const float tail = interpreter.beginTail(timestamp, float(s.viewScale * data.rawVelocity / 60));
                const std::vector<Vec2> points = tailCurve ? enginePoints(*tailCurve, count) : std::vector<Vec2>();
                // Without tail points the interpreter gets a count of 0 and a null pointer.
                interpreter.endStroke(timestamp, int(points.size() / 3), points.empty() ? nullptr : points.data(), tail,
                                      0.5f);
            } else {
                interpreter.endStroke(timestamp);
            }
            // On false the edit is aborted rather than closed, so the stroke leaves no undo step.
            if (interpreter.applyStroke(float(s.viewScale))) {
                endEditingLayer(layer, &interpreter, isTour);
                // A brush counts as used only when its stroke was applied.
                if (s.tool && s.tool->markingType() == kMarkingTypeBrush)
                    recordForAnalytics(s.tool->brushGuid().value_or(""));
            } else {
                abortEditingLayer(layer, isTour);
            }
        } catch (const std::exception& e) {
            abortEditingLayer(layer, isTour);
            s.drawingPhase = ActiveStrokingState::NoStroke;
            s.layer = {};
            presentException(e);
        }
    }
    // Reached after success, after a failure and with no stroke at all.
    s.drawingPhase = ActiveStrokingState::NoStroke;
    s.layer = {};
    // The tool outlives the reset above, so its colour can still be read. Tour strokes and erasers
    // add nothing to the colour history.
    if (!isTour && s.tool && !s.tool->isEraser()) {
        if (auto app = strokeCommandsAppState(); app && app->colorData())
            app->colorData()->addColorToHistory(s.tool->color());
    }
}

void StrokeCommands::cancelStrokeOnLayer(artwork::Layer* layer, bool isTour)
{
    ActiveStrokingState& s = state();
    if (s.drawingPhase != ActiveStrokingState::NoStroke) {
        try {
            // A failing cancel is shown but does not stop the clean-up, as an edit left open would
            // outlive its stroke.
            s.strokeInterpreter->cancelStroke();
        } catch (const std::exception& e) {
            presentException(e);
        }
        abortEditingLayer(layer, isTour);
    }
    s.drawingPhase = ActiveStrokingState::NoStroke;
    s.layer = {};
}

// Opens the undo group for a stroke and tells whether the stroke may start. After true, the group
// has to be closed by endEditingLayer or abortEditingLayer.
bool StrokeCommands::beginEditingLayer(artwork::Layer* layer, const std::shared_ptr<MarkingTool>& markingTool,
                                       bool isTour)
{
    if (isTour) {
        // A tour stroke is recorded straight in the journal of the partition that holds the layer;
        // a layer held by anything else is refused.
        auto* partition = dynamic_cast<artwork::Partition*>(layer->collective());
        if (!partition)
            return false;
        partition->journal().beginGroup();
        partition->journal().mark();
        return true;
    }
    auto edit = strokeCommandsEditState();
    if (!edit)
        return true;
    // Runs before the new edit opens. The argument is false just for watercolor, the medium for
    // which endEditingLayer starts an animation.
    edit->endAnimating(markingTool->markingType() != kMarkingTypeWatercolor);
    // A refused undo group leaves no edit open: the stroke must not start, or its calls would be ignored.
    if (ns::ErrorPtr error = edit->beginEditing(layer, true)) {
        presentError(error);
        return false;
    }
    // Set only once the edit is open, so a refusal above leaves the flag untouched.
    edit->setIsStroking(true);
    return true;
}

// Called from catch blocks, so it swallows or logs a failure of the abort itself instead of adding
// a second error to the one being handled.
void StrokeCommands::abortEditingLayer(artwork::Layer* layer, bool isTour)
{
    if (isTour) {
        if (auto* partition = layer ? dynamic_cast<artwork::Partition*>(layer->collective()) : nullptr) {
            try {
                partition->journal().abortGroup();
            } catch (const std::exception&) {
                // No group was open.
            }
        }
        return;
    }
    if (auto edit = strokeCommandsEditState()) {
        edit->setIsStroking(false);
        if (ns::ErrorPtr aborted = edit->abortEditing())
            ns::logDebug("Stroke's edit not aborted: " + aborted->description());
    }
}

void StrokeCommands::endEditingLayer(artwork::Layer* layer, operators::MediaStrokeInterpreter* strokeInterpreter,
                                     bool isTour)
{
    if (isTour) {
        auto* partition = dynamic_cast<artwork::Partition*>(layer->collective());
        partition->journal().endGroup();
        partition->journal().trimBack();
        return;
    }
    if (auto edit = strokeCommandsEditState()) {
        auto& watercolor = operators::AquarellStrokeInterpreter::instance();
        // Interpreters are shared instances, so comparing addresses tells whether this was a
        // watercolor stroke. Its paint still has to dry, hence an animation for the longest drying
        // time, started before the edit closes.
        if (strokeInterpreter == &watercolor)
            edit->beginAnimating(watercolor.maxDryingTime());
        edit->setIsStroking(false);
        if (ns::ErrorPtr error = edit->endEditing())
            presentError(error);
    }
}

// Set-ups

operators::MediaStrokeInterpreter*
StrokeCommands::setupStrokeInterpreter(artwork::Layer* layer, const std::shared_ptr<MarkingTool>& markingTool,
                                       double scale, bool, bool isStamped)
{
    // Checked before the type, so the eraser wins whatever marking type the tool carries. The
    // unnamed flag is the synthetic pressure, which none of the set-ups receives.
    if (markingTool->isEraser())
        return setupEraseStrokeInterpreter(layer, scale, isStamped);
    switch (markingTool->markingType()) {
    case kMarkingTypePen:
        return setupPenStrokeInterpreter(layer, scale, isStamped);
    case kMarkingTypeLargeCopic:
        return setupLargeMarkerStrokeInterpreter(layer, scale, isStamped);
    case kMarkingTypeSmallCopic:
        return setupSmallMarkerStrokeInterpreter(layer, scale, isStamped);
    case kMarkingTypeBrush:
        // A brush without a GUID is drawn as a large marker. Colour and flow are then those of the
        // large marker tool, not of the brush, since that set-up looks up its tool by type.
        if (auto* brush = setupBrushesStrokeInterpreter(layer, scale, markingTool->brushGuid().value_or("")))
            return brush;
        return setupLargeMarkerStrokeInterpreter(layer, scale, isStamped);
    case kMarkingTypeWatercolor:
        return setupWatercolorStrokeInterpreter(layer, scale, isStamped);
    default:
        // Takes the pencil and each type without a case of its own.
        return setupPencilStrokeInterpreter(layer, scale, isStamped);
    }
}

// Rebuilds all parameters from the settings at each stroke, so a changed setting counts from the
// next stroke on.
operators::MediaStrokeInterpreter* StrokeCommands::setupPencilStrokeInterpreter(artwork::Layer* layer, double scale,
                                                                                bool)
{
    const auto tool = toolOfType(kMarkingTypePencil);
    const PencilSettings& p = *settings().pencil();
    operators::PencilStrokeInterpreter::Parameters parameters;
    // The filter gets the view scale of the begin; a zoom during the stroke does not reach it.
    parameters.filter.assign(settings().inputSmoothing().c_str(), float(scale));
    parameters.width.assign(float(p.velocityMinWidth()), float(p.velocityMaxWidth()), float(p.pressureMinWidth()),
                            float(p.pressureMaxWidth()));
    // One constant stands where the line's width has a velocity range; the pressure limits are the
    // same as for the line.
    parameters.dotWidth.assign(1.3f, float(p.pressureMinWidth()), float(p.pressureMaxWidth()));
    parameters.flow.assign(float(p.velocityMinFlow()), float(p.velocityMaxFlow()), float(p.pressureMinFlow()),
                           float(p.pressureMaxFlow()));
    parameters.dotFlow.assign(1.0f, float(p.pressureMinDotFlow()), float(p.pressureMaxDotFlow()));
    parameters.taper.parse(p.tailShape().c_str());

    auto& interpreter = operators::PencilStrokeInterpreter::instance();
    interpreter.setParameters(parameters);
    interpreter.setPostFit(false);
    interpreter.setClipRect(canvasRect());
    // The layer's width is 1 here; the tool's width arrives with each sample instead, through
    // sampleOf.
    interpreter.setupStroke(
        layer, strokeLayer(colorVector(tool), 1.0f, shapes::Shading(shapes::PencilShading(1)), toolBlending(tool)),
        float(tool->flow()));
    return &interpreter;
}

operators::MediaStrokeInterpreter* StrokeCommands::setupPenStrokeInterpreter(artwork::Layer* layer, double scale,
                                                                             bool stamped)
{
    const auto tool = toolOfType(kMarkingTypePen);
    const PenSettings& p = *settings().pen();
    operators::PenStrokeInterpreter::Parameters parameters;
    parameters.filter.assign(settings().inputSmoothing().c_str(), float(scale));
    parameters.width.assign(float(p.velocityMinWidth()), float(p.velocityMaxWidth()), float(p.pressureMinWidth()),
                            float(p.pressureMaxWidth()));
    parameters.dotWidth.assign(1.0f, float(p.pressureMinWidth()), float(p.pressureMaxWidth()));
    parameters.flow.assign(float(p.velocityMinFlow()), float(p.velocityMaxFlow()), float(p.pressureMinFlow()),
                           float(p.pressureMaxFlow()));
    parameters.dotFlow.assign(1.2f, float(p.pressureMinDotFlow()), float(p.pressureMaxDotFlow()));
    // Stamped strokes, and pens whose shape setting is blank, go on with this plain bulb.
    parameters.bulb.assign();
    if (!stamped) {
        const std::string shape = p.bulbShape();
        if (shape.find_first_not_of(" \t\r\n") != std::string::npos) {
            // Sizes and flows are both read against these same four widths, so the two settings
            // must be written for the same steps.
            static const float widths[4] = {1, 3.5f, 10, 100};
            parameters.bulb.enabled = 1;
            parameters.bulb.parseSizes(widths, shape);
            parameters.bulb.parseFlows(widths, p.bulbFlow());
        }
    }

    // The eraser's pen uses this same instance, so each set-up has to replace the parameters in
    // full, or one tool would draw with the other's.
    auto& interpreter = operators::PenStrokeInterpreter::instance(0);
    interpreter.setParameters(parameters);
    interpreter.setPostFit(false);
    interpreter.setClipRect(canvasRect());
    interpreter.setupStroke(
        layer, strokeLayer(colorVector(tool), 1.0f, shapes::Shading(shapes::PenShading(1)), toolBlending(tool)),
        float(tool->flow()));
    return &interpreter;
}

operators::MediaStrokeInterpreter* StrokeCommands::setupEraseStrokeInterpreter(artwork::Layer* layer, double scale,
                                                                               bool stamped)
{
    std::vector<operators::MediaStrokeInterpreter*> interpreters;
    // A layer without children has nothing to erase, so no pen is set up; the eraser still takes
    // the stroke through its begin and end.
    if (layer->numChildren() > 0)
        interpreters.push_back(setupEraserPenStrokeInterpreter(layer, scale, stamped));
    auto& erase = operators::EraseStrokeInterpreter::instance();
    erase.setMinimumVelocity(float(settings().eraser()->minimumVelocity()));
    // Set even when the list is empty, since the shared eraser would otherwise keep the pen of an
    // earlier stroke.
    erase.setInterpreters(interpreters);
    return &erase;
}

operators::MediaStrokeInterpreter* StrokeCommands::setupEraserPenStrokeInterpreter(artwork::Layer* layer, double scale,
                                                                                   bool)
{
    const auto tool = toolOfType(kMarkingTypeEraser);
    const EraserSettings& e = *settings().eraser();
    operators::PenStrokeInterpreter::Parameters parameters;
    parameters.filter.assign(settings().inputSmoothing().c_str(), float(scale));
    parameters.width.assign(float(e.velocityMinWidth()), float(e.velocityMaxWidth()), float(e.pressureMinWidth()),
                            float(e.pressureMaxWidth()));
    parameters.dotWidth.assign(float(e.velocityDotWidth()), float(e.pressureDotMinWidth()),
                               float(e.pressureDotMaxWidth()));
    // The flow does not vary, so pressure and velocity change how wide the eraser is and not how
    // strongly it erases.
    parameters.flow.assign(1, 1, 1, 1);
    parameters.dotFlow.assign(1, 1, 1);
    parameters.bulb.assign();

    auto& interpreter = operators::PenStrokeInterpreter::instance(0);
    interpreter.setParameters(parameters);
    interpreter.setPostFit(false);
    interpreter.setClipRect(canvasRect());
    // The erase blend decides the result, so the colour is a fixed opaque white and not the
    // tool's.
    interpreter.setupStroke(
        layer,
        strokeLayer(Vec4{1, 1, 1, 1}, 1.0f, shapes::Shading(shapes::PenShading(1)), shapes::BlendModeErase::get()),
        float(tool->flow()));
    return &interpreter;
}

operators::MediaStrokeInterpreter* StrokeCommands::setupLargeMarkerStrokeInterpreter(artwork::Layer* layer,
                                                                                     double scale, bool stamped)
{
    const auto tool = toolOfType(kMarkingTypeLargeCopic);
    const MarkerSettings& m = *settings().marker();
    operators::CopicStrokeInterpreter::Parameters parameters;
    parameters.filter.assign(settings().inputSmoothing().c_str(), float(scale));
    parameters.width.assign(float(m.tip1VelocityMinWidth()), float(m.tip1VelocityMaxWidth()),
                            float(m.tip1PressureMinWidth()), float(m.tip1PressureMaxWidth()));
    parameters.dotWidth.assign(0.9f, float(m.tip1PressureMinWidth()), float(m.tip1PressureMaxWidth()));
    parameters.flow.assign(float(m.tip1VelocityMinFlow()), float(m.tip1VelocityMaxFlow()),
                           float(m.tip1PressureMinFlow()), float(m.tip1PressureMaxFlow()));
    parameters.dotFlow.assign(1.56f, float(m.tip1PressureMinDotFlow()), float(m.tip1PressureMaxDotFlow()));
    // Stamped strokes keep this plain start; the factor, duration and dilation from the settings
    // are for drawn ones.
    parameters.start.assign();
    if (!stamped)
        parameters.start.assign(1.0f, float(m.tip1StartFlowFactor()), float(m.tip1StartDuration()),
                                float(m.tip1StartDilation()));
    parameters.end = operators::CopicStrokeInterpreter::EndDynamics();
    // joinPatching receives raw pointers into these lists, so they are locals that live until
    // after setParameters.
    const MarkerSettings::CornerList ratios = m.tip1CornerPatchAspectRatios();
    const MarkerSettings::CornerList widths = m.tip1CornerPatchWidthFactors();
    const MarkerSettings::CornerList pressures = m.tip1CornerPatchPressureFactors();
    // 20 and 160 degrees; the curvature window grows with the zoom, its angle is 45 degrees.
    parameters.joinPatching.assign(0.34906584f, 2.79252672f, ratios.data(), widths.data(), pressures.data());
    // The window is 20 at a scale of 1 and 40 at a scale of 2.
    parameters.curvatureLimit.assign(32, 16, 0.785398185f, float(20 * scale), 0.5f);

    auto& interpreter = operators::CopicStrokeInterpreter::instance();
    interpreter.setParameters(parameters);
    interpreter.setClipRect(canvasRect());
    interpreter.setupStroke(
        layer, strokeLayer(colorVector(tool), 1.0f, shapes::Shading(shapes::MarkerShading(3, -1)), toolBlending(tool)),
        float(tool->flow()));
    return &interpreter;
}

// Uses the same interpreter as the large marker, so everything that differs between the two tips
// has to be in the parameters or the stroke layer given here.
operators::MediaStrokeInterpreter* StrokeCommands::setupSmallMarkerStrokeInterpreter(artwork::Layer* layer,
                                                                                     double scale, bool stamped)
{
    const auto tool = toolOfType(kMarkingTypeSmallCopic);
    const MarkerSettings& m = *settings().marker();
    operators::CopicStrokeInterpreter::Parameters parameters;
    parameters.filter.assign(settings().inputSmoothing().c_str(), float(scale));
    parameters.width.assign(float(m.tip2VelocityMinWidth()), float(m.tip2VelocityMaxWidth()),
                            float(m.tip2PressureMinWidth()), float(m.tip2PressureMaxWidth()));
    // The dot is narrower than the line at the same pressure: a width of 10 in the settings
    // becomes 0.8 * 10 = 8.
    parameters.dotWidth.assign(0.8f, float(0.8 * m.tip2PressureMinWidth()), float(0.8 * m.tip2PressureMaxWidth()));
    parameters.flow.assign(float(m.tip2VelocityMinFlow()), float(m.tip2VelocityMaxFlow()),
                           float(m.tip2PressureMinFlow()), float(m.tip2PressureMaxFlow()));
    parameters.dotFlow.assign(2.28f, float(m.tip2PressureMinDotFlow()), float(m.tip2PressureMaxDotFlow()));
    parameters.start.assign();
    if (!stamped) {
        // Start width and duration are both read against these four widths, where the large marker
        // takes single numbers.
        static const float widths[4] = {4, 15, 30, 100};
        parameters.start.parseWidths(widths, m.tip2StartWidth());
        parameters.start.parseDurations(widths, m.tip2StartDuration());
        parameters.start.setDilation(float(m.tip2StartDilation()));
    }
    // The second value follows the zoom: 50 at a scale of 1, 100 at 2.
    parameters.end.assign(float(m.tip2EndMomentum()), float(50 * scale), float(m.tip2EndScale()),
                          float(m.tip2EndPower()));
    // This tip takes no corner or curvature figures, unlike the large marker, and both stay at
    // their defaults.
    parameters.joinPatching.assign();
    parameters.curvatureLimit = operators::CopicStrokeInterpreter::CurvatureLimit();

    auto& interpreter = operators::CopicStrokeInterpreter::instance();
    interpreter.setParameters(parameters);
    interpreter.setClipRect(canvasRect());
    interpreter.setupStroke(
        layer, strokeLayer(colorVector(tool), 1.0f, shapes::Shading(shapes::MarkerShading(2, -1)), toolBlending(tool)),
        float(tool->flow()));
    return &interpreter;
}

operators::MediaStrokeInterpreter* StrokeCommands::setupBrushesStrokeInterpreter(artwork::Layer* layer, double,
                                                                                 const std::string& brushGuid)
{
    // Null tells setupStrokeInterpreter to fall back to the large marker.
    if (brushGuid.empty())
        return nullptr;
    const auto tool = toolOfType(kMarkingTypeBrush);

    std::optional<shapes::BrushesShading> shading;
    auto model = Model::instance();
    auto contents = model ? model->pageContents() : nullptr;
    // A page with its own brushes manager is the sole source, so it draws with the brush it
    // carries even if the library holds one with the same GUID.
    if (auto project = contents ? contents->brushesManager() : nullptr) {
        shading = project->brushWithGUID(brushGuid);
    } else {
        auto library = BrushesManager::instance();
        std::optional<ns::URL> archive = library ? library->archiveForGUID(brushGuid) : std::nullopt;
        shading = archive ? shapes::BrushesShading(brushGuid, archive->path()) : shapes::BrushesShading("", "");
    }
    // A flow the user left at the brush's own stays the brush's, so the brush may change it later.
    if (rounded100(tool->flow()) != rounded100(tool->defaultFlow()))
        shading->setFlow(float(tool->flow()));
    // Comes after the flow is settled, so the stroker is configured with the flow this stroke
    // uses.
    renderer::BrushesStroker::configure(*shading);

    auto& interpreter = operators::BrushesStrokeInterpreter::instance();
    // The tool's width goes into the layer here. Neither the scale nor the stamp flag is used, so
    // a stamped brush stroke is set up like a drawn one.
    interpreter.setupStroke(
        layer, strokeLayer(colorVector(tool), float(tool->width()), shapes::Shading(*shading), toolBlending(tool)));
    return &interpreter;
}

operators::MediaStrokeInterpreter* StrokeCommands::setupWatercolorStrokeInterpreter(artwork::Layer* layer, double, bool)
{
    const auto tool = toolOfType(kMarkingTypeWatercolor);
    auto& interpreter = operators::AquarellStrokeInterpreter::instance();
    interpreter.setClipRect(canvasRect());
    // Blending is always normal: the tool's own choice is not looked at.
    interpreter.setupStroke(layer,
                            strokeLayer(colorVector(tool), float(tool->width()),
                                        shapes::Shading(shapes::AquarellShading()), shapes::BlendModeNormal::get()),
                            float(tool->flow()));
    return &interpreter;
}

// colorVector reads elements 0 to 3 without a check, so the list must keep these four in this
// order.
std::vector<float> StrokeCommands::toolColor(const std::shared_ptr<MarkingTool>& tool)
{
    const cg::Color c = tool->color();
    return {float(c.red), float(c.green), float(c.blue), float(c.alpha)};
}

// Null stands for a blending without a case here, and goes to the stroke layer as it is.
const shapes::BlendModeDefinition* StrokeCommands::toolBlending(const std::shared_ptr<MarkingTool>& tool)
{
    switch (tool->blending()) {
    case kBlendModeNormal:
        return shapes::BlendModeNormal::get();
    case kBlendModePigment:
        return shapes::BlendModePigment::get();
    case kBlendModeMinMul:
        return shapes::BlendModeMinMul::get();
    default:
        return nullptr;
    }
}

void StrokeCommands::recordForAnalytics(const std::string& brushGuid)
{
    auto model = Model::instance();
    // A run of strokes with one brush is reported once: for library brushes A, A, B, A there are
    // three reports.
    if (!model || brushGuid == model->lastUsedLibraryBrushGuid())
        return;
    auto brushes = BrushesManager::instance();
    ns::DictionaryPtr info = brushes ? brushes->getBrushInfo(brushGuid) : nullptr;
    if (!info)
        return;
    const std::string* libraryId = info->objectForKey("libraryId").string();
    const std::string* elementId = info->objectForKey("elementId").string();
    auto manager = VoruzaLibraryManager::sharedInstance();
    if (!libraryId || !elementId || !manager)
        return;
    auto library = manager->libraryWithId(*libraryId);
    auto element = library ? library->elementWithId(*elementId) : nullptr;
    if (!element)
        return;
    // Stored only once the element is found, so a brush outside the libraries is looked up again
    // at each stroke and does not replace the last one reported.
    model->setLastUsedLibraryBrushGuid(brushGuid);
    manager->reportElementUsed(library, element, nullptr, "brushedStroke");
}

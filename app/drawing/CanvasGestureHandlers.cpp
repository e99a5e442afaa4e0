/*
 * Turns what the canvas's gesture recognizers report into stroke, view transform and history
 * commands. A stroke runs through begin, continue and end: samples are converted from view to
 * target coordinates, put onto the ruler's path while one is traced, and sent on with pressure
 * data. Pan and pinch share one view transform, opened by whichever starts first and closed once
 * neither panning_ nor scaling_ is set. A long redo history holds a finished stroke open until an
 * alert is answered. The three-finger press scrubs through the history and cancels a running pan
 * or pinch.
 */
#include "app/drawing/CanvasGestureHandlers.h"

#include "app/drawing/DrawingScreenHost.h"
#include "app/drawing/GestureController.h"
#include "app/drawing/commands/HistoryCommands.h"
#include "app/drawing/MultiFingerPressGestureRecognizer.h"
#include "app/drawing/state/PageEditState.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/drawing/PellocContainerView.h"
#include "app/drawing/commands/StrokeCommands.h"
#include "app/drawing/commands/TransformDrawingCommands.h"
#include "app/model/AppData.h"
#include "app/model/AppDataConstants.h"
#include "app/model/AppSettings.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "device/STYFingerStylus.h"
#include "device/STYStylus.h"
#include "device/STYStylusManager.h"
#include "device/STYUIStylusStrokeGestureRecognizer.h"
#include "device/STYUIStylusTapGestureRecognizer.h"
#include "device/kit/VoruzaDevice.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "kit/Localization.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/DisplayLink.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using State = ui::GestureRecognizerState;

namespace {

constexpr std::int32_t kEraserType = 2;
// Committing a stroke drops the redo steps; this many is worth asking about first.
constexpr std::int64_t kRedoStepsWorthAsking = 40;

bool endedOrCancelled(const ui::GestureRecognizer& r)
{
    return r.state() == State::Ended || r.state() == State::Cancelled;
}

std::shared_ptr<AppState> appState()
{
    auto data = Model::instance()->appData();
    return data ? data->appState() : nullptr;
}

double viewScale(const PellocCanvasView* canvas)
{
    return canvas ? twk::CGAffineTransformGetScale(canvas->viewToTargetTransform()) : 0.0;
}

} // namespace

std::shared_ptr<CanvasGestureHandlers>
CanvasGestureHandlers::initWithController(const std::shared_ptr<GestureController>& controller)
{
    // The shared pointer must exist before createStrokeAlertView runs, because that passes
    // weak_from_this() to the alert, which would be empty inside a constructor.
    std::shared_ptr<CanvasGestureHandlers> h(new CanvasGestureHandlers());
    h->gestureController_ = controller;
    h->straven_ = VoruzaDevice::sharedInstance()->straven();
    h->createStrokeAlertView();
    return h;
}

void CanvasGestureHandlers::createStrokeAlertView()
{
    strokeAlertView_ = ui::AlertView::create(
        twk::LocalizeZString("$$$/CanvasGestureHandlers/StrokeAlert/Title=Erase History?"),
        twk::LocalizeZString("$$$/CanvasGestureHandlers/StrokeAlert/Message=Drawing will erase your history back to "
                             "this point. Are you sure?"),
        weak_from_this(), {}, {});
    // The order of the buttons matters: alertViewClickedButtonAtIndex takes index 0 as consent and
    // any other index as a refusal.
    strokeAlertView_->addButtonWithTitle(TWKAlertPresenterStrings::alertPresenterOkButton());
    strokeAlertView_->addButtonWithTitle(TWKAlertPresenterStrings::alertPresenterCancelButton());
}

// Looked up afresh on each call, and null as soon as the controller, its container or the canvas
// is missing. The controller is held weakly, so it may go away before this object does.
std::shared_ptr<PellocCanvasView> CanvasGestureHandlers::canvasView() const
{
    auto controller = gestureController_.lock();
    auto container = controller ? controller->pellocContainerView() : nullptr;
    return container ? container->canvasView() : nullptr;
}

bool CanvasGestureHandlers::implements(const char* name) const
{
    return std::strcmp(name, "handleTapGesture:") != 0 && std::strcmp(name, "handleRotateGesture:") != 0;
}

// Decides by application mode which recognizers may start. The eyedropper lets the view be moved
// and zoomed, image editing adds the plain pan, and drawing admits everything but that pan,
// provided implements accepts the handler's name. Other modes, or a model with no page being
// edited, admit nothing.
bool CanvasGestureHandlers::gestureRecognizerShouldBegin(ui::GestureRecognizer& r)
{
    auto model = Model::instance();
    auto controller = gestureController_.lock();
    if (!model->pageEditState() || !controller) {
        return false;
    }
    const void* p = &r;
    const bool viewGesture = p == controller->twoFingerPressGesture().get() ||
                             p == controller->twoFingerPanGesture().get() || p == controller->pinchGesture().get();
    switch (model->appMode()) {
    case AppMode::Eyedropper:
        return viewGesture;
    case AppMode::Image:
        return viewGesture || p == controller->panGesture().get();
    case AppMode::Drawing:
        return p != controller->panGesture().get() && implements(controller->handlerForGestureRecognizer(r));
    default:
        return false;
    }
}

bool CanvasGestureHandlers::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    ui::GestureRecognizer& r, ui::GestureRecognizer& other)
{
    auto controller = gestureController_.lock();
    if (!controller) {
        return false;
    }
    // Both recognizers must be in the same set, in either order. Two-finger pan and pinch may run
    // together, as may two-finger press and two-finger pan, but two-finger press and pinch share
    // no set and so exclude each other as far as this answer goes.
    auto among = [&](std::initializer_list<const ui::GestureRecognizer*> set) {
        auto in = [&](const ui::GestureRecognizer* g) { return std::find(set.begin(), set.end(), g) != set.end(); };
        return in(&r) && in(&other);
    };
    const ui::GestureRecognizer* twoPan = controller->twoFingerPanGesture().get();
    const ui::GestureRecognizer* pinch = controller->pinchGesture().get();
    return among({twoPan, pinch, controller->threeFingerPressGesture().get()}) ||
           (Model::instance()->appMode() == AppMode::Image && among({controller->panGesture().get(), pinch})) ||
           among({controller->twoFingerPressGesture().get(), twoPan});
}

std::int32_t CanvasGestureHandlers::velocityType(const std::shared_ptr<MarkingTool>& tool)
{
    // A missing tool becomes -1, which falls outside 0 to 6 and gives velocity type 0, as does a
    // type of 7 or more.
    const std::int32_t type = tool ? tool->markingType() : -1;
    return type >= 0 && type <= 6 ? 1 : 0;
}

// Builds the pressure data for one sample and feeds the velocity stylus on the way. It reads
// activeMarkingTool_, so callers choose the tool first. isNewStroke also sets up the velocity
// stylus again and is passed to the filters.
StrokeData CanvasGestureHandlers::strokeDataAndStylusUpdate(cg::Point point, double timestamp, bool isNewStroke,
                                                            bool isTap, bool isCurve, ui::GestureRecognizer& gesture)
{
    auto manager = STYStylusManager::instance();
    if (isNewStroke) {
        double maxVelocity = 0;
        if (auto data = Model::instance()->appData(); data && data->appSettings()) {
            maxVelocity = data->appSettings()->maxVelocity();
        }
        manager->updateVelocityStylus(velocityType(activeMarkingTool_), 0.6, 0, maxVelocity);
    }
    auto* stylusGesture = dynamic_cast<STYUIStylusGestureRecognizer*>(&gesture);
    // Pressure counts as synthetic until a stylus gesture and an active stylus that measures
    // pressure are both present. A finger, or a stylus without pressure, therefore stays
    // synthetic.
    bool synthetic = true;
    if (stylusGesture && stylusGesture->isStylusGesture()) {
        auto stylus = manager->activeStylus();
        synthetic = !(stylus && stylus->isPressureStylus());
    }
    double rawVelocity = 0;
    if (auto* stroke = dynamic_cast<STYUIStylusStrokeGestureRecognizer*>(&gesture)) {
        const float vx = static_cast<float>(stroke->velocity().x);
        const float vy = static_cast<float>(stroke->velocity().y);
        // The length of the velocity vector: components 3 and 4 give 5. Gestures other than the
        // stroke recognizer leave it at 0.
        rawVelocity = std::sqrt(vx * vx + vy * vy);
    }
    // An eraser stroke takes its pressure from velocity even under a pressure stylus; an eraser
    // tap is exempt and may keep the measured value.
    if (!isTap && activeMarkingTool_ && activeMarkingTool_->markingType() == kEraserType) {
        synthetic = true;
    }
    auto velocityStylus = manager->velocityStylus();
    if (synthetic || !stylusGesture) {
        // In the synthetic case the velocity stylus supplies the pressure itself and the separate
        // velocity field is set to -1. In the measured case below, the gesture supplies the
        // pressure and the velocity stylus fills the velocity field.
        const double pressure =
            velocityStylus ? velocityStylus->getFilteredPressure(point, timestamp, isNewStroke, false) : 0.0;
        return StrokeDataMake(true, pressure, -1, isCurve, rawVelocity);
    }
    const double pressure = stylusGesture->getFilteredPressure(point, timestamp, isNewStroke, false);
    const double velocity =
        velocityStylus ? velocityStylus->getFilteredPressure(point, timestamp, isNewStroke, false) : 0.0;
    return StrokeDataMake(false, pressure, velocity, isCurve, rawVelocity);
}

void CanvasGestureHandlers::handleStylusStrokeGesture(ui::GestureRecognizer& r)
{
    auto canvas = canvasView();
    auto* stroke = dynamic_cast<STYUIStylusStrokeGestureRecognizer*>(&r);
    if (!canvas || !stroke) {
        return;
    }
    switch (r.state()) {
    case State::Began:
        strokeChangedCounter_ = stroke->strokeChangedCounter();
        if (straven_) {
            // The ruler has to start before beginStroke, which asks tracePath whether to put the
            // first point onto the ruler.
            straven_->beginDrawingUsingStravenAtPoint(stroke->firstTouchPoint(), canvas.get());
        }
        beginStroke(*canvas, r);
        // The stroke begins at the first touch point, and the pen may have moved on by the time
        // the gesture is recognized. This adds the current position; if it equals the first point,
        // continueStroke returns at once.
        continueStroke(*canvas, r);
        break;
    case State::Changed:
        if (stroke->strokeChangedCounter() != strokeChangedCounter_) {
            // The touch changed kind (pen tip, eraser end, finger): start over with the tool that now applies.
            strokeChangedCounter_ = stroke->strokeChangedCounter();
            StrokeCommands::cancel();
            beginStroke(*canvas, r);
        }
        continueStroke(*canvas, r);
        break;
    case State::Ended:
        // The stroke ends before the ruler does, because endStroke still reads the traced path to
        // work out the tail.
        endStroke(*canvas, r);
        if (straven_) {
            straven_->endDrawingUsingStraven();
        }
        break;
    case State::Cancelled:
        cancelStroke();
        if (straven_) {
            straven_->endDrawingUsingStraven();
        }
        break;
    default:
        break;
    }
}

// Starts a stroke at the recognizer's first touch, not at its current location. It also runs in
// mid-gesture, after a cancel, when the kind of touch or the source of pressure changes, so it
// resets the previous points, the tool and the pressure flag.
void CanvasGestureHandlers::beginStroke(PellocCanvasView& view, ui::GestureRecognizer& sender)
{
    auto& stroke = static_cast<STYUIStylusStrokeGestureRecognizer&>(sender);
    const cg::Point p = stroke.firstTouchPoint();
    const double t = stroke.firstTouchTimestamp();
    cg::Point target = view.viewToTarget(p);
    const double scale = viewScale(&view);
    previousTouchPoint_ = p;
    previousPreviousTouchPoint_ = p;
    activeMarkingTool_ = nullptr;
    if (auto state = appState()) {
        if (stroke.isEraserGesture()) {
            // Looked up with find, so a missing eraser leaves the tool null and adds no entry to
            // the map.
            auto it = state->availableMarkingTools().find(kEraserType);
            activeMarkingTool_ = it != state->availableMarkingTools().end() ? it->second : nullptr;
        } else {
            activeMarkingTool_ = state->currentMarkingTool();
        }
    }
    const StrokeData data = strokeDataAndStylusUpdate(p, t, true, false, false, sender);
    // Remembered for the whole stroke; continueStroke compares later samples with it and starts
    // over when they differ.
    isStrokeUsingSyntheticPressure_ = data.isSyntheticPressure;
    if (auto path = tracePath()) {
        target = ontoTracePath(*path, p, view);
    }
    StrokeCommands::begin(target, t, scale, data, activeMarkingTool_);
}

std::shared_ptr<VoruzaDeviceVectorPath> CanvasGestureHandlers::tracePath() const
{
    return straven_ ? straven_->currentTracePath() : nullptr;
}

cg::Point CanvasGestureHandlers::ontoTracePath(const VoruzaDeviceVectorPath& path, cg::Point p,
                                               const PellocCanvasView& view) const
{
    if (path.segments().empty()) {
        return view.viewToTarget(p);
    }
    // The nearest point is sought in view coordinates, where both the path and the touch lie, and
    // converted to target coordinates afterwards. A path without segments leaves the touch where
    // it is.
    return view.viewToTarget(path.pointForPathOffset(path.closestPathOffestToPoint(p)));
}

// Flattens a path into three target points per segment: two control points and the end. Callers
// rely on this when they divide the size by 3 to get the number of curves, so 2 segments give 6
// points.
std::vector<cg::Point> CanvasGestureHandlers::pathPoints(const VoruzaDeviceVectorPath& path,
                                                         const PellocCanvasView& view)
{
    std::vector<cg::Point> points;
    const auto segments = path.segments();
    points.reserve(segments.size() * 3);
    for (const auto& segment : segments) {
        cg::Point control1, control2, end;
        if (auto* line = dynamic_cast<const VoruzaDeviceVectorSegmentLine*>(segment.get())) {
            // A straight line becomes a curve whose control points lie at its thirds: from 0 to 9
            // they are 3 and 6, with the end at 9.
            control1 = twk::CGInterpolatePoints(line->start(), line->end(), 1.0 / 3);
            control2 = twk::CGInterpolatePoints(line->start(), line->end(), 2.0 / 3);
            end = line->end();
        } else if (auto* curve = dynamic_cast<const VoruzaDeviceVectorSegmentBezierCurve*>(segment.get())) {
            control1 = curve->control1();
            control2 = curve->control2();
            end = curve->end();
        }
        // Each curve carries on from the previous end, so a segment's start is never sent.
        points.push_back(view.viewToTarget(control1));
        points.push_back(view.viewToTarget(control2));
        points.push_back(view.viewToTarget(end));
    }
    return points;
}

void CanvasGestureHandlers::continueStroke(PellocCanvasView& view, ui::GestureRecognizer& sender)
{
    auto& stroke = static_cast<STYUIStylusStrokeGestureRecognizer&>(sender);
    const cg::Point p = stroke.locationInView(&view);
    const double t = stroke.currentTouchTimestamp();
    // A pen that has not moved adds nothing, so repeated events at one place put no duplicate
    // points into the stroke.
    if (p == previousTouchPoint_) {
        return;
    }
    auto restartOnPressureChange = [&](const StrokeData& data) {
        // Measured and synthetic pressure never mix in one stroke.
        if (data.isSyntheticPressure != isStrokeUsingSyntheticPressure_) {
            StrokeCommands::cancel();
            beginStroke(view, sender);
        }
    };
    cg::Point target;
    if (auto path = tracePath()) {
        // Along the ruler: the stretch of its path the pen covered since the last sample, as one batch.
        auto traced = straven_->pathTracedFromPoint(previousTouchPoint_, p);
        const std::vector<cg::Point> points = traced ? pathPoints(*traced, view) : std::vector<cg::Point>{};
        const StrokeData data = strokeDataAndStylusUpdate(p, t, false, false, true, sender);
        restartOnPressureChange(data);
        if (!points.empty()) {
            StrokeCommands::addCurve(points, static_cast<int>(points.size() / 3), t, data);
            // The last traced point stands for the pen from here on, so the eraser indicator below
            // sits on the ruler and not beside it.
            target = points.back();
        } else {
            target = ontoTracePath(*path, p, view);
        }
    } else {
        target = view.viewToTarget(p);
        const StrokeData data = strokeDataAndStylusUpdate(p, t, false, false, false, sender);
        restartOnPressureChange(data);
        StrokeCommands::addPoint(target, t, data);
    }

    auto editState = Model::instance()->pageEditState();
    double width = 0;
    if (activeMarkingTool_ && activeMarkingTool_->markingType() == kEraserType && editState &&
        editState->getStrokeWidth(&width)) {
        // The stroke width is scaled by the view's zoom to get its size on screen: a width of 10
        // at a scale of 2 gives 20.
        const double size = width * twk::CGAffineTransformGetScale(editState->viewTransform());
        auto controller = gestureController_.lock();
        if (auto container = controller ? controller->pellocContainerView() : nullptr) {
            const cg::Point centre = view.convertPointToView(view.targetToView(target), container.get());
            container->updateEraserIndicatorSize(size, centre);
        }
    }
    // The last two distinct points are kept because endStroke derives the pen's direction from
    // them. The older one must be saved before the newer one is overwritten.
    previousPreviousTouchPoint_ = previousTouchPoint_;
    previousTouchPoint_ = p;
}

void CanvasGestureHandlers::endStroke(PellocCanvasView& view, ui::GestureRecognizer& sender)
{
    auto& stroke = static_cast<STYUIStylusStrokeGestureRecognizer&>(sender);
    const bool tracing = tracePath() != nullptr;
    std::vector<cg::Point> tail;
    if (tracing) {
        // The ruler carries the stroke on beyond the pen's last sample, the way the pen was going.
        auto rest = straven_->subPathOnTracedPathBeyondStartingPoint(previousTouchPoint_, previousPreviousTouchPoint_);
        tail = rest ? pathPoints(*rest, view) : std::vector<cg::Point>{};
        tailPathSegmentCount_ = static_cast<std::int64_t>(tail.size() / 3);
    }
    // tracing goes in as isCurve, and that flag later tells the alert handler which form of
    // StrokeCommands::end to call.
    const StrokeData data =
        strokeDataAndStylusUpdate(stroke.firstTouchPoint(), ca::mediaTime(), false, false, tracing, sender);
    auto editState = Model::instance()->pageEditState();
    // With 40 or more redo steps the stroke is left open and its data and tail are stored until
    // the user answers; with 39 it ends at once. Nothing is sent to StrokeCommands in the waiting
    // case.
    if (editState && editState->redoCountDrawingLayers() >= kRedoStepsWorthAsking) {
        tailPathPointsBeforeAlert_ = tail;
        waitForAlert(data);
        return;
    }
    if (tracing) {
        StrokeCommands::end(ca::mediaTime(), data, tail, static_cast<int>(tailPathSegmentCount_));
    } else {
        StrokeCommands::end(ca::mediaTime(), data);
    }
}

// Keeps the data with which the stroke will be ended and shows the history slider beside the
// question. The stroke itself stays begun until alertViewClickedButtonAtIndex ends or cancels it.
void CanvasGestureHandlers::waitForAlert(const StrokeData& data)
{
    strokeDataBeforeAlert_ = data;
    strokeAlertView_->show();
    if (auto host = DrawingScreenHost::current()) {
        host->showHistorySlider(true, true);
    }
}

// Draws a whole stroke from one tap: begin and end follow each other with no points between,
// unless the redo history is long enough to ask first.
void CanvasGestureHandlers::tapStroke(PellocCanvasView& view, ui::GestureRecognizer& sender)
{
    const cg::Point p = sender.locationInView(&view);
    cg::Point target = view.viewToTarget(p);
    const double scale = viewScale(&view);
    activeMarkingTool_ = nullptr;
    auto* stylus = dynamic_cast<STYUIStylusGestureRecognizer*>(&sender);
    if (auto state = appState()) {
        if (stylus && stylus->isEraserGesture()) {
            auto it = state->availableMarkingTools().find(kEraserType);
            activeMarkingTool_ = it != state->availableMarkingTools().end() ? it->second : nullptr;
        } else {
            activeMarkingTool_ = state->currentMarkingTool();
        }
    }
    const double now = ca::mediaTime();
    const StrokeData data = strokeDataAndStylusUpdate(p, now, false, true, false, sender);
    if (straven_) {
        // The ruler is opened just long enough to put the tap onto its path, then closed again
        // before the stroke begins.
        straven_->beginDrawingUsingStravenAtPoint(p, &view);
        if (auto path = tracePath()) {
            target = ontoTracePath(*path, p, view);
        }
        straven_->endDrawingUsingStraven();
    }
    StrokeCommands::begin(target, now, scale, data, activeMarkingTool_);
    auto editState = Model::instance()->pageEditState();
    if (editState && editState->redoCountDrawingLayers() >= kRedoStepsWorthAsking) {
        tailPathPointsBeforeAlert_.clear();
        waitForAlert(data);
        return;
    }
    StrokeCommands::end(ca::mediaTime(), data);
}

void CanvasGestureHandlers::cancelStroke()
{
    StrokeCommands::cancel();
}

void CanvasGestureHandlers::handleStylusTapGesture(ui::GestureRecognizer& r)
{
    if (auto canvas = canvasView()) {
        tapStroke(*canvas, r);
    }
}

void CanvasGestureHandlers::alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex)
{
    if (&alertView != strokeAlertView_.get()) {
        return;
    }
    if (auto host = DrawingScreenHost::current()) {
        host->showHistorySlider(false, true);
    }
    // Refusing cancels the stroke that was held open, which leaves the redo steps unspent.
    if (buttonIndex != 0) {
        StrokeCommands::cancel();
        return;
    }
    // A stroke along the ruler needs its stored tail and segment count to finish; a tap or a
    // freehand stroke ends with the data alone.
    if (strokeDataBeforeAlert_.isCurve) {
        StrokeCommands::end(ca::mediaTime(), strokeDataBeforeAlert_, tailPathPointsBeforeAlert_,
                            static_cast<int>(tailPathSegmentCount_));
    } else {
        StrokeCommands::end(ca::mediaTime(), strokeDataBeforeAlert_);
    }
}

void CanvasGestureHandlers::cancelGesture(ui::GestureRecognizer* r)
{
    if (r && r->isEnabled()) {
        // Disabling a recognizer makes it drop the gesture in progress, and enabling it again lets
        // it take the next one. One that is already disabled is left alone, so this does not
        // switch it on by accident.
        r->setEnabled(false);
        r->setEnabled(true);
    }
}

// The press is what permits a two-finger pan. Lifting the fingers withdraws the permission, except
// while a pan or pinch is running; then the end of that gesture clears it.
void CanvasGestureHandlers::handleTwoFingerPressGesture(ui::GestureRecognizer& r)
{
    if (r.state() == State::Began) {
        panningAllowed_ = true;
        if (auto host = DrawingScreenHost::current()) {
            host->showPanHUDCenteredAt(r.locationInView(nullptr));
        }
    } else if (endedOrCancelled(r) && !panning_ && !scaling_) {
        panningAllowed_ = false;
    }
}

void CanvasGestureHandlers::handleTwoFingerPanGesture(ui::GestureRecognizer& r)
{
    auto canvas = canvasView();
    auto controller = gestureController_.lock();
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&r);
    if (!pan || !controller) {
        return;
    }
    const cg::Point translation = pan->translationInView(canvas.get());
    // The limit is the straight distance: a movement of 30 by 40 is exactly 50 and still passes,
    // 30 by 41 does not. Once the press or a pinch has set panningAllowed_, the distance no longer
    // matters.
    if (std::hypot(translation.x, translation.y) > 50 && !panningAllowed_) {
        // Fingers that travel this far before the press is recognised are not a pan of the view.
        cancelGesture(controller->twoFingerPanGesture().get());
        cancelGesture(controller->pinchGesture().get());
        return;
    }
    if (r.state() == State::Changed && panningAllowed_) {
        if (!panning_) {
            // Called before panning_ is set, because beginTransformingView returns early when
            // either flag is up. If a pinch is already running, it does nothing and the pan joins
            // the open transform.
            beginTransformingView();
            panning_ = true;
        }
        panTranslation_ = translation;
        continueTransformingView();
    } else if (endedOrCancelled(r)) {
        // The flag goes down first, since endTransformingView closes the transform only when both
        // flags are clear; a pinch still running keeps it open.
        panning_ = false;
        panningAllowed_ = false;
        endTransformingView();
    }
}

// The plain pan needs no press to permit it, so it opens the transform at Began and not at the
// first change.
void CanvasGestureHandlers::handlePanGesture(ui::GestureRecognizer& r)
{
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&r);
    if (!pan) {
        return;
    }
    if (r.state() == State::Began) {
        beginTransformingView();
        panning_ = true;
    } else if (r.state() == State::Changed) {
        panTranslation_ = pan->translationInView(canvasView().get());
        continueTransformingView();
    } else if (endedOrCancelled(r)) {
        panning_ = false;
        panningAllowed_ = false;
        endTransformingView();
    }
}

void CanvasGestureHandlers::handlePinchGesture(ui::GestureRecognizer& r)
{
    auto* pinch = dynamic_cast<ui::PinchGestureRecognizer*>(&r);
    if (!pinch) {
        return;
    }
    if (!scaling_) {
        // Before zooming has started, a pinch that is down to one finger is dropped. Once scaling_
        // is set this check no longer applies.
        if (r.numberOfTouches() < 2 && (r.state() == State::Began || r.state() == State::Changed)) {
            cancelGesture(&r);
            return;
        }
        // A dead zone, so that two fingers that only pan do not zoom.
        if (pinch->scale() > 0.9 && pinch->scale() < 1.15) {
            return;
        }
    }
    switch (r.state()) {
    case State::Changed:
        if (!scaling_) {
            beginTransformingView();
            // Set after beginTransformingView, which clears the centre. It then stays fixed for
            // the whole pinch, even if the fingers drift.
            scaleCenter_ = r.locationInView(canvasView().get());
            scaling_ = true;
            panningAllowed_ = true;
        }
        incrementalScale_ = pinch->scale();
        continueTransformingView();
        break;
    case State::Ended:
        scaling_ = false;
        endTransformingView();
        // A pinch that is still closing fast when the fingers lift sends the view back to its
        // untransformed state.
        if (pinch->velocity() < -4) {
            TransformDrawingCommands::animateDrawingViewToIdentityTransformWithFrameCount(10, true);
        }
        break;
    case State::Cancelled:
        scaling_ = false;
        endTransformingView();
        break;
    default:
        break;
    }
}

// Records the transform at the start of the gesture. Later steps are computed from it and from the
// total pan and scale, so they replace one another and do not add up.
void CanvasGestureHandlers::beginTransformingView()
{
    if (panning_ || scaling_) {
        return;
    }
    TransformDrawingCommands::beginDrawingViewTransform();
    scaleCenter_ = {};
    incrementalScale_ = 1;
    panTranslation_ = {};
    auto editState = Model::instance()->pageEditState();
    initialTransform_ = editState ? editState->viewTransform() : cg::AffineTransform{0, 0, 0, 0, 0, 0};
}

// Recomputes the whole view transform from the starting one, limits the zoom, corrects the
// position and hands the result on. Pan and pinch both call it after updating their own share.
void CanvasGestureHandlers::continueTransformingView()
{
    if (!panning_ && !scaling_) {
        return;
    }
    const double s = twk::CGAffineTransformGetScale(initialTransform_);
    // The limit applies to the resulting zoom, not to the gesture: if the maximum were 4, a start
    // of 2 pinched by 3 would have incrementalScale_ cut to 2.
    if (s * incrementalScale_ > AppDataConstants::canvasMaximumZoom()) {
        incrementalScale_ = AppDataConstants::canvasMaximumZoom() / s;
    } else if (s * incrementalScale_ < AppDataConstants::canvasMinimumZoom()) {
        incrementalScale_ = AppDataConstants::canvasMinimumZoom() / s;
    }
    // Scale about the pinch centre, then move by the pan.
    const cg::AffineTransform t = cg::AffineTransform::translation(-scaleCenter_.x, -scaleCenter_.y)
                                      .concat(cg::AffineTransform::scale(incrementalScale_, incrementalScale_))
                                      .concat(cg::AffineTransform::translation(scaleCenter_.x + panTranslation_.x,
                                                                               scaleCenter_.y + panTranslation_.y));
    // The gesture is applied after the starting transform, so it works in view coordinates. With
    // centre 100, scale 2 and pan 10, x = 100 goes to 110 and x = 150 to 210.
    cg::AffineTransform m = initialTransform_.concat(t);

    // The page always covers the centre of the view.
    if (auto canvas = canvasView()) {
        const ui::Rect b = canvas->bounds();
        const cg::Point corners[] = {m.apply({b.minX(), b.minY()}), m.apply({b.maxX(), b.minY()}),
                                     m.apply({b.minX(), b.maxY()}), m.apply({b.maxX(), b.maxY()})};
        // The bounding box of all four corners is taken, since a rotated transform can put any of
        // them outermost.
        double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
        for (const auto& c : corners) {
            left = std::min(left, c.x);
            right = std::max(right, c.x);
            top = std::min(top, c.y);
            bottom = std::max(bottom, c.y);
        }
        const double cx = b.minX() + b.width() / 2, cy = b.minY() + b.height() / 2;
        // Moves the page by the smallest amount that brings its edge to the centre: with the
        // centre at 500 and the left edge at 600, tx changes by -100. Only the translation is
        // corrected; the zoom stays as it is.
        if (left > cx) {
            m.tx += cx - left;
        } else if (right < cx) {
            m.tx += cx - right;
        }
        if (top > cy) {
            m.ty += cy - top;
        } else if (bottom < cy) {
            m.ty += cy - bottom;
        }
    }
    TransformDrawingCommands::setDrawingViewTransform(m);
}

// Does nothing while the other gesture is still running, so the last of the two to finish closes
// the transform.
void CanvasGestureHandlers::endTransformingView()
{
    if (panning_ || scaling_) {
        return;
    }
    TransformDrawingCommands::endDrawingViewTransform();
    panningAllowed_ = false;
}

void CanvasGestureHandlers::handleTwoFingerSwipeLeftGesture(ui::GestureRecognizer&)
{
    // The HUD appears only when the command reports that it did something, so a swipe with nothing
    // to undo shows none.
    if (HistoryCommands::undo(1)) {
        if (auto host = DrawingScreenHost::current()) {
            host->showUndoHUD();
        }
    }
}

void CanvasGestureHandlers::handleTwoFingerSwipeRightGesture(ui::GestureRecognizer&)
{
    if (HistoryCommands::redo(1)) {
        if (auto host = DrawingScreenHost::current()) {
            host->showRedoHUD();
        }
    }
}

void CanvasGestureHandlers::handleThreeFingerPressGesture(ui::GestureRecognizer& r)
{
    auto controller = gestureController_.lock();
    auto editState = Model::instance()->pageEditState();
    if (!controller) {
        return;
    }
    const cg::Point location = r.locationInView(canvasView().get());
    if (r.state() == State::Began) {
        // Takes back the travel of a running pan and the scale of a running pinch, as the first
        // fingers of a three-finger press can set them off. This comes before the cancelling,
        // because continueTransformingView does nothing once both flags are down.
        if (panning_) {
            panTranslation_ = {};
        }
        if (scaling_) {
            incrementalScale_ = 1;
        }
        if (panning_ || scaling_) {
            continueTransformingView();
        }
        cancelGesture(controller->twoFingerPanGesture().get());
        cancelGesture(controller->pinchGesture().get());
        HistoryCommands::beginHistoryScrub();
        historyInitialPoint_ = location;
        const double u = editState ? static_cast<double>(editState->undoCountDrawingLayers()) : 0;
        const double redo = editState ? static_cast<double>(editState->redoCountDrawingLayers()) : 0;
        const double w = ViewConstants::appFrame().width();
        const double x = location.x;
        // Steps per unit of travel, chosen so that either end of the history can be reached 200
        // units before the edge. At x = 700 in a width of 1200, 100 undo and 30 redo steps give
        // max(100 / 500, 30 / 300) = 0.2. The inner max avoids dividing by zero or a negative near
        // an edge.
        historyScaleCoefficient_ = std::max(u / std::max(x - 200, 1.0), redo / std::max(w - x - 200, 1.0));
        historyInitialUndoCount_ = u;
    } else if (r.state() == State::Changed) {
        const float steps =
            static_cast<float>(historyScaleCoefficient_) * static_cast<float>(historyInitialPoint_.x - location.x);
        const double n = std::round(steps);
        // Measured from the start of the press, not from the last event, so rounding does not
        // build up. Leftward travel undoes: at 0.2, moving 50 left gives 10 steps and a target of
        // 90 from 100.
        const double target = historyInitialUndoCount_ - n;
        const double current = editState ? static_cast<double>(editState->undoCountDrawingLayers()) : 0;
        // The distance from where the history stands now to the target. At 100 with a target of 90
        // it undoes 10; if the finger then returns to 25 left, the target is 95 and it redoes 5.
        const auto d = static_cast<std::int64_t>(current - target);
        if (d > 0) {
            HistoryCommands::undo(static_cast<std::uint64_t>(d));
        } else if (d < 0) {
            HistoryCommands::redo(static_cast<std::uint64_t>(-d));
        }
    } else if (endedOrCancelled(r)) {
        HistoryCommands::endHistoryScrub();
    }
}

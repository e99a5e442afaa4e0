/*
 * Declares the handler that GestureController keeps active while the page is drawn on or its view
 * is moved. When no handler is active, the controller asks gestureRecognizerShouldBegin, and a yes
 * makes this object the one that receives the following recogniser calls. A stroke, pan or pinch
 * is spread over many such calls, so its progress sits in the private members between them:
 * starting points, flags, the marking tool and the stroke data kept for the alert.
 */
#pragma once

#include "app/drawing/GestureHandlerDelegate.h"
#include "app/drawing/state/StrokeData.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/containers/AlertView.h"

#include <cstdint>
#include <memory>
#include <vector>

// Forward declarations are enough because these types appear here only as references or inside
// shared_ptr and weak_ptr. A member or parameter held by value would need the full header.
class GestureController;
class MarkingTool;
class PellocCanvasView;
class VoruzaDeviceStraven;
class VoruzaDeviceVectorPath;

// The gestures on the page itself: pen strokes and taps into the stroke commands, moving and zooming the
// view, undo and redo by swipes and the three-finger history scrub, and the question before a stroke
// erases a long redo history. Recognisers report canvas-view points; the stroke commands take artwork
// points. Main thread.
class CanvasGestureHandlers : public GestureHandlerDelegate,
                              public ui::AlertViewDelegate,
                              public std::enable_shared_from_this<CanvasGestureHandlers> {
public:
    // The constructor is private, so this is how an instance is obtained. The result is owned by a
    // shared_ptr, which shared_from_this() depends on.
    static std::shared_ptr<CanvasGestureHandlers>
    initWithController(const std::shared_ptr<GestureController>& controller);

    // A yes has an effect beyond this one recogniser: with no handler active, the controller makes
    // this object the active one. The image handler is asked before it and the eyedropper handler
    // after it.
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer& recognizer,
                                                                             ui::GestureRecognizer& other) override;
    // Names carry a trailing colon, as handlerForGestureRecognizer in the controller returns them,
    // for instance "handlePinchGesture:".
    bool implements(const char* handlerName) const override;

    // The controller can also forward handleTapGesture and handleRotateGesture, which are not
    // overridden here and so keep the behaviour of the base class.
    void handleStylusTapGesture(ui::GestureRecognizer&) override;
    void handleStylusStrokeGesture(ui::GestureRecognizer&) override;
    void handleTwoFingerPressGesture(ui::GestureRecognizer&) override;
    void handleThreeFingerPressGesture(ui::GestureRecognizer&) override;
    void handleTwoFingerSwipeLeftGesture(ui::GestureRecognizer&) override;
    void handleTwoFingerSwipeRightGesture(ui::GestureRecognizer&) override;
    void handlePanGesture(ui::GestureRecognizer&) override;
    void handleTwoFingerPanGesture(ui::GestureRecognizer&) override;
    void handlePinchGesture(ui::GestureRecognizer&) override;

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    StrokeData strokeDataAndStylusUpdate(cg::Point point, double timestamp, bool isNewStroke, bool isTap, bool isCurve,
                                         ui::GestureRecognizer& gesture);
    static std::int32_t velocityType(const std::shared_ptr<MarkingTool>& tool);
    // A ruler path as curve points in artwork coordinates: control, control and end for each segment.
    static std::vector<cg::Point> pathPoints(const VoruzaDeviceVectorPath& path, const PellocCanvasView& view);
    void cancelGesture(ui::GestureRecognizer* recognizer);

    void beginTransformingView();
    void continueTransformingView();
    void endTransformingView();

    const std::shared_ptr<ui::AlertView>& strokeAlertView() const { return strokeAlertView_; }
    bool panningAllowed() const { return panningAllowed_; }
    bool panning() const { return panning_; }
    bool scaling() const { return scaling_; }
    double historyScaleCoefficient() const { return historyScaleCoefficient_; }
    const std::shared_ptr<MarkingTool>& activeMarkingTool() const { return activeMarkingTool_; }
    std::int64_t tailPathSegmentCount() const { return tailPathSegmentCount_; }

private:
    CanvasGestureHandlers() = default;
    void createStrokeAlertView();
    std::shared_ptr<PellocCanvasView> canvasView() const;
    void beginStroke(PellocCanvasView& view, ui::GestureRecognizer& sender);
    void continueStroke(PellocCanvasView& view, ui::GestureRecognizer& sender);
    void endStroke(PellocCanvasView& view, ui::GestureRecognizer& sender);
    void tapStroke(PellocCanvasView& view, ui::GestureRecognizer& sender);
    void cancelStroke();
    void waitForAlert(const StrokeData& data);
    std::shared_ptr<VoruzaDeviceVectorPath> tracePath() const;
    cg::Point ontoTracePath(const VoruzaDeviceVectorPath& path, cg::Point p, const PellocCanvasView& view) const;

    // Weak, because the controller holds this object by shared_ptr; a strong pointer back would
    // keep both alive for good.
    std::weak_ptr<GestureController> gestureController_;
    std::shared_ptr<VoruzaDeviceStraven> straven_;
    std::shared_ptr<ui::AlertView> strokeAlertView_;
    bool panningAllowed_ = false;
    bool panning_ = false;
    bool scaling_ = false;
    cg::Point panTranslation_;
    double incrementalScale_ = 0;
    cg::Point scaleCenter_;
    // All zeros is not the identity, which is 1, 0, 0, 1, 0, 0. It would map any point to the
    // origin and has no inverse, so a real transform must be stored before this one is applied.
    cg::AffineTransform initialTransform_{0, 0, 0, 0, 0, 0};
    cg::Point historyInitialPoint_;
    double historyScaleCoefficient_ = 0;
    double historyInitialUndoCount_ = 0;
    std::int64_t strokeChangedCounter_ = 0;
    cg::Point previousTouchPoint_;
    cg::Point previousPreviousTouchPoint_;
    std::shared_ptr<MarkingTool> activeMarkingTool_;
    bool isStrokeUsingSyntheticPressure_ = false;
    // The alert answers through a separate delegate call, so what that answer needs has to outlive
    // the gesture callback in members.
    StrokeData strokeDataBeforeAlert_;
    std::vector<cg::Point> tailPathPointsBeforeAlert_;
    std::int64_t tailPathSegmentCount_ = 0;
};

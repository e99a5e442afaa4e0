#pragma once

#include "device/ruler/VoruzaDeviceStravenGestureRecognizer.h"
#include "device/ruler/VoruzaDeviceStravenShapeView.h"
#include "platform/ca/Transform3D.h"
#include "platform/foundation/objects/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/kernel/GestureRecognizer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class LongPressGestureRecognizer;
class PinchGestureRecognizer;
class TapGestureRecognizer;
class Touch;
class View;
} // namespace ui

class VoruzaDeviceStraven;
class VoruzaDeviceStravenPack;
class VoruzaDeviceStravenPackShapeViewCollection;
class VoruzaDeviceStravenView;
class VoruzaDeviceTouchStraven;
struct VoruzaDeviceStravenShapeLinePositions;
class VoruzaDeviceVectorPath;
class VoruzaDeviceVectorPathPoint;
class VoruzaDeviceVectorShape;

// What the ruler asks of whoever shows the page it lies on. Every answer has its default.
class VoruzaDeviceStravenDelegate {
public:
    virtual ~VoruzaDeviceStravenDelegate() = default;
    virtual bool voruzaStravenShouldChangeActiveHandle(VoruzaDeviceStraven&) { return true; }
    virtual void handleStravenGesture(ui::GestureRecognizer&) {}
    virtual bool stravenGestureShouldBegin(ui::GestureRecognizer&) { return true; }
    virtual bool stravenGestureShouldCancelGestureForPotentialDetection(ui::GestureRecognizer&,
                                                                        ui::GestureRecognizer& /*other*/)
    {
        return true;
    }
    virtual bool stravenGestureShouldCancelGestureForConfirmedDetection(ui::GestureRecognizer&,
                                                                        ui::GestureRecognizer& /*other*/)
    {
        return true;
    }
    virtual void voruzaStravenBeganShapeResize(VoruzaDeviceStraven&) {}
    // None: the presentation view.
    virtual std::shared_ptr<ui::View> viewForShapeStampingWithStraven(VoruzaDeviceStraven&) { return nullptr; }
    virtual void voruzaStravenStampedShape(VoruzaDeviceStraven&, const std::shared_ptr<VoruzaDeviceVectorShape>&,
                                           cg::Point /*atPoint*/, const ui::View* /*inView*/)
    {
    }
    virtual void voruzaStravenButtonTapped(VoruzaDeviceStraven&) {}
    virtual std::optional<double> shapeLineThicknessForStraven(VoruzaDeviceStraven&) { return std::nullopt; }
    virtual std::optional<cg::Color> shapeLineColorForStraven(VoruzaDeviceStraven&) { return std::nullopt; }
    virtual std::optional<cg::Color> shapeLineSnappedColorForStraven(VoruzaDeviceStraven&) { return std::nullopt; }
    virtual bool voruzaStravenShouldSnapToAngles(VoruzaDeviceStraven&) { return false; }
    virtual std::optional<std::vector<double>> voruzaStravenSnappingAngles(VoruzaDeviceStraven&)
    {
        return std::nullopt;
    }
    // 0: none.
    virtual long voruzaStravenNumSnappingAngles(VoruzaDeviceStraven&) { return 0; }
    virtual double voruzaStravenSnapAngleThreshold(VoruzaDeviceStraven&) { return 0.05000000074505806; }
    virtual std::optional<std::vector<cg::Point>> voruzaStravenPerspectiveVanishingPoints(VoruzaDeviceStraven&)
    {
        return std::nullopt;
    }
    virtual bool voruzaStravenGestureShouldReceiveTouch(VoruzaDeviceStraven&, ui::Touch&) { return true; }
    virtual void voruzaStravenDidMove(VoruzaDeviceStraven&) {}
    virtual void voruzaStravenDidScaleShapeInDirection(VoruzaDeviceStraven&, long /*direction*/) {}
};

// The ruler's controller: the physical ruler found on the screen, its view with the active shape, the
// arbitration of the host's gestures around it and strokes traced along the shape. Members are virtual so
// the drawing screen's tests can stand in for it; `create` makes the real one.
class VoruzaDeviceStravenPackSwitcherViewController;

class VoruzaDeviceStraven : public ns::Object,
                            public ui::GestureRecognizerDelegate,
                            public VoruzaDeviceStravenGestureRecognizerDelegate,
                            public VoruzaDeviceStravenShapeViewDelegate,
                            public VoruzaDeviceStravenShapeViewSnappingDelegate,
                            public VoruzaDeviceStravenPerspectiveDelegate {
public:
    // Reads "VoruzaDeviceStravenOn" and makes the seven recognisers.
    static std::shared_ptr<VoruzaDeviceStraven> create();
    ~VoruzaDeviceStraven() override;

    // Gestures go on the first view, the ruler view is shown in the second.
    virtual void addStravenGestureToView(const std::shared_ptr<ui::View>& view,
                                         const std::shared_ptr<ui::View>& andPresentStravenInView);
    virtual void unregisterViews();

    // The on-screen stand-in; off while the device is on the screen.
    virtual bool touchStravenOn() const { return touchStravenOn_; }
    virtual void setTouchStravenOn(bool on);
    virtual void touchStravenButtonPressed() { setTouchStravenOn(!touchStravenOn()); }
    // The on-screen ruler; none for stand-ins.
    const std::shared_ptr<VoruzaDeviceTouchStraven>& touchStraven() const { return touchStraven_; }

    // Held weakly.
    virtual void setDelegate(std::weak_ptr<VoruzaDeviceStravenDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<VoruzaDeviceStravenDelegate> delegate() const { return delegate_.lock(); }

    // Arbitration for the ruler's own recognisers and, forwarded by the host, for its recognisers.
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, ui::Touch& touch) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                             ui::GestureRecognizer&) override
    {
        return true;
    }
    // Ruler support, kept in the user defaults; observable as "stravenOn", notified on every set.
    virtual bool stravenOn() const { return stravenOn_; }
    virtual void setStravenOn(bool on);
    // NO when the recogniser's two fingers lie one ruler length apart.
    virtual bool gestureRecognizerIsNotStraven(ui::GestureRecognizer& recognizer);
    // On the on-screen ruler's rings while it is on.
    virtual bool touchIsOnTouchStravenRings(const ui::Touch& touch) const;
    virtual void cancelStravenGestureForDetectedGestureRecognizer(ui::GestureRecognizer& recognizer);

    // Answers to the detection recogniser.
    bool stravenGestureShouldCancelGestureForPotentialDetection(VoruzaDeviceStravenGestureRecognizer& gesture,
                                                                ui::GestureRecognizer& other) override;
    bool stravenGestureShouldCancelGestureForConfirmedDetection(VoruzaDeviceStravenGestureRecognizer& gesture,
                                                                ui::GestureRecognizer& other) override;

    // The recognisers.
    const std::shared_ptr<VoruzaDeviceStravenGestureRecognizer>& stravenGesture() const { return stravenGesture_; }
    virtual std::shared_ptr<ui::GestureRecognizer> shapeStampGesture() const;
    std::shared_ptr<ui::PinchGestureRecognizer> shapeScaleGesture() const { return shapeScaleGesture_; }
    std::shared_ptr<ui::LongPressGestureRecognizer> shapeDragGesture() const { return shapeDragGesture_; }
    std::shared_ptr<ui::TapGestureRecognizer> buttonTapGesture() const { return buttonTapGesture_; }
    std::shared_ptr<ui::LongPressGestureRecognizer> buttonHoldGesture() const { return buttonHoldGesture_; }
    std::shared_ptr<ui::LongPressGestureRecognizer> buttonCancelTapForHoldGesture() const
    {
        return buttonCancelTapForHoldGesture_;
    }
    const std::vector<std::shared_ptr<ui::GestureRecognizer>>& gestures() const { return gestures_; }

    // The ruler view, made on first use on the basic pack's straight edge.
    std::shared_ptr<VoruzaDeviceStravenView> stravenView();
    void showStravenView(bool show);
    bool stravenViewShown() const;
    void snapStraven();
    void updateAccentColor();
    bool buttonEnabled() const { return buttonEnabled_; }
    void setButtonEnabled(bool enabled);
    bool resizingShape() const;
    bool buttonHeld() const;
    bool drawing() const { return drawing_; }
    bool pinchNotStraven() const { return pinchNotStraven_; }
    bool needToHideStraven() const { return needToHideStraven_; }

    // Packs and shapes.
    enum class Animated { No, Yes };
    void switchToStravenPack(const std::shared_ptr<VoruzaDeviceStravenPack>& pack,
                             const std::optional<ns::UUID>& withShapeID, Animated animated);
    void switchToShape(const std::shared_ptr<VoruzaDeviceStravenShapeView>& shape, Animated animated);
    void switchToNextShapeInStravenPack();
    void switchToPreviousShapeInStravenPack();
    std::shared_ptr<VoruzaDeviceStravenPack> currentStravenPack() const { return currentStravenPack_; }
    // The panel that picks the pack, made on first use; its table is reloaded after every switch.
    std::shared_ptr<VoruzaDeviceStravenPackSwitcherViewController> stravenPackSwitcherViewController();
    std::shared_ptr<VoruzaDeviceStravenShapeView> currentShape() const { return currentShape_; }
    std::optional<ns::UUID> currentStravenPackID() const;
    std::optional<ns::UUID> currentShapeID() const;

    // Snapping answers with their defaults.
    bool shouldSnapToAngles();
    std::vector<double> snappingAngles();
    double snapAngleThreshold();
    std::optional<std::vector<cg::Point>> vanishingPoints();
    bool perspectiveSnappingOn() const { return perspectiveSnappingOn_; }
    void setPerspectiveSnappingOn(bool on);
    void setSnapDelegate(std::weak_ptr<VoruzaDeviceStravenShapeViewSnappingDelegate> d)
    {
        snapDelegate_ = std::move(d);
    }
    // May rewrite the straight edge's snapped positions after each move.
    class SnappingDelegate {
    public:
        virtual ~SnappingDelegate() = default;
        virtual VoruzaDeviceStravenShapeLinePositions
        voruzaStravenLinePositionsForProposedLinePositions(VoruzaDeviceStraven&,
                                                           const VoruzaDeviceStravenShapeLinePositions& proposed) = 0;
    };
    void setSnappingDelegate(std::weak_ptr<SnappingDelegate> d) { snappingDelegate_ = std::move(d); }

    // Tracing strokes along the active shape, in the coordinates of the view given at the start.
    virtual bool shouldBeginDrawingForPoint(cg::Point point, const ui::View* inView);
    virtual void beginDrawingUsingStravenAtPoint(cg::Point point, const ui::View* inView);
    virtual void endDrawingUsingStraven();
    virtual std::shared_ptr<VoruzaDeviceVectorPath> currentTracePath() const { return currentTracePath_; }
    std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>> pointsSnappedToCurrentTracePath() const
    {
        return currentSnappedPoints_;
    }
    std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>> intersectionPointsForCurrentTracePath() const
    {
        return currentIntersectionPoints_;
    }
    // The trace path between the places nearest the two points; none while not tracing.
    virtual std::shared_ptr<VoruzaDeviceVectorPath> pathTracedFromPoint(cg::Point from, cg::Point toPoint);
    // The rest of the trace path beyond the point, onwards in the direction the previous point gives; an
    // empty open path while not tracing.
    virtual std::shared_ptr<VoruzaDeviceVectorPath> subPathOnTracedPathBeyondStartingPoint(cg::Point start,
                                                                                           cg::Point withPreviousPoint);
    std::shared_ptr<VoruzaDeviceVectorShape> stampShapeInView(const ui::View* view);
    bool canTraceShape() const;
    bool isUsingLineTool() const;
    bool pointIsInActiveShape(cg::Point pointInPresentationView);
    ca::Transform3D transformForStravenView(VoruzaDeviceStravenView& stravenView, const ui::View* inView) const;
    ca::Transform3D transformForStravenShapeView(const VoruzaDeviceStravenShapeView& shapeView,
                                                 const ui::View* inView) const;
    // The projective map of the rectangle onto the quadrilateral of the four corners.
    static ca::Transform3D rectToQuad(const cg::Rect& rect, cg::Point quadTL, cg::Point quadTR, cg::Point quadBL,
                                      cg::Point quadBR);
    static ca::Transform3D rectToQuad(const cg::Rect& rect, double quadTLX, double quadTLY, double quadTRX,
                                      double quadTRY, double quadBLX, double quadBLY, double quadBRX, double quadBRY);

    // As the shape views' delegate.
    double shapeLineThickness() override;
    cg::Color shapeLineColor() override;
    cg::Color shapeLineSnappedColor() override;
    ca::Transform3D transformToPresentationViewFromShapeView(VoruzaDeviceStravenShapeView& view) override;
    std::vector<cg::Point> getOrientationSnapPoints() override;
    std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>>
    getIntersectionBumpersForPath(const std::shared_ptr<VoruzaDeviceVectorPath>& path, const ui::View* inView) override;
    bool toolShouldSnap() override;
    void showSnapPoint(cg::Point point, const cg::Color& withColor) override;
    void clearSnapPointsFromView() override;
    void stravenViewPerspVPToggled(const std::shared_ptr<void>&) override {}

protected:
    // For stand-ins: no recognisers, support off.
    VoruzaDeviceStraven() = default;

private:
    std::shared_ptr<VoruzaDeviceStraven> self()
    {
        return std::static_pointer_cast<VoruzaDeviceStraven>(shared_from_this());
    }
    void makeGestures();
    void handleStraven(ui::GestureRecognizer& recognizer);
    void handleShapeStamp(ui::GestureRecognizer& recognizer);
    void handleShapeScale(ui::GestureRecognizer& recognizer);
    void handleShapeDragStart(ui::GestureRecognizer& recognizer);
    void handleButtonTap(ui::GestureRecognizer& recognizer);
    void handleButtonHold(ui::GestureRecognizer& recognizer);
    void handleTapCancelHold(ui::GestureRecognizer& recognizer);
    bool shouldResizeToolForGesture(ui::GestureRecognizer& recognizer);
    bool shouldChangeActiveHandle();
    bool isOwnGesture(const ui::GestureRecognizer& recognizer) const;
    bool isOnPad(ui::Point locationInPad) const;
    bool gestureIsInShape(ui::GestureRecognizer& recognizer);

    std::weak_ptr<VoruzaDeviceStravenDelegate> delegate_;
    bool stravenOn_ = false;
    std::shared_ptr<VoruzaDeviceStravenGestureRecognizer> stravenGesture_;
    std::shared_ptr<ui::TapGestureRecognizer> shapeStampGesture_;
    std::shared_ptr<ui::PinchGestureRecognizer> shapeScaleGesture_;
    std::shared_ptr<ui::LongPressGestureRecognizer> shapeDragGesture_;
    std::shared_ptr<ui::TapGestureRecognizer> buttonTapGesture_;
    std::shared_ptr<ui::LongPressGestureRecognizer> buttonHoldGesture_;
    std::shared_ptr<ui::LongPressGestureRecognizer> buttonCancelTapForHoldGesture_;
    std::vector<std::shared_ptr<ui::GestureRecognizer>> gestures_;
    std::weak_ptr<ui::View> gestureView_;
    std::weak_ptr<ui::View> presentationView_;
    std::shared_ptr<VoruzaDeviceStravenView> stravenView_;
    std::shared_ptr<VoruzaDeviceStravenPack> currentStravenPack_;
    std::shared_ptr<VoruzaDeviceStravenPackSwitcherViewController> packSwitcher_;
    std::shared_ptr<VoruzaDeviceStravenPackShapeViewCollection> currentStravenPackShapeViewCollection_;
    std::shared_ptr<VoruzaDeviceStravenShapeView> currentShape_;
    bool touchStravenOn_ = false;
    bool buttonEnabled_ = true;
    bool drawing_ = false;
    bool pinchNotStraven_ = false;
    bool needToHideStraven_ = false;
    std::shared_ptr<VoruzaDeviceVectorPath> currentTracePath_;
    std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>> currentSnappedPoints_;
    std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>> currentIntersectionPoints_;
    bool perspectiveSnappingOn_ = false;
    std::weak_ptr<VoruzaDeviceStravenShapeViewSnappingDelegate> snapDelegate_;
    std::weak_ptr<SnappingDelegate> snappingDelegate_;
    std::shared_ptr<VoruzaDeviceTouchStraven> touchStraven_;
};

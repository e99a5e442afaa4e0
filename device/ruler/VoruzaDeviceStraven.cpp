/*
 * Runs an on-screen ruler: a gesture places and turns it, its current shape snaps to angles or to
 * a delegate's lines, and further gestures stamp, scale, drag or change that shape. create() makes
 * the recognisers once, addStravenGestureToView attaches them, and their actions come back through
 * weak pointers. The ruler view is built on first use and brings the basic pack and its line shape
 * with it. As the delegate of its own recognisers, the class also decides which gestures get a
 * touch or may begin, with the host's delegate consulted along the way. A hide that falls due
 * while drawing or resizing is remembered in needToHideStraven_ and carried out later.
 */
#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/ruler/VoruzaDeviceStravenPackSwitcherViewController.h"

#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/ruler/VoruzaDeviceStravenPack.h"
#include "device/ruler/VoruzaDeviceStravenShapeViewLine.h"
#include "device/ruler/VoruzaDeviceStravenShapeViewPath.h"
#include "device/ruler/VoruzaDeviceStravenView.h"
#include "device/ruler/VoruzaDeviceTouchStraven.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr const char* kStravenOnKey = "VoruzaDeviceStravenOn";
// How far, in view points, the distance between two touches may differ from the ruler's length and
// still be taken for the ruler.
constexpr float kDetectionTolerance = 30;

using State = ui::GestureRecognizerState;

// Ended, cancelled and possible gestures do not count, so a finished gesture stops blocking others
// as soon as its state changes.
bool isRunning(State state)
{
    return state == State::Began || state == State::Changed;
}

// All four edges belong to the rectangle: a pad of 100 by 50 at the origin accepts the point (100,
// 50).
bool within(ui::Point p, const ui::Rect& r)
{
    return p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY();
}

void cancel(ui::GestureRecognizer& recognizer)
{
    VoruzaDeviceStravenGestureRecognizer::cancelGesture(recognizer);
}

} // namespace

// The object has to be owned by a shared pointer before makeGestures runs, because that hands out
// weak pointers to it and makes it the recognisers' delegate. This setup therefore sits here and
// not in the constructor.
std::shared_ptr<VoruzaDeviceStraven> VoruzaDeviceStraven::create()
{
    std::shared_ptr<VoruzaDeviceStraven> straven(new VoruzaDeviceStraven());
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // The ruler is off until a user setting says otherwise.
    defaults->registerDefaults(ns::Dictionary::create({{kStravenOnKey, false}}));
    if (!defaults->synchronize()) {
        ns::logWarning("The ruler could not read its setting; it starts from the registered default");
    }
    // Written straight to the field, so loading the setting neither notifies observers nor saves
    // it again.
    straven->stravenOn_ = defaults->boolForKey(kStravenOnKey);
    straven->makeGestures();
    straven->touchStraven_ = VoruzaDeviceTouchStraven::create(straven);
    return straven;
}

VoruzaDeviceStraven::~VoruzaDeviceStraven() = default;

void VoruzaDeviceStraven::makeGestures()
{
    std::weak_ptr<VoruzaDeviceStraven> weak = self();
    // Turns a member function into a recogniser action. The ruler owns the recognisers and they
    // own their actions, so a strong pointer here would keep all of them alive for good; with the
    // weak one, an action that fires after the ruler is gone does nothing.
    const auto action = [weak](void (VoruzaDeviceStraven::*handler)(ui::GestureRecognizer&)) {
        return [weak, handler](ui::GestureRecognizer& recognizer) {
            if (auto self = weak.lock()) {
                (self.get()->*handler)(recognizer);
            }
        };
    };
    stravenGesture_ = VoruzaDeviceStravenGestureRecognizer::create();
    stravenGesture_->addTarget(this, "handleStraven:", action(&VoruzaDeviceStraven::handleStraven));

    shapeStampGesture_ = ui::TapGestureRecognizer::create();
    shapeStampGesture_->setNumberOfTapsRequired(2);
    // A double tap stamps the shape, so the first touch is held back from the view until the tap
    // has been decided.
    shapeStampGesture_->setDelaysTouchesBegan(true);
    shapeStampGesture_->setDelaysTouchesEnded(false);
    shapeStampGesture_->addTarget(this, "handleShapeStamp:", action(&VoruzaDeviceStraven::handleShapeStamp));

    shapeScaleGesture_ = ui::PinchGestureRecognizer::create();
    shapeScaleGesture_->setDelaysTouchesEnded(false);
    shapeScaleGesture_->addTarget(this, "handleShapeScale:", action(&VoruzaDeviceStraven::handleShapeScale));

    shapeDragGesture_ = ui::LongPressGestureRecognizer::create();
    // Long enough that a quick stroke starting on a handle is not taken for a resize.
    shapeDragGesture_->setMinimumPressDuration(0.35);
    shapeDragGesture_->setDelaysTouchesEnded(false);
    shapeDragGesture_->addTarget(this, "handleShapeDragStart:", action(&VoruzaDeviceStraven::handleShapeDragStart));

    buttonTapGesture_ = ui::TapGestureRecognizer::create();
    buttonTapGesture_->setDelaysTouchesBegan(false);
    buttonTapGesture_->addTarget(this, "handleButtonTap:", action(&VoruzaDeviceStraven::handleButtonTap));

    buttonHoldGesture_ = ui::LongPressGestureRecognizer::create();
    // Starts almost at once, because this recogniser mainly serves as a state: buttonHeld() asks
    // whether it is running. The wide movement allowance keeps it running while the finger drifts.
    buttonHoldGesture_->setMinimumPressDuration(0.01);
    buttonHoldGesture_->setAllowableMovement(2000);
    buttonHoldGesture_->setDelaysTouchesBegan(false);
    buttonHoldGesture_->addTarget(this, "handleButtonHold:", action(&VoruzaDeviceStraven::handleButtonHold));

    buttonCancelTapForHoldGesture_ = ui::LongPressGestureRecognizer::create();
    // After half a second on the pad the pending tap is cancelled, so lifting the finger after a
    // long hold does not change the shape.
    buttonCancelTapForHoldGesture_->setMinimumPressDuration(0.5);
    buttonCancelTapForHoldGesture_->setAllowableMovement(2000);
    buttonCancelTapForHoldGesture_->setDelaysTouchesBegan(true);
    buttonCancelTapForHoldGesture_->addTarget(
        this, "handleTapCancelHold:", action(&VoruzaDeviceStraven::handleTapCancelHold));

    // This list decides what is attached, what is detached and what isOwnGesture recognises. A
    // recogniser left out of it would be handled as somebody else's.
    gestures_ = {stravenGesture_,
                 shapeStampGesture_,
                 shapeScaleGesture_,
                 shapeDragGesture_,
                 buttonTapGesture_,
                 buttonHoldGesture_,
                 buttonCancelTapForHoldGesture_};
    for (const auto& g : gestures_) {
        g->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
    }
}

std::shared_ptr<ui::GestureRecognizer> VoruzaDeviceStraven::shapeStampGesture() const
{
    return shapeStampGesture_;
}

// Registration.

void VoruzaDeviceStraven::addStravenGestureToView(const std::shared_ptr<ui::View>& view,
                                                  const std::shared_ptr<ui::View>& andPresentStravenInView)
{
    // The view is kept weakly. A null gesture view replaces the old one here, while a null
    // presentation view below leaves the earlier one in place.
    gestureView_ = view;
    if (view) {
        for (const auto& g : gestures_) {
            view->addGestureRecognizer(g);
        }
    }
    if (andPresentStravenInView) {
        presentationView_ = andPresentStravenInView;
        // Builds the ruler view if needed and hides it, so it does not appear the moment it is
        // added.
        showStravenView(false);
        auto rulerView = stravenView();
        // Makes a repeated call harmless and lets the ruler move to another presentation view.
        rulerView->removeFromSuperview();
        andPresentStravenInView->addSubview(rulerView);
    }
}

void VoruzaDeviceStraven::unregisterViews()
{
    for (const auto& g : gestures_) {
        // A recogniser that was never attached has no view and is skipped.
        if (auto v = g->view()) {
            v->removeGestureRecognizer(g.get());
        }
    }
    showStravenView(false);
    if (stravenView_) {
        stravenView_->removeFromSuperview();
    }
    if (touchStraven_) {
        touchStraven_->removeTouchStravenFromViews();
    }
    // The rings are gone with the views, so the switch says off until they are registered again.
    touchStravenOn_ = false;
    // From here on, turning the rings on has no effect until a presentation view is registered
    // again.
    presentationView_.reset();
}

void VoruzaDeviceStraven::setStravenOn(bool on)
{
    // Compared first, because setObservedValue changes stravenOn_ itself.
    const bool changed = on != stravenOn_;
    setObservedValue("stravenOn", stravenOn_, on);
    // Setting the same value again costs no write to the defaults.
    if (!changed) {
        return;
    }
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setBool(on, kStravenOnKey);
    if (!defaults->synchronize()) {
        ns::logWarning("The ruler could not save its setting");
    }
}

// Asking for the rings while the ruler gesture is running turns them off, since the two ways of
// placing the ruler must not compete.
void VoruzaDeviceStraven::setTouchStravenOn(bool on)
{
    if ((stravenGesture_ && isRunning(stravenGesture_->state())) || !on) {
        touchStravenOn_ = false;
        if (touchStraven_) {
            touchStraven_->setTouchStravenOn(false);
        }
        return;
    }
    // Turning on needs both views to be alive; if either is gone, nothing changes, the flag
    // included.
    const auto gestureView = gestureView_.lock();
    const auto presentation = presentationView_.lock();
    if (gestureView && presentation) {
        touchStravenOn_ = true;
        if (touchStraven_) {
            // The rings join the views before they are switched on and positioned, as their
            // position depends on the views.
            touchStraven_->addTouchStravenToGestureView(gestureView, presentation);
            touchStraven_->setTouchStravenOn(true);
            touchStraven_->positionAndShowTouchStraven();
        }
    }
}

void VoruzaDeviceStraven::setButtonEnabled(bool enabled)
{
    buttonEnabled_ = enabled;
    // makeGestures creates the tap and the hold together, so one test covers both.
    if (buttonTapGesture_) {
        buttonTapGesture_->setEnabled(enabled);
        buttonHoldGesture_->setEnabled(enabled);
    }
}

// The ruler view and its shapes.

std::shared_ptr<VoruzaDeviceStravenView> VoruzaDeviceStraven::stravenView()
{
    // Made on first use, so a ruler that is never shown costs nothing. Callers that must not build
    // it look at stravenView_ instead.
    if (stravenView_) {
        return stravenView_;
    }
    stravenView_ = VoruzaDeviceStravenView::stravenView();
    // Stays hidden until showStravenView(true), even though it already has a shape.
    stravenView_->setHidden(true);
    const auto me = self();
    stravenView_->setToolDelegate(std::static_pointer_cast<VoruzaDeviceStravenShapeViewDelegate>(me),
                                  std::static_pointer_cast<VoruzaDeviceStravenShapeViewSnappingDelegate>(me));
    stravenView_->setPerspectiveDelegate(std::static_pointer_cast<VoruzaDeviceStravenPerspectiveDelegate>(me));
    currentStravenPack_ = VoruzaDeviceStravenPackBasic::basicStravenPack();
    currentStravenPackShapeViewCollection_ = currentStravenPack_->getShapeViewCollectionWithBasicShapeFrame(
        stravenView_->basicShapeFrameRect(), stravenView_->lineFrameRect(), stravenView_->shapeFrameRect());
    // switchToShape calls stravenView() again. That ends at the early return only because
    // stravenView_ was set above; building into a local first would recurse without end.
    if (currentStravenPackShapeViewCollection_) {
        switchToShape(currentStravenPackShapeViewCollection_->getShapeByID(
                          ns::UUID::fromString(kVoruzaDeviceStravenPackBasicLineShapeID)),
                      Animated::No);
    }
    return stravenView_;
}

// Answers false for a view not yet made, without making one. Callers rely on true meaning that
// stravenView_ is not null.
bool VoruzaDeviceStraven::stravenViewShown() const
{
    return stravenView_ && !stravenView_->isHidden();
}

// Every show or hide goes through here, so old snap marks disappear either way. Showing snaps the
// shape at its new place before the delegate hears of the move.
void VoruzaDeviceStraven::showStravenView(bool show)
{
    stravenView()->setHidden(!show);
    clearSnapPointsFromView();
    // Whichever way this goes, a postponed hide has now been settled.
    needToHideStraven_ = false;
    if (show) {
        snapStraven();
        if (auto d = delegate()) {
            d->voruzaStravenDidMove(*this);
        }
    }
}

// Fits the current shape to its position. It has to run again whenever the ruler moves, the shape
// changes or the snapping rule changes.
void VoruzaDeviceStraven::snapStraven()
{
    clearSnapPointsFromView();
    if (!currentShape_ || !stravenView_) {
        return;
    }
    currentShape_->activate();
    const ca::Transform3D t = transformForStravenView(*stravenView_, presentationView_.lock().get());
    // A path shape snaps itself with the transform, whereas a line shape first proposes positions
    // that others may change. Any other kind of shape is just activated.
    if (auto* path = dynamic_cast<VoruzaDeviceStravenShapeViewPath*>(currentShape_.get())) {
        path->snapWithTransform(t, shouldSnapToAngles(), snappingAngles(), snapAngleThreshold());
    } else if (auto* line = dynamic_cast<VoruzaDeviceStravenShapeViewLine*>(currentShape_.get())) {
        VoruzaDeviceStravenShapeLinePositions positions =
            line->linePositionsWithAngleSnapping(shouldSnapToAngles(), snappingAngles(), snapAngleThreshold());
        // A snapping delegate has the last word on both lines and receives the angle-snapped
        // proposals with the rest. Without one, each line that has a snapped version takes it, and
        // a single snapped line is enough to switch to the snapped colour.
        if (auto d = snappingDelegate_.lock()) {
            positions = d->voruzaStravenLinePositionsForProposedLinePositions(*this, positions);
        } else {
            if (positions.angleSnappedLine1) {
                positions.line1 = positions.angleSnappedLine1;
                positions.useSnappedLineColor = true;
            }
            if (positions.angleSnappedLine2) {
                positions.line2 = positions.angleSnappedLine2;
                positions.useSnappedLineColor = true;
            }
        }
        line->updateForLinePositions(positions);
    }
}

void VoruzaDeviceStraven::updateAccentColor()
{
    // A ruler view not made yet takes the colour when it is made.
    if (stravenView_) {
        stravenView_->updateAccentColor();
    }
    if (touchStraven_) {
        touchStraven_->updateAccentColor();
    }
    // A static call that also reaches buttons belonging to no ring set of this ruler.
    VoruzaDeviceTouchStravenButton::updateAccentColorOfAllButtons();
}

bool VoruzaDeviceStraven::touchIsOnTouchStravenRings(const ui::Touch& touch) const
{
    return touchStraven_ && touchStraven_->touchIsOnTouchStravenRings(touch);
}

void VoruzaDeviceStraven::setPerspectiveSnappingOn(bool on)
{
    // Snaps again at once, so a ruler already on screen shows the new rule without having to move.
    perspectiveSnappingOn_ = on;
    snapStraven();
}

void VoruzaDeviceStraven::switchToShape(const std::shared_ptr<VoruzaDeviceStravenShapeView>& shape, Animated animated)
{
    currentShape_ = shape;
    stravenView()->switchToTool(shape, animated == Animated::Yes ? VoruzaDeviceStravenView::Animated::Yes
                                                                 : VoruzaDeviceStravenView::Animated::No);
    // Comes after the view has the shape, because snapping works from the shape's place in the
    // view.
    snapStraven();
}

void VoruzaDeviceStraven::switchToNextShapeInStravenPack()
{
    // There is no collection until the ruler view has been built or a pack chosen, and then the
    // call does nothing.
    if (currentStravenPackShapeViewCollection_) {
        switchToShape(currentStravenPackShapeViewCollection_->getNextShape(currentShape_), Animated::Yes);
    }
}

void VoruzaDeviceStraven::switchToPreviousShapeInStravenPack()
{
    if (currentStravenPackShapeViewCollection_) {
        switchToShape(currentStravenPackShapeViewCollection_->getPreviousShape(currentShape_), Animated::Yes);
    }
}

void VoruzaDeviceStraven::switchToStravenPack(const std::shared_ptr<VoruzaDeviceStravenPack>& pack,
                                              const std::optional<ns::UUID>& withShapeID, Animated animated)
{
    // A null pack leaves the current pack and shape as they were.
    if (!pack) {
        ns::logWarning("Not switching to empty straven pack in -[VoruzaDeviceStraven "
                       "switchToStravenPack:withShapeID:animated:]");
        return;
    }
    // Fetched before the pack is stored: the first call builds the view and installs the basic
    // pack, which would otherwise overwrite the one chosen here. Its frames are also needed to lay
    // out the shapes.
    auto rulerView = stravenView();
    currentStravenPack_ = pack;
    currentStravenPackShapeViewCollection_ = pack->getShapeViewCollectionWithBasicShapeFrame(
        rulerView->basicShapeFrameRect(), rulerView->lineFrameRect(), rulerView->shapeFrameRect());
    if (currentStravenPackShapeViewCollection_) {
        switchToShape(currentStravenPackShapeViewCollection_->getShapeByID(withShapeID), animated);
    }
    // A switcher that was never asked for is not created just to be reloaded.
    if (packSwitcher_)
        packSwitcher_->reloadTableView();
}

std::shared_ptr<VoruzaDeviceStravenPackSwitcherViewController> VoruzaDeviceStraven::stravenPackSwitcherViewController()
{
    // Made once and kept, so later calls return the same controller and switchToStravenPack can
    // refresh it.
    if (!packSwitcher_)
        packSwitcher_ = VoruzaDeviceStravenPackSwitcherViewController::create();
    return packSwitcher_;
}

std::optional<ns::UUID> VoruzaDeviceStraven::currentStravenPackID() const
{
    // Empty until the ruler view is first used, as that is what installs the basic pack.
    return currentStravenPack_ ? std::optional<ns::UUID>(currentStravenPack_->packID()) : std::nullopt;
}

std::optional<ns::UUID> VoruzaDeviceStraven::currentShapeID() const
{
    return currentShape_ ? currentShape_->shapeID() : std::nullopt;
}

// Following the device.

void VoruzaDeviceStraven::handleStraven(ui::GestureRecognizer& recognizer)
{
    // The cast is sound because this handler is only added to stravenGesture_.
    auto& r = static_cast<VoruzaDeviceStravenGestureRecognizer&>(recognizer);
    if (r.state() == State::Began) {
        // The moving ruler takes over from the one placed by the rings.
        setTouchStravenOn(false);
        stravenView()->setPresentedByTouchStraven(false);
    }
    // The delegate hears of the gesture before the ruler moves, so drawing_ is read only after it
    // has had its turn.
    if (auto d = delegate()) {
        d->handleStravenGesture(r);
    }
    // The ruler stays where it is while a stroke is drawn along it or its shape is being resized;
    // moving it would pull the edge away.
    if (!drawing_ && !resizingShape()) {
        if (currentShape_) {
            currentShape_->layer()->setTransform(ca::Transform3D::identity());
        }
        if (isRunning(r.state())) {
            const auto presentation = presentationView_.lock();
            const ui::Point p = r.locationInView(presentation.get());
            const double a = r.angleInView(presentation.get());
            // A location of exactly (0, 0) is taken as no position, and the ruler is hidden and
            // not drawn in the corner.
            if (p == ui::Point{}) {
                showStravenView(false);
                return;
            }
            // Rotating first and moving second puts the ruler's own origin at p whatever the
            // angle. In the other order the rotation would swing p around the view's origin.
            stravenView()->setTransform(
                ui::AffineTransform::rotation(-a).concat(ui::AffineTransform::translation(p.x, p.y)));
            showStravenView(true);
        } else {
            showStravenView(false);
        }
    }
    // The ruler may still be in use when the fingers leave it, so the hide is only noted. The
    // handlers for scaling and dragging carry it out when they end.
    if (r.state() == State::Ended || r.state() == State::Cancelled) {
        if (drawing_ || resizingShape()) {
            needToHideStraven_ = true;
        } else {
            showStravenView(false);
        }
    }
}

// Arbitration.

bool VoruzaDeviceStraven::isOwnGesture(const ui::GestureRecognizer& recognizer) const
{
    // Compares addresses, so another recogniser of the same type is not taken for one of ours.
    return std::any_of(gestures_.begin(), gestures_.end(), [&](const auto& g) { return g.get() == &recognizer; });
}

bool VoruzaDeviceStraven::isOnPad(ui::Point locationInPad) const
{
    // The pad counts only for a visible ruler placed by the gesture, not by the rings. The first
    // test also guards the use of stravenView_ after it.
    return stravenViewShown() && !touchStravenOn() && within(locationInPad, stravenView_->gesturePad()->bounds());
}

bool VoruzaDeviceStraven::gestureIsInShape(ui::GestureRecognizer& recognizer)
{
    if (!stravenViewShown() || !currentShape_) {
        return false;
    }
    const auto presentation = presentationView_.lock();
    // The cheap test against the bounds comes first; the shape itself may fill only part of them,
    // which the second test settles.
    return within(recognizer.locationInView(currentShape_.get()), currentShape_->bounds()) &&
           pointIsInActiveShape(recognizer.locationInView(presentation.get()));
}

// Sorts touches before recognition. Button gestures get touches on the pad, shape gestures get
// those off it, and recognisers from elsewhere are kept off the pad and away from touches the
// ruler holds.
bool VoruzaDeviceStraven::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& g, ui::Touch& touch)
{
    if (!stravenOn() && &g == stravenGesture_.get()) {
        return false;
    }
    const bool onPad = stravenView_ && isOnPad(touch.locationInView(stravenView_->gesturePad().get()));
    const auto d = delegate();
    if (isOwnGesture(g)) {
        // The host can refuse a touch only for the ruler's own gestures.
        if (d && !d->voruzaStravenGestureShouldReceiveTouch(*this, touch)) {
            return false;
        }
        if (touchIsOnTouchStravenRings(touch)) {
            return false;
        }
        if (&g == shapeStampGesture_.get()) {
            if (onPad || !stravenViewShown() || !currentShape_) {
                return false;
            }
            const auto presentation = presentationView_.lock();
            // Stamping needs the touch to land in the shape. Scaling and dragging below accept any
            // touch off the pad, because their place is checked when they try to begin.
            return within(touch.locationInView(currentShape_.get()), currentShape_->bounds()) &&
                   pointIsInActiveShape(touch.locationInView(presentation.get()));
        }
        if (&g == shapeScaleGesture_.get() || &g == shapeDragGesture_.get()) {
            return !onPad;
        }
        if (&g == buttonTapGesture_.get() || &g == buttonHoldGesture_.get() ||
            &g == buttonCancelTapForHoldGesture_.get()) {
            return onPad;
        }
        return true;
    }
    if (onPad) {
        return false;
    }
    if (d && stravenGesture_) {
        // These are the touches the ruler gesture already holds. Another recogniser may share one
        // only if the delegate lets the ruler cancel that recogniser later.
        const auto& held = stravenGesture_->rulerTouches();
        const bool rulerTouch = std::any_of(held.begin(), held.end(), [&](const auto& t) { return t.get() == &touch; });
        if (rulerTouch && !d->stravenGestureShouldCancelGestureForPotentialDetection(*stravenGesture_, g)) {
            ns::logInfo("Straven already has touch");
            return false;
        }
    }
    return true;
}

// Runs once a recogniser has seen enough to start. Own gestures are settled first, and the tests
// after that apply only to gestures from outside.
bool VoruzaDeviceStraven::gestureRecognizerShouldBegin(ui::GestureRecognizer& g)
{
    const auto d = delegate();
    if (stravenGesture_ && &g == stravenGesture_.get()) {
        // The rings can veto the ruler gesture before the delegate is asked.
        if (touchStraven_ && !touchStraven_->stravenGestureShouldBegin(*stravenGesture_)) {
            return false;
        }
        return d ? d->stravenGestureShouldBegin(g) : true;
    }
    const bool inShape = gestureIsInShape(g);
    // A handle can lie outside the shape's outline, so it is tested separately. Dragging needs a
    // handle, while scaling needs the shape.
    bool onHandle = false;
    if (currentShape_ && stravenView_) {
        onHandle = currentShape_->shouldResizeForDragAtPoint(
            g.locationInView(stravenView_.get()), transformForStravenView(*stravenView_, stravenView_.get()));
    }
    if (isOwnGesture(g)) {
        if (&g == shapeDragGesture_.get()) {
            return onHandle && stravenViewShown();
        }
        if (&g == shapeScaleGesture_.get()) {
            return inShape;
        }
        return true;
    }
    // Nothing else may begin while the shape is being dragged or scaled.
    if (resizingShape()) {
        return false;
    }
    if (stravenGesture_ && isRunning(stravenGesture_->state()) && !touchStravenOn() && stravenView_ &&
        within(g.locationInView(stravenView_->gesturePad().get()), stravenView_->gesturePad()->bounds())) {
        ns::logInfo("No gestures over corvane");
        return false;
    }
    // While the button is held, a gesture that the ruler is not allowed to cancel is kept from
    // starting at all.
    if (stravenGesture_ && !stravenGestureShouldCancelGestureForPotentialDetection(*stravenGesture_, g) &&
        buttonHeld()) {
        return false;
    }
    // An outside long press is refused on a handle as well as in the shape, since it would compete
    // with the handle drag. A pinch competes only with scaling, so it is refused only in the
    // shape.
    if (dynamic_cast<ui::LongPressGestureRecognizer*>(&g)) {
        return !onHandle && !inShape;
    }
    if (dynamic_cast<ui::PinchGestureRecognizer*>(&g)) {
        return !inShape;
    }
    return true;
}

bool VoruzaDeviceStraven::gestureRecognizerIsNotStraven(ui::GestureRecognizer& g)
{
    // The ruler is recognised by two touches, so any other number cannot be mistaken for it.
    if (g.numberOfTouches() != 2 || !stravenGesture_) {
        return true;
    }
    const auto v = stravenGesture_->view();
    const ui::Point a = g.locationOfTouch(0, v.get()), b = g.locationOfTouch(1, v.get());
    const double dx = a.x - b.x, dy = a.y - b.y;
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    // With a length of 200, touches 185 apart differ by 15 and may be the ruler, so the answer
    // depends on whether a pinch has already won. Touches 240 apart differ by 40 and are clearly
    // something else.
    if (std::abs(d - stravenGesture_->length()) <= kDetectionTolerance) {
        return pinchNotStraven_;
    }
    return true;
}

void VoruzaDeviceStraven::cancelStravenGestureForDetectedGestureRecognizer(ui::GestureRecognizer& g)
{
    // Applies only while the ruler is still undecided and the other gesture has really started; a
    // ruler already running is not taken away.
    if (!stravenGesture_ || !isRunning(g.state()) || stravenGesture_->state() != State::Possible) {
        return;
    }
    cancel(*stravenGesture_);
    // Stays set until the winning gesture ends or is cancelled, so gestureRecognizerIsNotStraven
    // keeps answering true for fingers that happen to be a ruler's length apart.
    pinchNotStraven_ = true;
    std::weak_ptr<VoruzaDeviceStraven> weak = self();
    // The other recogniser may outlive the ruler, hence the weak pointer.
    g.addTarget(this, "handleStravenBlockingGesture:", [weak](ui::GestureRecognizer& blocking) {
        auto self = weak.lock();
        if (self && (blocking.state() == State::Ended || blocking.state() == State::Cancelled)) {
            self->pinchNotStraven_ = false;
        }
    });
}

bool VoruzaDeviceStraven::stravenGestureShouldCancelGestureForPotentialDetection(
    VoruzaDeviceStravenGestureRecognizer& gesture, ui::GestureRecognizer& other)
{
    // A no from the rings is final. Otherwise the delegate decides, and without a delegate the
    // answer is yes.
    if (touchStraven_ && !touchStraven_->stravenGestureShouldCancelGestureForPotentialDetection(gesture, other)) {
        return false;
    }
    const auto d = delegate();
    return d ? d->stravenGestureShouldCancelGestureForPotentialDetection(gesture, other) : true;
}

bool VoruzaDeviceStraven::stravenGestureShouldCancelGestureForConfirmedDetection(
    VoruzaDeviceStravenGestureRecognizer& gesture, ui::GestureRecognizer& other)
{
    // The same order of say as for a potential detection, but asked once the ruler has been
    // confirmed.
    if (touchStraven_ && !touchStraven_->stravenGestureShouldCancelGestureForConfirmedDetection(gesture, other)) {
        return false;
    }
    const auto d = delegate();
    return d ? d->stravenGestureShouldCancelGestureForConfirmedDetection(gesture, other) : true;
}

// Shape and body gestures.

bool VoruzaDeviceStraven::resizingShape() const
{
    // Covers both ways of resizing. Among other things it freezes the ruler, postpones hiding and
    // blocks outside gestures.
    return (shapeDragGesture_ && isRunning(shapeDragGesture_->state())) ||
           (shapeScaleGesture_ && isRunning(shapeScaleGesture_->state()));
}

bool VoruzaDeviceStraven::buttonHeld() const
{
    return buttonHoldGesture_ && isRunning(buttonHoldGesture_->state());
}

void VoruzaDeviceStraven::handleShapeStamp(ui::GestureRecognizer& recognizer)
{
    const auto d = delegate();
    // The stamp is handed to the delegate and nobody else, so without one there is nothing to do.
    if (!d || recognizer.state() != State::Ended) {
        return;
    }
    std::shared_ptr<ui::View> v = d->viewForShapeStampingWithStraven(*this);
    if (!v) {
        v = presentationView_.lock();
    }
    // The stamped path and the location are both taken in v, so the delegate gets them in the same
    // coordinates.
    d->voruzaStravenStampedShape(*this, stampShapeInView(v.get()), recognizer.locationInView(v.get()), v.get());
}

bool VoruzaDeviceStraven::shouldResizeToolForGesture(ui::GestureRecognizer& g)
{
    // A line has no size to scale, so only closed shapes on a visible ruler are resized.
    if (!currentShape_ || isUsingLineTool() || !stravenViewShown()) {
        return false;
    }
    return pointIsInActiveShape(g.locationInView(presentationView_.lock().get()));
}

void VoruzaDeviceStraven::handleShapeScale(ui::GestureRecognizer& recognizer)
{
    auto& pinch = static_cast<ui::PinchGestureRecognizer&>(recognizer);
    if (!shouldResizeToolForGesture(pinch)) {
        return;
    }
    const auto d = delegate();
    if (pinch.state() == State::Began && d) {
        d->voruzaStravenBeganShapeResize(*this);
    }
    // When one finger lifts first, the pinch can still report with a single touch, and that scale
    // is not applied.
    if (pinch.numberOfTouches() == 2) {
        const ui::Rect b = currentShape_->bounds();
        // The recogniser's scale adds up over the whole pinch, so it is set back to 1 after each
        // use. A width of 100 at 1.1 becomes 110 and at another 1.1 becomes 121; without the reset
        // the second report would be 1.21 and give 133.1.
        currentShape_->setBounds({0, 0, b.width() * pinch.scale(), b.height() * pinch.scale()});
        currentShape_->setNeedsDisplay();
        pinch.setScale(1);
        if (d && currentShape_->shape()) {
            // A pinch reports direction 3, a value the handle drag never sends.
            d->voruzaStravenDidScaleShapeInDirection(*this, 3);
        }
    }
    if (pinch.state() == State::Ended) {
        // Carries out the hide that handleStraven put off because this resize was running.
        if (needToHideStraven_) {
            showStravenView(false);
        }
        if (touchStraven_) {
            touchStraven_->positionAndShowTouchStraven();
        }
    }
}

void VoruzaDeviceStraven::handleShapeDragStart(ui::GestureRecognizer& recognizer)
{
    if (!currentShape_) {
        return;
    }
    const auto d = delegate();
    if (recognizer.state() == State::Began) {
        ns::logInfo("Tool Drag Long Press began");
        currentShape_->toolDragBeganAtPoint(recognizer.locationInView(currentShape_.get()));
        if (d) {
            d->voruzaStravenBeganShapeResize(*this);
        }
    }
    if (shapeDragGesture_->state() == State::Changed) {
        // Holding the pad while dragging a handle turns snapping off, so the size can be set
        // freely.
        currentShape_->dragToolForNewPoint(recognizer.locationInView(currentShape_.get()),
                                           buttonHeld() ? VoruzaDeviceStravenShapeView::Snapped::No
                                                        : VoruzaDeviceStravenShapeView::Snapped::Yes);
        if (d && currentShape_->shape()) {
            const long direction = currentShape_->toolDragConstrainedDirection();
            // Only the constrained directions 1 and 2 are passed on; any other value is reported
            // as 0.
            d->voruzaStravenDidScaleShapeInDirection(*this, direction == 1 || direction == 2 ? direction : 0);
        }
    }
    if (recognizer.state() == State::Ended || recognizer.state() == State::Cancelled) {
        ns::logInfo("Tool Drag Long Press ended");
        if (needToHideStraven_) {
            showStravenView(false);
        }
        if (touchStraven_) {
            touchStraven_->positionAndShowTouchStraven();
        }
        // Called last and on cancellation too, so every drag that began on the shape is also
        // closed on it.
        currentShape_->toolDragEnded();
    }
}

bool VoruzaDeviceStraven::shouldChangeActiveHandle()
{
    // Changing the shape during a stroke or a handle drag would replace the edge in use, so the
    // delegate is not even asked then.
    if (drawing_ || (shapeDragGesture_ && isRunning(shapeDragGesture_->state()))) {
        return false;
    }
    const auto d = delegate();
    return d ? d->voruzaStravenShouldChangeActiveHandle(*this) : true;
}

void VoruzaDeviceStraven::handleButtonTap(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != State::Ended || !stravenViewShown()) {
        return;
    }
    const auto& pad = stravenView_->gesturePad();
    // The finger may have slid off the pad since the touch was accepted, so the place is checked
    // again.
    if (!within(recognizer.locationInView(pad.get()), pad->bounds())) {
        return;
    }
    // The delegate hears of each tap on the pad, including one that is then refused a change of
    // shape.
    if (auto d = delegate()) {
        d->voruzaStravenButtonTapped(*this);
    }
    if (shouldChangeActiveHandle()) {
        ns::logInfo("Tap!");
        switchToNextShapeInStravenPack();
        // The hold recogniser starts after a hundredth of a second, so it has usually seen this
        // same touch; cancelling it keeps the tap from also counting as a held button.
        cancel(*buttonHoldGesture_);
    }
}

void VoruzaDeviceStraven::handleButtonHold(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != State::Began) {
        return;
    }
    ns::logInfo("long press started");
    if (stravenViewShown()) {
        const auto& pad = stravenView_->gesturePad();
        if (within(recognizer.locationInView(pad.get()), pad->bounds())) {
            ns::logInfo("holding...");
            // Returning here leaves the recogniser running, which is what makes buttonHeld() true.
            // A hold anywhere else is cancelled below.
            return;
        }
    }
    cancel(recognizer);
}

void VoruzaDeviceStraven::handleTapCancelHold(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != State::Began) {
        return;
    }
    ns::logInfo("Cancelling taps for hold");
    // Only the tap is cancelled; the hold goes on, so the button still counts as held.
    cancel(*buttonTapGesture_);
}

// Snapping answers.

bool VoruzaDeviceStraven::shouldSnapToAngles()
{
    const auto d = delegate();
    // Without a delegate the ruler does not snap to angles, whatever the threshold says.
    return d ? d->voruzaStravenShouldSnapToAngles(*this) : false;
}

std::vector<double> VoruzaDeviceStraven::snappingAngles()
{
    const auto d = delegate();
    if (!d) {
        return {};
    }
    // An explicit list wins, even an empty one; only a missing list leads to the evenly spaced
    // angles.
    if (auto angles = d->voruzaStravenSnappingAngles(*this)) {
        return *angles;
    }
    const long n = d->voruzaStravenNumSnappingAngles(*this);
    std::vector<double> angles;
    // The count covers half a turn, and twice as many angles fill the whole one: 4 gives eight
    // angles, 0, pi/4 and so on up to 7pi/4. Zero or a negative count gives none, and the test on
    // n comes before the division.
    for (long k = 0; n > 0 && k < 2 * n; ++k) {
        angles.push_back(k * (std::numbers::pi / n));
    }
    return angles;
}

double VoruzaDeviceStraven::snapAngleThreshold()
{
    const auto d = delegate();
    // The default is the float 0.05 written out as a double.
    return d ? d->voruzaStravenSnapAngleThreshold(*this) : 0.05000000074505806;
}

std::optional<std::vector<cg::Point>> VoruzaDeviceStraven::vanishingPoints()
{
    const auto d = delegate();
    return d ? d->voruzaStravenPerspectiveVanishingPoints(*this) : std::nullopt;
}

double VoruzaDeviceStraven::shapeLineThickness()
{
    const auto d = delegate();
    // The default of 2 covers both a missing delegate and one that gives no answer.
    return d ? d->shapeLineThicknessForStraven(*this).value_or(2) : 2;
}

cg::Color VoruzaDeviceStraven::shapeLineColor()
{
    const auto d = delegate();
    return (d ? d->shapeLineColorForStraven(*this) : std::nullopt).value_or(VoruzaDeviceColor::stravenLineColor());
}

cg::Color VoruzaDeviceStraven::shapeLineSnappedColor()
{
    const auto d = delegate();
    if (auto answer = d ? d->shapeLineSnappedColorForStraven(*this) : std::nullopt) {
        return *answer;
    }
    // Only the fallback is made translucent; a colour from the delegate is used as it is. Without
    // an installed hub the default colour takes the accent's place.
    cg::Color accent = VoruzaDeviceHub::installed() ? VoruzaDeviceHub::installed()->accentColor() : cg::Color{};
    accent.alpha = 0.25;
    return accent;
}

ca::Transform3D VoruzaDeviceStraven::transformToPresentationViewFromShapeView(VoruzaDeviceStravenShapeView& view)
{
    return transformForStravenShapeView(view, presentationView_.lock().get());
}

std::vector<cg::Point> VoruzaDeviceStraven::getOrientationSnapPoints()
{
    // snapDelegate_ is not the snappingDelegate_ that snapStraven asks: this one supplies snap
    // points and shows them, the other adjusts line positions. When it is gone, the calls from
    // here on give empty or false answers, or do nothing.
    const auto d = snapDelegate_.lock();
    return d ? d->getOrientationSnapPoints() : std::vector<cg::Point>{};
}

std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>>
VoruzaDeviceStraven::getIntersectionBumpersForPath(const std::shared_ptr<VoruzaDeviceVectorPath>& path,
                                                   const ui::View* inView)
{
    const auto d = snapDelegate_.lock();
    return d ? d->getIntersectionBumpersForPath(path, inView)
             : std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>>{};
}

bool VoruzaDeviceStraven::toolShouldSnap()
{
    const auto d = snapDelegate_.lock();
    return d ? d->toolShouldSnap() : false;
}

void VoruzaDeviceStraven::showSnapPoint(cg::Point point, const cg::Color& withColor)
{
    if (auto d = snapDelegate_.lock()) {
        d->showSnapPoint(point, withColor);
    }
}

void VoruzaDeviceStraven::clearSnapPointsFromView()
{
    if (auto d = snapDelegate_.lock()) {
        d->clearSnapPointsFromView();
    }
}

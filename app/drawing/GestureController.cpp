/*
 * Creates the canvas view's gesture recognisers and routes their callbacks to one of three
 * handlers, for images, the canvas or the eyedropper. The first handler to accept a recogniser in
 * gestureRecognizerShouldBegin becomes the active one, and the forward methods send it each
 * callback. A count of running continuous gestures decides when it is released, so overlapping
 * gestures share one handler. The ruler can veto a gesture or a touch before any handler is asked.
 * Observers keep the trigger distance and the enabled recognisers in step with settings, palm
 * rejection and app mode.
 */
#include "app/drawing/GestureController.h"

#include "app/drawing/CanvasGestureHandlers.h"
#include "app/drawing/EyedropperGestureHandlers.h"
#include "app/drawing/GestureHandlerDelegate.h"
#include "app/drawing/ImageGestureHandlers.h"
#include "app/drawing/commands/ImageOperations.h"
#include "app/drawing/MultiFingerPressGestureRecognizer.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/drawing/PellocContainerView.h"
#include "app/drawing/PellocUtils.h"
#include "app/model/AppData.h"
#include "app/model/AppSettings.h"
#include "app/model/Model.h"
#include "device/STYStylus.h"
#include "device/STYStylusManager.h"
#include "device/STYUIStylusStrokeGestureRecognizer.h"
#include "device/STYUIStylusTapGestureRecognizer.h"
#include "device/kit/VoruzaDevice.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Object.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include <cstring>

namespace {

// Each path is observed on a class object named in addObservers and starts from that class's
// shared instance.
constexpr const char* kTriggerDistancePath = "instance.appData.appSettings.strokeTriggerDistance";
constexpr const char* kPalmRejectionPath = "instance.palmRejectionEnabled";
constexpr const char* kGestureControllerAppModePath = "instance.appMode";

std::shared_ptr<VoruzaDeviceStraven> gestureControllerStraven()
{
    return VoruzaDevice::sharedInstance()->straven();
}

bool isState(const ui::GestureRecognizer& r, ui::GestureRecognizerState s)
{
    return r.state() == s;
}

// Switching a recogniser off in mid-gesture cancels it, as in UIKit, and switching it on again
// readies it for the next touch. One that is already disabled is left alone, because the second
// call would otherwise enable it.
void cancelByToggling(ui::GestureRecognizer* r)
{
    if (r && r->isEnabled()) {
        r->setEnabled(false);
        r->setEnabled(true);
    }
}

} // namespace

std::shared_ptr<GestureController> GestureController::initWithPellocContainerView(PellocContainerView& containerView)
{
    std::shared_ptr<GestureController> c(new GestureController());
    // Setup waits until the shared_ptr owns the object. In a constructor, shared_from_this() would
    // throw std::bad_weak_ptr and weak_from_this() would give an empty pointer, leaving the
    // recognisers without a delegate.
    c->setUp(containerView);
    return c;
}

void GestureController::setUp(PellocContainerView& containerView)
{
    // The container must already be owned by a shared_ptr, or shared_from_this() throws.
    containerView_ = std::static_pointer_cast<PellocContainerView>(containerView.shared_from_this());
    activeGestureHandler_.reset();
    canvasGestureHandlers_ = CanvasGestureHandlers::initWithController(shared_from_this());
    eyedropperGestureHandlers_ = EyedropperGestureHandlers::initWithController(shared_from_this());
    imageGestureHandlers_ = ImageGestureHandlers::initWithController(shared_from_this());
    stroking_ = false;
    numActiveContinuousGestures_ = 0;
    if (auto ruler = gestureControllerStraven()) {
        ruler->setDelegate(weak_from_this());
    }
    // The handlers exist by now, so the first recogniser that asks to begin finds them. The
    // enabling step comes last because it skips recognisers that have not been created yet.
    createGestures(containerView.canvasView());
    addObservers();
    updateGesturesForPalmRejectionAndMode();
}

GestureController::~GestureController()
{
    removeObservers();
}

// Makes the recognisers, ties each to a handler method and sets which must fail before another may
// start. Each member has to be assigned before attach is called, because
// handlerForGestureRecognizer identifies a recogniser by comparing its address with the members;
// an unassigned one would be registered under the stroke handler's name.
void GestureController::createGestures(const std::shared_ptr<ui::View>& view)
{
    std::weak_ptr<GestureController> weakSelf = weak_from_this();
    // For gestures that report once. The callback holds the controller weakly, so a recogniser
    // that outlives it neither keeps it alive nor calls into a destroyed object.
    auto attach = [&](const std::shared_ptr<ui::GestureRecognizer>& r,
                      void (GestureHandlerDelegate::*handle)(ui::GestureRecognizer&)) {
        r->setDelegate(weakSelf);
        r->addTarget(this, handlerForGestureRecognizer(*r), [weakSelf, handle](ui::GestureRecognizer& g) {
            if (auto self = weakSelf.lock()) {
                self->forwardDiscrete(g, handle);
            }
        });
        if (view) {
            view->addGestureRecognizer(r);
        }
    };
    // For gestures that run from Began to Ended or Cancelled and therefore take part in the active
    // gesture count. Only the stylus stroke passes true for isStroke, which drives stroking_.
    auto attachContinuous = [&](const std::shared_ptr<ui::GestureRecognizer>& r,
                                void (GestureHandlerDelegate::*handle)(ui::GestureRecognizer&), bool isStroke) {
        r->setDelegate(weakSelf);
        r->addTarget(this, handlerForGestureRecognizer(*r), [weakSelf, handle, isStroke](ui::GestureRecognizer& g) {
            if (auto self = weakSelf.lock()) {
                self->forwardContinuous(g, handle, isStroke);
            }
        });
        if (view) {
            view->addGestureRecognizer(r);
        }
    };

    stylusTapGesture_ = STYUIStylusTapGestureRecognizer::create();
    // Touches still reach the view after the tap is recognised; the default would cancel them
    // there. The stroke recogniser is set up the same way.
    stylusTapGesture_->setCancelsTouchesInView(false);
    tapGesture_ = ui::TapGestureRecognizer::create();
    twoFingerPressGesture_ = ui::LongPressGestureRecognizer::create();
    twoFingerPressGesture_->setNumberOfTouchesRequired(2);
    threeFingerPressGesture_ = MultiFingerPressGestureRecognizer::create();
    threeFingerPressGesture_->setNumberOfTouchesRequired(3);
    threeFingerPressGesture_->setMinimumNumberOfTouches(2);
    threeFingerPressGesture_->setMinimumPressDuration(0.1);
    twoFingerSwipeLeftGesture_ = ui::SwipeGestureRecognizer::create();
    twoFingerSwipeLeftGesture_->setNumberOfTouchesRequired(2);
    twoFingerSwipeLeftGesture_->setDirection(ui::SwipeGestureRecognizerDirectionLeft);
    twoFingerSwipeRightGesture_ = ui::SwipeGestureRecognizer::create();
    twoFingerSwipeRightGesture_->setNumberOfTouchesRequired(2);
    twoFingerSwipeRightGesture_->setDirection(ui::SwipeGestureRecognizerDirectionRight);
    panGesture_ = ui::PanGestureRecognizer::create();
    // Exactly one finger here and at least two below keep the two pans apart. The second has no
    // maximum set, so a third finger does not rule it out.
    panGesture_->setMinimumNumberOfTouches(1);
    panGesture_->setMaximumNumberOfTouches(1);
    twoFingerPanGesture_ = ui::PanGestureRecognizer::create();
    twoFingerPanGesture_->setMinimumNumberOfTouches(2);
    pinchGesture_ = ui::PinchGestureRecognizer::create();
    rotateGesture_ = ui::RotationGestureRecognizer::create();
    stylusStrokeGesture_ = STYUIStylusStrokeGestureRecognizer::create();
    stylusStrokeGesture_->setCancelsTouchesInView(false);
    // The page container may be made before the launch has a model.
    auto model = Model::instance();
    // Without a model or settings the recogniser keeps its own default distance, and the observer
    // added later supplies the value when it changes.
    if (auto settings = model && model->appData() ? model->appData()->appSettings() : nullptr) {
        stylusStrokeGesture_->setGestureTriggerDistance(settings->strokeTriggerDistance());
    }

    attach(stylusTapGesture_, &GestureHandlerDelegate::handleStylusTapGesture);
    attach(tapGesture_, &GestureHandlerDelegate::handleTapGesture);
    attachContinuous(twoFingerPressGesture_, &GestureHandlerDelegate::handleTwoFingerPressGesture, false);
    attachContinuous(threeFingerPressGesture_, &GestureHandlerDelegate::handleThreeFingerPressGesture, false);
    attach(twoFingerSwipeLeftGesture_, &GestureHandlerDelegate::handleTwoFingerSwipeLeftGesture);
    attach(twoFingerSwipeRightGesture_, &GestureHandlerDelegate::handleTwoFingerSwipeRightGesture);
    attachContinuous(panGesture_, &GestureHandlerDelegate::handlePanGesture, false);
    attachContinuous(twoFingerPanGesture_, &GestureHandlerDelegate::handleTwoFingerPanGesture, false);
    attachContinuous(pinchGesture_, &GestureHandlerDelegate::handlePinchGesture, false);
    attachContinuous(rotateGesture_, &GestureHandlerDelegate::handleRotateGesture, false);
    attachContinuous(stylusStrokeGesture_, &GestureHandlerDelegate::handleStylusStrokeGesture, true);

    // A quick two-finger swipe also looks like the start of a pan or pinch. Both wait until the
    // left and right swipes have failed, so an undo or redo swipe does not move the view first.
    twoFingerPanGesture_->requireGestureRecognizerToFail(twoFingerSwipeLeftGesture_);
    twoFingerPanGesture_->requireGestureRecognizerToFail(twoFingerSwipeRightGesture_);
    pinchGesture_->requireGestureRecognizerToFail(twoFingerSwipeLeftGesture_);
    pinchGesture_->requireGestureRecognizerToFail(twoFingerSwipeRightGesture_);
    if (auto ruler = gestureControllerStraven()) {
        // A tap that stamps a shape takes precedence; the stylus tap is recognised only once the
        // stamp gesture has failed.
        if (auto stamp = ruler->shapeStampGesture()) {
            stylusTapGesture_->requireGestureRecognizerToFail(stamp);
        }
    }
}

// Maps a recogniser to the name that handlers test in implements(). The comparison is by address,
// and anything unmatched falls through to the stroke name, so a new recogniser needs its own
// branch here. The results are string literals and stay valid for the life of the program.
const char* GestureController::handlerForGestureRecognizer(const ui::GestureRecognizer& r) const
{
    const void* p = &r;
    if (p == stylusTapGesture_.get())
        return "handleStylusTapGesture:";
    if (p == tapGesture_.get())
        return "handleTapGesture:";
    if (p == twoFingerPressGesture_.get())
        return "handleTwoFingerPressGesture:";
    if (p == threeFingerPressGesture_.get())
        return "handleThreeFingerPressGesture:";
    if (p == twoFingerSwipeLeftGesture_.get())
        return "handleTwoFingerSwipeLeftGesture:";
    if (p == twoFingerSwipeRightGesture_.get())
        return "handleTwoFingerSwipeRightGesture:";
    if (p == panGesture_.get())
        return "handlePanGesture:";
    if (p == twoFingerPanGesture_.get())
        return "handleTwoFingerPanGesture:";
    if (p == pinchGesture_.get())
        return "handlePinchGesture:";
    if (p == rotateGesture_.get())
        return "handleRotateGesture:";
    return "handleStylusStrokeGesture:";
}

// Finds the image under the first touch, or under the first two when more fingers are down;
// further touches are ignored. Returns null without touches or without a canvas view, before any
// touch index is read.
graphics::ImageGraphic* GestureController::hitImageWithGesture(ui::GestureRecognizer& recognizer,
                                                               artwork::Layer* onLayer) const
{
    if (recognizer.numberOfTouches() == 0) {
        return nullptr;
    }
    auto container = pellocContainerView();
    auto canvas = container ? container->canvasView() : nullptr;
    if (!canvas) {
        return nullptr;
    }
    // The transform goes from view to target, so 20 view points times this scale gives the same
    // reach on screen at any zoom. A scale of 0.5 gives 10 target units, and a scale of 2 gives
    // 40.
    const double scale = twk::CGAffineTransformGetScale(canvas->viewToTargetTransform());
    auto p0 = canvas->viewToTarget(recognizer.locationOfTouch(0, canvas.get()));
    if (recognizer.numberOfTouches() == 1) {
        return ImageOperations::findTopImageAtTouchPoint(p0, scale * 20, onLayer);
    }
    auto p1 = canvas->viewToTarget(recognizer.locationOfTouch(1, canvas.get()));
    return ImageOperations::findTopImageAtTouchPoints(p0, p1, scale * 20, onLayer);
}

void GestureController::continuousGestureBegan()
{
    ++numActiveContinuousGestures_;
}

// The handler is released only when the last running gesture stops. If a pan and a pinch overlap,
// the count goes 1, 2; the pan's end brings it to 1 and the handler stays, then the pinch's end
// brings it to 0 and the next gesture chooses anew. The guard keeps an end without a matching
// begin from taking the count below zero.
void GestureController::continuousGestureEndedOrCanceled()
{
    if (numActiveContinuousGestures_ > 0) {
        --numActiveContinuousGestures_;
    }
    if (numActiveContinuousGestures_ == 0) {
        activeGestureHandler_.reset();
    }
}

void GestureController::forwardDiscrete(ui::GestureRecognizer& recognizer,
                                        void (GestureHandlerDelegate::*handle)(ui::GestureRecognizer&))
{
    if (auto handler = activeGestureHandler()) {
        ((*handler).*handle)(recognizer);
    }
    // A discrete gesture has no end callback, so the handler is released right after the call,
    // unless a continuous gesture is still using it.
    if (numActiveContinuousGestures_ == 0) {
        activeGestureHandler_.reset();
    }
}

void GestureController::forwardContinuous(ui::GestureRecognizer& recognizer,
                                          void (GestureHandlerDelegate::*handle)(ui::GestureRecognizer&), bool isStroke)
{
    auto keep = shared_from_this();
    if (isState(recognizer, ui::GestureRecognizerState::Began)) {
        if (isStroke) {
            stroking_ = true;
        }
        // Counting happens before the handler runs, so a discrete gesture that finishes in the
        // meantime cannot release the handler of this one.
        continuousGestureBegan();
    }
    if (auto handler = activeGestureHandler()) {
        ((*handler).*handle)(recognizer);
    }
    // The count drops only after the handler has seen the final state; lowering it first could
    // clear the active handler and lose the Ended or Cancelled call. Cancellation counts as an
    // end, or the count would stay up and tie later gestures to the same handler.
    if (isState(recognizer, ui::GestureRecognizerState::Ended) ||
        isState(recognizer, ui::GestureRecognizerState::Cancelled)) {
        if (isStroke) {
            stroking_ = false;
        }
        continuousGestureEndedOrCanceled();
    }
}

// Decides whether a gesture may start and, as a side effect, who handles it. The ruler is asked
// first, and while it is on it also keeps the gestures it claims. An active handler then decides
// alone: if it refuses, the others are not tried, so two handlers do not work at the same time.
bool GestureController::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    if (auto ruler = gestureControllerStraven()) {
        if (!ruler->gestureRecognizerShouldBegin(recognizer)) {
            return false;
        }
        if (ruler->stravenOn() && !ruler->gestureRecognizerIsNotStraven(recognizer)) {
            return false;
        }
    }
    if (auto handler = activeGestureHandler()) {
        return handler->gestureRecognizerShouldBegin(recognizer);
    }
    // Order matters, since the first handler to accept wins: image, canvas, eyedropper. The cast
    // gives the braced list a single element type, which the loop needs to deduce it.
    for (const auto& handler :
         {imageGestureHandlers_, std::static_pointer_cast<GestureHandlerDelegate>(canvasGestureHandlers_),
          eyedropperGestureHandlers_}) {
        if (handler && handler->gestureRecognizerShouldBegin(recognizer)) {
            activeGestureHandler_ = handler;
            return true;
        }
    }
    return false;
}

bool GestureController::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    ui::GestureRecognizer& recognizer, ui::GestureRecognizer& other)
{
    auto handler = activeGestureHandler();
    // Without an active handler the answer is no, so gestures run together only when the handler
    // in charge agrees.
    return handler && handler->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(recognizer, other);
}

// Filters touches before recognition. Those the ruler rejects or that land on its rings are
// withheld from the recogniser that asked.
bool GestureController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, ui::Touch& touch)
{
    if (auto ruler = gestureControllerStraven()) {
        if (!ruler->gestureRecognizerShouldReceiveTouch(recognizer, touch)) {
            return false;
        }
        if (ruler->touchIsOnTouchStravenRings(touch)) {
            return false;
        }
    }
    auto stylus = STYStylusManager::instance()->activeStylus();
    // Holding the stylus button blocks only the stylus tap and stroke; the finger gestures still
    // receive the touch. With no active stylus this check is skipped.
    if (stylus && stylus->isButton1Pressed() &&
        (&recognizer == stylusTapGesture_.get() || &recognizer == stylusStrokeGesture_.get())) {
        return false;
    }
    return true;
}

// Switches the two-finger press, two-finger pan, pinch and rotation together. With palm rejection
// off they are on in any mode; with it on they stay on only in image mode, so drawing mode, or
// having no model, turns them off. Swipes, the one-finger pan and the three-finger press are not
// touched here.
void GestureController::updateGesturesForPalmRejectionAndMode()
{
    bool enabled = true;
    if (STYStylusManager::instance()->palmRejectionEnabled()) {
        auto model = Model::instance();
        enabled = model && model->appMode() == AppMode::Image;
    }
    for (ui::GestureRecognizer* r : {static_cast<ui::GestureRecognizer*>(twoFingerPressGesture_.get()),
                                     static_cast<ui::GestureRecognizer*>(twoFingerPanGesture_.get()),
                                     static_cast<ui::GestureRecognizer*>(pinchGesture_.get()),
                                     static_cast<ui::GestureRecognizer*>(rotateGesture_.get())}) {
        if (r) {
            r->setEnabled(enabled);
        }
    }
}

bool GestureController::stravenGestureShouldBegin(ui::GestureRecognizer&)
{
    return Model::instance()->appMode() == AppMode::Drawing;
}

bool GestureController::stravenGestureShouldCancelGestureForPotentialDetection(ui::GestureRecognizer&,
                                                                               ui::GestureRecognizer& other)
{
    // The ruler may cancel any gesture but the pinch while it works out whether it is being
    // placed.
    return &other != pinchGesture_.get();
}

std::shared_ptr<ui::View> GestureController::viewForShapeStampingWithStraven(VoruzaDeviceStraven&)
{
    auto container = pellocContainerView();
    return container ? container->canvasView() : nullptr;
}

void GestureController::voruzaStravenStampedShape(VoruzaDeviceStraven&,
                                                  const std::shared_ptr<VoruzaDeviceVectorShape>& shape, cg::Point,
                                                  const ui::View*)
{
    // The stamp is reported by the ruler and not through the forward methods, so the mode is
    // checked here and a handler left active must be released below, unless a continuous gesture
    // still needs it.
    if (Model::instance()->appMode() == AppMode::Drawing) {
        PellocUtils::stampShape(shape);
    }
    if (numActiveContinuousGestures_ == 0) {
        activeGestureHandler_.reset();
    }
}

// Fingers resizing a shape may already have been taken for drawing. The stroke is cancelled only
// if one is running, while the tap is reset regardless, as no flag tracks it. The resulting
// Cancelled callback goes through forwardContinuous, which clears stroking_ and lowers the count.
void GestureController::voruzaStravenBeganShapeResize(VoruzaDeviceStraven&)
{
    if (stroking_) {
        cancelByToggling(stylusStrokeGesture_.get());
    }
    cancelByToggling(stylusTapGesture_.get());
}

// A handler becomes active when a recogniser is allowed to begin, before any callback arrives. If
// none follows, the forward methods have no chance to release it, so a leftover is dropped when
// the app returns to the foreground.
void GestureController::didBecomeActive()
{
    if (numActiveContinuousGestures_ == 0) {
        activeGestureHandler_.reset();
    }
}

void GestureController::addObservers()
{
    // A second call would register each callback twice, so a filled list means there is nothing to
    // do.
    if (!observers_.empty()) {
        return;
    }
    std::weak_ptr<GestureController> weakSelf = weak_from_this();
    observers_.push_back(
        ns::ClassObject::named("Model")->addObserver(kTriggerDistancePath, [weakSelf](const std::string&, ns::Object&) {
            auto self = weakSelf.lock();
            auto model = Model::instance();
            auto data = model ? model->appData() : nullptr;
            // The path runs through several objects, any of which may be absent when the change is
            // reported, so each is checked before the distance is read.
            if (self && self->stylusStrokeGesture_ && data && data->appSettings()) {
                self->stylusStrokeGesture_->setGestureTriggerDistance(data->appSettings()->strokeTriggerDistance());
            }
        }));
    // One callback serves both palm rejection and app mode, because the enabled state depends on
    // the two together and is worked out afresh each time.
    auto update = [weakSelf](const std::string&, ns::Object&) {
        if (auto self = weakSelf.lock()) {
            self->updateGesturesForPalmRejectionAndMode();
        }
    };
    observers_.push_back(ns::ClassObject::named("STYStylusManager")->addObserver(kPalmRejectionPath, update));
    observers_.push_back(ns::ClassObject::named("Model")->addObserver(kGestureControllerAppModePath, update));
    // The null sender means the notification is accepted from any object.
    observers_.push_back(ns::NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationDidBecomeActiveNotification, nullptr, [weakSelf](const ns::Notification&) {
            if (auto self = weakSelf.lock()) {
                self->didBecomeActive();
            }
        }));
}

void GestureController::removeObservers()
{
    // Emptying the list also lets addObservers register again, since it returns early while
    // entries remain.
    observers_.clear();
}

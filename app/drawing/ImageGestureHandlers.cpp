/*
 * Turns taps, drags, pinches and rotations into selecting, transforming and flicking away one
 * placed image. gestureRecognizerShouldBegin picks the image by hit testing, and the handle
 * methods then act on it. The first continuous gesture opens a transform, each change sends the
 * combined pan, scale, angle and pivot to ImageCommands, and the last one to finish closes it. The
 * running flags decide who is first and last, so a flag is set only after beginTransformingView
 * and cleared before endTransformingView.
 */
#include "app/drawing/ImageGestureHandlers.h"

#include "app/drawing/GestureController.h"
#include "app/drawing/commands/ImageCommands.h"
#include "app/drawing/state/PageEditState.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/drawing/PellocContainerView.h"
#include "app/drawing/views/PellocImageView.h"
#include "app/model/Model.h"
#include "engine/artwork/Layer.h"
#include "engine/graphics/ImageGraphic.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"

#include <cmath>
#include <cstring>

using State = ui::GestureRecognizerState;

namespace {

// Null when the controller, its container or the canvas is missing; callers choose their own
// fallback.
std::shared_ptr<PellocCanvasView> canvasOf(const std::shared_ptr<GestureController>& controller)
{
    auto container = controller ? controller->pellocContainerView() : nullptr;
    return container ? container->canvasView() : nullptr;
}

} // namespace

std::shared_ptr<ImageGestureHandlers>
ImageGestureHandlers::initWithController(const std::shared_ptr<GestureController>& c)
{
    std::shared_ptr<ImageGestureHandlers> h(new ImageGestureHandlers());
    // Kept as a weak reference, because the controller owns its handlers.
    h->gestureController_ = c;
    return h;
}

// gestureRecognizerShouldBegin refuses any gesture not listed here, so a new handle method does
// nothing until its name is added. Presses, swipes and stylus gestures are absent and so never
// begin here.
bool ImageGestureHandlers::implements(const char* name) const
{
    for (const char* mine : {"handleTapGesture:", "handlePanGesture:", "handleTwoFingerPanGesture:",
                             "handlePinchGesture:", "handleRotateGesture:"}) {
        if (std::strcmp(name, mine) == 0) {
            return true;
        }
    }
    return false;
}

bool ImageGestureHandlers::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    auto controller = gestureController_.lock();
    auto editState = Model::instance()->pageEditState();
    if (!controller || !editState || Model::instance()->appMode() != AppMode::Image) {
        return false;
    }
    // A gesture that joins a running one acts on the same image.
    if (!anyRunning()) {
        // Cleared before the hit test, so a miss leaves no image over from an earlier gesture.
        image_ = {};
        // Foreground first: where images on both layers lie under the fingers, the foreground one
        // is taken.
        graphics::ImageGraphic* hit = controller->hitImageWithGesture(recognizer, editState->foregroundImageLayer());
        if (!hit) {
            hit = controller->hitImageWithGesture(recognizer, editState->backgroundImageLayer());
        }
        if (!hit) {
            return false;
        }
        image_ = graphics::Handle<graphics::ImageGraphic>(*hit);
    }
    return implements(controller->handlerForGestureRecognizer(recognizer));
}

bool ImageGestureHandlers::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    ui::GestureRecognizer& recognizer, ui::GestureRecognizer& other)
{
    auto controller = gestureController_.lock();
    if (!controller) {
        return false;
    }
    const ui::GestureRecognizer* pinch = controller->pinchGesture().get();
    const ui::GestureRecognizer* rotate = controller->rotateGesture().get();
    // Both recognisers must belong to one set of a drag, pinch and rotation. Pinch with rotation
    // passes, as does either drag with either of them; the two drags together fail, since no set
    // holds both.
    auto among = [&](const ui::GestureRecognizer* drag) {
        auto in = [&](const ui::GestureRecognizer* g) { return g == drag || g == pinch || g == rotate; };
        return in(&recognizer) && in(&other);
    };
    return among(controller->twoFingerPanGesture().get()) || among(controller->panGesture().get());
}

void ImageGestureHandlers::handleTapGesture(ui::GestureRecognizer&)
{
    if (Model::instance()->pageEditState() && image()) {
        ImageCommands::selectImage(image());
    }
}

void ImageGestureHandlers::handlePanGesture(ui::GestureRecognizer& recognizer)
{
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan) {
        return;
    }
    // Translation and velocity are read in the canvas view's coordinates, which is what
    // viewToTargetTransform converts from.
    auto canvas = canvasOf(gestureController_.lock());
    handlePanImageGesture(recognizer, pan->translationInView(canvas.get()), pan->velocityInView(canvas.get()), true);
}

void ImageGestureHandlers::handleTwoFingerPanGesture(ui::GestureRecognizer& recognizer)
{
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan) {
        return;
    }
    auto canvas = canvasOf(gestureController_.lock());
    handlePanImageGesture(recognizer, pan->translationInView(canvas.get()), pan->velocityInView(canvas.get()), false);
}

void ImageGestureHandlers::handlePanImageGesture(ui::GestureRecognizer& recognizer, cg::Point translation,
                                                 cg::Point velocity, bool isOneFingerPan)
{
    switch (recognizer.state()) {
    case State::Began:
        beginTransformingView(recognizer);
        panning_ = true;
        flicking_ = false;
        break;
    case State::Changed: {
        // Judged again at each change, so slowing down before lifting calls the flick off. A
        // velocity of (3000, 4000) squares to 25,000,000, above the 10,000,000 limit, and gives
        // length 5000 and direction (0.6, 0.8); (3000, 0) squares to 9,000,000 and is an ordinary
        // drag. The limit also keeps the length from being zero in the division.
        if (isOneFingerPan && !scaling_ && !rotating_) {
            const double speedSquared = velocity.x * velocity.x + velocity.y * velocity.y;
            if (speedSquared > kFlickVelocitySquared) {
                flicking_ = true;
                const float length = std::sqrt(static_cast<float>(speedSquared));
                flickDirection_ = {velocity.x / length, velocity.y / length};
            } else {
                flicking_ = false;
            }
        }
        auto canvas = canvasOf(gestureController_.lock());
        // Without a canvas the zero matrix makes the pan (0, 0), so the image stays put.
        const cg::AffineTransform m = canvas ? canvas->viewToTargetTransform() : cg::AffineTransform{0, 0, 0, 0, 0, 0};
        // A vector: the translation part of the mapping does not apply.
        currentPan_ = {m.a * translation.x + m.c * translation.y, m.b * translation.x + m.d * translation.y};
        continueTransformingView();
        break;
    }
    case State::Ended:
        // The flag must drop first, or endTransformingView would see a gesture still running and
        // return. flicking_ is cleared only afterwards, because that call reads it to decide on
        // deletion.
        panning_ = false;
        endTransformingView();
        flicking_ = false;
        break;
    case State::Cancelled:
        // A cancelled drag never throws the image away.
        panning_ = false;
        flicking_ = false;
        endTransformingView();
        break;
    default:
        break;
    }
}

void ImageGestureHandlers::handlePinchGesture(ui::GestureRecognizer& recognizer)
{
    handleScaleOrRotation(recognizer, true);
}

void ImageGestureHandlers::handleRotateGesture(ui::GestureRecognizer& recognizer)
{
    handleScaleOrRotation(recognizer, false);
}

// Pinch and rotation differ only in the flag they hold and the value they update; the pivot and
// the transform's start and end are shared.
void ImageGestureHandlers::handleScaleOrRotation(ui::GestureRecognizer& recognizer, bool isPinch)
{
    switch (recognizer.state()) {
    case State::Began:
        beginTransformingView(recognizer);
        // Only the first of the two sets the pivot. A rotation that joins a pinch keeps it, so the
        // image does not jump to a new centre.
        if (!scaling_ && !rotating_) {
            auto canvas = canvasOf(gestureController_.lock());
            setCurrentCenter(recognizer.locationInView(canvas.get()));
        }
        (isPinch ? scaling_ : rotating_) = true;
        // A pinch or rotation joining a fast drag calls off its flick, and the drag does not look
        // for one again while either runs.
        flicking_ = false;
        break;
    case State::Changed:
        if (isPinch) {
            if (auto* pinch = dynamic_cast<ui::PinchGestureRecognizer*>(&recognizer)) {
                currentScale_ = pinch->scale();
            }
        } else if (auto* rotation = dynamic_cast<ui::RotationGestureRecognizer*>(&recognizer)) {
            // The sign is turned: a recogniser angle of 0.5 is passed on as -0.5.
            currentAngle_ = -rotation->rotation();
        }
        continueTransformingView();
        break;
    case State::Ended:
    case State::Cancelled:
        (isPinch ? scaling_ : rotating_) = false;
        endTransformingView();
        break;
    default:
        break;
    }
}

void ImageGestureHandlers::setCurrentCenter(cg::Point point)
{
    auto canvas = canvasOf(gestureController_.lock());
    // With the fingers at target point (300, 200) and a pan of (40, 10) so far, the stored centre
    // is (260, 190); adding the pan gives the fingers' place again.
    const cg::Point target = canvas ? canvas->viewToTarget(point) : cg::Point{};
    // Kept less the drag, so that the pivot follows the fingers as the drag moves the image.
    currentCenter_ = {target.x - currentPan_.x, target.y - currentPan_.y};
}

void ImageGestureHandlers::beginTransformingView(ui::GestureRecognizer&)
{
    // A gesture that joins a running one stops here, so the pan, scale and angle gathered so far
    // are kept.
    if (!image() || anyRunning()) {
        return;
    }
    // The transform commands take no image argument, so the selection has to come before them.
    ImageCommands::selectImage(image());
    currentPan_ = {};
    currentScale_ = 1;
    currentAngle_ = 0;
    // Must follow the reset of currentPan_, which setCurrentCenter subtracts. A pinch or rotation
    // then replaces this pivot with its own location.
    setCurrentCenter({0, 0});
    ImageCommands::beginTransformImage();
}

void ImageGestureHandlers::continueTransformingView()
{
    if (image() && anyRunning()) {
        // Sends whole values since the transform began, not steps since the last change.
        ImageCommands::continueTransformImage(currentCenter_, currentPan_, currentScale_, currentAngle_);
    }
}

void ImageGestureHandlers::endTransformingView()
{
    auto held = image_.get();
    // While another gesture still runs the transform stays open; the last one to finish closes it.
    if (!held || anyRunning()) {
        return;
    }
    ImageCommands::endTransformImage();
    if (!flicking_) {
        return;
    }
    auto controller = gestureController_.lock();
    auto container = controller ? controller->pellocContainerView() : nullptr;
    auto editState = Model::instance()->pageEditState();
    if (!container || !editState) {
        return;
    }
    // A null layer is ruled out before each comparison, so an image without a layer parent cannot
    // match a page layer that is itself null. An image on neither layer is not deleted.
    auto* layer = dynamic_cast<artwork::Layer*>(held->parent());
    std::shared_ptr<PellocImageView> layerView;
    if (layer && layer == editState->foregroundImageLayer()) {
        layerView = container->foregroundImageView();
    } else if (layer && layer == editState->backgroundImageLayer()) {
        layerView = container->backgroundImageView();
    }
    if (!layerView) {
        return;
    }
    // Set before the deletion, so that the view already has the direction when the image goes.
    layerView->setDeleteFlickDirection(flickDirection_);
    ImageCommands::deleteImage();
}

/*
 * Gives a ruler shape's view its common behaviour: it remembers the bounds it was created with,
 * moves and fades to a given centre, and measures the distance to the closest snap angle.
 */
#include "device/ruler/VoruzaDeviceStravenShapeView.h"

#include <cmath>
#include <numbers>

std::shared_ptr<VoruzaDeviceStravenShapeView>
VoruzaDeviceStravenShapeView::create(const ui::Rect& frame, std::optional<ns::UUID> shapeID,
                                     VoruzaDeviceStravenShapeTraceable traceable)
{
    return makeShapeView<VoruzaDeviceStravenShapeView>(frame, std::move(shapeID), traceable);
}

VoruzaDeviceStravenShapeView::VoruzaDeviceStravenShapeView(std::optional<ns::UUID> shapeID,
                                                           VoruzaDeviceStravenShapeTraceable traceable)
    : shapeID_(std::move(shapeID)), traceable_(traceable == VoruzaDeviceStravenShapeTraceable::Yes)
{
}

void VoruzaDeviceStravenShapeView::finishCreation(const ui::Rect& frame)
{
    setFrame(frame);
    // Read after setFrame, since the bounds follow from the frame; moving and resetting both
    // return to these values.
    referenceSize_ = bounds().size;
    originalBounds_ = bounds();
    setBackgroundColor(ui::Color{0, 0, 0, 0});
    setClipsToBounds(false);
    setUserInteractionEnabled(false);
}

void VoruzaDeviceStravenShapeView::moveToolIconToCenterPoint(ui::Point center, Show show, Activate activate,
                                                             Animate animate)
{
    const double alpha = show == Show::Yes ? 1 : 0;
    const ui::Rect bounds = originalBounds_;
    // The weak pointer keeps an animation from prolonging the view's life.
    const std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
    const auto place = [weak, center, alpha, bounds] {
        if (auto self = weak.lock()) {
            self->setCenter(center);
            self->setAlpha(alpha);
            self->setBounds(bounds);
        }
    };
    if (animate == Animate::Yes) {
        ui::View::animateWithDuration(0.25, place);
    } else {
        place();
    }
    // Takes effect at once, without waiting for the animation. The explicit this is needed because
    // the parameter hides the method of the same name.
    if (activate == Activate::Yes) {
        this->activate();
    } else {
        deactivate();
    }
}

void VoruzaDeviceStravenShapeView::resetTool()
{
    setBounds(originalBounds_);
    setTransform(ui::AffineTransform::identity());
    setNeedsDisplay();
}

// Returns a signed difference, positive when the angle lies past the snap angle, and nothing for
// an empty list.
std::optional<double> VoruzaDeviceStravenShapeView::nearestSnapAngleDifference(double angle,
                                                                               const std::vector<double>& snapAngles)
{
    std::optional<double> best;
    for (const double g : snapAngles) {
        double d = angle - static_cast<double>(static_cast<float>(g));
        // Takes the short way round the circle: 3.0 against -3.0 gives 6.0, which folds to about
        // -0.28. One fold is enough only while the raw difference stays within three half turns.
        if (d > std::numbers::pi) {
            d -= 2 * std::numbers::pi;
        } else if (d < -std::numbers::pi) {
            d += 2 * std::numbers::pi;
        }
        // On a tie the earlier entry wins: 0.5 against 0 and 1 returns 0.5, not -0.5.
        if (!best || std::abs(d) < std::abs(*best)) {
            best = d;
        }
    }
    return best;
}

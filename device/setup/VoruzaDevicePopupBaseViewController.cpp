/*
 * Builds a popup as a transparent overlay over the parent controller's view, fades it in, and
 * later fades it out and hands removal to the delegate. The setup call creates the overlay, lets
 * the subclass hook prepare the content, centres that content and places the optional triangle
 * before the animation starts. Outside taps and the time-out are armed when the fade-in completes,
 * and both end in the same dismissal method. The controller must already be owned by a shared_ptr,
 * because both animations take a weak pointer from shared_from_this.
 */
#include "device/setup/VoruzaDevicePopupBaseViewController.h"

#include "device/kit/core/CirraneKitAutolayoutUtility.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include <chrono>
#include <numbers>

// Takes the size from the virtual preferredBounds, which is an empty rectangle unless a subclass
// overrides it.
void VoruzaDevicePopupBaseViewController::setupViewWithCenter(ui::Point center, unsigned arrowEdge,
                                                              double arrowLocation)
{
    setupViewWithCenter(center, preferredBounds(), arrowEdge, arrowLocation);
}

void VoruzaDevicePopupBaseViewController::setupViewWithCenter(ui::Point center, ui::Rect bounds, unsigned arrowEdge,
                                                              double arrowLocation)
{
    // The parent has to be set before this call, since its bounds give the overlay its size;
    // without a parent the overlay starts with an empty frame.
    auto* parent = parentViewController();
    const ui::Rect frame = parent ? parent->view()->bounds() : ui::Rect{};
    auto overlay = ui::View::create(frame);
    overlay->setAlpha(0);
    if (shouldDim) {
        cg::Color scrim = VoruzaDeviceColor::popupScrimColor();
        scrim.alpha = 0.19;
        overlay->setBackgroundColor(scrim);
    } else {
        overlay->setBackgroundColor(cg::Color{0, 0, 0, 0});
    }
    // The overlay becomes the controller's view before the hook runs, so a subclass can already
    // reach view() while it prepares its content.
    setView(overlay);
    setupContentViewWithCenter(center, bounds);
    auto content = contentView_;
    if (content) {
        overlay->addSubview(content);
        // The content's current frame size becomes its constrained size, so it must be sized by
        // now. The layout pass then resolves the centring; the arrow code below reads the
        // resulting origin.
        content->setTranslatesAutoresizingMaskIntoConstraints(false);
        CirraneKitAutolayoutUtility::centerInSuperviewWithSize(content, content->frame().size);
        overlay->layoutIfNeeded();
    }
    if (shouldPresentArrow && content) {
        // The triangle has a 42-point base along y = 0 and its tip 21 points below, so unrotated
        // it points down.
        auto triangle = ca::ShapeLayer::create();
        cg::Path path;
        path.moveTo(0, 0);
        path.lineTo(21, 21);
        path.lineTo(42, 0);
        path.closeSubpath();
        triangle->setPath(path);
        // Only a top arrow touches the title bar; on the other edges the triangle stays white like
        // the card's body.
        const bool dark = arrowEdge == PopupArrowEdgeTop && contentShowsTitle();
        triangle->setFillColor(dark ? VoruzaDeviceColor::popupDarkGray() : cg::Color{1, 1, 1, 1});
        const auto origin = content->frame().origin;
        const auto size = content->bounds().size;
        const double pi = std::numbers::pi;
        ca::Transform3D t;
        // Rotation comes first, about the triangle's own origin, and then the move; the other
        // order would swing the offset around as well.
        auto place = [&](double x, double y, double angle) {
            t = ca::Transform3D::makeRotation(angle, 0, 0, 1).concat(ca::Transform3D::makeTranslation(x, y, 0));
        };
        switch (arrowEdge) {
        // A half turn sends the base to negative x, so 42 is added back. With origin.x 100 and
        // arrowLocation 30 the base starts at 172 and runs left to 130, with the tip at 151, 21
        // points above the card.
        case PopupArrowEdgeTop:
            place(origin.x + arrowLocation + 42, origin.y, pi);
            break;
        case PopupArrowEdgeLeft:
            place(origin.x, origin.y + arrowLocation, pi / 2);
            break;
        case PopupArrowEdgeBottom:
            place(origin.x + arrowLocation, origin.y + size.height, 0);
            break;
        // A quarter turn backwards runs the base upwards from its origin, hence the extra 42 in y;
        // the left edge turns the other way and needs none.
        case PopupArrowEdgeRight:
            place(origin.x + size.width, origin.y + arrowLocation + 42, -pi / 2);
            break;
        default:
            place(origin.x, origin.y, 0);
            break;
        }
        triangle->setTransform(t);
        // Index 0 puts the triangle behind the content's layer. It belongs to the overlay, so it
        // fades with the popup but does not slide.
        overlay->layer()->insertSublayer(triangle, 0);
        arrow_ = triangle;
    }
    // Start 5 points low; this follows the arrow's placement, which uses the resting position.
    if (shouldSlide && content)
        content->setTransform(ui::AffineTransform::translation(0, 5));
    std::weak_ptr<VoruzaDevicePopupBaseViewController> weak =
        std::static_pointer_cast<VoruzaDevicePopupBaseViewController>(shared_from_this());
    const bool slide = shouldSlide;
    ui::View::animateWithDuration(
        kFadeSeconds,
        [overlay, content, slide] {
            overlay->setAlpha(1);
            if (slide && content)
                content->setTransform(ui::AffineTransform::identity());
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            if (self->shouldDismissOnTouchOutside) {
                auto tap = ui::TapGestureRecognizer::create();
                // The recogniser keeps this handler, so a strong pointer to itself here would be a
                // cycle that never frees it.
                std::weak_ptr<ui::TapGestureRecognizer> weakTap = tap;
                tap->addTarget(self.get(), "handleTap:", [weak, weakTap](ui::GestureRecognizer&) {
                    auto s = weak.lock();
                    auto t = weakTap.lock();
                    if (s && t && s->contentView_)
                        s->handleTap(t->locationInView(s->contentView_.get()));
                });
                self->view()->addGestureRecognizer(tap);
            }
            // The time-out counts from the end of the fade-in: a timeout of 3 closes the popup
            // about 3.25 seconds after setup.
            if (self->shouldTimeout)
                ns::RunLoop::main().performBlock(
                    [weak] {
                        if (auto s = weak.lock())
                            s->disappearAndRequestDismissal();
                    },
                    ns::RunLoopMode::Default,
                    std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(self->timeout)));
        });
}

// The location is in the content's own coordinates, and the caller has checked that there is
// content.
void VoruzaDevicePopupBaseViewController::handleTap(ui::Point location)
{
    if (!contentView_->pointInside(location, nullptr))
        disappearAndRequestDismissal();
}

void VoruzaDevicePopupBaseViewController::disappearAndRequestDismissal()
{
    // A second request (a time-out after a tap) would fade out again and ask twice.
    if (dismissing_ || !isViewLoaded())
        return;
    // Set only once there is a view to fade, so a request made before setup does not use up the
    // one dismissal.
    dismissing_ = true;
    auto overlay = view();
    overlay->endEditing(true);
    auto content = contentView_;
    const bool slide = shouldSlide;
    std::weak_ptr<VoruzaDevicePopupBaseViewController> weak =
        std::static_pointer_cast<VoruzaDevicePopupBaseViewController>(shared_from_this());
    ui::View::animateWithDuration(
        kFadeSeconds,
        [overlay, content, slide] {
            overlay->setAlpha(0);
            if (slide && content)
                content->setTransform(ui::AffineTransform::translation(0, 5));
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            // The overlay stays in its parent at alpha 0 until the delegate takes it away.
            if (auto d = self->delegate())
                d->dismissPopup(*self);
        });
}

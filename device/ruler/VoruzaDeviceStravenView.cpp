/*
 * Draws and lays out the ruler view that carries a shape view above its middle and an optional
 * accessory below and to the right of it. A factory call sets the frame first and then builds a
 * transparent pad over the bounds, which later decides which touches the ruler's gestures may
 * take. Switching tools retires the old shape view, hands the stored delegates to the new one and
 * places it by shapeOffset_. Both the shape and the accessory sit outside the ruler's own bounds,
 * which is why clipping is off and hit testing is widened.
 */
#include "device/ruler/VoruzaDeviceStravenView.h"

#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/ruler/VoruzaDeviceStravenShapeView.h"
#include "platform/foundation/Device.h"

#include <algorithm>
#include <cstdlib>

std::shared_ptr<VoruzaDeviceStravenView> VoruzaDeviceStravenView::create(const ui::Rect& frame)
{
    auto view = make<VoruzaDeviceStravenView>();
    view->setFrame(frame);
    // Must follow setFrame: build() sizes the gesture pad from bounds(), and nothing in this class
    // resizes the pad later.
    view->build();
    return view;
}

ui::Size VoruzaDeviceStravenView::sizeForMachine(const std::string& machine)
{
    // A narrower list than the ruler length's: the long ruler's later models draw the small view.
    const auto comma = machine.find(',');
    // "iPad4,5" splits into model "iPad4" and minor 5 and gets 590 by 120, while "iPad4,6" falls
    // through to 500 by 100. An identifier without a comma, or with no digits after it (strtol
    // then gives 0), also gets the small size.
    if (comma != std::string::npos) {
        const std::string model = machine.substr(0, comma);
        const long minor = std::strtol(machine.c_str() + comma + 1, nullptr, 10);
        if ((model == "iPad2" && minor >= 5 && minor <= 7) || (model == "iPad4" && (minor == 4 || minor == 5))) {
            return {590, 120};
        }
    }
    return {500, 100};
}

std::shared_ptr<VoruzaDeviceStravenView> VoruzaDeviceStravenView::stravenView()
{
    const ui::Size size = sizeForMachine(ns::Device::modelIdentifier());
    // A 500 by 100 ruler gets the frame (-250, -50, 500, 100), so its centre is (0, 0) and a
    // translation in the transform is directly the place of that centre.
    return create({-size.width / 2, -size.height / 2, size.width, size.height});
}

void VoruzaDeviceStravenView::build()
{
    setBackgroundColor(ui::Color{0, 0, 0, 0});
    setClipsToBounds(false);
    gesturePad_ = ui::View::create(bounds());
    gesturePad_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    addSubview(gesturePad_);
    shapeOffset_ = -250;
    updateAccentColor();
}

ui::Rect VoruzaDeviceStravenView::lineFrameRect() const
{
    const double w = bounds().width(), h = bounds().height();
    // A 100 point square in the middle: at (200, 0) on a 500 by 100 ruler, at (245, 10) on a 590
    // by 120 one.
    return {(w - 100) / 2, (h - 100) / 2, 100, 100};
}

ui::Rect VoruzaDeviceStravenView::basicShapeFrameRect() const
{
    const double w = bounds().width(), h = bounds().height();
    // Shares its origin with shapeFrameRect() and differs only in size. On a 500 by 100 ruler that
    // origin is (80, -50), above the ruler's top edge.
    return {w / 2 - 170, h / 2 - 100, 150, 150};
}

ui::Rect VoruzaDeviceStravenView::shapeFrameRect() const
{
    const double w = bounds().width(), h = bounds().height();
    return {w / 2 - 170, h / 2 - 100, 200, 200};
}

void VoruzaDeviceStravenView::setPresentedByTouchStraven(bool presented)
{
    if (presented == presentedByTouchStraven_) {
        return;
    }
    presentedByTouchStraven_ = presented;
    shapeOffset_ = presented ? -180 : -250;
    // Switching to the tool already shown runs the whole placement again, which is how a visible
    // shape picks up the new offset.
    if (activeHandle_) {
        switchToTool(activeHandle_, Animated::No);
    }
}

void VoruzaDeviceStravenView::setToolDelegate(std::weak_ptr<VoruzaDeviceStravenShapeViewDelegate> delegate,
                                              std::weak_ptr<VoruzaDeviceStravenShapeViewSnappingDelegate> snapping)
{
    toolDelegate_ = std::move(delegate);
    snappingDelegate_ = std::move(snapping);
    if (activeHandle_) {
        activeHandle_->setDelegate(toolDelegate_);
        activeHandle_->setSnappingDelegate(snappingDelegate_);
    }
}

void VoruzaDeviceStravenView::switchToTool(const std::shared_ptr<VoruzaDeviceStravenShapeView>& tool, Animated animated)
{
    using Shape = VoruzaDeviceStravenShapeView;
    const ui::Rect b = bounds();
    const ui::Point c{b.minX() + b.width() / 2, b.minY() + b.height() / 2};
    // The outgoing tool is sent back to the centre, hidden and deactivated, while it is still in
    // the view tree; only then is it removed.
    if (activeHandle_) {
        activeHandle_->moveToolIconToCenterPoint(c, Shape::Show::No, Shape::Activate::No, Shape::Animate::No);
        activeHandle_->removeFromSuperview();
    }
    activeHandle_ = tool;
    if (!tool) {
        return;
    }
    // Delegates go in before the tool is added and activated, so it has them by the time
    // moveToolIconToCenterPoint runs.
    tool->setDelegate(toolDelegate_);
    tool->setSnappingDelegate(snappingDelegate_);
    tool->setAlpha(0);
    addSubview(tool);
    tool->moveToolIconToCenterPoint({c.x, c.y + shapeOffset_}, Shape::Show::Yes, Shape::Activate::Yes,
                                    animated == Animated::Yes ? Shape::Animate::Yes : Shape::Animate::No);
}

void VoruzaDeviceStravenView::setThumbAccessoryView(std::shared_ptr<ui::View> view)
{
    if (thumbAccessoryView_) {
        thumbAccessoryView_->removeFromSuperview();
    }
    thumbAccessoryView_ = std::move(view);
    if (!thumbAccessoryView_) {
        return;
    }
    // Cuts the accessory's bounds down to their overlap with an 88 by 88 square at the origin: 100
    // by 60 becomes 88 by 60. Without an overlap the size becomes zero, not negative.
    const ui::Rect b = thumbAccessoryView_->bounds();
    const double x0 = std::max(b.minX(), 0.0), y0 = std::max(b.minY(), 0.0);
    const double x1 = std::min(b.maxX(), 88.0), y1 = std::min(b.maxY(), 88.0);
    thumbAccessoryView_->setBounds({x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)});
    const ui::Rect own = bounds();
    thumbAccessoryView_->setCenter({own.minX() + own.width() / 2 + 220, own.minY() + own.height() / 2 + 130});
    addSubview(thumbAccessoryView_);
    updateAccentColor();
}

void VoruzaDeviceStravenView::updateAccentColor()
{
    if (!thumbAccessoryView_) {
        return;
    }
    if (auto* hub = VoruzaDeviceHub::installed()) {
        thumbAccessoryView_->setTintColor(hub->accentColor());
    }
}

bool VoruzaDeviceStravenView::pointInside(ui::Point point, ui::Event* event) const
{
    // The accessory's centre lies 130 points below the ruler's, past the bottom edge of a 100 or
    // 120 point high ruler. Without this test touches there would count as outside the ruler and
    // not reach the accessory.
    if (thumbAccessoryView_) {
        const ui::Rect f = thumbAccessoryView_->frame();
        if (point.x >= f.minX() && point.x <= f.maxX() && point.y >= f.minY() && point.y <= f.maxY()) {
            return true;
        }
    }
    return ui::View::pointInside(point, event);
}

bool VoruzaDeviceStravenView::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch& touch)
{
    if (isHidden()) {
        return false;
    }
    // Measured in the pad's own coordinates, so the test holds while the ruler is rotated. Touches
    // on a shape or accessory beyond the pad are refused.
    const ui::Point p = touch.locationInView(gesturePad_.get());
    const ui::Rect b = gesturePad_->bounds();
    return p.x >= b.minX() && p.x <= b.maxX() && p.y >= b.minY() && p.y <= b.maxY();
}

/*
 * Turns a drag over a picture into a magnified view and a stream of sampled colours. Preparing
 * stores the picture and its pixel data; each move then stores the touch, cuts the window's image,
 * places the loupe and samples. The touch is kept as fractions of the parent bounds, so it stays
 * on the same spot of the picture when those bounds change. A drag runs from begin through
 * continue to end or cancel, and its recent positions decide where it settles.
 */
#include "imagepanel/MYREyedropperView.h"

#include "imagepanel/MYRResources.h"
#include "kit/utils/TWKImagePixelData.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/Layer.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageDrawing.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Gap between the touch and the loupe's lower edge, as long as the parent's top leaves room.
constexpr double kLift = 30;
constexpr double kMostPixels = 1048576;

double roundHalfAway(double value)
{
    return std::round(value);
}

ns::Clock::Duration seconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

} // namespace

std::shared_ptr<MYREyedropperView> MYREyedropperView::createEyedropperView(const ui::Rect& parentBounds)
{
    // With the radii set in initWithFrame, the window sits 11 inside the loupe's edge on a phone
    // (53 - 42) and 10 elsewhere (60 - 50).
    const double side = twk::UIDeviceCurrentDeviceIsPhone() ? 106 : 120;
    return initWithFrame({0, 0, side, side}, parentBounds);
}

std::shared_ptr<MYREyedropperView> MYREyedropperView::initWithFrame(const ui::Rect& frame, const ui::Rect& parentBounds)
{
    auto view = make<MYREyedropperView>();
    view->setFrame(frame);
    view->parentBounds_ = parentBounds;
    view->setHidden(true);
    view->setOpaque(false);
    view->setBackgroundColor(ui::Color{0, 0, 0, 0});
    // Has to be set before createView, which sizes the window from it.
    view->loupeImageRadius_ = twk::UIDeviceCurrentDeviceIsPhone() ? 42 : 50;
    view->createView(view->bounds());
    // Only places the loupe: with no picture yet, nothing is drawn in the window or reported.
    view->moveEyedropperToPosition(view->uvToXY({0.5, 0.5}));
    return view;
}

void MYREyedropperView::createView(const ui::Rect& bounds)
{
    const double s = bounds.width(), r = loupeImageRadius_;
    loupeImageView_ = ui::ImageView::create();
    loupeImageView_->setFrame({roundHalfAway(s / 2 - r), roundHalfAway(s / 2 - r), 2 * r, 2 * r});
    loupeImageView_->layer()->setCornerRadius(r);
    loupeImageView_->setClipsToBounds(true);
    // Beyond the picture's edge the window shows black.
    loupeImageView_->setBackgroundColor(ui::Color{0, 0, 0, 1});
    addSubview(loupeImageView_);
    frameView_ = ui::ImageView::create(MYRResources::imageNamed("eyedropper_loupe.png"));
    frameView_->setFrame({0, 0, bounds.width(), bounds.height()});
    addSubview(frameView_);
    indicatorView_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::WhiteLarge);
    indicatorView_->setCenter({roundHalfAway(s / 2), roundHalfAway(bounds.height() / 2)});
    addSubview(indicatorView_);
    // The loupe takes no touches: they reach the views below.
    for (const auto& part : subviews())
        part->setUserInteractionEnabled(false);
}

ui::Point MYREyedropperView::uvToXY(ui::Point uv) const
{
    const ui::Rect& p = parentBounds_;
    // Rounds to whole points, so a trip through both conversions can shift a position: in a parent
    // 300 wide from 0, 0.334 gives 100.2, then 100, which goes back as 0.3333.
    return {roundHalfAway(p.minX() + p.width() * uv.x), roundHalfAway(p.minY() + p.height() * uv.y)};
}

ui::Point MYREyedropperView::xyToUV(ui::Point xy) const
{
    const ui::Rect& p = parentBounds_;
    // Needs parent bounds with a width and height above zero. Points outside them give values
    // below 0 or above 1, which are not clamped.
    return {(xy.x - p.minX()) / p.width(), (xy.y - p.minY()) / p.height()};
}

double MYREyedropperView::reductionFactor(const cg::Image& image)
{
    const ui::Size size = image.size();
    // A 2048 x 2048 picture gives 4; one of 1000 x 1000 would give 0.95 and is held at 1, so small
    // pictures are never enlarged.
    return std::max(1.0, size.width * size.height / kMostPixels);
}

std::shared_ptr<TWKImagePixelData> MYREyedropperView::createPixelData(const cg::Image& image)
{
    if (!image)
        return nullptr;
    return TWKImagePixelData::createFromImage(image, reductionFactor(image));
}

void MYREyedropperView::setSourceImage(const cg::Image& image)
{
    // The padded copy belongs to the old picture and the old scale. Emptying it makes
    // updateLoupeSampleImage build a new one, so every change of the parent bounds must come with
    // a call to this.
    loupeImage_ = cg::Image();
    sourceImage_ = image;
    pixelData_ = createPixelData(image);
}

void MYREyedropperView::prepareEyedropperWithImage(const cg::Image& image, const ui::Color& previousColor)
{
    sourceView_.reset();
    previousSampleColor_ = previousColor;
    sampleColor_ = previousColor;
    setSourceImage(image);
    updateLoupeSampleImage();
    // Reports a first colour to the delegate at once, at the touch position already held.
    updateSampleColor();
}

void MYREyedropperView::prepareEyedropperWithSourceView(const std::shared_ptr<ui::View>& view,
                                                        const ui::Color& previousColor)
{
    sourceView_ = view;
    previousSampleColor_ = previousColor;
    sampleColor_ = previousColor;
    updateSourceImage();
    updateLoupeSampleImage();
    updateSampleColor();
}

void MYREyedropperView::updateSourceImage()
{
    auto view = sourceView_.lock();
    // A source view that is gone, or was never set, leaves no picture. New bounds alone therefore
    // suit a loupe prepared with a view; one prepared with an image needs the image passed again.
    setSourceImage(view ? TWKImagePixelData::createSourceImageWithView(*view) : cg::Image());
}

void MYREyedropperView::transformDidFinishWithImage(const cg::Image& image, const ui::Rect& parentBounds)
{
    parentBounds_ = parentBounds;
    setSourceImage(image);
    updateLoupeSampleImage();
    updateSampleColor();
}

void MYREyedropperView::transformDidFinishWithBounds(const ui::Rect& parentBounds)
{
    parentBounds_ = parentBounds;
    updateSourceImage();
    updateLoupeSampleImage();
}

void MYREyedropperView::sourceViewBeingTransformed()
{
    // Runs until updateLoupeSampleImage has a picture to show and reaches its end.
    if (!indicatorView_->isAnimating())
        indicatorView_->startAnimating();
}

void MYREyedropperView::updateLoupeSampleImage()
{
    if (!sourceImage_)
        return;
    const double w = parentBounds_.width(), h = parentBounds_.height();
    if (!(w > 0) || !(h > 0))
        return;
    const double r = loupeImageRadius_, e = r / 2;
    const double sx = sourceImage_.width() / w, sy = sourceImage_.height() / h;
    // Built once for each picture and reused by every move. A margin of half a radius on each side
    // lets the window be centred on the picture's very edge.
    if (!loupeImage_) {
        // The picture in pixels: one pixel a unit of the scales above.
        const cg::Image picture = sourceImage_.withScale(1, cg::ImageOrientation::Up);
        const int pw = int(std::ceil(picture.width() + sx * r)), ph = int(std::ceil(picture.height() + sy * r));
        // In the drawing library's own layout, so the copy needs no conversion.
        auto context = cg::BitmapContext::create(pw, ph, cg::PixelFormat::BGRA8Premultiplied);
        if (!context)
            return;
        context->drawImage(picture, {sx * e, sy * e, double(picture.width()), double(picture.height())});
        loupeImage_ = context->makeImage();
    }
    // The margin shifts the picture by e, so a cut that starts at the touch is centred on it. With
    // radius 50, a parent 300 wide from 0 and a picture of 600 pixels, sx is 2: a touch at 100
    // cuts 200 to 300, which is 150 to 250 in the picture, around pixel 200. Those 50 points fill
    // a window 100 wide, hence twice the size.
    const ui::Point xy = uvToXY(touchPoint_);
    const double left = std::max(0.0, sx * xy.x), top = std::max(0.0, sy * xy.y);
    const double right = std::min(double(loupeImage_.width()), sx * xy.x + sx * r);
    const double bottom = std::min(double(loupeImage_.height()), sy * xy.y + sy * r);
    const int x0 = int(std::floor(left)), y0 = int(std::floor(top));
    const int x1 = int(std::ceil(right)), y1 = int(std::ceil(bottom));
    // When the touch is so far out that nothing overlaps, the last cut stays in the window.
    if (x1 > x0 && y1 > y0)
        loupeImageView_->setImage(cg::croppedImage(loupeImage_, x0, y0, x1 - x0, y1 - y0));
    if (indicatorView_->isAnimating())
        indicatorView_->stopAnimating();
}

void MYREyedropperView::updateSampleColor()
{
    sampleColor_ = pixelData_ ? std::optional<ui::Color>(pixelData_->pointSampleColorAtUV(touchPoint_)) : std::nullopt;
    // With nothing sampled there is no colour to hand on.
    if (sampleColor_)
        if (auto host = delegate())
            host->eyedropperDidSampleColor(*sampleColor_);
    setNeedsDisplay();
}

void MYREyedropperView::moveEyedropperToPosition(ui::Point point)
{
    // Stored first, because both the window's image and the sample read it.
    touchPoint_ = xyToUV(point);
    updateLoupeSampleImage();
    moveLoupe(point);
    updateSampleColor();
}

void MYREyedropperView::moveLoupe(ui::Point p)
{
    const double s = frame().height(), h = roundHalfAway(s / 2);
    const ui::Rect& b = parentBounds_;
    // The loupe's lower edge may not rise above one loupe height below the parent's top, which
    // keeps its upper edge inside.
    const cg::Rect allowed{b.minX() + h, b.minY() + 2 * h, b.width() - 2 * h, b.height() - 2 * h};
    const cg::Point q = twk::CGPinPointInRect({p.x, p.y - kLift}, allowed);
    const float a = float(h + kLift);
    // Clamped below too: a touch far above the parent keeps the loupe on its top edge, at the touch's x.
    const float m = std::max(-a, std::min(float(p.y - h), a));
    // Near the top the loupe can't rise further, so it slides sideways and keeps its centre at
    // distance a from the touch. With side 120, a is 90: a touch at (100, 60) in a parent 300 wide
    // from 0 gives m 0 and d 90, so the centre goes to (190, 60). From y 150 down, m is 90, d is 0
    // and the loupe stands straight above.
    const float d = std::sqrt(a * a - m * m);
    // Slides towards the parent's wider side, away from the nearer edge.
    double x = p.x <= b.width() / 2 ? p.x + d : p.x - d;
    x = std::max(std::trunc(h), std::min(std::trunc(b.width() - h), x));
    setFrame({x - roundHalfAway(s / 2), q.y - s, frame().width(), frame().height()});
}

void MYREyedropperView::record(ui::Point point)
{
    const auto now = ns::Clock::current()->now();
    samples_.push_front({point.x, point.y, now});
    // The records younger than the lift-off time and the first older one.
    const auto horizon = now - seconds(kLiftOff);
    std::size_t keep = 0;
    while (keep < samples_.size() && samples_[keep].timestamp > horizon)
        ++keep;
    // With ages of 0, 0.1, 0.19, 0.25 and 0.4 s, the first four stay. The one of 0.25 s is what
    // endMoveEyedropperToPosition may settle on; anything older can't be chosen any more.
    samples_.erase(samples_.begin() + std::ptrdiff_t(std::min(samples_.size(), keep + 1)), samples_.end());
}

void MYREyedropperView::beginMoveEyedropperToPosition(ui::Point point)
{
    // A second begin during a drag keeps the history and acts like a continue.
    if (!tracking_) {
        tracking_ = true;
        samples_.clear();
    }
    record(point);
    moveEyedropperToPosition(point);
}

void MYREyedropperView::continueMoveEyedropperToPosition(ui::Point point)
{
    if (!tracking_)
        return;
    record(point);
    moveEyedropperToPosition(point);
}

void MYREyedropperView::endMoveEyedropperToPosition(ui::Point point)
{
    // Without a running drag there is no history to correct with, so the given point is used as it
    // is.
    if (!tracking_) {
        moveEyedropperToPosition(point);
        return;
    }
    tracking_ = false;
    // The lift-off correction: the newest place at least the lift-off time old, or the oldest kept.
    const auto horizon = ns::Clock::current()->now() - seconds(kLiftOff);
    // With ages of 0.05, 0.12 and 0.22 s the last is taken. A drag shorter than 0.2 s falls back
    // to its oldest record, where it began. The point passed in is not used here.
    const MYREyedropperSample* settle = samples_.empty() ? nullptr : &samples_.back();
    for (const auto& sample : samples_)
        if (sample.timestamp <= horizon) {
            settle = &sample;
            break;
        }
    if (settle)
        moveEyedropperToPosition({settle->x, settle->y});
    // Cleared last, since settle points into the list.
    samples_.clear();
}

void MYREyedropperView::cancelMoveEyedropper()
{
    // The loupe stays where it is and the delegate hears nothing; cancel() is what hands back the
    // old colour.
    tracking_ = false;
    samples_.clear();
}

void MYREyedropperView::appear()
{
    if (!isHidden())
        return;
    // Read before the transform is set, since a view's frame changes with its transform. The scale
    // shrinks the loupe to one point by one.
    const double w = frame().width(), h = frame().height();
    setTransform(cg::AffineTransform::scale(1 / w, 1 / h));
    setHidden(false);
    std::weak_ptr<MYREyedropperView> weak = std::static_pointer_cast<MYREyedropperView>(shared_from_this());
    ui::View::animateWithDuration(0.2, [weak] {
        if (auto self = weak.lock())
            self->setTransform(cg::AffineTransform::identity());
    });
}

void MYREyedropperView::dismiss()
{
    if (isHidden())
        return;
    const double w = frame().width(), h = frame().height();
    // Held strongly, so the view lives until the animation has ended and the completion has
    // removed it. Resetting the transform there makes the frame give the full size again.
    auto self = std::static_pointer_cast<MYREyedropperView>(shared_from_this());
    ui::View::animateWithDuration(
        0.2, 0, 0, [self, w, h] { self->setTransform(cg::AffineTransform::scale(1 / w, 1 / h)); },
        [self](bool) {
            self->removeFromSuperview();
            self->setTransform(cg::AffineTransform::identity());
        });
}

void MYREyedropperView::cancel()
{
    // Uses the same callback as a sample, so the host needs no separate path to restore its
    // colour.
    if (auto host = delegate())
        host->eyedropperDidSampleColor(previousSampleColor_);
}

void MYREyedropperView::setPreviousSampleColor(const ui::Color& color)
{
    previousSampleColor_ = color;
    setNeedsDisplay();
}

std::shared_ptr<ui::View> MYREyedropperView::hitTest(ui::Point point, ui::Event* event)
{
    auto hit = ui::View::hitTest(point, event);
    // The subviews take no touches, which leaves this view as the only possible hit.
    return hit.get() == this ? nullptr : hit;
}

void MYREyedropperView::drawRect(const ui::Rect& rect)
{
    cg::BitmapContext* context = ui::graphicsGetCurrentContext();
    if (!context)
        return;
    const double w = rect.width(), h = rect.height();
    // Measured from the rect's size, so the rect has to be the whole view. At side 120 the radius
    // is 58; the window of radius 50 lies above, so the colours show only outside it.
    const double cx = w / 2, cy = h / 2, radius = w / 2 - 2;
    auto half = [&](double from, double to, const ui::Color& color) {
        cg::Path path;
        path.moveTo(cx, cy);
        path.addArc(cx, cy, radius, from, to, false);
        path.closeSubpath();
        context->setFillColor(color);
        context->fill(path);
    };
    // Angles grow clockwise on screen: the upper half runs from the left through the top to the right.
    half(M_PI, 2 * M_PI, sampleColor_.value_or(previousSampleColor_));
    // Without a sample the upper half takes this colour too, and the ring looks undivided.
    half(0, M_PI, previousSampleColor_);
}

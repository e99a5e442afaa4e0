#include "imagepanel/MYREyedropperView.h"

#include "platform/ca/Layer.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<MYREyedropperView> MYREyedropperView::createEyedropperView(const ui::Rect& bounds)
{
    auto view = make<MYREyedropperView>();
    view->setFrame(bounds);
    view->setUserInteractionEnabled(false);
    view->build();
    return view;
}

void MYREyedropperView::build()
{
    loupe_ = ui::View::create();
    loupe_->setFrame({0, 0, kLoupeSize, kLoupeSize});
    loupe_->layer()->setCornerRadius(kLoupeSize / 2);
    loupe_->layer()->setMasksToBounds(true);
    loupe_->layer()->setBorderWidth(4);
    loupe_->layer()->setBorderColor(ui::Color{1, 1, 1, 1});
    loupe_->setHidden(true);
    currentHalf_ = ui::View::create();
    currentHalf_->setFrame({0, 0, kLoupeSize, kLoupeSize / 2});
    previousHalf_ = ui::View::create();
    previousHalf_->setFrame({0, kLoupeSize / 2, kLoupeSize, kLoupeSize / 2});
    loupe_->addSubview(currentHalf_);
    loupe_->addSubview(previousHalf_);
    addSubview(loupe_);
}

void MYREyedropperView::prepareEyedropperWithImage(const cg::Image& image, const ui::Color& previousColor)
{
    image_ = image ? image.converted(cg::PixelFormat::RGBA8Premultiplied) : cg::Image{};
    previous_ = previousColor;
    previousHalf_->setBackgroundColor(previousColor);
    currentHalf_->setBackgroundColor(previousColor);
}

void MYREyedropperView::appear()
{
    setHidden(false);
    setAlpha(1);
    loupe_->setTransform(cg::AffineTransform::scale(0.1, 0.1));
    ui::View::animateWithDuration(0.2, [loupe = loupe_] { loupe->setTransform(cg::AffineTransform::identity()); });
}

void MYREyedropperView::dismiss()
{
    tracking_ = false;
    std::weak_ptr<MYREyedropperView> weak = std::static_pointer_cast<MYREyedropperView>(shared_from_this());
    ui::View::animateWithDuration(
        0.2, 0, 0, [this] { setAlpha(0); },
        [weak](bool) {
            if (auto self = weak.lock())
                self->removeFromSuperview();
        });
}

void MYREyedropperView::cancel()
{
    sampled_ = previous_;
    if (auto d = delegate())
        d->eyedropperDidSampleColor(previous_);
}

void MYREyedropperView::sourceViewBeingTransformed()
{
    loupe_->setAlpha(0.5);
}

void MYREyedropperView::transformDidFinishWithImage(const cg::Image& image, const ui::Rect& bounds)
{
    image_ = image ? image.converted(cg::PixelFormat::RGBA8Premultiplied) : cg::Image{};
    setFrame(bounds);
    loupe_->setAlpha(1);
}

std::optional<ui::Color> MYREyedropperView::colorAtPoint(ui::Point point) const
{
    const ui::Rect b = bounds();
    if (!image_ || b.width() <= 0 || b.height() <= 0)
        return std::nullopt;
    const int x = int(std::floor(point.x / b.width() * image_.width()));
    const int y = int(std::floor(point.y / b.height() * image_.height()));
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return std::nullopt;
    const std::uint8_t* p = image_.row(y) + 4 * std::size_t(x);
    // Nothing drawn there: no colour to take.
    if (p[3] == 0)
        return std::nullopt;
    const double a = p[3] / 255.0;
    return ui::Color{p[0] / 255.0 / a, p[1] / 255.0 / a, p[2] / 255.0 / a, a};
}

void MYREyedropperView::moveTo(ui::Point point)
{
    const ui::Rect b = bounds();
    point.x = std::clamp(point.x, b.minX(), b.maxX());
    point.y = std::clamp(point.y, b.minY(), b.maxY());
    const double half = kLoupeSize / 2;
    const double cx = std::clamp(point.x, b.minX() + half, b.maxX() - half);
    const double cy = std::clamp(point.y - kLoupeLift, b.minY() + half, b.maxY() - half);
    loupe_->setCenter({cx, cy});
    loupe_->setHidden(false);
    if (auto color = colorAtPoint(point)) {
        sampled_ = color;
        currentHalf_->setBackgroundColor(*color);
        if (auto d = delegate())
            d->eyedropperDidSampleColor(*color);
    }
}

void MYREyedropperView::remember(ui::Point point)
{
    const auto now = ns::Clock::current()->now();
    trail_.push_back({now, point});
    const auto horizon = now - std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kTrail));
    // Keeps one sample older than the horizon: the place the finger was at 0.2 s before now.
    while (trail_.size() > 1 && trail_[1].at <= horizon)
        trail_.pop_front();
}

void MYREyedropperView::beginMoveEyedropperToPosition(ui::Point point)
{
    tracking_ = true;
    trail_.clear();
    remember(point);
    moveTo(point);
}

void MYREyedropperView::continueMoveEyedropperToPosition(ui::Point point)
{
    if (!tracking_)
        return;
    remember(point);
    moveTo(point);
}

void MYREyedropperView::endMoveEyedropperToPosition(ui::Point point)
{
    if (!tracking_)
        return;
    remember(point);
    // A lift drags the finger a little: the place held a moment before is the one meant.
    moveTo(trail_.front().point);
    tracking_ = false;
    trail_.clear();
}

void MYREyedropperView::cancelMoveEyedropper()
{
    tracking_ = false;
    trail_.clear();
}

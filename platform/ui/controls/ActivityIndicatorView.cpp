/*
 * Keeps a repeating timer while animating and draws the spokes from the step that the timer
 * counts. `timer_` is both the timer and the animating flag, so `startAnimating` and
 * `stopAnimating` set and clear it along with the hidden state. A tick moves `step_` on and asks
 * for a redraw, and `drawRect` turns the step into an alpha for each spoke.
 */
#include "platform/ui/controls/ActivityIndicatorView.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"

#include <chrono>
#include <cmath>
#include <numbers>

namespace ui {

namespace {
constexpr int kSpokes = 12;
}

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(ActivityIndicatorViewStyle style)
{
    auto view = make<ActivityIndicatorView>();
    view->setOpaque(false);
    view->setUserInteractionEnabled(false);
    view->setActivityIndicatorViewStyle(style);
    view->setHidden(true);
    return view;
}

ActivityIndicatorView::~ActivityIndicatorView()
{
    // The run loop was handed the timer as well, so dropping this pointer alone might leave it
    // firing.
    if (timer_)
        timer_->invalidate();
}

double ActivityIndicatorView::sizeForStyle(ActivityIndicatorViewStyle style)
{
    return style == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style)
{
    style_ = style;
    const double side = sizeForStyle(style);
    // Read before the frame changes, so the view grows or shrinks about its centre: centred at 50,
    // going from 20 to 37 points gives an origin of 31.5.
    const Point c = center();
    setFrame({c.x - side / 2, c.y - side / 2, side, side});
    setNeedsDisplay();
}

Color ActivityIndicatorView::color() const
{
    if (color_)
        return *color_;
    return style_ == ActivityIndicatorViewStyle::Gray ? Color{0.5, 0.5, 0.5, 1} : Color{1, 1, 1, 1};
}

void ActivityIndicatorView::setColor(std::optional<Color> color)
{
    color_ = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    hidesWhenStopped_ = hides;
    if (!isAnimating())
        setHidden(hides);
}

Size ActivityIndicatorView::sizeThatFits(Size) const
{
    const double side = sizeForStyle(style_);
    return {side, side};
}

void ActivityIndicatorView::startAnimating()
{
    if (timer_)
        return;
    setHidden(false);
    // The view holds the timer and the timer holds the block; a strong pointer in the block would
    // close a cycle and keep the view alive while it animates.
    std::weak_ptr<ActivityIndicatorView> weak = std::static_pointer_cast<ActivityIndicatorView>(shared_from_this());
    timer_ = ns::Timer::create(std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(1.0 / 12)),
                               true, [weak](ns::Timer&) {
                                   if (auto self = weak.lock()) {
                                       self->step_ = (self->step_ + 1) % kSpokes;
                                       self->setNeedsDisplay();
                                   }
                               });
    ns::RunLoop::main().addTimer(timer_, ns::RunLoopMode::Common);
}

void ActivityIndicatorView::stopAnimating()
{
    if (!timer_)
        return;
    timer_->invalidate();
    timer_.reset();
    if (hidesWhenStopped_)
        setHidden(true);
}

void ActivityIndicatorView::drawRect(const Rect&)
{
    cg::BitmapContext* ctx = graphicsGetCurrentContext();
    if (!ctx)
        return;
    const Rect b = bounds();
    const double side = std::min(b.width(), b.height());
    const double cx = b.minX() + b.width() / 2, cy = b.minY() + b.height() / 2;
    const double outer = side / 2, inner = side * 0.25,
                 width = side * (style_ == ActivityIndicatorViewStyle::WhiteLarge ? 0.1 : 0.11);
    const Color c = color();
    ctx->saveGState();
    ctx->setLineWidth(width);
    ctx->setLineCap(cg::LineCap::Round);
    for (int i = 0; i < kSpokes; ++i) {
        // The leading spoke is full; those behind it fade to a quarter.
        const int behind = (step_ - i + kSpokes) % kSpokes;
        // With `step_` at 0, spoke 0 gets alpha 1, spoke 11 is one behind and gets about 0.93, and
        // spoke 1 is eleven behind and gets 0.25. Adding `kSpokes` above keeps the remainder from
        // going negative.
        const double alpha = 1.0 - 0.75 * behind / (kSpokes - 1);
        const double angle = 2 * std::numbers::pi * i / kSpokes;
        const double dx = std::sin(angle), dy = -std::cos(angle);
        ctx->setStrokeColor({c.red, c.green, c.blue, c.alpha * alpha});
        ctx->beginPath();
        // Round caps reach half a width past each end, so the line is shortened by that much: at
        // side 20 it runs from 6.1 to 8.9 and paints from 5 to 10.
        ctx->moveTo(cx + dx * (inner + width / 2), cy + dy * (inner + width / 2));
        ctx->lineTo(cx + dx * (outer - width / 2), cy + dy * (outer - width / 2));
        ctx->strokePath();
    }
    ctx->restoreGState();
}

} // namespace ui

/*
 * Draws a ring as two stroked arcs, the progress over the track. The setters store a value and ask
 * for a redraw; drawRect works everything out again from the stored values and the bounds.
 */
#include "sharedui/rows/OGQCircularProgressView.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

std::shared_ptr<OGQCircularProgressView> OGQCircularProgressView::create(const ui::Rect& frame)
{
    auto view = make<OGQCircularProgressView>();
    view->setFrame(frame);
    // The corners and the hole are not painted, so the view must not count as opaque.
    view->setOpaque(false);
    view->setBackgroundColor(ui::Color{0, 0, 0, 0});
    return view;
}

void OGQCircularProgressView::setProgress(double progress)
{
    // Kept as given, so progress() returns the same number; drawRect limits it to 0 … 1.
    progress_ = progress;
    setNeedsDisplay();
}

void OGQCircularProgressView::setTrackTintColor(ui::Color color)
{
    trackTint_ = color;
    setNeedsDisplay();
}

void OGQCircularProgressView::setProgressTintColor(ui::Color color)
{
    progressTint_ = color;
    setNeedsDisplay();
}

void OGQCircularProgressView::setThicknessRatio(double ratio)
{
    thicknessRatio_ = ratio;
    setNeedsDisplay();
}

void OGQCircularProgressView::drawRect(const ui::Rect&)
{
    cg::BitmapContext* context = ui::graphicsGetCurrentContext();
    if (!context)
        return;
    const ui::Rect b = bounds();
    const double radius = std::min(b.width(), b.height()) / 2;
    // Bounds of 100 by 60 and a ratio of 0.3 give radius 30 and thickness 9; the stroke then runs
    // at 25.5 and its outer edge at 30.
    const double thickness = radius * thicknessRatio_;
    const double cx = b.minX() + b.width() / 2, cy = b.minY() + b.height() / 2;
    // The stroke runs along the middle of the ring.
    const double middle = radius - thickness / 2;
    const double top = -std::numbers::pi / 2;
    context->setLineWidth(thickness);
    context->setLineCap(cg::LineCap::Butt);

    cg::Path track;
    track.addArc(cx, cy, middle, 0, 2 * std::numbers::pi, false);
    context->setStrokeColor(trackTint_);
    context->stroke(track);

    // 0.25 sweeps a quarter turn, from the top to the right-hand side.
    const double fraction = std::clamp(progress_, 0.0, 1.0);
    if (fraction <= 0)
        return;
    cg::Path arc;
    arc.addArc(cx, cy, middle, top, top + 2 * std::numbers::pi * fraction, false);
    context->setStrokeColor(progressTint_);
    context->stroke(arc);
}

/*
 * Works out where a popover goes and draws the default body and arrow. Placement picks a side of
 * the anchor, sizes the frame to include the arrow's strip, and returns the arrow's offset from
 * the middle of its side. Drawing takes the direction and offset back from the view's properties
 * and cuts the same strip off its bounds, so the two agree only while they use the same metrics.
 */
#include "platform/ui/kernel/PopoverBackgroundView.h"

#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Rounds the default body, and also keeps the arrow's base off the corners in placePopover,
// whatever background class is used.
constexpr double kCornerRadius = 10;
}

std::shared_ptr<DefaultPopoverBackgroundView> DefaultPopoverBackgroundView::create()
{
    auto view = make<DefaultPopoverBackgroundView>();
    // The strip beside the arrow and the outside of the rounded corners stay unpainted, so what
    // lies behind has to show through.
    view->setOpaque(false);
    view->layer()->setShadowOpacity(0.2);
    view->layer()->setShadowOffset({0, 2});
    view->layer()->setShadowRadius(10);
    return view;
}

PopoverBackgroundViewClass DefaultPopoverBackgroundView::viewClass()
{
    return {"DefaultPopoverBackgroundView", [] { return create(); }};
}

void DefaultPopoverBackgroundView::drawRect(const Rect&)
{
    cg::BitmapContext* ctx = graphicsGetCurrentContext();
    if (!ctx)
        return;
    const PopoverBackgroundViewClass metrics = viewClass();
    const double h = metrics.arrowHeight, half = metrics.arrowBase / 2;
    // The body is the bounds less the arrow's strip. With an up arrow and bounds of 200 by 113,
    // the strip takes 13, leaving a body of 200 by 100 that starts at y 13; at offset 0 the
    // arrow's base runs from x 81.5 to 118.5 and its tip is at y 0.
    Rect body = bounds();
    const PopoverArrowDirection dir = arrowDirection();
    if (dir == PopoverArrowDirectionUp)
        body = {body.minX(), body.minY() + h, body.width(), body.height() - h};
    else if (dir == PopoverArrowDirectionDown)
        body = {body.minX(), body.minY(), body.width(), body.height() - h};
    else if (dir == PopoverArrowDirectionLeft)
        body = {body.minX() + h, body.minY(), body.width() - h, body.height()};
    else if (dir == PopoverArrowDirectionRight)
        body = {body.minX(), body.minY(), body.width() - h, body.height()};
    ctx->setFillColor(fill_);
    cg::Path path;
    path.addRoundedRect(body, kCornerRadius, kCornerRadius);
    ctx->fill(path);
    const double mx = body.minX() + body.width() / 2 + arrowOffset();
    const double my = body.minY() + body.height() / 2 + arrowOffset();
    ctx->beginPath();
    if (dir == PopoverArrowDirectionUp) {
        ctx->moveTo(mx - half, body.minY());
        ctx->lineTo(mx, body.minY() - h);
        ctx->lineTo(mx + half, body.minY());
    } else if (dir == PopoverArrowDirectionDown) {
        ctx->moveTo(mx - half, body.maxY());
        ctx->lineTo(mx, body.maxY() + h);
        ctx->lineTo(mx + half, body.maxY());
    } else if (dir == PopoverArrowDirectionLeft) {
        ctx->moveTo(body.minX(), my - half);
        ctx->lineTo(body.minX() - h, my);
        ctx->lineTo(body.minX(), my + half);
    } else if (dir == PopoverArrowDirectionRight) {
        ctx->moveTo(body.maxX(), my - half);
        ctx->lineTo(body.maxX() + h, my);
        ctx->lineTo(body.maxX(), my + half);
    } else {
        // Direction 0, which placePopover gives when there is no arrow, ends here with only the
        // body painted.
        return;
    }
    ctx->closePath();
    ctx->fillPath();
}

// Works in window coordinates, except for the content frame, which is relative to the popover.
// Example: a 320 by 480 window without margins, content of 200 by 100, default metrics and an
// anchor at (100, 400) sized 40 by 20. An up arrow needs 129 of height but has 60 below the
// anchor; a down arrow has 400 above it and is chosen. The frame is (12, 271, 216, 129), the
// offset 0 and the content frame (8, 8, 200, 100).
PopoverPlacement placePopover(const Rect& anchor, Size content, unsigned long permitted, const Rect& window,
                              const EdgeInsets& margins, const PopoverBackgroundViewClass& metrics)
{
    const Rect area = cg::insetRect(window, margins);
    const EdgeInsets& in = metrics.contentViewInsets;
    const double padW = in.left + in.right, padH = in.top + in.bottom, arrow = metrics.arrowHeight;
    const double midX = anchor.minX() + anchor.width() / 2, midY = anchor.minY() + anchor.height() / 2;
    auto clampInto = [](double start, double length, double lo, double hi) {
        // The lower bound is applied last, so something longer than the range starts at lo and
        // runs over the far end.
        return std::max(lo, std::min(start, hi - length));
    };
    PopoverPlacement out;
    // Unknown has every bit set and would pass the mask tests below as if all directions were
    // permitted, so it is caught first.
    if (permitted == 0 || permitted == PopoverArrowDirectionUnknown) {
        const double w = std::min(content.width + padW, area.width()),
                     h = std::min(content.height + padH, area.height());
        out.frame = {clampInto(midX - w / 2, w, area.minX(), area.maxX()),
                     clampInto(midY - h / 2, h, area.minY(), area.maxY()), w, h};
        out.contentFrame = cg::insetRect({0, 0, w, h}, in);
        return out;
    }
    // Room on each side of the anchor, per direction; the arrow points back at the anchor.
    struct Option {
        unsigned long direction;
        Size room;
    };
    // An up arrow means the popover hangs below the anchor, so its room is measured there; the
    // other directions are mirrored likewise. The array's order is the order of preference.
    const Option options[] = {
        {PopoverArrowDirectionUp, {area.width(), area.maxY() - anchor.maxY()}},
        {PopoverArrowDirectionDown, {area.width(), anchor.minY() - area.minY()}},
        {PopoverArrowDirectionLeft, {area.maxX() - anchor.maxX(), area.height()}},
        {PopoverArrowDirectionRight, {anchor.minX() - area.minX(), area.height()}},
    };
    auto needed = [&](const Option& o) {
        const bool vertical = o.direction == PopoverArrowDirectionUp || o.direction == PopoverArrowDirectionDown;
        // The arrow adds to the height for up and down, and to the width for left and right.
        return Size{content.width + padW + (vertical ? 0 : arrow), content.height + padH + (vertical ? arrow : 0)};
    };
    const Option* chosen = nullptr;
    for (const auto& o : options) {
        if (!(permitted & o.direction))
            continue;
        const Size n = needed(o);
        if (n.width <= o.room.width && n.height <= o.room.height) {
            chosen = &o;
            break;
        }
    }
    if (!chosen) {
        // Starting below zero lets even a side with no room be chosen. The strict comparison
        // leaves ties to the earlier direction.
        double best = -1;
        for (const auto& o : options) {
            // Each side is floored at zero first; otherwise two negative lengths would multiply
            // into a positive area.
            const double roomArea = std::max(0.0, o.room.width) * std::max(0.0, o.room.height);
            if ((permitted & o.direction) && roomArea > best) {
                best = roomArea;
                chosen = &o;
            }
        }
    }
    // Reached when the mask holds none of the four direction bits, such as 16.
    if (!chosen)
        return out;
    const Size n = needed(*chosen);
    const double w = std::max(0.0, std::min(n.width, chosen->room.width));
    const double h = std::max(0.0, std::min(n.height, chosen->room.height));
    out.direction = chosen->direction;
    // The arrow's base stays on the body, clear of its rounded corners.
    const double reach = [&] {
        const bool vertical = out.direction == PopoverArrowDirectionUp || out.direction == PopoverArrowDirectionDown;
        // With a width of 216 and a base of 37 the reach is 108 - 18.5 - 10 = 79.5, so an anchor
        // 88 left of the middle gets an offset of -79.5. The floor at zero keeps the bounds of
        // std::clamp in order on a small body.
        return std::max(0.0, (vertical ? w : h) / 2 - metrics.arrowBase / 2 - kCornerRadius);
    }();
    switch (out.direction) {
    case PopoverArrowDirectionUp:
    case PopoverArrowDirectionDown: {
        const double x = clampInto(midX - w / 2, w, area.minX(), area.maxX());
        const double y = out.direction == PopoverArrowDirectionUp ? anchor.maxY() : anchor.minY() - h;
        out.frame = {x, y, w, h};
        out.arrowOffset = std::clamp(midX - (x + w / 2), -reach, reach);
        const double top = out.direction == PopoverArrowDirectionUp ? arrow : 0;
        // The arrow's strip comes off the height on either side, but moves the content down only
        // when the arrow is on top.
        out.contentFrame = cg::insetRect({0, top, w, h - arrow}, in);
        break;
    }
    default: {
        const double y = clampInto(midY - h / 2, h, area.minY(), area.maxY());
        const double x = out.direction == PopoverArrowDirectionLeft ? anchor.maxX() : anchor.minX() - w;
        out.frame = {x, y, w, h};
        out.arrowOffset = std::clamp(midY - (y + h / 2), -reach, reach);
        const double left = out.direction == PopoverArrowDirectionLeft ? arrow : 0;
        out.contentFrame = cg::insetRect({left, 0, w - arrow, h}, in);
        break;
    }
    }
    return out;
}

} // namespace ui

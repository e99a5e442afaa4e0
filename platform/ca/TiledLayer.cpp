/*
 * Keeps a cache of tile images keyed by level, column and row, and paints from it when the layer
 * is composited. Invalidation only flags tiles, in display(); the drawing waits for
 * drawForCompositing(), which picks a level from the view's scale, walks the grid cells under the
 * clip, redraws those that are missing or stale, and then paints each one.
 */
#include "platform/ca/TiledLayer.h"

#include "platform/graphics/BitmapContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ca {

namespace {

bool intersects(const cg::Rect& a, const cg::Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

} // namespace

std::shared_ptr<TiledLayer> TiledLayer::create()
{
    return std::shared_ptr<TiledLayer>(new TiledLayer());
}

void TiledLayer::display()
{
    // Copied before the clear, so the loop still has the rectangle. Tiles of all levels are tested
    // against it, since their rects are in bounds coordinates whatever their level.
    const cg::Rect dirty = needsDisplayRect();
    clearNeedsDisplay();
    for (auto& [key, tile] : tiles_) {
        if (intersects(tile.rect, dirty)) {
            tile.stale = true;
        }
    }
}

void TiledLayer::contentsDidChange()
{
    if (contents().isNull()) {
        tiles_.clear();
    }
}

bool TiledLayer::drawForCompositing(cg::BitmapContext& context)
{
    const cg::Rect b = bounds();
    if (b.width() <= 0 || b.height() <= 0) {
        return true;
    }
    cairo_t* cr = context.cairo();
    // The view: the clip in bounds coordinates, and how many device pixels a point covers.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    x0 = std::max(x0, b.minX());
    y0 = std::max(y0, b.minY());
    x1 = std::min(x1, b.maxX());
    y1 = std::min(y1, b.maxY());
    if (x0 >= x1 || y0 >= y1) {
        return true;
    }
    double dx = 1, dy = 0;
    // The length of a one-point step along x, so a rotation does not change it: scale 2 turned by
    // 90 degrees gives (0, 2), still 2. The 1e-9 floor keeps the division and logarithm below
    // finite.
    cairo_user_to_device_distance(cr, &dx, &dy);
    const double viewScale = std::max(1e-9, std::hypot(dx, dy));

    // The coarsest level whose pixels are still at least as fine as the view's, within the levels kept.
    const double finest = contentsScale() * std::ldexp(1.0, bias_);
    // With finest 2 and a view scale of 0.6, log2(3.33) is 1.74, so level 1 is taken, at scale 1.
    int level = int(std::floor(std::log2(finest / viewScale)));
    // A view finer than the finest level gives a negative value and gets level 0, magnified. The
    // bias adds finer levels only: the coarsest scale stays contentsScale / 2^(levels - 1).
    level = std::clamp(level, 0, levels_ - 1 + bias_);
    const double scale = finest / std::ldexp(1.0, level);
    const double side = tileSize_ / scale; // points per tile
    // Half-open cell ranges: with 256-point tiles, a view from 300 to 600 gives c0 = 1 and c1 = 3,
    // so columns 1 and 2.
    const std::int64_t c0 = std::int64_t(std::floor((x0 - b.minX()) / side));
    const std::int64_t c1 = std::int64_t(std::ceil((x1 - b.minX()) / side));
    const std::int64_t r0 = std::int64_t(std::floor((y0 - b.minY()) / side));
    const std::int64_t r1 = std::int64_t(std::ceil((y1 - b.minY()) / side));

    for (std::int64_t r = r0; r < r1; ++r) {
        for (std::int64_t c = c0; c < c1; ++c) {
            const double tx = b.minX() + double(c) * side, ty = b.minY() + double(r) * side;
            const cg::Rect rect{tx, ty, std::min(side, b.maxX() - tx), std::min(side, b.maxY() - ty)};
            // A cell not seen before gets an empty Tile here, whose null image makes the next test
            // draw it.
            Tile& tile = tiles_[Key{level, c, r}];
            if (tile.image.isNull() || tile.stale) {
                const int pw = std::max(1, int(std::ceil(rect.width() * scale)));
                const int ph = std::max(1, int(std::ceil(rect.height() * scale)));
                auto bitmap =
                    cg::BitmapContext::create(pw, ph, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, scale);
                // Brings the tile's corner to the bitmap's origin, so drawInContext goes on
                // working in bounds coordinates.
                bitmap->translateCTM(-rect.minX(), -rect.minY());
                bitmap->clipToRect(rect);
                if (drawsInContext()) {
                    drawInContext(*bitmap);
                }
                tile.image = bitmap->makeImage();
                tile.rect = rect;
                tile.stale = false;
                ++drawn_;
            }
            context.saveGState();
            context.setInterpolationQuality(cg::InterpolationQuality::Medium);
            context.drawImage(tile.image, tile.rect);
            context.restoreGState();
        }
    }
    return true;
}

} // namespace ca

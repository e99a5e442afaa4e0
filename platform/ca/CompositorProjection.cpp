#include "platform/ca/CompositorStages.h"

#include "platform/ca/Compositor.h"
#include "platform/ca/Bands.h"
#include "platform/ca/ColumnWarp.h"
#include "platform/ca/Layer.h"
#include "platform/ca/ScaledSampling.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Blur.h"
#include "platform/graphics/ImageDrawing.h"
#include "platform/graphics/Path.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ca {

namespace compositing {

namespace {

Matrix3 multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

} // namespace

std::optional<Matrix3> inverse(const Matrix3& m)
{
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1], c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2],
                 c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (std::abs(det) < 1e-300)
        return std::nullopt;
    Matrix3 r;
    r[0] = {c00 / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det, (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det};
    r[1] = {c01 / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det};
    r[2] = {c02 / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det, (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det};
    return r;
}

std::optional<Projection> projectionOf(Layer& layer, const Transform3D& t, cg::BitmapContext& ctx)
{
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t c;
    cairo_get_matrix(cr, &c);
    Projection p;
    // Layer point (x, y, 1) to device, as a column-vector homography.
    p.toDevice = {{{c.xx * t.m11 + c.xy * t.m12 + c.x0 * t.m14, c.xx * t.m21 + c.xy * t.m22 + c.x0 * t.m24,
                    c.xx * t.m41 + c.xy * t.m42 + c.x0 * t.m44},
                   {c.yx * t.m11 + c.yy * t.m12 + c.y0 * t.m14, c.yx * t.m21 + c.yy * t.m22 + c.y0 * t.m24,
                    c.yx * t.m41 + c.yy * t.m42 + c.y0 * t.m44},
                   {t.m14, t.m24, t.m44}}};
    const Matrix3& toDevice = p.toDevice;
    const cg::Rect area = drawnArea(layer);
    p.area = area;
    if (area.width() <= 0 || area.height() <= 0)
        return std::nullopt;
    const cg::Point corners[4] = {
        {area.minX(), area.minY()}, {area.maxX(), area.minY()}, {area.maxX(), area.maxY()}, {area.minX(), area.maxY()}};
    cg::Point* const projected = p.projected;
    for (int i = 0; i < 4; ++i) {
        const double x = corners[i].x, y = corners[i].y;
        const double q = toDevice[2][0] * x + toDevice[2][1] * y + toDevice[2][2];
        // A corner at or behind the eye: the platform clips such a layer; nothing sensible is left to draw.
        if (q <= 1e-9)
            return std::nullopt;
        projected[i] = {(toDevice[0][0] * x + toDevice[0][1] * y + toDevice[0][2]) / q,
                        (toDevice[1][0] * x + toDevice[1][1] * y + toDevice[1][2]) / q};
    }
    double x0 = projected[0].x, x1 = x0, y0 = projected[0].y, y1 = y0;
    double density = 0;
    for (int i = 0; i < 4; ++i) {
        x0 = std::min(x0, projected[i].x), x1 = std::max(x1, projected[i].x);
        y0 = std::min(y0, projected[i].y), y1 = std::max(y1, projected[i].y);
        const cg::Point a = projected[i], b = projected[(i + 1) % 4];
        const double length = i % 2 == 0 ? area.width() : area.height();
        density = std::max(density, std::hypot(b.x - a.x, b.y - a.y) / length);
    }
    // Only the part of the target that exists is filled.
    int bx0 = int(std::floor(x0)), by0 = int(std::floor(y0)), bx1 = int(std::ceil(x1)), by1 = int(std::ceil(y1));
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        double offX = 0, offY = 0;
        cairo_surface_get_device_offset(target, &offX, &offY);
        bx0 = std::max(bx0, int(std::floor(-offX)));
        by0 = std::max(by0, int(std::floor(-offY)));
        bx1 = std::min(bx1, int(std::ceil(cairo_image_surface_get_width(target) - offX)));
        by1 = std::min(by1, int(std::ceil(cairo_image_surface_get_height(target) - offY)));
    }
    p.bx0 = bx0, p.by0 = by0, p.dw = bx1 - bx0, p.dh = by1 - by0;
    if (p.dw <= 0 || p.dh <= 0 || std::uint64_t(p.dw) * std::uint64_t(p.dh) > cg::kMaxImagePixels)
        return std::nullopt;
    // In steps of a quarter, so that a card that turns a little from one frame to the next is drawn flat at the
    // same density, and its contents and shadow come from the layers' kept pixels.
    density = std::clamp(std::ceil(density * 4) / 4, 1.0 / 64, 16.0);
    // Within what pixman maps precisely (see warpMap) and what memory allows.
    while ((area.width() * area.height() * density * density > double(1 << 24) ||
            std::max(area.width(), area.height()) * density > 4096) &&
           density > 1.0 / 64)
        density /= 2;
    p.density = density;
    p.sw = std::max(1, int(std::ceil(area.width() * density)));
    p.sh = std::max(1, int(std::ceil(area.height() * density)));
    return p;
}

// Target pixel to source pixel of a projection drawn flat at `density`: to device, to the layer's plane, to the flat
// rendering. None where the map cannot be inverted.
std::optional<FixedHomography> warpMap(const Projection& p, double density)
{
    const auto fromDevice = inverse(p.toDevice);
    if (!fromDevice)
        return std::nullopt;
    const Matrix3 targetToDevice{{{1, 0, double(p.bx0)}, {0, 1, double(p.by0)}, {0, 0, 1}}};
    const Matrix3 planeToSource{
        {{density, 0, -p.area.minX() * density}, {0, density, -p.area.minY() * density}, {0, 0, 1}}};
    const Matrix3 m = multiply(planeToSource, multiply(*fromDevice, targetToDevice));
    // The matrix is homogeneous, and pixman keeps both its entries and the points it maps in 16.16: scaled so
    // that the largest mapped value over the target (its corners bound these linear functions) stays in
    // range, the small perspective terms keep what precision they can.
    double largest = 0;
    for (double u : {0.0, double(p.dw) + 1}) {
        for (double v : {0.0, double(p.dh) + 1}) {
            for (const auto& row : m)
                largest = std::max(largest, std::abs(row[0] * u + row[1] * v + row[2]));
        }
    }
    for (const auto& row : m)
        for (double v : row)
            largest = std::max(largest, std::abs(v));
    if (largest <= 0)
        return std::nullopt;
    const double k = 30000 / largest;
    FixedHomography fixed;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            fixed[std::size_t(i)][std::size_t(j)] = pixman_double_to_fixed(m[i][j] * k);
    return fixed;
}

thread_local const LaterOpaque* laterOpaque = nullptr;

namespace {

// Device pixels x0, y0, x1, y1, half-open.
using Span = std::array<int, 4>;

// What is left of the box `b` once `boxes` are taken away, in a few boxes (none when nothing is).
std::vector<Span> uncovered(const Span& b, const std::vector<PixelRect>& boxes)
{
    std::vector<Span> left{b}, next;
    for (const PixelRect& o : boxes) {
        const int ox0 = o.x, oy0 = o.y, ox1 = o.x + o.width, oy1 = o.y + o.height;
        next.clear();
        for (const Span& r : left) {
            if (ox1 <= r[0] || ox0 >= r[2] || oy1 <= r[1] || oy0 >= r[3] || o.width <= 0 || o.height <= 0) {
                next.push_back(r);
                continue;
            }
            // The rows above and below it whole, beside it the columns left and right.
            const int y0 = std::max(r[1], oy0), y1 = std::min(r[3], oy1);
            for (const Span& part : {Span{r[0], r[1], r[2], y0}, Span{r[0], y1, r[2], r[3]},
                                     Span{r[0], y0, std::max(r[0], ox0), y1}, Span{std::min(r[2], ox1), y0, r[2], y1}})
                if (part[0] < part[2] && part[1] < part[3])
                    next.push_back(part);
        }
        std::swap(left, next);
    }
    return left;
}

} // namespace

// The map `m` of a warp of a box, for the box moved `columns` right and `rows` down within it: the same pixels
// there, as pixman steps the whole box's. None where its terms leave 16.16.
std::optional<FixedHomography> shifted(FixedHomography m, int columns, int rows)
{
    for (auto& row : m) {
        const std::int64_t moved = std::int64_t(row[2]) + std::int64_t(columns) * row[0] + std::int64_t(rows) * row[1];
        if (moved < std::numeric_limits<std::int32_t>::min() || moved > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        row[2] = std::int32_t(moved);
    }
    return m;
}

namespace {

// The parts of a turned layer's box of target pixels left to draw once what later sublayers paint opaque is taken
// away: `blended` are warped and composited through the quadrilateral, `direct` lie where the layer itself paints
// opaque and are warped straight onto the target.
struct ShownParts {
    std::vector<Span> blended, direct;
    // The clip's rectangle where it cuts the box.
    std::optional<Span> clip;
};

// The shown parts of a turned layer's box (none when nothing is left), `own` being what the layer itself paints
// opaque (see opaqueDeviceBox); nullopt where all of it is drawn as usual: nothing is painted over it and it paints
// nothing opaque, or the parts could not be drawn as the whole would be. That needs the column warp, no fade, OVER,
// and a clip of one rectangle of whole pixels, which the coverage is then painted under as cairo paints under it.
std::optional<ShownParts> shownParts(cg::BitmapContext& ctx, const FixedHomography& fixed, double alpha, int bx0,
                                     int by0, int dw, int dh, const std::optional<PixelRect>& own)
{
    cairo_t* cr = ctx.cairo();
    cairo_surface_t* target = cairo_get_group_target(cr);
    const bool later = laterOpaque && laterOpaque->target == target;
    if ((!later && !own) || alpha < 1 || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER ||
        !warpsByColumns(fixed, dw, dh) || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return std::nullopt;
    const auto clip = deviceClipRectangles(cr);
    if (!clip || clip->size() != 1)
        return std::nullopt;
    const cairo_rectangle_t& r = clip->front();
    const auto whole = [](double v) { return v == std::round(v) && std::abs(v) < 1e7; };
    if (!whole(r.x) || !whole(r.y) || !whole(r.width) || !whole(r.height))
        return std::nullopt;
    const Span box{bx0, by0, bx0 + dw, by0 + dh};
    const Span cut{int(r.x), int(r.y), int(r.x + r.width), int(r.y + r.height)};
    const Span inClip{std::max(box[0], cut[0]), std::max(box[1], cut[1]), std::min(box[2], cut[2]),
                      std::min(box[3], cut[3])};
    if (inClip[0] >= inClip[2] || inClip[1] >= inClip[3])
        return std::nullopt;
    const std::vector<Span> shown = later ? uncovered(inClip, laterOpaque->boxes) : std::vector<Span>{inClip};
    ShownParts parts;
    if (inClip != box)
        parts.clip = cut;
    for (const Span& part : shown) {
        if (!own) {
            parts.blended.push_back(part);
            continue;
        }
        const std::vector<Span> around = uncovered(part, {*own});
        parts.blended.insert(parts.blended.end(), around.begin(), around.end());
        const Span inside{std::max(part[0], own->x), std::max(part[1], own->y), std::min(part[2], own->x + own->width),
                          std::min(part[3], own->y + own->height)};
        if (inside[0] < inside[2] && inside[1] < inside[3])
            parts.direct.push_back(inside);
    }
    if (parts.direct.empty() && parts.blended.size() == 1 && parts.blended.front() == box)
        return std::nullopt;
    // A part's own map, and a few parts at most, each warped on its own.
    if (parts.blended.size() + parts.direct.size() > 12)
        return std::nullopt;
    for (const std::vector<Span>* list : {&parts.blended, &parts.direct})
        for (const Span& part : *list) {
            const std::optional<FixedHomography> moved = shifted(fixed, part[0] - bx0, part[1] - by0);
            if (!moved || !warpsByColumns(*moved, part[2] - part[0], part[3] - part[1]))
                return std::nullopt;
        }
    return parts;
}

// The parts of a turned layer's box of target pixels whose warped pixels can show: inside the clip, and outside what
// later sublayers paint opaque. (Where they cannot be composited apart, the rest is composited too, and painted
// over or clipped away.)
std::vector<Span> shownOrPaintedOver(cg::BitmapContext& ctx, int bx0, int by0, int dw, int dh)
{
    cairo_t* cr = ctx.cairo();
    const DeviceExtents c = deviceClipExtents(cr);
    const Span box{std::max(bx0, int(std::floor(c.x0))), std::max(by0, int(std::floor(c.y0))),
                   std::min(bx0 + dw, int(std::ceil(c.x1))), std::min(by0 + dh, int(std::ceil(c.y1)))};
    if (box[0] >= box[2] || box[1] >= box[3])
        return {};
    if (!laterOpaque || laterOpaque->target != cairo_get_group_target(cr))
        return {box};
    std::vector<Span> shown = uncovered(box, laterOpaque->boxes);
    // Cut into many, the parts cost more to follow than they save.
    if (shown.size() > 16)
        return {box};
    return shown;
}

// The parts `shown` of a turned layer's box (see shownParts), each warped from `plane` by the box's map `fixed`.
// The blended ones are composited through the quadrilateral as a paint of the whole box through it composites them.
// Cairo's coverage of the quadrilateral is taken for the whole box, painted through the same clip, since one of a
// part alone would cut its edges otherwise, and so round some of their pixels otherwise; each part is composited
// through it by pixman's OVER with that mask, as cairo composites its spans. The direct ones, fully covered and
// opaque, come out as their warped pixels whatever lies under them: they are warped onto the target in place.
void drawShownParts(cg::BitmapContext& ctx, const FixedHomography& fixed, const PixelPlane& plane,
                    const cg::Point* projected, int bx0, int by0, int dw, int dh, const ShownParts& shown)
{
    if (shown.blended.empty() && shown.direct.empty())
        return;
    cairo_surface_t* target = cairo_get_group_target(ctx.cairo());
    cairo_surface_flush(target);
    double offX = 0, offY = 0;
    cairo_surface_get_device_offset(target, &offX, &offY);
    auto* const targetBytes = cairo_image_surface_get_data(target);
    const int targetStride = cairo_image_surface_get_stride(target);
    for (const Span& part : shown.direct) {
        const int tx = part[0] + int(std::lround(offX)), ty = part[1] + int(std::lround(offY));
        warpColumns(*shifted(fixed, part[0] - bx0, part[1] - by0), plane,
                    reinterpret_cast<std::uint32_t*>(targetBytes + std::size_t(ty) * std::size_t(targetStride) +
                                                     std::size_t(tx) * 4),
                    part[2] - part[0], part[3] - part[1], std::size_t(targetStride));
        cairo_surface_mark_dirty_rectangle(target, tx, ty, part[2] - part[0], part[3] - part[1]);
    }
    if (shown.blended.empty())
        return;
    cairo_surface_t* coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, dw, dh);
    cairo_surface_set_device_offset(coverage, -bx0, -by0);
    cairo_t* cc = cairo_create(coverage);
    if (const std::optional<Span>& clip = shown.clip) {
        cairo_rectangle(cc, (*clip)[0], (*clip)[1], (*clip)[2] - (*clip)[0], (*clip)[3] - (*clip)[1]);
        cairo_clip(cc);
    }
    cairo_move_to(cc, projected[0].x, projected[0].y);
    for (int i = 1; i < 4; ++i)
        cairo_line_to(cc, projected[i].x, projected[i].y);
    cairo_close_path(cc);
    cairo_clip(cc);
    cairo_set_source_rgba(cc, 0, 0, 0, 1);
    cairo_paint(cc);
    cairo_destroy(cc);
    cairo_surface_flush(coverage);

    pixman_image_t* mask = pixman_image_create_bits(
        PIXMAN_a8, dw, dh, reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(coverage)),
        cairo_image_surface_get_stride(coverage));
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, cairo_image_surface_get_width(target),
                                                   cairo_image_surface_get_height(target),
                                                   reinterpret_cast<std::uint32_t*>(targetBytes), targetStride);
    std::unique_ptr<std::uint32_t[]> warpedPixels;
    std::size_t capacity = 0;
    for (const Span& part : shown.blended) {
        const int ww = part[2] - part[0], wh = part[3] - part[1];
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, ww);
        const std::size_t size = std::size_t(stride / 4) * std::size_t(wh);
        if (size > capacity)
            warpedPixels = std::make_unique_for_overwrite<std::uint32_t[]>(size), capacity = size;
        warpColumns(*shifted(fixed, part[0] - bx0, part[1] - by0), plane, warpedPixels.get(), ww, wh,
                    std::size_t(stride));
        pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, ww, wh, warpedPixels.get(), stride);
        const int tx = part[0] + int(std::lround(offX)), ty = part[1] + int(std::lround(offY));
        if (src && mask && dst && cairo_surface_status(coverage) == CAIRO_STATUS_SUCCESS)
            pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, part[0] - bx0, part[1] - by0, tx, ty, ww,
                                     wh);
        if (src)
            pixman_image_unref(src);
        cairo_surface_mark_dirty_rectangle(target, tx, ty, ww, wh);
    }
    for (pixman_image_t* image : {mask, dst})
        if (image)
            pixman_image_unref(image);
    cairo_surface_destroy(coverage);
}

} // namespace

// A layer turned out of the plane: its drawing, sublayers flattened into it, is rendered flat at about the
// density it will have on the device, then mapped onto its projected quadrilateral by pixman's projective
// transform (or, for a turn about a vertical axis, by the column warp, which gives the same pixels faster).
// Cairo's matrices are affine only, so this is the one place perspective is drawn.
namespace {

// The columns of each row of the flat picture that the warp reads: not what later sublayers paint over, nor what lies
// off the target. Empty where the warp is not made by columns (or the layer is rasterized): all of it is made then.
std::vector<std::pair<int, int>> flatColumnsRead(Layer& layer, cg::BitmapContext& ctx, const Projection& p)
{
    std::vector<std::pair<int, int>> read;
    const std::optional<FixedHomography> flatMap = warpMap(p, p.density);
    if (layer.shouldRasterize() || !flatMap || !warpsByColumns(*flatMap, p.dw, p.dh))
        return read;
    read.assign(std::size_t(p.sh), {p.sw, 0});
    const PixelPlane flatSize{nullptr, p.sw, p.sh, 0};
    for (const Span& part : shownOrPaintedOver(ctx, p.bx0, p.by0, p.dw, p.dh)) {
        const auto [x0, y0, x1, y1] =
            sourcePixelsRead(*flatMap, flatSize, part[0] - p.bx0, part[1] - p.by0, part[2] - p.bx0, part[3] - p.by0);
        for (int y = y0; y < y1; ++y)
            read[std::size_t(y)] = {std::min(read[std::size_t(y)].first, x0),
                                    std::max(read[std::size_t(y)].second, x1)};
    }
    for (auto& [first, last] : read)
        if (first >= last)
            first = last = 0;
    return read;
}

// The flat picture a turned layer is warped from, the density it is drawn at and the opacity it is painted with.
struct FlatSource {
    cg::Image source;
    PixelPlane plane;
    std::unique_ptr<FlatScratch> scratch;
    double density = 1;
    double alpha = 1;
};

// The layer drawn flat for this frame: its kept raster picture, its kept flat picture, or drawn afresh; none where
// there is nothing to warp.
std::optional<FlatSource> flatSourceOf(Layer& layer, const Projection& p, const std::vector<std::pair<int, int>>& read)
{
    FlatSource flat;
    flat.density = p.density;
    if (layer.shouldRasterize()) {
        // Its kept picture is warped as it stands, at its own scale; the opacity applies as it is painted.
        layer.displayIfNeeded();
        const Layer::RasterPixels* kept = rasterPicture(layer);
        if (!kept)
            return std::nullopt;
        flat.source = kept->pixels;
        flat.density = kept->scale;
        flat.alpha = layer.opacity();
    } else if (FlatFrame frame;
               keptFlatPicture(layer, p.area, p.density, p.sw, p.sh, read.empty() ? nullptr : &read, frame)) {
        flat.plane = frame.plane;
        flat.scratch = std::move(frame.scratch);
    } else {
        auto drawn =
            cg::BitmapContext::create(p.sw, p.sh, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, p.density);
        drawn->translateCTM(-p.area.minX(), -p.area.minY());
        drawLayerContent(layer, *drawn);
        flat.source = drawn->makeImage();
    }
    if (!flat.plane.pixels) {
        if (!flat.source || flat.source.format() != cg::PixelFormat::BGRA8Premultiplied)
            return std::nullopt;
        flat.plane = {reinterpret_cast<const std::uint32_t*>(flat.source.data()), flat.source.width(),
                      flat.source.height(), flat.source.bytesPerRow()};
    }
    return flat;
}

// The whole box of the warp, `dw` x `dh` pixels `stride` bytes a row, every pixel written (so the buffer needs no
// clearing): by columns where the map allows, else through pixman. Null where pixman could not take the pictures.
std::unique_ptr<std::uint32_t[]> warpedBox(const FixedHomography& fixed, const PixelPlane& plane, int dw, int dh,
                                           int stride)
{
    auto warpedPixels = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(stride / 4) * std::size_t(dh));
    if (warpsByColumns(fixed, dw, dh)) {
        warpColumns(fixed, plane, warpedPixels.get(), dw, dh, std::size_t(stride));
        return warpedPixels;
    }
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, plane.width, plane.height,
                                                   const_cast<std::uint32_t*>(plane.pixels), int(plane.stride));
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, warpedPixels.get(), stride);
    if (!src || !dst) {
        if (src)
            pixman_image_unref(src);
        if (dst)
            pixman_image_unref(dst);
        return nullptr;
    }
    pixman_transform_t transform;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            transform.matrix[i][j] = fixed[std::size_t(i)][std::size_t(j)];
    pixman_image_set_transform(src, &transform);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, dw, dh);
    pixman_image_unref(dst);
    pixman_image_unref(src);
    return warpedPixels;
}

// The warped box painted at (`bx0`, `by0`) only inside the projected quadrilateral: its edges come out smooth, and
// nothing pixman's fixed-point stepping lets through beside them shows.
void paintInQuadrilateral(cg::BitmapContext& ctx, std::uint32_t* warpedPixels, int stride, const Projection& p,
                          double alpha)
{
    cairo_t* cr = ctx.cairo();
    cairo_surface_t* warped = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(warpedPixels),
                                                                  CAIRO_FORMAT_ARGB32, p.dw, p.dh, stride);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_move_to(cr, p.projected[0].x, p.projected[0].y);
    for (int i = 1; i < 4; ++i)
        cairo_line_to(cr, p.projected[i].x, p.projected[i].y);
    cairo_close_path(cr);
    cairo_clip(cr);
    cairo_set_source_surface(cr, warped, p.bx0, p.by0);
    if (alpha < 1)
        cairo_paint_with_alpha(cr, alpha);
    else
        cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(warped);
}

} // namespace

void drawProjected(Layer& layer, const Transform3D& t, cg::BitmapContext& ctx)
{
    const std::optional<Projection> projection = projectionOf(layer, t, ctx);
    if (!projection)
        return;
    const Projection& p = *projection;
    // The flat picture is made only where the warp will read it.
    const std::vector<std::pair<int, int>> read = flatColumnsRead(layer, ctx, p);
    // What the layer paints opaque, known only while its kept flat picture fits this frame already (so never on the
    // frame that makes it).
    const std::optional<PixelRect> own = opaqueDeviceBox(layer, ctx);
    std::optional<FlatSource> flat = flatSourceOf(layer, p, read);
    if (!flat)
        return;
    const std::optional<FixedHomography> map = warpMap(p, flat->density);
    if (!map)
        return;
    // What later sublayers paint over opaquely is neither warped nor composited, and what the layer paints opaque is
    // warped onto the target in place: the pixels come out the same.
    if (const std::optional<ShownParts> shown = shownParts(ctx, *map, flat->alpha, p.bx0, p.by0, p.dw, p.dh, own)) {
        drawShownParts(ctx, *map, flat->plane, p.projected, p.bx0, p.by0, p.dw, p.dh, *shown);
        if (flat->scratch)
            returnFlatScratch(std::move(flat->scratch));
        return;
    }
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, p.dw);
    const std::unique_ptr<std::uint32_t[]> warped = warpedBox(*map, flat->plane, p.dw, p.dh, stride);
    if (!warped)
        return;
    paintInQuadrilateral(ctx, warped.get(), stride, p, flat->alpha);
    if (flat->scratch)
        returnFlatScratch(std::move(flat->scratch));
}

bool hasPerspective(const Transform3D& t)
{
    return t.m14 != 0 || t.m24 != 0 || t.m44 != 1;
}

} // namespace compositing

} // namespace ca

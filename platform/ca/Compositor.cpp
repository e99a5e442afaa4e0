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

namespace {

cg::Path outline(const Layer& layer, double inset)
{
    cg::Rect b = layer.bounds();
    cg::Rect r{b.minX() + inset, b.minY() + inset, b.width() - 2 * inset, b.height() - 2 * inset};
    cg::Path path;
    double radius = std::max(0.0, layer.cornerRadius() - inset);
    if (radius > 0) {
        path.addRoundedRect(r, radius, radius);
    } else {
        path.addRect(r);
    }
    return path;
}

void drawLayerContent(Layer& layer, cg::BitmapContext& ctx);
const Layer::RasterPixels* rasterPicture(Layer& layer);

// A layer that masks to its bounds casts no shadow.
bool castsShadow(const Layer& layer)
{
    return layer.shadowOpacity() > 0 && layer.shadowColor().alpha > 0 && !layer.masksToBounds();
}

bool samePicture(const cg::Image& a, const cg::Image& b)
{
    return a.data() == b.data() && a.width() == b.width() && a.height() == b.height() && a.format() == b.format() &&
           a.bytesPerRow() == b.bytesPerRow() && a.orientation() == b.orientation();
}

// The clip's extents in device space.
struct DeviceExtents {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
DeviceExtents deviceClipExtents(cairo_t* cr)
{
    DeviceExtents e;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &e.x0, &e.y0, &e.x1, &e.y1);
    cairo_restore(cr);
    return e;
}

// The clip in device space as the rectangles cairo keeps it in, cut to the device box `within` where given (which
// leaves the context without a current path); none where it is no set of rectangles (rounded, turned, antialiased).
std::optional<std::vector<cairo_rectangle_t>> deviceClipRectangles(cairo_t* cr,
                                                                   std::optional<DeviceExtents> within = std::nullopt)
{
    cairo_save(cr);
    cairo_identity_matrix(cr);
    if (within) {
        cairo_new_path(cr);
        cairo_rectangle(cr, within->x0, within->y0, within->x1 - within->x0, within->y1 - within->y0);
        cairo_clip(cr);
    }
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    std::optional<std::vector<cairo_rectangle_t>> rectangles;
    if (list->status == CAIRO_STATUS_SUCCESS)
        rectangles.emplace(list->rectangles, list->rectangles + list->num_rectangles);
    cairo_rectangle_list_destroy(list);
    return rectangles;
}

void composeOver(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* out, std::size_t size);
void composeFadedOver(const std::uint8_t* top, unsigned fade, const std::uint8_t* bottom, std::uint8_t* out,
                      std::size_t size);

// A turned layer's flat picture whose body is not copied yet (see keptFlatPicture): the first picture its leaves
// composite is composited straight from the body, in one pass over it, and the rest of the body is copied then;
// anything else drawn over it first has the whole body copied before it.
struct PendingBody {
    const std::uint8_t* body = nullptr;
    std::uint8_t* flat = nullptr;
    std::size_t stride = 0;
    int width = 0, height = 0;
    // Rows from `doneFrom` up to `doneTo` are made; the body is all there once `copied`.
    int doneFrom = 0, doneTo = 0;
    bool copied = false;
    // Where given, only the columns of each row that the warp reads, [first, second), are made: the rest of the flat
    // picture is never read.
    const std::vector<std::pair<int, int>>* read = nullptr;

    std::pair<int, int> columns(int row) const { return read ? (*read)[std::size_t(row)] : std::pair{0, width}; }

    // Columns `from` to `to` of `row`, within those read, from the body.
    void copy(int row, int from, int to) const
    {
        const auto [first, last] = columns(row);
        from = std::max(from, first), to = std::min(to, last);
        if (to > from)
            std::memcpy(flat + std::size_t(row) * stride + std::size_t(from) * 4,
                        body + std::size_t(row) * stride + std::size_t(from) * 4, std::size_t(to - from) * 4);
    }

    void copyRest()
    {
        const auto copyRows = [&](int from, int to) {
            if (read) {
                for (int row = from; row < to; ++row)
                    copy(row, 0, width);
            } else if (to > from) {
                std::memcpy(flat + std::size_t(from) * stride, body + std::size_t(from) * stride,
                            std::size_t(to - from) * stride);
            }
        };
        copyRows(0, doneFrom);
        copyRows(doneTo, height);
        copied = true;
    }
};
const cairo_user_data_key_t pendingBodyKey{};

PendingBody* pendingBody(cg::BitmapContext& ctx)
{
    auto* pending =
        static_cast<PendingBody*>(cairo_surface_get_user_data(cairo_get_target(ctx.cairo()), &pendingBodyKey));
    return pending && !pending->copied ? pending : nullptr;
}

// Before anything but a picture faded over the flat picture in one pass is drawn on it, its body is copied.
void bringBodyUpToDate(cg::BitmapContext& ctx)
{
    if (PendingBody* pending = pendingBody(ctx))
        pending->copyRest();
}

// The 8-bit fade cairo composites a picture with for `alpha`: the high byte of its 16-bit alpha, rounded (which
// also gives none where cairo paints nothing, and full where it paints without a fade).
unsigned cairoFade(double alpha)
{
    return unsigned(std::uint16_t(std::clamp(alpha, 0.0, 1.0) * 65535.0 + 0.5)) >> 8;
}

// `picture`, its first pixel at device pixel (`x`, `y`), faded by the context's alpha over the pixels of its
// rectangle that lie within `clipX0` to `clipX1` and `clipY0` to `clipY1` (whole device pixels), as cairo composites
// it there by OVER: done straight from the body of the flat picture the context draws, when its body is still to be
// copied and this is the first thing drawn over it. False, having drawn nothing, otherwise (the body is copied
// then, for the caller to draw over).
bool fadeOverPendingBody(cg::BitmapContext& ctx, const cg::Image& picture, double x, double y, double clipX0,
                         double clipY0, double clipX1, double clipY1)
{
    PendingBody* pending = pendingBody(ctx);
    if (!pending)
        return false;
    cairo_t* cr = ctx.cairo();
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    if (pending->doneTo > pending->doneFrom || cairo_get_group_target(cr) != cairo_get_target(cr) ||
        ctx.blendMode() != cg::BlendMode::Normal || picture.format() != cg::PixelFormat::BGRA8Premultiplied ||
        picture.bytesPerRow() % 4 != 0 || !whole(x) || !whole(y) || !whole(clipX0) || !whole(clipY0) ||
        !whole(clipX1) || !whole(clipY1)) {
        pending->copyRest();
        return false;
    }
    const int px = int(std::round(x)), py = int(std::round(y));
    const int x0 = std::max({0, px, int(std::round(clipX0))});
    const int x1 = std::min({pending->width, px + picture.width(), int(std::round(clipX1))});
    const int y0 = std::max({0, py, int(std::round(clipY0))});
    const int y1 = std::min({pending->height, py + picture.height(), int(std::round(clipY1))});
    const unsigned fade = cairoFade(ctx.alpha());
    for (int row = std::max(0, y0); row < std::min(pending->height, y1); ++row) {
        const std::uint8_t* under = pending->body + std::size_t(row) * pending->stride;
        std::uint8_t* out = pending->flat + std::size_t(row) * pending->stride;
        if (x1 <= x0 || fade == 0) {
            pending->copy(row, 0, pending->width);
            continue;
        }
        pending->copy(row, 0, x0);
        const auto [first, last] = pending->columns(row);
        if (const int from = std::max(x0, first), to = std::min(x1, last); to > from)
            composeFadedOver(picture.row(row - py) + std::size_t(from - px) * 4, fade, under + std::size_t(from) * 4,
                             out + std::size_t(from) * 4, std::size_t(to - from) * 4);
        pending->copy(row, x1, pending->width);
    }
    pending->doneFrom = std::max(0, y0), pending->doneTo = std::max(pending->doneFrom, std::min(pending->height, y1));
    return true;
}

// The pixels of the box from (`x0`, `y0`) to (`x1`, `y1`) (whole device pixels) that a draw by OVER under the
// context's clip covers, as boxes of whole pixels on its target: where the context draws straight on an image of
// 32-bit pixels under a clip that cairo keeps as whole pixels, so that the pixels a composite there makes follow
// from the same arithmetic done here. None where cairo would draw otherwise (a rounded or turned clip, a group
// being drawn, another blend, a flat picture's body still to be copied).
std::optional<std::vector<PixelRect>> targetBoxes(cg::BitmapContext& ctx, int x0, int y0, int x1, int y1)
{
    cairo_t* cr = ctx.cairo();
    cairo_surface_t* target = cairo_get_target(cr);
    if (pendingBody(ctx) || cairo_get_group_target(cr) != target || ctx.blendMode() != cg::BlendMode::Normal ||
        cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return std::nullopt;
    double offX = 0, offY = 0, scaleX = 1, scaleY = 1;
    cairo_surface_get_device_offset(target, &offX, &offY);
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    if (offX != 0 || offY != 0 || scaleX != 1 || scaleY != 1)
        return std::nullopt;
    std::vector<PixelRect> boxes;
    if (x1 <= x0 || y1 <= y0)
        return boxes;
    // The clip with the box: whole pixels only when cairo can list it as rectangles.
    const auto clip = deviceClipRectangles(cr, DeviceExtents{double(x0), double(y0), double(x1), double(y1)});
    if (!clip)
        return std::nullopt;
    const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    for (const cairo_rectangle_t& r : *clip) {
        const int bx0 = std::max({0, x0, int(std::lround(r.x))}), by0 = std::max({0, y0, int(std::lround(r.y))});
        const int bx1 = std::min({tw, x1, int(std::lround(r.x + r.width))});
        const int by1 = std::min({th, y1, int(std::lround(r.y + r.height))});
        if (bx1 > bx0 && by1 > by0)
            boxes.push_back({bx0, by0, bx1 - bx0, by1 - by0});
    }
    return boxes;
}

// Pixels of `picture` (premultiplied BGRA rows `stride` bytes apart, its first pixel at device pixel (`x`, `y`))
// faded by the context's alpha over its target inside `boxes`, as cairo composites them there by OVER: by the same
// arithmetic, in bands of rows on helper threads. Unfaded, the pixels of each row's opaque run in `opaque` (by the
// picture's rows, where given) are what OVER makes of them, and are copied.
void fadeOverBoxes(cg::BitmapContext& ctx, const std::uint8_t* picture, std::size_t stride, int x, int y,
                   const std::vector<PixelRect>& boxes, const std::vector<std::pair<int, int>>* opaque)
{
    const unsigned fade = cairoFade(ctx.alpha());
    if (boxes.empty() || fade == 0)
        return;
    if (fade < 255)
        opaque = nullptr;
    cairo_surface_t* target = cairo_get_target(ctx.cairo());
    cairo_surface_flush(target);
    std::uint8_t* const out = cairo_image_surface_get_data(target);
    const std::size_t outStride = std::size_t(cairo_image_surface_get_stride(target));
    for (const PixelRect& box : boxes) {
        inBands(box.height, 64, [&](int first, int end) {
            for (int row = box.y + first; row < box.y + end; ++row) {
                std::uint8_t* to = out + std::size_t(row) * outStride;
                const std::uint8_t* from = picture + std::size_t(row - y) * stride - std::size_t(x) * 4;
                const auto blend = [&](int x0, int x1) {
                    if (x1 > x0)
                        composeFadedOver(from + std::size_t(x0) * 4, fade, to + std::size_t(x0) * 4,
                                         to + std::size_t(x0) * 4, std::size_t(x1 - x0) * 4);
                };
                const int x0 = box.x, x1 = box.x + box.width;
                if (!opaque) {
                    blend(x0, x1);
                    continue;
                }
                const auto [runFrom, runTo] = (*opaque)[std::size_t(row - y)];
                const int c0 = std::clamp(runFrom + x, x0, x1), c1 = std::clamp(runTo + x, c0, x1);
                blend(x0, c0);
                if (c1 > c0)
                    std::memcpy(to + std::size_t(c0) * 4, from + std::size_t(c0) * 4, std::size_t(c1 - c0) * 4);
                blend(c1, x1);
            }
        });
    }
    cairo_surface_mark_dirty(target);
}

std::vector<std::pair<int, int>> opaqueRunsOf(const cg::Image& picture);

// The runs of opaque pixels of `picture` as the layer keeps them (see Layer::OpaqueRows): made the second time the
// same picture is composited, so that a picture shown once (a GL layer's, new with each present) is not read twice
// for it; null until then.
const std::vector<std::pair<int, int>>* opaqueRowsOf(Layer& layer, const cg::Image& picture)
{
    Layer::OpaqueRows& kept = layer.opaqueRows();
    if (!samePicture(kept.of, picture)) {
        kept.of = picture;
        kept.runs.clear();
        return nullptr;
    }
    if (kept.runs.empty())
        kept.runs = opaqueRunsOf(picture);
    return &kept.runs;
}

// All of `picture`, its first pixel at device pixel (`x`, `y`), faded over what the context draws on: straight from
// a flat picture's body still to be copied (see fadeOverPendingBody), or over the target in bands where that lies on
// whole pixels and the target takes it so (see targetBoxes); false, having drawn nothing, otherwise. `layer`, where
// given, is the layer whose picture it is, which keeps its opaque runs.
bool fadeOverAt(cg::BitmapContext& ctx, const cg::Image& picture, double x, double y, Layer* layer = nullptr)
{
    if (fadeOverPendingBody(ctx, picture, x, y, x, y, x + picture.width(), y + picture.height()))
        return true;
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6 && std::abs(v) < 1e7; };
    if (!whole(x) || !whole(y) || picture.format() != cg::PixelFormat::BGRA8Premultiplied ||
        picture.orientation() != cg::ImageOrientation::Up || picture.isResizable() || picture.bytesPerRow() % 4 != 0)
        return false;
    const int px = int(std::round(x)), py = int(std::round(y));
    const auto boxes = targetBoxes(ctx, px, py, px + picture.width(), py + picture.height());
    if (!boxes)
        return false;
    fadeOverBoxes(ctx, picture.data(), picture.bytesPerRow(), px, py, *boxes,
                  layer && !boxes->empty() && cairoFade(ctx.alpha()) >= 255 ? opaqueRowsOf(*layer, picture) : nullptr);
    return true;
}

// Whether a picture that lands at its own size is sampled too (one between device pixels) or left to cairo.
enum class OwnSize { LeftToCairo, Sampled };
bool drawResampled(const cg::Image& picture, const cg::Rect& drawn, cg::BitmapContext& ctx, OwnSize ownSize);

// Contents that the device shows at another size, or that need converting, are resampled once for their place
// on the device, and composited from there without scaling while they only move. A layer in motion (its place
// within a device pixel differs from the last frame's too) is shifted from the copy, bilinearly; once it rests,
// the copy is made afresh for that place, so a still picture is drawn as exactly as straight from the
// contents. Only for an unturned, unflipped user space and the layer's own contents: pictures made afresh for
// each frame (GL layers) would only be copied once more.
bool drawAtDevicePixels(Layer& layer, const cg::Image& contents, const cg::Rect& dest, cg::BitmapContext& ctx)
{
    if (ctx.yDown() < 0 || !samePicture(contents, layer.contents()))
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(ctx.cairo(), &m);
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0)
        return false;
    const double w = dest.width() * m.xx, h = dest.height() * m.yy;
    if (contents.format() == cg::PixelFormat::BGRA8Premultiplied &&
        contents.orientation() == cg::ImageOrientation::Up && std::abs(contents.width() - w) < 1e-3 &&
        std::abs(contents.height() - h) < 1e-3)
        return false; // already what the device takes: the composite is only a shift
    const double x = dest.minX() * m.xx + m.x0, y = dest.minY() * m.yy + m.y0;
    const double fx = x - std::floor(x), fy = y - std::floor(y);
    const auto same = [](double a, double b) { return std::abs(a - b) < 1e-3; };
    Layer::DevicePixels& cache = layer.devicePixels();
    const cg::InterpolationQuality quality = ctx.interpolationQuality();
    const bool fits = samePicture(cache.source, contents) && same(cache.width, w) && same(cache.height, h) &&
                      cache.quality == quality;
    const bool inPlace = fits && same(cache.phaseX, fx) && same(cache.phaseY, fy);
    const bool resting = same(cache.lastPhaseX, fx) && same(cache.lastPhaseY, fy);
    if (!fits || (!inPlace && resting)) {
        const int pw = int(std::ceil(fx + w - 1e-3)), ph = int(std::ceil(fy + h - 1e-3));
        if (pw <= 0 || ph <= 0 || std::uint64_t(pw) * std::uint64_t(ph) > cg::kMaxImagePixels)
            return false;
        auto resampled = cg::BitmapContext::create(pw, ph, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
        resampled->setInterpolationQuality(quality);
        resampled->drawImage(contents, {fx, fy, w, h});
        cache.source = contents;
        cache.width = w, cache.height = h, cache.quality = quality, cache.phaseX = fx, cache.phaseY = fy;
        cache.pixels = cg::BitmapContext::takeImage(std::move(resampled));
    }
    cache.lastPhaseX = fx, cache.lastPhaseY = fy;
    // Shifted from a copy made for another place, the picture is drawn again once it rests.
    if (!same(cache.phaseX, fx) || !same(cache.phaseY, fy))
        layer.noteProvisionalDrawing();
    // The copy's origin in device pixels: a whole pixel when in place, else shifted by the change of phase: sampled
    // then as cairo's bilinear filter samples a picture between pixels (which the default and low qualities give at
    // the copy's own size), without going through pixman's general path for every pixel of every frame.
    const double ox = x - cache.phaseX, oy = y - cache.phaseY;
    const cg::Rect shifted{(ox - m.x0) / m.xx, (oy - m.y0) / m.yy, cache.pixels.width() / m.xx,
                           cache.pixels.height() / m.yy};
    const bool bilinear = quality == cg::InterpolationQuality::Default || quality == cg::InterpolationQuality::Low ||
                          quality == cg::InterpolationQuality::Medium;
    if (!fadeOverAt(ctx, cache.pixels, ox, oy, &layer) &&
        !(bilinear && drawResampled(cache.pixels, shifted, ctx, OwnSize::Sampled)))
        ctx.drawImage(cache.pixels, shifted);
    return true;
}

// Contents that are already what the device takes, shown at their size on whole device pixels: composited as the
// picture drawing composites them, in bands. False where the picture drawing is left to do it.
bool drawAtOwnSize(Layer& layer, const cg::Image& contents, const cg::Rect& dest, cg::BitmapContext& ctx)
{
    if (ctx.yDown() < 0 || contents.isResizable() || contents.format() != cg::PixelFormat::BGRA8Premultiplied ||
        contents.orientation() != cg::ImageOrientation::Up)
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(ctx.cairo(), &m);
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0 || std::abs(dest.width() * m.xx - contents.width()) > 1e-6 ||
        std::abs(dest.height() * m.yy - contents.height()) > 1e-6)
        return false;
    const double x = dest.minX() * m.xx + m.x0, y = dest.minY() * m.yy + m.y0;
    // Pictures made afresh for each composite (contents for compositing) are not the layer's to keep runs of.
    return fadeOverAt(ctx, contents, x, y, samePicture(contents, layer.contents()) ? &layer : nullptr);
}

cairo_filter_t filterFor(cg::InterpolationQuality quality)
{
    switch (quality) {
    case cg::InterpolationQuality::None:
        return CAIRO_FILTER_NEAREST;
    case cg::InterpolationQuality::Low:
        return CAIRO_FILTER_BILINEAR;
    case cg::InterpolationQuality::High:
        return CAIRO_FILTER_BEST;
    default:
        return CAIRO_FILTER_GOOD;
    }
}

// Contents in a flipped device space (a layer turned by half a turn, or mirrored) take pixman's general sampling
// path, which is slow. What that path samples for each pixel depends only on the picture, the pattern's map from
// device space and the box of pixels the draw covers (cairo fixes its rounding of the map at the box's centre):
// so the same pattern is sampled once, by cairo, over the same box, and kept; each draw composites those samples
// in the pattern's place under the same clip and fade, which gives the same pixels. Only once the same draw is
// asked for twice: a draw made once is not sampled twice.
bool drawFlippedFromSamples(Layer& layer, const cg::Image& contents, const cg::Rect& dest, cg::BitmapContext& ctx)
{
    if (!samePicture(contents, layer.contents()) || contents.orientation() != cg::ImageOrientation::Up ||
        ctx.blendMode() != cg::BlendMode::Normal)
        return false;
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Flipped but upright: the rectangle's clip stays a box on the device (a half turn leaves rounding error off
    // the diagonal, far below cairo's 1/256 pixel).
    if ((m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0) || m.xx == 0 || m.yy == 0 ||
        std::abs(m.yx * dest.width()) > 1.0 / 1024 || std::abs(m.xy * dest.height()) > 1.0 / 1024)
        return false;
    // Clipped by whole pixels, or not at all: under any other clip cairo draws by way of a surface of its own,
    // whose samples can round otherwise.
    if (const auto clip = deviceClipRectangles(cr); !clip || clip->size() != 1)
        return false;
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return false;
    double offX = 0, offY = 0, scaleX = 1, scaleY = 1;
    cairo_surface_get_device_offset(target, &offX, &offY);
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    if (offX != 0 || offY != 0 || scaleX != 1 || scaleY != 1)
        return false;
    // The map from device space to user space that cairo holds (kept as the transforms were applied, not the
    // inverse of the matrix), read back exactly.
    double ix = 0, iy = 0, xx = 1, yx = 0, xy = 0, yy = 1;
    cairo_device_to_user(cr, &ix, &iy);
    cairo_device_to_user_distance(cr, &xx, &yx);
    cairo_device_to_user_distance(cr, &xy, &yy);
    const std::array<double, 6> toUser{xx, yx, xy, yy, ix, iy};
    // The box the draw covers: the clip's, the rectangle's and the target's pixels together.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, dest.minX(), dest.minY(), dest.width(), dest.height());
    cairo_clip(cr);
    cairo_identity_matrix(cr);
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr);
    const int bx = int(cx0), by = int(cy0), bw = int(cx1) - bx, bh = int(cy1) - by;
    if (bw <= 0 || bh <= 0)
        return true; // nothing of it lands
    const cg::InterpolationQuality quality = ctx.interpolationQuality();
    Layer::SampledPixels& kept = layer.sampledPixels();
    const bool same = samePicture(kept.source, contents) && kept.dest == dest && kept.toUser == toUser &&
                      kept.x == bx && kept.y == by && kept.width == bw && kept.height == bh && kept.quality == quality;
    if (!same) {
        kept = {contents, dest, toUser, bx, by, bw, bh, quality, {}};
        return false;
    }
    if (!kept.pixels) {
        // The pattern as the context's picture drawing makes it: user space to the picture's pixels.
        const cg::AffineTransform toPicture =
            cg::AffineTransform{1 / dest.width(),
                                0,
                                0,
                                ctx.yDown() / dest.height(),
                                -dest.minX() / dest.width(),
                                -ctx.yDown() * (ctx.yDown() < 0 ? dest.maxY() : dest.minY()) / dest.height()}
                .concat({double(contents.width()), 0, 0, double(contents.height()), 0, 0});
        cairo_matrix_t fromUser, fromDevice, inverse;
        cairo_matrix_init(&fromUser, toPicture.a, toPicture.b, toPicture.c, toPicture.d, toPicture.tx, toPicture.ty);
        cairo_matrix_init(&inverse, xx, yx, xy, yy, ix, iy);
        // As cairo carries a source set under a transform to device space.
        cairo_matrix_multiply(&fromDevice, &inverse, &fromUser);
        cg::Image bgra = contents.converted(cg::PixelFormat::BGRA8Premultiplied);
        if (bgra.bytesPerRow() % 4 != 0)
            bgra = cg::Image::create(bgra.width(), bgra.height(), cg::PixelFormat::BGRA8Premultiplied,
                                     std::vector<std::uint8_t>(bgra.data(), bgra.data() + bgra.byteCount()), 0);
        cairo_surface_t* picture =
            cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(bgra.data()), CAIRO_FORMAT_ARGB32,
                                                bgra.width(), bgra.height(), int(bgra.bytesPerRow()));
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, filterFor(quality));
        cairo_pattern_set_matrix(pattern, &fromDevice);
        // A surface reaching the box from the target's origin, so that device space is the same; clipped to the
        // box by whole pixels, so each of its pixels takes the sample itself.
        cairo_surface_t* samples = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bx + bw, by + bh);
        cairo_t* sc = cairo_create(samples);
        cairo_rectangle(sc, bx, by, bw, bh);
        cairo_clip(sc);
        cairo_set_source(sc, pattern);
        cairo_set_operator(sc, CAIRO_OPERATOR_SOURCE);
        cairo_paint(sc);
        cairo_destroy(sc);
        cairo_pattern_destroy(pattern);
        cairo_surface_finish(picture);
        cairo_surface_destroy(picture);
        cairo_surface_flush(samples);
        const bool drawn = cairo_surface_status(samples) == CAIRO_STATUS_SUCCESS;
        if (drawn) {
            const int stride = cairo_image_surface_get_stride(samples);
            const unsigned char* data = cairo_image_surface_get_data(samples);
            std::vector<std::uint8_t> box(std::size_t(bw) * std::size_t(bh) * 4);
            for (int row = 0; row < bh; ++row)
                std::memcpy(box.data() + std::size_t(row) * std::size_t(bw) * 4,
                            data + std::size_t(by + row) * std::size_t(stride) + std::size_t(bx) * 4,
                            std::size_t(bw) * 4);
            kept.pixels = cg::Image::create(bw, bh, cg::PixelFormat::BGRA8Premultiplied, std::move(box));
        }
        cairo_surface_destroy(samples);
        if (!drawn)
            return false;
    }
    // The rectangle's clip on the device: the pixels wholly inside it are faded over a flat picture's pending body
    // in one pass, and those its edges cut, a band at most one pixel wide, drawn through the clip below.
    double rx0 = dest.minX(), ry0 = dest.minY(), rx1 = dest.maxX(), ry1 = dest.maxY();
    cairo_user_to_device(cr, &rx0, &ry0);
    cairo_user_to_device(cr, &rx1, &ry1);
    const auto inward = [](double v, bool up) {
        const double near = std::round(v);
        return std::abs(v - near) < 1e-6 ? near : up ? std::ceil(v) : std::floor(v);
    };
    const double x0 = std::min(rx0, rx1), x1 = std::max(rx0, rx1), y0 = std::min(ry0, ry1), y1 = std::max(ry0, ry1);
    const double ix0 = inward(x0, true), ix1 = inward(x1, false), iy0 = inward(y0, true), iy1 = inward(y1, false);
    std::vector<std::array<double, 4>> edges;
    if (ix1 > ix0 && iy1 > iy0 && fadeOverPendingBody(ctx, kept.pixels, bx, by, ix0, iy0, ix1, iy1)) {
        const double ox0 = std::floor(ix0 == x0 ? ix0 : x0), ox1 = std::ceil(ix1 == x1 ? ix1 : x1);
        const double oy0 = std::floor(iy0 == y0 ? iy0 : y0), oy1 = std::ceil(iy1 == y1 ? iy1 : y1);
        for (const std::array<double, 4>& edge : {std::array<double, 4>{ox0, oy0, ix0, oy1},
                                                  {ix1, oy0, ox1, oy1},
                                                  {ix0, oy0, ix1, iy0},
                                                  {ix0, iy1, ix1, oy1}})
            if (edge[2] > edge[0] && edge[3] > edge[1])
                edges.push_back(edge);
        if (edges.empty())
            return true;
    }
    // Drawn over by cairo: the whole body first.
    bringBodyUpToDate(ctx);
    cairo_surface_t* samples = cairo_image_surface_create_for_data(
        const_cast<std::uint8_t*>(kept.pixels.data()), CAIRO_FORMAT_ARGB32, bw, bh, int(kept.pixels.bytesPerRow()));
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, dest.minX(), dest.minY(), dest.width(), dest.height());
    cairo_clip(cr);
    cairo_identity_matrix(cr);
    if (!edges.empty()) {
        for (const auto& [ex0, ey0, ex1, ey1] : edges)
            cairo_rectangle(cr, ex0, ey0, ex1 - ex0, ey1 - ey0);
        cairo_clip(cr);
    }
    cairo_set_source_surface(cr, samples, bx, by);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr, ctx.alpha());
    cairo_restore(cr);
    cairo_surface_finish(samples);
    cairo_surface_destroy(samples);
    return true;
}

// The contents where the gravity puts them; the contents centre, when it is not the whole, keeps the rest at
// its size.
void drawContents(Layer& layer, const cg::Image& contents, cg::BitmapContext& ctx)
{
    const cg::Rect dest = contentsRectForGravity(layer.contentsGravity(), layer.bounds(), contents.size());
    cg::Image image = contents;
    const cg::Rect cc = layer.contentsCenter();
    if (!image.isResizable() && !(cc == cg::Rect{0, 0, 1, 1})) {
        const cg::Size s = contents.size();
        image = image.resizableImageWithCapInsets(
            {cc.minY() * s.height, cc.minX() * s.width, (1 - cc.maxY()) * s.height, (1 - cc.maxX()) * s.width},
            cg::ImageResizingMode::Stretch);
    }
    if (image.isResizable() ||
        !(drawAtDevicePixels(layer, image, dest, ctx) || drawFlippedFromSamples(layer, image, dest, ctx) ||
          drawAtOwnSize(layer, image, dest, ctx))) {
        bringBodyUpToDate(ctx);
        cg::drawImageInRect(ctx, image, dest);
    }
}

// The shadow's pixels from the alpha of `w` x `h` coverage pixels at `data`: in the shadow's colour and opacity,
// blurred by the radius at `pixelsPerPoint`.
cg::Image shadowFromCoverage(const Layer& layer, const unsigned char* data, std::size_t stride, int w, int h,
                             double pixelsPerPoint)
{
    const cg::Color c = layer.shadowColor();
    const double strength = c.alpha * layer.shadowOpacity();
    // A pixel of the shadow follows from the coverage's alpha alone: worked out once for each of its values.
    std::array<std::array<std::uint8_t, 4>, 256> shade;
    for (int v = 0; v < 256; ++v) {
        const double a = v / 255.0 * strength;
        shade[std::size_t(v)] = {std::uint8_t(std::lround(c.blue * a * 255)),
                                 std::uint8_t(std::lround(c.green * a * 255)),
                                 std::uint8_t(std::lround(c.red * a * 255)), std::uint8_t(std::lround(a * 255))};
    }
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = data + std::size_t(y) * stride;
        std::uint8_t* out = pixels.data() + std::size_t(y) * w * 4;
        for (int x = 0; x < w; ++x)
            std::memcpy(out + 4 * x, shade[row[4 * x + 3]].data(), 4);
    }
    cg::Image shadow = cg::Image::create(w, h, cg::PixelFormat::BGRA8Premultiplied, std::move(pixels));
    // The radius spans about two deviations of the blur.
    if (layer.shadowRadius() > 0)
        shadow = cg::gaussianBlur(shadow, layer.shadowRadius() / 2 * pixelsPerPoint);
    return shadow.converted(cg::PixelFormat::BGRA8Premultiplied);
}

// Paints shadow pixels whose first pixel lies at device (x, y), moved by the layer's offset.
void paintShadow(const Layer& layer, cg::BitmapContext& ctx, const cg::Image& bgra, double x, double y)
{
    cairo_t* cr = ctx.cairo();
    double shiftX = layer.shadowOffset().width, shiftY = layer.shadowOffset().height;
    cairo_user_to_device_distance(cr, &shiftX, &shiftY);
    cairo_surface_t* src =
        cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(bgra.data()), CAIRO_FORMAT_ARGB32, bgra.width(),
                                            bgra.height(), int(bgra.bytesPerRow()));
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, src, x + shiftX, y + shiftY);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(src);
}

// Casts the shadow of `coverage` (a group of the layer's drawing in device space) under it: the alpha, in
// the shadow's colour and opacity, blurred and moved by the offset.
void drawShadow(Layer& layer, cg::BitmapContext& ctx, cairo_pattern_t* coverage)
{
    cairo_t* cr = ctx.cairo();
    cairo_surface_t* surface = nullptr;
    if (cairo_pattern_get_surface(coverage, &surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    cairo_surface_flush(surface);
    double offX = 0, offY = 0;
    cairo_surface_get_device_offset(surface, &offX, &offY);
    const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return;

    // Only the layer's neighbourhood can cast anything visible: its bounds (or path) and three radii round it.
    cg::Rect area = layer.bounds();
    if (layer.shadowPath() && !layer.shadowPath()->isEmpty())
        area = layer.shadowPath()->boundingBox();
    const double margin = 3 * layer.shadowRadius() + 1;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (double cx : {area.minX() - margin, area.maxX() + margin}) {
        for (double cy : {area.minY() - margin, area.maxY() + margin}) {
            double dx = cx, dy = cy;
            cairo_user_to_device(cr, &dx, &dy);
            x0 = std::min(x0, dx), y0 = std::min(y0, dy), x1 = std::max(x1, dx), y1 = std::max(y1, dy);
        }
    }
    // Device coordinates to the group's pixels.
    const int px0 = std::max(0, int(std::floor(x0 + offX))), py0 = std::max(0, int(std::floor(y0 + offY)));
    const int px1 = std::min(sw, int(std::ceil(x1 + offX))), py1 = std::min(sh, int(std::ceil(y1 + offY)));
    if (px1 <= px0 || py1 <= py0)
        return;
    double unitX = 1, unitY = 0;
    cairo_user_to_device_distance(cr, &unitX, &unitY);
    const cg::Image shadow = shadowFromCoverage(layer, data + std::size_t(py0) * stride + std::size_t(px0) * 4,
                                                std::size_t(stride), px1 - px0, py1 - py0, std::hypot(unitX, unitY));
    paintShadow(layer, ctx, shadow, px0 - offX, py0 - offY);
}

bool samePath(const std::vector<cg::Path::Element>& a, const std::vector<cg::Path::Element>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].type != b[i].type)
            return false;
        for (int k = 0; k < 3; ++k)
            if (!(a[i].points[k] == b[i].points[k]))
                return false;
    }
    return true;
}

// A path shadow lately blurred, by whichever layer: cards of one size cast the same shadow at the same density,
// so a card that comes to a density another card had finds it made. Found only for the same path, look and
// device map, which is everything the drawing and the blur read: what is found is what would be made.
struct CastShadow {
    std::vector<cg::Path::Element> path;
    double radius = 0, opacity = 0;
    cg::Color color;
    cg::AffineTransform place;
    int width = 0, height = 0;
    cg::Image pixels;
};

std::vector<CastShadow>& castLately()
{
    thread_local std::vector<CastShadow> lately;
    return lately;
}

bool sameCast(const CastShadow& a, const CastShadow& b)
{
    return a.radius == b.radius && a.opacity == b.opacity && a.color == b.color && a.place == b.place &&
           a.width == b.width && a.height == b.height && samePath(a.path, b.path);
}

cg::Image shadowCastLately(const CastShadow& wanted)
{
    auto& lately = castLately();
    for (auto it = lately.begin(); it != lately.end(); ++it) {
        if (sameCast(*it, wanted)) {
            // The most lately used first.
            std::rotate(lately.begin(), it, it + 1);
            return lately.front().pixels;
        }
    }
    return {};
}

void keepCastShadow(const CastShadow& made, const cg::Image& pixels)
{
    // Enough for the densities of a cover flow's cards on screen, about a card's pixels each.
    constexpr std::size_t kKept = 6;
    auto& lately = castLately();
    if (lately.size() == kKept)
        lately.pop_back();
    CastShadow kept = made;
    kept.pixels = pixels;
    lately.insert(lately.begin(), std::move(kept));
}

// The shadow of a shadow path in an unturned device space, blurred once for each scale and place within a
// device pixel and kept by the layer: a card that moves by whole pixels, or stays, casts it again unblurred.
// Not cut to the clip before blurring, as the group's coverage is; the clip still applies when it is painted.
bool drawPathShadow(Layer& layer, cg::BitmapContext& ctx)
{
    cairo_matrix_t m;
    cairo_get_matrix(ctx.cairo(), &m);
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0)
        return false;
    const cg::Path& path = *layer.shadowPath();
    const cg::Rect box = path.boundingBox();
    const double margin = 3 * layer.shadowRadius() + 1;
    const double dx = (box.minX() - margin) * m.xx + m.x0, dy = (box.minY() - margin) * m.yy + m.y0;
    const double ix = std::floor(dx), iy = std::floor(dy);
    const auto same = [](double a, double b) { return std::abs(a - b) < 1e-3; };
    Layer::ShadowPixels& cache = layer.shadowPixels();
    const bool kept = cache.pixels && samePath(cache.path, path.elements()) && cache.radius == layer.shadowRadius() &&
                      cache.opacity == layer.shadowOpacity() && cache.color == layer.shadowColor() &&
                      same(cache.scaleX, m.xx) && same(cache.scaleY, m.yy) && same(cache.phaseX, dx - ix) &&
                      same(cache.phaseY, dy - iy);
    if (!kept) {
        const double w = (box.width() + 2 * margin) * m.xx, h = (box.height() + 2 * margin) * m.yy;
        const int pw = int(std::ceil(dx - ix + w)), ph = int(std::ceil(dy - iy + h));
        if (pw <= 0 || ph <= 0 || std::uint64_t(pw) * std::uint64_t(ph) > cg::kMaxImagePixels)
            return false;
        const CastShadow wanted{path.elements(),
                                layer.shadowRadius(),
                                layer.shadowOpacity(),
                                layer.shadowColor(),
                                {m.xx, 0, 0, m.yy, m.x0 - ix, m.y0 - iy},
                                pw,
                                ph,
                                {}};
        cache.pixels = shadowCastLately(wanted);
        if (!cache.pixels) {
            auto coverage =
                cg::BitmapContext::create(pw, ph, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
            coverage->concatCTM(wanted.place);
            coverage->setFillColor({0, 0, 0, 1});
            coverage->fill(path);
            const cg::Image drawn = coverage->makeImage();
            cache.pixels = shadowFromCoverage(layer, drawn.data(), drawn.bytesPerRow(), pw, ph, m.xx);
            keepCastShadow(wanted, cache.pixels);
        }
        cache.path = path.elements();
        cache.radius = layer.shadowRadius(), cache.opacity = layer.shadowOpacity(), cache.color = layer.shadowColor();
        cache.scaleX = m.xx, cache.scaleY = m.yy, cache.phaseX = dx - ix, cache.phaseY = dy - iy;
    }
    paintShadow(layer, ctx, cache.pixels, ix, iy);
    return true;
}

// The part of the layer's plane that its drawing can cover: the bounds, its sublayers and its shadow.
cg::Rect drawnArea(const Layer& layer)
{
    cg::Rect area = layer.bounds();
    if (!layer.masksToBounds()) {
        for (const auto& sub : layer.sublayers()) {
            if (sub->isHidden())
                continue;
            const cg::Rect f = sub->frame();
            const double x0 = std::min(area.minX(), f.minX()), y0 = std::min(area.minY(), f.minY());
            area = {x0, y0, std::max(area.maxX(), f.maxX()) - x0, std::max(area.maxY(), f.maxY()) - y0};
        }
    }
    if (layer.shadowOpacity() > 0) {
        const double margin = 3 * layer.shadowRadius() + 1;
        const cg::Size off = layer.shadowOffset();
        area = {area.minX() - margin + std::min(0.0, off.width), area.minY() - margin + std::min(0.0, off.height),
                area.width() + 2 * margin + std::abs(off.width), area.height() + 2 * margin + std::abs(off.height)};
    }
    return area;
}

using Matrix3 = std::array<std::array<double, 3>, 3>;

// Buffers for one frame's flat picture of a turned layer, handed back for the next.
struct FlatScratch {
    // Grown as a larger picture needs, never cleared: each frame writes all it reads.
    struct Buffer {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
        std::uint8_t* reserve(std::size_t n)
        {
            if (n > size)
                bytes = std::make_unique_for_overwrite<std::uint8_t[]>(n), size = n;
            return bytes.get();
        }
    };
    Buffer flat;
};
// The flat picture a turned layer is warped from, for this frame.
struct FlatFrame {
    PixelPlane plane;
    std::unique_ptr<FlatScratch> scratch;
};
bool keptFlatPicture(Layer& layer, const cg::Rect& area, double density, int width, int height,
                     const std::vector<std::pair<int, int>>* read, FlatFrame& frame);
void returnFlatScratch(std::unique_ptr<FlatScratch> scratch);

Matrix3 multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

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

// Where a layer turned out of the plane lands on the device: its drawn area's corners projected, the box of target
// pixels they cover, and the density it is drawn flat at to be mapped there.
struct Projection {
    Matrix3 toDevice;
    cg::Rect area;
    cg::Point projected[4];
    int bx0 = 0, by0 = 0, dw = 0, dh = 0;
    double density = 1;
    int sw = 1, sh = 1;
};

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

// Device pixels that sublayers drawn later over the same target paint with opaque pixels, whatever lies under them:
// a turned sublayer drawn earlier warps and composites only the part of its box outside them, since the rest would
// be painted over anyway.
struct LaterOpaque {
    cairo_surface_t* target = nullptr;
    std::vector<PixelRect> boxes;
};
thread_local const LaterOpaque* laterOpaque = nullptr;

std::optional<PixelRect> opaqueDeviceBox(Layer& layer, cg::BitmapContext& ctx);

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

// A layer turned out of the plane: its drawing, sublayers flattened into it, is rendered flat at about the
// density it will have on the device, then mapped onto its projected quadrilateral by pixman's projective
// transform (or, for a turn about a vertical axis, by the column warp, which gives the same pixels faster).
// Cairo's matrices are affine only, so this is the one place perspective is drawn.
void drawProjected(Layer& layer, const Transform3D& t, cg::BitmapContext& ctx)
{
    cairo_t* cr = ctx.cairo();
    const std::optional<Projection> projection = projectionOf(layer, t, ctx);
    if (!projection)
        return;
    const Projection& p = *projection;
    const cg::Rect& area = p.area;
    const cg::Point* const projected = p.projected;
    double density = p.density;
    const int sw = p.sw, sh = p.sh, dw = p.dw, dh = p.dh, bx0 = p.bx0, by0 = p.by0;

    // The flat picture is made only where the warp will read it: not for what later sublayers paint over, nor for
    // what lies off the target.
    std::vector<std::pair<int, int>> read;
    if (const std::optional<FixedHomography> flatMap = warpMap(p, density);
        !layer.shouldRasterize() && flatMap && warpsByColumns(*flatMap, dw, dh)) {
        read.assign(std::size_t(sh), {sw, 0});
        const PixelPlane flatSize{nullptr, sw, sh, 0};
        for (const Span& part : shownOrPaintedOver(ctx, bx0, by0, dw, dh)) {
            const auto [x0, y0, x1, y1] =
                sourcePixelsRead(*flatMap, flatSize, part[0] - bx0, part[1] - by0, part[2] - bx0, part[3] - by0);
            for (int y = y0; y < y1; ++y)
                read[std::size_t(y)] = {std::min(read[std::size_t(y)].first, x0),
                                        std::max(read[std::size_t(y)].second, x1)};
        }
        for (auto& [first, last] : read)
            if (first >= last)
                first = last = 0;
    }

    // What the layer paints opaque, known only while its kept flat picture fits this frame already (so never on the
    // frame that makes it).
    const std::optional<PixelRect> own = opaqueDeviceBox(layer, ctx);
    cg::Image source;
    PixelPlane plane;
    std::unique_ptr<FlatScratch> scratch;
    double alpha = 1;
    if (layer.shouldRasterize()) {
        // Its kept picture is warped as it stands, at its own scale; the opacity applies as it is painted.
        layer.displayIfNeeded();
        const Layer::RasterPixels* kept = rasterPicture(layer);
        if (!kept)
            return;
        source = kept->pixels;
        density = kept->scale;
        alpha = layer.opacity();
    } else if (FlatFrame frame; keptFlatPicture(layer, area, density, sw, sh, read.empty() ? nullptr : &read, frame)) {
        plane = frame.plane;
        scratch = std::move(frame.scratch);
    } else {
        auto flat =
            cg::BitmapContext::create(sw, sh, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, density);
        flat->translateCTM(-area.minX(), -area.minY());
        drawLayerContent(layer, *flat);
        source = flat->makeImage();
    }
    if (!plane.pixels) {
        if (!source || source.format() != cg::PixelFormat::BGRA8Premultiplied)
            return;
        plane = {reinterpret_cast<const std::uint32_t*>(source.data()), source.width(), source.height(),
                 source.bytesPerRow()};
    }

    const std::optional<FixedHomography> map = warpMap(p, density);
    if (!map)
        return;
    const FixedHomography& fixed = *map;
    // What later sublayers paint over opaquely is neither warped nor composited, and what the layer paints opaque is
    // warped onto the target in place: the pixels come out the same.
    if (const std::optional<ShownParts> shown = shownParts(ctx, fixed, alpha, bx0, by0, dw, dh, own)) {
        drawShownParts(ctx, fixed, plane, projected, bx0, by0, dw, dh, *shown);
        if (scratch)
            returnFlatScratch(std::move(scratch));
        return;
    }

    // Every pixel of the warp is written: its buffer needs no clearing.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, dw);
    auto warpedPixels = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(stride / 4) * std::size_t(dh));
    if (warpsByColumns(fixed, dw, dh)) {
        warpColumns(fixed, plane, warpedPixels.get(), dw, dh, std::size_t(stride));
    } else {
        pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, plane.width, plane.height,
                                                       const_cast<std::uint32_t*>(plane.pixels), int(plane.stride));
        pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, warpedPixels.get(), stride);
        if (!src || !dst) {
            if (src)
                pixman_image_unref(src);
            if (dst)
                pixman_image_unref(dst);
            return;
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
    }
    cairo_surface_t* warped = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(warpedPixels.get()),
                                                                  CAIRO_FORMAT_ARGB32, dw, dh, stride);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // Only inside the projected quadrilateral: its edges come out smooth, and nothing pixman's fixed-point
    // stepping lets through beside them shows.
    cairo_move_to(cr, projected[0].x, projected[0].y);
    for (int i = 1; i < 4; ++i)
        cairo_line_to(cr, projected[i].x, projected[i].y);
    cairo_close_path(cr);
    cairo_clip(cr);
    cairo_set_source_surface(cr, warped, bx0, by0);
    if (alpha < 1)
        cairo_paint_with_alpha(cr, alpha);
    else
        cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(warped);
    if (scratch)
        returnFlatScratch(std::move(scratch));
}

bool hasPerspective(const Transform3D& t)
{
    return t.m14 != 0 || t.m24 != 0 || t.m44 != 1;
}

// While a backing redraws one damaged rectangle, its surface carries which backing and which pixels: a layer
// whose whole subtree lies elsewhere is not drawn at all.
struct BackingDamage {
    std::uint64_t backing = 0;
    PixelRect rect;
};
const cairo_user_data_key_t backingDamageKey{};

// The redraw that a backing is making, when it knows what the layer covers (its presented area); null otherwise.
const BackingDamage* redrawKnowing(Layer& layer, cg::BitmapContext& ctx)
{
    const auto* damage = static_cast<const BackingDamage*>(
        cairo_surface_get_user_data(cairo_get_target(ctx.cairo()), &backingDamageKey));
    return damage && layer.presentedArea().backing == damage->backing ? damage : nullptr;
}

bool outsideDamage(Layer& layer, cg::BitmapContext& ctx)
{
    const BackingDamage* damage = redrawKnowing(layer, ctx);
    if (!damage)
        return false;
    const Layer::PresentedArea& area = layer.presentedArea();
    const PixelRect& r = damage->rect;
    return area.x1 <= r.x || area.x0 >= r.x + r.width || area.y1 <= r.y || area.y0 >= r.y + r.height;
}

// A group takes the pixels that the layer covers on the backing, not all that the backing redraws.
void clipToPresentedArea(Layer& layer, cg::BitmapContext& ctx)
{
    if (!redrawKnowing(layer, ctx))
        return;
    const Layer::PresentedArea& area = layer.presentedArea();
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
}

void drawLayerInSuperlayer(Layer& layer, cg::BitmapContext& ctx)
{
    if (layer.isHidden() || layer.opacity() <= 0 || outsideDamage(layer, ctx)) {
        return;
    }
    if (const Transform3D t = layer.transform3DToSuperlayer(); hasPerspective(t)) {
        drawProjected(layer, t, ctx);
        return;
    }
    ctx.saveGState();
    ctx.concatCTM(layer.transformToSuperlayer());
    drawLayerContent(layer, ctx);
    ctx.restoreGState();
}

void drawLayerBody(Layer& layer, cg::BitmapContext& ctx, std::optional<cg::Image> contents);

// A rasterized layer: its body and subtree drawn once into a picture at its rasterization scale, kept while
// the subtree's revision, the area it covers and the scale stay, and composited from there.
const Layer::RasterPixels* rasterPicture(Layer& layer)
{
    const cg::Rect area = drawnArea(layer);
    const double scale = layer.rasterizationScale();
    const int w = static_cast<int>(std::ceil(area.width() * scale));
    const int h = static_cast<int>(std::ceil(area.height() * scale));
    if (w <= 0 || h <= 0 || std::uint64_t(w) * std::uint64_t(h) > cg::kMaxImagePixels)
        return nullptr;
    auto& kept = layer.rasterPixels();
    // Kept while only the layer's own place, transform or opacity change: those apply as it is composited.
    if (!kept.pixels || kept.revision != layer.pictureRevision() || kept.scale != scale || kept.area != area) {
        auto raster = cg::BitmapContext::create(w, h, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, scale);
        raster->translateCTM(-area.minX(), -area.minY());
        drawLayerBody(layer, *raster, std::nullopt);
        // What the drawing displayed on its way is in the picture: the revision after it.
        kept.pixels = cg::BitmapContext::takeImage(std::move(raster));
        kept.area = area, kept.scale = scale, kept.revision = layer.pictureRevision();
    }
    return &kept;
}

bool samePlacement(const Layer::RasterPixels::Placement& a, const Layer::RasterPixels::Placement& b)
{
    const auto same = [](double u, double v) { return std::abs(u - v) < 1e-6; };
    return same(a.scaleX, b.scaleX) && same(a.scaleY, b.scaleY) && same(a.x, b.x) && same(a.y, b.y);
}

// A rasterized layer that a transform scales, unturned, where it was shown last (or shown for the first time),
// is drawn afresh for that place, cut to the target, exactly as it would be drawn straight, and composited
// there without resampling: a transition that stops, or a frame taken on its way, shows the tree itself.
// Shown somewhere else than last, it is resampled from its kept picture, and drawn again once it rests. False
// when the layer is turned, flipped or shown at the context's scale.
bool drawFitted(Layer& layer, cg::BitmapContext& ctx)
{
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Shown at the context's own scale, it is its picture at the scale asked of it.
    const double scale = ctx.scale();
    if (ctx.yDown() < 0 || m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0 ||
        (std::abs(m.xx - scale) < 1e-9 && std::abs(m.yy - scale) < 1e-9))
        return false;
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    Layer::RasterPixels& kept = layer.rasterPixels();
    const Layer::RasterPixels::Placement now{m.xx, m.yy, m.x0, m.y0};
    const bool resting = !kept.last || samePlacement(*kept.last, now);
    kept.last = now;
    if (!resting) {
        layer.noteProvisionalPlacement();
        return false;
    }
    const cg::Rect area = drawnArea(layer);
    const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    Layer::RasterPixels::Fitted& fitted = kept.fitted;
    if (!fitted.pixels || fitted.revision != layer.pictureRevision() || !(fitted.area == area) ||
        !samePlacement(fitted.placement, now) || fitted.targetWidth != tw || fitted.targetHeight != th) {
        fitted = {};
        const int x0 = std::max(0, int(std::floor(area.minX() * m.xx + m.x0)));
        const int y0 = std::max(0, int(std::floor(area.minY() * m.yy + m.y0)));
        const int x1 = std::min(tw, int(std::ceil(area.maxX() * m.xx + m.x0)));
        const int y1 = std::min(th, int(std::ceil(area.maxY() * m.yy + m.y0)));
        if (x1 <= x0 || y1 <= y0)
            return true; // nothing of it lands on the target
        auto raster = cg::BitmapContext::create(x1 - x0, y1 - y0, cg::PixelFormat::BGRA8Premultiplied,
                                                cg::Origin::TopLeft, ctx.scale());
        cairo_matrix_t shifted = m;
        shifted.x0 -= x0, shifted.y0 -= y0;
        cairo_set_matrix(raster->cairo(), &shifted);
        drawLayerBody(layer, *raster, std::nullopt);
        fitted = {cg::BitmapContext::takeImage(std::move(raster)), now, area, layer.pictureRevision(), x0, y0, tw, th};
    }
    if (!fitted.pixels)
        return true;
    ctx.saveGState();
    cairo_identity_matrix(cr);
    ctx.drawImage(fitted.pixels,
                  {double(fitted.x), double(fitted.y), double(fitted.pixels.width()), double(fitted.pixels.height())});
    ctx.restoreGState();
    return true;
}

// A kept picture that the context only scales and moves is sampled bilinearly, as pixman samples it, for the pixels
// the clip leaves of it (in bands of rows on helper threads), and the samples composited one to a pixel under the
// same clip and alpha: the pixels wholly inside its rectangle in one pass on whole pixels, only the edges through
// the antialiased clip that pixman's filter was otherwise fetched through everywhere. The sample points follow
// from the picture's place alone, never from the clip, so a part a backing redraws shows what the whole showed
// (with the filter set on cairo's pattern, where each pixel samples moved with the clip's extents). False when
// the context turns, flips or blends otherwise, or shows the picture at its own size (unless `ownSize` says to sample
// it there too: a picture between device pixels). `drawn` is the picture's rectangle in user space.
bool drawResampled(const cg::Image& picture, const cg::Rect& drawn, cg::BitmapContext& ctx, OwnSize ownSize)
{
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (ctx.yDown() < 0 || m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0 ||
        ctx.blendMode() != cg::BlendMode::Normal || picture.format() != cg::PixelFormat::BGRA8Premultiplied ||
        picture.bytesPerRow() % 4 != 0 || !(drawn.width() > 0) || !(drawn.height() > 0))
        return false;
    const int w = picture.width(), h = picture.height();
    // The picture's rectangle on the device, as cairo maps it.
    const double left = drawn.minX() * m.xx + m.x0, right = drawn.maxX() * m.xx + m.x0;
    const double top = drawn.minY() * m.yy + m.y0, bottom = drawn.maxY() * m.yy + m.y0;
    const DeviceExtents c = deviceClipExtents(cr);
    const double x0 = std::max(std::floor(left), std::floor(c.x0)), x1 = std::min(std::ceil(right), std::ceil(c.x1));
    const double y0 = std::max(std::floor(top), std::floor(c.y0)), y1 = std::min(std::ceil(bottom), std::ceil(c.y1));
    if (!(x1 > x0 && y1 > y0))
        return true; // nothing of it shows
    const double bw = x1 - x0, bh = y1 - y0;
    if (bw * bh > double(cg::kMaxImagePixels) || std::abs(x0) > 1e7 || std::abs(y0) > 1e7)
        return false;
    // Device pixel `d` samples the picture at (d + 1/2 - edge) · pixels a device pixel - 1/2, in 16.16, stepped
    // from the pixel at the middle of the picture's rectangle, which the clip does not move.
    const auto axis = [](double edge, double far, int pixels, double from) {
        const double perPixel = pixels / (far - edge);
        const double middle = std::floor((edge + far) / 2);
        const auto step = std::int32_t(std::lround(perPixel * 65536));
        const std::int64_t atMiddle = std::llround(((middle + 0.5 - edge) * perPixel - 0.5) * 65536);
        return SampleAxis{atMiddle + std::int64_t(from - middle) * step, step};
    };
    const double perPixelX = w / (right - left), perPixelY = h / (bottom - top);
    if (!(perPixelX > 0 && perPixelY > 0 && perPixelX < 16384 && perPixelY < 16384))
        return false;
    const SampleAxis across = axis(left, right, w, x0), down = axis(top, bottom, h, y0);
    // Shown at its own size, it is copied as it is.
    if (across.step == 65536 && down.step == 65536 && ownSize == OwnSize::LeftToCairo)
        return false;
    const int sw = int(bw), sh = int(bh);
    // Kept from frame to frame on the compositing thread (as large as the largest box sampled there): a moving
    // picture is sampled anew every frame.
    struct Samples {
        std::unique_ptr<std::uint32_t[]> pixels;
        std::size_t capacity = 0;
    };
    thread_local Samples samples;
    const std::size_t count = std::size_t(sw) * std::size_t(sh);
    if (samples.capacity < count) {
        // Left unfilled: every pixel is sampled.
        samples.pixels.reset(new std::uint32_t[count]);
        samples.capacity = count;
    }
    const PixelPlane plane{reinterpret_cast<const std::uint32_t*>(picture.data()), w, h, picture.bytesPerRow()};
    // The pixels wholly inside the picture's rectangle are composited under a clip on whole pixels, which cairo
    // composites in one pass; those its edges cut, a band at most one pixel wide, under the rectangle itself,
    // antialiased as drawImage clips it.
    const double ix0 = std::max(x0, std::ceil(left)), ix1 = std::min(x1, std::floor(right));
    const double iy0 = std::max(y0, std::ceil(top)), iy1 = std::min(y1, std::floor(bottom));
    const bool inside = ix1 > ix0 && iy1 > iy0;
    std::uint8_t* const samplesKept = reinterpret_cast<std::uint8_t*>(samples.pixels.get());
    const std::size_t keptStride = std::size_t(sw) * 4;
    const auto boxes = inside ? targetBoxes(ctx, int(ix0), int(iy0), int(ix1), int(iy1)) : std::nullopt;
    if (boxes) {
        // Each row is composited inside as it is sampled, while it is in the cache; only the edges' samples are
        // kept, for cairo.
        const unsigned fade = cairoFade(ctx.alpha());
        cairo_surface_t* target = cairo_get_target(cr);
        cairo_surface_flush(target);
        std::uint8_t* const out = cairo_image_surface_get_data(target);
        const std::size_t outStride = std::size_t(cairo_image_surface_get_stride(target));
        const int ox = int(x0), oy = int(y0), inFrom = int(ix0) - ox, inTo = int(ix1) - ox;
        sampleScaledRows(plane, across, down, sw, sh, [&](int j, const std::uint8_t* row) {
            const int at = oy + j;
            std::uint8_t* keptRow = samplesKept + std::size_t(j) * keptStride;
            if (at < iy0 || at >= iy1) {
                std::memcpy(keptRow, row, keptStride);
                return;
            }
            std::memcpy(keptRow, row, std::size_t(inFrom) * 4);
            std::memcpy(keptRow + std::size_t(inTo) * 4, row + std::size_t(inTo) * 4, std::size_t(sw - inTo) * 4);
            if (fade == 0)
                return;
            for (const PixelRect& box : *boxes) {
                if (at < box.y || at >= box.y + box.height)
                    continue;
                std::uint8_t* to = out + std::size_t(at) * outStride + std::size_t(box.x) * 4;
                composeFadedOver(row + std::size_t(box.x - ox) * 4, fade, to, to, std::size_t(box.width) * 4);
            }
        });
        cairo_surface_mark_dirty(target);
    } else {
        sampleScaled(plane, across, down, samples.pixels.get(), sw, sh, keptStride);
    }
    cairo_surface_t* sampled = cairo_image_surface_create_for_data(samplesKept, CAIRO_FORMAT_ARGB32, sw, sh, sw * 4);
    std::vector<cg::Rect> parts;
    if (inside) {
        parts = {{x0, y0, bw, iy0 - y0},
                 {x0, iy1, bw, y1 - iy1},
                 {x0, iy0, ix0 - x0, iy1 - iy0},
                 {ix1, iy0, x1 - ix1, iy1 - iy0}};
    } else {
        parts = {{x0, y0, bw, bh}};
    }
    const auto composite = [&](const cg::Rect& box, bool edge) {
        if (box.width() <= 0 || box.height() <= 0)
            return;
        ctx.saveGState();
        if (edge)
            ctx.clipToRect(drawn);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, box.minX(), box.minY(), box.width(), box.height());
        cairo_clip(cr);
        cairo_set_source_surface(cr, sampled, x0, y0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_paint_with_alpha(cr, ctx.alpha());
        ctx.restoreGState();
    };
    if (inside && !boxes)
        composite({ix0, iy0, ix1 - ix0, iy1 - iy0}, false);
    for (const cg::Rect& part : parts)
        composite(part, true);
    cairo_surface_finish(sampled);
    cairo_surface_destroy(sampled);
    return true;
}

void drawRasterized(Layer& layer, cg::BitmapContext& ctx)
{
    if (drawFitted(layer, ctx))
        return;
    const Layer::RasterPixels* kept = rasterPicture(layer);
    if (!kept ||
        (kept->scale > 0 && drawResampled(kept->pixels,
                                          {kept->area.minX(), kept->area.minY(), kept->pixels.width() / kept->scale,
                                           kept->pixels.height() / kept->scale},
                                          ctx, OwnSize::LeftToCairo)))
        return;
    const double w = kept->pixels.width(), h = kept->pixels.height();
    ctx.saveGState();
    // Moved by its transform, the picture is sampled as a texture is: bilinear, which is exact in place.
    ctx.setInterpolationQuality(cg::InterpolationQuality::Low);
    ctx.drawImage(kept->pixels, {kept->area.minX(), kept->area.minY(), w / kept->scale, h / kept->scale});
    ctx.restoreGState();
}

// Whether everything the layer draws is one part that covers no pixel twice: a background, its contents, a
// shape's fill or its stroke, or a border, alone, with no sublayer, shadow or mask. `contents` are what it
// composites.
bool drawsOnePart(const Layer& layer, const cg::Image& contents)
{
    if (layer.mask() || castsShadow(layer))
        return false;
    for (const auto& sub : layer.sublayers())
        if (!sub->isHidden() && sub->opacity() > 0)
            return false;
    int parts = 0;
    if (auto color = layer.backgroundColor(); color && color->alpha > 0)
        ++parts;
    if (contents && layer.bounds().width() > 0 && layer.bounds().height() > 0) {
        // Stretched in pieces, whose antialiased seams meet.
        if (contents.isResizable() || !(layer.contentsCenter() == cg::Rect{0, 0, 1, 1}))
            return false;
        ++parts;
    }
    if (auto* shape = dynamic_cast<const ShapeLayer*>(&layer); shape && !shape->path().isEmpty()) {
        parts += shape->fillColor() ? 1 : 0;
        parts += shape->strokeColor() && shape->lineWidth() > 0 ? 1 : 0;
    }
    if (layer.borderWidth() > 0 && layer.borderColor().alpha > 0)
        ++parts;
    return parts <= 1;
}

void drawLayerContent(Layer& layer, cg::BitmapContext& ctx)
{
    layer.displayIfNeeded();
    const double opacity = layer.opacity();
    if (opacity >= 1) {
        if (layer.shouldRasterize())
            drawRasterized(layer, ctx);
        else
            drawLayerBody(layer, ctx, std::nullopt);
        return;
    }
    // A translucent layer is faded as one group, so that its parts do not show through each other; drawn in one
    // part, it takes its opacity straight, and the group's surface is neither cleared nor composited.
    std::optional<cg::Image> contents;
    bool straight = layer.shouldRasterize(); // one kept picture
    if (!straight && !layer.drawsForCompositing()) {
        contents = layer.contentsForCompositing();
        straight = drawsOnePart(layer, *contents);
    }
    ctx.saveGState();
    ctx.setAlpha(opacity);
    if (!straight) {
        clipToPresentedArea(layer, ctx);
        ctx.beginTransparencyLayer();
    }
    if (layer.shouldRasterize())
        drawRasterized(layer, ctx);
    else
        drawLayerBody(layer, ctx, std::move(contents));
    if (!straight)
        ctx.endTransparencyLayer();
    ctx.restoreGState();
}

// Whether the layer's first sublayer covers every device pixel of the layer's bounds with opaque pixels, so that
// the background under it would be painted over: a sublayer promised opaque that stretches a picture of its own
// over a frame holding the bounds, moved only by whole device pixels, shown whole and drawn first.
bool hiddenByFirstSublayer(Layer& layer, cg::BitmapContext& ctx)
{
    if (layer.sublayers().empty() || layer.cornerRadius() > 0)
        return false;
    const Layer& sub = *layer.sublayers().front();
    if (!sub.isOpaque() || sub.isHidden() || sub.opacity() < 1 || sub.mask() || sub.shouldRasterize() ||
        sub.drawsForCompositing() || !sub.contents() || sub.contents().isResizable() ||
        sub.contentsGravity() != ContentsGravity::Resize || !(sub.contentsCenter() == cg::Rect{0, 0, 1, 1}))
        return false;
    const Transform3D t = sub.transform3DToSuperlayer();
    const cg::AffineTransform a = t.affineTransform();
    if (hasPerspective(t) || a.a != 1 || a.b != 0 || a.c != 0 || a.d != 1)
        return false;
    const cg::Rect b = layer.bounds(), f = sub.frame();
    if (f.minX() > b.minX() || f.minY() > b.minY() || f.maxX() < b.maxX() || f.maxY() < b.maxY())
        return false;
    // Edges between device pixels would be covered in part.
    cairo_matrix_t m;
    cairo_get_matrix(ctx.cairo(), &m);
    if (m.xy != 0 || m.yx != 0)
        return false;
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    for (double x : {b.minX(), b.maxX()})
        if (!whole(x * m.xx + m.x0))
            return false;
    for (double y : {b.minY(), b.maxY()})
        if (!whole(y * m.yy + m.y0))
            return false;
    return true;
}

// Whether every pixel of the layer's contents, a premultiplied 32-bit picture, is opaque: found once per picture and
// kept by the layer while it shows it (see Layer::OpaqueRows), and for the last few pictures asked about, held
// so that their pixels stay as they were asked about, where layers share them (cells reused with a few pictures).
// A layer's frames that their maker writes again are not held past the layer's showing them.
bool whollyOpaque(Layer& layer, const cg::Image& picture)
{
    Layer::OpaqueRows& kept = layer.opaqueRows();
    if (samePicture(kept.checked, picture))
        return kept.opaque;
    struct Known {
        cg::Image picture;
        bool opaque = false;
    };
    thread_local std::vector<Known> known;
    const bool shared = !layer.rewritesItsPictures();
    for (auto it = known.begin(); shared && it != known.end(); ++it) {
        if (samePicture(it->picture, picture)) {
            std::rotate(known.begin(), it, it + 1);
            kept.checked = picture, kept.opaque = known.front().opaque;
            return kept.opaque;
        }
    }
    bool opaque = picture.format() == cg::PixelFormat::BGRA8Premultiplied ||
                  picture.format() == cg::PixelFormat::RGBA8Premultiplied;
    for (int y = 0; opaque && y < picture.height(); ++y) {
        const std::uint8_t* row = picture.row(y);
        for (int x = 0; x < picture.width(); ++x)
            if (row[4 * x + 3] != 255) {
                opaque = false;
                break;
            }
    }
    kept.checked = picture, kept.opaque = opaque;
    constexpr std::size_t kKnown = 8;
    if (shared) {
        if (known.size() == kKnown)
            known.pop_back();
        known.insert(known.begin(), {picture, opaque});
    }
    return opaque;
}

// Whether `sub`, drawn next on its superlayer, covers every device pixel the context's clip leaves with opaque
// pixels of its contents, so that nothing drawn there before it shows: an opaque picture stretched over its bounds,
// moved but not scaled, turned or faded, shown on whole device pixels at the device's size or larger (where each
// pixel is a blend of opaque ones), over a box holding the clip's pixels.
bool coversTheClip(Layer& sub, cg::BitmapContext& ctx)
{
    if (sub.isHidden() || sub.opacity() < 1 || sub.mask() || sub.shouldRasterize() || sub.drawsForCompositing() ||
        (sub.masksToBounds() && sub.cornerRadius() > 0) || sub.contentsGravity() != ContentsGravity::Resize ||
        !(sub.contentsCenter() == cg::Rect{0, 0, 1, 1}) || ctx.alpha() < 1 ||
        ctx.blendMode() != cg::BlendMode::Normal || ctx.yDown() < 0)
        return false;
    const cg::Image& contents = sub.contents();
    if (!contents || contents.isResizable() || sub.bounds().width() <= 0 || sub.bounds().height() <= 0)
        return false;
    const Transform3D t = sub.transform3DToSuperlayer();
    const cg::AffineTransform a = t.affineTransform();
    if (hasPerspective(t) || a.a != 1 || a.b != 0 || a.c != 0 || a.d != 1)
        return false;
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0)
        return false;
    const cg::Rect f = sub.frame();
    const double x0 = f.minX() * m.xx + m.x0, x1 = f.maxX() * m.xx + m.x0;
    const double y0 = f.minY() * m.yy + m.y0, y1 = f.maxY() * m.yy + m.y0;
    // On whole pixels, so that none of its edge pixels is covered in part (nor blended with one that is, while it
    // moves).
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    if (!whole(x0) || !whole(y0) || !whole(x1) || !whole(y1) || x1 - x0 < contents.width() - 1e-6 ||
        y1 - y0 < contents.height() - 1e-6)
        return false;
    const DeviceExtents c = deviceClipExtents(cr);
    const double eps = 1e-6;
    if (x0 > std::floor(c.x0) + eps || y0 > std::floor(c.y0) + eps || x1 < std::ceil(c.x1) - eps ||
        y1 < std::ceil(c.y1) - eps)
        return false;
    return whollyOpaque(sub, contents);
}

// A picture's root layer whose opaque background the picture's pixels were first written with (see renderImage): its
// drawing into that picture leaves the background out.
struct PaintedBackground {
    const Layer* layer = nullptr;
    cairo_surface_t* target = nullptr;
};
thread_local PaintedBackground paintedBackground;

bool backgroundAlreadyPainted(const Layer& layer, cg::BitmapContext& ctx)
{
    return &layer == paintedBackground.layer && cairo_get_target(ctx.cairo()) == paintedBackground.target;
}

// The background, contents and shape the layer draws and its sublayers from `first` up to `last`, clipped to its
// bounds when it masks to them. `contents`, when given, are what the layer composites, already asked for.
void drawOwnAndSublayers(Layer& layer, cg::BitmapContext& ctx, std::optional<cg::Image> contents, std::size_t first,
                         std::size_t last)
{
    ctx.saveGState();
    cg::Path shape = outline(layer, 0);
    if (layer.masksToBounds()) {
        ctx.beginPath();
        ctx.addPath(shape);
        ctx.clip();
    }
    // A sublayer that covers all the clip leaves hides the layer's own drawing and the sublayers under it.
    const auto& sublayers = layer.sublayers();
    std::optional<std::size_t> cover;
    if (!layer.drawsForCompositing()) {
        for (std::size_t i = std::min(last, sublayers.size()); i > first && !cover; --i)
            if (coversTheClip(*sublayers[i - 1], ctx))
                cover = i - 1;
    }
    if (!cover) {
        if (auto color = layer.backgroundColor(); color && color->alpha > 0 &&
                                                  !(first == 0 && last > 0 && hiddenByFirstSublayer(layer, ctx)) &&
                                                  !backgroundAlreadyPainted(layer, ctx)) {
            ctx.setFillColor(*color);
            ctx.fill(shape);
        }
        if (layer.drawForCompositing(ctx))
            contents.reset();
        else if (!contents)
            contents = layer.contentsForCompositing();
        if (contents && *contents && layer.bounds().width() > 0 && layer.bounds().height() > 0) {
            ctx.saveGState();
            ctx.setInterpolationQuality(cg::InterpolationQuality::Medium);
            drawContents(layer, *contents, ctx);
            ctx.restoreGState();
        }
        if (auto* shapeLayer = dynamic_cast<ShapeLayer*>(&layer); shapeLayer && !shapeLayer->path().isEmpty()) {
            ctx.saveGState();
            if (shapeLayer->fillColor()) {
                ctx.setFillColor(*shapeLayer->fillColor());
                ctx.fill(shapeLayer->path());
            }
            if (shapeLayer->strokeColor() && shapeLayer->lineWidth() > 0) {
                ctx.setStrokeColor(*shapeLayer->strokeColor());
                ctx.setLineWidth(shapeLayer->lineWidth());
                ctx.stroke(shapeLayer->path());
            }
            ctx.restoreGState();
        }
    }
    const std::size_t from = cover.value_or(first);
    const std::size_t end = std::min(last, sublayers.size());
    // What each turned sublayer drawn over an earlier turned one will paint opaque, known before any is drawn.
    std::vector<std::pair<std::size_t, PixelRect>> opaque;
    std::size_t turned = 0;
    for (std::size_t i = from; i < end; ++i)
        turned += hasPerspective(sublayers[i]->transform3DToSuperlayer()) ? 1 : 0;
    if (turned >= 2)
        for (std::size_t i = from + 1; i < end; ++i)
            if (const std::optional<PixelRect> box = opaqueDeviceBox(*sublayers[i], ctx))
                opaque.emplace_back(i, *box);
    // The boxes of an enclosing layer's later sublayers hold again once these are drawn, a throw included.
    struct Restore {
        const LaterOpaque* outer = laterOpaque;
        ~Restore() { laterOpaque = outer; }
    } restore;
    LaterOpaque later{cairo_get_group_target(ctx.cairo()), {}};
    for (std::size_t i = from; i < end; ++i) {
        later.boxes.clear();
        for (const auto& [index, box] : opaque)
            if (index > i)
                later.boxes.push_back(box);
        laterOpaque = later.boxes.empty() ? restore.outer : &later;
        drawLayerInSuperlayer(*sublayers[i], ctx);
    }
    laterOpaque = restore.outer;
    ctx.restoreGState();
}

// Casts the layer's shadow: of its shadow path, or of `drawn` (a group of its drawing in device space).
void castShadow(Layer& layer, cg::BitmapContext& ctx, cairo_pattern_t* drawn)
{
    cairo_t* cr = ctx.cairo();
    const bool withPath = layer.shadowPath() && !layer.shadowPath()->isEmpty();
    if (withPath && !drawPathShadow(layer, ctx)) {
        cairo_push_group(cr);
        ctx.saveGState();
        ctx.setFillColor({0, 0, 0, 1});
        ctx.fill(*layer.shadowPath());
        ctx.restoreGState();
        cairo_pattern_t* pathCoverage = cairo_pop_group(cr);
        drawShadow(layer, ctx, pathCoverage);
        cairo_pattern_destroy(pathCoverage);
    } else if (!withPath && drawn) {
        drawShadow(layer, ctx, drawn);
    }
}

// Everything the layer draws but its opacity: shadow, background, contents, sublayers, border, mask. `contents`,
// when given, are what the layer composites, already asked for.
void drawLayerBody(Layer& layer, cg::BitmapContext& ctx, std::optional<cg::Image> contents)
{
    cairo_t* cr = ctx.cairo();
    // The shadow is cast by everything the layer draws.
    const bool shadowed = castsShadow(layer);
    // A mask takes the coverage of everything the layer draws, its border included.
    const bool masked = layer.mask() != nullptr;
    if (shadowed || masked) {
        cairo_save(cr);
        clipToPresentedArea(layer, ctx);
    }
    if (shadowed)
        cairo_push_group(cr);
    if (masked)
        cairo_push_group(cr);
    drawOwnAndSublayers(layer, ctx, std::move(contents), 0, layer.sublayers().size());
    if (layer.borderWidth() > 0 && layer.borderColor().alpha > 0) {
        // The border lies inside the bounds, over the sublayers.
        ctx.saveGState();
        ctx.setStrokeColor(layer.borderColor());
        ctx.setLineWidth(layer.borderWidth());
        ctx.stroke(outline(layer, layer.borderWidth() / 2));
        ctx.restoreGState();
    }
    if (masked) {
        cairo_pattern_t* content = cairo_pop_group(cr);
        cairo_push_group(cr);
        drawLayerInSuperlayer(*layer.mask(), ctx);
        cairo_pattern_t* coverage = cairo_pop_group(cr);
        cairo_save(cr);
        cairo_set_source(cr, content);
        cairo_mask(cr, coverage);
        cairo_restore(cr);
        cairo_pattern_destroy(coverage);
        cairo_pattern_destroy(content);
    }
    if (shadowed) {
        cairo_pattern_t* drawn = cairo_pop_group(cr);
        castShadow(layer, ctx, drawn);
        cairo_save(cr);
        cairo_set_source(cr, drawn);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_pattern_destroy(drawn);
    }
    if (shadowed || masked)
        cairo_restore(cr);
}

// How many of the layer's last sublayers are leaves that a turned layer's kept flat picture leaves out and draws
// over a copy of it for each frame.
std::size_t trailingLeaves(const Layer& layer)
{
    const auto& sublayers = layer.sublayers();
    std::size_t n = 0;
    for (; n < sublayers.size(); ++n) {
        const Layer& sub = *sublayers[sublayers.size() - 1 - n];
        if (!sub.sublayers().empty() || sub.mask() || castsShadow(sub) || sub.shouldRasterize() ||
            sub.drawsForCompositing() || hasPerspective(sub.transform3DToSuperlayer()))
            break;
    }
    return n;
}

// Whether a leaf draws nothing on its superlayer but its picture, through the picture drawing of drawContents:
// no background, shape, border, mask, shadow or group of its own.
bool drawsOnlyItsPicture(const Layer& leaf)
{
    if (leaf.isHidden() || leaf.opacity() <= 0)
        return true;
    const auto background = leaf.backgroundColor();
    return !(background && background->alpha > 0) && !(leaf.borderWidth() > 0 && leaf.borderColor().alpha > 0) &&
           !dynamic_cast<const ShapeLayer*>(&leaf) && !leaf.masksToBounds() && !leaf.mask() && !castsShadow(leaf) &&
           !leaf.shouldRasterize() && !leaf.drawsForCompositing() && leaf.sublayers().empty();
}

std::unique_ptr<FlatScratch>& spareFlatScratch()
{
    thread_local std::unique_ptr<FlatScratch> spare;
    return spare;
}

void returnFlatScratch(std::unique_ptr<FlatScratch> scratch)
{
    spareFlatScratch() = std::move(scratch);
}

// `top` over `bottom` into `out`, premultiplied 32-bit pixels, `size` bytes each: what pixman's OVER makes
// of them, each channel of the bottom scaled by the top's remaining alpha with its rounding, then added with
// saturation. In one pass, where painting one picture over the other needs a copy of the bottom first.
void composeOver(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* out, std::size_t size)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80), scale = _mm_set1_epi16(0x101);
    const __m128i alphas = _mm_set1_epi32(std::int32_t(0xff000000u)), full = _mm_set1_epi16(0xff);
    const auto times = [&](__m128i pixels, __m128i by) {
        return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(pixels, by), half), scale);
    };
    // Each pixel's alpha in all four of its channels, subtracted from 255.
    const auto remaining = [&](__m128i words) {
        return _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(words, 0xff), 0xff));
    };
    for (; i + 16 <= size; i += 16) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        __m128i r;
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(s, alphas), alphas));
        if (opaque == 0xffff) {
            r = s;
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero)) == 0xffff) {
            r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        } else {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
            const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
            const __m128i lo = times(_mm_unpacklo_epi8(d, zero), remaining(slo));
            const __m128i hi = times(_mm_unpackhi_epi8(d, zero), remaining(shi));
            r = _mm_adds_epu8(s, _mm_packus_epi16(lo, hi));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), r);
    }
#endif
    for (; i + 4 <= size; i += 4) {
        const unsigned rest = 255u - top[i + 3];
        for (int c = 0; c < 4; ++c) {
            unsigned t = bottom[i + c] * rest + 0x80;
            t = (t + (t >> 8)) >> 8;
            out[i + c] = std::uint8_t(std::min(255u, t + top[i + c]));
        }
    }
}

// `top` faded by `fade` (of 255) over `bottom` into `out`: what pixman's OVER through a solid 8-bit mask makes of
// them, the top's channels and alpha scaled by the fade with its rounding first.
void composeFadedOver(const std::uint8_t* top, unsigned fade, const std::uint8_t* bottom, std::uint8_t* out,
                      std::size_t size)
{
    if (fade >= 255) {
        composeOver(top, bottom, out, size);
        return;
    }
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80), scale = _mm_set1_epi16(0x101);
    const __m128i full = _mm_set1_epi16(0xff), by = _mm_set1_epi16(short(fade));
    const auto times = [&](__m128i pixels, __m128i factor) {
        return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(pixels, factor), half), scale);
    };
    const auto remaining = [&](__m128i words) {
        return _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(words, 0xff), 0xff));
    };
    for (; i + 16 <= size; i += 16) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        // Clear pixels leave the bottom as it is (times 255, rounded, is exact).
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero)) == 0xffff) {
            if (out != bottom)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), d);
            continue;
        }
        const __m128i slo = times(_mm_unpacklo_epi8(s, zero), by), shi = times(_mm_unpackhi_epi8(s, zero), by);
        const __m128i lo = _mm_add_epi16(slo, times(_mm_unpacklo_epi8(d, zero), remaining(slo)));
        const __m128i hi = _mm_add_epi16(shi, times(_mm_unpackhi_epi8(d, zero), remaining(shi)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i + 4 <= size; i += 4) {
        const auto times = [](unsigned a, unsigned b) {
            const unsigned t = a * b + 0x80;
            return (t + (t >> 8)) >> 8;
        };
        const unsigned rest = 255u - times(top[i + 3], fade);
        for (int c = 0; c < 4; ++c)
            out[i + c] = std::uint8_t(std::min(255u, times(top[i + c], fade) + times(bottom[i + c], rest)));
    }
}

// The longest run of opaque pixels in each row of a premultiplied 32-bit picture (empty ones at 0).
std::vector<std::pair<int, int>> opaqueRunsOf(const cg::Image& picture)
{
    std::vector<std::pair<int, int>> runs(std::size_t(picture.height()), {0, 0});
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(picture.row(y));
        for (int x = 0; x < picture.width();) {
            if (row[x] >> 24 != 0xff) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < picture.width() && row[x] >> 24 == 0xff)
                ++x;
            if (x - start > runs[std::size_t(y)].second - runs[std::size_t(y)].first)
                runs[std::size_t(y)] = {start, x};
        }
    }
    return runs;
}

// A turned layer's flat picture from the pictures it keeps, drawn as its body draws it: the trailing leaves over a
// copy of the rest, then that over its shadow. Kept while the layer's picture revision moves only with those
// leaves; false for a layer drawn otherwise (faded as a group, masked or clipped, with a border over its sublayers
// or a shadow cast by its drawing).
// Whether the layer is drawn from a kept flat picture when turned (see keptFlatPicture).
bool drawnFromFlatPicture(const Layer& layer)
{
    if (layer.opacity() < 1 || layer.mask() || layer.masksToBounds() || layer.drawsForCompositing() ||
        (layer.borderWidth() > 0 && layer.borderColor().alpha > 0))
        return false;
    return !castsShadow(layer) || (layer.shadowPath() && !layer.shadowPath()->isEmpty());
}

// The layer's picture revision less its trailing leaves', which its kept flat picture's body is drawn at.
std::uint64_t bodyRevision(const Layer& layer, std::size_t leaves)
{
    const auto& sublayers = layer.sublayers();
    std::uint64_t revision = layer.pictureRevision();
    for (std::size_t i = sublayers.size() - leaves; i < sublayers.size(); ++i)
        revision -= sublayers[i]->subtreeRevision();
    return revision;
}

bool keptBodyFits(const Layer::FlatPixels& kept, std::uint64_t revision, std::size_t leaves, const cg::Rect& area,
                  double density, int width, int height)
{
    return kept.body && kept.revision == revision && kept.overlays == leaves && kept.density == density &&
           kept.area == area && kept.body.width() == width && kept.body.height() == height;
}

// `read`, where given, holds the columns of each row that the warp reads: a picture made for this frame alone is made
// only there.
bool keptFlatPicture(Layer& layer, const cg::Rect& area, double density, int width, int height,
                     const std::vector<std::pair<int, int>>* read, FlatFrame& frame)
{
    layer.displayIfNeeded();
    if (!drawnFromFlatPicture(layer))
        return false;
    const bool shadowed = castsShadow(layer);
    const auto& sublayers = layer.sublayers();
    const std::size_t leaves = trailingLeaves(layer);
    std::uint64_t revision = bodyRevision(layer, leaves);
    Layer::FlatPixels& kept = layer.flatPixels();
    const auto fresh = [&] {
        auto ctx =
            cg::BitmapContext::create(width, height, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, density);
        ctx->translateCTM(-area.minX(), -area.minY());
        return ctx;
    };
    if (!keptBodyFits(kept, revision, leaves, area, density, width, height)) {
        auto body = fresh();
        drawOwnAndSublayers(layer, *body, std::nullopt, 0, sublayers.size() - leaves);
        kept.body = body->makeImage();
        kept.shadow = {}, kept.composed = {};
        if (shadowed) {
            auto shadow = fresh();
            castShadow(layer, *shadow, nullptr);
            kept.shadow = shadow->makeImage();
        }
        // What drawing displayed on its way is in the picture: the revision after it.
        revision = bodyRevision(layer, leaves);
        kept.revision = revision, kept.overlays = leaves, kept.density = density, kept.area = area;
        kept.opaqueRuns.clear();
    }
    if (kept.body.format() != cg::PixelFormat::BGRA8Premultiplied ||
        (kept.shadow && kept.shadow.format() != cg::PixelFormat::BGRA8Premultiplied))
        return false;

    const std::size_t stride = kept.body.bytesPerRow(), size = stride * std::size_t(height);
    // With every leaf hidden or clear (a card's scrims while it faces the viewer), the flat picture stays as it is.
    const bool leavesDraw = std::any_of(sublayers.end() - std::ptrdiff_t(leaves), sublayers.end(),
                                        [](const LayerPtr& leaf) { return !leaf->isHidden() && leaf->opacity() > 0; });
    if (!leavesDraw && !shadowed) {
        frame.plane = {reinterpret_cast<const std::uint32_t*>(kept.body.data()), width, height, stride};
        return true;
    }
    if (!leavesDraw && kept.composed) {
        frame.plane = {reinterpret_cast<const std::uint32_t*>(kept.composed.data()), width, height, stride};
        return true;
    }
    frame.scratch = spareFlatScratch() ? std::move(spareFlatScratch()) : std::make_unique<FlatScratch>();
    std::uint8_t* const flat = frame.scratch->flat.reserve(size);
    auto over = cg::BitmapContext::create(flat, width, height, stride, cg::PixelFormat::BGRA8Premultiplied,
                                          cg::Origin::TopLeft, density);
    over->translateCTM(-area.minX(), -area.minY());
    // Leaves that draw nothing but their pictures composite the first of them straight from the body.
    PendingBody pending{kept.body.data(), flat, stride, width, height};
    if (leavesDraw && read && read->size() == std::size_t(height))
        pending.read = read;
    cairo_surface_t* const overSurface = cairo_get_target(over->cairo());
    if (std::all_of(sublayers.end() - std::ptrdiff_t(leaves), sublayers.end(),
                    [](const LayerPtr& leaf) { return drawsOnlyItsPicture(*leaf); }))
        cairo_surface_set_user_data(overSurface, &pendingBodyKey, &pending, nullptr);
    else
        pending.copyRest();
    over->saveGState();
    for (std::size_t i = sublayers.size() - leaves; i < sublayers.size(); ++i)
        drawLayerInSuperlayer(*sublayers[i], *over);
    over->restoreGState();
    cairo_surface_flush(overSurface);
    cairo_surface_set_user_data(overSurface, &pendingBodyKey, nullptr, nullptr);
    if (!pending.copied)
        pending.copyRest();
    // The body over its shadow, as the body's group is painted over the shadow it cast: in place, and only
    // beside each row's opaque run, which covers the shadow.
    if (shadowed) {
        if (kept.opaqueRuns.empty())
            kept.opaqueRuns = opaqueRunsOf(kept.body);
        for (int y = 0; y < height; ++y) {
            const auto [from, to] = kept.opaqueRuns[std::size_t(y)];
            // Plain names, not a structured binding: clang 14 refuses a lambda that captures one.
            const auto columns = pending.columns(y);
            const auto first = columns.first, last = columns.second;
            std::uint8_t* row = flat + std::size_t(y) * stride;
            const std::uint8_t* under = kept.shadow.row(y);
            const auto over = [&](int x0, int x1) {
                x0 = std::max(x0, first), x1 = std::min(x1, last);
                if (x1 > x0)
                    composeOver(row + std::size_t(x0) * 4, under + std::size_t(x0) * 4, row + std::size_t(x0) * 4,
                                std::size_t(x1 - x0) * 4);
            };
            over(0, from);
            over(to, width);
        }
    }
    if (!leavesDraw) {
        kept.composed = cg::Image::create(width, height, cg::PixelFormat::BGRA8Premultiplied,
                                          std::vector<std::uint8_t>(flat, flat + size), stride);
        frame.plane = {reinterpret_cast<const std::uint32_t*>(kept.composed.data()), width, height, stride};
        return true;
    }
    frame.plane = {reinterpret_cast<const std::uint32_t*>(flat), width, height, stride};
    return true;
}

// The device pixels a turned layer will certainly paint opaque over the target `ctx` draws: where its warp samples
// nothing but the opaque part of its kept flat picture's body (which the leaves drawn over it leave opaque), fully
// inside its quadrilateral. Only for a layer whose kept body fits this frame, so that what it paints is known now.
std::optional<PixelRect> opaqueDeviceBox(Layer& layer, cg::BitmapContext& ctx)
{
    const Transform3D t = layer.transform3DToSuperlayer();
    if (!hasPerspective(t) || layer.isHidden() || layer.opacity() < 1 || layer.shouldRasterize() ||
        layer.needsDisplay() || !drawnFromFlatPicture(layer) || outsideDamage(layer, ctx))
        return std::nullopt;
    const std::optional<Projection> p = projectionOf(layer, t, ctx);
    if (!p || !warpMap(*p, p->density))
        return std::nullopt;
    Layer::FlatPixels& kept = layer.flatPixels();
    const std::size_t leaves = trailingLeaves(layer);
    if (!keptBodyFits(kept, bodyRevision(layer, leaves), leaves, p->area, p->density, p->sw, p->sh) ||
        kept.body.format() != cg::PixelFormat::BGRA8Premultiplied ||
        (kept.shadow && kept.shadow.format() != cg::PixelFormat::BGRA8Premultiplied))
        return std::nullopt;
    if (kept.opaqueRuns.empty())
        kept.opaqueRuns = opaqueRunsOf(kept.body);
    // The rows around the longest run that hold all of it.
    const auto& runs = kept.opaqueRuns;
    std::size_t widest = 0;
    for (std::size_t y = 0; y < runs.size(); ++y)
        if (runs[y].second - runs[y].first > runs[widest].second - runs[widest].first)
            widest = y;
    const auto from = runs[widest].first, to = runs[widest].second; // captured below, so no structured binding
    if (to - from < 4)
        return std::nullopt;
    const auto holds = [&](std::size_t y) { return runs[y].first <= from && runs[y].second >= to; };
    std::size_t top = widest, bottom = widest + 1;
    while (top > 0 && holds(top - 1))
        --top;
    while (bottom < runs.size() && holds(bottom))
        ++bottom;
    // A pixel samples the two source pixels either side of its point across and down: a pixel in from each side.
    const double fx0 = from + 1, fx1 = to - 1, fy0 = double(top) + 1, fy1 = double(bottom) - 1;
    if (fx1 - fx0 < 2 || fy1 - fy0 < 2)
        return std::nullopt;
    const auto toDevice = [&](double fx, double fy) {
        const double x = p->area.minX() + fx / p->density, y = p->area.minY() + fy / p->density;
        const Matrix3& m = p->toDevice;
        const double q = m[2][0] * x + m[2][1] * y + m[2][2];
        return cg::Point{(m[0][0] * x + m[0][1] * y + m[0][2]) / q, (m[1][0] * x + m[1][1] * y + m[1][2]) / q};
    };
    const cg::Point tl = toDevice(fx0, fy0), tr = toDevice(fx1, fy0), br = toDevice(fx1, fy1), bl = toDevice(fx0, fy1);
    // Inside the quadrilateral while it is not turned past a side: the box between its sides.
    if (!(tl.x < tr.x && bl.x < br.x && tl.y < bl.y && tr.y < br.y))
        return std::nullopt;
    const double x0 = std::max(tl.x, bl.x), x1 = std::min(tr.x, br.x);
    const double y0 = std::max(tl.y, tr.y), y1 = std::min(bl.y, br.y);
    // Pixels whose centres lie in it, a pixel in from each side for the warp's fixed-point rounding.
    const int px0 = int(std::ceil(x0 - 0.5)) + 1, px1 = int(std::floor(x1 - 0.5)) - 1;
    const int py0 = int(std::ceil(y0 - 0.5)) + 1, py1 = int(std::floor(y1 - 0.5)) - 1;
    if (px1 < px0 || py1 < py0)
        return std::nullopt;
    return PixelRect{px0, py0, px1 - px0 + 1, py1 - py0 + 1};
}

} // namespace

namespace {

// The pixel the root's background fills every pixel of a picture of `w` x `h` with, as its drawing fills it: where
// that background is opaque, square-cornered, exactly the picture's size and surely painted, with nothing faded or
// cast under it.
std::optional<std::uint32_t> wholeBackgroundPixel(Layer& root, int w, int h, double scale)
{
    // A first sublayer promised opaque may leave the background unpainted (see hiddenByFirstSublayer).
    if (root.isHidden() || root.opacity() < 1 || root.shouldRasterize() || root.mask() || castsShadow(root) ||
        root.cornerRadius() > 0 || (!root.sublayers().empty() && root.sublayers().front()->isOpaque()))
        return std::nullopt;
    const auto color = root.backgroundColor();
    const cg::Rect b = root.bounds();
    if (!color || color->alpha < 1 || b.width() * scale != double(w) || b.height() * scale != double(h))
        return std::nullopt;
    // Cairo's own fill of that colour, which gives every whole pixel it covers the same value.
    auto probe = cg::BitmapContext::create(1, 1, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
    probe->setFillColor(*color);
    cg::Path pixel;
    pixel.addRect({0, 0, 1, 1});
    probe->fill(pixel);
    const cg::Image filled = cg::BitmapContext::takeImage(std::move(probe));
    std::uint32_t value = 0;
    std::memcpy(&value, filled.row(0), 4);
    return value;
}

} // namespace

cg::Image Compositor::renderImage(Layer& root, double scale)
{
    cg::Rect b = root.bounds();
    int w = std::max(1, static_cast<int>(std::ceil(b.width() * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(b.height() * scale)));
    // What lays the root out or displays it may change its background: that comes first.
    if (!root.isHidden() && root.opacity() > 0) {
        root.layoutIfNeeded();
        root.displayIfNeeded();
    }
    const std::optional<std::uint32_t> background = wholeBackgroundPixel(root, w, h, scale);
    if (!background) {
        auto ctx = cg::BitmapContext::create(w, h, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, scale);
        ctx->translateCTM(-b.minX(), -b.minY());
        renderInContext(root, *ctx);
        return cg::BitmapContext::takeImage(std::move(ctx));
    }
    // An opaque background that fills the picture is its pixels' first value, written once, instead of a clear and a
    // fill over it.
    const std::size_t row = std::size_t(w) * 4;
    std::vector<std::uint8_t> filledRow(row);
    for (std::size_t i = 0; i < row; i += 4)
        std::memcpy(filledRow.data() + i, &*background, 4);
    std::vector<std::uint8_t> pixels;
    pixels.reserve(row * std::size_t(h));
    for (int y = 0; y < h; ++y)
        pixels.insert(pixels.end(), filledRow.begin(), filledRow.end());
    {
        auto ctx = cg::BitmapContext::create(pixels.data(), w, h, row, cg::PixelFormat::BGRA8Premultiplied,
                                             cg::Origin::TopLeft, scale);
        ctx->translateCTM(-b.minX(), -b.minY());
        struct Restore {
            PaintedBackground outer = paintedBackground;
            ~Restore() { paintedBackground = outer; }
        } restore;
        paintedBackground = {&root, cairo_get_target(ctx->cairo())};
        renderInContext(root, *ctx);
        cairo_surface_flush(cairo_get_target(ctx->cairo()));
    }
    return cg::Image::create(w, h, cg::PixelFormat::BGRA8Premultiplied, std::move(pixels))
        .withScale(scale, cg::ImageOrientation::Up);
}

void Compositor::renderInContext(Layer& layer, cg::BitmapContext& context)
{
    if (layer.isHidden() || layer.opacity() <= 0) {
        return;
    }
    // The layout pass runs before anything is displayed.
    layer.layoutIfNeeded();
    context.saveGState();
    drawLayerContent(layer, context);
    context.restoreGState();
}

namespace {

std::atomic<std::uint64_t> backingsMade{0};

// Device pixels, half-open; empty when x0 >= x1 or y0 >= y1.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    Box joined(const Box& o) const
    {
        if (empty())
            return o;
        if (o.empty())
            return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    Box met(const Box& o) const
    {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool overlaps(const Box& o) const { return !met(o).empty(); }
    bool contains(const Box& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
    long area() const { return empty() ? 0 : long(x1 - x0) * (y1 - y0); }
};

// Antialiased edges, a picture shifted within a pixel while it moves and bilinear sampling reach this far
// past a shape's exact box.
constexpr int kDamageMargin = 2;

Box deviceBox(const cairo_matrix_t& m, const cg::Rect& r)
{
    if (!(r.width() > 0 && r.height() > 0))
        return {};
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (double x : {r.minX(), r.maxX()}) {
        for (double y : {r.minY(), r.maxY()}) {
            double dx = x, dy = y;
            cairo_matrix_transform_point(&m, &dx, &dy);
            x0 = std::min(x0, dx), y0 = std::min(y0, dy), x1 = std::max(x1, dx), y1 = std::max(y1, dy);
        }
    }
    if (!std::isfinite(x0 + y0 + x1 + y1))
        return {};
    static constexpr double kLimit = 1 << 28;
    auto clampTo = [](double v) { return std::clamp(v, -kLimit, kLimit); };
    return {int(std::floor(clampTo(x0))) - kDamageMargin, int(std::floor(clampTo(y0))) - kDamageMargin,
            int(std::ceil(clampTo(x1))) + kDamageMargin, int(std::ceil(clampTo(y1))) + kDamageMargin};
}

cg::Rect joinedRect(const cg::Rect& a, const cg::Rect& b)
{
    const double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    return {x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0};
}

// Where the layer's own drawing can reach in its bounds coordinates, sublayers aside: the bounds, contents
// placed outside them by their gravity, a shape's stroked path and the shadow.
cg::Rect ownReach(Layer& layer)
{
    cg::Rect area = layer.bounds();
    if (const cg::Image& contents = layer.contents(); contents && !layer.masksToBounds())
        area = joinedRect(area, contentsRectForGravity(layer.contentsGravity(), layer.bounds(), contents.size()));
    if (auto* shape = dynamic_cast<ShapeLayer*>(&layer); shape && !shape->path().isEmpty() && !layer.masksToBounds()) {
        const cg::Rect box = shape->path().boundingBox();
        // A mitred corner reaches up to the miter limit (10) times half the line's width from the path.
        const double half = shape->strokeColor() ? shape->lineWidth() * 5 + 1 : 1;
        area =
            joinedRect(area, {box.minX() - half, box.minY() - half, box.width() + 2 * half, box.height() + 2 * half});
    }
    if (castsShadow(layer)) {
        cg::Rect cast = area;
        if (layer.shadowPath() && !layer.shadowPath()->isEmpty())
            cast = joinedRect(cast, layer.shadowPath()->boundingBox());
        const double margin = 3 * layer.shadowRadius() + 2;
        const cg::Size off = layer.shadowOffset();
        area = joinedRect(area, {cast.minX() - margin + off.width, cast.minY() - margin + off.height,
                                 cast.width() + 2 * margin, cast.height() + 2 * margin});
    }
    return area;
}

// One update's walk over the trees: what each layer covers now, and the pixels to redraw, which are what a
// changed layer covered at the last update and what it covers now.
struct DamageWalk {
    std::uint64_t backing;
    Box target;
    std::vector<Box> damage;
    // The areas of layers whose shadows blur their drawing: a redraw that touches one takes all of it.
    std::vector<Box> blurred;

    Box visit(Layer& layer, const cairo_matrix_t& m, bool redrawn, bool projected)
    {
        Layer::PresentedArea& kept = layer.presentedArea();
        const std::uint64_t mask = layer.mask() ? layer.mask()->subtreeRevision() : 0;
        const bool known = kept.backing == backing;
        const bool clean = known && !redrawn && kept.subtree == layer.subtreeRevision() && kept.mask == mask;
        const Box before{kept.x0, kept.y0, kept.x1, kept.y1};
        if (clean && !kept.blursCoverage)
            return before;
        const bool changed = !clean && (redrawn || !known || kept.own != layer.ownRevision() || kept.mask != mask);
        // Contents changed only in part (a GL layer's drawing): only that part is redrawn, the sublayers
        // answering for their own changes.
        std::optional<cg::Rect> part;
        if (changed && known && !redrawn && !projected && kept.mask == mask)
            part = layer.takePartialChange(kept.own);
        const bool whole = changed && !part;
        Box area;
        bool blurs = false;
        if (!layer.isHidden() && layer.opacity() > 0) {
            if (projected) {
                // Drawn flat and warped: anything may land anywhere.
                area = target;
            } else {
                area = deviceBox(m, ownReach(layer));
                Box below;
                for (const auto& sub : layer.sublayers()) {
                    const Transform3D t = sub->transform3DToSuperlayer();
                    cairo_matrix_t sm = m;
                    const bool flat = !hasPerspective(t);
                    if (flat) {
                        const cg::AffineTransform a = t.affineTransform();
                        cairo_matrix_t local;
                        cairo_matrix_init(&local, a.a, a.b, a.c, a.d, a.tx, a.ty);
                        cairo_matrix_multiply(&sm, &local, &m);
                    }
                    below = below.joined(visit(*sub, sm, whole, !flat));
                    blurs = blurs || sub->presentedArea().blursCoverage;
                }
                if (layer.masksToBounds())
                    below = below.met(deviceBox(m, layer.bounds()));
                area = area.joined(below);
                const bool castsBlur = castsShadow(layer) && !(layer.shadowPath() && !layer.shadowPath()->isEmpty());
                if (castsBlur) {
                    blurred.push_back(area);
                    blurs = true;
                }
            }
        }
        if (whole && !redrawn) {
            if (known)
                damage.push_back(before);
            damage.push_back(area);
        } else if (part) {
            damage.push_back(deviceBox(m, *part).met(area));
        }
        kept = {backing, layer.subtreeRevision(), layer.ownRevision(), mask, area.x0, area.y0, area.x1, area.y1, blurs};
        return area;
    }
};

// Few rectangles: overlapping or nearby ones are joined, and past a handful all become their bounding box.
std::vector<Box> simplified(std::vector<Box> boxes, const Box& target)
{
    std::vector<Box> out;
    for (Box b : boxes) {
        b = b.met(target);
        if (b.empty())
            continue;
        bool merged = true;
        while (merged) {
            merged = false;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const Box j = out[i].joined(b);
                // Joined when the two share pixels or their box wastes little.
                if (out[i].overlaps(b) || j.area() <= out[i].area() + b.area() + j.area() / 8) {
                    b = j;
                    out.erase(out.begin() + std::ptrdiff_t(i));
                    merged = true;
                    break;
                }
            }
        }
        out.push_back(b);
    }
    constexpr std::size_t kMostRects = 8;
    if (out.size() > kMostRects) {
        Box all;
        for (const Box& b : out)
            all = all.joined(b);
        out = {all};
    }
    return out;
}

} // namespace

Backing::Backing() : id_(++backingsMade) {}

Backing::~Backing() = default;

const std::uint8_t* Backing::pixels() const
{
    return bitmap_ ? picture_ : nullptr;
}

cg::Image Backing::image() const
{
    if (!bitmap_)
        return {};
    return cg::Image::create(width_, height_, cg::PixelFormat::BGRA8Premultiplied,
                             std::vector<std::uint8_t>(picture_, picture_ + bytesPerRow_ * std::size_t(height_)),
                             bytesPerRow_);
}

void Backing::drawIn(PictureMemory* memory)
{
    if (memory == memory_)
        return;
    memory_ = memory;
    if (!bitmap_)
        return;
    if (memory) {
        // The next update draws, whole, in the new memory.
        bitmap_.reset();
        return;
    }
    if (picture_ == pixels_.data())
        return;
    // Back in the backing's own memory, with the picture as it stands: nothing to redraw.
    pixels_.assign(picture_, picture_ + bytesPerRow_ * std::size_t(height_));
    picture_ = pixels_.data();
    bitmap_ = cg::BitmapContext::create(picture_, width_, height_, bytesPerRow_, cg::PixelFormat::BGRA8Premultiplied,
                                        cg::Origin::TopLeft, scale_);
}

std::vector<PixelRect> Backing::update(const std::vector<Placed>& roots, int width, int height, double scale)
{
    width = std::max(1, width), height = std::max(1, height);
    if (!bitmap_ || width != width_ || height != height_ || scale != scale_) {
        bitmap_.reset();
        bytesPerRow_ = std::size_t(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width));
        const std::size_t bytes = bytesPerRow_ * std::size_t(height);
        picture_ = memory_ ? memory_->pictureMemory(width, height, bytesPerRow_) : nullptr;
        if (picture_) {
            pixels_ = std::vector<std::uint8_t>(); // its memory let go
            std::memset(picture_, 0, bytes);
        } else {
            pixels_.assign(bytes, 0);
            picture_ = pixels_.data();
        }
        bitmap_ = cg::BitmapContext::create(picture_, width, height, bytesPerRow_, cg::PixelFormat::BGRA8Premultiplied,
                                            cg::Origin::TopLeft, scale);
        width_ = width, height_ = height, scale_ = scale;
        whole_ = true;
    }
    bool sameRoots = roots.size() == lastRoots_.size();
    for (std::size_t i = 0; sameRoots && i < roots.size(); ++i)
        sameRoots = lastRoots_[i].first.lock() == roots[i].root && lastRoots_[i].second == roots[i].origin;
    if (!sameRoots)
        whole_ = true;
    lastRoots_.clear();
    for (const Placed& placed : roots)
        lastRoots_.emplace_back(placed.root, placed.origin);

    // Layout first: what it moves is part of this frame's damage.
    for (const Placed& placed : roots)
        if (!placed.root->isHidden() && placed.root->opacity() > 0)
            placed.root->layoutIfNeeded();
    cairo_t* cr = bitmap_->cairo();
    cairo_matrix_t base;
    cairo_get_matrix(cr, &base);
    DamageWalk walk{id_, {0, 0, width, height}, {}, {}};
    for (const Placed& placed : roots) {
        cairo_matrix_t m = base;
        cairo_matrix_translate(&m, placed.origin.x, placed.origin.y);
        walk.visit(*placed.root, m, whole_, false);
    }
    std::vector<Box> boxes = whole_ ? std::vector<Box>{walk.target} : simplified(walk.damage, walk.target);
    whole_ = false;
    // A shadow blurred from the drawing is drawn from all of it or not at all: each redraw that touches one grows
    // to take it whole.
    for (bool grown = true; grown;) {
        grown = false;
        for (const Box& blur : walk.blurred) {
            const Box b = blur.met(walk.target);
            const bool cut =
                std::any_of(boxes.begin(), boxes.end(), [&](const Box& d) { return d.overlaps(b) && !d.contains(b); });
            if (cut) {
                boxes.push_back(b);
                boxes = simplified(std::move(boxes), walk.target);
                grown = true;
                break;
            }
        }
    }
    std::vector<PixelRect> drawn;
    for (const Box& b : boxes) {
        const PixelRect rect{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
        drawn.push_back(rect);
        BackingDamage damage{id_, rect};
        cairo_surface_t* surface = cairo_get_target(cr);
        cairo_surface_set_user_data(surface, &backingDamageKey, &damage, nullptr);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
        cairo_clip(cr);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_matrix(cr, &base);
        for (const Placed& placed : roots) {
            bitmap_->saveGState();
            bitmap_->translateCTM(placed.origin.x, placed.origin.y);
            Compositor::renderInContext(*placed.root, *bitmap_);
            bitmap_->restoreGState();
        }
        cairo_restore(cr);
        cairo_surface_set_user_data(surface, &backingDamageKey, nullptr, nullptr);
    }
    cairo_surface_flush(cairo_get_target(cr));
    return drawn;
}

} // namespace ca

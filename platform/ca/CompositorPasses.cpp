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

void composeOver(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* out, std::size_t size);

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

} // namespace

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

namespace {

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

} // namespace

// All of `picture`, its first pixel at device pixel (`x`, `y`), faded over what the context draws on: straight from
// a flat picture's body still to be copied (see fadeOverPendingBody), or over the target in bands where that lies on
// whole pixels and the target takes it so (see targetBoxes); false, having drawn nothing, otherwise. `layer`, where
// given, is the layer whose picture it is, which keeps its opaque runs.
bool fadeOverAt(cg::BitmapContext& ctx, const cg::Image& picture, double x, double y, Layer* layer)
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

namespace {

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

} // namespace

void returnFlatScratch(std::unique_ptr<FlatScratch> scratch)
{
    spareFlatScratch() = std::move(scratch);
}

namespace {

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

} // namespace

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

namespace {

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

} // namespace

namespace {

// The kept body (the layer's own drawing and its sublayers but the trailing leaves) and the shadow it casts, drawn
// again where they no longer fit the layer's revision, place or density.
void bringKeptBodyUpToDate(Layer& layer, const cg::Rect& area, double density, int width, int height,
                           std::size_t leaves, bool shadowed)
{
    Layer::FlatPixels& kept = layer.flatPixels();
    std::uint64_t revision = bodyRevision(layer, leaves);
    if (keptBodyFits(kept, revision, leaves, area, density, width, height))
        return;
    const auto fresh = [&] {
        auto ctx =
            cg::BitmapContext::create(width, height, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, density);
        ctx->translateCTM(-area.minX(), -area.minY());
        return ctx;
    };
    auto body = fresh();
    drawOwnAndSublayers(layer, *body, std::nullopt, 0, layer.sublayers().size() - leaves);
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

// The trailing leaves drawn over the body into `pending`'s flat picture, the body copied under them as they need it.
void drawLeavesOverBody(Layer& layer, const cg::Rect& area, double density, std::size_t leaves, PendingBody& pending)
{
    const auto& sublayers = layer.sublayers();
    auto over = cg::BitmapContext::create(pending.flat, pending.width, pending.height, pending.stride,
                                          cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, density);
    over->translateCTM(-area.minX(), -area.minY());
    // Leaves that draw nothing but their pictures composite the first of them straight from the body.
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
}

// The flat picture over the kept shadow, as the body's group is painted over the shadow it cast: in place, and only
// beside each row's opaque run of the body, which covers the shadow.
void composeOverShadow(Layer::FlatPixels& kept, const PendingBody& pending)
{
    if (kept.opaqueRuns.empty())
        kept.opaqueRuns = opaqueRunsOf(kept.body);
    for (int y = 0; y < pending.height; ++y) {
        const auto [from, to] = kept.opaqueRuns[std::size_t(y)];
        // Plain names, not a structured binding: clang 14 refuses a lambda that captures one.
        const auto columns = pending.columns(y);
        const auto first = columns.first, last = columns.second;
        std::uint8_t* row = pending.flat + std::size_t(y) * pending.stride;
        const std::uint8_t* under = kept.shadow.row(y);
        const auto over = [&](int x0, int x1) {
            x0 = std::max(x0, first), x1 = std::min(x1, last);
            if (x1 > x0)
                composeOver(row + std::size_t(x0) * 4, under + std::size_t(x0) * 4, row + std::size_t(x0) * 4,
                            std::size_t(x1 - x0) * 4);
        };
        over(0, from);
        over(to, pending.width);
    }
}

} // namespace

// A turned layer's flat picture from the pictures it keeps, drawn as its body draws it: the trailing leaves over a
// copy of the rest, then that over its shadow. Kept while the layer's picture revision moves only with those
// leaves; false for a layer drawn otherwise (faded as a group, masked or clipped, with a border over its sublayers
// or a shadow cast by its drawing).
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
    bringKeptBodyUpToDate(layer, area, density, width, height, leaves, shadowed);
    Layer::FlatPixels& kept = layer.flatPixels();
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
    PendingBody pending{kept.body.data(), flat, stride, width, height};
    if (leavesDraw && read && read->size() == std::size_t(height))
        pending.read = read;
    drawLeavesOverBody(layer, area, density, leaves, pending);
    if (shadowed)
        composeOverShadow(kept, pending);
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

} // namespace compositing

} // namespace ca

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

// Whether a picture that lands at its own size is sampled too (one between device pixels) or left to cairo.
enum class OwnSize { LeftToCairo, Sampled };

bool drawResampled(const cg::Image& picture, const cg::Rect& drawn, cg::BitmapContext& ctx, OwnSize ownSize);

// A device copy lately made, by whichever layer: layers made afresh for the same picture (a list's cells, reused
// with a few pictures, or a page's view made again each time it shows) find the copy made for the same size, place
// within a device pixel and quality, which is everything the resampling reads, and the copy's opaque runs once a
// layer has found them. The copy follows from those alone: what is found is what would be made.
struct DeviceCopy {
    cg::Image source;
    double width = 0, height = 0;
    cg::InterpolationQuality quality = cg::InterpolationQuality::Default;
    double phaseX = 0, phaseY = 0;
    cg::Image pixels;
    std::vector<std::pair<int, int>> runs;
};

std::vector<DeviceCopy>& deviceCopiesLately()
{
    thread_local std::vector<DeviceCopy> lately;
    return lately;
}

bool sameWithin(double a, double b)
{
    return std::abs(a - b) < 1e-3;
}

// The copy lately made for the same draw, the most lately used first; null when none was.
DeviceCopy* deviceCopyLately(const cg::Image& source, double width, double height, cg::InterpolationQuality quality,
                             double phaseX, double phaseY)
{
    auto& lately = deviceCopiesLately();
    for (auto it = lately.begin(); it != lately.end(); ++it) {
        if (samePicture(it->source, source) && sameWithin(it->width, width) && sameWithin(it->height, height) &&
            it->quality == quality && sameWithin(it->phaseX, phaseX) && sameWithin(it->phaseY, phaseY)) {
            std::rotate(lately.begin(), it, it + 1);
            return &lately.front();
        }
    }
    return nullptr;
}

void keepDeviceCopy(DeviceCopy made)
{
    // Enough for the pictures of a screen of cells and the icons beside them. What is kept holds its picture as well
    // as the copy, beyond the layers' showing them: both are counted, to a few screens' worth, and a picture larger
    // than that alone is kept only by the layers that show it.
    constexpr std::size_t kKept = 64;
    constexpr std::size_t kKeptBytes = std::size_t(48) << 20;
    auto& lately = deviceCopiesLately();
    lately.insert(lately.begin(), std::move(made));
    std::size_t bytes = 0, kept = 0;
    while (kept < lately.size() && kept < kKept) {
        const std::size_t held = lately[kept].source.byteCount() + lately[kept].pixels.byteCount();
        if (bytes + held > kKeptBytes)
            break;
        bytes += held;
        ++kept;
    }
    lately.resize(kept);
}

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
    const auto same = sameWithin;
    Layer::DevicePixels& cache = layer.devicePixels();
    const cg::InterpolationQuality quality = ctx.interpolationQuality();
    const bool fits = samePicture(cache.source, contents) && same(cache.width, w) && same(cache.height, h) &&
                      cache.quality == quality;
    const bool inPlace = fits && same(cache.phaseX, fx) && same(cache.phaseY, fy);
    const bool resting = same(cache.lastPhaseX, fx) && same(cache.lastPhaseY, fy);
    // A layer whose pictures are rewritten in place by their maker shares no copy of them.
    const bool shared = !layer.rewritesItsPictures();
    if (!fits || (!inPlace && resting)) {
        if (const DeviceCopy* lately = shared ? deviceCopyLately(contents, w, h, quality, fx, fy) : nullptr) {
            cache.pixels = lately->pixels;
            if (!lately->runs.empty())
                layer.opaqueRows().of = lately->pixels, layer.opaqueRows().runs = lately->runs;
        } else {
            const int pw = int(std::ceil(fx + w - 1e-3)), ph = int(std::ceil(fy + h - 1e-3));
            if (pw <= 0 || ph <= 0 || std::uint64_t(pw) * std::uint64_t(ph) > cg::kMaxImagePixels)
                return false;
            auto resampled =
                cg::BitmapContext::create(pw, ph, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
            resampled->setInterpolationQuality(quality);
            resampled->drawImage(contents, {fx, fy, w, h});
            cache.pixels = cg::BitmapContext::takeImage(std::move(resampled));
            if (shared)
                keepDeviceCopy({contents, w, h, quality, fx, fy, cache.pixels, {}});
        }
        cache.source = contents;
        cache.width = w, cache.height = h, cache.quality = quality, cache.phaseX = fx, cache.phaseY = fy;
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
    if (!fadeOverAt(ctx, cache.pixels, ox, oy, &layer)) {
        if (!(bilinear && drawResampled(cache.pixels, shifted, ctx, OwnSize::Sampled)))
            ctx.drawImage(cache.pixels, shifted);
    } else if (const Layer::OpaqueRows& rows = layer.opaqueRows();
               shared && !rows.runs.empty() && samePicture(rows.of, cache.pixels)) {
        // The runs the layer found are the copy's, for the next layer that finds it.
        for (DeviceCopy& lately : deviceCopiesLately())
            if (samePicture(lately.pixels, cache.pixels) && lately.runs.empty())
                lately.runs = rows.runs;
    }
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

// Whether a draw of the layer's own contents into `dest` goes through a flipped but upright device space, onto a
// plain 32-bit image target clipped by whole pixels or not at all: the draws whose samples can be kept.
bool flippedOntoPlainTarget(Layer& layer, const cg::Image& contents, const cg::Rect& dest, cg::BitmapContext& ctx)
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
    return offX == 0 && offY == 0 && scaleX == 1 && scaleY == 1;
}

// The map from device space to user space that cairo holds (kept as the transforms were applied, not the inverse of
// the matrix), read back exactly, in cairo's order: xx, yx, xy, yy, x0, y0.
std::array<double, 6> deviceToUser(cairo_t* cr)
{
    double ix = 0, iy = 0, xx = 1, yx = 0, xy = 0, yy = 1;
    cairo_device_to_user(cr, &ix, &iy);
    cairo_device_to_user_distance(cr, &xx, &yx);
    cairo_device_to_user_distance(cr, &xy, &yy);
    return {xx, yx, xy, yy, ix, iy};
}

// The box a draw into `dest` covers: the clip's, the rectangle's and the target's pixels together.
PixelRect boxDrawn(cairo_t* cr, const cg::Rect& dest)
{
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, dest.minX(), dest.minY(), dest.width(), dest.height());
    cairo_clip(cr);
    cairo_identity_matrix(cr);
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr);
    const int bx = int(cx0), by = int(cy0);
    return {bx, by, int(cx1) - bx, int(cy1) - by};
}

// What cairo's pattern of `contents` drawn into `dest` gives each pixel of `box`, device space mapped to user space
// by `toUser`: sampled by cairo itself. Null where cairo could not.
cg::Image samplesOfFlipped(const cg::Image& contents, const cg::Rect& dest, const cg::BitmapContext& ctx,
                           const std::array<double, 6>& toUser, const PixelRect& box)
{
    const auto [xx, yx, xy, yy, ix, iy] = toUser;
    const auto [bx, by, bw, bh] = box;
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
        cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(bgra.data()), CAIRO_FORMAT_ARGB32, bgra.width(),
                                            bgra.height(), int(bgra.bytesPerRow()));
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, filterFor(ctx.interpolationQuality()));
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
    cg::Image kept;
    if (cairo_surface_status(samples) == CAIRO_STATUS_SUCCESS) {
        const int stride = cairo_image_surface_get_stride(samples);
        const unsigned char* data = cairo_image_surface_get_data(samples);
        std::vector<std::uint8_t> pixels(std::size_t(bw) * std::size_t(bh) * 4);
        for (int row = 0; row < bh; ++row)
            std::memcpy(pixels.data() + std::size_t(row) * std::size_t(bw) * 4,
                        data + std::size_t(by + row) * std::size_t(stride) + std::size_t(bx) * 4, std::size_t(bw) * 4);
        kept = cg::Image::create(bw, bh, cg::PixelFormat::BGRA8Premultiplied, std::move(pixels));
    }
    cairo_surface_destroy(samples);
    return kept;
}

// The kept samples of `box` composited in the pattern's place under the same clip and fade: the pixels wholly inside
// the rectangle's clip on the device faded over a flat picture's pending body in one pass, and those its edges cut, a
// band at most one pixel wide (or all of them, where there is no pending body), drawn by cairo through the clip.
void compositeFlippedSamples(cg::BitmapContext& ctx, const cg::Image& samplesKept, const cg::Rect& dest,
                             const PixelRect& box)
{
    cairo_t* cr = ctx.cairo();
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
    if (ix1 > ix0 && iy1 > iy0 && fadeOverPendingBody(ctx, samplesKept, box.x, box.y, ix0, iy0, ix1, iy1)) {
        const double ox0 = std::floor(ix0 == x0 ? ix0 : x0), ox1 = std::ceil(ix1 == x1 ? ix1 : x1);
        const double oy0 = std::floor(iy0 == y0 ? iy0 : y0), oy1 = std::ceil(iy1 == y1 ? iy1 : y1);
        for (const std::array<double, 4>& edge : {std::array<double, 4>{ox0, oy0, ix0, oy1},
                                                  {ix1, oy0, ox1, oy1},
                                                  {ix0, oy0, ix1, iy0},
                                                  {ix0, iy1, ix1, oy1}})
            if (edge[2] > edge[0] && edge[3] > edge[1])
                edges.push_back(edge);
        if (edges.empty())
            return;
    }
    // Drawn over by cairo: the whole body first.
    bringBodyUpToDate(ctx);
    cairo_surface_t* samples =
        cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(samplesKept.data()), CAIRO_FORMAT_ARGB32,
                                            box.width, box.height, int(samplesKept.bytesPerRow()));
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
    cairo_set_source_surface(cr, samples, box.x, box.y);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr, ctx.alpha());
    cairo_restore(cr);
    cairo_surface_finish(samples);
    cairo_surface_destroy(samples);
}

// Contents in a flipped device space (a layer turned by half a turn, or mirrored) take pixman's general sampling
// path, which is slow. What that path samples for each pixel depends only on the picture, the pattern's map from
// device space and the box of pixels the draw covers (cairo fixes its rounding of the map at the box's centre):
// so the same pattern is sampled once, by cairo, over the same box, and kept; each draw composites those samples
// in the pattern's place under the same clip and fade, which gives the same pixels. Only once the same draw is
// asked for twice: a draw made once is not sampled twice.
bool drawFlippedFromSamples(Layer& layer, const cg::Image& contents, const cg::Rect& dest, cg::BitmapContext& ctx)
{
    if (!flippedOntoPlainTarget(layer, contents, dest, ctx))
        return false;
    cairo_t* cr = ctx.cairo();
    const std::array<double, 6> toUser = deviceToUser(cr);
    const PixelRect box = boxDrawn(cr, dest);
    if (box.width <= 0 || box.height <= 0)
        return true; // nothing of it lands
    const cg::InterpolationQuality quality = ctx.interpolationQuality();
    Layer::SampledPixels& kept = layer.sampledPixels();
    const bool same = samePicture(kept.source, contents) && kept.dest == dest && kept.toUser == toUser &&
                      kept.x == box.x && kept.y == box.y && kept.width == box.width && kept.height == box.height &&
                      kept.quality == quality;
    if (!same) {
        kept = {contents, dest, toUser, box.x, box.y, box.width, box.height, quality, {}};
        return false;
    }
    if (!kept.pixels) {
        kept.pixels = samplesOfFlipped(contents, dest, ctx, toUser, box);
        if (!kept.pixels)
            return false;
    }
    compositeFlippedSamples(ctx, kept.pixels, dest, box);
    return true;
}

} // namespace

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

namespace {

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

// Where a picture sampled for the device lands: the box of device pixels from (`x0`, `y0`) to (`x1`, `y1`) that it
// covers within the clip, the part from (`ix0`, `iy0`) to (`ix1`, `iy1`) wholly inside its rectangle (where
// `inside`), and where each device pixel samples it.
struct SampledBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    bool inside = false;
    SampleAxis across, down;
    int width() const { return int(x1 - x0); }
    int height() const { return int(y1 - y0); }
};

// Whether the picture is sampled here, and where: `Elsewhere` for a draw left to the caller, `NothingShows` where no
// pixel of it lies in the clip.
enum class SampledFit { Elsewhere, NothingShows, Box };

SampledFit sampledBoxOf(const cg::Image& picture, const cg::Rect& drawn, cg::BitmapContext& ctx, OwnSize ownSize,
                        SampledBox& box)
{
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (ctx.yDown() < 0 || m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0 ||
        ctx.blendMode() != cg::BlendMode::Normal || picture.format() != cg::PixelFormat::BGRA8Premultiplied ||
        picture.bytesPerRow() % 4 != 0 || !(drawn.width() > 0) || !(drawn.height() > 0))
        return SampledFit::Elsewhere;
    const int w = picture.width(), h = picture.height();
    // The picture's rectangle on the device, as cairo maps it.
    const double left = drawn.minX() * m.xx + m.x0, right = drawn.maxX() * m.xx + m.x0;
    const double top = drawn.minY() * m.yy + m.y0, bottom = drawn.maxY() * m.yy + m.y0;
    const DeviceExtents c = deviceClipExtents(cr);
    const double x0 = std::max(std::floor(left), std::floor(c.x0)), x1 = std::min(std::ceil(right), std::ceil(c.x1));
    const double y0 = std::max(std::floor(top), std::floor(c.y0)), y1 = std::min(std::ceil(bottom), std::ceil(c.y1));
    if (!(x1 > x0 && y1 > y0))
        return SampledFit::NothingShows;
    const double bw = x1 - x0, bh = y1 - y0;
    if (bw * bh > double(cg::kMaxImagePixels) || std::abs(x0) > 1e7 || std::abs(y0) > 1e7)
        return SampledFit::Elsewhere;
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
        return SampledFit::Elsewhere;
    const SampleAxis across = axis(left, right, w, x0), down = axis(top, bottom, h, y0);
    // Shown at its own size, it is copied as it is.
    if (across.step == 65536 && down.step == 65536 && ownSize == OwnSize::LeftToCairo)
        return SampledFit::Elsewhere;
    const double ix0 = std::max(x0, std::ceil(left)), ix1 = std::min(x1, std::floor(right));
    const double iy0 = std::max(y0, std::ceil(top)), iy1 = std::min(y1, std::floor(bottom));
    box = {x0, y0, x1, y1, ix0, iy0, ix1, iy1, ix1 > ix0 && iy1 > iy0, across, down};
    return SampledFit::Box;
}

// Room for `count` samples, kept from frame to frame on the compositing thread (as large as the largest box sampled
// there): a moving picture is sampled anew every frame. Left unfilled: every pixel is sampled.
std::uint32_t* samplesRoom(std::size_t count)
{
    struct Samples {
        std::unique_ptr<std::uint32_t[]> pixels;
        std::size_t capacity = 0;
    };
    thread_local Samples samples;
    if (samples.capacity < count) {
        samples.pixels.reset(new std::uint32_t[count]);
        samples.capacity = count;
    }
    return samples.pixels.get();
}

// The box sampled into `samplesKept` (rows `box.width()` pixels long), each row inside the picture's rectangle
// composited inside `boxes` as it is sampled, while it is in the cache: only the edges' samples are kept, for cairo.
void sampleCompositingInside(cg::BitmapContext& ctx, const PixelPlane& plane, const SampledBox& box,
                             const std::vector<PixelRect>& boxes, std::uint8_t* samplesKept)
{
    const int sw = box.width(), sh = box.height();
    const std::size_t keptStride = std::size_t(sw) * 4;
    const unsigned fade = cairoFade(ctx.alpha());
    cairo_surface_t* target = cairo_get_target(ctx.cairo());
    cairo_surface_flush(target);
    std::uint8_t* const out = cairo_image_surface_get_data(target);
    const std::size_t outStride = std::size_t(cairo_image_surface_get_stride(target));
    const int ox = int(box.x0), oy = int(box.y0), inFrom = int(box.ix0) - ox, inTo = int(box.ix1) - ox;
    sampleScaledRows(plane, box.across, box.down, sw, sh, [&](int j, const std::uint8_t* row) {
        const int at = oy + j;
        std::uint8_t* keptRow = samplesKept + std::size_t(j) * keptStride;
        if (at < box.iy0 || at >= box.iy1) {
            std::memcpy(keptRow, row, keptStride);
            return;
        }
        std::memcpy(keptRow, row, std::size_t(inFrom) * 4);
        std::memcpy(keptRow + std::size_t(inTo) * 4, row + std::size_t(inTo) * 4, std::size_t(sw - inTo) * 4);
        if (fade == 0)
            return;
        for (const PixelRect& part : boxes) {
            if (at < part.y || at >= part.y + part.height)
                continue;
            std::uint8_t* to = out + std::size_t(at) * outStride + std::size_t(part.x) * 4;
            composeFadedOver(row + std::size_t(part.x - ox) * 4, fade, to, to, std::size_t(part.width) * 4);
        }
    });
    cairo_surface_mark_dirty(target);
}

// The samples composited one to a pixel by cairo under the context's clip and alpha: the part inside the picture's
// rectangle under a clip on whole pixels, unless `insideDone`, and the edges around it under the rectangle `drawn`
// itself, antialiased as drawImage clips it.
void compositeSampledParts(cg::BitmapContext& ctx, std::uint8_t* samplesKept, const SampledBox& box,
                           const cg::Rect& drawn, bool insideDone)
{
    cairo_t* cr = ctx.cairo();
    const int sw = box.width(), sh = box.height();
    const double bw = box.x1 - box.x0, bh = box.y1 - box.y0;
    cairo_surface_t* sampled = cairo_image_surface_create_for_data(samplesKept, CAIRO_FORMAT_ARGB32, sw, sh, sw * 4);
    std::vector<cg::Rect> parts;
    if (box.inside) {
        parts = {{box.x0, box.y0, bw, box.iy0 - box.y0},
                 {box.x0, box.iy1, bw, box.y1 - box.iy1},
                 {box.x0, box.iy0, box.ix0 - box.x0, box.iy1 - box.iy0},
                 {box.ix1, box.iy0, box.x1 - box.ix1, box.iy1 - box.iy0}};
    } else {
        parts = {{box.x0, box.y0, bw, bh}};
    }
    const auto composite = [&](const cg::Rect& part, bool edge) {
        if (part.width() <= 0 || part.height() <= 0)
            return;
        ctx.saveGState();
        if (edge)
            ctx.clipToRect(drawn);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, part.minX(), part.minY(), part.width(), part.height());
        cairo_clip(cr);
        cairo_set_source_surface(cr, sampled, box.x0, box.y0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_paint_with_alpha(cr, ctx.alpha());
        ctx.restoreGState();
    };
    if (box.inside && !insideDone)
        composite({box.ix0, box.iy0, box.ix1 - box.ix0, box.iy1 - box.iy0}, false);
    for (const cg::Rect& part : parts)
        composite(part, true);
    cairo_surface_finish(sampled);
    cairo_surface_destroy(sampled);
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
    SampledBox box;
    switch (sampledBoxOf(picture, drawn, ctx, ownSize, box)) {
    case SampledFit::Elsewhere:
        return false;
    case SampledFit::NothingShows:
        return true;
    case SampledFit::Box:
        break;
    }
    const int sw = box.width(), sh = box.height();
    std::uint32_t* const samples = samplesRoom(std::size_t(sw) * std::size_t(sh));
    std::uint8_t* const samplesKept = reinterpret_cast<std::uint8_t*>(samples);
    const PixelPlane plane{reinterpret_cast<const std::uint32_t*>(picture.data()), picture.width(), picture.height(),
                           picture.bytesPerRow()};
    // The pixels wholly inside the picture's rectangle are composited under a clip on whole pixels, which cairo
    // composites in one pass; those its edges cut, a band at most one pixel wide, under the rectangle itself,
    // antialiased as drawImage clips it.
    const auto boxes =
        box.inside ? targetBoxes(ctx, int(box.ix0), int(box.iy0), int(box.ix1), int(box.iy1)) : std::nullopt;
    if (boxes)
        sampleCompositingInside(ctx, plane, box, *boxes, samplesKept);
    else
        sampleScaled(plane, box.across, box.down, samples, sw, sh, std::size_t(sw) * 4);
    compositeSampledParts(ctx, samplesKept, box, drawn, boxes.has_value());
    return true;
}

} // namespace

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

} // namespace compositing

} // namespace ca

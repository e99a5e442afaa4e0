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

} // namespace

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
std::optional<std::vector<cairo_rectangle_t>> deviceClipRectangles(cairo_t* cr, std::optional<DeviceExtents> within)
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

namespace {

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

} // namespace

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

void drawLayerInSuperlayer(Layer& layer, cg::BitmapContext& ctx)
{
    if (layer.isHidden() || layer.opacity() <= 0 || outsideDamage(layer, ctx)) {
        return;
    }
    const Transform3D t = layer.transform3DToSuperlayer();
    if (hasPerspective(t)) {
        drawProjected(layer, t, ctx);
        return;
    }
    ctx.saveGState();
    ctx.concatCTM(t.affineTransform());
    drawLayerContent(layer, ctx);
    ctx.restoreGState();
}

namespace {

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

} // namespace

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

namespace {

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

} // namespace

thread_local PaintedBackground paintedBackground;

namespace {

bool backgroundAlreadyPainted(const Layer& layer, cg::BitmapContext& ctx)
{
    return &layer == paintedBackground.layer && cairo_get_target(ctx.cairo()) == paintedBackground.target;
}

} // namespace

// The background, contents and shape the layer draws and its sublayers from `first` up to `last`, clipped to its
// bounds when it masks to them. `contents`, when given, are what the layer composites, already asked for.
void drawOwnAndSublayers(Layer& layer, cg::BitmapContext& ctx, std::optional<cg::Image> contents, std::size_t first,
                         std::size_t last)
{
    ctx.saveGState();
    // Made only for a layer that clips to it or fills it: most layers of a tree do neither.
    std::optional<cg::Path> shape;
    const auto outlined = [&]() -> const cg::Path& {
        if (!shape)
            shape = outline(layer, 0);
        return *shape;
    };
    if (layer.masksToBounds()) {
        ctx.beginPath();
        ctx.addPath(outlined());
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
            ctx.fill(outlined());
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
    // A layer only placed is a translation, never turned: its transform to the superlayer is not made for that.
    std::size_t turned = 0;
    for (std::size_t i = from; i < end; ++i)
        turned +=
            !sublayers[i]->transform().isIdentity() && hasPerspective(sublayers[i]->transform3DToSuperlayer()) ? 1 : 0;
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

} // namespace compositing

} // namespace ca

#include "platform/ca/Compositor.h"

#include "platform/ca/Layer.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Blur.h"
#include "platform/graphics/ImageDrawing.h"
#include "platform/graphics/Path.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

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

bool samePicture(const cg::Image& a, const cg::Image& b)
{
    return a.data() == b.data() && a.width() == b.width() && a.height() == b.height() && a.format() == b.format() &&
           a.bytesPerRow() == b.bytesPerRow() && a.orientation() == b.orientation();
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
        cache.pixels = resampled->makeImage();
    }
    cache.lastPhaseX = fx, cache.lastPhaseY = fy;
    // The copy's origin in device pixels: a whole pixel when in place, else shifted by the change of phase.
    const double ox = x - cache.phaseX, oy = y - cache.phaseY;
    ctx.drawImage(cache.pixels,
                  {(ox - m.x0) / m.xx, (oy - m.y0) / m.yy, cache.pixels.width() / m.xx, cache.pixels.height() / m.yy});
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
    if (image.isResizable() || !drawAtDevicePixels(layer, image, dest, ctx))
        cg::drawImageInRect(ctx, image, dest);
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
    const int w = px1 - px0, h = py1 - py0;
    const cg::Color c = layer.shadowColor();
    const double strength = c.alpha * layer.shadowOpacity();
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = data + std::size_t(py0 + y) * stride + std::size_t(px0) * 4;
        std::uint8_t* out = pixels.data() + std::size_t(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            const double a = row[4 * x + 3] / 255.0 * strength;
            out[4 * x] = std::uint8_t(std::lround(c.blue * a * 255));
            out[4 * x + 1] = std::uint8_t(std::lround(c.green * a * 255));
            out[4 * x + 2] = std::uint8_t(std::lround(c.red * a * 255));
            out[4 * x + 3] = std::uint8_t(std::lround(a * 255));
        }
    }
    cg::Image shadow = cg::Image::create(w, h, cg::PixelFormat::BGRA8Premultiplied, std::move(pixels));
    double unitX = 1, unitY = 0;
    cairo_user_to_device_distance(cr, &unitX, &unitY);
    const double pixelsPerPoint = std::hypot(unitX, unitY);
    // The radius spans about two deviations of the blur.
    if (layer.shadowRadius() > 0)
        shadow = cg::gaussianBlur(shadow, layer.shadowRadius() / 2 * pixelsPerPoint);
    double shiftX = layer.shadowOffset().width, shiftY = layer.shadowOffset().height;
    cairo_user_to_device_distance(cr, &shiftX, &shiftY);
    cg::Image bgra = shadow.converted(cg::PixelFormat::BGRA8Premultiplied);
    cairo_surface_t* src =
        cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(bgra.data()), CAIRO_FORMAT_ARGB32, bgra.width(),
                                            bgra.height(), int(bgra.bytesPerRow()));
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, src, px0 - offX + shiftX, py0 - offY + shiftY);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(src);
}

void drawLayerInSuperlayer(Layer& layer, cg::BitmapContext& ctx)
{
    if (layer.isHidden() || layer.opacity() <= 0) {
        return;
    }
    ctx.saveGState();
    ctx.concatCTM(layer.transformToSuperlayer());
    drawLayerContent(layer, ctx);
    ctx.restoreGState();
}

void drawLayerContent(Layer& layer, cg::BitmapContext& ctx)
{
    layer.displayIfNeeded();
    bool group = layer.opacity() < 1;
    if (group) {
        ctx.setAlpha(layer.opacity());
        ctx.beginTransparencyLayer();
    }
    cairo_t* cr = ctx.cairo();
    // The shadow is cast by everything the layer draws; a layer that masks to its bounds casts none.
    const bool shadowed = layer.shadowOpacity() > 0 && layer.shadowColor().alpha > 0 && !layer.masksToBounds();
    if (shadowed)
        cairo_push_group(cr);
    // A mask takes the coverage of everything the layer draws, its border included.
    bool masked = layer.mask() != nullptr;
    if (masked)
        cairo_push_group(cr);
    ctx.saveGState();
    cg::Path shape = outline(layer, 0);
    if (layer.masksToBounds()) {
        ctx.beginPath();
        ctx.addPath(shape);
        ctx.clip();
    }
    if (auto color = layer.backgroundColor(); color && color->alpha > 0) {
        ctx.setFillColor(*color);
        ctx.fill(shape);
    }
    cg::Image contents;
    if (!layer.drawForCompositing(ctx)) {
        contents = layer.contentsForCompositing();
    }
    if (contents && layer.bounds().width() > 0 && layer.bounds().height() > 0) {
        ctx.saveGState();
        ctx.setInterpolationQuality(cg::InterpolationQuality::Medium);
        drawContents(layer, contents, ctx);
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
    for (const auto& sub : layer.sublayers()) {
        drawLayerInSuperlayer(*sub, ctx);
    }
    ctx.restoreGState();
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
        if (layer.shadowPath() && !layer.shadowPath()->isEmpty()) {
            cairo_push_group(cr);
            ctx.saveGState();
            ctx.setFillColor({0, 0, 0, 1});
            ctx.fill(*layer.shadowPath());
            ctx.restoreGState();
            cairo_pattern_t* pathCoverage = cairo_pop_group(cr);
            drawShadow(layer, ctx, pathCoverage);
            cairo_pattern_destroy(pathCoverage);
        } else {
            drawShadow(layer, ctx, drawn);
        }
        cairo_save(cr);
        cairo_set_source(cr, drawn);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_pattern_destroy(drawn);
    }
    if (group) {
        ctx.endTransparencyLayer();
        ctx.setAlpha(1);
    }
}

} // namespace

cg::Image Compositor::renderImage(Layer& root, double scale)
{
    cg::Rect b = root.bounds();
    int w = std::max(1, static_cast<int>(std::ceil(b.width() * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(b.height() * scale)));
    auto ctx = cg::BitmapContext::create(w, h, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, scale);
    ctx->translateCTM(-b.minX(), -b.minY());
    renderInContext(root, *ctx);
    return ctx->makeImage();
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

} // namespace ca

#include "platform/ca/Compositor.h"

#include "platform/ca/Layer.h"
#include "platform/graphics/BitmapContext.h"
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
    // A mask takes the coverage of everything the layer draws, its border included.
    cairo_t* cr = ctx.cairo();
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
        ctx.drawImage(contents, layer.bounds());
        ctx.restoreGState();
    }
    if (auto* shapeLayer = dynamic_cast<ShapeLayer*>(&layer);
        shapeLayer && shapeLayer->fillColor() && !shapeLayer->path().isEmpty()) {
        ctx.saveGState();
        ctx.setFillColor(*shapeLayer->fillColor());
        ctx.fill(shapeLayer->path());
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

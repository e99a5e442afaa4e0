/*
 * Draws figures, images and rectangles into a Core Graphics bitmap context. Figures and images are
 * dispatched through visitors, and raster images come back to drawRasterImage, which may take a
 * prepared copy from the cache. Without a context the drawing calls do nothing. The cache keeps
 * its copy for as long as some marking pass still counts as having used it.
 */
#include "engine/renderer/AppleQuartzContext.h"

#include "engine/shapes/Figure.h"
#include "engine/shapes/Image.h"
#include "engine/shapes/ImageProvider.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

namespace renderer {
namespace {

cg::Color colorOf(const geom::Vector<4, float>& c)
{
    return cg::Color{c[0], c[1], c[2], c[3]};
}

// Replaces the context's current path with one subpath per curve that has points. A degree of 1
// gives straight lines; any other degree is read as cubic.
void addPath(cg::BitmapContext& context, const shapes::Path& path)
{
    cg::Path outline;
    for (const shapes::Curve& curve : path) {
        if (curve.points.empty()) {
            continue;
        }
        const auto& p = curve.points;
        outline.moveTo(p[0][0], p[0][1]);
        if (curve.degree == 1) {
            for (std::size_t i = 1; i < p.size(); ++i) {
                outline.lineTo(p[i][0], p[i][1]);
            }
        } else {
            // Takes three points per cubic after the start point: 7 points give two curves, while
            // with 6 the last two are left out because i + 2 reaches the size.
            for (std::size_t i = 1; i + 2 < p.size(); i += 3) {
                outline.curveTo(p[i][0], p[i][1], p[i + 1][0], p[i + 1][1], p[i + 2][0], p[i + 2][1]);
            }
        }
    }
    context.beginPath();
    context.addPath(outline);
}

class PaintVisitor : public shapes::PaintLayer::ConstVisitor {
public:
    PaintVisitor(cg::BitmapContext& context, const shapes::Path& path, bool ignoreBlending)
        : context_(context), path_(path), ignoreBlending_(ignoreBlending)
    {
    }

    void visitPaintLayer(const shapes::FillLayer& layer) const override
    {
        addPath(context_, path_);
        setPaint(layer.color(), layer.blendMode(), &cg::BitmapContext::setFillColor);
        context_.fillPath();
    }

    void visitPaintLayer(const shapes::StrokeLayer& layer) const override
    {
        addPath(context_, path_);
        setPaint(layer.color(), layer.blendMode(), &cg::BitmapContext::setStrokeColor);
        context_.setLineCap(cg::LineCap::Round);
        context_.setLineJoin(cg::LineJoin::Round);
        context_.setLineWidth(layer.width());
        context_.strokePath();
    }

private:
    void setPaint(const geom::Vector<4, float>& color, const shapes::BlendModeDefinition* mode,
                  void (cg::BitmapContext::*setColor)(const cg::Color&)) const
    {
        // Erasing is the one blend mode treated specially; other modes paint as Normal. With
        // ignoreBlending_ set, an eraser layer paints its own colour as well. An erase colour of
        // alpha 0.25 keeps 0.75 of what lies beneath.
        if (!ignoreBlending_ && mode == shapes::BlendModeErase::get()) {
            // Scales what the shape covers by 1 − alpha and leaves the rest alone.
            (context_.*setColor)(cg::Color{0, 0, 0, color[3]});
            context_.setBlendMode(cg::BlendMode::DestinationOut);
        } else {
            (context_.*setColor)(colorOf(color));
            context_.setBlendMode(cg::BlendMode::Normal);
        }
    }

    cg::BitmapContext& context_;
    const shapes::Path& path_;
    bool ignoreBlending_;
};

// Carries the opacity through the provider's visit and hands the raster back to the context, with
// the provider's uid as the cache key. A provider that yields no image draws nothing.
class ImageVisitor : public shapes::ImageProvider::DataVisitor {
public:
    ImageVisitor(AppleQuartzContext& context, float opacity) : context_(context), opacity_(opacity) {}

    void visitProvider(shapes::ImageProvider&) override {}
    // No PDF renderer stands behind this layer: a page draws nothing.
    void visitProvider(shapes::ImageProvider&, const shapes::ImageProvider::PDFData&) override {}
    void visitProvider(shapes::ImageProvider& provider, const shapes::ImageProvider::RasterData& data) override
    {
        if (std::shared_ptr<const cg::Image> image = data.createCGImage()) {
            context_.drawRasterImage(static_cast<unsigned long>(provider.uid()), *image, opacity_);
        }
    }

private:
    AppleQuartzContext& context_;
    float opacity_;
};

} // namespace

AppleQuartzContext::AppleQuartzContext() = default;
AppleQuartzContext::~AppleQuartzContext() = default;

// Saves the whole graphics state, not just the matrix, so colours and line settings changed before
// the matching popMatrix are undone too. Calls must pair up.
void AppleQuartzContext::pushMatrix(const geom::Affinity<float>& m)
{
    if (!context_) {
        return;
    }
    context_->saveGState();
    // Our affinity maps x to a·x + b·y + tx; Core Graphics' to a·x + c·y + tx.
    context_->concatCTM(cg::AffineTransform{m.a, m.c, m.b, m.d, m.tx, m.ty});
}

void AppleQuartzContext::popMatrix()
{
    if (context_) {
        context_->restoreGState();
    }
}

void AppleQuartzContext::beginLayer(float opacity)
{
    if (context_) {
        // Set before the layer opens, so the opacity applies once to the finished group:
        // overlapping shapes inside do not show through one another.
        context_->setAlpha(opacity);
        context_->beginTransparencyLayer();
    }
}

void AppleQuartzContext::endLayer()
{
    if (context_) {
        context_->endTransparencyLayer();
    }
}

void AppleQuartzContext::draw(const shapes::Simulation&) {}

void AppleQuartzContext::draw(const shapes::Figure& figure)
{
    if (context_) {
        figure.paint().visit(PaintVisitor(*context_, figure.path(), ignoreBlending_));
    }
}

void AppleQuartzContext::draw(const shapes::Image& image, const geom::Affinity<float>& transform, float opacity)
{
    pushMatrix(transform);
    if (shapes::ImageProvider* provider = image.provider()) {
        ImageVisitor visitor(*this, opacity);
        provider->visit(visitor);
    }
    popMatrix();
}

void AppleQuartzContext::drawRasterImage(unsigned long uid, const cg::Image& image, float opacity)
{
    if (!context_ || image.isNull()) {
        return;
    }
    // The alpha is set inside a saved state so that it does not carry over to later drawing; a
    // fully opaque image skips the save and restore.
    const bool faded = opacity != 1.0f;
    if (faded) {
        context_->saveGState();
        context_->setAlpha(opacity);
    }
    // Null when there is no cache or no layer could be made; the image is then drawn directly, at
    // its own size.
    std::shared_ptr<const cg::Image> layer = cache_ ? cache_->textureFor(uid, image, *context_) : nullptr;
    if (layer) {
        context_->drawImage(*layer, cg::Rect(0, 0, layer->width(), layer->height()));
    } else {
        context_->drawImage(image, cg::Rect(0, 0, image.width(), image.height()));
    }
    if (faded) {
        context_->restoreGState();
    }
}

void AppleQuartzContext::fillRect(float x, float y, float w, float h, const geom::Vector<4, float>& color)
{
    if (context_) {
        context_->setFillColor(colorOf(color));
        context_->fillRect(cg::Rect(x, y, w, h));
    }
}

void AppleQuartzContext::strokeRect(float x, float y, float w, float h, float width,
                                    const geom::Vector<4, float>& color)
{
    if (context_) {
        context_->setStrokeColor(colorOf(color));
        // A width of 0 is drawn as 1.
        context_->setLineWidth(width == 0 ? 1 : width);
        context_->strokeRect(cg::Rect(x, y, w, h));
    }
}

// Cache.

unsigned AppleQuartzContext::Cache::acquireMark()
{
    if (!freeMarks_) {
        return 0;
    }
    const std::uint32_t mark = freeMarks_ & (~freeMarks_ + 1);
    freeMarks_ &= ~mark;
    return mark;
}

void AppleQuartzContext::Cache::releaseMark(unsigned mark)
{
    freeMarks_ |= mark;
}

// Forgets this mark's earlier use, so that after the pass its bit tells whether this pass needed
// the cache. textureFor sets the bit again.
void AppleQuartzContext::Cache::beginMarking(unsigned mark)
{
    currentMark_ = mark;
    usedMarks_ &= ~mark;
}

void AppleQuartzContext::Cache::endMarking()
{
    currentMark_ = 0;
    // Layers go only when no mark's latest pass used them. With marks 01 and 10 both in use, a
    // pass of 01 that draws no image leaves 10 and the layers stay; a like pass of 10 then clears
    // them.
    if (!usedMarks_) {
        layers_.clear();
    }
}

// A hit depends on the uid alone, so an image with changed pixels needs a new uid to be rendered
// afresh. The shared pointer keeps a layer alive for its holder even after the cache drops it.
std::shared_ptr<const cg::Image> AppleQuartzContext::Cache::textureFor(unsigned long uid, const cg::Image& image,
                                                                       cg::BitmapContext& context)
{
    const unsigned long key = uid + 1;
    auto found = layers_.find(key);
    if (found != layers_.end()) {
        usedMarks_ |= currentMark_;
        return found->second;
    }
    // A miss empties the cache first, so it holds just the newest layer, and two images drawn in
    // turn are rendered each time. The use bits go too, since they spoke of the dropped layer. If
    // the new layer cannot be created, the cache stays empty.
    layers_.clear();
    usedMarks_ = 0;
    // A layer in the target's pixel format, so drawing it is a plain copy.
    std::unique_ptr<cg::BitmapContext> layer =
        cg::BitmapContext::create(image.width(), image.height(), context.format());
    if (!layer) {
        return nullptr;
    }
    layer->drawImage(image, cg::Rect(0, 0, image.width(), image.height()));
    auto rendered = std::make_shared<const cg::Image>(layer->makeImage());
    layers_[key] = rendered;
    usedMarks_ |= currentMark_;
    return rendered;
}

} // namespace renderer

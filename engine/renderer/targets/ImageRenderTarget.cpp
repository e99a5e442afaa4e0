/*
 * Draws content into an off-screen image through one of two back ends picked at construction: a
 * CPU pixel buffer drawn with Core Graphics, or a GPU texture. After initialize fixes the pixel
 * size, background and content calls draw into that store, and readPixels or newCGImage takes the
 * result out. The textured side also has a CPU view of its texture: GPU steps set copyBehind_, and
 * steps that draw into or lock the view synchronize it first. Before initialize, background calls
 * draw nothing and reads give 0 or null.
 */
#include "engine/renderer/targets/ImageRenderTarget.h"

#include "engine/base/Fault.h"
#include "engine/gpu/GLCoreGraphicsTarget.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/AppleQuartzContext.h"
#include "engine/renderer/ContentDescriptor.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/textured/TexturedContextGroup.h"
#include "engine/renderer/textured/TexturedSurface.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace renderer {

namespace {

using BufferName = gpu::RenderContext::BufferName;

// Both back ends throw this text, so a second initialize fails alike whichever was picked.
constexpr const char* kAlreadyInitialized = "ImageRenderTarget::initialize - already initialized";

// The two middle terms change places. Core Graphics computes x' = a*x + c*y + tx, so m.b, the
// weight of y in x', has to go third.
cg::AffineTransform toCG(const geom::Affinity<float>& m)
{
    return cg::AffineTransform{m.a, m.c, m.b, m.d, m.tx, m.ty};
}

// A missing or unreadable background image draws nothing.
cg::Image loadImage(const std::string& path)
{
    // Callers test the result with isNull, so a decoding failure ends here as a log line and the
    // rest of the picture is still drawn.
    try {
        return cg::decodeImageFile(path);
    } catch (const std::exception& e) {
        ns::logDebug("Background image " + path + " not drawn: " + e.what());
        return {};
    }
}

// Shared by both back ends. The matrix is applied inside a saved graphics state, so a second
// content draw starts from the bitmap's own matrix and not from the product of both.
void drawUnbounded(const Content& content, cg::BitmapContext& bitmap, const geom::Affinity<float>& m)
{
    bitmap.saveGState();
    bitmap.concatCTM(toCG(m));
    AppleQuartzContext quartz;
    quartz.setCGContext(&bitmap);
    content.draw(quartz, geom::Box<float>::unbounded());
    quartz.setCGContext(nullptr);
    bitmap.restoreGState();
}

} // namespace

// ---- ImageRenderTarget

ImageRenderTarget::ImageRenderTarget(bool textured) : textured_(textured)
{
    // Only the textured choice asks for the process-wide factory, so a vector target needs no GPU
    // context.
    if (textured) {
        impl_ = std::make_unique<Impl::Textured>(GPUTargetFactory::instance());
    } else {
        impl_ = std::make_unique<Impl::Vector>();
    }
}

ImageRenderTarget::~ImageRenderTarget() = default;

// Callers must read the size from the result, not assume the one they asked for: a 200 by 100
// store asked for 200 by 50 comes back as 200 by 100. Null means there were no pixels or the
// resize was refused.
std::unique_ptr<cg::Image> ImageRenderTarget::Impl::newCGImage(unsigned long width, unsigned long height)
{
    std::unique_ptr<cg::Image> image = newImageFromBackingStore();
    if (!image) {
        return nullptr;
    }
    if ((unsigned long)image->width() == width || (unsigned long)image->height() == height) {
        return image;
    }
    return newResizedImage(*image, width, height);
}

// Stretches the image to fill the new size without keeping its proportions: 200 by 100 asked for
// as 50 by 50 is squeezed sideways. A null image, a zero side or a side above the limit gives
// null.
std::unique_ptr<cg::Image> ImageRenderTarget::Impl::newResizedImage(const cg::Image& image, unsigned long width,
                                                                    unsigned long height)
{
    if (image.isNull() || width == 0 || height == 0 || width > cg::kMaxImageSide || height > cg::kMaxImageSide) {
        return nullptr;
    }
    // A source without alpha is redrawn into an RGBA bitmap; one with alpha keeps its own format.
    const cg::PixelFormat format = cg::hasAlpha(image.format()) ? image.format() : cg::PixelFormat::RGBA8Premultiplied;
    auto context = cg::BitmapContext::create(int(width), int(height), format);
    if (!context) {
        return nullptr;
    }
    context->setInterpolationQuality(cg::InterpolationQuality::High);
    context->drawImage(image, cg::Rect{0, 0, double(width), double(height)});
    return std::make_unique<cg::Image>(context->makeImage());
}

// Null is passed on as null, so a non-null result always holds an image that newCGImage delivered.
std::shared_ptr<const cg::Image> ImageRenderTarget::Impl::getAppleImage(unsigned long width, unsigned long height)
{
    std::unique_ptr<cg::Image> image = newCGImage(width, height);
    if (!image) {
        return nullptr;
    }
    return std::make_shared<const cg::Image>(std::move(*image));
}

// ---- Vector

ImageRenderTarget::Impl::Vector::Vector() = default;
// Defined here because the header only forward-declares cg::BitmapContext, and deleting bitmap_
// needs the full type.
ImageRenderTarget::Impl::Vector::~Vector() = default;

void ImageRenderTarget::Impl::Vector::initialize(unsigned long width, unsigned long height, float scale)
{
    // A non-null bitmap_ is the mark of an initialised target; the other methods test it too.
    if (bitmap_) {
        throw std::logic_error(kAlreadyInitialized);
    }
    // The cast drops fractions: a width of 33 at scale 1.5 is 49.5 and becomes 49.
    const auto w = (unsigned long)(float(width) * scale);
    const auto h = (unsigned long)(float(height) * scale);
    cg::checkImageDimensions(w, h);
    // The bitmap draws straight into this memory, so the buffer gets its final size first and must
    // not be resized or moved while bitmap_ exists. Zero bytes make the image start fully
    // transparent.
    pixels_.assign(std::size_t(w) * h * 4, 0);
    bitmap_ = cg::BitmapContext::create(pixels_.data(), int(w), int(h), w * 4, cg::PixelFormat::RGBA8Premultiplied);
    width_ = w;
    height_ = h;
    scale_ = scale;
}

void ImageRenderTarget::Impl::Vector::drawBackground(const geom::Vector<4, float>& color)
{
    if (!bitmap_) {
        return;
    }
    // Normal blending lays the colour over what is there: alpha 0 changes nothing, and alpha 0.5
    // lets half of the earlier pixels through.
    bitmap_->setBlendMode(cg::BlendMode::Normal);
    bitmap_->setFillColor(cg::Color{color.c[0], color.c[1], color.c[2], color.c[3]});
    bitmap_->fillRect(cg::Rect{0, 0, double(width_), double(height_)});
}

void ImageRenderTarget::Impl::Vector::drawBackground(const std::string& path)
{
    const cg::Image image = loadImage(path);
    if (bitmap_ && !image.isNull()) {
        bitmap_->drawImage(image, cg::Rect{0, 0, double(width_), double(height_)});
    }
}

void ImageRenderTarget::Impl::Vector::drawContent(const ContentDescriptor* descriptor, const Content& content,
                                                  const geom::Affinity<float>& contentTransform,
                                                  const geom::Affinity<float>&)
{
    // Checked before the bitmap, so a null descriptor or one preferring another API throws even on
    // an uninitialised target.
    if (!descriptor || descriptor->preferredAPI() != RenderAPI::CG) {
        throw std::logic_error("Assertion failed");
    }
    if (!bitmap_) {
        return;
    }
    // Moves the origin to the centre in pixels. For a 200 by 100 pixel store at scale 2 and an
    // identity contentTransform, the point (10, 0) lands on (120, 50). The shift drops a half
    // pixel, so a width of 101 gives 50.
    const geom::Affinity<float> p{scale_, 0, 0, scale_, float(width_ >> 1), float(height_ >> 1)};
    drawUnbounded(content, *bitmap_, p * contentTransform);
}

// Copies as many bytes as fit and returns that number, so a short destination gets the first part
// of the pixels. The textured renderer instead copies everything or nothing.
std::size_t ImageRenderTarget::Impl::Vector::readPixels(void* destination, std::size_t capacity)
{
    if (!bitmap_) {
        return 0;
    }
    bitmap_->flush();
    const std::size_t n = std::min(pixels_.size(), capacity);
    std::memcpy(destination, pixels_.data(), n);
    return n;
}

std::unique_ptr<cg::Image> ImageRenderTarget::Impl::Vector::newImageFromBackingStore()
{
    if (!bitmap_) {
        return nullptr;
    }
    // Pending drawing must reach pixels_ before it is read. The buffer is passed without a move,
    // so the target can be drawn into afterwards.
    bitmap_->flush();
    return std::make_unique<cg::Image>(
        cg::Image::create(int(width_), int(height_), cg::PixelFormat::RGBA8Premultiplied, pixels_));
}

// ---- Textured

std::unique_ptr<cg::Image> ImageRenderTarget::Impl::Textured::newImageFromBackingStore()
{
    // The locked pixels belong to the texture, so they are copied out and the lock is given back
    // on both the normal and the out-of-memory path.
    std::size_t stride = 0;
    std::uint8_t* pixels = renderer_.lockPixels(stride);
    if (!pixels) {
        return nullptr;
    }
    std::vector<std::uint8_t> copy;
    try {
        // Takes whole rows of stride bytes, including any padding, which is why the same stride
        // goes to the image below.
        copy.assign(pixels, pixels + stride * renderer_.imgheight());
    } catch (const std::bad_alloc&) {
        // No memory for the copy is no image: the caller gets null and reports it.
        renderer_.unlockPixels();
        return nullptr;
    }
    renderer_.unlockPixels();
    return std::make_unique<cg::Image>(cg::Image::create(int(renderer_.imgwidth()), int(renderer_.imgheight()),
                                                         cg::PixelFormat::BGRA8Premultiplied, std::move(copy), stride));
}

// The factory is borrowed and must outlive the renderer, whose destructor still asks it for a
// context.
TexturedImageRenderer::TexturedImageRenderer(GPUTargetFactory& factory) : factory_(&factory) {}

TexturedImageRenderer::~TexturedImageRenderer()
{
    // Destroying the texture needs a current context; a renderer that never got a texture asks for
    // none.
    if (texture_) {
        current();
        texture_->destroy();
    }
}

// Callers test texture_ first, since it is dereferenced here. Three GPU steps followed by two
// locks cost one read-back, at the first lock.
void TexturedImageRenderer::synchronizeCopy(gpu::RenderContext& context)
{
    if (copyBehind_) {
        texture_->synchronize(context);
        copyBehind_ = false;
    }
}

// The context depends on the calling thread, so it is looked up on each call and never stored. A
// missing one throws, which lets callers use the reference untested.
gpu::RenderContext& TexturedImageRenderer::current() const
{
    gpu::RenderContext* context = factory_->localTarget().renderContext();
    if (!context) {
        throw std::runtime_error("TexturedImageRenderer: no GPU context");
    }
    context->makeCurrent();
    return *context;
}

unsigned long TexturedImageRenderer::maxSize() const
{
    return (unsigned long)current().getIntFeature(gpu::RenderContext::Feature::MaxTextureSize);
}

void TexturedImageRenderer::initialize(unsigned long width, unsigned long height, float scale)
{
    if (texture_) {
        throw std::logic_error(kAlreadyInitialized);
    }
    gpu::RenderContext& context = current();
    const auto w = (unsigned long)(float(width) * scale);
    const auto h = (unsigned long)(float(height) * scale);
    // The limit applies to scaled pixels: with a largest side of 4096, a width of 3000 at scale 2
    // is refused.
    const auto largest = (unsigned long)context.getIntFeature(gpu::RenderContext::Feature::MaxTextureSize);
    if (w > largest || h > largest) {
        throw std::bad_alloc();
    }
    std::shared_ptr<gpu::Texture> texture = context.createSharedTexture(unsigned(w), unsigned(h));
    if (!texture) {
        throw std::bad_alloc();
    }
    // Members change only once the texture exists, so a failed call leaves the renderer
    // uninitialised and a later call can try again.
    texture_ = std::move(texture);
    imgwidth_ = w;
    imgheight_ = h;
    scale_ = scale;
}

void TexturedImageRenderer::drawBackground(const geom::Vector<4, float>& color)
{
    if (!texture_) {
        return;
    }
    gpu::RenderContext& context = current();
    context.bindBuffer(BufferName::Color, *texture_, 0);
    // A clear obeys the scissor box, so one left on would limit it to part of the texture.
    context.disableScissor();
    const float a = color.c[3];
    // The texture holds premultiplied colour: {1, 0.5, 0, 0.5} is cleared to {0.5, 0.25, 0, 0.5}.
    // Clearing replaces the old pixels and does not blend with them.
    context.setClearColor(color.c[0] * a, color.c[1] * a, color.c[2] * a, a);
    context.clear(BufferName::Color);
    copyBehind_ = true;
    context.unbindBuffer(BufferName::Color);
}

void TexturedImageRenderer::drawBackground(const std::string& path)
{
    if (!texture_) {
        return;
    }
    gpu::RenderContext& context = current();
    // Core Graphics draws into the CPU view, so earlier GPU drawing has to be in it first or the
    // image would go over stale pixels.
    synchronizeCopy(context);
    drawImage(context, texture_, path, geom::Box<float>{0, float(imgwidth_), 0, float(imgheight_)});
}

// A null descriptor draws nothing here, while the vector back end throws. Only the GL case uses
// mediaTransform.
void TexturedImageRenderer::drawContent(const ContentDescriptor* descriptor, const Content& content,
                                        const geom::Affinity<float>& contentTransform,
                                        const geom::Affinity<float>& mediaTransform)
{
    if (!descriptor) {
        return;
    }
    switch (descriptor->preferredAPI()) {
    case RenderAPI::CG:
        drawVectorContent(content, contentTransform);
        break;
    case RenderAPI::GL:
        drawTexturedContent(content, contentTransform, mediaTransform);
        break;
    case RenderAPI::DirectCG:
        base::require(false, "TexturedImageRenderer DirectCG unsupported");
        break;
    case RenderAPI::DirectGL:
        drawDirectGLContent(descriptor, content);
        break;
    }
}

void TexturedImageRenderer::drawVectorContent(const Content& content, const geom::Affinity<float>& contentTransform)
{
    if (!texture_) {
        return;
    }
    gpu::RenderContext& context = current();
    synchronizeCopy(context);
    // The box is already in scaled pixels; scale_ goes along separately to enlarge the content
    // itself.
    drawVector(context, texture_, content, contentTransform,
               geom::Box<float>{0, float(imgwidth_), 0, float(imgheight_)}, scale_);
}

// Works in two passes: the content is drawn into a temporary surface of the texture's size, and
// that surface is then drawn into texture_ with the blit program.
void TexturedImageRenderer::drawTexturedContent(const Content& content, const geom::Affinity<float>& contentTransform,
                                                const geom::Affinity<float>& mediaTransform)
{
    if (!texture_) {
        return;
    }
    gpu::RenderContext& context = current();
    GPUTarget& target = factory_->localTarget();
    TexturedContextGroup& group = TexturedContextGroup::instance();
    std::shared_ptr<TexturedSurface> surface =
        group.getSurfaceFactory().create(target, int(imgwidth_), int(imgheight_), false);
    if (!surface) {
        return;
    }
    const float o = context.ndcOrientation(*surface->colorBuffer());
    // Maps content units to the -1 to 1 range with the origin in the centre. At 200 pixels and
    // scale 2 the width is 100 units, the factor 0.02, and x = 50 reaches the right edge at 1. The
    // sign of o sets which way y runs in this buffer.
    const geom::Affinity<float> m{2 / (float(imgwidth_) / scale_), 0, 0, -o * 2 / (float(imgheight_) / scale_), 0, 0};
    {
        TexturedContext textured(group);
        textured.setTarget(target, *surface, m, true);
        context.bindBuffer(BufferName::Color, *surface->colorBuffer(), 0);
        context.disableScissor();
        surface->clear(target, false);
        textured.setMediaMatrix(mediaTransform);
        textured.pushMatrix(contentTransform);
        content.draw(textured, geom::Box<float>::unbounded());
        textured.popMatrix();
        // Finishing comes before the unbind, while the surface is still the bound colour buffer.
        textured.finish();
        context.unbindBuffer(BufferName::Color);
    }

    context.bindBuffer(BufferName::Color, *texture_, 0);
    GPUBlitProgram& blit = target.blitProgram();
    target.useProgram(blit);
    // Negates y and keeps x, so the top edge at 1 goes to -1. The box covers the full range and so
    // the whole texture.
    const geom::Affinity<float> flip{1, 0, 0, -1, 0, 0};
    blit.setBlitMatrix(flip, false, false);
    surface->draw(target, blit, flip, geom::Box<float>{-1, 1, -1, 1}, false);
    copyBehind_ = true;
    context.unbindBuffer(BufferName::Color);
    // The surface lives for one call and can go only after the blit has read from it.
    surface->destroy();
}

void TexturedImageRenderer::drawDirectGLContent(const ContentDescriptor* descriptor, const Content& content)
{
    if (!texture_) {
        return;
    }
    gpu::RenderContext& context = current();
    GPUTarget& target = factory_->localTarget();
    context.disableScissor();
    context.bindBuffer(BufferName::Color, *texture_, 0);
    // There is no temporary surface here, so the orientation is taken from texture_ itself.
    const float o = context.ndcOrientation(*texture_);
    const geom::Affinity<float> m{2 / (float(imgwidth_) / scale_), 0, 0, -o * 2 / (float(imgheight_) / scale_), 0, 0};
    descriptor->render(target, content, m);
    copyBehind_ = true;
    context.unbindBuffer(BufferName::Color);
}

std::size_t TexturedImageRenderer::readPixels(void* destination, std::size_t capacity)
{
    if (!texture_) {
        return 0;
    }
    // The full size is returned even when nothing was copied. A 100 by 50 texture gives 20000 for
    // a capacity of 0, so callers compare the result with their capacity to know whether the
    // destination was filled.
    const std::size_t size = std::size_t(4) * texture_->width() * texture_->height();
    if (capacity >= size) {
        texture_->getPixels(current(), int(texture_->width()), int(texture_->height()), destination);
    }
    return size;
}

// A non-null result must be paired with unlockPixels; after null there is nothing to unlock.
std::uint8_t* TexturedImageRenderer::lockPixels(std::size_t& stride)
{
    if (!texture_) {
        return nullptr;
    }
    gpu::RenderContext& context = current();
    synchronizeCopy(context);
    return texture_->lockPixels(context, stride);
}

void TexturedImageRenderer::unlockPixels()
{
    if (texture_) {
        texture_->unlockPixels(current(), false);
    }
}

void AppleTexturedImageRenderer::drawImage(gpu::RenderContext& context, const std::shared_ptr<gpu::Texture>& texture,
                                           const std::string& path, const geom::Box<float>& box)
{
    const cg::Image image = loadImage(path);
    if (image.isNull()) {
        return;
    }
    gpu::GLCoreGraphicsTarget cgTarget(context, texture);
    std::unique_ptr<cg::BitmapContext> bitmap = cgTarget.acquire();
    if (!bitmap) {
        return;
    }
    // Only the size of the box counts; the image is placed at the origin.
    bitmap->drawImage(image, cg::Rect{0, 0, double(box.xmax - box.xmin), double(box.ymax - box.ymin)});
    // The bitmap is on loan from cgTarget and goes back once drawing is done.
    cgTarget.release(std::move(bitmap));
}

void AppleTexturedImageRenderer::drawVector(gpu::RenderContext& context, const std::shared_ptr<gpu::Texture>& texture,
                                            const Content& content, const geom::Affinity<float>& transform,
                                            const geom::Box<float>& box, float scale)
{
    gpu::GLCoreGraphicsTarget cgTarget(context, texture);
    std::unique_ptr<cg::BitmapContext> bitmap = cgTarget.acquire();
    if (!bitmap) {
        return;
    }
    // Halves in floating point, so a width of 101 centres on 50.5, where the vector back end uses
    // 50.
    const geom::Affinity<float> p{scale, 0, 0, scale, (box.xmax - box.xmin) / 2, (box.ymax - box.ymin) / 2};
    drawUnbounded(content, *bitmap, p * transform);
    cgTarget.release(std::move(bitmap));
}

} // namespace renderer

#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Vector.h"
#include "engine/renderer/Content.h"
#include "platform/graphics/Image.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace cg {
class BitmapContext;
} // namespace cg

namespace gpu {
class RenderContext;
class Texture;
} // namespace gpu

namespace renderer {

class ContentDescriptor;
class GPUTargetFactory;

// Renders content into an off-screen texture for the textured image targets; all calls make the calling
// thread's target current first.
class TexturedImageRenderer {
public:
    explicit TexturedImageRenderer(GPUTargetFactory& factory);
    virtual ~TexturedImageRenderer();
    TexturedImageRenderer(const TexturedImageRenderer&) = delete;
    TexturedImageRenderer& operator=(const TexturedImageRenderer&) = delete;

    unsigned long maxSize() const;
    // Throws std::logic_error when already initialised, std::bad_alloc when the texture cannot be had.
    void initialize(unsigned long width, unsigned long height, float scale);
    unsigned long imgwidth() const { return imgwidth_; }
    unsigned long imgheight() const { return imgheight_; }
    float scale() const { return scale_; }
    void drawBackground(const geom::Vector<4, float>& color);
    void drawBackground(const std::string& path);
    void drawContent(const ContentDescriptor* descriptor, const Content& content,
                     const geom::Affinity<float>& contentTransform, const geom::Affinity<float>& mediaTransform);
    void drawVectorContent(const Content& content, const geom::Affinity<float>& contentTransform);
    void drawTexturedContent(const Content& content, const geom::Affinity<float>& contentTransform,
                             const geom::Affinity<float>& mediaTransform);
    void drawDirectGLContent(const ContentDescriptor* descriptor, const Content& content);
    // Returns the byte size of the pixels (RGBA, rows bottom-up), copying them only when they fit.
    std::size_t readPixels(void* destination, std::size_t capacity);
    // The CPU's view of the pixels: BGRA premultiplied, the top row first.
    std::uint8_t* lockPixels(std::size_t& stride);
    void unlockPixels();

protected:
    virtual void drawImage(gpu::RenderContext& context, const std::shared_ptr<gpu::Texture>& texture,
                           const std::string& path, const geom::Box<float>& box) = 0;
    virtual void drawVector(gpu::RenderContext& context, const std::shared_ptr<gpu::Texture>& texture,
                            const Content& content, const geom::Affinity<float>& transform, const geom::Box<float>& box,
                            float scale) = 0;

private:
    gpu::RenderContext& current() const;
    // Brings the texture's CPU copy up to the GPU's drawing: once before the copy is drawn into or read, not
    // after every GPU step (each is a whole read-back).
    void synchronizeCopy(gpu::RenderContext& context);

    GPUTargetFactory* factory_;
    std::shared_ptr<gpu::Texture> texture_;
    unsigned long imgwidth_ = 0;
    unsigned long imgheight_ = 0;
    float scale_ = 1.0f;
    bool copyBehind_ = false; // GPU steps drew since the CPU copy was last brought up to date
};

// Draws images and vector content into the texture with Core Graphics.
class AppleTexturedImageRenderer final : public TexturedImageRenderer {
public:
    using TexturedImageRenderer::TexturedImageRenderer;

protected:
    void drawImage(gpu::RenderContext& context, const std::shared_ptr<gpu::Texture>& texture, const std::string& path,
                   const geom::Box<float>& box) override;
    void drawVector(gpu::RenderContext& context, const std::shared_ptr<gpu::Texture>& texture, const Content& content,
                    const geom::Affinity<float>& transform, const geom::Box<float>& box, float scale) override;
};

// An off-screen target that renditions draw into, vector (Core Graphics) or textured (GPU). All calls on the
// thread that made it.
class ImageRenderTarget {
public:
    class Impl {
    public:
        virtual ~Impl() = default;
        virtual unsigned long maxSize() const = 0;
        virtual void initialize(unsigned long width, unsigned long height, float scale) = 0;
        virtual void drawBackground() { drawBackground(geom::Vector<4, float>{0, 0, 0, 0}); }
        virtual void drawBackground(const geom::Vector<4, float>& color) = 0;
        virtual void drawBackground(const std::string& path) = 0;
        virtual void drawContent(const ContentDescriptor* descriptor, const Content& content,
                                 const geom::Affinity<float>& contentTransform,
                                 const geom::Affinity<float>& mediaTransform) = 0;
        virtual std::size_t readPixels(void* destination, std::size_t capacity) = 0;
        // The pixels so far, upright; null when they cannot be had.
        virtual std::unique_ptr<cg::Image> newImageFromBackingStore() = 0;

        // Unresized when either side already matches.
        std::unique_ptr<cg::Image> newCGImage(unsigned long width, unsigned long height);
        std::shared_ptr<const cg::Image> getAppleImage(unsigned long width, unsigned long height);
        static std::unique_ptr<cg::Image> newResizedImage(const cg::Image& image, unsigned long width,
                                                          unsigned long height);

        class Vector;
        class Textured;
    };

    explicit ImageRenderTarget(bool textured);
    ~ImageRenderTarget();
    ImageRenderTarget(const ImageRenderTarget&) = delete;
    ImageRenderTarget& operator=(const ImageRenderTarget&) = delete;

    bool textured() const { return textured_; }
    unsigned long maxSize() const { return impl_->maxSize(); }
    // width × scale by height × scale pixels; throws std::logic_error
    // "ImageRenderTarget::initialize - already initialized" the second time.
    void initialize(unsigned long width, unsigned long height, float scale) { impl_->initialize(width, height, scale); }
    void drawBackground() { impl_->drawBackground(); }
    void drawBackground(const geom::Vector<4, float>& color) { impl_->drawBackground(color); }
    void drawBackground(const std::string& path) { impl_->drawBackground(path); }
    // The content origin lands on the image centre.
    void drawContent(const ContentDescriptor* descriptor, const Content& content,
                     const geom::Affinity<float>& contentTransform, const geom::Affinity<float>& mediaTransform)
    {
        impl_->drawContent(descriptor, content, contentTransform, mediaTransform);
    }
    std::size_t readPixels(void* destination, std::size_t capacity) { return impl_->readPixels(destination, capacity); }
    std::unique_ptr<cg::Image> newCGImage(unsigned long width, unsigned long height)
    {
        return impl_->newCGImage(width, height);
    }
    std::shared_ptr<const cg::Image> getAppleImage(unsigned long width, unsigned long height)
    {
        return impl_->getAppleImage(width, height);
    }
    Impl& impl() { return *impl_; }

private:
    bool textured_;
    std::unique_ptr<Impl> impl_;
};

class ImageRenderTarget::Impl::Vector final : public ImageRenderTarget::Impl {
public:
    Vector();
    ~Vector() override;
    unsigned long maxSize() const override { return 2147483647ul; }
    void initialize(unsigned long width, unsigned long height, float scale) override;
    using Impl::drawBackground;
    void drawBackground(const geom::Vector<4, float>& color) override;
    void drawBackground(const std::string& path) override;
    void drawContent(const ContentDescriptor* descriptor, const Content& content,
                     const geom::Affinity<float>& contentTransform,
                     const geom::Affinity<float>& mediaTransform) override;
    std::size_t readPixels(void* destination, std::size_t capacity) override;
    std::unique_ptr<cg::Image> newImageFromBackingStore() override;

private:
    std::vector<std::uint8_t> pixels_;
    std::unique_ptr<cg::BitmapContext> bitmap_;
    unsigned long width_ = 0;
    unsigned long height_ = 0;
    float scale_ = 1.0f;
};

class ImageRenderTarget::Impl::Textured final : public ImageRenderTarget::Impl {
public:
    explicit Textured(GPUTargetFactory& factory) : renderer_(factory) {}
    unsigned long maxSize() const override { return renderer_.maxSize(); }
    void initialize(unsigned long width, unsigned long height, float scale) override
    {
        renderer_.initialize(width, height, scale);
    }
    using Impl::drawBackground;
    void drawBackground(const geom::Vector<4, float>& color) override { renderer_.drawBackground(color); }
    void drawBackground(const std::string& path) override { renderer_.drawBackground(path); }
    void drawContent(const ContentDescriptor* descriptor, const Content& content,
                     const geom::Affinity<float>& contentTransform,
                     const geom::Affinity<float>& mediaTransform) override
    {
        renderer_.drawContent(descriptor, content, contentTransform, mediaTransform);
    }
    std::size_t readPixels(void* destination, std::size_t capacity) override
    {
        return renderer_.readPixels(destination, capacity);
    }
    std::unique_ptr<cg::Image> newImageFromBackingStore() override;

private:
    AppleTexturedImageRenderer renderer_;
};

} // namespace renderer

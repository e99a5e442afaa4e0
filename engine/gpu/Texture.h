#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace cg {
class BitmapContext;
}
namespace gles {
class SharedTexture;
}

namespace gpu {

class RenderContext;

// A source of texture pixels, level by level.
class TextureProvider {
public:
    enum class Format { Alpha = 0, RGB = 1, RGBA = 2, BGRA = 3, Luminance = 4, LuminanceAlpha = 5 };
    enum class Type { UnsignedByte = 0, HalfFloat = 1, Float = 2 };

    virtual const char* name() const = 0;
    virtual unsigned levels() const = 0;
    virtual unsigned width() const = 0;
    virtual unsigned height() const = 0;
    virtual const void* data(unsigned level) const = 0;
    virtual Format format() const = 0;
    virtual Type type() const = 0;

protected:
    ~TextureProvider() = default;
};

unsigned getTextureFormat(TextureProvider::Format format);
unsigned getTextureType(TextureProvider::Type type);

// Texture pixels are 8-bit red, green, blue, alpha, premultiplied, in GL. Memory returned by `lockPixels`
// is the CPU's view and is BGRA premultiplied (cairo's ARGB32), first row texture row 0.
class Texture {
public:
    virtual ~Texture() = default;
    virtual void destroy() = 0;
    virtual void resetState() = 0;
    virtual unsigned height() const = 0;
    virtual unsigned width() const = 0;
    virtual void setClamp() = 0;
    virtual void setClampS() = 0;
    virtual void setClampT() = 0;
    virtual void setWrap(bool mirrored) = 0;
    virtual void setWrapS(bool mirrored) = 0;
    virtual void setWrapT(bool mirrored) = 0;
    virtual void setFiltering(bool mipmapped) = 0;
    virtual void disableFiltering() = 0;
    virtual void generateMipMap(RenderContext& context) = 0;
    // Tightly packed RGBA when stride is 4·width, row by row otherwise.
    virtual void setPixels(RenderContext& context, int x, int y, int width, int height, std::size_t stride,
                           const void* pixels) = 0;
    // Reads width×height RGBA pixels from the origin of level 0.
    virtual void getPixels(RenderContext& context, int width, int height, void* destination) = 0;
    virtual bool isShared() const = 0;
    virtual void synchronize(RenderContext& context) = 0;
    virtual std::uint8_t* lockPixels(RenderContext& context, std::size_t& stride) = 0;
    virtual void unlockPixels(RenderContext& context, bool modified) = 0;
    virtual void setup(RenderContext& context, int unit) const = 0;
    virtual void cleanup(RenderContext& context, int unit) const = 0;
    virtual void getState(int& filter, int& wrapS, int& wrapT) const = 0;
    virtual unsigned textureId() const = 0;

    static void destroy(std::shared_ptr<Texture>& texture);
    // Releases destination's GL texture at once (even when shared), then shares source's.
    static void replace(std::shared_ptr<Texture>& destination, const std::shared_ptr<Texture>& source);
};

// Parameter bookkeeping shared by the GL textures: setters record, `setup` applies.
class GLAnyTexture : public Texture {
public:
    void resetState() override { dirty_ = 3; }
    void setClamp() override;
    void setClampS() override;
    void setClampT() override;
    void setWrap(bool mirrored) override;
    void setWrapS(bool mirrored) override;
    void setWrapT(bool mirrored) override;
    void setFiltering(bool mipmapped) override;
    void disableFiltering() override;
    void setPixels(RenderContext& context, int x, int y, int width, int height, std::size_t stride,
                   const void* pixels) override;
    void getPixels(RenderContext& context, int width, int height, void* destination) override;
    void setup(RenderContext& context, int unit) const override;
    void cleanup(RenderContext&, int) const override {}
    void getState(int& filter, int& wrapS, int& wrapT) const override;

    // Reads through `framebuffer`, putting the caller's bindings back.
    void getPixelData(unsigned framebuffer, int width, int height, void* destination) const;

protected:
    void clearParameters();

private:
    void setFilters(unsigned min, unsigned mag);
    void setWrapModes(unsigned s, unsigned t);

    mutable unsigned dirty_ = 0; // bit 0 filters, bit 1 wrap modes
    unsigned minFilter_ = 0, magFilter_ = 0, wrapS_ = 0, wrapT_ = 0;
};

class GLTexture : public GLAnyTexture {
public:
    ~GLTexture() override = default;

    // Adopts an existing GL name.
    bool create(unsigned width, unsigned height, unsigned name);
    bool create(unsigned width, unsigned height, const void* pixels);
    bool create(const TextureProvider& provider);

    void destroy() override;
    unsigned height() const override { return height_; }
    unsigned width() const override { return width_; }
    void generateMipMap(RenderContext& context) override;
    bool isShared() const override { return false; }
    void synchronize(RenderContext&) override {}
    std::uint8_t* lockPixels(RenderContext& context, std::size_t& stride) override;
    void unlockPixels(RenderContext& context, bool modified) override;
    unsigned textureId() const override { return name_; }

private:
    unsigned name_ = 0, width_ = 0, height_ = 0;
};

// A GL texture with a CPU copy kept by read-back and upload.
class GLGenericSharedTexture : public GLTexture {
public:
    ~GLGenericSharedTexture() override;
    void destroy() override;
    bool isShared() const override { return true; }
    void synchronize(RenderContext& context) override;
    std::uint8_t* lockPixels(RenderContext& context, std::size_t& stride) override;
    void unlockPixels(RenderContext& context, bool modified) override;

private:
    std::uint8_t* copy_ = nullptr;
};

// The platform's CPU-visible texture: a GL texture with a BGRA pixel store the CPU draws into.
class GLSharedTexture : public GLAnyTexture {
public:
    ~GLSharedTexture() override;
    bool create(unsigned width, unsigned height);

    void destroy() override;
    unsigned height() const override;
    unsigned width() const override;
    void generateMipMap(RenderContext& context) override;
    bool isShared() const override { return true; }
    void synchronize(RenderContext& context) override;
    std::uint8_t* lockPixels(RenderContext& context, std::size_t& stride) override;
    void unlockPixels(RenderContext& context, bool modified) override;
    unsigned textureId() const override;

private:
    std::shared_ptr<gles::SharedTexture> buffer_;
};

// Core Graphics drawing straight into a shared texture's locked pixels.
class GLCoreGraphicsTarget {
public:
    GLCoreGraphicsTarget(RenderContext& context, const std::shared_ptr<Texture>& texture)
        : context_(&context), texture_(texture.get())
    {
    }
    // A bitmap context over the locked pixels; null when the lock fails.
    std::unique_ptr<cg::BitmapContext> acquire();
    void release(std::unique_ptr<cg::BitmapContext> context);

private:
    RenderContext* context_;
    Texture* texture_;
};

} // namespace gpu

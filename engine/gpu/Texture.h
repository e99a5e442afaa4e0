#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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

} // namespace gpu

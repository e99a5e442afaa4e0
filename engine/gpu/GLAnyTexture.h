#pragma once

#include "engine/gpu/Texture.h"

#include <cstddef>

namespace gpu {

// The GL constants of the provider's enums; other values throw std::invalid_argument.
unsigned getTextureFormat(TextureProvider::Format format);
unsigned getTextureType(TextureProvider::Type type);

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

} // namespace gpu

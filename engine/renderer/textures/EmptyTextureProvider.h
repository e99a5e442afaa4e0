#pragma once

#include "engine/gpu/Texture.h"

namespace renderer {

// A texture without pixels: one RGBA level of size 0 × 0.
class EmptyTextureProvider final : public gpu::TextureProvider {
public:
    const char* name() const override { return ""; }
    unsigned levels() const override { return 1; }
    unsigned width() const override { return 0; }
    unsigned height() const override { return 0; }
    const void* data(unsigned) const override { return nullptr; }
    Format format() const override { return Format::RGBA; }
    Type type() const override { return Type::UnsignedByte; }
};

} // namespace renderer

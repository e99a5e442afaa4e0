/*
 * Both factories just pair the caller's pointer with a pixel format; no pixel is checked or
 * copied, so the buffer must hold four bytes per pixel for BGRA and one for luminance.
 */
#include "engine/renderer/textures/MemoryTextureProvider.h"

namespace renderer {

MemoryTextureProvider MemoryTextureProvider::BGRA8(const std::string& name, unsigned width, unsigned height,
                                                   const void* pixels)
{
    return MemoryTextureProvider(name, width, height, Format::BGRA, pixels);
}

MemoryTextureProvider MemoryTextureProvider::LUMINANCE8(const std::string& name, unsigned width, unsigned height,
                                                        const void* pixels)
{
    return MemoryTextureProvider(name, width, height, Format::Luminance, pixels);
}

} // namespace renderer

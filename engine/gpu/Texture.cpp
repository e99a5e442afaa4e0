/*
 * Releases textures through shared pointers; destroy() runs at once, whoever else holds the
 * texture, before the pointer changes.
 */
#include "engine/gpu/Texture.h"

namespace gpu {

void Texture::destroy(std::shared_ptr<Texture>& texture)
{
    if (texture) {
        texture->destroy();
    }
    texture.reset();
}

void Texture::replace(std::shared_ptr<Texture>& destination, const std::shared_ptr<Texture>& source)
{
    if (destination) {
        destination->destroy();
    }
    destination = source;
}

} // namespace gpu

#include "engine/gpu/GLCoreGraphicsTarget.h"

#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "platform/graphics/BitmapContext.h"

namespace gpu {

std::unique_ptr<cg::BitmapContext> GLCoreGraphicsTarget::acquire()
{
    std::size_t stride = 0;
    std::uint8_t* pixels = texture_->lockPixels(*context_, stride);
    if (!pixels) {
        return nullptr;
    }
    // The locked memory is BGRA; a bitmap context in any other order would swap red and blue.
    return cg::BitmapContext::create(pixels, int(texture_->width()), int(texture_->height()), stride,
                                     cg::PixelFormat::BGRA8Premultiplied);
}

void GLCoreGraphicsTarget::release(std::unique_ptr<cg::BitmapContext> context)
{
    if (context) {
        context->flush();
    }
    context.reset();
    texture_->unlockPixels(*context_, true);
}

} // namespace gpu

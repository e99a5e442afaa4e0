/*
 * Keeps a CPU-side pixel buffer beside a GL texture and moves pixels between the two on request.
 * The first lock allocates and fills the buffer, the caller edits it in place, and an unlock
 * marked as modified uploads all of it. GL's side is RGBA, so red and blue trade places on each
 * crossing.
 */
#include "engine/gpu/GLGenericSharedTexture.h"

#include "engine/gpu/RenderContext.h"
#include "platform/gl/GL.h"

#include <cstring>
#include <memory>
#include <utility>

namespace gpu {

namespace {

void swapRedBlue(std::uint8_t* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::swap(pixels[i * 4], pixels[i * 4 + 2]);
    }
}

} // namespace

// Textures with a CPU copy. The copy is BGRA, the order of every CPU view of a texture.

GLGenericSharedTexture::~GLGenericSharedTexture()
{
    delete[] copy_;
}

void GLGenericSharedTexture::destroy()
{
    GLTexture::destroy();
    delete[] copy_;
    // Null keeps the destructor from freeing it twice.
    copy_ = nullptr;
}

void GLGenericSharedTexture::synchronize(RenderContext& context)
{
    if (!copy_) {
        copy_ = new std::uint8_t[std::size_t(width()) * height() * 4]();
    }
    context.finish();
    getPixels(context, int(width()), int(height()), copy_);
    swapRedBlue(copy_, std::size_t(width()) * height());
}

std::uint8_t* GLGenericSharedTexture::lockPixels(RenderContext& context, std::size_t& stride)
{
    // An existing buffer is returned as it stands; synchronize is what refreshes it from GL.
    if (!copy_) {
        synchronize(context);
    }
    stride = std::size_t(width()) * 4;
    return copy_;
}

void GLGenericSharedTexture::unlockPixels(RenderContext& context, bool modified)
{
    if (modified && copy_) {
        const std::size_t count = std::size_t(width()) * height();
        std::unique_ptr<std::uint8_t[]> rgba(new std::uint8_t[count * 4]);
        // The swap runs on a scratch copy, since copy_ must stay BGRA for the next lock.
        std::memcpy(rgba.get(), copy_, count * 4);
        swapRedBlue(rgba.get(), count);
        setPixels(context, 0, 0, int(width()), int(height()), std::size_t(width()) * 4, rgba.get());
    }
}

} // namespace gpu

/*
 * Adapts a platform shared texture to the engine's texture interface by forwarding to a single
 * buffer. Until create succeeds, and again after destroy, sizes and the texture name read as 0 and
 * lockPixels returns null.
 */
#include "engine/gpu/GLSharedTexture.h"

#include "engine/gpu/RenderContext.h"
#include "platform/gl/GL.h"
#include "platform/gl/SharedTexture.h"

namespace gpu {

GLSharedTexture::~GLSharedTexture() = default;

bool GLSharedTexture::create(unsigned width, unsigned height)
{
    // A second create keeps the existing buffer and ignores the new size; call destroy first to
    // resize.
    if (buffer_) {
        return true;
    }
    buffer_ = gles::SharedTexture::create(int(width), int(height));
    if (!buffer_) {
        return false;
    }
    setClamp();
    setFiltering(false);
    // A buffer without a GL name can't be drawn, so it is torn down and create reports failure.
    if (textureId() != 0) {
        return true;
    }
    destroy();
    return false;
}

void GLSharedTexture::destroy()
{
    if (buffer_) {
        // Must run while the buffer still exists, since textureId() turns 0 once it is reset.
        clearParameters();
        buffer_->destroy();
        buffer_.reset();
    }
}

unsigned GLSharedTexture::height() const
{
    return buffer_ ? unsigned(buffer_->height()) : 0;
}

unsigned GLSharedTexture::width() const
{
    return buffer_ ? unsigned(buffer_->width()) : 0;
}

unsigned GLSharedTexture::textureId() const
{
    return buffer_ ? buffer_->textureId() : 0;
}

void GLSharedTexture::generateMipMap(RenderContext&)
{
    throw std::runtime_error("Unimplemented");
}

void GLSharedTexture::synchronize(RenderContext& context)
{
    // The CPU copy is refreshed by read-back, which waits for the GPU's writes first.
    context.finish();
    if (buffer_) {
        buffer_->synchronize();
    }
}

std::uint8_t* GLSharedTexture::lockPixels(RenderContext&, std::size_t& stride)
{
    return buffer_ ? buffer_->lockPixels(stride) : nullptr;
}

void GLSharedTexture::unlockPixels(RenderContext&, bool modified)
{
    if (buffer_) {
        buffer_->unlockPixels(modified);
    }
}

} // namespace gpu

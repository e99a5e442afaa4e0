/*
 * Keeps a GL texture and, while the CPU works on it, one BGRA copy of its pixels in client memory.
 * A lock hands out the copy, reading it back through a framebuffer when there is none; the unlock
 * takes it away and, if it was modified, uploads it. A missing copy therefore means that the
 * texture holds the current pixels. The calls that touch GL need a context that sees the texture
 * to be current, and after destroy() reads and uploads report failure.
 */
#include "platform/gl/SharedTexture.h"

#include "platform/gl/GL.h"
#include "platform/gl/PixelReadback.h"
#include "platform/gl/PixelStore.h"

#include <cstring>
#include <vector>

namespace gles {
namespace {

// Binds `name` on the active unit for the scope, putting the previous binding back.
class ScopedTextureBinding {
public:
    explicit ScopedTextureBinding(GLuint name)
    {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
        glBindTexture(GL_TEXTURE_2D, name);
    }
    ~ScopedTextureBinding() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_)); }
    ScopedTextureBinding(const ScopedTextureBinding&) = delete;
    ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

private:
    GLint previous_ = 0;
};

} // namespace

std::shared_ptr<SharedTexture> SharedTexture::create(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0)
        return nullptr;
    // Errors left by earlier calls would otherwise make the check below delete a good texture.
    drainGLErrors();
    {
        ScopedTextureBinding binding(name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return nullptr;
    }
    return std::shared_ptr<SharedTexture>(new SharedTexture(name, width, height));
}

// Frees the client copy only; the GL texture is deleted by destroy(), which needs a current
// context.
SharedTexture::~SharedTexture() = default;

bool SharedTexture::synchronize()
{
    if (name_ == 0)
        return false;
    const std::size_t size = static_cast<std::size_t>(width_) * height_ * 4;
    // A new buffer becomes the copy only after a successful read, so a failed first read leaves
    // pixels_ null and the next lock tries again. An existing copy is refilled in place, which
    // keeps a pointer from lockPixels valid.
    std::unique_ptr<std::uint8_t[]> fresh;
    if (!pixels_)
        fresh.reset(new std::uint8_t[size]);
    glFinish();
    if (!readTexturePixels(name_, width_, height_, PixelOrder::BGRA, fresh ? fresh.get() : pixels_.get(),
                           static_cast<std::size_t>(width_) * 4))
        return false;
    if (fresh)
        pixels_ = std::move(fresh);
    return true;
}

std::uint8_t* SharedTexture::lockPixels(std::size_t& bytesPerRow)
{
    if (!pixels_ && !synchronize())
        return nullptr;
    bytesPerRow = static_cast<std::size_t>(width_) * 4;
    return pixels_.get();
}

bool SharedTexture::unlockPixels(bool modified)
{
    // Between locks the texture alone holds the pixels: a page-sized copy kept for the next lock would double
    // what every such texture costs, and the next lock reads back the same pixels.
    const std::unique_ptr<std::uint8_t[]> copy = std::move(pixels_);
    // The copy is already out of pixels_ here, so it is freed on each return path and the pointer
    // from lockPixels dies with this call.
    if (!modified)
        return true;
    if (name_ == 0 || !copy)
        return false;
    drainGLErrors();
    ScopedTextureBinding binding(name_);
    // Row length 0 means rows of exactly width_ pixels, as the copy is laid out; 4-byte pixels
    // meet alignment 4 at any width.
    ScopedPixelStore store(false, 0, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_BGRA_EXT, GL_UNSIGNED_BYTE, copy.get());
    // A refused upload leaves the texture as it was, and this glGetError also clears the flag, so
    // the second attempt is judged by its own error.
    if (glGetError() == GL_NO_ERROR)
        return true;
    // A stack that takes BGRA only into BGRA storage: swap the channels here instead.
    std::vector<std::uint8_t> rgba(copy.get(), copy.get() + static_cast<std::size_t>(width_) * height_ * 4);
    swapRedBlue(rgba.data(), static_cast<std::size_t>(width_) * height_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

void SharedTexture::destroy()
{
    if (name_ != 0) {
        GLuint name = name_;
        glDeleteTextures(1, &name);
    }
    // The zero name makes a second destroy() harmless.
    name_ = 0;
    width_ = height_ = 0;
    pixels_.reset();
}

} // namespace gles

/*
 * Copies pixels of a framebuffer or a texture into client memory as 8-bit RGBA or BGRA.
 * readTexturePixels attaches the texture to a temporary framebuffer and hands over to readPixels,
 * which checks its arguments and the framebuffer, reads at the caller's row stride and swaps red
 * and blue on the CPU where GL will not deliver BGRA itself. Both work on the current context and
 * put the pack state and read binding back.
 */
#include "platform/gl/PixelReadback.h"

#include "platform/gl/PixelStore.h"

#include <utility>

namespace gles {

void swapRedBlue(unsigned char* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, pixels += 4)
        std::swap(pixels[0], pixels[2]);
}

bool readPixels(int x, int y, int width, int height, PixelOrder order, void* destination, std::size_t bytesPerRow)
{
    if (!destination || width < 0 || height < 0 || bytesPerRow % 4 != 0 ||
        bytesPerRow < static_cast<std::size_t>(width) * 4)
        return false;
    if (width == 0 || height == 0)
        return true;
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    drainGLErrors();
    // GL counts the row length in pixels, hence the multiple-of-4 check: 40 bytes a row become 10
    // pixels, so a read 8 wide leaves the last 8 bytes of each row alone.
    ScopedPixelStore store(true, static_cast<GLint>(bytesPerRow / 4), 4);

    // BGRA straight from GL where the implementation offers it; otherwise RGBA, swapped here.
    GLint readFormat = 0, readType = 0;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
    const bool direct = order == PixelOrder::RGBA || (readFormat == GL_BGRA_EXT && readType == GL_UNSIGNED_BYTE);
    glReadPixels(x, y, width, height, direct && order == PixelOrder::BGRA ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE,
                 destination);
    if (glGetError() != GL_NO_ERROR)
        return false;
    if (!direct) {
        auto* row = static_cast<unsigned char*>(destination);
        // Steps by the stride, not by 4·width, so padding between rows is never swapped.
        for (int r = 0; r < height; ++r, row += bytesPerRow)
            swapRedBlue(row, static_cast<std::size_t>(width));
    }
    return true;
}

bool readTexturePixels(unsigned texture, int width, int height, PixelOrder order, void* destination,
                       std::size_t bytesPerRow)
{
    if (texture == 0)
        return false;
    GLint readBinding = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    // Framebuffers belong to one context, so every read makes its own rather than keeping one.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    if (framebuffer == 0)
        return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool ok = readPixels(0, 0, width, height, order, destination, bytesPerRow);
    // Runs after a failed read too, which is why the result waits in `ok`.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
    glDeleteFramebuffers(1, &framebuffer);
    return ok;
}

} // namespace gles

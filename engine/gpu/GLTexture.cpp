/*
 * Owns a plain GL texture, filled from raw RGBA memory or from a provider's mip levels. Both
 * upload paths make a name, send the pixels, check for GL errors, and only then hand the name to
 * the adopting create, which records it with the size and sets clamping and filtering. A failed
 * upload leaves the object's fields untouched.
 */
#include "engine/gpu/GLTexture.h"

#include "engine/gpu/RenderContext.h"
#include "platform/gl/GL.h"

#include <algorithm>

namespace gpu {

bool GLTexture::create(unsigned width, unsigned height, unsigned name)
{
    name_ = name;
    width_ = width;
    height_ = height;
    setClamp();
    setFiltering(false);
    return true;
}

namespace {

// A fresh texture name bound on unit 0 with the GL error flags cleared; 0 when none could be made.
GLuint beginUpload()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name) {
        return 0;
    }
    // glGetError reports one flag per call, so it is drained; a stale error would otherwise make
    // endUpload reject a good upload.
    while (glGetError() != GL_NO_ERROR) {
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    return name;
}

// Whether the upload into `name` went through; a failed texture is deleted.
bool endUpload(GLuint name)
{
    if (glGetError() == GL_NO_ERROR) {
        return true;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
    return false;
}

} // namespace

bool GLTexture::create(unsigned width, unsigned height, const void* pixels)
{
    const GLuint name = beginUpload();
    if (!name) {
        return false;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (!endUpload(name)) {
        return false;
    }
    // The unsigned third argument picks the overload that adopts a name.
    return create(width, height, name);
}

bool GLTexture::create(const TextureProvider& provider)
{
    const GLuint name = beginUpload();
    if (!name) {
        return false;
    }
    const unsigned levels = provider.levels();
    unsigned w = provider.width(), h = provider.height();
    const GLenum format = getTextureFormat(provider.format());
    const GLenum type = getTextureType(provider.type());
    // BGRA describes only the order of the source bytes; the texture is stored as RGBA.
    const GLenum internal = format == GL_BGRA_EXT ? GL_RGBA : format;
    // Rows are tightly packed: a 3-pixel luminance row takes 3 bytes, where the default alignment
    // of 4 would step by 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (unsigned i = 0; i < levels; ++i) {
        glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(internal), GLsizei(w), GLsizei(h), 0, format, type,
                     provider.data(i));
        if (w == 1 && h == 1) {
            break;
        }
        // Sides halve but stay at least 1: 8x2 goes to 4x1, 2x1, 1x1, and further levels are
        // skipped.
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (!endUpload(name)) {
        return false;
    }
    create(provider.width(), provider.height(), name);
    // Has to follow create, which turns mipmapped filtering off.
    setFiltering(levels > 1);
    return true;
}

void GLTexture::destroy()
{
    if (name_) {
        clearParameters();
        GLuint name = name_;
        glDeleteTextures(1, &name);
        name_ = width_ = height_ = 0;
    }
}

void GLTexture::generateMipMap(RenderContext&)
{
    glBindTexture(GL_TEXTURE_2D, name_);
    glGenerateMipmap(GL_TEXTURE_2D);
}

std::uint8_t* GLTexture::lockPixels(RenderContext&, std::size_t&)
{
    throw std::runtime_error("invalid");
}

void GLTexture::unlockPixels(RenderContext&, bool)
{
    throw std::runtime_error("invalid");
}

} // namespace gpu

/*
 * Holds the 2D texture operations common to GL textures: sampling parameters, pixel upload and
 * readback. The setters only record the wanted filters and wrap modes and mark them as changed;
 * setup binds the texture and sends what changed. Upload binds the texture itself, while readback
 * attaches it to a framebuffer for a moment and then restores the previous state.
 */
#include "engine/gpu/GLAnyTexture.h"

#include "engine/gpu/RenderContext.h"
#include "engine/gpu/GLRenderContext.h"
#include "platform/gl/GL.h"
#include "platform/gl/PixelReadback.h"

#include <stdexcept>

namespace gpu {

unsigned getTextureFormat(TextureProvider::Format format)
{
    switch (format) {
    case TextureProvider::Format::Alpha:
        return GL_ALPHA;
    case TextureProvider::Format::RGB:
        return GL_RGB;
    case TextureProvider::Format::RGBA:
        return GL_RGBA;
    case TextureProvider::Format::BGRA:
        return GL_BGRA_EXT;
    case TextureProvider::Format::Luminance:
        return GL_LUMINANCE;
    case TextureProvider::Format::LuminanceAlpha:
        return GL_LUMINANCE_ALPHA;
    }
    // Reached only by a value outside the enumeration, since each listed format returns above.
    throw std::invalid_argument("key mapping not defined!");
}

unsigned getTextureType(TextureProvider::Type type)
{
    switch (type) {
    case TextureProvider::Type::UnsignedByte:
        return GL_UNSIGNED_BYTE;
    case TextureProvider::Type::HalfFloat:
        // The OES constant belongs to the ES 2 half-float extension and differs in value from the
        // core GL_HALF_FLOAT, so the two cannot be exchanged.
        return GL_HALF_FLOAT_OES;
    case TextureProvider::Type::Float:
        return GL_FLOAT;
    }
    throw std::invalid_argument("key mapping not defined!");
}

void GLAnyTexture::setFilters(unsigned min, unsigned mag)
{
    if (min != minFilter_ || mag != magFilter_) {
        minFilter_ = min;
        magFilter_ = mag;
        // Bit 1 marks the filters and bit 2 the wrap modes. Setting the same values again leaves
        // the bits alone, so the next setup makes no needless parameter calls.
        dirty_ |= 1;
    }
}

void GLAnyTexture::setWrapModes(unsigned s, unsigned t)
{
    if (s != wrapS_ || t != wrapT_) {
        wrapS_ = s;
        wrapT_ = t;
        dirty_ |= 2;
    }
}

void GLAnyTexture::setClamp()
{
    setClampS();
    setClampT();
}

void GLAnyTexture::setClampS()
{
    // The other axis is passed with its recorded value, so changing one direction keeps the other.
    setWrapModes(GL_CLAMP_TO_EDGE, wrapT_);
}

void GLAnyTexture::setClampT()
{
    setWrapModes(wrapS_, GL_CLAMP_TO_EDGE);
}

void GLAnyTexture::setWrap(bool mirrored)
{
    setWrapS(mirrored);
    setWrapT(mirrored);
}

void GLAnyTexture::setWrapS(bool mirrored)
{
    setWrapModes(mirrored ? GL_MIRRORED_REPEAT : GL_REPEAT, wrapT_);
}

void GLAnyTexture::setWrapT(bool mirrored)
{
    setWrapModes(wrapS_, mirrored ? GL_MIRRORED_REPEAT : GL_REPEAT);
}

void GLAnyTexture::setFiltering(bool mipmapped)
{
    // Mipmaps matter only when minifying; GL accepts no mipmap mode for magnification, so that
    // filter is plain linear either way.
    setFilters(mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR, GL_LINEAR);
}

void GLAnyTexture::disableFiltering()
{
    setFilters(GL_NEAREST, GL_NEAREST);
}

void GLAnyTexture::clearParameters()
{
    // This drops the records without touching GL. Zero equals none of the filter or wrap constants
    // used here, so the next setter call always counts as a change and is sent again.
    dirty_ = 0;
    minFilter_ = magFilter_ = wrapS_ = wrapT_ = 0;
}

void GLAnyTexture::setup(RenderContext&, int unit) const
{
    // The unit must be selected before binding, because glBindTexture acts on the active unit.
    // That unit stays active afterwards.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, textureId());
    // Written only when something changed: a tile's texture is bound on the compositing thread while the
    // render thread draws into it.
    if (!dirty_) {
        return;
    }
    if (dirty_ & 1) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minFilter_));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(magFilter_));
    }
    if (dirty_ & 2) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrapS_));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrapT_));
    }
    // Cleared only after the calls above, so a change is sent once and later binds skip the
    // parameter calls.
    dirty_ = 0;
}

void GLAnyTexture::getState(int& filter, int& wrapS, int& wrapT) const
{
    // The queries read whatever texture is bound to the active unit, not this object's id, so the
    // texture has to be bound first, as setup does.
    GLint min = 0, s = 0, t = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
    // The codes are 2 for mipmapped, 1 for linear and 0 for nearest. Another minification filter
    // leaves the caller's value unchanged.
    if (min == GL_LINEAR_MIPMAP_LINEAR) {
        filter = 2;
    } else if (min == GL_LINEAR) {
        filter = 1;
    } else if (min == GL_NEAREST) {
        filter = 0;
    }
    auto wrap = [](GLint mode) {
        // Repeat gives 1, mirrored repeat 2, clamp to edge 0, and an unknown mode -1.
        return mode == GL_REPEAT ? 1 : mode == GL_MIRRORED_REPEAT ? 2 : mode == GL_CLAMP_TO_EDGE ? 0 : -1;
    };
    wrapS = wrap(s);
    wrapT = wrap(t);
}

void GLAnyTexture::setPixels(RenderContext&, int x, int y, int width, int height, std::size_t stride,
                             const void* pixels)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, textureId());
    const auto* bytes = static_cast<const unsigned char*>(pixels);
    // The stride is in bytes. A width of 100 needs 400, so a stride of 400 uploads in one call,
    // while 512 goes row by row, since this path sets no row length for GL to skip the padding.
    if (stride == std::size_t(width) * 4) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    } else {
        for (int row = 0; row < height; ++row) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, y + row, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes + row * stride);
        }
    }
    // Puts back GL's default alignment of 4, not a value read beforehand. The texture also stays
    // bound.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void GLAnyTexture::getPixelData(unsigned framebuffer, int width, int height, void* destination) const
{
    GLint savedFramebuffer = 0, savedViewport[4] = {0, 0, 0, 0}, savedAttachment = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer);
    glGetIntegerv(GL_VIEWPORT, savedViewport);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The attachment is queried after binding the given framebuffer, since the query concerns the
    // one that is bound.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &savedAttachment);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureId(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE || status == 0) {
        // Rows are written tightly, so the destination needs width · height · 4 bytes. With an
        // incomplete framebuffer nothing is written to it.
        gles::readPixels(0, 0, width, height, gles::PixelOrder::RGBA, destination, std::size_t(width) * 4);
    }
    // The old attachment must go back while this framebuffer is still bound; after the next line
    // the call would change the caller's framebuffer. A saved name of 0 simply detaches the
    // texture.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(savedAttachment), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(savedFramebuffer));
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
}

void GLAnyTexture::getPixels(RenderContext& context, int width, int height, void* destination)
{
    auto* gl = dynamic_cast<GLRenderContext*>(&context);
    // With a context that is not a GL one, the call does nothing and the destination keeps its
    // contents.
    if (gl) {
        getPixelData(gl->framebuffer(), width, height, destination);
    }
}

} // namespace gpu

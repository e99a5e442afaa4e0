#include "engine/gpu/Texture.h"

#include "engine/gpu/GLRenderContext.h"
#include "platform/gl/GL.h"
#include "platform/gl/PixelReadback.h"
#include "platform/gl/SharedTexture.h"
#include "platform/graphics/BitmapContext.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace gpu {
namespace {

void swapRedBlue(std::uint8_t* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::swap(pixels[i * 4], pixels[i * 4 + 2]);
    }
}

} // namespace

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
    throw std::invalid_argument("key mapping not defined!");
}

unsigned getTextureType(TextureProvider::Type type)
{
    switch (type) {
    case TextureProvider::Type::UnsignedByte:
        return GL_UNSIGNED_BYTE;
    case TextureProvider::Type::HalfFloat:
        return GL_HALF_FLOAT_OES;
    case TextureProvider::Type::Float:
        return GL_FLOAT;
    }
    throw std::invalid_argument("key mapping not defined!");
}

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

// Parameters.

void GLAnyTexture::setFilters(unsigned min, unsigned mag)
{
    if (min != minFilter_ || mag != magFilter_) {
        minFilter_ = min;
        magFilter_ = mag;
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
    setFilters(mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR, GL_LINEAR);
}

void GLAnyTexture::disableFiltering()
{
    setFilters(GL_NEAREST, GL_NEAREST);
}

void GLAnyTexture::clearParameters()
{
    dirty_ = 0;
    minFilter_ = magFilter_ = wrapS_ = wrapT_ = 0;
}

void GLAnyTexture::setup(RenderContext&, int unit) const
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, textureId());
    if (dirty_ & 1) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minFilter_));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(magFilter_));
    }
    if (dirty_ & 2) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrapS_));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrapT_));
    }
    dirty_ = 0;
}

void GLAnyTexture::getState(int& filter, int& wrapS, int& wrapT) const
{
    GLint min = 0, s = 0, t = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
    if (min == GL_LINEAR_MIPMAP_LINEAR) {
        filter = 2;
    } else if (min == GL_LINEAR) {
        filter = 1;
    } else if (min == GL_NEAREST) {
        filter = 0;
    }
    auto wrap = [](GLint mode) {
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
    if (stride == std::size_t(width) * 4) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    } else {
        for (int row = 0; row < height; ++row) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, y + row, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes + row * stride);
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void GLAnyTexture::getPixelData(unsigned framebuffer, int width, int height, void* destination) const
{
    GLint savedFramebuffer = 0, savedViewport[4] = {0, 0, 0, 0}, savedAttachment = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer);
    glGetIntegerv(GL_VIEWPORT, savedViewport);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &savedAttachment);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureId(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE || status == 0) {
        gles::readPixels(0, 0, width, height, gles::PixelOrder::RGBA, destination, std::size_t(width) * 4);
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(savedAttachment), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(savedFramebuffer));
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
}

void GLAnyTexture::getPixels(RenderContext& context, int width, int height, void* destination)
{
    auto* gl = dynamic_cast<GLRenderContext*>(&context);
    if (gl) {
        getPixelData(gl->framebuffer(), width, height, destination);
    }
}

// Plain textures.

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
    const GLenum internal = format == GL_BGRA_EXT ? GL_RGBA : format;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (unsigned i = 0; i < levels; ++i) {
        glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(internal), GLsizei(w), GLsizei(h), 0, format, type,
                     provider.data(i));
        if (w == 1 && h == 1) {
            break;
        }
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (!endUpload(name)) {
        return false;
    }
    create(provider.width(), provider.height(), name);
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

// Textures with a CPU copy. The copy is BGRA, the order of every CPU view of a texture.

GLGenericSharedTexture::~GLGenericSharedTexture()
{
    delete[] copy_;
}

void GLGenericSharedTexture::destroy()
{
    GLTexture::destroy();
    delete[] copy_;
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
        std::memcpy(rgba.get(), copy_, count * 4);
        swapRedBlue(rgba.get(), count);
        setPixels(context, 0, 0, int(width()), int(height()), std::size_t(width()) * 4, rgba.get());
    }
}

// The platform's shared texture.

GLSharedTexture::~GLSharedTexture() = default;

bool GLSharedTexture::create(unsigned width, unsigned height)
{
    if (buffer_) {
        return true;
    }
    buffer_ = gles::SharedTexture::create(int(width), int(height));
    if (!buffer_) {
        return false;
    }
    setClamp();
    setFiltering(false);
    if (textureId() != 0) {
        return true;
    }
    destroy();
    return false;
}

void GLSharedTexture::destroy()
{
    if (buffer_) {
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

// Core Graphics over a shared texture.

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

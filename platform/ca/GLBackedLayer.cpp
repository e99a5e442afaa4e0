#include "platform/ca/GLBackedLayer.h"

#include "platform/gl/GL.h"

#include <cmath>
#include <vector>

namespace ca {

std::shared_ptr<GLBackedLayer> GLBackedLayer::create()
{
    return std::shared_ptr<GLBackedLayer>(new GLBackedLayer());
}

unsigned GLBackedLayer::createFramebuffer()
{
    if (framebuffer_ == 0) {
        GLuint names[1];
        glGenFramebuffers(1, names);
        framebuffer_ = names[0];
        glGenRenderbuffers(1, names);
        colorbuffer_ = names[0];
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, colorbuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorbuffer_);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, colorbuffer_);
    }
    const int w = int(std::lround(bounds().width() * contentsScale()));
    const int h = int(std::lround(bounds().height() * contentsScale()));
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (w > 0 && h > 0 && w <= largest && h <= largest) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 0, 0);
    }
    GLint value = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &value);
    backingWidth_ = value;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &value);
    backingHeight_ = value;
    return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void GLBackedLayer::destroyFramebuffer()
{
    if (framebuffer_ != 0) {
        GLuint name = framebuffer_;
        glDeleteFramebuffers(1, &name);
        framebuffer_ = 0;
    }
    if (colorbuffer_ != 0) {
        GLuint name = colorbuffer_;
        glDeleteRenderbuffers(1, &name);
        colorbuffer_ = 0;
    }
}

void GLBackedLayer::bindFramebuffer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
}

bool GLBackedLayer::presentFramebuffer()
{
    if (framebuffer_ == 0 || backingWidth_ <= 0 || backingHeight_ <= 0) {
        return false;
    }
    const std::size_t row = std::size_t(backingWidth_) * 4;
    std::vector<std::uint8_t> bottomUp(row * backingHeight_);
    readPixels(bottomUp.data(), 0, 0, backingWidth_, backingHeight_);
    // Turned upright and into the compositor's BGRA in one pass here, so the main thread's frame converts nothing.
    std::vector<std::uint8_t> rows(bottomUp.size());
    for (int y = 0; y < backingHeight_; ++y) {
        const std::uint8_t* s = &bottomUp[std::size_t(backingHeight_ - 1 - y) * row];
        std::uint8_t* d = &rows[std::size_t(y) * row];
        for (int x = 0; x < backingWidth_; ++x, s += 4, d += 4) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    }
    cg::Image image =
        cg::Image::create(backingWidth_, backingHeight_, cg::PixelFormat::BGRA8Premultiplied, std::move(rows));
    setContents(image.withScale(contentsScale(), cg::ImageOrientation::Up));
    ++presents_;
    return true;
}

void GLBackedLayer::readPixels(void* destination, int x, int y, int width, int height)
{
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    bindFramebuffer();
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

} // namespace ca

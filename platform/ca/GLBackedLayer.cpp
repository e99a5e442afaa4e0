/*
 * Keeps a GL render buffer and turns what was drawn there into layer contents. Control runs from
 * createFramebuffer, which must come first, through drawing under bindFramebuffer, to
 * presentFramebuffer, which hands a pixel rectangle to present. That method brings one of two
 * alternating images up to date through readPixels and passes it to setContents. The backing size,
 * as GL reports it, is shared by all these steps. New storage or destruction empties both images,
 * so the next successful present reads everything.
 */
#include "platform/ca/GLBackedLayer.h"

#include "platform/gl/GL.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ca {

std::shared_ptr<GLBackedLayer> GLBackedLayer::create()
{
    return std::shared_ptr<GLBackedLayer>(new GLBackedLayer());
}

unsigned GLBackedLayer::createFramebuffer()
{
    // The names are generated once and kept for later calls, so a resize replaces only the storage
    // behind them. Both paths leave the two buffers bound, which the storage and status calls
    // below rely on.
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
    // A size that is empty or above the GL limit gets 0 by 0 storage. The backing size then reads
    // back as zero, and present returns false instead of reading pixels.
    if (w > 0 && h > 0 && w <= largest && h <= largest) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 0, 0);
    }
    // New storage holds nothing yet: the next present reads all of it.
    forgetFrames();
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
    forgetFrames();
}

void GLBackedLayer::bindFramebuffer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
}

bool GLBackedLayer::presentFramebuffer()
{
    return present(0, 0, backingWidth_, backingHeight_);
}

bool GLBackedLayer::presentFramebuffer(const cg::Rect& damage)
{
    // Clamping happens on the double, before the cast, so a huge coordinate cannot overflow the
    // int. Edges round outwards to cover partly touched pixels: damage from 10.2 to 20.5 becomes
    // 10 to 21.
    const auto clampTo = [](double v, int limit) { return int(std::clamp(v, 0.0, double(limit))); };
    return present(clampTo(std::floor(damage.minX()), backingWidth_),
                   clampTo(std::floor(damage.minY()), backingHeight_), clampTo(std::ceil(damage.maxX()), backingWidth_),
                   clampTo(std::ceil(damage.maxY()), backingHeight_));
}

void GLBackedLayer::forgetFrames()
{
    for (Frame& frame : frames_)
        frame = Frame();
}

bool GLBackedLayer::present(int x0, int y0, int x1, int y1)
{
    if (framebuffer_ == 0 || backingWidth_ <= 0 || backingHeight_ <= 0) {
        return false;
    }
    const int w = backingWidth_, h = backingHeight_;
    // Both frames owe this damage, but only one is updated per present; the other carries it until
    // its turn. If rows 0 to 10 change and then rows 20 to 30, the second present reads rows 0 to
    // 30 into its frame.
    for (Frame& frame : frames_) {
        if (frame.image.width() != w || frame.image.height() != h) {
            frame.image = cg::Image::create(w, h, cg::PixelFormat::BGRA8Premultiplied);
            frame.x0 = 0, frame.y0 = 0, frame.x1 = w, frame.y1 = h;
        } else if (x0 < x1 && y0 < y1) {
            if (frame.x0 >= frame.x1 || frame.y0 >= frame.y1) {
                frame.x0 = x0, frame.y0 = y0, frame.x1 = x1, frame.y1 = y1;
            } else {
                frame.x0 = std::min(frame.x0, x0), frame.y0 = std::min(frame.y0, y0);
                frame.x1 = std::max(frame.x1, x1), frame.y1 = std::max(frame.y1, y1);
            }
        }
    }
    Frame& frame = frames_[nextFrame_];
    nextFrame_ = 1 - nextFrame_;
    if (frame.x0 < frame.x1 && frame.y0 < frame.y1) {
        const int rw = frame.x1 - frame.x0;
        // Written in place: unshared unless someone still holds an older frame, which then keeps its copy.
        std::uint8_t* pixels = frame.image.mutableData();
        const std::size_t stride = frame.image.bytesPerRow();
        // A band of rows at a time, so the read-back buffer stays small beside the frames.
        constexpr int kBand = 64;
        for (int top = frame.y0; top < frame.y1; top += kBand) {
            const int rh = std::min(kBand, frame.y1 - top);
            readBack_.resize(std::size_t(rw) * rh * 4);
            // GL counts rows from the bottom.
            readPixels(readBack_.data(), frame.x0, h - top - rh, rw, rh);
            for (int r = 0; r < rh; ++r) {
                // The band arrives bottom row first, so its last row is the topmost. With h 480,
                // top 0 and rh 64 the read starts at GL row 416, and r = 0 takes buffer row 63.
                const std::uint8_t* s = &readBack_[std::size_t(rh - 1 - r) * rw * 4];
                std::uint8_t* d = pixels + std::size_t(top + r) * stride + std::size_t(frame.x0) * 4;
                // RGBA to BGRA, four bytes at a time (a little-endian host).
                for (int x = 0; x < rw; ++x) {
                    std::uint32_t p;
                    std::memcpy(&p, s + 4 * x, 4);
                    // Green and alpha stay while red and blue trade places: bytes 11 22 33 44 load
                    // as 0x44332211, become 0x44112233 and are stored as 33 22 11 44.
                    p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
                    std::memcpy(d + 4 * x, &p, 4);
                }
            }
        }
        // An empty rectangle marks this frame as current; later presents add to it again.
        frame.x0 = frame.y0 = frame.x1 = frame.y1 = 0;
    }
    cg::Image shown = frame.image.withScale(contentsScale(), cg::ImageOrientation::Up);
    const cg::Rect b = bounds();
    // Damage goes from backing pixels to bounds units. With bounds 320 wide over 640 pixels, sx is
    // 0.5, so pixels 100 to 200 become a strip 50 wide, starting 50 from the left edge.
    if (x0 < x1 && y0 < y1 && b.width() > 0 && b.height() > 0) {
        // What differs from the last present lies in this call's damage: only that part of the bounds changed.
        const double sx = b.width() / w, sy = b.height() / h;
        setContents(std::move(shown), {b.minX() + x0 * sx, b.minY() + y0 * sy, (x1 - x0) * sx, (y1 - y0) * sy});
    } else {
        setContents(std::move(shown));
    }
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
    // Rows must be packed tightly, since callers step by width * 4 bytes. An alignment of 8 would
    // pad a row of 3 pixels from 12 to 16 bytes. The previous alignment and frame buffer binding
    // are put back afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

} // namespace ca

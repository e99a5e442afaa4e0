#pragma once

#include "platform/ca/Layer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ca {

// A layer whose pixels are drawn with OpenGL ES into a frame buffer it owns: one RGBA8 render buffer whose
// storage is the bounds times the contents scale. GL keeps the pixels between frames (a retained backing);
// presenting copies them into the contents, which the compositor shows. Every GL call needs a current
// context of the share group the buffers were made in; the owner destroys the frame buffer with one
// current before the layer goes.
class GLBackedLayer : public Layer {
public:
    static std::shared_ptr<GLBackedLayer> create();

    // Makes the frame buffer and render buffer once, then (re)allocates the storage at the current size.
    // Returns the frame-buffer status; anything but GL_FRAMEBUFFER_COMPLETE leaves the buffers for the caller
    // to destroy.
    unsigned createFramebuffer();
    void destroyFramebuffer();
    bool hasFramebuffer() const { return framebuffer_ != 0; }
    unsigned framebuffer() const { return framebuffer_; }
    unsigned colorbuffer() const { return colorbuffer_; }
    // Read back from the render buffer by createFramebuffer.
    int backingWidth() const { return backingWidth_; }
    int backingHeight() const { return backingHeight_; }
    // Binds the frame buffer and sets the viewport to the whole backing.
    void bindFramebuffer();
    // Copies the pixels into the contents (top row first); false without a frame buffer.
    bool presentFramebuffer();
    // The same where only `damage` (backing pixels, top row 0) was drawn since the last present: only that part
    // is read back, the rest of the contents is kept.
    bool presentFramebuffer(const cg::Rect& damage);
    int presentCount() const { return presents_; }
    // RGBA bytes of a rectangle, rows bottom-up as GL reads them.
    void readPixels(void* destination, int x, int y, int width, int height);
    // Its two frames take turns, each written in place while no one else holds it.
    bool rewritesItsPictures() const override { return true; }

protected:
    GLBackedLayer() = default;

private:
    // An upright BGRA copy of the frame buffer and what it lacks of the drawing since it was last brought up to date,
    // in backing pixels. Two take turns: the contents keep the one last presented while the other is updated, so
    // neither is copied before it is written.
    struct Frame {
        cg::Image image;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    bool present(int x0, int y0, int x1, int y1);
    void forgetFrames();

    unsigned framebuffer_ = 0;
    unsigned colorbuffer_ = 0;
    int backingWidth_ = 0;
    int backingHeight_ = 0;
    int presents_ = 0;
    Frame frames_[2];
    int nextFrame_ = 0;
    std::vector<std::uint8_t> readBack_;
};

} // namespace ca

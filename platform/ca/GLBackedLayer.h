#pragma once

#include "platform/ca/Layer.h"

#include <memory>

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
    int presentCount() const { return presents_; }
    // RGBA bytes of a rectangle, rows bottom-up as GL reads them.
    void readPixels(void* destination, int x, int y, int width, int height);

protected:
    GLBackedLayer() = default;

private:
    unsigned framebuffer_ = 0;
    unsigned colorbuffer_ = 0;
    int backingWidth_ = 0;
    int backingHeight_ = 0;
    int presents_ = 0;
};

} // namespace ca

#pragma once

#include "platform/ca/Compositor.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace desktop {

// Shows a composited picture in the current GL context's window: keeps it in one texture, into which only the
// changed parts are uploaded, and draws it over the whole drawable. Needs the host's context current for every
// call, the destructor included.
class FramePresenter {
public:
    FramePresenter();
    ~FramePresenter();
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // False when the shader cannot be built (then nothing is drawn).
    bool isReady() const { return program_ != 0; }
    // Where in the drawable a picture goes, in pixels from its top left.
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Placement&) const = default;
    };
    // Brings `damage` of a `width` x `height` picture of premultiplied BGRA rows (top row first) into the
    // texture; all of it when the texture has another size.
    void upload(const std::uint8_t* pixels, std::size_t bytesPerRow, int width, int height,
                const std::vector<ca::PixelRect>& damage);
    // No picture: draw clears to black until the next upload.
    void forget() { textureWidth_ = textureHeight_ = 0; }
    // The texture stretched over a drawable of that many pixels (or over `placement` of it, black around).
    void draw(int drawableWidth, int drawableHeight, const Placement* placement = nullptr);
    // Where the drawable still holds the last draw of this texture at the same `placement`, one texel to a
    // pixel: only `changed` (rectangles of the picture) is drawn again, the rest is already there.
    void drawChanged(int drawableHeight, const Placement& placement, const std::vector<ca::PixelRect>& changed);

private:
    void drawPicture();

    unsigned program_ = 0;
    unsigned texture_ = 0;
    unsigned vertexArray_ = 0;
    int swizzleLocation_ = -1;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
};

} // namespace desktop

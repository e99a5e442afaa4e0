#pragma once

namespace cg {
class Image;
}

namespace desktop {

// Shows a composited picture in the current GL context's window: uploads it to one texture and draws it
// over the whole drawable. Needs the host's context current for every call, the destructor included.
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
    };
    // Premultiplied RGBA or BGRA pixels, stretched over a drawable of that many pixels (or over `placement` of
    // it, black around); anything but those layouts is converted first. An empty image clears to black.
    void draw(const cg::Image& image, int drawableWidth, int drawableHeight, const Placement* placement = nullptr);

private:
    unsigned program_ = 0;
    unsigned texture_ = 0;
    unsigned vertexArray_ = 0;
    int swizzleLocation_ = -1;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
};

} // namespace desktop

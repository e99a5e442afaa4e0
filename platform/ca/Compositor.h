#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace cg {
class BitmapContext;
}

namespace ca {

class Layer;

// Renders layer trees with cairo: background, contents, sublayers in order, then the border, each layer
// turned about its anchor point, clipped by masks-to-bounds (with the corner radius) and faded by its opacity as
// one group (straight, when it draws one part that covers no pixel twice). Delegate-drawn layers that need display
// are drawn first.
//
// A frame goes through these stages, each in a unit of its own (what they share is in CompositorStages.h):
// - damage (CompositorDamage.cpp): a Backing's update finds what its trees changed since its last picture, each
//   layer's old and new reach (bounds, border, shadow), joins that into a few boxes and redraws only those, each
//   clipped to its box; a layer wholly outside the box being redrawn is passed by.
// - what each layer paints (CompositorLayers.cpp): the walk of the tree, a layer's background, contents,
//   sublayers, border and shadows, its group for masks and opacity, and the sublayers that hide what lies under them.
// - contents (CompositorContents.cpp): how a picture lands on the device: at device pixels, straight from its
//   samples, at its own size, fitted or resampled for its place, else through cairo.
// - turned layers (CompositorProjection.cpp): a layer with perspective is drawn flat and warped onto the device,
//   only where later opaque sublayers leave it shown.
// - the pixel passes (CompositorPasses.cpp): pictures composed and faded straight into the target's pixels, and the
//   flat pictures of turned layers kept between frames.
// - presenting (Compositor.cpp): renderImage, renderInContext, and the Backing's picture in its own memory or in
//   memory a window system shares.
// A stage runs on the thread that draws; what it keeps between frames it keeps per thread or in the layer.
class Compositor {
public:
    // The tree in `root`'s bounds coordinates, `scale` pixels per point; the root's own position and
    // transform are not applied.
    static cg::Image renderImage(Layer& root, double scale = 1.0);
    // Draws `layer` in its bounds coordinates into the context's current user space.
    static void renderInContext(Layer& layer, cg::BitmapContext& context);
};

// A rectangle of device pixels.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// Memory a backing draws its picture in where the picture has to be somewhere in particular: shared with a window
// system's server, which then takes the picture from where it is drawn, with no copy.
class PictureMemory {
public:
    virtual ~PictureMemory() = default;
    // Memory for `height` rows of `bytesPerRow` bytes for a picture `width` pixels wide, valid until the next call
    // or until the backing stops drawing in it; null where none can be had (the backing then draws in its own).
    virtual std::uint8_t* pictureMemory(int width, int height, std::size_t bytesPerRow) = 0;
};

// One persistent picture of layer trees placed over an area (a screen's windows): each update redraws only the
// pixels that the layers changed since the last, clipped there, into the same bitmap. What a layer covered is
// kept in the layer (one backing's at a time: a tree shown by two backings is redrawn whole by each).
class Backing {
public:
    Backing();
    ~Backing();
    Backing(const Backing&) = delete;
    Backing& operator=(const Backing&) = delete;

    struct Placed {
        std::shared_ptr<Layer> root;
        // The root's bounds origin in the area, in points.
        cg::Point origin;
    };
    // Brings the picture of `roots` (lowest first) up to date at `width` x `height` pixels, `scale` pixels a
    // point, and answers the pixels it redrew: none when nothing changed, all of them after a change of size,
    // scale or roots.
    std::vector<PixelRect> update(const std::vector<Placed>& roots, int width, int height, double scale);
    // The next update redraws everything (what the screen showed was lost).
    void invalidate() { whole_ = true; }
    // From the next update on the picture is drawn in `memory`'s (borrowed: it outlives its use here), redrawn whole
    // there; null: in the backing's own again, the picture kept.
    void drawIn(PictureMemory* memory);
    // Premultiplied BGRA, top row first; null before the first update.
    const std::uint8_t* pixels() const;
    std::size_t bytesPerRow() const { return bytesPerRow_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // A copy of the picture as it stands.
    cg::Image image() const;

private:
    // The backing's own pixels, where it draws unless `memory_` gave it some.
    std::vector<std::uint8_t> pixels_;
    PictureMemory* memory_ = nullptr;
    // Where the picture is: the start of pixels_ or `memory_`'s memory.
    std::uint8_t* picture_ = nullptr;
    std::size_t bytesPerRow_ = 0;
    std::unique_ptr<cg::BitmapContext> bitmap_;
    std::uint64_t id_;
    int width_ = 0, height_ = 0;
    double scale_ = 0;
    bool whole_ = true;
    std::vector<std::pair<std::weak_ptr<Layer>, cg::Point>> lastRoots_;
};

} // namespace ca

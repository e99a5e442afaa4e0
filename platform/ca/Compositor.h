#pragma once

#include "platform/graphics/Image.h"

namespace cg {
class BitmapContext;
}

namespace ca {

class Layer;

// Renders layer trees with cairo: background, contents, sublayers in order, then the border, each layer
// turned about its anchor point, clipped by masks-to-bounds (with the corner radius) and faded as one group
// by its opacity. Delegate-drawn layers that need display are drawn first.
class Compositor {
public:
    // The tree in `root`'s bounds coordinates, `scale` pixels per point; the root's own position and
    // transform are not applied.
    static cg::Image renderImage(Layer& root, double scale = 1.0);
    // Draws `layer` in its bounds coordinates into the context's current user space.
    static void renderInContext(Layer& layer, cg::BitmapContext& context);
};

} // namespace ca

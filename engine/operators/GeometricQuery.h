#pragma once

#include "engine/geom/Box.h"

namespace graphics {
class Graphic;
class ImageGraphic;
} // namespace graphics

namespace operators {

struct GeometricQuery {
    // The top-most image graphic under root that the box meets, or null.
    static graphics::ImageGraphic* findImageIntersectingBox(graphics::Graphic& root, const geom::Box<float>& box);
};

} // namespace operators

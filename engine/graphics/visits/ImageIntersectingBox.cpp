/*
 * Each hit overwrites the one before, so a walk from the bottom up leaves the top-most image in
 * result.
 */
#include "engine/graphics/visits/DFProcessor.h"
#include "engine/graphics/ImageGraphic.h"

namespace operators {

void ImageIntersectingBox::operator()(graphics::ImageGraphic& image, const geom::Affinity<float>&)
{
    if (graphics::boxesMeet(graphics::mapBox(image.transform().inverse(), box), image.bounds())) {
        result = &image;
    }
}

} // namespace operators

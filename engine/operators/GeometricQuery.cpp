/*
 * Runs a visitor over the graphics in the box and returns the image left in its result.
 */
#include "engine/operators/GeometricQuery.h"

#include "engine/graphics/visits/DFProcessor.h"

namespace operators {

graphics::ImageGraphic* GeometricQuery::findImageIntersectingBox(graphics::Graphic& root, const geom::Box<float>& box)
{
    ImageIntersectingBox query(box);
    graphics::processGraphicsInBox(root, query, box);
    return query.result;
}

} // namespace operators

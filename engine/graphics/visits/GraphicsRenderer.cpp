/*
 * Turns the callbacks of a graphics walk into context calls: a group opens its layer and then its
 * matrix, its leaves draw inside them, and its end closes them in reverse.
 */
#include "engine/graphics/visits/GraphicsRenderer.h"

#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/renderer/Context.h"

namespace graphics {

void GraphicsRenderer::beginGraphic(const Group& group)
{
    // The counter falls at every begin and rises at every end, skipped or not, so both decide
    // alike: from 1, the outer group tests 1 here and 0 at its end, the next group 0 and -1.
    if (skip_-- > 0) {
        return;
    }
    inner_.beginGraphic(group);
    if (group.isIsolated()) {
        context_.beginLayer(group.opacity());
    }
    if (!(group.transform() == geom::Affinity<float>::identity())) {
        context_.pushMatrix(group.transform());
    }
}

void GraphicsRenderer::endGraphic(const Group& group)
{
    if (skip_++ >= 0) {
        return;
    }
    if (!(group.transform() == geom::Affinity<float>::identity())) {
        context_.popMatrix();
    }
    if (group.isIsolated()) {
        context_.endLayer();
    }
    inner_.endGraphic(group);
}

void GraphicsRenderer::visitGraphic(const FigureGraphic& figure)
{
    inner_.visitGraphic(figure);
    context_.draw(figure.figure());
    if (!figure.simulation().empty()) {
        context_.draw(figure.simulation());
    }
}

void GraphicsRenderer::visitGraphic(const ImageGraphic& image)
{
    inner_.visitGraphic(image);
    if (image.image().provider()) {
        context_.draw(image.image(), image.transform(), image.opacity());
    }
}

} // namespace graphics

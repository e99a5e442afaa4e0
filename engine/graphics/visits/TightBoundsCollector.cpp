/*
 * Keeps a stack of affinities, pushed on entering a group and popped on leaving it, so its top
 * always maps the current group's children into the top graphic's coordinates.
 */
#include "engine/graphics/visits/TightBoundsCollector.h"

#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/shapes/TightBounds.h"

namespace graphics {

void GraphicsTightBoundsCollector::beginGraphic(const Group& group)
{
    stack_.push_back(stack_.back() * group.transform());
}

void GraphicsTightBoundsCollector::endGraphic(const Group&)
{
    stack_.pop_back();
}

void GraphicsTightBoundsCollector::visitGraphic(const FigureGraphic& figure)
{
    shapes::TightBounds::add(stack_.back(), figure.figure(), box_);
}

// Only groups push, so an image's own transform is applied here.
void GraphicsTightBoundsCollector::visitGraphic(const ImageGraphic& image)
{
    box_.unite(mapBox(stack_.back() * image.transform(), image.bounds()));
}

} // namespace graphics

/*
 * Implements a group of layers with access by index, and a single layer that can tell whether it
 * holds nothing but images. That check sends a small visitor to the children, and addLayerImage()
 * relies on it to avoid mixing images with other graphics.
 */
#include "engine/artwork/Layer.h"

#include "engine/graphics/ImageGraphic.h"

#include <stdexcept>

namespace artwork {

namespace {

// Tells image graphics from the rest without needing their classes.
class ImageTest : public graphics::Graphic::ConstVisitor {
public:
    // Each overload writes the flag, so one visitor can go from child to child without a reset.
    void visitGraphic(const graphics::Group&) override { image = false; }
    void visitGraphic(const graphics::FigureGraphic&) override { image = false; }
    void visitGraphic(const graphics::ImageGraphic&) override { image = true; }

    bool image = false;
};

} // namespace

Layers::Layers(graphics::Collective* collective) : Group(collective, 0) {}

Layers::~Layers() = default;

std::shared_ptr<Layers> Layers::create(graphics::Collective* collective)
{
    return std::shared_ptr<Layers>(new Layers(collective));
}

// With 3 children, 0 to 2 are valid while -1 and 3 throw, so the end iterator cannot be had here.
Layers::iterator Layers::beginAt(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= numChildren()) {
        throw std::out_of_range("layer index out of range");
    }
    return begin() + index;
}

graphics::Graphic& Layers::childAt(int index)
{
    return *beginAt(index);
}

// Compares addresses among the direct children only; a graphic nested inside a layer gives -1.
int Layers::indexOfChild(const graphics::Graphic& graphic) const
{
    const auto& list = children();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == &graphic) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Also null when the first child is not a Layer; later children are not tried.
Layer* Layers::firstLayer() const
{
    return numChildren() == 0 ? nullptr : dynamic_cast<Layer*>(children().front().get());
}

Layer::Layer(graphics::Collective* collective, std::uint64_t id) : Group(collective, id) {}

Layer::~Layer() = default;

std::shared_ptr<Layer> Layer::create(graphics::Collective* collective, std::uint64_t id)
{
    return std::shared_ptr<Layer>(new Layer(collective, id));
}

// True for an empty layer, which lets addLayerImage() put in the first image. hasLayerImages()
// rules that case out.
bool Layer::isMultiImageLayer() const
{
    ImageTest test;
    for (const auto& child : children()) {
        static_cast<const graphics::Graphic&>(*child).visit(test);
        if (!test.image) {
            return false;
        }
    }
    return true;
}

bool Layer::hasLayerImages() const
{
    return numChildren() > 0 && isMultiImageLayer();
}

void Layer::addLayerImage(const shapes::Image& image, const geom::Affinity<float>& transform, float opacity)
{
    // One child of another kind is enough to make this a silent no-op.
    if (!isMultiImageLayer()) {
        return;
    }
    // Inserted before its properties are set, so listeners hear of the new graphic first.
    auto graphic = graphics::ImageGraphic::create(collective());
    addChild(*graphic);
    graphic->setImage(image);
    graphic->setTransform(transform);
    graphic->setOpacity(opacity);
}

} // namespace artwork

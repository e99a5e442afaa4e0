#pragma once

#include "engine/graphics/Group.h"

#include <cstdint>
#include <memory>

namespace geom {
template <class T> struct Affinity;
}

namespace shapes {
class Image;
}

namespace artwork {

class Layer;

// The root group of a page; its children are the layers.
class Layers : public graphics::Group {
public:
    ~Layers() override;

    // Id 0: the collective hands out the next id.
    static std::shared_ptr<Layers> create(graphics::Collective* collective);

    // Both throw std::out_of_range "layer index out of range" outside 0 to count - 1.
    iterator beginAt(int index);
    graphics::Graphic& childAt(int index);
    // -1 unless the graphic is a direct child.
    int indexOfChild(const graphics::Graphic& graphic) const;
    // Null when there is no child or the first child is not a layer.
    Layer* firstLayer() const;

private:
    explicit Layers(graphics::Collective* collective);
};

// One layer of a page: an isolated group.
class Layer : public graphics::Group {
public:
    ~Layer() override;

    // Id 0 asks the collective for a fresh id.
    static std::shared_ptr<Layer> create(graphics::Collective* collective, std::uint64_t id);

    // Every child is an image graphic (true for an empty layer).
    bool isMultiImageLayer() const;
    bool hasLayerImages() const;
    // Places an image as the last child of a multi-image layer; any other layer is left alone.
    void addLayerImage(const shapes::Image& image, const geom::Affinity<float>& transform, float opacity);

private:
    Layer(graphics::Collective* collective, std::uint64_t id);
};

} // namespace artwork

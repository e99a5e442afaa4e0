#pragma once

#include "engine/geom/Box.h"
#include "engine/renderer/RenderGroup.h"

// What the page renditions use of the layered page view; the engine views implement it.
namespace view {

class Layer {
public:
    virtual ~Layer() = default;
    // In page coordinates: minimum x, maximum x, minimum y, maximum y.
    virtual geom::Box<float> extent() const = 0;
};

class Layers {
public:
    virtual ~Layers() = default;
    virtual const Layer& at(int index) const = 0;
};

class LayeredViewStrategy {
public:
    virtual ~LayeredViewStrategy() = default;
    // One render group per shown layer, in order.
    virtual renderer::RenderGroup::Sequence sequence() const = 0;
    virtual const Layers& layers() const = 0;
};

} // namespace view

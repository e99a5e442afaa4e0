#pragma once

#include "engine/geom/Box.h"
#include "engine/renderer/groups/RenderGroup.h"

// What the page renditions read of the layered page view; it lives with them, so the document model includes
// nothing of the views.
// `view::Layer` and `view::Layers` implement the first two, the layered view strategy the third.
namespace view {

class LayerExtent {
public:
    virtual ~LayerExtent() = default;
    // In page coordinates: minimum x, maximum x, minimum y, maximum y.
    virtual geom::Box<float> extent() const = 0;
};

class LayerExtents {
public:
    virtual ~LayerExtents() = default;
    virtual const LayerExtent& at(int index) const = 0;
};

class LayeredViewSource {
public:
    virtual ~LayeredViewSource() = default;
    // One render group per shown layer, in order.
    virtual renderer::RenderGroup::Sequence sequence() const = 0;
    virtual const LayerExtents& layers() const = 0;
};

} // namespace view

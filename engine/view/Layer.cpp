/*
 * Owns layers through raw pointers: push_back() hands each one to the vector, at() checks the
 * index, clear() deletes them.
 */
#include "engine/view/Layer.h"

#include <stdexcept>

namespace view {

void Layers::push_back(const renderer::ContentDescriptor* descriptor)
{
    auto layer = std::make_unique<Layer>(descriptor);
    // The unique_ptr still owns the layer here, so if the vector throws while growing, the layer
    // is freed; release() follows once the vector holds it.
    layers_.push_back(layer.get());
    layer.release();
}

void Layers::push_back(const renderer::ContentDescriptor* descriptor, const geom::Box<float>& extent, float scale)
{
    auto layer = std::make_unique<Layer>(descriptor, extent, scale);
    layers_.push_back(layer.get());
    layer.release();
}

Layer& Layers::at(int index)
{
    if (index < 0 || index >= size())
        throw std::out_of_range("view::Layers::at");
    return *layers_[static_cast<std::size_t>(index)];
}

const Layer& Layers::at(int index) const
{
    return const_cast<Layers*>(this)->at(index);
}

void Layers::clear()
{
    for (Layer* layer : layers_)
        delete layer;
    layers_.clear();
}

} // namespace view

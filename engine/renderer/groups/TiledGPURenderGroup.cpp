/*
 * Forwards the phases of a render group (layout, update, render, draw, state saving) to one tiled
 * surface that owns the tiles. Each phase works on the queue its caller passes in; only the
 * destructor fetches and acquires the queue itself. Once destroy has dropped the surface, the
 * phases do nothing, the tile count is 0 and the contents count as not valid.
 */
#include "engine/renderer/groups/TiledGPURenderGroup.h"

#include "engine/base/jobs/JobQueue.h"
#include "engine/renderer/groups/GPURenderGroupUniverse.h"

#include <cmath>

namespace renderer {

TiledGPURenderGroup::TiledGPURenderGroup(GPURenderGroupUniverse& universe, const ContentDescriptor* descriptor,
                                         std::shared_ptr<GPURenderGroupTile::Factory> factory, float width,
                                         float height, float scale)
    : AnyGPURenderGroup(universe, descriptor, width, height, scale, true), surface_(std::make_unique<TiledGPUSurface>())
{
    if (width * height > 0) {
        // Rounding up lets a tile of whole size cover a fractional one: 300.5 by 200 gives 301 by
        // 200.
        surface_->init(std::move(factory), std::ceil(width), std::ceil(height), 0);
    } else {
        // A width or height of zero ends up here, as the product is then not above zero.
        surface_->init(std::move(factory), 256, 256, 8);
    }
}

TiledGPURenderGroup::~TiledGPURenderGroup()
{
    // After an explicit destroy the queue is not touched again. Otherwise the teardown is
    // bracketed here, because destroy does not acquire the queue itself.
    if (surface_) {
        base::JobQueue& queue = universe().queue;
        queue.acquire();
        destroy(queue);
        queue.release();
    }
}

int TiledGPURenderGroup::countTiles() const
{
    return surface_ ? int(surface_->surface().wanted().size()) : 0;
}

void TiledGPURenderGroup::destroy(base::JobQueue& queue)
{
    if (surface_) {
        surface_->destroy(queue);
        // The null pointer is what marks the group as destroyed, so a second destroy does nothing.
        surface_.reset();
    }
}

bool TiledGPURenderGroup::contentsValid(base::JobQueue&) const
{
    return surface_ && surface_->isValid();
}

void TiledGPURenderGroup::layoutContents(base::JobQueue& queue, const geom::Affinity<float>& transform,
                                         const geom::Box<float>& box)
{
    if (surface_) {
        surface_->updateLayout(queue, transform, box);
    }
}

void TiledGPURenderGroup::updateContents(base::JobQueue& queue, const std::shared_ptr<Content>& content,
                                         const geom::Box<float>& box, unsigned long from)
{
    if (surface_) {
        surface_->updateContents(queue, content, box, from, contentsScale(), opaque());
    }
}

bool TiledGPURenderGroup::renderContents(base::JobQueue& queue, const geom::Box<float>& box)
{
    return surface_ && surface_->renderContents(queue, transform(), bounds(), box, opaque(), alpha());
}

void TiledGPURenderGroup::drawContents(base::JobQueue& queue, Context& context) const
{
    if (surface_) {
        surface_->drawContents(queue, context);
    }
}

void TiledGPURenderGroup::saveState(base::JobQueue& queue, base::KeyValueStore& store) const
{
    if (surface_) {
        surface_->saveState(queue, store);
    }
}

} // namespace renderer

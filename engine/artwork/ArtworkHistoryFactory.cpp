/*
 * Rebuilds a layer's undo journal from its present children, recording their insertions without
 * touching the children themselves.
 */
#include "engine/artwork/ArtworkHistoryFactory.h"

#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/Partition.h"
#include "engine/graphics/GroupMembersMemento.h"

#include <stdexcept>

namespace artwork {

void ArtworkHistoryFactory::create(int layerIndex)
{
    auto* layer = dynamic_cast<Layer*>(&*artwork_.layers().beginAt(layerIndex));
    if (!layer) {
        throw std::invalid_argument("ArtworkHistoryFactory::create not a layer");
    }
    create(*layer);
}

void ArtworkHistoryFactory::create(Layer& layer)
{
    auto* partition = dynamic_cast<Partition*>(layer.collective());
    // Also taken when the layer has no collective, since dynamic_cast of null gives null.
    if (!partition) {
        throw std::invalid_argument("ArtworkHistoryFactory::create layer without a partition");
    }
    Journal& journal = partition->journal();
    journal.clear();
    const int count = static_cast<int>(layer.numChildren());
    for (int i = 0; i < count; ++i) {
        // Each insertion gets a mark of its own, so three children give three steps: insert at 0,
        // at 1 and at 2.
        journal.mark();
        journal.insertMemento(layer, graphics::Group::MembersMemento::createInsert(i));
    }
}

} // namespace artwork

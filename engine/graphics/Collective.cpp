/*
 * Passes membership changes and id lookups on to an optional id set and announces the changes to
 * listeners. Without an id set the lookups give 0 or null, and the announcements still go out.
 */
#include "engine/graphics/Collective.h"

#include "engine/graphics/IdSet.h"

namespace graphics {

void Collective::dispatchEvent(const base::Event& event) const
{
    MultiEventDispatcher::dispatchEvent(event);
}

void Collective::destroying() {}

void Collective::insertMember(const Graphic& graphic)
{
    // The id set is updated before the event goes out, so listeners run after it.
    if (idSet_) {
        idSet_->insertGraphic(graphic);
    }
    dispatchEvent(InsertMember(graphic));
}

void Collective::removeMember(const Graphic& graphic)
{
    if (idSet_) {
        idSet_->removeGraphic(graphic);
    }
    dispatchEvent(RemoveMember(graphic));
}

std::uint64_t Collective::idForGraphic(const Graphic& graphic) const
{
    return idSet_ ? idSet_->idForGraphic(graphic) : 0;
}

Graphic* Collective::graphicForId(std::uint64_t id) const
{
    return idSet_ ? idSet_->graphicForId(id) : nullptr;
}

void Collective::updateGraphicId(std::uint64_t id, const Graphic& graphic)
{
    if (idSet_) {
        idSet_->updateGraphicId(id, graphic);
    }
}

} // namespace graphics

#pragma once

#include "engine/base/events/MultiEventDispatcher.h"
#include "engine/graphics/Events.h"

#include <cstdint>

namespace graphics {

class Graphic;
class IdSet;

// The domain a graphic belongs to; it hears the events of its members and may carry an id set.
class Collective
    : public base::MultiEventDispatcher<Adding, Removing, Changing, InsertMember, RemoveMember, base::NullEvent6> {
public:
    Collective() = default;
    ~Collective() override = default;

    void dispatchEvent(const base::Event& event) const override;
    // Called by the collectives' owner before it lets the graphics go.
    virtual void destroying();
    virtual void insertMember(const Graphic& graphic);
    virtual void removeMember(const Graphic& graphic);

    IdSet* idSet() const { return idSet_; }
    // Not owned; null detaches.
    void setIdSet(IdSet* idSet) { idSet_ = idSet; }

    std::uint64_t idForGraphic(const Graphic& graphic) const;
    Graphic* graphicForId(std::uint64_t id) const;
    void updateGraphicId(std::uint64_t id, const Graphic& graphic);

private:
    IdSet* idSet_ = nullptr;
};

} // namespace graphics

#pragma once

#include "engine/base/events/Closure.h"
#include "engine/geom/Box.h"

namespace graphics {

class Graphic;
class Group;

// The child is about to be inserted into the group.
struct Adding : base::Event {
    Adding(Group& group, Graphic& graphic) : group(group), graphic(graphic) {}
    Group& group;
    Graphic& graphic;
};

// The child is about to be removed from the group.
struct Removing : base::Event {
    Removing(Group& group, Graphic& graphic) : group(group), graphic(graphic) {}
    Group& group;
    Graphic& graphic;
};

// The graphic's own state is about to change. The box (in the graphic's own coordinates) bounds what the change
// can touch; the empty box means the whole graphic. Additive: the change only adds paint on top.
struct Changing : base::Event {
    Changing(Graphic& graphic, const geom::Box<float>& box, bool additive)
        : graphic(graphic), box(box), additive(additive)
    {
    }
    Graphic& graphic;
    geom::Box<float> box;
    bool additive;
};

// The graphic has entered a collective.
struct InsertMember : base::Event {
    explicit InsertMember(const Graphic& graphic) : graphic(graphic) {}
    const Graphic& graphic;
};

// The graphic is leaving a collective.
struct RemoveMember : base::Event {
    explicit RemoveMember(const Graphic& graphic) : graphic(graphic) {}
    const Graphic& graphic;
};

} // namespace graphics

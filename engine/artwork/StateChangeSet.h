/*
 * Holds undo history as steps of mementos. A StateChangeSet maps each touched graphic to its saved
 * state, and swapping exchanges saved and live state, so the same set serves the next swap in the
 * other direction. A StateChangeSequence lines these sets up and marks the current one by
 * position.
 */
#pragma once

#include "engine/graphics/Group.h"
#include "engine/graphics/GroupMembersMemento.h"

#include <map>
#include <memory>
#include <vector>

namespace graphics {
class Collective;
}

namespace artwork {

using graphics::Graphic;
using graphics::Group;

// One step: what each graphic looked like before the step, keyed by the graphic.
class StateChangeSet {
public:
    // Either pointer may be null. The members memento belongs only with a graphic that is a Group,
    // as the static casts below rely on it.
    struct States {
        std::unique_ptr<Graphic::Memento> state;
        std::unique_ptr<Group::MembersMemento> members;
    };
    using Map = std::map<const Graphic*, States>;

    explicit StateChangeSet(graphics::Collective& collective) : collective(&collective) {}

    // Entries whose two mementos are both null do not count, so a map with keys can still be
    // empty.
    bool isEmpty() const
    {
        for (const auto& [graphic, entry] : states) {
            if (entry.state || entry.members) {
                return false;
            }
        }
        return true;
    }

    // Serves both undo and redo: each memento hands back the state it held.
    void swapStates()
    {
        for (auto& [graphic, entry] : states) {
            // The keys are plain const pointers: the graphic must still be alive here, and the
            // cast is needed to write to it.
            Graphic& live = const_cast<Graphic&>(*graphic);
            if (entry.state) {
                entry.state->swapState(live);
            }
            if (entry.members) {
                entry.members->swapState(static_cast<Group&>(live));
            }
        }
    }

    // Runs once per set; the flag turns later calls into no-ops.
    void compressMembers()
    {
        if (compressed) {
            return;
        }
        compressed = true;
        for (auto& [graphic, entry] : states) {
            if (entry.members) {
                entry.members->compress(static_cast<const Group&>(*graphic));
            }
        }
    }

    graphics::Collective* collective;
    Map states;
    bool compressed = false;
};

// One level of history: the base, or an open group.
class StateChangeSequence {
public:
    StateChangeSequence(graphics::Collective& collective, int suspend) : collective(&collective), suspend(suspend) {}

    // Position is one past the current set: with three sets and position 2 this is sets[1], and
    // position 0 gives null.
    StateChangeSet* current() const { return position > 0 ? sets[position - 1].get() : nullptr; }
    int size() const { return static_cast<int>(sets.size()); }

    graphics::Collective* collective;
    std::vector<std::unique_ptr<StateChangeSet>> sets;
    int position = 0;
    int suspend;
};

} // namespace artwork

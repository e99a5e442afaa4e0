#pragma once

#include "engine/base/jobs/Promise.h"
#include "engine/view/LayerStates.h"

#include <cstdint>
#include <map>
#include <vector>

namespace view {

// A view layer's raster journal: one state map per open undo group, and the merges still running.
class LayerJournal {
public:
    using Drops = std::map<std::uint64_t, base::Future<LayerStates::Drop>>;

    LayerJournal() : stack_(1) {}

    LayerStates& current() { return stack_.back(); }
    const LayerStates& current() const { return stack_.back(); }
    Drops& drops() { return drops_; }
    const Drops& drops() const { return drops_; }

    // The saved level shares the map until one of them changes, so a group costs nothing until then.
    void beginGroup() { stack_.push_back(stack_.back()); }
    // Both need an open group; the bottom level is never ended.
    void endGroup();
    void abortGroup();
    std::size_t depth() const { return stack_.size() - 1; }

private:
    std::vector<LayerStates> stack_;
    Drops drops_;
};

} // namespace view

#pragma once

#include "engine/renderer/groups/RenderGroup.h"
#include "engine/view/GraphicViewStrategy.h"

namespace view {

// Draws the whole target into one render group, repainting only what was damaged. Main thread only.
class BasicViewStrategy : public GraphicViewStrategy {
public:
    class Impl;

    BasicViewStrategy() = default;
    explicit BasicViewStrategy(Impl* impl);

    static BasicViewStrategy create(const renderer::RenderGroup& group);

    // Leaves the root's own transform, opacity and visibility out of the drawing and of the damage.
    void setIgnoresRootProperties(bool ignores);
    bool ignoresRootProperties() const;
};

} // namespace view

#pragma once

#include "engine/renderer/groups/AnyGPURenderGroup.h"

namespace renderer {

// Keeps no pixels: its descriptor's OpenGL ES `render` draws the content at every composite.
class DirectGPURenderGroup final : public AnyGPURenderGroup {
public:
    DirectGPURenderGroup(GPURenderGroupUniverse& universe, const ContentDescriptor* descriptor, float width,
                         float height, float scale)
        : AnyGPURenderGroup(universe, descriptor, width, height, scale, false)
    {
    }

    int countTiles() const override { return 0; }
    void destroy(base::JobQueue&) override {}
    bool contentsValid(base::JobQueue&) const override { return true; }
    void layoutContents(base::JobQueue&, const geom::Affinity<float>&, const geom::Box<float>&) override {}
    void updateContents(base::JobQueue&, const std::shared_ptr<Content>&, const geom::Box<float>&,
                        unsigned long) override
    {
    }
    // True in every case, so the pending state is always cleared.
    bool renderContents(base::JobQueue& queue, const geom::Box<float>& box) override;
    void drawContents(base::JobQueue&, Context&) const override {}
    void saveState(base::JobQueue&, base::KeyValueStore&) const override {}
};

} // namespace renderer

#pragma once

#include "engine/renderer/groups/AnyGPURenderGroup.h"
#include "engine/renderer/textured/TiledGPUSurface.h"

#include <memory>

namespace renderer {

// A GPU group whose content is rendered into a pyramid of tiles by jobs of the render queue. A group with
// a size has one level of tiles of that size; one that follows its sequence, 256² tiles on up to 8 levels.
class TiledGPURenderGroup final : public AnyGPURenderGroup {
public:
    TiledGPURenderGroup(GPURenderGroupUniverse& universe, const ContentDescriptor* descriptor,
                        std::shared_ptr<GPURenderGroupTile::Factory> factory, float width, float height, float scale);
    ~TiledGPURenderGroup() override;

    // The number of wanted tiles.
    int countTiles() const override;
    void destroy(base::JobQueue& queue) override;
    bool contentsValid(base::JobQueue& queue) const override;
    void layoutContents(base::JobQueue& queue, const geom::Affinity<float>& transform,
                        const geom::Box<float>& box) override;
    void updateContents(base::JobQueue& queue, const std::shared_ptr<Content>& content, const geom::Box<float>& box,
                        unsigned long from) override;
    bool renderContents(base::JobQueue& queue, const geom::Box<float>& box) override;
    void drawContents(base::JobQueue& queue, Context& context) const override;
    void saveState(base::JobQueue& queue, base::KeyValueStore& store) const override;

    // Null once destroyed.
    const TiledGPUSurface* surface() const { return surface_.get(); }

private:
    std::unique_ptr<TiledGPUSurface> surface_;
};

} // namespace renderer

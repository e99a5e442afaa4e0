#pragma once

#include "engine/renderer/Content.h"
#include "engine/renderer/groups/GPURenderGroupTile.h"
#include "engine/renderer/textured/TexturedSurface.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace gpu {
class SyncFence;
}

namespace renderer {

// A tile drawn with the textured context into a textured surface. It redraws incrementally: from what it
// drew last, from the content's saved layer states or from a memento taken one item into an append.
class TexturedGPURenderGroupTile final : public GPURenderGroupTile {
public:
    class Factory final : public GPURenderGroupTile::Factory {
    public:
        // Made on the main thread, it makes the textured context group there too, before any tile job needs it.
        Factory();
        std::shared_ptr<GPURenderGroupTile> createTile(const geom::Box<float>& box, float levelScale, float tileWidth,
                                                       float tileHeight, float contentsScale, bool opaque) override;
        void beginBatch(base::JobQueue&) override {}
        void endBatch(base::JobQueue&) override {}
    };

    TexturedGPURenderGroupTile(const geom::Box<float>& box, float levelScale, float tileWidth, float tileHeight,
                               float contentsScale, bool opaque);

    void setup() override;
    void run() override;
    bool isComplete() const override;
    bool invalidate(const std::shared_ptr<Content>& content, geom::Box<float> box, unsigned long position) override;
    void draw(GPUTarget& target, GPUAnyBlendProgram& program, const geom::Affinity<float>& transform,
              const geom::Box<float>& box) override;
    void saveState(GPUTarget& target, base::KeyValueStore& store) override;
    gpu::Texture* acquireTexture(gpu::RenderContext& context) override;
    void releaseTexture(gpu::RenderContext& context) override;
    void discard() override;

private:
    struct Request {
        std::shared_ptr<Content> content;
        unsigned long from;
        geom::Box<float> dirty;
        bool discard = false;
    };

    void drawContent(GPUTarget& target);
    // Ends a job that could not draw: what it was asked for joins the next request.
    void endUndrawn(gpu::RenderContext& context);
    std::shared_ptr<gpu::SyncFence> fence() const;

    geom::Box<float> box_;
    float levelScale_, tileWidth_, tileHeight_, contentsScale_;
    bool opaque_;
    std::shared_ptr<TexturedSurface> surface_;
    unsigned long drawnEnd_ = 0;
    unsigned long backPosition_ = 0;
    Content::ResumeState continuation_;
    std::shared_ptr<TexturedSurface::Memento> memento_;
    unsigned long mementoPosition_ = 0;
    Request pending_;
    Request current_;
    // What a job could not draw, waiting for the next request.
    geom::Box<float> undrawn_ = geom::Box<float>::empty();
    unsigned long undrawnFrom_;
    std::atomic<bool> running_{false};
    std::shared_ptr<gpu::SyncFence> fence_;
    // Guards the surface and fence pointers, made and dropped on the render thread, read by the compositor.
    mutable std::mutex objects_;
};

} // namespace renderer

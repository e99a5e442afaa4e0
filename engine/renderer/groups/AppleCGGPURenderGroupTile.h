#pragma once

#include "engine/renderer/AppleQuartzContext.h"
#include "engine/renderer/groups/GPURenderGroupTile.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace gpu {
class SyncFence;
}

namespace renderer {

// A tile drawn with Core Graphics into a shared texture; every job redraws its dirty rectangle from scratch.
class AppleCGGPURenderGroupTile final : public GPURenderGroupTile {
public:
    // Starts a batch of the image cache's marks; holds one mark while it lives.
    class BeginBatchJob final : public base::Job {
    public:
        explicit BeginBatchJob(std::shared_ptr<AppleQuartzContext::Cache> cache);
        ~BeginBatchJob() override;
        void run() override { cache_->beginMarking(mark_); }

    private:
        std::shared_ptr<AppleQuartzContext::Cache> cache_;
        unsigned mark_;
    };

    // Ends the batch: cached images no tile of the batch drew are dropped.
    class EndBatchJob final : public base::Job {
    public:
        explicit EndBatchJob(std::shared_ptr<AppleQuartzContext::Cache> cache) : cache_(std::move(cache)) {}
        void run() override { cache_->endMarking(); }

    private:
        std::shared_ptr<AppleQuartzContext::Cache> cache_;
    };

    // Makes a tile's shared texture of a pixel size on the render thread; null when it cannot.
    using TextureMaker = std::function<std::shared_ptr<gpu::Texture>(gpu::RenderContext&, unsigned, unsigned)>;

    class Factory final : public GPURenderGroupTile::Factory {
    public:
        // Without a maker, the render context's shared textures.
        explicit Factory(TextureMaker maker = nullptr);
        std::shared_ptr<GPURenderGroupTile> createTile(const geom::Box<float>& box, float levelScale, float tileWidth,
                                                       float tileHeight, float contentsScale, bool opaque) override;
        void beginBatch(base::JobQueue& queue) override;
        void endBatch(base::JobQueue& queue) override;

        const std::shared_ptr<AppleQuartzContext::Cache>& cache() const { return cache_; }

    private:
        TextureMaker maker_;
        std::shared_ptr<AppleQuartzContext::Cache> cache_;
        std::shared_ptr<BeginBatchJob> begin_;
        std::shared_ptr<EndBatchJob> end_;
    };

    AppleCGGPURenderGroupTile(std::shared_ptr<AppleQuartzContext::Cache> cache, const geom::Box<float>& box,
                              float levelScale, float tileWidth, float tileHeight, float contentsScale, bool opaque,
                              TextureMaker maker = nullptr);

    void setup() override;
    void run() override;
    bool isComplete() const override;
    bool invalidate(const std::shared_ptr<Content>& content, geom::Box<float> box, unsigned long position) override;
    void draw(GPUTarget& target, GPUAnyBlendProgram& program, const geom::Affinity<float>& transform,
              const geom::Box<float>& box) override;
    // Core Graphics tiles keep no layer state.
    void saveState(GPUTarget&, base::KeyValueStore&) override {}
    gpu::Texture* acquireTexture(gpu::RenderContext& context) override;
    void releaseTexture(gpu::RenderContext& context) override;
    void discard() override;

private:
    struct Request {
        std::shared_ptr<Content> content;
        geom::Box<float> dirty;
        bool discard = false;
    };

    // Ends a job that could not draw: the fence is given back and the box joins the next request.
    void endUndrawn(gpu::RenderContext& context, gpu::SyncFence* fence);

    std::shared_ptr<AppleQuartzContext::Cache> cache_;
    TextureMaker maker_;
    geom::Box<float> box_;
    float levelScale_, tileWidth_, tileHeight_, contentsScale_;
    bool opaque_;
    std::shared_ptr<gpu::Texture> texture_;
    Request pending_;
    Request current_;
    geom::Box<float> undrawn_ = geom::Box<float>::empty();
    std::atomic<bool> running_{false};
    std::shared_ptr<gpu::SyncFence> fence_;
    // Guards the texture and fence pointers, made and dropped on the render thread, read by the compositor.
    mutable std::mutex objects_;
};

} // namespace renderer

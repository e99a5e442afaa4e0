/*
 * Draws a tile's content with Core Graphics into a texture and later blends that texture into the
 * output. invalidate gathers requests in pending_, setup moves them to current_, and run draws
 * that one and clears running_, so new requests can gather separately meanwhile. A box that could
 * not be drawn waits in undrawn_. Two guards work together: objects_ protects the pointers fence_
 * and texture_, while the fence is held around the drawing and reading of the pixels.
 */
#include "engine/renderer/groups/AppleCGGPURenderGroupTile.h"

#include "engine/base/jobs/JobQueue.h"
#include "engine/gpu/GLCoreGraphicsTarget.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/SyncFence.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/Content.h"
#include "engine/renderer/targets/GPUPrograms.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "platform/graphics/BitmapContext.h"

namespace renderer {

// mark_ is taken through the member, not the moved-from parameter, so cache_ has to be declared
// before mark_. The mark lives as long as the job.
AppleCGGPURenderGroupTile::BeginBatchJob::BeginBatchJob(std::shared_ptr<AppleQuartzContext::Cache> cache)
    : cache_(std::move(cache)), mark_(cache_->acquireMark())
{
}

AppleCGGPURenderGroupTile::BeginBatchJob::~BeginBatchJob()
{
    cache_->releaseMark(mark_);
}

// begin_ and end_ are built from cache_, which must be declared ahead of them; jobs and tiles
// share this one cache.
AppleCGGPURenderGroupTile::Factory::Factory(TextureMaker maker)
    : maker_(std::move(maker)), cache_(std::make_shared<AppleQuartzContext::Cache>()),
      begin_(std::make_shared<BeginBatchJob>(cache_)), end_(std::make_shared<EndBatchJob>(cache_))
{
}

std::shared_ptr<GPURenderGroupTile> AppleCGGPURenderGroupTile::Factory::createTile(const geom::Box<float>& box,
                                                                                   float levelScale, float tileWidth,
                                                                                   float tileHeight,
                                                                                   float contentsScale, bool opaque)
{
    return std::make_shared<AppleCGGPURenderGroupTile>(cache_, box, levelScale, tileWidth, tileHeight, contentsScale,
                                                       opaque, maker_);
}

void AppleCGGPURenderGroupTile::Factory::beginBatch(base::JobQueue& queue)
{
    queue.push(begin_);
}

void AppleCGGPURenderGroupTile::Factory::endBatch(base::JobQueue& queue)
{
    queue.push(end_);
}

// The whole box starts out pending, so the first invalidate returns true even when its own box
// misses the tile.
AppleCGGPURenderGroupTile::AppleCGGPURenderGroupTile(std::shared_ptr<AppleQuartzContext::Cache> cache,
                                                     const geom::Box<float>& box, float levelScale, float tileWidth,
                                                     float tileHeight, float contentsScale, bool opaque,
                                                     TextureMaker maker)
    : cache_(std::move(cache)), maker_(std::move(maker)), box_(box), levelScale_(levelScale), tileWidth_(tileWidth),
      tileHeight_(tileHeight), contentsScale_(contentsScale),
      opaque_(opaque), pending_{nullptr, box, false}, current_{nullptr, geom::Box<float>::empty(), false}
{
}

bool AppleCGGPURenderGroupTile::invalidate(const std::shared_ptr<Content>& content, geom::Box<float> box, unsigned long)
{
    // For a tile from 0 to 256, a request from 200 to 300 adds 200 to 256. Only a request that
    // touches the tile takes up the undrawn box again.
    box.intersect(box_);
    if (!box.isEmpty()) {
        pending_.dirty.unite(box);
        pending_.dirty.unite(undrawn_);
        undrawn_ = geom::Box<float>::empty();
    }
    if (pending_.dirty.isEmpty()) {
        return false;
    }
    pending_.content = content;
    return true;
}

void AppleCGGPURenderGroupTile::setup()
{
    current_ = std::move(pending_);
    // A move does not clear the discard flag, so without this reset the next setup would hand it
    // on again.
    pending_ = Request{nullptr, geom::Box<float>::empty(), false};
    running_ = true;
}

bool AppleCGGPURenderGroupTile::isComplete() const
{
    // undrawn_ does not count here, so a failed drawing leaves the tile complete.
    return pending_.dirty.isEmpty() && !running_;
}

void AppleCGGPURenderGroupTile::discard()
{
    // Takes effect only once setup and run follow; run then destroys the texture and fence instead
    // of drawing.
    pending_.discard = true;
}

// The fence is null when run has not acquired one yet. running_ falls last, after the box is kept
// and the fence is free.
void AppleCGGPURenderGroupTile::endUndrawn(gpu::RenderContext& context, gpu::SyncFence* fence)
{
    undrawn_.unite(current_.dirty);
    if (fence) {
        fence->release(context, false);
    }
    current_ = Request{nullptr, geom::Box<float>::empty(), false};
    running_ = false;
}

void AppleCGGPURenderGroupTile::run()
{
    GPUTarget& target = GPUTargetFactory::instance().localTarget();
    gpu::RenderContext& context = *target.renderContext();
    if (!context.makeCurrent()) {
        endUndrawn(context, nullptr);
        return;
    }
    if (current_.discard) {
        std::lock_guard lock(objects_);
        gpu::Texture::destroy(texture_);
        gpu::SyncFence::destroy(fence_);
        current_ = Request{nullptr, geom::Box<float>::empty(), false};
        running_ = false;
        return;
    }

    std::shared_ptr<gpu::SyncFence> fence;
    {
        std::lock_guard lock(objects_);
        fence = fence_;
    }
    if (!fence) {
        fence = context.createSyncFence();
        if (!fence) {
            endUndrawn(context, nullptr);
            return;
        }
        std::lock_guard lock(objects_);
        fence_ = fence;
    }
    fence->acquire(context, false);

    if (!texture_) {
        const unsigned w = unsigned(contentsScale_ * tileWidth_), h = unsigned(contentsScale_ * tileHeight_);
        std::shared_ptr<gpu::Texture> texture = maker_ ? maker_(context, w, h) : context.createSharedTexture(w, h);
        if (!texture) {
            endUndrawn(context, fence.get());
            return;
        }
        std::lock_guard lock(objects_);
        texture_ = std::move(texture);
    }

    gpu::GLCoreGraphicsTarget cgTarget(context, texture_);
    std::unique_ptr<cg::BitmapContext> bitmap = cgTarget.acquire();
    if (!bitmap) {
        // Without pixels to draw into, the job still ends: the fence must be free and the tile complete, or
        // the sequence would wait for it at every frame. The box is drawn with the next request.
        endUndrawn(context, fence.get());
        return;
    }

    const geom::Box<float>& d = current_.dirty;
    const cg::Rect rect(d.xmin, d.ymin, d.xmax - d.xmin, d.ymax - d.ymin);
    bitmap->saveGState();
    // Points are moved by the tile's origin first, then scaled: with scales 2 and 0.5 and an xmin
    // of 512, x = 600 lands on pixel 88.
    bitmap->scaleCTM(contentsScale_ * levelScale_, contentsScale_ * levelScale_);
    bitmap->translateCTM(-box_.xmin, -box_.ymin);
    // The old pixels must go before new content is drawn over them; the clip below keeps the rest
    // of the tile as it was.
    if (opaque_) {
        bitmap->setFillColor(cg::Color{1, 1, 1, 1});
        bitmap->fillRect(rect);
    } else {
        bitmap->clearRect(rect);
    }
    bitmap->clipToRect(rect);
    if (current_.content) {
        AppleQuartzContext quartz;
        quartz.setCGContext(bitmap.get());
        quartz.setCache(cache_.get());
        current_.content->draw(quartz, d);
    }
    bitmap->restoreGState();

    // d refers to current_.dirty, so this reset has to follow its last use. The bitmap goes back
    // before the fence is released, and running_ falls after both.
    current_ = Request{nullptr, geom::Box<float>::empty(), false};
    cgTarget.release(std::move(bitmap));
    fence->release(context, false);
    running_ = false;
}

void AppleCGGPURenderGroupTile::draw(GPUTarget& target, GPUAnyBlendProgram& program, const geom::Affinity<float>&,
                                     const geom::Box<float>& box)
{
    std::shared_ptr<gpu::SyncFence> fence;
    std::shared_ptr<gpu::Texture> texture;
    {
        // The lock is dropped before the fence is acquired: run takes objects_ while it holds the
        // fence, so waiting for the fence under the lock could block both.
        std::lock_guard lock(objects_);
        fence = fence_;
        texture = texture_;
    }
    if (!fence) {
        return;
    }
    gpu::RenderContext& context = *target.renderContext();
    fence->acquire(context, false);
    if (texture) {
        program.draw(box, -1.0f, *texture);
    }
    fence->release(context, true);
}

// On success the fence stays held until the caller calls releaseTexture; on null nothing is held
// and no release is due.
gpu::Texture* AppleCGGPURenderGroupTile::acquireTexture(gpu::RenderContext& context)
{
    std::shared_ptr<gpu::SyncFence> fence;
    std::shared_ptr<gpu::Texture> texture;
    {
        std::lock_guard lock(objects_);
        fence = fence_;
        texture = texture_;
    }
    if (!fence) {
        return nullptr;
    }
    fence->acquire(context, false);
    if (!texture) {
        fence->release(context, false);
        return nullptr;
    }
    return texture.get();
}

void AppleCGGPURenderGroupTile::releaseTexture(gpu::RenderContext& context)
{
    std::shared_ptr<gpu::SyncFence> fence;
    {
        std::lock_guard lock(objects_);
        fence = fence_;
    }
    if (fence) {
        fence->release(context, true);
    }
}

} // namespace renderer

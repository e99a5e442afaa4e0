/*
 * Shows content as a grid of GPU tiles that are rendered through a job queue. updateLayout settles
 * which tiles are wanted and which are kept, updateContents creates and queues the wanted ones,
 * and renderContents draws the kept ones, so the two lists may differ while new tiles are still
 * rendering. init must come first, since it supplies the tile factory and the tile size. Tiles
 * leave through the queue as well, after being discarded.
 */
#include "engine/renderer/textured/TiledGPUSurface.h"

#include "engine/base/jobs/JobQueue.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/AutoCGImageFactory.h"
#include "engine/renderer/Context.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/shapes/Image.h"

#include <cmath>

namespace renderer {

void TiledGPUSurface::init(std::shared_ptr<GPURenderGroupTile::Factory> factory, float tileWidth, float tileHeight,
                           std::int32_t highestLevel)
{
    factory_ = std::move(factory);
    surface_.init(tileWidth, tileHeight, highestLevel);
}

void TiledGPUSurface::updateLayout(base::JobQueue& queue, const geom::Affinity<float>& transform,
                                   const geom::Box<float>& view)
{
    // Counts the wanted tiles that have completed since the last call; one is enough to force a
    // layout even when transform and view have not changed. The ready flag keeps a finished tile
    // from counting again.
    int becameReady = 0;
    for (const TileIndex& index : surface_.wanted()) {
        Tile* tile = surface_.find(index);
        if (tile && !tile->ready && tile->tile && tile->tile->isComplete()) {
            tile->ready = true;
            ++becameReady;
        }
    }
    if (becameReady == 0 && !surface_.needsLayout(transform, view)) {
        return;
    }
    std::vector<Tile> retired;
    if (!surface_.updateLayout(transform, view, retired)) {
        return;
    }
    // The retired tiles free their GPU resources on the render thread.
    for (const Tile& tile : retired) {
        if (tile.tile) {
            // discard comes before the push, so the tile is already discarded when the queue runs
            // it.
            tile.tile->discard();
            queue.push(tile.tile);
        }
    }
}

void TiledGPUSurface::updateContents(base::JobQueue& queue, const std::shared_ptr<Content>& content,
                                     const geom::Box<float>& box, unsigned long position, float contentsScale,
                                     bool opaque)
{
    // The batch opens at the first tile whose invalidate returns true and closes after the loop if
    // it was opened, so a pass with nothing to render sends no empty batch.
    bool batch = false;
    for (const TileIndex& index : surface_.wanted()) {
        Tile* tile = surface_.find(index);
        if (!tile) {
            continue;
        }
        if (!tile->tile) {
            // The scale halves with each level: level 0 gives 1, level 2 gives 0.25 and level −1
            // gives 2. contentsScale goes to central tiles, while the others get 1.
            tile->tile =
                factory_->createTile(surface_.tileBox(index), std::ldexp(1.0f, -index.level), surface_.tileWidth(),
                                     surface_.tileHeight(), tile->central ? contentsScale : 1.0f, opaque);
        }
        if (tile->tile->invalidate(content, box, position)) {
            if (!batch) {
                factory_->beginBatch(queue);
                batch = true;
            }
            queue.push(tile->tile);
        }
    }
    if (batch) {
        factory_->endBatch(queue);
    }
}

bool TiledGPUSurface::renderContents(base::JobQueue&, const geom::Affinity<float>& transform,
                                     const geom::Box<float>& viewport, const geom::Box<float>& clip, bool opaque,
                                     float alpha)
{
    GPUTarget& target = GPUTargetFactory::instance().localTarget();
    gpu::RenderContext& context = *target.renderContext();
    context.makeCurrent();
    const float o = context.ndcOrientation();
    // Maps pixels to −1…1. With a 200 × 100 viewport and o = 1, (0, 0) goes to (−1, 1) and (200,
    // 100) to (1, −1); with o = −1, y is not turned over. Just the viewport's size enters here, so
    // `transform` must already place the content relative to its corner.
    const geom::Affinity<float> m = geom::Affinity<float>{2 / (viewport.xmax - viewport.xmin),      0,  0,
                                                          -2 * o / (viewport.ymax - viewport.ymin), -1, o} *
                                    transform;
    GPUAnyBlendProgram* program = nullptr;
    // Nearly full alpha counts as 1 and takes the plain blit, as does opaque content whatever its
    // alpha. The remaining cases need the blend program, which applies alpha.
    if (alpha > 0.999f || opaque) {
        GPUBlitProgram& blit = target.blitProgram();
        target.useProgram(blit);
        blit.setBlitMatrix(m, opaque, false);
        program = &blit;
    } else {
        GPUBlendProgram& blend = target.blendProgram();
        target.useProgram(blend);
        blend.setBlendMatrix(m);
        blend.setBlendAlpha(alpha);
        program = &blend;
    }
    for (const TileIndex& index : surface_.kept()) {
        Tile* tile = surface_.find(index);
        if (!tile || !tile->tile) {
            continue;
        }
        const geom::Box<float> r = surface_.tileBox(index);
        // Touching edges count as overlap: a tile that ends at 256 passes with a clip that starts
        // at 256. The clip is compared with tile boxes directly, so it must be in their
        // coordinates.
        if (std::max(r.xmin, clip.xmin) <= std::min(clip.xmax, r.xmax) &&
            std::max(r.ymin, clip.ymin) <= std::min(clip.ymax, r.ymax)) {
            tile->tile->draw(target, *program, m, r);
        }
    }
    // False tells the caller that the tiles drawn are not yet the wanted set.
    return surface_.kept() == surface_.wanted();
}

bool TiledGPUSurface::isValid() const
{
    // The cast is there to call find from a const method; the tile is only read through it. With
    // no kept tiles the answer is true.
    auto& surface = const_cast<TiledSurface<Tile>&>(surface_);
    for (const TileIndex& index : surface_.kept()) {
        const Tile* tile = surface.find(index);
        if (!tile || !tile->tile || !tile->tile->isComplete()) {
            return false;
        }
    }
    return true;
}

void TiledGPUSurface::drawContents(base::JobQueue&, Context& context) const
{
    auto& surface = const_cast<TiledSurface<Tile>&>(surface_);
    // Exact for a group of one tile at the origin, the only kind that has a backing store.
    for (const TileIndex& index : surface_.kept()) {
        const Tile* tile = surface.find(index);
        if (tile && tile->tile) {
            const shapes::Image image(
                std::make_shared<TileImageProvider>(tile->tile, surface_.tileWidth(), surface_.tileHeight()));
            context.draw(image, geom::Affinity<float>::identity(), 1.0f);
        }
    }
}

void TiledGPUSurface::saveState(base::JobQueue&, base::KeyValueStore& store) const
{
    GPUTarget& target = GPUTargetFactory::instance().localTarget();
    target.renderContext()->makeCurrent();
    auto& surface = const_cast<TiledSurface<Tile>&>(surface_);
    for (const TileIndex& index : surface_.kept()) {
        const Tile* tile = surface.find(index);
        if (tile && tile->tile) {
            tile->tile->saveState(target, store);
        }
    }
}

void TiledGPUSurface::destroy(base::JobQueue& queue)
{
    // Goes through the tiles the surface holds, not the kept or wanted lists, and hands them to
    // the queue in the way updateLayout does with retired ones.
    for (const Tile& tile : surface_.tiles()) {
        if (tile.tile) {
            tile.tile->discard();
            queue.push(tile.tile);
        }
    }
}

void TiledGPUSurface::TileImageProvider::asRGBA(std::uint8_t* buffer, std::size_t width, std::size_t height) const
{
    GPUTarget& target = GPUTargetFactory::instance().localTarget();
    gpu::RenderContext& context = *target.renderContext();
    context.makeCurrent();
    // A texture that was acquired must be released again. On null the buffer stays as the caller
    // passed it; otherwise it needs room for width × height × 4 bytes.
    gpu::Texture* texture = tile_->acquireTexture(context);
    if (!texture) {
        return;
    }
    texture->getPixels(context, int(width), int(height), buffer);
    tile_->releaseTexture(context);
}

void TiledGPUSurface::TileImageProvider::draw(GPUTarget& target, const geom::Affinity<float>& transform,
                                              float alpha) const
{
    GPUAnyBlendProgram* program = nullptr;
    if (alpha >= 0.999f) {
        GPUBlitProgram& blit = target.blitProgram();
        target.useProgram(blit);
        blit.setBlitMatrix(transform, false, false);
        program = &blit;
    } else {
        GPUBlendProgram& blend = target.blendProgram();
        target.useProgram(blend);
        blend.setBlendMatrix(transform);
        blend.setBlendAlpha(alpha);
        program = &blend;
    }
    // The tile's box starts at the origin, so `transform` alone decides where it appears.
    tile_->draw(target, *program, transform, geom::Box<float>{0, width_, 0, height_});
}

std::shared_ptr<const cg::Image> TiledGPUSurface::TileImageProvider::createCGImage() const
{
    GPUTarget& target = GPUTargetFactory::instance().localTarget();
    gpu::RenderContext& context = *target.renderContext();
    context.makeCurrent();
    gpu::Texture* texture = tile_->acquireTexture(context);
    if (!texture) {
        return nullptr;
    }
    AutoCGImageFactory factory;
    // create may throw while the texture is held, so the texture is released before the exception
    // goes on. It also has to come before getPixels, which writes into the buffer it sets up.
    try {
        factory.create(texture->width(), texture->height());
    } catch (...) {
        tile_->releaseTexture(context);
        throw;
    }
    texture->getPixels(context, int(texture->width()), int(texture->height()), factory.data());
    tile_->releaseTexture(context);
    return factory.release();
}

} // namespace renderer

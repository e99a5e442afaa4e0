/*
 * Draws one tile's content into an offscreen surface on the render worker and lets the compositing
 * side draw, save or borrow the result. `invalidate` gathers changes in a pending request, `setup`
 * moves it to the current one, and `run` draws it, so changes arriving during a run wait for the
 * next. `objects_` guards the pointers to fence and surface, which readers copy out before use;
 * the fence brackets the GPU work on the pixels themselves. Between runs the tile remembers how
 * far it has drawn, so appended content can be added without redrawing everything. A run that
 * fails keeps its region as undrawn, to be merged into a later request.
 */
#include "engine/renderer/groups/TexturedGPURenderGroupTile.h"

#include "engine/gpu/RenderContext.h"
#include "engine/gpu/SyncFence.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/textured/TexturedContextGroup.h"

#include <exception>
#include <new>
#include <limits>

namespace renderer {

namespace {

// The largest value, so that `std::min` with a real position yields that position: the minimum of
// this and 7 is 7. It marks a request with no change in it yet.
constexpr unsigned long kTexturedGPURenderGroupTileNoPosition = std::numeric_limits<unsigned long>::max();
using BufferName = gpu::RenderContext::BufferName;

} // namespace

// Touching the group here means it already exists when the first tile job asks for it on the
// worker.
TexturedGPURenderGroupTile::Factory::Factory()
{
    // The group dispatches its class-wide "Constructed" event, whose listeners belong to the main thread.
    TexturedContextGroup::instance();
}

std::shared_ptr<GPURenderGroupTile> TexturedGPURenderGroupTile::Factory::createTile(const geom::Box<float>& box,
                                                                                    float levelScale, float tileWidth,
                                                                                    float tileHeight,
                                                                                    float contentsScale, bool opaque)
{
    return std::make_shared<TexturedGPURenderGroupTile>(box, levelScale, tileWidth, tileHeight, contentsScale, opaque);
}

// The first request starts out with the whole box dirty from position 0, so a new tile is
// incomplete and its first `invalidate` returns true even for a box outside the tile.
TexturedGPURenderGroupTile::TexturedGPURenderGroupTile(const geom::Box<float>& box, float levelScale, float tileWidth,
                                                       float tileHeight, float contentsScale, bool opaque)
    : box_(box), levelScale_(levelScale), tileWidth_(tileWidth), tileHeight_(tileHeight), contentsScale_(contentsScale),
      opaque_(opaque), pending_{nullptr, 0, box, false}, current_{nullptr, 0, geom::Box<float>::empty(), false},
      undrawnFrom_(kTexturedGPURenderGroupTileNoPosition)
{
}

std::shared_ptr<gpu::SyncFence> TexturedGPURenderGroupTile::fence() const
{
    std::lock_guard lock(objects_);
    return fence_;
}

bool TexturedGPURenderGroupTile::invalidate(const std::shared_ptr<Content>& content, geom::Box<float> box,
                                            unsigned long position)
{
    // Lowered even when the box misses the tile, so a later request that does touch it starts no
    // further on than the earliest change reported since the last `setup`.
    pending_.from = std::min(pending_.from, position);
    box.intersect(box_);
    if (!box.isEmpty()) {
        pending_.dirty.unite(box);
        // The leftovers of a failed run join only a request that touches the tile. If the run had
        // failed on x 0 to 50 from position 3 and a change now comes for x 80 to 90 from position
        // 8, the request covers x 0 to 90 from position 3.
        if (!undrawn_.isEmpty()) {
            pending_.dirty.unite(undrawn_);
            pending_.from = std::min(pending_.from, undrawnFrom_);
            undrawn_ = geom::Box<float>::empty();
            undrawnFrom_ = kTexturedGPURenderGroupTileNoPosition;
        }
    }
    if (pending_.dirty.isEmpty()) {
        return false;
    }
    // The newest content replaces that of earlier requests still waiting; their regions are kept
    // and drawn from it.
    pending_.content = content;
    return true;
}

void TexturedGPURenderGroupTile::setup()
{
    // Runs under the queue's lock, so no `invalidate` can slip between the move and the reset and
    // lose its region.
    current_ = std::move(pending_);
    pending_ = Request{nullptr, kTexturedGPURenderGroupTileNoPosition, geom::Box<float>::empty(), false};
    running_ = true;
}

bool TexturedGPURenderGroupTile::isComplete() const
{
    // Both parts are needed: during a run the pending request is already empty, and a change that
    // arrives meanwhile makes it non-empty again.
    return pending_.dirty.isEmpty() && !running_;
}

void TexturedGPURenderGroupTile::discard()
{
    // Only sets a mark, since GPU objects have to be freed with the worker's context current,
    // which `run` sees to.
    pending_.discard = true;
}

// Ends a run that drew nothing usable. The region and position must be saved before `current_` is
// reset, or the next request would not know about them. The fence may be missing when its creation
// was what failed.
void TexturedGPURenderGroupTile::endUndrawn(gpu::RenderContext& context)
{
    undrawn_.unite(current_.dirty);
    undrawnFrom_ = std::min(undrawnFrom_, current_.from);
    if (const auto f = fence()) {
        f->release(context, false);
    }
    current_ = Request{nullptr, kTexturedGPURenderGroupTileNoPosition, geom::Box<float>::empty(), false};
    running_ = false;
}

void TexturedGPURenderGroupTile::run()
{
    GPUTarget& target = GPUTargetFactory::instance().localTarget();
    gpu::RenderContext& context = *target.renderContext();
    if (!context.makeCurrent()) {
        // The same bookkeeping as `endUndrawn`, but without the fence, which this run has not
        // acquired.
        undrawn_.unite(current_.dirty);
        undrawnFrom_ = std::min(undrawnFrom_, current_.from);
        current_ = Request{nullptr, kTexturedGPURenderGroupTileNoPosition, geom::Box<float>::empty(), false};
        running_ = false;
        return;
    }
    target.resetProgram();

    if (current_.discard) {
        // The lock spans the whole release, so a reader sees either all the old objects or none.
        // Without a fence, `draw`, `saveState` and `acquireTexture` do nothing.
        std::lock_guard lock(objects_);
        if (surface_) {
            surface_->destroy();
            surface_.reset();
        }
        if (memento_) {
            memento_->destroy();
            memento_.reset();
        }
        gpu::SyncFence::destroy(fence_);
        current_ = Request{nullptr, kTexturedGPURenderGroupTileNoPosition, geom::Box<float>::empty(), false};
        running_ = false;
        return;
    }

    std::shared_ptr<gpu::SyncFence> f = fence();
    if (!f) {
        f = context.createSyncFence();
        if (!f) {
            endUndrawn(context);
            return;
        }
        std::lock_guard lock(objects_);
        // Published before there is a surface, so readers have to cope with a fence and no
        // surface.
        fence_ = f;
    }
    f->acquire(context, false);

    if (!surface_) {
        // The surface is sized in pixels with fractions cut off: a 255-unit tile at scale 1.5
        // gives 382, from 382.5.
        std::shared_ptr<TexturedSurface> surface = TexturedContextGroup::instance().getSurfaceFactory().create(
            target, int(contentsScale_ * tileWidth_), int(contentsScale_ * tileHeight_), true);
        if (!surface) {
            // Nothing can be drawn without a surface: the whole tile waits for the next request.
            current_.dirty = box_;
            current_.from = 0;
            endUndrawn(context);
            return;
        }
        std::shared_ptr<TexturedSurface::Memento> memento = surface->createMemento(target);
        std::lock_guard lock(objects_);
        surface_ = std::move(surface);
        memento_ = std::move(memento);
        // A new surface holds nothing drawn, so the positions from an earlier one must not let
        // `drawContent` skip any content.
        drawnEnd_ = backPosition_ = mementoPosition_ = 0;
        continuation_ = Content::ResumeState();
    }

    try {
        drawContent(target);
    } catch (const std::exception&) {
        // A job must not throw on the worker. What the surface shows is now unknown: all of it is redrawn
        // with the next request.
        drawnEnd_ = backPosition_ = mementoPosition_ = 0;
        current_.dirty = box_;
        current_.from = 0;
        // `drawContent` unbinds at its end, which an exception skips.
        context.unbindBuffer(BufferName::Color);
        endUndrawn(context);
        return;
    }

    current_ = Request{nullptr, kTexturedGPURenderGroupTileNoPosition, geom::Box<float>::empty(), false};
    f->release(context, true);
    // Flushed after the release so that the release's own GL commands are submitted too, and
    // `running_` is cleared last so that the tile counts as complete only then.
    context.flush();
    running_ = false;
}

void TexturedGPURenderGroupTile::drawContent(GPUTarget& target)
{
    gpu::RenderContext& context = *target.renderContext();
    TexturedSurface& surface = *surface_;
    const float o = context.ndcOrientation(*surface.colorBuffer());
    const float w = box_.xmax - box_.xmin, h = box_.ymax - box_.ymin;
    const float a = 2 / w;
    // Maps `box_` onto the -1 to 1 square whatever the surface's size. For x from 256 to 512, `a`
    // is 2/256 and the offset -3, so 256 gives -1 and 512 gives 1. `ymin` goes to `o` and `ymax`
    // to `-o`, so the sign of `o` decides which way up the image lies.
    const geom::Affinity<float> m{a, 0, 0, -o * 2 / h, -(box_.xmin * a + 1), o * (box_.ymin * 2 / h + 1)};

    TexturedContext textured(TexturedContextGroup::instance());
    TexturedSurface::StateMediator mediator(target, surface, true);
    textured.setTarget(target, surface, m, !opaque_);
    const unsigned long from = current_.from;
    // A memento includes the items below its position, so a change to one of them makes it
    // useless. With a memento at 10, a change from 9 drops it and one from 10 keeps it.
    if (from < mementoPosition_) {
        mementoPosition_ = 0;
    }
    textured.setClip(current_.dirty);
    context.bindBuffer(BufferName::Color, *surface.colorBuffer(), 0);

    const Content* content = current_.content.get();
    const unsigned long drawn = drawnEnd_;
    const unsigned long end = content ? content->end() : 0;
    // Where drawing starts: beyond what was drawn, from a saved layer state, the memento or the beginning.
    unsigned long start = from;
    Content::ResumeState value;
    // When the result equals the candidate, the tile itself supplies the state for that position;
    // any other result is taken as the start.
    auto restore = [&](unsigned long saveAt, unsigned long candidate) {
        return content ? content->restore(textured, mediator, saveAt, candidate, end) : start;
    };
    // A pure append: the surface already shows all items before the change, so drawing goes on
    // from where the content said the last draw can be resumed.
    if (drawn > 0 && start >= drawn) {
        start = restore(drawn, drawn);
        if (start == drawn) {
            start = backPosition_;
            value = continuation_;
        }
    } else if (mementoPosition_ > 0 && start >= mementoPosition_) {
        start = restore(drawn, mementoPosition_);
        if (start == mementoPosition_ && memento_) {
            memento_->restore(target, surface);
        }
    } else {
        start = restore(drawn, 0);
        if (start == 0) {
            surface.clear(target, opaque_);
        }
    }

    if (content) {
        // Splitting needs an append of at least two items. With 10 items drawn, a resume position
        // of 9 and an end of 15, it draws 9 to 10, saves the memento at 10, then draws 10 to 15. A
        // later change from 12 restores that memento and redraws 10 to 15 in one pass.
        if (from < drawn || start + 1 >= end || !memento_) {
            content->draw(textured, &mediator, current_.dirty, start, value, end);
        } else {
            // A memento one item into the append lets a change near the end redraw only the last items.
            content->draw(textured, &mediator, current_.dirty, start, value, start + 1);
            memento_->save(target, surface);
            content->draw(textured, &mediator, current_.dirty, start + 1, Content::ResumeState(), end);
            mementoPosition_ = start + 1;
        }
        // Updated only after the draws succeed; the resume position and state belong together and
        // are used by the next append.
        drawnEnd_ = end;
        backPosition_ = content->back();
        continuation_ = content->fback();
    } else {
        drawnEnd_ = backPosition_ = 0;
        continuation_ = Content::ResumeState();
    }
    textured.finish();
    context.unbindBuffer(BufferName::Color);
}

void TexturedGPURenderGroupTile::draw(GPUTarget& target, GPUAnyBlendProgram& program,
                                      const geom::Affinity<float>& transform, const geom::Box<float>& box)
{
    std::shared_ptr<gpu::SyncFence> f;
    std::shared_ptr<TexturedSurface> surface;
    {
        // Held only to copy the pointers, so compositing doesn't keep the worker waiting on this
        // mutex while it draws.
        std::lock_guard lock(objects_);
        f = fence_;
        surface = surface_;
    }
    if (!f) {
        return;
    }
    gpu::RenderContext& context = *target.renderContext();
    f->acquire(context, false);
    if (surface) {
        surface->draw(target, program, transform, box, true);
    }
    f->release(context, true);
}

void TexturedGPURenderGroupTile::saveState(GPUTarget& target, base::KeyValueStore& store)
{
    std::shared_ptr<gpu::SyncFence> f;
    std::shared_ptr<TexturedSurface> surface;
    {
        std::lock_guard lock(objects_);
        f = fence_;
        surface = surface_;
    }
    if (!f) {
        return;
    }
    gpu::RenderContext& context = *target.renderContext();
    f->acquire(context, false);
    if (surface) {
        try {
            TexturedSurface::StateMediator(target, *surface, false).save(store);
        } catch (const std::bad_alloc&) {
            // A busy scratch texture leaves the store without the entry.
        } catch (...) {
            // A store that cannot take the image (a full disk, a missing folder) must not pass for a saved state.
            f->release(context, true);
            // The fence is given back first, since the release at the end is skipped.
            throw;
        }
    }
    f->release(context, true);
}

gpu::Texture* TexturedGPURenderGroupTile::acquireTexture(gpu::RenderContext& context)
{
    std::shared_ptr<gpu::SyncFence> f;
    std::shared_ptr<TexturedSurface> surface;
    {
        std::lock_guard lock(objects_);
        f = fence_;
        surface = surface_;
    }
    if (!f) {
        return nullptr;
    }
    f->acquire(context, false);
    if (!surface) {
        // Null is returned with the fence already released, so `releaseTexture` may follow only a
        // non-null result.
        f->release(context, false);
        return nullptr;
    }
    // A bare pointer: the surface owns the texture, and the local reference ends here, so the
    // caller must not keep it beyond `releaseTexture`.
    return surface->colorBuffer().get();
}

void TexturedGPURenderGroupTile::releaseTexture(gpu::RenderContext& context)
{
    if (const auto f = fence()) {
        f->release(context, true);
    }
}

} // namespace renderer

/*
 * Builds a raster surface on GPU textures and moves pixels in and out of it by GPU blits, by Core
 * Graphics drawing into locked texture memory, and by images kept in a key-value store. The
 * factory joins a bridge and a pigment buffer to a surface, whose acquire makes the colour
 * texture; scratch textures follow on first use and pass between the pool and short-lived
 * borrowers. Saving state draws colour and pigment into a scratch texture and reads that back,
 * while restoring uploads the stored image and clears the pigment. Whatever is borrowed must go
 * back before the surface is destroyed.
 */
#include "engine/renderer/textured/TexturedSurface.h"

#include "engine/base/streams/DataProvider.h"
#include "engine/base/images/ImageDataProvider.h"
#include "engine/base/stores/KeyValueStore.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/AppleQuartzContext.h"
#include "engine/renderer/targets/GPUTarget.h"
#include "platform/graphics/BitmapContext.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace renderer {
namespace {

using BufferName = gpu::RenderContext::BufferName;

const char kColorKey[] = "color.tiff";
const geom::Box<float> kWholeViewport{-1, 1, -1, 1};

std::shared_ptr<gpu::Texture> makeTexture(gpu::RenderContext& context, int width, int height, bool shared)
{
    return shared ? context.createSharedTexture(unsigned(width), unsigned(height))
                  : context.createTexture(unsigned(width), unsigned(height), nullptr);
}

// Clears to transparent black and leaves the texture bound, so a caller that cares about the
// binding saves it first or binds again. When the bind fails the texture keeps its contents.
void clearBound(gpu::RenderContext& context, gpu::Texture& texture)
{
    if (context.bindBuffer(BufferName::Color, texture, 0)) {
        context.setClearColor(0, 0, 0, 0);
        context.clear(BufferName::Color);
    }
}

// Draws `source` over the bound colour buffer as a plain copy.
void blitCopy(GPUTarget& target, gpu::Texture& source, float orientation)
{
    GPUBlitProgram& blit = target.blitProgram();
    target.useProgram(blit);
    // With the identity matrix the −1 to 1 box already spans clip space from edge to edge, so the
    // copy fills the viewport.
    blit.setBlitMatrix(geom::Affinity<float>::identity(), true, false);
    blit.draw(kWholeViewport, orientation, source);
}

} // namespace

// Factory.

std::shared_ptr<TexturedSurface> TexturedSurface::Factory::create(GPUTarget& target, int width, int height,
                                                                  bool withPigment) const
{
    base::adopt_ptr<PlatformBridge> bridge(new TexturedSurfaceAppleBridge);
    base::adopt_ptr<PigmentBuffer> pigment(withPigment ? createPigmentBuffer() : new NullPigmentBuffer);
    // One scratch texture is the limit here: while one borrower holds it, a second is refused.
    return create(bridge, pigment, target, width, height, 1, true);
}

std::shared_ptr<TexturedSurface> TexturedSurface::Factory::createShared(GPUTarget& target, int width, int height) const
{
    base::adopt_ptr<PlatformBridge> bridge(new TexturedSurfaceAppleBridge);
    base::adopt_ptr<PigmentBuffer> pigment(createPigmentBuffer());
    return create(bridge, pigment, target, width, height, 1, true);
}

std::shared_ptr<TexturedSurface> TexturedSurface::Factory::create(base::adopt_ptr<PlatformBridge>& bridge,
                                                                  base::adopt_ptr<PigmentBuffer>& pigment,
                                                                  GPUTarget& target, int width, int height,
                                                                  int scratchCount, bool shared) const
{
    // Ownership of both objects passes to the surface, so after a failed acquire it is the surface
    // that takes them down.
    auto surface = std::make_shared<GenericTexturedSurface>(std::move(bridge), std::move(pigment));
    if (!surface->acquire(target, width, height, scratchCount, shared)) {
        surface->destroy();
        return nullptr;
    }
    return surface;
}

// Borrowers.

TexturedSurface::ScratchBuffer::ScratchBuffer(GPUTarget& target, TexturedSurface& surface)
{
    // A throwing constructor gets no destructor call, and none is needed, as a failed acquire has
    // stored nothing to give back.
    if (!acquire(target, surface)) {
        throw std::bad_alloc();
    }
}

TexturedSurface::ScratchBuffer::~ScratchBuffer()
{
    if (surface_ && texture_) {
        surface_->releaseScratchBuffer(texture_);
    }
}

// Call this on a borrower that holds nothing: the fields are overwritten, and the destructor
// returns just the texture stored last.
bool TexturedSurface::ScratchBuffer::acquire(GPUTarget& target, TexturedSurface& surface)
{
    gpu::Texture* texture = nullptr;
    if (!surface.acquireScratchBuffer(target, texture)) {
        return false;
    }
    surface_ = &surface;
    texture_ = texture;
    return true;
}

// The fields are filled in after the surface has lent its context, so a release after a failed
// acquire does nothing.
bool TexturedSurface::VectorContext::acquire(GPUTarget& target, TexturedSurface& surface, gpu::Texture& texture,
                                             const geom::Affinity<float>& transform, const geom::Box<float>& box)
{
    Context* context = nullptr;
    if (!surface.acquireVectorContext(target, texture, transform, box, context)) {
        return false;
    }
    target_ = &target;
    surface_ = &surface;
    texture_ = &texture;
    context_ = context;
    return true;
}

// Nulling the fields turns a second call into a no-op, which matters because the destructor calls
// this again after an explicit release.
void TexturedSurface::VectorContext::release()
{
    if (surface_) {
        surface_->releaseVectorContext(*target_, *texture_);
    }
    target_ = nullptr;
    surface_ = nullptr;
    texture_ = nullptr;
    context_ = nullptr;
}

// The surface.

GenericTexturedSurface::GenericTexturedSurface(std::unique_ptr<PlatformBridge> bridge,
                                               std::unique_ptr<PigmentBuffer> pigment)
    : bridge_(std::move(bridge)), pigment_(std::move(pigment))
{
    // From here on pigment_ is not null, so the other methods use it without a check.
    if (!pigment_) {
        pigment_ = std::make_unique<NullPigmentBuffer>();
    }
}

GenericTexturedSurface::~GenericTexturedSurface() = default;

// When the colour texture can't be made, && stops before *color_ is read and the pigment is left
// alone. A negative scratchCount counts as 0; without the max, −1 would become a huge limit once
// cast to size_t.
bool GenericTexturedSurface::acquire(GPUTarget& target, int width, int height, int scratchCount, bool shared)
{
    gpu::RenderContext& context = *target.renderContext();
    color_ = makeTexture(context, width, height, shared);
    scratchCount_ = std::size_t(std::max(scratchCount, 0));
    shared_ = shared;
    return color_ && pigment_->acquire(target, *color_, width, height);
}

// Factory::create also calls this after a failed acquire, so color_ may be null here.
void GenericTexturedSurface::destroy()
{
    gpu::Texture::destroy(color_);
    pigment_->destroy();
    for (auto& texture : scratch_) {
        texture->destroy();
    }
    if (bridge_) {
        bridge_->destroy();
    }
}

// Gives all four channels one value: opaque is white (1, 1, 1, 1), otherwise the result is fully
// transparent (0, 0, 0, 0).
void GenericTexturedSurface::clear(GPUTarget& target, bool opaque)
{
    gpu::RenderContext& context = *target.renderContext();
    for (auto& texture : scratch_) {
        clearBound(context, *texture);
    }
    pigment_->clear(target);
    const float value = opaque ? 1.0f : 0.0f;
    // Has to follow the scratch loop, because clearBound sets the clear colour to zero.
    context.setClearColor(value, value, value, value);
    if (context.bindBuffer(BufferName::Color, *color_, 0)) {
        context.clear(BufferName::Color);
    }
}

// Colour is drawn first, so the pigment lands on top of it.
void GenericTexturedSurface::draw(GPUTarget& target, GPUAnyBlendProgram& program,
                                  const geom::Affinity<float>& transform, const geom::Box<float>& box, bool flag)
{
    program.draw(box, -1.0f, *color_);
    pigment_->draw(target, transform, box, flag);
}

void GenericTexturedSurface::dry(GPUTarget& target)
{
    pigment_->dry(target, *color_);
}

// Makes a texture of the colour buffer's size but copies nothing yet; the pixels arrive with
// Memento::save.
std::shared_ptr<TexturedSurface::Memento> GenericTexturedSurface::createMemento(GPUTarget& target)
{
    std::shared_ptr<gpu::Texture> snapshot =
        target.renderContext()->createTexture(color_->width(), color_->height(), nullptr);
    if (!snapshot) {
        return nullptr;
    }
    snapshot->disableFiltering();
    return std::make_shared<Memento>(std::move(snapshot));
}

// Lends a returned texture before making another, the latest returned first. With scratchCount_ at
// 1, the first borrow makes a texture, adds it to both lists and takes it from free_; a second
// borrow before the return finds scratch_.size() already at 1 and gets false.
bool GenericTexturedSurface::acquireScratchBuffer(GPUTarget& target, gpu::Texture*& texture)
{
    if (free_.empty() && scratch_.size() < scratchCount_ && color_) {
        // Clear from its making, as one cleared with the surface would be; filled by upload, so that the binding
        // and state of the draw that borrows it stay as they are.
        gpu::RenderContext& context = *target.renderContext();
        const unsigned width = color_->width(), height = color_->height();
        std::shared_ptr<gpu::Texture> made;
        if (shared_) {
            made = context.createSharedTexture(width, height);
            std::size_t stride = 0;
            std::uint8_t* pixels = made ? made->lockPixels(context, stride) : nullptr;
            if (pixels) {
                // The stride comes from lockPixels and can exceed width × 4, so stride × height
                // covers the padding as well.
                std::memset(pixels, 0, stride * height);
                made->unlockPixels(context, true);
            } else {
                gpu::Texture::destroy(made);
            }
        } else {
            made =
                context.createTexture(width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4).data());
        }
        if (made) {
            scratch_.push_back(made);
            free_.push_back(made.get());
        }
    }
    if (free_.empty()) {
        return false;
    }
    texture = free_.back();
    free_.pop_back();
    return true;
}

// Give a texture back once per loan: a double return would put it in free_ twice and lend it to
// two borrowers. Nothing is cleared here, so a borrower that drew into it clears it first, as
// StateMediator does.
void GenericTexturedSurface::releaseScratchBuffer(gpu::Texture* texture)
{
    free_.push_back(texture);
}

bool GenericTexturedSurface::acquireVectorContext(GPUTarget& target, gpu::Texture& texture,
                                                  const geom::Affinity<float>& transform, const geom::Box<float>& box,
                                                  Context*& context)
{
    context = bridge_->acquire(target, transform, box, texture);
    return context != nullptr;
}

void GenericTexturedSurface::releaseVectorContext(GPUTarget& target, gpu::Texture& texture)
{
    bridge_->release(target, texture);
}

// Snapshots.

void GenericTexturedSurface::Memento::destroy()
{
    gpu::Texture::destroy(snapshot_);
}

void GenericTexturedSurface::Memento::save(GPUTarget& target, TexturedSurface& surface)
{
    gpu::RenderContext& context = *target.renderContext();
    // The scissor is saved and then switched off, since one left on would cut the copy down to
    // part of the surface.
    gpu::AutoSaveState state(context.createState());
    state->saveScissor();
    state->saveColorBuffer();
    context.disableScissor();
    if (!context.bindBuffer(BufferName::Color, *snapshot_, 0)) {
        return;
    }
    gpu::Texture& color = *surface.colorBuffer();
    color.disableFiltering();
    blitCopy(target, color, context.ndcOrientation());
    color.setFiltering(false);
}

// Brings back colour only, as that is what save copied; the pigment buffer is not part of a
// memento. The surface's colour buffer is left bound.
void GenericTexturedSurface::Memento::restore(GPUTarget& target, TexturedSurface& surface)
{
    gpu::RenderContext& context = *target.renderContext();
    if (context.bindBuffer(BufferName::Color, *surface.colorBuffer(), 0)) {
        blitCopy(target, *snapshot_, context.ndcOrientation());
    }
}

// Core Graphics bridge.

struct TexturedSurfaceAppleBridge::Lent {
    std::unique_ptr<cg::BitmapContext> bitmap;
};

TexturedSurfaceAppleBridge::TexturedSurfaceAppleBridge() : quartz_(std::make_unique<AppleQuartzContext>()) {}

TexturedSurfaceAppleBridge::~TexturedSurfaceAppleBridge() = default;

// Lends one context at a time, as quartz_ and lent_ have room for a single bitmap. The texture
// stays locked from here until release, because the bitmap draws straight into its memory; on
// failure the result is null and no lock is left behind.
Context* TexturedSurfaceAppleBridge::acquire(GPUTarget& target, const geom::Affinity<float>& transform,
                                             const geom::Box<float>& box, gpu::Texture& texture)
{
    gpu::RenderContext& context = *target.renderContext();
    const int w = int(texture.width()), h = int(texture.height());
    texture.synchronize(context);
    std::size_t stride = 0;
    std::uint8_t* pixels = texture.lockPixels(context, stride);
    if (!pixels) {
        return nullptr;
    }
    // Locked texture memory is BGRA: the bitmap must use that order, or red and blue trade places.
    std::unique_ptr<cg::BitmapContext> bitmap =
        cg::BitmapContext::create(pixels, w, h, stride, cg::PixelFormat::BGRA8Premultiplied);
    if (!bitmap) {
        texture.unlockPixels(context, false);
        return nullptr;
    }
    // Core Graphics counts y from the bottom, so the box is turned over: with h = 100, a box from
    // y 10 to 30 becomes a rect at y 70, 20 high. The clip is given in pixels, so it must be set
    // before concatCTM changes the coordinates.
    bitmap->clipToRect(cg::Rect(box.xmin, h - box.ymax, box.xmax - box.xmin, box.ymax - box.ymin));
    // Maps −1…1 to pixels: for a 200 × 100 texture, (−1, 1) goes to (0, 0) and (1, −1) to (200,
    // 100).
    const geom::Affinity<float> ndcToPixels{w / 2.0f, 0, 0, -h / 2.0f, w / 2.0f, h / 2.0f};
    const geom::Affinity<float> m = ndcToPixels * transform;
    // Core Graphics computes x' = a·x + c·y + tx and lists its terms as a, b, c, d. Affinity names
    // the two off-diagonal terms the other way round, so b and c trade places.
    bitmap->concatCTM(cg::AffineTransform{m.a, m.c, m.b, m.d, m.tx, m.ty});
    lent_ = std::make_unique<Lent>();
    lent_->bitmap = std::move(bitmap);
    quartz_->setCGContext(lent_->bitmap.get());
    quartz_->setIgnoreBlending(true);
    return quartz_.get();
}

// The order matters: the context lets go of the bitmap, the bitmap is flushed and freed, and then
// the memory it drew into is unlocked. The true goes with changed pixels; locks that wrote nothing
// pass false.
void TexturedSurfaceAppleBridge::release(GPUTarget& target, gpu::Texture& texture)
{
    quartz_->setCGContext(nullptr);
    if (lent_) {
        lent_->bitmap->flush();
        lent_.reset();
    }
    texture.unlockPixels(*target.renderContext(), true);
}

// Saved state.

void TexturedSurface::StateMediator::reset()
{
    gpu::RenderContext& context = *target_->renderContext();
    // clearBound rebinds the colour buffer, so the caller's binding is saved first.
    gpu::AutoSaveState state(context.createState());
    state->saveColorBuffer();
    surface_->pigmentBuffer().clear(*target_);
    clearBound(context, *surface_->colorBuffer());
}

// Needs a free scratch texture, or the ScratchBuffer constructor throws std::bad_alloc. When the
// scratch can't be bound or locked, the store gets no entry.
void TexturedSurface::StateMediator::save(base::KeyValueStore& store) const
{
    gpu::RenderContext& context = *target_->renderContext();
    gpu::AutoSaveState state(context.createState());
    state->saveScissor();
    state->saveColorBuffer();
    context.disableScissor();

    ScratchBuffer scratch(*target_, *surface_);
    gpu::Texture& texture = *scratch.texture();
    GPUBlitProgram& blit = target_->blitProgram();
    target_->useProgram(blit);
    if (!context.bindBuffer(BufferName::Color, texture, 0)) {
        return;
    }
    // The flip undoes the surface's −1 texture orientation: the scratch gets the colour buffer row for row.
    const geom::Affinity<float> flip{1, 0, 0, -1, 0, 0};
    blit.setBlitMatrix(flip, true, false);
    // Colour and pigment are flattened into one picture here, which is why restore clears the
    // pigment buffer.
    surface_->draw(*target_, blit, flip, kWholeViewport, false);

    const unsigned width = texture.width(), height = texture.height();
    if (texture.isShared()) {
        texture.synchronize(context);
        std::size_t stride = 0;
        std::uint8_t* pixels = texture.lockPixels(context, stride);
        if (pixels) {
            // The stored image is RGBA like every texture; the locked memory is BGRA, so swap on the way out.
            std::unique_ptr<std::uint8_t[], void (*)(void*)> rgba(
                static_cast<std::uint8_t*>(std::malloc(stride * height)), std::free);
            if (rgba) {
                // BGRA 10, 20, 30, 255 comes out as RGBA 30, 20, 10, 255. The loop runs over the
                // full stride, so rows keep their spacing and the same stride can be stored with
                // the image.
                for (std::size_t i = 0; i < stride * height; i += 4) {
                    rgba[i] = pixels[i + 2];
                    rgba[i + 1] = pixels[i + 1];
                    rgba[i + 2] = pixels[i];
                    rgba[i + 3] = pixels[i + 3];
                }
                try {
                    store.put(kColorKey,
                              base::ImageDataProvider::create(width, height, 4, 4, stride, 8, false, rgba.get()));
                } catch (...) {
                    // put may throw while the texture is locked. Unlocking and clearing here lets
                    // the scratch go back to the pool unlocked and empty as the stack unwinds.
                    texture.unlockPixels(context, false);
                    clearBound(context, texture);
                    throw;
                }
            }
            texture.unlockPixels(context, false);
        }
    } else {
        const std::size_t stride = std::size_t(width) * 4;
        std::unique_ptr<std::uint8_t[], void (*)(void*)> pixels(
            static_cast<std::uint8_t*>(std::malloc(stride * height)), std::free);
        if (pixels) {
            texture.getPixels(context, int(width), int(height), pixels.get());
            store.put(kColorKey, base::ImageDataProvider::create(width, height, 4, 4, stride, 8, false, pixels.get()));
        }
    }
    clearBound(context, texture);
}

// The image is checked before the surface is changed: a missing one, another size or format, or
// too few bytes leaves colour and pigment as they were.
void TexturedSurface::StateMediator::restore(const base::KeyValueStore& store)
{
    gpu::RenderContext& context = *target_->renderContext();
    gpu::AutoSaveState state(context.createState());
    state->saveScissor();
    state->saveColorBuffer();

    std::shared_ptr<base::ImageDataProvider> image = store.get(kColorKey);
    gpu::Texture& color = *surface_->colorBuffer();
    if (!image || image->xsize() != color.width() || image->ysize() != color.height() || image->zsize() != 4 ||
        image->bpc() != 8) {
        return;
    }
    std::shared_ptr<base::AnyDataProvider> data = image->data();
    auto* bytes = dynamic_cast<base::RandomAccessDataProvider*>(data.get());
    // A stored image comes from a file: its rows must really be there before they are uploaded.
    const std::uint64_t rowBytes = std::uint64_t(color.width()) * 4;
    // The last row needs just its pixels, not a full step: at 100 × 50 with a ystep of 512 that is
    // 512 × 49 + 400 = 25488 bytes, not 25600. Zero height is rejected first, so the ysize − 1
    // below it has a row to count from.
    if (!bytes || !bytes->data() || image->ysize() == 0 || image->xstep() != 4 || image->ystep() < rowBytes ||
        bytes->size() < image->ystep() * (image->ysize() - 1) + rowBytes) {
        return;
    }
    surface_->pigmentBuffer().clear(*target_);
    const int width = int(color.width()), height = int(color.height());
    if (!blitRestore_) {
        color.setPixels(context, 0, 0, width, height, image->ystep(), bytes->data());
        return;
    }
    // Takes the longer way, by upload into a scratch texture and a GPU copy, so the colour texture
    // is drawn into and not uploaded to.
    ScratchBuffer scratch(*target_, *surface_);
    gpu::Texture& texture = *scratch.texture();
    texture.setPixels(context, 0, 0, width, height, image->ystep(), bytes->data());
    if (context.bindBuffer(BufferName::Color, color, 0)) {
        blitCopy(*target_, texture, 1.0f);
    }
    context.disableScissor();
    clearBound(context, texture);
}

} // namespace renderer

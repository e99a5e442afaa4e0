/*
 * Tracks what the GPU is set to while a textured surface is drawn: stacks of bound buffers,
 * matrices and pixel clips, plus keyed values. init must run first, since it sets the target and
 * surface and puts the bottom entries on the buffer and matrix stacks. The buffer and clip methods
 * update the stack and the render context together, and so can skip needless binds. A change to
 * matrix or clip marks the cached local clip stale, and localClip rebuilds it on demand.
 */
#include "engine/renderer/textured/TexturedContextState.h"

#include "engine/base/Fault.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/targets/GPUTarget.h"
#include "engine/renderer/textured/TexturedSurface.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace renderer {

using Box = geom::Box<float>;
using Affinity = geom::Affinity<float>;

namespace {

float determinant(const Affinity& m)
{
    return m.a * m.d - m.c * m.b;
}

void order(float& lo, float& hi)
{
    if (lo > hi) {
        std::swap(lo, hi);
    }
}

} // namespace

TexturedContextState::TexturedContextState()
{
    values_.max_load_factor(1.0f);
}

gpu::RenderContext& TexturedContextState::renderContext() const
{
    return *target_->renderContext();
}

gpu::Texture& TexturedContextState::colorBuffer() const
{
    return *surface_->colorBuffer();
}

// Restarts all three stacks and turns the scissor off to match the empty clip stack. The keyed
// values and the media matrix are kept from earlier use.
void TexturedContextState::init(GPUTarget* target, TexturedSurface* surface, const Affinity& view, bool premultiply)
{
    target_ = target;
    surface_ = surface;
    buffers_.clear();
    buffers_.push_back(surface->colorBuffer().get());
    matrices_.clear();
    matrices_.push_back(Affinity::identity());
    clips_.clear();
    invalidateLocalClip();
    view_ = view;
    premultiply_ = premultiply;
    renderContext().disableScissor();
    target->resetProgram();
}

void TexturedContextState::finish()
{
    renderContext().disableScissor();
}

void TexturedContextState::pushMatrix(const Affinity& m)
{
    matrices_.push_back(currentMatrix() * m);
    invalidateLocalClip();
}

void TexturedContextState::popMatrix()
{
    matrices_.pop_back();
    invalidateLocalClip();
}

void TexturedContextState::pushBuffer()
{
    // Binds nothing, as the same texture stays on top.
    buffers_.push_back(buffers_.back());
}

void TexturedContextState::pushBuffer(gpu::Texture* texture)
{
    if (buffers_.empty() || buffers_.back() != texture) {
        renderContext().bindBuffer(gpu::RenderContext::BufferName::Color, *texture, 0);
    }
    buffers_.push_back(texture);
}

// Replaces the top entry and needs a non-empty stack. The bind is skipped when the top already
// matches, which is right only while the stack mirrors the real binding.
void TexturedContextState::setBuffer(gpu::Texture* texture)
{
    if (buffers_.back() != texture) {
        renderContext().bindBuffer(gpu::RenderContext::BufferName::Color, *texture, 0);
    }
    buffers_.back() = texture;
}

void TexturedContextState::popBuffer()
{
    gpu::Texture* popped = buffers_.back();
    buffers_.pop_back();
    // The entry pushed by init has to stay. The check runs after the pop, so the stack is already
    // empty when it throws.
    base::require(!buffers_.empty(), "Assertion failed");
    if (buffers_.back() != popped) {
        renderContext().bindBuffer(gpu::RenderContext::BufferName::Color, *buffers_.back(), 0);
    }
}

// Binds without comparing, because a binding made elsewhere does not show in the stack.
void TexturedContextState::restoreBuffer()
{
    renderContext().bindBuffer(gpu::RenderContext::BufferName::Color, *buffers_.back(), 0);
}

void TexturedContextState::pushClip(const Box& local, bool intersect)
{
    pushDeviceClip((view_ * currentMatrix()).transform(local), intersect);
}

// Turns device coordinates into whole pixels, rounding outwards so partly covered pixels stay in.
// With a 200 by 100 buffer and o = 1, x -0.5 to 0.5 and y 0 to 1 become pixels 50 to 150 and 50 to
// 100. With o = -1, y swaps ends, hence the ordering, and becomes 0 to 50.
void TexturedContextState::pushDeviceClip(const Box& ndc, bool intersect)
{
    const float o = renderContext().ndcOrientation(colorBuffer());
    Box box = ndc;
    box.ymin *= o;
    box.ymax *= o;
    order(box.xmin, box.xmax);
    order(box.ymin, box.ymax);
    const float w = float(colorBuffer().width()), h = float(colorBuffer().height());
    box = {std::floor((box.xmin + 1) * w / 2), std::ceil((box.xmax + 1) * w / 2), std::floor((box.ymin + 1) * h / 2),
           std::ceil((box.ymax + 1) * h / 2)};
    if (intersect && !clips_.empty()) {
        box.intersect(clips_.back());
    }
    renderContext().enableScissor();
    // An empty clip still needs the scissor on, with zero size; turning it off would let drawing
    // through everywhere.
    if (box.isEmpty()) {
        renderContext().setScissorRect(0, 0, 0, 0);
    } else {
        renderContext().setScissorRect(box.xmin, box.ymin, box.xmax - box.xmin, box.ymax - box.ymin);
    }
    clips_.push_back(box);
    invalidateLocalClip();
}

void TexturedContextState::popClip()
{
    base::require(!clips_.empty(), "Assertion failed");
    clips_.pop_back();
    invalidateLocalClip();
    restoreClip();
}

// Sets only the rectangle when clips remain, relying on pushDeviceClip having left the scissor
// enabled.
void TexturedContextState::restoreClip()
{
    if (clips_.empty()) {
        renderContext().disableScissor();
        return;
    }
    const Box& box = clips_.back();
    if (box.isEmpty()) {
        renderContext().setScissorRect(0, 0, 0, 0);
    } else {
        renderContext().setScissorRect(box.xmin, box.ymin, box.xmax - box.xmin, box.ymax - box.ymin);
    }
}

Box TexturedContextState::deviceClip() const
{
    if (!clips_.empty()) {
        return clips_.back();
    }
    return {0, float(colorBuffer().width()), 0, float(colorBuffer().height())};
}

// Undoes the pixel mapping of pushDeviceClip, then the view and current matrix. With 200 pixels
// across, 50 to 150 gives -0.5 to 0.5 again. The result refers to the cache, which a later call
// may overwrite, so copy it to keep it.
const Box& TexturedContextState::localClip()
{
    if (localClipValid_) {
        return localClip_;
    }
    const Affinity inverse = (view_ * currentMatrix()).inverse();
    // Without a clip, the whole device square is used.
    Box device{-1, 1, -1, 1};
    if (!clips_.empty()) {
        const Box& pixels = clips_.back();
        const float sx = float(2.0 / colorBuffer().width()), sy = float(2.0 / colorBuffer().height());
        const float o = renderContext().ndcOrientation(colorBuffer());
        device = {pixels.xmin * sx - 1, pixels.xmax * sx - 1, (pixels.ymin * sy - 1) * o, (pixels.ymax * sy - 1) * o};
        order(device.xmin, device.xmax);
        order(device.ymin, device.ymax);
    }
    localClip_ = inverse.transform(device);
    localClipValid_ = true;
    return localClip_;
}

// The square root of the area scale, without the view: scaling by 2 and 8 gives 4.
float TexturedContextState::scaleFactor() const
{
    return std::sqrt(std::fabs(determinant(currentMatrix())));
}

// Includes the view, so a mirroring matrix under a y-flipping view counts as preserved. A zero
// determinant does too.
bool TexturedContextState::orientationPreserved() const
{
    return determinant(currentMatrix()) * determinant(view_) >= 0;
}

void TexturedContextState::setValue(const Key& key, const Context::Value& value)
{
    values_.insert_or_assign(key, value);
}

// The pointer leads into the map, so a later setValue for the same key changes what it shows.
const Context::Value* TexturedContextState::findValue(const Key& key) const
{
    auto found = values_.find(key);
    return found == values_.end() ? nullptr : &found->second;
}

} // namespace renderer

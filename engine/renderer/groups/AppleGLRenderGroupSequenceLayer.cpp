/*
 * Shows a GPU sequence in a Core Animation layer that has its own frame buffer. The output buffer
 * shares ownership of the layer, while the layer keeps a plain pointer back, which the output
 * buffer sets and clears. A layout of the layer only sends GPUOutputBufferChanged; the frame
 * buffer is made when the output buffer's layout() runs, and bind() and present() then use it.
 * Without a layer these calls do nothing.
 */
#include "engine/renderer/groups/AppleGLRenderGroupSequenceLayer.h"

#include "engine/gpu/RenderContext.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "platform/foundation/Log.h"
#include "platform/gl/GL.h"

#include <cfloat>
#include <cstdio>

namespace renderer {

namespace {

// Besides returning the context this makes it current, which the GL calls that follow rely on;
// null means there is none to use.
gpu::RenderContext* localContext()
{
    GPUTargetFactory& factory = GPUTargetFactory::instance();
    if (!factory.initialize()) {
        return nullptr;
    }
    gpu::RenderContext* context = factory.localTarget().renderContext();
    if (context && !context->makeCurrent()) {
        return nullptr;
    }
    return context;
}

} // namespace

std::shared_ptr<AppleGLRenderGroupSequenceLayer> AppleGLRenderGroupSequenceLayer::create()
{
    return std::shared_ptr<AppleGLRenderGroupSequenceLayer>(new AppleGLRenderGroupSequenceLayer());
}

AppleGLRenderGroupSequenceLayer::AppleGLRenderGroupSequenceLayer()
{
    setOpaque(true);
    setAnchorPoint({0, 0});
    setNeedsLayout();
}

AppleGLRenderGroupSequenceLayer::~AppleGLRenderGroupSequenceLayer()
{
    // Deleting GL objects needs their context current, so without one the frame buffer is left
    // alone.
    if (hasFramebuffer() && localContext()) {
        destroyFramebuffer();
    }
}

void AppleGLRenderGroupSequenceLayer::createFramebuffer(void*)
{
    const unsigned status = ca::GLBackedLayer::createFramebuffer();
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char text[64];
        std::snprintf(text, sizeof text, "Failed to make complete framebuffer object %x", status);
        ns::logError(text);
        destroyFramebuffer();
    }
}

void AppleGLRenderGroupSequenceLayer::destroyFramebuffer()
{
    ca::GLBackedLayer::destroyFramebuffer();
}

void AppleGLRenderGroupSequenceLayer::presentFramebuffer(void*, const geom::Box<float>& damage)
{
    const float s = float(contentsScale());
    // One unbounded edge is enough to present everything. Otherwise points become pixels: x 10 to
    // 20 and y 5 to 10 at scale 2 give origin (20, 10) and size 20 by 10.
    if (damage.xmin == -FLT_MAX || damage.xmax == FLT_MAX || damage.ymin == -FLT_MAX || damage.ymax == FLT_MAX) {
        ca::GLBackedLayer::presentFramebuffer();
        return;
    }
    ca::GLBackedLayer::presentFramebuffer(
        cg::Rect(damage.xmin * s, damage.ymin * s, (damage.xmax - damage.xmin) * s, (damage.ymax - damage.ymin) * s));
}

void AppleGLRenderGroupSequenceLayer::readPixels(void* destination, int x, int y, int width, int height)
{
    if (!hasFramebuffer() || !localContext()) {
        return;
    }
    ca::GLBackedLayer::readPixels(destination, x, y, width, height);
}

void AppleGLRenderGroupSequenceLayer::layoutSublayers()
{
    if (buffer_) {
        buffer_->dispatchEvent(GPUOutputBufferChanged());
    }
}

AppleGLRenderGroupSequenceOutputBuffer::AppleGLRenderGroupSequenceOutputBuffer(
    std::shared_ptr<AppleGLRenderGroupSequenceLayer> layer)
    : layer_(std::move(layer))
{
    if (layer_) {
        layer_->setBuffer(this);
    }
}

AppleGLRenderGroupSequenceOutputBuffer::~AppleGLRenderGroupSequenceOutputBuffer()
{
    // Another output buffer may have taken the layer over since, and its link must stay.
    if (layer_ && layer_->buffer() == this) {
        layer_->setBuffer(nullptr);
    }
}

void AppleGLRenderGroupSequenceOutputBuffer::attachLayer(std::shared_ptr<AppleGLRenderGroupSequenceLayer> layer)
{
    if (layer == layer_) {
        return;
    }
    if (layer_) {
        layer_->setBuffer(nullptr);
    }
    layer_ = std::move(layer);
    if (layer_) {
        layer_->setBuffer(this);
    }
    // Sent after the swap, so a listener asking for bounds or scale gets those of the new layer,
    // or the defaults after a null.
    dispatchEvent(GPUOutputBufferChanged());
}

void AppleGLRenderGroupSequenceOutputBuffer::detach(gpu::RenderContext&)
{
    // layer_ itself is kept, so a later layout() can make a frame buffer in it again.
    if (layer_) {
        layer_->destroyFramebuffer();
        layer_->setBuffer(nullptr);
    }
}

void AppleGLRenderGroupSequenceOutputBuffer::layout(gpu::RenderContext& context)
{
    if (layer_) {
        layer_->createFramebuffer(context.platformContext());
    }
}

void AppleGLRenderGroupSequenceOutputBuffer::bind(gpu::RenderContext&)
{
    if (layer_) {
        layer_->bindFramebuffer();
    }
}

bool AppleGLRenderGroupSequenceOutputBuffer::canPresent() const
{
    if (!layer_) {
        return false;
    }
    // A layer hidden in the model can still be showing on screen, so either state being visible is
    // enough to present.
    return !layer_->isHidden() || !layer_->presentationLayer().isHidden();
}

void AppleGLRenderGroupSequenceOutputBuffer::present(gpu::RenderContext& context, const geom::Box<float>& damage)
{
    if (layer_) {
        layer_->presentFramebuffer(context.platformContext(), damage);
    }
}

void AppleGLRenderGroupSequenceOutputBuffer::setOpaque(bool opaque)
{
    if (layer_) {
        layer_->setOpaque(opaque);
    }
}

geom::Box<float> AppleGLRenderGroupSequenceOutputBuffer::bounds() const
{
    if (!layer_) {
        return geom::Box<float>::empty();
    }
    const cg::Rect b = layer_->bounds();
    return {float(b.minX()), float(b.maxX()), float(b.minY()), float(b.maxY())};
}

float AppleGLRenderGroupSequenceOutputBuffer::scale() const
{
    return layer_ ? float(layer_->contentsScale()) : 1.0f;
}

} // namespace renderer

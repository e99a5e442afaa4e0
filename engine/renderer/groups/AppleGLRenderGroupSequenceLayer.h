#pragma once

#include "engine/renderer/targets/GPUOutputBuffer.h"
#include "platform/ca/GLBackedLayer.h"

#include <memory>

namespace renderer {

class AppleGLRenderGroupSequenceOutputBuffer;

// The layer a GPU sequence shows its frames in: a retained RGBA8 frame buffer of the layer's size, made
// and drawn in the main target's context. Opaque by default, anchored at its origin, without implicit
// animations.
class AppleGLRenderGroupSequenceLayer : public ca::GLBackedLayer {
public:
    static std::shared_ptr<AppleGLRenderGroupSequenceLayer> create();
    ~AppleGLRenderGroupSequenceLayer() override;

    // Makes or re-sizes the frame buffer; an incomplete one is logged and deleted.
    void createFramebuffer(void* platformContext);
    void destroyFramebuffer();
    bool isValid() const { return hasFramebuffer(); }
    // Reads back only the damage (in points; unbounded for all).
    void presentFramebuffer(void* platformContext, const geom::Box<float>& damage);
    // RGBA, rows bottom-up; in the local target's context.
    void readPixels(void* destination, int x, int y, int width, int height);

    AppleGLRenderGroupSequenceOutputBuffer* buffer() const { return buffer_; }
    void setBuffer(AppleGLRenderGroupSequenceOutputBuffer* buffer) { buffer_ = buffer; }

    void layoutSublayers() override;
    std::optional<std::shared_ptr<ca::Animation>> actionForKey(const std::string&) override
    {
        return std::shared_ptr<ca::Animation>();
    }

protected:
    AppleGLRenderGroupSequenceLayer();

private:
    AppleGLRenderGroupSequenceOutputBuffer* buffer_ = nullptr;
};

// Draws a sequence into an AppleGLRenderGroupSequenceLayer; without a layer it draws nowhere.
class AppleGLRenderGroupSequenceOutputBuffer final : public GPUOutputBuffer {
public:
    explicit AppleGLRenderGroupSequenceOutputBuffer(std::shared_ptr<AppleGLRenderGroupSequenceLayer> layer);
    ~AppleGLRenderGroupSequenceOutputBuffer() override;

    // Another layer (null detaches): the sequence hears GPUOutputBufferChanged.
    void attachLayer(std::shared_ptr<AppleGLRenderGroupSequenceLayer> layer);
    const std::shared_ptr<AppleGLRenderGroupSequenceLayer>& layer() const { return layer_; }

    bool isValid() const override { return layer_ && layer_->isValid(); }
    bool isRetained() const override { return true; }
    void detach(gpu::RenderContext& context) override;
    void layout(gpu::RenderContext& context) override;
    void bind(gpu::RenderContext& context) override;
    bool canPresent() const override;
    void present(gpu::RenderContext& context, const geom::Box<float>& damage) override;
    void setOpaque(bool opaque) override;
    geom::Box<float> bounds() const override;
    float scale() const override;

private:
    std::shared_ptr<AppleGLRenderGroupSequenceLayer> layer_;
};

} // namespace renderer

#pragma once

#include "engine/base/events/MultiEventDispatcher.h"
#include "engine/geom/Box.h"

namespace gpu {
class RenderContext;
}

namespace renderer {

// The frame buffer changed (a new layer or a new size): the sequence lays it out again.
struct GPUOutputBufferChanged : base::Event {};

// The frame buffer a GPU sequence composites into.
class GPUOutputBuffer : public base::MultiEventDispatcher<GPUOutputBufferChanged> {
public:
    ~GPUOutputBuffer() override = default;
    // A frame buffer exists.
    virtual bool isValid() const = 0;
    // The pixels stay between frames.
    virtual bool isRetained() const = 0;
    virtual void detach(gpu::RenderContext& context) = 0;
    // (Re)creates the frame buffer at the current size.
    virtual void layout(gpu::RenderContext& context) = 0;
    // Binds the frame buffer and sets the viewport.
    virtual void bind(gpu::RenderContext& context) = 0;
    virtual bool canPresent() const = 0;
    // Shows the frame; `damage` (in points, unbounded for all of it) holds all that was drawn since the last present.
    virtual void present(gpu::RenderContext& context, const geom::Box<float>& damage) = 0;
    virtual void setOpaque(bool opaque) = 0;
    // In points.
    virtual geom::Box<float> bounds() const = 0;
    // Pixels per point.
    virtual float scale() const = 0;
};

} // namespace renderer

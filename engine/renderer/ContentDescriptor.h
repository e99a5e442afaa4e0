#pragma once

#include "engine/geom/Affinity.h"
#include "engine/renderer/RenderAPI.h"

namespace cg {
class BitmapContext;
}

namespace renderer {

class Content;
class GPUTarget;

// The kind of render content of a layer. Descriptors are static objects compared by address.
class ContentDescriptor {
public:
    virtual RenderAPI preferredAPI() const = 0;
    // Draws the content directly with OpenGL ES; nothing by default.
    virtual void render(GPUTarget& target, const Content& content, const geom::Affinity<float>& transform) const;
    // Draws the content directly with Core Graphics; nothing by default.
    virtual void render(cg::BitmapContext& context, const Content& content,
                        const geom::Affinity<float>& transform) const;

protected:
    // Never deleted through this interface.
    ~ContentDescriptor() = default;
};

class VectorContentDescriptor final : public ContentDescriptor {
public:
    RenderAPI preferredAPI() const override { return RenderAPI::CG; }
};

class TexturedContentDescriptor final : public ContentDescriptor {
public:
    RenderAPI preferredAPI() const override { return RenderAPI::GL; }
};

// The two process-wide descriptors.
extern const ContentDescriptor* const kVectorContent;
extern const ContentDescriptor* const kTexturedContent;

} // namespace renderer

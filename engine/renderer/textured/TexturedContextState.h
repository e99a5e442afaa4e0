#pragma once

#include "engine/base/Flyweight.h"
#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"
#include "engine/renderer/Context.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace gpu {
class RenderContext;
class Texture;
} // namespace gpu

namespace renderer {

class GPUTarget;
class TexturedSurface;

// The drawing state of a textured context: render buffers, matrices, clips and keyed values. Strokers
// receive it and use it directly.
class TexturedContextState {
public:
    using Key = base::Flyweight<std::string>;

    TexturedContextState();

    // The caller has the surface's colour buffer bound (or calls restoreBuffer).
    void init(GPUTarget* target, TexturedSurface* surface, const geom::Affinity<float>& view, bool premultiply);
    void finish();

    GPUTarget& target() const { return *target_; }
    TexturedSurface& surface() const { return *surface_; }
    const geom::Affinity<float>& viewMatrix() const { return view_; }
    const geom::Affinity<float>& mediaMatrix() const { return media_; }
    void setMediaMatrix(const geom::Affinity<float>& m) { media_ = m; }
    const geom::Affinity<float>& currentMatrix() const { return matrices_.back(); }
    bool premultiply() const { return premultiply_; }

    // m applies first, then the current matrix.
    void pushMatrix(const geom::Affinity<float>& m);
    void popMatrix();

    void pushBuffer();
    void pushBuffer(gpu::Texture* texture);
    void setBuffer(gpu::Texture* texture);
    // Throws std::logic_error "Assertion failed" when that empties the stack.
    void popBuffer();
    void restoreBuffer();
    gpu::Texture* topBuffer() const { return buffers_.empty() ? nullptr : buffers_.back(); }

    void pushClip(const geom::Box<float>& local, bool intersect);
    void pushDeviceClip(const geom::Box<float>& ndc, bool intersect);
    void popClip();
    void restoreClip();
    // Colour-buffer pixels.
    geom::Box<float> deviceClip() const;
    // The clip in the current local coordinates, cached until the matrix or clip stack changes.
    const geom::Box<float>& localClip();

    float scaleFactor() const;
    bool orientationPreserved() const;

    void setValue(const Key& key, const Context::Value& value);
    const Context::Value* findValue(const Key& key) const;

private:
    gpu::RenderContext& renderContext() const;
    gpu::Texture& colorBuffer() const;
    void invalidateLocalClip() { localClipValid_ = false; }

    GPUTarget* target_ = nullptr;
    TexturedSurface* surface_ = nullptr;
    std::unordered_map<Key, Context::Value> values_;
    std::vector<gpu::Texture*> buffers_;
    std::vector<geom::Affinity<float>> matrices_;
    std::vector<geom::Box<float>> clips_;
    geom::Box<float> localClip_ = geom::Box<float>::empty();
    bool localClipValid_ = false;
    geom::Affinity<float> media_ = geom::Affinity<float>::identity();
    geom::Affinity<float> view_ = geom::Affinity<float>::identity();
    bool premultiply_ = false;
};

} // namespace renderer

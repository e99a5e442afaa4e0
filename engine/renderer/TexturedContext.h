#pragma once

#include "engine/base/AdoptPtr.h"
#include "engine/base/Any.h"
#include "engine/base/Flyweight.h"
#include "engine/base/MultiEventDispatcher.h"
#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"
#include "engine/geom/Vector.h"
#include "engine/renderer/Context.h"
#include "engine/renderer/GPUDrawingProgram.h"
#include "engine/renderer/TexturedSurface.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace gpu {
class Texture;
}
namespace shapes {
class BlendModeDefinition;
struct Curve;
struct CurveData;
class StrokeLayer;
} // namespace shapes

namespace renderer {

class GPUTarget;
class TexturedContextCompositor;

// How one stroke is handed from a stroker to a compositor.
struct CompositingParameters {
    bool ink = false; // the stroker draws bare coverage, the compositor supplies the colour
    bool markerInk = false;
    bool pieceWise = false; // composite every path piece on its own
    GPUDrawingProgram::BlendMode blendMode = GPUDrawingProgram::Normal;
    geom::Vector<4, float> color{0, 0, 0, 0};
    gpu::Texture* paper = nullptr;
    geom::Vector<2, float> paperOffset{0, 0};
};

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

// Draws the strokes of one medium's shading class.
class TexturedContextStroker {
public:
    virtual ~TexturedContextStroker() = default;
    virtual bool supportsInk(const shapes::StrokeLayer& layer) const;
    // False for the normal and erase blend modes, which are drawn straight into the colour buffer.
    virtual bool composite(const shapes::StrokeLayer& layer) const;
    virtual CompositingParameters compositingParameters(const TexturedContextState& state,
                                                        const TexturedContextCompositor& compositor,
                                                        const shapes::StrokeLayer& layer) const;
    virtual void updateParametersForPiece(const TexturedContextState& state,
                                          const TexturedContextCompositor& compositor, const shapes::StrokeLayer& layer,
                                          int piece, CompositingParameters& parameters) const;
    // On entry bounds holds the local clip; on return what was drawn, in local coordinates. The result is
    // the drawn bounds as well.
    virtual geom::Box<float> draw(TexturedContextState& state, const shapes::Curve& curve,
                                  const shapes::CurveData& data, const shapes::StrokeLayer& layer,
                                  geom::Box<float>& bounds, bool tail,
                                  const CompositingParameters& parameters) const = 0;
};

// Mixes a stroke drawn into a scratch texture into the bound render buffer.
class TexturedContextCompositor {
public:
    virtual ~TexturedContextCompositor() = default;
    virtual bool supportsInk() const = 0;
    virtual bool pieceWise() const = 0;
    virtual void blend(TexturedContextState& state, gpu::Texture& stroke, gpu::Texture& destination,
                       const shapes::BlendModeDefinition& mode, const CompositingParameters& parameters) const = 0;
};

// The process-wide registry of strokers per shading class and compositors per blend mode.
class TexturedContextGroup {
public:
    struct Constructed : base::Event {
        explicit Constructed(TexturedContextGroup& group) : group(group) {}
        TexturedContextGroup& group;
    };
    struct Class {
        static const base::MultiEventDispatcher<Constructed>& instance();
    };

    // Dispatches Constructed, so the media registered so far fill the tables.
    TexturedContextGroup();
    ~TexturedContextGroup();
    TexturedContextGroup(const TexturedContextGroup&) = delete;
    TexturedContextGroup& operator=(const TexturedContextGroup&) = delete;

    static TexturedContextGroup& instance();

    void defineSurfaceFactory(base::adopt_ptr<TexturedSurface::Factory>& factory);
    TexturedSurface::Factory& getSurfaceFactory() const { return *surfaceFactory_; }

    // Keys are shading type identities (the address of the shading class's type_info).
    void defineStroker(const void* shadingType, base::adopt_ptr<TexturedContextStroker>& stroker);
    // Throws std::range_error "Stroker not defined".
    const TexturedContextStroker& getStroker(const void* shadingType) const;
    void defineCompositor(const shapes::BlendModeDefinition* mode,
                          base::adopt_ptr<TexturedContextCompositor>& compositor);
    // Throws std::range_error "Compositor not defined".
    const TexturedContextCompositor& getCompositor(const shapes::BlendModeDefinition* mode) const;

private:
    std::unique_ptr<TexturedSurface::Factory> surfaceFactory_;
    std::unordered_map<const void*, std::unique_ptr<TexturedContextStroker>> strokers_;
    std::unordered_map<const shapes::BlendModeDefinition*, std::unique_ptr<TexturedContextCompositor>> compositors_;
};

// Draws the textured context's lines and rectangles. The simple stroker of the drawing media provides it
// and hands it in when it is required: the media sit above this library, so it cannot call them itself.
class TexturedContextLineDrawer {
public:
    virtual ~TexturedContextLineDrawer() = default;
    // A line loop of count points.
    virtual void drawLines(TexturedContextState& state, const geom::Vector<2, float>* points, int count,
                           const geom::Vector<4, float>& color, float lineWidth) const = 0;
    // A triangle strip of count points.
    virtual void drawStrip(TexturedContextState& state, const geom::Vector<2, float>* points, int count,
                           const geom::Vector<4, float>& color) const = 0;
};

// The drawing interface over a textured surface on a GPU target.
class TexturedContext : public Context {
public:
    explicit TexturedContext(TexturedContextGroup& group);
    ~TexturedContext() override;
    TexturedContext(const TexturedContext&) = delete;
    TexturedContext& operator=(const TexturedContext&) = delete;

    // Registers the simple stroker (once it has handed itself in with `setSimpleStroker`); the engine's
    // start-up requires the media, then calls this before `initialize`.
    static void require();
    // The simple stroker's own `require` and its line drawing; without them lines and rectangles draw nothing.
    static void setSimpleStroker(void (*require)(), const TexturedContextLineDrawer* lineDrawer);
    static bool initialize();

    // Surface coordinates, y downwards.
    void setTarget(GPUTarget& target, TexturedSurface& surface, int width, int height, bool premultiply);
    void setTarget(GPUTarget& target, TexturedSurface& surface, const geom::Affinity<float>& view, bool premultiply);
    void finish();
    void setMediaMatrix(const geom::Affinity<float>& m);
    // Each call pushes another clip.
    void setClip(const geom::Box<float>& box);

    TexturedContextState& state() { return *state_; }

    void setValue(Key key, const Value& value) override;
    void pushMatrix(const geom::Affinity<float>& matrix) override;
    void popMatrix() override;
    void beginLayer(float) override {}
    void endLayer() override {}
    void draw(const shapes::Simulation& simulation) override;
    void draw(const shapes::Figure& figure) override;
    void draw(const shapes::Image& image, const geom::Affinity<float>& transform, float opacity) override;
    void strokeLine(float x1, float y1, float x2, float y2, float width, const geom::Vector<4, float>& color) override;
    void fillRect(float x, float y, float w, float h, const geom::Vector<4, float>& color) override;
    void strokeRect(float x, float y, float w, float h, float width, const geom::Vector<4, float>& color) override;

private:
    TexturedContextGroup* group_;
    std::unique_ptr<TexturedContextState> state_;
};

} // namespace renderer

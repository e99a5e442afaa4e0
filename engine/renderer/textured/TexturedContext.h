#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"
#include "engine/geom/Vector.h"
#include "engine/renderer/Context.h"
#include "engine/renderer/textured/TexturedContextGroup.h"
#include "engine/renderer/textured/TexturedContextLineDrawer.h"
#include "engine/renderer/textured/TexturedContextState.h"
#include "engine/renderer/textured/TexturedSurface.h"

#include <memory>

namespace renderer {

class GPUTarget;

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

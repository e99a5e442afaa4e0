#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Vector.h"
#include "engine/operators/stroke/MediumInitializer.h"
#include "engine/operators/swept/ProgramResource.h"
#include "engine/renderer/targets/GPUDrawingProgram.h"
#include "engine/renderer/targets/GPUTarget.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"

namespace shapes {
class ConstantShading;
}

namespace renderer {

// Flat-coloured strokes of shadings without a medium, and the textured context's lines and rectangles.
class SimpleStroker : public TexturedContextStroker, public TexturedContextLineDrawer {
public:
    class Instance;

    // Registers the stroker and its settings with every factory and context group built afterwards, and
    // hands the textured context its line drawing.
    static void require();
    // Its settings per factory.
    static void defineIn(GPUTargetFactory& factory);
    // The shading its stroker draws; a context group gets one stroker.
    using Shading = shapes::ConstantShading;

    geom::Box<float> draw(TexturedContextState& state, const shapes::Curve& curve, const shapes::CurveData& data,
                          const shapes::StrokeLayer& layer, geom::Box<float>& bounds, bool tail,
                          const CompositingParameters& parameters) const override;

    // A line loop of count points.
    void drawLines(TexturedContextState& state, const geom::Vector<2, float>* points, int count,
                   const geom::Vector<4, float>& color, float lineWidth) const override;
    // A triangle strip of count points.
    void drawStrip(TexturedContextState& state, const geom::Vector<2, float>* points, int count,
                   const geom::Vector<4, float>& color) const override;
};

using SimpleStrokerInitializer = MediumInitializer<SimpleStroker>;

// Loads the simple-stroke program into every target of a factory.
class SimpleStrokeSettings : public GPUTargetFactory::ResourceGroup {
public:
    void destroy() override {}
    bool initialize(GPUTarget& target) override;

    static bool define(GPUTargetFactory& factory);
    static const GPUTarget::Key& key();
};

class SimpleStrokeProgram : public ProgramResource<GPUDrawingProgram>, public OnePerTarget<SimpleStrokeProgram> {
public:
    static const GPUTarget::Key& key() { return SimpleStrokeSettings::key(); }
    using OnePerTarget::load;

    bool load(gpu::RenderContext& context) override;
    bool use() override;
    void bindAttributes() override;
    void getUniforms() override;

    void setUp(const geom::Affinity<float>& view, bool premultiply);
    void setCurrentMatrix(const geom::Affinity<float>& m);
    // Mode 1 erases, 0 draws; other values keep the blend function.
    void setCurrentColor(int blendMode, const geom::Vector<4, float>& color);
    // Plain point pairs, as a line loop or a triangle strip.
    void drawSimple(const geom::Vector<2, float>* points, int count, bool lines);

private:
    bool premultiply_ = false;
    geom::Affinity<float> viewMatrix_ = geom::Affinity<float>::identity();
};

} // namespace renderer

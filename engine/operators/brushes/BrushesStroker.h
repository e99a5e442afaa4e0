#pragma once

#include "engine/brushengine/Image.h"
#include "engine/brushengine/Parameters.h"
#include "engine/operators/brushes/BrushesPrograms.h"
#include "engine/operators/stroke/MediumInitializer.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/shapes/BrushesShading.h"

#include <memory>

namespace gpu {
class RenderContext;
class Texture;
} // namespace gpu

namespace renderer {

// Draws library (ribbon) brush strokes: meshes each stroke with the brush engine and draws the mesh with the
// ribbon programs. Each brush is configured once per GUID into the factory's "brushes.settings" group.
class BrushesStroker : public TexturedContextStroker {
public:
    // Turns a shading into the brush's engine parameters; installed by the editing tools.
    class BrushResolver {
    public:
        virtual ~BrushResolver() = default;
        // Fills the empty map; keeps no reference to it.
        virtual void parametersForBrush(BrushEngine::Parameters& parameters, const shapes::BrushesShading& shading) = 0;
    };

    class Instance;

    static void setBrushResolver(const std::shared_ptr<BrushResolver>& resolver);
    // Makes sure the shading's brush has a record; throws std::logic_error without a resolver.
    static void configure(const shapes::BrushesShading& shading);
    // The same on a given factory; draws configure in the factory they draw with.
    static void configure(GPUTargetFactory& factory, const shapes::BrushesShading& shading);
    // The installed resolver; empty when none.
    static std::shared_ptr<BrushResolver> brushResolver();
    static std::shared_ptr<gpu::Texture>
    UploadTextureAndResampleIfNeeded(gpu::RenderContext& context, BrushEngine::ImageRef image, float& heightFraction);

    bool supportsInk(const shapes::StrokeLayer&) const override { return false; }
    geom::Box<float> draw(TexturedContextState& state, const shapes::Curve& curve, const shapes::CurveData& data,
                          const shapes::StrokeLayer& layer, geom::Box<float>& bounds, bool tail,
                          const CompositingParameters& parameters) const override;

    // The program a ribbon of length L (in texture lengths) draws with.
    static BrushesProgram& programFor(AllBrushesPrograms& programs, BrushEngine::StrokeMode mode,
                                      BrushEngine::WrapMode wrap, float L);
    // The packed "color" a draw writes for a layer colour.
    static std::uint32_t packedColor(const geom::Vector<4, float>& color, bool ink);

    // The brush settings group per factory.
    static void defineIn(GPUTargetFactory& factory);
    // The shading its stroker draws; a context group gets one stroker.
    using Shading = shapes::BrushesShading;

private:
    static std::shared_ptr<BrushResolver> _brushResolver;
};

} // namespace renderer

namespace voruzabrushes {

using BrushesRendererInitializer = renderer::MediumInitializer<renderer::BrushesStroker>;

} // namespace voruzabrushes

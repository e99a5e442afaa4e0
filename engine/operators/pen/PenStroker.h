#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Vector.h"
#include "engine/operators/stroke/MediumInitializer.h"
#include "engine/operators/swept/ProgramResource.h"
#include "engine/operators/swept/SweptStampSettings.h"
#include "engine/operators/swept/TipShape.h"
#include "engine/renderer/targets/GPUDrawingProgram.h"
#include "engine/renderer/targets/GPUTarget.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"

#include <memory>
#include <string>

namespace shapes {
class PenShading;
}

namespace renderer {

// The tips of the two pen slots.
struct PenParameters : TipShape {
    PenParameters() : TipShape("circle") {}
    static const PenParameters& default_pen();
    static const PenParameters& default_pen2();
};

// The tips of the two pen-shaped eraser slots.
struct EraserParameters : TipShape {
    EraserParameters() : TipShape("circle") {}
    static const EraserParameters& default_eraser();
    static const EraserParameters& default_eraser2();
};

// The GPU state of one pen or eraser slot: its stamp texture and shader scalars.
class PenSettings : public SweptStampSettings {
public:
    bool initialize(GPUTarget& target) override;

    // Defines the four slot groups; true when all four were defined.
    static bool define(GPUTargetFactory& factory);
    static PenSettings& penInstance(GPUTargetFactory& factory, int slot);
    static PenSettings& eraserInstance(GPUTargetFactory& factory, int slot);
};

class PenProgram : public SweptStampProgram {
public:
    enum class Variant {
        // The strips of a stroke's body and caps.
        Strips,
        // One-point strokes, whose fragments sample their pixel on a grid.
        Dots,
        // The part of a stroke's body whose fragments lie wholly inside the outline.
        Interior,
        // The strips that run on through a gentle join, which take the turned leg's ink from their code.
        Joins,
    };
    // How the flow becomes coverage: raised to the tip's gamma, or squared (tips whose gamma is 2).
    enum class Law { Gamma, Square };

    explicit PenProgram(Variant variant = Variant::Strips, Law law = Law::Gamma) : variant_(variant), law_(law) {}

    static bool load(GPUTarget& target);
    static PenProgram& instance(GPUTarget& target, Variant variant, Law law);
    static const GPUTarget::Key& key(Variant variant, Law law);
    // The law of a tip's gamma.
    static Law lawOf(float gamma) { return gamma == 2 ? Law::Square : Law::Gamma; }

    bool load(gpu::RenderContext& context) override;
    bool use() override { return gpu::Program::use(); }
    // The variant's and law's defines, then the shared coverage.
    bool preprocess(std::string& vertex, std::string& fragment) override;
    void getUniforms() override;

    void setUp(const PenSettings& settings, const geom::Affinity<float>& view, float coverscale);
    void setCurrentColor(BlendMode blendMode, const geom::Vector<4, float>& color);

private:
    Variant variant_ = Variant::Strips;
    Law law_ = Law::Gamma;
};

// Draws pen-shaded strokes (and the pen-shaped eraser) with the swept stamp of their slot.
class PenStroker : public TexturedContextStroker {
public:
    class Instance;

    // Registers the medium once per process (every factory and context group made afterwards).
    static void require();
    // What it keeps per factory (the four slots' settings).
    static void defineIn(GPUTargetFactory& factory);
    // The shading its stroker draws; a context group gets one stroker.
    using Shading = shapes::PenShading;
    // On the process-wide factory.
    static void configure(int slot, const PenParameters& parameters);
    static void configure(int slot, const EraserParameters& parameters);
    // Announces GPUFactoryChanged when the slot changed.
    static void configure(GPUTargetFactory& factory, int slot, const PenParameters& parameters);
    static void configure(GPUTargetFactory& factory, int slot, const EraserParameters& parameters);

    geom::Box<float> draw(TexturedContextState& state, const shapes::Curve& curve, const shapes::CurveData& data,
                          const shapes::StrokeLayer& layer, geom::Box<float>& bounds, bool tail,
                          const CompositingParameters& parameters) const override;
};

using PenStrokerInitializer = MediumInitializer<PenStroker>;

} // namespace renderer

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
class PencilShading;
}

namespace renderer {

// The tip and paper grain of a pencil slot.
struct PencilParameters {
    PencilParameters(const TipShape& tip_, std::string texture_) : tip(tip_), texture(std::move(texture_)) {}
    static const PencilParameters& default_pencil();
    static const PencilParameters& default_pencil2();

    TipShape tip;
    std::string texture;
};

// The GPU state of one pencil slot; the grain texture is shared between both slots.
class PencilSettings : public SweptStampSettings {
public:
    using Shared = SharedSlotTexture;

    explicit PencilSettings(Shared* shared_) : shared(shared_) {}
    bool initialize(GPUTarget& target) override;

    // Defines the shared group and the two slot groups; true when all three were defined.
    static bool define(GPUTargetFactory& factory);
    static PencilSettings& instance(GPUTargetFactory& factory, int slot);

    // True when anything changed; a stamp is made only when the provider's name changes, the grain only when
    // its name does.
    bool setTextures(gpu::RenderContext& context, const std::string& grainName,
                     const gpu::TextureProvider& stampProvider, float rate, float gamma, float diameter);

    Shared* shared;
};

class PencilProgram : public SweptStampProgram, public OnePerTarget<PencilProgram> {
public:
    static const GPUTarget::Key& key();
    using OnePerTarget::load;

    bool load(gpu::RenderContext& context) override;
    bool use() override { return gpu::Program::use(); }
    void getUniforms() override;

    void setUp(const PencilSettings& settings, const geom::Affinity<float>& view, float coverscale);
    void setMediaMatrix(const geom::Affinity<float>& m);
    void setCurrentColor(BlendMode blendMode, const geom::Vector<4, float>& color);
};

// Draws pencil-shaded strokes: the swept stamp of their slot over the paper grain.
class PencilStroker : public TexturedContextStroker {
public:
    class Instance;

    // Registers the medium once per process (every factory and context group made afterwards).
    static void require();
    // What it keeps per factory (the two slots' settings).
    static void defineIn(GPUTargetFactory& factory);
    // The shading its stroker draws; a context group gets one stroker.
    using Shading = shapes::PencilShading;
    // On the process-wide factory.
    static void configure(int slot, const PencilParameters& parameters);
    // Announces GPUFactoryChanged when the slot changed.
    static void configure(GPUTargetFactory& factory, int slot, const PencilParameters& parameters);

    geom::Box<float> draw(TexturedContextState& state, const shapes::Curve& curve, const shapes::CurveData& data,
                          const shapes::StrokeLayer& layer, geom::Box<float>& bounds, bool tail,
                          const CompositingParameters& parameters) const override;
};

using PencilStrokerInitializer = MediumInitializer<PencilStroker>;

} // namespace renderer

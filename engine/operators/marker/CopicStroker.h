#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Vector.h"
#include "engine/operators/marker/ColorMixing.h"
#include "engine/operators/stroke/MediumInitializer.h"
#include "engine/operators/swept/ProgramResource.h"
#include "engine/operators/swept/SweptStampSettings.h"
#include "engine/operators/swept/TipShape.h"
#include "engine/renderer/targets/GPUDrawingProgram.h"
#include "engine/renderer/targets/GPUPrograms.h"
#include "engine/renderer/targets/GPUTarget.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"

#include <array>
#include <memory>
#include <string>

namespace shapes {
class MarkerShading;
}

namespace renderer {

// The tip, pigment mixing and paper of a marker slot.
struct MarkerParameters {
    MarkerParameters(const TipShape& tip_, const ColorMixing& mixing_, std::string texture_)
        : tip(tip_), mixing(mixing_), texture(std::move(texture_))
    {
    }
    static const MarkerParameters& default_flat_marker();
    static const MarkerParameters& default_flat_marker2();
    static const MarkerParameters& default_round_marker();
    static const MarkerParameters& default_round_marker2();

    TipShape tip;
    ColorMixing mixing;
    std::string texture;
};

// The GPU state of one of the four marker slots; the paper is shared by all four.
class MarkerSettings : public SweptStampSettings {
public:
    using Shared = SharedSlotTexture;

    explicit MarkerSettings(Shared* shared_) : shared(shared_) {}
    void destroy() override;
    bool initialize(GPUTarget& target) override;

    static bool define(GPUTargetFactory& factory);
    static MarkerSettings& instance(GPUTargetFactory& factory, int slot);

    // True when anything changed. The lookup table is rebuilt whenever the constants change.
    bool setTextures(gpu::RenderContext& context, const gpu::TextureProvider& stampProvider,
                     const gpu::TextureProvider& secondProvider, const std::string& paperName, int method,
                     const float* kappa, const float* lambda, float rate, float gamma, float diameter);

    Shared* shared;
    std::string extraName;
    std::shared_ptr<gpu::Texture> extra;
    std::shared_ptr<gpu::Texture> kmlut;
    int method = 0;
    bool constantsSet = false;
    std::array<float, 4> kappa{};
    std::array<float, ColorMixing::kLambdaSize> lambda{};
};

// The stroke pass: the ink coverage of the swept stamp.
class MarkerStrokeProgram : public SweptStampProgram, public OnePerTarget<MarkerStrokeProgram> {
public:
    static const GPUTarget::Key& key();
    using OnePerTarget::load;

    bool load(gpu::RenderContext& context) override;
    bool use() override;
    void getUniforms() override;

    void setUp(const MarkerSettings& settings, const geom::Affinity<float>& view, float coverscale);
    void setCurrentColor(const geom::Vector<4, float>& color);
};

// The colour pass: mixes the stroke's pigment into the layer, reading the layer back itself.
class MarkerColorProgram : public ProgramResource<GPUCompositingProgram>, public OnePerTarget<MarkerColorProgram> {
public:
    static const GPUTarget::Key& key();
    using OnePerTarget::load;

    bool load(gpu::RenderContext& context) override;
    bool use() override;
    void bindAttributes() override;
    void getUniforms() override;

    void setUp(const MarkerSettings& settings, const geom::Affinity<float>& viewMediaMatrix,
               const geom::Vector<4, float>& color, const gpu::Texture* paper, int inkForm);
    // The second texture is the stroke's ink coverage; the first is not read.
    void setTextures(const gpu::Texture* first, const gpu::Texture* second);
};

class CopicStroker : public TexturedContextStroker {
public:
    class Instance;

    // Registers the medium once per process (every factory and context group made afterwards).
    static void require();
    // What it keeps per factory (the four slots' settings).
    static void defineIn(GPUTargetFactory& factory);
    // The shading its stroker draws; a context group gets one stroker.
    using Shading = shapes::MarkerShading;
    static void configure(int slot, const MarkerParameters& parameters);
    static void configure(GPUTargetFactory& factory, int slot, const MarkerParameters& parameters);

    CompositingParameters compositingParameters(const TexturedContextState& state,
                                                const TexturedContextCompositor& compositor,
                                                const shapes::StrokeLayer& layer) const override;
    void updateParametersForPiece(const TexturedContextState& state, const TexturedContextCompositor& compositor,
                                  const shapes::StrokeLayer& layer, int piece,
                                  CompositingParameters& parameters) const override;
    geom::Box<float> draw(TexturedContextState& state, const shapes::Curve& curve, const shapes::CurveData& data,
                          const shapes::StrokeLayer& layer, geom::Box<float>& bounds, bool tail,
                          const CompositingParameters& parameters) const override;
};

using CopicStrokerInitializer = MediumInitializer<CopicStroker>;

} // namespace renderer

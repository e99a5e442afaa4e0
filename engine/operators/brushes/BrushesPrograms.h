#pragma once

#include "engine/brushengine/Parameters.h"
#include "engine/brushengine/Stroker.h"
#include "engine/geom/Affinity.h"
#include "engine/renderer/targets/GPUDrawingProgram.h"
#include "engine/renderer/targets/GPUTarget.h"
#include "engine/renderer/targets/GPUTargetFactory.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/brushengine/Image.h"
#include "engine/renderer/textures/MemoryTextureProvider.h"

namespace gpu {
class Texture;
}

namespace renderer {

// One brush's GPU state: its engine parameters, uploaded texture and meshing stroker.
struct BrushesSettings {
    BrushEngine::Parameters parameters;
    float heightFraction = 1;
    std::shared_ptr<gpu::Texture> mainTexture;
    BrushEngine::Stroker stroker;
};

const GPUTarget::Key& settingsKey();

struct BrushesTextureProvider {
    // Over the image's own pixels, which must outlive the provider: one channel as luminance, four as BGRA.
    static MemoryTextureProvider textureProviderFor(const BrushEngine::Image& image);
};

// Per-brush records of a factory. Stroke set-up on the main thread and tile drawing on the render worker
// both use them, so every lookup, insert and use of a record's parameters holds `lock()`.
class AllBrushesSettings : public GPUTargetFactory::ResourceGroup {
public:
    using Lock = std::unique_lock<std::recursive_mutex>;

    AllBrushesSettings() { records_.max_load_factor(1); }

    void destroy() override;
    bool initialize(GPUTarget& target) override;

    static bool define(GPUTargetFactory& factory);
    static AllBrushesSettings& instance(GPUTargetFactory& factory);

    // Replaces any record of the GUID, destroying the old one's texture; holders of the old record keep it.
    std::shared_ptr<BrushesSettings> newBrushesSettings(const std::string& guid);
    // Empty when the GUID has no record.
    std::shared_ptr<BrushesSettings> brushesSettings(const std::string& guid) const;
    std::size_t size() const;

    Lock lock() const { return Lock(mutex_); }

private:
    mutable std::recursive_mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<BrushesSettings>> records_;
};

// The ribbon-brush programs' common part: vertex layout, uniforms, and the per-stroke set-up they share.
class BrushesProgram : public GPUDrawingProgram, public gpu::Program::Binder {
public:
    ~BrushesProgram() override = default;

    bool load(gpu::RenderContext& context) override = 0;
    void destroy() override;
    bool use() override;
    using gpu::Program::load;

    // Comments out the ENDSHADER marker of both sources; false when either lacks it.
    bool preprocess(std::string& vertex, std::string& fragment) override;
    void bindAttributes() override;
    void getUniforms() override;

    virtual void setUp(const BrushesSettings& settings, const geom::Affinity<float>& view, BrushEngine::StrokeMode mode,
                       BrushEngine::WrapMode wrap, float length) = 0;

    void setCurrentMatrix(const geom::Affinity<float>& m);
    void setUV(const float scales[4], const float offsets[4]);
    void setEndedStartEnd(float s, float e, float c, float length, float heightFraction);
    void setWeightRamp(float w);
    void setUpCommon(const BrushesSettings& settings, const geom::Affinity<float>& view);

    const std::shared_ptr<gpu::Texture>& whiteTexture() const { return white_; }
    const std::shared_ptr<gpu::Texture>& noiseTexture() const { return noise_; }

protected:
    bool loadFiles(gpu::RenderContext& context, const char* vertex, const char* fragment);
    // s and e of the brush, as fractions of the texture's length.
    static void startEnd(const BrushesSettings& settings, float& s, float& e);
    // How u and v run along a stroke of the given length: the texture's short ends, stretched over it, repeated
    // or mirrored between its ends (in this order in setUpAlong's table).
    enum class UVLaw { Short, Stretch, Repeat, Mirror };
    // Whether the ends' ramps blend into the body.
    enum class Ends { Blended, Open };
    // The set-up the programs that run the texture along the stroke share.
    void setUpAlong(const BrushesSettings& settings, const geom::Affinity<float>& view, float length, UVLaw law,
                    Ends ends);

private:
    geom::Affinity<float> viewMatrix_ = geom::Affinity<float>::identity();
    std::shared_ptr<gpu::Texture> white_;
    std::shared_ptr<gpu::Texture> noise_;
};

#define PELLOC_BRUSHES_PROGRAM(Name)                                                                                   \
    class Name final : public BrushesProgram {                                                                         \
    public:                                                                                                            \
        bool load(gpu::RenderContext& context) override;                                                               \
        void setUp(const BrushesSettings& settings, const geom::Affinity<float>& view, BrushEngine::StrokeMode mode,   \
                   BrushEngine::WrapMode wrap, float length) override;                                                 \
    };

PELLOC_BRUSHES_PROGRAM(BrushesProgramUnweighted)
PELLOC_BRUSHES_PROGRAM(BrushesProgramEndedShort)
PELLOC_BRUSHES_PROGRAM(BrushesProgramEndedRepeat)
PELLOC_BRUSHES_PROGRAM(BrushesProgramEndedStretch)
PELLOC_BRUSHES_PROGRAM(BrushesProgramEndedMirror)
PELLOC_BRUSHES_PROGRAM(BrushesProgramVectorStretch)
PELLOC_BRUSHES_PROGRAM(BrushesProgramVectorShort)

#undef PELLOC_BRUSHES_PROGRAM

// The seven programs of one target, stored there under "brushes.programs".
class AllBrushesPrograms : public GPUTarget::Resource {
public:
    // Defines the set in the target; it is loaded when first asked for.
    static bool load(GPUTarget& target);
    // Loads every program of the set into `context`; false when one does not load.
    bool load(gpu::RenderContext& context);
    static AllBrushesPrograms& instance(GPUTarget& target);
    static const GPUTarget::Key& key();

    void destroy() override;

    BrushesProgramUnweighted unweighted;
    BrushesProgramEndedShort endedShort;
    BrushesProgramEndedRepeat endedRepeat;
    BrushesProgramEndedStretch endedStretch;
    BrushesProgramEndedMirror endedMirror;
    BrushesProgramVectorStretch vectorStretch;
    BrushesProgramVectorShort vectorShort;
};

} // namespace renderer

#pragma once

#include "engine/operators/marker/LineCompositingProgram.h"
#include "engine/operators/stroke/MediumInitializer.h"
#include "engine/renderer/targets/GPUTarget.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContextCompositor.h"
#include "engine/renderer/textured/TexturedContextGroup.h"

#include <string>

namespace renderer {

// Mixes a pigment stroke into the colour buffer piece by piece with the marker's colour pass.
class PigmentCompositor : public TexturedContextCompositor {
public:
    static void require();
    // Its compositor per context group (nothing per factory).
    static void defineIn(TexturedContextGroup& group);

    bool supportsInk() const override { return true; }
    bool pieceWise() const override { return true; }
    void blend(TexturedContextState& state, gpu::Texture& stroke, gpu::Texture& destination,
               const shapes::BlendModeDefinition& mode, const CompositingParameters& parameters) const override;
};

using PigmentCompositorInitializer = MediumInitializer<PigmentCompositor>;

// Mixes a min-multiply stroke, drawn in colour, into the colour buffer once per figure: the layer is
// multiplied by the stroke, so no channel gets lighter.
class MinMulCompositor : public TexturedContextCompositor {
public:
    class Initializer;
    class ResourceGroup;
    class Resource;

    // The first call's bundle name wins.
    static void require(const std::string& bundle);
    static const GPUTarget::Key& key();
    // The paper coordinates of a colour buffer: its longer side spans the paper.
    static geom::Box<float> paperBox(float width, float height);

    bool supportsInk() const override { return false; }
    bool pieceWise() const override { return false; }
    void blend(TexturedContextState& state, gpu::Texture& stroke, gpu::Texture& destination,
               const shapes::BlendModeDefinition& mode, const CompositingParameters& parameters) const override;
};

class MinMulCompositor::Initializer {
public:
    explicit Initializer(std::string bundle);
    void handleFactoryConstructed(const GPUTargetFactory::Constructed& event);
    void handleContextGroupConstructed(const TexturedContextGroup::Constructed& event);

    std::string bundle;
};

class MinMulCompositor::ResourceGroup : public GPUTargetFactory::ResourceGroup {
public:
    explicit ResourceGroup(const std::string* bundle_) : bundle(bundle_) {}
    void destroy() override {}
    bool initialize(GPUTarget& target) override;
    // Defines the group on a factory that has none.
    static bool define(GPUTargetFactory& factory, const std::string* bundle);

    const std::string* bundle;
};

class MinMulCompositor::Resource : public GPUTarget::Resource {
public:
    explicit Resource(const std::string& bundle);
    void destroy() override { program.destroy(); }
    bool load(gpu::RenderContext& context) { return program.load(context); }

    LineCompositingProgram program;
};

} // namespace renderer

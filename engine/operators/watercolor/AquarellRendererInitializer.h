#pragma once

#include "engine/operators/stroke/MediumInitializer.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContextGroup.h"

namespace voruzaaql {

// Every factory gets the simulation's shaders ("voruza.aql.0"); every context group the watercolour surface
// factory and stroker.
struct AquarellMedium {
    static void defineIn(renderer::GPUTargetFactory& factory);
    static void defineIn(renderer::TexturedContextGroup& group);
};
using AquarellRendererInitializer = renderer::MediumInitializer<AquarellMedium>;

class ResourceGroup : public renderer::GPUTargetFactory::ResourceGroup {
public:
    static const renderer::GPUTarget::Key& key();
    void destroy() override {}
    // Compiles the simulation's programs on the first call; compile errors are the simulation's log's.
    bool initialize(renderer::GPUTarget& target) override;
};

} // namespace voruzaaql

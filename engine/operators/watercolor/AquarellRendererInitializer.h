#pragma once

#include "engine/renderer/GPUTargetFactory.h"
#include "engine/renderer/TexturedContextGroup.h"

namespace voruzaaql {

// Every factory made from now on gets the simulation's shaders ("voruza.aql.0"); every context group the
// watercolour surface factory and stroker.
class AquarellRendererInitializer {
public:
    AquarellRendererInitializer();
    void handleFactoryConstructed(const renderer::GPUTargetFactory::Constructed& event);
    void handleContextGroupConstructed(const renderer::TexturedContextGroup::Constructed& event);
};

class ResourceGroup : public renderer::GPUTargetFactory::ResourceGroup {
public:
    static const renderer::GPUTarget::Key& key();
    void destroy() override {}
    // Compiles the simulation's programs on the first call; compile errors are the simulation's log's.
    bool initialize(renderer::GPUTarget& target) override;
};

} // namespace voruzaaql

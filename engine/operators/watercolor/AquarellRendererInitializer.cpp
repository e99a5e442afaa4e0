/*
 * Registers the watercolour medium with the renderer: the target factory gets a resource group
 * that starts the simulation, and a context group gets a surface factory and a stroker.
 */
#include "engine/operators/watercolor/AquarellRendererInitializer.h"

#include "engine/aql/IAquarell2.h"
#include "engine/operators/watercolor/AquarellPigmentBuffer.h"
#include "engine/operators/watercolor/AquarellStroker.h"
#include "engine/shapes/AquarellShading.h"

#include <typeinfo>

namespace voruzaaql {

void AquarellMedium::defineIn(renderer::GPUTargetFactory& factory)
{
    base::adopt_ptr<renderer::GPUTargetFactory::ResourceGroup> group(new ResourceGroup);
    factory.defineResourceGroup(ResourceGroup::key(), group);
}

// The two registrations depend on each other: the stroker, filed under the shading's type, stamps
// only into the pigment buffer that this factory's pool hands out, and returns an empty box on
// other surfaces.
void AquarellMedium::defineIn(renderer::TexturedContextGroup& group)
{
    base::adopt_ptr<renderer::TexturedSurface::Factory> factory(new renderer::AquarellSurfaceFactory);
    group.defineSurfaceFactory(factory);
    base::adopt_ptr<renderer::TexturedContextStroker> stroker(new renderer::AquarellStroker);
    group.defineStroker(&typeid(shapes::AquarellShading), stroker);
}

const renderer::GPUTarget::Key& ResourceGroup::key()
{
    static const renderer::GPUTarget::Key key("voruza.aql.0");
    return key;
}

bool ResourceGroup::initialize(renderer::GPUTarget&)
{
    aql::IAquarell2::initialize("pelloc-extras.bundle/aquarell.bundle", 2.0f);
    return true;
}

} // namespace voruzaaql

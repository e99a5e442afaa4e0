#include "engine/operators/watercolor/AquarellRendererInitializer.h"

#include "engine/aql/IAquarell2.h"
#include "engine/operators/watercolor/AquarellPigmentBuffer.h"
#include "engine/operators/watercolor/AquarellStroker.h"
#include "engine/shapes/AquarellShading.h"

#include <typeinfo>

namespace voruzaaql {

AquarellRendererInitializer::AquarellRendererInitializer()
{
    renderer::GPUTargetFactory::Class::instance().addEventListener(
        *this, &AquarellRendererInitializer::handleFactoryConstructed);
    renderer::TexturedContextGroup::Class::instance().addEventListener(
        *this, &AquarellRendererInitializer::handleContextGroupConstructed);
}

void AquarellRendererInitializer::handleFactoryConstructed(const renderer::GPUTargetFactory::Constructed& event)
{
    base::adopt_ptr<renderer::GPUTargetFactory::ResourceGroup> group(new ResourceGroup);
    event.factory.defineResourceGroup(ResourceGroup::key(), group);
}

void AquarellRendererInitializer::handleContextGroupConstructed(
    const renderer::TexturedContextGroup::Constructed& event)
{
    base::adopt_ptr<renderer::TexturedSurface::Factory> factory(new renderer::AquarellSurfaceFactory);
    event.group.defineSurfaceFactory(factory);
    base::adopt_ptr<renderer::TexturedContextStroker> stroker(new renderer::AquarellStroker);
    event.group.defineStroker(&typeid(shapes::AquarellShading), stroker);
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

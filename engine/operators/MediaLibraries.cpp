#include "engine/operators/MediaLibraries.h"

#include "engine/graphics/GraphicsSVGSchema.h"
#include "engine/operators/BrushesStroker.h"
#include "engine/operators/PenStroker.h"
#include "engine/operators/SVGSchemaInitializers.h"
#include "engine/operators/SimpleStroker.h"

#include <mutex>

namespace voruzapelloc {

void VoruzaPelloc::require(bool)
{
    // The min-multiply compositor, the pencil and the marker strokers join here when their media are built.
    static std::once_flag renderer;
    std::call_once(renderer, [] {
        renderer::SimpleStroker::require();
        renderer::PenStroker::require();
    });
    static std::once_flag schema;
    std::call_once(schema, [] { PellocSVGSchemaInitializer::initialize(graphics::GraphicsSVGSchema::instance()); });
}

} // namespace voruzapelloc

namespace voruzabrushes {

void VoruzaBrushes::require()
{
    // The ribbon renderer: settings group per factory, stroker per context group.
    static std::once_flag renderer;
    std::call_once(renderer, [] { static BrushesRendererInitializer initializer; });
    static std::once_flag schema;
    std::call_once(schema, [] { BrushesSVGSchemaInitializer::initialize(graphics::GraphicsSVGSchema::instance()); });
}

} // namespace voruzabrushes

namespace voruzaaql {

bool VoruzaAquarell::available()
{
    // The watercolour simulation's resources are not part of this build yet.
    return false;
}

void VoruzaAquarell::require()
{
    static std::once_flag schema;
    std::call_once(schema, [] { AquarellSVGSchemaInitializer::initialize(graphics::GraphicsSVGSchema::instance()); });
}

} // namespace voruzaaql

/*
 * Turns each medium's require call into its registrations: strokers and compositors with the
 * renderer, then shading codecs with the one GraphicsSVGSchema instance. Function-local once flags
 * keep repeated or concurrent calls from defining the codecs twice. Watercolour also answers
 * whether its bundle is present and passes its parameters through to the surface factory's pool.
 */
#include "engine/operators/MediaLibraries.h"

#include "engine/aql/IAquarell2.h"
#include "engine/graphics/documents/GraphicsSVGSchema.h"
#include "engine/operators/watercolor/AquarellParameters.h"
#include "engine/operators/watercolor/AquarellPigmentBuffer.h"
#include "engine/operators/watercolor/AquarellRendererInitializer.h"
#include "engine/operators/brushes/BrushesStroker.h"
#include "engine/operators/marker/CopicStroker.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/operators/pencil/PencilStroker.h"
#include "engine/operators/marker/PigmentCompositors.h"
#include "engine/operators/SVGSchemaInitializers.h"
#include "engine/operators/simple/SimpleStroker.h"

#include <mutex>

namespace voruzapelloc {

PellocRendererInitializer::PellocRendererInitializer(bool withMinMul)
{
    renderer::SimpleStroker::require();
    renderer::CopicStroker::require();
    renderer::PencilStroker::require();
    renderer::PenStroker::require();
    renderer::PigmentCompositor::require();
    if (withMinMul) {
        renderer::MinMulCompositor::require("pelloc.bundle");
    }
}

void VoruzaPelloc::require(bool withMinMul)
{
    static std::once_flag renderer;
    // Only the call that runs the lambda has its withMinMul heeded: after require(false), a later
    // require(true) leaves MinMulCompositor unregistered. A concurrent caller waits here until the
    // registration is complete.
    std::call_once(renderer, [withMinMul] { static PellocRendererInitializer initializer(withMinMul); });
    static std::once_flag schema;
    std::call_once(schema, [] { PellocSVGSchemaInitializer::initialize(graphics::GraphicsSVGSchema::instance()); });
}

} // namespace voruzapelloc

namespace voruzabrushes {

void VoruzaBrushes::require()
{
    // The ribbon renderer: settings group per factory, stroker per context group.
    renderer::registerMedium<renderer::BrushesStroker>();
    static std::once_flag schema;
    std::call_once(schema, [] { BrushesSVGSchemaInitializer::initialize(graphics::GraphicsSVGSchema::instance()); });
}

} // namespace voruzabrushes

namespace voruzaaql {

bool VoruzaAquarell::available()
{
    // A function-local static, so the lookup happens on the first call and a bundle that appears
    // later goes unnoticed until the next run.
    static const bool present = aql::IAquarell2::available("pelloc-extras.bundle/aquarell.bundle");
    return present;
}

void VoruzaAquarell::require()
{
    // Stands outside the once flag, so it is reached on each call, while the codec below is
    // defined once.
    renderer::registerMedium<AquarellMedium>();
    static std::once_flag schema;
    std::call_once(schema, [] { AquarellSVGSchemaInitializer::initialize(graphics::GraphicsSVGSchema::instance()); });
}

void VoruzaAquarell::setParameters(const Parameters& parameters)
{
    renderer::AquarellSurfaceFactory::pool().setParameters(parameters);
}

const Parameters& VoruzaAquarell::parameters()
{
    return renderer::AquarellSurfaceFactory::pool().parameters();
}

} // namespace voruzaaql

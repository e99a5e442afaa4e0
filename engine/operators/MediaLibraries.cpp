#include "engine/operators/MediaLibraries.h"

#include "engine/graphics/GraphicsSVGSchema.h"
#include "engine/operators/BrushesStroker.h"
#include "engine/operators/CopicStroker.h"
#include "engine/operators/PenStroker.h"
#include "engine/operators/PencilStroker.h"
#include "engine/operators/PigmentCompositors.h"
#include "engine/operators/SVGSchemaInitializers.h"
#include "engine/operators/SimpleStroker.h"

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
    std::call_once(renderer, [withMinMul] { static PellocRendererInitializer initializer(withMinMul); });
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

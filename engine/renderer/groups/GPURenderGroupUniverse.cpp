/*
 * Supplies one shared set of the target factory, coordinator and render job queue, built together
 * on the first call and never destroyed.
 */
#include "engine/renderer/groups/GPURenderGroupUniverse.h"

#include "engine/base/jobs/JobQueue.h"
#include "engine/renderer/targets/GPUTargetFactory.h"

namespace renderer {

GPURenderGroupUniverse& GPURenderGroupUniverse::instance()
{
    static auto* universe =
        new GPURenderGroupUniverse(GPUTargetFactory::instance(), RenderGroup::Coordinator::instance(), job_queue());
    return *universe;
}

} // namespace renderer

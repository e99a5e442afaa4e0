#pragma once

#include "engine/renderer/groups/RenderGroup.h"

namespace base {
class JobQueue;
}

namespace renderer {

class GPUTargetFactory;

// The process-wide services every GPU group and sequence uses.
class GPURenderGroupUniverse {
public:
    // The target factory, the coordinator and the render job queue, made on first use.
    static GPURenderGroupUniverse& instance();

    GPURenderGroupUniverse(GPUTargetFactory& factory, RenderGroup::Coordinator& coordinator, base::JobQueue& queue)
        : factory(factory), coordinator(coordinator), queue(queue)
    {
    }

    GPUTargetFactory& factory;
    RenderGroup::Coordinator& coordinator;
    base::JobQueue& queue;
};

} // namespace renderer

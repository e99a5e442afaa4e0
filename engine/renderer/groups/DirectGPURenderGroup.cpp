#include "engine/renderer/groups/DirectGPURenderGroup.h"

#include "engine/gpu/RenderContext.h"
#include "engine/renderer/groups/GPURenderGroupUniverse.h"
#include "engine/renderer/targets/GPUTargetFactory.h"

namespace renderer {

bool DirectGPURenderGroup::renderContents(base::JobQueue&, const geom::Box<float>&)
{
    if (!content()) {
        return true;
    }
    GPUTarget& target = universe().factory.localTarget();
    target.renderContext()->makeCurrent();
    target.resetProgram();
    const geom::Box<float> b = bounds();
    // (0, 0)–(w, h) of the bounds onto normalised device coordinates, y down.
    const geom::Affinity<float> projection{2 / b.width(), 0, 0, -2 / b.height(), -1, 1};
    contentType()->render(target, *content(), projection * transform());
    return true;
}

} // namespace renderer

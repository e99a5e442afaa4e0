#pragma once

#include "engine/operators/marker/CopicStroker.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/operators/pencil/PencilStroker.h"
#include "engine/operators/marker/PigmentCompositors.h"
#include "engine/operators/simple/SimpleStroker.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"

namespace strokes_test {

// The process-wide factory. The media define their settings on a factory when it is made, so every medium
// these tests draw with registers first, whichever test happens to make the factory.
inline renderer::GPUTargetFactory& sharedFactory()
{
    renderer::SimpleStroker::require();
    renderer::TexturedContext::require();
    renderer::PenStroker::require();
    renderer::PencilStroker::require();
    renderer::CopicStroker::require();
    renderer::PigmentCompositor::require();
    return renderer::GPUTargetFactory::instance();
}

} // namespace strokes_test

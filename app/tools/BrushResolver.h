#pragma once

#include "engine/operators/brushes/BrushesStroker.h"

// What the ribbon-brush stroker asks for a brush it has not drawn yet: the brush library imports the archive
// the shading names (the project's copy) and fills the parameters from it. Any thread.
class BrushResolver : public renderer::BrushesStroker::BrushResolver {
public:
    // An empty path (the empty shading) or an archive the library cannot read leaves the parameters as they were.
    void parametersForBrush(BrushEngine::Parameters& parameters, const shapes::BrushesShading& shading) override;
};

#pragma once

#include "engine/geom/Vector.h"
#include "engine/renderer/targets/GPUDrawingProgram.h"

namespace gpu {
class Texture;
}

namespace renderer {

// How one stroke is handed from a stroker to a compositor.
struct CompositingParameters {
    bool ink = false; // the stroker draws bare coverage, the compositor supplies the colour
    bool markerInk = false;
    bool pieceWise = false; // composite every path piece on its own
    GPUDrawingProgram::BlendMode blendMode = GPUDrawingProgram::Normal;
    geom::Vector<4, float> color{0, 0, 0, 0};
    gpu::Texture* paper = nullptr;
    geom::Vector<2, float> paperOffset{0, 0};
};

} // namespace renderer

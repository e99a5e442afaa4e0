#pragma once

#include "engine/geom/Box.h"
#include "engine/renderer/CompositingParameters.h"

namespace shapes {
struct Curve;
struct CurveData;
class StrokeLayer;
} // namespace shapes

namespace renderer {

class TexturedContextCompositor;
class TexturedContextState;

// Draws the strokes of one medium's shading class.
class TexturedContextStroker {
public:
    virtual ~TexturedContextStroker() = default;
    virtual bool supportsInk(const shapes::StrokeLayer& layer) const;
    // False for the normal and erase blend modes, which are drawn straight into the colour buffer.
    virtual bool composite(const shapes::StrokeLayer& layer) const;
    virtual CompositingParameters compositingParameters(const TexturedContextState& state,
                                                        const TexturedContextCompositor& compositor,
                                                        const shapes::StrokeLayer& layer) const;
    virtual void updateParametersForPiece(const TexturedContextState& state,
                                          const TexturedContextCompositor& compositor, const shapes::StrokeLayer& layer,
                                          int piece, CompositingParameters& parameters) const;
    // On entry bounds holds the local clip; on return what was drawn, in local coordinates. The result is
    // the drawn bounds as well.
    virtual geom::Box<float> draw(TexturedContextState& state, const shapes::Curve& curve,
                                  const shapes::CurveData& data, const shapes::StrokeLayer& layer,
                                  geom::Box<float>& bounds, bool tail,
                                  const CompositingParameters& parameters) const = 0;
};

} // namespace renderer

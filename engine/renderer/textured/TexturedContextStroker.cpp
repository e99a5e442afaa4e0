/*
 * Answers, for one stroke layer, how its strokes are to be put on the page: whether ink may be
 * used, whether the blend mode calls for compositing, and which parameters the draw receives.
 * These are defaults that a subclass can override.
 */
#include "engine/renderer/textured/TexturedContextStroker.h"

#include "engine/renderer/textured/TexturedContextCompositor.h"
#include "engine/renderer/textured/TexturedContextState.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Paint.h"

namespace renderer {

bool TexturedContextStroker::supportsInk(const shapes::StrokeLayer&) const
{
    return true;
}

bool TexturedContextStroker::composite(const shapes::StrokeLayer& layer) const
{
    const shapes::BlendModeDefinition* mode = layer.blendMode();
    return mode != shapes::BlendModeNormal::get() && mode != shapes::BlendModeErase::get();
}

CompositingParameters TexturedContextStroker::compositingParameters(const TexturedContextState&,
                                                                    const TexturedContextCompositor& compositor,
                                                                    const shapes::StrokeLayer& layer) const
{
    CompositingParameters p;
    // Both sides must agree. supportsInk is virtual, so an override returning false turns ink off
    // here whatever the compositor says.
    p.ink = supportsInk(layer) && compositor.supportsInk();
    p.pieceWise = compositor.pieceWise();
    p.color = layer.color();
    return p;
}

// Does nothing by default, so a piece keeps what compositingParameters filled in.
void TexturedContextStroker::updateParametersForPiece(const TexturedContextState&, const TexturedContextCompositor&,
                                                      const shapes::StrokeLayer&, int, CompositingParameters&) const
{
}

} // namespace renderer

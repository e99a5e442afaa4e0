#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"
#include "engine/shapes/AppleImageProvider.h"

namespace shapes {

// Draws a platform image provider on a GPU target: a texture from its file, copied with the blit program at
// full opacity and with the blend program otherwise, then freed. The renderer instantiates this with its target
// and registers it with AppleImageProvider::setDrawer.
template <class Target>
void drawAppleImageProvider(const AppleImageProvider& provider, Target& target, const geom::Affinity<float>& affinity,
                            float opacity)
{
    auto texture = target.renderContext()->createTexture(provider.localPath(), 4);
    if (!texture) {
        return;
    }
    const geom::Box<float> rectangle{0, provider.width(), 0, provider.height()};
    if (double(opacity) >= 0.999) {
        auto& program = target.blitProgram();
        target.useProgram(program);
        program.setBlitMatrix(affinity, false, false);
        program.draw(rectangle, -1, *texture);
    } else {
        auto& program = target.blendProgram();
        target.useProgram(program);
        program.setBlendMatrix(affinity);
        program.setBlendAlpha(opacity);
        program.draw(rectangle, -1, *texture);
    }
    texture->destroy();
    texture.reset();
}

} // namespace shapes

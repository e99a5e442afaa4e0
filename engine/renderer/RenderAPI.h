#pragma once

namespace renderer {

// How the content of a render group is drawn.
enum class RenderAPI : int {
    // With Core Graphics: vector content.
    CG = 0,
    // With OpenGL ES through the textured context: textured content.
    GL = 1,
    // The descriptor's Core Graphics `render` every time the group is drawn.
    DirectCG = 2,
    // The descriptor's OpenGL ES `render` at every composite.
    DirectGL = 3,
};

} // namespace renderer

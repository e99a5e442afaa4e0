#version 300 es
// Marker ink: the coverage of the shared swept-stamp model (swept_coverage.glsl). With a colour the stroke is
// drawn premultiplied; with the colour (0, 0, 0, 0) it is bare ink, the coverage a in every channel, which the
// (One, OneMinusSrcColor) blend gathers as 1 - the product of (1 - a): one minus the light let through.
precision highp float;
uniform float coverscale;
uniform float flowrate;
uniform float gamma;
// 1 / (1 - e^-flowrate), the flow law's normaliser.
uniform float lawScale;
uniform float diameter0;
uniform vec4 color;
uniform sampler2D texture;
out vec4 fragColor;
in vec3 strip;
in vec3 stroke;
in vec2 level;

#pragma pelloc_include "pelloc.bundle/swept_coverage.glsl"

void main() {
    float h = max(stroke.x * 0.5, 1e-4);
    float alpha = sweptCoverage(texture, strip, h, coverscale > 1.0, level, stroke.y, max(flowrate, 1e-3), gamma,
                                lawScale);
    fragColor = color.a > 0.0 ? color * alpha : vec4(alpha);
}

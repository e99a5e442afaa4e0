#version 300 es
// Pen ink: the coverage of the shared swept-stamp model (swept_coverage.glsl says how the prefix integrals
// give the ink, how the rim is antialiased over a device pixel and how flow maps to alpha), scaling the
// premultiplied colour.
precision highp float;
uniform float coverscale;
uniform float flowrate;
uniform float gamma;
// 1 / (1 - e^-flowrate), the flow law's normaliser.
uniform float lawScale;
uniform float diameter0;
uniform vec4 color0;
uniform vec4 color1;
uniform sampler2D texture;
out vec4 fragColor;
in vec3 strip;  // distance from the strip's start, signed half width, distance to its end
in vec3 stroke; // width, flow, distance
in vec2 level;

#pragma pelloc_include "pelloc.bundle/swept_coverage.glsl"

void main() {
    float h = max(stroke.x * 0.5, 1e-4);
    float alpha = sweptCoverage(texture, strip, h, coverscale > 1.0, level, stroke.y, max(flowrate, 1e-3), gamma,
                                lawScale);
    fragColor = mix(color1, color0, alpha);
}

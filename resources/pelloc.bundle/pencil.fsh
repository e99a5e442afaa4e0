#version 300 es
// Pencil lead: the coverage of the shared swept-stamp model (swept_coverage.glsl), taken by the paper's tooth.
// The grain only takes lead away, so the stroke never reaches past the pen's outline and rim.
precision highp float;
uniform float coverscale;
uniform float flowrate;
uniform float gamma;
// 1 / (1 - e^-flowrate), the flow law's normaliser.
uniform float lawScale;
uniform float diameter0;
uniform vec4 color0;
uniform vec4 color1;
uniform sampler2D texture1; // paper grain, repeating, mip-mapped
uniform sampler2D texture2; // swept stamp
out vec4 fragColor;
in vec3 strip;  // distance from the strip's start, signed half width, distance to its end
in vec3 stroke; // width, flow, distance
in vec2 paper;
in vec2 level;

#pragma pelloc_include "pelloc.bundle/swept_coverage.glsl"

void main() {
    float h = max(stroke.x * 0.5, 1e-4);
    float alpha = sweptCoverage(texture2, strip, h, coverscale > 1.0, level, stroke.y, max(flowrate, 1e-3), gamma,
                                lawScale);
    // Premultiplied grey: red is the tooth. Heavy lead fills the shallower pits.
    float tooth = texture(texture1, paper).r;
    float grain = clamp(tooth + (1.0 - tooth) * alpha * alpha * 0.5, 0.0, 1.0);
    fragColor = mix(color1, color0, alpha * grain);
}

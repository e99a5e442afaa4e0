#version 300 es
// Pencil strokes: swept-curve vertices with their strip coordinates and stroke data, and where each lies on
// the paper so that the grain stays put under the view.
in vec2 xy;
in vec3 uvrs;
in vec3 abcd;
uniform mat4 modelViewMatrix;
uniform mat4 viewMediaMatrix;
uniform float diameter0;
// Device pixels per unit.
uniform float pixelScale;
uniform sampler2D texture2;
out vec3 strip;
out vec3 stroke;
out vec2 paper;
// The stamp level and its centre-row mean, which follow the width.
out vec2 level;

#pragma pelloc_include "pelloc.bundle/swept_stamp_level.glsl"

void main() {
    strip = uvrs;
    stroke = abcd;
    level = sweptStampLevel(texture2, diameter0, abcd.x, pixelScale);
    gl_Position = modelViewMatrix * vec4(xy, 0.0, 1.0);
    // One grain texel per unit of media space; the grain repeats every 1024 units.
    paper = (viewMediaMatrix * gl_Position).xy / 1024.0;
}

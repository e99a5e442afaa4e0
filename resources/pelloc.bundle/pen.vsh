#version 300 es
// Pen strokes: swept-curve vertices with their strip coordinates and stroke data.
in vec2 xy;
in vec3 uvrs;
in vec3 abcd;
uniform mat4 modelViewMatrix;
uniform float diameter0;
// Device pixels per unit.
uniform float pixelScale;
uniform sampler2D texture;
out vec3 strip;
out vec3 stroke;
// The stamp level and its centre-row mean, which follow the width.
out vec2 level;
// The code of a strip that meets joins (0 for the rest), from the triangle's last vertex.
flat out float joins;

#pragma pelloc_include "pelloc.bundle/swept_stamp_level.glsl"

void main() {
    strip = uvrs;
    stroke = abcd;
    joins = abcd.z;
    level = sweptStampLevel(texture, diameter0, abcd.x, pixelScale);
    gl_Position = modelViewMatrix * vec4(xy, 0.0, 1.0);
}

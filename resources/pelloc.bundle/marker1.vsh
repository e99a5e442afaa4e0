#version 300 es
// Marker strokes: the flat or round tip swept crosswise along the curve, with strip coordinates and data.
in vec2 xy;
in vec3 uvrs;
in vec3 abcd;
uniform mat4 modelViewMatrix;
uniform float flowrate;
uniform float diameter0;
uniform sampler2D texture;
out vec3 strip;
out vec3 stroke;
out float lawScale;
out float centreMean;

void main() {
    strip = uvrs;
    stroke = abcd;
    lawScale = 1.0 / (1.0 - exp(-max(flowrate, 1e-3)));
    vec2 centre = diameter0 > 0.0 ? vec2(1.0) : textureLod(texture, vec2(1.0, 0.5), 0.0).rg;
    centreMean = centre.g / max(centre.r, 1e-6);
    gl_Position = modelViewMatrix * vec4(xy, 0.0, 1.0);
}

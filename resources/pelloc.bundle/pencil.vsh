#version 300 es
// Pencil strokes: swept-curve vertices with their strip coordinates and stroke data, and where each lies on
// the paper so that the grain stays put under the view.
in vec2 xy;
in vec3 uvrs;
in vec3 abcd;
uniform mat4 modelViewMatrix;
uniform mat4 viewMediaMatrix;
uniform float flowrate;
uniform float diameter0;
uniform sampler2D texture2;
out vec3 strip;
out vec3 stroke;
out vec2 paper;
// The flow law's normaliser and a one-level stamp's centre-row mean are the same for the whole draw.
out float lawScale;
out float centreMean;

void main() {
    strip = uvrs;
    stroke = abcd;
    lawScale = 1.0 / (1.0 - exp(-max(flowrate, 1e-3)));
    vec2 centre = diameter0 > 0.0 ? vec2(1.0) : textureLod(texture2, vec2(1.0, 0.5), 0.0).rg;
    centreMean = centre.g / max(centre.r, 1e-6);
    gl_Position = modelViewMatrix * vec4(xy, 0.0, 1.0);
    // One grain texel per unit of media space; the grain repeats every 1024 units.
    paper = (viewMediaMatrix * gl_Position).xy / 1024.0;
}

#version 300 es
// Pen strokes: swept-curve vertices with their strip coordinates and stroke data.
in vec2 xy;
in vec3 uvrs;
in vec3 abcd;
uniform mat4 modelViewMatrix;
uniform float flowrate;
out vec3 strip;
out vec3 stroke;
// The flow law's normaliser is the same for the whole draw; working it out here keeps it off every fragment.
out float lawScale;

void main() {
    strip = uvrs;
    stroke = abcd;
    lawScale = 1.0 / (1.0 - exp(-max(flowrate, 1e-3)));
    gl_Position = modelViewMatrix * vec4(xy, 0.0, 1.0);
}

// Pen strokes: swept-curve vertices with their strip coordinates and stroke data.
attribute vec2 xy;
attribute vec3 uvrs;
attribute vec3 abcd;
uniform mat4 modelViewMatrix;
varying vec3 strip;
varying vec3 stroke;

void main() {
    strip = uvrs;
    stroke = abcd;
    gl_Position = modelViewMatrix * vec4(xy, 0.0, 1.0);
}

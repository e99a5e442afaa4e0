// Flat strokes and outlines: artwork positions through the model-view matrix into clip space.
attribute vec2 xy;
uniform mat4 modelViewMatrix;

void main() {
    gl_Position = modelViewMatrix * vec4(xy, 0.0, 1.0);
}

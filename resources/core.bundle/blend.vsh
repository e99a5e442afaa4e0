// Composites a texture through a textured quad: "xy" in the space "transform" maps to clip space.
attribute vec2 xy;
attribute vec2 uv;
uniform mat4 transform;
varying vec2 texcoord;

void main() {
    texcoord = uv;
    gl_Position = transform * vec4(xy, 0.0, 1.0);
}

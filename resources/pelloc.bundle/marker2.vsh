#version 300 es
// The marker's colour pass: one quad over the target; the paper is found through the view-to-media map.
in vec2 xy;
in vec2 uv;
uniform mat4 viewMediaMatrix;
out vec2 inkCoordinate;
out vec2 paperCoordinate;

void main() {
    inkCoordinate = uv;
    // The paper repeats every 512 units of media space.
    paperCoordinate = (viewMediaMatrix * vec4(xy, 0.0, 1.0)).xy / 512.0;
    gl_Position = vec4(xy, 0.0, 1.0);
}

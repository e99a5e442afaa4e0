R"ENDSHADER
#version 300 es
// Ribbon-brush strokes laid as start cap, middle and end cap.
precision highp float;
in vec2 a_pos;
in vec2 a_uv;
in vec4 a_mul;
in vec4 a_add;
in float a_distance;
in float a_width;
uniform mat4 modelViewMatrix;
uniform vec4 uvscales;
uniform vec4 uvoffsets;
uniform vec4 screenscaleoffset;
// x: the middle coordinate (or, for short ribbons, u less the length); y: the short ribbons' start-to-end
// weight; z: u itself; w: v inside the image rows.
out vec4 v_tex;
out vec4 v_mul;
out vec4 v_add;
out float v_edge;
out vec2 v_noise;
uniform vec4 uvscales2;
uniform vec4 uvoffsets2;
// x: the end cap's weight; y: the start cap's weight; z: the end cap's coordinate less one.
out vec3 v_caps;

// The canvas position, whose pixel steps give the ends their scale.
out vec2 v_pos;
// The half width.
out float v_width;

void main() {
    float u = a_uv.x;
    v_tex = vec4((u + uvoffsets.x) * uvscales.x, (u + uvoffsets.z) * uvscales.z * uvscales.y, u, a_uv.y * uvscales.w);
    v_caps = (vec3(u) + uvoffsets2.xyz) * uvscales2.xyz;
    v_mul = a_mul;
    v_add = a_add;
    v_edge = a_width - a_distance;
    gl_Position = modelViewMatrix * vec4(a_pos, 0.0, 1.0);
    v_pos = a_pos;
    v_width = a_width;
    v_noise = gl_Position.xy * screenscaleoffset.xy + screenscaleoffset.zw;
}

R"ENDSHADER
// Ribbon-brush strokes without separate caps: splats and short ribbons.
precision highp float;
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_mul;
attribute vec4 a_add;
attribute float a_distance;
attribute float a_width;
uniform mat4 modelViewMatrix;
uniform vec4 uvscales;
uniform vec4 uvoffsets;
uniform vec4 screenscaleoffset;
// x: the middle coordinate (or, for short ribbons, u less the length); y: the short ribbons' start-to-end
// weight; z: u itself; w: v inside the image rows.
varying vec4 v_tex;
varying vec4 v_mul;
varying vec4 v_add;
varying float v_edge;
varying vec2 v_noise;

// The canvas position, whose pixel steps give the ends their scale.
varying vec2 v_pos;
// The half width.
varying float v_width;

void main() {
    float u = a_uv.x;
    v_tex = vec4((u + uvoffsets.x) * uvscales.x, (u + uvoffsets.z) * uvscales.z * uvscales.y, u, a_uv.y * uvscales.w);
    v_mul = a_mul;
    v_add = a_add;
    v_edge = a_width - a_distance;
    gl_Position = modelViewMatrix * vec4(a_pos, 0.0, 1.0);
    v_pos = a_pos;
    v_width = a_width;
    v_noise = gl_Position.xy * screenscaleoffset.xy + screenscaleoffset.zw;
}

R"ENDSHADER
// A ribbon no longer than its texture: the start half fades into the end half at the middle.
#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform sampler2D t_tex;
uniform sampler2D t_noisetex;
uniform float mono;
uniform float aascale;
uniform float noiseamount;
uniform vec3 rgb2luma;
varying vec4 v_tex;
varying vec4 v_mul;
varying vec4 v_add;
varying float v_edge;
varying vec2 v_noise;

vec4 sampleAt(float u) {
    return texture2D(t_tex, vec2(u, v_tex.w));
}

// The texel tinted by the vertex colours, faded at the edges and by the noise; premultiplied. The texel and the
// vertex colours are straight; a monochrome brush's grey is its ink's coverage, which the colour tints.
vec4 shade(vec4 texel) {
    vec4 base = mix(texel, vec4(1.0, 1.0, 1.0, dot(texel.rgb, rgb2luma) * texel.a), mono);
    float a = base.a * v_mul.a;
    vec4 color = vec4(base.rgb * v_mul.rgb * a, a) + v_add * base.a;
    // A ramp of 1.2 antialiase units inside the edge, so that slanted edges get as many partly covered pixels
    // as an area-sampled outline.
    float coverage = clamp(v_edge * aascale / 2.4, 0.0, 1.0);
    float grain = texture2D(t_noisetex, v_noise).r;
    return color * coverage * (1.0 - noiseamount * (1.0 - grain));
}

varying vec2 v_pos;
varying float v_width;
// The square ends take the sides' ramp inside them, over the distance in canvas units from the nearer end: u's
// distance at the scale of the canvas position's pixel steps. The start cap's first row lies a tenth of the
// half width past u = 0, the end cap's last at the ribbon's length.
float endCoverage(float u, float toEnd) {
    float uPerPixel = max(length(vec2(dFdx(u), dFdy(u))), 1e-9);
    float unitsPerPixel = length(vec2(dFdx(v_pos.x), dFdy(v_pos.x)));
    float unitsPerU = unitsPerPixel / uPerPixel;
    float d = min(u * unitsPerU - 0.1 * v_width, toEnd * unitsPerU);
    return clamp(d * aascale / 2.4, 0.0, 1.0);
}

void main() {
    vec4 start = sampleAt(v_tex.z);
    vec4 end = sampleAt(clamp(1.0 + v_tex.x, 0.0, 0.999));
    vec4 texel = mix(start, end, clamp(v_tex.y, 0.0, 1.0));
    gl_FragColor = shade(texel) * endCoverage(v_tex.z, -v_tex.x);
}

R"ENDSHADER
#version 300 es
// The middle section stretched over the whole ribbon between the caps.
precision highp float;
out vec4 fragColor;
uniform sampler2D t_tex;
uniform sampler2D t_noisetex;
uniform float mono;
uniform float aascale;
uniform float noiseamount;
uniform vec3 rgb2luma;
in vec4 v_tex;
in vec4 v_mul;
in vec4 v_add;
in float v_edge;
in vec2 v_noise;

vec4 sampleAt(float u) {
    return texture(t_tex, vec2(u, v_tex.w));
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
    float grain = texture(t_noisetex, v_noise).r;
    return color * coverage * (1.0 - noiseamount * (1.0 - grain));
}
uniform vec4 ustartend;
in vec3 v_caps;

// The start cap, the given middle and the end cap, blended where they meet.
vec4 capped(vec4 middle) {
    vec4 start = sampleAt(v_tex.z);
    vec4 end = sampleAt(min(1.0 + v_caps.z, 0.999));
    vec4 texel = mix(middle, end, clamp(v_caps.x, 0.0, 1.0));
    return mix(texel, start, clamp(v_caps.y, 0.0, 1.0));
}

in vec2 v_pos;
in float v_width;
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
    fragColor = shade(capped(sampleAt(v_tex.x))) * endCoverage(v_tex.z, -v_caps.z);
}

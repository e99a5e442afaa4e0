R"ENDSHADER
// The middle section repeated forwards and backwards between the caps.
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

// The texel tinted by the vertex colours, faded at the edges and by the noise; premultiplied.
vec4 shade(vec4 texel) {
    vec4 base = mix(texel, vec4(vec3(dot(texel.rgb, rgb2luma)), texel.a), mono);
    vec4 color = base * v_mul + v_add * base.a;
    // A ramp of 1.2 antialiase units inside the edge, so that slanted edges get as many partly covered pixels
    // as an area-sampled outline.
    float coverage = clamp(v_edge * aascale / 2.4, 0.0, 1.0);
    float grain = texture2D(t_noisetex, v_noise).r;
    return color * coverage * (1.0 - noiseamount * (1.0 - grain));
}
uniform vec4 ustartend;
varying vec3 v_caps;

// The start cap, the given middle and the end cap, blended where they meet.
vec4 capped(vec4 middle) {
    vec4 start = sampleAt(v_tex.z);
    vec4 end = sampleAt(min(1.0 + v_caps.z, 0.999));
    vec4 texel = mix(middle, end, clamp(v_caps.x, 0.0, 1.0));
    return mix(texel, start, clamp(v_caps.y, 0.0, 1.0));
}

void main() {
    float f = fract(v_tex.x);
    float m = 1.0 - abs(2.0 * f - 1.0);
    gl_FragColor = shade(capped(sampleAt(ustartend.x + m * ustartend.z)));
}

R"ENDSHADER
// Splats: the whole texture on every particle.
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

void main() {
    gl_FragColor = shade(texture2D(t_tex, vec2(v_tex.x, v_tex.w)));
}

#version 300 es
// The next wet pigment. Pigment moves with the water by upwind fluxes between neighbouring pixels: InkDry
// reckoned once for each pixel the shares of its pigment that the water carries across its faces, and a pixel
// keeps what it does not send and takes what its neighbours send towards it, so what leaves one pixel arrives
// in another and nothing is made or lost. Pigment that InkDry settled into the layer leaves, pigment it lifted
// comes back. The result is rounded to the nearest half float here: a target that rounds by itself (towards
// zero, on some drivers) would lose a little pigment at every step.
precision highp float;
precision highp int;
uniform sampler2D s_pppp;
uniform sampler2D s_qqqq;
// Read whole: a sampler is lowp unless it says otherwise, and the driver then hands out what it reads rounded to
// half floats.
uniform highp sampler2D s_shares;
uniform highp sampler2D s_keepLift;
out vec4 fragColor;
// The share that the pixel at q sends in `direction` (+x, -x, +y, -y), times its pigment.
vec4 from(ivec2 q, int direction, ivec2 size)
{
    if (q.x < 0 || q.y < 0 || q.x >= size.x || q.y >= size.y) {
        return vec4(0.0);
    }
    return texelFetch(s_pppp, q, 0) * texelFetch(s_shares, q, 0)[direction];
}
// The nearest half float, ties away from zero, from the exponent's bits: halves below 2^-14 are spaced 2^-24,
// the others 2^-10 of their binade.
vec4 toHalfGrid(vec4 v)
{
    vec4 a = abs(v);
    ivec4 binade = max((floatBitsToInt(a) >> 23) & 0xff, 113);
    vec4 spacing = intBitsToFloat((binade - 10) << 23);
    vec4 perSpacing = intBitsToFloat((264 - binade) << 23);
    return sign(v) * floor(a * perSpacing + 0.5) * spacing;
}
void main()
{
    ivec2 size = textureSize(s_pppp, 0);
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec2 keepLift = texelFetch(s_keepLift, p, 0).xy;
    float lift = keepLift.y;
    vec4 next = vec4(0.0);
    if (lift >= 0.0) {
        next = texelFetch(s_pppp, p, 0) * keepLift.x;
    }
    next += from(p - ivec2(1, 0), 0, size) + from(p + ivec2(1, 0), 1, size) + from(p - ivec2(0, 1), 2, size) +
            from(p + ivec2(0, 1), 3, size);
    if (lift > 0.0) {
        vec4 layer = texelFetch(s_qqqq, p, 0);
        float before = layer.a / max(1.0 - lift, 1e-6);
        if (before < 0.9 && before * lift * 255.0 >= 1.0 && layer.a > 0.0) {
            // The lifted paint absorbs what the layer's paint absorbs, in the same shares of its amount.
            float taken = log(1.0 - layer.a) - log(1.0 - before);
            vec3 shown = clamp(layer.rgb + 1.0 - layer.a, exp(-8.0), 1.0);
            vec3 share = clamp(log(shown) / log(1.0 - layer.a), 0.0, 1.0);
            next += vec4(share * taken, taken);
        }
    }
    next = max(next, vec4(0.0));
    fragColor = toHalfGrid(next);
}

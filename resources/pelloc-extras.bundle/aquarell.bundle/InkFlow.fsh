#version 300 es
// The next wet pigment. Pigment moves with the water by upwind fluxes between neighbouring pixels: across each
// face between two pixels the water's velocity there carries a share of the upstream pixel's pigment, and both
// pixels reckon that share with the same formula, so what leaves one pixel arrives in another and nothing is
// made or lost. Pigment that InkDry settled into the layer leaves, pigment it lifted comes back. The result is
// rounded to the nearest half float here: a target that rounds by itself (towards zero, on some drivers) would
// lose a little pigment at every step.
precision highp float;
uniform vec2 u_texel2FragCoord;
uniform float u_length_scale;
uniform float u_rewetting;
uniform sampler2D s_uvfc;
uniform sampler2D s_block;
uniform sampler2D s_pppp;
uniform sampler2D s_qqqq;
out vec4 fragColor;
const float kDry = 0.01;
const float kQuantum = 0.02;
const float kMaxShift = 0.9;
ivec2 size;
bool inside(ivec2 q)
{
    return q.x >= 0 && q.y >= 0 && q.x < size.x && q.y < size.y;
}
// The water under a pixel, where InkDry reads it.
float waterAt(ivec2 q)
{
    vec2 uv = (vec2(q) + 0.5) / vec2(textureSize(s_pppp, 0));
    return texture(s_uvfc, uv).z;
}
// As InkDry decides it.
bool settles(float water, float amount)
{
    return water < kDry && amount >= kQuantum;
}
// The water's velocity and depth at a point of the pixel grid, from the lattice.
vec4 flowAt(vec2 point)
{
    return texture(s_uvfc, point * u_texel2FragCoord);
}
// How far the water carries pigment across a face between two pixels, in pixels per step, read at the face
// itself: both pixels beside it reckon the same value, and where the water parts (the middle of a spreading
// stroke) the faces there carry almost nothing either way, as a velocity read at the pixels' centres would not.
// A thin film carries little: pigment comes to rest before the paper dries under it, so the drying front leaves
// no spots behind.
vec2 carried(vec2 face)
{
    vec4 flow = flowAt(face);
    return flow.xy * u_length_scale * smoothstep(0.1, 0.8, flow.z);
}
// Shares sent towards +x, -x, +y, -y, from the velocities across the pixel's faces (+x, -x as x; +y, -y as y).
vec4 shares(ivec2 q, float amount, float water, vec4 faces)
{
    if (settles(water, amount)) {
        return vec4(0.0);
    }
    vec4 s = vec4(max(faces.x, 0.0), max(-faces.y, 0.0), max(faces.z, 0.0), max(-faces.w, 0.0));
    if (!inside(q + ivec2(1, 0))) s.x = 0.0;
    if (!inside(q - ivec2(1, 0))) s.y = 0.0;
    if (!inside(q + ivec2(0, 1))) s.z = 0.0;
    if (!inside(q - ivec2(0, 1))) s.w = 0.0;
    // A pixel never sends more than it holds.
    float total = s.x + s.y + s.z + s.w;
    return total > kMaxShift ? s * (kMaxShift / total) : s;
}
vec4 from(ivec2 q, int direction, float water, vec4 faces)
{
    if (!inside(q)) {
        return vec4(0.0);
    }
    vec4 pigment = texelFetch(s_pppp, q, 0);
    return pigment * shares(q, pigment.a, water, faces)[direction];
}
float toHalfGrid(float v)
{
    float a = abs(v);
    float spacing = a < 6.103515625e-05 ? 5.9604644775390625e-08 : exp2(floor(log2(a)) - 10.0);
    return sign(v) * floor(a / spacing + 0.5) * spacing;
}
void main()
{
    size = textureSize(s_pppp, 0);
    ivec2 p = ivec2(gl_FragCoord.xy);
    // The velocities across the sixteen faces around the pixel and its four neighbours, each read once, outside
    // any branch: x across the faces at c + (i, j + 0.5), y across those at c + (i + 0.5, j).
    vec2 c = vec2(p);
    float xm2 = carried(c + vec2(-1.0, 0.5)).x, xm1 = carried(c + vec2(0.0, 0.5)).x;
    float xp1 = carried(c + vec2(1.0, 0.5)).x, xp2 = carried(c + vec2(2.0, 0.5)).x;
    float ym2 = carried(c + vec2(0.5, -1.0)).y, ym1 = carried(c + vec2(0.5, 0.0)).y;
    float yp1 = carried(c + vec2(0.5, 1.0)).y, yp2 = carried(c + vec2(0.5, 2.0)).y;
    float lb = carried(c + vec2(-0.5, 0.0)).y, lt = carried(c + vec2(-0.5, 1.0)).y;
    float rb = carried(c + vec2(1.5, 0.0)).y, rt = carried(c + vec2(1.5, 1.0)).y;
    float bl = carried(c + vec2(0.0, -0.5)).x, br = carried(c + vec2(1.0, -0.5)).x;
    float tl = carried(c + vec2(0.0, 1.5)).x, tr = carried(c + vec2(1.0, 1.5)).x;
    // The water under the pixel and its neighbours, each read once too.
    ivec2 l = p - ivec2(1, 0), r = p + ivec2(1, 0), b = p - ivec2(0, 1), t = p + ivec2(0, 1);
    float water = waterAt(p), wl = waterAt(l), wr = waterAt(r), wb = waterAt(b), wt = waterAt(t);
    vec4 own = texelFetch(s_pppp, p, 0);
    vec4 next = vec4(0.0);
    if (!settles(water, own.a)) {
        vec4 s = shares(p, own.a, water, vec4(xp1, xm1, yp1, ym1));
        next = own * (1.0 - s.x - s.y - s.z - s.w);
    }
    next += from(l, 0, wl, vec4(xm1, xm2, lt, lb)) + from(r, 1, wr, vec4(xp2, xp1, rt, rb)) +
            from(b, 2, wb, vec4(br, bl, ym1, ym2)) + from(t, 3, wt, vec4(tr, tl, yp2, yp1));

    vec2 uv = (vec2(p) + 0.5) / vec2(size);
    if (water >= kDry) {
        float lift = u_rewetting * 0.2 * smoothstep(kDry, 1.0, water) * (1.0 - texture(s_block, uv).x);
        vec4 layer = texelFetch(s_qqqq, p, 0);
        float before = layer.a / max(1.0 - lift, 1e-6);
        if (lift > 0.0 && before < 0.9 && before * lift * 255.0 >= 1.0 && layer.a > 0.0) {
            // The lifted paint absorbs what the layer's paint absorbs, in the same shares of its amount.
            float taken = log(1.0 - layer.a) - log(1.0 - before);
            vec3 shown = clamp(layer.rgb + 1.0 - layer.a, exp(-8.0), 1.0);
            vec3 share = clamp(log(shown) / log(1.0 - layer.a), 0.0, 1.0);
            next += vec4(share * taken, taken);
        }
    }
    next = max(next, vec4(0.0));
    fragColor = vec4(toHalfGrid(next.r), toHalfGrid(next.g), toHalfGrid(next.b), toHalfGrid(next.a));
}

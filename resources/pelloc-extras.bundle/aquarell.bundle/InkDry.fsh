#version 300 es
#extension GL_EXT_shader_framebuffer_fetch : require
// Writes the layer. Where the paper under a pixel has dried, the wet pigment there settles into it, a little
// more in the paper's hollows and less on its ridges, as a glaze: it multiplies what the layer shows by
// exp(-absorbed) in each channel, and where the layer is clear it is the glaze's own colour over white. Where
// the paper is wet, a share of the dried paint lifts again. Everything else is written back as it was.
// It also decides, once for each pixel, what InkFlow needs of it: the shares of its pigment that the water
// carries to each neighbour, the share it keeps, and whether it settled (-1) or else how much of the layer
// lifted (0 or more). And it marks in the depth buffer the pixels the transport leaves as they are: no water
// crosses their faces, nothing settles or lifts, and their pigment is what it was a step ago, which is what the
// transport's target holds; the transport would write back that very value.
precision highp float;
precision highp int;
uniform float u_paperWeight;
uniform float u_rewetting;
uniform float u_length_scale;
uniform vec2 u_texel2FragCoord;
uniform sampler2D s_uvfc;
uniform sampler2D s_paper;
uniform sampler2D s_pppp;
uniform sampler2D s_before;
layout(location = 0) inout highp vec4 fragColor;
layout(location = 1) out highp vec4 fragShares;
layout(location = 2) out highp vec2 fragKeepLift;
const float kDry = 0.01;
const float kQuantum = 0.02;
const float kMaxShift = 0.9;
// The water's velocity and depth at a point of the pixel grid, filtered from the lattice by the sampler (and, as
// the sampler is lowp, rounded to half floats).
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
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 size = textureSize(s_pppp, 0);
    // The water under the pixel; the flow's fourth channel is the block fraction there.
    vec2 uv = (vec2(p) + 0.5) / vec2(size);
    mediump vec4 centre = texture(s_uvfc, uv);
    float water = centre.z;
    // The velocities across the pixel's four faces, read outside any branch.
    vec2 c = vec2(p);
    float xp = carried(c + vec2(1.0, 0.5)).x, xm = carried(c + vec2(0.0, 0.5)).x;
    float yp = carried(c + vec2(0.5, 1.0)).y, ym = carried(c + vec2(0.5, 0.0)).y;
    vec4 pigment = texelFetch(s_pppp, p, 0);
    vec4 layer = fragColor;
    vec4 shares = vec4(0.0);
    float keep = 0.0, lift = 0.0;
    if (water < kDry && pigment.a >= kQuantum) {
        float grain = 1.0 + 2.0 * u_paperWeight * (0.5 - texelFetch(s_paper, p, 0).r);
        float clear = exp(-pigment.a * grain);
        vec3 glaze = exp(-pigment.rgb * grain) - clear;
        layer = vec4(glaze * layer.rgb + glaze * (1.0 - layer.a) + layer.rgb * clear, 1.0 - clear + layer.a * clear);
        lift = -1.0;
    } else {
        // Towards +x, -x, +y, -y, from the velocities across the pixel's faces.
        shares = vec4(max(xp, 0.0), max(-xm, 0.0), max(yp, 0.0), max(-ym, 0.0));
        if (p.x + 1 >= size.x) shares.x = 0.0;
        if (p.x == 0) shares.y = 0.0;
        if (p.y + 1 >= size.y) shares.z = 0.0;
        if (p.y == 0) shares.w = 0.0;
        // A pixel never sends more than it holds.
        float total = shares.x + shares.y + shares.z + shares.w;
        shares = total > kMaxShift ? shares * (kMaxShift / total) : shares;
        keep = 1.0 - shares.x - shares.y - shares.z - shares.w;
        if (water >= kDry) {
            lift = u_rewetting * 0.2 * smoothstep(kDry, 1.0, water) * (1.0 - centre.w);
            if (layer.a < 0.9 && layer.a * lift * 255.0 >= 1.0) {
                layer *= 1.0 - lift;
            }
        }
    }
    fragColor = layer;
    fragShares = shares;
    fragKeepLift = vec2(keep, lift);
    bool still = xp == 0.0 && xm == 0.0 && yp == 0.0 && ym == 0.0 && lift == 0.0 &&
                 floatBitsToUint(pigment) == floatBitsToUint(texelFetch(s_before, p, 0));
    gl_FragDepth = still ? 1.0 : 0.0;
}

#version 300 es
// Water and velocity from the streamed distributions, less what evaporated in this step (u_Evap of the
// water level, everywhere it is wet). The water is rounded to a neighbouring half float at random, in
// proportion to how close it lies, so that a step smaller than the half float's spacing still takes its
// full share on average instead of being rounded away. The fourth channel passes on the cell's block fraction,
// so that the drying pass finds it beside the water it interpolates.
precision highp float;
uniform vec2 u_texel2FragCoord;
uniform float u_Evap;
uniform sampler2D s_block;
uniform sampler2D s_dist1;
uniform sampler2D s_dist2;
out vec4 fragColor;
const float kMaxLevel = 4.0;
const float kMaxSpeed = 0.2;
uint hash(uint x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}
float toHalfGrid(float h, float r)
{
    if (h < 6.103515625e-05) {
        return 0.0;
    }
    float spacing = exp2(floor(log2(h)) - 10.0);
    float lo = floor(h / spacing) * spacing;
    return r < (h - lo) / spacing ? lo + spacing : lo;
}
void main()
{
    ivec2 size = ivec2(floor(1.0 / u_texel2FragCoord + 0.5));
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1);
    vec4 d1 = texelFetch(s_dist1, p, 0);
    vec4 d2 = texelFetch(s_dist2, p, 0);
    vec4 cell = texelFetch(s_block, p, 0);
    float rho = cell.z + d1.x + d1.y + d1.z + d1.w + d2.x + d2.y + d2.z + d2.w;
    vec2 m = vec2(d1.x - d1.z + d2.x - d2.y - d2.z + d2.w, d1.y - d1.w + d2.x + d2.y - d2.z - d2.w);
    vec2 u = rho > 1e-3 ? m / rho : vec2(0.0);
    float speed = length(u);
    if (speed > kMaxSpeed) {
        u *= kMaxSpeed / speed;
    }
    uint seed = hash(uint(p.x) * 1973u + uint(p.y) * 9277u) ^ floatBitsToUint(d1.x + 2.0 * d2.y + 3.0 * rho);
    float r = float(hash(seed) & 0xffffffu) / 16777216.0;
    float h = toHalfGrid(clamp(rho - u_Evap, 0.0, kMaxLevel), r);
    if (h < 1e-3) {
        h = 0.0;
        u = vec2(0.0);
    }
    fragColor = vec4(u, h, cell.x);
}

#version 300 es
// Collision, and what streaming needs of each cell. The first target per cell: x how much of the water arriving here
// bounces back (wet paper slows it a little by its fibres and by thick pigment, dry paper stops it unless enough water
// stands next to it to seep in, more easily along the felt and less where paint has dried), y how exposed the cell is
// at the edge of the wet area (edges evaporate faster), z the rest population after collision, w the water. The second
// and third: the distributions along the axes (E, N, W, S) and the diagonals (NE, NW, SW, SE) after collision, which
// with full relaxation are their equilibrium for the cell's water and velocity.
// It also marks in the depth buffer the cells that streaming and velocity leave as they are: dry ones that block
// all the water heading in, so that nothing streams into them and they keep none of their own, whose flow state is
// already what velocity makes of that (no water, no velocity, a full block) and where streaming left nothing a step
// ago either.
precision highp float;
uniform vec2 u_texel2FragCoord;
uniform sampler2D s_uvfc;
uniform sampler2D s_pppp;
uniform sampler2D s_qqqq;
uniform sampler2D s_disorder;
uniform sampler2D s_streamed1;
uniform sampler2D s_streamed2;
layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 fragAxes;
layout(location = 2) out vec4 fragDiagonals;
const float kWet = 0.05;
float waterAt(ivec2 q, ivec2 size)
{
    if (q.x < 0 || q.y < 0 || q.x >= size.x || q.y >= size.y) {
        return -1.0;
    }
    return texelFetch(s_uvfc, q, 0).z;
}
void main()
{
    vec2 uv = gl_FragCoord.xy * u_texel2FragCoord;
    ivec2 size = ivec2(floor(1.0 / u_texel2FragCoord + 0.5));
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 state = texelFetch(s_uvfc, p, 0);
    float h = state.z;
    vec4 disorder = texture(s_disorder, uv);
    float pigment = texture(s_pppp, uv).a;
    float dried = texture(s_qqqq, uv).a;

    float most = 0.0;
    float dryNeighbours = 0.0;
    const ivec2 offsets[4] = ivec2[4](ivec2(1, 0), ivec2(0, 1), ivec2(-1, 0), ivec2(0, -1));
    for (int i = 0; i < 4; ++i) {
        float n = waterAt(p + offsets[i], size);
        most = max(most, n);
        if (n >= 0.0 && n < kWet) {
            dryNeighbours += 0.25;
        }
    }

    float block;
    float edge = 0.0;
    if (h >= kWet) {
        block = clamp(0.02 + 0.12 * disorder.r + 0.05 * min(pigment, 2.0), 0.0, 0.4);
        edge = dryNeighbours;
    } else {
        float threshold = 1.6 + 1.2 * disorder.r - 0.8 * disorder.a + 0.6 * dried;
        float seep = clamp((most - threshold) * 0.35, 0.0, 0.5) * (0.5 + 0.5 * disorder.b);
        block = 1.0 - seep;
    }
    float rest = (4.0 / 9.0) * h * (1.0 - 1.5 * dot(state.xy, state.xy));
    fragColor = vec4(block, edge, rest, h);

    vec2 u = state.xy;
    float uu = dot(u, u);
    vec4 eu = vec4(u.x, u.y, -u.x, -u.y);
    fragAxes = (1.0 / 9.0) * h * (1.0 + 3.0 * eu + 4.5 * eu * eu - 1.5 * uu);
    vec4 ed = vec4(u.x + u.y, -u.x + u.y, -u.x - u.y, u.x - u.y);
    fragDiagonals = (1.0 / 36.0) * h * (1.0 + 3.0 * ed + 4.5 * ed * ed - 1.5 * uu);

    bool still = block == 1.0 && floatBitsToUint(state) == floatBitsToUint(vec4(0.0, 0.0, 0.0, 1.0)) &&
                 all(equal(texelFetch(s_streamed1, p, 0), vec4(0.0))) &&
                 all(equal(texelFetch(s_streamed2, p, 0), vec4(0.0)));
    gl_FragDepth = still ? 1.0 : 0.0;
}

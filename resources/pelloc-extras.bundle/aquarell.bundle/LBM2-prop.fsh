#version 300 es
// Streaming of the distributions with partial bounce-back, the axes' (E, N, W, S) into the first target and the
// diagonals' (NE, NW, SW, SE) into the second: of what heads into a cell, the cell's block fraction returns to
// where it came from; the grid's border is a wall. Every population ends up in exactly one place, so streaming
// keeps the water. Cells at the edge of the wet area then lose some to the air.
precision highp float;
uniform vec2 u_texel2FragCoord;
uniform float u_Evap_b;
uniform sampler2D s_block;
uniform sampler2D s_dist1;
uniform sampler2D s_dist2;
layout(location = 0) out vec4 fragAxes;
layout(location = 1) out vec4 fragDiagonals;
ivec2 size;
bool inside(ivec2 q)
{
    return q.x >= 0 && q.y >= 0 && q.x < size.x && q.y < size.y;
}
float arrive(sampler2D dist, ivec2 p, ivec2 e, float here, float back, int c)
{
    ivec2 q = p - e;
    if (!inside(q)) {
        return back;
    }
    float from = texelFetch(dist, q, 0)[c];
    float bq = texelFetch(s_block, q, 0).x;
    return (1.0 - here) * from + bq * back;
}
void main()
{
    size = ivec2(floor(1.0 / u_texel2FragCoord + 0.5));
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 own1 = texelFetch(s_dist1, p, 0);
    vec4 own2 = texelFetch(s_dist2, p, 0);
    vec4 cell = texelFetch(s_block, p, 0);
    float b = cell.x;
    float evaporated = 1.0 - clamp(u_Evap_b * 0.15 * cell.y, 0.0, 1.0);
    vec4 f;
    f.x = arrive(s_dist1, p, ivec2(1, 0), b, own1.z, 0);
    f.y = arrive(s_dist1, p, ivec2(0, 1), b, own1.w, 1);
    f.z = arrive(s_dist1, p, ivec2(-1, 0), b, own1.x, 2);
    f.w = arrive(s_dist1, p, ivec2(0, -1), b, own1.y, 3);
    fragAxes = max(f * evaporated, vec4(0.0));
    f.x = arrive(s_dist2, p, ivec2(1, 1), b, own2.z, 0);
    f.y = arrive(s_dist2, p, ivec2(-1, 1), b, own2.w, 1);
    f.z = arrive(s_dist2, p, ivec2(-1, -1), b, own2.x, 2);
    f.w = arrive(s_dist2, p, ivec2(1, -1), b, own2.y, 3);
    fragDiagonals = max(f * evaporated, vec4(0.0));
}

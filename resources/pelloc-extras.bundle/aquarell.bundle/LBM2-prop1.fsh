#version 300 es
// Streaming of the axis distributions with partial bounce-back: of what heads into a cell, the cell's block
// fraction returns to where it came from; the grid's border is a wall. Every population ends up in exactly one
// place, so streaming keeps the water. Cells at the edge of the wet area then lose some to the air.
precision highp float;
uniform vec2 u_texel2FragCoord;
uniform float u_Evap_b;
uniform sampler2D s_block;
uniform sampler2D s_dist1;
out vec4 fragColor;
ivec2 size;
bool inside(ivec2 q)
{
    return q.x >= 0 && q.y >= 0 && q.x < size.x && q.y < size.y;
}
float arrive(ivec2 p, ivec2 e, float here, float back, int c)
{
    ivec2 q = p - e;
    if (!inside(q)) {
        return back;
    }
    float from = texelFetch(s_dist1, q, 0)[c];
    float bq = texelFetch(s_block, q, 0).x;
    return (1.0 - here) * from + bq * back;
}
void main()
{
    size = ivec2(floor(1.0 / u_texel2FragCoord + 0.5));
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 own = texelFetch(s_dist1, p, 0);
    vec4 cell = texelFetch(s_block, p, 0);
    float b = cell.x;
    vec4 f;
    f.x = arrive(p, ivec2(1, 0), b, own.z, 0);
    f.y = arrive(p, ivec2(0, 1), b, own.w, 1);
    f.z = arrive(p, ivec2(-1, 0), b, own.x, 2);
    f.w = arrive(p, ivec2(0, -1), b, own.y, 3);
    f *= 1.0 - clamp(u_Evap_b * 0.15 * cell.y, 0.0, 1.0);
    fragColor = max(f, vec4(0.0));
}

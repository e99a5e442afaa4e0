#version 300 es
// Collision, full relaxation: the diagonal distributions (NE, NW, SW, SE).
precision highp float;
uniform vec2 u_texel2FragCoord;
uniform sampler2D s_uvfc;
out vec4 fragColor;
void main()
{
    vec4 state = texture(s_uvfc, gl_FragCoord.xy * u_texel2FragCoord);
    vec2 u = state.xy;
    float rho = state.z;
    float uu = dot(u, u);
    vec4 eu = vec4(u.x + u.y, -u.x + u.y, -u.x - u.y, u.x - u.y);
    fragColor = (1.0 / 36.0) * rho * (1.0 + 3.0 * eu + 4.5 * eu * eu - 1.5 * uu);
}

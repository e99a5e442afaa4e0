#version 300 es
#extension GL_EXT_shader_framebuffer_fetch : require
// Adds a stamp's water to the flow state (u, v, water, 0) of the lattice cells under it. Paper that is already
// wet takes less, in proportion to what it could still hold, so a brush dropped into a wet wash does not flood
// it and wash its pigment away. Velocities are kept: the next collision rebuilds the distributions from this
// state.
precision highp float;
uniform float u_dw;
uniform float AQL_FLOW_WATER_MAX_LEVEL;
uniform sampler2D s_brush;
in vec2 vTex;
inout highp vec4 fragColor;
void main()
{
    vec4 state = fragColor;
    float b = texture(s_brush, vTex).r;
    state.z = min(state.z + u_dw * b * (AQL_FLOW_WATER_MAX_LEVEL - state.z), AQL_FLOW_WATER_MAX_LEVEL);
    fragColor = state;
}

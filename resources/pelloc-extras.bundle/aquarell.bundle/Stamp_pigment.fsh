#version 300 es
#extension GL_EXT_shader_framebuffer_fetch : require
// Adds a stamp's pigment to the wet pigment (colour times amount, amount). Amounts are optical densities, so
// pigment adds up linearly and settles as 1 - exp(-amount) of cover. Pigment dropped into paper that is
// already wet is carried off by that water and lands thinner.
precision highp float;
uniform float u_dw;
uniform vec4 u_rgba;
uniform float AQL_FLOW_WATER_MAX_LEVEL;
uniform sampler2D s_brush;
uniform sampler2D s_uvfc;
in vec2 vTex;
inout highp vec4 fragColor;
const float kDensityPerStamp = 2.0;
void main()
{
    vec2 cells = vec2(textureSize(s_uvfc, 0));
    // The lattice is coarser than the pigment by the granularity of 2 the medium runs with.
    float water = texture(s_uvfc, gl_FragCoord.xy / (2.0 * cells)).z;
    float wet = clamp(water / AQL_FLOW_WATER_MAX_LEVEL, 0.0, 1.0);
    float b = texture(s_brush, vTex).r;
    float amount = u_dw * b * u_rgba.a * kDensityPerStamp * (1.0 - 0.35 * wet);
    fragColor = fragColor + vec4(u_rgba.rgb * amount, amount);
}

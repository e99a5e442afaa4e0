#version 300 es
#extension GL_EXT_shader_framebuffer_fetch : require
// Adds a stamp's pigment to the wet pigment: what it absorbs of red, green and blue, and its amount. Both are
// optical densities, so pigments add up linearly and mix as glazes do: over white the paper shows exp(-absorbed)
// in each channel, and the amount (never less than any channel's absorbance) is its cover, 1 - exp(-amount). A
// unit amount of a colour looks as a cover of 1 - 1/e of that colour over white would. Pigment dropped into
// paper that is already wet is carried off by that water and lands thinner.
precision highp float;
uniform float u_dw;
uniform vec4 u_rgba;
uniform float AQL_FLOW_WATER_MAX_LEVEL;
uniform sampler2D s_brush;
uniform sampler2D s_uvfc;
in vec2 vTex;
inout highp vec4 fragColor;
const float kDensityPerStamp = 2.0;
vec3 absorbance(vec3 colour)
{
    return -log(1.0 - (1.0 - exp(-1.0)) * (1.0 - clamp(colour, 0.0, 1.0)));
}
void main()
{
    vec2 cells = vec2(textureSize(s_uvfc, 0));
    // The lattice is coarser than the pigment by the granularity of 2 the medium runs with.
    float water = texture(s_uvfc, gl_FragCoord.xy / (2.0 * cells)).z;
    float wet = clamp(water / AQL_FLOW_WATER_MAX_LEVEL, 0.0, 1.0);
    float b = texture(s_brush, vTex).r;
    float amount = u_dw * b * u_rgba.a * kDensityPerStamp * (1.0 - 0.35 * wet);
    fragColor = fragColor + vec4(absorbance(u_rgba.rgb) * amount, amount);
}

#version 300 es
#extension GL_EXT_shader_framebuffer_fetch : require
// Shows the wet sheet over what the framebuffer holds: the wet pigment as it would settle (the same glaze as
// InkDry's), and, when asked, a faint sheen where the paper is wet. u_drawWhat 1 and 2 show the water and the
// velocity instead, for tuning. Where there is no pigment and no sheen the framebuffer keeps its pixels.
precision highp float;
uniform vec4 u_drawCenter;
uniform vec4 u_drawGain;
uniform float u_paperWeight;
uniform int u_drawWhat;
uniform int u_visualizeWater;
uniform sampler2D s_pppp;
uniform sampler2D s_texture;
uniform sampler2D s_uvfc;
uniform sampler2D s_checker;
in vec2 vTex;
inout highp vec4 fragColor;
void main()
{
    vec4 pigment = texture(s_pppp, vTex);
    vec4 flow = texture(s_uvfc, vTex);
    vec4 what = pigment;
    // What the pigment absorbs of each channel for each unit of its amount.
    vec3 share = pigment.a > 0.0 ? pigment.rgb / pigment.a : vec3(0.0);
    if (u_drawWhat == 1) {
        what = vec4(flow.z);
        share = vec3(0.6, 0.4, 0.05);
    } else if (u_drawWhat == 2) {
        what = vec4(length(flow.xy) * 20.0);
        share = clamp(vec3(0.5 - 2.0 * flow.xy, 0.5), 0.0, 1.0);
    }
    float amount = max((what.a - u_drawCenter.a) * u_drawGain.a, 0.0);
    vec4 result = fragColor;
    if (amount > 0.0) {
        float grain = 1.0 + 2.0 * u_paperWeight * (0.5 - texture(s_texture, vTex).r);
        float clear = exp(-amount * grain);
        vec3 glaze = exp(-share * amount * grain) - clear;
        result = vec4(glaze * result.rgb + glaze * (1.0 - result.a) + result.rgb * clear,
                      1.0 - clear + result.a * clear);
    }
    if (u_visualizeWater != 0 && flow.z > 0.01) {
        float wet = clamp(flow.z / 4.0, 0.0, 1.0);
        float check = texture(s_checker, gl_FragCoord.xy / 64.0).r;
        float sheen = 0.05 * wet * (0.85 + 0.15 * check);
        result = vec4(0.1, 0.2, 0.35, 1.0) * sheen + result * (1.0 - sheen);
    }
    fragColor = result;
}

#version 300 es
#extension GL_EXT_shader_framebuffer_fetch : require
// Writes the layer. Where the paper under a pixel has dried, the wet pigment there settles into it, a little
// more in the paper's hollows and less on its ridges, as a glaze: it multiplies what the layer shows by
// exp(-absorbed) in each channel, and where the layer is clear it is the glaze's own colour over white. Where the paper is wet, a share of the dried paint lifts again (InkFlow takes it
// back into the wet pigment with the same formula). Everything else is written back as it was.
precision highp float;
uniform float u_paperWeight;
uniform float u_rewetting;
uniform sampler2D s_uvfc;
uniform sampler2D s_block;
uniform sampler2D s_hxxx;
uniform sampler2D s_pppp;
inout highp vec4 fragColor;
const float kDry = 0.01;
const float kQuantum = 0.02;
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec2 uv = (vec2(p) + 0.5) / vec2(textureSize(s_pppp, 0));
    float water = texture(s_uvfc, uv).z;
    vec4 pigment = texelFetch(s_pppp, p, 0);
    vec4 layer = fragColor;
    if (water < kDry) {
        if (pigment.a >= kQuantum) {
            float grain = 1.0 + 2.0 * u_paperWeight * (0.5 - texture(s_hxxx, uv).r);
            float clear = exp(-pigment.a * grain);
            vec3 glaze = exp(-pigment.rgb * grain) - clear;
            layer = vec4(glaze * layer.rgb + glaze * (1.0 - layer.a) + layer.rgb * clear,
                         1.0 - clear + layer.a * clear);
        }
    } else {
        float lift = u_rewetting * 0.2 * smoothstep(kDry, 1.0, water) * (1.0 - texture(s_block, uv).x);
        if (layer.a < 0.9 && layer.a * lift * 255.0 >= 1.0) {
            layer *= 1.0 - lift;
        }
    }
    fragColor = layer;
}

#version 300 es
// The paper's height under each pixel of the sheet, filtered from the paper's image once when the sheet is made,
// for the drying pass to read at every step.
precision highp float;
uniform vec2 u_size;
uniform sampler2D s_hxxx;
out vec4 fragColor;
void main()
{
    fragColor = vec4(texture(s_hxxx, gl_FragCoord.xy / u_size).r);
}

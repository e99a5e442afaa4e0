#version 300 es
// Every pass of the watercolour sheet draws one quad; vTex runs 0..1 across it.
precision highp float;
uniform mat4 u_mvp;
in vec2 aPosition;
out vec2 vTex;
void main()
{
    vTex = aPosition * 0.5 + 0.5;
    gl_Position = u_mvp * vec4(aPosition, 0.0, 1.0);
}

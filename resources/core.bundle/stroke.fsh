// Flat colour: the program is given positions only, so no fragment knows its distance to an edge.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform vec4 color0;
uniform vec4 color1;
uniform float edgeWidth;

void main() {
    gl_FragColor = color0;
}

// Premultiplied pixels scaled by the layer's opacity, for source-over (One, OneMinusSrcAlpha).
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D texture;
uniform float alpha;
varying vec2 texcoord;

void main() {
    gl_FragColor = texture2D(texture, texcoord) * alpha;
}

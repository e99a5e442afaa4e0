// Min-multiply compositing. The stroke (premultiplied, drawn in its colour) multiplies the layer read back
// from the framebuffer: where the stroke is white or absent the layer stays as it is, elsewhere every channel
// can only get darker; the layer's coverage is kept, so the stroke tints what is there and adds nothing where
// nothing is. The pass writes its result in place of the destination, with no blending.
#extension GL_EXT_shader_framebuffer_fetch : require
precision highp float;
uniform float Opacity;
uniform sampler2D BlendImage;
uniform sampler2D PaperImage;
varying highp vec2 textureCoordinate;
varying highp vec2 paperCoordinate;

void main() {
    vec4 d = gl_LastFragData[0];
    // The stroke was drawn with its colour's alpha already.
    vec4 s = texture2D(BlendImage, textureCoordinate);
    gl_FragColor = vec4(min(d.rgb, d.rgb * (1.0 - s.a) + d.rgb * s.rgb), d.a);
}

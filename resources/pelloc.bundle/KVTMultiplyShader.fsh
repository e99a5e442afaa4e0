// Min-multiply compositing. The stroke (premultiplied, drawn in its colour) multiplies what the layer, read
// back from the framebuffer, shows over white paper. The stroke is first taken as the ink it lays on white:
// over white it shows S = cs + 1 - as, which is the colour S - min(S) at the alpha 1 - min(S), so a white
// stroke is no ink at all. That ink then multiplies the layer with source-over,
// co = ci (1 - ab) + cb (1 - ai) + ci cb, ao = ai + ab (1 - ai), whose look over white is the product of the
// two looks. So where the stroke is absent or white the layer stays as it is, over an opaque layer every
// channel can only get darker, and on a transparent layer the stroke shows its colour as it would on the
// paper. The pass writes its result in place of the destination, with no blending.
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
    vec3 look = clamp(s.rgb + (1.0 - s.a), 0.0, 1.0);
    float white = min(look.r, min(look.g, look.b));
    float ai = 1.0 - white;
    vec3 ci = look - white;
    float a = ai + d.a * (1.0 - ai);
    vec3 c = ci * (1.0 - d.a) + d.rgb * (1.0 - ai) + ci * d.rgb;
    gl_FragColor = vec4(min(c, vec3(a)), a);
}

#version 300 es
#extension GL_EXT_shader_framebuffer_fetch : require
// The marker's colour pass. It runs without blending and writes the final colour: it reads the layer from the
// framebuffer, takes the amount of ink the stroke laid down (thinned where the paper's fibres take less), and
// mixes pigments. Methods 0 to 2 mix by Kubelka-Munk: the stroke's and the layer's absorption K and scattering
// S, weighted by the ink amount, give a K/S whose reflectance R = 1 + K/S - sqrt((K/S)^2 + 2 K/S) is the
// colour. Each channel's K/S is a weighted mediant of the two, so the mix lies between layer and stroke.
// Method 3 is a luminance-weighted multiply. Where the stroke left no ink the layer is written back unchanged.
precision highp float;
// The sampler named "texture" hides the function of that name: every read here goes through textureLod.
uniform int inkForm;
uniform float inkScale;
uniform float inkMinT;
uniform int method;
uniform vec4 color;
uniform vec4 colorK;
uniform vec4 colorS;
uniform vec4 kappa;
uniform vec4 Sb;
uniform sampler2D texture;
uniform sampler2D paper;
uniform sampler2D kmlut;
uniform sampler2D lastFragTexture;
in vec2 inkCoordinate;
in vec2 paperCoordinate;
inout vec4 fragColor;

// The opponent coordinates (a, b) of a colour at its value, the inverse of the table's mapping.
vec2 opponent(vec3 c) {
    float v = max(max(c.r, c.g), max(c.b, 1e-6));
    vec3 n = c / v;
    if (c.r >= c.g && c.r >= c.b) {
        return vec2((2.0 - n.g - n.b) * 0.25, (n.g - n.b) * 0.5);
    }
    if (c.b >= c.g) {
        float b = (n.g - 1.0) * 0.5;
        return vec2((n.r - 1.0 - b) * 0.5, b);
    }
    float b = (1.0 - n.b) * 0.5;
    return vec2((n.r - 1.0 + b) * 0.5, b);
}

float reflectance(float c) {
    return kappa.y + c * c * (kappa.z - kappa.y);
}

vec3 ratioOf(vec3 c) {
    vec3 R = vec3(reflectance(c.r), reflectance(c.g), reflectance(c.b));
    return (1.0 - R) * (1.0 - R) / (2.0 * R);
}

vec3 colourOf(vec3 q) {
    vec3 R = 1.0 + q - sqrt(q * q + 2.0 * q);
    return sqrt(clamp((R - kappa.y) / (kappa.z - kappa.y), 0.0, 1.0));
}

void main() {
    vec4 d = fragColor;
    vec4 ink = textureLod(texture, inkCoordinate, 0.0);
    float t;
    if (inkForm == 2) {
        // Marker ink holds one minus the light let through; its thickness counts decades of it.
        t = clamp(log(max(1.0 - ink.r, inkMinT)) * inkScale, 0.0, 1.0);
    } else {
        // A stroke in colour, or another medium's ink: its alpha.
        t = ink.a;
    }
    t *= color.a;
    if (t <= 0.0) {
        fragColor = d;
        return;
    }
    float fibre = textureLod(paper, paperCoordinate, 0.0).r;
    float wet = textureSize(paper, 0).x > 1 ? 0.8 + 0.2 * fibre : 1.0;
    t = clamp(t * wet, 0.0, 1.0);

    float outA = d.a + t * (1.0 - d.a);
    // The stroke's share of the pigment at this pixel.
    float w = t / outA;
    vec3 layer = d.a > 0.0 ? d.rgb / d.a : vec3(1.0);
    vec3 stroke = color.rgb / max(color.a, 1e-6);
    vec3 mixed;
    if (method <= 2 && method >= 0) {
        vec2 ab = clamp(opponent(layer), -0.5, 0.5);
        vec3 Sl = textureLod(kmlut, ((ab + 0.5) * 16.0 + 0.5) / 17.0, 0.0).rgb;
        Sl = max(Sl, Sb.rgb * 1e-3);
        vec3 Kl = Sl * ratioOf(layer);
        vec3 K = mix(Kl, colorK.rgb, w);
        vec3 S = mix(Sl, colorS.rgb, w);
        mixed = colourOf(K / max(S, 1e-6));
        // The ends of the mix are the colours themselves, whatever the table's rounding.
        mixed = clamp(mixed, min(layer, stroke), max(layer, stroke));
    } else if (method == 3) {
        mixed = mix(layer, mix(stroke, layer * stroke, kappa.x), w);
    } else {
        mixed = mix(layer, stroke, w);
    }
    fragColor = vec4(mixed * outA, outA);
}

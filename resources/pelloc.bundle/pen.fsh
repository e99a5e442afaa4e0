// Pen coverage from the stamp's prefix integrals of flow: the ink a fragment received from the stamps that
// swept over it, relative to the tip's centre row and scaled by the tip's area in pixels, capped at 1, times
// the stroke's flow, through the pen law (1 - e^(-k f^g)) / (1 - e^(-k)), which maps flow 1 to full
// coverage. The tip's flow falls towards its rim about linearly, so a row's ink falls with the square of the
// distance to the rim; scaling by the squared radius in 32nds of a pixel leaves the fall-off within a 32nd
// of a pixel of the rim at any width. The swept geometry ends at the rim, so the edge is the rasteriser's.
#ifdef GL_OES_standard_derivatives
#extension GL_OES_standard_derivatives : enable
#endif
precision highp float;
uniform float coverscale;
uniform float flowrate;
uniform float gamma;
uniform float diameter0;
uniform vec4 color0;
uniform vec4 color1;
uniform sampler2D texture;
varying vec3 strip;  // distance from the strip's start, signed half width, distance to its end
varying vec3 stroke; // width, flow, distance

const float kDelta = 0.05;

float prefix(float x, float t) {
    return texture2D(texture, vec2(clamp(x, -1.0, 1.0) * 0.5 + 0.5, t)).r;
}

void main() {
    float h = max(stroke.x * 0.5, 1e-4);
#ifdef GL_OES_standard_derivatives
    float unitsPerPixel = max(length(vec2(dFdx(strip.y), dFdy(strip.y))), 1e-4);
#else
    float unitsPerPixel = 1.0;
#endif
    float pixels = h / unitsPerPixel;
    float t = clamp(strip.y / h, -1.0, 1.0) * 0.5 + 0.5;
    float full = prefix(1.0, 0.5);
    float ink = 0.0;
    if (full > 1e-6) {
        if (coverscale > 1.0) {
            // A dot is one stamp resting on the fragment.
            float x = (strip.x - strip.z) / (2.0 * h);
            ink = coverscale * (prefix(x + kDelta, t) - prefix(x - kDelta, t));
        } else {
            // The fragment lies at x = start behind the first stamp centre and at x = end past the last one:
            // the stamps between gave it the tip's row from end to start.
            float start = clamp(strip.x / h - 1.0, -1.0, 1.0);
            float end = clamp(1.0 - strip.z / h, -1.0, 1.0);
            ink = max(prefix(start, t) - prefix(end, t), 0.0);
        }
        ink = ink * 1024.0 * pixels * pixels / full;
    }
    float f = max(stroke.y * clamp(ink, 0.0, 1.0), 0.0);
    float k = max(flowrate, 1e-3);
    float alpha = clamp((1.0 - exp(-k * pow(f, gamma))) / (1.0 - exp(-k)), 0.0, 1.0);
    gl_FragColor = mix(color1, color0, alpha);
}

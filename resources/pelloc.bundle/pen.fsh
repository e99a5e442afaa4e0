#version 300 es
// Pen ink: the coverage of the shared swept-stamp model (swept_coverage.glsl says how the prefix integrals
// give the ink, how the rim is antialiased over a device pixel and how flow maps to alpha), scaling the
// premultiplied colour.
//
// A stroke lays its ink once. With coverageKept, the second colour buffer holds in red what the stroke has
// left of each pixel so far, q = 1 - a, and a normal stroke's number in green (strokeNumber, in 255ths; a pixel
// holding another number is one this stroke has not been to, q = 1). A fragment whose ink is L over a share s
// of the pixel tops the pixel up from a to b, L times the union of the two shares, a / L and s, taken as
// independent: a fragment inside the outline (s = 1), or one over a pixel the stroke already covers, adds
// nothing where its ink is no more than the pixel's, so the caps, restarts, joins and the folded inner side
// of a tight turn lay nothing twice, while two rims that part a pixel between them add up as two coverages.
// How the two shares unite follows the outlines' normals (the blue channel keeps the normal of the larger
// share, roughly): one outline met again (the same normal) takes the larger share, two that face each other (opposite
// normals, the legs of a hairpin) cover the sum of theirs, and two at right angles the independent union. Where
// two facing rims fall within one pixel, the ink at each of the three points along r is united too.
// Drawn with the stroke's blend at e = (b - a) / q, it gives the layer what one layer of coverage b would. A
// normal stroke's blend, (One, OneMinusSrcAlpha), writes an opaque output as it is, so the second buffer takes
// min(q, 1 - b) and the number; an erasing stroke's, (Zero, OneMinusSrcAlpha), leaves q (1 - e) = 1 - b there.
#extension GL_EXT_shader_framebuffer_fetch : require
precision highp float;
uniform float coverscale;
uniform float flowrate;
uniform float gamma;
// 1 / (1 - e^-flowrate), the flow law's normaliser.
uniform float lawScale;
uniform float diameter0;
uniform vec4 color0;
uniform vec4 color1;
uniform float coverageKept;
uniform float strokeNumber;
uniform sampler2D texture;
layout(location = 0) out vec4 fragColor;
layout(location = 1) inout vec4 strokeLeft;
in vec3 strip;  // distance from the strip's start, signed half width, distance to its end
in vec3 stroke; // width, flow, and the code of joins (see joins)
in vec2 level;
// A strip's code of its joins, which the joins' program (SWEPT_JOINS) reads.
flat in float joins;

#pragma pelloc_include "pelloc.bundle/swept_coverage.glsl"

void main() {
    float h = max(stroke.x * 0.5, 1e-4);
    float share;
    vec2 normal;
#ifdef SWEPT_DOTS
    const bool resting = true;
#else
    // Only the dots' program draws one-point strokes (coverscale 4), so the strips' program leaves out the
    // resting stamp's arithmetic.
    const bool resting = false;
#endif
#ifdef SWEPT_INTERIOR
    // The part of a stroke's body between its rims' bands covers its pixels whole.
    share = 1.0;
    float alpha = sweptInteriorCoverage(texture, strip, h, level, stroke.y, max(flowrate, 1e-3), gamma, lawScale,
                                        normal);
#else
    vec3 laws;
    float alpha = sweptCoverage(texture, strip, h, resting, level, stroke.y, max(flowrate, 1e-3), gamma, lawScale,
                                share, normal, laws);
#endif
    bool mine = strokeNumber <= 0.0 || abs(strokeLeft.g - strokeNumber) < 0.5 / 255.0;
    float left = coverageKept > 0.5 && mine ? strokeLeft.r : 1.0;
    float before = 1.0 - left;
#ifdef SWEPT_INTERIOR
    // Covering the pixel whole, the fragment tops it up to its own ink, and its outline is the one kept.
    float b = alpha;
    vec2 keep = normal;
#else
    float ink = share > 1e-6 ? alpha / share : 0.0;
    float beforeShare = ink > 1e-6 ? min(before / ink, 1.0) : 1.0;
    // The outline already in the pixel: its normal, kept in blue as two steps of 1 to 15 in 16ths (0 where
    // none is kept).
    float kept = strokeNumber > 0.0 && coverageKept > 0.5 && mine ? floor(strokeLeft.b * 255.0 + 0.5) : 0.0;
    float keptX = floor(kept / 16.0);
    vec2 was = keptX > 0.5 ? normalize(vec2(keptX, kept - 16.0 * keptX) - 8.0) : vec2(0.0);
    float c = dot(was, normal);
    float independent = 1.0 - (1.0 - beforeShare) * (1.0 - share);
    float united = c >= 0.0 ? mix(independent, max(beforeShare, share), c)
                            : mix(independent, min(beforeShare + share, 1.0), -c);
    float b = ink * united;
    // Two facing rims in one pixel: the other pass's ink rises the other way across the pixel, as this one's
    // mirrored, scaled to what it laid and no deeper than this one's deepest; the union takes the more ink at
    // each point, which the shares' union alone misses where both rims fall within the pixel.
    vec3 theirs = min(laws.zyx * (alpha > 1e-6 ? before / alpha : 0.0), vec3(laws.x));
    b = c < 0.0 ? max(b, share * dot(max(laws, theirs), vec3(1.0 / 3.0))) : b;
    vec2 keep = share >= beforeShare ? normal : was;
#endif
    float e = clamp((b - before) / max(left, 1e-4), 0.0, 1.0);
    fragColor = mix(color1, color0, e);
    vec2 steps = clamp(floor(keep * 7.0 + 8.5), 1.0, 15.0);
    float stored = dot(keep, keep) > 0.25 ? (16.0 * steps.x + steps.y) / 255.0 : 0.0;
    strokeLeft = strokeNumber > 0.0 ? vec4(min(left, 1.0 - b), strokeNumber, stored, 1.0) : vec4(0.0, 0.0, 0.0, e);
}

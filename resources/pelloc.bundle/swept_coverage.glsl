// Swept-stamp coverage (GLSL ES 3.00), the one written form shared by the pen, pencil and marker fragment
// stages.
//
// The model. A stroke is a tip of half width h dragged along its path. The stamp texture holds, per row t of
// the tip, the prefix integral from the tip's left edge of its flow F (red) and of F^2 (green). A fragment of a
// strip lies at xs = (u - h) / h in the frame of the strip's first stamp and at xe = (h - w) / h in the frame
// of its last, so the stamps between dragged the row segment [xe, xs] over it: its deposit is
// D1 = P1(xs) - P1(xe) and D2 = P2(xs) - P2(xe). The ink is the flow-weighted mean flow of that deposit,
// D2 / D1, relative to the same mean on the tip's centre row: 1 in the body of a stroke whatever the tip,
// falling to 0 where the stamp's flow does, so spread and soft edges give the profile across the stroke and
// at its ends. A segment too short for half floats to measure (D1 < 0.01) takes the limit of that mean, the
// stamp's flow where the segment's deposit lies (the slope of P1). A dot (coverscale > 1) is one stamp resting: its ink is the
// stamp's flow at the fragment over the same centre-row mean.
//
// The level. With diameter0 > 0 the stamp has one level per halving of the tip's diameter, each with the soft
// edge the tip's edge law gives at that size: the level is log2(diameter0 / device diameter), so a finite
// edge keeps its width in device pixels; it goes no lower than the level of a tip 8 across.
//
// The rim. The outline is the union of discs of radius h around the stamp centres; r is the fragment's
// distance to the nearest one (|v| along the body, from the end stamp in a cap). The swept geometry is widened
// by a device pixel, and the rim is the share of a pixel-wide box across r that falls inside [-h, h], in
// device pixels from the derivatives of v. A fragment beyond a quarter pixel inside the outline takes the ink
// of the point a quarter pixel inside, towards the nearest stamp centre. A stroke thinner than a pixel keeps
// its box share: it fades, it does not break.
//
// Flow to alpha. alpha = rim * (1 - e^(-k (flow ink)^g)) / (1 - e^(-k)) with k = flowrate and g = gamma, so
// flow 1 on the body is full coverage; the premultiplied colour is scaled by alpha.

vec4 sweptStamp(sampler2D stamp, float x, float row, float lod) {
    return textureLod(stamp, vec2(clamp(x, -1.0, 1.0) * 0.5 + 0.5, row), lod);
}

// Device pixels per unit of the strip coordinates; v runs at one unit per unit across the strip.
float sweptPixelsPerUnit(float v) {
    return 1.0 / max(length(vec2(dFdx(v), dFdy(v))), 1e-6);
}

float sweptLevel(float diameter0, float devicePixels) {
    if (diameter0 <= 0.0) {
        return 0.0;
    }
    return clamp(log2(diameter0 / max(devicePixels, 1e-3)), 0.0, max(log2(diameter0) - 3.0, 0.0));
}

// strip: (u, v, w) of the swept geometry; h: half width; resting: a dot's one stamp; ppu: device pixels per unit.
// Returns (ink, rim).
// A tip's centre-row mean: the row's prefix at its left edge holds half a texel of zero flow, so the full row
// is its right end. With one level it is the same for a whole draw, so the vertex stage can fetch it once.
float sweptCentreMean(sampler2D stamp, float lod) {
    vec2 centre = textureLod(stamp, vec2(1.0, 0.5), lod).rg;
    return centre.g / max(centre.r, 1e-6);
}

// centreMean: the level-0 mean, used when the stamp has one level (diameter0 0).
vec2 sweptCoverage(sampler2D stamp, vec3 strip, float h, bool resting, float ppu, float diameter0,
                   float centreMean) {
    float hp = h * ppu;
    float lod = sweptLevel(diameter0, 2.0 * hp);
    float mean = diameter0 > 0.0 ? sweptCentreMean(stamp, lod) : centreMean;
    // Fragments of the fringe, and those on the rim, take the ink of the covered part of their pixel: the point
    // a quarter pixel inside the outline towards the nearest stamp centre.
    float alongStart = h - strip.x, alongEnd = h - strip.z;
    float along = resting ? abs(strip.x - strip.z) * 0.5 : max(max(alongStart, alongEnd), 0.0);
    float r = length(vec2(along, strip.y));
    float inner = max(h - 0.25 / ppu, 0.0);
    float pull = r > inner ? inner / max(r, 1e-6) : 1.0;
    float row = clamp(strip.y * pull / h, -1.0, 1.0) * 0.5 + 0.5;
    float ink;
    if (resting) {
        float x = (strip.x - strip.z) / (2.0 * h) * pull;
        const float kDelta = 0.03;
        float f = (sweptStamp(stamp, x + kDelta, row, lod).r - sweptStamp(stamp, x - kDelta, row, lod).r) /
                  (2.0 * kDelta);
        ink = f / max(mean, 1e-6);
    } else {
        vec3 q = strip;
        if (along > 0.0) {
            if (alongEnd >= alongStart) {
                q.z = h - along * pull;
            } else {
                q.x = h - along * pull;
            }
        }
        float xs = clamp((q.x - h) / h, -1.0, 1.0), xe = clamp((h - q.z) / h, -1.0, 1.0);
        // In the body the whole row has passed: its total is one fetch.
        vec2 d = sweptStamp(stamp, xs, row, lod).rg;
        if (xe > -1.0) {
            d -= sweptStamp(stamp, xe, row, lod).rg;
        }
        if (d.r > 0.01) {
            ink = d.g / (d.r * mean);
        } else {
            // Half floats near the row's total cannot tell a short segment's deposit apart: its mean flow is
            // the stamp's flow where the deposit is, the slope of P1 over a quarter pixel at the segment's open
            // end (a cap's rim lies in the row's middle, where the clamped end would miss it).
            float dx = min(0.03, 0.25 / max(hp, 1e-3));
            float x0 = (xs + xe - dx) * 0.5;
            if (xs >= 1.0 && xe > -1.0) {
                x0 = xe;
            } else if (xe <= -1.0 && xs < 1.0) {
                x0 = xs - dx;
            }
            float f = (sweptStamp(stamp, x0 + dx, row, lod).r - sweptStamp(stamp, x0, row, lod).r) / dx;
            ink = f / max(mean, 1e-6);
        }
    }
    float rp = r * ppu;
    float rim = clamp(min(rp + 0.5, hp) - max(rp - 0.5, -hp), 0.0, 1.0);
    return vec2(clamp(ink, 0.0, 1.0), rim);
}

float sweptAlpha(float flow, float ink, float flowrate, float gamma, float lawScale) {
    float f = max(flow * ink, 0.0);
    return clamp((1.0 - exp(-flowrate * pow(f, gamma))) * lawScale, 0.0, 1.0);
}

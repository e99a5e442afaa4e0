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
// at its ends. A segment too short to hold a measurable deposit (D1 < 1e-4) takes the limit of that mean, the
// stamp's flow where the segment's deposit lies (the slope of P1). A dot (coverscale > 1) is one stamp
// resting: its ink is the stamp's flow at the fragment over the same centre-row mean.
//
// The level. With diameter0 > 0 the stamp has one level per halving of the tip's diameter, each with the soft
// edge the tip's edge law gives at that size: the level is log2(diameter0 / device diameter), so a finite
// edge keeps its width in device pixels; it goes no lower than the level of a tip 8 across.
//
// The rim. The outline is the union of discs of radius h around the stamp centres; r is the fragment's
// distance to the nearest one (|v| along the body, from the end stamp in a cap). The swept geometry is widened
// by a device pixel. The outline is taken as straight over a pixel: the pixel's square, seen along the
// direction of r's screen gradient, spreads over a trapezoid of offsets, and its share inside the band
// [-h, h] is the area the stroke covers. Within a pixel of the outline, where a hard tip's flow can fall to
// nothing inside one pixel, the covered part is cut in four along r and alpha is the sum of each part's share
// times the alpha of the ink at its middle (taken towards the nearest stamp centre); further in, the ink at
// the fragment gives alpha. A stroke thinner than a pixel keeps its share: it fades, it does not break.
//
// Precision. The prefix integrals are half floats, too coarse to tell apart two values near a row's total.
// Every tip is point-symmetric, so the deposit of [a, 1] on row t is the prefix up to -a on row -t: a deposit
// in the right half of a row is read from the mirrored row, where the prefixes are small and exact enough.
//
// Flow to alpha. alpha = (1 - e^(-k (flow ink)^g)) / (1 - e^(-k)) with k = flowrate and g = gamma, so flow 1
// on the body is full coverage, times the share of the pixel as above; the premultiplied colour is scaled by
// alpha.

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

// A tip's centre-row mean: the row's prefix at its left edge holds half a texel of zero flow, so the full row
// is its right end. With one level it is the same for a whole draw, so the vertex stage can fetch it once.
float sweptCentreMean(sampler2D stamp, float lod) {
    vec2 centre = textureLod(stamp, vec2(1.0, 0.5), lod).rg;
    return centre.g / max(centre.r, 1e-6);
}

// The share of a square pixel on the near side of a line d pixels beyond its centre, the line's normal making
// cosines a >= b with the pixel's sides.
float sweptPixelShare(float d, float a, float b) {
    float s = d + 0.5 * (a + b);
    if (b < 1e-3) {
        return clamp(s / a, 0.0, 1.0);
    }
    if (s <= 0.0) {
        return 0.0;
    }
    if (s >= a + b) {
        return 1.0;
    }
    if (s < b) {
        return s * s / (2.0 * a * b);
    }
    if (s <= a) {
        return (s - 0.5 * b) / a;
    }
    float t = a + b - s;
    return 1.0 - t * t / (2.0 * a * b);
}

// The deposit (of F and F^2) of the row segment [xe, xs] on the row at texture coordinate row.
vec2 sweptDeposit(sampler2D stamp, float xe, float xs, float row, float lod) {
    if (xe > 0.0) {
        // Mirrored: [xe, xs] on row t is [-xs, -xe] on row -t.
        float mirrored = 1.0 - row;
        vec2 d = sweptStamp(stamp, -xe, mirrored, lod).rg;
        if (xs < 1.0) {
            d -= sweptStamp(stamp, -xs, mirrored, lod).rg;
        }
        return d;
    }
    // In the body the whole row has passed: its total is one fetch.
    vec2 d = sweptStamp(stamp, xs, row, lod).rg;
    if (xe > -1.0) {
        d -= sweptStamp(stamp, xe, row, lod).rg;
    }
    return d;
}

// The ink (the deposit's mean flow over the centre-row mean) at the point a fraction pull of the way from the
// nearest stamp centre to the fragment.
float sweptInk(sampler2D stamp, vec3 strip, float h, bool resting, float along, bool nearEnd, float pull, float lod,
               float mean, float hp) {
    float row = clamp(strip.y * pull / h, -1.0, 1.0) * 0.5 + 0.5;
    if (resting) {
        float x = (strip.x - strip.z) / (2.0 * h) * pull;
        const float kDelta = 0.03;
        float f = (sweptStamp(stamp, x + kDelta, row, lod).r - sweptStamp(stamp, x - kDelta, row, lod).r) /
                  (2.0 * kDelta);
        return clamp(f / max(mean, 1e-6), 0.0, 1.0);
    }
    vec3 q = strip;
    if (along > 0.0) {
        if (nearEnd) {
            q.z = h - along * pull;
        } else {
            q.x = h - along * pull;
        }
    }
    float xs = clamp((q.x - h) / h, -1.0, 1.0), xe = clamp((h - q.z) / h, -1.0, 1.0);
    vec2 d = sweptDeposit(stamp, xe, xs, row, lod);
    if (d.r > 1e-4) {
        return clamp(d.g / (d.r * mean), 0.0, 1.0);
    }
    // A segment too short to hold a measurable deposit: its mean flow is the stamp's flow where the deposit is,
    // the slope of P1 over a quarter pixel at the segment's open end.
    float dx = min(0.03, 0.25 / max(hp, 1e-3));
    float x0 = (xs + xe - dx) * 0.5;
    if (xs >= 1.0 && xe > -1.0) {
        x0 = xe;
    } else if (xe <= -1.0 && xs < 1.0) {
        x0 = xs - dx;
    }
    float f = x0 > 0.0 ? (sweptStamp(stamp, -x0, 1.0 - row, lod).r -
                          sweptStamp(stamp, -x0 - dx, 1.0 - row, lod).r) / dx
                       : (sweptStamp(stamp, x0 + dx, row, lod).r - sweptStamp(stamp, x0, row, lod).r) / dx;
    return clamp(f / max(mean, 1e-6), 0.0, 1.0);
}

float sweptAlpha(float flow, float ink, float flowrate, float gamma, float lawScale) {
    float f = max(flow * ink, 0.0);
    return clamp((1.0 - exp(-flowrate * pow(f, gamma))) * lawScale, 0.0, 1.0);
}

// The fragment's alpha. strip: (u, v, w) of the swept geometry; h: half width; resting: a dot's one stamp;
// ppu: device pixels per unit; centreMean: the level-0 mean, used when the stamp has one level (diameter0 0);
// flow, flowrate, gamma and lawScale: the flow law.
float sweptCoverage(sampler2D stamp, vec3 strip, float h, bool resting, float ppu, float diameter0,
                    float centreMean, float flow, float flowrate, float gamma, float lawScale) {
    // Screen derivatives first, while every fragment of the quad runs.
    vec3 sx = dFdx(strip), sy = dFdy(strip);
    float hp = h * ppu;
    float lod = sweptLevel(diameter0, 2.0 * hp);
    float mean = diameter0 > 0.0 ? sweptCentreMean(stamp, lod) : centreMean;
    float alongStart = h - strip.x, alongEnd = h - strip.z;
    bool nearEnd = alongEnd >= alongStart;
    float along;
    vec2 alongGradient;
    if (resting) {
        float c = strip.x - strip.z;
        along = abs(c) * 0.5;
        alongGradient = (c >= 0.0 ? 0.5 : -0.5) * vec2(sx.x - sx.z, sy.x - sy.z);
    } else {
        along = max(max(alongStart, alongEnd), 0.0);
        alongGradient = nearEnd ? -vec2(sx.z, sy.z) : -vec2(sx.x, sy.x);
    }
    float r = length(vec2(along, strip.y));
    // The outline's normal on the screen, as the cosines with the pixel's sides.
    vec2 g = along * alongGradient + strip.y * vec2(sx.y, sy.y);
    float gl = length(g);
    vec2 n = gl > 1e-12 ? abs(g) / gl : vec2(1.0, 0.0);
    float ca = max(n.x, n.y), cb = min(n.x, n.y);
    float rp = r * ppu;
    float reach = 0.5 * (ca + cb);
    // Within a pixel of the outline the covered part is integrated in parts, each weighted by its share.
    if (rp + reach + 1.0 <= hp) {
        float ink = sweptInk(stamp, strip, h, resting, along, nearEnd, 1.0, lod, mean, hp);
        return sweptAlpha(flow, ink, flowrate, gamma, lawScale);
    }
    float lo = max(rp - reach, -hp), hi = min(rp + reach, hp);
    if (hi <= lo) {
        return 0.0;
    }
    const int kParts = 4;
    float step = (hi - lo) / float(kParts);
    float scale = 1.0 / max(rp, 1e-6);
    float alpha = 0.0;
    float below = sweptPixelShare(lo - rp, ca, cb);
    for (int i = 0; i < kParts; ++i) {
        float a = lo + step * float(i);
        float above = sweptPixelShare(a + step - rp, ca, cb);
        float pull = rp > 1e-6 ? abs(a + 0.5 * step) * scale : 1.0;
        float ink = sweptInk(stamp, strip, h, resting, along, nearEnd, pull, lod, mean, hp);
        alpha += max(above - below, 0.0) * sweptAlpha(flow, ink, flowrate, gamma, lawScale);
        below = above;
    }
    return clamp(alpha, 0.0, 1.0);
}

// Swept-stamp coverage (GLSL ES 3.00, fragment stage), the one written form shared by the pen, pencil and
// marker fragment stages. Its level and centre-row mean come from swept_stamp_level.glsl in the vertex stage.
//
// The model. A stroke is a tip of half width h dragged along its path. The stamp texture holds, per row t of
// the tip, the prefix integral from the tip's left edge of its flow F (red) and of F^2 (green). A fragment of a
// strip lies at xs = (u - h) / h in the frame of the strip's first stamp and at xe = (h - w) / h in the frame
// of its last, so the stamps between dragged the row segment [xe, xs] over it: its deposit is
// D1 = P1(xs) - P1(xe) and D2 = P2(xs) - P2(xe). The ink is the flow-weighted mean flow of that deposit,
// D2 / D1, relative to the same mean on the tip's centre row: 1 in the body of a stroke whatever the tip,
// falling to 0 where the stamp's flow does, so spread and soft edges give the profile across the stroke and
// at its ends. A segment is measured over at least half a device pixel (and no less than a 250th of the tip),
// so that a very short stroke still has a deposit to divide. A dot (coverscale > 1) is one stamp resting: its
// ink is the mean over such a short segment about the fragment, the stamp's own flow there.
//
// The rim. The outline is the union of discs of radius h around the stamp centres; r is the fragment's
// distance to the nearest one (|v| along the body, from the end stamp in a cap). The swept geometry is widened
// by a device pixel. The outline is taken as straight over a pixel: the pixel's square, seen along the
// direction of r's screen gradient, spreads over a trapezoid of offsets, and its share inside the band
// [-h, h] is the area the stroke covers. A partly covered pixel takes the ink of the middle of its covered
// part, towards the nearest stamp centre. A stroke thinner than a pixel keeps its share: it fades, it does not
// break.
//
// Precision. The prefix integrals are half floats, too coarse to tell apart two values near a row's total.
// Every tip is point-symmetric, so the deposit of [a, b] on row t is that of [-b, -a] on row -t: a segment in
// the right half of a row is read from the mirrored row, where the prefixes are small and exact enough.
//
// Flow to alpha. alpha = share * (1 - e^(-k (flow ink)^g)) * lawScale, with k = flowrate, g = gamma and
// lawScale = 1 / (1 - e^(-k)) (a uniform), so flow 1 on the body is full coverage; the premultiplied colour is
// scaled by alpha.
//
// Cost. Every fragment runs the same straight line of arithmetic and two texture reads: the GPU runs both
// sides of a branch, so there is none.

// The share of a square pixel on the near side of a line d pixels beyond its centre, the line's normal making
// cosines a >= b with the pixel's sides: the pixel's shadow on the normal is a trapezoid.
float sweptPixelShare(float d, float a, float b) {
    float bb = max(b, 1e-3);
    float s = clamp(d + 0.5 * (a + bb), 0.0, a + bb);
    float t = a + bb - s;
    float k = 0.5 / (a * bb);
    return s < bb ? s * s * k : (s > a ? 1.0 - t * t * k : (s - 0.5 * bb) / a);
}

float sweptAlpha(float flow, float ink, float flowrate, float gamma, float lawScale) {
    float f = max(flow * ink, 1e-12);
    return clamp((1.0 - exp(-flowrate * pow(f, gamma))) * lawScale, 0.0, 1.0);
}

// The row segment [lo, hi] of the tip, in its normalised coordinates, that the stamps dragged over a point
// `pull` times the fragment's offset from the nearest stamp centre (along, strip.y), and that point's row.
vec3 sweptSegment(vec3 strip, float h, float hp, float along, bool nearEnd, float c, bool resting, float pull) {
    float pulled = h - along * pull;
    float qx = along > 0.0 && !nearEnd ? pulled : strip.x;
    float qz = along > 0.0 && nearEnd ? pulled : strip.z;
    float x = c / (2.0 * h) * pull;
    float lo = resting ? x : clamp((h - qz) / h, -1.0, 1.0);
    float hi = resting ? x : clamp((qx - h) / h, -1.0, 1.0);
    // At least a quarter pixel of the tip, within the bounds half floats can measure.
    float centre = 0.5 * (lo + hi), span = max(0.5 * (hi - lo), clamp(0.25 / hp, 0.002, resting ? 0.03 : 0.01));
    return vec3(max(centre - span, -1.0), min(centre + span, 1.0), clamp(strip.y * pull / h, -1.0, 1.0));
}

// The ink of the segment seg = (lo, hi, row), with the texture's own linear filtering between rows.
float sweptInk(sampler2D stamp, vec3 seg, vec2 level) {
    bool mirror = seg.x > 0.0;
    float fetchRow = (mirror ? -seg.z : seg.z) * 0.5 + 0.5;
    float from = mirror ? -seg.y : seg.x, to = mirror ? -seg.x : seg.y;
    vec2 d = textureLod(stamp, vec2(to * 0.5 + 0.5, fetchRow), level.x).rg -
             textureLod(stamp, vec2(from * 0.5 + 0.5, fetchRow), level.x).rg;
    return d.r > 1e-7 ? clamp(d.g / (d.r * level.y), 0.0, 1.0) : 0.0;
}

// The square root of the ink on texel row k of the fetched rows, signed so that it runs through 0 at the
// outline: rows beyond the texture reflect the rows inside with their sign turned.
float sweptRowRoot(sampler2D stamp, float from, float to, float k, float rows, vec2 level) {
    float sign = k < 0.0 || k > rows - 1.0 ? -1.0 : 1.0;
    k = k < 0.0 ? -1.0 - k : (k > rows - 1.0 ? 2.0 * rows - 1.0 - k : k);
    float y = (k + 0.5) / rows;
    vec2 d = textureLod(stamp, vec2(to * 0.5 + 0.5, y), level.x).rg -
             textureLod(stamp, vec2(from * 0.5 + 0.5, y), level.x).rg;
    return sign * (d.r > 1e-7 ? sqrt(clamp(d.g / (d.r * level.y), 0.0, 1.0)) : 0.0);
}

// The same ink, interpolated between four rows as a cubic in its square root. Across a rim a few rows wide the
// ink rises with the square of the distance from the outline and bends where the rim meets the body: straight
// lines between two rows miss both by up to a tenth of the ink, a cubic through the roots follows them.
float sweptRimInk(sampler2D stamp, vec3 seg, vec2 level) {
    bool mirror = seg.x > 0.0;
    float from = mirror ? -seg.y : seg.x, to = mirror ? -seg.x : seg.y;
    float rows = float(textureSize(stamp, int(level.x)).y);
    float u = ((mirror ? -seg.z : seg.z) * 0.5 + 0.5) * rows - 0.5;
    float k = floor(u), f = u - k;
    float p0 = sweptRowRoot(stamp, from, to, k - 1.0, rows, level);
    float p1 = sweptRowRoot(stamp, from, to, k, rows, level);
    float p2 = sweptRowRoot(stamp, from, to, k + 1.0, rows, level);
    float p3 = sweptRowRoot(stamp, from, to, k + 2.0, rows, level);
    float root = p1 + 0.5 * f * (p2 - p0 + f * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3 + f * (3.0 * (p1 - p2) + p3 - p0)));
    root = max(root, 0.0);
    return min(root * root, 1.0);
}

// The fragment's alpha. strip: (u, v, w) of the swept geometry; h: half width; resting: a dot's one stamp;
// level: the stamp's level and its centre-row mean, from the vertex stage; flow, flowrate, gamma and
// lawScale: the flow law.
float sweptCoverage(sampler2D stamp, vec3 strip, float h, bool resting, vec2 level, float flow, float flowrate,
                    float gamma, float lawScale) {
    vec3 sx = dFdx(strip), sy = dFdy(strip);
    // Device pixels per unit: v runs at one unit per unit across the strip.
    float ppu = inversesqrt(max(sx.y * sx.y + sy.y * sy.y, 1e-12));
    float hp = h * ppu;
    float alongStart = h - strip.x, alongEnd = h - strip.z;
    bool nearEnd = alongEnd >= alongStart;
    float c = strip.x - strip.z;
    float along = resting ? abs(c) * 0.5 : max(max(alongStart, alongEnd), 0.0);
    vec2 alongGradient = resting ? (c >= 0.0 ? 0.5 : -0.5) * vec2(sx.x - sx.z, sy.x - sy.z)
                                 : (nearEnd ? -vec2(sx.z, sy.z) : -vec2(sx.x, sy.x));
    float r = length(vec2(along, strip.y));
    float rp = r * ppu;
    // The outline's normal on the screen, as its cosines with the pixel's sides.
    vec2 g = abs(along * alongGradient + strip.y * vec2(sx.y, sy.y));
    float gg = dot(g, g);
    vec2 n = gg > 1e-24 ? g * inversesqrt(gg) : vec2(1.0, 0.0);
    float ca = max(n.x, n.y), cb = min(n.x, n.y);
    // Round ends bend away from the straight edge over the pixel, on average by 1/24 of a pixel over their
    // radius in pixels: the edge moves in by that much.
    float bend = along > 0.0 ? 1.0 / (24.0 * max(hp, 0.5)) : 0.0;
    float share = clamp(sweptPixelShare(hp - bend - rp, ca, cb) - sweptPixelShare(-hp - rp, ca, cb), 0.0, 1.0);
    // The pixel's covered part along r. Its ink is read at the middle; where the ink may bend within the pixel
    // (a pixel and a half from the outline, where a rim's ink can rise from nothing to full, or where it changes
    // by more than a twenty-fifth from one pixel to the next) it is the mean of the two Gauss points of the part.
    float reach = 0.5 * (ca + cb);
    float near = max(rp - reach, -hp), far = min(rp + reach, hp);
    float middle = 0.5 * (near + far);
    float inv = rp > 1e-6 ? 1.0 / rp : 0.0;
    float pull = rp > 1e-6 ? min(abs(middle) * inv, 1.0) : 1.0;
    float a = sweptAlpha(flow, sweptInk(stamp, sweptSegment(strip, h, hp, along, nearEnd, c, resting, pull), level),
                         flowrate, gamma, lawScale);
    if ((rp + reach > hp - 1.5 || fwidth(a) > 0.04) && far > near) {
        float q = 0.28867513 * (far - near);
        float p1 = rp > 1e-6 ? abs(middle - q) * inv : 1.0;
        float p2 = rp > 1e-6 ? abs(middle + q) * inv : 1.0;
        vec3 s1 = sweptSegment(strip, h, hp, along, nearEnd, c, resting, p1);
        vec3 s2 = sweptSegment(strip, h, hp, along, nearEnd, c, resting, p2);
        a = 0.5 * (sweptAlpha(flow, sweptRimInk(stamp, s1, level), flowrate, gamma, lawScale) +
                   sweptAlpha(flow, sweptRimInk(stamp, s2, level), flowrate, gamma, lawScale));
    }
    return share * a;
}

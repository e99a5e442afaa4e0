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
// ink is the stamp's own flow at the point: a program built with SWEPT_DOTS samples its pixel on a grid
// (sweptDotCoverage), one without reads it over a short segment about each point along r.
//
// The rim. The outline is the union of discs of radius h around the stamp centres; r is the fragment's
// distance to the nearest one (|v| along the body, from the end stamp in a cap). The swept geometry is widened
// by a device pixel. The outline is taken as straight over a pixel: the pixel's square, seen along the
// direction of r's screen gradient, spreads over a trapezoid of offsets, and its share inside the band
// [-h, h] is the area the stroke covers. The covered part's ink is the mean of the flow law at three points
// along r (towards the nearest stamp centre), each the middle of a third of the covered part, since across a
// rim the ink can rise from nothing to full within the pixel. A stroke thinner than a pixel keeps its share: it
// fades, it does not break.
//
// Between rows. Along the body of a strip the whole row passes, and the ink of a row is read at the centres of the
// three texel rows about the middle of the covered part; between them its square root runs as the parabola through
// their square roots. Across a rim the ink grows with the square of the distance from the outline, which this follows,
// and where a finite edge bends within a row or two the parabola follows the bend that a straight line between two rows
// cuts; rows beyond the texture's edge are the rows inside it reflected with their roots' sign turned, so the ink
// reaches 0 at the outline. Where the texel rows are more than three to a pixel, each point reads its own row through
// the texture's filtering instead; fewer than five to a pixel, where filtering between a hard rim's rows would weigh
// the outer row's ink by its far smaller deposit, each point whose segment is its own reads the texel row nearest it
// (in a cap, on the line through the three points) and the parabola through the three reads' roots gives each point's,
// where the three rows differ (the joins' program keeps the filtering near a gentle join). In caps the segment is part
// of a row: where it starts at the row's left edge (every cap of a strip longer than the tip, of one whose far end runs
// on through a gentle join, or of one that starts short of where the points' rows are inked), each point reads its own
// row's prefix at its own segment's end; in caps of shorter strips the outer two do the same, less the prefix at the
// far end read once on the middle's row (the rows lie within a pixel, and at the rim, where they part, that prefix is
// 0), and the middle point's root lies halfway between theirs; a resting dot's three take its middle's segment, read at
// both ends. Within a texel or two of the row's end the filtered prefixes hold the first inked texel's flow as their
// ratio right up to the outline, so there each point's root runs on to 0 at the row's end, as it does beyond the
// outermost rows. Where such a cap's rows are not dense, filtering between texels and rows would blend their prefixes
// rather than their inks. Within five texels of the row's end, where the ink rises along the row, the middle point's
// row is read at three texel centres about the place on it as far past the row's end as the middle point is past its
// own (the outline is round), each point goes to its own such place, and the parabola through the columns' roots gives
// each point's; a texel centre's prefixes take the flow as straight from the centre before it, which over the first two
// texels past the outline overstates a fall that begins as the square of the distance, so those columns' roots are
// scaled down: by sqrt(3 / 5) a texel past it, by nothing from two texels on. Further in, where the rim faces across
// the rows (the fragment lies further from the axis than along it), the three rows about the middle point are read at
// its segment's end, and the parabola through their roots gives each point's, as along the body.
//
// Precision. The prefix integrals are half floats, too coarse to tell apart two values near a row's total.
// Every tip is point-symmetric, so the deposit of [a, b] on row t is that of [-b, -a] on row -t: a segment in
// the right half of a row is read from the mirrored row, where the prefixes are small and exact enough.
//
// Flow to alpha. The law is L(ink) = (1 - e^(-k (flow ink)^g)) * lawScale, with k = flowrate, g = gamma and
// lawScale = 1 / (1 - e^(-k)) (a uniform), so flow 1 on the body is full coverage; alpha = share times the mean
// of L over the three points, and the premultiplied colour is scaled by alpha.
//
// Cost. Every fragment of a strip runs the same straight line of arithmetic and three texture reads: the GPU
// runs both sides of a branch, so there is none. The inside of a body, past the bands along its rims, is a
// program of its own instead (sweptInteriorCoverage, built with SWEPT_INTERIOR), which reads one point. A dot's
// sampled pixels are a program of their own, built with SWEPT_DOTS, since even a loop not taken costs every
// fragment a pass through it; so is the law for a gamma of 2, built with SWEPT_SQUARE_LAW, which squares the
// flow where pow takes a logarithm and an exponential. Along the body the row segment's start is the row's
// left edge, whose prefix is 0, so the reads go to the neighbouring rows instead.
//
// Joins. Where the swept geometry restarts a strip at a turn, each leg's read sees only its own stamps, while
// the other leg's lay ink there too. The strips about a join carry a code of it (see sweptJoinedEnd), and a
// program of their own, built with SWEPT_JOINS, weighs in the part of the row that the other leg's stamps,
// turned, lay at each joined end, in place of the part that the strip's coordinates run on through a gentle
// join as if it went on straight: four more reads, on those strips alone.

// The share of a square pixel on the near side of a line d pixels beyond its centre, the line's normal making
// cosines a >= b with the pixel's sides: the pixel's shadow on the normal is a trapezoid.
float sweptPixelShare(float d, float a, float b) {
    float bb = max(b, 1e-3);
    float s = clamp(d + 0.5 * (a + bb), 0.0, a + bb);
    float t = a + bb - s;
    float k = 0.5 / (a * bb);
    return s < bb ? s * s * k : (s > a ? 1.0 - t * t * k : (s - 0.5 * bb) / a);
}

// The offset from the pixel's centre along the same normal below which a fraction q of the pixel lies: the
// inverse of the above, taken a line beyond the centre.
float sweptPixelQuantile(float q, float a, float b) {
    float bb = max(b, 1e-3);
    float k = 2.0 * a * bb;
    float edge = 0.5 * bb / a;
    bool low = q < edge;
    float root = sqrt(k * max(low ? q : 1.0 - q, 0.0));
    float s = low ? root : (q > 1.0 - edge ? a + bb - root : q * a + 0.5 * bb);
    return s - 0.5 * (a + bb);
}

float sweptAlpha(float flow, float ink, float flowrate, float gamma, float lawScale) {
    float f = max(flow * ink, 1e-12);
#ifdef SWEPT_SQUARE_LAW
    float powered = f * f;
#else
    float powered = pow(f, gamma);
#endif
    return clamp((1.0 - exp(-flowrate * powered)) * lawScale, 0.0, 1.0);
}

// The same at three points.
vec3 sweptAlpha(float flow, vec3 ink, float flowrate, float gamma, float lawScale) {
    vec3 f = max(flow * ink, 1e-12);
#ifdef SWEPT_SQUARE_LAW
    vec3 powered = f * f;
#else
    vec3 powered = pow(f, vec3(gamma));
#endif
    return clamp((1.0 - exp(-flowrate * powered)) * lawScale, 0.0, 1.0);
}

// The row segment [lo, hi] of the tip, in its normalised coordinates, that the stamps dragged over a point
// `pull` times the fragment's offset from the nearest stamp centre (along, strip.y), and that point's row. In a
// cap the near end is the point's offset from the end stamp's centre in that stamp's half widths (hCap), moved
// by the rows' shift.
vec3 sweptSegment(vec3 strip, float h, float hCap, float shift, float hp, float along, bool nearEnd, float c,
                  bool resting, float pull) {
    float capEnd = (shift + (nearEnd ? along : -along) * pull) / hCap;
    float x = c / (2.0 * h) * pull;
    // The ends are widened to the least span before they are held to the row, so that a segment reaching past
    // the row's end keeps its own end rather than one moved in from the row's; a few tips' widths bound them.
    float lo = resting ? x : clamp(along > 0.0 && nearEnd ? capEnd : (h - strip.z) / h, -3.0, 3.0);
    float hi = resting ? x : clamp(along > 0.0 && !nearEnd ? capEnd : (strip.x - h) / h, -3.0, 3.0);
    // At least a quarter pixel of the tip, within the bounds half floats can measure.
    float centre = 0.5 * (lo + hi), span = max(0.5 * (hi - lo), clamp(0.25 / hp, 0.002, resting ? 0.03 : 0.01));
    return vec3(clamp(centre - span, -1.0, 1.0), clamp(centre + span, -1.0, 1.0), clamp(strip.y * pull / h, -1.0, 1.0));
}

// The signed square root of a deposit's ink relative to the centre-row mean.
float sweptRoot(vec2 d, float mean, float sign) {
    return sign * (d.r > 1e-7 ? sqrt(clamp(d.g / (d.r * mean), 0.0, 1.0)) : 0.0);
}

#ifdef SWEPT_DOTS
// A dot: one stamp resting, whose ink at a point is the stamp's own flow there relative to the centre-row
// mean. Its flow can fall from full to nothing within a pixel, so the pixel's square is sampled on a grid laid
// through the tip's coordinates by their screen derivatives (finer for smaller dots, whose pixels are mostly
// rim), each point taking the flow as the prefix's slope over a texel about it: the linear filtering makes
// that the straight line between texel edges. A program built with SWEPT_DOTS draws only dots and takes this
// path; one without reads a dot's flow at the points along r as a short segment about each.
float sweptDotCoverage(sampler2D stamp, vec3 strip, vec3 sx, vec3 sy, float h, float hp, vec2 level, float flow,
                       float flowrate, float gamma, float lawScale, out float share) {
    vec2 p = vec2(0.5 * (strip.x - strip.z), strip.y) / h;
    vec2 px = vec2(0.5 * (sx.x - sx.z), sx.y) / h, py = vec2(0.5 * (sy.x - sy.z), sy.y) / h;
    int n = hp < 4.0 ? 16 : (hp < 16.0 ? 8 : 4);
    float cell = 1.0 / float(n);
    float texel = 1.0 / float(textureSize(stamp, int(level.x)).x);
    float sum = 0.0, inside = 0.0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            vec2 q = p + ((float(i) + 0.5) * cell - 0.5) * px + ((float(j) + 0.5) * cell - 0.5) * py;
            float inDisc = step(dot(q, q), 1.0);
            // The point-symmetric tip's left half, where half-float prefixes are small and exact enough.
            q = q.x > 0.0 ? -q : q;
            vec2 at = vec2(q.x * 0.5 + 0.5, clamp(q.y, -1.0, 1.0) * 0.5 + 0.5);
            float d1 = textureLod(stamp, at + vec2(0.5 * texel, 0.0), level.x).r -
                       textureLod(stamp, at - vec2(0.5 * texel, 0.0), level.x).r;
            // The window is a texel, 2 / columns of the tip's width.
            float ink = max(d1, 0.0) / (2.0 * texel * max(level.y, 1e-6));
            sum += inDisc * sweptAlpha(flow, min(ink, 1.0), flowrate, gamma, lawScale);
            inside += inDisc;
        }
    }
    share = inside * cell * cell;
    return sum * cell * cell;
}
#endif

#ifdef SWEPT_JOINS
// One end of a strip with joins (see sweptCoverage): code, the end's (0 where it has no join); off, the point's
// distance short of the join's stamp centre, in the tip's units; across, the middle point's row. Adds the part of
// the row that a straight run on laid past the join (none where the coordinates stop there) to straight, and what
// the other leg, turned, lays there to turned, counted for the part of the pixel inside that leg's rim, which can
// cross the pixel. At the end the frame is the strip's own; at the start the point-symmetric tip's mirrored one,
// where the run on's part of the row starts at the row's left edge. In the outer fan the other leg's sliver lies
// further out along its row than the point's own leg's part, so it can only lower the mean: fan says so.
void sweptJoinedEnd(sampler2D stamp, float code, bool atEnd, float off, float across, float hp, float lod,
                    inout vec2 straight, inout vec2 turned, inout bool fan) {
    bool coded = code > 0.5, runsOn = code < 1023.5;
    float angle = runsOn ? (code - 1.0) / 800.0 - 0.63 : (code - 1536.0) / 190.0;
    float sine = sin(angle), cosine = cos(angle);
    vec2 leg = vec2(-off * cosine + across * sine, (atEnd ? 1.0 : -1.0) * (off * sine + across * cosine));
    vec2 straightAt = vec2(-off, atEnd ? across : -across);
    float laid = coded && runsOn ? 1.0 : 0.0;
    straight += laid * textureLod(stamp, clamp(straightAt, -1.0, 1.0) * 0.5 + 0.5, lod).rg;
    float legShare = coded ? clamp((1.0 - abs(leg.y)) * hp + 0.5, 0.0, 1.0) : 0.0;
    turned += legShare * textureLod(stamp, clamp(leg, -1.0, 1.0) * 0.5 + 0.5, lod).rg;
    fan = fan || (coded && !runsOn && off < 0.0 && across * sine < 0.0);
}
#endif

// The width's slope h' along the strip, per unit of length, from the fragment's derivatives (sx, sy of the strip
// coordinates, ppu device pixels per unit): taken along u's direction at v's scale, since where a strip's start
// distances stop being rebased, u runs faster than one unit per unit over one quad.
float sweptWidthSlope(vec3 sx, vec3 sy, float h, float ppu) {
    vec2 gu = vec2(sx.x, sy.x);
    return dot(vec2(dFdx(h), dFdy(h)), gu) * inversesqrt(max(dot(gu, gu), 1e-24)) * ppu;
}

// How much of its own a point's row is, across a stroke whose width changes by h' per unit (see sweptCoverage).
float sweptRowScale(float widthSlope) {
    return sqrt(max(1.0 - widthSlope * widthSlope, 0.25));
}

// The fragment's alpha. strip: (u, v, w) of the swept geometry; h: half width; resting: a dot's one stamp;
// level: the stamp's level and its centre-row mean, from the vertex stage; flow, flowrate, gamma and
// lawScale: the flow law.
// share: the part of the pixel inside the outline; normal: the outline's outward normal on the screen, (0, 0)
// for a dot; laws: the law at the three points along r, the deepest first (a dot's mean at all three).
float sweptCoverage(sampler2D stamp, vec3 strip, float h, bool resting, vec2 level, float flow, float flowrate,
                    float gamma, float lawScale, out float share, out vec2 normal, out vec3 laws) {
    vec3 sx = dFdx(strip), sy = dFdy(strip);
    // Device pixels per unit: v runs at one unit per unit across the strip.
    float ppu = inversesqrt(max(sx.y * sx.y + sy.y * sy.y, 1e-12));
    float hp = h * ppu;
#ifdef SWEPT_DOTS
    normal = vec2(0.0);
    float dotAlpha = sweptDotCoverage(stamp, strip, sx, sy, h, hp, level, flow, flowrate, gamma, lawScale, share);
    laws = vec3(share > 1e-6 ? dotAlpha / share : 0.0);
    return dotAlpha;
#endif
    // A cap's width runs on past its end stamp's centre at the body's slope h' per unit, so the stamp's own half
    // width is the one where u (or w) equals it.
    float widthSlope = sweptWidthSlope(sx, sy, h, ppu);
    float rowScale = sweptRowScale(widthSlope);
    float slopeHeld = clamp(widthSlope, -0.75, 0.75);
    float hStart = (h - slopeHeld * strip.x) / (1.0 - slopeHeld), hEnd = (h + slopeHeld * strip.z) / (1.0 + slopeHeld);
    float alongStart = hStart - strip.x, alongEnd = hEnd - strip.z;
    bool nearEnd = alongEnd >= alongStart;
    float hCap = nearEnd ? hEnd : hStart;
    float c = strip.x - strip.z;
    float along = resting ? abs(c) * 0.5 : max(max(alongStart, alongEnd), 0.0);
    vec2 alongGradient = resting ? (c >= 0.0 ? 0.5 : -0.5) * vec2(sx.x - sx.z, sy.x - sy.z)
                                 : (nearEnd ? -vec2(sx.z, sy.z) : -vec2(sx.x, sy.x));
    float r = length(vec2(along, strip.y));
    float rp = r * ppu;
    // Where the width changes along the strip, the stamps' discs reach beyond the width at the fragment: the
    // envelope of discs whose radius grows by h' per unit lies at h / sqrt(1 - h'^2), and a point's row is
    // taken against that. Within h' R of the wider end's stamp centre (R its radius) that stamp's own disc is
    // the outline. Past a stamp centre at the narrower end the envelope goes on to its tangent with that
    // stamp's disc, in the directions from the centre whose sine with the rim's normal is below h' (the outline
    // lies where that direction meets it); beyond them, and in a wider end's cap, the disc is the outline.
    float toWide = max(widthSlope > 0.0 ? strip.z - h : strip.x - h, 0.0);
    float wide = h + abs(widthSlope) * toWide;
    float narrowing = max(nearEnd ? -slopeHeld : slopeHeld, 0.0);
    float facing = abs(strip.y) * rowScale + along * narrowing;
    float hEnvelope = along > 0.0 ? (along * rowScale < narrowing * abs(strip.y) ? hCap * r / max(facing, 1e-12) : hCap)
                                  : (toWide < abs(widthSlope) * wide ? sqrt(max(wide * wide - toWide * toWide, h * h))
                                                                     : h / rowScale);
    float hpe = hEnvelope * ppu;
    // A point's path through the frames of stamps whose radius grows by h' per unit is, to first order, a
    // straight row at sqrt(1 - h'^2) of its own (its closest approach, on the envelope) moved along the row
    // by h' t^2 towards the smaller stamps: the strip's distances move by as much, so that where the strip
    // ends, at the wider stamp most of all, the stamps beyond the point and those short of it are told apart,
    // and so does a cap's own end, taken from the point's offset to the end stamp. That holds within the wider
    // end's own disc too, whose outline the share takes.
    float shift = widthSlope * strip.y * (strip.y / h);
    vec3 rowStrip = vec3(strip.x + shift, strip.y * rowScale, strip.z - shift);
    // The outline's normal on the screen, as its cosines with the pixel's sides.
    vec2 g = along * alongGradient + strip.y * vec2(sx.y, sy.y);
    float gg = dot(g, g);
    normal = gg > 1e-24 ? g * inversesqrt(gg) : vec2(0.0);
    vec2 n = gg > 1e-24 ? abs(normal) : vec2(1.0, 0.0);
    float ca = max(n.x, n.y), cb = min(n.x, n.y);
    // Round ends bend away from the straight edge over the pixel, on average by 1/24 of a pixel over their
    // radius in pixels: the edge moves in by that much.
    float bend = along > 0.0 ? 1.0 / (24.0 * max(hp, 0.5)) : 0.0;
    share = clamp(sweptPixelShare(hpe - bend - rp, ca, cb) - sweptPixelShare(-hpe - rp, ca, cb), 0.0, 1.0);
    // Three points along r that split the covered part of the pixel's area into equal thirds, each at the
    // middle of its third, as fractions of the fragment's r: the ink is the mean of the law at them, which
    // follows the pixel's own weight along r even where the ink falls from full to nothing within the pixel.
    float qLo = sweptPixelShare(-hpe - rp, ca, cb);
    vec3 t = rp + vec3(sweptPixelQuantile(qLo + share / 6.0, ca, cb), sweptPixelQuantile(qLo + share * 0.5, ca, cb),
                       sweptPixelQuantile(qLo + share * (5.0 / 6.0), ca, cb));
    vec3 pulls = rp > 1e-6 ? abs(t) / rp : vec3(1.0);
    vec3 seg1 = sweptSegment(rowStrip, h, hCap, shift, hp, along, nearEnd, c, resting, pulls.x);
    vec3 seg2 = sweptSegment(rowStrip, h, hCap, shift, hp, along, nearEnd, c, resting, pulls.y);
    // The middle point's segment stands for the fragment's in choosing how to read.
    vec3 seg = seg2;
    vec3 seg3 = sweptSegment(rowStrip, h, hCap, shift, hp, along, nearEnd, c, resting, pulls.z);
    bool body = seg.x <= -0.9999 && seg.y >= 0.9999;
    vec2 texels = vec2(textureSize(stamp, int(level.x)));
    float rows = texels.y;
    // In caps: a segment in the right half, or one that runs to the row's right edge, is read from the
    // mirrored row. Where the segment then starts at the row's left edge, whose prefix is 0, each point reads
    // its own row; otherwise one row gives both ends' prefixes.
    bool mirror = seg.x > 0.0 || seg.y >= 0.9999;
    float fetchRow = (mirror ? -seg.z : seg.z) * 0.5 + 0.5;
    float from = mirror ? -seg.y : seg.x, to = mirror ? -seg.x : seg.y;
    // A segment that starts short of where the points' rows are inked, by more than the texels filtering
    // reaches over, starts where the prefix is 0: its cap reads as open.
    float nearest = min(min(abs(seg1.z), abs(seg2.z)), abs(seg3.z));
    float chord = sqrt(max(1.0 - nearest * nearest, 0.0));
    bool open = !resting && (from <= -0.9999 || from <= -chord - 4.0 / texels.x);
    vec2 at1 = mirror ? vec2(-seg1.x, -seg1.z) : seg1.yz;
    vec2 at2 = mirror ? vec2(-seg2.x, -seg2.z) : seg2.yz;
    vec2 at3 = mirror ? vec2(-seg3.x, -seg3.z) : seg3.yz;
    // Where the points lie more than three rows apart the texture's own filtering between the rows about each
    // point is close enough, and a curve through three rows would reach too far.
    bool dense = rows > 6.0 * max(hp, 1e-3);
    // Each point's distance past its row's end on the round outline, in the tip's units.
    vec3 capY = vec3(at1.y, at2.y, at3.y);
    vec3 roundEnd = vec3(at1.x, at2.x, at3.x) + sqrt(max(1.0 - capY * capY, 0.0));
    // In an open cap whose texels are not dense, filtering between texels and rows blends prefixes rather than
    // inks. Within five texels of the row's end, where the ink rises along the row, it reads three texel
    // centres on the middle's row; further in, where the rim faces across the rows, the three rows about the
    // middle point at its segment's end, as along the body.
    bool columns = open && !dense && roundEnd.y * rows < 10.0;
    bool side = open && !dense && !columns && abs(rowStrip.y) > along;
    // The texel rows k - 1, k and k + 1 about the middle's row, as their centres in texel rows, reflected beyond
    // the texture's edges. The rows are those read, mirrored with the segment: a whole row's deposit is the same
    // either way.
    float k = floor(fetchRow * rows);
    vec3 rowsAt = k + vec3(-0.5, 0.5, 1.5);
    vec3 rowsIn = rows - abs(rows - abs(rowsAt));
    // Each point's row, in texel rows.
    vec3 pointRows = (capY * 0.5 + 0.5) * rows - 0.5;
    // Filtering between two rows weights their inks by their deposits, and at a hard rim the outer row's is the
    // far smaller: where the rows are dense but fewer than five to a pixel, each point whose segment is its own
    // reads the texel row nearest it instead, and the parabola through the three reads' roots gives each
    // point's, so long as the three rows differ.
#ifdef SWEPT_JOINS
    // The code of the strip's joins (see below), decoded here for the reads: near an end that runs on, the
    // filtered rows are kept, since the middle point's read is weighed against the straight run on's read on
    // the same row.
    // Highp: a mediump integer need not hold a float's bits.
    highp uint joinBits = floatBitsToUint(joins);
    float run = uintBitsToFloat(joinBits & 0x7F800000u);
    float endCode = float(joinBits & 2047u), startCode = float((joinBits >> 11u) & 2047u);
    float ahead = (strip.z - (endCode < 1023.5 ? run : 0.0) - h) / h;
    float behind = (strip.x - (startCode < 1023.5 ? run : 0.0) - h) / h;
    // The nearer joined end decides.
    bool atEnd = endCode > 0.5 && (startCode < 0.5 || ahead <= behind);
    bool nearestRows = (atEnd ? endCode : startCode) >= 1023.5;
#else
    const bool nearestRows = true;
#endif
    vec3 nodes = clamp(floor(pointRows + 0.5), 0.0, rows - 1.0);
    bool snapped = nearestRows && dense && rows < 10.0 * hp && (body || open) && nodes.x != nodes.y &&
                   nodes.y != nodes.z && nodes.x != nodes.z;
    vec3 readRows = snapped ? nodes : pointRows;
    vec3 readAt = (readRows + 0.5) / rows;
    // In a cap the points lie on a line across the rows and along them: each read keeps to that line.
    vec3 capX = vec3(at1.x, at2.x, at3.x);
    float alongRows = snapped ? (capX.z - capX.x) / (pointRows.z - pointRows.x) : 0.0;
    vec3 readX0 = capX + (readRows - pointRows) * alongRows;
    vec2 capA = open || !resting ? vec2(readX0.x * 0.5 + 0.5, readAt.x) : vec2(to * 0.5 + 0.5, fetchRow);
    vec2 capB = open ? vec2(readX0.y * 0.5 + 0.5, readAt.y) : vec2(from * 0.5 + 0.5, fetchRow);
    vec2 capC = vec2(readX0.z * 0.5 + 0.5, readAt.z);
    // The columns' row is the middle's, k; each point goes to the place on it that lies as far past the row's
    // end as the point lies past its own row's end, along the round outline.
    float rowT = rowsIn.y * (2.0 / rows) - 1.0;
    float rowStart = (0.5 - 0.5 * sqrt(max(1.0 - rowT * rowT, 0.0))) * rows - 0.5;
    vec3 column = rowStart + roundEnd * (0.5 * rows);
    float middle = floor(column.y + 0.5);
    // Each point's place in the reads' order, and the middle read's.
    vec3 u = columns ? column : pointRows;
    float k0 = columns ? middle : k;
    bool rowsAbout = (body && !dense) || side;
    bool three = body || side || columns;
    vec3 readX = columns ? (middle + vec3(-0.5, 0.5, 1.5)) / rows : vec3(body ? 1.0 : at2.x * 0.5 + 0.5);
    vec3 readY = columns ? rowsIn.yyy / rows : (dense ? readAt : rowsIn / rows);
    vec2 first = textureLod(stamp, three ? vec2(readX.x, readY.x) : capA, level.x).rg;
    vec2 second = textureLod(stamp, three ? vec2(readX.y, readY.y) : capB, level.x).rg;
    vec2 third = textureLod(stamp, three ? vec2(readX.z, readY.z) : capC, level.x).rg;
    // In a cap of a shorter strip the outer points' deposits run from the far end's prefix on the middle's row:
    // the rows lie a pixel apart at most, and where they differ, at the rim, that prefix is 0. A resting dot's
    // segments differ from point to point: the middle's stands for all three.
    bool shortCap = !body && !side && !open;
    first -= shortCap ? second : vec2(0.0);
    third -= shortCap && !resting ? second : vec2(0.0);
    // A column's prefixes take the flow as straight from the texel centre before it, so where the flow rises
    // from the outline as the square of the distance (every tip's smooth fall begins so), a column a texel past
    // the outline holds sqrt(5 / 3) times the true root; by two texels past the chords' excess is spent.
    vec3 held = min(0.575 + 0.2 * (middle - rowStart + vec3(-1.0, 0.0, 1.0)), 1.0);
    float rootM = sweptRoot(first, level.y, columns ? held.x : (rowsAbout && rowsIn.x != rowsAt.x ? -1.0 : 1.0));
    float root0 = sweptRoot(second, level.y, columns ? held.y : (rowsAbout && rowsIn.y != rowsAt.y ? -1.0 : 1.0));
    float rootP = sweptRoot(third, level.y, columns ? held.z : (rowsAbout && rowsIn.z != rowsAt.z ? -1.0 : 1.0));
    // Between a row's last empty texel and its first inked one, the filtered prefixes of the flow and of its
    // square both run straight from 0, so their ratio holds that texel's flow up to the outline: in a cap the
    // root runs on to 0 at the row's end over its last two texels instead (a texel is 2 / rows of the tip).
    // How far a point lies past the row's end is its distance from a round outline, or, for any outline, the
    // inked length its read's prefixes give, P1^2 / P2 (a flow F held over a length l gives F l and F^2 l):
    // the larger, so that an outline reaching beyond the circle keeps its ink. Across the rows the reads are
    // the rows about the middle point, each taken with the point beside it.
    vec3 inked = vec3(first.r * first.r / max(first.g, 1e-12), second.r * second.r / max(second.g, 1e-12),
                      third.r * third.r / max(third.g, 1e-12));
    vec3 readY2 = readRows * (2.0 / rows) + (1.0 / rows - 1.0);
    vec3 readEnd = readX0 + sqrt(max(1.0 - readY2 * readY2, 0.0));
    vec3 rowEnd = clamp(max(readEnd, inked) * (0.25 * rows), 0.0, 1.0);
    // The ink's root between the reads: the parabola through their roots, at each point's offset from the
    // middle one; in a cap read across the rows, through the roots run on to 0 at each row's end.
    vec3 x = u - k0;
    vec3 about = vec3(rootM, root0, rootP) * (side ? rowEnd : vec3(1.0));
    float slope = 0.5 * (about.z - about.x), bend2 = 0.5 * (about.z - 2.0 * about.y + about.x);
    vec3 curve = max(about.y + x * (slope + x * bend2), 0.0);
    // Filtering clamps rows beyond the texture's outermost row centres; there the root runs on to 0 at the
    // tip's edge, as it does to the reflected row with its sign turned.
    vec3 fade = clamp(rows - rows * abs(capY), 0.0, 1.0);
    // The parabola through the nearest rows' roots, at each point's own row.
    vec3 read = vec3(rootM, root0, rootP) * (body ? vec3(1.0) : rowEnd);
    float n01 = snapped ? nodes.x - nodes.y : 1.0, n02 = snapped ? nodes.x - nodes.z : 1.0;
    float n12 = snapped ? nodes.y - nodes.z : 1.0;
    vec3 q0 = pointRows - nodes.x, q1 = pointRows - nodes.y, q2 = pointRows - nodes.z;
    vec3 near = snapped ? max(read.x * q1 * q2 / (n01 * n02) - read.y * q0 * q2 / (n01 * n12) +
                                  read.z * q0 * q1 / (n02 * n12),
                              0.0)
                        : read;
    vec3 roots = body ? (dense ? near * fade : curve)
                      : (side || columns ? curve
                                         : (resting ? vec3(rootM * fade.y)
                                                    : near * fade));
    // The middle point of a shorter strip's cap, between the two: across a rim the root runs straight.
    roots.y = shortCap && !resting ? 0.5 * (roots.x + roots.z) : roots.y;
    vec3 inks = min(roots * roots, 1.0);
#ifdef SWEPT_JOINS
    // A strip that runs on through a gentle join reads the whole row there as if it went on straight; the model
    // has the other leg's stamps, turned, lay the part of the row past the join. At a corner, and in a half of a
    // join's outer fan, the strip's coordinates stop at the join, and the other leg's stamps lay their part of
    // the row besides. The code (the program's flat `joins`) holds the run on, 2^power, as its float's exponent,
    // and in the bits below its leading one each end's turn and whether the coordinates run on through it. The
    // middle point's row deposit less what straight run ons laid, plus what the turned legs lay (each read in
    // its own frame, its join's stamp centre at the origin), gives the ink relative to the strip's own read's.
    float across = dense ? seg2.z : (mirror ? -1.0 : 1.0) * (rowsIn.y * (2.0 / rows) - 1.0);
    bool joined = (body || (open && !columns)) && joins > 0.0;
    // Both ends: a strip shorter than the tip is reached by the legs beyond either.
    vec2 straight = vec2(0.0), turned = vec2(0.0);
    bool fan = false;
    sweptJoinedEnd(stamp, endCode, true, ahead, across, hp, level.x, straight, turned, fan);
    sweptJoinedEnd(stamp, startCode, false, behind, across, hp, level.x, straight, turned, fan);
    vec2 keptDeposit = max(second - straight, 0.0) + turned;
    float joinScale = keptDeposit.r > 1e-7 && second.g > 1e-12
                          ? (keptDeposit.g / keptDeposit.r) / (second.g / max(second.r, 1e-7))
                          : 1.0;
    inks = joined ? clamp(inks * min(joinScale, fan ? 1.0 : 1.2), 0.0, 1.0) : inks;
#endif
    laws = sweptAlpha(flow, inks, flowrate, gamma, lawScale);
    return share * dot(laws, vec3(1.0 / 3.0));
}

// The same, without the law at each point.
float sweptCoverage(sampler2D stamp, vec3 strip, float h, bool resting, vec2 level, float flow, float flowrate,
                    float gamma, float lawScale, out float share, out vec2 normal) {
    vec3 laws;
    return sweptCoverage(stamp, strip, h, resting, level, flow, flowrate, gamma, lawScale, share, normal, laws);
}

// The same, without the outline's normal.
float sweptCoverage(sampler2D stamp, vec3 strip, float h, bool resting, vec2 level, float flow, float flowrate,
                    float gamma, float lawScale, out float share) {
    vec2 normal;
    return sweptCoverage(stamp, strip, h, resting, level, flow, flowrate, gamma, lawScale, share, normal);
}

// The same, without the pixel's share inside the outline.
float sweptCoverage(sampler2D stamp, vec3 strip, float h, bool resting, vec2 level, float flow, float flowrate,
                    float gamma, float lawScale) {
    float share;
    vec2 normal;
    return sweptCoverage(stamp, strip, h, resting, level, flow, flowrate, gamma, lawScale, share, normal);
}

// A fragment of a strip's interior, which the swept geometry draws with a program of its own (built with
// SWEPT_INTERIOR): wholly inside the outline, with its neighbours, and in the body, where the whole row of the
// tip passes. The pixel is covered, and its ink is its centre's row's, at the same scale of a changing width as
// above, read through the texture's filtering between rows: that far inside, the ink's root runs
// nearly straight from row to row, and the law is taken at one point, since the ink does not fall off within
// the pixel.
float sweptInteriorCoverage(sampler2D stamp, vec3 strip, float h, vec2 level, float flow, float flowrate,
                            float gamma, float lawScale, out vec2 normal) {
    vec3 sx = dFdx(strip), sy = dFdy(strip);
    float ppu = inversesqrt(max(sx.y * sx.y + sy.y * sy.y, 1e-12));
    float rowScale = sweptRowScale(sweptWidthSlope(sx, sy, h, ppu));
    vec2 g = strip.y * vec2(sx.y, sy.y);
    float gg = dot(g, g);
    normal = gg > 1e-24 ? g * inversesqrt(gg) : vec2(0.0);
    // The mirrored row, as the body's segment, which runs to the row's right edge, is read.
    float fetchRow = -clamp(strip.y * rowScale / h, -1.0, 1.0) * 0.5 + 0.5;
    float rows = float(textureSize(stamp, int(level.x)).y);
    float u = fetchRow * rows - 0.5;
    float fade = clamp(1.0 - 2.0 * max(u - (rows - 1.0), -u), 0.0, 1.0);
    float root = sweptRoot(textureLod(stamp, vec2(1.0, fetchRow), level.x).rg, level.y, 1.0) * fade;
    return sweptAlpha(flow, min(root * root, 1.0), flowrate, gamma, lawScale);
}

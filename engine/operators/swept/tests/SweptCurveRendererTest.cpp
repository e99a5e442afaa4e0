#include "engine/operators/swept/SweptCurveRenderer.h"

#include "SweptTestSupport.h"

#include "engine/operators/swept/SweptFringe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using renderer::SweptCurveRenderer;
using testing_swept::RecordingReceiver;
using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;
using Box = geom::Box<float>;

namespace {

struct Stroke {
    std::vector<V2> points; // cubic pieces
    std::vector<V3> data;   // one triple per knot
    float length;
};

// A straight stroke, and a half circle as four 45-degree cubic arcs.
Stroke straight(float L, float w)
{
    return {{{0, 0}, {L / 3, 0}, {2 * L / 3, 0}, {L, 0}}, {{w, 1, w / 2}, {w, 1, L + w / 2}}, L};
}

Stroke halfCircle(float R, float w)
{
    Stroke s;
    const int n = 4;
    const float step = float(M_PI) / n, k = 4.0f / 3.0f * std::tan(step / 4) * R;
    s.points.push_back({R, 0});
    s.data.push_back({w, 1, w / 2});
    for (int i = 0; i < n; ++i) {
        const float a0 = step * float(i), a1 = a0 + step;
        const V2 p0{R * std::cos(a0), R * std::sin(a0)}, p1{R * std::cos(a1), R * std::sin(a1)};
        s.points.push_back(p0 + k * V2{-std::sin(a0), std::cos(a0)});
        s.points.push_back(p1 - k * V2{-std::sin(a1), std::cos(a1)});
        s.points.push_back(p1);
        s.data.push_back({w, 1, w / 2 + R * a1});
    }
    s.length = float(M_PI) * R;
    return s;
}

const V3 dataTolerances{0.25f, 0.1f, 0.5f};

Box draw(bool ortho, const RecordingReceiver& r, const Stroke& s, const Box& clip, float w)
{
    SweptCurveRenderer renderer(r, 3, 1, &clip);
    const int segments = int(s.data.size()) - 1;
    return ortho
               ? renderer.orthoStroke(s.points.data(), 0.25f, s.data.data(), dataTolerances, segments, w, 1.4f, 0.025f)
               : renderer.circularStroke(s.points.data(), 0.25f, s.data.data(), dataTolerances, segments, w, 1.4f,
                                         0.025f);
}

} // namespace

TEST(SweptCurveRenderer, CappedStrokesCoverLengthPlusWidthTimesWidth)
{
    const float w = 4;
    struct Case {
        const char* what;
        Stroke stroke;
        Box area; // where to sample coverage
    };
    const Case cases[] = {
        {"straight", straight(100, w), {-5, 105, -5, 5}},
        {"half circle", halfCircle(50, w), {-55, 55, -5, 55}},
    };
    for (bool ortho : {false, true}) {
        for (const auto& c : cases) {
            RecordingReceiver r;
            const Box bounds = draw(ortho, r, c.stroke, Box::unbounded(), w);
            const double expected = (c.stroke.length + w) * w;
            const double covered =
                testing_swept::coveredArea(r.triangles(), c.area.xmin, c.area.xmax, c.area.ymin, c.area.ymax, 0.05f);
            EXPECT_NEAR(covered, expected, 0.005 * expected) << c.what << (ortho ? " ortho" : " circular");
            for (const auto& t : r.triangles())
                EXPECT_GE(t.signedArea(), -1e-4f) << c.what;
            EXPECT_LE(bounds.xmin, c.area.xmin + 3);
            EXPECT_FALSE(bounds.isEmpty());
        }
    }
    // The straight stroke's bounds are its box grown by half the width.
    RecordingReceiver r;
    EXPECT_EQ(draw(false, r, straight(100, w), Box::unbounded(), w), (Box{-2, 102, -2, 2}));
}

TEST(SweptCurveRenderer, OnePointStrokeIsADotWithScaledFlow)
{
    const Box clip = Box::unbounded();
    const V2 p[1] = {{10, 20}};
    const V3 d[1] = {{6, 0.5f, 3}};
    for (bool ortho : {false, true}) {
        RecordingReceiver r;
        SweptCurveRenderer renderer(r, 3, 1, &clip);
        const Box bounds = ortho ? renderer.orthoStroke(p, 0.25f, d, dataTolerances, 0, 6, 1.4f, 0.1f)
                                 : renderer.circularStroke(p, 0.25f, d, dataTolerances, 0, 6, 1.4f, 0.1f);
        EXPECT_EQ(bounds, (Box{7, 13, 17, 23}));
        ASSERT_EQ(r.flushes.size(), 1u);
        const auto& v = r.flushes[0].vertices;
        ASSERT_EQ(v.size(), 32u);
        for (std::size_t i = 0; i < v.size(); i += 8)
            EXPECT_FLOAT_EQ(v[i + 6], 0.7f); // flow × 1.4
    }
}

TEST(SweptCurveRenderer, ClipIsGrownByHalfTheWidth)
{
    // The stroke runs 1.5 units above a clip that ends at y = 0: within half of a width of 4.
    struct Case {
        float y;
        bool drawn;
    };
    for (bool ortho : {false, true}) {
        for (const Case& c : {Case{-1.5f, true}, Case{-2.5f, false}, Case{-500, false}}) {
            Stroke s = straight(100, 4);
            for (auto& p : s.points)
                p[1] = c.y;
            RecordingReceiver r;
            const Box bounds = draw(ortho, r, s, Box{0, 100, 0, 100}, 4);
            EXPECT_EQ(!r.flushes.empty(), c.drawn) << c.y;
            EXPECT_EQ(!bounds.isEmpty(), c.drawn) << c.y;
        }
    }
}

TEST(SweptCurveRenderer, StrokeOfCoincidentPointsIsASquareNotNaN)
{
    // Two equal samples make a piece of zero length; its direction is taken from the normal instead of 0 / 0.
    const Box clip = Box::unbounded();
    const V2 p[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    const V3 d[2] = {{4, 1, 2}, {4, 1, 2}};
    for (bool ortho : {false, true}) {
        RecordingReceiver r;
        SweptCurveRenderer renderer(r, 3, 1, &clip);
        if (ortho)
            renderer.orthoStroke(p, 0.25f, d, dataTolerances, 1, 4, 1.4f, 0.025f);
        else
            renderer.circularStroke(p, 0.25f, d, dataTolerances, 1, 4, 1.4f, 0.025f);
        for (const auto& f : r.flushes)
            for (float v : f.vertices)
                ASSERT_TRUE(std::isfinite(v)) << ortho;
        if (!ortho) { // the circular ends push out half a width each way: a 4 × 4 square
            EXPECT_NEAR(testing_swept::coveredArea(r.triangles(), 0, 10, 0, 10, 0.05f), 16, 0.5);
        }
    }
}

namespace {

// A sine of the given amplitude and period as cubic pieces, sixteen to a period.
Stroke sine(float amplitude, float period, float periods, float w)
{
    Stroke s;
    const int n = int(16 * periods);
    const float step = period / 16, k = 2 * float(M_PI) / period;
    auto at = [&](float x) { return V2{x, amplitude * std::sin(k * x)}; };
    auto slope = [&](float x) { return V2{1, amplitude * k * std::cos(k * x)}; };
    s.points.push_back(at(0));
    s.data.push_back({w, 1, w / 2});
    float length = 0;
    for (int i = 0; i < n; ++i) {
        const float x0 = step * float(i), x1 = x0 + step;
        s.points.push_back(at(x0) + slope(x0) * (step / 3));
        s.points.push_back(at(x1) - slope(x1) * (step / 3));
        s.points.push_back(at(x1));
        for (int j = 0; j < 64; ++j)
            length += geom::distance(at(x0 + step * float(j) / 64), at(x0 + step * float(j + 1) / 64));
        s.data.push_back({w, 1, w / 2 + length});
    }
    s.length = length;
    return s;
}

// A straight leg up to (R, 0), a quarter turn of radius R about the origin and a straight leg on to the left,
// or with a corner, straight on up.
Stroke quarterTurn(float R, float leg, float w, bool corner = false)
{
    Stroke s;
    auto line = [&](V2 a, V2 b) {
        s.points.push_back(a + (b - a) / 3);
        s.points.push_back(a + (b - a) * 2 / 3);
        s.points.push_back(b);
    };
    s.points.push_back({R, -leg});
    s.data.push_back({w, 1, w / 2});
    line({R, -leg}, {R, 0});
    s.data.push_back({w, 1, w / 2 + leg});
    const float step = float(M_PI) / 4, k = 4.0f / 3.0f * std::tan(step / 4) * R;
    for (int i = 0; i < 2; ++i) {
        const float a0 = step * float(i), a1 = a0 + step;
        const V2 p0{R * std::cos(a0), R * std::sin(a0)}, p1{R * std::cos(a1), R * std::sin(a1)};
        s.points.push_back(p0 + k * V2{-std::sin(a0), std::cos(a0)});
        s.points.push_back(p1 - k * V2{-std::sin(a1), std::cos(a1)});
        s.points.push_back(p1);
        s.data.push_back({w, 1, w / 2 + leg + R * a1});
    }
    if (corner) {
        line({0, R}, {0, R + leg});
    } else {
        line({0, R}, {-leg, R});
    }
    s.length = 2 * leg + float(M_PI) / 2 * R;
    s.data.push_back({w, 1, w / 2 + s.length});
    return s;
}

// Samples along the cubic pieces, for the discs the stroke's outline is the union of.
std::vector<V2> centreline(const Stroke& s, int perPiece)
{
    std::vector<V2> out;
    for (std::size_t i = 0; i + 3 < s.points.size(); i += 3) {
        for (int j = 0; j <= perPiece; ++j) {
            const float t = float(j) / float(perPiece), r = 1 - t;
            out.push_back(s.points[i] * (r * r * r) + s.points[i + 1] * (3 * r * r * t) +
                          s.points[i + 2] * (3 * r * t * t) + s.points[i + 3] * (t * t * t));
        }
    }
    return out;
}

} // namespace

namespace {

// A stroke drawn through the circular triangulator and the pen's fringe, against the union of its discs.
struct Swept {
    std::vector<testing_swept::Triangle> triangles;
    bool upright = true; // no triangle of the raw strips turned over
    double shaded = 0, covered = 0, discs = 0;
    long gaps = 0; // half-pixel cells within a disc of the stroke (a half cell in from its rim) left uncovered
};

Swept sweep(const Stroke& stroke, float w)
{
    const float cell = 0.5f, fringe = 1;
    const Box clip = Box::unbounded();
    const int segments = int(stroke.data.size()) - 1;
    RecordingReceiver raw, r;
    SweptCurveRenderer(raw, 3, 1, &clip)
        .circularStroke(stroke.points.data(), 0.25f, stroke.data.data(), dataTolerances, segments, w, 1.4f, 0.025f);
    Swept out;
    for (const auto& t : raw.triangles())
        out.upright = out.upright && t.signedArea() >= -0.01f;
    const renderer::SweptFringe widened(r, fringe);
    SweptCurveRenderer(widened, 3, 1, &clip)
        .circularStroke(stroke.points.data(), 0.25f, stroke.data.data(), dataTolerances, segments, w, 1.4f, 0.025f);
    out.triangles = r.triangles();
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const auto& t : out.triangles) {
        out.shaded += std::fabs(t.signedArea());
        for (const auto& p : t.p) {
            x0 = std::min(x0, p[0] - cell);
            x1 = std::max(x1, p[0] + cell);
            y0 = std::min(y0, p[1] - cell);
            y1 = std::max(y1, p[1] + cell);
        }
    }
    const std::vector<V2> centres = centreline(stroke, 64);
    for (const V2& p : centres) {
        x0 = std::min(x0, p[0] - w / 2 - cell);
        x1 = std::max(x1, p[0] + w / 2 + cell);
        y0 = std::min(y0, p[1] - w / 2 - cell);
        y1 = std::max(y1, p[1] + w / 2 + cell);
    }
    const long nx = long((x1 - x0) / cell), ny = long((y1 - y0) / cell);
    const std::vector<std::uint8_t> hit = testing_swept::coveredCells(out.triangles, x0, y0, nx, ny, cell);
    out.covered = double(std::count(hit.begin(), hit.end(), std::uint8_t(1))) * cell * cell;
    const float reach = w / 2 - cell / 2;
    // Plain floats and bytes: the test unit is unoptimised.
    std::vector<std::uint8_t> disc(hit.size(), 0);
    std::uint8_t* const inDisc = disc.data();
    for (const V2& p : centres) {
        const float px = p[0], py = p[1];
        const long i0 = std::max(0L, long((px - reach - x0) / cell));
        const long i1 = std::min(nx - 1, long((px + reach - x0) / cell));
        const long j0 = std::max(0L, long((py - reach - y0) / cell));
        const long j1 = std::min(ny - 1, long((py + reach - y0) / cell));
        for (long j = j0; j <= j1; ++j) {
            const float dy = y0 + (float(j) + 0.5f) * cell - py;
            std::uint8_t* row = inDisc + j * nx;
            for (long i = i0; i <= i1; ++i) {
                const float dx = x0 + (float(i) + 0.5f) * cell - px;
                if (dx * dx + dy * dy <= reach * reach)
                    row[i] = 1;
            }
        }
    }
    long discCells = 0;
    const std::uint8_t* const covered = hit.data();
    for (std::size_t k = 0; k < hit.size(); ++k) {
        discCells += inDisc[k];
        out.gaps += inDisc[k] && !covered[k] ? 1 : 0;
    }
    out.discs = double(discCells) * cell * cell;
    return out;
}

} // namespace

TEST(SweptCurveRenderer, TightWideTurnsShadeTheirAreaOnce)
{
    // Where the curve turns tighter than the half width, the inner side of a strip would fold back over
    // itself; it stops where consecutive edges meet. Through the pen's fringe, the shaded area (every
    // triangle counted) is the area the triangles cover, save where two straight legs' inner sides both reach
    // past the turn's centre, and they cover every disc of the stroke. No triangle turns over.
    struct Case {
        const char* what;
        Stroke stroke;
        float w;
        double overlap; // where the legs meet behind the centre; below 0, not checked
    };
    const Case cases[] = {
        {"sine, radius 40 at its peaks, width 128", sine(100, 400, 1, 128), 128, 0},
        {"quarter turn of radius 16, width 128", quarterTurn(16, 200, 128), 128, 48 * 48},
        // The leg after the corner runs back over the turn: only the coverage is checked.
        {"quarter turn of radius 16 into a corner, width 128", quarterTurn(16, 200, 128, true), 128, -1},
        {"sine, width 32", sine(100, 400, 1, 32), 32, 0},
    };
    for (const auto& c : cases) {
        const Swept s = sweep(c.stroke, c.w);
        std::printf("%-42s shaded %6.0f covered %6.0f discs %6.0f: shaded / covered %.3f\n", c.what, s.shaded,
                    s.covered, s.discs, s.shaded / s.covered);
        EXPECT_TRUE(s.upright) << c.what;
        EXPECT_EQ(s.gaps, 0) << c.what;
        if (c.overlap >= 0) {
            EXPECT_LE(s.shaded, 1.01 * s.covered + c.overlap) << c.what;
        }
    }
}

TEST(SweptCurveRenderer, TurnsTooTightForTheFinestStepLeaveNoGaps)
{
    // Where the curve turns faster than the flattener's finest step can follow, each step turns more than a
    // strip edge may, and the pieces between are shorter than a strip worth keeping. A chord that replaces
    // them must not cut across the turn: every disc of the stroke stays covered.
    struct Case {
        const char* what;
        Stroke stroke;
        float w;
    };
    const Case cases[] = {
        {"sine of amplitude 150, period 150, width 96", sine(150, 150, 1, 96), 96},
        {"sine of amplitude 100, period 100, width 128", sine(100, 100, 1, 128), 128},
        {"sine of amplitude 25, period 50, width 128", sine(25, 50, 2, 128), 128},
        {"quarter turn of radius 2, width 128", quarterTurn(2, 200, 128), 128},
        {"quarter turn of radius 2 into a corner, width 96", quarterTurn(2, 200, 96, true), 96},
        {"quarter turn of radius 8, width 96", quarterTurn(8, 200, 96), 96},
    };
    for (const auto& c : cases) {
        const Swept s = sweep(c.stroke, c.w);
        std::printf("%-46s triangles %5zu shaded / covered %.3f gaps %ld\n", c.what, s.triangles.size(),
                    s.shaded / s.covered, s.gaps);
        EXPECT_TRUE(s.upright) << c.what;
        EXPECT_EQ(s.gaps, 0) << c.what;
    }
}

TEST(SweptCurveRenderer, OverlappingLegsRunPastTheMitreLineByTheFringe)
{
    // A right angle of width 8 with a unit fringe: the legs' inner rims are y = 4 and x = 46, and their
    // fringes meet on the mitre line x + y = 50. Just on the first leg's side of it, within both fringes, a
    // point lies in the first leg's triangles only, unless the legs overlap.
    const V2 points[3] = {{0, 0}, {50, 0}, {50, 50}};
    const V3 data[3] = {{8, 1, 4}, {8, 1, 54}, {8, 1, 104}};
    const Box clip = Box::unbounded();
    for (const bool overlap : {false, true}) {
        RecordingReceiver r;
        const renderer::SweptFringe widened(r, 1, overlap);
        SweptCurveRenderer(widened, 1, 1, &clip)
            .circularStroke(points, 0.25f, data, dataTolerances, 2, 8, 1.4f, 0.025f);
        int containing = 0;
        for (const auto& t : r.triangles())
            containing += std::fabs(t.signedArea()) > 1e-3f && testing_swept::inside(t, 45.5f, 4.4f) ? 1 : 0;
        EXPECT_EQ(containing, overlap ? 2 : 1) << overlap;
    }
}

TEST(SweptCurveRenderer, InteriorSplitKeepsTheAreaWithoutCracks)
{
    // With an interior receiver the body's quads split into a band along each rim and the part between, which
    // goes to that receiver. Together the two cover what the strips alone do; the interior lies wholly inside
    // the outline, past the band of every rim; and no vertex lies on another triangle's side, where the
    // rasteriser, snapping the two on their own, could leave a pixel out.
    struct Case {
        const char* what;
        Stroke stroke;
        float w;
        double interior; // the least share of the area the interior takes
    };
    const Case cases[] = {
        {"sine, radius 40 at its peaks, width 128", sine(100, 400, 1, 128), 128, 0.4},
        {"sine, width 32", sine(100, 400, 1, 32), 32, 0.4},
        {"half circle of radius 200, width 64", halfCircle(200, 64), 64, 0.5},
        {"sine of amplitude 150, period 150, width 96", sine(150, 150, 1, 96), 96, 0},
        // One quad from cap to cap, split along itself where the body begins and ends.
        {"straight, width 64", straight(400, 64), 64, 0.5},
    };
    const Box clip = Box::unbounded();
    auto area = [](const std::vector<testing_swept::Triangle>& ts) {
        double a = 0;
        for (const auto& t : ts)
            a += std::fabs(t.signedArea());
        return a;
    };
    for (const auto& c : cases) {
        const int segments = int(c.stroke.data.size()) - 1;
        auto run = [&](const renderer::TriDataReceiver& main, const renderer::TriDataReceiver* interior) {
            const renderer::SweptFringe widened(main, 1, true, interior);
            SweptCurveRenderer(widened, 3, 1, &clip)
                .circularStroke(c.stroke.points.data(), 0.25f, c.stroke.data.data(), dataTolerances, segments, c.w,
                                1.4f, 0.025f);
        };
        RecordingReceiver whole, rims, interior;
        run(whole, nullptr);
        run(rims, &interior);
        std::vector<testing_swept::Triangle> all = rims.triangles();
        const std::vector<testing_swept::Triangle> inside = interior.triangles();
        all.insert(all.end(), inside.begin(), inside.end());
        const double before = area(whole.triangles()), after = area(all);
        std::printf("%-46s area %8.0f, split %8.0f, interior %.2f\n", c.what, before, after, area(inside) / after);
        EXPECT_NEAR(after, before, 1e-4 * before) << c.what;
        EXPECT_GE(area(inside) / after, c.interior) << c.what;

        for (const auto& f : interior.flushes)
            for (const std::uint16_t i : f.indices) {
                const float* v = f.vertices.data() + 8 * i;
                const float h = v[5] / 2;
                EXPECT_LE(std::fabs(v[3]), h + 1 - 4 + 1e-3f) << c.what;
                EXPECT_GE(std::min(v[2], v[4]), 2 * h) << c.what;
            }

        // Vertices on another triangle's side, as the strips alone already lay them (their fans and folds
        // meet there by design), and as the split lays them.
        auto onSides = [](const std::vector<testing_swept::Triangle>& ts) {
            long n = 0;
            for (const auto& t : ts)
                for (int k = 0; k < 3; ++k) {
                    const V2 a = t.p[k], b = t.p[(k + 1) % 3], d = b - a;
                    const float dd = d[0] * d[0] + d[1] * d[1];
                    if (dd < 1e-6f)
                        continue;
                    for (const auto& u : ts)
                        for (const V2& q : u.p) {
                            const float s = ((q[0] - a[0]) * d[0] + (q[1] - a[1]) * d[1]) / dd;
                            const float off = std::fabs((q[0] - a[0]) * d[1] - (q[1] - a[1]) * d[0]) / std::sqrt(dd);
                            n += s > 1e-3f && s < 1 - 1e-3f && off < 1e-3f ? 1 : 0;
                        }
                }
            return n;
        };
        const long already = onSides(whole.triangles());
        EXPECT_EQ(onSides(all), already) << c.what;
    }
}

TEST(SweptCurveRenderer, StripsAtJoinsCarryTheirTurnToTheJoinedReceiver)
{
    // A right angle and a gentle 20-degree turn, wide enough for their joins to carry a code, and the right angle
    // too narrow to. With a joined receiver the triangles whose last vertex holds a code go there and the rest
    // stay; together they are the strips as laid without it. The corner's legs carry its turn as ends that stop
    // at it; the gentle turn's run on through it by a power of two over four half widths.
    struct Case {
        const char* what;
        std::vector<V2> points;
        float w;
        int end;     // the code of the first leg's end, 0 where nothing goes to the joined receiver
        float runOn; // 2^power, where the coordinates run on
    };
    const float turn = 20 * float(M_PI) / 180;
    const Case cases[] = {
        {"right angle, width 32",
         {{0, 0}, {80, 0}, {80, 80}},
         32,
         renderer::SweptFringe::endCode(float(M_PI) / 2, false),
         0},
        {"gentle turn, width 32",
         {{0, 0}, {80, 0}, {80 + 80 * std::cos(turn), 80 * std::sin(turn)}},
         32,
         renderer::SweptFringe::endCode(turn, true),
         64},
        {"right angle, width 8", {{0, 0}, {80, 0}, {80, 80}}, 8, 0, 0},
    };
    const Box clip = Box::unbounded();
    for (const auto& c : cases) {
        const V3 data[3] = {{c.w, 1, 0}, {c.w, 1, 80}, {c.w, 1, 160}};
        RecordingReceiver whole, rest, joined;
        const renderer::SweptFringe alone(whole, 1, true);
        SweptCurveRenderer(alone, 1, 1, &clip)
            .circularStroke(c.points.data(), 0.25f, data, dataTolerances, 2, c.w, 1.4f, 0.025f);
        const renderer::SweptFringe split(rest, 1, true, nullptr, &joined);
        SweptCurveRenderer(split, 1, 1, &clip)
            .circularStroke(c.points.data(), 0.25f, data, dataTolerances, 2, c.w, 1.4f, 0.025f);
        double before = 0, after = 0;
        for (const auto& t : whole.triangles())
            before += std::fabs(t.signedArea());
        for (const auto* r : {&rest, &joined})
            for (const auto& t : r->triangles())
                after += std::fabs(t.signedArea());
        EXPECT_NEAR(after, before, 1e-4 * before) << c.what;
        auto codes = [](const RecordingReceiver& r) {
            std::vector<float> out;
            for (const auto& f : r.flushes)
                for (std::size_t k = 2; k < f.indices.size(); k += 3)
                    out.push_back(f.vertices[8 * std::size_t(f.indices[k]) + 7]);
            return out;
        };
        for (const float code : codes(rest))
            EXPECT_EQ(code, 0.0f) << c.what;
        const std::vector<float> coded = codes(joined);
        EXPECT_EQ(coded.empty(), c.end == 0) << c.what;
        bool seen = false;
        for (const float code : coded) {
            ASSERT_GT(code, 0.0f) << c.what;
            int exponent = 0;
            const double fraction = std::frexp(double(code), &exponent) * 2 - 1;
            const auto bits = std::uint32_t(std::lround(fraction * 0x1p23));
            const int end = int(bits & 2047u), start = int(bits >> 11 & 2047u);
            seen = seen || end == c.end || start == c.end;
            if (c.runOn > 0) {
                EXPECT_EQ(std::ldexp(1.0f, exponent - 1), c.runOn) << c.what;
            }
        }
        EXPECT_EQ(seen, c.end != 0) << c.what;
    }
}

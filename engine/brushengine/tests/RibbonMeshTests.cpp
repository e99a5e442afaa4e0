/*
 * Checks the triangle meshes built for ribbon strokes by two generations of mesher, chosen by the
 * version key. Helper functions make straight, curved and folded point lists, and the shared
 * triangulate call turns them into meshes. A mesh is a series of rows with three vertices each,
 * the spine vertex first and then one on each side, so row r starts at vertex 3r and much of the
 * arithmetic here rests on that. Some tests call the static steps of the Stroker directly; others
 * check whole meshes by their indices or by drawn coverage.
 */
#include "MeshTestSupport.h"

#include <algorithm>
#include <set>

namespace {

using namespace brushengine_test;

// A version of 0 leaves the key out, which selects the first generation.
Parameters ribbon(double version, double width = 10)
{
    Parameters p;
    p["mode"] = "ended";
    p["width"].SetNumber(width);
    if (version) {
        p["version"].SetNumber(version);
    }
    return p;
}

std::vector<Vec2f> straight(int count, Vec2f start, float spacing)
{
    std::vector<Vec2f> points;
    for (int i = 0; i < count; ++i) {
        points.push_back({start.x + spacing * float(i), start.y});
    }
    return points;
}

// Angles are in radians. The arc must be at least one spacing long, or count is 1 and the division
// by count - 1 fails. A radius of 3 over half a turn is 9.42 long, so spacing 1 gives 10 points
// about 1.05 apart, with both ends included.
std::vector<Vec2f> arc(Vec2f centre, float radius, float from, float to, float spacing)
{
    std::vector<Vec2f> points;
    const int count = int(radius * (to - from) / spacing) + 1;
    for (int i = 0; i < count; ++i) {
        const float a = from + (to - from) * float(i) / float(count - 1);
        points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return points;
}

// A stroke along x that turns back on itself around a tight bend.
std::vector<Vec2f> hairpin()
{
    // Runs from x = 20 to 59 at y = 40, round a bend of radius 3, and back at y = 46. The bend
    // starts and ends where the straight parts do, so nearly equal points follow each other at
    // both joins. A half-width of 5 is larger than the radius, which makes the inner side fold.
    std::vector<Vec2f> points = straight(40, {20, 40}, 1);
    for (const Vec2f& p : arc({59, 43}, 3, -1.5707964f, 1.5707964f, 1)) {
        points.push_back(p);
    }
    for (int i = 0; i < 40; ++i) {
        points.push_back({59.0f - float(i), 46});
    }
    return points;
}

TEST(BrushRibbons, SinglePointRowsAndLength)
{
    Parameters p = ribbon(0);
    p["sourceaspect"].SetNumber(0.75);
    const auto first = triangulate(p, {{10, 10}});
    // The first generation makes 21 rows from a single point.
    EXPECT_EQ(first->vertices->size(), 21u * 3);
    EXPECT_FLOAT_EQ(first->ribbonLength, 0.75f);
    expectIndicesInPairs(*first);

    p["version"].SetNumber(2);
    const auto second = triangulate(p, {{10, 10}});
    // Three rows: start cap, the point, end cap. Each of the two gaps between rows takes four
    // triangles, hence 8 × 3 indices.
    EXPECT_EQ(second->vertices->size(), 9u);
    EXPECT_EQ(second->indices->size(), 8u * 3);
    EXPECT_FLOAT_EQ(second->ribbonLength, 0.75f);
    const auto& v = *second->vertices;
    EXPECT_EQ(v[0].uv.x, 0); // the start cap
    // The cap lies half a width before the point: 10 - 5 = 5. Its first side vertex is a further 5
    // away across the stroke, at {5, 5}.
    EXPECT_EQ(v[0].position, (Vec2f{5, 10}));
    EXPECT_EQ(v[1].uv.y, 0); // with vflip the first side has v = 0
    EXPECT_EQ(v[2].uv.y, 1);
    EXPECT_EQ(v[1].position, (Vec2f{5, 5}));
}

TEST(BrushRibbons, MesherFollowsModeAndVersion)
{
    EXPECT_EQ(triangulate(ribbon(0), {{1, 1}})->vertices->size(), 63u);
    EXPECT_EQ(triangulate(ribbon(2), {{1, 1}})->vertices->size(), 9u);
    EXPECT_EQ(triangulate(ribbon(3), {{1, 1}})->vertices->size(), 9u);
    Parameters vector = ribbon(0);
    vector["mode"] = "vector";
    // Vector mode without a version uses the same mesher as the ribbon, with 21 rows of 3.
    EXPECT_EQ(triangulate(vector, {{1, 1}})->vertices->size(), 63u);

    // No key gives mode 0: an unknown text reads as "ended". A stroker never set up has mode 0 and meshes
    // nothing.
    Parameters unknown = ribbon(0);
    unknown["mode"] = "dots";
    EXPECT_EQ(triangulate(unknown, {{1, 1}})->vertices->size(), 63u);
    Stroker idle;
    EXPECT_EQ(idle.mode(), kStrokeModeNone);
    SplitMesh mesh;
    idle.Triangulate({{1, 1}, {5, 5}}, {0, 0}, {}, {}, {}, {}, mesh);
    EXPECT_TRUE(mesh.vertices->empty());
    EXPECT_EQ(mesh.TotalIndices(), 0u);
    EXPECT_TRUE(triangulate(ribbon(2), {})->vertices->empty());
    EXPECT_TRUE(triangulate(ribbon(0), {})->vertices->empty());
}

TEST(BrushRibbons, SecondGenerationInsertsRowsWhereSidesTravel)
{
    // Constant half-width 5, points 1 apart: no rows inserted.
    const auto even = triangulate(ribbon(2), straight(50, {0, 0}, 1));
    // 50 points and two caps make 52 rows.
    EXPECT_EQ(even->vertices->size(), 3u * 52);

    // A side travelling 30 units (M = 900, c = 5) gets rows at 1/6 … 4/6.
    const auto mesh = triangulate(ribbon(2), {{0, 0}, {30, 0}});
    // Eight rows: two caps, two points and four inserted ones.
    ASSERT_EQ(mesh->vertices->size(), 3u * 8);
    const auto& v = *mesh->vertices;
    for (int l = 1; l <= 4; ++l) {
        // Row 0 is the cap and row 1 the first point, so inserted row l is row 1 + l. They lie at
        // x = 5, 10, 15 and 20, and the last gap up to 30 is twice as wide.
        EXPECT_NEAR(v[3 * (1 + l)].position.x, 30.0f * float(l) / 6, 1e-4f) << l;
    }
    EXPECT_EQ(v[3 * 6].position, (Vec2f{30, 0}));
    expectIndicesInPairs(*mesh);
}

TEST(BrushRibbons, FirstGenerationRunsAndHelpers)
{
    const auto points = straight(30, {0, 0}, 1);
    // These arrays run parallel to the points, with one entry for each.
    std::vector<Vec2f> D(points.size(), Vec2f{1, 0});
    std::vector<float> W(points.size(), 5), L;
    for (std::size_t i = 0; i < points.size(); ++i) {
        L.push_back(float(i));
    }
    std::vector<Stroker::Run> runs;
    EXPECT_EQ(Stroker::ComputeSplits(points, D, W, L, runs), 1u);
    EXPECT_EQ(runs, (std::vector<Stroker::Run>{{0, 30}}));

    // A hairpin of half-width 0.05 never splits; with half-width 5 it does.
    const auto bend = hairpin();
    Stroker stroker;
    stroker.Setup(ribbon(0));
    std::vector<Vec2f> bendD;
    std::vector<float> bendW, O, bendL;
    std::vector<ColorRGBA8> C;
    // Produces the per-point arrays that ComputeSplits takes, so the splits are tested on values
    // from a real stroke.
    stroker.PreTriangulate(bend, {}, std::vector<float>(bend.size(), 0), {}, {}, bendD, bendW, O, bendL, C);
    // Emptied before each call so that the list holds the runs of that call alone.
    runs.clear();
    EXPECT_GT(Stroker::ComputeSplits(bend, bendD, bendW, bendL, runs), 1u);
    runs.clear();
    EXPECT_EQ(Stroker::ComputeSplits(bend, bendD, std::vector<float>(bend.size(), 0.05f), bendL, runs), 1u);
    runs.clear();
    EXPECT_EQ(Stroker::ComputeSplits({{1, 1}}, {{1, 0}}, {5}, {0}, runs), 1u);
    EXPECT_EQ(runs, (std::vector<Stroker::Run>{{0, 1}}));

    // Sides moving three times as far as the spine: ratio 9 gives 4.
    EXPECT_EQ(Stroker::CheckNeedSubdiv({0, 0}, {1, 0}, {0, 1}, {0, -2}), 4);
    // Equal offsets mean that the sides move exactly as far as the spine, so no rows are needed.
    EXPECT_EQ(Stroker::CheckNeedSubdiv({0, 0}, {1, 0}, {0, 1}, {0, 1}), 0);
    // The offset changes by 20 over a spine step of 1, a squared ratio of 400, yet the result is
    // only 8.
    EXPECT_EQ(Stroker::CheckNeedSubdiv({0, 0}, {1, 0}, {0, 10}, {0, -10}), 8);
    // Points that coincide must give 0, although the spine length in the ratio is 0 as well.
    EXPECT_EQ(Stroker::CheckNeedSubdiv({0, 0}, {0, 0}, {0, 0}, {0, 0}), 0);

    std::vector<PreVertex> out;
    const PreVertex a{{0, 0}, {0, 1}, 0, 1, {0, 0, 0, 255}}, b{{3, 0}, {0, 4}, 3, 4, {255, 255, 255, 255}};
    // Counts of 0 and 1 add no rows.
    Stroker::SlerpOnSpine(a, b, 0, out);
    Stroker::SlerpOnSpine(a, b, 1, out);
    EXPECT_TRUE(out.empty());
    // A count of 2 adds one row, a third of the way along: x = 3 / 3 = 1 and half-width = 1 + 3 /
    // 3 = 2. The offset keeps the length of that half-width.
    Stroker::SlerpOnSpine(a, b, 2, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].position.x, 1);
    EXPECT_FLOAT_EQ(out[0].halfWidth, 2);
    EXPECT_FLOAT_EQ(out[0].offset.y, 2);
    EXPECT_EQ(out[0].color.r, 84); // x = 85: (255 × 85) >> 8
}

TEST(BrushRibbons, FirstGenerationChunkBudget)
{
    const std::vector<PreVertex> rows(4096, PreVertex{{0, 0}, {0, 1}, 0, 1, {}});
    // 4096 rows need 12288 vertices. With 53247 already held the total is 65535 and still fits in
    // the pair; one more and the chunk must go into a new pair.
    for (std::size_t held : {65535u - 12288u, 65535u - 12288u + 1}) {
        SplitMesh mesh;
        // Only the number of held vertices matters, so they are left with default contents.
        mesh.vertices->resize(held);
        Stroker::MeshSpine(rows.data(), rows.size(), false, mesh, 0, 1);
        EXPECT_EQ(mesh.vertexArrays.size(), held > 65535u - 12288u ? 2u : 1u) << held;
        // The vertices pointer follows the current pair. A new pair holds this chunk alone, 12288
        // vertices, which divides by 3.
        EXPECT_EQ(mesh.vertices->size() % 3, held > 65535u - 12288u ? 0u : held % 3);
        expectIndicesInPairs(mesh);
    }
}

TEST(BrushRibbons, FixCornerStraightensFoldedSides)
{
    // Five rows whose first side folds over rows 1 and 2.
    std::vector<PreVertex> rows;
    const float xs[] = {0, 1, 2, 3, 4};
    const float sideX[] = {0, 3, 2.5f, 1.5f, 4};
    for (int r = 0; r < 5; ++r) {
        // The offset is relative to the spine, so subtracting the spine's x puts the first side at
        // sideX: in row 1, 1 + 2 = 3.
        rows.push_back({{xs[r], 0}, {sideX[r] - xs[r], 2}, 0, 2, {}});
    }
    SplitMesh mesh;
    Stroker::MeshSpine(rows.data(), rows.size(), true, mesh, 0, 1);
    const auto& v = *mesh.vertices;
    ASSERT_EQ(v.size(), 15u);
    // The folded first-side vertices now lie on the line between the good ones before and after.
    const Vec2f a = v[1].position, e = v[3 * 4 + 1].position;
    for (int r = 1; r < 4; ++r) {
        const Vec2f p = v[3 * r + 1].position;
        // The cross product is 0 when p lies on the line through a and e.
        EXPECT_NEAR(Cross(e - a, p - a), 0, 1e-4f) << r;
    }
    EXPECT_EQ(v[3 * 4 + 1].position, (Vec2f{4, 2}));
}

TEST(BrushRibbons, SecondGenerationHairpinSkipsFoldedSide)
{
    Parameters p = ribbon(2);
    const auto points = hairpin();
    const auto mesh = triangulate(p, points);
    expectIndicesInPairs(*mesh);
    const auto& v = *mesh->vertices;
    std::set<std::uint16_t> used(mesh->indices->begin(), mesh->indices->end());
    std::vector<std::size_t> skipped;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Multiples of 3 are spine vertices, so only unused side vertices are collected.
        if (i % 3 != 0 && !used.count(std::uint16_t(i))) {
            skipped.push_back(i);
        }
    }
    ASSERT_FALSE(skipped.empty());
    // Only inner side vertices around the bend are left out; every spine vertex is used.
    for (std::size_t i : skipped) {
        // i / 3 * 3 rounds down to the spine vertex of the same row: 100 becomes 99. The bend
        // starts at x = 59, so the skipped rows must lie close to it.
        EXPECT_GT(v[i / 3 * 3].position.x, 45) << i;
    }
    for (std::size_t i = 0; i < v.size(); i += 3) {
        EXPECT_TRUE(used.count(std::uint16_t(i))) << i;
    }
    // Large enough for the whole stroke, which reaches x = 59 + 3 + 5 = 67 and y = 46 + 5 = 51.
    Coverage coverage(100, 80);
    fillMesh(*mesh, coverage);
    writeForInspection("brushengine_hairpin_v2", coverage, nullptr, mesh.get(), 8);

    p["version"].SetNumber(1);
    const auto first = triangulate(p, points);
    expectIndicesInPairs(*first);
    Coverage firstCoverage(100, 80);
    fillMesh(*first, firstCoverage);
    writeForInspection("brushengine_hairpin_v1", firstCoverage, nullptr, first.get(), 8);
}

TEST(BrushRibbons, ChunksShareOneRow)
{
    // 4998 points and two caps make 5000 rows: chunks of 4096 and 905 rows, the second starting with the
    // first's last row.
    const auto mesh = triangulate(ribbon(2), straight(4998, {0, 0}, 1));
    ASSERT_EQ(mesh->vertexArrays.size(), 1u);
    const auto& v = *mesh->vertices;
    // The shared row is stored twice, giving 5001 rows for 5000 distinct ones.
    ASSERT_EQ(v.size(), 3u * (4096 + 905));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(v[3 * 4096 + k].position, v[3 * 4095 + k].position);
        EXPECT_EQ(v[3 * 4096 + k].uv, v[3 * 4095 + k].uv);
    }
    // Each chunk has one gap fewer than rows. 4095 + 904 = 4999 gaps, the same as for 5000 rows in
    // one piece, so the repeated row adds no triangles.
    EXPECT_EQ(mesh->TotalIndices(), 3u * 4 * (4095 + 904));
}

TEST(BrushRibbons, LongStrokesKeepIndicesInTheirPairs)
{
    std::vector<Vec2f> points;
    for (int i = 0; i < 100000; ++i) {
        const float x = float(i) * 0.7f;
        // A slow wide wave with a fast small one on top gives bends of varying tightness along the
        // stroke. At three vertices per point, 100000 points cannot fit in a few 16-bit pairs.
        points.push_back({x, 300 * std::sin(x / 80) + 20 * std::sin(x / 3)});
    }
    for (double version : {1.0, 2.0}) {
        SCOPED_TRACE(version);
        Parameters p = ribbon(version);
        p["split"] = "hard";
        const auto mesh = triangulate(p, points);
        EXPECT_GT(mesh->vertexArrays.size(), 2u);
        expectIndicesInPairs(*mesh);
    }
    Parameters splat = ribbon(2);
    splat["mode"] = "splat";
    // Splats take another meshing path, which has to keep to the same index limit.
    splat["spacing"].SetNumber(1);
    const auto mesh = triangulate(splat, points);
    EXPECT_GT(mesh->vertexArrays.size(), 2u);
    expectIndicesInPairs(*mesh);
}

// The minimum is the lowest accepted overlap ratio between the mesh and cairo's stroke, where 1 is
// a perfect match.
struct CoverageCase {
    const char* name;
    double version;
    std::vector<Vec2f> points;
    double minimum;
};

TEST(BrushRibbons, CoverageMatchesCairoStroking)
{
    const CoverageCase cases[] = {
        {"brushengine_straight_v2", 2, straight(161, {20, 50}, 1), 0.99},
        {"brushengine_straight_v1", 1, straight(161, {20, 50}, 1), 0.99},
        {"brushengine_arc_v2", 2, arc({100, 100}, 60, 3.3f, 6.0f, 1), 0.99},
        {"brushengine_arc_v1", 1, arc({100, 100}, 60, 3.3f, 6.0f, 1), 0.98},
    };
    for (const CoverageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mesh = triangulate(ribbon(c.version, 20), c.points);
        // Both shapes stay inside 200 × 200: the straight stroke spans x = 10 to 190 with its
        // caps, and the arc reaches at most 60 + 10 = 70 from the centre.
        Coverage ours(200, 200), theirs(200, 200);
        fillMesh(*mesh, ours);
        strokePolyline(c.points, 20, theirs);
        const double iou = intersectionOverUnion(ours, theirs);
        // EXPECT rather than ASSERT lets the test go on, so the picture is written for a failing
        // case too.
        EXPECT_GE(iou, c.minimum);
        writeForInspection(c.name, ours, &theirs, nullptr, 3);
    }
}

} // namespace

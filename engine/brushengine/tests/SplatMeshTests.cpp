/*
 * Runs triangulation in splat mode and checks the mesh that comes out: where the splats land, how
 * their corners are laid out and coloured, and when a new vertex array starts. A splat is five
 * vertices, four corners and then the centre, with twelve indices. Most tests therefore reduce a
 * mesh to its centres and compare those. Parameters start from one width-10 brush and are changed
 * per test. Two tests drive a Stroker directly, to reuse it across calls or to feed it ready-made
 * particles.
 */
#include "MeshTestSupport.h"

namespace {

using namespace brushengine_test;

std::vector<Vec2f> straight(int count, float length)
{
    std::vector<Vec2f> points;
    for (int i = 0; i < count; ++i) {
        // count must be at least 2, as the step divides by count − 1. With 11 points over 100
        // units they lie 10 apart, the last exactly at 100.
        points.push_back({length * float(i) / float(count - 1), 0});
    }
    return points;
}

Parameters splatBrush()
{
    Parameters p;
    p["mode"] = "splat";
    p["width"].SetNumber(10);
    return p;
}

std::vector<Vec2f> centres(const SplitMesh& mesh)
{
    std::vector<Vec2f> out;
    for (const auto& pair : mesh.vertexArrays) {
        // The centre is the fifth vertex of each splat, so the walk starts at 4 and steps by 5.
        // This only works on meshes made of splats alone, and it restarts for each array because a
        // splat is not split across two.
        for (std::size_t i = 4; i < pair->size(); i += 5) {
            out.push_back((*pair)[i].position);
        }
    }
    return out;
}

TEST(BrushSplats, WalkTheStrokeByArcLength)
{
    const auto mesh = triangulate(splatBrush(), straight(11, 100));
    const auto c = centres(*mesh);
    // Splats sit at 0, 10, … 90. The stroke's end at 100 gets none, so 100 units give ten and not
    // eleven.
    ASSERT_EQ(c.size(), 10u);
    for (std::size_t i = 0; i < c.size(); ++i) {
        EXPECT_NEAR(c[i].x, 10 * float(i), 1e-4f);
        EXPECT_EQ(c[i].y, 0);
    }
    EXPECT_EQ(mesh->indices->size(), 10u * 12);
    expectIndicesInPairs(*mesh);

    // Five vertices and four triangles about the centre; with vflip the corner c − A − B has uv (0, 1).
    const auto& v = *mesh->vertices;
    EXPECT_EQ(v[0].position, (Vec2f{-5, 5}));
    EXPECT_EQ(v[0].uv, (Vec2f{0, 1}));
    EXPECT_EQ(v[2].position, (Vec2f{5, -5}));
    EXPECT_EQ(v[2].uv, (Vec2f{1, 0}));
    EXPECT_EQ(v[4].uv, (Vec2f{0.5f, 0.5f}));
    // A corner lies 5 units off the centre on both axes, so its distance is √(25 + 25). The centre
    // has distance 0 and carries that same corner distance as its width.
    EXPECT_FLOAT_EQ(v[0].distance, std::sqrt(50.0f));
    EXPECT_EQ(v[4].distance, 0);
    EXPECT_FLOAT_EQ(v[4].width, std::sqrt(50.0f));
    EXPECT_EQ(std::vector<std::uint16_t>(mesh->indices->begin(), mesh->indices->begin() + 12),
              (std::vector<std::uint16_t>{0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}));

    Parameters p = splatBrush();
    p["vflip"].SetBoolean(false);
    p["addcolor"].SetNumber(0x01020304);
    const auto unflipped = triangulate(p, straight(11, 100));
    EXPECT_EQ((*unflipped->vertices)[0].uv, (Vec2f{0, 0}));
    // The packed number holds the first channel in its lowest byte, so 0x01020304 unpacks to 4, 3,
    // 2, 1.
    EXPECT_EQ((*unflipped->vertices)[0].addColor, (ColorRGBA8{4, 3, 2, 1}));
}

TEST(BrushSplats, StepsNeverBelowHalfAUnit)
{
    Parameters p = splatBrush();
    p["spacing"].SetNumber(1);
    const auto c = centres(*triangulate(p, straight(11, 100)));
    // With the step held at 0.5, 100 units give 200 splats, at 0 to 99.5.
    ASSERT_EQ(c.size(), 200u);
    EXPECT_NEAR(c[1].x - c[0].x, 0.5f, 1e-5f);
}

TEST(BrushSplats, JitterIsReproducibleStreamByStream)
{
    Parameters p = splatBrush();
    p["version"].SetNumber(2);
    p["randseed"].SetNumber(99);
    p["randposition"].SetNumber(50);
    p["randsize"].SetNumber(30);
    p["randopacity"].SetNumber(40);
    const auto points = straight(30, 200);

    Stroker stroker;
    stroker.Setup(p);
    SplitMesh first, second;
    const std::vector<float> speeds(points.size(), 0);
    stroker.Triangulate(points, speeds, {}, {}, {}, {}, first);
    // The second run on the same Stroker must repeat the first, so no random state may carry over
    // from one call to the next.
    stroker.Triangulate(points, speeds, {}, {}, {}, {}, second);
    ASSERT_EQ(first.vertices->size(), second.vertices->size());
    for (std::size_t i = 0; i < first.vertices->size(); ++i) {
        EXPECT_EQ((*first.vertices)[i].position, (*second.vertices)[i].position);
        EXPECT_EQ((*first.vertices)[i].multiplyColor, (*second.vertices)[i].multiplyColor);
    }
    const auto plain = centres(*triangulate(splatBrush(), points));
    const auto scattered = centres(first);
    ASSERT_FALSE(scattered.empty());
    EXPECT_NE(scattered[1], plain[1]);

    // Turning rotation jitter on draws from its own stream only: the scatter stays where it was.
    Parameters rotated = p;
    rotated["randrotation"].SetNumber(45);
    const auto turned = triangulate(rotated, points);
    EXPECT_EQ(centres(*turned), scattered);
    // The centres agree while a corner has moved, which shows that the rotation did take effect.
    EXPECT_NE((*turned->vertices)[0].position, (*first.vertices)[0].position);

    // A different seed scatters differently; below version 2 the seed is 0 whatever the key says.
    Parameters other = p;
    other["randseed"].SetNumber(100);
    EXPECT_NE(centres(*triangulate(other, points)), scattered);
    Parameters v1 = p, v1zero = p;
    v1["version"].SetNumber(1);
    v1zero["version"].SetNumber(1);
    v1zero["randseed"].SetNumber(0);
    EXPECT_EQ(centres(*triangulate(v1, points)), centres(*triangulate(v1zero, points)));
}

TEST(BrushSplats, ShortStrokesGiveOneSplatInTheStrokerColour)
{
    Parameters p = splatBrush();
    p["color"].SetNumber(0xFF0000FFu);
    p["opacity"].SetNumber(50);
    const std::vector<ColorRGBA8> colors{{0, 255, 0, 255}, {0, 255, 0, 255}};
    const auto mesh = triangulate(p, {{5, 5}, {30, 5}}, {}, colors);
    // The two points are 25 units apart, room for several width-10 splats, yet one splat comes
    // out, at the first point. It takes the brush colour and ignores the green per-point colours;
    // opacity 50 turns alpha 255 into 127.5, cut to 127.
    ASSERT_EQ(mesh->vertices->size(), 5u);
    EXPECT_EQ((*mesh->vertices)[4].position, (Vec2f{5, 5}));
    EXPECT_EQ((*mesh->vertices)[4].multiplyColor, (ColorRGBA8{255, 0, 0, 127}));
    EXPECT_EQ(triangulate(p, {{5, 5}})->vertices->size(), 5u);
    EXPECT_TRUE(triangulate(p, {})->vertices->empty());

    // Longer strokes blend the per-point colours instead.
    const std::vector<ColorRGBA8> three{{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}};
    const auto walked = triangulate(p, {{0, 0}, {20, 0}, {40, 0}}, {}, three);
    EXPECT_EQ((*walked->vertices)[4].multiplyColor, (ColorRGBA8{0, 255, 0, 127}));
}

TEST(BrushSplats, NewPairBeforeTheSixteenBitLimit)
{
    Stroker stroker;
    stroker.Setup(splatBrush());
    SplitMesh mesh;
    // Each splat takes one centre and two axis vectors, hence the doubled length of axes. The
    // count is one splat more than an array can hold, so exactly one spills over.
    const std::vector<Vec2f> centres(13108, Vec2f{1, 1}), axes(2 * 13108, Vec2f{1, 0});
    const std::vector<ColorRGBA8> colors(13108);
    stroker.TriangulateParticles4Tri(centres, axes, colors, colors, mesh);
    // 13107 splats fill 65535 vertices; a pair holding 65531 or more takes no further splat.
    ASSERT_EQ(mesh.vertexArrays.size(), 2u);
    EXPECT_EQ(mesh.vertexArrays[0]->size(), 65535u);
    EXPECT_EQ(mesh.vertexArrays[1]->size(), 5u);
    EXPECT_EQ(mesh.TotalIndices(), 13108u * 12);
    expectIndicesInPairs(mesh);
}

} // namespace

/*
 * Exercises the text and base64 forms of curves and sample data in both directions. Writing
 * streams a const_path or const_pathdata into memory through text(); reading runs PathValue or
 * PathDataValue over a C string, with readError() turning a thrown error into its message. Some
 * tests parse what was just written and compare it with the input. Others hold one direction
 * against literal strings, so a mistake shared by writer and reader would still show.
 */
#include "engine/graphics/xml/XMLPathData.h"

#include "engine/base/streams/MemorySink.h"
#include "engine/graphics/xml/XMLStream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace graphics::xml;
using P2 = geom::Vector<2, float>;
using P3 = geom::Vector<3, float>;

namespace {

const geom::Affinity<float>& I = geom::Affinity<float>::identity();

template <class T> std::string text(const T& value)
{
    // The sink is read while the stream is still alive, so operator<< has to have delivered all
    // its bytes by the time it returns.
    base::MemorySink sink;
    Stream stream(sink);
    stream << value;
    return std::string(reinterpret_cast<const char*>(sink.ptr()), sink.size());
}

shapes::Curve curve(int degree, std::vector<P2> points)
{
    shapes::Curve c;
    c.degree = degree;
    c.points = std::move(points);
    return c;
}

// Returns the message of a std::logic_error or a type derived from it, and "" when nothing is
// thrown. Any other exception passes through and fails the test.
std::string readError(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(PathData, TextFormIsRead)
{
    struct Case {
        const char* text;
        std::vector<shapes::Curve> curves;
        const char* error;
    };
    // A path that mixes lines and cubics is read as one cubic curve: the line from (0, 0) to (10,
    // 10) becomes the control points (0, 0), (0, 0), (10, 10), (10, 10). Z adds no point, and only
    // a new M may follow it. Text that opens with a small "m" gives an empty path without an
    // error, while a small "l" after a valid "M" throws.
    const Case cases[] = {
        {"M0 0 10 10 20 20", {curve(1, {{0, 0}, {10, 10}, {20, 20}})}, ""},
        {"M0 0L10 10C20 20 30 30 40 40",
         {curve(3, {{0, 0}, {0, 0}, {10, 10}, {10, 10}, {20, 20}, {30, 30}, {40, 40}})},
         ""},
        {"M0 0C1 1 2 2 3 3L4 4", {curve(3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {3, 3}, {4, 4}, {4, 4}})}, ""},
        {"M0 0L10 10ZM5 5", {curve(1, {{0, 0}, {10, 10}}), curve(1, {{5, 5}})}, ""},
        {"M0 0L1 1M2 2", {curve(1, {{0, 0}, {1, 1}}), curve(1, {{2, 2}})}, ""},
        {" M0,0 L10,10 ", {curve(1, {{0, 0}, {10, 10}})}, ""},
        {"m0 0l5 5", {}, ""},
        {"", {}, ""},
        {"M0 0L10 10ZL5 5", {}, "Unexpected path data"},
        {"M0 0l5 5", {}, "Invalid point data"},
        {"M0", {}, "Invalid point data"},
    };
    for (const auto& c : cases) {
        shapes::Path path;
        EXPECT_EQ(readError([&] { PathValue(c.text).parse(path, I); }), c.error) << c.text;
        // After an expected error the contents of the path are left unchecked.
        if (*c.error) {
            continue;
        }
        // A differing count has to end the test here, since the loop indexes both lists by the
        // size of path.
        ASSERT_EQ(path.size(), c.curves.size()) << c.text;
        for (std::size_t i = 0; i < path.size(); ++i) {
            EXPECT_EQ(path[i].degree, c.curves[i].degree) << c.text;
            EXPECT_EQ(path[i].points, c.curves[i].points) << c.text;
        }
    }
}

TEST(PathData, TextIsWrittenThroughTheTransform)
{
    shapes::Path path;
    path.push_back(curve(1, {{10, 20}, {30, 40}, {50, 60}}));
    EXPECT_EQ(text(const_path{path, I, false}), "M10 20L30 40 50 60");

    // Every further point has one leading blank, whether it goes in a group of four or alone.
    shapes::Path cubic;
    cubic.push_back(curve(3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}));
    cubic.push_back(curve(2, {{0.5f, 1}}));
    cubic.push_back(curve(1, {}));
    const geom::Affinity<float> flip{1, 0, 0, -1, -1, 10}; // the writer's W for xmin 1, ymax 10
    // The flip maps (x, y) to (x - 1, 10 - y), so (6, 6) ends the cubic as "5 4". The single point
    // of the second curve goes out as a bare move, (0.5, 1) becoming "M-0.5 9", and the curve
    // without points leaves no text.
    EXPECT_EQ(text(const_path{cubic, flip, false}), "M-1 10C0 9 1 8 2 7 3 6 4 5 5 4M-0.5 9");

    shapes::Path raised;
    // Reading applies the transform it is given to each point, so the inverse undoes the writer's
    // flip: (3, 3) comes back as (3 + 1, 10 - 3) = (4, 7).
    PathValue("M0 0C1 1 2 2 3 3").parse(raised, flip.inverse());
    EXPECT_EQ(raised[0].points[3], (P2{4, 7}));

    // A degree-2 curve goes out as "C" and cannot come back as itself.
    shapes::Path quad;
    quad.push_back(curve(2, {{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(text(const_path{quad, I, false}), "M0 0C1 1 2 2");
    // "C" takes its points in threes, and the two after the move fall one short.
    EXPECT_EQ(readError([&] {
                  shapes::Path back;
                  PathValue("M0 0C1 1 2 2").parse(back, I);
              }),
              "Invalid point data");
}

TEST(PathData, NaNRunsAreFilledFromTheirNeighbours)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<P2> in, out;
    };
    // One NaN coordinate makes the whole point count as missing, so its good coordinate is
    // replaced too. A run between two good points is spaced evenly: two points between 0 and 4
    // land on 4/3 and 8/3. A run at either end copies the nearest good point, and a curve with no
    // good point becomes zeros.
    const Case cases[] = {
        {{{0, 0}, {nan, 1}, {nan, 2}, {4, 4}}, {{0, 0}, {4.f / 3, 4.f / 3}, {8.f / 3, 8.f / 3}, {4, 4}}},
        {{{nan, 0}, {1, nan}, {2, 3}}, {{2, 3}, {2, 3}, {2, 3}}},
        {{{2, 3}, {nan, 0}}, {{2, 3}, {2, 3}}},
        {{{nan, nan}, {nan, 1}}, {{0, 0}, {0, 0}}},
    };
    for (const auto& c : cases) {
        shapes::Path path;
        path.push_back(curve(1, c.in));
        const std::string t = text(const_path{path, I, false});
        shapes::Path back;
        PathValue(t.c_str()).parse(back, I);
        ASSERT_EQ(back.size(), 1u) << t;
        ASSERT_EQ(back[0].points.size(), c.out.size()) << t;
        for (std::size_t i = 0; i < c.out.size(); ++i) {
            // Eight significant digits do not bring every float back exactly, so the comparison
            // allows a few units in the last place.
            EXPECT_FLOAT_EQ(back[0].points[i].c[0], c.out[i].c[0]) << t << " point " << i;
            EXPECT_FLOAT_EQ(back[0].points[i].c[1], c.out[i].c[1]) << t << " point " << i;
        }
    }
    // The binary form keeps NaN as it is.
    shapes::Path path;
    path.push_back(curve(1, {{nan, 1}, {2, 3}}));
    const std::string b = text(const_path{path, I, true});
    shapes::Path back;
    PathValue(b.c_str()).parse(back, I);
    EXPECT_TRUE(std::isnan(back[0].points[0].c[0]));
}

TEST(PathData, BinaryFormRoundTripsBitForBit)
{
    shapes::Path path;
    // These values lose something when rounded or normalised: a negative zero, a subnormal, a
    // number near the top of the range and the float right after 1.
    path.push_back(curve(3, {{0.1f, -0.0f}, {1e-38f, 3e38f}, {std::nextafter(1.f, 2.f), 1.f / 3}, {-7, 8}}));
    path.push_back(curve(1, {{5, 6}}));
    path.push_back(curve(1, {}));
    // The binary writer does not apply the transform: the points below match the input although
    // this one would double and shift them.
    const geom::Affinity<float> ignored{2, 0, 0, 2, 9, 9};
    const std::string t = text(const_path{path, ignored, true});
    EXPECT_EQ(t.rfind("(base64)3,", 0), 0u) << t;
    // The curve without points still gets its record, a degree and a comma with no data, so the
    // curve count survives the round trip.
    EXPECT_EQ(t.substr(t.size() - 4), ";1,;") << t;
    shapes::Path back;
    PathValue(t.c_str()).parse(back, I);
    ASSERT_EQ(back.size(), path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_EQ(back[i].degree, path[i].degree);
        ASSERT_EQ(back[i].points.size(), path[i].points.size());
        for (std::size_t k = 0; k < path[i].points.size(); ++k) {
            for (int c = 0; c < 2; ++c) {
                // Bits are compared because -0.0f == 0.0f would hide a lost sign.
                EXPECT_EQ(std::bit_cast<std::uint32_t>(back[i].points[k].c[c]),
                          std::bit_cast<std::uint32_t>(path[i].points[k].c[c]));
            }
        }
    }
    // Little-endian floats: 1.0f is 00 00 80 3F.
    shapes::Path one;
    one.push_back(curve(1, {{1, 1}}));
    // One point is two floats, 8 bytes, which base64 turns into 12 characters with one "=" of
    // padding.
    EXPECT_EQ(text(const_path{one, I, true}), "(base64)1,AACAPwAAgD8=;");
    shapes::Path empty;
    EXPECT_EQ(text(const_path{empty, I, true}), "(base64)");
}

TEST(PathData, BinaryRecordsAreChecked)
{
    // Four points are one cubic segment; five are not; degree 2 is not stored.
    const auto points = [](int n) {
        // The degree is cut off so that a case can put another one in front of the same points.
        // Base64 has no comma, so the first comma found is the one after the degree.
        shapes::Path p;
        p.push_back(curve(1, std::vector<P2>(std::size_t(n), P2{1, 2})));
        std::string t = text(const_path{p, I, true});
        return t.substr(t.find(',')); // ",<base64>;"
    };
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"(base64)3" + points(4), ""},
        {"(base64)3" + points(5), "Unexpected path data"},
        {"(base64)2" + points(3), "Unexpected path data"},
        {"(base64)x,;", "Unexpected path data"},
        {"(base64)1" + points(2).substr(0, points(2).size() - 3), ""}, // a partial point is dropped
    };
    for (const auto& c : cases) {
        shapes::Path path;
        EXPECT_EQ(readError([&] { PathValue(c.text.c_str()).parse(path, I); }), c.error) << c.text;
    }
}

// A curve longer than the writer's buffer goes out whole, each number as printf's "%.8g" writes it.
TEST(PathData, LongCurvesAreWrittenWhole)
{
    const auto printed = [](float value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.8g", double(value));
        return std::string(buffer);
    };
    shapes::Path path;
    shapes::PathData data;
    data.dimension = 3;
    std::string expectedPath, expectedData;
    // One point gives only the "M" part, two add the "C", and 3000 add the long run of
    // blank-separated points. The writer does not ask for whole cubic segments: 3000 is not of the
    // form 3n + 1.
    for (const int points : {1, 2, 3000}) {
        shapes::Curve c{3, {}};
        shapes::CurveData d{3, {}};
        for (int i = 0; i < points; ++i) {
            const float x = -1023.4567f + float(i) * 0.731f, y = 0.00012345678f * float(i + 1);
            c.points.push_back({x, y});
            d.values.push_back({y, x, float(i)});
            const char* before = i == 0 ? "M" : i == 1 ? "C" : " ";
            expectedPath += before + printed(x) + " " + printed(y);
            expectedData += before + printed(y) + " " + printed(x) + " " + printed(float(i));
        }
        path.push_back(c);
        data.curves.push_back(d);
    }
    // Keeps the test meaningful: if the curves are shortened, this fails before the comparison
    // passes on text too short to matter.
    ASSERT_GT(expectedPath.size(), 3 * 4096u);
    EXPECT_EQ(text(const_path{path, I, false}), expectedPath);
    EXPECT_EQ(text(const_pathdata{data, false}), expectedData);
}

TEST(PathData, SampleData)
{
    shapes::PathData data;
    data.dimension = 2;
    // The third component is 9 throughout, so a writer that ignored the dimension would show it in
    // the text.
    data.curves.push_back({1, {{1, 2, 9}, {3, 4, 9}, {5, 6, 9}, {7, 8, 9}, {9, 10, 9}, {11, 12, 9}, {13, 14, 9}}});
    EXPECT_EQ(text(const_pathdata{data, false}), "M1 2L3 4 5 6 7 8 9 10 11 12 13 14");
    data.dimension = 1;
    EXPECT_EQ(text(const_pathdata{data, false}).substr(0, 8), "M1L3 5 7");

    struct Case {
        const char* text;
        int dimension;
        const char* error;
    };
    // Sample text takes blanks between numbers but no commas, unlike path text. A sample needs as
    // many numbers as the dimension, and the dimensions 0, 4 and -1 are refused although the text
    // itself is well formed.
    const Case cases[] = {
        {"M1 2 3", 3, ""},
        {"M1,2,3", 3, "Invalid attribute data"},
        {"M1 2", 3, "Invalid attribute data"},
        {"M1 2 3", 0, "Invalid Sample Data"},
        {"M1 2 3", 4, "Invalid Sample Data"},
        {"M1 2 3", -1, "Invalid Sample Data"},
    };
    for (const auto& c : cases) {
        shapes::PathData back;
        EXPECT_EQ(readError([&] { PathDataValue(c.text).parse(back, c.dimension); }), c.error) << c.text;
    }
    shapes::PathData three;
    PathDataValue("M1 2 3").parse(three, 3);
    ASSERT_EQ(three.curves.size(), 1u);
    EXPECT_EQ(three.curves[0].values, (std::vector<P3>{{1, 2, 3}}));

    // Binary samples carry all three components whatever the dimension.
    const std::string b = text(const_pathdata{data, true});
    shapes::PathData back;
    PathDataValue(b.c_str()).parse(back, 1);
    EXPECT_EQ(back.dimension, 1);
    ASSERT_EQ(back.curves.size(), 1u);
    // data still has dimension 1 from the text check above, yet the second and third components
    // return as well. The dimension of back comes from the argument to parse.
    EXPECT_EQ(back.curves[0].values, data.curves[0].values);
}

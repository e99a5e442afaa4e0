/*
 * Checks the geometry behind drawing along the ruler: the map from a rectangle to a quadrilateral,
 * the pieces of a shape's outline that a stroke follows, the bumpers on it, where and when a
 * stroke may start, and the stamped shape. The tracing tests share one sequence: the ruler goes
 * down, beginDrawingUsingStravenAtPoint makes the current shape's outline the trace path, the test
 * asks for parts of that path, and endDrawingUsingStraven ends the stroke before the fingers lift.
 * Points are in canvas coordinates throughout, so shape positions are meaningful only once the
 * ruler has been put down. Expected values come from an independent solver, from plain circle
 * geometry or from a quarter turn worked out by hand.
 */
#include "device/ruler/VoruzaDeviceStraven.h"

#include "device/ruler/VoruzaDeviceStravenView.h"
#include "device/ruler/tests/RulerFixture.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "platform/foundation/testing/Command.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Path.h"

#include <cstdlib>
#include <filesystem>
#include <numbers>

namespace {

using namespace ruler_testing;
using Shape = VoruzaDeviceVectorShape;

// Hands the ruler whatever bumpers the test has stored, whichever path and view it asks about. The
// other answers are empty or no, so nothing else snaps.
class Bumpers : public VoruzaDeviceStravenShapeViewSnappingDelegate {
public:
    std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>> bumpers;
    std::vector<ui::Point> getOrientationSnapPoints() override { return {}; }
    std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>>
    getIntersectionBumpersForPath(const std::shared_ptr<VoruzaDeviceVectorPath>&, const ui::View*) override
    {
        return bumpers;
    }
    bool toolShouldSnap() override { return false; }
    void showSnapPoint(ui::Point, const ui::Color&) override {}
    void clearSnapPointsFromView() override {}
};

class TracingTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        straven = VoruzaDeviceStraven::create();
        straven->setStravenOn(true);
        // No delegate is set in this fixture, so the ruler's behaviour here does not rest on any
        // host's answers.
        straven->addStravenGestureToView(canvas, canvas);
        straven->switchToStravenPack(pack, std::nullopt, VoruzaDeviceStraven::Animated::No);
    }
    void TearDown() override { straven->unregisterViews(); }
    std::vector<int> putRuler(ui::Point centre, double angle = 0)
    {
        const auto fingers = driver->downAll(pair(centre, 480, angle));
        advance(0.3);
        return fingers;
    }
    // The active shape's centre in the canvas.
    ui::Point shapeCentre() const
    {
        const auto shape = straven->currentShape();
        // The middle is found in the shape's own coordinates and then converted, so it follows the
        // ruler's place and turn; call this after putRuler.
        const ui::Rect b = shape->bounds();
        return shape->convertPointToView({b.minX() + b.width() / 2, b.minY() + b.height() / 2}, canvas.get());
    }

    std::shared_ptr<device_testing::TwoShapeStravenPack> pack = std::make_shared<device_testing::TwoShapeStravenPack>();
    std::shared_ptr<VoruzaDeviceStraven> straven;
};

TEST(RectToQuadTest, MapsTheRectangleOntoTheQuadrilateral)
{
    const ca::Transform3D same = VoruzaDeviceStraven::rectToQuad({0, 0, 100, 50}, {0, 0}, {100, 0}, {0, 50}, {100, 50});
    const ca::Transform3D identity;
    // Just the entries that turn x, y and 1 into x, y and w are compared; those for z do not
    // matter to a flat rectangle.
    for (auto [got, want] : {std::pair{same.m11, identity.m11},
                             {same.m12, 0.0},
                             {same.m14, 0.0},
                             {same.m21, 0.0},
                             {same.m22, 1.0},
                             {same.m24, 0.0},
                             {same.m41, 0.0},
                             {same.m42, 0.0},
                             {same.m44, 1.0}}) {
        EXPECT_NEAR(got, want, 1e-12);
    }

    // python3 solves the eight equations of the same map in fractions.
    const cg::Rect rect{10, 20, 100, 50};
    // This quadrilateral cannot be reached without perspective. A parallelogram on the first three
    // corners would have its fourth at (210 + 20 - 30, 60 + 190 - 40) = (200, 210), while br is
    // (240, 250), so m14 and m24 must take part.
    const cg::Point tl{30, 40}, tr{210, 60}, bl{20, 190}, br{240, 250};
    const ca::Transform3D t = VoruzaDeviceStraven::rectToQuad(rect, tl, tr, bl, br);
    // Each corner gives two equations, u = (ax + by + c) / (gx + hy + 1) and the like for v,
    // multiplied out to be linear in the eight unknowns. Elimination in fractions is exact, so the
    // reference is rounded only when it is printed.
    const auto solved = ns::testing::runCommand(ns::testing::python3() + " -c " + ns::testing::shellQuoted(R"(
from fractions import Fraction as F
src=[(10,20),(110,20),(10,70),(110,70)]; dst=[(30,40),(210,60),(20,190),(240,250)]
rows=[]
for (x,y),(u,v) in zip(src,dst):
    rows.append([x,y,1,0,0,0,-u*x,-u*y,u]); rows.append([0,0,0,x,y,1,-v*x,-v*y,v])
m=[[F(c) for c in r] for r in rows]
for i in range(8):
    p=next(r for r in range(i,8) if m[r][i]!=0); m[i],m[p]=m[p],m[i]
    for r in range(8):
        if r!=i:
            f=m[r][i]/m[i][i]; m[r]=[a-f*b for a,b in zip(m[r],m[i])]
print(' '.join(repr(float(m[i][8]/m[i][i])) for i in range(8)))
)") + " 2>&1");
    ASSERT_EQ(solved.status, 0) << solved.output;
    double h[8];
    ASSERT_EQ(std::sscanf(solved.output.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf", &h[0], &h[1], &h[2], &h[3], &h[4],
                          &h[5], &h[6], &h[7]),
              8)
        << solved.output;
    // Listed in the solver's order: the three coefficients of x, the three of y, then the two of
    // w. The solver fixes the ninth at 1, so the values agree only if rectToQuad scales its result
    // to m44 = 1.
    const double ours[8] = {t.m11, t.m21, t.m41, t.m12, t.m22, t.m42, t.m14, t.m24};
    for (int i = 0; i < 8; ++i) {
        // The tolerance is relative for coefficients above 1 and absolute below, so that small
        // ones are not held to an impossible precision.
        EXPECT_NEAR(ours[i], h[i], 1e-9 * std::max(1.0, std::abs(h[i]))) << i;
    }
    // Transforming a segment has to divide by w. At (110, 70) w is about 0.63, and without the
    // division x would come out near 151 instead of 240.
    const auto corner = VoruzaDeviceVectorSegmentLine::lineForStartPoint({110, 70}, {10, 20})->copyWithTransform(t);
    EXPECT_NEAR(corner->start().x, br.x, 1e-9);
    EXPECT_NEAR(corner->end().y, tl.y, 1e-9);
}

TEST_F(TracingTest, TheRestBeyondFollowsThePensDirection)
{
    pack->shapes = {device_testing::PathShapeView::circle(),
                    Shape::shapeFromCoordString("M 10 50 L 90 50")}; // an open edge
    // The shapes are replaced first and the pack switched to again, so that the ruler takes up the
    // new ones.
    straven->switchToStravenPack(pack, std::nullopt, VoruzaDeviceStraven::Animated::No);
    const auto fingers = putRuler({500, 500});
    straven->beginDrawingUsingStravenAtPoint(shapeCentre(), canvas.get());
    const auto circle = straven->currentTracePath();
    ASSERT_TRUE(circle);
    ASSERT_TRUE(circle->isClosedPath());
    // An offset is a segment's index and a parameter from 0 to 1 within it; here it is always the
    // first segment.
    const auto at = [&](const std::shared_ptr<VoruzaDeviceVectorPath>& p, float t) {
        return p->pointForPathOffset(VoruzaDevicePathOffsetMake(0, t));
    };
    const auto near = [](cg::Point a, cg::Point b) { return std::hypot(a.x - b.x, a.y - b.y) < 0.5; };
    const cg::Point s = at(circle, 0.05f);

    // The first point is where the pen is, the second where it was. Coming from 0.02 to 0.05 it
    // runs forward, so the rest is the remainder of the first segment, the circle's other three,
    // and the first again up to 0.05: five pieces.
    const auto forward = straven->subPathOnTracedPathBeyondStartingPoint(s, at(circle, 0.02f));
    ASSERT_EQ(forward->segments().size(), 5u);
    EXPECT_TRUE(near(forward->segments().front()->start(), s));
    EXPECT_TRUE(near(forward->segments().back()->end(), s)) << "once round and back to the pen";
    // Coming from 0.08 to 0.05 the pen runs backward, so the first piece is the short way to the
    // start of the first segment and the last returns to the pen from that segment's far end.
    const auto backward = straven->subPathOnTracedPathBeyondStartingPoint(s, at(circle, 0.08f));
    ASSERT_EQ(backward->segments().size(), 5u);
    EXPECT_TRUE(near(backward->segments().front()->start(), s));
    EXPECT_TRUE(near(backward->segments().front()->end(), at(circle, 0)));
    EXPECT_TRUE(near(backward->segments().back()->end(), s));
    // Two equal points give no direction, and the result is an empty path, not a null one.
    EXPECT_TRUE(straven->subPathOnTracedPathBeyondStartingPoint(s, s)->segments().empty());

    // The traced pieces of a pen stroke round the circle stay on it; the picture shows them over the shape.
    const cg::Rect box = circle->boundingBox();
    const cg::Point centre{box.minX() + box.width() / 2, box.minY() + box.height() / 2};
    const double radius = box.width() / 2;
    std::vector<std::shared_ptr<VoruzaDeviceVectorPath>> pieces;
    cg::Point previous = s;
    for (int i = 1; i <= 24; ++i) {
        // The pen starts near the top and covers 24 steps of 0.2, or 4.8 radians, roughly three
        // quarters of the way round.
        const double a = -std::numbers::pi / 2 + i * 0.2;
        // For i = 1, 2, 3 this gives 0, 12 and -12: on the outline, outside it and inside it, over
        // and over.
        const double wobble = (i % 3 - 1) * 12.0; // the pen strays off the shape
        const cg::Point pen{centre.x + (radius + wobble) * std::cos(a), centre.y + (radius + wobble) * std::sin(a)};
        pieces.push_back(straven->pathTracedFromPoint(previous, pen));
        // The next step starts from the raw pen position, not from the point on the shape, so both
        // ends handed to pathTracedFromPoint may lie off the outline.
        previous = pen;
    }
    for (const auto& piece : pieces) {
        ASSERT_TRUE(piece);
        for (const auto& segment : piece->segments()) {
            for (double t : {0.0, 0.5, 1.0}) {
                const cg::Point p = segment->pointForT(t);
                // The allowance of 0.3 is far below the 12 points of stray, so a piece that
                // followed the pen instead of the shape would fail.
                EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), radius, 0.3);
            }
        }
    }
    // The picture is for looking at and checks nothing; it is drawn only when the variable names a
    // folder.
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR")) {
        auto context = cg::BitmapContext::create(400, 400, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
        context->setFillColor({1, 1, 1, 1});
        context->addRect({0, 0, 400, 400});
        context->fillPath();
        // Moves the circle's centre to the middle of the 400 by 400 image.
        context->translateCTM(200 - centre.x, 200 - centre.y);
        cg::Path shapePath;
        circle->addPathToCGPath(shapePath);
        context->setStrokeColor({0.7, 0.7, 0.7, 1});
        context->setLineWidth(8);
        context->addPath(shapePath);
        context->strokePath();
        context->setLineWidth(2);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            cg::Path stroke;
            pieces[i]->addPathToCGPath(stroke);
            // Blue and red alternate, so that the joins between neighbouring pieces can be seen.
            context->setStrokeColor({i % 2 ? 0.8 : 0.0, 0, i % 2 ? 0.0 : 0.8, 1});
            context->addPath(stroke);
            context->strokePath();
        }
        cg::writeImageFile(context->makeImage(), (std::filesystem::path(dir) / "ruler_traced_circle.png").string(),
                           cg::ImageType::PNG);
    }
    // Ending the stroke releases the circle's path; the next begin takes its path from the shape
    // that is current by then.
    straven->endDrawingUsingStraven();

    // The open edge: forward only to its end, backward only to its start.
    straven->switchToNextShapeInStravenPack();
    straven->beginDrawingUsingStravenAtPoint(shapeCentre(), canvas.get());
    const auto edge = straven->currentTracePath();
    ASSERT_TRUE(edge);
    ASSERT_FALSE(edge->isClosedPath());
    // Coming from 0.4 the pen runs forward, from 0.6 backward. An open edge has nothing to wrap
    // into, so each direction leaves a single piece.
    const cg::Point middle = at(edge, 0.5f);
    const auto ahead = straven->subPathOnTracedPathBeyondStartingPoint(middle, at(edge, 0.4f));
    ASSERT_EQ(ahead->segments().size(), 1u);
    EXPECT_TRUE(near(ahead->segments()[0]->end(), at(edge, 1)));
    const auto behind = straven->subPathOnTracedPathBeyondStartingPoint(middle, at(edge, 0.6f));
    ASSERT_EQ(behind->segments().size(), 1u);
    EXPECT_TRUE(near(behind->segments()[0]->end(), at(edge, 0)));
    straven->endDrawingUsingStraven();
    driver->up(fingers);
    advance(1);
}

TEST_F(TracingTest, BumpersAtSnappedPointsAreDropped)
{
    auto bumpers = std::make_shared<Bumpers>();
    straven->setSnapDelegate(bumpers);
    const auto fingers = putRuler({500, 500});
    auto square = pack->made[0];
    square->snappedPoints = {
        VoruzaDeviceVectorPathPoint::pathPointWithPosition({}, VoruzaDevicePathOffsetMake(0, 0.5))};
    // The positions are all alike, so only the offsets can decide. The first differs from the
    // snapped point by 0.00005 and is dropped; the second, 0.0002 away, is kept, and so is the
    // third, which has the same parameter but lies on another segment.
    bumpers->bumpers = {VoruzaDeviceVectorPathPoint::pathPointWithPosition({}, VoruzaDevicePathOffsetMake(0, 0.50005)),
                        VoruzaDeviceVectorPathPoint::pathPointWithPosition({}, VoruzaDevicePathOffsetMake(0, 0.5002)),
                        VoruzaDeviceVectorPathPoint::pathPointWithPosition({}, VoruzaDevicePathOffsetMake(1, 0.5))};
    straven->beginDrawingUsingStravenAtPoint(shapeCentre(), canvas.get());
    const auto kept = straven->intersectionPointsForCurrentTracePath();
    ASSERT_EQ(kept.size(), 2u);
    // The bumpers that remain keep the order in which the delegate gave them.
    EXPECT_EQ(kept[0], bumpers->bumpers[1]);
    EXPECT_EQ(kept[1], bumpers->bumpers[2]);
    straven->endDrawingUsingStraven();
    driver->up(fingers);
    advance(1);
}

TEST_F(TracingTest, AStrokeWaitsHalfASecondAfterTheRulerLeaves)
{
    const auto fingers = putRuler({500, 500});
    // Well clear of the body, so the refusal after the lift can only come from the time elapsed.
    const ui::Point away{900, 700};
    EXPECT_TRUE(straven->shouldBeginDrawingForPoint(away, canvas.get()));
    EXPECT_FALSE(straven->shouldBeginDrawingForPoint({500, 500}, canvas.get())) << "on the body";
    driver->up(fingers);
    advance(0.4);
    EXPECT_FALSE(straven->shouldBeginDrawingForPoint(away, canvas.get()));
    // Now 0.6 seconds have passed since the lift, against 0.4 at the refusal.
    advance(0.2);
    EXPECT_TRUE(straven->shouldBeginDrawingForPoint(away, canvas.get()));
}

TEST_F(TracingTest, ASmallShapeOffersAWholeTarget)
{
    // 20 points on the screen: 13.33 of the 100-point reference box drawn 150 points wide.
    const double side = 20.0 * 100 / 150, lo = 50 - side / 2, hi = 50 + side / 2;
    pack->shapes = {Shape::shapeFromCoordString("M " + std::to_string(lo) + " " + std::to_string(lo) + " L " +
                                                std::to_string(hi) + " " + std::to_string(lo) + " " +
                                                std::to_string(hi) + " " + std::to_string(hi) + " " +
                                                std::to_string(lo) + " " + std::to_string(hi) + " z"),
                    device_testing::PathShapeView::square()};
    straven->switchToStravenPack(pack, std::nullopt, VoruzaDeviceStraven::Animated::No);
    const auto fingers = putRuler({500, 500});
    const ui::Point c = shapeCentre();
    // The shape itself reaches only 10 points from its centre, yet 74 hits and 77 misses, so the
    // target extends about 75 to each side. It is a square and not a disc: the corner at (74, 74)
    // is some 105 points away and still hits.
    for (const auto& [dx, dy, hit] : std::vector<std::tuple<double, double, bool>>{
             {0, 0, true}, {74, 74, true}, {-74, 60, true}, {0, -74, true}, {77, 0, false}, {0, 80, false}}) {
        EXPECT_EQ(straven->pointIsInActiveShape({c.x + dx, c.y + dy}), hit) << dx << "," << dy;
    }
    driver->up(fingers);
    advance(1);
}

TEST_F(TracingTest, AStampTurnsWithTheRuler)
{
    const ui::Point centre{500, 450};
    auto fingers = putRuler(centre);
    const auto flat = straven->stampShapeInView(canvas.get());
    driver->up(fingers);
    advance(1);
    // A second landing about the same centre, a quarter turn round, so the angle is the only
    // difference between the two stamps.
    fingers = putRuler(centre, std::numbers::pi / 2);
    const auto turned = straven->stampShapeInView(canvas.get());
    driver->up(fingers);
    advance(1);
    ASSERT_TRUE(flat && turned);
    // A quarter turn exchanges width and height.
    const cg::Rect a = flat->boundingBox(), b = turned->boundingBox();
    // The angle is measured in single precision.
    EXPECT_NEAR(a.width(), b.height(), 1e-4);
    EXPECT_NEAR(a.height(), b.width(), 1e-4);
    // Each corner turns by 90 degrees about the ruler's centre.
    const auto fs = flat->paths()[0]->segments(), ts = turned->paths()[0]->segments();
    // Corners are paired by index, which relies on both stamps listing their segments in the same
    // order.
    ASSERT_EQ(fs.size(), ts.size());
    for (std::size_t i = 0; i < fs.size(); ++i) {
        const cg::Point p = fs[i]->start(), q = ts[i]->start();
        // An offset (dx, dy) from the centre becomes (-dy, dx). A corner at (530, 440), for
        // example, has the offset (30, -10) and must land at (510, 480).
        EXPECT_NEAR(q.x, centre.x - (p.y - centre.y), 1e-4) << i;
        EXPECT_NEAR(q.y, centre.y + (p.x - centre.x), 1e-4) << i;
    }
}

} // namespace

/*
 * Tests the views for the circle, square, triangle and straight edge: how they stretch under a
 * finger, how their outlines are drawn and how they snap to angles and points. A stretch begins
 * with toolDragBeganAtPoint, which fixes what is held and in which direction it may move, goes on
 * with dragToolForNewPoint and closes with toolDragEnded. The line colour reports the current
 * state, so the delegate's resting and snapped colours differ from each other and from the two
 * drag colours. For angle snapping, activate comes first, as it puts the layer back to the
 * identity.
 */
#include "device/ruler/VoruzaDeviceStravenShapeViewLine.h"
#include "device/ruler/VoruzaDeviceStravenShapeViewPath.h"

#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/ruler/tests/RulerFixture.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "platform/ca/Transform3D.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/testing/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <utility>

namespace voruza_device_straven_shape_view_test {

namespace {

using Line = VoruzaDeviceVectorSegmentLine;
using Traceable = VoruzaDeviceStravenShapeTraceable;
constexpr double pi = std::numbers::pi;

// Colours a shape view asks of the ruler, each apart so a test can tell them.
class Colours : public VoruzaDeviceStravenShapeViewDelegate {
public:
    double shapeLineThickness() override { return 4; }
    ui::Color shapeLineColor() override { return resting; }
    ui::Color shapeLineSnappedColor() override { return snapped; }
    // With the identity, points of the shape view and of the presentation view are the same
    // numbers, so the tests needn't convert.
    ca::Transform3D transformToPresentationViewFromShapeView(VoruzaDeviceStravenShapeView&) override
    {
        return ca::Transform3D::identity();
    }
    // Both delegate colours have an alpha of 0.25 and the expected drag colours 0.75, so a drag
    // colour can't be mistaken for one of these.
    ui::Color resting{0.1, 0.2, 0.3, 0.25};
    ui::Color snapped{0.9, 0.1, 0.1, 0.25};
};

class ShapeViewTest : public ::testing::Test {
protected:
    void SetUp() override { ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources"); }
    void TearDown() override { ns::Bundle::setMainBundlePath(""); }

    // Works on its own copy of the colour, so the shared source colour is left as it was.
    static ui::Color withAlpha(ui::Color c, double a)
    {
        c.alpha = a;
        return c;
    }
    // Expected while a side is dragged without even proportions.
    ui::Color drag() const { return withAlpha(VoruzaDeviceColor::stravenBlue(), 0.75); }
    // Expected while the proportions are snapped; it follows the hub's accent colour.
    ui::Color proportion() const { return withAlpha(hub.accent, 0.75); }

    device_testing::RecordingDeviceHub hub;
    ui::testing::ApplicationScope app;
    ruler_testing::Logged logged;
    std::shared_ptr<Colours> colours = std::make_shared<Colours>();
};

// Resizing keeps sides within 50 to 1000, snaps near-even proportions and colours each state; the press must
// land within 20 of the outline; the triangle's apex snaps to the middle and above a corner.
TEST_F(ShapeViewTest, ResizingSnapsToEvenProportions)
{
    const auto circle =
        VoruzaDeviceStravenShapeViewCircle::circleToolWithFrame({0, 0, 150, 150}, ns::UUID::create(), Traceable::Yes);
    ASSERT_FALSE(circle->shape()->paths().empty()) << "the circle's resource is read";
    circle->setBounds({3, 4, 30, 2000});
    // The limits apply to each side on its own: 30 is raised to 50 and 2000 cut to 1000, while the
    // origin is kept.
    EXPECT_EQ(circle->bounds(), (ui::Rect{3, 4, 50, 1000}));
    EXPECT_EQ(circle->midlineDeadzoneSize(), (ui::Size{30, 30}));

    struct Drag {
        double toWidth;
        ui::Size size;
        bool proportional;
    };
    // Sides less than 15 apart snap to the square: 14 does, 15 does not.
    for (const Drag& c : {Drag{210, {200, 200}, true}, Drag{214, {200, 200}, true}, Drag{215, {215, 200}, false},
                          Drag{216, {216, 200}, false}, Drag{192, {200, 200}, true}, Drag{20, {50, 200}, false}}) {
        SCOPED_TRACE(c.toWidth);
        // A new square for each case, since a drag changes the bounds that the next case would
        // start from.
        auto square = VoruzaDeviceStravenShapeViewSquare::squareToolWithFrame({0, 0, 200, 200}, ns::UUID::create(),
                                                                              Traceable::Yes);
        square->setDelegate(colours);
        square->toolDragBeganAtPoint({200, 100});
        EXPECT_EQ(square->lineColor(), drag());
        // Holding the middle of the right edge allows only sideways stretching, which is direction
        // 1; up and down is 2.
        EXPECT_EQ(square->toolDragConstrainedDirection(), 1);
        EXPECT_EQ(square->midlineDeadzoneSize(), (ui::Size{65, 65}));
        // The view grows evenly about its centre at 100, so the width is twice the finger's
        // distance from it: x = 205 gives 210. That is 10 from the height of 200 and snaps, while
        // a width of 20 is raised to 50 and stays far from it.
        square->dragToolForNewPoint({100 + c.toWidth / 2, 100}, VoruzaDeviceStravenShapeView::Snapped::Yes);
        EXPECT_EQ(square->bounds().size, c.size);
        EXPECT_EQ(square->lineColor(), c.proportional ? proportion() : drag());
        EXPECT_FALSE(square->horizSnapLine()->isHidden());
        EXPECT_TRUE(square->vertSnapLine()->isHidden());
        // The guide is 2 thick and centred on the middle: at a height of 200 it starts at y = 99,
        // and it spans the width after the drag.
        EXPECT_EQ(square->horizSnapLine()->frame(), (ui::Rect{0, square->bounds().height() / 2 - 1, c.size.width, 2}));
        square->toolDragEnded();
        EXPECT_TRUE(square->horizSnapLine()->isHidden());
        // Letting go returns to the resting colour even if the proportions had snapped.
        EXPECT_EQ(square->lineColor(), colours->resting);
    }
    auto unsnapped =
        VoruzaDeviceStravenShapeViewSquare::squareToolWithFrame({0, 0, 200, 200}, std::nullopt, Traceable::Yes);
    unsnapped->toolDragBeganAtPoint({100, 200});
    EXPECT_EQ(unsnapped->toolDragConstrainedDirection(), 2);
    // A height of 2 x (205 - 100) = 210 is within 15 of the width, so it would snap to 200 if
    // snapping were on.
    unsnapped->dragToolForNewPoint({100, 205}, VoruzaDeviceStravenShapeView::Snapped::No);
    EXPECT_EQ(unsnapped->bounds().size, (ui::Size{200, 210})) << "held ruler body: no snapping";
    EXPECT_FALSE(unsnapped->vertSnapLine()->isHidden()) << "a drag up or down shows the vertical guide";
    EXPECT_TRUE(unsnapped->horizSnapLine()->isHidden());
    EXPECT_EQ(unsnapped->lineColor(), drag());

    // The square's corner lies at (195, 195) of a 200-point view.
    const auto square =
        VoruzaDeviceStravenShapeViewSquare::squareToolWithFrame({0, 0, 200, 200}, std::nullopt, Traceable::Yes);
    // Doubles the shape's reference box of 100 to match the view's 200.
    const ca::Transform3D toView = ca::Transform3D::makeScale(2, 2, 1);
    // This point is 20 from the corner along each axis but about 28.3 in a straight line, so the
    // reach is not a plain radius around the corner.
    EXPECT_TRUE(square->shouldResizeForDragAtPoint({215, 215}, toView));
    EXPECT_FALSE(square->shouldResizeForDragAtPoint({215.5, 215.5}, toView));
    // A press 10 inside the bottom edge counts as well: the distance is taken from the outline on
    // either side of it.
    EXPECT_TRUE(square->shouldResizeForDragAtPoint({100, 185}, toView));
    // Uses the very outline of the square, and the press is right on its corner, so the refusal
    // comes from the kind of view and not from the distance.
    const auto fixed = VoruzaDeviceStravenShapeViewPath::pathToolFromShape(square->shape(), {0, 0, 200, 200},
                                                                           std::nullopt, Traceable::Yes);
    EXPECT_FALSE(fixed->shouldResizeForDragAtPoint({195, 195}, toView)) << "a pack shape is not stretchable";

    // The triangle: 200 x 200, apex at (100, 17.73), corners 190 apart.
    struct Apex {
        const char* name;
        ui::Point to;
        // Place of the apex along the base, from 0 above the left corner to 1 above the right one,
        // with 0.5 in the middle.
        double offset;
        ui::Size size;
        bool proportional, middleLine;
    };
    // The base runs from x = 5 to 195. An apex at 108 is pulled to 100, while 125 stays and gives
    // 0.5 + 25 / 190, about 0.63. At -60 it is held above the left corner, offset 0. Raising it by
    // 0.14 of its 82.27 above the centre makes the height 228, close enough to the equilateral 200
    // / 0.866, about 231, to snap; raising it by 0.5 gives 300, which is left alone.
    for (const Apex& c :
         {Apex{"near the middle", {108, 17.73}, 0.5, {200, 200}, true, true},
          Apex{"off the middle", {125, 17.73}, 0.5 + 25.0 / 190, {200, 200}, false, false},
          Apex{"past the left corner, base and height close",
               {-60, 17.73 - 82.27 * 0.14},
               0,
               {200, 200 / 0.866},
               true,
               false},
          Apex{"past the left corner, far off", {-60, 17.73 - 82.27 * 0.5}, 0, {200, 300}, false, false}}) {
        SCOPED_TRACE(c.name);
        auto triangle =
            VoruzaDeviceStravenShapeViewTriangle::triangleToolWithFrame({0, 0, 200, 200}, std::nullopt, Traceable::Yes);
        triangle->activate();
        EXPECT_NEAR(triangle->topCorner().y, 17.73, 0.01);
        triangle->toolDragBeganAtPoint(triangle->topCorner());
        // The rest of the case makes sense only if the press took hold of the apex, so the test
        // stops here otherwise.
        ASSERT_EQ(triangle->grabbedElement(), VoruzaDeviceStravenShapeViewTriangle::Apex);
        EXPECT_EQ(triangle->toolDragConstrainedDirection(), 2);
        triangle->dragToolForNewPoint(c.to, VoruzaDeviceStravenShapeView::Snapped::Yes);
        EXPECT_NEAR(triangle->topCornerOffset(), c.offset, 1e-9);
        EXPECT_NEAR(triangle->bounds().width(), c.size.width, 1e-6);
        EXPECT_NEAR(triangle->bounds().height(), c.size.height, 0.01);
        // Size alone doesn't decide this: the second case is still 200 x 200 but has its apex off
        // the middle, so it keeps the drag colour.
        EXPECT_EQ(triangle->lineColor(), c.proportional ? proportion() : drag());
        // The vertical guide marks the apex being at the middle; snapping above a corner doesn't
        // show it.
        EXPECT_EQ(!triangle->vertSnapLine()->isHidden(), c.middleLine);
    }
    auto triangle =
        VoruzaDeviceStravenShapeViewTriangle::triangleToolWithFrame({0, 0, 200, 200}, std::nullopt, Traceable::Yes);
    // The top corner is 0, the bottom left and right corners 1 and 2, the base 3, and the left and
    // right sides 4 and 5. A point near a corner also lies near two edges, and there the corner
    // wins.
    for (const auto& [at, element] : std::vector<std::pair<ui::Point, long>>{
             {{100, 20}, 0}, {{10, 180}, 1}, {{190, 180}, 2}, {{100, 190}, 3}, {{40, 100}, 4}, {{160, 100}, 5}}) {
        EXPECT_EQ(triangle->elementAtPoint(at), element) << at.x << "," << at.y;
    }
}

// A placing transform near a snap angle turns the layer onto it and shows the snapped colour; farther off,
// the layer keeps the identity the activation gave it and the outline its line colour.
// A line of the straight edge: a quarter of white at half strength above and below a coloured half.
TEST_F(ShapeViewTest, ALineIsItsColourBetweenTwoHalfWhiteQuarters)
{
    auto line = VoruzaDeviceStravenShapeViewLineView::create({0, 0, 40, 8});
    line->setColor(ui::Color{1, 0, 0, 1});
    const cg::Image picture = ui::testing::render(*line);
    ui::testing::writeTestPng(picture, "ruler_line_bands");
    for (int y = 0; y < 8; ++y) {
        // Column 20 is the middle of the 40-wide line, well away from its ends.
        const auto p = ui::testing::pixel(picture, 20, y);
        // A quarter of 8 is 2 rows, so the white bands are rows 0-1 and 6-7.
        if (y < 2 || y >= 6) {
            EXPECT_NEAR(p[3], 128, 2) << "row " << y << ": half-strength white";
            // Pixels hold colour multiplied by alpha, so half-strength white has a green value
            // equal to its alpha; red would leave green at 0.
            EXPECT_NEAR(p[1], p[3], 2) << "row " << y;
        } else {
            EXPECT_EQ(p[3], 255) << "row " << y << ": the colour";
            EXPECT_EQ(p[1], 0) << "row " << y;
        }
    }
}

// The straight edge shows and hides as asked, with or without the quarter-second fade.
TEST_F(ShapeViewTest, TheStraightEdgeShowsAndHidesWithOrWithoutItsFade)
{
    using Shape = VoruzaDeviceStravenShapeView;
    auto line =
        VoruzaDeviceStravenShapeViewLine::lineToolWithFrame({0, 0, 600, 40}, ns::UUID::create(), Traceable::Yes);
    for (const auto animate : {Shape::Animate::No, Shape::Animate::Yes}) {
        for (const auto show : {Shape::Show::Yes, Shape::Show::No}) {
            // Starts from the opposite value, so a call that did nothing would fail the check.
            line->setAlpha(show == Shape::Show::Yes ? 0 : 1);
            line->moveToolIconToCenterPoint({300, 20}, show, Shape::Activate::No, animate);
            // Outlasts the quarter-second fade; the cases without a fade have to hold their value
            // as well.
            app.advance(0.3);
            EXPECT_EQ(line->alpha(), show == Shape::Show::Yes ? 1 : 0) << (animate == Shape::Animate::Yes);
        }
    }
}

// The outline is stroked with round joins: the corner of the box its ink fills stays clear.
TEST_F(ShapeViewTest, TheOutlinesCornersAreRound)
{
    auto square =
        VoruzaDeviceStravenShapeViewSquare::squareToolWithFrame({0, 0, 200, 200}, ns::UUID::create(), Traceable::Yes);
    square->setDelegate(colours);
    square->layoutIfNeeded();
    // With a 4-point stroke a round join has a radius of 2, which is 16 pixels at scale 8, enough
    // to leave the box's corner pixel clearly empty.
    const cg::Image picture = ui::testing::render(*square, 8);
    ui::testing::writeTestPng(picture, "ruler_square_outline");
    // Starts with an inside-out box, so the first inked pixel sets all four sides. If nothing is
    // drawn, right stays -1 and the check below stops the test before pixels are read at these
    // positions.
    int left = picture.width(), top = picture.height(), right = -1, bottom = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (ui::testing::pixel(picture, x, y)[3] > 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(right, left) << "the outline is drawn";
    // A mitred join would fill these four pixels.
    for (const auto& [x, y] : {std::pair{left, top}, std::pair{right, top}, std::pair{left, bottom}, {right, bottom}})
        EXPECT_EQ(ui::testing::pixel(picture, x, y)[3], 0) << x << "," << y;
}

// The snap turns the view's own layer by the difference between the placed angle and the nearest
// snap angle, so that the two together land on the snap angle.
TEST_F(ShapeViewTest, AngleSnappingTurnsTheLayer)
{
    auto view = VoruzaDeviceStravenShapeViewCircle::circleToolWithFrame({0, 0, 150, 150}, std::nullopt, Traceable::Yes);
    view->setDelegate(colours);
    const std::vector<double> angles = {0, pi / 2};
    // A rotation by -a has atan2(-b, a) = a.
    const auto placing = [](double a) {
        // The move to (400, 300) doesn't touch the matrix entries the angle is read from, so it
        // must not affect the snapping.
        return ca::Transform3D::makeRotation(-a, 0, 0, 1).concat(ca::Transform3D::makeTranslation(400, 300, 0));
    };
    // Reads the angle back out of the matrix, so the threshold in that case equals the angle
    // exactly, rounding included; it shows that a difference equal to the threshold still snaps.
    const double exact = std::atan2(-placing(0.07).m12, placing(0.07).m11);
    struct Case {
        double angle, threshold;
        std::optional<double> turn;
    };
    // The turn has a sign: 0.05 lies past 0 and gives 0.05, while pi / 2 - 0.06 falls short and
    // gives -0.06. 2 * pi - 0.04 is matched with 0 across the full turn.
    for (const Case& c : {Case{0.05, 0.1, 0.05}, Case{0.15, 0.1, std::nullopt}, Case{pi / 2 - 0.06, 0.1, -0.06},
                          Case{2 * pi - 0.04, 0.1, -0.04}, Case{0.07, exact, 0.07}, Case{0.05, 0.04, std::nullopt}}) {
        SCOPED_TRACE(c.angle);
        // Clears the turn left by the case before; otherwise a case that doesn't snap would still
        // find the old rotation.
        view->activate();
        view->snapWithTransform(placing(c.angle), true, angles, c.threshold);
        if (c.turn) {
            const ca::Transform3D t = view->layer()->transform();
            EXPECT_NEAR(std::atan2(t.m12, t.m11), *c.turn, 1e-6);
            EXPECT_EQ(view->lineColor(), colours->snapped);
        } else {
            EXPECT_TRUE(view->layer()->transform().isIdentity());
            EXPECT_EQ(view->lineColor(), colours->resting);
        }
    }
    view->activate();
    // The same angle and threshold snapped above, so here only the flag holds the layer still.
    view->snapWithTransform(placing(0.05), false, angles, 0.1);
    EXPECT_TRUE(view->layer()->transform().isIdentity()) << "snapping not asked";
    view->snapWithTransform(placing(0.05), true, {}, 0.1);
    EXPECT_TRUE(view->layer()->transform().isIdentity()) << "no angles";
    EXPECT_EQ(view->lineColor(), colours->resting);
}

// The straight edge: snap angles, the line nearer the pen, and the vanishing-point turns.
TEST_F(ShapeViewTest, TheStraightEdgeSnapsAndTracesTheNearerLine)
{
    const auto along = [](double angle, ui::Point mid = {100, 50}) {
        const double c = std::cos(angle) * 50, s = std::sin(angle) * 50;
        return Line::lineForStartPoint({mid.x - c, mid.y - s}, {mid.x + c, mid.y + s});
    };
    const auto angleOf = [](const Line& l) { return std::atan2(l.end().y - l.start().y, l.end().x - l.start().x); };
    // Snap angles are a quarter turn from the line's own direction: a level line has pi / 2. That
    // is why the cases below snap to level through pi / 2 and not through 0.
    EXPECT_FLOAT_EQ(VoruzaDeviceStravenShapeViewLine::snapAngle(*along(0)), pi / 2);

    struct Case {
        double turned;
        std::vector<double> angles;
        double threshold;
        bool snaps;
    };
    // The third case shows that an angle more than a full turn round counts as its equal within
    // one, and the fourth that a line tilted the other way snaps too.
    for (const Case& c :
         {Case{0.08, {0, pi / 2}, 0.1, true}, Case{0.12, {0, pi / 2}, 0.1, false},
          Case{0.08, {2 * pi + pi / 2}, 0.1, true}, Case{-0.08, {0, pi / 2}, 0.1, true}, Case{0.08, {}, 0.1, false}}) {
        SCOPED_TRACE(c.turned);
        const auto line = along(c.turned);
        const auto snapped = VoruzaDeviceStravenShapeViewLine::snapLineSegment(*line, c.angles, c.threshold);
        // Null is the answer for no snap, including when there are no angles to try.
        ASSERT_EQ(snapped != nullptr, c.snaps);
        if (snapped) {
            EXPECT_NEAR(angleOf(*snapped), 0, 1e-6);
            // The line turns about its own middle, so (100, 50) stays where it was.
            EXPECT_NEAR(snapped->pointForT(0.5).x, 100, 1e-9);
            EXPECT_NEAR(snapped->pointForT(0.5).y, 50, 1e-9);
        }
    }

    // The two trace lines lie 100 above and below the middle; a pen in the middle traces the second.
    auto edge = VoruzaDeviceStravenShapeViewLine::lineToolWithFrame({0, 0, 100, 100}, std::nullopt, Traceable::Yes);
    edge->activate();
    // Measured from the view's middle at (50, 50): the line starts 2000 to the left and lies 100
    // further down, and the other 100 further up.
    EXPECT_EQ(edge->lineSegment1()->start(), (ui::Point{-1950, 150}));
    EXPECT_EQ(edge->lineSegment2()->start(), (ui::Point{-1950, -50}));
    const ca::Transform3D id = ca::Transform3D::identity();
    // At y = 50 both lines are 100 away and the second wins the tie; at 60 the first is 90 away
    // against 110, and 40 is the reverse.
    for (const auto& [y, traced] : std::vector<std::pair<double, double>>{{50, -50}, {60, 150}, {40, -50}}) {
        const auto path = edge->closestPathToPoint({0, y}, id, id);
        ASSERT_EQ(path->segments().size(), 1u);
        EXPECT_FALSE(path->isClosedPath());
        EXPECT_EQ(path->segments()[0]->start().y, traced) << y;
    }
    EXPECT_TRUE(edge->snappedPointsForClosestPathToPoint({0, 50}, id, id).empty());

    // Turning towards a point: one straight ahead changes nothing; one 50 degrees off turns it by 45 and
    // moves its middle onto the point.
    const auto flat = along(0);
    // (1000, 50) lies on the line's own extension, so there is no angle left to turn.
    const auto ahead = VoruzaDeviceStravenShapeViewLine::snapLine(*flat, {1000, 50});
    EXPECT_NEAR(ahead->start().x, flat->start().x, 1e-4);
    EXPECT_NEAR(ahead->end().y, flat->end().y, 1e-4);
    const double fifty = 50 * pi / 180;
    // A point 300 from the line's middle, up and to the left.
    const ui::Point off{100 - 300 * std::cos(fifty), 50 - 300 * std::sin(fifty)};
    const auto turned = VoruzaDeviceStravenShapeViewLine::snapLine(*flat, off);
    // The absolute value leaves the direction of the turn open; what counts is that it stops at 45
    // degrees.
    EXPECT_NEAR(std::abs(angleOf(*turned)), pi / 4, 1e-5);
    EXPECT_NEAR(turned->pointForT(0.5).x, off.x, 1e-4);
    EXPECT_NEAR(turned->pointForT(0.5).y, off.y, 1e-4);

    // Vanishing-point snapping with no vanishing point and nothing within 12: the line itself, unless the
    // angle-snapped line wins.
    const std::vector<VoruzaDeviceStravenSnapPoint> far = {{{100, 80}}, {{300, 200}}};
    // Passing through (100, 50) at 0.02 rad, the line is about 30 and 146 from the two points,
    // both outside the reach of 12.
    const auto slightly = along(0.02);
    const auto same = edge->snapLineSegment(*slightly, nullptr, far, std::nullopt);
    EXPECT_EQ(same->start(), slightly->start());
    EXPECT_EQ(same->end(), slightly->end());
    // The flag describes the latest call on this view, so it is read before the next one changes
    // it.
    EXPECT_FALSE(edge->snappedToAngle());
    // The tilt of 0.02 is inside the threshold of 0.05, so there is a snapped line to offer to the
    // next call.
    const auto angleSnapped = VoruzaDeviceStravenShapeViewLine::snapLineSegment(*slightly, {pi / 2}, 0.05);
    ASSERT_TRUE(angleSnapped);
    const auto won = edge->snapLineSegment(*slightly, angleSnapped, far, std::nullopt);
    EXPECT_TRUE(edge->snappedToAngle());
    EXPECT_EQ(won->start(), angleSnapped->start());
    // A snap point 8 from the line anchors it: the line moves through it.
    const auto anchored = edge->snapLineSegment(*flat, nullptr, {{{130, 58}}}, std::nullopt);
    // The middle lands on the point itself, so the line moves 30 along as well as 8 down and not
    // just by the shortest way.
    EXPECT_EQ(anchored->pointForT(0.5), (ui::Point{130, 58}));
}

} // namespace

} // namespace voruza_device_straven_shape_view_test

// The on-screen ruler on the drawing screen with the real ruler controller: strokes follow its shapes, a double
// tap stamps one, and its outlines are drawn as cairo strokes them.
#include "app/drawing/PellocUtils.h"
#include "app/drawing/tests/GestureFixtures.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/ruler/VoruzaDeviceStravenShapeViewLine.h"
#include "device/ruler/VoruzaDeviceStravenShapeViewPath.h"
#include "device/ruler/VoruzaDeviceStravenView.h"
#include "device/ruler/VoruzaDeviceTouchStraven.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "engine/graphics/FigureGraphic.h"
#include "platform/ca/Compositor.h"
#include "platform/ca/Transform3D.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/controls/ImageView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using namespace gesture_testing;

class OnScreenRulerTest : public GestureTest {
protected:
    OnScreenRulerTest() { realRuler = true; }
    void SetUp() override
    {
        GestureTest::SetUp();
        // Stamps land on the canvas the root view controller names in the program.
        PellocUtils::setCanvasViewAccessor([this] { return container->canvasView(); });
        straven = VoruzaDevice::sharedInstance()->straven();
        ASSERT_TRUE(straven);
        straven->setTouchStravenOn(true);
        ASSERT_TRUE(straven->touchStravenOn());
        touch = straven->touchStraven();
        // Over the container the rings start where they always do, with the ruler view laid between them.
        ASSERT_EQ(touch->touchStravenTouchRingOne()->center(), (cg::Point{300, 335}));
        ASSERT_EQ(touch->touchStravenTouchRingTwo()->center(), (cg::Point{390, 485}));
        const ui::AffineTransform placed = straven->stravenView()->transform();
        ASSERT_EQ((cg::Point{placed.tx, placed.ty}), (cg::Point{345, 410}));
        ASSERT_EQ(touch->touchStravenTouchRingOne()->superview(), straven->stravenView()->superview());
        // Level, centred on (500, 400): the straight edge's lines lie along y = 300 and y = 500, and a basic
        // shape's centre 180 above, at (500, 220).
        touch->setTouchStravenRingOneCenter({300, 400}, {700, 400});
    }
    void TearDown() override
    {
        straven->setTouchStravenOn(false);
        PellocUtils::setCanvasViewAccessor(nullptr);
        GestureTest::TearDown();
    }
    // Every point of the last figure drawn, in view points.
    std::vector<cg::Point> lastFigurePoints()
    {
        const shapes::Figure& figure = dynamic_cast<graphics::FigureGraphic&>(layer(1).getLastChild()).figure();
        const auto toView = container->canvasView()->viewToTargetTransform().inverted();
        std::vector<cg::Point> points;
        for (const shapes::Curve& curve : figure.path())
            for (const auto& v : curve.points)
                points.push_back(toView.apply({v.c[0], v.c[1]}));
        return points;
    }
    // A pen held down at `from`, moved through the points, then lifted a moment after the last.
    void penPath(const std::vector<ui::Point>& points)
    {
        ui::testing::TouchDetails d{points.front(), ui::TouchType::Stylus, 0.5 * 4, 4};
        const int f = driver->downWith(d);
        for (std::size_t i = 1; i < points.size(); ++i) {
            driver->advance(0.01);
            driver->move(f, points[i], 2.4);
        }
        driver->advance(0.01);
        driver->up(f);
        turn();
    }
    // A tap on the right-hand ring.
    void nextShape()
    {
        driver->tap(touch->touchStravenTouchRingTwo()->center());
        driver->advance(0.5);
    }

    std::shared_ptr<VoruzaDeviceStraven> straven;
    std::shared_ptr<VoruzaDeviceTouchStraven> touch;
};

double distanceToPolygon(cg::Point p, const std::vector<cg::Point>& corners)
{
    double best = 1e9;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const cg::Point a = corners[i], b = corners[(i + 1) % corners.size()];
        best = std::min(best, GestureTest::distanceToSegment(p, a, b));
    }
    return best;
}

// A pen drag 20 points beside the straight edge lands on its line, tail included; one round the circle lands
// on the circle; the pen on a ring draws nothing.
TEST_F(OnScreenRulerTest, StrokesFollowTheEdgeAndTheCircle)
{
    ASSERT_TRUE(straven->isUsingLineTool());
    std::vector<ui::Point> beside;
    for (int i = 0; i <= 30; ++i)
        beside.push_back({350.0 + 8 * i, 320.0 + (i % 2 ? 4 : -4)});
    penPath(beside);
    ASSERT_EQ(strokes(), 1u);
    double worst = 0, furthest = 0;
    const auto edge = lastFigurePoints();
    ASSERT_GT(edge.size(), 10u);
    for (const cg::Point& p : edge) {
        worst = std::max(worst, std::abs(p.y - 300));
        furthest = std::max(furthest, p.x);
    }
    EXPECT_LT(worst, 0.5) << "every sample on the edge's line";
    EXPECT_GT(furthest, 590 + 1) << "the traced tail carries on past the pen's last sample";

    nextShape();
    ASSERT_TRUE(dynamic_cast<VoruzaDeviceStravenShapeViewCircle*>(straven->currentShape().get()));
    const cg::Point centre{500, 220};
    const double radius = 150 * 0.475;
    std::vector<ui::Point> around;
    for (int i = 0; i <= 48; ++i) {
        const double a = 0.2 + 1.5 * std::numbers::pi * i / 48;
        const double r = 80 + (i % 2 ? 3 : -3);
        around.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    penPath(around);
    ASSERT_EQ(strokes(), 2u);
    worst = 0;
    for (const cg::Point& p : lastFigurePoints())
        worst = std::max(worst, std::abs(std::hypot(p.x - centre.x, p.y - centre.y) - radius));
    EXPECT_LT(worst, 0.5) << "every sample on the circle";

    const cg::Point ring = touch->touchStravenTouchRingOne()->center();
    penDrag(ring, {ring.x + 40, ring.y + 60});
    EXPECT_EQ(strokes(), 2u) << "the canvas leaves the rings' touches alone";
    EXPECT_NE(touch->touchStravenTouchRingOne()->center(), ring) << "the pen dragged the ring";
}

// A double tap on the square stamps it: the figure read back from the artwork is the square mapped by the
// ruler's transform.
TEST_F(OnScreenRulerTest, ADoubleTapStampsTheSquare)
{
    nextShape();
    nextShape();
    const auto square = std::dynamic_pointer_cast<VoruzaDeviceStravenShapeViewSquare>(straven->currentShape());
    ASSERT_TRUE(square);
    const auto canvas = container->canvasView();
    const auto mapped =
        square->shapeWithTranform(straven->transformForStravenView(*straven->stravenView(), canvas.get()));
    std::vector<cg::Point> corners;
    for (const auto& segment : mapped->paths().at(0)->segments())
        corners.push_back(segment->start());
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_NEAR(corners[0].x, 500 - 71.25, 1e-6);
    EXPECT_NEAR(corners[0].y, 220 - 71.25, 1e-6);

    driver->tap({500, 220}, 2);
    turn();
    ASSERT_EQ(strokes(), 1u);
    const auto points = lastFigurePoints();
    ASSERT_GE(points.size(), 13u);
    double worst = 0;
    for (const cg::Point& p : points)
        worst = std::max(worst, distanceToPolygon(p, corners));
    EXPECT_LT(worst, 0.5);
    for (const cg::Point& c : corners) {
        double nearest = 1e9;
        for (const cg::Point& p : points)
            nearest = std::min(nearest, std::hypot(p.x - c.x, p.y - c.y));
        EXPECT_LT(nearest, 0.5) << "a corner of the stamp at " << c.x << "," << c.y;
    }
}

// The screen drawn through the compositor: each shape's outline where cairo strokes the same path in the same
// colour, nothing else changed, and the traced and stamped strokes on the canvas.
TEST_F(OnScreenRulerTest, OutlinesAreDrawnAsCairoStrokesThem)
{
    artworkView->attachPage(contents, editState, nullptr);
    render();
    struct Case {
        const char* name;
        int steps;         // taps on the right-hand ring from the straight edge
        double angle;      // of the ruler, radians
        bool resize;       // a resize drag under way
        const char* state; // which colour it shows
    };
    for (const Case& c :
         {Case{"circle_rest", 1, 0.3, false, "rest"}, Case{"circle_snapped", 1, 0.02, false, "snapped"},
          Case{"circle_resized", 1, 0.3, true, "drag"}, Case{"square_rest", 2, 0.3, false, "rest"},
          Case{"square_snapped", 2, 1.55, false, "snapped"}, Case{"square_resized", 2, 0.3, true, "drag"},
          Case{"triangle_rest", 3, 0.3, false, "rest"}, Case{"triangle_snapped", 3, -0.03, false, "snapped"},
          Case{"triangle_resized", 3, 0.02, true, "drag"}}) {
        SCOPED_TRACE(c.name);
        while (!straven->isUsingLineTool())
            nextShape();
        for (int i = 0; i < c.steps; ++i)
            nextShape();
        const double dx = 200 * std::cos(c.angle), dy = 200 * std::sin(c.angle);
        touch->setTouchStravenRingOneCenter({500 - dx, 400 - dy}, {500 + dx, 400 + dy});
        const auto shape = std::dynamic_pointer_cast<VoruzaDeviceStravenShapeViewPath>(straven->currentShape());
        ASSERT_TRUE(shape);
        if (c.resize) {
            const cg::Rect b = shape->bounds();
            shape->toolDragBeganAtPoint({b.width(), b.height() / 2});
            shape->dragToolForNewPoint({b.width() * 1.2, b.height() / 2}, VoruzaDeviceStravenShapeView::Snapped::Yes);
        }
        const cg::Color want = std::string(c.state) == "rest" ? straven->shapeLineColor()
                               : std::string(c.state) == "snapped"
                                   ? straven->shapeLineSnappedColor()
                                   : cg::Color{21 / 255.0, 126 / 255.0, 251 / 255.0, 0.75};
        EXPECT_EQ(shape->lineColor(), want);

        const auto render = [&] {
            return ca::Compositor::renderImage(*window->layer()).converted(cg::PixelFormat::RGBA8Premultiplied);
        };
        image_testing::writePng(render(), std::string("ruler_") + c.name);
        // The guide lines of a resize are views of their own, not part of the outline.
        shape->horizSnapLine()->setHidden(true);
        shape->vertSnapLine()->setHidden(true);
        const cg::Image shown = render();
        shape->setHidden(true);
        const cg::Image bare = render();
        shape->setHidden(false);
        // Cairo strokes the outline, mapped from its reference box into the window, over the screen without it.
        cg::Image reference = bare;
        {
            auto context = cg::BitmapContext::create(reference.mutableData(), reference.width(), reference.height(),
                                                     reference.bytesPerRow(), cg::PixelFormat::RGBA8Premultiplied,
                                                     cg::Origin::TopLeft);
            cg::Path path;
            shape->shape()
                ->copyWithTransform(straven->transformForStravenShapeView(*shape, window.get()))
                ->addShapeToCGPath(path);
            context->setStrokeColor(want);
            context->setLineWidth(straven->shapeLineThickness() / 2);
            context->setLineJoin(cg::LineJoin::Round);
            context->stroke(path);
        }
        image_testing::writePng(reference, std::string("ruler_") + c.name + "_cairo");
        // Off the outline's edges the two agree within 2/255; on them, every pixel cairo inks is inked.
        int far = 0, edgePixels = 0, missed = 0;
        long oursInk = 0, cairoInk = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const std::uint8_t* a = shown.row(y) + std::size_t(x) * 4;
                const std::uint8_t* r = reference.row(y) + std::size_t(x) * 4;
                const std::uint8_t* o = bare.row(y) + std::size_t(x) * 4;
                int diff = 0, inkA = 0, inkR = 0;
                for (int k = 0; k < 3; ++k) {
                    diff = std::max(diff, std::abs(int(a[k]) - int(r[k])));
                    inkA = std::max(inkA, std::abs(int(a[k]) - int(o[k])));
                    inkR = std::max(inkR, std::abs(int(r[k]) - int(o[k])));
                }
                oursInk += inkA;
                cairoInk += inkR;
                const bool edge = inkA > 2 || inkR > 2;
                if (!edge) {
                    far += diff > 2;
                    continue;
                }
                ++edgePixels;
                missed += inkR > 20 && inkA < inkR / 3;
            }
        }
        EXPECT_EQ(far, 0);
        EXPECT_GT(edgePixels, 300);
        EXPECT_LE(missed, edgePixels / 50) << "of " << edgePixels;
        EXPECT_NEAR(double(oursInk), double(cairoInk), 0.15 * double(cairoInk));
        if (c.resize)
            shape->toolDragEnded();
    }

    // A stroke along the edge and a stamped circle, as the canvas shows them.
    while (!straven->isUsingLineTool())
        nextShape();
    touch->setTouchStravenRingOneCenter({300, 400}, {700, 400});
    penDrag({400, 320}, {640, 312}); // clear of the rings

    nextShape();
    driver->tap({500, 220}, 2);
    turn();
    ASSERT_EQ(strokes(), 2u);
    render();
    const std::vector<std::uint8_t> canvas = canvasPixels("ruler_traced_and_stamped");
    const int width = int(container->canvasView()->bounds().width());
    const auto inked = [&](double x, double y) {
        int most = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::size_t i = (std::size_t(int(y) + dy) * width + std::size_t(int(x) + dx)) * 4;
                most = std::max(most, 255 - int(canvas[i]));
            }
        return most > 60;
    };
    int gaps = 0;
    for (double x = 410; x <= 630; x += 4)
        gaps += !inked(x, 300);
    for (int k = 0; k < 64; ++k) {
        const double a = 2 * std::numbers::pi * k / 64;
        gaps += !inked(500 + 71.25 * std::cos(a), 220 + 71.25 * std::sin(a));
    }
    EXPECT_EQ(gaps, 0);
    EXPECT_FALSE(inked(500, 340)) << "nothing where the pen went off the edge";
    artworkView->detachPage();
}

} // namespace

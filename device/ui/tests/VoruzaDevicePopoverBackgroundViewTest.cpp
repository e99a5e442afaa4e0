/*
 * Checks two popover backgrounds, one built from tinted images and one drawn as an opaque body
 * with an arrow. For both, a test sets direction and offset, forces a layout and compares the
 * resulting geometry, since the arrow takes its depth from one side and leaves the body the rest.
 * Pixels are then read back, from the static images of the first and from the rendered layers of
 * the second, which are held against cairo's drawing of the same outlines. The tint and images of
 * the first belong to the class and not to a view, so they carry over from one test to the next.
 */
#include "device/ui/VoruzaDevicePopoverBackgroundView.h"

#include "platform/ui/testing/ApplicationScope.h"

#include "platform/ca/Compositor.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

using Transparent = VoruzaDeviceTransparentPopoverBackgroundView;

// The application scope is a member, so it exists before a test body creates its first view and
// outlives the views made there.
class PopoverBackgrounds : public ::testing::Test {
protected:
    ui::testing::ApplicationScope app;
};

// One view serves all the cases, so each sets both direction and offset before the layout. For
// left and right the length L is the view's height: round((200 - 35) / 2) is 83, far enough from
// both ends to stay put. The body gives up 19 on the arrow's side, and with an unknown direction
// it keeps the whole view.
TEST_F(PopoverBackgrounds, TheTransparentArrowIsNudgedOffEachEndOnce)
{
    auto view = Transparent::initWithFrame({0, 0, 100, 200});
    struct Case {
        ui::PopoverArrowDirection direction;
        double offset;
        ui::Rect arrow, body;
    };
    // Base 35, height 19; the arrow starts at round(o + (L - 35) / 2).
    for (const Case& c : {
             Case{ui::PopoverArrowDirectionUp, 0, {33, 0, 35, 19}, {0, 19, 100, 181}},  // 32.5 rounds away to 33
             Case{ui::PopoverArrowDirectionUp, 30, {55, 0, 35, 19}, {0, 19, 100, 181}}, // 63 + 35 > 92: 63 - 8
             Case{
                 ui::PopoverArrowDirectionDown, -30, {11, 181, 35, 19}, {0, 0, 100, 181}}, // 2.5 rounds to 3 < 8: 3 + 8
             Case{ui::PopoverArrowDirectionLeft, 0, {0, 83, 19, 35}, {19, 0, 81, 200}},
             Case{ui::PopoverArrowDirectionRight, 0, {81, 83, 19, 35}, {0, 0, 81, 200}},
             Case{ui::PopoverArrowDirectionUnknown, 0, {0, 0, 35, 19}, {0, 0, 100, 200}},
         }) {
        view->setArrowDirection(c.direction);
        view->setArrowOffset(c.offset);
        view->layoutIfNeeded();
        EXPECT_EQ(view->arrowImageView()->frame(), c.arrow) << c.direction << " " << c.offset;
        EXPECT_EQ(view->popoverBackgroundImageView()->frame(), c.body) << c.direction << " " << c.offset;
    }
    // Pushed past both ends on a short edge: -8 then +8, once each.
    auto narrow = Transparent::initWithFrame({0, 0, 40, 100});
    narrow->setArrowDirection(ui::PopoverArrowDirectionUp);
    narrow->setArrowOffset(0);
    narrow->layoutIfNeeded();
    // The nudge is a single step of 8 and not a clamp: 3 goes to -5 and back to 3, whereas a clamp
    // to either margin would give 8 or -3.
    EXPECT_EQ(narrow->arrowImageView()->frame().minX(), 3 + 8 - 8) << "3 + 35 > 32, then -5 < 8";
}

TEST_F(PopoverBackgrounds, ATintReachesTheImagesOnlyWhenTheyAreRebuilt)
{
    auto view = Transparent::initWithFrame({0, 0, 100, 100});
    // The image is converted first so that alpha is known to be the fourth byte of a pixel,
    // whatever format the image came in.
    auto alphaAt = [](const cg::Image& image, int x, int y) {
        return image.converted(cg::PixelFormat::RGBA8Premultiplied).row(y)[4 * x + 3];
    };
    const cg::Image before = Transparent::arrowImage(ui::PopoverArrowDirectionUp);
    EXPECT_EQ(alphaAt(before, 17, 18), 0) << "clear unless a tint is set";
    Transparent::setTintColor(ui::Color{1, 0, 0, 1});
    // Setting the tint must leave the existing pictures alone; the same pixel, in the middle of
    // the base row, stays clear until the rebuild.
    EXPECT_EQ(alphaAt(Transparent::arrowImage(ui::PopoverArrowDirectionUp), 17, 18), 0) << "stored only";
    Transparent::rebuildArrowImages();
    for (auto d : {ui::PopoverArrowDirectionUp, ui::PopoverArrowDirectionDown, ui::PopoverArrowDirectionLeft,
                   ui::PopoverArrowDirectionRight}) {
        const cg::Image arrow = Transparent::arrowImage(d);
        const bool vertical = d == ui::PopoverArrowDirectionUp || d == ui::PopoverArrowDirectionDown;
        EXPECT_EQ(arrow.size(), vertical ? (cg::Size{35, 19}) : (cg::Size{19, 35}));
        // The pixel read is the middle of the picture, with the coordinates swapped for the arrows
        // that lie on their side.
        EXPECT_EQ(alphaAt(arrow, vertical ? 17 : 9, vertical ? 9 : 17), 255) << d;
    }
    // Each arrow is a triangle whose base spans its whole long side and whose apex sits over the base's middle:
    // the base's corner pixels are about half covered, the pixel just inside the apex wholly.
    struct Shape {
        ui::PopoverArrowDirection direction;
        int cornerX1, cornerY1, cornerX2, cornerY2, apexX, apexY;
    };
    // In the up arrow the half width grows by 17.5 / 19, about 0.92, per row. Row 1 therefore
    // starts with more than the half pixel needed on either side of 17.5, so pixel (17, 1) is
    // fully covered, while row 0 still narrows to a point. The bound of 64 sits well below the
    // roughly half covered corners, leaving room for differences in antialiasing.
    for (const Shape& a : {Shape{ui::PopoverArrowDirectionUp, 0, 18, 34, 18, 17, 1},
                           Shape{ui::PopoverArrowDirectionDown, 0, 0, 34, 0, 17, 17},
                           Shape{ui::PopoverArrowDirectionLeft, 18, 0, 18, 34, 1, 17},
                           Shape{ui::PopoverArrowDirectionRight, 0, 0, 0, 34, 17, 17}}) {
        const cg::Image arrow = Transparent::arrowImage(a.direction);
        EXPECT_GE(alphaAt(arrow, a.cornerX1, a.cornerY1), 64) << a.direction;
        EXPECT_GE(alphaAt(arrow, a.cornerX2, a.cornerY2), 64) << a.direction;
        EXPECT_EQ(alphaAt(arrow, a.apexX, a.apexY), 255) << a.direction;
    }
    EXPECT_EQ(alphaAt(Transparent::bodyImage(), 20, 20), 255);
    EXPECT_EQ(alphaAt(Transparent::bodyImage(), 0, 0), 0) << "rounded corner";
    EXPECT_EQ(Transparent::bodyImage().capInsets(), (ui::EdgeInsets{16, 16, 16, 16}));
    // The tint and the images are static, so both are put back; clearing the tint alone would
    // leave red pictures for whichever test runs next.
    Transparent::setTintColor(std::nullopt);
    Transparent::rebuildArrowImages();
}

// With no offset the arrow's centre is the middle of its edge, 100 of 200, and 6 deep, half of the
// arrow's 12. An offset of -500 would put it far outside, so its left edge stops at 11 and its
// centre at 21. The body loses 12 on the arrow's side, in height for up and down and in width for
// left and right.
TEST_F(PopoverBackgrounds, TheOpaqueArrowStaysElevenFromBothEnds)
{
    auto view = VoruzaDevicePopoverBackgroundView::initWithFrame({0, 0, 200, 100});
    // The square is centred on the view's origin and reaches well past the view's own 200 by 100
    // on all sides.
    EXPECT_EQ(view->background()->frame(), (ui::Rect{-1024, -1024, 2048, 2048}));
    EXPECT_EQ(view->background()->alpha(), 0.2);
    struct Case {
        ui::PopoverArrowDirection direction;
        double offset;
        ui::Point centre;
        ui::Rect body;
    };
    for (const Case& c : {
             Case{ui::PopoverArrowDirectionUp, 0, {100, 6}, {0, 12, 200, 88}},
             Case{ui::PopoverArrowDirectionUp, -500, {11 + 10, 6}, {0, 12, 200, 88}},
             Case{ui::PopoverArrowDirectionDown, 500, {189 + 10, 94}, {0, 0, 200, 88}},
             Case{ui::PopoverArrowDirectionLeft, 0, {6, 50}, {12, 0, 188, 100}},
             Case{ui::PopoverArrowDirectionRight, 900, {194, 89 + 10}, {0, 0, 188, 100}},
         }) {
        view->setArrowDirection(c.direction);
        view->setArrowOffset(c.offset);
        view->layoutIfNeeded();
        EXPECT_EQ(view->arrow()->center(), c.centre) << c.direction << " " << c.offset;
        EXPECT_EQ(view->body()->frame(), c.body) << c.direction;
    }
}

// The opaque popover's parts against cairo drawing the shapes they are meant to be, at scale 4: a body with
// corners of radius 11, and an arrow 20 wide and 12 high whose apex is rounded by a circle of radius 5 that
// touches both sides.
TEST_F(PopoverBackgrounds, TheOpaqueBodyAndArrowAreTheRoundedShapesCairoDraws)
{
    constexpr int kScale = 4;
    auto view = VoruzaDevicePopoverBackgroundView::initWithFrame({0, 0, 200, 100});
    view->setArrowDirection(ui::PopoverArrowDirectionUp);
    view->setArrowOffset(0);
    view->layoutIfNeeded();
    const ui::Color fill = VoruzaDevicePopoverBackgroundView::backgroundColor();
    // The layer as drawn, beside cairo's drawing of the path; the worst difference of the alpha channel.
    auto worst = [&](ui::View& part, const std::function<void(cairo_t*)>& path) {
        const cg::Image drawn =
            ca::Compositor::renderImage(*part.layer(), kScale).converted(cg::PixelFormat::BGRA8Premultiplied);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, drawn.width(), drawn.height());
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, kScale, kScale);
        path(cr);
        cairo_set_source_rgba(cr, fill.red, fill.green, fill.blue, 1);
        cairo_fill(cr);
        cairo_destroy(cr);
        // Pending drawing has to reach memory before the bytes are read directly. The data belongs
        // to the surface, which is why the surface is destroyed only after the loop.
        cairo_surface_flush(surface);
        const unsigned char* want = cairo_image_surface_get_data(surface);
        // Rows are stepped by cairo's stride, which need not equal four times the width.
        const int stride = cairo_image_surface_get_stride(surface);
        int most = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                most = std::max(most, std::abs(int(drawn.row(y)[4 * x + 3]) - int(want[y * stride + 4 * x + 3])));
        cairo_surface_destroy(surface);
        return most;
    };
    // Bounds and not the frame, because the layer is drawn in its own coordinates and the path
    // must start at the same origin.
    const ui::Rect b = view->body()->bounds();
    EXPECT_LE(worst(*view->body(),
                    [&](cairo_t* cr) {
                        const double r = 11, w = b.width(), h = b.height();
                        cairo_new_sub_path(cr);
                        // Angles grow clockwise on screen because y points down, so the arcs run
                        // from the top right corner round to the top left. Cairo joins each arc to
                        // the one before with a straight line, which draws the edges.
                        cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
                        cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
                        cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
                        cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
                        cairo_close_path(cr);
                    }),
              8)
        << "the body's corners";
    EXPECT_LE(worst(*view->arrow(),
                    [](cairo_t* cr) {
                        // The circle's centre lies on the axis, as far below the apex as its radius is from each
                        // side; it touches the sides at the feet of the perpendiculars from it.
                        const double r = 5, apexX = 10, sideLength = std::hypot(10.0, 12.0);
                        const double ux = 10 / sideLength, uy = 12 / sideLength; // down the right side
                        // The side is about 15.62 long, so the centre lies about 7.81 below the
                        // sharp apex and the rounded tip begins about 2.81 below it.
                        const double cy = r * sideLength / 10;                   // r / sin(half the apex)
                        // This comes to 6, so the right foot is near (13.84, 4.61), which is 5
                        // from the centre at (10, 7.81).
                        const double t = cy * uy;                                // the foot, along the side
                        const double angle = std::atan2(t * uy - cy, t * ux);
                        cairo_move_to(cr, 0, 12);
                        cairo_line_to(cr, 20, 12);
                        cairo_line_to(cr, apexX + t * ux, t * uy);
                        // The angle is about -40 degrees. The negative direction takes the arc
                        // over the top to the left foot at about -140 degrees; cairo_arc would go
                        // round the bottom of the circle instead.
                        cairo_arc_negative(cr, apexX, cy, r, angle, M_PI - angle);
                        cairo_close_path(cr);
                    }),
              8)
        << "the arrow's rounded tip";
}

} // namespace

/*
 * These tests paint the selection view and the two arrangement visitors into pixels and compare
 * them with the same shapes drawn straight with cairo under the same matrix. Both pictures go
 * through PNG and back, so they are compared in the same form. Other tests watch the layer's
 * needsDisplay flag to learn which selection or arrangement a view listens to. Compositing a view
 * clears that flag, so it has to come before a check that an event raises the flag or leaves it
 * alone.
 */
#include "engine/view/host/IOSArrangementView.h"
#include "engine/view/host/IOSSelectionView.h"

#include "engine/arrangement/Arrangement.h"
#include "engine/artwork/ArtworkSelection.h"
#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/shapes/ArrangementImpl.h"
#include "engine/shapes/Image.h"
#include "engine/view/host/tests/ViewPixels.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

using host::testing::composite;
using host::testing::maxDifference;
using host::testing::reference;

// Target to view at zoom 2, the target's origin at the middle, y up.
const cg::AffineTransform kZoom2{2, 0, 0, -2, 512, 384};

// Cairo takes the matrix in the same order as kZoom2, so the six numbers must stay equal in both
// places. Target point (0, 120) lands at x = 512 and y = 384 - 2 * 120 = 144.
void applyZoom2(cairo_t* cr)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, 2, 0, 0, -2, 512, 384);
    cairo_transform(cr, &m);
}

// Index 3 is alpha, so black paint counts as well. It is a plain function because countWhere takes
// a function pointer.
bool anyPaint(std::array<int, 4> p)
{
    return p[3] != 0;
}

// A figure (a bent polyline, a point, a cubic) and an image of 40 by 20 moved to (-150, -100).
class SelectionViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The collective and the temporary directory are declared before the graphics, so they are
        // destroyed after them.
        root = graphics::Group::create(&collective);
        figure = graphics::FigureGraphic::create(&collective);
        shapes::Figure shape;
        // The leading number is the degree: 1 joins the points by straight lines, and 3 reads the
        // four points below as one cubic.
        shape.mutablePath().push_back(shapes::Curve{1, {{-100, 50}, {0, 120}, {100, 50}}});
        shape.mutablePath().push_back(shapes::Curve{1, {{150, 150}}});
        shape.mutablePath().push_back(shapes::Curve{3, {{-200, -20}, {-150, 60}, {-50, -80}, {0, 0}}});
        figure->setFigure(shape);
        root->addChild(*figure);

        const std::string path = dir.file("image.png");
        // The image is loaded by path, so a real PNG has to exist on disk before createFromFile
        // runs.
        cg::writeImageFile(cg::Image::create(40, 20, cg::PixelFormat::RGBA8Premultiplied), path, cg::ImageType::PNG);
        image = graphics::ImageGraphic::create(&collective);
        image->setImage(shapes::Image::createFromFile(path, ""));
        // The 40 by 20 image then covers x from -150 to -110 and y from -100 to -80, the rectangle
        // that the reference outlines.
        image->setTransform({1, 0, 0, 1, -150, -100});
        root->addChild(*image);
        // This figure is in the tree but stays unselected, so that a test can select it later and
        // cause a real change.
        other = graphics::FigureGraphic::create(&collective);
        root->addChild(*other);

        selection = artwork::ArtworkSelection::create(*root);
        // Both graphics are selected before any view has the selection as its target, so the
        // outline test relies on setTarget taking up what is already selected.
        selection->select(*figure);
        selection->select(*image);
        view = IOSSelectionView::create({0, 0, 1024, 768});
    }

    base::testing::TemporaryDirectory dir;
    graphics::Collective collective;
    std::shared_ptr<graphics::Group> root;
    std::shared_ptr<graphics::FigureGraphic> figure, other;
    std::shared_ptr<graphics::ImageGraphic> image;
    std::shared_ptr<artwork::ArtworkSelection> selection;
    std::shared_ptr<IOSSelectionView> view;
};

TEST_F(SelectionViewTest, OutlinesTheSelectedFigureAndImageInLightBlue)
{
    view->setTarget(selection.get());
    EXPECT_EQ(host::testing::countWhere(composite(*view, "selection_without_transform"), anyPaint), 0)
        << "nothing before a transform is set";

    view->setTargetToViewTransform(kZoom2);
    auto drawn = composite(*view, "selection_zoom2");
    auto expected = reference(1024, 768, "selection_zoom2_reference", [](cairo_t* cr) {
        applyZoom2(cr);
        cairo_move_to(cr, -100, 50);
        cairo_line_to(cr, 0, 120);
        cairo_line_to(cr, 100, 50);
        // A move without a line after it strokes nothing in cairo. The one-point curve must
        // therefore leave no mark in the view either; a dot at view (812, 84) would differ by far
        // more than the tolerance.
        cairo_move_to(cr, 150, 150);
        cairo_move_to(cr, -200, -20);
        cairo_curve_to(cr, -150, 60, -50, -80, 0, 0);
        cairo_move_to(cr, -150, -100);
        cairo_line_to(cr, -110, -100);
        cairo_line_to(cr, -110, -80);
        cairo_line_to(cr, -150, -80);
        cairo_line_to(cr, -150, -100);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_source_rgba(cr, 0, 0.8, 1, 1);
        // The matrix is still in force when the path is stroked, so the width is in target units
        // and doubles in pixels.
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    });
    // The cubic's flattening may differ a little along its edges; a stroke out of place differs by far more.
    EXPECT_LE(maxDifference(drawn, expected), 40);
    // 3 target units are 6 pixels: the polyline's corner at view (512, 144).
    EXPECT_EQ(drawn.at(512, 142), (std::array<int, 4>{0, 204, 255, 255}));
    // The legs fall 0.7 pixels for each pixel sideways, so half the 6 pixel stroke reaches 3 *
    // sqrt(1.49), about 3.7 pixels, below the corner at 144. Row 150 is clear of it, which shows
    // that the inside is not filled.
    EXPECT_EQ(drawn.at(512, 150)[3], 0);
}

TEST_F(SelectionViewTest, ListensOnceToTheCurrentSelectionOnly)
{
    view->setTargetToViewTransform(kZoom2);
    view->setTarget(selection.get());
    // The repeated call must not add a second listener. One left over would show further down,
    // when the old selection changes after the target has moved on.
    view->setTarget(selection.get());
    EXPECT_EQ(view->target(), selection);
    composite(*view, "selection_events");
    ASSERT_FALSE(view->layer()->needsDisplay());

    selection->select(*other);
    EXPECT_TRUE(view->layer()->needsDisplay()) << "a selection change redisplays";
    composite(*view, "selection_events");
    // The event is sent by hand and the tree stays as it is, so this checks the listener apart
    // from any change of the selection.
    selection->dispatchEvent(graphics::Removing(*root, *other));
    EXPECT_TRUE(view->layer()->needsDisplay());

    // Set twice, let go once: nothing may still listen.
    auto next = artwork::ArtworkSelection::create(*root);
    view->setTarget(next.get());
    // Changing the target may itself have marked the layer, so it is drawn once more before the
    // old selection is made to speak.
    composite(*view, "selection_events");
    selection->dispatchEvent(graphics::Adding(*root, *other));
    selection->deselect(*other);
    EXPECT_FALSE(view->layer()->needsDisplay());
    next->select(*figure);
    EXPECT_TRUE(view->layer()->needsDisplay());

    // This drops the test's only reference. The view must then report no target and paint nothing,
    // rather than keep the selection alive.
    next.reset();
    EXPECT_EQ(view->target(), nullptr) << "held weakly";
    EXPECT_EQ(host::testing::countWhere(composite(*view, "selection_dead"), anyPaint), 0);
}

// The visitors over hand-made curves in the order the view visits: branches, then faces.
TEST(ArrangementViewTest, FacesGoOverBranchesWithinTheRedrawnArea)
{
    // A clear background at scale 1 makes one context unit one pixel, and leaves alpha 0 wherever
    // nothing is drawn.
    ui::graphicsBeginImageContextWithOptions({1024, 768}, false, 1);
    cg::BitmapContext& context = *ui::graphicsGetCurrentContext();
    context.concatCTM(kZoom2);
    // The redrawn area: target x from 0 to 200, y from -100 to 100.
    const geom::Box<float> clip{0, 200, -100, 100};
    const rarrangement::compound_branch raw;
    const shapes::Arrangement::Branch branch(raw);
    BranchRenderVisitor branches(context, clip);
    // The branch runs along target y = 0, which is view row 384, from column 552 to 872.
    branches.visitBranch(branch, shapes::Curve{1, {{20, 0}, {180, 0}}});
    branches.visitBranch(branch, shapes::Curve{1, {{-200, 150}, {-20, 150}}}); // outside: skipped
    FaceRenderVisitor faces(context, clip);
    // The arguments follow the order of geom::Box, both x values and then both y values. The first
    // point is repeated at the end to close the outline.
    const auto square = [&](float x0, float x1, float y0, float y1) {
        faces.visitCurve(shapes::Curve{1, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}});
    };
    // The colour is packed as red, green, blue, alpha from the highest byte down. The last byte
    // 0x80 is 128, hence the alpha of 128 / 255 in the reference.
    faces.beginFace(0xFF000080u); // half-transparent red over the branch
    square(60, 100, -20, 20);
    faces.endFace();
    faces.beginFace(0x00FF00FFu); // only touches the area's left edge
    square(-40, 0, -20, 20);
    faces.endFace();
    faces.beginFace(0x0000FFFFu); // outside: skipped
    square(-200, -100, -20, 20);
    faces.endFace();
    base::testing::TemporaryDirectory dir;
    const std::string path = dir.file("arrangement.png");
    // The image has to be taken while the context is still current, so this comes before
    // graphicsEndImageContext.
    cg::writeImageFile(ui::graphicsGetImageFromCurrentImageContext(), path, cg::ImageType::PNG);
    ui::graphicsEndImageContext();
    host::testing::keepPng(path, "arrangement_visitors");
    auto drawn = cg::testing::PngPixels::read(path);

    auto expected = reference(1024, 768, "arrangement_visitors_reference", [](cairo_t* cr) {
        applyZoom2(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 20, 0);
        cairo_line_to(cr, 180, 0);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_rectangle(cr, 60, -20, 40, 40);
        cairo_set_source_rgba(cr, 1, 0, 0, 128.0 / 255);
        cairo_fill(cr);
        // The touching face is expected whole, although it lies left of the redrawn area. The area
        // decides whether a curve is visited or skipped; it does not cut the painting.
        cairo_rectangle(cr, -40, -20, 40, 40);
        cairo_set_source_rgba(cr, 0, 1, 0, 1);
        cairo_fill(cr);
    });
    EXPECT_LE(maxDifference(drawn, expected), 2);
    // Column 472 is target x = -20, the middle of the touching face. The next two points are x =
    // -150 inside the skipped face and (-100, 150) on the skipped branch.
    EXPECT_EQ(drawn.at(512 - 40, 384), (std::array<int, 4>{0, 255, 0, 255})) << "the touching face";
    EXPECT_EQ(drawn.at(512 - 300, 384)[3], 0) << "the face outside";
    EXPECT_EQ(drawn.at(512 - 200, 84)[3], 0) << "the branch outside";
}

TEST(ArrangementViewTest, TheOwnedArrangementFollowsUpdatesAndDrawsNothingWithoutATransform)
{
    auto view = IOSArrangementView::create({0, 0, 1024, 768});
    ASSERT_TRUE(view);
    shapes::Arrangement given;
    view->updateArrangement(&given);
    // The view shares the contents of the given arrangement, so an event sent through the test's
    // own object reaches the view's listener.
    EXPECT_TRUE(view->arrangement().sharesImplWith(given));
    composite(*view, "arrangement_view");
    ASSERT_FALSE(view->layer()->needsDisplay());
    given.impl().dispatchEvent(shapes::ArrangementTouched());
    EXPECT_TRUE(view->layer()->needsDisplay()) << "a change of the contents redisplays";

    view->updateArrangement(nullptr);
    EXPECT_FALSE(view->arrangement().sharesImplWith(given)) << "none clears it";
    // Drawing clears the mark, so the next check sees only what an event on the released
    // arrangement does.
    composite(*view, "arrangement_view");
    given.impl().dispatchEvent(shapes::ArrangementTouched());
    EXPECT_FALSE(view->layer()->needsDisplay());
    view->arrangement().impl().dispatchEvent(shapes::ArrangementTouched());
    EXPECT_TRUE(view->layer()->needsDisplay()) << "the listener stays on the owned arrangement";

    // The all-zero transform has no inverse: nothing is drawn and nothing divides by zero.
    EXPECT_EQ(view->targetToViewTransform(), (cg::AffineTransform{0, 0, 0, 0, 0, 0}));
    // The arrangement view never received a transform in this test, so it still holds the all-zero
    // one.
    EXPECT_EQ(host::testing::countWhere(composite(*view, "arrangement_view"), anyPaint), 0);

    // A box lists xmin, xmax, ymin, ymax, so these two share just the corner (1, 1). The pair
    // below has equal y ranges but a gap of 0.5 in x.
    EXPECT_TRUE(host::boxesIntersect({0, 1, 0, 1}, {1, 2, 1, 2})) << "touching boxes meet";
    EXPECT_FALSE(host::boxesIntersect({0, 1, 0, 1}, {1.5f, 2, 0, 1}));
}

} // namespace

/*
 * Checks the host views for figures through their transforms, their layer state and the pixels of
 * a composited picture. A typical case makes a view, gives it a page frame or a target, runs the
 * pending view updates by hand in place of a frame loop, and then reads single pixels. The view
 * coordinator is a shared instance, so updates left by one case are run before the next begins.
 * Target coordinates have their origin at the middle of the view and y pointing up, while pixels
 * count from the top left.
 */
#include "engine/view/host/IOSBasicGraphicView.h"
#include "engine/view/host/IOSCompositedGraphicView.h"
#include "engine/view/host/IOSPellocGraphicView.h"

#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/renderer/groups/CARenderGroup.h"
#include "engine/renderer/groups/GPURenderGroupSequence.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/view/ViewCoordinator.h"
#include "engine/view/host/tests/ViewPixels.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/files/Bundle.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace {

using Pixel = std::array<int, 4>;
using host::testing::composite;

// A two-point polyline with an opaque black stroke. The width is spread evenly about y: width 5 at
// y 0 covers target y from -2.5 to 2.5.
shapes::Figure line(float x0, float x1, float y, float width)
{
    shapes::Figure figure;
    figure.mutablePaint().setStroke(shapes::StrokeLayer({0, 0, 0, 1}, width, false));
    figure.mutablePath().push_back(shapes::Curve{1, {{x0, y}, {x1, y}}});
    return figure;
}

class GraphicViewTest : public ::testing::Test {
protected:
    // A coordinator still pending from an earlier case would spoil the checks on pending() below.
    void SetUp() override { view::ViewCoordinator::instance().updateViews(); }
};

// The missing strategy shows up during creation, so create() throws and no view is returned.
TEST_F(GraphicViewTest, TheBaseWithoutAStrategyThrowsWhileBeingMade)
{
    try {
        IOSPellocGraphicView::create({0, 0, 100, 100});
        FAIL() << "made without a strategy";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "undefined");
    }
    // A listener left behind by the half-made view would be called here on an object that no
    // longer exists.
    view::ViewCoordinator::instance().updateViews(); // its listener went with it
}

TEST_F(GraphicViewTest, TransformsCentreTheTargetWithYUp)
{
    auto v = IOSBasicGraphicView::create({0, 0, 1024, 768});
    EXPECT_EQ(v->targetToViewTransform(), (cg::AffineTransform{1, 0, 0, -1, 512, 384}));
    // Worked through: x is 522 - 512 = 10, and y is 384 - 374 = 10, as the y axis is flipped.
    EXPECT_EQ(v->viewToTarget({522, 374}), (cg::Point{10, 10}));

    // With an identity transform what remains is the move of the origin to the middle and the
    // flip, so the top left view corner becomes (-512, 384). The second transform is the way back.
    const cg::AffineTransform centred = v->centeredFromViewTransform(cg::AffineTransform::identity());
    EXPECT_EQ(centred.apply({512, 384}), (cg::Point{0, 0}));
    EXPECT_EQ(centred.apply({0, 0}), (cg::Point{-512, 384}));
    const cg::AffineTransform back = v->viewFromCenteredTransform(cg::AffineTransform::identity());
    EXPECT_EQ(back.apply({0, 0}), (cg::Point{512, 384}));
    EXPECT_EQ(back.apply({-512, 384}), (cg::Point{0, 0}));
}

TEST_F(GraphicViewTest, LayoutTouchesTheSublayersOnlyWhenTheSizeChanges)
{
    auto v = IOSBasicGraphicView::create({0, 0, 200, 100});
    ASSERT_EQ(v->layer()->sublayers().size(), 1u) << "the render group's layer";
    const ca::LayerPtr group = v->layer()->sublayers()[0];
    // The 10 by 10 size is a marker: if layout writes the bounds the marker is gone, and if layout
    // leaves the layer alone it survives.
    group->setBounds({0, 0, 10, 10});
    v->layoutSubviews();
    EXPECT_EQ(group->bounds(), (cg::Rect{0, 0, 200, 100}));
    group->setBounds({0, 0, 10, 10});
    v->layoutSubviews();
    EXPECT_EQ(group->bounds(), (cg::Rect{0, 0, 10, 10})) << "same bounds: left alone";
    v->setFrame({0, 0, 300, 100});
    v->layoutSubviews();
    EXPECT_EQ(group->bounds(), (cg::Rect{0, 0, 300, 100}));
}

// A 200 by 100 view; the target's origin at its middle.
TEST_F(GraphicViewTest, DrawRectPaintsThePageFrame)
{
    auto v = IOSBasicGraphicView::create({0, 0, 200, 100});

    // The page spans -150 to 150 by -75 to 75, more than the view's -100 to 100 by -50 to 50, so
    // even the corner pixels are white.
    v->setFrameRect(cg::Rect{-150, -75, 300, 150});
    auto covered = composite(*v, "basic_view_frame_covers");
    EXPECT_EQ(covered.at(0, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(covered.at(199, 99), (Pixel{255, 255, 255, 255}));

    v->setFrameRect(cg::Rect{-50, -25, 100, 50}); // view (50, 25) to (150, 75)
    auto partly = composite(*v, "basic_view_frame_inside");
    EXPECT_EQ(partly.at(10, 10), (Pixel{191, 191, 191, 255})) << "grey outside";
    EXPECT_EQ(partly.at(100, 50), (Pixel{255, 255, 255, 255})) << "white inside";
    EXPECT_EQ(partly.at(100, 60), (Pixel{255, 255, 255, 255}));
    // The outline is one unit wide, centred on the edge: half of each pixel beside it.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{49, 50}, {50, 50}, {100, 24}, {100, 25}, {149, 50}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        // The bounds leave room for a half-covered pixel under a black line: about 128 over white
        // 255 and about 96 over grey 191.
        EXPECT_LT(partly.at(x, y)[0], 140);
        EXPECT_GT(partly.at(x, y)[0], 60);
    }

    // An empty page frame paints neither page nor grey surround: an opaque view comes out white,
    // and one that is not opaque stays fully transparent.
    v->setFrameRect(cg::Rect{});
    EXPECT_EQ(composite(*v, "basic_view_empty_opaque").at(100, 50), (Pixel{255, 255, 255, 255}));
    v->setOpaque(false);
    v->setNeedsDisplay();
    EXPECT_EQ(composite(*v, "basic_view_empty_clear").at(100, 50)[3], 0);

    // The layer must be up to date first, or the next check could not tell whether the setter
    // asked for a redraw.
    ASSERT_FALSE(v->layer()->needsDisplay());
    v->setFrameRect(cg::Rect{});
    EXPECT_FALSE(v->layer()->needsDisplay()) << "the stored frame again does not redraw";
    // No frame is a different value from an empty frame, so this counts as a change and redraws.
    v->setFrameRect(std::nullopt);
    EXPECT_TRUE(v->layer()->needsDisplay());
}

TEST_F(GraphicViewTest, ATargetChangeReachesTheGroupThroughTheFrameLoop)
{
    graphics::Collective collective;
    auto root = graphics::Group::create(&collective);
    auto stroke = graphics::FigureGraphic::create(&collective);
    // In the 100 high view the stroke covers rows 47.5 to 52.5. Row 50 is therefore fully black,
    // row 40 shows the page, and row 47 is half covered.
    stroke->setFigure(line(-40, 40, 0, 5));
    root->addChild(*stroke);

    auto v = IOSBasicGraphicView::create({0, 0, 200, 100});
    v->setFrameRect(cg::Rect{-100, -50, 200, 100});
    v->layoutSubviews();
    view::ViewCoordinator& coordinator = view::ViewCoordinator::instance();
    v->setTarget(root.get());
    EXPECT_EQ(v->target(), root.get());
    EXPECT_TRUE(coordinator.pending());
    // Plays the part of the frame loop: setting the target marks the coordinator pending, and this
    // call carries out the update.
    coordinator.updateViews();
    EXPECT_FALSE(coordinator.pending());

    auto pixels = composite(*v, "basic_view_stroke");
    EXPECT_EQ(pixels.at(100, 50), (Pixel{0, 0, 0, 255})) << "the stroke, over the page";
    EXPECT_EQ(pixels.at(100, 40), (Pixel{255, 255, 255, 255}));
    // Half of the pixel row at the edge (y 47.5) is covered.
    const Pixel edge = pixels.at(100, 47);
    EXPECT_GT(edge[0], 0);
    EXPECT_LT(edge[0], 255) << "the stroke's edge is antialiased";

    // A change below the root marks the view pending once, however many arrive.
    stroke->setFigure(line(-40, 40, 10, 6));
    stroke->setFigure(line(-40, 40, 20, 6));
    EXPECT_TRUE(coordinator.pending());
    // The view goes away while its update is still pending, which is the case where a listener
    // left registered would be called after its object is gone.
    v.reset();
    coordinator.updateViews(); // a view that went away is no longer called
}

// The composited host with the sequence layer class, chosen through the layer-class hook.
class SequenceLayerCompositedView : public IOSCompositedGraphicView {
public:
    // Initialised in a second step, when the object is fully constructed, so a virtual call to
    // layerClass() reaches the override. From a base class constructor it would not.
    static std::shared_ptr<SequenceLayerCompositedView> create(const ui::Rect& frame)
    {
        auto view = make<SequenceLayerCompositedView>();
        view->initWithFrame(frame);
        return view;
    }

protected:
    ca::LayerPtr layerClass() const override { return renderer::RenderGroupFactory::GPU::sequenceClass(); }
};

TEST_F(GraphicViewTest, TheCompositedViewPicksItsSequenceByItsLayerClass)
{
    auto plain = IOSCompositedGraphicView::create({0, 0, 200, 100});
    ASSERT_TRUE(plain->sequence().valid());
    // The layer class decides the kind of sequence: the default one gives an
    // AppleCARenderSequence, and the GPU sequence layer further down must give something else.
    EXPECT_TRUE(dynamic_cast<renderer::AppleCARenderSequence*>(plain->sequence().impl().get()));
    EXPECT_TRUE(plain->clipsToBounds());
    EXPECT_EQ(plain->compositedStrategy().partitionStrategy(), view::CompositedViewStrategy::kSplitFirstTwo);

    // The resource path is set before the target factory is initialised, and the GPU view is made
    // after both.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    ASSERT_TRUE(renderer::GPUTargetFactory::instance().initialize());
    auto gpu = SequenceLayerCompositedView::create({0, 0, 200, 100});
    ASSERT_TRUE(renderer::RenderGroupFactory::GPU::isSequenceLayer(gpu->layer().get()));
    ASSERT_TRUE(gpu->sequence().valid());
    EXPECT_FALSE(dynamic_cast<renderer::AppleCARenderSequence*>(gpu->sequence().impl().get()));
}

TEST_F(GraphicViewTest, TheCompositedViewShowsThePageAndReadsBackItsFrame)
{
    graphics::Collective collective;
    auto root = graphics::Group::create(&collective);
    auto layer = graphics::Group::create(&collective);
    auto stroke = graphics::FigureGraphic::create(&collective);
    stroke->setFigure(line(-40, 40, 0, 6));
    layer->addChild(*stroke);
    root->addChild(*layer);

    auto v = IOSCompositedGraphicView::create({0, 0, 200, 100});
    v->setFrameRect(std::nullopt);
    // A missing frame reads back as an inverted rectangle, not a zero one: its sizes are minus
    // infinity, so a test for zero width does not recognise it.
    const cg::Rect none = v->frameRect();
    EXPECT_EQ(none.origin.x, FLT_MAX);
    EXPECT_EQ(none.origin.y, FLT_MAX);
    EXPECT_TRUE(std::isinf(none.size.width) && none.size.width < 0);
    EXPECT_TRUE(std::isinf(none.size.height) && none.size.height < 0);

    v->setFrameRect(cg::Rect{-50, -25, 100, 50});
    EXPECT_EQ(v->frameRect(), (cg::Rect{-50, -25, 100, 50}));
    v->setBorderFill({0.5f, 0.5f, 0.5f, 1});
    EXPECT_EQ(v->borderFill(), (geom::Vector<4, float>{0.5f, 0.5f, 0.5f, 1}));
    // Set to false first, so that the true below can come from setTarget alone, before any update
    // has run.
    v->setContentsAreReady(false);
    v->setTarget(root.get());
    EXPECT_TRUE(v->contentsAreReady());
    view::ViewCoordinator::instance().updateViews();
    v->layoutSubviews();

    // Pixel (100, 35) lies at about target y 15, above the stroke's -3 to 3 but inside the page's
    // -25 to 25. Pixel (10, 10) is near target (-90, 40), outside the page, where the fill of 0.5
    // * 255 = 127.5 shows as 128.
    auto pixels = composite(*v, "composited_view_page");
    EXPECT_EQ(pixels.at(100, 50), (Pixel{0, 0, 0, 255})) << "the stroke";
    EXPECT_EQ(pixels.at(100, 35), (Pixel{255, 255, 255, 255})) << "the page";
    EXPECT_EQ(pixels.at(10, 10), (Pixel{128, 128, 128, 255})) << "the border fill around it";
}

} // namespace

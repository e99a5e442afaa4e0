/*
 * Checks the kit's navigation bar and controllers by reading back frames, colours, layers and
 * constraints, with no screenshots. Each test puts a controller on the fixture's 1024-point
 * screen, moves the clock on with scope.advance and then reads the objects. The first test covers
 * the bar's geometry, the second its colours and item styling through a change and a reset, and
 * the third the constraints that pin a lone root as the stack grows and shrinks. Within a test the
 * steps build on one another, so a block moved or removed changes what the later ones compare
 * against.
 */
#include "KitScreenTest.h"

#include "platform/ca/Layer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Appearance.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/kit/GXNavigationBar.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/VoruzaPublishNavigationController.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"

#include <gtest/gtest.h>

namespace {

// The origin is zero on purpose: a position found later was given by the bar's layout, not by the
// test.
std::shared_ptr<ui::View> box(double width)
{
    return ui::View::create({0, 0, width, 30});
}

} // namespace

class GXNavigationTest : public kit_testing::KitScreenTest {
protected:
    // The navigation is returned already shown, so callers can read laid-out frames at once.
    std::shared_ptr<GXNavigationController> onScreen(const std::shared_ptr<ui::ViewController>& root)
    {
        auto navigation = GXNavigationController::createWithRootViewController(root);
        show(navigation);
        return navigation;
    }
};

TEST_F(GXNavigationTest, TheBarTakesTheKitsArrowLayerItemsHairlineAndProgress)
{
    auto root = ui::ViewController::create();
    // The widths all differ, so a swapped order shows in the edges. On the left the second box
    // must start at 5 + 40 + 8 = 53; on the right the edges must fall at 1024 - 5 = 1019 and 1019
    // - 50 - 8 = 961.
    auto first = box(40), second = box(30), right1 = box(50), right2 = box(20);
    // The title-only item sits between two custom views, where any room it took would push the
    // second box beyond 53.
    root->navigationItem()->setLeftBarButtonItems({ui::BarButtonItem::createWithCustomView(first),
                                                   ui::BarButtonItem::createWithTitle("Plain", {}, {}),
                                                   ui::BarButtonItem::createWithCustomView(second)});
    root->navigationItem()->setRightBarButtonItems(
        {ui::BarButtonItem::createWithCustomView(right1), ui::BarButtonItem::createWithCustomView(right2)});
    auto navigation = onScreen(root);
    auto bar = navigation->kitNavigationBar();
    ASSERT_TRUE(bar);
    EXPECT_STREQ(navigation->navigationBar()->className(), "GXNavigationBar");

    // The arrow is the kit's, its whole width the left cap, for the indicator and its mask alike.
    const cg::Image back = ui::imageNamed("back", GXKitBundle::bundle());
    // Stops here when the picture is missing, since the size checks below would otherwise compare
    // nothing with nothing.
    ASSERT_FALSE(back.isNull());
    for (const cg::Image& image : {bar->backIndicatorImage(), bar->backIndicatorTransitionMaskImage()}) {
        EXPECT_EQ(image.size(), back.size());
        EXPECT_TRUE(image.isResizable());
        EXPECT_EQ(image.capInsets(), (cg::EdgeInsets{0, back.size().width, 0, 0}));
    }

    // The colour layer is the bar layer's second, reaching up behind the status bar.
    ASSERT_GE(bar->layer()->sublayers().size(), 2u);
    EXPECT_EQ(bar->layer()->sublayers()[1], bar->colorLayer());
    // In the bar's own coordinates: 20 points above its top plus its height of 44 make 64.
    EXPECT_EQ(bar->colorLayer()->frame(), (cg::Rect{0, -20, 1024, 64}));
    // Marking the bar first matters: layoutIfNeeded does nothing on a view that has no layout
    // pending, and the order of the layers would go unchecked.
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->layer()->sublayers()[1], bar->colorLayer()) << "again on every layout";

    // Custom views from 5 in and 8 apart; an item without one takes no room.
    EXPECT_EQ(first->frame().minX(), 5);
    EXPECT_EQ(second->frame().minX(), 5 + 40 + 8);
    // Right items run inward from the edge, so the first in the array is the outermost.
    EXPECT_EQ(right1->frame().maxX(), 1024 - 5);
    EXPECT_EQ(right2->frame().maxX(), 1024 - 5 - 50 - 8);

    // The hairline, found two levels down, at the kit's alpha.
    auto hairline = bar->hairlineView();
    ASSERT_TRUE(hairline);
    EXPECT_EQ(hairline->superviewPtr(), bar->backgroundView());
    EXPECT_EQ(bar->subviews().front(), bar->backgroundView());
    EXPECT_LE(hairline->frame().height(), 1);
    EXPECT_EQ(hairline->frame().width(), 1024);
    EXPECT_DOUBLE_EQ(hairline->alpha(), 0.46);
    GXNavigationBar::setHairlineAlpha(0.2, *bar);
    EXPECT_DOUBLE_EQ(hairline->alpha(), 0.2);
    auto narrow = GXNavigationBar::create({0, 0, 0, 44});
    GXNavigationBar::setHairlineAlpha(0.2, *narrow);
    EXPECT_DOUBLE_EQ(narrow->hairlineView()->alpha(), 1) << "a bar without width is left alone";

    // The progress line: its width the fraction of the bar's, unclamped, 2 points along the bottom.
    for (const auto& [fraction, width] : {std::pair{0.0, 0.0}, {1.0, 1024.0}, {1.5, 1536.0}}) {
        // 1.5 is kept as it is, giving 1024 * 1.5 = 1536, wider than the bar. The top of 42 is the
        // bar's 44 less the line's 2.
        bar->setProgress(fraction);
        bar->layoutIfNeeded();
        EXPECT_EQ(bar->progressBar()->frame(), (cg::Rect{0, 42, width, 2})) << fraction;
    }
    EXPECT_EQ(bar->progressBar()->backgroundColor(), (cg::Color{43 / 255.0, 173 / 255.0, 25 / 255.0, 1}));
}

TEST_F(GXNavigationTest, TheKitStyleComesBackWithResetColorsAndItemsLookFlatInTheKitsBar)
{
    auto root = ui::ViewController::create();
    root->setTitle("Root");
    auto item = ui::BarButtonItem::createWithTitle("Edit", ui::BarButtonItemStyle::Plain, {});
    root->navigationItem()->setRightBarButtonItem(item);
    auto navigation = onScreen(root);
    auto bar = navigation->kitNavigationBar();
    // Run before the colours are changed and again after the reset. A failed ASSERT in here leaves
    // only the lambda, not the test, but it does keep the lines below from reading absent
    // attributes.
    auto checkKitStyle = [&] {
        ASSERT_TRUE(bar->titleTextAttributes());
        EXPECT_EQ(bar->titleTextAttributes()->foregroundColor, (cg::Color{24 / 255.0, 24 / 255.0, 24 / 255.0, 1}));
        EXPECT_EQ(bar->titleTextAttributes()->font, cg::Font::fontWithName("HelveticaNeue-Medium", 17));
        EXPECT_EQ(bar->barTintColor(), (cg::Color{1, 1, 1, 0.33}));
        EXPECT_EQ(bar->obscureLayerBackgroundColor(), (cg::Color{1, 1, 1, 1}));
        EXPECT_DOUBLE_EQ(bar->obscureLayerOpacity(), 0.75);
        EXPECT_EQ(bar->tintColor(), FolivoColor::folivoBlueColor());
    };
    checkKitStyle();
    // The font comparison above looks the face up by the same name on both sides, so it could hold
    // for a face that is missing; this rules that out.
    ASSERT_TRUE(cg::Font::fontWithName("HelveticaNeue-Medium", 17)) << "the title's face is in the font table";

    // A camera screen darkens the bar, then hands it back.
    cg::TextAttributes white;
    // Each of the five values set here differs from the kit's, so resetColors has to restore every
    // one for the second check to pass.
    white.foregroundColor = cg::Color{1, 1, 1, 1};
    bar->setTitleTextAttributes(white);
    bar->setBarTintColor(cg::Color{0, 0, 0, 1});
    bar->setTintColor(cg::Color{1, 1, 1, 1});
    bar->setObscureLayerBackgroundColor(cg::Color{0, 0, 0, 1});
    bar->setObscureLayerOpacity(1);
    // Shows that the dark colour reached the layer, so the reset has something to undo.
    EXPECT_EQ(bar->colorLayer()->backgroundColor(), (cg::Color{0, 0, 0, 1}));
    bar->resetColors();
    checkKitStyle();

    // Bar items in the kit's bar: the transparent background, the 14-point system title.
    auto button = std::dynamic_pointer_cast<ui::Button>(bar->viewForItem(item.get()));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleLabel()->font(), cg::Font::systemFont(14));
    const cg::Image empty = item->backgroundImageForState(ui::ControlStateNormal, ui::BarMetrics::Default);
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal).size(), empty.size());
    EXPECT_EQ(ui::imageNamed("empty").size(), empty.size());
    // The back title's place moves by the kit's adjustment.
    navigation->pushViewController(ui::ViewController::create(), false);
    scope.advance(1);
    auto backButton = bar->backButton();
    ASSERT_TRUE(backButton);
    EXPECT_DOUBLE_EQ(backButton->titleEdgeInsets().top, -1.5);
    // Bars elsewhere are left as they are.
    auto plain = ui::NavigationController::create(ui::ViewController::create());
    plain->viewControllers().front()->navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::createWithTitle("Edit", ui::BarButtonItemStyle::Plain, {}));
    // The plain bar goes on screen with the clock moved on, so a kit style that leaked into it
    // would have had its chance to show.
    window->setRootViewController(plain);
    scope.advance(1);
    EXPECT_TRUE(plain->viewControllers()
                    .front()
                    ->navigationItem()
                    ->rightBarButtonItems()
                    .front()
                    ->backgroundImageForState(ui::ControlStateNormal, ui::BarMetrics::Default)
                    .isNull());
}

TEST_F(GXNavigationTest, OnlyPlainInitTintsTheViewAndALoneRootIsPinnedOnEachAppearance)
{
    auto made = GXNavigationController::create();
    EXPECT_EQ(made->view()->tintColor(), FolivoColor::folivoBlueColor());
    EXPECT_TRUE(made->viewControllers().empty());
    auto root = ui::ViewController::create();
    auto navigation = GXNavigationController::createWithRootViewController(root);
    // The bar is blue in both cases, so its colour says nothing about the view's tint; the two are
    // checked apart.
    EXPECT_NE(navigation->view()->tintColor(), FolivoColor::folivoBlueColor());
    EXPECT_EQ(navigation->navigationBar()->tintColor(), FolivoColor::folivoBlueColor()) << "the bar tints itself";
    EXPECT_EQ(made->navigationBar()->tintColor(), FolivoColor::folivoBlueColor());

    window->setRootViewController(navigation);
    scope.advance(1);
    // A copy, so the first pins can still be compared and asked for their state after the
    // controller has replaced its own.
    const auto pins = navigation->vcConstraints();
    ASSERT_EQ(pins.size(), 4u);
    for (const auto& c : pins) {
        EXPECT_TRUE(c->isActive());
        EXPECT_EQ(c->relation(), ui::LayoutRelation::Equal);
        EXPECT_EQ(c->constant(), 0) << "under a translucent bar the root fills the controller";
        // Either side of an equality may hold the root's view, so both are accepted.
        const bool first = c->firstItem() == root->view();
        EXPECT_TRUE(first || c->secondItem() == root->view());
    }
    // The count with one pinned root is the yardstick below: pins left behind by a later pinning
    // would raise it.
    const std::size_t installed = navigation->view()->constraints().size();
    navigation->pushViewController(ui::ViewController::create(), false);
    scope.advance(1);
    // Called by hand to stand for another appearance of the controller, here with two on the stack
    // and below with one.
    navigation->viewDidAppear(false);
    EXPECT_EQ(navigation->vcConstraints(), pins) << "no pinning with two on the stack";
    EXPECT_LE(navigation->view()->constraints().size(), installed) << "none added after a push";

    // Back to one and appearing again, it is pinned anew in place of the earlier pins.
    (void)navigation->popViewControllerAnimated(false);
    scope.advance(1);
    navigation->viewDidAppear(false);
    ASSERT_EQ(navigation->vcConstraints().size(), 4u);
    // Compares the constraints themselves: four equal-looking ones are not enough, they must be
    // new objects.
    EXPECT_NE(navigation->vcConstraints(), pins);
    EXPECT_FALSE(pins.front()->isActive());
    EXPECT_EQ(navigation->view()->constraints().size(), installed);

    // Below the facade's opaque bar the pins keep the root where the controller put it.
    auto publishRoot = ui::ViewController::create();
    auto publish = VoruzaPublishNavigationController::createWithRootViewController(publishRoot);
    EXPECT_FALSE(publish->navigationBar()->isTranslucent()) << "the facade's bar is opaque";
    EXPECT_TRUE(std::dynamic_pointer_cast<GXNavigationBar>(publish->navigationBar()));
    show(publish);
    ASSERT_EQ(publish->vcConstraints().size(), 4u);
    // The first pin carries the bar's height of 44, where the translucent case above had 0.
    EXPECT_EQ(publish->vcConstraints().front()->constant(), 44);
    // Forces a pass with the pins in force; a constant of 0 would draw the root up to the top,
    // under the opaque bar.
    publish->view()->setNeedsLayout();
    publish->view()->layoutIfNeeded();
    EXPECT_EQ(publishRoot->view()->frame().minY(), 44);
}

/*
 * Checks how a component is shown and dismissed over its presenter, and how the publishing
 * navigation bar gets its look. The first test calls the container's transition steps by hand to
 * read the values between them, then runs the same transition through the facade on the manual
 * clock, where nothing moves until the scope is advanced. The second puts publishing and kit bars
 * on screen in turn, because items are styled as their bar enters the window. The bar's look is
 * installed once per process, so these checks must hold whichever test ran first.
 */
#include "publish/tests/FacadeTest.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/Layer.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/kit/VoruzaPublishNavigationController.h"
#include "publish/kit/base/FolivoColor.h"

namespace {

using facade_testing::FacadeTest;
using publish_testing::TestComponent;

// The wrapper is the root of the container's stack, which must not be empty. A root of another
// type gives null.
std::shared_ptr<VoruzaPublishComponentWrapperViewController> wrapperOf(VoruzaPublishComponentNavigationController& c)
{
    return std::dynamic_pointer_cast<VoruzaPublishComponentWrapperViewController>(c.viewControllers().front());
}

TEST_F(FacadeTest, AComponentRisesOverADimmedBackdropLoadsOnceRisenAndSinksAwayOnATap)
{
    // Set before anything is built, since the centred column expected below is the pad's layout.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auto& kit = VoruzaPublish::sharedInstance();

    // The container's own steps: below the edge over a clear backdrop, risen over a half-dark one, sunk again.
    {
        auto component = TestComponent::create({});
        auto container = VoruzaPublishComponentNavigationController::createWithComponentViewController(component);
        // Nothing presents this container, so it is sized by hand. The window is 768 high, which
        // is where the bottom edge lies in the checks below.
        container->view()->setFrame(window->bounds());
        auto wrapper = wrapperOf(*container);
        ASSERT_TRUE(wrapper);
        EXPECT_TRUE(container->navigationBar()->isHidden());
        EXPECT_TRUE(component->isPresentedFromSDK()) << "marked before its view was made";
        EXPECT_EQ(component->loads, 0) << "never at view load";
        ASSERT_TRUE(wrapper->blackoutView());
        EXPECT_EQ(wrapper->blackoutView()->alpha(), 0);
        container->prepareForTransitionWithContainer(*window, true);
        EXPECT_EQ(component->view()->frame().origin.y, 768) << "just below the bottom edge";
        EXPECT_EQ(wrapper->blackoutView()->alpha(), 0);
        EXPECT_TRUE(container->view()->clipsToBounds());
        const auto& layer = container->view()->layer();
        EXPECT_EQ(layer->shadowOpacity(), 0.6);
        EXPECT_EQ(layer->shadowRadius(), 5);
        EXPECT_EQ(layer->shadowOffset(), (cg::Size{1, 1}));
        EXPECT_EQ(layer->shadowColor(), (cg::Color{116.0 / 255, 116.0 / 255, 116.0 / 255, 1}));
        // The flag is true for rising and false for sinking. Called outside an animation, the step
        // leaves its end values readable at once.
        container->animatePresentationWithContainer(*window, true);
        EXPECT_EQ(component->view()->frame().origin.y, 0);
        EXPECT_EQ(wrapper->blackoutView()->alpha(), 0.5);
        container->animatePresentationWithContainer(*window, false);
        EXPECT_EQ(component->view()->frame().origin.y, 768);
        EXPECT_EQ(wrapper->blackoutView()->alpha(), 0);
        // The end of a dismissal must not load the content; only the end of a presentation does.
        container->animationDidCompletePresenting(false);
        EXPECT_EQ(component->loads, 0);
        container->animationDidCompletePresenting(true);
        EXPECT_EQ(component->loads, 1);
    }

    // Through the facade: 0.2 s easing out, then the content loads, once.
    publish_testing::TestViewersScope viewers;
    // From here the facade builds the container and the presenter runs the transition, so the
    // steps above now happen on the clock.
    kit.showWorkInProgressWithId(ns::Value(7), presenter, host);
    auto component = std::dynamic_pointer_cast<TestComponent>(kit.currentComponentController());
    ASSERT_TRUE(component);
    auto container =
        std::dynamic_pointer_cast<VoruzaPublishComponentNavigationController>(presenter->presentedViewController());
    ASSERT_TRUE(container);
    auto wrapper = wrapperOf(*container);
    // Half of the 0.2 s: the presenter is already dimmed, but the content waits for the end.
    scope.advance(0.1);
    EXPECT_EQ(component->loads, 0) << "still rising";
    EXPECT_EQ(presenter->view()->tintAdjustmentMode(), ui::ViewTintAdjustmentMode::Dimmed);
    // 0.25 s in total, past the end of the animation, so its completion has run.
    scope.advance(0.15);
    EXPECT_EQ(component->loads, 1);
    // The column is 825 wide in a window of 1024: (1024 - 825) / 2 = 99.5, and the left edge sits
    // on the whole point below, 99.
    EXPECT_EQ(component->view()->frame(), (ui::Rect{99, 0, 825, 768})) << "a centred column in a landscape pad";
    EXPECT_EQ(wrapper->blackoutView()->alpha(), 0.5);
    EXPECT_TRUE(wrapper->prefersStatusBarHidden());
    ui::testing::writeTestPng(ui::testing::render(*window), "facade_component_landscape");

    // Turned to portrait the component takes the full width; turned back it is re-centred.
    window->setFrame({0, 0, 768, 1024});
    container->view()->setFrame(window->bounds());
    wrapper->view()->setFrame(window->bounds());
    // The turn is played by hand: resize the views first, then report the orientation that was
    // left, not the new one. The new width of 768 is less than the column's 825, so the component
    // fills it.
    wrapper->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(component->view()->frame(), (ui::Rect{0, 0, 768, 1024}));
    ui::testing::writeTestPng(ui::testing::render(*window), "facade_component_portrait");
    window->setFrame({0, 0, 1024, 768});
    container->view()->setFrame(window->bounds());
    wrapper->view()->setFrame(window->bounds());
    wrapper->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(component->view()->frame(), (ui::Rect{99, 0, 825, 768}));
    // Laying the component out again for a turn must not load its content again.
    EXPECT_EQ(component->loads, 1);

    // A tap on the backdrop beside the column: will, the sinking dismissal, did; nothing is left behind.
    ui::testing::TouchDriver fingers(window);
    // x = 40 is left of the column's edge at 99, so the tap lands on the backdrop; from 99 on it
    // would hit the component.
    fingers.tap({40, 400});
    // The host hears of the closing with the tap itself, while the second call has to wait for the
    // dismissal to finish.
    EXPECT_EQ(host->calls, std::vector<std::string>{"componentWillClose"});
    scope.advance(0.5);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"componentWillClose", "componentDidClose"}));
    EXPECT_FALSE(presenter->presentedViewController());
    // The local pointer keeps the container alive, so its view can still be asked whether it left
    // the window.
    EXPECT_FALSE(container->view()->superview()) << "the backdrop went with the container";
    EXPECT_EQ(presenter->view()->tintAdjustmentMode(), ui::ViewTintAdjustmentMode::Normal);
    // The facade must also forget the component and its action.
    EXPECT_FALSE(kit.currentComponentController());
    EXPECT_EQ(kit.currentComponentActionType(), VoruzaPublishActionTypeNone);

    // A controller that takes no part in the animation shows in place over the dimmed presenter after 0.2 s.
    auto transition = VoruzaPublishComponentModalTransitionDelegate::create();
    auto sheet = ui::ViewController::create();
    // The custom style is what makes the presentation consult the transitioning delegate set
    // below.
    sheet->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    sheet->setTransitioningDelegate(transition);
    bool shown = false;
    presenter->presentViewController(sheet, true, [&] { shown = true; });
    scope.advance(0.1);
    EXPECT_FALSE(shown);
    // Already in the window while the completion is still outstanding: it does not rise into
    // place.
    EXPECT_TRUE(sheet->view()->window());
    EXPECT_EQ(presenter->view()->tintAdjustmentMode(), ui::ViewTintAdjustmentMode::Dimmed);
    scope.advance(0.15);
    EXPECT_TRUE(shown);
    // The delegate still reports presenting after the presentation has finished.
    EXPECT_TRUE(transition->isPresenting());
}

TEST_F(FacadeTest, ThePublishingBarTakesItsLookOnceAndOnlyThePublishingBarTakesIt)
{
    std::vector<std::string> fonts;
    // Records each font the look asks for. Two controllers are made while it listens, so a second
    // installation would show as four names instead of two.
    twk::setCustomFontLoader([&](const std::string& name) { fonts.push_back(name); });
    auto first = VoruzaPublishNavigationController::createWithRootViewController(ui::ViewController::create());
    auto second = VoruzaPublishNavigationController::create();
    // Installed by the first controller this process made: here, or by an earlier test of the same run.
    EXPECT_TRUE(fonts.empty() || fonts == (std::vector<std::string>{"VoruzaClean-Light", "VoruzaClean-Regular"}))
        << ::testing::PrintToString(fonts);
    // The loader refers to the local list and must be gone before the test returns.
    twk::setCustomFontLoader(nullptr);
    EXPECT_TRUE(first->modalPresentationCapturesStatusBarAppearance());
    EXPECT_FALSE(first->prefersStatusBarHidden());
    EXPECT_EQ(first->preferredStatusBarStyle(), ui::StatusBarStyle::Default);

    auto root = first->viewControllers().front();
    root->setTitle("Details");
    // A second controller on the stack gives the bar a back item as well as the button on the
    // right.
    auto next = ui::ViewController::create();
    next->setTitle("Cover");
    next->navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::createWithTitle("Publish", ui::BarButtonItemStyle::Plain, ns::Selector()));
    // Bar items take the look when their bar enters the window.
    first->pushViewController(next, false);
    presenter->presentViewController(first, false);
    scope.advance(1);
    // The cast proves the controller uses the publishing bar's own class, on which the look
    // depends.
    auto bar = std::dynamic_pointer_cast<VoruzaPublishNavigationBar>(first->navigationBar());
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isTranslucent());
    ASSERT_TRUE(bar->titleTextAttributes());
    EXPECT_EQ(bar->titleTextAttributes()->font, cg::Font::fontWithName("VoruzaClean-Light", 22));
    EXPECT_EQ(bar->titleTextAttributes()->foregroundColor, FolivoColor::sdkTextColor());
    EXPECT_EQ(bar->backgroundColor(), FolivoColor::sdkContentBackgroundColor());
    EXPECT_EQ(bar->tintColor(), FolivoColor::sdkTintColor());
    const cg::Image& back = bar->backIndicatorImage();
    ASSERT_TRUE(back.width() > 0) << "the bundle's back arrow";
    EXPECT_TRUE(back.isResizable());
    // The left cap is as wide as the image, so the whole arrow lies in the part that is not
    // stretched sideways.
    EXPECT_EQ(back.capInsets().left, back.size().width);
    EXPECT_EQ(back.capInsets().right, 0);
    auto item = next->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item->titleTextAttributesForState(ui::ControlStateNormal));
    EXPECT_EQ(item->titleTextAttributesForState(ui::ControlStateNormal)->font,
              cg::Font::fontWithName("VoruzaClean-Light", 17));
    // Moves the back title 5 points left and 1 up.
    EXPECT_EQ(item->backButtonTitlePositionAdjustmentForBarMetrics(ui::BarMetrics::Default), (ui::Offset{-5, -1}));
    ui::testing::writeTestPng(ui::testing::render(*window), "facade_publishing_bar");

    // The kit's other bars keep the kit's own look.
    presenter->dismissViewControllerAnimated(false);
    // The publishing bar was dismissed first, so the presenter is free to show this one.
    auto kitNavigation = GXNavigationController::createWithRootViewController(ui::ViewController::create());
    presenter->presentViewController(kitNavigation, false);
    scope.advance(1);
    auto kitBar = kitNavigation->navigationBar();
    ASSERT_TRUE(kitBar->titleTextAttributes());
    // Colours that differ here show that the publishing look stayed with its own bar class.
    EXPECT_NE(kitBar->titleTextAttributes()->foregroundColor, FolivoColor::sdkTextColor());
    EXPECT_NE(kitBar->backgroundColor(), FolivoColor::sdkContentBackgroundColor());

    // A publishing bar made after the kit's bar still gives its items its own look, though the kit's bar recorded
    // its items' look since.
    presenter->dismissViewControllerAnimated(false);
    auto again = VoruzaPublishNavigationController::createWithRootViewController(ui::ViewController::create());
    auto later = ui::ViewController::create();
    later->navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::createWithTitle("Publish", ui::BarButtonItemStyle::Plain, ns::Selector()));
    // Pushed before presenting, so the item is already on the bar when the bar enters the window
    // and hands out its look.
    again->pushViewController(later, false);
    presenter->presentViewController(again, false);
    scope.advance(1);
    auto laterItem = later->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(laterItem->titleTextAttributesForState(ui::ControlStateNormal));
    // The same font, size and offset as the first publishing bar's item: the kit's bar shown in
    // between has not replaced them.
    EXPECT_EQ(laterItem->titleTextAttributesForState(ui::ControlStateNormal)->font,
              cg::Font::fontWithName("VoruzaClean-Light", 17));
    EXPECT_EQ(laterItem->backButtonTitlePositionAdjustmentForBarMetrics(ui::BarMetrics::Default), (ui::Offset{-5, -1}));
}

} // namespace

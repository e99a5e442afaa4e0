/*
 * Checks popover placement at three levels: placePopover() as plain geometry, PopoverController
 * driven directly, and a view controller presented in the popover style. The controller tests
 * share PopoverScene, whose application scope owns the clock that advance() moves through the
 * fades, and a Delegate that counts its calls and answers from a flag. The expected frames follow
 * one sum: content plus background insets plus arrow height, centred on the anchor and then pushed
 * inside the window margins.
 */
#include "platform/ui/containers/PopoverController.h"

#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

namespace popover_test {

using namespace ui;

// A direction names the way the arrow points, so Up puts the popover below its anchor and Left
// puts it to the anchor's right. The arrow's height adds to the frame on that axis only: 116 + 13
// = 129 high for Up and Down, 216 + 13 = 229 wide for Left and Right.
TEST(PopoverPlacementTest, FirstDirectionThatFitsThenTheRoomiest)
{
    const Rect window{0, 0, 1024, 768};
    const EdgeInsets margins{10, 10, 10, 10};
    const PopoverBackgroundViewClass metrics = DefaultPopoverBackgroundView::viewClass(); // arrow 13 high, base 37
    const Size content{200, 100};                                                         // 216 x 116 with the insets
    // Half the 216 body, less half the 37 base, less 10, gives 79.5: the farthest the arrow may
    // slide from the middle of its side.
    const double reach = 108 - 18.5 - 10; // the arrow's base stays clear of the body's corners
    struct Case {
        const char* name;
        Rect anchor;
        unsigned long permitted;
        unsigned long direction;
        Rect frame;
        double arrowOffset;
    };
    // In the top right corner the anchor's middle is x = 1000, so a centred body would start at
    // 892, but the right margin holds it to 1014 - 216 = 798. The body's middle is then 906, and
    // the arrow wants 94 and gets 79.5. The "down only" case has 30 - 10 = 20 points above the
    // anchor, and the frame is cut to that height because no other direction is permitted.
    const Case cases[] = {
        {"centre", {500, 380, 24, 8}, PopoverArrowDirectionAny, PopoverArrowDirectionUp, {404, 388, 216, 129}, 0},
        {"bottom edge",
         {500, 700, 24, 20},
         PopoverArrowDirectionAny,
         PopoverArrowDirectionDown,
         {404, 571, 216, 129},
         0},
        {"top right corner",
         {990, 20, 20, 20},
         PopoverArrowDirectionAny,
         PopoverArrowDirectionUp,
         {798, 40, 216, 129},
         reach},
        {"top left corner",
         {12, 20, 20, 20},
         PopoverArrowDirectionUp,
         PopoverArrowDirectionUp,
         {10, 40, 216, 129},
         12 + 10 - 118},
        {"left edge",
         {5, 380, 10, 10},
         PopoverArrowDirectionLeft | PopoverArrowDirectionRight,
         PopoverArrowDirectionLeft,
         {15, 327, 229, 116},
         0},
        {"right edge",
         {1000, 380, 10, 10},
         PopoverArrowDirectionLeft | PopoverArrowDirectionRight,
         PopoverArrowDirectionRight,
         {771, 327, 229, 116},
         0},
        {"down only, near the top",
         {500, 30, 24, 8},
         PopoverArrowDirectionDown,
         PopoverArrowDirectionDown,
         {404, 10, 216, 20},
         0},
        {"no arrow", {500, 376, 24, 16}, 0, 0, {404, 326, 216, 116}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PopoverPlacement p = placePopover(c.anchor, content, c.permitted, window, margins, metrics);
        EXPECT_EQ(p.direction, c.direction);
        EXPECT_EQ(p.frame, c.frame);
        // A case may list the unclamped offset: the top left corner wants 22 - 118 = -96, which
        // becomes -79.5 here.
        EXPECT_DOUBLE_EQ(p.arrowOffset, std::max(-reach, std::min(reach, c.arrowOffset)));
        EXPECT_GE(p.frame.minX(), 10);
        EXPECT_GE(p.frame.minY(), 10);
        EXPECT_LE(p.frame.maxX(), 1014);
        EXPECT_LE(p.frame.maxY(), 758);
    }
    // Too big for any side: the roomiest, shrunk into the window.
    const PopoverPlacement big =
        placePopover({100, 600, 20, 20}, {900, 900}, PopoverArrowDirectionAny, window, margins, metrics);
    // The room is 90 points left of the anchor, 590 above, 138 below and 894 to the right, so the
    // body goes right and the arrow points left. The 894 includes the arrow, and 748 is the
    // window's height less both margins.
    EXPECT_EQ(big.direction, PopoverArrowDirectionLeft);
    EXPECT_EQ(big.frame, (Rect{120, 10, 894, 748}));
}

namespace {

// Notes the arrow's direction and offset at each layout pass, so a test sees what the view knew
// while laying out and not what it was told later. The constructor is protected, so the tests
// obtain instances through create().
class RecordingBackground : public PopoverBackgroundView {
public:
    static std::shared_ptr<RecordingBackground> create() { return make<RecordingBackground>(); }
    void layoutSubviews() override { seen.push_back({arrowDirection(), arrowOffset()}); }
    std::vector<std::pair<PopoverArrowDirection, double>> seen;

protected:
    friend class View;
    RecordingBackground() = default;
};

// Refuses dismissal until a test sets allow. Shifting rect in place by 100 points lets a test
// prove that the controller uses the changed reference after the call.
struct Delegate : PopoverControllerDelegate {
    bool allow = false;
    int asked = 0, dismissed = 0, repositioned = 0;
    bool popoverControllerShouldDismissPopover(PopoverController&) override
    {
        ++asked;
        return allow;
    }
    void popoverControllerDidDismissPopover(PopoverController&) override { ++dismissed; }
    void popoverControllerWillRepositionPopoverToRect(PopoverController&, Rect& rect, std::shared_ptr<View>&) override
    {
        ++repositioned;
        rect.origin.x += 100;
    }
};

struct PopoverScene {
    // Declared first so that it is constructed before the window and the controllers, and
    // destroyed after them.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window = Window::create({0, 0, 1024, 768});
    std::shared_ptr<ViewController> content = ViewController::create();
    std::shared_ptr<PopoverController> popover;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    PopoverScene()
    {
        window->makeKeyAndVisible();
        content->setPreferredContentSize({300, 200});
        content->view()->setBackgroundColor(Color{0.9, 0.95, 1, 1});
        popover = PopoverController::create(content);
        popover->setDelegate(delegate);
    }
};

} // namespace

TEST(PopoverControllerTest, BackgroundClassLearnsItsArrowBeforeLayoutAndPlacesTheContent)
{
    PopoverScene s;
    std::shared_ptr<RecordingBackground> made;
    // The factory keeps the view it hands over in made, which is how the test reaches the instance
    // the controller asked for. It captures by reference, so made has to outlive the controller's
    // use of the factory.
    PopoverBackgroundViewClass custom{"RecordingBackground", [&] { return made = RecordingBackground::create(); }};
    custom.arrowHeight = 20;
    custom.arrowBase = 30;
    custom.contentViewInsets = {20, 5, 5, 5};
    custom.wantsDefaultContentAppearance = false;
    s.popover->setPopoverBackgroundViewClass(custom);
    EXPECT_EQ(s.popover->popoverArrowDirection(), PopoverArrowDirectionUnknown);
    s.popover->presentPopoverFromRect({400, 100, 40, 40}, s.window, PopoverArrowDirectionAny, true);
    ASSERT_TRUE(made);
    // Recording happens only in layoutSubviews(), so a pass is forced before seen is read.
    s.window->layoutIfNeeded();
    ASSERT_FALSE(made->seen.empty());
    EXPECT_EQ(made->seen.back().first, PopoverArrowDirectionUp);
    EXPECT_DOUBLE_EQ(made->seen.back().second, 420 - (420 - 155 + 155));
    EXPECT_EQ(s.popover->popoverArrowDirection(), PopoverArrowDirectionUp);
    // The width is 300 + 5 + 5 = 310, and the height is 200 + 20 + 5 plus the 20-point arrow =
    // 245. Centred on x = 420 the frame starts at 265, and 140 is the anchor's bottom edge.
    EXPECT_EQ(s.popover->popoverView()->frame(), (Rect{265, 140, 310, 245}));
    EXPECT_EQ(s.content->view()->frame(), (Rect{5, 20 + 20, 300, 200})) << "below the arrow, inside the insets";
    s.popover->popoverView()->layer()->setBackgroundColor(std::nullopt);
    made->setBackgroundColor(Color{0.2, 0.5, 0.2, 1});
    ui::testing::writeTestPng(ui::testing::render(*s.window), "popover_custom_background");

    // The size follows the content's preferred size.
    s.content->setPreferredContentSize({200, 100});
    EXPECT_EQ(s.popover->popoverView()->frame().size, (Size{210, 145}));
}

TEST(PopoverControllerTest, TapsOutsideAskThenDismissOnceAndPassthroughViewsStillWork)
{
    PopoverScene s;
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({900, 700, 80, 40});
    s.window->addSubview(button);
    int taps = 0;
    button->addTarget(ns::Selector(&taps, "tap", [&] { ++taps; }), ControlEventTouchUpInside);
    s.popover->setPassthroughViews({button});
    s.popover->presentPopoverFromRect({500, 300, 20, 20}, s.window, PopoverArrowDirectionAny, true);
    ASSERT_TRUE(s.popover->isPopoverVisible());
    EXPECT_TRUE(s.content->isVisible()) << "the content appears";
    s.scope.advance(0.3);
    ui::testing::writeTestPng(ui::testing::render(*s.window), "popover_default_background");
    ui::testing::TouchDriver fingers(s.window);

    fingers.tap({940, 720});
    EXPECT_EQ(taps, 1) << "the passthrough view gets the tap";
    EXPECT_EQ(s.delegate->asked, 0);
    EXPECT_TRUE(s.popover->isPopoverVisible());

    fingers.tap({50, 50});
    EXPECT_EQ(s.delegate->asked, 1);
    EXPECT_TRUE(s.popover->isPopoverVisible()) << "the delegate said no";

    // The window's size changes: the delegate may move the anchor.
    const double before = s.popover->popoverView()->frame().minX();
    s.window->setFrame({0, 0, 1200, 768});
    EXPECT_EQ(s.delegate->repositioned, 1);
    // The anchor's middle goes from 510 to 610, and the body has room on both sides in either
    // window, so the full 100 points show. A body held at a margin would move less.
    EXPECT_DOUBLE_EQ(s.popover->popoverView()->frame().minX(), before + 100);

    s.delegate->allow = true;
    fingers.tap({50, 50});
    EXPECT_FALSE(s.popover->isPopoverVisible());
    EXPECT_EQ(s.delegate->dismissed, 1);
    // Visibility ends with the tap itself, but the content view stays in the window until the fade
    // has run, so the clock moves before the next two checks.
    s.scope.advance(0.3);
    EXPECT_FALSE(s.content->isVisible());
    EXPECT_EQ(s.content->view()->window(), nullptr);
    fingers.tap({50, 50});
    EXPECT_EQ(s.delegate->dismissed, 1) << "once";

    // Dismissed by code: no did-dismiss.
    s.popover->presentPopoverFromRect({500, 300, 20, 20}, s.window, PopoverArrowDirectionAny, false);
    s.popover->dismissPopoverAnimated(true);
    s.scope.advance(0.3);
    EXPECT_FALSE(s.popover->isPopoverVisible());
    EXPECT_EQ(s.delegate->dismissed, 1);

    // Shown again before the fade of its dismissal ends: the content stays in the new popover.
    s.popover->presentPopoverFromRect({500, 300, 20, 20}, s.window, PopoverArrowDirectionAny, false);
    s.popover->dismissPopoverAnimated(true);
    s.popover->presentPopoverFromRect({500, 300, 20, 20}, s.window, PopoverArrowDirectionAny, false);
    // Both popovers share one content view. The clock runs past the first one's fade, because it
    // is the end of that fade that could pull the view out of the second.
    s.scope.advance(0.3);
    EXPECT_EQ(s.content->view()->window(), s.window.get());
}

TEST(PopoverPresentationTest, APopoverStyleControllerShowsBesideItsSource)
{
    ui::testing::ApplicationScope scope;
    auto window = Window::create({0, 0, 1024, 768});
    auto root = ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto presented = ViewController::create();
    presented->setPreferredContentSize({250, 150});
    presented->setModalPresentationStyle(ModalPresentationStyle::Popover);
    auto* popover = presented->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    // Source, directions and delegate are set before presenting: the checks after
    // presentViewController() expect the prepare call and the placement to be done when it
    // returns.
    popover->setSourceView(root->view());
    popover->setSourceRect({100, 600, 40, 40});
    popover->setPermittedArrowDirections(PopoverArrowDirectionDown);
    struct D : PopoverPresentationControllerDelegate {
        int prepared = 0, dismissed = 0;
        void prepareForPopoverPresentation(PopoverPresentationController&) override { ++prepared; }
        void popoverPresentationControllerDidDismissPopover(PopoverPresentationController&) override { ++dismissed; }
    };
    auto d = std::make_shared<D>();
    popover->setDelegate(d);
    root->presentViewController(presented, true);
    EXPECT_EQ(d->prepared, 1);
    EXPECT_EQ(root->presentedViewController(), presented);
    EXPECT_EQ(popover->arrowDirection(), PopoverArrowDirectionDown);
    // 250 + 16 = 266 wide and 150 + 16 + 13 = 179 high. Centred on x = 120 it would start at -13,
    // so the margin holds it at 10, and 600 - 179 = 421 rests it on the source's top edge.
    EXPECT_EQ(presented->view()->superview()->frame(), (Rect{10, 421, 266, 179}));
    ui::testing::TouchDriver fingers(window);
    // The delegate overrides nothing that could refuse, so one tap outside is enough to dismiss.
    fingers.tap({900, 100});
    EXPECT_EQ(d->dismissed, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

} // namespace popover_test

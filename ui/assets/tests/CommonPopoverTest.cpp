/*
 * Drives popovers on a simulated 768 x 1024 tablet screen and checks where they land, how their
 * arrow draws, how they come and go, and whom they tell. The fixture builds a window and a root
 * view, then each test makes a popover, presents it from a rectangle, a bar item or as an
 * arrowless sheet, and moves a test clock or taps with test fingers. Expected places come from a
 * separate calculation of the placement rules, backed in some cases by figures worked by hand.
 * Delegates count the calls they get and can refuse a dismissal or move the anchor. The last test
 * does the same for the variant that wraps the platform's own popover.
 */
#include "ui/assets/VoruzaCommonPopoverController.h"
#include "ui/assets/VoruzaCommonPopoverPhoneController.h"
#include "ui/assets/VoruzaCommonPopoverUIPopoverController.h"
#include "ui/assets/common/VoruzaCommonPopoverDefaultBackgroundView.h"
#include "ui/assets/testing/PopoverPictures.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ca/Animation.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// A direction says where the arrow points, so the body lies on the opposite side of the anchor:
// above it for kDown, below it for kUp, to its right for kLeft.
constexpr unsigned long kUp = ui::PopoverArrowDirectionUp;
constexpr unsigned long kDown = ui::PopoverArrowDirectionDown;
constexpr unsigned long kLeft = ui::PopoverArrowDirectionLeft;
constexpr unsigned long kRight = ui::PopoverArrowDirectionRight;
constexpr unsigned long kAny = ui::PopoverArrowDirectionAny;
// Stands for a popover without an arrow; the tests present it with a null view and place it by
// setPopoverContentOrigin instead of by an anchor.
constexpr unsigned long kSheet = ui::PopoverArrowDirectionUnknown;

// Counts what a popover reports and answers with values the test sets beforehand. The counts run
// on through a test, even when make() builds another popover, so expectations are running totals.
class RecordingDelegate : public VoruzaCommonPopoverControllerDelegate {
public:
    bool popoverControllerShouldDismissPopover(VoruzaCommonPopoverController&) override
    {
        ++asked;
        return answer;
    }
    void popoverControllerDidDismissPopover(VoruzaCommonPopoverController&) override { ++dismissed; }
    void popoverControllerWillRepositionPopoverToRect(VoruzaCommonPopoverController&, ui::Rect& rect,
                                                      std::shared_ptr<ui::View>& view) override
    {
        ++repositioned;
        // Copied before the rectangle may be overwritten, so a test sees the anchor the popover
        // proposed and not the one handed back.
        seenRect = rect;
        // The rectangle is an in-out argument: left alone when moveTo is empty, it keeps the
        // popover at its old anchor.
        if (moveTo)
            rect = *moveTo;
        if (moveToView)
            view = moveToView;
    }
    bool answer = true;
    int asked = 0, dismissed = 0, repositioned = 0;
    ui::Rect seenRect;
    std::optional<ui::Rect> moveTo;
    std::shared_ptr<ui::View> moveToView;
};

// A 768 x 1024 key window whose root controller's view is the top-most view.
class CommonPopoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The idiom is process-wide and one test switches it to Phone half-way, so the earlier
        // value is kept for TearDown.
        previousIdiom_ = ns::Device::userInterfaceIdiom();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        // Set afresh for each test because the arrow drawing test shrinks the screen to 240 x 160
        // and does not put it back.
        ui::Screen::mainScreen()->setBounds({0, 0, 768, 1024});
        openWindow();
    }
    void TearDown() override
    {
        popover.reset();
        // One second outlasts the 0.3 s slides and fades, so an animation still running ends while
        // its window exists.
        app.advance(1);
        // The window is already gone after the test that closes it on purpose.
        if (window)
            window->setHidden(true);
        ns::Device::setUserInterfaceIdiom(previousIdiom_);
    }
    // Also called from inside a test that has released the window and needs another, so it
    // rebuilds window, root and fingers together. The fingers come last because they are made from
    // the finished window.
    void openWindow()
    {
        window = ui::Window::create({0, 0, 768, 1024});
        window->setBackgroundColor(ui::Color{0.8, 0.85, 0.9, 1});
        root = ui::ViewController::create();
        root->view()->setFrame({0, 0, 768, 1024});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        fingers.emplace(window);
    }
    std::shared_ptr<ui::ViewController> content(ui::Size size, ui::Color colour = {0.2, 0.6, 0.3, 1})
    {
        auto controller = ui::ViewController::create();
        // The frame alone gives the own-drawn popover its content size: a 200 x 100 view is later
        // reported as popoverContentSize {200, 100}. The platform variant's test sets
        // preferredContentSize as well.
        controller->view()->setFrame({0, 0, size.width, size.height});
        controller->view()->setBackgroundColor(colour);
        return controller;
    }
    std::shared_ptr<VoruzaCommonPopoverController> make(ui::Size size)
    {
        // Replaces the fixture's popover, dropping its hold on the one before; tests that call
        // this twice dismiss the first beforehand.
        popover = VoruzaCommonPopoverController::initWithContentViewController(content(size));
        popover->setDelegate(delegate);
        return popover;
    }
    // Reaches the own-drawn controller inside the wrapper. Needs make() to have run and the
    // wrapped controller to be of this type, since the result of the cast is dereferenced
    // directly.
    VoruzaCommonPopoverPhoneController& phone() const
    {
        return *std::dynamic_pointer_cast<VoruzaCommonPopoverPhoneController>(popover->popoverController());
    }
    // Looks only at direct subviews of the root view and matches by class name, so it counts
    // leftovers from earlier presentations as well as the current one.
    std::size_t catchAllsInTopView() const
    {
        return std::count_if(root->view()->subviews().begin(), root->view()->subviews().end(), [](const auto& v) {
            return std::string(v->className()) == "VoruzaCommonPopoverCatchAll";
        });
    }
    // Gives null both when nothing runs under the key and when the animation is of another kind,
    // which lets tests assert that there is no animation.
    static std::shared_ptr<ca::BasicAnimation> animation(const ui::View& view, const char* key)
    {
        return std::dynamic_pointer_cast<ca::BasicAnimation>(view.layer()->animationForKey(key));
    }

    // Declared first, so it is constructed before the window, popover and fingers and destroyed
    // after them.
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::optional<ui::testing::TouchDriver> fingers;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<VoruzaCommonPopoverController> popover;

private:
    ns::Device::Idiom previousIdiom_{};
};

// The placement rules, written out on their own: direction for "any", the body's size and place per direction,
// whole points, then the shift into the margins along the arrow's side and the content's frame.
struct Model {
    unsigned long direction;
    ui::Rect frame;
    // How far the body was shifted back into the margins, with its sign. The arrow moves by the
    // same amount the other way along the body and so keeps pointing at the anchor.
    double offset;
    ui::Rect content;
};

// R is the anchor, F the content's frame, A the arrow's height, and W and H the size of the
// containing view. Expects permitted to be a single direction, kAny or kSheet. Size is limited
// first, then values are rounded, then the body is shifted, and only along the side that carries
// the arrow.
Model model(unsigned long permitted, const ui::Rect& R, const ui::Rect& F, double A, double W, double H, double margin)
{
    unsigned long d = permitted;
    if (d == kAny) {
        // Wide content goes above or below, anything else, squares included, to a side. Content
        // 320 x 200 at an anchor with y 300 leaves 100 points above and opens down; at y 100 it
        // would need -100 and opens up.
        if (F.size.width > F.size.height)
            d = R.origin.y - F.size.height > 0 ? kDown : kUp;
        else
            d = R.origin.x + R.size.width + F.size.width > W ? kRight : kLeft;
    }
    const double midX = R.origin.x + R.size.width / 2, midY = R.origin.y + R.size.height / 2;
    const double top = R.origin.y, bottom = R.origin.y + R.size.height;
    const double left = R.origin.x, right = R.origin.x + R.size.width;
    double x = F.origin.x, y = F.origin.y, w = F.size.width, h = F.size.height;
    if (d == kSheet) {
        w = std::min(w, W);
        h = std::min(h, H);
    } else if (d == kUp || d == kDown) {
        w = std::min(F.size.width, W);
        // The body may reach half an arrow into the anchor, hence A / 2 in both size and place.
        // With an anchor top of 300, a 218-high body starts at 300 - 218 + 9 = 91 and ends at 309.
        h = d == kUp ? std::min(A + F.size.height, H - bottom + A / 2) : std::min(A + F.size.height, top + A / 2);
        x = midX - w / 2;
        y = d == kUp ? bottom - A / 2 : top - h + A / 2;
    } else {
        // A body without enough room shrinks rather than crossing the screen's edge. For a right
        // arrow with the anchor at x 100, 300-wide content wants 318 but gets 100 + 9 = 109.
        w = d == kLeft ? std::min(A + F.size.width, W - right + A / 2) : std::min(A + F.size.width, left + A / 2);
        h = std::min(F.size.height, H);
        x = d == kLeft ? right - A / 2 : left - w + A / 2;
        y = midY - h / 2;
    }
    // Rounded before the margin shift, so the offset is worked out from the whole-point place and
    // size.
    x = std::round(x), y = std::round(y), w = std::round(w), h = std::round(h);
    double offset = 0;
    if (d == kUp || d == kDown) {
        // Anchor middle 633 and width 300 give x 483 and a right end of 783; past the limit of
        // 758, that makes offset 25 and x 458. An x of -40 gives offset -50 and x 10. The right
        // side is tested first, so it wins when a body is too wide for both margins.
        offset = x + w > W - margin ? x + w - W + margin : x < margin ? x - margin : 0;
        x -= offset;
        // The arrow's height comes off the content along the arrow's axis, so a 218-high body
        // leaves 200 for the content.
        return {d, {x, y, w, h}, offset, {0, 0, w, h - A}};
    }
    if (d == kLeft || d == kRight) {
        // Same rule on the vertical axis: 300-high content centred on y 40 starts at -110, so the
        // offset is -120 and the body ends up at y 10.
        offset = y + h > H - margin ? y + h - H + margin : y < margin ? y - margin : 0;
        y -= offset;
        return {d, {x, y, w, h}, offset, {0, 0, w - A, h}};
    }
    // A sheet keeps the origin it was given and has no arrow to leave room for, so its content
    // fills it.
    return {d, {x, y, w, h}, offset, {0, 0, w, h}};
}

// Checks each case against model() and, where present, against hand-worked figures. Presentations
// are not animated, so frames can be read straight away.
TEST_F(CommonPopoverTest, PlacementFollowsTheDirectionTheAnchorAndTheMargins)
{
    struct Case {
        const char* name;
        ui::Size content;
        ui::Rect anchor;
        unsigned long permitted;
        unsigned long direction;
        std::optional<ui::Rect> frame; // where the rule gives a figure of its own
        std::optional<double> offset;
    };
    const Case cases[] = {
        {"wide content with any opens downwards",
         {320, 200},
         {100, 300, 40, 40},
         kAny,
         kDown,
         ui::Rect{10, 91, 320, 218},
         -50.0},
        {"wide content near the top opens upwards", {320, 200}, {300, 100, 40, 40}, kAny, kUp, {}, {}},
        {"square content with any goes left of a right-hand room", {200, 200}, {100, 300, 40, 40}, kAny, kLeft, {}, {}},
        {"square content with any goes right near the right edge",
         {200, 200},
         {600, 300, 40, 40},
         kAny,
         kRight,
         {},
         {}},
        {"a right arrow near the left edge narrows to the anchor plus half an arrow",
         {300, 100},
         {100, 500, 40, 40},
         kRight,
         kRight,
         ui::Rect{0, 470, 109, 100},
         0.0},
        {"a 25-point right overflow moves left with offset 25",
         {300, 100},
         {613, 100, 40, 40},
         kUp,
         kUp,
         ui::Rect{458, 131, 300, 118},
         25.0},
        {"the vertical overflow of an up popover stays",
         {300, 300},
         {300, 900, 40, 40},
         kUp,
         kUp,
         ui::Rect{170, 931, 300, 93},
         0.0},
        {"a left popover high up moves down into the margin",
         {200, 300},
         {100, 20, 40, 40},
         kLeft,
         kLeft,
         ui::Rect{131, 10, 218, 300},
         -120.0},
    };
    // Asked from the class rather than written as 18, so the model follows the arrow's real height
    // here.
    const double A = VoruzaCommonPopoverDefaultBackgroundView::arrowHeight();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.content);
        popover->presentPopoverFromRect(c.anchor, root->view(), c.permitted, false);
        ASSERT_TRUE(popover->isPopoverVisible());
        auto shown = std::dynamic_pointer_cast<ui::PopoverBackgroundView>(popover->popoverView());
        ASSERT_TRUE(shown);
        // The last three arguments are the root view's width and height and the 10-point margin.
        const Model m = model(c.permitted, c.anchor, {0, 0, c.content.width, c.content.height}, A, 768, 1024, 10);
        EXPECT_EQ(m.direction, c.direction);
        EXPECT_EQ(static_cast<unsigned long>(shown->arrowDirection()), m.direction);
        EXPECT_EQ(shown->frame(), m.frame);
        EXPECT_EQ(shown->arrowOffset(), m.offset);
        EXPECT_EQ(popover->contentViewController()->view()->frame(), m.content);
        // The literal figures check the model too; without them a mistake shared by the model and
        // the controller would pass.
        if (c.frame)
            EXPECT_EQ(shown->frame(), *c.frame);
        if (c.offset)
            EXPECT_EQ(shown->arrowOffset(), *c.offset);
        EXPECT_EQ(popover->popoverArrowDirection(), c.permitted) << "as given, never the chosen direction";
        // Closed without animation so that the next case starts with an empty root view.
        popover->dismissPopoverAnimated(false);
    }

    // The sheet's example: content 320 x 200 opening downwards holds its content at the body's origin.
    make({320, 200});
    popover->presentPopoverFromRect({100, 300, 40, 40}, root->view(), kAny, false);
    EXPECT_EQ(popover->contentViewController()->view()->frame(), (ui::Rect{0, 0, 320, 200}));
    // 15 is the value of kAny: the popover opened downwards, yet it reports the mask it was given.
    EXPECT_EQ(popover->popoverArrowDirection(), 15u);

    // An arrowless sheet larger than the screen is clamped to it and keeps its origin; margins do not move it.
    make({1000, 2000});
    // Set before presenting because a sheet has no anchor from which its place could be worked
    // out.
    popover->setPopoverContentOrigin({50, 60}, false);
    popover->presentPopoverFromRect({}, nullptr, kSheet, false);
    ASSERT_TRUE(popover->popoverView());
    EXPECT_EQ(popover->popoverView()->frame(), (ui::Rect{50, 60, 768, 1024}));
}

// The arrow is 30 wide and starts at the middle of its side plus the offset minus 15, held at
// least 11 from either end. On a 300-wide view an offset of 200 would start at 335 but stops at
// 300 - 11 - 30 = 259, with its centre at 274.
TEST_F(CommonPopoverTest, TheDefaultBackgroundLaysBodyAndArrowAndKeepsTheArrowOnTheBody)
{
    struct Case {
        const char* name;
        unsigned long direction;
        ui::Size size;
        double offset;
        double arrowStart; // left edge for up and down, top edge for left and right
        ui::Point centre;
        ui::Rect body;
    };
    const Case cases[] = {
        {"up, offset 0", kUp, {300, 200}, 0, 135, {150, 9}, {0, 18, 300, 182}},
        {"up, offset 200 stops 11 short of the body's end", kUp, {300, 200}, 200, 259, {274, 9}, {0, 18, 300, 182}},
        {"up, offset -200", kUp, {300, 200}, -200, 11, {26, 9}, {0, 18, 300, 182}},
        {"down, offset 200", kDown, {300, 200}, 200, 259, {274, 191}, {0, 0, 300, 182}},
        {"left at height 200", kLeft, {300, 200}, 0, 85, {9, 100}, {18, 0, 282, 200}},
        {"right, offset 200", kRight, {300, 200}, 200, 159, {291, 174}, {0, 0, 282, 200}},
        {"no direction", 0, {300, 200}, 0, 0, {0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = VoruzaCommonPopoverDefaultBackgroundView::initWithFrame({0, 0, c.size.width, c.size.height});
        view->setArrowDirection(static_cast<ui::PopoverArrowDirection>(c.direction));
        view->setArrowOffset(c.offset);
        // Body and arrow get their frames in layout, so it is forced before they are read.
        view->layoutIfNeeded();
        EXPECT_EQ(view->body()->frame(), c.body);
        EXPECT_NEAR(view->arrow()->center().x, c.centre.x, 1e-9);
        EXPECT_NEAR(view->arrow()->center().y, c.centre.y, 1e-9);
        if (c.direction == kUp || c.direction == kDown) {
            // 15 is half the arrow's base, which turns the centre back into the left edge listed
            // in the table.
            EXPECT_NEAR(view->arrow()->center().x - 15, c.arrowStart, 1e-9);
            EXPECT_LE(view->arrow()->frame().maxX(), view->body()->frame().maxX() - 11) << "on the body";
        } else if (c.direction) {
            EXPECT_NEAR(view->arrow()->center().y - 15, c.arrowStart, 1e-9);
            EXPECT_LE(view->arrow()->frame().maxY(), view->body()->frame().maxY() - 11) << "on the body";
        }
        EXPECT_EQ(view->subviews().at(1), view->body()) << "the body hosts the content";
    }

    auto view = VoruzaCommonPopoverDefaultBackgroundView::initWithFrame({0, 0, 300, 200});
    EXPECT_EQ(view->bodyColor(), VoruzaCommonPopoverDefaultBackgroundView::backgroundColor());
    const cg::Color red{0.9, 0.1, 0.1, 1};
    view->setBodyColor(red);
    // Passing no colour must not clear the one set just before.
    view->setBodyColor(std::nullopt);
    EXPECT_EQ(view->bodyColor(), red) << "an absent colour keeps the one shown";
    EXPECT_EQ(view->body()->backgroundColor(), red);

    const auto viewClass = VoruzaCommonPopoverDefaultBackgroundView::viewClass();
    // Other tests write 18 and 15 as plain numbers, so a change to these sizes means changing
    // those too.
    EXPECT_EQ(viewClass.arrowHeight, 18);
    EXPECT_EQ(viewClass.arrowBase, 30);
    EXPECT_EQ(viewClass.contentViewInsets, (ui::EdgeInsets{0, 0, 0, 0}));
}

// Renders the view's layer and compares it with an independently drawn picture. The table gives
// the expected start of the arrow, so the picture also proves the clamping: on a side of 240 the
// last start is 240 - 11 - 30 = 199, on a side of 160 it is 119.
TEST_F(CommonPopoverTest, TheArrowDrawsInTheBodyColourWithARoundTipAndNoGapAtEitherEndOfItsSide)
{
    ui::Screen::mainScreen()->setBounds({0, 0, 240, 160});
    const cg::Color blue{0.2, 0.45, 0.8, 1};
    struct Case {
        const char* name;
        unsigned long direction;
        double offset;
        double start;
    };
    const Case cases[] = {
        {"up", kUp, 0, 105},
        {"up_far_left", kUp, -300, 11},
        {"up_far_right", kUp, 300, 199},
        {"down", kDown, 0, 105},
        {"down_far_right", kDown, 300, 199},
        {"left", kLeft, 0, 65},
        {"left_far_top", kLeft, -300, 11},
        {"right", kRight, 0, 65},
        {"right_far_bottom", kRight, 300, 119},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = VoruzaCommonPopoverDefaultBackgroundView::initWithFrame({0, 0, 240, 160});
        view->setArrowDirection(static_cast<ui::PopoverArrowDirection>(c.direction));
        view->setArrowOffset(c.offset);
        view->setBodyColor(blue);
        view->layoutIfNeeded();
        const cg::Image drawn = ca::Compositor::renderImage(*view->layer());
        const cg::Image expected =
            ui_assets_testing::popoverBackgroundPicture(c.direction, 240, 160, c.start, blue, 18, 30);
        // Written before the comparison, so the picture is there to look at even when the case
        // fails.
        ui::testing::writeTestPng(drawn, std::string("common_popover_") + c.name);
        // Allows a difference of up to 2 between the two pictures instead of demanding identical
        // pixels.
        EXPECT_LE(ui::testing::maxDifference(drawn, expected), 2);
    }
}

// Both halves ask for animation; the anchored popover must ignore that on the way in and obey it
// on the way out.
TEST_F(CommonPopoverTest, AnAnchoredPopoverShowsAtOnceAndFadesOutWhileASheetSlidesInAndOut)
{
    make({320, 200});
    popover->presentPopoverFromRect({100, 300, 40, 40}, root->view(), kAny, true);
    auto shown = popover->popoverView();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(animation(*shown, "position")) << "no slide";
    EXPECT_FALSE(animation(*shown, "opacity")) << "no fade in";
    EXPECT_EQ(shown->superview(), root->view().get());
    EXPECT_EQ(phone().catchAll()->backgroundColor()->alpha, 0) << "the catch-all stays invisible";
    popover->dismissPopoverAnimated(true);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_FALSE(phone().catchAll()) << "the catch-all goes at once";
    auto fade = animation(*shown, "opacity");
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.3);
    // The view holds its final alpha from the start, and the animation only shows the way there;
    // being at 0 does not mean that the fade is over.
    EXPECT_EQ(shown->alpha(), 0);
    app.advance(0.29);
    EXPECT_EQ(shown->superview(), root->view().get()) << "still fading";
    // 0.29 + 0.02 passes the 0.3 s duration, so the two steps pin removal to the end of the fade.
    app.advance(0.02);
    EXPECT_FALSE(shown->superview());

    // The sheet: the screen dimmed, in from the bottom edge over 0.3 s, and back down on dismissal.
    make({768, 300});
    // 1024 - 300 = 724 puts the 300-high sheet on the bottom edge.
    popover->setPopoverContentOrigin({0, 724}, false);
    popover->presentPopoverFromRect({}, nullptr, kSheet, true);
    auto sheet = popover->popoverView();
    ASSERT_TRUE(sheet);
    auto catchAll = phone().catchAll();
    ASSERT_TRUE(catchAll);
    EXPECT_EQ(catchAll->backgroundColor(), (cg::Color{0, 0, 0, 0.2}));
    EXPECT_EQ(catchAll->frame(), root->view()->bounds());
    auto slide = animation(*sheet, "position");
    ASSERT_TRUE(slide);
    EXPECT_DOUBLE_EQ(slide->duration(), 0.3);
    // The animated position is the layer's centre, so a 300-high sheet with its top at 1024 has
    // its centre at 1174.
    EXPECT_EQ(std::get<cg::Point>(slide->fromValue()).y, 1024 + 150) << "its top on the bottom edge";
    EXPECT_EQ(sheet->frame(), (ui::Rect{0, 724, 768, 300}));
    ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer()), "common_popover_sheet");
    // Lets the slide in finish, so the position animation found after the dismissal belongs to the
    // slide out.
    app.advance(0.5);
    popover->dismissPopoverAnimated(true);
    // The frame jumps to its end value at once, as with the fade; the sheet stays in the view tree
    // until the animation ends.
    EXPECT_EQ(sheet->frame().minY(), 1024) << "slides down to the bottom edge";
    ASSERT_TRUE(animation(*sheet, "position"));
    app.advance(0.31);
    EXPECT_FALSE(sheet->superview());
}

// A window closed while a popover fades out or a sheet slides down frees them, the clock never running on: the
// animation, in the popover's own layer, holds the step that takes it off the screen.
TEST_F(CommonPopoverTest, AWindowClosedWhileAPopoverLeavesFreesIt)
{
    for (const unsigned long direction : {kAny, kSheet}) {
        SCOPED_TRACE(direction == kSheet ? "sheet" : "anchored");
        // The first round released the window, so the second has to build its own.
        if (!window)
            openWindow();
        make(direction == kSheet ? ui::Size{768, 300} : ui::Size{320, 200});
        popover->presentPopoverFromRect({100, 300, 40, 40}, direction == kSheet ? nullptr : root->view(), direction,
                                        true);
        // Passes the end of any slide in, so the animation checked below is the one for leaving.
        app.advance(0.5);
        // Weak pointers only, since a strong one here would itself keep the view alive and defeat
        // the check.
        std::weak_ptr<ui::View> leaving = popover->popoverView();
        std::weak_ptr<ui::ViewController> content = popover->contentViewController();
        popover->dismissPopoverAnimated(true);
        ASSERT_FALSE(leaving.lock()->layer()->animationKeys().empty()) << "mid-way";
        // The fixture's own strong references go one by one, leaving only what the popover's layer
        // and animation hold to keep the view alive.
        popover.reset();
        fingers.reset();
        root.reset();
        window.reset();
        ns::RunLoop::main().runUntilIdle(); // the disappearance's end, due at once; the clock stays mid-way
        EXPECT_TRUE(leaving.expired());
        EXPECT_TRUE(content.expired());
    }
}

// Taps outside go through the delegate's question, while dismissPopoverAnimated skips both the
// question and the notice.
TEST_F(CommonPopoverTest, AnOutsideTapAsksTheDelegateAndDismissingByCodeTellsNobody)
{
    make({320, 200});
    popover->presentPopoverFromRect({100, 300, 40, 40}, root->view(), kAny, false);
    delegate->answer = false;
    fingers->tap({600, 900});
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_TRUE(popover->isPopoverVisible()) << "no keeps it open";
    EXPECT_EQ(delegate->dismissed, 0);
    // The body covers {10, 91, 320, 218}, so this point lies within it.
    fingers->tap({150, 150}) /* on the content */;
    EXPECT_EQ(delegate->asked, 1) << "a tap on the popover is not outside";

    delegate->answer = true;
    fingers->tap({600, 900});
    EXPECT_EQ(delegate->asked, 2);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(delegate->dismissed, 1);
    EXPECT_EQ(catchAllsInTopView(), 0u);

    // The same popover can be presented again after a tap has dismissed it.
    popover->presentPopoverFromRect({100, 300, 40, 40}, root->view(), kAny, false);
    popover->dismissPopoverAnimated(false);
    EXPECT_EQ(delegate->asked, 2);
    EXPECT_EQ(delegate->dismissed, 1) << "dismissing by code tells nobody";

    // A released wrapper leaves its go-between answering yes, and the own-drawn popover dismisses.
    auto orphan = phone().myrDelegate();
    // Holds the inner controller so that it outlives the wrapper and can still be passed to the
    // go-between.
    auto kept = popover->popoverController();
    popover.reset();
    EXPECT_TRUE(orphan->popoverControllerShouldDismissPopover(*kept));
    // The yes came from the go-between alone: the fixture's delegate was not asked a third time.
    EXPECT_EQ(delegate->asked, 2);
}

// The first anchor gives offset -50. The one the delegate returns gives x 420 - 160 = 260, clear
// of both margins, so the offset must go back to 0 along with the move.
TEST_F(CommonPopoverTest, ADeviceTurnAsksTheDelegateAndMovesTheBodyToTheAnchorItReturns)
{
    make({320, 200});
    popover->presentPopoverFromRect({100, 300, 40, 40}, root->view(), kAny, false);
    delegate->moveTo = ui::Rect{400, 600, 40, 40};
    ns::NotificationCenter::defaultCenter().postNotificationName(ns::DeviceOrientationDidChangeNotification);
    EXPECT_EQ(delegate->repositioned, 1);
    EXPECT_EQ(delegate->seenRect, (ui::Rect{100, 300, 40, 40}));
    auto shown = std::dynamic_pointer_cast<ui::PopoverBackgroundView>(popover->popoverView());
    ASSERT_TRUE(shown);
    const Model m = model(kAny, {400, 600, 40, 40}, {0, 0, 320, 200}, 18, 768, 1024, 10);
    EXPECT_EQ(shown->frame(), m.frame);
    EXPECT_EQ(shown->arrowOffset(), m.offset) << "aimed again";
    // The content is placed when the body lays itself out, so that is forced before its frame is
    // read.
    popover->popoverView()->layoutIfNeeded();
    EXPECT_EQ(popover->contentViewController()->view()->frame(), m.content);
}

// Covers replacing the content of an open popover, then pinning a sheet, which takes effect only
// under the Phone idiom.
TEST_F(CommonPopoverTest, ContentSwapsRedrawAtOnceAndPinningSlidesAPhoneSheetUp)
{
    make({320, 200});
    popover->presentPopoverFromRect({100, 300, 40, 40}, root->view(), kAny, false);
    auto first = popover->popoverView();
    popover->setContentViewController(popover->contentViewController(), true);
    EXPECT_EQ(popover->popoverView(), first) << "the same content changes nothing";

    auto next = content({200, 100}, {0.8, 0.4, 0.1, 1});
    // Although animation is asked for, the swap builds a new body immediately instead of fading
    // between the two.
    popover->setContentViewController(next, true);
    ASSERT_TRUE(popover->isPopoverVisible());
    EXPECT_NE(popover->popoverView(), first);
    EXPECT_FALSE(first->superview()) << "the old body goes at once";
    EXPECT_FALSE(animation(*popover->popoverView(), "opacity"));
    EXPECT_EQ(popover->popoverContentSize(), (ui::Size{200, 100}));
    EXPECT_EQ(next->view()->frame(), (ui::Rect{0, 0, 200, 100}));
    // The redraw must not leave the earlier catch-all behind or add another.
    EXPECT_EQ(catchAllsInTopView(), 1u);

    // A tablet keeps its sheet where it is.
    popover->dismissPopoverAnimated(false);
    make({768, 300});
    popover->setPopoverContentOrigin({0, 100}, false);
    popover->presentPopoverFromRect({}, nullptr, kSheet, false);
    EXPECT_TRUE(popover->contentViewController()->view()->isDescendantOfView(popover->popoverView().get()))
        << "the sheet holds its content";
    popover->pinPopoverToPhoneScreenBottomAnimated(true);
    EXPECT_EQ(popover->popoverView()->frame(), (ui::Rect{0, 100, 768, 300}));
    EXPECT_EQ(popover->popoverContentOrigin(), (ui::Point{0, 100}));

    // A phone slides it up from below the screen to its bottom edge.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    // The idiom is looked at when pinning is asked for, so the sheet already open on the tablet
    // now moves.
    popover->pinPopoverToPhoneScreenBottomAnimated(true);
    auto sheet = popover->popoverView();
    EXPECT_EQ(sheet->frame(), (ui::Rect{0, 724, 768, 300}));
    auto slide = animation(*sheet, "position");
    ASSERT_TRUE(slide);
    // The slide starts below the screen and not from the sheet's current place, where its centre
    // would be at 100 + 150 = 250.
    EXPECT_EQ(std::get<cg::Point>(slide->fromValue()).y, 1024 + 150) << "from below the screen";
    EXPECT_DOUBLE_EQ(slide->duration(), 0.3);
    app.advance(0.5);
    ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer()), "common_popover_phone_sheet");
}

TEST_F(CommonPopoverTest, BarItemsRepeatedPresentationsAndPassthroughViewsBehaveAsAUserExpects)
{
    // A bar item: the arrow points at the view that shows it.
    auto bar = ui::NavigationBar::create({0, 0, 768, 44});
    root->view()->addSubview(bar);
    auto item = ui::BarButtonItem::createWithTitle("Share", ui::BarButtonItemStyle::Plain, {});
    auto navigationItem = ui::NavigationItem::create("Top");
    navigationItem->setRightBarButtonItem(item);
    bar->pushNavigationItem(navigationItem, false);
    // The item gets the view that shows it through the bar's layout, and the popover needs that
    // view as its anchor.
    bar->layoutIfNeeded();
    ASSERT_TRUE(item->view());
    make({320, 200});
    popover->presentPopoverFromBarButtonItem(item, kUp, false);
    EXPECT_EQ(popover->presentedBarButtonItem(), item);
    // A popover remembers either a bar item or a view as its source, and presenting from one
    // clears the other.
    EXPECT_FALSE(popover->presentedView());
    auto shown = std::dynamic_pointer_cast<ui::PopoverBackgroundView>(popover->popoverView());
    ASSERT_TRUE(shown);
    // The item's view sits inside the bar, so its bounds are converted to the root view's
    // coordinates, in which the popover is placed.
    const ui::Rect itemRect = item->view()->convertRectToView(item->view()->bounds(), root->view().get());
    const Model m = model(kUp, itemRect, {0, 0, 320, 200}, 18, 768, 1024, 10);
    EXPECT_EQ(shown->frame(), m.frame);
    EXPECT_EQ(shown->arrowOffset(), m.offset);

    // Presented again while shown: one catch-all, the body at the new anchor.
    popover->presentPopoverFromRect({100, 600, 40, 40}, root->view(), kDown, false);
    EXPECT_EQ(catchAllsInTopView(), 1u);
    EXPECT_EQ(popover->presentedView(), root->view());
    EXPECT_FALSE(popover->presentedBarButtonItem());
    // The body moves to {10, 391, 320, 218}: 600 - 218 + 9 gives the y, and the margin shifts x
    // from -40 to 10.
    EXPECT_EQ(popover->popoverView()->frame(),
              model(kDown, {100, 600, 40, 40}, {0, 0, 320, 200}, 18, 768, 1024, 10).frame);
    EXPECT_EQ(std::count_if(root->view()->subviews().begin(), root->view()->subviews().end(),
                            [](const auto& v) { return dynamic_cast<ui::PopoverBackgroundView*>(v.get()); }),
              1);

    // A passthrough view takes its own tap; the popover stays.
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({600, 900, 100, 60});
    int taps = 0;
    button->addTarget(ns::Selector(&taps, "tapped", [&taps] { ++taps; }), ui::ControlEventTouchUpInside);
    // Put at the very back, beneath the catch-all and the popover, so the tap can reach it only
    // because it is listed as a passthrough view.
    root->view()->insertSubview(button, 0);
    popover->setPassthroughViews({button});
    fingers->tap({650, 930});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(delegate->asked, 0);
    EXPECT_TRUE(popover->isPopoverVisible());
    // Misses both the button and the body, which ends at y 609, so it counts as an ordinary tap
    // outside.
    fingers->tap({300, 930});
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_FALSE(popover->isPopoverVisible());
}

} // namespace

namespace {

// Counterpart of RecordingDelegate for the platform variant, whose delegate calls take the
// controller's protocol type.
class RecordingProtocolDelegate : public VoruzaCommonPopoverProtocolDelegate {
public:
    bool popoverControllerShouldDismissPopover(VoruzaCommonPopoverControllerProtocol&) override
    {
        ++asked;
        return answer;
    }
    void popoverControllerDidDismissPopover(VoruzaCommonPopoverControllerProtocol&) override { ++dismissed; }
    bool answer = true;
    int asked = 0, dismissed = 0;
};

// Uses its own local controller, which is gone before TearDown runs, and leaves the fixture's
// popover empty.
TEST_F(CommonPopoverTest, ThePlatformVariantLetsOnlyItsCatchAllThroughAndAsksItsDelegateOnATapOutside)
{
    auto first = content({300, 200});
    first->setPreferredContentSize({300, 200});
    auto platform = VoruzaCommonPopoverUIPopoverController::initWithContentViewController(first);
    EXPECT_EQ(platform->contentViewController(), first);
    EXPECT_EQ(platform->popoverContentSize(), (ui::Size{300, 200}));
    auto mine = ui::View::create({0, 0, 10, 10});
    // Set before presenting, these views are not handed on at that point: the platform popover
    // starts with the catch-all alone, and setting them again while it is open adds them.
    platform->setPassthroughViews({mine});

    platform->presentPopoverFromRect({100, 300, 40, 40}, root->view(), kAny, false);
    ASSERT_TRUE(platform->isPopoverVisible());
    auto catchAll = platform->catchAll();
    ASSERT_TRUE(catchAll);
    EXPECT_EQ(catchAll->superview(), root->view().get());
    EXPECT_EQ(catchAll->frame(), root->view()->bounds());
    ASSERT_EQ(platform->platformPopover()->passthroughViews().size(), 1u);
    EXPECT_EQ(platform->platformPopover()->passthroughViews()[0].lock(), catchAll) << "the catch-all alone";
    platform->setPassthroughViews({mine});
    EXPECT_EQ(platform->platformPopover()->passthroughViews().size(), 2u) << "the caller's views and the catch-all";
    // The controller reports only the caller's views and leaves its own catch-all out.
    EXPECT_EQ(platform->passthroughViews().size(), 1u);

    fingers->tap({600, 900});
    EXPECT_TRUE(platform->isPopoverVisible()) << "without a delegate nothing happens";
    auto delegate = std::make_shared<RecordingProtocolDelegate>();
    platform->setMyrDelegate(delegate);
    delegate->answer = false;
    fingers->tap({600, 900});
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_TRUE(platform->isPopoverVisible());

    // A swap fades the old content out and the new in over half a second.
    auto second = content({200, 100});
    second->setPreferredContentSize({200, 100});
    platform->setContentViewController(second, true);
    // During the swap a container stands in as the content and holds both controllers as children;
    // the new one takes its place after half a second.
    EXPECT_EQ(platform->contentViewController(), platform->container()) << "both held while the swap runs";
    app.advance(0.49);
    EXPECT_EQ(platform->container()->childViewControllers().size(), 2u);
    app.advance(0.02);
    EXPECT_EQ(platform->contentViewController(), second);
    // The fade lowered the old view's alpha, so it is put back to let the caller use the view
    // elsewhere.
    EXPECT_EQ(first->view()->alpha(), 1) << "given back its alpha";
    EXPECT_FALSE(first->view()->superview());

    delegate->answer = true;
    fingers->tap({600, 900});
    EXPECT_EQ(delegate->dismissed, 1);
    // The catch-all goes with the tap itself, while the popover's visibility is checked only once
    // the clock has moved on.
    EXPECT_FALSE(platform->catchAll());
    EXPECT_FALSE(catchAll->superview());
    app.advance(0.5);
    EXPECT_FALSE(platform->isPopoverVisible());
}

} // namespace

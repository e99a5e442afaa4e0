/*
 * Exercises modal presentation on a simulated clock: form sheets on a pad and a phone, cross
 * dissolves, custom animators, and requests that arrive while another transition is still running.
 * The tests share a fixture with one window and a Watched presenter that logs its appearance
 * callbacks, so an empty log proves the presenter stayed on screen. Frames are checked right after
 * a call, because the model takes its final values at once, while completions and removals are
 * checked only after the clock has passed the duration. A last test covers motion effects, which
 * are stored on a view without moving it.
 */
#include "platform/ui/kernel/ViewController.h"

#include "platform/foundation/Device.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/containers/MotionEffect.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// Logs the appearance callbacks in the order they arrive. Tests compare the whole list, so a
// repeated or misplaced callback fails as surely as an absent one.
class Watched : public ViewController {
public:
    std::vector<std::string> calls;
    void viewWillAppear(bool) override { calls.push_back("will-appear"); }
    void viewDidAppear(bool) override { calls.push_back("did-appear"); }
    void viewWillDisappear(bool) override { calls.push_back("will-disappear"); }
    void viewDidDisappear(bool) override { calls.push_back("did-disappear"); }
};

class PresentationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The idiom is process-wide state that decides how a form sheet is shown, so it is set
        // before anything is created and put back in TearDown(). The phone test overrides it after
        // this point.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        window = Window::create({0, 0, 1024, 768});
        presenter = std::make_shared<Watched>();
        // Opaque white under everything gives the pixel checks a known base to blend against.
        presenter->view()->setBackgroundColor(Color{1, 1, 1, 1});
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        // Lets the callbacks of the first showing arrive, then drops them, so that calls holds
        // only what a test itself causes.
        scope.advance(0);
        presenter->calls.clear();
    }
    void TearDown() override { ns::Device::reset(); }

    // Comes before the window and the presenter so that it is destroyed after them.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window;
    std::shared_ptr<Watched> presenter;
};

// Finds the dimming view by its exact colour among the window's direct subviews, and gives null
// when there is none. Tests use the null to prove that no veil was added or that it has gone, so a
// change to the veil's colour would make those checks pass without testing anything.
std::shared_ptr<View> veilOf(Window& window)
{
    for (const auto& v : window.subviews()) {
        if (v->backgroundColor() == Color{0, 0, 0, 0.4}) {
            return v;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(PresentationTest, APadFormSheetIsCentredOverAVeilAndThePresenterStays)
{
    struct Case {
        const char* name;
        Size preferred;
        Rect frame;
    };
    // A zero preferred size selects the default of 540 x 620. Centring gives (1024 - 540) / 2 =
    // 242 and (768 - 620) / 2 = 74, and likewise 312 and 234 for 400 x 300. Both cases use the
    // same presenter, so each must end with its sheet dismissed or the next presentation would be
    // refused.
    for (const Case& c : {Case{"the default size", {0, 0}, {242, 74, 540, 620}},
                          Case{"its preferred size", {400, 300}, {312, 234, 400, 300}}}) {
        SCOPED_TRACE(c.name);
        auto sheet = ViewController::create();
        sheet->view()->setBackgroundColor(Color{0.2, 0.4, 0.8, 1});
        sheet->setPreferredContentSize(c.preferred);
        sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
        bool done = false;
        presenter->presentViewController(sheet, true, [&] { done = true; });
        EXPECT_EQ(sheet->view()->frame(), c.frame) << "final at once";
        scope.advance(0.31);
        EXPECT_TRUE(done);
        auto veil = veilOf(*window);
        ASSERT_TRUE(veil);
        EXPECT_EQ(veil->frame(), window->bounds());
        EXPECT_EQ(presenter->view()->superview(), window.get());
        EXPECT_TRUE(presenter->calls.empty()) << "no disappearance for the presenter";
        const cg::Image picture = ui::testing::render(*window, 1);
        ui::testing::writeTestPng(picture, std::string("form-sheet-") + c.name);
        // The point lies outside both sheets, where black at 0.4 over white leaves 0.6 x 255 =
        // 153.
        EXPECT_EQ(ui::testing::pixel(picture, 10, 10), (std::array<int, 4>{153, 153, 153, 255})) << "60% of white";
        // Five points in from the corner is inside the sheet in both cases, and its colour shows
        // there undimmed: 0.2, 0.4 and 0.8 of 255 are 51, 102 and 204. The sheet therefore lies
        // above the veil.
        const Point inside{c.frame.minX() + 5, c.frame.minY() + 5};
        EXPECT_EQ(ui::testing::pixel(picture, int(inside.x), int(inside.y)), (std::array<int, 4>{51, 102, 204, 255}));

        presenter->dismissViewControllerAnimated(true);
        scope.advance(0.31);
        EXPECT_FALSE(veilOf(*window)) << "the veil goes with the sheet";
        EXPECT_FALSE(presenter->presentedViewController());
        EXPECT_TRUE(presenter->calls.empty());
    }
}

TEST_F(PresentationTest, APhoneFormSheetAndCrossDissolves)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto sheet = ViewController::create();
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    sheet->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    sheet->setModalPresentationCapturesStatusBarAppearance(true);
    presenter->presentViewController(sheet, true);
    EXPECT_EQ(sheet->view()->frame(), window->bounds()) << "full screen on a phone";
    EXPECT_FALSE(veilOf(*window));
    // The view's own alpha is already 1, and the fade lives only in the layer's "opacity"
    // animation, so the test has to look for that animation to know a fade is running.
    EXPECT_EQ(sheet->view()->alpha(), 1) << "fading in, final at once";
    EXPECT_NE(sheet->view()->layer()->animationForKey("opacity"), nullptr);
    // 0.29 and then 0.02 more bracket the end of the transition: will-disappear is logged before
    // it, did-disappear only after it. The presenter does disappear here, unlike under a pad's
    // form sheet, because the phone's sheet covers it.
    scope.advance(0.29);
    EXPECT_EQ(presenter->calls, (std::vector<std::string>{"will-disappear"}));
    scope.advance(0.02);
    EXPECT_EQ(presenter->calls, (std::vector<std::string>{"will-disappear", "did-disappear"}));
    EXPECT_TRUE(sheet->modalPresentationCapturesStatusBarAppearance());

    presenter->dismissViewControllerAnimated(true);
    EXPECT_NE(sheet->view()->layer()->animationForKey("opacity"), nullptr) << "fading out";
    scope.advance(0.31);
    // The fade-out must not leave the view transparent, or the same controller would be invisible
    // when presented again.
    EXPECT_EQ(sheet->view()->alpha(), 1) << "whole again for its next showing";
    EXPECT_FALSE(sheet->view()->superview());
}

namespace {

// A card 512 points wide dropping in by constraints over a half-black backdrop: its top constant goes from -5 to 0.
class CardEntrance : public ViewControllerAnimatedTransitioning {
public:
    LayoutConstraintPtr top;
    std::shared_ptr<View> backdrop;
    double transitionDuration(ViewControllerContextTransitioning*) override { return 0.4; }
    // Builds the whole scene inside the container, then animates a single constant. The context is
    // captured as a raw pointer, so it has to stay alive until the completion calls
    // completeTransition(), the call that ends the presentation.
    void animateTransition(ViewControllerContextTransitioning& context) override
    {
        auto container = context.containerView();
        auto card = context.viewForKey(TransitionContextToViewKey);
        backdrop = View::create(container->bounds());
        backdrop->setBackgroundColor(Color{0, 0, 0, 0.5});
        container->addSubview(backdrop);
        // Otherwise the frame the card already has would turn into constraints and conflict with
        // those added below.
        card->setTranslatesAutoresizingMaskIntoConstraints(false);
        // The card joins the container before the constraints do, since a constraint between two
        // views has to be held by a common ancestor. The width relates to no other view, so the
        // card holds it itself.
        container->addSubview(card);
        top = LayoutConstraint::create(card, LayoutAttribute::Top, LayoutRelation::Equal, container,
                                       LayoutAttribute::Top, 1, -5);
        container->addConstraints({top,
                                   LayoutConstraint::create(card, LayoutAttribute::CenterX, LayoutRelation::Equal,
                                                            container, LayoutAttribute::CenterX, 1, 0),
                                   LayoutConstraint::create(card, LayoutAttribute::Height, LayoutRelation::Equal,
                                                            container, LayoutAttribute::Height, 1, 0)});
        card->addConstraint(LayoutConstraint::create(card, LayoutAttribute::Width, LayoutRelation::Equal, nullptr,
                                                     LayoutAttribute::NotAnAttribute, 1, 512));
        // This layout settles the card at -5 outside any animation. Without it the layout in the
        // block below would animate from whatever frame the card had before, not from five points
        // up.
        container->layoutIfNeeded();
        top->setConstant(0);
        auto* ctx = &context;
        // Changing the constant moves nothing by itself. The layout runs inside the block, and
        // that is what turns the five points into an animated frame change.
        View::animateWithDuration(
            0.4, [container] { container->layoutIfNeeded(); }, [ctx](bool done) { ctx->completeTransition(done); });
    }
};

// Grows the presented view from a small rectangle to its final frame.
class Zoom : public ViewControllerAnimatedTransitioning {
public:
    double transitionDuration(ViewControllerContextTransitioning*) override { return 0.25; }
    void animateTransition(ViewControllerContextTransitioning& context) override
    {
        auto to = context.viewForKey(TransitionContextToViewKey);
        auto from = context.viewForKey(TransitionContextFromViewKey);
        auto* ctx = &context;
        if (to && to->superview() != context.containerView().get() &&
            ctx->viewControllerForKey(TransitionContextToViewControllerKey)->isBeingPresented()) {
            context.containerView()->addSubview(to);
            // The final frame is set before the scale goes on, so animating the transform back to
            // identity ends exactly on that frame.
            to->setFrame(context.finalFrameForViewController(
                ctx->viewControllerForKey(TransitionContextToViewControllerKey).get()));
            to->setTransform(AffineTransform::scale(0.1, 0.1));
            View::animateWithDuration(
                0.25, [to] { to->setTransform({}); }, [ctx](bool done) { ctx->completeTransition(done); });
        } else {
            View::animateWithDuration(
                0.25, [from] { from->setTransform(AffineTransform::scale(0.1, 0.1)); },
                [ctx](bool done) { ctx->completeTransition(done); });
        }
    }
};

// Hands out whatever animator the test has stored, whichever controllers take part. The fields can
// be swapped between transitions, and a field left unset returns null.
class Animators : public ViewControllerTransitioningDelegate {
public:
    std::shared_ptr<ViewControllerAnimatedTransitioning> presenting, dismissing;
    std::shared_ptr<ViewControllerAnimatedTransitioning>
    animationControllerForPresentedController(ViewController&, ViewController&, ViewController&) override
    {
        return presenting;
    }
    std::shared_ptr<ViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(ViewController&) override
    {
        return dismissing;
    }
};

// Brings nothing in: the presentation is called back as it ends.
class CallsBack : public ViewControllerAnimatedTransitioning {
public:
    double transitionDuration(ViewControllerContextTransitioning*) override { return 0.2; }
    void animateTransition(ViewControllerContextTransitioning& context) override
    {
        auto* ctx = &context;
        View::animateWithDuration(
            0.2, [] {}, [ctx](bool) { ctx->completeTransition(false); });
    }
};

} // namespace

TEST_F(PresentationTest, CustomAnimatorsPlaceTheirViewsAndCompleteOnTheClock)
{
    auto card = ViewController::create();
    card->view()->setBackgroundColor(Color{1, 1, 1, 1});
    card->setModalPresentationStyle(ModalPresentationStyle::Custom);
    auto entrance = std::make_shared<CardEntrance>();
    auto animators = std::make_shared<Animators>();
    animators->presenting = entrance;
    animators->dismissing = std::make_shared<Zoom>();
    card->setTransitioningDelegate(animators);
    bool presented = false;
    presenter->presentViewController(card, true, [&] { presented = true; });
    // The width of 512 centred in 1024 gives x = 256. The top constant is already 0 in the model,
    // although on screen the card is still dropping in.
    EXPECT_EQ(card->view()->frame(), (Rect{256, 0, 512, 768})) << "the constraints' final frame at once";
    EXPECT_NE(card->view()->superview(), window.get()) << "in a container of its own";
    EXPECT_EQ(card->view()->superview()->frame(), window->bounds());
    // 0.39 and then 0.41 fall on either side of the animator's 0.4 seconds. The completion
    // therefore waits for completeTransition() and does not run when the call returns.
    scope.advance(0.39);
    EXPECT_FALSE(presented);
    scope.advance(0.02);
    EXPECT_TRUE(presented);
    EXPECT_TRUE(presenter->calls.empty()) << "the presenter stays";
    const cg::Image picture = ui::testing::render(*window, 1);
    ui::testing::writeTestPng(picture, "custom-card");
    // x = 100 is left of the card, where the half-black backdrop halves the presenter's white to
    // 127. x = 512 is in the card, which was added after the backdrop and so stays pure white.
    EXPECT_EQ(ui::testing::pixel(picture, 100, 100), (std::array<int, 4>{127, 127, 127, 255}))
        << "half black over white";
    EXPECT_EQ(ui::testing::pixel(picture, 512, 100), (std::array<int, 4>{255, 255, 255, 255}));

    bool dismissed = false;
    presenter->dismissViewControllerAnimated(true, [&] { dismissed = true; });
    scope.advance(0.24);
    EXPECT_FALSE(dismissed);
    scope.advance(0.02);
    EXPECT_TRUE(dismissed);
    EXPECT_FALSE(card->view()->superview());
    // The one subview left is the presenter's view. The animator never removes its backdrop, so
    // that has to leave together with the container.
    EXPECT_EQ(window->subviews().size(), 1u) << "the container goes too";

    // A zoom in, then out, by the same animator on a full-screen presentation.
    auto zoomed = ViewController::create();
    // Only the presenting animator is replaced. This controller keeps its default style, so the
    // presenter is covered and logs its disappearance, and the log was still empty after the
    // custom card.
    animators->presenting = std::make_shared<Zoom>();
    zoomed->setTransitioningDelegate(animators);
    presented = false;
    presenter->presentViewController(zoomed, true, [&] { presented = true; });
    scope.advance(0.26);
    EXPECT_TRUE(presented);
    EXPECT_EQ(zoomed->view()->frame(), window->bounds());
    EXPECT_EQ(presenter->calls, (std::vector<std::string>{"will-disappear", "did-disappear"}));
}

// A flow that goes on while the screen it needed closes (an editor after its sign-in) presents once that screen has
// gone; a presentation over one that stays is still refused, and so is a second one while the first waits.
TEST_F(PresentationTest, APresentationAskedDuringADismissalFollowsItAndAnyOtherIsRefused)
{
    auto signIn = ViewController::create();
    // Presented without animation, so no transition is running when the next call is refused: the
    // refusal comes from the sign-in being there.
    presenter->presentViewController(signIn, false);
    auto refused = ViewController::create();
    presenter->presentViewController(refused, false);
    EXPECT_EQ(presenter->presentedViewController(), signIn) << "one presentation at a time";

    presenter->dismissViewControllerAnimated(true);
    auto editor = ViewController::create();
    auto second = ViewController::create();
    bool presented = false;
    presenter->presentViewController(editor, true, [&] { presented = true; });
    presenter->presentViewController(second, true);
    EXPECT_EQ(presenter->presentedViewController(), signIn) << "the sign-in is still on its way out";
    // One second is enough for the dismissal and for the editor's own entrance after it.
    scope.advance(1);
    EXPECT_EQ(presenter->presentedViewController(), editor);
    EXPECT_TRUE(presented);
    EXPECT_EQ(editor->view()->window(), window.get());
    EXPECT_EQ(second->presentingViewController(), nullptr) << "only one waits";
    // The clock moves once more after this dismissal, so that a request wrongly kept from earlier,
    // such as the second controller's, would have time to show up.
    presenter->dismissViewControllerAnimated(false);
    scope.advance(1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr) << "nothing left waiting";
}

// A sign-in that ends before its screen has finished coming up (a browser that answers at once) closes the screen as
// soon as it is up: the dismissal waits for the presentation rather than being dropped, and a second one asked
// meanwhile is not run twice.
TEST_F(PresentationTest, ADismissalAskedDuringThePresentationFollowsIt)
{
    auto signIn = ViewController::create();
    bool presented = false;
    presenter->presentViewController(signIn, true, [&] { presented = true; });
    int dismissed = 0;
    // Asked of the presented controller itself and then of its presenter, both calls mean the same
    // screen. They share one counter, and the final value of 1 shows that one completion ran,
    // without saying which.
    signIn->dismissViewControllerAnimated(true, [&] { ++dismissed; });
    presenter->dismissViewControllerAnimated(true, [&] { ++dismissed; });
    EXPECT_EQ(presenter->presentedViewController(), signIn) << "the sign-in is still on its way in";
    scope.advance(1);
    EXPECT_TRUE(presented);
    scope.advance(1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_EQ(signIn->presentingViewController(), nullptr);
    EXPECT_EQ(signIn->view()->window(), nullptr);
    EXPECT_EQ(dismissed, 1);

    // Nothing is left waiting: the next presentation stays.
    auto next = ViewController::create();
    // A dismissal still queued from above would take this controller away during the following
    // second.
    presenter->presentViewController(next, false);
    scope.advance(1);
    EXPECT_EQ(presenter->presentedViewController(), next);

    // A presentation called back leaves nothing to dismiss: the waiting dismissal does not take the presenter (here
    // itself presented) away in its place.
    auto called = ViewController::create();
    called->setModalPresentationStyle(ModalPresentationStyle::Custom);
    auto animators = std::make_shared<Animators>();
    animators->presenting = std::make_shared<CallsBack>();
    called->setTransitioningDelegate(animators);
    next->presentViewController(called, true);
    // Asked while the called-back presentation is under way, this dismissal is meant for that
    // screen. Once it is gone, the same request on a controller that presents nothing would mean
    // the controller itself, as with the sign-in above, so the waiting request has to be dropped.
    next->dismissViewControllerAnimated(true);
    scope.advance(1);
    EXPECT_EQ(next->presentedViewController(), nullptr);
    EXPECT_EQ(presenter->presentedViewController(), next);
    EXPECT_EQ(next->presentingViewController(), presenter.get());
}

TEST_F(PresentationTest, MotionEffectsAreListedAndMoveNothing)
{
    auto view = View::create({100, 100, 200, 200});
    window->addSubview(view);
    auto horizontal =
        InterpolatingMotionEffect::create("center.x", InterpolatingMotionEffectType::TiltAlongHorizontalAxis);
    horizontal->setMinimumRelativeValue(-15);
    horizontal->setMaximumRelativeValue(15);
    auto vertical = InterpolatingMotionEffect::create("center.y", InterpolatingMotionEffectType::TiltAlongVerticalAxis);
    vertical->setMinimumRelativeValue(-15);
    vertical->setMaximumRelativeValue(15);
    view->addMotionEffect(horizontal);
    view->addMotionEffect(vertical);
    // Adding the same effect again changes neither the count nor the order: the vertical one is
    // still at index 1, which it would not be if the horizontal one had moved to the end.
    view->addMotionEffect(horizontal);
    ASSERT_EQ(view->motionEffects().size(), 2u);
    EXPECT_EQ(view->motionEffects()[1], vertical);
    scope.advance(1);
    EXPECT_EQ(view->frame(), (Rect{100, 100, 200, 200}));
    // A single removal is enough despite the two additions.
    view->removeMotionEffect(horizontal.get());
    EXPECT_EQ(view->motionEffects().size(), 1u);
}

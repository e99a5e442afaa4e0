/*
 * Runs the static calls of VoruzaCommonPopupViewController against a real window and checks the
 * view tree, the animations and the dismiss blocks that result. A popup goes from its presenter's
 * stack into an overlay of its own on the presenter's view, and a single dimming view moves to the
 * overlay of whichever popup is on top. Overlays are found by tags counted from 75001 and popup
 * views by tags counted from 65001, both following the depth of the stack. Time moves only where a
 * test advances the application scope, so an animated step needs an advance before its end state
 * can be checked. On the phone idiom none of this is built and the platform's modal presentation
 * is used.
 */
#include "ui/assets/common/VoruzaCommonPopupViewController.h"

#include "platform/ca/Animation.h"
#include "platform/foundation/Device.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/common/tests/CommonScreensPng.h"

#include <gtest/gtest.h>

namespace {

using Popups = VoruzaCommonPopupViewController;

// A 1024 x 768 tablet window whose root presents the popups.
class PopupTest : public ::testing::Test {
protected:
    // The idiom is set before anything is presented because presenting takes a different path on a
    // phone. The window is made visible here so that touches and layout work on a live tree.
    void SetUp() override
    {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        root_ = ui::ViewController::create();
        window_ = ui::Window::create({0, 0, 1024, 768});
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        root_->view()->setBackgroundColor(cg::Color{1, 1, 1, 1});
    }
    // The idiom is process-wide and one test switches it to Phone, so it goes back to Pad for
    // whatever runs next.
    void TearDown() override { ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad); }

    // Only the size of the frame counts for the tests: the origin (0, 0) is replaced when
    // presenting centres the view.
    static std::shared_ptr<ui::ViewController> popup(double width, double height, cg::Color colour)
    {
        auto controller = ui::ViewController::create();
        controller->view()->setFrame({0, 0, width, height});
        controller->view()->setBackgroundColor(colour);
        return controller;
    }
    // Looks at direct subviews only, which is where overlays are put. Null means that the overlay
    // does not exist, and the tests use that to check a finished dismissal.
    std::shared_ptr<ui::View> hostSubview(long tag) const
    {
        for (const auto& view : root_->view()->subviews())
            if (view->tag() == tag)
                return view;
        return nullptr;
    }
    // Gives null both when nothing runs under the key and when the animation is of another class,
    // so callers check the result before reading its values.
    static std::shared_ptr<ca::BasicAnimation> animation(const ui::View& view, const char* key)
    {
        return std::dynamic_pointer_cast<ca::BasicAnimation>(view.layer()->animationForKey(key));
    }

    // Declared first so that it is built before the controller and the window and destroyed after
    // them.
    ui::testing::ApplicationScope app_;
    std::shared_ptr<ui::ViewController> root_;
    std::shared_ptr<ui::Window> window_;
};

// Follows two presentations in a row. The first checks placement and animation in detail, the
// second how the stack, the overlays and the shared dimming change.
TEST_F(PopupTest, PopupsFadeInCentredAndStackWithTheBackgroundUnderTheTop)
{
    // The odd width makes the centring round: (1024 - 301) / 2 is 361.5 and becomes 362, while
    // (768 - 200) / 2 is exactly 284.
    auto first = popup(301, 200, cg::Color{0.2, 0.5, 0.8, 1});
    Popups::presentPopupViewController(*root_, first);
    EXPECT_EQ(first->view()->tag(), 65001);
    auto overlay = hostSubview(75001);
    ASSERT_TRUE(overlay);
    // The overlay fills the presenter's view, so the dimming and its tap reach everything around
    // the popup.
    EXPECT_EQ(overlay->frame(), root_->view()->bounds());
    EXPECT_EQ(first->view()->superview(), overlay.get());
    auto background = Popups::popupBackgroundView(*root_);
    ASSERT_TRUE(background);
    ASSERT_EQ(overlay->subviews().size(), 2u);
    EXPECT_EQ(overlay->subviews()[0], background) << "the dimming under the popup";
    EXPECT_EQ(overlay->subviews()[1], first->view());
    EXPECT_EQ(first->view()->frame(), (ui::Rect{362, 284, 301, 200})) << "round((1024 - 301) / 2) = 362";
    // With all four margins flexible the popup keeps its size and stays centred when the overlay
    // is resized.
    EXPECT_EQ(first->view()->autoresizingMask(),
              ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                  ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);

    // 0.2 s: the background dims from 0 to 0.5 while the popup rises 60 points and fades in.
    auto dim = animation(*background, "opacity");
    ASSERT_TRUE(dim);
    EXPECT_EQ(std::get<double>(dim->fromValue()), 0);
    EXPECT_EQ(dim->duration(), 0.2);
    // The view already holds its final alpha while the animation runs: only the animation's
    // starting value says that the dimming comes from 0.
    EXPECT_EQ(background->alpha(), 0.5);
    auto rise = animation(*first->view(), "position");
    ASSERT_TRUE(rise);
    // Position is the layer's centre: x is 362 + 150.5 = 512.5 and stays, y starts at 284 + 100 +
    // 60 = 444 and rises to 384.
    EXPECT_EQ(std::get<cg::Point>(rise->fromValue()), (cg::Point{362 + 150.5, 284 + 100 + 60}));
    EXPECT_EQ(std::get<double>(animation(*first->view(), "opacity")->fromValue()), 0);
    // The two advances straddle the 0.2 s end: the animation is still there at 0.19 and gone at
    // 0.201.
    app_.advance(0.19);
    EXPECT_TRUE(background->layer()->animationForKey("opacity")) << "still dimming";
    app_.advance(0.011);
    EXPECT_FALSE(background->layer()->animationForKey("opacity"));
    EXPECT_EQ(first->view()->alpha(), 1);

    // A second popup: its own overlay above the first, the background moved into it.
    auto second = popup(200, 100, cg::Color{0.9, 0.6, 0.1, 1});
    Popups::presentPopupViewController(*root_, second);
    // Longer than the 0.2 s of the animation, so the checks below see the settled state.
    app_.advance(0.3);
    EXPECT_EQ(second->view()->tag(), 65002);
    auto overlay2 = hostSubview(75002);
    ASSERT_TRUE(overlay2);
    EXPECT_EQ(root_->view()->subviews().back(), overlay2);
    // The dimming is moved, not copied, which leaves the first overlay with its popup as the only
    // subview.
    EXPECT_EQ(background->superview(), overlay2.get());
    EXPECT_EQ(Popups::popupBackgroundView(*root_), background) << "one background for the stack";
    EXPECT_EQ(overlay->subviews().size(), 1u);
    // The stack is in order of presentation, and its last entry is the one returned as the current
    // popup.
    EXPECT_EQ(Popups::popupViewControllers(*root_), (std::vector<Popups::Popup>{first, second}));
    EXPECT_EQ(Popups::popupViewController(*root_), second);
    commonscreens::writeAndReadBack(*window_, "popup_stack_of_two");
}

// Uses one counter for both popups, so a block that ran twice or ran for the modal popup would
// show as a number other than 1.
TEST_F(PopupTest, ABackgroundTapDismissesOnceUnlessModal)
{
    ui::testing::TouchDriver touches(window_);
    int dismissed = 0;
    auto first = popup(300, 200, cg::Color{0.2, 0.5, 0.8, 1});
    Popups::presentPopupViewControllerModalDismissBlock(*root_, first, VoruzaPopupModal::Dismissable,
                                                        [&] { ++dismissed; });
    app_.advance(0.3);
    auto dimming = Popups::popupBackgroundView(*root_);
    ASSERT_TRUE(dimming);
    // The popup covers x 362 to 662 and y 284 to 484, so (20, 20) lands on the dimming.
    touches.tap({20, 20});
    // A short step lets the dismissal start while its fade is still running; a full 0.3 s would
    // already have removed the animation.
    app_.advance(0.01);
    EXPECT_TRUE(animation(*dimming, "opacity")) << "the dimming fades out with the last popup";
    EXPECT_EQ(dimming->alpha(), 0);
    app_.advance(0.3);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(hostSubview(75001));
    EXPECT_FALSE(first->view()->superview());
    EXPECT_FALSE(Popups::popupBackgroundView(*root_));
    EXPECT_TRUE(Popups::popupViewControllers(*root_).empty());
    EXPECT_FALSE(Popups::dismissBlock(*first)) << "run and cleared";
    // With the overlay gone the same tap must reach nothing, so the counter stays at 1.
    touches.tap({20, 20});
    app_.advance(0.3);
    EXPECT_EQ(dismissed, 1);

    auto modal = popup(300, 200, cg::Color{0.2, 0.5, 0.8, 1});
    Popups::presentPopupViewControllerModalDismissBlock(*root_, modal, VoruzaPopupModal::Modal, [&] { ++dismissed; });
    app_.advance(0.3);
    touches.tap({20, 20});
    app_.advance(0.3);
    EXPECT_EQ(dismissed, 1);
    // The tag is 75001 again because the earlier dismissal emptied the stack.
    EXPECT_TRUE(hostSubview(75001)) << "a modal popup stays";
    EXPECT_TRUE(Popups::isModal(*root_));
}

namespace {

// A presenter that answers the background tap's questions: it lets the tap begin only when told to.
class ChoosyPresenter : public ui::ViewController, public ui::GestureRecognizerDelegate {
public:
    // The constructor is protected, so instances come from here, and the friend declaration lets
    // the base class construct them.
    static std::shared_ptr<ChoosyPresenter> create() { return make<ChoosyPresenter>(); }
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override
    {
        ++asked;
        return lets;
    }
    // Refuses until a test changes it, so the first tap checks the refusal and the second the
    // permission.
    bool lets = false;
    int asked = 0;

protected:
    ChoosyPresenter() = default;
    friend class ui::ViewController;
};

} // namespace

// The background's tap has the presenter as its delegate: a presenter that answers it decides whether a tap
// dismisses; one that is no delegate (the tests above) leaves the tap to dismiss.
TEST_F(PopupTest, APresenterThatAnswersTheBackgroundTapDecidesIt)
{
    auto presenter = ChoosyPresenter::create();
    // Replaces the fixture's root, so the popup is presented on a view that is in the window and
    // can be tapped.
    window_->setRootViewController(presenter);
    ui::testing::TouchDriver touches(window_);
    int dismissed = 0;
    // No local variable keeps the popup: the presenter's stack owns it until it is dismissed.
    Popups::presentPopupViewControllerModalDismissBlock(*presenter, popup(300, 200, cg::Color{0.2, 0.5, 0.8, 1}),
                                                        VoruzaPopupModal::Dismissable, [&] { ++dismissed; });
    app_.advance(0.3);
    auto background = Popups::popupBackgroundView(*presenter);
    ASSERT_TRUE(background);
    ASSERT_EQ(background->gestureRecognizers().size(), 1u);
    // The delegate is the presenter's second base and has an address of its own within the object,
    // hence the comparison as delegate pointers.
    EXPECT_EQ(background->gestureRecognizers()[0]->delegate().get(),
              static_cast<ui::GestureRecognizerDelegate*>(presenter.get()));
    touches.tap({20, 20});
    app_.advance(0.3);
    // Asks for at least one question, not an exact number, as only the decision matters here.
    EXPECT_GE(presenter->asked, 1);
    EXPECT_EQ(dismissed, 0) << "refused by the presenter";
    presenter->lets = true;
    touches.tap({20, 20});
    app_.advance(0.3);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(Popups::popupViewControllers(*presenter).empty());
}

// Immediate presentation and dismissal finish inside the call, so the checks follow without
// advancing the clock. Separate counters tell which popup's block ran.
TEST_F(PopupTest, DismissingTheTopOfTwoKeepsTheDimmingAndItsTapUnderTheFirst)
{
    ui::testing::TouchDriver touches(window_);
    auto first = popup(300, 200, cg::Color{0.2, 0.5, 0.8, 1});
    auto second = popup(200, 100, cg::Color{0.9, 0.6, 0.1, 1});
    int firstGone = 0, secondGone = 0, completions = 0;
    Popups::presentPopupViewControllerAnimatedModalDismissBlock(*root_, first, VoruzaPopupAnimation::Immediate,
                                                                VoruzaPopupModal::Dismissable, [&] { ++firstGone; });
    Popups::presentPopupViewControllerAnimatedModalDismissBlock(*root_, second, VoruzaPopupAnimation::Immediate,
                                                                VoruzaPopupModal::Dismissable, [&] { ++secondGone; });
    auto background = Popups::popupBackgroundView(*root_);
    ASSERT_TRUE(background);
    EXPECT_EQ(background->alpha(), 0.5) << "unanimated, dimmed at once";

    // Takes the top of the stack, the second popup. Its dismiss block runs as well as the
    // completion passed here.
    Popups::dismissPopupViewControllerAnimatedCompletionBlock(*root_, VoruzaPopupAnimation::Immediate,
                                                              [&] { ++completions; });
    EXPECT_EQ(secondGone, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(hostSubview(75002)) << "an unanimated dismissal leaves no overlay";
    EXPECT_FALSE(second->view()->superview());
    auto overlay = hostSubview(75001);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(Popups::popupBackgroundView(*root_), background);
    ASSERT_EQ(background->superview(), overlay.get()) << "the first popup keeps its dimming";
    // The dimming has to go back in below the popup: in front it would cover the popup and take
    // its touches.
    EXPECT_EQ(overlay->subviews().front(), background);
    EXPECT_EQ(background->alpha(), 0.5);
    EXPECT_EQ(Popups::popupViewControllers(*root_), (std::vector<Popups::Popup>{first}));

    touches.tap({20, 20});
    app_.advance(0.3);
    EXPECT_EQ(firstGone, 1) << "the dimming's tap dismisses the popup that stayed";
    EXPECT_FALSE(hostSubview(75001));
    EXPECT_FALSE(background->superview());
    EXPECT_TRUE(root_->view()->subviews().empty());

    // With nothing shown a dismissal only completes.
    Popups::dismissPopupViewControllerAnimatedCompletionBlock(*root_, VoruzaPopupAnimation::Animated,
                                                              [&] { ++completions; });
    // Nothing is left to animate, so even the Animated call completes at once: the count goes from
    // 1 to 2 with no advance.
    EXPECT_EQ(completions, 2);
}

// The same calls on a phone go to the platform's presentation: the controller shows up as the
// presented one, with no overlay and an empty stack.
TEST_F(PopupTest, PhonesPresentAndDismissModally)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    int dismissed = 0, completed = 0;
    auto shown = popup(300, 200, cg::Color{0.2, 0.5, 0.8, 1});
    Popups::presentPopupViewControllerModalDismissBlock(*root_, shown, VoruzaPopupModal::Dismissable,
                                                        [&] { ++dismissed; });
    // Gives the platform's own transition time to finish before its result is read.
    app_.advance(1);
    EXPECT_EQ(root_->presentedViewController(), shown);
    EXPECT_FALSE(hostSubview(75001));
    EXPECT_TRUE(Popups::popupViewControllers(*root_).empty());
    Popups::dismissPopupViewControllerAnimatedCompletionBlock(*root_, VoruzaPopupAnimation::Animated,
                                                              [&] { ++completed; });
    app_.advance(1);
    EXPECT_FALSE(root_->presentedViewController());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(dismissed, 0) << "dismiss blocks are the tablet's";
}

// Checks ownership with a weak pointer: the stack keeps its popups alive and lets go of them when
// the presenter is destroyed.
TEST_F(PopupTest, SlotsGoWithTheirController)
{
    auto shown = popup(100, 100, cg::Color{0, 0, 0, 1});
    std::weak_ptr<ui::ViewController> watched = shown;
    auto presenter = ui::ViewController::create();
    // Sets the stack without presenting, so no view tree or overlay holds another reference to the
    // popup.
    Popups::setPopupViewControllers(*presenter, {shown});
    shown.reset();
    EXPECT_FALSE(watched.expired()) << "the presenter's stack holds it";
    presenter.reset();
    // The fixture's root is a different controller that presented nothing, so its stack is empty
    // whatever the other presenter held.
    EXPECT_TRUE(Popups::popupViewControllers(*root_).empty());
    EXPECT_TRUE(watched.expired()) << "the stack went with its presenter";
}

} // namespace

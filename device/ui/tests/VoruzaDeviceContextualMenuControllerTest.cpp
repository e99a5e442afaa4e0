/*
 * Takes a contextual menu through presenting and the ways it closes: a lost connection, a touch
 * outside any control, or a direct call. The delegate logs each message in order and decides
 * whether a request to close is granted. Animated changes need clock time, so the tests advance it
 * by 0.11 s after presenting and 0.16 s after closing before they check the end state; unanimated
 * ones are checked at once.
 */
#include "PenMenuFixture.h"

#include "device/ui/VoruzaDeviceContextualMenuController.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"

namespace {

struct RecordingContextualDelegate : VoruzaDeviceContextualViewControllerDelegate {
    void contextualMenuControllerWillPresentContextualMenu(VoruzaDeviceContextualMenuController&, bool) override
    {
        calls.push_back("will");
    }
    void contextualMenuControllerDidPresentContextualMenu(VoruzaDeviceContextualMenuController& c, bool) override
    {
        // Also records whether the menu already counts as visible when the delegate is told.
        calls.push_back(c.isPopoverVisible() ? "did visible" : "did");
    }
    bool contextualMenuControllerShouldDismissContextualMenu(VoruzaDeviceContextualMenuController&, bool) override
    {
        calls.push_back("should");
        return allow;
    }
    void contextualMenuControllerDidDismissContextualMenu(VoruzaDeviceContextualMenuController&, bool) override
    {
        calls.push_back("dismissed");
    }
    std::vector<std::string> calls;
    bool allow = true;
};

class ContextualMenuTest : public PenMenuFixture {
protected:
    void SetUp() override
    {
        PenMenuFixture::SetUp();
        // As the window's root, the parent has its view on screen, where the menu can cover it and
        // the finger tests can reach it.
        window->setRootViewController(parent);
        menu->setDelegate(delegate);
    }
    void postStatus(long status)
    {
        // Sends what the menu listens for: the status travels under "newStatus", with no sender.
        // In these tests 0 is the status that makes the menu ask to close.
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaDevicePenDidChangeConnectionStatus, nullptr,
                                                                     ns::Dictionary::create({{"newStatus", status}}));
    }

    // These members are built after the base fixture's, so the controllers are created inside its
    // application scope.
    std::shared_ptr<ui::ViewController> parent = ui::ViewController::create();
    std::shared_ptr<ui::ViewController> content = ui::ViewController::create();
    std::shared_ptr<VoruzaDeviceContextualMenuController> menu =
        VoruzaDeviceContextualMenuController::initWithContentViewController(content);
    std::shared_ptr<RecordingContextualDelegate> delegate = std::make_shared<RecordingContextualDelegate>();
};

TEST_F(ContextualMenuTest, PresentingCoversTheParentOverADimmedBackgroundOnce)
{
    EXPECT_EQ(menu->backgroundColor(), (ui::Color{0, 0, 0, 0.5}));
    int completions = 0;
    menu->presentPopoverInViewController(parent, true, [&](bool) { ++completions; });
    // From here until the animation ends the menu is in progress; visible takes over afterwards.
    EXPECT_TRUE(menu->isPopoverInProgress());
    EXPECT_EQ(content->view()->superview(), parent->view().get());
    // The dimming is the rearmost subview of the content's own view, so it lies behind the
    // content's other subviews and leaves with that view.
    EXPECT_EQ(content->view()->subviews().front(), menu->modalBackgroundView());
    EXPECT_EQ(VoruzaDeviceParallaxIntensity(*content->view()), 15);
    // Equal and opposite to the content's value, so the two shift against each other. Closing sets
    // the content's back to 0.
    EXPECT_EQ(VoruzaDeviceParallaxIntensity(*menu->modalBackgroundView()), -15);
    app.advance(0.11);
    EXPECT_TRUE(menu->isPopoverVisible());
    EXPECT_FALSE(menu->isPopoverInProgress());
    EXPECT_EQ(menu->modalBackgroundView()->alpha(), 1);
    // The content's frame is settled by the parent's layout, so that has to run before the frame
    // is read.
    parent->view()->layoutIfNeeded();
    EXPECT_EQ(content->view()->frame(), (ui::Rect{0, 0, 1024, 768}));
    writePng("contextual_menu_dimmed.png");

    // Again while shown: will-present once more, nothing else, no completion.
    menu->presentPopoverInViewController(parent, true, [&](bool) { ++completions; });
    app.advance(0.2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will", "did visible", "will"}));

    // A disconnection asks once, although presenting ran twice; other statuses are ignored.
    postStatus(2);
    postStatus(1);
    postStatus(0);
    // Three earlier entries and one "should". A second registration from the repeated presenting
    // would have made five.
    EXPECT_EQ(delegate->calls.size(), 4u);
    EXPECT_EQ(delegate->calls.back(), "should");
    // Closing is animated as well; "dismissed" arrives only when it has finished.
    app.advance(0.16);
    EXPECT_FALSE(menu->isPopoverVisible());
    EXPECT_FALSE(content->view()->superview());
    EXPECT_EQ(VoruzaDeviceParallaxIntensity(*content->view()), 0);
    EXPECT_EQ(delegate->calls.back(), "dismissed");
}

TEST_F(ContextualMenuTest, WithoutAnimationTheCompletionRunsBeforeTheMenuIsVisible)
{
    bool visibleInCompletion = true;
    // The completion runs inside this call, before the visible flag is set, so code in it must not
    // rely on isPopoverVisible().
    menu->presentPopoverInViewController(parent, false, [&](bool) { visibleInCompletion = menu->isPopoverVisible(); });
    EXPECT_FALSE(visibleInCompletion);
    EXPECT_TRUE(menu->isPopoverVisible());
    EXPECT_EQ(menu->modalBackgroundView()->alpha(), 1);
}

TEST_F(ContextualMenuTest, ADragAsksOnceAndANoKeepsTheMenuUntilTheDelegateCloses)
{
    menu->presentPopoverInViewController(parent, false, nullptr);
    // Refused from here on, and the log is emptied of the entries from presenting.
    delegate->allow = false;
    delegate->calls.clear();
    // One drag delivers several touch events but must lead to a single question.
    fingers->drag({100, 100}, {300, 300});
    app.advance(0.5);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"should"}));
    EXPECT_TRUE(menu->isPopoverVisible()) << "the delegate said no";
    fingers->drag({100, 100}, {300, 300});
    app.advance(0.5);
    EXPECT_EQ(delegate->calls.size(), 1u) << "after one drag only taps ask";
    // A tap still asks after the drag has used up its one question, and the refusal still holds.
    fingers->tap({100, 100});
    app.advance(0.5);
    EXPECT_EQ(delegate->calls.size(), 2u);
    EXPECT_TRUE(menu->isPopoverVisible());
    // The direct call closes the menu although allow is still false: it does not wait for the
    // delegate's consent.
    menu->dismissPopoverAnimated(false);
    EXPECT_FALSE(menu->isPopoverVisible());
}

TEST_F(ContextualMenuTest, AMenuPresentedAgainAfterItClosedStillClosesOnADisconnection)
{
    menu->presentPopoverInViewController(parent, false, nullptr);
    menu->dismissPopoverAnimated(false);
    ASSERT_FALSE(menu->isPopoverVisible());
    menu->presentPopoverInViewController(parent, false, nullptr);
    delegate->calls.clear();
    postStatus(0);
    // Exactly one entry: the second showing has registered again, and nothing is left over from
    // the first.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"should"})) << "the second showing listens again";
    app.advance(0.16);
    EXPECT_FALSE(menu->isPopoverVisible());
}

} // namespace

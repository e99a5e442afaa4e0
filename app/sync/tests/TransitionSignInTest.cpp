/*
 * Runs the slide transition against a hand-made context on a test clock, once finished and once
 * cancelled. It looks at the container twice: right after the animation starts, when the end
 * position is already set, and after the full duration, when the source view must be restored and
 * the context told the outcome.
 */
#include "app/sync/TransitionSignIn.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

// A push or pop in a container that the source view fills.
class Context : public ui::ViewControllerContextTransitioning {
public:
    std::shared_ptr<ui::View> containerView() const override { return container; }
    // No controllers or frames are supplied, so the animation has to work from the container and
    // the two views.
    std::shared_ptr<ui::ViewController> viewControllerForKey(const std::string&) const override { return nullptr; }
    std::shared_ptr<ui::View> viewForKey(const std::string& key) const override
    {
        return key == ui::TransitionContextFromViewKey ? from : key == ui::TransitionContextToViewKey ? to : nullptr;
    }
    ui::Rect initialFrameForViewController(const ui::ViewController*) const override { return {}; }
    ui::Rect finalFrameForViewController(const ui::ViewController*) const override { return {}; }
    bool isAnimated() const override { return true; }
    bool transitionWasCancelled() const override { return cancelled; }
    void completeTransition(bool didComplete) override
    {
        // An optional that holds false still counts as set, so a second call is noticed after a
        // cancelled transition too.
        EXPECT_FALSE(completed) << "completed once";
        completed = didComplete;
    }

    std::shared_ptr<ui::View> container = ui::View::create(ui::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::View> from = ui::View::create(ui::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::View> to = ui::View::create(ui::Rect(0, 0, 320, 480));
    bool cancelled = false;
    // Empty means not completed yet; false means it ended cancelled.
    std::optional<bool> completed;
};

TEST(TransitionSignInTest, TheSourceSlidesDownOverTheDestinationAndIsRestoredAtTheEnd)
{
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "finished");
        ui::testing::ApplicationScope app;
        Context context;
        context.cancelled = cancelled;
        // Just the source is in the container at first; the transition itself must put the
        // destination in, at index 0, which is the bottom.
        context.container->addSubview(context.from);
        auto transition = TransitionSignIn::create();
        EXPECT_EQ(transition->transitionDuration(&context), 0.3);
        transition->animateTransition(context);

        const auto& subviews = context.container->subviews();
        ASSERT_EQ(subviews.size(), 2u);
        EXPECT_EQ(subviews[0], context.to) << "the destination waits below";
        EXPECT_EQ(subviews[1], context.from);
        EXPECT_FALSE(context.from->isUserInteractionEnabled());
        // The transform reads as its end value at once: 480 down, the full height of the
        // container.
        EXPECT_EQ(context.from->transform(), cg::AffineTransform::translation(0, 480));
        EXPECT_FALSE(context.completed);

        // Exactly the transition's duration, so the completion must have run by now.
        app.advance(0.3);
        ASSERT_TRUE(context.completed);
        EXPECT_EQ(*context.completed, !cancelled);
        EXPECT_EQ(context.from->transform(), cg::AffineTransform::identity());
        EXPECT_TRUE(context.from->isUserInteractionEnabled());
        EXPECT_EQ(context.container->subviews()[0], context.to);
    }
}

} // namespace

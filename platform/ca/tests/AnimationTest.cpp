/*
 * Checks layer animations and the layer tree through their public calls. The animation tests
 * install a manual clock and step the main run loop by set amounts, so each expectation holds at a
 * known moment of animated time; completions and delegate calls are gathered as strings or flags
 * and compared in order. The layer tree test needs no clock, as its changes are checked directly
 * after each call.
 */
#include "platform/ca/Layer.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace ca;
using namespace std::chrono_literals;

namespace {
// Logs delegate calls in order, with a different word for a stop before the end, so one comparison
// checks both the sequence and the finished flag.
struct Recorder : AnimationDelegate {
    std::vector<std::string> events;
    void animationDidStart(Animation&) override { events.push_back("start"); }
    void animationDidStop(Animation&, bool finished) override { events.push_back(finished ? "stop" : "stop-early"); }
};
} // namespace

TEST(AnimationTest, ImplicitChangeIsFinalAtOnceAndCompletesOnTheClock)
{
    ns::testing::ManualClockScope clock;
    auto layer = Layer::create();
    layer->setOpacity(0.25);
    EXPECT_DOUBLE_EQ(layer->presentationLayer().opacity(), 0.25);
    auto animation = std::dynamic_pointer_cast<BasicAnimation>(layer->animationForKey("opacity"));
    ASSERT_TRUE(animation);
    // The layer already reports the new opacity, so the old value, the default 1.0, is found only
    // in the animation's fromValue.
    EXPECT_EQ(std::get<double>(animation->fromValue()), 1.0);

    // The two runs bracket the default duration: the animation is still there at 240 ms and gone
    // by 260 ms.
    ns::RunLoop::main().runFor(240ms);
    EXPECT_TRUE(layer->animationForKey("opacity"));
    ns::RunLoop::main().runFor(20ms);
    EXPECT_FALSE(layer->animationForKey("opacity"));

    // Actions switched off, or refused by the delegate, animate nothing.
    Transaction::begin();
    Transaction::setDisableActions(true);
    layer->setPosition({5, 5});
    Transaction::commit();
    struct NoActions : LayerDelegate {
        std::optional<std::shared_ptr<Animation>> actionForLayer(Layer&, const std::string&) override
        {
            // An optional that holds a null pointer, which is not the same as an empty optional:
            // the delegate has answered, and its answer is no animation.
            return std::shared_ptr<Animation>();
        }
    };
    auto noActions = std::make_shared<NoActions>();
    layer->setDelegate(noActions);
    layer->setBounds({0, 0, 3, 3});
    // The opacity animation has already ended, so this one check covers both the position set with
    // actions disabled and the bounds refused by the delegate.
    EXPECT_TRUE(layer->animationKeys().empty());
}

TEST(AnimationTest, ExplicitAnimationsTellDelegateAndTransactionCompletion)
{
    ns::testing::ManualClockScope clock;
    auto layer = Layer::create();
    auto recorder = std::make_shared<Recorder>();
    std::vector<std::string> events;

    Transaction::begin();
    Transaction::setDisableActions(true);
    Transaction::setCompletionBlock([&] { events.push_back("transaction"); });
    auto slide = BasicAnimation::animationWithKeyPath("position");
    slide->setDuration(1.0);
    // Begins at 0.5 s and lasts 1 s, so it ends at 1.5 s, well after the fade, which ends at 0.5
    // s.
    slide->setBeginTimeOffset(0.5);
    slide->setDelegate(recorder);
    slide->setCompletion([&](bool finished) { events.push_back(finished ? "slide done" : "slide stopped"); });
    layer->addAnimation(slide, "slide");
    auto fade = BasicAnimation::animationWithKeyPath("opacity");
    fade->setDuration(0.5);
    fade->setCompletion([&](bool finished) { events.push_back(finished ? "fade done" : "fade stopped"); });
    layer->addAnimation(fade, "fade");
    Transaction::commit();

    // At 0.6 s the fade is over but the slide has only just begun, so the transaction's block must
    // still be waiting.
    ns::RunLoop::main().runFor(600ms);
    EXPECT_EQ(events, (std::vector<std::string>{"fade done"}));
    // Brings the clock to exactly 1.5 s. The transaction's block comes after the completion of its
    // last animation.
    ns::RunLoop::main().runFor(900ms);
    EXPECT_EQ(events, (std::vector<std::string>{"fade done", "slide done", "transaction"}));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "stop"}));

    // A second animation under a taken key stops the first, which never reports finishing.
    events.clear();
    layer->addAnimation(slide, "slide");
    layer->addAnimation(fade, "slide");
    // Longer than the slide's full 1.5 s, so a late "slide done" from the replaced animation would
    // show up here.
    ns::RunLoop::main().runFor(2s);
    EXPECT_EQ(events, (std::vector<std::string>{"slide stopped", "fade done"}));

    // A transaction without animations completes on the next turn.
    events.clear();
    Transaction::begin();
    Transaction::setCompletionBlock([&] { events.push_back("empty"); });
    Transaction::commit();
    // Commit must not call the block itself; it runs only once the run loop turns.
    EXPECT_TRUE(events.empty());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"empty"}));
}

TEST(LayerTreeTest, ReparentingOrderAndPointConversion)
{
    auto root = Layer::create();
    root->setFrame({0, 0, 100, 100});
    auto a = Layer::create(), b = Layer::create(), c = Layer::create();
    root->addSublayer(a);
    root->addSublayer(b);
    root->insertSublayer(c, 0);
    EXPECT_EQ(root->sublayers(), (std::vector<LayerPtr>{c, a, b}));
    // The layer is already a child of root, so this moves it from the bottom to the top and the
    // count stays at three.
    root->insertSublayerAbove(c, b.get());
    EXPECT_EQ(root->sublayers(), (std::vector<LayerPtr>{a, b, c}));
    a->addSublayer(c); // moves, never duplicates
    EXPECT_EQ(root->sublayers(), (std::vector<LayerPtr>{a, b}));
    EXPECT_EQ(c->superlayer(), a.get());
    // The replacement comes from another parent: it leaves a and takes b's place in the order, and
    // b is left without a superlayer.
    root->replaceSublayer(b.get(), c);
    EXPECT_EQ(root->sublayers(), (std::vector<LayerPtr>{a, c}));
    EXPECT_EQ(b->superlayer(), nullptr);
    c->removeFromSuperlayer();
    EXPECT_EQ(root->sublayers(), (std::vector<LayerPtr>{a}));

    a->setFrame({10, 20, 40, 40});
    a->setBounds({5, 5, 40, 40}); // scrolled by 5, 5
    // The bounds origin (5, 5) lies at the frame's corner, so it converts to (10, 20) in root.
    auto p = a->convertPointToLayer({5, 5}, root.get());
    EXPECT_DOUBLE_EQ(p.x, 10);
    EXPECT_DOUBLE_EQ(p.y, 20);
    a->setAffineTransform(cg::AffineTransform::scale(2, 2)); // about the centre (30, 40)
    // The size doubles to 80 about the fixed centre, so the corner is at 30 - 40 = -10 and 40 - 40
    // = 0.
    EXPECT_EQ(a->frame(), cg::Rect(-10, 0, 80, 80));
    auto q = a->convertPointFromLayer({-10, 0}, root.get());
    EXPECT_NEAR(q.x, 5, 1e-9);
    EXPECT_NEAR(q.y, 5, 1e-9);
    // This point is within the enlarged frame of a, yet root's own bounds rule it out first.
    EXPECT_EQ(root->hitTest({-5, 5}), nullptr) << "outside the root";
    // Hit only because of the scale: unscaled, the frame of a would end at (50, 60).
    EXPECT_EQ(root->hitTest({60, 70}), a.get());
}

TEST(AnimationTest, AReversingRepeatedAnimationRunsEveryPassAndStopsEarlyWhenRemoved)
{
    ns::testing::ManualClockScope clock;
    auto layer = Layer::create();
    struct Case {
        bool autoreverses;
        double repeats;
        std::chrono::milliseconds ends;
    };
    // The end is 0.5 s times the repeat count, doubled when reversing, and a count of 0 plays
    // once: 3 reversing repeats take 3 s, and 2.5 plain ones stop halfway through a pass at 1.25
    // s.
    for (const Case& c :
         {Case{false, 0, 500ms}, Case{true, 0, 1000ms}, Case{true, 3, 3000ms}, Case{false, 2.5, 1250ms}}) {
        auto pulse = BasicAnimation::animationWithKeyPath("opacity");
        pulse->setDuration(0.5);
        pulse->setAutoreverses(c.autoreverses);
        pulse->setRepeatCount(c.repeats);
        std::vector<bool> stops;
        pulse->setCompletion([&stops](bool finished) { stops.push_back(finished); });
        layer->addAnimation(pulse, "pulse");
        // Stops 10 ms short of the expected end, and the next run goes 10 ms past it, so an end
        // that is early or late fails.
        ns::RunLoop::main().runFor(c.ends - 10ms);
        EXPECT_TRUE(layer->animationForKey("pulse")) << c.ends.count();
        ns::RunLoop::main().runFor(20ms);
        EXPECT_FALSE(layer->animationForKey("pulse")) << c.ends.count();
        // Exactly one call, with true: passes in between must not report completion.
        EXPECT_EQ(stops, std::vector<bool>{true});
    }
    auto endless = BasicAnimation::animationWithKeyPath("opacity");
    endless->setDuration(0.5);
    endless->setAutoreverses(true);
    // At 1 s for each pass there and back this lasts 100000 s, so it is still running after the 60
    // s below.
    endless->setRepeatCount(100000);
    // Starts as true, so only a completion call that passes false can satisfy the last check.
    bool finished = true;
    endless->setCompletion([&finished](bool f) { finished = f; });
    layer->addAnimation(endless, "pulse");
    ns::RunLoop::main().runFor(60s);
    ASSERT_TRUE(layer->animationForKey("pulse"));
    layer->removeAnimationForKey("pulse");
    // Gives the run loop a turn, so the check holds whether the completion is called during the
    // removal or just after it.
    ns::RunLoop::main().runFor(10ms);
    EXPECT_FALSE(finished);
}

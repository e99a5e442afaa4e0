/*
 * Drives the animation coordinator and a layer's drying animator with made-up clock values, so
 * nothing waits for real time. The fixture connects a log to the coordinator's events and puts one
 * stroke on a layer. The tests then start animators, pass times to updateAnimations and compare
 * the log, the stroke's time offset and the time that remains.
 */
#include "engine/artwork/Animation.h"

#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/ImageGraphic.h"

#include <gtest/gtest.h>

#include <vector>

using namespace artwork;

namespace {

struct Log {
    std::vector<int> running, rates;
    int updates = 0;
    void onRunning(const RunningAnimations& e) { running.push_back(e.count); }
    void onRate(const ChangeAnimationRate& e) { rates.push_back(e.rate); }
    void onUpdate(const UpdateAnimations&) { ++updates; }
};

// Whether each change a graphic announced only adds paint.
struct Changes {
    std::vector<bool> additive;
    void onChanging(const graphics::Changing& e) { additive.push_back(e.additive); }
};

struct Fixture {
    Fixture()
    {
        coordinator.addEventListener(log, &Log::onRunning);
        coordinator.addEventListener(log, &Log::onRate);
        coordinator.addEventListener(log, &Log::onUpdate);
        layer = graphics::Group::create(&collective);
        stroke = graphics::FigureGraphic::create(&collective);
        layer->addChild(*stroke);
    }
    ~Fixture()
    {
        // The listeners go first, while both the log and the coordinator are still alive.
        coordinator.removeEventListener(log, &Log::onRunning);
        coordinator.removeEventListener(log, &Log::onRate);
        coordinator.removeEventListener(log, &Log::onUpdate);
    }
    AnimationCoordinator coordinator;
    Log log;
    // Declared before the layer and the stroke, so it outlives the fixture's hold on the graphics
    // created with its address.
    graphics::Collective collective;
    std::shared_ptr<graphics::Group> layer;
    std::shared_ptr<graphics::FigureGraphic> stroke;
};

} // namespace

TEST(Animation, CoordinatorReportsRunningAnimatorsAndRates)
{
    Fixture f;
    f.coordinator.setMaximumRate(10);
    f.coordinator.setMaximumRate(30);
    // Of the two calls only the one with 30 is reported.
    EXPECT_EQ(f.log.rates, (std::vector<int>{30}));
    f.coordinator.updateAnimations(1);
    // While the coordinator is disabled, an update reaches no listener.
    EXPECT_EQ(f.log.updates, 0);
    {
        GroupDurationAnimator a(f.coordinator, *f.layer), b(f.coordinator, *f.layer);
        a.start();
        // A second start of a running animator neither counts nor reports again: a and b make two
        // reports and a running count of 2.
        a.start();
        b.start(1);
        EXPECT_EQ(f.coordinator.running(), 2);
        EXPECT_EQ(f.log.running, (std::vector<int>{0, 0})); // disabled: counts read 0
        f.coordinator.enable(true);
        EXPECT_EQ(f.log.running.back(), 2);
        f.coordinator.updateAnimations(1);
        EXPECT_EQ(f.log.updates, 1);
    }
    // Destroying active animators stops them.
    EXPECT_EQ(f.coordinator.running(), 0);
    EXPECT_EQ(f.log.running.back(), 0);
    const std::size_t reports = f.log.running.size();
    GroupDurationAnimator idle(f.coordinator, *f.layer);
    // Stopping an animator that never started must not send a report.
    idle.stop();
    EXPECT_EQ(f.log.running.size(), reports);
}

TEST(Animation, AStrokeDriesForItsDurationInClampedSteps)
{
    Fixture f;
    f.coordinator.enable(true);
    GroupDurationAnimator animator(f.coordinator, *f.layer);
    // Drying only adds paint: a view carries on from what it drew rather than drawing the stroke again.
    Changes changes;
    f.stroke->addEventListener(changes, &Changes::onChanging);
    animator.start(0.3);
    double t = 10;
    f.coordinator.updateAnimations(t); // only records the time
    EXPECT_EQ(f.stroke->simulation().timeOffset(), 0);
    int frames = 0;
    // The bound of 20 ends the loop if the animator never stops by itself.
    while (animator.active() && frames < 20) {
        t += 0.05;
        f.coordinator.updateAnimations(t);
        ++frames;
    }
    // The first update moved nothing, so 0.3 in steps of 0.05 takes six frames.
    EXPECT_EQ(frames, 6);
    EXPECT_NEAR(f.stroke->simulation().timeOffset(), 0.3, 1e-5);
    EXPECT_TRUE(f.stroke->simulation().finished());
    EXPECT_EQ(f.coordinator.running(), 0);
    f.stroke->removeEventListener(changes, &Changes::onChanging);
    // One additive change for each of the six steps; neither start nor the update that recorded
    // the time announced any.
    EXPECT_EQ(changes.additive, std::vector<bool>(6, true));

    // A long pause advances by 0.1 only; restarting extends but never shortens.
    auto next = graphics::FigureGraphic::create(&f.collective);
    f.layer->addChild(*next);
    // The new figure now lies on top and is the one that dries. The update at 100 records the time
    // again, and the gap of 2 up to 102 is cut to 0.1, leaving 1.0 - 0.1 = 0.9.
    animator.start(1.0);
    f.coordinator.updateAnimations(100);
    f.coordinator.updateAnimations(102);
    EXPECT_NEAR(next->simulation().timeOffset(), 0.1, 1e-6);
    EXPECT_NEAR(animator.remaining(), 0.9, 1e-9);
    animator.start(0.2);
    EXPECT_NEAR(animator.remaining(), 0.9, 1e-9);
    Changes finishing;
    next->addEventListener(finishing, &Changes::onChanging);
    animator.finish();
    next->removeEventListener(finishing, &Changes::onChanging);
    // Finishing covers the whole rest in a single change, yet the animator stays active, so the
    // updates below still reach it.
    EXPECT_EQ(finishing.additive, std::vector<bool>{true});
    EXPECT_TRUE(next->simulation().finished());
    EXPECT_TRUE(animator.active());

    // An image on top, or a destroyed layer: nothing happens, not even the time is recorded.
    auto image = graphics::ImageGraphic::create(&f.collective);
    f.layer->addChild(*image);
    const double before = animator.remaining();
    // This is 0.05 after the last update, so a step taken by mistake would show as a smaller
    // remaining time.
    f.coordinator.updateAnimations(102.05);
    EXPECT_EQ(animator.remaining(), before);
    f.layer.reset();
    f.coordinator.updateAnimations(102.1);
    EXPECT_EQ(animator.remaining(), before);
}

/*
 * Drives attachment springs on a test clock and checks the motion against the closed-form damped
 * oscillator. Measured and computed samples go through the same timing function, so animator and
 * model are compared by two numbers: the first crossing of the anchor and the time of settling.
 * The order of setup matters: an attachment takes its length from where the item stands at
 * creation, so the item is placed first, displaced afterwards, and the animator is then told of
 * the move.
 */
#include "platform/ui/lists/DynamicAnimator.h"

#include "platform/ui/kernel/View.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The damped oscillator released at rest from x0: x(t) = e^(-zeta w t) (x0 cos(wd t) + zeta w x0 / wd sin(wd t)).
double oscillator(double x0, double zeta, double omega, double t)
{
    // Needs zeta below 1: at 1 wd is 0 and the sine term divides by it, above 1 the root is NaN.
    // The tests pass 0.5 and about 0.38.
    const double wd = omega * std::sqrt(1 - zeta * zeta);
    return std::exp(-zeta * omega * t) * (x0 * std::cos(wd * t) + zeta * omega * x0 / wd * std::sin(wd * t));
}

// When a displacement first crosses 0, and when it last lies beyond `band`, from samples (time, x) with
// the crossing read between samples.
struct Timing {
    // Stays -1 when no crossing is found, which is why a test checks for a positive value before
    // comparing.
    double crossing = -1;
    double settled = 0;
};

Timing timing(const std::vector<std::pair<double, double>>& samples, double band)
{
    Timing t;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const auto [t0, x0] = samples[i - 1];
        const auto [t1, x1] = samples[i];
        // Takes the first fall through 0 and no later one, as crossing is no longer negative then.
        // From (0.1, 30) to (0.2, -10) the straight line gives 0.1 + 0.1 * 30 / 40 = 0.175.
        if (t.crossing < 0 && x0 > 0 && x1 <= 0)
            t.crossing = t0 + (t1 - t0) * x0 / (x0 - x1);
        // Later samples overwrite earlier ones, so the last one beyond the band decides, and the
        // time kept is that of the sample after it.
        if (std::fabs(x0) > band)
            t.settled = t1;
    }
    return t;
}

struct Springs : ::testing::Test {
    // Declared first, so it is constructed before the views and destroyed after them.
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::View> reference = ui::View::create({0, 0, 400, 400});
    std::shared_ptr<ui::View> item = ui::View::create({180, 80, 40, 40});

    // The item released 100 points below its anchor at (200, 100), sampled every step of the clock.
    std::vector<std::pair<double, double>> release(double density)
    {
        reference->addSubview(item);
        item->setCenter({200, 100});
        ui::DynamicAnimator animator(reference);
        // Created while the item's centre is on the anchor, which makes the length 0; created
        // after the displacement, the spring would take the 100 points as its length and have
        // nothing to pull back.
        auto spring = ui::AttachmentBehavior::create(item, {200, 100});
        EXPECT_EQ(spring->length(), 0);
        spring->setDamping(0.5);
        spring->setFrequency(4);
        animator.addBehavior(spring);
        // At density 1 no item behavior is added, so that run shows the animator's default mass.
        if (density != 1) {
            auto heavy = ui::DynamicItemBehavior::create({item});
            heavy->setDensity(density);
            animator.addBehavior(heavy);
        }
        item->setCenter({200, 200});
        // The centre was set from outside the animator, so it has to be told to read the item's
        // state again.
        animator.updateItemUsingCurrentState(*item);
        std::vector<std::pair<double, double>> samples{{0, 100}};
        // Half a step first, so that each sample lies between two of the animator's steps.
        app.advance(ui::DynamicAnimator::kStep / 2);
        for (int i = 1; i <= 360; ++i) {
            app.advance(ui::DynamicAnimator::kStep);
            samples.emplace_back(i * ui::DynamicAnimator::kStep, item->center().y - 100);
            EXPECT_EQ(item->center().x, 200);
        }
        EXPECT_FALSE(animator.isRunning()) << "at rest after 3 s";
        EXPECT_NEAR(item->center().y, 100, 0.01);
        return samples;
    }
};

TEST_F(Springs, AReleasedItemSwingsThroughItsAnchorAndSettlesAsADampedOscillator)
{
    const double omega = 2 * std::numbers::pi * 4;
    for (double density : {1.0, 1.7407407}) {
        SCOPED_TRACE(density);
        // A denser item is heavier for the same spring: w / sqrt(d), zeta / sqrt(d).
        const double w = omega / std::sqrt(density), zeta = 0.5 / std::sqrt(density);
        std::vector<std::pair<double, double>> model;
        for (int i = 0; i <= 30000; ++i)
            model.emplace_back(i * 1e-4, oscillator(100, zeta, w, i * 1e-4));
        // The band is 0.7 points of the 100 released. The model spans the same 3 s as the measured
        // run, in steps of 0.1 ms.
        const Timing expected = timing(model, 0.7);
        const Timing measured = timing(release(density), 0.7);
        ASSERT_GT(measured.crossing, 0);
        EXPECT_NEAR(measured.crossing, expected.crossing, 0.1 * expected.crossing);
        EXPECT_NEAR(measured.settled, expected.settled, 0.1 * expected.settled);
    }
}

TEST_F(Springs, ADenserItemIsSlowerAndAMovedAnchorWakesTheAnimator)
{
    const Timing light = timing(release(1), 0.7);
    item = ui::View::create({180, 80, 40, 40});
    const Timing heavy = timing(release(1.7407407), 0.7);
    // The model predicts crossings near 0.096 s and 0.111 s, a ratio of about 1.16, so the factor
    // 1.1 leaves a little room.
    EXPECT_GT(heavy.crossing, 1.1 * light.crossing);

    reference->addSubview(item);
    ui::DynamicAnimator animator(reference);
    auto spring = ui::AttachmentBehavior::create(item, item->center());
    spring->setDamping(1);
    spring->setFrequency(3);
    animator.addBehavior(spring);
    app.advance(0.1);
    EXPECT_FALSE(animator.isRunning()) << "nothing to move";
    // Moves the anchor 50 points away from the resting item; the change alone must start the
    // animator again, with no call to it.
    spring->setAnchorPoint({200, 150});
    EXPECT_TRUE(animator.isRunning());
    app.advance(3);
    EXPECT_NEAR(item->center().y, 150, 0.01);
    EXPECT_FALSE(animator.isRunning());

    // A length keeps the item that far from the anchor.
    auto far = ui::View::create({0, 0, 10, 10});
    reference->addSubview(far);
    far->setCenter({100, 300});
    auto rope = ui::AttachmentBehavior::create(far, {100, 254});
    EXPECT_NEAR(rope->length(), 46, 1e-12);
    rope->setDamping(0.7);
    rope->setFrequency(2);
    animator.addBehavior(rope);
    // The anchor rises from 254 to 200, and the item below it comes to rest at 200 + 46 = 246.
    rope->setAnchorPoint({100, 200});
    app.advance(4);
    EXPECT_NEAR(far->center().y, 246, 0.05);
}

TEST_F(Springs, ARigidAttachmentPutsItsItemBackAtItsLengthAtTheNextStepWithoutSwinging)
{
    reference->addSubview(item);
    ui::DynamicAnimator animator(reference);
    // With neither damping nor frequency set the attachment is rigid. The item's centre starts at
    // (200, 100), 40 points below the anchor.
    auto rigid = ui::AttachmentBehavior::create(item, {200, 60});
    ASSERT_TRUE(rigid->isRigid());
    EXPECT_EQ(rigid->length(), 40);
    animator.addBehavior(rigid);
    item->setCenter({200, 180});
    animator.updateItemUsingCurrentState(*item);
    EXPECT_EQ(item->center().y, 180) << "until the next step";
    app.advance(ui::DynamicAnimator::kStep);
    // Back to 60 + 40 = 100 in a single step, compared exactly because no oscillation is left to
    // decay.
    EXPECT_EQ(item->center(), (ui::Point{200, 100}));
    app.advance(0.1);
    EXPECT_EQ(item->center(), (ui::Point{200, 100}));
    EXPECT_FALSE(animator.isRunning());
}

} // namespace

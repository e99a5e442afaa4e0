/*
 * Checks how a Progress turns unit counts into a fraction, and how fraction, completion and
 * cancellation travel between a parent and its children. Children join either implicitly, by being
 * created while another progress is current on the same thread, or explicitly through addChild.
 * Each test drives the objects through their setters and compares fractions, observer notices or
 * handler calls.
 */
#include "platform/foundation/objects/Progress.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Progress, FractionFollowsTheUnitCounts)
{
    struct Case {
        std::int64_t total, completed;
        double fraction;
        bool finished;
    };
    // A negative or zero total gives fraction 0 and never counts as finished, even with 5 units
    // completed. Only a positive total is divided, so 1 of 4 gives 0.25.
    const Case cases[] = {
        {-1, 5, 0.0, false}, {0, 0, 0.0, false}, {4, 1, 0.25, false}, {4, 4, 1.0, true}, {10, 0, 0.0, false}};
    for (const Case& c : cases) {
        auto p = ns::Progress::create(c.total);
        p->setCompletedUnitCount(c.completed);
        EXPECT_DOUBLE_EQ(p->fractionCompleted(), c.fraction) << c.total << "/" << c.completed;
        EXPECT_EQ(p->isFinished(), c.finished) << c.total << "/" << c.completed;
    }
    EXPECT_TRUE(ns::Progress::create()->isIndeterminate());
}

TEST(Progress, CountsAndFractionAreObservable)
{
    auto p = ns::Progress::create(10);
    std::vector<std::string> seen;
    int observer = 0;
    for (const char* key : {"completedUnitCount", "totalUnitCount", "fractionCompleted"}) {
        p->addObserver(&observer, key, [&](const std::string& keyPath, ns::Object&) { seen.push_back(keyPath); });
    }
    // One change sends two notices, the count that was set first and the derived fraction after
    // it. The second setter keeps the same order, which is why the fraction appears twice in the
    // expected list.
    p->setCompletedUnitCount(3);
    p->setTotalUnitCount(20);
    EXPECT_EQ(seen, (std::vector<std::string>{"completedUnitCount", "fractionCompleted", "totalUnitCount",
                                              "fractionCompleted"}));
}

TEST(Progress, CancelOnceNotifiesAndCallsTheHandler)
{
    auto p = ns::Progress::create(1);
    int handled = 0, notices = 0, observer = 0;
    p->setCancellationHandler([&] { ++handled; });
    p->addObserver(&observer, "cancelled", [&](const std::string&, ns::Object& o) {
        // The flag must already be set when the notice goes out, so an observer that reads it sees
        // the new state.
        EXPECT_TRUE(static_cast<ns::Progress&>(o).isCancelled());
        ++notices;
    });
    EXPECT_FALSE(p->isCancelled());
    p->cancel();
    p->cancel();
    EXPECT_TRUE(p->isCancelled());
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(notices, 1);
}

TEST(Progress, AProgressMadeWhileOneIsCurrentJoinsItForThePendingUnits)
{
    auto parent = ns::Progress::create(30);
    parent->becomeCurrentWithPendingUnitCount(20);
    EXPECT_EQ(ns::Progress::currentProgress(), parent);
    auto child = ns::Progress::create(4);
    auto apart = ns::Progress::create(4); // the pending count is taken by the first child only
    parent->resignCurrent();
    EXPECT_EQ(ns::Progress::currentProgress(), nullptr);
    auto later = ns::Progress::create(4);

    child->setCompletedUnitCount(2);
    // Half of the child's 4 units are done, so it contributes half of its 20 pending units: 10 of
    // the parent's 30. The parent's own count stays at 0 until the child finishes.
    EXPECT_DOUBLE_EQ(parent->fractionCompleted(), 10.0 / 30.0);
    EXPECT_EQ(parent->completedUnitCount(), 0);
    // Neither of these two belongs to the parent, so finishing them must leave its count for the
    // child alone to raise.
    apart->setCompletedUnitCount(4);
    later->setCompletedUnitCount(4);
    child->setCompletedUnitCount(4);
    EXPECT_EQ(parent->completedUnitCount(), 20) << "a finished child adds its units once";
    child->setCompletedUnitCount(4);
    EXPECT_EQ(parent->completedUnitCount(), 20);

    // Another thread has its own current progress.
    parent->becomeCurrentWithPendingUnitCount(10);
    std::shared_ptr<ns::Progress> elsewhere;
    std::thread([&] { elsewhere = ns::Progress::currentProgress(); }).join();
    parent->resignCurrent();
    EXPECT_EQ(elsewhere, nullptr);
}

TEST(Progress, CancellingAParentCancelsItsChildrenAndRunsTheirHandlers)
{
    auto parent = ns::Progress::create(-1);
    std::vector<std::string> handled;
    parent->becomeCurrentWithPendingUnitCount(-1);
    auto child = ns::Progress::create(-1);
    parent->resignCurrent();
    auto grandchild = ns::Progress::create(5);
    // Linked by hand, since nothing is current any more. Cancelling has to reach two levels down,
    // and the outer handler runs first.
    child->addChild(grandchild, 1);
    child->setCancellationHandler([&] { handled.push_back("child"); });
    grandchild->setCancellationHandler([&] { handled.push_back("grandchild"); });
    parent->cancel();
    EXPECT_TRUE(child->isCancelled());
    EXPECT_TRUE(grandchild->isCancelled());
    EXPECT_EQ(handled, (std::vector<std::string>{"child", "grandchild"}));

    // A child that joins a cancelled progress starts cancelled.
    parent->becomeCurrentWithPendingUnitCount(1);
    auto late = ns::Progress::create(1);
    parent->resignCurrent();
    EXPECT_TRUE(late->isCancelled());
}

} // namespace

#include "platform/foundation/Progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Progress, FractionFollowsTheUnitCounts)
{
    struct Case {
        std::int64_t total, completed;
        double fraction;
        bool finished;
    };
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

} // namespace

/*
 * Checks how a value passes from a promise to the futures taken from it, and how a progress object
 * reports cancellation. Waiting threads show that setting one promise releases its own waiter and
 * leaves another blocked. A progress subclass with a settable flag drives the cancellation checks.
 */
#include "engine/base/jobs/Progress.h"
#include "engine/base/jobs/Promise.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

TEST(PromiseTest, AFutureWithoutStateIsReady)
{
    base::Future<int> future;
    EXPECT_TRUE(future.ready());
    future.wait();
}

TEST(PromiseTest, SetDataMakesTheValueVisibleOnce)
{
    base::Promise<std::string> promise;
    base::Future<std::string> future = promise.future();
    EXPECT_FALSE(future.ready());
    // Before a value is set, data already exists and holds a default-constructed string.
    EXPECT_EQ(future.data()->data(), "");
    promise.setData("done");
    EXPECT_TRUE(future.ready());
    future.wait(); // already ready: returns at once
    EXPECT_EQ(future.data()->data(), "done");
}

TEST(PromiseTest, SettingOnePromiseWakesAllWaitersButOnlyItsOwnReturns)
{
    base::Promise<int> first, second;
    std::atomic<int> firstValue{0}, secondValue{0};
    std::thread firstWaiter([&] {
        first.future().wait();
        firstValue = first.data()->data();
    });
    std::thread secondWaiter([&] {
        second.future().wait();
        secondValue = second.data()->data();
    });
    first.setData(7);
    firstWaiter.join();
    // The join comes first, so the waiter has stored its value by now; the second waiter has no
    // value to return with until its own promise is set.
    EXPECT_EQ(firstValue, 7);
    EXPECT_EQ(secondValue, 0);
    EXPECT_FALSE(second.future().ready());
    second.setData(9);
    secondWaiter.join();
    EXPECT_EQ(secondValue, 9);
}

class FlagProgress : public base::Progress {
public:
    std::atomic<bool> cancelled{false};
    bool cancelProgress() const override { return cancelled; }
};

TEST(ProgressTest, CancellationIsReportedAndThrown)
{
    const base::Progress& standard = base::Progress::defaultProgress();
    // Equal addresses show that one shared object is returned each time.
    EXPECT_EQ(&standard, &base::Progress::defaultProgress());
    EXPECT_FALSE(standard.isCancelled());
    EXPECT_NO_THROW(standard.throwIfCancelled());

    FlagProgress progress;
    EXPECT_NO_THROW(progress.throwIfCancelled());
    progress.cancelled = true;
    EXPECT_TRUE(progress.isCancelled());
    EXPECT_THROW(progress.throwIfCancelled(), base::Progress::Cancel);
    try {
        progress.throwIfCancelled();
    } catch (const std::exception& e) {
        // The text is that of a plain std::exception, so a handler can't tell a cancellation by
        // its message, only by its type.
        EXPECT_STREQ(e.what(), std::exception().what());
    }
}

} // namespace

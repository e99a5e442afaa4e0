// A queue's cancel-all reaches the PSD operations' own cancel, which lets go of what each was asked to fetch: a
// browser leaving its screen cancels its queue so, not each operation.
#include "model/assets/psd/files/VoruzaStoragePSDGetRenditionsForLayersOperation.h"
#include "model/assets/psd/files/VoruzaStoragePSDPullComponentsForLayersOperation.h"
#include "platform/foundation/runloop/OperationQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

TEST(PSDOperationsCancel, ACancelAllReachesEachOperationsOwnCancel)
{
    auto queue = ns::OperationQueue::create();
    queue->setSuspended(true);
    auto renditions =
        VoruzaStoragePSDGetRenditionsForLayersOperation::initWithPSDFile({}, std::nullopt, {nullptr, nullptr});
    auto components =
        VoruzaStoragePSDPullComponentsForLayersOperation::initWithComposite(nullptr, {nullptr}, nullptr, {});
    queue->addOperation(renditions);
    queue->addOperation(components);
    ASSERT_EQ(renditions->layers().size(), 2u);
    ASSERT_EQ(components->layers().size(), 1u);

    queue->cancelAllOperations();
    EXPECT_TRUE(renditions->isCancelled());
    EXPECT_TRUE(components->isCancelled());
    EXPECT_TRUE(renditions->layers().empty()) << "its own cancel let the layers go";
    EXPECT_TRUE(components->layers().empty()) << "its own cancel let the layers go";
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(renditions->isFinished());
    EXPECT_TRUE(components->isFinished());
}

// The cancel's notices go out with the operation's monitor free: an observer that asks the operation from another
// thread is answered while the cancel is still telling it (held, it waited for the cancel to end, or for ever on its
// own thread).
TEST(PSDOperationsCancel, ACancelTellsItsObserversWithTheMonitorFree)
{
    auto renditions = VoruzaStoragePSDGetRenditionsForLayersOperation::initWithPSDFile({}, std::nullopt, {nullptr});
    bool answered = false;
    int notices = 0;
    std::future<std::size_t> asked; // waited for once the cancel is over, when a held monitor lets it go
    auto connection = renditions->addObserver("isCancelled", [&](const std::string&, ns::Object&) {
        ++notices;
        asked = std::async(std::launch::async, [renditions] { return renditions->layers().size(); });
        // A liveness bound, not a speed: a free monitor answers at once, a held one not before the cancel ends.
        answered = asked.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    });
    renditions->cancel();
    ASSERT_TRUE(asked.valid());
    asked.wait();
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(answered) << "the observer was not answered while the cancel told it";
    EXPECT_TRUE(renditions->isCancelled());
    EXPECT_TRUE(renditions->layers().empty()) << "the cancel still lets the layers go";
}

// A queue's cancel-all reaches the PSD operations' own cancel, which lets go of what each was asked to fetch: a
// browser leaving its screen cancels its queue so, not each operation.
#include "model/assets/psd/VoruzaStoragePSDGetRenditionsForLayersOperation.h"
#include "model/assets/psd/VoruzaStoragePSDPullComponentsForLayersOperation.h"
#include "platform/foundation/OperationQueue.h"

#include <gtest/gtest.h>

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

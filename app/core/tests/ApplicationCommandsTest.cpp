#include "app/autosave/AutoSaveManager.h"
#include "app/core/ApplicationCommands.h"
#include "app/model/Model.h"
#include "app/sync/SyncManager.h"
#include "kit/TWKModelTask.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/account/TWKAccountModel.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

class ApplicationCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ApplicationCommands::setImplementation(nullptr); }
    void TearDown() override
    {
        SyncManager::setInstance(nullptr);
        AutoSaveManager::setInstance(nullptr);
        TWKAccountModel::setInstance(nullptr);
        TWKModelTaskQueue::mainQueue()->cancelAll();
    }
    ns::testing::ManualClockScope clock;
};

class StepTask : public TWKModelTask {
public:
    StepTask(Log& log, bool cancelOnSuspend) : log_(log) { setCancelOnSuspend(cancelOnSuspend); }
    void start() override
    {
        log_.push_back(std::string(cancelOnSuspend() ? "cancellable" : "kept") + (isCancelled() ? " cancelled" : ""));
        performStep(selector(&StepTask::second, "second"));
    }
    void second()
    {
        log_.push_back("second");
        performStep(finishSelector());
    }

private:
    Log& log_;
};

} // namespace

TEST_F(ApplicationCommandsTest, FinishingWithoutManagersDoesNothing)
{
    // The state after a failed model set-up: no sync manager, no autosave manager, no model, while the
    // account may already say signed in and online.
    Model::setInstance(nullptr);
    ApplicationCommands::finishInitialization();
    auto account = TWKAccountModel::create();
    account->setAuthenticationState(2);
    account->setNetworkState(1);
    TWKAccountModel::setInstance(account);
    ASSERT_TRUE(account->isAuthenticatedAndOnline());
    ApplicationCommands::finishInitialization();

    auto log = std::make_shared<Log>();
    SyncManager::setInstance(std::make_shared<RecordingSyncManager>(log));
    ApplicationCommands::finishInitialization();
    EXPECT_EQ(*log, (Log{"SyncManager.start", "SyncManager.mergeAllDownloadedProjects"}));

    AutoSaveManager::setInstance(std::make_shared<RecordingAutoSaveManager>(log));
    ApplicationCommands::finishInitialization();
    ApplicationCommands::finishInitialization();
    EXPECT_EQ(*log, (Log{"SyncManager.start", "SyncManager.mergeAllDownloadedProjects", "AutoSaveManager.start"}))
        << "started managers are not started again";
}

TEST_F(ApplicationCommandsTest, SuspendingRunsTheQueuedTasksToCompletion)
{
    Log log;
    auto queue = TWKModelTaskQueue::mainQueue();
    queue->scheduleTask(std::make_shared<StepTask>(log, false));
    queue->scheduleTask(std::make_shared<StepTask>(log, true));
    ApplicationCommands::suspendApplication();
    EXPECT_EQ(log, (Log{"kept", "second", "cancellable cancelled", "second"}));
    EXPECT_EQ(queue->unfinishedCount(), 0);
}

TEST_F(ApplicationCommandsTest, InitializingReportsAsAStepOfTheTaskQueue)
{
    bool answered = false;
    ApplicationCommands::initializeWithStoragePath(
        "/storage", TWKCommandResponder::withResult([&](const std::any&) { answered = true; }, nullptr), true);
    EXPECT_FALSE(answered) << "the first step runs after launch returns";
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(answered);
}

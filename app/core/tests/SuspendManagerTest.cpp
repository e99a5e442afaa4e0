/*
 * Checks how suspend clients share one platform background task, how links are opened, and how a
 * memory warning empties caches. The fixture owns a manual clock and the shared manager, so expiry
 * comes from advancing the clock and then running the main loop, not from waiting. Registrations
 * go in through the manager, and their effect is read back both from it and from the application's
 * own count of running tasks. The shared application and manager are dropped around a case so that
 * tasks and clients do not carry over.
 */
#include "app/core/base/MemoryCommands.h"
#include "app/core/OpenUrlCommands.h"
#include "app/core/base/SuspendManager.h"
#include "app/model/Model.h"
#include "app/page/PageRenditionManager.h"
#include "kit/utils/TWKImageCache.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/kernel/Application.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class SuspendManagerTest : public ::testing::Test {
protected:
    SuspendManagerTest() { ns::testing::SharedInstance<ui::Application>::drop(); }
    ~SuspendManagerTest() override
    {
        // This body runs before the members are destroyed, so the manual clock is still in place
        // while both shared instances are dropped.
        ns::testing::SharedInstance<SuspendManager>::drop();
        ns::testing::SharedInstance<ui::Application>::drop();
    }
    std::size_t platformTasks() const { return ui::Application::sharedApplication()->runningBackgroundTaskCount(); }

    ns::testing::ManualClockScope clock;
    std::shared_ptr<SuspendManager> manager = SuspendManager::instance();
};

} // namespace

TEST_F(SuspendManagerTest, HoldsOneBackgroundTaskWhileClientsRemain)
{
    EXPECT_FALSE(manager->holdsBackgroundTask());
    std::string first = manager->addSuspendClient();
    std::string second = manager->addSuspendClientWithExpirationHandler([] {});
    EXPECT_NE(first, second);
    EXPECT_TRUE(manager->holdsBackgroundTask());
    EXPECT_EQ(platformTasks(), 1u);

    // One of two clients leaves, so the task must stay. Repeating the removal must not count as
    // the second client leaving, or the task would end while that client still needs it.
    manager->removeSuspendClient(first);
    EXPECT_EQ(platformTasks(), 1u);
    manager->removeSuspendClient(first);
    manager->removeSuspendClient(std::nullopt);
    manager->removeSuspendClient(std::string("not-a-client"));
    EXPECT_EQ(platformTasks(), 1u) << "unknown identifiers change nothing";

    manager->removeSuspendClient(second);
    EXPECT_FALSE(manager->holdsBackgroundTask());
    EXPECT_EQ(platformTasks(), 0u);
}

TEST_F(SuspendManagerTest, ExpiryCallsEachHandlerOnceAndEndsTheTask)
{
    auto app = ui::Application::sharedApplication();
    app->setBackgroundTimeAllowance(30);
    int a = 0, c = 0;
    manager->addSuspendClientWithExpirationHandler([&] { ++a; });
    manager->addSuspendClient();
    manager->addSuspendClientWithExpirationHandler([&] { ++c; });
    app->enterBackground();
    // With an allowance of 30 seconds, 29 must leave both handlers uncalled, and the further 2
    // make 31 and pass the limit. The loop has to run after each advance for a due expiry to be
    // delivered.
    clock.advance(29s);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(a + c, 0);
    clock.advance(2s);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(c, 1);
    EXPECT_FALSE(manager->holdsBackgroundTask());
    EXPECT_EQ(platformTasks(), 0u);
    EXPECT_EQ(manager->clientCount(), 3u) << "clients stay registered";

    // The next registration begins a new task.
    manager->addSuspendClient();
    EXPECT_TRUE(manager->holdsBackgroundTask());
    EXPECT_EQ(platformTasks(), 1u);
}

TEST_F(SuspendManagerTest, LinksOpenInTheApplicationOrTheBrowser)
{
    auto app = ui::Application::sharedApplication();
    app->registerURLScheme("folivo");
    OpenUrlCommands::openUrlWithApp("folivo://project/1", "https://www.example.com/project/1");
    OpenUrlCommands::openUrlWithApp("nosuchapp://x", "https://www.example.com/x");
    OpenUrlCommands::openUrlInBrowser("https://www.example.com/help");
    EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{"folivo://project/1", "https://www.example.com/x",
                                                           "https://www.example.com/help"}));
}

TEST_F(SuspendManagerTest, MemoryWarningFlushesTheImageAndRenditionCaches)
{
    struct Renditions : PageRenditionManager {
        int flushes = 0;
        void flushCache() override { ++flushes; }
    };
    MemoryCommands::flushCaches(); // no model: only the image caches
    auto renditions = std::make_shared<Renditions>();
    auto model = std::make_shared<Model>();
    model->setPageRenditions(renditions);
    Model::setInstance(model);

    auto images = TWKImageCache::instance();
    std::any object = 1;
    images->thumbnailImageCache()->put(object, "a");
    images->previewImageCache()->put(object, "b");
    // Read before the warning, to show that flushing removes the entries but leaves the capacity
    // alone.
    std::size_t capacity = images->thumbnailImageCache()->cacheSize();
    MemoryCommands::respondToMemoryWarning();
    EXPECT_TRUE(images->thumbnailImageCache()->keys().empty());
    EXPECT_TRUE(images->previewImageCache()->keys().empty());
    EXPECT_EQ(images->thumbnailImageCache()->cacheSize(), capacity);
    images->thumbnailImageCache()->put(object, "c");
    EXPECT_EQ(images->thumbnailImageCache()->keys(), std::vector<std::string>{"c"});
    // The flush made before the model was installed could not reach this object, so the one call
    // counted comes from the memory warning.
    EXPECT_EQ(renditions->flushes, 1);
    Model::setInstance(nullptr);
}

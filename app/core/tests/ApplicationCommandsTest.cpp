#include "app/autosave/AutoSaveManager.h"
#include "app/core/MediaConfiguration.h"
#include "brushdata/BrushesManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/OperationQueue.h"
#include "app/core/ApplicationCommands.h"
#include "app/model/Model.h"
#include "app/sync/SyncManager.h"
#include "kit/TWKCommandError.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/TWKModelTask.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/account/TWKAccountModel.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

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

TEST(IdentityCredentialsTest, TheBundleAndTheUserDefaultsChooseTheClient)
{
    auto dir = std::filesystem::temp_directory_path() / ("pelloc-credentials-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto plist = (dir / "Configuration.plist").string();
    auto config = ns::Dictionary::create({{"IMSClientID", ns::Value("prodclient12")},
                                          {"IMSClientSecret", ns::Value("production-secret")},
                                          {"IMSRedirectURL", ns::Value("https://example.test/done")},
                                          {"IMSStagingClientSecret", ns::Value("staging-secret")},
                                          {"IMSTestClientID", ns::Value("expiringclient1")},
                                          {"IMSTestClientSecret", ns::Value("test-secret")},
                                          {"IMSTestRedirectURL", ns::Value("pelloctest://done")}});
    auto data = ns::PropertyListSerialization::dataWithPropertyList(ns::Value(config), ns::PropertyListFormat::XML);
    ASSERT_TRUE(data && data->writeToFile(plist, true));
    ns::AppConfiguration::setPathForTesting(plist);

    struct Case {
        const char* bundle;
        bool allowsStaging, prefStaging, prefExpiring;
        const char *clientID, *secret, *redirect;
        std::int32_t environment;
    };
    const Case cases[] = {
        {"com.voruza.pelloc", false, false, false, "prodclient12", "production-secret", "https://example.test/done", 1},
        {"com.voruza.pelloc", false, true, true, "prodclient12", "production-secret", "https://example.test/done", 1},
        {"com.voruza.pelloc", true, false, true, "prodclient12", "production-secret", "https://example.test/done", 1},
        {"com.voruza.pelloc", true, true, false, "prodclient12", "staging-secret", "https://example.test/done", 0},
        {"com.voruza.pelloc", true, true, true, "expiringclient1", "test-secret", "pelloctest://done", 0},
        {"com.voruza.pelloc.automation", false, false, false, "prodclient12", "staging-secret",
         "https://example.test/done", 0},
        {"com.voruza.pelloc.automation", false, false, true, "expiringclient1", "test-secret", "pelloctest://done", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bundle) + " " + std::to_string(c.allowsStaging) + std::to_string(c.prefStaging) +
                     std::to_string(c.prefExpiring));
        auto credentials = chooseIdentityCredentials(c.bundle, c.allowsStaging, c.prefStaging, c.prefExpiring);
        EXPECT_EQ(credentials.clientID, c.clientID);
        EXPECT_EQ(credentials.clientSecret, c.secret);
        EXPECT_EQ(credentials.redirectURL, c.redirect);
        EXPECT_EQ(credentials.environment, c.environment);
    }
    ns::AppConfiguration::setPathForTesting("");
    std::filesystem::remove_all(dir);
}


namespace {

class NoMedia : public MediaConfigurationTarget {
public:
    bool initializeLibrary() override { return true; }
    void configurePencil(int, const renderer::PencilParameters&) override {}
    void configurePen(int, const renderer::PenParameters&) override {}
    void configureEraser(int, const renderer::EraserParameters&) override {}
    void configureMarker(int, const renderer::MarkerParameters&) override {}
    void registerBrushResolver() override {}
    void setWatercolorParameters(const voruzaaql::Parameters&) override {}
};

// The task over a model and brush store of the test's own.
class TaskOnlyCommands : public BasicApplicationCommands {
public:
    ns::ErrorPtr setUpModel(const std::string&) override { return nullptr; }
    void setUpLanguagePacks() override {}
};

} // namespace

TEST_F(ApplicationCommandsTest, AMalformedBrushListFailsTheLaunchWithoutAContext)
{
    auto dir = std::filesystem::temp_directory_path() / ("pelloc-brushes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "resources/brushes");
    std::ofstream(dir / "resources/brushes/Brushes.json") << "{\"brushes\": [";
    ns::FileManager::setRootsForTesting(dir.string());
    ns::Bundle::setMainBundlePath((dir / "resources").string());
    MediaConfigurationTarget::setCurrent(std::make_shared<NoMedia>());
    ns::ErrorPtr storeError;
    auto model = Model::createWithStoragePath((dir / "store").string(), 1, "client", std::nullopt, nullptr, &storeError);
    Model::setInstance(model);
    TWKAccountModel::setInstance(TWKAccountModel::create());
    BrushesManager::setInstance(BrushesManager::initWithDataDirectory((dir / "brushdata").string()));
    ApplicationCommands::setImplementation(std::make_shared<TaskOnlyCommands>());

    ns::ErrorPtr fault;
    bool result = false;
    ApplicationCommands::initializeWithStoragePath(
        (dir / "store").string(),
        TWKCommandResponder::withResult([&](const std::any&) { result = true; }, [&](const ns::ErrorPtr& e) { fault = e; }),
        true);
    for (int round = 0; round < 100 && !fault && !result; ++round) {
        ns::RunLoop::main().runUntilIdle();
        TWKModelTask::operations()->waitUntilAllOperationsAreFinished();
        std::this_thread::yield();
    }
    ASSERT_TRUE(fault);
    EXPECT_FALSE(result);
    EXPECT_EQ(fault->domain(), twk::kCommandErrorDomain);
    EXPECT_NE(fault->localizedDescription().find("Failed to initialize application"), std::string::npos);
    ASSERT_TRUE(fault->underlyingError());
    EXPECT_EQ(fault->underlyingError()->domain(), ns::kCocoaErrorDomain) << "the parse error";
    EXPECT_EQ(model->assetContext(), nullptr);
    EXPECT_TRUE(model->defaultBrushes()->empty());

    MediaConfigurationTarget::setCurrent(nullptr);
    BrushesManager::setInstance(nullptr);
    Model::setInstance(nullptr);
    std::filesystem::remove_all(dir);
}

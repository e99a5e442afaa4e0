/*
 * Exercises launch, suspension and the decisions made during launch by calling the real command
 * code against recorders, stub classes and files written to temporary folders. The code under test
 * finds its collaborators through process-wide instances (model, account, sync, autosave, brushes,
 * bundle path), so a test first installs the ones it needs, then makes the call, then reads the
 * recorded log or the state left in the model. Order matters: configuration, bundle and account
 * have to be in place before the launch call that reads them. What a test installs outlives it, so
 * it is cleared again by the fixture or at the end of the test. Tables of cases drive the tests
 * that choose between outcomes.
 */
#include "app/autosave/testing/RecordingAutoSaveManager.h"
#include "app/core/MediaConfiguration.h"
#include "brushdata/BrushesManager.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "app/core/ApplicationCommands.h"
#include "app/core/DefaultBrushList.h"
#include "app/languagepacks/Dld.h"
#include "platform/foundation/dates/Date.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "engine/brushengine/Parameters.h"
#include "kit/TWKCommandResponder.h"
#include "platform/foundation/urls/URL.h"
#include "app/sync/testing/RecordingSyncManager.h"
#include "kit/TWKCommandError.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/TWKModelTask.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/PropertyList.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/account/TWKAccountModel.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/Termination.h"
#include "platform/foundation/testing/FreshProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <fstream>
#include <thread>
#include <unistd.h>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"

namespace {

using Log = std::vector<std::string>;

// Clears the shared instances that several tests replace. It leaves the model, the brush store,
// the media target and the paths alone, so a test that installs a BrushesManager or a
// MediaConfigurationTarget clears it at its own end.
class ApplicationCommandsTest : public ::testing::Test {
protected:
    // Done on the way in because the tests that install TaskOnlyCommands leave it installed; a
    // later test would otherwise run with its stubbed model set-up.
    void SetUp() override { ApplicationCommands::setImplementation(nullptr); }
    void TearDown() override
    {
        SyncManager::setInstance(nullptr);
        AutoSaveManager::setInstance(nullptr);
        TWKAccountModel::setInstance(nullptr);
        // By now the locals of the test body are gone, and a queued StepTask may still refer to a
        // Log that was one of them. Nothing queued may reach the next test.
        TWKModelTaskQueue::mainQueue()->cancelAll();
    }
    ns::testing::ManualClockScope clock;
};

// A task of two steps that writes an entry for each, so a test can read from the log how far it
// got and in what order tasks ran. It notes a cancellation but does not stop for it. The Log
// belongs to the test and must outlive the task.
class StepTask : public TWKModelTask {
public:
    StepTask(Log& log, bool cancelOnSuspend) : log_(log) { setCancelOnSuspend(cancelOnSuspend); }
    void start() override
    {
        // The cancelled state is read when the first step runs, so the suffix appears only if the
        // cancellation came before the task began.
        log_.push_back(std::string(cancelOnSuspend() ? "cancellable" : "kept") + (isCancelled() ? " cancelled" : ""));
        // The next step is handed over by selector instead of being called directly, which leaves
        // the decision when to run it to the task machinery.
        performStep(selector(&StepTask::second, "second"));
    }
    void second()
    {
        log_.push_back("second");
        // Hands over to the base class's own finishing step; the suspension test relies on this
        // when it expects no unfinished tasks.
        performStep(finishSelector());
    }

private:
    Log& log_;
};

} // namespace

// Managers are brought in one at a time, sync before autosave, and both write to one log, so the
// growth of the log shows which call started which manager.
TEST_F(ApplicationCommandsTest, FinishingWithoutManagersDoesNothing)
{
    // The state after a failed model set-up: no sync manager, no autosave manager, no model, while the
    // account may already say signed in and online.
    Model::setInstance(nullptr);
    ApplicationCommands::finishInitialization();
    auto account = TWKAccountModel::create();
    account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    account->setNetworkState(1);
    TWKAccountModel::setInstance(account);
    // Makes sure the next call really meets an online account with no sync manager. If this were
    // false, the call could pass without reaching that case.
    ASSERT_TRUE(account->isAuthenticatedAndOnline());
    ApplicationCommands::finishInitialization();

    auto log = std::make_shared<Log>();
    SyncManager::setInstance(std::make_shared<RecordingSyncManager>(log));
    ApplicationCommands::finishInitialization();
    // The order counts: the sync manager is started before the downloaded projects are merged.
    EXPECT_EQ(*log, (Log{"SyncManager.start", "SyncManager.mergeAllDownloadedProjects"}));

    AutoSaveManager::setInstance(std::make_shared<RecordingAutoSaveManager>(log));
    ApplicationCommands::finishInitialization();
    // The first of these two calls adds only the autosave start, since sync is already running;
    // the second adds nothing. The log therefore goes from two entries to three and stays there.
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
    // The tasks run one after the other, not interleaved. The first is not cancelled by suspension
    // and logs "kept", "second". The other is cancelled before it starts, yet is still taken
    // through both steps, giving "cancellable cancelled", "second".
    EXPECT_EQ(log, (Log{"kept", "second", "cancellable cancelled", "second"}));
    // The cancelled task counts as finished too.
    EXPECT_EQ(queue->unfinishedCount(), 0);
}

TEST_F(ApplicationCommandsTest, AskedToEndBeforeTheLaunchHasTheSuspensionLeavesTheLaunchUnfinished)
{
    // The request stays noted for the rest of a process.
    ns::testing::inFreshProcess([] {
        Model::setInstance(nullptr);
        Log log;
        auto queue = TWKModelTaskQueue::mainQueue();
        queue->scheduleTask(std::make_shared<StepTask>(log, false));
        // Shared ownership lets the block keep the flag alive whenever it runs, and the atomic
        // allows it to be set from another thread.
        auto opened = std::make_shared<std::atomic<bool>>(false);
        TWKModelTask::operations()->addOperationWithBlock([opened] { *opened = true; });
        // Noted after the work is queued and before the suspension, which is the order this case
        // is about: the end is requested while the launch still has a task waiting.
        ns::noteTerminationRequested();
        ApplicationCommands::suspendApplication();
        // Read straight after the call with no waiting here, so it holds only if the suspension
        // itself waited for the operation.
        EXPECT_TRUE(*opened) << "an operation the launch started ends first";
        // The same kind of task logs "kept", "second" in the test above; here not even its first
        // step may run, and it stays counted as unfinished.
        EXPECT_EQ(log, Log{}) << "the launch's task is not run to its end";
        EXPECT_EQ(queue->unfinishedCount(), 1);
    });
}

TEST(IdentityCredentialsTest, TheBundleAndTheUserDefaultsChooseTheClient)
{
    // The process id keeps test processes that run at the same time out of each other's folders.
    auto dir = std::filesystem::temp_directory_path() / ("pelloc-credentials-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto plist = (dir / "Configuration.plist").string();
    // There is a staging secret but no staging client ID or redirect, so a staging result has to
    // borrow those two from the production entries. The test client has a full set of three.
    auto config = ns::Dictionary::create({{"IMSClientID", ns::Value("prodclient12")},
                                          {"IMSClientSecret", ns::Value("production-secret")},
                                          {"IMSRedirectURL", ns::Value("https://example.test/done")},
                                          {"IMSStagingClientSecret", ns::Value("staging-secret")},
                                          {"IMSTestClientID", ns::Value("expiringclient1")},
                                          {"IMSTestClientSecret", ns::Value("test-secret")},
                                          {"IMSTestRedirectURL", ns::Value("pelloctest://done")}});
    auto data = ns::PropertyListSerialization::dataWithPropertyList(ns::Value(config), ns::PropertyListFormat::XML);
    ASSERT_TRUE(data && data->writeToFile(plist, true));
    ns::testing::ConfigurationFile::use(plist);

    struct Case {
        const char* bundle;
        bool allowsStaging, prefStaging, prefExpiring;
        const char *clientID, *secret, *redirect;
        std::int32_t environment;
    };
    // Without permission both preferences are ignored (second row). With permission, the expiring
    // client is used only if staging is preferred as well: the third row asks for it alone and
    // stays on production. The automation bundle gets staging without permission or preference,
    // and there the expiring preference is enough by itself. The environment is 1 in the
    // production rows and 0 in the others.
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
        // The digits are allowsStaging, prefStaging and prefExpiring in that order, so a failure
        // in the second row is reported with 011.
        SCOPED_TRACE(std::string(c.bundle) + " " + std::to_string(c.allowsStaging) + std::to_string(c.prefStaging) +
                     std::to_string(c.prefExpiring));
        auto credentials = chooseIdentityCredentials(c.bundle, c.allowsStaging, c.prefStaging, c.prefExpiring);
        EXPECT_EQ(credentials.clientID, c.clientID);
        EXPECT_EQ(credentials.clientSecret, c.secret);
        EXPECT_EQ(credentials.redirectURL, c.redirect);
        EXPECT_EQ(credentials.environment, c.environment);
    }
    // The configuration path is process-wide and would otherwise go on pointing into a folder that
    // is about to be deleted.
    ns::testing::ConfigurationFile::use("");
    (void)ns::testing::removeTree(dir);
}

namespace {

// Takes the media set-up calls of a launch and does nothing with them. Only initializeLibrary has
// an answer to give, and it reports success, so a launch that fails in these tests fails for
// another reason.
class NoMedia : public MediaConfigurationTarget {
public:
    void registerMedia() override {}
    void requireWatercolor() override {}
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
    // A null error means success, so the launch carries on with the Model the test installed
    // beforehand.
    ns::ErrorPtr setUpModel(const std::string&) override { return nullptr; }
    void setUpLanguagePacks() override {}
};

} // namespace

// Follows a parse error from the brush list file through the launch to the caller's error handler,
// then checks that the model was left without the results of the launch.
TEST_F(ApplicationCommandsTest, AMalformedBrushListFailsTheLaunchWithoutAContext)
{
    auto dir = std::filesystem::temp_directory_path() / ("pelloc-brushes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "resources/brushes");
    // The text stops inside the array, so it cannot be parsed. The unnamed stream is destroyed at
    // the end of the statement, which flushes and closes the file before the launch reads it.
    std::ofstream(dir / "resources/brushes/Brushes.json") << "{\"brushes\": [";
    ns::testing::FileRoots::use(dir.string());
    ns::Bundle::setMainBundlePath((dir / "resources").string());
    MediaConfigurationTarget::setCurrent(std::make_shared<NoMedia>());
    ns::ErrorPtr storeError;
    auto model =
        Model::createWithStoragePath((dir / "store").string(), 1, "client", std::nullopt, nullptr, &storeError);
    Model::setInstance(model);
    TWKAccountModel::setInstance(TWKAccountModel::create());
    BrushesManager::setInstance(BrushesManager::initWithDataDirectory((dir / "brushdata").string()));
    ApplicationCommands::setImplementation(std::make_shared<TaskOnlyCommands>());

    // The two handlers below write to these by reference, so both must stay alive until the launch
    // has answered.
    ns::ErrorPtr fault;
    bool result = false;
    ApplicationCommands::initializeWithStoragePath(
        (dir / "store").string(),
        TWKCommandResponder::withResult([&](const std::any&) { result = true; },
                                        [&](const ns::ErrorPtr& e) { fault = e; }),
        true);
    // The launch may answer after the call returns, so its main-loop work and its background
    // operations are driven in turn until either handler has run. The limit of 100 rounds makes a
    // launch that never answers end in the failed assertion below.
    for (int round = 0; round < 100 && !fault && !result; ++round) {
        ns::RunLoop::main().runUntilIdle();
        TWKModelTask::operations()->waitUntilAllOperationsAreFinished();
        std::this_thread::yield();
    }
    ASSERT_TRUE(fault);
    EXPECT_FALSE(result);
    // The failure comes in two layers: a command error with a message for the caller, and beneath
    // it the error that caused it.
    EXPECT_EQ(fault->domain(), twk::kCommandErrorDomain);
    EXPECT_NE(fault->localizedDescription().find("Failed to initialize application"), std::string::npos);
    ASSERT_TRUE(fault->underlyingError());
    EXPECT_EQ(fault->underlyingError()->domain(), ns::kCocoaErrorDomain) << "the parse error";
    EXPECT_EQ(model->assetContext(), nullptr);
    EXPECT_TRUE(model->defaultBrushes()->empty());

    // These three are process-wide and the fixture does not clear them.
    MediaConfigurationTarget::setCurrent(nullptr);
    BrushesManager::setInstance(nullptr);
    Model::setInstance(nullptr);
    (void)ns::testing::removeTree(dir);
}

TEST(DefaultBrushListTest, EntriesKeepTheirOrderAndNeverNameAFileOutsideTheFolder)
{
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> guids;
        bool fails;
    };
    // Three outcomes are told apart. An entry with an unusable file name is dropped without an
    // error and the rest keep their order. An object with no usable list gives no entries and no
    // error. Text that cannot be parsed, or whose top level is not an object, is an error. The
    // guid is the file name without its last extension, so "b.2.brush" gives "b.2".
    const Case cases[] = {
        {"two brushes",
         R"({"brushes": [{"file": "A-1.brush", "name": "$$$/B/A=Ann"}, {"file": "b.2.brush"}]})",
         {"A-1", "b.2"},
         false},
        {"unsafe or missing names are skipped",
         R"({"brushes": [{"file": "../up.brush"}, {"file": "a/b.brush"}, {"file": ".hidden"}, {"name": "x"},
                         {"file": 7}, "text", {"file": "ok.brush"}]})",
         {"ok"},
         false},
        {"no list", R"({"other": []})", {}, false},
        {"a list of another kind", R"({"brushes": {"file": "a.brush"}})", {}, false},
        {"an array at the top", R"([{"file": "a.brush"}])", {}, true},
        {"cut short", R"({"brushes": [)", {}, true},
        {"empty", "", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop so that an error from one case cannot be seen by the next.
        ns::ErrorPtr error;
        auto entries = parseDefaultBrushList(c.text, &error);
        std::vector<std::string> guids;
        for (const auto& e : entries)
            guids.push_back(e.guid);
        // Compared in the failing cases too: an error must come with no entries, not with the ones
        // read before it.
        EXPECT_EQ(guids, c.guids);
        EXPECT_EQ(static_cast<bool>(error), c.fails);
    }
    ns::ErrorPtr error;
    // The table compares guids only, so the file and name fields are checked here. The name is
    // kept exactly as written, prefix included; taking the title out of it happens later.
    auto entries = parseDefaultBrushList(R"({"brushes": [{"file": "A-1.brush", "name": "$$$/B/A=Ann"}]})", &error);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].file, "A-1.brush");
    EXPECT_EQ(entries[0].name, "$$$/B/A=Ann");
}

// Runs a whole launch once signed in and once signed out, starting from the same three brushes,
// and compares what is left in the store and which brush the tool ends up with.
TEST_F(ApplicationCommandsTest, TheStoreKeepsTheDefaultBrushesAndTheSignedInToolsOwn)
{
    // Two of our brushes are the defaults; the third was brought in by a document and is the brush tool's.
    const std::string first = "5E0C1A52-7D0B-4A3E-9C61-0B7E1D2F3A41";
    const std::string second = "6A9F2C13-2B4D-4F8A-8E17-3C5D7E9F0B52";
    const std::string own = "7B1E3D24-9C5E-4A0B-9F28-4D6E8F0A1C63";
    struct Case {
        const char* what;
        TWKAuthenticationState authenticationState;
        std::set<std::string> kept;
        std::string tool;
    };
    // Signed in, the tool's own brush survives and stays selected. Signed out, it is removed and
    // the tool falls back to the first default, so no tool is left naming a brush that is gone.
    const Case cases[] = {
        {"signed in", TWKAuthenticationState::SignedIn, {first, second, own}, own},
        {"signed out", TWKAuthenticationState::SignedOut, {first, second}, first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both rounds use the same folder name, so it is removed before use as well as after. A
        // store left from the first round would otherwise be opened by the second.
        auto dir = std::filesystem::temp_directory_path() / ("pelloc-purge-" + std::to_string(::getpid()));
        (void)ns::testing::removeTree(dir);
        const auto brushes = dir / "resources/brushes";
        std::filesystem::create_directories(brushes);
        std::filesystem::create_directories(dir / "brushdata");
        for (const auto& guid : {first, second, own})
            std::filesystem::copy_file(PELLOC_SOURCE_DIR "/resources/brushes/" + guid + ".brush",
                                       brushes / (guid + ".brush"));
        // Names just two of the three brush files copied above, so the third lies in the same
        // folder without being a default.
        std::ofstream(brushes / "Brushes.json")
            << R"({"brushes": [{"file": ")" << first << R"(.brush", "name": "$$$/B/One=One"}, {"file": ")" << second
            << R"(.brush", "name": "$$$/B/Two=Two"}]})";
        ns::testing::FileRoots::use(dir.string());
        ns::Bundle::setMainBundlePath((dir / "resources").string());
        MediaConfigurationTarget::setCurrent(std::make_shared<NoMedia>());
        ns::ErrorPtr error;
        auto model = Model::createWithStoragePath((dir / "store").string(), 1, "client", std::nullopt, nullptr, &error);
        Model::setInstance(model);
        auto account = TWKAccountModel::create();
        account->setAuthenticationState(c.authenticationState);
        TWKAccountModel::setInstance(account);
        auto store = BrushesManager::initWithDataDirectory((dir / "brushdata").string());
        BrushesManager::setInstance(store);
        BrushEngine::Parameters params;
        // Loading the file brings the third brush into the store, so that the launch has something
        // to keep or remove. The guid returned has to match the file name for the comparisons
        // below to make sense.
        ASSERT_EQ(store->setParamsFromURL(params, ns::URL::fileURLWithPath((brushes / (own + ".brush")).string())),
                  own);
        auto tool = model->appData()->appState()->availableMarkingTools().at(5);
        // Set before the launch, because the tool's choice is what lets the third brush survive
        // when signed in.
        tool->setBrushGuid(own);
        ApplicationCommands::setImplementation(std::make_shared<TaskOnlyCommands>());

        // Either handler sets this, since it only tells that the launch has answered; the checks
        // on the store and the model tell how it went. It is read straight after the call, so this
        // launch has to answer before returning.
        bool done = false;
        ApplicationCommands::initializeWithStoragePath(
            (dir / "store").string(),
            TWKCommandResponder::withResult([&](const std::any&) { done = true; },
                                            [&](const ns::ErrorPtr&) { done = true; }),
            false);
        EXPECT_TRUE(done);
        // A set, because the order in which the store lists its brushes does not matter here.
        std::set<std::string> kept;
        const auto list = store->getBrushList(true);
        for (const auto& guid : *list)
            kept.insert(guid.stringOr());
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(tool->brushGuid(), c.tool);
        // Asserted, not just expected, because the next line reads element 0.
        ASSERT_EQ(model->defaultBrushes()->count(), 2u);
        auto titled = (*model->defaultBrushes())[0].dictionary();
        EXPECT_EQ(titled->objectForKey("brushGUID").stringOr(), first);
        // The title is the part of the listed name after the equals sign: "$$$/B/One=One" gives
        // "One".
        EXPECT_EQ(titled->objectForKey("title").stringOr(), "One");

        // Undone within the loop so that the second round builds its own model, store and bundle.
        MediaConfigurationTarget::setCurrent(nullptr);
        BrushesManager::setInstance(nullptr);
        Model::setInstance(nullptr);
        ns::Bundle::setMainBundlePath("");
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir);
    }
}

TEST_F(ApplicationCommandsTest, LanguagePacksFollowTheBundleAndANewVersionDropsThem)
{
    auto dir = std::filesystem::temp_directory_path() / ("pelloc-dld-" + std::to_string(::getpid()));
    (void)ns::testing::removeTree(dir);
    std::filesystem::create_directories(dir);
    // ASSERT_TRUE returns from the function it stands in, here only the lambda, so a failed write
    // is reported but the test body goes on.
    auto write = [](const std::filesystem::path& path, const ns::DictionaryPtr& values) {
        auto data = ns::PropertyListSerialization::dataWithPropertyList(ns::Value(values), ns::PropertyListFormat::XML);
        ASSERT_TRUE(data && data->writeToFile(path.string(), true));
    };
    write(dir / "Configuration.plist",
          ns::Dictionary::create({{"LanguagePackServiceURL", ns::Value("https://packs.pelloc.invalid/")}}));
    ns::testing::ConfigurationFile::use((dir / "Configuration.plist").string());
    ns::testing::FileRoots::use(dir.string());

    struct Case {
        const char* what;
        bool infoKey;
        const char* lastVersion;
        const char* url;
        std::int64_t quietPeriod;
        bool packsDeleted;
    };
    // The address is the configured service URL followed by public or private, the bundle's
    // version and a fixed tail. The information key switches public to private and shortens the
    // quiet period from 86400 to 60. The packs go when the last version launched differs from the
    // bundle's 2.5: it does for 2.4, not for 2.5.
    const Case cases[] = {
        {"no information key, same version", false, "2.5",
         "https://packs.pelloc.invalid/public/v1/2.5/Voruza%20Zintel/current", 86400, false},
        {"staging allowed, a new version", true, "2.4",
         "https://packs.pelloc.invalid/private/v1/2.5/Voruza%20Zintel/current", 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto info = ns::Dictionary::create(
            {{"CFBundleShortVersionString", ns::Value("2.5")}, {"CFBundleIdentifier", ns::Value("com.voruza.pelloc")}});
        if (c.infoKey)
            info->setObject(ns::Value(true), "com.voruza.AllowCirraneStagingServer");
        // A folder of its own: bundles are read once per path.
        const auto resources = dir / (c.infoKey ? "staging" : "production");
        std::filesystem::create_directories(resources);
        write(resources / "Info.plist", info);
        ns::Bundle::setMainBundlePath(resources.string());
        ns::ErrorPtr error;
        auto model = Model::createWithStoragePath((dir / "store").string(), 1, "client", std::nullopt, nullptr, &error);
        ASSERT_TRUE(model);
        Model::setInstance(model);
        // Has to be set before setupDLD, which compares it with the bundle's version.
        model->appData()->appState()->setLastVersionLaunched(c.lastVersion);
        // Drops the instance so that each round sets up a new one, with no address or check date
        // from the round before.
        Dld::setShared(nullptr);
        // A check just made: only deleting the packs forgets it, so nothing is downloaded here.
        Dld::shared()->setLastCheckDate(ns::Date::now());

        BasicApplicationCommands::setupDLD();
        auto dld = Dld::shared();
        EXPECT_EQ(dld->url(), std::optional<std::string>(c.url));
        EXPECT_EQ(dld->quietPeriod(), c.quietPeriod);
        // A missing check date stands for deleted packs. With 2.5 against 2.5 the date set above
        // is still there; with 2.4 it is gone.
        EXPECT_EQ(!dld->lastCheckDate().has_value(), c.packsDeleted);

        Dld::setShared(nullptr);
        Model::setInstance(nullptr);
        ns::Bundle::setMainBundlePath("");
    }
    ns::testing::ConfigurationFile::use("");
    ns::testing::FileRoots::use("");
    (void)ns::testing::removeTree(dir);
}

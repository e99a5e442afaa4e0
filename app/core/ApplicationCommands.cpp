/*
 * Takes the application from launch to suspension. The static commands forward to one replaceable
 * implementation. The built-in one sets up the account, model, brushes and managers, then the
 * language packs, and then hands over to a task that prepares the asset context off the main
 * thread and installs the default brushes. The steps meet through process-wide instances such as
 * Model::instance(), so these must be set before later steps look them up. Launch failures end at
 * the caller's responder. Resume and suspend then drive the model data, the media library and the
 * frame loop.
 */
#include "app/core/ApplicationCommands.h"

#include "app/analytics/AnalyticService.h"
#include "app/page/PageRenditionManager.h"
#include "app/autosave/AutoSaveManager.h"
#include "app/core/DefaultBrushList.h"
#include "app/core/MediaConfiguration.h"
#include "app/languagepacks/Dld.h"
#include "app/model/AppConfiguration.h"
#include "app/model/AppData.h"
#include "app/model/AppDataConstants.h"
#include "app/model/AppSettings.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/tools/base/ToolOperations.h"
#include "app/pagecommands/PageCommands.h"
#include "brushdata/BrushesManager.h"
#include "engine/view/host/IOSComponentCoordinator.h"
#include "engine/brushengine/Parameters.h"
#include "kit/Localization.h"
#include "kit/Paths.h"
#include "kit/TWKAnyCommand.h"
#include "kit/TWKCommandError.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/Termination.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/files/UserDefaults.h"
#include "app/model/Model.h"
#include "app/sync/SyncManager.h"
#include "kit/TWKAssetContext.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/TWKModelTask.h"
#include "kit/TWKModelTaskQueue.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <set>

namespace {

std::shared_ptr<ApplicationCommandsImplementation>& slot()
{
    static std::shared_ptr<ApplicationCommandsImplementation> impl = std::make_shared<BasicApplicationCommands>();
    return impl;
}

constexpr std::uint32_t kBrushTool = 5;

void setSyncLogging()
{
    auto model = Model::instance();
    if (model && model->appData())
        TWKAssetContext::logSyncMessages(model->appData()->appSettings()->logSyncMessages());
}
constexpr char kFailedMessage[] = "$$$/InitializeApplicationCommand/Failed=Failed to initialize application";
constexpr char kAllowStagingKey[] = "com.voruza.AllowCirraneStagingServer";

// Only a real boolean true counts: a missing key or the string "YES" gives false. Both the
// identity credentials and the language-pack service depend on this answer.
bool infoAllowsStaging()
{
    const ns::Value& value = ns::Bundle::mainBundle()->infoValue(kAllowStagingKey);
    return value.isBool() && value.boolValue();
}

// setupDLD compares this with the stored version and initDone stores it. Both must use the same
// source, or the language packs would look outdated at each launch.
std::string shortVersion()
{
    return ns::Bundle::mainBundle()->infoValue("CFBundleShortVersionString").stringOr();
}

std::shared_ptr<AppState> applicationCommandsAppState()
{
    auto model = Model::instance();
    return model && model->appData() ? model->appData()->appState() : nullptr;
}

// Goes through Model::instance(), so in setupModel it can find the tool only after the model is
// installed. Null when the state or the tool's entry is missing.
std::shared_ptr<MarkingTool> brushTool()
{
    auto state = applicationCommandsAppState();
    if (!state)
        return nullptr;
    auto tool = state->availableMarkingTools().find(kBrushTool);
    return tool == state->availableMarkingTools().end() ? nullptr : tool->second;
}

bool applicationCommandsSignedIn()
{
    auto account = TWKAccountModel::instance();
    return account && account->authenticationState() == TWKAuthenticationState::SignedIn;
}

// Configures the media, prepares the user's asset context off the main thread, installs the default
// brushes and tells the responder. Not cancelled on suspension: a launch interrupted by the background
// runs to the end.
class InitializeApplicationTask : public TWKModelTask {
public:
    explicit InitializeApplicationTask(TWKCommandResponderPtr responder) : responder_(std::move(responder))
    {
        setCancelOnSuspend(false);
    }
    void start() override
    {
        performStep(selector(&InitializeApplicationTask::initializePellocLib, "initializePellocLib"));
    }

    void initializePellocLib()
    {
        // The GPU targets and the slots wait for the first drawing surface on screen, or the targets for the first
        // frame after the launch: the first screen draws nothing with them.
        if (!error_)
            preparePellocLibrary(MediaSlotFilling::BeforeFirstUse);
        performStep(selector(&InitializeApplicationTask::initializeAssetContext, "initializeAssetContext"));
    }

    void initializeAssetContext()
    {
        // The account's values are taken here, on the main thread, so the operation need not touch
        // the account model. The operation stays null after an error, and the next step is then
        // scheduled without one.
        std::shared_ptr<ns::Operation> operation;
        if (!error_) {
            auto account = TWKAccountModel::instance();
            userId_ = account ? account->userId() : std::nullopt;
            cloud_ = account ? account->defaultCloud() : nullptr;
            model_ = Model::instance();
            operation = invocationOperation(&InitializeApplicationTask::setupAssetContext, "setupAssetContext");
        }
        // The operation goes along with the next step because that step reads error_, which the
        // operation writes; running the step earlier would miss a failed context.
        performStep(selector(&InitializeApplicationTask::initializeDefaultBrushes, "initializeDefaultBrushes"),
                    operation);
    }

    // On the task operation queue: touches only the task's error and the model's prepared context.
    void setupAssetContext()
    {
        if (!model_) {
            error_ = twk::NSCommandFailed(kFailedMessage, nullptr);
            return;
        }
        error_ = model_->setupAssetContextForUserId(userId_, cloud_);
        // The task drops its references once the set-up call has returned, so it does not prolong
        // the life of the model or the cloud while the remaining steps run.
        model_.reset();
        cloud_.reset();
    }

    void initializeDefaultBrushes()
    {
        if (!error_)
            installDefaultBrushes();
        performStep(selector(&InitializeApplicationTask::initDone, "initDone"));
    }

    // Reached after success and failure alike, since earlier steps skip their work on an error but
    // still schedule the next one. The responder, if there is one, hears one result or one fault,
    // and the finishing step follows either way.
    void initDone()
    {
        if (error_) {
            // An error already in the command domain reaches the responder unchanged. Another,
            // such as the POSIX error for a missing Brushes.json, becomes the cause inside the
            // general failure.
            if (error_->domain() != twk::kCommandErrorDomain)
                error_ = twk::NSCommandFailed(kFailedMessage, error_);
            if (responder_)
                responder_->fault(error_);
        } else {
            auto model = Model::instance();
            if (model)
                model->assignAssetContext();
            if (auto state = applicationCommandsAppState()) {
                state->loadAssetContextInfo();
                // Stored only on success: after a failed launch the old version remains, so the
                // next setupDLD still sees the change and deletes the packs.
                state->setLastVersionLaunched(shortVersion());
            }
            if (responder_)
                responder_->result(std::any());
        }
        performStep(finishSelector());
    }

private:
    // Brings the brush store in line with Brushes.json: imports what is missing, lists each usable
    // entry in the model, then purges what neither the list nor the current tool needs. Without a
    // brush manager or a model it returns without an error, and the launch goes on without default
    // brushes.
    void installDefaultBrushes()
    {
        auto brushes = BrushesManager::instance();
        auto model = Model::instance();
        if (!brushes || !model)
            return;
        std::set<std::string> stored;
        if (auto list = brushes->getBrushList(true))
            for (const auto& guid : *list)
                if (const std::string* text = guid.string())
                    stored.insert(*text);

        const std::string folder = ns::path::appendingComponent(ns::Bundle::mainBundle()->resourcePath(), "brushes");
        ns::ErrorPtr parseError;
        std::vector<DefaultBrushEntry> entries;
        std::ifstream file(ns::path::appendingComponent(folder, "Brushes.json"), std::ios::binary);
        if (!file) {
            parseError = ns::Error::posix(ENOENT, "Brushes.json is missing");
        } else {
            std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            entries = parseDefaultBrushList(text, &parseError);
        }

        std::set<std::string> keep;
        for (const auto& entry : entries) {
            std::string guid = entry.guid;
            if (!stored.contains(guid)) {
                BrushEngine::Parameters overrides;
                auto imported = brushes->setParamsFromURL(
                    overrides, ns::URL::fileURLWithPath(ns::path::appendingComponent(folder, entry.file)));
                if (!imported)
                    continue;
                // The import decides the GUID: the returned one, which may differ from the list's,
                // is used for the lookup, the model's entry and the keep set.
                guid = *imported;
            }
            auto info = brushes->getBrushInfo(guid);
            // An entry without info is left out of keep too, so a brush that was imported a moment
            // ago but cannot be described is purged below.
            if (!info)
                continue;
            auto copy = info->deepCopy();
            copy->setObject(ns::Value(guid), "brushGUID");
            copy->setObject(ns::Value(twk::LocalizeZString(entry.name)), "title");
            model->defaultBrushes()->addObject(ns::Value(copy));
            keep.insert(guid);
        }

        auto tool = brushTool();
        if (tool) {
            // A signed-in user's chosen brush survives even when it is not in the list, because
            // its GUID joins keep. With no GUID, an empty one or no signed-in account, the tool
            // falls back to the default brush.
            const auto& guid = tool->brushGuid();
            if (!guid || guid->empty() || !applicationCommandsSignedIn())
                ToolOperations::setCurrentBrushToDefault();
            else
                keep.insert(*guid);
        }

        // The list is fetched again because the imports above may have added to it. With A and B
        // stored, A and C in Brushes.json and the tool on B, keep holds A, C and B, and nothing is
        // purged; for a signed-out user B is not kept and goes.
        if (auto list = brushes->getBrushList(true))
            for (const auto& guid : *list)
                if (const std::string* text = guid.string(); text && !keep.contains(*text))
                    brushes->purgeGUID(*text);

        if (parseError)
            error_ = parseError;
    }

    TWKCommandResponderPtr responder_;
    // Holds the first failure of the run. Once it is set, later steps skip their work and initDone
    // reports it.
    ns::ErrorPtr error_;
    std::optional<std::string> userId_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::shared_ptr<Model> model_;
};

} // namespace

std::shared_ptr<IOSComponentCoordinator> ApplicationCommands::frameLoop_;

IOSComponentCoordinator& ApplicationCommands::frameLoop()
{
    if (frameLoop_)
        return *frameLoop_;
    return IOSComponentCoordinator::instance();
}

std::shared_ptr<ApplicationCommandsImplementation> ApplicationCommands::implementation()
{
    return slot();
}

void ApplicationCommands::setImplementation(std::shared_ptr<ApplicationCommandsImplementation> implementation)
{
    slot() = implementation ? std::move(implementation) : std::make_shared<BasicApplicationCommands>();
}

void ApplicationCommands::initializeWithStoragePath(const std::string& storagePath,
                                                    const TWKCommandResponderPtr& responder, bool async)
{
    implementation()->initializeWithStoragePath(storagePath, responder, async);
}

void ApplicationCommands::finishInitialization()
{
    implementation()->finishInitialization();
}
void ApplicationCommands::resumeApplication()
{
    implementation()->resumeApplication();
}
void ApplicationCommands::applicationDidBecomeActive()
{
    implementation()->applicationDidBecomeActive();
}
void ApplicationCommands::applicationWillResignActive()
{
    implementation()->applicationWillResignActive();
}
void ApplicationCommands::suspendApplication()
{
    implementation()->suspendApplication();
}

// Production and plain staging share the client ID and redirect URL and differ in the secret; the
// expiring-token client replaces all three. For example, an identifier containing "automation"
// with allowsStaging false and prefUseExpiringTokens true gives environment 0 with the test
// client, while an ordinary identifier with allowsStaging false gives environment 1 whatever the
// two preferences say.
IdentityCredentials chooseIdentityCredentials(const std::string& bundleIdentifier, bool allowsStaging,
                                              bool prefUseStagingServer, bool prefUseExpiringTokens)
{
    using Config = AppConfiguration;
    const bool staging =
        bundleIdentifier.find("automation") != std::string::npos || (allowsStaging && prefUseStagingServer);
    IdentityCredentials credentials;
    credentials.clientID = Config::stringForKey(Config::kIMSClientID);
    credentials.redirectURL = Config::stringForKey(Config::kIMSRedirectURL);
    if (!staging) {
        credentials.clientSecret = Config::stringForKey(Config::kIMSClientSecret);
        credentials.environment = 1;
        return credentials;
    }
    credentials.environment = 0;
    if (prefUseExpiringTokens) {
        credentials.clientID = Config::stringForKey(Config::kIMSTestClientID);
        credentials.clientSecret = Config::stringForKey(Config::kIMSTestClientSecret);
        credentials.redirectURL = Config::stringForKey(Config::kIMSTestRedirectURL);
    } else {
        credentials.clientSecret = Config::stringForKey(Config::kIMSStagingClientSecret);
    }
    return credentials;
}

// The order matters: the model is created from the account's user and cloud, the settings and
// state are read after load(), and brushTool() and setSyncLogging() look the model up through
// Model::instance(). An account failure installs nothing; a model failure leaves the new account
// installed.
ns::ErrorPtr BasicApplicationCommands::setupModel(const std::string& storagePath)
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    auto credentials = chooseIdentityCredentials(ns::Bundle::mainBundle()->bundleIdentifier(), infoAllowsStaging(),
                                                 defaults->boolForKey("prefUseStagingServer"),
                                                 defaults->boolForKey("prefUseExpiringTokens"));
    std::shared_ptr<TWKAccountModel> account;
    try {
        account = TWKAccountModel::createWithClientID(
            credentials.clientID, credentials.clientSecret, "{\"ac\":\"Pelloc_app\"}", credentials.environment,
            ns::Dictionary::create({{kTWKAccountModelRedirectURL, ns::Value(credentials.redirectURL)}}));
    } catch (const std::exception& exception) {
        // The cloud kits refuse to start (no endpoint, no version records): the launch fails, it does not abort.
        auto cause = ns::Error::create(
            "VoruzaAccount", 1,
            ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value(std::string(exception.what()))}}));
        auto failure = twk::NSCommandFailed(kFailedMessage, cause);
        TWKAnyCommand::presentError(failure);
        return failure;
    }
    TWKAccountModel::setInstance(account);

    ns::ErrorPtr error;
    auto model = Model::createWithStoragePath(storagePath, credentials.environment, credentials.clientID,
                                              account->userId(), account->defaultCloud(), &error);
    if (error || !model) {
        auto failure = twk::NSCommandFailed(kFailedMessage, error);
        TWKAnyCommand::presentError(failure);
        return failure;
    }
    // The drawing media register before the GPU targets start (after the first frame, or at the first drawing if
    // that comes sooner); the page's bridge to the engine's view comes with the drawing screen (RootViewController).
    auto media = MediaConfigurationTarget::current();
    media->registerMedia();
    // The page-rendition cache is the model's from its creation: without it no page has a rendition, and a
    // save leaves the blank thumbnail in place.
    model->setPageRenditions(PageRenditionManager::create());
    Model::setInstance(model);
    model->appData()->load();

    auto settings = model->appData()->appSettings();
    if (settings->enableWatercolor())
        media->requireWatercolor();
    auto state = model->appData()->appState();
    if (account->authenticationState() == TWKAuthenticationState::SignedIn)
        state->setHasLaunchedApplication(true);

    auto brushes = BrushesManager::initWithDataDirectory(twk::NSPrivateDocumentsDirectory());
    BrushesManager::setInstance(brushes);
    if (!state->currentBrushesLibraryGUID().empty() &&
        account->authenticationState() == TWKAuthenticationState::SignedIn)
        brushes->updateFromLibrary(state->currentBrushesLibraryGUID());
    if (auto tool = brushTool())
        tool->warmForUse();

    AutoSaveManager::setInstance(AutoSaveManager::create());
    auto sync = SyncManager::create();
    SyncManager::setInstance(sync);
    model->setContextDelegate(sync);

    AnalyticService::startDataCollectionWithProductVersion(
        AppDataConstants::version(), AppDataConstants::analyticsAppNameSpace(), AppDataConstants::imsClientId());
    setSyncLogging();
    return nullptr;
}

// Must run before the initialisation task, because initDone overwrites lastVersionLaunched. With
// 3.1 stored and 3.2 running, the packs are deleted before configure and loadResources, so packs
// of the old version are not loaded; with equal versions, or without a state, they stay.
void BasicApplicationCommands::setupDLD()
{
    auto dld = Dld::shared();
    auto state = applicationCommandsAppState();
    const std::string version = shortVersion();
    if (state && state->lastVersionLaunched() != version)
        dld->deleteAllLanguagePacks();
    dld->configure(AppConfiguration::stringForKey(AppConfiguration::kLanguagePackServiceURL), infoAllowsStaging(),
                   version);
    dld->loadResources(true);
    dld->downloadResources();
}

void BasicApplicationCommands::initializeWithStoragePath(const std::string& storagePath,
                                                         const TWKCommandResponderPtr& responder, bool async)
{
    // A failed set-up faults the responder here and no task is created; otherwise initDone does
    // the reporting, so the responder is told once either way. With async false the task is run to
    // completion before this returns.
    if (auto error = setUpModel(storagePath)) {
        if (responder)
            responder->fault(error);
        return;
    }
    setUpLanguagePacks();
    auto task = std::make_shared<InitializeApplicationTask>(responder);
    if (async)
        TWKModelTaskQueue::mainQueue()->scheduleTask(task);
    else
        task->runToCompletion();
}

// May be called again: the isStarted checks keep the sync and autosave managers from being started
// twice, while the libraries are refreshed on each call that finds the account authenticated and
// online and the model with a library facade.
void BasicApplicationCommands::finishInitialization()
{
    // After a failed model set-up none of these exist; the application still runs.
    if (auto sync = SyncManager::instance(); sync && !sync->isStarted()) {
        sync->start();
        sync->mergeAllDownloadedProjects();
    }
    if (auto autosave = AutoSaveManager::instance(); autosave && !autosave->isStarted())
        autosave->start();
    auto account = TWKAccountModel::instance();
    auto model = Model::instance();
    if (account && account->isAuthenticatedAndOnline() && model && model->voruzaLibraryFacade())
        model->voruzaLibraryFacade()->refreshLibraries();
}

// The frame loop resumes last, after the data, the language packs, the media library and the
// logging setting have been dealt with. Only the model data needs a guard here: the rest is run
// without a model too.
void BasicApplicationCommands::resumeApplication()
{
    if (auto model = Model::instance(); model && model->appData())
        model->appData()->resume();
    Dld::shared()->downloadResources();
    preparePellocLibrary();
    setSyncLogging();
    ApplicationCommands::frameLoop().resume();
}

void BasicApplicationCommands::applicationDidBecomeActive()
{
    // The commands drive the loop through the lifecycle from now on.
    ApplicationCommands::frameLoop().setRespondsToApplicationStateChanges(false);
}

// Three cases follow from hasContext and the termination request. With a context the queue is
// drained and the page and model are saved, even when the process is ending. With neither a
// context nor a request the queue is drained but nothing is saved here. Without a context but with
// a request only the operations are waited for. The frame loop is suspended in all three.
void BasicApplicationCommands::suspendApplication()
{
    // Early in launch there is no asset context yet: nothing to save.
    auto model = Model::instance();
    const bool hasContext = model && model->assetContext();
    if (hasContext || !ns::terminationRequested()) {
        // Drained also without a context: the initialisation task of an interrupted launch runs to its end here.
        TWKModelTaskQueue::mainQueue()->prepareAllTasksForSuspend();
    } else {
        // Asked to end (SIGTERM, Ctrl-C) before the launch has: nothing of the user's is open, and finishing the
        // launch (the default brushes, its responder, starting sync) would only hold the exit up. The store the
        // launch may be opening off the main thread is not cut off mid-write: that operation ends first.
        TWKModelTask::operations()->waitUntilAllOperationsAreFinished();
    }
    if (hasContext)
        saveCurrentPage(false);
    auto& loop = ApplicationCommands::frameLoop();
    loop.prepareToSuspend();
    if (hasContext)
        model->save();
    loop.suspend();
}

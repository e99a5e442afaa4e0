#include "app/core/ApplicationCommands.h"

#include "app/autosave/AutoSaveManager.h"
#include "app/model/Model.h"
#include "app/sync/SyncManager.h"
#include "kit/TWKAssetContext.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/TWKModelTask.h"
#include "kit/TWKModelTaskQueue.h"

namespace {

std::shared_ptr<ApplicationCommandsImplementation>& slot()
{
    static std::shared_ptr<ApplicationCommandsImplementation> impl = std::make_shared<BasicApplicationCommands>();
    return impl;
}

// Reports the end of initialisation to the responder as a step of the task queue.
class InitializeApplicationTask : public TWKModelTask {
public:
    explicit InitializeApplicationTask(TWKCommandResponderPtr responder) : responder_(std::move(responder))
    {
        setCancelOnSuspend(false);
    }
    void start() override { performStep(selector(&InitializeApplicationTask::initDone, "initDone")); }
    void initDone()
    {
        if (responder_)
            responder_->result(std::any());
        performStep(finishSelector());
    }

private:
    TWKCommandResponderPtr responder_;
};

} // namespace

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

void BasicApplicationCommands::initializeWithStoragePath(const std::string&, const TWKCommandResponderPtr& responder,
                                                         bool async)
{
    auto task = std::make_shared<InitializeApplicationTask>(responder);
    if (async)
        TWKModelTaskQueue::mainQueue()->scheduleTask(task);
    else
        task->runToCompletion();
}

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

void BasicApplicationCommands::suspendApplication()
{
    TWKModelTaskQueue::mainQueue()->prepareAllTasksForSuspend();
}

void RecordingApplicationCommands::initializeWithStoragePath(const std::string& storagePath,
                                                             const TWKCommandResponderPtr& responder, bool async)
{
    log_->push_back(std::string("ApplicationCommands.initializeWithStoragePath") + (async ? " async" : ""));
    storagePath_ = storagePath;
    if (!responder)
        return;
    if (initializationError)
        responder->fault(initializationError);
    else
        responder->result(std::any());
}

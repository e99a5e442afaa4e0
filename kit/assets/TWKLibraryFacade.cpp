/*
 * Runs the shared library manager on behalf of one user's folder and cloud. Starting goes through
 * one routine, used both at creation and when a newer record of the same cloud arrives, which
 * needs a shutdown first. The manager is a process-wide instance fetched anew for each operation,
 * so the calls here tolerate its absence. Sync errors come back through the delegate callback,
 * which lifts a suspension caused by sign-in.
 */
#include "kit/assets/TWKLibraryFacade.h"

#include "model/network/VoruzaCloud.h"

#include "platform/foundation/runloop/OperationQueue.h"

namespace {

// Stands for a missing cloud, so that no real cloud matches it.
constexpr const char kNoCloudGUID[] = "00000000-0000-0000-0000-000000000000";

std::string guidOf(const std::shared_ptr<VoruzaCloud>& cloud)
{
    return cloud && cloud->GUID() ? *cloud->GUID() : std::string(kNoCloudGUID);
}

} // namespace

std::shared_ptr<TWKLibraryFacade> TWKLibraryFacade::createFacadeAtRoot(const std::string& rootPath,
                                                                       const std::shared_ptr<VoruzaCloud>& cloud)
{
    // The facade must already be owned by a shared pointer before it is initialized, because
    // registering it as delegate calls shared_from_this.
    auto facade = std::make_shared<TWKLibraryFacade>(rootPath, cloud);
    return facade->initializeVoruzaLibraryManager() ? facade : nullptr;
}

TWKLibraryFacade::TWKLibraryFacade(std::string rootPath, std::shared_ptr<VoruzaCloud> cloud)
    : rootPath_(std::move(rootPath)), cloud_(std::move(cloud))
{
}

bool TWKLibraryFacade::isNilOrSynthesizedCloud(const std::shared_ptr<VoruzaCloud>& cloud)
{
    return !cloud || !cloud->eTag();
}

bool TWKLibraryFacade::initializeVoruzaLibraryManager()
{
    auto manager = VoruzaLibraryManager::sharedInstance();
    if (!manager)
        return false;
    // Syncing is switched on or off before the manager starts, and the delegate is registered only
    // once the start has succeeded.
    manager->setSyncEnabled(!isNilOrSynthesizedCloud(cloud_));
    if (!manager->startWithFolder(rootPath_, cloud_, nullptr))
        return false;
    VoruzaLibraryDelegateStartupOptions options;
    options.setElementTypesFilter(std::vector<std::string>{});
    manager->registerDelegate(std::static_pointer_cast<TWKLibraryFacade>(shared_from_this()), options);
    return true;
}

void TWKLibraryFacade::refreshLibraries()
{
    if (auto manager = VoruzaLibraryManager::sharedInstance())
        manager->sync();
}

void TWKLibraryFacade::updateCloud(const std::shared_ptr<VoruzaCloud>& cloud)
{
    // Receiving the same object again, or a record without an etag, leaves the running manager
    // alone.
    if (cloud == cloud_ || isNilOrSynthesizedCloud(cloud))
        return;
    // Another cloud gets a new facade from the application's model.
    if (guidOf(cloud) != guidOf(cloud_))
        return;
    shutdown();
    cloud_ = cloud;
    initializeVoruzaLibraryManager();
}

void TWKLibraryFacade::shutdown()
{
    if (auto manager = VoruzaLibraryManager::sharedInstance())
        manager->shutdown();
}

std::shared_ptr<ns::OperationQueue> TWKLibraryFacade::libraryQueue()
{
    return ns::OperationQueue::mainQueue();
}

void TWKLibraryFacade::library(const std::shared_ptr<VoruzaLibraryComposite>&, const ns::ErrorPtr& error)
{
    // Errors from another domain or with another code are ignored here.
    if (!error || error->domain() != VoruzaLibraryErrorDomain || error->code() != VoruzaLibraryErrorSyncSuspended)
        return;
    auto manager = VoruzaLibraryManager::sharedInstance();
    // The next sync then runs with the current sign-in.
    if (manager && manager->isSyncSuspendedDueToAuthenticationError())
        manager->unsuspendSyncDueToNewAuthenticationStatus();
}

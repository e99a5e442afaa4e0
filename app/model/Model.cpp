/*
 * Holds the one shared Model and ties together app data, the user's asset context, the design
 * library and the open project. createWithStoragePath prepares storage and app data but opens no
 * asset context. That takes two steps: setupAssetContextForUserId opens one into preparedContext_,
 * and assignAssetContext puts it into use. updateAssetContextWithUserId runs both for a change of
 * user or cloud and then retires the old context. Context events are passed on to a further
 * delegate.
 */
#include "app/model/Model.h"

#include "app/model/AppData.h"
#include "app/model/AppDataConstants.h"
#include "app/model/AppSettings.h"
#include "platform/foundation/text/Scanner.h"

#include <mutex>

namespace {

// Guards only the gInstance pointer, not the model behind it.
std::mutex gInstanceMutex;
std::shared_ptr<Model> gInstance;

// The getter calls Model::instance() each time it runs, so it gives the current model and not the
// one present at registration.
const ns::ClassKeyRegistration gInstanceKey("Model", "instance", [] { return Model::instance(); });

constexpr const char kPublishedProjectKey[] = "folivoPublishedProjectKey";

} // namespace

Model::Model() = default;
Model::~Model() = default;

std::shared_ptr<Model> Model::instance()
{
    std::lock_guard lock(gInstanceMutex);
    return gInstance;
}

void Model::setInstance(std::shared_ptr<Model> model)
{
    if (instance() == model)
        return;
    auto classObject = ns::ClassObject::named("Model");
    // Both notices are sent outside the lock: an observer may call instance(), which takes the
    // same mutex, and std::mutex cannot be locked twice by one thread.
    classObject->willChangeValueForKey("instance");
    {
        std::lock_guard lock(gInstanceMutex);
        gInstance = std::move(model);
    }
    classObject->didChangeValueForKey("instance");
}

// Only a missing id becomes "DefaultUser"; an empty one stays empty.
std::string Model::userOrDefault(const std::optional<std::string>& userId)
{
    return userId.value_or("DefaultUser");
}

std::string Model::designLibraryRoot(const std::string& user) const
{
    auto storage = TWKAnyStorage::storageForDesignLibraries();
    return storage ? storage->storagePathUser(storagePath_, user) : std::string();
}

// A model is returned even when moving the storage fails, but then appData_ is still null. Callers
// must look at error, not at the returned pointer, to learn of a failure.
std::shared_ptr<Model> Model::createWithStoragePath(const std::string& storagePath, std::int32_t environment,
                                                    const std::string& clientID,
                                                    const std::optional<std::string>& userId,
                                                    const std::shared_ptr<VoruzaCloud>& cloud, ns::ErrorPtr* error)
{
    auto model = std::make_shared<Model>();
    model->storagePath_ = storagePath;
    model->environment_ = environment;
    model->clientID_ = clientID;
    std::string user = userOrDefault(userId);
    if (error)
        *error = nullptr;

    // The move comes before the conversion check, which looks at the user's path and so has to see
    // the storage in its final place.
    if (auto contexts = TWKAnyStorage::storageForAssetContext()) {
        if (auto moveError = contexts->perhapsMoveStorage(storagePath, user)) {
            if (error)
                *error = moveError;
            return model;
        }
        model->storageRequiresConversion_ =
            TWKAnyAssetContext::storageRequiresConversion(contexts->storagePathUser(storagePath, user));
    }
    if (auto libraries = TWKAnyStorage::storageForDesignLibraries()) {
        if (auto moveError = libraries->perhapsMoveStorage(storagePath, user)) {
            if (error)
                *error = moveError;
            return model;
        }
        model->voruzaLibraryFacade_ = TWKVoruzaLibraryFacade::createFacadeAtRoot(model->designLibraryRoot(user), cloud);
    }

    model->appData_ = AppData::create();
    model->appMode_ = 0;
    model->projectsScrolling_ = false;
    model->defaultBrushes_ = ns::Array::create();
    model->lastUsedLibraryBrushGuid_.clear();
    return model;
}

// Leaves the current assetContext_ untouched; the new context waits in preparedContext_ until
// assignAssetContext is called.
ns::ErrorPtr Model::setupAssetContextForUserId(const std::optional<std::string>& userId,
                                               const std::shared_ptr<VoruzaCloud>& cloud)
{
    std::string user = userOrDefault(userId);
    auto storage = TWKAnyStorage::storageForAssetContext();
    TWKAssetContextParameters parameters;
    parameters.path = storage ? storage->storagePathUser(storagePath_, user) : std::string();
    parameters.userId = user;
    parameters.environment = environment_;
    parameters.cloud = cloud;
    parameters.clientID = clientID_;
    parameters.projectType = AppDataConstants::pellocBookType();
    parameters.metadataKey = "metadata";
    parameters.syncGroupName = AppDataConstants::pellocBookSyncGroupName();
    parameters.appName = "pelloc";
    // shared_from_this needs the model to be owned by a shared_ptr already, as
    // createWithStoragePath arranges.
    parameters.delegate = std::static_pointer_cast<Model>(shared_from_this());

    ns::ErrorPtr error;
    auto context = TWKAnyAssetContext::createContextAtPath(parameters, &error);
    // A context that comes with an error is dropped. No context and no error returns null as well,
    // so a null result alone does not prove that preparedContext_ was set.
    if (context && !error) {
        if (auto root = context->rootCollection())
            root->setSortedByCreationDate(true);
        preparedContext_ = context;
    }
    return error;
}

void Model::assignAssetContext()
{
    if (!preparedContext_)
        return;
    // It may have been opened on the task operation queue; from here on the main thread uses it.
    preparedContext_->moveToCurrentThread();
    setAssetContext(std::move(preparedContext_));
    // Cleared explicitly so that a second call returns at the top and does not assign again.
    preparedContext_ = nullptr;
    // The flag found in createWithStoragePath is withdrawn once a context is in use.
    setStorageRequiresConversion(false);
}

// Returns an error if opening fails. Null means success, but also that no context came and no
// error was given; in both cases without a new context the old one, the project and the library
// stay as they were.
ns::ErrorPtr Model::updateAssetContextWithUserId(const std::optional<std::string>& userId,
                                                 const std::shared_ptr<VoruzaCloud>& cloud)
{
    std::string user = userOrDefault(userId);
    // Held here because assignAssetContext replaces assetContext_, and the old one is still needed
    // for its settings and its shutdown.
    auto oldContext = assetContext_;

    auto manager = TWKAnyAssetContextManager::instance();
    // The manager is asked first; a context is opened here only if it has none to give.
    preparedContext_ = manager ? manager->fetchAssetContextForUserID(user, cloud) : nullptr;
    if (!preparedContext_) {
        if (auto error = setupAssetContextForUserId(userId, cloud))
            return error;
        if (!preparedContext_)
            return nullptr;
    }
    assignAssetContext();

    if (oldContext) {
        std::int32_t networkState = oldContext->minimumNetworkStateForSynchronizing();
        auto kit = TWKAssetKit::shared();
        bool sameUser = oldContext->userId() == user;
        // Without a kit to compare them, the clouds count as different.
        bool otherCloud = !(kit && kit->compareCloud(cloud, oldContext->cloud()));
        // Only the same user moving to another cloud keeps the old context alive. A different
        // user, or the same user on the same cloud, leads to shutdown.
        if (sameUser && otherCloud && manager) {
            // It may still have uploads pending; the manager keeps it until they are done.
            manager->trackAssetContext(oldContext);
        } else {
            // The delegate is removed first so that shutting down sends no more events to this
            // model.
            oldContext->setDelegate(std::weak_ptr<TWKAssetContextDelegate>());
            oldContext->shutdown();
        }
        // The network limit read from the old context carries over, so the switch does not reset
        // it.
        assetContext_->setMinimumNetworkStateForSynchronizing(networkState);
    }

    // The open project and page state came from the previous context and must not outlive the
    // switch.
    setProject(nullptr);
    setPageEditState(nullptr);
    setPageContents(nullptr);

    // The library root depends on the user, so the facade is closed and built again at the new
    // path.
    if (voruzaLibraryFacade_)
        voruzaLibraryFacade_->shutdown();
    voruzaLibraryFacade_ = TWKVoruzaLibraryFacade::createFacadeAtRoot(designLibraryRoot(user), cloud);

    for (auto storage : {TWKAnyStorage::storageForAssetContext(), TWKAnyStorage::storageForDesignLibraries()})
        if (storage)
            storage->cleanStorage(storagePath_, user);
    return nullptr;
}

std::shared_ptr<TWKAnyCollectionAsset> Model::rootCollection() const
{
    return assetContext_ ? assetContext_->rootCollection() : nullptr;
}

void Model::save()
{
    if (appData_)
        appData_->save();
}

void Model::setProject(std::shared_ptr<TWKAnyProjectAsset> project)
{
    // Compared before the pointer is moved from. The two keys announced below are computed from
    // project_, so their observers need notices around the change, and only when the project
    // really differs.
    bool differs = project != project_;
    if (differs) {
        willChangeValueForKey("publishedAssetId");
        willChangeValueForKey("projectHasCompatibleFormat");
    }
    setObservedValue("project", project_, std::move(project));
    if (differs) {
        didChangeValueForKey("projectHasCompatibleFormat");
        didChangeValueForKey("publishedAssetId");
    }
}

// Null stands for no project, a deleted one, missing metadata or no entry.
ns::Value Model::publishedAssetId() const
{
    if (!project_ || project_->isDeleted())
        return {};
    auto metadata = project_->metadata();
    return metadata ? metadata->objectForKey(kPublishedProjectKey) : ns::Value();
}

// Returns true only if the metadata was changed. It does not save.
bool Model::setPublishedAssetId(const ns::Value& assetId, const std::shared_ptr<TWKAnyProjectAsset>& project)
{
    if (!project || project->isDeleted())
        return false;
    auto metadata = project->metadata();
    if (!metadata)
        return false;
    // Numbers and numeric texts compare by their integer value; a missing entry counts as 0.
    auto integer = [](const ns::Value& v) -> long long {
        const std::string* text = v.string();
        return text ? ns::stringLongLongValue(*text) : v.integerValue();
    };
    // The text "42" equals the number 42, so replacing one with the other does nothing. Null, 0
    // and a missing entry are equal too.
    if (integer(assetId) == integer(metadata->objectForKey(kPublishedProjectKey)))
        return false;
    // publishedAssetId() reads the open project only, so a change to another project sends no
    // notice.
    bool focused = project == project_;
    if (focused)
        willChangeValueForKey("publishedAssetId");
    if (assetId.isNull())
        metadata->removeObjectForKey(kPublishedProjectKey);
    else
        metadata->setObject(assetId, kPublishedProjectKey);
    if (focused)
        didChangeValueForKey("publishedAssetId");
    return true;
}

bool Model::projectHasCompatibleFormat() const
{
    if (!project_)
        return false;
    auto metadata = project_->metadata();
    // A project without metadata or without a version entry counts as the first version. The
    // version may be stored as text or as a number: "4" and 4 both give 4.
    ns::Value stored = metadata ? metadata->objectForKey(currentProjectVersionKey()) : ns::Value();
    std::int64_t version = stored.isNull()   ? firstProjectVersion()
                           : stored.string() ? ns::stringLongLongValue(*stored.string())
                                             : stored.integerValue();
    // The watercolor setting decides which version is the highest accepted. If app data or
    // settings are missing, it counts as off.
    bool watercolor = appData_ && appData_->appSettings() && appData_->appSettings()->enableWatercolor();
    std::int64_t supported = watercolor ? projectVersionWatercolor() : projectVersionNamingSchemeOne();
    return version <= supported;
}

// The keys are matched by exact text, and an unknown key gives null just as an empty property
// does.
std::shared_ptr<ns::Object> Model::objectValueForKey(const std::string& key) const
{
    if (key == "appData")
        return appData_;
    if (key == "project")
        return project_;
    if (key == "assetContext")
        return assetContext_;
    if (key == "publishProjectInProgress")
        return publishProjectInProgress_;
    if (key == "pageContents")
        return pageContentsObject_;
    if (key == "pageEditState")
        return pageEditStateObject_;
    if (key == "pageArtworkView")
        return pageArtworkViewObject_;
    return nullptr;
}

// This and the callbacks below fetch the delegate at each event; with none set the event is
// dropped.
void Model::TWKAssetContextTokenInvalid(TWKAnyAssetContext& context)
{
    if (auto delegate = contextDelegate())
        delegate->TWKAssetContextTokenInvalid(context);
}

void Model::TWKAssetContextDownloadedChanges(TWKAnyAssetContext& context,
                                             const std::shared_ptr<TWKAnyProjectAsset>& project)
{
    if (auto delegate = contextDelegate())
        delegate->TWKAssetContextDownloadedChanges(context, project);
}

void Model::TWKAssetContextQuotaExceeded(TWKAnyAssetContext& context)
{
    if (auto delegate = contextDelegate())
        delegate->TWKAssetContextQuotaExceeded(context);
}

// Byte counts go on as received, and no total is kept here.
void Model::TWKAssetContextDownloadedBytes(TWKAnyAssetContext& context, std::int64_t bytes)
{
    if (auto delegate = contextDelegate())
        delegate->TWKAssetContextDownloadedBytes(context, bytes);
}

void Model::TWKAssetContextUploadedBytes(TWKAnyAssetContext& context, std::int64_t bytes)
{
    if (auto delegate = contextDelegate())
        delegate->TWKAssetContextUploadedBytes(context, bytes);
}

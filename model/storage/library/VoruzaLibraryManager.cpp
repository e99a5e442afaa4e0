/*
 * Keeps the list of design libraries found below a root folder and drives their synchronisation. A
 * start sets the folders and session, then loads the libraries and sorts pending deletions and
 * local changes into work queues. Creating, changing or removing a library feeds the same queues,
 * and runPass works through them, one pass at a time. mutex_ covers the start state and the active
 * requests and is locked again by methods that already hold it, so it must be recursive; listLock_
 * covers the lists and queues. Locks are taken in the order library, mutex_, listLock_.
 */
#include "model/storage/library/VoruzaLibraryManager.h"

#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/library/VoruzaLibraryAnalytics.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryMerger.h"
#include "model/storage/library/VoruzaLibraryUtils.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"

#include <algorithm>

namespace {

// Home of the shared manager. made records that the default one was already asked for, so
// sharedInstance() creates it at most once until setSharedInstance() clears it.
struct Slot {
    std::mutex mutex;
    std::shared_ptr<VoruzaLibraryManager> installed;
    bool made = false;
};

Slot& slot()
{
    static auto* s = new Slot; // read by workers that may outlive main()
    return *s;
}

bool contains(const std::vector<std::string>& list, const std::string& id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// An id already in the list keeps its place, so queueing it again does not move it back.
void appendOnce(std::vector<std::string>& list, const std::string& id)
{
    if (!contains(list, id))
        list.push_back(id);
}

// Removes each occurrence of the id and does nothing when there is none.
void erase(std::vector<std::string>& list, const std::string& id)
{
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

// Matches the object itself and not its id: a second object for the same library would stay. A
// list that was never loaded remains unset and does not turn into an empty one.
void eraseLibrary(std::optional<std::vector<std::shared_ptr<VoruzaLibraryComposite>>>& list,
                  const VoruzaLibraryComposite* library)
{
    if (list)
        list->erase(std::remove_if(list->begin(), list->end(), [&](const auto& l) { return l.get() == library; }),
                    list->end());
}

} // namespace

VoruzaLibraryManager::VoruzaLibraryManager()
{
    initVars();
}

// The observer is registered by address, so it has to go before the object does.
VoruzaLibraryManager::~VoruzaLibraryManager()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (monitor_)
        monitor_->stop();
}

// Returns the installed manager, or creates one on first use and turns its sync on. A manager put
// in place by setSharedInstance() is returned as it is, with its sync switch untouched.
std::shared_ptr<VoruzaLibraryManager> VoruzaLibraryManager::sharedInstance()
{
    std::shared_ptr<VoruzaLibraryManager> made;
    {
        std::lock_guard lock(slot().mutex);
        if (slot().installed || slot().made)
            return slot().installed;
        slot().made = true;
        slot().installed = made = std::make_shared<VoruzaLibraryManager>();
    }
    // Runs after the slot's lock is released: that mutex is not recursive, so a call back into
    // sharedInstance() from here would otherwise deadlock.
    made->setSyncEnabled(true);
    return made;
}

void VoruzaLibraryManager::setSharedInstance(std::shared_ptr<VoruzaLibraryManager> manager)
{
    std::lock_guard lock(slot().mutex);
    // Clearing lets the next caller make a fresh one, as at first use.
    slot().made = manager != nullptr;
    // The move comes after the null test above, since a moved-from pointer is null and would
    // always read as cleared.
    slot().installed = std::move(manager);
}

// Serves both the constructor and shutdown(). Unset lists differ from empty ones: unset makes the
// next use load from disk, empty means that a load found nothing.
void VoruzaLibraryManager::initVars()
{
    // Everything but the sync switch, the last sync time, the period and the policy starts over.
    {
        std::lock_guard list(listLock_);
        delegates_.clear();
        libraries_.reset();
        deletedLibraries_.reset();
        libsToDelete_.clear();
        libsToLeave_.clear();
        libsPendingDelete_.clear();
        libsToPull_.clear();
        componentsToPull_.clear();
        renditionsToGenerate_.clear();
        libsToPush_.clear();
        conflictedLibs_.clear();
        inProgressPullLibs_.clear();
        inProgressPushLibs_.clear();
        libsPullDone_.clear();
        libsPushDone_.clear();
        elementsAdded_.clear();
        elementsModified_.clear();
        elementsDeleted_.clear();
        syncErrorCountsForResources_.clear();
        collaborationStateForNewLibs_.clear();
    }
    elementTypesFilter_.reset();
    autoDownloadContentTypes_.reset();
    renditionSizes_.reset();
    monitorStarted_ = false;
    monitor_.reset();
    monitorQueue_.reset();
    activePushRequests_.clear();
    activePullRequests_.clear();
    activeDownloadRequests_.clear();
    syncInProgress_ = false;
    syncAllowedByNetworkStatus_ = true;
    syncAllowedByNetworkStatusMask_ = 2;
    wasSyncInProgress_ = false;
    syncSuspendedDueToAuthenticationError_ = false;
    storageSession_.reset();
    cloud_.reset();
    // Moves on with each reset, so work that noted the number earlier can tell that the manager
    // has since been shut down.
    ++sessionId_;
    rootLibrariesURL_.reset();
    rootRenditionsURL_.reset();
}

// MARK: lifecycle

bool VoruzaLibraryManager::startWithFolder(const std::string& folder, const std::shared_ptr<VoruzaCloud>& inCloud,
                                           ns::ErrorPtr* error)
{
    if (!startWithFolderLocked(folder, inCloud, error))
        return false;
    finishStart();
    return true;
}

// Without a cloud argument the default cloud is used, but only while sync is enabled; with sync
// off, a start without a cloud is valid and works on local files alone. The check for an earlier
// start comes first, so a second start reports that even if its folder is empty.
bool VoruzaLibraryManager::startWithFolderLocked(const std::string& folder, const std::shared_ptr<VoruzaCloud>& inCloud,
                                                 ns::ErrorPtr* error)
{
    std::lock_guard lock(mutex_);
    if (rootLibrariesURL_ || cloud_)
        return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorAlreadyStarted);
    auto cloud = inCloud;
    if (!cloud && syncEnabled_)
        if (auto clouds = VoruzaCloudManager::sharedManager())
            cloud = clouds->defaultCloud();
    if (folder.empty() || (!cloud && syncEnabled_))
        return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorBadArgument);
    cloud_ = cloud;
    if (cloud_) {
        cloud_->setUpService(4);
        // The cast gives null when the service's session is of another type; the start still goes
        // on, with cloud_ set and no storage session.
        storageSession_ = std::dynamic_pointer_cast<VoruzaStorageSession>(cloud_->sessionForService(4));
    }
    return startLocked(folder, error);
}

// The variant for a caller that brings its own session; cloud_ stays unset. Here the arguments are
// checked before the earlier start is, so a bad folder is reported first.
bool VoruzaLibraryManager::startWithFolderAndStorageSession(const std::optional<std::string>& folder,
                                                            const std::shared_ptr<VoruzaStorageSession>& session,
                                                            ns::ErrorPtr* error)
{
    {
        std::lock_guard lock(mutex_);
        if (!folder || folder->empty() || (!session && syncEnabled_))
            return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorBadArgument);
        if (rootLibrariesURL_ || storageSession_)
            return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorAlreadyStarted);
        storageSession_ = session;
        if (!startLocked(*folder, error))
            return false;
    }
    // Called once the scope above has released mutex_, because loading the libraries takes their
    // locks, which must come before it.
    finishStart();
    return true;
}

void VoruzaLibraryManager::finishStart()
{
    // The list is read before the monitor is set up, so that its first poll finds it; reading it takes the
    // libraries' locks, which come before the manager's.
    ensureLibrariesLoaded(ListLoad::IfMissing);
    bool haveDelegates;
    {
        std::lock_guard list(listLock_);
        haveDelegates = !delegates_.empty();
    }
    // With no delegate registered yet, a start leaves the monitor alone.
    if (haveDelegates)
        initializeMonitor();
}

bool VoruzaLibraryManager::startLocked(const std::string& folder, ns::ErrorPtr* error)
{
    if (!createFolders(folder, error)) {
        // A start that could not make its folders leaves nothing behind, so the next one can succeed.
        rootLibrariesURL_.reset();
        rootRenditionsURL_.reset();
        cloud_.reset();
        storageSession_.reset();
        return false;
    }
    return true;
}

// Sets each root path before creating its folder, so a failure can leave a path behind;
// startLocked() clears both. The callers' error gets the root folder as detail and the file error
// as cause.
bool VoruzaLibraryManager::createFolders(const std::string& rootFolder, ns::ErrorPtr* error)
{
    auto files = ns::FileManager::defaultManager();
    ns::ErrorPtr folderError;
    rootLibrariesURL_ = ns::path::appendingComponent(rootFolder, "libraries");
    if (!files->createDirectoryAtPath(*rootLibrariesURL_, true, &folderError))
        return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorFolderCreation, folderError, rootFolder);
    rootRenditionsURL_ = ns::path::appendingComponent(rootFolder, "renditions");
    if (!files->createDirectoryAtPath(*rootRenditionsURL_, true, &folderError))
        return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorFolderCreation, folderError, rootFolder);
    // The marker is written only after the flags were cleared, so that walk over the whole folder
    // is done once per root folder and repeated at later starts only while it fails.
    const std::string marker = ns::path::appendingComponent(rootFolder, "clear");
    if (!files->fileExistsAtPath(marker)) {
        // Best effort: files copied in read-only would otherwise stay so for good; the next start tries again.
        ns::ErrorPtr clearError;
        if (VoruzaStorageFileUtils::recursivelyClearAnyReadOnlyFlagsInDirectory(rootFolder, &clearError)) {
            if (!files->writeData(ns::Data(), marker, false))
                ns::logDebug("Marker " + marker + " not written; the flags are cleared again next start");
        } else
            ns::logWarning("Read-only flags below " + rootFolder +
                           " not cleared: " + (clearError ? clearError->localizedDescription() : std::string()));
    }
    return true;
}

// The root path doubles as the started flag: a start sets it, and a failed start or a shutdown
// resets it.
bool VoruzaLibraryManager::isStarted()
{
    std::lock_guard lock(mutex_);
    return rootLibrariesURL_.has_value();
}

// Drops everything at once, registered delegates included, and leaves the manager ready for
// another start. Files on disk are not removed.
void VoruzaLibraryManager::shutdown()
{
    std::lock_guard lock(mutex_);
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    stopMonitor();
    cancelActivePulls();
    cancelActivePushes();
    cancelActiveDownloads();
    endSyncTaskLocked();
    // Has to come last: it empties the request maps and resets the monitor and session, which the
    // steps above are there to wind down.
    initVars();
}

// The polite form of shutdown(): it refuses while a delegate is registered and then changes
// nothing. mutex_ is held from the check to the end, and shutdown() locks it a second time.
bool VoruzaLibraryManager::shutdownWithError(ns::ErrorPtr* error)
{
    std::lock_guard lock(mutex_);
    bool registered;
    {
        std::lock_guard list(listLock_);
        registered = !delegates_.empty();
    }
    if (registered)
        return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorDelegatesRegistered);
    shutdown();
    return true;
}

void VoruzaLibraryManager::removeLocalLibraryFilesInRootFolder(const std::string& rootFolder, ns::ErrorPtr* error)
{
    VoruzaLibraryUtils::removeLocalLibraryFilesInRootFolder(rootFolder, error);
}

std::shared_ptr<VoruzaStorageSession> VoruzaLibraryManager::getStorageSession()
{
    std::lock_guard lock(mutex_);
    return storageSession_;
}

std::shared_ptr<VoruzaCloud> VoruzaLibraryManager::cloud()
{
    std::lock_guard lock(mutex_);
    return cloud_;
}

std::optional<std::string> VoruzaLibraryManager::rootLibrariesURL()
{
    std::lock_guard lock(mutex_);
    return rootLibrariesURL_;
}

std::optional<std::string> VoruzaLibraryManager::rootRenditionsURL()
{
    std::lock_guard lock(mutex_);
    return rootRenditionsURL_;
}

// Before a start the root counts as an empty text, so the result is then no path inside the
// libraries folder.
std::string VoruzaLibraryManager::pathToLibrary(const std::string& folderName)
{
    return ns::path::appendingComponent(rootLibrariesURL().value_or(""), folderName);
}

// Read without mutex_, so workers can compare it at any moment without waiting for a running pass.
std::uint64_t VoruzaLibraryManager::sessionId() const
{
    return sessionId_.load();
}

// MARK: the library list

std::vector<VoruzaLibraryManager::LoadedLibrary> VoruzaLibraryManager::loadLibraries(const std::string& root)
{
    // Works on the given root alone and touches no member, so it can run without the manager's
    // locks. A folder that cannot be listed gives an empty result.
    std::vector<LoadedLibrary> loaded;
    auto names = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(root);
    if (!names)
        return loaded;
    for (const std::string& name : *names) {
        // Hidden entries are no libraries.
        if (name.empty() || name[0] == '.')
            continue;
        // A folder that does not open as a library, has another manifest version or lacks a
        // composite is passed over without an error, so one bad folder does not stop the rest from
        // loading.
        auto library = VoruzaLibraryComposite::libraryWithPath(ns::path::appendingComponent(root, name), nullptr);
        if (!library || library->getVersion() != VoruzaLibraryManifestVersion || !library->dcxComposite())
            continue;
        // State and collaboration are read now, while no manager lock is held, because
        // installLibrariesLocked() runs under both locks.
        loaded.push_back({library, library->currentState(), library->collaboration()});
    }
    return loaded;
}

// Needs mutex_ and listLock_ held. The live list is rebuilt from scratch, but the deleted list is
// kept and only added to, since it may hold libraries whose removal is still under way.
void VoruzaLibraryManager::installLibrariesLocked(const std::vector<LoadedLibrary>& loaded)
{
    libraries_.emplace();
    if (!deletedLibraries_)
        deletedLibraries_.emplace();
    for (const auto& [library, state, collaboration] : loaded) {
        if (state == std::string(VoruzaDCXAssetStatePendingDelete)) {
            // Compared by id, because a reload can bring a different object for a library that is
            // already listed as deleted.
            if (std::none_of(deletedLibraries_->begin(), deletedLibraries_->end(),
                             [id = library->libraryId()](const LibraryPtr& l) { return l->libraryId() == id; }))
                deletedLibraries_->push_back(library);
            // Leaving or pushing is how the deletion reaches the server.
            appendOnce(collaboration == 2 ? libsToLeave_ : libsToPush_, library->libraryId());
        } else {
            // A pending deletion never gets here, so it is hidden from libraries() although
            // libraryWithId() still finds it.
            libraries_->push_back(library);
        }
        // Changes saved before the last exit are queued again. For example, a modified library
        // joins libraries_ and libsToPush_, while one pending deletion with collaboration 2 joins
        // deletedLibraries_ and libsToLeave_.
        if (state == std::string(VoruzaDCXAssetStateModified))
            appendOnce(libsToPush_, library->libraryId());
    }
}

// Checks, loads without locks, then checks again before installing. Two threads may both load, but
// with IfMissing the second finds the list set and discards its own. Does nothing before a start.
void VoruzaLibraryManager::ensureLibrariesLoaded(ListLoad load)
{
    std::optional<std::string> root;
    {
        std::lock_guard lock(mutex_);
        std::lock_guard list(listLock_);
        if (!rootLibrariesURL_ || (libraries_ && load == ListLoad::IfMissing))
            return;
        root = rootLibrariesURL_;
    }
    // Reading a library takes its lock, which comes before both of the manager's: none is held meanwhile.
    auto loaded = loadLibraries(*root);
    std::lock_guard lock(mutex_);
    std::lock_guard list(listLock_);
    // A shutdown, a new start or another load may have come in between; the list that stands then is kept.
    if (rootLibrariesURL_ != root || (libraries_ && load == ListLoad::IfMissing))
        return;
    installLibrariesLocked(loaded);
}

// None means that there is no list because the manager is not started; an empty list means started
// without libraries. libraries() gives an empty list for both.
std::optional<std::vector<VoruzaLibraryManager::LibraryPtr>> VoruzaLibraryManager::librariesIfStarted()
{
    ensureLibrariesLoaded(ListLoad::IfMissing);
    std::lock_guard lock(mutex_);
    std::lock_guard list(listLock_);
    return libraries_;
}

std::vector<VoruzaLibraryManager::LibraryPtr> VoruzaLibraryManager::libraries()
{
    return librariesIfStarted().value_or(std::vector<LibraryPtr>{});
}

// Reads the folder again even when a list is loaded, so folders that appeared or went since then
// are taken into account.
std::vector<VoruzaLibraryManager::LibraryPtr> VoruzaLibraryManager::refreshLibraries()
{
    ensureLibrariesLoaded(ListLoad::Again);
    std::lock_guard lock(mutex_);
    std::lock_guard list(listLock_);
    return libraries_.value_or(std::vector<LibraryPtr>{});
}

VoruzaLibraryManager::LibraryPtr VoruzaLibraryManager::libraryWithId(const std::string& libraryId)
{
    ensureLibrariesLoaded(ListLoad::IfMissing);
    std::lock_guard lock(mutex_);
    std::lock_guard list(listLock_);
    // Live libraries are searched first, then those deleted here but not yet gone from the server.
    // A caller can thus get a library that libraries() no longer shows.
    for (const auto* source : {&libraries_, &deletedLibraries_})
        if (*source)
            for (const auto& library : **source)
                if (library->libraryId() == libraryId)
                    return library;
    return nullptr;
}

// Picks the oldest library that was not shared with the user. It does not load the list, so it
// gives null until something else has. With equal times the earlier entry stays: for 300, 100, 100
// the second is chosen.
VoruzaLibraryManager::LibraryPtr VoruzaLibraryManager::getDefaultLibrary()
{
    std::lock_guard list(listLock_);
    if (!libraries_)
        return nullptr;
    LibraryPtr chosen;
    for (const auto& library : *libraries_) {
        if (library->collaboration() == 2)
            continue;
        if (!chosen || library->created() < chosen->created())
            chosen = library;
    }
    return chosen;
}

VoruzaLibraryManager::LibraryPtr VoruzaLibraryManager::newLibraryWithName(const std::string& name, ns::ErrorPtr* error)
{
    LibraryPtr library;
    if (!isStarted()) {
        VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorNotStarted);
    } else {
        // Loads the existing list first, so that the new library joins it; otherwise there would
        // be no list to add it to.
        ensureLibrariesLoaded(ListLoad::IfMissing);
        library = VoruzaLibraryComposite::libraryWithName(name, error);
        if (library) {
            std::lock_guard lock(mutex_);
            std::lock_guard list(listLock_);
            // Loading may already have found the new folder; a shutdown meanwhile left no list to join.
            if (libraries_ && std::find(libraries_->begin(), libraries_->end(), library) == libraries_->end() &&
                std::none_of(libraries_->begin(), libraries_->end(),
                             [id = library->libraryId()](const LibraryPtr& l) { return l->libraryId() == id; }))
                libraries_->push_back(library);
        }
        // Its first commit may have reached a pass before it was listed here, and the pass dropped it.
        // A refused name (blank) made no library to push.
        if (library)
            queueLibraryForPush(library->libraryId());
        // Queueing may already have started a pass, in which case the flag keeps this from asking
        // for another. It also runs when the library was refused, which then just gives waiting
        // work a chance.
        std::lock_guard lock(mutex_);
        if (shouldSyncOnCommit() && !syncInProgress_)
            doPushAndPull(false, false);
    }
    // Failures are tracked as well, with a null library.
    VoruzaLibraryAnalyticsReporter::trackAction(VoruzaAnalyticsEventLibraryCreate, library, nullptr, nullptr, nullptr,
                                                nullptr);
    return library;
}

bool VoruzaLibraryManager::deleteLibraryWithId(const std::string& libraryId, ns::ErrorPtr* error)
{
    return removeLibraryWithId(libraryId, false, error);
}

bool VoruzaLibraryManager::leaveSharedLibraryWithId(const std::string& libraryId, ns::ErrorPtr* error)
{
    return removeLibraryWithId(libraryId, true, error);
}

// Shared body of deleting and leaving. An unknown id fails with the same code as a library of the
// wrong kind.
bool VoruzaLibraryManager::removeLibraryWithId(const std::string& libraryId, bool leave, ns::ErrorPtr* error)
{
    if (!isStarted())
        return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorNotStarted);
    // Only libraries shared with the user can be left, and only the others deleted.
    auto library = libraryWithId(libraryId);
    // Collaboration 2 marks a library shared with the user. With it, leave = false compares true
    // with false and is refused, while leave = true passes; with any other value it is the
    // reverse.
    if (!library || (library->collaboration() == 2) != leave)
        return VoruzaLibraryUtils::setError(error,
                                            leave ? VoruzaLibraryErrorLeaveNotShared : VoruzaLibraryErrorDeleteShared);
    ns::ErrorPtr ownError;
    // Gives the report below an error to read even when the caller passed no place for one.
    ns::ErrorPtr* slotError = error ? error : &ownError;
    bool removed = deleteLibrary(library, true, slotError);
    {
        // Needed for leaving above all: queueing a leave starts no pass by itself, while queueing
        // a push does.
        std::lock_guard lock(mutex_);
        if (shouldSyncOnCommit() && !syncInProgress_)
            doPushAndPull(false, false);
    }
    VoruzaLibraryAnalyticsReporter::trackAction(VoruzaAnalyticsEventLibraryDelete, library, nullptr, nullptr, nullptr,
                                                *slotError);
    return removed;
}

// Removes the local library and, if asked, arranges for the server to hear of it. A null library
// counts as already deleted and succeeds.
bool VoruzaLibraryManager::deleteLibrary(const LibraryPtr& library, bool removeFromServer, ns::ErrorPtr* error)
{
    if (!isStarted())
        return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorNotStarted);
    if (!library)
        return true;
    // Local removal only: the library's lock is held throughout, as deleteLibraryLocked()
    // requires, and nothing is queued.
    if (!removeFromServer) {
        StLibraryLocker locker(*library);
        return deleteLibraryLocked(library, error);
    }
    const std::string libraryId = library->libraryId();
    auto composite = library->dcxComposite();
    // A bound composite is known to the server, so the library moves to the deleted list and stays
    // reachable by id while the queued leave or push is pending.
    if (composite && composite->isBound()) {
        {
            std::lock_guard list(listLock_);
            if (!deletedLibraries_)
                deletedLibraries_.emplace();
            if (std::find(deletedLibraries_->begin(), deletedLibraries_->end(), library) == deletedLibraries_->end())
                deletedLibraries_->push_back(library);
        }
        if (library->collaboration() == 2)
            queueLibraryForLeave(libraryId);
        else
            queueLibraryForPush(libraryId);
    } else {
        // Never on the server: nothing is left to tell it.
        std::lock_guard list(listLock_);
        for (auto* queue : {&libsToPull_, &libsToPush_, &conflictedLibs_, &libsToDelete_, &libsPendingDelete_})
            erase(*queue, libraryId);
        // Entries are dropped under the composite's id and the library's; erasing a key that is
        // not there does nothing.
        if (composite && composite->compositeId())
            componentsToPull_.erase(*composite->compositeId());
        componentsToPull_.erase(libraryId);
        eraseLibrary(deletedLibraries_, library.get());
    }
    bool deleted = library->deleteLibraryWithError(error);
    std::lock_guard list(listLock_);
    // The library leaves the live list even when deleting its files failed; the result and the
    // error tell the caller about that.
    eraseLibrary(libraries_, library.get());
    return deleted;
}

// The caller holds the library's lock. listLock_ is taken twice, briefly, and is free while the
// files are deleted, so other threads can go on using the lists.
bool VoruzaLibraryManager::deleteLibraryLocked(const LibraryPtr& library, ns::ErrorPtr* error)
{
    // The binding is the composite's branch state, which the library's own commits write under its lock.
    if (auto composite = library->dcxComposite())
        composite->resetBinding();
    {
        std::lock_guard list(listLock_);
        eraseLibrary(deletedLibraries_, library.get());
    }
    bool deleted = library->deleteLibraryWithErrorLocked(error);
    std::lock_guard list(listLock_);
    eraseLibrary(libraries_, library.get());
    return deleted;
}

// Only takes the library out of the live list, by id. Its files, its queue entries and the deleted
// list stay as they are.
void VoruzaLibraryManager::removeLibrary(const std::string& libraryId)
{
    std::lock_guard list(listLock_);
    if (libraries_)
        libraries_->erase(std::remove_if(libraries_->begin(), libraries_->end(),
                                         [&](const LibraryPtr& l) { return l->libraryId() == libraryId; }),
                          libraries_->end());
}

// Compares the current branch with the last committed one, tells the delegates about each element
// added, updated or removed, and then queues the library for a push. The push is queued even when
// there is no composite to compare.
void VoruzaLibraryManager::libraryChanged(const LibraryPtr& library)
{
    if (!library)
        return;
    auto composite = library->dcxComposite();
    std::optional<std::vector<std::string>> types;
    {
        // The filter is copied so that listLock_ is free while delegates are told; they may well
        // call back into the manager.
        std::lock_guard list(listLock_);
        types = elementTypesFilter_;
    }
    using Message = VoruzaLibraryDelegateMessage;
    // The callbacks hold the library by reference, so they may be used only until this method
    // returns.
    auto tell = [this, &library](Message message) {
        return [this, &library, message](const std::string& elementId, const std::string& elementType) {
            sendDelegateMessageWithElement(message, library, elementId, elementType);
            return true;
        };
    };
    if (composite)
        VoruzaLibraryMerger::determineChangesInBranch(composite, composite->current(), library->lastCommittedBranch(),
                                                      tell(Message::ElementWasAdded), tell(Message::ElementWasUpdated),
                                                      tell(Message::ElementWasRemoved), types);
    queueLibraryForPush(library->libraryId());
}

// MARK: work queues

void VoruzaLibraryManager::queueLibraryForPull(const std::string& libraryId)
{
    std::lock_guard lock(mutex_);
    std::lock_guard list(listLock_);
    if (activePullRequests_.count(libraryId) || contains(libsToPull_, libraryId) ||
        contains(conflictedLibs_, libraryId) || contains(libsToLeave_, libraryId))
        return;
    libsToPull_.push_back(libraryId);
}

// A pull, running or queued, goes before a push, and a library in conflict or being left is not
// pushed; in these cases the request is dropped. Otherwise it may start a pass at once if syncing
// on commit is on.
void VoruzaLibraryManager::queueLibraryForPush(const std::string& libraryId)
{
    std::lock_guard lock(mutex_);
    {
        std::lock_guard list(listLock_);
        if (activePullRequests_.count(libraryId) || activePushRequests_.count(libraryId) ||
            contains(libsToPull_, libraryId) || contains(conflictedLibs_, libraryId) ||
            contains(libsToLeave_, libraryId))
            return;
        // The latest change goes to the front: with A, B queued, a new push of B gives B, A.
        // Erasing first keeps the id from appearing twice.
        erase(libsToPush_, libraryId);
        libsToPush_.insert(libsToPush_.begin(), libraryId);
    }
    if (shouldSyncOnCommit() && !syncInProgress_)
        doPushAndPull(false, false);
}

// Leaving outranks deleting: a queued leave makes this a no-op, and queueLibraryForLeave() in turn
// removes a queued delete. Other work for the library is dropped, as there is no use in syncing
// what is about to go.
void VoruzaLibraryManager::queueLibraryForDelete(const std::string& libraryId)
{
    std::lock_guard list(listLock_);
    if (contains(libsToLeave_, libraryId))
        return;
    for (auto* queue : {&libsToPull_, &libsToPush_, &conflictedLibs_, &libsPendingDelete_})
        erase(*queue, libraryId);
    componentsToPull_.erase(libraryId);
    libsToDelete_.push_back(libraryId);
}

// Clears the library's other work and starts no pass; the entry waits until something calls
// doPushAndPull().
void VoruzaLibraryManager::queueLibraryForLeave(const std::string& libraryId)
{
    std::lock_guard list(listLock_);
    for (auto* queue : {&libsToPull_, &libsToPush_, &conflictedLibs_, &libsPendingDelete_, &libsToDelete_})
        erase(*queue, libraryId);
    componentsToPull_.erase(libraryId);
    libsToLeave_.push_back(libraryId);
}

VoruzaLibraryManager::WorkQueues VoruzaLibraryManager::workQueues()
{
    std::lock_guard list(listLock_);
    // The braces fill the fields by position, so the order here must match the declaration of
    // WorkQueues. One lock spans all the copies, so they show a single moment.
    WorkQueues queues{libsToPull_, libsToPush_, libsToDelete_, libsToLeave_, libsPendingDelete_, conflictedLibs_, {}};
    if (deletedLibraries_)
        for (const auto& library : *deletedLibraries_)
            queues.deletedLibraries.push_back(library->libraryId());
    return queues;
}

// Asks for a pass. When syncing is not possible, only a call with lookForMoreWork tells the
// delegates; one made after a commit gives up quietly and leaves its work queued.
void VoruzaLibraryManager::doPushAndPull(bool lookForMoreWork, bool doFullCheckForComponents)
{
    ns::ErrorPtr error;
    if (!canSyncWithError(&error)) {
        if (lookForMoreWork) {
            sendDelegateMessageWithLibraryAndError(VoruzaLibraryDelegateMessage::OnSyncError, nullptr, error);
            sendDelegateMessage(VoruzaLibraryDelegateMessage::SyncFinished);
        }
        return;
    }
    std::shared_ptr<ns::OperationQueue> queue;
    {
        std::lock_guard lock(mutex_);
        // The local copy keeps the queue alive if a shutdown resets the member in the meantime.
        queue = monitorQueue_;
    }
    // A waiting operation must not keep the manager alive; if the manager is gone by the time it
    // runs, it does nothing. Without a queue the pass runs on the caller's thread instead.
    std::weak_ptr<VoruzaLibraryManager> weak = weak_from_this();
    if (queue)
        queue->addOperationWithBlock([weak, lookForMoreWork, doFullCheckForComponents] {
            if (auto manager = weak.lock())
                manager->runPass(lookForMoreWork, doFullCheckForComponents);
        });
    else
        runPass(lookForMoreWork, doFullCheckForComponents);
}

void VoruzaLibraryManager::runPass(bool lookForMoreWork, bool doFullCheckForComponents)
{
    std::lock_guard lock(mutex_);
    // Checked again here because several operations can be queued before the first of them runs;
    // the later ones then end at once.
    if (syncInProgress_)
        return;
    if (doFullCheckForComponents)
        (void)checkComponentsToPullForAllUnchangedLibraries(); // what it starts keeps the pass running
    bool nothingQueued;
    {
        std::lock_guard list(listLock_);
        nothingQueued = libsToPush_.empty() && libsToPull_.empty() && libsToDelete_.empty() &&
                        conflictedLibs_.empty() && libsToLeave_.empty();
    }
    // libsPendingDelete_ is not among the queues tested, so entries there do not start a pass
    // alone. Requests still active do let it go on, even with empty queues.
    if (nothingQueued && activePullRequests_.empty() && activePushRequests_.empty()) {
        // A routine look that finds nothing still counts as a finished sync, so the time is noted,
        // in seconds, and the delegates are told. A commit's pass ends silently.
        if (lookForMoreWork) {
            lastSyncTime_ = VoruzaLibraryUtils::getCurrentTimeInMilliseconds() / 1000.0;
            sendDelegateMessage(VoruzaLibraryDelegateMessage::SyncFinished);
            endSyncTaskLocked();
        }
        return;
    }
    // Set before any work starts, so that whatever gets queued during the steps below does not
    // open a second pass. Removals come first, then uploads, then downloads, and the check for
    // completion follows once all have had their turn.
    syncInProgress_ = true;
    deletePendingLibraries();
    leavePendingLibraries();
    uploadChangedLibraries();
    downloadUpdatedLibraries(true);
    downloadUpdatedLibraries(false);
    checkSyncComplete(false);
}

// MARK: reports

void VoruzaLibraryManager::reportElementUsed(const LibraryPtr& library,
                                             const std::shared_ptr<VoruzaLibraryElement>& element,
                                             const std::shared_ptr<VoruzaLibraryRepresentation>& representation,
                                             const std::string& operationType)
{
    // The properties stay null when there is no operation type, so the report carries no empty
    // "opType" entry.
    ns::DictionaryPtr properties;
    if (!operationType.empty())
        properties = ns::Dictionary::create({{"opType", ns::Value(operationType)}});
    VoruzaLibraryAnalyticsReporter::trackAction(VoruzaAnalyticsEventLibraryElementUse, library, element, representation,
                                                properties, nullptr);
}

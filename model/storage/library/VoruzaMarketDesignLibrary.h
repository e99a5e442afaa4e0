/*
 * Declares one object with three roles: a small interface to start, sync and shut down the
 * libraries, the delegate a library manager calls back, and a transfer session that hands its
 * requests on. The first two roles share the folders, the queue and the flags at the end of the
 * class. The transfer role needs the storage session, and so depends on which cloud is in use.
 * Callers may use it from several threads, which is why the state is split between a mutex and
 * atomic flags.
 */
#pragma once

#include "model/storage/VoruzaDCXTransferSessionProtocol.h"
#include "model/storage/library/VoruzaLibraryManager.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Naming these two types is enough for shared pointers in declarations; code that calls into them
// needs their full headers.
class VoruzaCloud;
class VoruzaStorageSession;

// As inline constants these have one definition across all the sources that include the header, so
// no source file has to define them.
inline constexpr const char VoruzaMarketDesignLibrarySyncStartedNotification[] =
    "VoruzaMarketDesignLibrarySyncStartedNotification";
inline constexpr const char VoruzaMarketDesignLibrarySyncFinishedNotification[] =
    "VoruzaMarketDesignLibrarySyncFinishedNotification";
// The user hash the local files were last set up for.
inline constexpr const char VoruzaMarketDesignLibraryUserDefaultsKey[] = "DesignLibUserID";

// The cloud kit's own way into the design libraries, for its market screens: it starts the manager for the
// signed-in user in a per-user folder when nobody else did, listens as a delegate, turns sync start and
// finish into notifications, and forwards the composite transfer requests to its cloud's storage session.
class VoruzaMarketDesignLibrary : public VoruzaLibraryDelegate,
                                  public VoruzaDCXTransferSessionProtocol,
                                  public std::enable_shared_from_this<VoruzaMarketDesignLibrary> {
public:
    static std::shared_ptr<VoruzaMarketDesignLibrary> sharedDesignLibrary();
    // While this runs the object has no strong owner left, so a weak pointer to it can no longer
    // be locked and the manager has to be given the raw pointer instead.
    ~VoruzaMarketDesignLibrary() override;

    // The cloud set, else the cloud manager's default, which is then kept.
    std::shared_ptr<VoruzaCloud> cloud();
    void setCloud(std::shared_ptr<VoruzaCloud> cloud);
    std::shared_ptr<VoruzaStorageSession> storageSession();

    bool startup();
    // Leaves the manager, and shuts it down when this facade started it.
    void shutdown();
    void sync();
    std::vector<std::shared_ptr<VoruzaLibraryComposite>> libraries();
    std::shared_ptr<VoruzaLibraryComposite> createLibraryWithName(const std::string& name, ns::ErrorPtr* error);
    void deleteLibrary(const std::shared_ptr<VoruzaLibraryComposite>& library, ns::ErrorPtr* error);
    void userLoggedOut();
    void clearLocalFiles();
    // "com.voruza.qj.designLibrary" and the account id, MD5 in lower-case hexadecimal.
    static std::string hashID(const std::string& accountId);

    // Only a flag: setting it loads nothing and tells nobody.
    bool librariesLoaded() const { return librariesLoaded_; }
    void setLibrariesLoaded(bool loaded) { librariesLoaded_ = loaded; }
    bool startedBySDK() const { return startedBySDK_; }
    // Changes the record alone; the manager is neither started nor stopped by it.
    void setStartedBySDK(bool started) { startedBySDK_ = started; }
    // Returned by value, so the caller's copy stays valid when another thread sets a new folder;
    // it is empty when there is no root.
    std::optional<std::string> rootFolder();
    void setRootFolder(std::optional<std::string> folder);
    // The folder the manager was started on: the root, or the cloud's folder inside it.
    std::optional<std::string> startedFolder();

    // VoruzaLibraryDelegate
    std::shared_ptr<ns::OperationQueue> libraryQueue() override;
    // Null, not an empty list: this delegate supplies no filter at all, and a caller has to test
    // the pointer before reading through it.
    std::shared_ptr<std::vector<std::string>> assetDownloadLibraryFilter() override { return nullptr; }
    // This and syncOnCommit read an atomic and take no lock, so the manager can ask from any
    // thread, even while mutex_ is held. Both start as false.
    bool autoSyncDownloadedAssets() override { return autoSyncDownloadedAssets_; }
    bool syncOnCommit() override { return syncOnCommit_; }
    void syncStarted() override;
    void syncFinished() override;

    // VoruzaDCXTransferSessionProtocol, each forwarded to the storage session unchanged.
    OptString getSyncGroupNameForComposite(const CompositePtr& composite) override;
    [[nodiscard]] bool createComposite(const CompositePtr& composite, bool overwriteExisting, long requestPriority,
                                       ns::ErrorPtr* withError) override;
    // Where an operation has two overloads, the one with a handler queue returns a request and
    // reports to its handler, while the one ending in an error pointer gives the outcome as its
    // return value.
    RequestPtr deleteComposite(const CompositePtr& composite, long requestPriority, const Queue& handlerQueue,
                               CompositeHandler completionHandler) override;
    [[nodiscard]] bool deleteComposite(const CompositePtr& composite, long requestPriority,
                                       ns::ErrorPtr* withError) override;
    RequestPtr leaveSharedComposite(const CompositePtr& composite, long requestPriority, const Queue& handlerQueue,
                                    CompositeHandler completionHandler) override;
    [[nodiscard]] bool leaveSharedComposite(const CompositePtr& composite, long requestPriority,
                                            ns::ErrorPtr* withError) override;
    ItemPtr resourceForManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite) override;
    RequestPtr updateManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite, bool overwriteExisting,
                              long requestPriority, const Queue& handlerQueue,
                              ManifestHandler completionHandler) override;
    ManifestPtr updateManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite, bool overwriteExisting,
                               long requestPriority, ns::ErrorPtr* withError) override;
    RequestPtr getHeaderInfoForManifestOfComposite(const CompositePtr& composite, long requestPriority,
                                                   const Queue& handlerQueue,
                                                   ManifestResourceHandler completionHandler) override;
    ItemPtr getHeaderInfoForManifestOfComposite(const CompositePtr& composite, long requestPriority,
                                                ns::ErrorPtr* withError) override;
    ManifestPtr getManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite, long requestPriority,
                            ns::ErrorPtr* withError) override;
    // From here down the component calls exist only in the handler form, so there is no return
    // value that tells whether a transfer succeeded.
    RequestPtr uploadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                               const OptString& fromPath, bool componentIsNew, long requestPriority,
                               const Queue& handlerQueue, ComponentHandler completionHandler) override;
    RequestPtr downloadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                 const OptString& toPath, long requestPriority, const Queue& handlerQueue,
                                 ComponentHandler completionHandler) override;
    RequestPtr downloadFromHref(const std::string& href, const ComponentPtr& toComponent,
                                const CompositePtr& ofComposite, const OptString& withPath, long requestPriority,
                                const Queue& handlerQueue, ComponentHandler completionHandler) override;
    RequestPtr deleteComponent(const ComponentPtr& component, const CompositePtr& ofComposite, long requestPriority,
                               const Queue& handlerQueue, ComponentHandler completionHandler) override;
    RequestPtr uploadServerAssetWithHref(const std::string& href, const ComponentPtr& toComponent,
                                         const CompositePtr& ofComposite, bool componentIsNew, long requestPriority,
                                         const Queue& handlerQueue, ComponentHandler completionHandler) override;

    // Public so that std::make_shared can reach it. An instance that no shared pointer owns cannot
    // give out shared_from_this(), which then throws std::bad_weak_ptr.
    VoruzaMarketDesignLibrary() = default;

private:
    // A hash made by hashID is 32 characters from 0-9 and a-f, so it can stand as a single path
    // component without escaping.
    std::string userFolder(const std::string& hash) const;
    void observeLogout();

    // Not recursive: a method that holds it must not call another one that locks it, nor call into
    // the manager if that could come back through such a delegate method.
    std::mutex mutex_;
    std::shared_ptr<VoruzaCloud> cloud_;
    // The shared pointers and optional strings here are not atomic, so reading one while another
    // thread replaces it needs a lock.
    std::optional<std::string> rootFolder_;
    std::optional<std::string> startedFolder_;
    std::shared_ptr<ns::OperationQueue> libraryQueue_;
    // Each flag is atomic by itself only; two of them read one after the other may not belong to
    // the same moment.
    std::atomic<bool> syncOnCommit_{false};
    std::atomic<bool> autoSyncDownloadedAssets_{false};
    std::atomic<bool> librariesLoaded_{false};
    std::atomic<bool> startedBySDK_{false};
};

#pragma once

#include "model/storage/library/VoruzaLibraryConstants.h"
#include "platform/foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
}
class VoruzaCloud;
class VoruzaDCXComposite;
class VoruzaLibraryComposite;
class VoruzaLibraryElement;
class VoruzaLibraryRepresentation;
class VoruzaNetworkHTTPRequest;
class VoruzaStorageSession;

// What a delegate asks of the manager at start-up.
class VoruzaLibraryDelegateStartupOptions {
public:
    const std::vector<std::string>& elementTypesFilter() const { return elementTypesFilter_; }
    void setElementTypesFilter(std::vector<std::string> types) { elementTypesFilter_ = std::move(types); }

private:
    std::vector<std::string> elementTypesFilter_;
};

// Told of the manager's syncs, on the delegate's own queue.
class VoruzaLibraryDelegate {
public:
    virtual ~VoruzaLibraryDelegate() = default;
    virtual std::shared_ptr<ns::OperationQueue> libraryQueue() = 0;
    // Which libraries' assets download; null for all.
    virtual std::shared_ptr<std::vector<std::string>> assetDownloadLibraryFilter() = 0;
    virtual bool autoSyncDownloadedAssets() = 0;
    virtual bool syncOnCommit() = 0;
    virtual void syncStarted() {}
    virtual void syncFinished() {}
    virtual void libraryWasUpdated(const std::shared_ptr<VoruzaLibraryComposite>& /*library*/) {}
    virtual void libraryWasDeleted(const std::string& /*libraryId*/) {}
    virtual void libraryWasUnshared(const std::string& /*libraryId*/, const std::string& /*libraryName*/) {}
    virtual void library(const std::shared_ptr<VoruzaLibraryComposite>& /*library*/,
                         const ns::ErrorPtr& /*onSyncError*/)
    {
    }
};

// The process's design-library manager as its callers see it. The design-library subsystem installs the
// real one; until then there is none.
class VoruzaLibraryManager {
public:
    virtual ~VoruzaLibraryManager() = default;

    // The installed manager, or null.
    static std::shared_ptr<VoruzaLibraryManager> sharedInstance();
    static void setSharedInstance(std::shared_ptr<VoruzaLibraryManager> manager);

    // True once the manager was started on a root libraries folder.
    virtual bool isStarted() = 0;
    // A copy of the loaded libraries, in the manager's order.
    virtual std::vector<std::shared_ptr<VoruzaLibraryComposite>> libraries() = 0;
    virtual std::shared_ptr<VoruzaLibraryComposite> libraryWithId(const std::string& libraryId) = 0;
    // The earliest-created library not shared with the user, or null.
    virtual std::shared_ptr<VoruzaLibraryComposite> getDefaultLibrary() = 0;
    // Creates and lists a library; null (and `error` when given) while the manager is not started.
    virtual std::shared_ptr<VoruzaLibraryComposite> newLibraryWithName(const std::string& name,
                                                                       ns::ErrorPtr* error) = 0;
    // Synchronises the libraries now when sync is allowed; otherwise the delegates hear a sync error and
    // the answer is false.
    virtual bool sync() = 0;
    // Stops monitoring and transfers and returns to not started.
    virtual void shutdown() = 0;

    // Start-up and the sync switch. Until the design-library subsystem is here, a manager that does not
    // implement them never starts.
    virtual void setSyncEnabled(bool /*enabled*/) {}
    virtual bool startWithFolder(const std::string& /*folder*/, const std::shared_ptr<VoruzaCloud>& /*inCloud*/,
                                 ns::ErrorPtr* /*error*/)
    {
        return false;
    }
    // Registers `delegate` once, without owning it, with a copy of `options`.
    virtual void registerDelegate(const std::weak_ptr<VoruzaLibraryDelegate>& /*delegate*/,
                                  const VoruzaLibraryDelegateStartupOptions& /*options*/)
    {
    }
    // Forgets `delegate` (compared by identity); also callable from the delegate's destructor.
    virtual void deregisterDelegate(const VoruzaLibraryDelegate* /*delegate*/) {}
    virtual bool isSyncSuspendedDueToAuthenticationError() { return false; }
    virtual void unsuspendSyncDueToNewAuthenticationStatus() {}
    // What a library asks of its manager. Until the manager itself is here, a manager that does not
    // answer them has no folders, no cloud, no session and no downloads.
    // The folders "libraries" and "renditions" under the root; set exactly while started.
    virtual std::optional<std::string> rootLibrariesURL() { return std::nullopt; }
    virtual std::optional<std::string> rootRenditionsURL() { return std::nullopt; }
    virtual std::shared_ptr<VoruzaCloud> cloud() { return nullptr; }
    virtual std::shared_ptr<VoruzaStorageSession> getStorageSession() { return nullptr; }
    // Told after every successful commit of a library.
    virtual void libraryChanged(const std::shared_ptr<VoruzaLibraryComposite>& /*library*/) {}
    // Whether the delegates' merged element types take `type` (none or empty takes every type).
    virtual bool isTypeInElementTypesFilter(const std::optional<std::string>& type) { return type.has_value(); }
    // Whether `delegate` is registered and its element types take `type`.
    virtual bool isTypeInDelegateElementTypesFilter(const std::optional<std::string>& /*type*/,
                                                    const std::shared_ptr<VoruzaLibraryDelegate>& /*forDelegate*/)
    {
        return false;
    }
    virtual bool isSyncEnabled() { return false; }
    virtual bool isSyncAllowedByNetworkStatus() { return false; }
    // Fetches the file of a component representation. The completion always runs once, with the path or
    // an error; the request is null when no download could start.
    using DownloadCompletion = std::function<void(const std::optional<std::string>& path, const ns::ErrorPtr& error)>;
    virtual std::shared_ptr<VoruzaNetworkHTTPRequest>
    downloadRepresentation(const std::shared_ptr<VoruzaLibraryRepresentation>& representation,
                           const std::optional<std::string>& forElement,
                           const std::shared_ptr<VoruzaDCXComposite>& inComposite,
                           DownloadCompletion completionHandler);

    // Sends an element-use report; `representation` may be null.
    virtual void reportElementUsed(const std::shared_ptr<VoruzaLibraryComposite>& library,
                                   const std::shared_ptr<VoruzaLibraryElement>& element,
                                   const std::shared_ptr<VoruzaLibraryRepresentation>& representation,
                                   const std::string& operationType) = 0;
};

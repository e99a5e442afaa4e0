#pragma once

#include "platform/foundation/Error.h"

#include <memory>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
}
class VoruzaCloud;
class VoruzaLibraryComposite;
class VoruzaLibraryElement;
class VoruzaLibraryRepresentation;

inline constexpr const char VoruzaLibraryErrorDomain[] = "VoruzaLibraryErrorDomain";
// Sync suspended after an authentication error, or no storage service.
inline constexpr long VoruzaLibraryErrorSyncSuspended = 31;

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
    // Sends an element-use report; `representation` may be null.
    virtual void reportElementUsed(const std::shared_ptr<VoruzaLibraryComposite>& library,
                                   const std::shared_ptr<VoruzaLibraryElement>& element,
                                   const std::shared_ptr<VoruzaLibraryRepresentation>& representation,
                                   const std::string& operationType) = 0;
};

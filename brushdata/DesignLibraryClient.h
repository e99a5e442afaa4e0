#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class DesignLibraryClientObjCDelegate;
class VoruzaLibraryComposite;

namespace brushdata {

class LocalClient;
class ResolverCache;

// What the design-library client reports. Its owner keeps it alive longer than the client.
class DesignLibraryClientDelegate {
public:
    // The set of library brushes in the store changed.
    virtual void DesignLibraryClientUpdate() = 0;
    // The client started and found its library.
    virtual void DesignLibraryClientStarted() = 0;
    virtual void DesignLibraryClientSyncStarted() = 0;
    virtual void DesignLibraryClientSyncFinished() = 0;
    virtual void DesignLibraryClientUnshared(const std::string& libraryName, int elementCount) = 0;
    // A refresh of the library began or ended.
    virtual void DesignLibraryClientRefreshAsync() = 0;
    // Every supported brush of the current library has been handled.
    virtual void DesignLibraryClientAllSupportedAssetsLoaded() = 0;
    virtual void DesignLibraryClientDetectFirstLaunch() = 0;

protected:
    ~DesignLibraryClientDelegate() = default;
};

// Keeps the brushes of the user's current design library in the local store: downloads every supported
// brush representation, imports it, marks it as a library brush, and removes the library brushes the
// library no longer holds. Every operation holds the client's recursive mutex, taken after the brushes
// manager's lock and before the worker's, the store's and the cache's.
class DesignLibraryClient {
public:
    // Bits of the supported-brush mask.
    static constexpr std::uint32_t kRibbonBrushes = 1;
    static constexpr std::uint32_t kScatterBrushes = 2;
    static constexpr std::uint32_t kVectorBrushes = 4;

    // The delegate, cache and store are not owned and outlive the client.
    DesignLibraryClient(DesignLibraryClientDelegate* delegate, ResolverCache* resolverCache, LocalClient* localStore,
                        std::uint32_t supportedBrushes);
    // Stops the client first.
    virtual ~DesignLibraryClient();
    DesignLibraryClient(const DesignLibraryClient&) = delete;
    DesignLibraryClient& operator=(const DesignLibraryClient&) = delete;

    // Starts following the current library; when already started, only syncs. The user id and the two
    // flags are not read.
    void Start(const std::string& userId, const std::string& defaultLibraryName, const std::string& recoverySuffix,
               bool, bool);
    bool Started();
    // Asks the library manager to synchronise.
    void Sync();
    // Re-reads the current library's brushes, choosing the library first when there is none.
    void Refresh(const std::string& defaultLibraryName, const std::string& recoverySuffix, bool create);
    // Makes the library of that id current, reads its brushes and remembers the choice; false, with
    // nothing changed, for an unknown id or a manager that is not started.
    bool SwitchToLibraryGUID(const std::string& libraryId);
    std::string CurrentLibraryGUID();
    // Forgets the current library.
    void Reset();
    // Stops following and shuts the library manager down.
    void Stop();

    // The brush data directory its owner gives; the client does not read it.
    std::string dataDirectory();
    void setDataDirectory(const std::string& directory);

private:
    friend class ::DesignLibraryClientObjCDelegate;

    std::string dataDirectory_;
    std::string defaultLibraryName_;
    std::string recoverySuffix_;
    DesignLibraryClientDelegate* delegate_;
    ResolverCache* resolverCache_;
    LocalClient* localStore_;
    std::shared_ptr<DesignLibraryClientObjCDelegate> worker_;
    std::recursive_mutex mutex_;
};

// The library to start with: the one last switched to ("selectedDesignLibrary"), else the manager's
// default library, else (with `create`) a new one named `defaultLibraryName`; null without a started
// library manager.
std::shared_ptr<VoruzaLibraryComposite> GetStartupDesignLibrary(bool create, const std::string& defaultLibraryName);

} // namespace brushdata

#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace BrushEngine {
class Parameters;
}
namespace brushdata {
class DesignLibraryClient;
class LocalClient;
class ResolverCache;
} // namespace brushdata

class BrushesManager;
class BrushManagerSDKClientDelegate;

// The brush menu's side; both messages are optional.
class BrushesManagerDelegate {
public:
    virtual ~BrushesManagerDelegate() = default;
    // The set of brushes or their descriptions changed.
    virtual void brushesListUpdated(BrushesManager&) {}
    // The current design library's brushes have all been brought in.
    virtual void brushesListFinishedLoading(BrushesManager&) {}
};

// For an embedding application that keeps brushes outside the store.
class BrushesManagerStorageDelegate {
public:
    virtual ~BrushesManagerStorageDelegate() = default;
    // Offered a brush the manager has, as the file URL of its ".brush" archive.
    virtual bool implementsSaveBrush() const { return false; }
    virtual void saveBrush(BrushesManager&, const std::string& /*brushGUID*/, const ns::URL& /*brushURL*/) {}
    // Asked for the ".brush" archive of a brush the manager does not have.
    virtual bool implementsLoadBrush() const { return false; }
    virtual std::optional<ns::URL> loadBrush(BrushesManager&, const std::string& /*brushGUID*/) { return std::nullopt; }
};

// The application's one entry to the brush library: brush lists and descriptions, engine parameters,
// archives, purging, and the design library the user follows. Every operation but the instance slot,
// the three accessors and the delegates runs inside the manager's recursive lock, which comes before
// the design-library client's, the store's and the cache's. Callable from any thread.
class BrushesManager {
public:
    static std::shared_ptr<BrushesManager> instance();
    static void setInstance(std::shared_ptr<BrushesManager> manager);

    // Loads every brush stored under "<dataDirectory>/Brushes".
    static std::shared_ptr<BrushesManager> initWithDataDirectory(const std::string& dataDirectory);
    explicit BrushesManager(const std::string& dataDirectory);
    virtual ~BrushesManager();
    BrushesManager(const BrushesManager&) = delete;
    BrushesManager& operator=(const BrushesManager&) = delete;

    // Following the design library; nothing starts while nobody is signed in.
    void startMonitor();
    void update();
    // Re-reads the library when it is the one followed, else switches to it.
    void updateFromLibrary(const std::string& libraryId);
    void stopMonitor();

    // The owned parts, not copies.
    brushdata::ResolverCache* getResolverCache() const { return resolver_cache_.get(); }
    brushdata::LocalClient* getLocalClient() const { return local_client_.get(); }
    brushdata::DesignLibraryClient* getDesignLibraryClient() const { return dl_client_.get(); }

    // GUIDs of the brushes with a class, newest creation date first; `all` false keeps only the current
    // design library's.
    virtual ns::ArrayPtr getBrushList(bool all);
    // Fills `params` for the brush (the first stored one when `guid` is nothing) and marks it as used by
    // a document.
    virtual void setParams(BrushEngine::Parameters& params, const std::optional<std::string>& guid);
    std::optional<ns::URL> getThumbnailURLForGUID(const std::optional<std::string>& guid);
    std::optional<ns::URL> getToolTipURLForGUID(const std::optional<std::string>& guid);
    // Null for a nothing GUID; empty for an unknown brush or one without any image. "toolPictureURL" is the
    // brush's own tool picture, where its archive holds one.
    virtual ns::DictionaryPtr getBrushInfo(const std::optional<std::string>& guid);
    // Imports the ".brush" archive (when not stored yet), marks the brush as used by a document, fills
    // `params` and answers the brush's GUID; nothing for an unreadable archive.
    std::optional<std::string> setParamsFromURL(BrushEngine::Parameters& params, const std::optional<ns::URL>& url);
    // The brush's ".brush" archive, written when not on disk yet.
    virtual std::optional<ns::URL> archiveForGUID(const std::string& guid);
    // Drops a brush only documents used; true when it was a document brush.
    bool purgeGUID(const std::string& guid);
    // Empties the store and the cache and forgets the current library.
    void clearUserData();

    std::shared_ptr<BrushesManagerDelegate> delegate() const;
    void setDelegate(std::weak_ptr<BrushesManagerDelegate> delegate);
    std::shared_ptr<BrushesManagerStorageDelegate> storageDelegate() const;
    void setStorageDelegate(std::weak_ptr<BrushesManagerStorageDelegate> delegate);

private:
    friend class BrushManagerSDKClientDelegate;
    std::optional<ns::URL> imageURL(const std::optional<std::string>& guid, bool thumbnail);
    void tellListUpdated();
    void tellListFinishedLoading();

    // Destroyed in reverse: the client (which stops it), the store, the cache, the client's delegate.
    std::unique_ptr<BrushManagerSDKClientDelegate> bm_delegate_;
    std::unique_ptr<brushdata::ResolverCache> resolver_cache_;
    std::unique_ptr<brushdata::LocalClient> local_client_;
    std::unique_ptr<brushdata::DesignLibraryClient> dl_client_;
    std::weak_ptr<BrushesManagerDelegate> delegate_;
    std::weak_ptr<BrushesManagerStorageDelegate> storageDelegate_;

    std::recursive_mutex mutex_;
    // Guards only the two weak references, which the client's reports read from any thread.
    mutable std::mutex delegateMutex_;
};

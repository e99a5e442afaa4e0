#pragma once

#include "platform/foundation/objects/Connection.h"
#include "kit/TWKAssetContext.h"
#include "model/storage/library/VoruzaLibraryManager.h"

#include <memory>
#include <string>
#include <vector>

class TWKAccountToken;

// Keeps the local project store and the design libraries in step with the signed-in account: hands the
// account's token to the asset context and the storage session, refreshes a missing or rejected token
// (again after 60 s when that fails), refreshes the cloud list (again after 30 s), switches the asset
// context when the user or cloud changes, merges downloaded projects while the user is on the project
// list, and keeps the current brush library valid. One per process, made by the model set-up; none
// before that or after a failed set-up. Main thread only.
class SyncManager : public TWKAssetContextDelegate,
                    public VoruzaLibraryDelegate,
                    public std::enable_shared_from_this<SyncManager> {
public:
    // A manager registered with the design-library manager; not installed, not started.
    static std::shared_ptr<SyncManager> create();
    SyncManager();
    ~SyncManager() override;

    static std::shared_ptr<SyncManager> instance();
    static void setInstance(std::shared_ptr<SyncManager> manager);

    virtual bool isStarted() const { return !observers_.empty(); }
    // Installs the observers, hands over the token and refreshes the clouds.
    virtual void start();
    virtual void mergeAllDownloadedProjects();
    void mergeProject(const std::shared_ptr<TWKAnyProjectAsset>& project);

    // TWKAssetContextDelegate, reached through the model.
    void TWKAssetContextTokenInvalid(TWKAnyAssetContext& context) override;
    void TWKAssetContextDownloadedChanges(TWKAnyAssetContext& context,
                                          const std::shared_ptr<TWKAnyProjectAsset>& project) override;
    void TWKAssetContextQuotaExceeded(TWKAnyAssetContext&) override {}
    void TWKAssetContextDownloadedBytes(TWKAnyAssetContext&, std::int64_t) override {}
    void TWKAssetContextUploadedBytes(TWKAnyAssetContext&, std::int64_t) override {}

    // VoruzaLibraryDelegate, on the main operation queue.
    std::shared_ptr<ns::OperationQueue> libraryQueue() override;
    std::shared_ptr<std::vector<std::string>> assetDownloadLibraryFilter() override { return nullptr; }
    bool autoSyncDownloadedAssets() override { return true; }
    bool syncOnCommit() override { return false; }
    void libraryWasUpdated(const std::shared_ptr<VoruzaLibraryComposite>& library) override;
    void libraryWasDeleted(const std::string& libraryId) override;
    void libraryWasUnshared(const std::string& libraryId, const std::string& libraryName) override;
    void syncFinished() override;

    // The steps the observers and the delayed retries run.
    void updateUserIDAndTokenState();
    void updateCloud();
    void resetAssetContext();
    void updateTokenState();
    void setAuthTokenOnStorageSession(const std::string& token);
    void setTokenNeedsRefresh();
    void updateTokenRefresh();
    void refreshToken();
    void refreshClouds();
    void addObservers();
    void removeObservers();
    void addLibraryObserver();
    void removeLibraryObserver();

    const std::shared_ptr<TWKAccountToken>& accountToken() const { return accountToken_; }
    bool tokenNeedsRefresh() const { return tokenNeedsRefresh_; }
    bool isRefreshingToken() const { return refreshingToken_; }

private:
    bool isSameUserAndCloud() const;
    void tokenRefreshed(const std::shared_ptr<TWKAccountToken>& token, bool success);
    void cloudsRefreshed();
    void mergeIfIdle();

    std::vector<ns::Connection> observers_; // the account's, the model's mode and the task queue's
    std::shared_ptr<TWKAccountToken> accountToken_;
    bool tokenNeedsRefresh_ = false;
    bool refreshingToken_ = false;
};

#pragma once

#include "kit/TWKAssetContext.h"
#include "model/storage/library/VoruzaLibraryManager.h"

#include "platform/foundation/objects/Object.h"

#include <memory>
#include <string>

// The application's handle on the design-library manager for one user and cloud: starts it in the user's
// library folder, registers as its delegate, asks for syncs, swaps in a fresh record of the same cloud and
// tells whether a sync runs ("isSynchronizing", observable). Main thread.
class TWKLibraryFacade : public ns::Object, public TWKVoruzaLibraryFacade, public VoruzaLibraryDelegate {
public:
    // A started facade, or null when the manager refused to start.
    static std::shared_ptr<TWKLibraryFacade> createFacadeAtRoot(const std::string& rootPath,
                                                                const std::shared_ptr<VoruzaCloud>& cloud);
    TWKLibraryFacade(std::string rootPath, std::shared_ptr<VoruzaCloud> cloud);

    bool initializeVoruzaLibraryManager();
    void refreshLibraries() override;
    void updateCloud(const std::shared_ptr<VoruzaCloud>& cloud) override;
    void shutdown() override;
    // A missing cloud, or a record the cloud manager made up (no etag).
    static bool isNilOrSynthesizedCloud(const std::shared_ptr<VoruzaCloud>& cloud);

    bool isSynchronizing() const override { return isSynchronizing_; }
    void setIsSynchronizing(bool value) { setObservedValue("isSynchronizing", isSynchronizing_, value); }
    const std::string& rootPath() const { return rootPath_; }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }

    // VoruzaLibraryDelegate
    std::shared_ptr<ns::OperationQueue> libraryQueue() override;
    std::shared_ptr<std::vector<std::string>> assetDownloadLibraryFilter() override { return nullptr; }
    bool autoSyncDownloadedAssets() override { return true; }
    bool syncOnCommit() override { return false; }
    void syncStarted() override { setIsSynchronizing(true); }
    void syncFinished() override { setIsSynchronizing(false); }
    bool implementsLibraryOnSyncError() const override { return true; }
    void library(const std::shared_ptr<VoruzaLibraryComposite>& library, const ns::ErrorPtr& onSyncError) override;

private:
    std::string rootPath_;
    std::shared_ptr<VoruzaCloud> cloud_;
    bool isSynchronizing_ = false;
};

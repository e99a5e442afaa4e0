#pragma once

#include "model/assets/VoruzaAssetFile.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class VoruzaAssetFolder;
class VoruzaNetworkHTTPRequest;
class VoruzaStorageResourceItem;

// A document of the vector editor's format that the image service makes in storage from a composite. The record
// comes back at once; the creation ends on the main queue with exactly one of completion, cancellation and error,
// or silently once its request or progress was cancelled.
class VoruzaAssetLinovarFile : public VoruzaAssetFile {
public:
    using Ptr = std::shared_ptr<VoruzaAssetLinovarFile>;
    using Images = std::vector<std::shared_ptr<VoruzaStorageResourceItem>>;
    using LinovarCompletion = std::function<void(const Ptr& file)>;
    static constexpr const char* kLockName = "com.voruza.qj.storage.asset.linovar.lock";

    // Use create; public for make_shared.
    VoruzaAssetLinovarFile() = default;
    // Makes `name` in the folder from the composite the first image names, replacing a file of that name only
    // when `overwrite`. Nil (the error block told at once, code 8) for a name storage refuses.
    static Ptr create(const std::string& name, const std::shared_ptr<VoruzaAssetFolder>& inFolder,
                      const Images& withImages, bool overwrite, ProgressBlock onProgress,
                      LinovarCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    // Starts the creation for this record.
    Ptr internalCreate(const std::string& name, const std::shared_ptr<VoruzaAssetFolder>& inFolder,
                       const Images& withImages, bool overwrite, ProgressBlock onProgress,
                       LinovarCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);

    // The creation's progress, relayed to the creation's progress block on the main queue.
    void addObserver(const void* observer, const std::shared_ptr<ns::Progress>& forProgress);
    void removeObserver(const void* observer, const std::shared_ptr<ns::Progress>& forProgress);

    std::shared_ptr<VoruzaNetworkHTTPRequest> createLNRequest() const;

protected:
    std::shared_ptr<VoruzaAsset> newRecord() const override { return std::make_shared<VoruzaAssetLinovarFile>(); }

private:
    void creationProgressDidChange();

    mutable std::mutex requestMutex_; // guards createLNRequest_ and createProgressBlock_: progress reads them on
                                      // HTTP threads
    std::shared_ptr<VoruzaNetworkHTTPRequest> createLNRequest_;
    ProgressBlock createProgressBlock_;
    std::mutex lock_; // "com.voruza.qj.storage.asset.linovar.lock": serialises only the removal of the observation
};

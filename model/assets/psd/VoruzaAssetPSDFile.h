#pragma once

#include "model/assets/VoruzaAssetFile.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class VoruzaCloud;
class VoruzaDCXTransferSessionProtocol;
class VoruzaImageSession;
class VoruzaNetworkHTTPRequest;
class VoruzaPSDComposite;
class VoruzaStorageResourceCollection;
class VoruzaStorageResourceItem;

// A PSD file in the user's cloud storage: made from a PSD composite, pulled back as one (whole or as its
// manifest only), pushed again. Handlers run on the main queue, but the push's, which run where the transfer
// reports; any handler may be empty.
class VoruzaAssetPSDFile : public VoruzaAssetFile, public std::enable_shared_from_this<VoruzaAssetPSDFile> {
public:
    using Ptr = std::shared_ptr<VoruzaAssetPSDFile>;
    using CompositePtr = std::shared_ptr<VoruzaPSDComposite>;
    using RequestPtr = std::shared_ptr<VoruzaNetworkHTTPRequest>;
    using Progress = std::function<void(double fraction)>;
    using Cancellation = std::function<void()>;
    using Failure = std::function<void(const ns::ErrorPtr& error)>;
    using AssetCompletion = std::function<void(const Ptr& asset)>;
    using CompositeCompletion = std::function<void(const CompositePtr& composite)>;

    static Ptr initWithResourceItem(const std::shared_ptr<VoruzaStorageResourceItem>& item,
                                    const std::shared_ptr<VoruzaStorageResourceCollection>& parent);
    // Folder listings make PSD files through model/assets' registry once this has run.
    static void registerAssetFactory();

    // A new PSD file at the composite's PSD href in the default cloud; the completion gets the asset.
    static Ptr createWithPSDComposite(const CompositePtr& composite, bool overwriteExisting, Progress onProgress,
                                      AssetCompletion onCompletion, Cancellation onCancellation, Failure onError);
    static Ptr createWithPSDComposite(const CompositePtr& composite, bool overwriteExisting,
                                      const std::shared_ptr<VoruzaCloud>& cloud, Progress progressBlock,
                                      AssetCompletion completionBlock, Cancellation cancellationBlock,
                                      Failure errorBlock);

    void pushPSDComposite(const CompositePtr& composite, bool overwriteExisting, Progress onProgress,
                          CompositeCompletion onCompletion, Cancellation onCancellation, Failure onError);
    [[nodiscard]] bool pushPSDComposite(const CompositePtr& composite, bool overwriteExisting, ns::ErrorPtr* withError);
    void pullPSDCompositeAt(const std::string& path, Progress onProgress, CompositeCompletion onCompletion,
                            Cancellation onCancellation, Failure onError);
    // A failed pull removes the composite's local folder.
    void pullMinimalPSDCompositeAt(const std::string& path, Progress onProgress, CompositeCompletion onCompletion,
                                   Cancellation onCancellation, Failure onError);
    void cancelPullPSDCompositeRequest();
    void cancelPushPSDCompositeRequest();
    void changePSDCompositePullRequestPriority(long priority);
    void changePushPSDCompositeRequestPriority(long priority);

    std::shared_ptr<VoruzaImageSession> imageSession() const;
    std::shared_ptr<VoruzaDCXTransferSessionProtocol> storageSession() const;
    // The storage record of the file, made from `href` on first use.
    std::shared_ptr<VoruzaStorageResourceItem> resourceItem();
    // Points to pixels at the main screen's scale.
    static cg::Size scaledDimensions(cg::Size size);
    // "<layer>_<comp>_<type>_<width>-<height>", the size in whole pixels.
    static std::string cacheKeyForLayer(std::optional<long> layerId, std::optional<long> layerCompId, int type,
                                        cg::Size size);

    std::string name() const override;
    // A PSD file has no renditions of its own: the error handler gets a not-supported error.
    void getRenditionWithType(int type, cg::Size withSize, int withPriority, ProgressBlock onProgress,
                              CompletionBlock onCompletion, CancellationBlock onCancellation,
                              ErrorBlock onError) override;

    // Use initWithResourceItem; public for make_shared.
    VoruzaAssetPSDFile() = default;

private:
    RequestPtr pullRequest() const;
    RequestPtr pushRequest() const;

    // Guards the tracked requests.
    mutable std::mutex lock_;
    RequestPtr pullPSDCompositeRequest_;
    RequestPtr pushPSDCompositeRequest_;
    std::shared_ptr<VoruzaStorageResourceCollection> parent_;
    std::string name_;
};

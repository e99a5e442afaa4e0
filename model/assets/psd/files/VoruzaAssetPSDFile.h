#pragma once

#include "model/assets/VoruzaAssetFile.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/graphics/Geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class VoruzaCloud;
class VoruzaDCXTransferSessionProtocol;
class VoruzaImageSession;
class VoruzaNetworkHTTPRequest;
class VoruzaPSDComposite;
class VoruzaPSDLayerNode;
class VoruzaPSDPreview;
namespace ns {
class Progress;
} // namespace ns
class VoruzaStorageResourceCollection;
class VoruzaStorageResourceItem;

// A PSD file in the user's cloud storage: made from a PSD composite, pulled back as one (whole or as its
// manifest only), pushed again. Handlers run on the main queue, but the push's, which run where the transfer
// reports; any handler may be empty.
class VoruzaAssetPSDFile : public VoruzaAssetFile {
public:
    using Ptr = std::shared_ptr<VoruzaAssetPSDFile>;
    using CompositePtr = std::shared_ptr<VoruzaPSDComposite>;
    using RequestPtr = std::shared_ptr<VoruzaNetworkHTTPRequest>;
    using Progress = std::function<void(double fraction)>;
    using Cancellation = std::function<void()>;
    using Failure = std::function<void(const ns::ErrorPtr& error)>;
    using AssetCompletion = std::function<void(const Ptr& asset)>;
    using CompositeCompletion = std::function<void(const CompositePtr& composite)>;
    using PreviewCompletion = std::function<void(const std::shared_ptr<VoruzaPSDPreview>& preview)>;
    // The rendition and whether it came from the cache.
    using RenditionCompletion = std::function<void(const std::optional<ns::Data>& data, bool fromCache)>;
    using BatchCompletion = std::function<void(bool done)>;
    using LayerList = std::vector<std::shared_ptr<VoruzaPSDLayerNode>>;

    // Rendition types.
    static constexpr int kRenditionJPEG = 0;
    static constexpr int kRenditionPNG = 1;
    static constexpr int kRenditionGIF = 3;
    static constexpr int kRenditionTIFF = 4;
    // The cache entry recording the file version the renditions were made from.
    static constexpr const char* kModifiedDataKey = VoruzaAssetFileValidationKey;

    static constexpr const char* kArchiveClassName = "VoruzaAssetPSDFile";

    static Ptr initWithResourceItem(const std::shared_ptr<VoruzaStorageResourceItem>& item,
                                    const std::shared_ptr<VoruzaStorageResourceCollection>& parent);
    // From the base archive; the type is always the PSD media type.
    static Ptr initWithCoder(ns::KeyedUnarchiver& coder);
    // Folder listings make PSD files through model/assets' registry, and keyed archives decode them, once this
    // has run.
    static void registerAssetFactory();

    std::string archiveClassName() const override { return kArchiveClassName; }
    // The base class's archive only.
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<VoruzaAsset> copy() const override;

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
    // The layer tree and comps as the image service describes them; each call uses a folder of its own.
    void getPreviewWithAppliedLayerCompId(std::optional<long> layerCompId, Progress onProgress,
                                          PreviewCompletion onCompletion, Cancellation onCancellation, Failure onError);
    // One layer's rendition, from the cache while the file's MD5 is unchanged, else from the image service.
    // Returns the cache key.
    std::string getRenditionForLayer(std::optional<long> layerId, std::optional<long> layerCompId, int type,
                                     cg::Size size, long priority, Progress onProgress,
                                     RenditionCompletion onCompletion, Cancellation onCancellation, Failure onError);
    // The key a layer's (or comp's) rendition is kept decoded under: the file as it stands, the layer, the comp, the
    // type and the size, so a grid asks it without a decode and a changed file is decoded afresh.
    std::string layerRenditionImageKey(std::optional<long> layerId, std::optional<long> layerCompId, int type,
                                       cg::Size size);
    // Many layers' renditions in one request, each keyed at the thumbnail size; the layers cached already are
    // not asked for. No request (and a completion with true at once) when all are cached.
    RequestPtr getRenditionForLayers(const LayerList& layers, std::optional<long> layerCompId, int type, cg::Size size,
                                     long priority, Progress onProgress, BatchCompletion onCompletion,
                                     Cancellation onCancellation, Failure onError);
    [[nodiscard]] bool isCachedForKey(const std::string& key);
    // Only calls made with a progress handler are tracked, so only they can be cancelled or reprioritised.
    void cancelLayerRenditionRequest(const std::string& key);
    void changeLayerRenditionRequestPriority(const std::string& key, long priority);
    // The key a batch stores a layer's rendition under: 185 × 0 points, or 0 × 105 for a taller layer.
    static std::string batchKeyForLayer(const VoruzaPSDLayerNode& layer, std::optional<long> layerCompId, int type);
    static std::string mediaTypeForRenditionType(int type);
    static std::string extensionForRenditionType(int type);
    // "PSDLayerRenditionTemp" in the temporary folder; none when it cannot be made.
    static std::optional<std::string> createLayerRenditionTmpDir();
    static std::optional<std::string> createLayerRenditionTmpFileWithExtension(const std::string& extension);
    // Code 9 of the asset domain while resident memory is a quarter of physical memory or more.
    static ns::ErrorPtr memoryPressureError();

    void cancelPullPSDCompositeRequest();
    void cancelPushPSDCompositeRequest();
    void changePSDCompositePullRequestPriority(long priority);
    void changePushPSDCompositeRequestPriority(long priority);

    std::shared_ptr<VoruzaImageSession> imageSession() const;
    std::shared_ptr<VoruzaDCXTransferSessionProtocol> storageSession() const;
    // The storage record of the file, made from `href` on first use.
    std::shared_ptr<VoruzaStorageResourceItem> resourceItem() override;
    // Points to pixels at the main screen's scale.
    static cg::Size scaledDimensions(cg::Size size);
    // "<layer>_<comp>_<type>_<width>-<height>", the size in whole pixels.
    static std::string cacheKeyForLayer(std::optional<long> layerId, std::optional<long> layerCompId, int type,
                                        cg::Size size);

    // Observes the progress's "fractionCompleted": a change reaches the progress handler of the tracked
    // preview, pull, push or rendition call whose request carries that progress, on the main queue.
    void addObserver(const void* observer, const std::shared_ptr<ns::Progress>& progress);
    void removeObserver(const void* observer, const std::shared_ptr<ns::Progress>& progress);

    // The tracked calls: at most one preview, pull and push (a new call replaces the one of its kind), and the
    // single-layer renditions that have a progress handler, by cache key.
    RequestPtr previewPSDCompositeRequest() const;
    RequestPtr pullPSDCompositeRequest() const;
    RequestPtr pushPSDCompositeRequest() const;
    std::map<std::string, RequestPtr> layerRenditionRequests();
    // Use initWithResourceItem; public for make_shared.
    VoruzaAssetPSDFile() = default;

protected:
    std::shared_ptr<VoruzaAsset> newRecord() const override { return std::make_shared<VoruzaAssetPSDFile>(); }

private:
    enum class Call { Preview, Pull, Push };
    // One call of the asset, from its start until its end; guarded by the lock of its kind.
    struct CallState {
        RequestPtr request;
        bool ended = false;
        bool observed = false;
    };
    struct Tracked {
        RequestPtr request;
        Progress progressBlock;
    };
    // Tracks the call's request unless the call has ended already (its end may come first on another thread).
    void beginTracking(Call kind, const std::shared_ptr<CallState>& call, const RequestPtr& request,
                       const Progress& onProgress);
    // Stops observing, forgets the request unless a later call replaced it, and returns it.
    RequestPtr endTracking(Call kind, const std::shared_ptr<CallState>& call);
    void beginTrackingRendition(const std::string& key, const std::shared_ptr<CallState>& call,
                                const RequestPtr& request, const Progress& onProgress);
    void endTrackingRendition(const std::string& key, const std::shared_ptr<CallState>& call);
    void progressDidChange(const ns::Progress& progress);
    void removeObserverLocked(const void* observer, ns::Progress& progress);
    RequestPtr trackedRequest(Call kind) const;
    void storeRendition(const std::optional<ns::Data>& data, const std::string& key, const Failure& onError);
    RequestPtr trackedRendition(const std::string& key);
    void fetchLayerFromServer(std::optional<long> layerId, std::optional<long> layerCompId, int type, cg::Size size,
                              const std::string& key, long priority, Progress onProgress,
                              RenditionCompletion onCompletion, Cancellation onCancellation, Failure onError);

    // Guards the tracked preview, pull and push with their progress handlers and call states, the storage
    // record, and the removal of progress observers.
    mutable std::mutex lock_;
    Tracked tracked_[3];
    // Running single-layer calls that have a progress handler, by cache key, with their call states.
    std::mutex renditionsLock_;
    std::map<std::string, std::pair<Tracked, std::shared_ptr<CallState>>> layerRenditionRequests_;
    std::shared_ptr<VoruzaStorageResourceCollection> parent_;
};

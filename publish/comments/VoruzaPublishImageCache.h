#pragma once

#include "publish/comments/VoruzaPublishImageAssetProtocol.h"
#include "publish/comments/VoruzaPublishOrderedCache.h"

#include "platform/foundation/objects/Connection.h"

#include <any>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
}

// Which of the two image caches a request is for.
enum class VoruzaPublishImageCacheType : std::int32_t { Thumbnail = 0, Preview = 1 };

// A rushed preview's wait: the request, how long to wait for it, and whether the preview queue was suspended when
// the rush began.
struct VoruzaPublishWaitForPreviewImageParms {
    VoruzaPublishImageParmsPtr imageParms;
    double rushTimeout = 0;
    bool isPreviewSuspended = false;
};

// The comment widgets' images: thumbnails (avatars, revision thumbnails) and previews in two caches of 100, loaded
// one at a time per kind, oldest request first. Thumbnails hold previews back; a rushed preview goes ahead of both
// for a time; a second request for an address already waiting is answered from the cache once the first load
// arrives. Public operations on the main thread; answers come there.
class VoruzaPublishImageCache {
public:
    static VoruzaPublishImageCache& instance();
    ~VoruzaPublishImageCache();

    // A cached image is delivered before the call returns; a nil asset or one without the kind's address gets no
    // call at all.
    void getThumbnailImage(const VoruzaPublishImageAssetPtr& asset, std::any context,
                           VoruzaPublishImageResult imageResult);
    void getPreviewImage(const VoruzaPublishImageAssetPtr& asset, std::any context,
                         VoruzaPublishImageResult imageResult);
    // Ahead of every other load; a nil image once `rushTimeout` seconds pass without it (0 or less: not rushed).
    void getRushedPreviewImage(const VoruzaPublishImageAssetPtr& asset, std::any context,
                               VoruzaPublishImageResult imageResult, double rushTimeout);
    // Never loads.
    [[nodiscard]] cg::Image getCachedImage(const VoruzaPublishImageAssetPtr& asset,
                                           VoruzaPublishImageCacheType cacheType);
    void flushGetThumbnailImageRequest(const VoruzaPublishImageAssetPtr& asset);
    // Kept while that address is rushed.
    void flushGetPreviewImageRequest(const VoruzaPublishImageAssetPtr& asset);
    // Cancels both operation queues' loads and empties both request queues.
    void flushAllPendingRequests();

    VoruzaPublishOrderedCache& thumbnailImageCache() { return thumbs_.cache; }
    VoruzaPublishOrderedCache& previewImageCache() { return previews_.cache; }
    VoruzaPublishOrderedCache& queueForThumbs() { return queueForThumbs_; }
    VoruzaPublishOrderedCache& queueForPreviews() { return queueForPreviews_; }
    const std::shared_ptr<ns::OperationQueue>& operationQueueForThumbs() const { return operationQueueForThumbs_; }
    const std::shared_ptr<ns::OperationQueue>& operationQueueForPreviews() const { return operationQueueForPreviews_; }
    const std::set<std::string>& rushPreviewURLs() const { return rushPreviewURLs_; }

private:
    VoruzaPublishImageCache();

    // An image cache with the lock every write and every read off the main thread holds.
    struct LockedImages {
        VoruzaPublishOrderedCache cache;
        mutable std::mutex lock; // guards cache off the main thread and on every write
    };

    void getImage(const VoruzaPublishImageAssetPtr& asset, std::any context, VoruzaPublishImageResult imageResult,
                  std::int32_t cacheType, double rushTimeout);
    bool queueOperation(const VoruzaPublishImageParmsPtr& parms);
    bool foundInCaches(const VoruzaPublishImageParmsPtr& parms);
    void startOperationQueueOnMainThread(VoruzaPublishOrderedCache& queue);
    void startOperationQueue(VoruzaPublishOrderedCache& queue);
    void getRushedPreviewImageWithImageParms(const VoruzaPublishImageParmsPtr& parms, double rushTimeout);
    [[nodiscard]] bool inOperationQueue(const ns::OperationQueue& queue, const std::string& imageUrl) const;
    void waitForPreviewImage(const VoruzaPublishWaitForPreviewImageParms& wait);
    void waitForDuplicateImages();
    // The requests parked behind the load of `url` get its answer as it arrives, nil included: by the waiter's
    // next look the cache of 100 may already have let the image go, and a failed load never fills it.
    void answerDuplicates(const std::string& url, bool isThumb, const cg::Image& image);
    void resetOperationQueues(const VoruzaPublishWaitForPreviewImageParms& wait);
    static void sendResult(const VoruzaPublishImageParmsPtr& parms);
    LockedImages* getCache(std::int32_t cacheType);
    [[nodiscard]] static std::optional<std::string> getImageUrl(std::int32_t cacheType,
                                                                const VoruzaPublishImageAssetPtr& asset);
    // The image under `url`, read under the cache's lock (from any thread).
    [[nodiscard]] static cg::Image lockedGet(const LockedImages& images, const std::string& url);
    static void lockedPut(LockedImages& images, const cg::Image& image, const std::string& url);
    void operationCountChanged(ns::OperationQueue& queue);

    LockedImages thumbs_;
    LockedImages previews_;
    // Main thread.
    VoruzaPublishOrderedCache queueForThumbs_;
    VoruzaPublishOrderedCache queueForPreviews_;
    std::set<std::string> rushPreviewURLs_;
    std::shared_ptr<ns::OperationQueue> operationQueueForThumbs_;
    std::shared_ptr<ns::OperationQueue> operationQueueForPreviews_;
    std::vector<ns::Connection> observers_;

    std::mutex dupLock_; // guards dupRequests_ and waitingForDuplicateImages_
    std::set<VoruzaPublishImageParmsPtr> dupRequests_;
    bool waitingForDuplicateImages_ = false;
};

#pragma once

#include "kit/TWKOrderedCache.h"
#include "platform/foundation/objects/Object.h"
#include "platform/foundation/urls/URL.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
}

// What an image asset offers the image cache.
class TWKImageAssetProtocol {
public:
    virtual ~TWKImageAssetProtocol() = default;
    virtual std::string assetId() const = 0;
    // 0 and 2 load over the network, 1 from the photo library (its thumbnail URL serves both sizes).
    virtual long imageAssetType() const = 0;
    virtual std::optional<ns::URL> thumbURL() const = 0;
    virtual std::optional<ns::URL> previewURL() const = 0;
};
using TWKImageAssetPtr = std::shared_ptr<TWKImageAssetProtocol>;

// (asset, image or none, context)
using TWKImageResult = std::function<void(const TWKImageAssetPtr&, const cg::Image&, const std::any&)>;

// One request.
class TWKImageParms {
public:
    TWKImageParms(TWKImageAssetPtr asset, std::string url, TWKImageResult result, std::any context, bool isThumb,
                  std::uint64_t requestID)
        : asset(std::move(asset)), imageUrl(std::move(url)), imageResult(std::move(result)),
          context(std::move(context)), isThumb(isThumb), requestID(requestID)
    {
    }
    TWKImageAssetPtr asset;
    std::string imageUrl;
    TWKImageResult imageResult;
    std::any context;
    bool isThumb;
    // 0 for the cache's own requests.
    std::uint64_t requestID;
    cg::Image image;
};
using TWKImageParmsPtr = std::shared_ptr<TWKImageParms>;

// One rushed request while its waiter runs.
struct TWKWaitForPreviewImageParms {
    TWKImageParmsPtr imageParms;
    double rushTimeout;
    bool isPreviewSuspended;
};

// The process-wide cache of asset thumbnails (type 0) and previews (type 1). Requests are made on the main
// thread; loads run on two operation queues, thumbnails first, one load at a time per queue.
class TWKImageCache : public ns::Object {
public:
    static std::shared_ptr<TWKImageCache> instance();
    ~TWKImageCache() override;

    // Each returns the request id: 0 for a hit (answered before the call returns) or no asset.
    std::uint64_t getThumbnailImage(const TWKImageAssetPtr& asset, std::any context, TWKImageResult result);
    std::uint64_t getPreviewImage(const TWKImageAssetPtr& asset, std::any context, TWKImageResult result);
    // Answers within about `rushTimeout` seconds with whatever the cache holds by then.
    std::uint64_t getRushedPreviewImage(const TWKImageAssetPtr& asset, std::any context, TWKImageResult result,
                                        double rushTimeout);
    std::uint64_t getImage(const TWKImageAssetPtr& asset, std::any context, TWKImageResult result, long cacheType,
                           double rushTimeout);
    // Safe from any thread.
    cg::Image getCachedImage(const TWKImageAssetPtr& asset, long cacheType);
    // Drops the first pending request with the id; a running load goes on.
    void flushGetThumbnailImageRequest(std::uint64_t requestID);
    void flushGetPreviewImageRequest(std::uint64_t requestID);
    void flushAllPendingRequests();
    std::shared_ptr<TWKOrderedCache> getCache(long cacheType) const;
    static std::optional<std::string> getImageUrl(long cacheType, const TWKImageAssetPtr& asset);

    const std::shared_ptr<TWKOrderedCache>& thumbnailImageCache() const { return thumbnails_; }
    const std::shared_ptr<TWKOrderedCache>& previewImageCache() const { return previews_; }
    const std::vector<TWKImageParmsPtr>& queueForThumbs() const { return thumbQueue_; }
    const std::vector<TWKImageParmsPtr>& queueForPreviews() const { return previewQueue_; }
    const std::shared_ptr<ns::OperationQueue>& operationQueueForThumbs() const { return thumbOperations_; }
    const std::shared_ptr<ns::OperationQueue>& operationQueueForPreviews() const { return previewOperations_; }
    const std::set<std::string>& rushPreviewURLs() const { return rushPreviewURLs_; }

    std::shared_ptr<ns::Object> objectValueForKey(const std::string& key) const override;

private:
    TWKImageCache();
    void attachObservers();
    void queueOperation(const TWKImageParmsPtr& parms, bool rush);
    void startOperationQueue(bool thumbs);
    void getRushedPreviewImageWithImageParms(const TWKImageParmsPtr& parms, double rushTimeout);
    void waitForPreviewImage(const TWKWaitForPreviewImageParms& wait);
    void resetQueues(const TWKWaitForPreviewImageParms& wait);
    bool inOperationQueue(const ns::OperationQueue& queue, const std::string& url) const;
    void putImage(long cacheType, const std::string& url, const cg::Image& image);
    std::mutex& lockFor(long cacheType) { return cacheType == 0 ? thumbLock_ : previewLock_; }

    std::shared_ptr<TWKOrderedCache> thumbnails_ = std::make_shared<TWKOrderedCache>();
    std::shared_ptr<TWKOrderedCache> previews_ = std::make_shared<TWKOrderedCache>();
    std::vector<TWKImageParmsPtr> thumbQueue_;
    std::vector<TWKImageParmsPtr> previewQueue_;
    std::shared_ptr<ns::OperationQueue> thumbOperations_;
    std::shared_ptr<ns::OperationQueue> previewOperations_;
    std::set<std::string> rushPreviewURLs_;
    std::mutex thumbLock_, previewLock_;
};

// The loader of the image cache.
class TWKImageUtil {
public:
    static std::shared_ptr<TWKImageUtil> instance();

    cg::Size maxPreviewSize() const;
    void setMaxPreviewSize(cg::Size size);
    // On an operation thread: loads the request's image and delivers it on the main thread.
    void loadImage(const TWKImageParmsPtr& parms);
    cg::Image ensureCorrectPreviewSize(const cg::Image& image) const;
    // Logs the process's resident memory under the label.
    static void reportMemory(const std::string& label);

private:
    void loadImageCompleteWithImageParms(const TWKImageParmsPtr& parms);
    mutable std::mutex mutex_;
    cg::Size maxPreviewSize_;
};

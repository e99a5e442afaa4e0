/*
 * Answers image requests from two in-memory caches, thumbnails and previews, and loads what they
 * lack. A miss waits in a request queue for its kind, and the main thread moves one at a time,
 * newest first, to an operation queue; the operation count falling to 0 brings the next.
 * Thumbnails hold previews back, while a rushed preview holds thumbnails back. Background waiters
 * poll the caches for rushed and duplicate requests and answer on the main thread. The request
 * queues have no lock, so requests must come in on the main thread; the image caches are locked
 * because the waiters read them.
 */
#include "publish/comments/VoruzaPublishImageCache.h"

#include "publish/comments/VoruzaPublishImageUtil.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <chrono>

namespace {

constexpr double kWaiterStep = 0.1;        // seconds between the waiters' looks at the caches
constexpr double kDuplicateWaitLimit = 30; // seconds a duplicate waiter keeps looking
constexpr long kMaxConcurrentPreviews = 4;

ns::Clock::Duration seconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

// One load on an operation queue, carrying its request so the queue can be asked which addresses it holds.
class ImageLoadOperation : public ns::Operation {
public:
    explicit ImageLoadOperation(VoruzaPublishImageParmsPtr parms) : parms_(std::move(parms)) {}
    // Cancellation is not looked at here, so cancelAllOperations does not cut short a load that
    // has begun.
    void main() override { VoruzaPublishImageUtil::instance().loadImage(parms_); }
    const VoruzaPublishImageParmsPtr& parms() const { return parms_; }

private:
    const VoruzaPublishImageParmsPtr parms_;
};

} // namespace

VoruzaPublishImageCache& VoruzaPublishImageCache::instance()
{
    // Lives for the process: loads and waiters may still report while it exits.
    static VoruzaPublishImageCache* shared = new VoruzaPublishImageCache();
    return *shared;
}

VoruzaPublishImageCache::VoruzaPublishImageCache()
    : operationQueueForThumbs_(ns::OperationQueue::create()), operationQueueForPreviews_(ns::OperationQueue::create())
{
    queueForThumbs_.setName("thumbs");
    queueForPreviews_.setName("previews");
    operationQueueForPreviews_->setMaxConcurrentOperationCount(kMaxConcurrentPreviews);
    VoruzaPublishImageUtil::instance().setMaxPreviewSize({2048, 2048});
    for (auto* queue : {operationQueueForThumbs_.get(), operationQueueForPreviews_.get()}) {
        observers_.push_back(queue->addObserver(
            "operationCount", [this, queue](const std::string&, ns::Object&) { operationCountChanged(*queue); }));
    }
}

VoruzaPublishImageCache::~VoruzaPublishImageCache() = default;

void VoruzaPublishImageCache::getThumbnailImage(const VoruzaPublishImageAssetPtr& asset, std::any context,
                                                VoruzaPublishImageResult imageResult)
{
    getImage(asset, std::move(context), std::move(imageResult), std::int32_t(VoruzaPublishImageCacheType::Thumbnail),
             0);
}

void VoruzaPublishImageCache::getPreviewImage(const VoruzaPublishImageAssetPtr& asset, std::any context,
                                              VoruzaPublishImageResult imageResult)
{
    getImage(asset, std::move(context), std::move(imageResult), std::int32_t(VoruzaPublishImageCacheType::Preview), 0);
}

// A rushTimeout of 0 or less makes this an ordinary preview request.
void VoruzaPublishImageCache::getRushedPreviewImage(const VoruzaPublishImageAssetPtr& asset, std::any context,
                                                    VoruzaPublishImageResult imageResult, double rushTimeout)
{
    getImage(asset, std::move(context), std::move(imageResult), std::int32_t(VoruzaPublishImageCacheType::Preview),
             rushTimeout);
}

cg::Image VoruzaPublishImageCache::getCachedImage(const VoruzaPublishImageAssetPtr& asset,
                                                  VoruzaPublishImageCacheType cacheType)
{
    const auto url = getImageUrl(std::int32_t(cacheType), asset);
    LockedImages* images = getCache(std::int32_t(cacheType));
    if (!url || !images)
        return {};
    return lockedGet(*images, *url);
}

// Only a request still waiting is dropped, and its receiver is not called. A load already handed
// to the operation queue goes on, and duplicates parked earlier stay parked.
void VoruzaPublishImageCache::flushGetThumbnailImageRequest(const VoruzaPublishImageAssetPtr& asset)
{
    queueForThumbs_.remove(getImageUrl(std::int32_t(VoruzaPublishImageCacheType::Thumbnail), asset));
}

void VoruzaPublishImageCache::flushGetPreviewImageRequest(const VoruzaPublishImageAssetPtr& asset)
{
    const auto url = getImageUrl(std::int32_t(VoruzaPublishImageCacheType::Preview), asset);
    // A rushed address stays queued, since its waiter is polling for exactly this load.
    if (url && !rushPreviewURLs_.count(*url))
        queueForPreviews_.remove(url);
}

void VoruzaPublishImageCache::flushAllPendingRequests()
{
    operationQueueForThumbs_->cancelAllOperations();
    operationQueueForPreviews_->cancelAllOperations();
    queueForThumbs_.flushCache();
    queueForPreviews_.flushCache();
}

// The receiver runs before this returns when the image is cached, and later otherwise, with a null
// image if the load failed. Without an asset, an address or a known cache type it is not called at
// all.
void VoruzaPublishImageCache::getImage(const VoruzaPublishImageAssetPtr& asset, std::any context,
                                       VoruzaPublishImageResult imageResult, std::int32_t cacheType, double rushTimeout)
{
    if (!asset)
        return;
    const auto url = getImageUrl(cacheType, asset);
    LockedImages* images = getCache(cacheType);
    if (!url || !images)
        return;
    // The main thread is the only writer's thread, so its reads need no lock.
    if (cg::Image cached = images->cache.getAs<cg::Image>(url)) {
        if (imageResult)
            imageResult(asset, cached, context);
        return;
    }
    const bool isThumb = cacheType == std::int32_t(VoruzaPublishImageCacheType::Thumbnail);
    // The wrapped receiver stores the image before it tells the caller, so a caller that asks
    // again from its callback gets a cache hit. Duplicates come last and are answered even with a
    // null image, or they would go on waiting for a load that has already failed.
    auto parms = VoruzaPublishImageParms::initWithAsset(
        asset, url,
        [this, images, url = *url, imageResult, isThumb](const VoruzaPublishImageAssetPtr& a, const cg::Image& image,
                                                         const std::any& c) {
            if (image)
                lockedPut(*images, image, url);
            if (imageResult)
                imageResult(a, image, c);
            answerDuplicates(url, isThumb, image);
        },
        std::move(context), isThumb);
    if (!isThumb && rushTimeout > 0)
        getRushedPreviewImageWithImageParms(parms, rushTimeout);
    else
        (void)queueOperation(parms); // a request answered from the cache needs nothing more
}

// Returns true when the request was left for a load, false when it was answered on the spot. A
// second request for a waiting address takes its place in the queue and parks the older one: with
// A, B and C for one address, B parks A, C parks B, C is loaded, and its receiver then answers A
// and B.
bool VoruzaPublishImageCache::queueOperation(const VoruzaPublishImageParmsPtr& parms)
{
    if (foundInCaches(parms)) {
        sendResult(parms);
        return false;
    }
    VoruzaPublishOrderedCache& queue = parms->isThumb ? queueForThumbs_ : queueForPreviews_;
    if (auto waiting = queue.getAs<VoruzaPublishImageParmsPtr>(parms->imageUrl)) {
        bool startWaiter = false;
        {
            std::lock_guard lock(dupLock_);
            dupRequests_.insert(waiting);
            // Set here, not in the waiter, so two quick duplicates start one waiter.
            startWaiter = !waitingForDuplicateImages_;
            waitingForDuplicateImages_ = true;
        }
        if (startWaiter)
            ns::dispatch::async(ns::dispatch::globalQueue(), [this] { waitForDuplicateImages(); });
    }
    queue.put(parms, parms->imageUrl);
    // Thumbnails go first: previews stay suspended until startOperationQueue finds no thumbnail
    // waiting. During a rush previews must keep running, so the suspension is left out.
    if (parms->isThumb && rushPreviewURLs_.empty())
        operationQueueForPreviews_->setSuspended(true);
    const auto& operations = parms->isThumb ? operationQueueForThumbs_ : operationQueueForPreviews_;
    // With a load in progress nothing need be started here; its end brings the count to 0 and
    // operationCountChanged takes the next.
    if (operations->operationCount() == 0)
        startOperationQueueOnMainThread(queue);
    return true;
}

// Main thread only, as it reads without the lock. On a hit the image goes into the request, ready
// for sendResult.
bool VoruzaPublishImageCache::foundInCaches(const VoruzaPublishImageParmsPtr& parms)
{
    LockedImages& images = parms->isThumb ? thumbs_ : previews_;
    if (!parms->imageUrl)
        return false;
    cg::Image image = images.cache.getAs<cg::Image>(parms->imageUrl);
    if (!image)
        return false;
    parms->image = image;
    return true;
}

void VoruzaPublishImageCache::startOperationQueueOnMainThread(VoruzaPublishOrderedCache& queue)
{
    if (ns::RunLoop::isMainThread()) {
        startOperationQueue(queue);
        return;
    }
    // The request queues belong to the main thread, so a change of count reported on another
    // thread is handed over.
    ns::RunLoop::performOnMainThread([this, &queue] { startOperationQueue(queue); }, false, ns::RunLoopMode::Common);
}

void VoruzaPublishImageCache::startOperationQueue(VoruzaPublishOrderedCache& queue)
{
    const bool thumbs = &queue == &queueForThumbs_;
    if (thumbs && queue.count() == 0) {
        operationQueueForPreviews_->setSuspended(false);
        return;
    }
    const auto& operations = thumbs ? operationQueueForThumbs_ : operationQueueForPreviews_;
    // One load per kind at a time: the count falling back to 0 feeds the next.
    if (operations->operationCount() > 0)
        return;
    // The bottom holds the request put last, so what was asked for most recently loads first. An
    // empty queue yields no request and the cast gives null.
    const std::any bottom = queue.getFromBottom();
    const auto* found = std::any_cast<VoruzaPublishImageParmsPtr>(&bottom);
    if (!found || !*found)
        return;
    const VoruzaPublishImageParmsPtr parms = *found;
    queue.remove(parms->imageUrl);
    operations->addOperation(std::make_shared<ImageLoadOperation>(parms));
}

void VoruzaPublishImageCache::operationCountChanged(ns::OperationQueue& operations)
{
    if (operations.operationCount() != 0)
        return;
    startOperationQueueOnMainThread(&operations == operationQueueForThumbs_.get() ? queueForThumbs_
                                                                                  : queueForPreviews_);
}

void VoruzaPublishImageCache::getRushedPreviewImageWithImageParms(const VoruzaPublishImageParmsPtr& parms,
                                                                  double rushTimeout)
{
    const std::string url = *parms->imageUrl;
    rushPreviewURLs_.insert(url);
    // The suspended state must be read before the two lines below change it; resetOperationQueues
    // needs the earlier value.
    VoruzaPublishWaitForPreviewImageParms wait{parms, rushTimeout, operationQueueForPreviews_->isSuspended()};
    operationQueueForThumbs_->setSuspended(true);
    operationQueueForPreviews_->setSuspended(false);
    if (auto waiting = queueForPreviews_.getAs<VoruzaPublishImageParmsPtr>(url)) {
        queueForPreviews_.put(waiting, url); // to the bottom: started next
    } else if (!inOperationQueue(*operationQueueForPreviews_, url)) {
        // A load of its own that only fills the cache; the waiter answers the caller.
        auto fill = VoruzaPublishImageParms::initWithAsset(
            parms->asset, url,
            [this, url](const VoruzaPublishImageAssetPtr&, const cg::Image& image, const std::any&) {
                if (image)
                    lockedPut(previews_, image, url);
            },
            {}, false);
        // Put again only while it still waits, to move it to the bottom; a load already started is not repeated.
        if (queueOperation(fill) && queueForPreviews_.getAs<VoruzaPublishImageParmsPtr>(url) == fill)
            queueForPreviews_.put(fill, url);
    }
    ns::dispatch::async(ns::dispatch::globalQueue(), [this, wait] { waitForPreviewImage(wait); });
}

// Covers the time between leaving the request queue and finishing: a load in that state is found
// only here.
bool VoruzaPublishImageCache::inOperationQueue(const ns::OperationQueue& queue, const std::string& imageUrl) const
{
    for (const auto& operation : queue.operations()) {
        auto load = std::dynamic_pointer_cast<ImageLoadOperation>(operation);
        if (load && load->parms()->imageUrl == imageUrl)
            return true;
    }
    return false;
}

void VoruzaPublishImageCache::waitForPreviewImage(const VoruzaPublishWaitForPreviewImageParms& wait)
{
    const std::string url = *wait.imageParms->imageUrl;
    for (double elapsed = 0;; elapsed += kWaiterStep) {
        if (cg::Image image = lockedGet(previews_, url)) {
            wait.imageParms->image = image;
            break;
        }
        if (elapsed >= wait.rushTimeout)
            break;
        ns::Clock::current()->sleepFor(seconds(kWaiterStep));
    }
    ns::RunLoop::performOnMainThread(
        [this, wait] {
            // After a timeout the image is still null, and the receiver is called with that.
            sendResult(wait.imageParms);
            resetOperationQueues(wait);
        },
        false, ns::RunLoopMode::Common);
}

// Polling is needed because the cache may be filled by a load whose receiver does not answer
// duplicates, such as the one a rush starts only to fill the cache.
void VoruzaPublishImageCache::waitForDuplicateImages()
{
    const auto started = ns::Clock::currentNow();
    for (bool first = true;; first = false) {
        if (!first)
            ns::Clock::current()->sleepFor(seconds(kWaiterStep));
        std::vector<VoruzaPublishImageParmsPtr> snapshot;
        {
            std::lock_guard lock(dupLock_);
            // Copied so that dupLock_ is free while the caches are read; queueOperation would
            // otherwise wait for the whole pass.
            snapshot.assign(dupRequests_.begin(), dupRequests_.end());
        }
        std::vector<VoruzaPublishImageParmsPtr> answered;
        for (const auto& parms : snapshot) {
            cg::Image image = lockedGet(parms->isThumb ? thumbs_ : previews_, *parms->imageUrl);
            if (!image)
                continue;
            parms->image = image;
            ns::RunLoop::performOnMainThread([parms] { sendResult(parms); }, false, ns::RunLoopMode::Common);
            answered.push_back(parms);
        }
        std::lock_guard lock(dupLock_);
        for (const auto& parms : answered)
            dupRequests_.erase(parms);
        // Decided under the lock that adds, so a duplicate parked now is never left without a waiter.
        if (dupRequests_.empty() || ns::Clock::currentNow() - started >= seconds(kDuplicateWaitLimit)) {
            // Requests still parked at the limit stay in the set: answerDuplicates can still reach
            // them, and the next duplicate starts a new waiter that looks for them too.
            waitingForDuplicateImages_ = false;
            return;
        }
    }
}

void VoruzaPublishImageCache::answerDuplicates(const std::string& url, bool isThumb, const cg::Image& image)
{
    std::vector<VoruzaPublishImageParmsPtr> parked;
    {
        std::lock_guard lock(dupLock_);
        for (auto it = dupRequests_.begin(); it != dupRequests_.end();) {
            // The kind must match too: a thumbnail and a preview may share one address, yet each
            // has its own cache.
            if ((*it)->isThumb == isThumb && (*it)->imageUrl == url) {
                parked.push_back(*it);
                it = dupRequests_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Sent with the lock released, as a receiver may ask for another image and reach dupLock_
    // again in queueOperation. Each parked receiver also calls answerDuplicates; its siblings are
    // already out of the set, so that inner call does not send them twice.
    for (const auto& parms : parked) {
        parms->image = image;
        sendResult(parms);
    }
}

void VoruzaPublishImageCache::resetOperationQueues(const VoruzaPublishWaitForPreviewImageParms& wait)
{
    // Thumbnails stay suspended while another address is still being rushed.
    rushPreviewURLs_.erase(*wait.imageParms->imageUrl);
    if (!rushPreviewURLs_.empty())
        return;
    operationQueueForThumbs_->setSuspended(false);
    operationQueueForPreviews_->setSuspended(wait.isPreviewSuspended);
}

// Runs the receiver on the calling thread, so the waiters go through performOnMainThread first.
void VoruzaPublishImageCache::sendResult(const VoruzaPublishImageParmsPtr& parms)
{
    if (parms && parms->imageResult)
        parms->imageResult(parms->asset, parms->image, parms->context);
}

VoruzaPublishImageCache::LockedImages* VoruzaPublishImageCache::getCache(std::int32_t cacheType)
{
    switch (cacheType) {
    case std::int32_t(VoruzaPublishImageCacheType::Thumbnail):
        return &thumbs_;
    case std::int32_t(VoruzaPublishImageCacheType::Preview):
        return &previews_;
    default:
        return nullptr;
    }
}

std::optional<std::string> VoruzaPublishImageCache::getImageUrl(std::int32_t cacheType,
                                                                const VoruzaPublishImageAssetPtr& asset)
{
    if (!asset)
        return std::nullopt;
    std::optional<ns::URL> url;
    if (cacheType == std::int32_t(VoruzaPublishImageCacheType::Thumbnail))
        url = asset->thumbURL();
    else if (cacheType == std::int32_t(VoruzaPublishImageCacheType::Preview))
        url = asset->previewURL();
    // An address with no text counts as none, so such assets never share one cache entry.
    if (!url || url->absoluteString().empty())
        return std::nullopt;
    return url->absoluteString();
}

cg::Image VoruzaPublishImageCache::lockedGet(const LockedImages& images, const std::string& url)
{
    std::lock_guard lock(images.lock);
    return images.cache.getAs<cg::Image>(url);
}

void VoruzaPublishImageCache::lockedPut(LockedImages& images, const cg::Image& image, const std::string& url)
{
    std::lock_guard lock(images.lock);
    images.cache.put(image, url);
}

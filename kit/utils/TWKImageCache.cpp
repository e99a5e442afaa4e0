/*
 * Answers image requests from two in-memory caches and loads what they lack in the background. A
 * miss joins a pending array; startOperationQueue moves one request at a time into the matching
 * operation queue, which runs TWKImageUtil::loadImage. The image returns to the main thread, where
 * the wrapped result stores it before calling the requester, and the emptied queue starts the next
 * pending request. The pending arrays and the rush set have no lock and rely on the main thread;
 * the cache locks cover insertions and the rush waiter's lookups. Suspending one operation queue
 * lets the other's loads go ahead.
 */
#include "kit/utils/TWKImageCache.h"

#include "kit/utils/TWKImagePixelData.h"
#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/system/AssetsLibrary.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

namespace {

constexpr long kThumbnail = 0;
constexpr long kPreview = 1;

// Request ids: the first request that misses the cache gets 1.
std::atomic<std::uint64_t> gRequestCounter{1};

bool onMainThread()
{
    return ns::RunLoop::isMainThread();
}

// The callback is optional, since calling an empty std::function would throw. The image passed on
// may be none, after a failed load or a rush that timed out.
void callImageResult(const TWKImageParmsPtr& parms)
{
    if (parms->imageResult)
        parms->imageResult(parms->asset, parms->image, parms->context);
}

// One load: the request it carries is what inOperationQueue compares by URL.
class TWKImageLoadOperation : public ns::Operation {
public:
    explicit TWKImageLoadOperation(TWKImageParmsPtr parms) : parms_(std::move(parms)) {}
    const TWKImageParmsPtr& parms() const { return parms_; }
    void main() override { TWKImageUtil::instance()->loadImage(parms_); }

private:
    TWKImageParmsPtr parms_;
};

// Fractional seconds such as 0.05 are cut to whole clock ticks.
ns::Clock::Duration seconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

} // namespace

std::shared_ptr<TWKImageCache> TWKImageCache::instance()
{
    // Observers are attached after construction because attachObservers calls shared_from_this,
    // which needs a shared_ptr that already owns the object.
    static std::shared_ptr<TWKImageCache> shared = [] {
        std::shared_ptr<TWKImageCache> cache(new TWKImageCache());
        cache->attachObservers();
        return cache;
    }();
    return shared;
}

TWKImageCache::TWKImageCache()
    : thumbOperations_(ns::OperationQueue::create()), previewOperations_(ns::OperationQueue::create())
{
    // Thumbnails keep the platform's default concurrency; previews run at most four at once.
    previewOperations_->setMaxConcurrentOperationCount(4);
    // Calling the loader's instance here also completes its construction before the cache's, so at
    // exit the loader is destroyed after the cache.
    TWKImageUtil::instance()->setMaxPreviewSize({2048, 2048});
}

TWKImageCache::~TWKImageCache()
{
    removeObserver(this);
}

void TWKImageCache::attachObservers()
{
    // Loads are fed one at a time per queue: each time a queue runs empty, its pending array starts.
    for (bool thumbs : {true, false}) {
        std::string keyPath =
            thumbs ? "operationQueueForThumbs.operationCount" : "operationQueueForPreviews.operationCount";
        // The observer holds the cache weakly, so that the registration does not keep its own
        // owner alive.
        std::weak_ptr<TWKImageCache> weak = std::static_pointer_cast<TWKImageCache>(shared_from_this());
        addObserver(this, keyPath, [weak, thumbs](const std::string&, ns::Object&) {
            auto self = weak.lock();
            if (!self)
                return;
            const auto& queue = thumbs ? self->thumbOperations_ : self->previewOperations_;
            if (queue->operationCount() == 0)
                self->startOperationQueue(thumbs);
        });
    }
}

// Resolves the first part of the key paths observed in attachObservers; without these two names
// the observers could not reach the operation counts.
std::shared_ptr<ns::Object> TWKImageCache::objectValueForKey(const std::string& key) const
{
    if (key == "operationQueueForThumbs")
        return thumbOperations_;
    if (key == "operationQueueForPreviews")
        return previewOperations_;
    return ns::Object::objectValueForKey(key);
}

std::shared_ptr<TWKOrderedCache> TWKImageCache::getCache(long cacheType) const
{
    return cacheType == kThumbnail ? thumbnails_ : cacheType == kPreview ? previews_ : nullptr;
}

std::optional<std::string> TWKImageCache::getImageUrl(long cacheType, const TWKImageAssetPtr& asset)
{
    if (!asset)
        return std::nullopt;
    std::optional<ns::URL> url = cacheType == kThumbnail ? asset->thumbURL()
                                 : cacheType == kPreview ? asset->previewURL()
                                                         : std::nullopt;
    if (!url)
        return std::nullopt;
    return url->absoluteString();
}

std::uint64_t TWKImageCache::getThumbnailImage(const TWKImageAssetPtr& asset, std::any context, TWKImageResult result)
{
    return getImage(asset, std::move(context), std::move(result), kThumbnail, 0);
}

std::uint64_t TWKImageCache::getPreviewImage(const TWKImageAssetPtr& asset, std::any context, TWKImageResult result)
{
    return getImage(asset, std::move(context), std::move(result), kPreview, 0);
}

std::uint64_t TWKImageCache::getRushedPreviewImage(const TWKImageAssetPtr& asset, std::any context,
                                                   TWKImageResult result, double rushTimeout)
{
    return getImage(asset, std::move(context), std::move(result), kPreview, rushTimeout);
}

// A none image is not stored, so a failed load leaves a miss and a later request tries again. The
// lock keeps this insertion apart from getCachedImage on the waiter's thread.
void TWKImageCache::putImage(long cacheType, const std::string& url, const cg::Image& image)
{
    auto cache = getCache(cacheType);
    if (!cache || !image)
        return;
    std::lock_guard lock(lockFor(cacheType));
    cache->put(image, url);
}

std::uint64_t TWKImageCache::getImage(const TWKImageAssetPtr& asset, std::any context, TWKImageResult result,
                                      long cacheType, double rushTimeout)
{
    if (!asset)
        return 0;
    std::optional<std::string> url = getImageUrl(cacheType, asset);
    auto cache = getCache(cacheType);
    // Main thread, where every insertion happens: no lock.
    if (url && cache) {
        std::any hit = cache->get(*url);
        if (hit.has_value()) {
            if (result)
                result(asset, std::any_cast<cg::Image>(hit), context);
            return 0;
        }
    }
    std::weak_ptr<TWKImageCache> weak = std::static_pointer_cast<TWKImageCache>(shared_from_this());
    std::string key = url.value_or("");
    // The image is stored before the requester is called, so a callback that asks for the same
    // image again gets a hit. If the cache is gone, the requester is still answered.
    TWKImageResult wrapped = [weak, cacheType, key, result](const TWKImageAssetPtr& a, const cg::Image& image,
                                                            const std::any& c) {
        if (auto self = weak.lock())
            self->putImage(cacheType, key, image);
        if (result)
            result(a, image, c);
    };
    // Misses use up an id, including those without a URL or with an unknown cache type; hits do
    // not. The counter moves on after the request is queued.
    std::uint64_t id = gRequestCounter.load();
    auto parms = std::make_shared<TWKImageParms>(asset, key, wrapped, std::move(context), cacheType == kThumbnail, id);
    // A request without a URL is never loaded and never answered.
    if (url) {
        if (rushTimeout > 0 && cacheType != kThumbnail)
            getRushedPreviewImageWithImageParms(parms, rushTimeout);
        else
            queueOperation(parms, false);
    }
    gRequestCounter.fetch_add(1);
    return id;
}

cg::Image TWKImageCache::getCachedImage(const TWKImageAssetPtr& asset, long cacheType)
{
    auto cache = getCache(cacheType);
    auto url = getImageUrl(cacheType, asset);
    if (!cache || !url)
        return {};
    std::lock_guard lock(lockFor(cacheType));
    std::any value = cache->get(*url);
    return value.has_value() ? std::any_cast<cg::Image>(value) : cg::Image();
}

// Main thread only, as the pending arrays are unguarded. A rushed request goes to the front of its
// array, ahead of those already waiting there.
void TWKImageCache::queueOperation(const TWKImageParmsPtr& parms, bool rush)
{
    auto cache = parms->isThumb ? thumbnails_ : previews_;
    if (std::any hit = cache->get(parms->imageUrl); hit.has_value()) {
        parms->image = std::any_cast<cg::Image>(hit);
        callImageResult(parms);
        return;
    }
    auto& pending = parms->isThumb ? thumbQueue_ : previewQueue_;
    if (rush)
        pending.insert(pending.begin(), parms);
    else
        pending.push_back(parms);
    // Thumbnails hold previews back unless a rushed preview is outstanding. A preview load already
    // running finishes; the next one is then added to the suspended queue and waits there until
    // the thumbnails run out.
    if (parms->isThumb && rushPreviewURLs_.empty())
        previewOperations_->setSuspended(true);
    const auto& queue = parms->isThumb ? thumbOperations_ : previewOperations_;
    // With a load still in the queue nothing is started here: the observer does it when the count
    // drops to zero.
    if (queue->operationCount() == 0)
        startOperationQueue(parms->isThumb);
}

// Starts at most one load itself and answers the pending requests it passes whose image has been
// cached meanwhile. With A, A, B pending, the first A is loaded; when it ends, the second A is
// answered from the cache and B starts. The observer may call from another thread, hence the hop
// to the main thread.
void TWKImageCache::startOperationQueue(bool thumbs)
{
    if (!onMainThread()) {
        std::weak_ptr<TWKImageCache> weak = std::static_pointer_cast<TWKImageCache>(shared_from_this());
        ns::RunLoop::performOnMainThread(
            [weak, thumbs] {
                if (auto self = weak.lock())
                    self->startOperationQueue(thumbs);
            },
            false, ns::RunLoopMode::Common);
        return;
    }
    auto& pending = thumbs ? thumbQueue_ : previewQueue_;
    auto cache = thumbs ? thumbnails_ : previews_;
    while (!pending.empty()) {
        // The request leaves the array before its callback runs, because the callback may ask for
        // more images and so change the array.
        TWKImageParmsPtr parms = pending.front();
        pending.erase(pending.begin());
        if (std::any hit = cache->get(parms->imageUrl); hit.has_value()) {
            parms->image = std::any_cast<cg::Image>(hit);
            callImageResult(parms);
            continue;
        }
        // Thread priority has no counterpart here.
        (thumbs ? thumbOperations_ : previewOperations_)->addOperation(std::make_shared<TWKImageLoadOperation>(parms));
        return;
    }
    // Reached when the array ran out without a load being started. For thumbnails that ends their
    // precedence, so the previews held back by queueOperation may run.
    if (thumbs)
        previewOperations_->setSuspended(false);
}

// Looks at operations running or waiting in the queue, not at the pending array. A rushed URL that
// is merely pending is therefore queued again at the front, and the older request later finds the
// image cached.
bool TWKImageCache::inOperationQueue(const ns::OperationQueue& queue, const std::string& url) const
{
    for (const auto& operation : queue.operations())
        if (auto* load = dynamic_cast<TWKImageLoadOperation*>(operation.get()); load && load->parms()->imageUrl == url)
            return true;
    return false;
}

void TWKImageCache::getRushedPreviewImageWithImageParms(const TWKImageParmsPtr& parms, double rushTimeout)
{
    rushPreviewURLs_.insert(parms->imageUrl);
    // The suspended state must be read before the next two lines change it; resetQueues puts it
    // back.
    TWKWaitForPreviewImageParms wait{parms, rushTimeout, previewOperations_->isSuspended()};
    thumbOperations_->setSuspended(true);
    previewOperations_->setSuspended(false);
    // The requester's own parms are never queued: waitForPreviewImage answers them. What is needed
    // is a load that fills the cache, either one already in the operation queue or this extra
    // request, whose result just stores the image. Flushing by the id returned for a rushed
    // request therefore finds nothing in the pending array.
    if (!inOperationQueue(*previewOperations_, parms->imageUrl)) {
        std::weak_ptr<TWKImageCache> weak = std::static_pointer_cast<TWKImageCache>(shared_from_this());
        std::string url = parms->imageUrl;
        TWKImageResult keep = [weak, url](const TWKImageAssetPtr&, const cg::Image& image, const std::any&) {
            if (auto self = weak.lock())
                self->putImage(kPreview, url, image);
        };
        queueOperation(std::make_shared<TWKImageParms>(parms->asset, url, keep, std::any(), false, 0), true);
    }
    // The waiter holds the cache strongly, so it stays alive until the wait ends. Waiting happens
    // off the main thread because the load needs that thread to deliver its image.
    auto self = std::static_pointer_cast<TWKImageCache>(shared_from_this());
    ns::dispatch::async(ns::dispatch::globalQueue(), [self, wait] { self->waitForPreviewImage(wait); });
}

void TWKImageCache::waitForPreviewImage(const TWKWaitForPreviewImageParms& wait)
{
    if (wait.rushTimeout > 0) {
        double elapsed = 0;
        // Looks first and sleeps afterwards, so an image already there is answered without delay.
        // With a timeout of 0.25 the looks come at about 0, 0.1 and 0.2 seconds; elapsed is then
        // 0.3 and the loop gives up. The load itself goes on and can still fill the cache.
        for (;;) {
            cg::Image image = getCachedImage(wait.imageParms->asset, kPreview);
            elapsed += 0.1;
            if (image) {
                wait.imageParms->image = image;
                break;
            }
            if (elapsed >= wait.rushTimeout)
                break;
            ns::Clock::current()->sleepFor(seconds(0.1));
        }
    }
    auto self = std::static_pointer_cast<TWKImageCache>(shared_from_this());
    ns::RunLoop::performOnMainThread(
        [self, wait] {
            // The callback runs while the URL is still in the rush set, so a thumbnail it requests
            // does not suspend the previews.
            callImageResult(wait.imageParms);
            self->resetQueues(wait);
        },
        false, ns::RunLoopMode::Common);
}

void TWKImageCache::resetQueues(const TWKWaitForPreviewImageParms& wait)
{
    rushPreviewURLs_.erase(wait.imageParms->imageUrl);
    // While another rushed URL is outstanding, the thumbnails stay suspended and the previews keep
    // running.
    if (rushPreviewURLs_.empty()) {
        thumbOperations_->setSuspended(false);
        previewOperations_->setSuspended(wait.isPreviewSuspended);
    }
}

// A request already handed to the operation queue is no longer in the array, so it is not found
// and is still answered. A dropped request gets no callback.
void TWKImageCache::flushGetThumbnailImageRequest(std::uint64_t requestID)
{
    auto it =
        std::find_if(thumbQueue_.begin(), thumbQueue_.end(), [&](const auto& p) { return p->requestID == requestID; });
    if (it != thumbQueue_.end())
        thumbQueue_.erase(it);
}

void TWKImageCache::flushGetPreviewImageRequest(std::uint64_t requestID)
{
    auto it = std::find_if(previewQueue_.begin(), previewQueue_.end(),
                           [&](const auto& p) { return p->requestID == requestID; });
    if (it != previewQueue_.end())
        previewQueue_.erase(it);
}

// Requests dropped from the arrays are not answered. loadImage does not check for cancellation, so
// a load under way still delivers its result.
void TWKImageCache::flushAllPendingRequests()
{
    thumbOperations_->cancelAllOperations();
    previewOperations_->cancelAllOperations();
    thumbQueue_.clear();
    previewQueue_.clear();
}

std::shared_ptr<TWKImageUtil> TWKImageUtil::instance()
{
    static std::shared_ptr<TWKImageUtil> shared = std::make_shared<TWKImageUtil>();
    return shared;
}

cg::Size TWKImageUtil::maxPreviewSize() const
{
    // The limit is set from the cache's constructor and read on operation threads, hence the lock.
    std::lock_guard lock(mutex_);
    return maxPreviewSize_;
}

void TWKImageUtil::setMaxPreviewSize(cg::Size size)
{
    std::lock_guard lock(mutex_);
    maxPreviewSize_ = size;
}

// Shrinks but does not enlarge: with a limit of 2048 x 2048, a 4096 x 2048 image becomes 2048 x
// 1024 and a 1000 x 500 one is returned as it is. A limit without a positive width and height
// turns the check off.
cg::Image TWKImageUtil::ensureCorrectPreviewSize(const cg::Image& image) const
{
    cg::Size limit = maxPreviewSize();
    if (!image || limit.width <= 0 || limit.height <= 0)
        return image;
    cg::Size size = image.size();
    if (size.width <= limit.width && size.height <= limit.height)
        return image;
    return twk::UIImageFitImage(image, limit);
}

void TWKImageUtil::loadImage(const TWKImageParmsPtr& parms)
{
    // A request without an asset gets type -1, which matches no branch, so nothing is loaded or
    // answered.
    long type = parms->asset ? parms->asset->imageAssetType() : -1;
    if (type == 0 || type == 2) {
        if (parms->imageUrl.empty())
            return;
        ns::ErrorPtr error;
        cg::Image image = ns::ImageDownloadCache::fetchImage(parms->imageUrl, &error);
        // A fetch error skips the resizing but still completes, so the requester hears about it.
        if (!error && !parms->isThumb)
            image = ensureCorrectPreviewSize(image);
        parms->image = image;
        loadImageCompleteWithImageParms(parms);
    } else if (type == 1) {
        auto url = parms->asset->thumbURL();
        if (!url)
            return;
        struct Answer {
            std::mutex mutex;
            bool done = false;
            cg::Image image;
        };
        // Shared with both callbacks, so an answer that arrives after this function has given up
        // still writes to live memory.
        auto answer = std::make_shared<Answer>();
        bool thumb = parms->isThumb;
        ui::AssetsLibrary::assetForURL(
            url->absoluteString(),
            [answer, thumb](std::shared_ptr<ui::PhotoAsset> asset) {
                std::lock_guard lock(answer->mutex);
                if (asset)
                    answer->image = thumb ? asset->aspectRatioThumbnail() : asset->fullScreenImage();
                answer->done = true;
            },
            [answer](const ns::ErrorPtr&) {
                std::lock_guard lock(answer->mutex);
                answer->done = true;
            });
        // The library answers when it will; wait for it at most five seconds.
        double waited = 0;
        for (;;) {
            {
                std::lock_guard lock(answer->mutex);
                if (answer->done)
                    break;
            }
            waited += 0.05;
            // The small margin absorbs rounding in the repeated sum. The hundredth unsuccessful
            // look returns without completing the request, after 99 sleeps, or about 4.95 seconds.
            if (waited >= 5.0 - 1e-9)
                return;
            ns::Clock::current()->sleepFor(seconds(0.05));
        }
        cg::Image image;
        {
            std::lock_guard lock(answer->mutex);
            image = answer->image;
        }
        // Success without an image, and failure, complete nothing.
        if (!image)
            return;
        parms->image = parms->isThumb ? image : ensureCorrectPreviewSize(image);
        loadImageCompleteWithImageParms(parms);
    }
}

// From an operation thread the call waits until the result has run. The operation thus stays in
// its queue until the image is cached, and the next start sees it.
void TWKImageUtil::loadImageCompleteWithImageParms(const TWKImageParmsPtr& parms)
{
    if (ns::RunLoop::isMainThread()) {
        callImageResult(parms);
        return;
    }
    ns::RunLoop::performOnMainThread([parms] { callImageResult(parms); }, true, ns::RunLoopMode::Common);
}

void TWKImageUtil::reportMemory(const std::string& label)
{
    std::ifstream statm("/proc/self/statm");
    unsigned long long size = 0, resident = 0;
    if (!(statm >> size >> resident)) {
        ns::logInfo(ns::format("Error with task_info(): %s", {std::strerror(errno ? errno : EIO)}));
        return;
    }
    // The second field of statm counts pages: 25600 resident pages of 4096 bytes are 104857600
    // bytes, logged as 100.
    double bytes = double(resident) * double(sysconf(_SC_PAGESIZE));
    ns::logInfo(ns::format("%@ ===> Memory in use (MB): %g", {label, bytes / (1 << 20)}));
}

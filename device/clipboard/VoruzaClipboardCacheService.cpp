#include "device/clipboard/VoruzaClipboardCacheService.h"

#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/security/Digest.h"
#include "platform/foundation/Log.h"

#include <optional>

namespace {

constexpr VoruzaCommonCacheOptions kOptions = VoruzaCommonCacheOptionMemory | VoruzaCommonCacheOptionDisk;

std::optional<std::string> penCacheName()
{
    auto* hub = VoruzaDeviceHub::installed();
    auto manager = hub ? hub->penManager() : nullptr;
    return manager ? manager->penCacheName() : std::nullopt;
}

} // namespace

std::string VoruzaClipboardCacheService::createCacheGUID(const std::string& requestId)
{
    return sec::hexString(sec::md5(std::string_view(requestId)));
}

bool VoruzaClipboardCacheService::isCached(const std::string& requestId, const std::string&)
{
    auto name = penCacheName();
    return name && VoruzaCommonCache::sharedCache()->containsItemWithGUID(createCacheGUID(requestId),
                                                                          std::string(kCacheTypeThumbnail), *name);
}

void VoruzaClipboardCacheService::getDataFromCache(const std::string& requestId, DataBlock onHit,
                                                   std::function<void()> onMiss)
{
    auto name = penCacheName();
    const bool asked = name && VoruzaCommonCache::sharedCache()->getDataFromGUID(
                                   createCacheGUID(requestId), std::string(kCacheTypeThumbnail), kOptions, *name,
                                   [onHit](const ns::Data& data, VoruzaCommonCacheHitLocation) {
                                       if (onHit)
                                           onHit(data);
                                   },
                                   nullptr, onMiss, nullptr);
    // The common cache calls neither block for a cache that is not there: that is a miss too.
    if (!asked && onMiss)
        ns::dispatch::async(ns::dispatch::mainQueue(), onMiss);
}

void VoruzaClipboardCacheService::getThumbnailWithPen(const VoruzaClipboardDataService::PenPtr& pen,
                                                      const std::shared_ptr<VoruzaClipboardDataService>& dataService,
                                                      std::int64_t requestType, const std::string& requestId,
                                                      std::int64_t width, DataBlock completed,
                                                      VoruzaClipboardDataService::Failure failure)
{
    if (!isCached(requestId, kCacheTypeThumbnail)) {
        requestThumbnailWithPen(pen, dataService, requestType, requestId, width, std::move(completed),
                                std::move(failure));
        return;
    }
    getDataFromCache(requestId, completed, [=] {
        requestThumbnailWithPen(pen, dataService, requestType, requestId, width, completed, failure);
    });
}

void VoruzaClipboardCacheService::requestThumbnailWithPen(
    const VoruzaClipboardDataService::PenPtr& pen, const std::shared_ptr<VoruzaClipboardDataService>& dataService,
    std::int64_t requestType, const std::string& requestId, std::int64_t width, DataBlock completed,
    VoruzaClipboardDataService::Failure failure)
{
    if (!dataService)
        return;
    auto store = [requestId, completed](const ns::Data& data) {
        // A thumbnail that is not cached is fetched again next time.
        if (auto name = penCacheName();
            name && !VoruzaCommonCache::sharedCache()->addData(data, createCacheGUID(requestId),
                                                               std::string(kCacheTypeThumbnail), kOptions, *name))
            ns::logDebug("Clipboard thumbnail " + requestId + " not cached: no cache " + *name);
        if (completed)
            completed(data);
    };
    if (requestType == kRequestTypeItemName)
        dataService->getThumbnailWithPen(pen, requestId, width, store, std::move(failure));
    else
        dataService->getThumbnailWithPenForDeviceLink(pen, requestId, width, store, std::move(failure));
}

void VoruzaClipboardCacheService::removeItem(const std::string& requestId)
{
    // With no cache of that name there is nothing to remove.
    if (auto name = penCacheName(); name && !VoruzaCommonCache::sharedCache()->removeItemWithGUID(
                                                createCacheGUID(requestId), std::string(kCacheTypeThumbnail), *name))
        ns::logDebug("Clipboard thumbnail " + requestId + " not removed: no cache " + *name);
}

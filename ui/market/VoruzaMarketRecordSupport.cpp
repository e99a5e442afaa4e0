#include "ui/market/VoruzaMarketRecordSupport.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/graphics/ImageIO.h"
#include "ui/market/VoruzaMarketSession.h"

namespace voruza::market {

void onMain(std::function<void()> block)
{
    ns::dispatch::async(ns::dispatch::mainQueue(), std::move(block));
}

ns::Value member(const ns::DictionaryPtr& dictionary, std::initializer_list<const char*> path)
{
    ns::Value value = dictionary ? ns::Value(dictionary) : ns::Value();
    for (const char* key : path) {
        auto level = value.dictionary();
        if (!level)
            return {};
        value = level->objectForKey(key);
    }
    return value;
}

std::optional<std::string> text(const ns::Value& value)
{
    if (const std::string* string = value.string())
        return *string;
    return std::nullopt;
}

std::int64_t integer(const ns::Value& value)
{
    return value.isNumber() ? value.integerValue() : 0;
}

double real(const ns::Value& value)
{
    return value.isNumber() ? value.doubleValue() : 0.0;
}

ns::ErrorPtr networkError(long code, const std::string& details)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(code, VoruzaNetworkErrorDomain, std::optional<std::string>(details));
}

cg::Image decoded(const ns::Data& data)
{
    if (data.empty())
        return {};
    try {
        return cg::decodeImage(data.vector());
    } catch (const cg::ImageError&) {
        return {}; // bytes that are no picture decode to none, as the callers expect
    }
}

CacheRead readCached(const std::string& guid, const std::string& key, std::function<void(const ns::Data&)> onHit,
                     std::function<void()> onMiss, ns::ErrorPtr* error)
{
    auto cache = VoruzaCommonCache::sharedCache();
    // An unconfigured cache answers no with an error: that counts as absent.
    if (!cache->containsItemWithGUID(guid, key, VoruzaMarketSessionCacheID))
        return CacheRead::Absent;
    auto main = ns::OperationQueue::mainQueue();
    const bool started = cache->getDataFromGUID(
        guid, key, VoruzaCommonCacheOptionDisk, VoruzaMarketSessionCacheID,
        [onHit](const ns::Data& data, VoruzaCommonCacheHitLocation) { onHit(data); }, main, [onMiss] { onMiss(); },
        main, error);
    return started ? CacheRead::Started : CacheRead::Failed;
}

void storeCached(const ns::Data& data, const std::string& guid, const std::string& key)
{
    // A failed store is not the caller's failure: the image arrived, and the next request fetches it again.
    (void)VoruzaCommonCache::sharedCache()->addData(data, guid, key, VoruzaCommonCacheOptionDisk,
                                                    VoruzaMarketSessionCacheID);
}

} // namespace voruza::market

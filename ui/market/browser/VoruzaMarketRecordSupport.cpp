/*
 * Reads plain values out of the service's JSON, and moves picture bytes between the market cache's
 * disk level and decoded images. Reading a kept entry and storing fresh bytes both go through one
 * decoding helper, which names the decoded image by the entry's key and GUID. The decode decides
 * the fate of the disk entry: fresh bytes are written only once they decode, and a kept entry that
 * no longer does is removed before the caller hears of a miss. The JSON readers report no errors;
 * a missing level or a wrong kind becomes a null value, none or zero.
 */
#include "ui/market/browser/VoruzaMarketRecordSupport.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/net/ImageDownloadCache.h"
#include "ui/market/browser/VoruzaMarketSession.h"

namespace voruza::market {

void onMain(std::function<void()> block)
{
    ns::dispatch::async(ns::dispatch::mainQueue(), std::move(block));
}

ns::Value member(const ns::DictionaryPtr& dictionary, std::initializer_list<const char*> path)
{
    ns::Value value = dictionary ? ns::Value(dictionary) : ns::Value();
    // Only the values passed through must be dictionaries; the last may be of any kind. For
    // {"_embedded", "assets"} the first pass takes "_embedded" from the root and the second
    // "assets" from that. An empty path gives the dictionary itself.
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

std::string imageKey(const std::string& guid, const std::string& key)
{
    // Key "thumbnail" and GUID "42" give "market:thumbnail:42".
    return "market:" + key + ":" + guid;
}

namespace {

// Decodes off the main thread and hands the outcome to `done` there.
void decodeOffMain(const std::string& guid, const std::string& key, const ns::Data& data,
                   std::function<void(const cg::Image&, const ns::ErrorPtr&)> done)
{
    ns::ImageDownloadCache::shared().decodeImageDataToEnd(imageKey(guid, key), {},
                                                          std::make_shared<const ns::Data>(data), std::move(done));
}

} // namespace

CacheRead readCached(const std::string& guid, const std::string& key, PictureBlock onHit, std::function<void()> onMiss,
                     ns::ErrorPtr* error)
{
    auto cache = VoruzaCommonCache::sharedCache();
    // An unconfigured cache answers no with an error: that counts as absent.
    if (!cache->containsItemWithGUID(guid, key, VoruzaMarketSessionCacheID))
        return CacheRead::Absent;
    auto main = ns::OperationQueue::mainQueue();
    const bool started = cache->getDataFromGUID(
        guid, key, VoruzaCommonCacheOptionDisk, VoruzaMarketSessionCacheID,
        [guid, key, onHit, onMiss](const ns::Data& data, VoruzaCommonCacheHitLocation) {
            decodeOffMain(
                guid, key, data, [guid, key, data, onHit, onMiss](const cg::Image& image, const ns::ErrorPtr&) {
                    // Both blocks must be set: unlike storeDecoded, this path calls them without a
                    // check, and calling an empty std::function throws.
                    if (image) {
                        onHit(data, image);
                        return;
                    }
                    // A kept entry that no longer decodes (cut short, written over) would fail every launch: it goes.
                    (void)VoruzaCommonCache::sharedCache()->removeItemWithGUID(guid, key, VoruzaMarketSessionCacheID);
                    // Runs after the removal, so that an entry stored by the fetch it starts is
                    // not the one removed.
                    onMiss();
                });
        },
        main, [onMiss] { onMiss(); }, main, error);
    return started ? CacheRead::Started : CacheRead::Failed;
}

void storeDecoded(const ns::Data& data, const std::string& guid, const std::string& key, PictureBlock onPicture,
                  NoPictureBlock onNoPicture)
{
    decodeOffMain(guid, key, data,
                  [data, guid, key, onPicture, onNoPicture](const cg::Image& image, const ns::ErrorPtr& error) {
                      if (!image) {
                          // The store below is skipped as well, so bytes that failed to decode do
                          // not reach the disk level, whether or not the caller listens.
                          if (onNoPicture)
                              onNoPicture(error);
                          return;
                      }
                      // A failed store is not the caller's failure: the image arrived, and the next request
                      // fetches it again.
                      (void)VoruzaCommonCache::sharedCache()->addData(data, guid, key, VoruzaCommonCacheOptionDisk,
                                                                      VoruzaMarketSessionCacheID);
                      if (onPicture)
                          onPicture(data, image);
                  });
}

} // namespace voruza::market

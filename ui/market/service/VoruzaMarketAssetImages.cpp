// A market asset's images: sized renditions, thumbnails and previews, from the market cache or the service.
#include "ui/market/browser/VoruzaMarketAsset.h"

#include "model/assets/VoruzaAssetAsyncRequest.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "ui/market/browser/VoruzaMarketRecordSupport.h"
#include "ui/market/browser/VoruzaMarketSession.h"

#include <algorithm>

namespace {

// Replaces every occurrence, searching on after the inserted value so that the value itself is not
// searched: with 700 for {size}, a{size}b{size} goes on at b and ends as a700b700. Without the
// placeholder the text stays as it is.
void replaceAll(std::string& text, const std::string& placeholder, const std::string& value)
{
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

// An image the asset has no link for: nothing can be asked.
void failWithoutLink(const VoruzaMarketAsset::ErrorBlock& onError, const std::string& details)
{
    // Without an error block the failure goes unreported, and the caller sees just the null
    // request.
    if (onError)
        voruza::market::onMain([onError, details] {
            onError(
                VoruzaStorageErrorUtils::ErrorWithCode(2, VoruzaAssetErrorDomain, std::optional<std::string>(details)));
        });
}

} // namespace

// Fills the asset's template and derives the cache key; nothing comes back without a template. The
// size turns into pixels here, once for both, so the link and the key agree.
std::optional<VoruzaMarketAsset::RenditionLink>
VoruzaMarketAsset::renditionLink(VoruzaMarketRenditionDimension dimension, std::uint64_t size,
                                 VoruzaMarketRenditionType type) const
{
    if (!hrefCustom_)
        return std::nullopt;
    // The size times the screen's scale, rounded down, then capped: 700 at scale 2 gives 1400
    // pixels and the key custom_1400, unless the cap is lower.
    const std::uint64_t pixels = std::min(scaledSize(size), kMaximumRenditionPixels);
    std::string url = *hrefCustom_;
    replaceAll(url, "{format}", type == VoruzaMarketRenditionType::PNG ? "png" : "jpg");
    replaceAll(url, "{dimension}", VoruzaMarketLinks::dimensionName(dimension));
    replaceAll(url, "{size}", std::to_string(pixels));
    // The key holds the pixels alone; format and dimension tell entries apart through the filled
    // link, where the template has them, as the link is the other half of the cache's address.
    return RenditionLink{std::move(url), "custom_" + std::to_string(pixels)};
}

// Looks in the cache first and calls fetch at once only when the entry is absent. A request comes
// back in that case alone; null means either that a cache read has started, with onHit or the
// fallback fetch to follow, or that the look failed and onError is told. So null by itself is no
// sign of failure.
VoruzaMarketAsset::AsyncRequestPtr VoruzaMarketAsset::cachedImage(const std::string& guid, const std::string& key,
                                                                  PictureBlock onHit,
                                                                  std::function<AsyncRequestPtr()> fetch,
                                                                  ErrorBlock onError)
{
    ns::ErrorPtr error;
    // When the entry goes between the look and the read, or no longer decodes, the service still answers.
    switch (voruza::market::readCached(
        guid, key, std::move(onHit), [fetch] { (void)fetch(); }, &error)) {
    // If the fallback above fetches, its request is not handed to the caller; it runs in the
    // rendition slot that fetchImage uses.
    case voruza::market::CacheRead::Started:
        return nullptr;
    case voruza::market::CacheRead::Failed:
        if (onError)
            voruza::market::onMain([onError, error] { onError(error); });
        return nullptr;
    case voruza::market::CacheRead::Absent:
        break;
    }
    return fetch();
}

// Asks the service and hands the bytes to storeDecoded together with guid, key and onData.
// Renditions, thumbnails and previews all come through here and share the one Rendition slot, so
// cancelRenditionRequest and changeRenditionRequestPriority act on whichever of them is in it.
VoruzaMarketAsset::AsyncRequestPtr VoruzaMarketAsset::fetchImage(const Start& start, const std::string& guid,
                                                                 const std::string& key, ProgressBlock onProgress,
                                                                 PictureBlock onData, CancellationBlock onCancellation,
                                                                 ErrorBlock onError)
{
    return runInSlot(
        SlotKind::Rendition, start, std::move(onProgress),
        [guid, key, onData, onCancellation, onError](const ns::ErrorPtr& error, const std::optional<ns::Data>& data) {
            // A cancellation arrives as an error, so it is tested first; after the general test it
            // would be reported through onError.
            if (VoruzaNetworkError::isCancelError(error)) {
                if (onCancellation)
                    voruza::market::onMain(onCancellation);
            } else if (error || !data) {
                if (onError)
                    voruza::market::onMain([onError, error] { onError(error); });
            } else {
                // Bytes that are no picture (an error page sent with success, a cut answer) are the request's
                // failure, and nothing is stored.
                voruza::market::storeDecoded(*data, guid, key, onData, [onError](const ns::ErrorPtr& noPicture) {
                    if (onError)
                        voruza::market::onMain([onError, noPicture] { onError(noPicture); });
                });
            }
        });
}

// Works from the same link and cache key as renditionPicture, with the same scale and cap, so both
// speak of the same entry for the same arguments. Empty when the asset has no template.
std::optional<std::string> VoruzaMarketAsset::renditionImageKey(VoruzaMarketRenditionDimension dimension,
                                                                std::uint64_t size,
                                                                VoruzaMarketRenditionType type) const
{
    auto link = renditionLink(dimension, size, type);
    return link ? std::optional<std::string>(voruza::market::imageKey(link->url, link->cacheKey)) : std::nullopt;
}

// The path behind both rendition downloads. The completion gets bytes and picture together with a
// flag, true from the cache and false from the service; each download then drops the half it does
// not need.
VoruzaMarketAsset::AsyncRequestPtr
VoruzaMarketAsset::renditionPicture(VoruzaMarketRenditionDimension dimension, std::uint64_t size,
                                    VoruzaMarketRenditionType type, long priority, ProgressBlock progressBlock,
                                    PictureCompletion completionBlock, CancellationBlock cancellationBlock,
                                    ErrorBlock errorBlock)
{
    auto link = renditionLink(dimension, size, type);
    if (!link) {
        failWithoutLink(errorBlock, "The asset has no rendition template.");
        return nullptr;
    }
    // shared_from_this needs the asset to be held by a shared pointer. The fetch keeps this owner,
    // so the asset lives on if the fallback runs after the caller has let go.
    auto self = shared_from_this();
    // The link is worked out once and captured, so a later request and its cache entry keep the
    // size of the first look even if the screen's scale changes in between.
    auto fetch = [self, url = link->url, key = link->cacheKey, priority, progressBlock, completionBlock,
                  cancellationBlock, errorBlock] {
        return self->fetchImage(
            [url, priority](VoruzaMarketSession& market, const Finish& finish) {
                // Turns the session's two completions into one finish: data with a null error, or
                // an error with no data.
                return market.getRenditionForAssetWithLink(
                    url, priority, ns::OperationQueue::mainQueue(),
                    [finish](const ns::Data& data) { finish(nullptr, data); },
                    [finish](const ns::ErrorPtr& error) { finish(error, std::nullopt); });
            },
            url, key, progressBlock,
            [completionBlock](const ns::Data& data, const cg::Image& image) {
                if (completionBlock)
                    voruza::market::onMain([completionBlock, data, image] { completionBlock(data, image, false); });
            },
            cancellationBlock, errorBlock);
    };
    return cachedImage(
        link->url, link->cacheKey,
        [completionBlock](const ns::Data& data, const cg::Image& image) {
            if (completionBlock)
                voruza::market::onMain([completionBlock, data, image] { completionBlock(data, image, true); });
        },
        fetch, errorBlock);
}

// Passes on the bytes and drops the picture. The completion is called directly, since
// renditionPicture already goes through onMain before it gets here.
VoruzaMarketAsset::AsyncRequestPtr
VoruzaMarketAsset::downloadRenditionWithDimension(VoruzaMarketRenditionDimension dimension, std::uint64_t size,
                                                  VoruzaMarketRenditionType type, long priority,
                                                  ProgressBlock progressBlock, RenditionCompletion completionBlock,
                                                  CancellationBlock cancellationBlock, ErrorBlock errorBlock)
{
    return renditionPicture(
        dimension, size, type, priority, std::move(progressBlock),
        [completionBlock](const ns::Data& data, const cg::Image&, bool fromCache) {
            if (completionBlock)
                completionBlock(data, fromCache);
        },
        std::move(cancellationBlock), std::move(errorBlock));
}

VoruzaMarketAsset::AsyncRequestPtr VoruzaMarketAsset::downloadRenditionWithDimensionWithSize(
    VoruzaMarketRenditionDimension dimension, std::uint64_t withSize, VoruzaMarketRenditionType withType,
    long withPriority, ProgressBlock onProgress, ImageCompletion onCompletion, CancellationBlock onCancellation,
    ErrorBlock onError)
{
    // The picture was decoded off the main thread on its way here.
    return renditionPicture(
        dimension, withSize, withType, withPriority, std::move(onProgress),
        [onCompletion](const ns::Data&, const cg::Image& image, bool fromCache) {
            if (onCompletion)
                onCompletion(image, fromCache);
        },
        std::move(onCancellation), std::move(onError));
}

namespace {

// The session's thumbnail and preview calls share one shape: a link or id, the side and the unscaled size.
using ImageCall = VoruzaMarketSession::RequestPtr (VoruzaMarketSession::*)(
    const std::string&, VoruzaMarketRenditionDimension, std::optional<std::uint64_t>, long,
    const VoruzaMarketSession::QueuePtr&, VoruzaMarketSession::DataCompletion, VoruzaMarketSession::ErrorBlock);
using ImageFinish = std::function<void(const ns::ErrorPtr&, const std::optional<ns::Data>&)>;

// Makes the start function that fetchImage expects, from either session call. It runs after this
// function has returned, hence the capture by value. The size goes on unscaled, unlike a
// rendition's pixels.
auto sessionImage(ImageCall call, std::string link, VoruzaMarketRenditionDimension dimension, std::uint64_t size,
                  long priority)
{
    return [=](VoruzaMarketSession& market, const ImageFinish& finish) {
        return (market.*call)(
            link, dimension, size, priority, ns::OperationQueue::mainQueue(),
            [finish](const ns::Data& data) { finish(nullptr, data); },
            [finish](const ns::ErrorPtr& error) { finish(error, std::nullopt); });
    };
}

// The picture to the completion, on the main queue.
voruza::market::PictureBlock pictureTo(VoruzaMarketAsset::ServerImageCompletion onCompletion)
{
    return [onCompletion](const ns::Data&, const cg::Image& image) {
        if (onCompletion)
            voruza::market::onMain([onCompletion, image] { onCompletion(image); });
    };
}

} // namespace

// Skips the cache look but still stores what arrives, under the thumbnail's link and a key with
// the unscaled size, such as thumbnail_250. downloadThumbnailWithDimension reads under the same
// pair, so the two must be changed together.
VoruzaMarketAsset::AsyncRequestPtr VoruzaMarketAsset::downloadThumbnailFromServerWithDimension(
    VoruzaMarketRenditionDimension dimension, std::uint64_t withSize, long withPriority, ProgressBlock onProgress,
    ServerImageCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError)
{
    if (!hrefThumbnail_) {
        failWithoutLink(onError, "The asset has no thumbnail.");
        return nullptr;
    }
    return fetchImage(
        sessionImage(&VoruzaMarketSession::getThumbnailForAsset, *hrefThumbnail_, dimension, withSize, withPriority),
        *hrefThumbnail_, "thumbnail_" + std::to_string(withSize), std::move(onProgress), pictureTo(onCompletion),
        std::move(onCancellation), std::move(onError));
}

// Asked for by asset id, which is also the guid in the cache, so there is no link to test first as
// there is for a thumbnail.
VoruzaMarketAsset::AsyncRequestPtr VoruzaMarketAsset::downloadPreviewFromServerWithDimension(
    VoruzaMarketRenditionDimension dimension, std::uint64_t withSize, long withPriority, ProgressBlock onProgress,
    ServerImageCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError)
{
    const std::string id = assetID_.value_or("");
    return fetchImage(sessionImage(&VoruzaMarketSession::getPreviewForAsset, id, dimension, withSize, withPriority), id,
                      "preview_" + std::to_string(withSize), std::move(onProgress), pictureTo(onCompletion),
                      std::move(onCancellation), std::move(onError));
}

// Cache first, then the service through downloadThumbnailFromServerWithDimension. That method's
// completion has no flag, so the wrappers here add it: true for a cache hit, false for a fetch.
// The link is tested before the cache because it is also the entry's guid.
VoruzaMarketAsset::AsyncRequestPtr VoruzaMarketAsset::downloadThumbnailWithDimension(
    VoruzaMarketRenditionDimension dimension, std::uint64_t withSize, long withPriority, ProgressBlock onProgress,
    ImageCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError)
{
    if (!hrefThumbnail_) {
        failWithoutLink(onError, "The asset has no thumbnail.");
        return nullptr;
    }
    auto self = shared_from_this();
    return cachedImage(
        *hrefThumbnail_, "thumbnail_" + std::to_string(withSize),
        [onCompletion](const ns::Data&, const cg::Image& image) {
            if (onCompletion)
                voruza::market::onMain([onCompletion, image] { onCompletion(image, true); });
        },
        [self, dimension, withSize, withPriority, onProgress, onCompletion, onCancellation, onError] {
            return self->downloadThumbnailFromServerWithDimension(
                dimension, withSize, withPriority, onProgress,
                [onCompletion](const cg::Image& image) {
                    if (onCompletion)
                        voruza::market::onMain([onCompletion, image] { onCompletion(image, false); });
                },
                onCancellation, onError);
        },
        onError);
}

// The thumbnail's path again, but keyed by asset id. The guid and key must match those of
// downloadPreviewFromServerWithDimension, or stored previews would not be found again.
VoruzaMarketAsset::AsyncRequestPtr VoruzaMarketAsset::downloadPreviewWithDimension(
    VoruzaMarketRenditionDimension dimension, std::uint64_t withSize, long withPriority, ProgressBlock onProgress,
    ImageCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError)
{
    auto self = shared_from_this();
    return cachedImage(
        assetID_.value_or(""), "preview_" + std::to_string(withSize),
        [onCompletion](const ns::Data&, const cg::Image& image) {
            if (onCompletion)
                voruza::market::onMain([onCompletion, image] { onCompletion(image, true); });
        },
        [self, dimension, withSize, withPriority, onProgress, onCompletion, onCancellation, onError] {
            return self->downloadPreviewFromServerWithDimension(
                dimension, withSize, withPriority, onProgress,
                [onCompletion](const cg::Image& image) {
                    if (onCompletion)
                        voruza::market::onMain([onCompletion, image] { onCompletion(image, false); });
                },
                onCancellation, onError);
        },
        onError);
}

// Also reaches a thumbnail or preview under way, since fetchImage starts those in the same slot.
void VoruzaMarketAsset::cancelRenditionRequest()
{
    cancelSlot(SlotKind::Rendition);
}

void VoruzaMarketAsset::changeRenditionRequestPriority(long priority)
{
    // With no request in the slot nothing happens; the priority is not kept for a later one.
    if (auto request = renditionRequest())
        request->setPriority(priority);
}

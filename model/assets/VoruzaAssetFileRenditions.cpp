// A file's renditions, bytes and video metadata, through the shared storage cache.
#include "model/assets/VoruzaAssetFile.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr VoruzaCommonCacheOptions kLookupOptions = VoruzaCommonCacheOptionMemory;
constexpr VoruzaCommonCacheOptions kStoreOptions = VoruzaCommonCacheOptionMemory | VoruzaCommonCacheOptionDisk;
// Video answers that stand stale are asked for again at this priority.
constexpr int kStaleVideoPriority = 4;

// Renditions that are pictures: their bytes are decoded before they are kept or handed on.
bool isPictureRendition(int type)
{
    return VoruzaAssetFile::mimeTypeForRenditionType(type).rfind("image/", 0) == 0;
}

// On the thread it is called on, a worker's: bytes an error page or a cut answer gave with success are none. A
// picture is kept decoded under the file's key, so the list that asked for it shows it without a second decode.
bool decodesAsPicture(const std::string& imageKey, const ns::Data& data)
{
    if (ns::ImageDownloadCache::shared().decodeAndKeepImageData(imageKey, {}, data))
        return true;
    ns::logWarning("assets: a rendition is no picture: " + imageKey);
    return false;
}

bool isUnrenderable(const ns::ErrorPtr& error)
{
    return error && error->domain() == VoruzaAssetErrorDomain && error->code() == VoruzaAssetErrorUnsupportedMedia;
}

std::shared_ptr<VoruzaCommonCache> cache()
{
    return VoruzaCommonCache::sharedCache();
}

// What a cached rendition was made from, checked at every later ask; none for a file without a digest.
ns::DictionaryPtr validationRecordOf(const VoruzaAssetFile& file)
{
    if (!file.md5Hash())
        return nullptr;
    auto record = ns::Dictionary::create();
    record->setObject(ns::Value(*file.md5Hash()), "md5");
    record->setObject(file.modificationDate() ? VoruzaAsset::archivedDate(*file.modificationDate()) : ns::Value(),
                      "modified");
    record->setObject(file.etag() ? ns::Value(*file.etag()) : ns::Value(), "etag");
    return record;
}

ns::DictionaryPtr parseDictionary(const ns::Data& data)
{
    auto parsed = ns::JSONSerialization::JSONObjectWithData(data);
    return parsed ? parsed->dictionary() : nullptr;
}

} // namespace

std::optional<std::uint64_t> VoruzaAssetFile::playlistExpiry(const std::string& playlist)
{
    std::string lowered = playlist;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (std::size_t at = lowered.find("~exp="); at != std::string::npos; at = lowered.find("~exp=", at + 1)) {
        const std::size_t digits = at + 5;
        std::size_t end = digits;
        while (end < lowered.size() && std::isdigit(static_cast<unsigned char>(lowered[end])))
            ++end;
        if (end == digits || end >= lowered.size() || lowered[end] != '~')
            continue;
        std::uint64_t number = 0;
        const auto parsed = std::from_chars(lowered.data() + digits, lowered.data() + end, number);
        return parsed.ec == std::errc() ? number : UINT64_MAX;
    }
    return std::nullopt;
}

std::optional<std::string> VoruzaAssetFile::acceptedPlaylist(const ns::Value& value)
{
    const std::string* text = value.string();
    if (!text)
        return std::nullopt;
    std::string scheme = text->substr(0, text->find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const bool web = (scheme == "http" || scheme == "https") && text->size() > scheme.size() + 3 &&
                     text->compare(scheme.size(), 3, "://") == 0;
    return web ? std::optional<std::string>(*text) : std::nullopt;
}

ns::ErrorPtr VoruzaAssetFile::storeValidationRecord(const ns::DictionaryPtr& record, const std::string& guid,
                                                    VoruzaCommonCacheOptions options)
{
    ns::ErrorPtr error;
    if (!cache()->addDictionary(record, guid, std::string(VoruzaAssetFileValidationKey), options,
                                VoruzaStorageSessionCacheID, &error))
        return error;
    return nullptr;
}

// Names and keys.

std::string VoruzaAssetFile::mimeTypeForRenditionType(int type)
{
    switch (type) {
    case VoruzaAssetFileRenditionTypePNG:
        return kVoruzaMimeTypePNG;
    case VoruzaAssetFileRenditionTypePDF:
        return kVoruzaMimeTypePDF;
    default:
        return kVoruzaMimeTypeJPEG;
    }
}

cg::Size VoruzaAssetFile::scaledDimensions(cg::Size size)
{
    const double scale = ui::Screen::mainScreen()->scale();
    return cg::Size{size.width * scale, size.height * scale};
}

namespace {

// "%d_%d-%d-%lu" after what `key` holds: asked for every tile a grid shows, so written into the one buffer without
// the checked formatter or a string for each part.
void appendCacheKey(std::string& key, int type, cg::Size pixels, std::uint64_t forPage)
{
    char text[24];
    const auto number = [&](auto value, char after) {
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        key.append(text, std::size_t(end - text));
        if (after)
            key += after;
    };
    number(type, '_');
    number(int(pixels.width), '-');
    number(int(pixels.height), '-');
    number(forPage, 0);
}

} // namespace

std::string VoruzaAssetFile::cacheKey(int type, cg::Size withSize, std::uint64_t forPage)
{
    std::string key;
    appendCacheKey(key, type, scaledDimensions(withSize), forPage);
    return key;
}

std::string VoruzaAssetFile::renditionImageKey(int type, cg::Size withSize, std::uint64_t forPage)
{
    // The record's own id too: a file made here, with no storage id or link yet, is still told from another.
    const std::string kept = cacheGUID();
    static const std::string none;
    const std::string& guid = GUID() ? *GUID() : none;
    const std::string& md5 = md5Hash() ? *md5Hash() : none;
    constexpr std::string_view kPrefix = "file-rendition:";
    std::string key;
    key.reserve(kPrefix.size() + guid.size() + kept.size() + md5.size() + 40);
    key.append(kPrefix).append(guid).append(1, ':').append(kept).append(1, ':').append(md5).append(1, ':');
    appendCacheKey(key, type, scaledDimensions(withSize), forPage);
    return key;
}

std::string VoruzaAssetFile::cacheGUID()
{
    auto item = resourceItem();
    if (item && item->internalID())
        return *item->internalID();
    return ns::path::lastComponent(href().value_or(std::string()));
}

bool VoruzaAssetFile::isVideo() const
{
    const std::string kind = type().value_or(std::string());
    return kind == kVoruzaMimeTypeVideoMetadata || kind.rfind("video/", 0) == 0;
}

bool VoruzaAssetFile::canStreamVideo() const
{
    return hlsHref_ && ns::URL::URLWithString(*hlsHref_).has_value();
}

VoruzaAssetFile::ItemPtr VoruzaAssetFile::readingItem()
{
    auto source = resourceItem();
    auto copy = std::static_pointer_cast<VoruzaStorageResourceItem>(source->copy());
    copy->setInternalID(source->internalID());
    copy->setPath(std::nullopt);
    // Without data the request is unconditional: a 304 would bring no bytes to hand on.
    copy->setData(std::nullopt);
    return copy;
}

// Renditions.

void VoruzaAssetFile::getRenditionWithType(int type, cg::Size withSize, int withPriority, ProgressBlock onProgress,
                                           CompletionBlock onCompletion, CancellationBlock onCancellation,
                                           ErrorBlock onError)
{
    getRenditionWithType(type, withSize, 0, withPriority, std::move(onProgress), std::move(onCompletion),
                         std::move(onCancellation), std::move(onError));
}

namespace {

// One cache-first request, shared by its lookups' blocks so that each carries one pointer, not the caller's blocks.
struct RenditionAsk {
    VoruzaAssetFile::Ptr file;
    int type;
    cg::Size size;
    std::uint64_t page;
    int priority;
    std::uint64_t asked; // the file's cancellations when it was asked
    std::string guid;
    VoruzaAssetFile::ProgressBlock onProgress;
    VoruzaAssetFile::CompletionBlock onCompletion;
    VoruzaAssetFile::CancellationBlock onCancellation;
    VoruzaAsset::ErrorBlock onError;

    void fetch() const
    {
        file->getRenditionFromServerWithType(type, size, page, priority, onProgress, onCompletion, onCancellation,
                                             onError);
    }
};

} // namespace

void VoruzaAssetFile::getRenditionWithType(int type, cg::Size withSize, std::uint64_t forPage, int withPriority,
                                           ProgressBlock onProgress, CompletionBlock onCompletion,
                                           CancellationBlock onCancellation, ErrorBlock onError)
{
    auto ask = std::make_shared<const RenditionAsk>(
        RenditionAsk{self<VoruzaAssetFile>(), type, withSize, forPage, withPriority, renditionAsks_.load(), cacheGUID(),
                     std::move(onProgress), std::move(onCompletion), std::move(onCancellation), std::move(onError)});
    // A request cancelled while its ask was still in the cache ends there: asked again, say at another priority, the
    // later ask is the one that reaches the server.
    const auto fetch = [](const std::shared_ptr<const RenditionAsk>& a) {
        if (a->file->renditionAsks_.load() != a->asked) {
            if (a->onCancellation)
                a->onCancellation();
            return;
        }
        a->fetch();
    };
    // Misses come to the main queue too: the server request and its slot belong to the main thread.
    const auto main = ns::OperationQueue::mainQueue();
    ns::ErrorPtr lookupError;
    const bool looked = cache()->getDataFromGUID(
        ask->guid, cacheKey(type, withSize, forPage), kLookupOptions, VoruzaStorageSessionCacheID,
        [ask, main, fetch](const ns::Data& found, VoruzaCommonCacheHitLocation) {
            // Copied once, into the form the completion takes; the validation's block shares it.
            auto data = std::make_shared<const std::optional<ns::Data>>(found);
            ns::ErrorPtr validationError;
            const bool validated = cache()->getDictionaryFromGUID(
                ask->guid, std::string(VoruzaAssetFileValidationKey), kLookupOptions, VoruzaStorageSessionCacheID,
                [ask, data, fetch](const ns::DictionaryPtr& record, VoruzaCommonCacheHitLocation) {
                    const std::string* md5 = record ? record->objectForKey("md5").string() : nullptr;
                    if (md5 && ask->file->md5Hash() && *md5 == *ask->file->md5Hash()) {
                        if (!isPictureRendition(ask->type) || !*data) {
                            if (ask->onCompletion)
                                ask->onCompletion(*data, true);
                            return;
                        }
                        // A picture goes on once it decoded, off the main thread; a kept one that no longer
                        // decodes (cut short, written by an earlier version) is dropped and fetched again.
                        ns::ImageDownloadCache::shared().decodeImageDataToEnd(
                            ask->file->renditionImageKey(ask->type, ask->size, ask->page), {},
                            std::make_shared<const ns::Data>(**data),
                            [ask, data, fetch](const cg::Image& image, const ns::ErrorPtr&) {
                                if (image) {
                                    if (ask->onCompletion)
                                        ask->onCompletion(*data, true);
                                    return;
                                }
                                (void)cache()->removeItemWithGUID(ask->guid, cacheKey(ask->type, ask->size, ask->page),
                                                                  VoruzaStorageSessionCacheID);
                                fetch(ask);
                            });
                        return;
                    }
                    // Made from another version of the file: none of its cached entries holds.
                    ns::ErrorPtr removeError;
                    if (!cache()->removeSetWithGUID(ask->guid, VoruzaStorageSessionCacheID, &removeError))
                        ns::logWarning("assets: stale renditions stay cached for " + ask->guid);
                    fetch(ask);
                },
                main, [ask, fetch] { fetch(ask); }, main, &validationError);
            if (!validated && ask->onError)
                ask->onError(validationError);
        },
        main, [ask, fetch] { fetch(ask); }, main, &lookupError);
    if (!looked && ask->onError)
        ask->onError(lookupError);
}

void VoruzaAssetFile::getRenditionFromServerWithType(int type, cg::Size withSize, std::uint64_t forPage,
                                                     int withPriority, ProgressBlock onProgress,
                                                     CompletionBlock onCompletion, CancellationBlock onCancellation,
                                                     ErrorBlock onError)
{
    auto session = this->session();
    if (!session) {
        if (onError)
            onError(noCloudError());
        return;
    }
    const cg::Size pixels = scaledDimensions(withSize);
    const auto longest = std::uint64_t(std::max(pixels.width, pixels.height));
    const std::string key = cacheKey(type, withSize, forPage);
    // Read here, on the main thread the record belongs to: the answer is stored on a thread of its own.
    const std::string guid = cacheGUID();
    const ns::DictionaryPtr record = validationRecordOf(*this);
    const std::string imageKey = renditionImageKey(type, withSize, forPage);
    // The answer keeps the record: a caller may drop it while its request runs.
    auto self = this->self<VoruzaAssetFile>();
    auto request = std::make_shared<RequestPtr>();
    // The answer comes off the main thread and is kept there, in memory and then on disk, before the caller is told
    // on main: every cached file is synced before it is trusted, which a busy disk can make last, and stored on the
    // main thread a grid's burst of thumbnails held every later ask, the one-up viewer's picture among them, behind
    // their syncs. Kept before the telling, a refresh that drops the file's entries once it has heard finds this
    // one there to drop, where a write landing after it would bring the old file's picture back.
    *request = session->getRendition(
        readingItem(), longest, mimeTypeForRenditionType(type), forPage, withPriority, nullptr,
        [self, request, key, guid, record, type, imageKey, onCompletion, onCancellation,
         onError](std::optional<ns::Data> data, const ns::ErrorPtr& error) mutable {
            // A picture that does not decode is no rendition: kept nowhere, and the asker hears there is none.
            if (data && !error && isPictureRendition(type) && !decodesAsPicture(imageKey, *data))
                data.reset();
            const bool fetched = data && !error;
            // The rendition, then (for a file with a digest) its validation record; the first failure stops the
            // keeping and goes to the error block once the rendition is delivered.
            const auto keep = [&](VoruzaCommonCacheOptions options) -> ns::ErrorPtr {
                ns::ErrorPtr storeError;
                if (!cache()->addData(data, guid, key, options, VoruzaStorageSessionCacheID, &storeError))
                    return storeError;
                return record ? storeValidationRecord(record, guid, options) : nullptr;
            };
            ns::ErrorPtr storeError;
            if (fetched) {
                storeError = keep(VoruzaCommonCacheOptionMemory);
                if (!storeError)
                    storeError = keep(VoruzaCommonCacheOptionDisk);
            }
            // The file goes with the block, so that its last hold ends on the main thread, where it lives.
            ns::OperationQueue::mainQueue()->addOperationWithBlock(
                [self = std::move(self), request = std::move(request), onCompletion = std::move(onCompletion),
                 onCancellation = std::move(onCancellation), onError = std::move(onError), data, error,
                 storeError = std::move(storeError)] {
                    if (self->endAnswer(Slot::Rendition, *request, error, onCancellation))
                        return;
                    if (data && !error) {
                        if (onCompletion)
                            onCompletion(data, false);
                        if (storeError && onError)
                            onError(storeError);
                        return;
                    }
                    if (!error || isUnrenderable(error)) {
                        if (onCompletion)
                            onCompletion(std::nullopt, false);
                        return;
                    }
                    if (onError)
                        onError(error);
                });
        });
    beginSlot(Slot::Rendition, *request, onProgress);
}

std::optional<cg::Image> VoruzaAssetFile::getRenditionFromCacheWithType(int type, cg::Size withSize)
{
    return getRenditionFromCacheWithType(type, withSize, 0);
}

std::optional<cg::Image> VoruzaAssetFile::getRenditionFromCacheWithType(int type, cg::Size withSize,
                                                                        std::uint64_t forPage)
{
    cg::Image kept = ns::ImageDownloadCache::shared().sizedImageForKey(renditionImageKey(type, withSize, forPage), {});
    return kept ? std::optional<cg::Image>(kept) : std::nullopt;
}

void VoruzaAssetFile::getRenditionPictureWithType(int type, cg::Size withSize, int withPriority, PictureBlock onPicture,
                                                  ErrorBlock onError)
{
    const std::string key = renditionImageKey(type, withSize, 0);
    if (auto kept = getRenditionFromCacheWithType(type, withSize)) {
        if (onPicture)
            onPicture(kept, true);
        return;
    }
    getRenditionWithType(
        type, withSize, withPriority, nullptr,
        [key, onPicture](const std::optional<ns::Data>& data, bool fromCache) {
            if (!onPicture)
                return;
            // Found decoded already when the cache or the answer decoded it on its way here; a file that hands on
            // bytes of its own has them decoded now, off the main thread.
            decodeRenditionPicture(key, data, [onPicture, fromCache](const std::optional<cg::Image>& picture) {
                onPicture(picture, fromCache);
            });
        },
        nullptr, std::move(onError));
}

void VoruzaAssetFile::decodeRenditionPicture(const std::string& key, const std::optional<ns::Data>& data,
                                             std::function<void(const std::optional<cg::Image>&)> done)
{
    if (!data || data->length() == 0)
        return done(std::nullopt);
    ns::ImageDownloadCache::shared().decodeImageDataToEnd(
        key, {}, std::make_shared<const ns::Data>(*data),
        [done = std::move(done)](const cg::Image& image, const ns::ErrorPtr&) {
            done(image ? std::optional<cg::Image>(image) : std::nullopt);
        });
}

bool VoruzaAssetFile::isCached(int type, cg::Size withSize, std::uint64_t forPage)
{
    ns::ErrorPtr error;
    return cache()->containsItemWithGUID(cacheGUID(), cacheKey(type, withSize, forPage), VoruzaStorageSessionCacheID,
                                         &error);
}

// Bytes.

void VoruzaAssetFile::getData(int priority, ProgressBlock onProgress, CompletionBlock onCompletion,
                              CancellationBlock onCancellation, ErrorBlock onError)
{
    auto session = this->session();
    if (!session) {
        if (onError)
            onError(noCloudError());
        return;
    }
    // The answer keeps the record: a caller may drop it while its request runs.
    auto self = this->self<VoruzaAssetFile>();
    auto request = std::make_shared<RequestPtr>();
    // Into memory through an item of its own: the record's item may name the user's local file.
    *request = session->getFile(
        readingItem(), priority, ns::OperationQueue::mainQueue(),
        [self, request, onCompletion, onCancellation, onError](const ItemPtr& item, const ns::ErrorPtr& error) {
            if (self->endAnswer(Slot::Data, *request, error, onCancellation))
                return;
            if (error || !item || !item->data()) {
                if (onError)
                    onError(error ? error
                                  : assetError(VoruzaAssetErrorUnexpectedResponse, "The file came without a body."));
                return;
            }
            if (onCompletion)
                onCompletion(item->data(), false);
        });
    beginSlot(Slot::Data, *request, onProgress);
}

void VoruzaAssetFile::getDataForPage(std::uint64_t /*page*/, int withPriority, ProgressBlock onProgress,
                                     CompletionBlock onCompletion, CancellationBlock onCancellation, ErrorBlock onError)
{
    getData(withPriority, std::move(onProgress), std::move(onCompletion), std::move(onCancellation),
            std::move(onError));
}

void VoruzaAssetFile::downloadToPath(const std::optional<std::string>& path, int withPriority, ProgressBlock onProgress,
                                     FileCompletion completion, CancellationBlock cancellation, ErrorBlock error)
{
    if (!path)
        throw ns::InvalidArgumentException(
            ns::format("Argument '%@' must not be nil.", {std::string("The 'filePath' parameter should not be nil.")}));
    auto session = this->session();
    if (!session) {
        if (error)
            error(noCloudError());
        return;
    }
    auto item = resourceItem();
    item->setPath(path);
    // The answer keeps the record: a caller may drop it while its request runs.
    auto self = this->self<VoruzaAssetFile>();
    auto request = std::make_shared<RequestPtr>();
    *request = session->getFile(
        item, withPriority, ns::OperationQueue::mainQueue(),
        [self, request, completion, cancellation, error](const ItemPtr& answered, const ns::ErrorPtr& failure) {
            self->endSlot(Slot::Download, *request);
            if (!failure) {
                if (completion && answered)
                    completion(self);
            } else if (VoruzaNetworkError::isCancelError(failure)) {
                if (cancellation)
                    cancellation();
            } else if (error) {
                error(failure);
            }
        });
    beginSlot(Slot::Download, *request, onProgress);
}

// Video.

void VoruzaAssetFile::videoMetadataWithPriority(int priority, MetadataSuccess successBlock, ErrorBlock errorBlock)
{
    if (!isVideo()) {
        if (successBlock)
            successBlock(nullptr, false);
        return;
    }
    const std::string guid = cacheGUID();
    auto self = this->self<VoruzaAssetFile>();
    const auto main = ns::OperationQueue::mainQueue();
    ns::ErrorPtr lookupError;
    const bool looked = cache()->getDataFromGUID(
        guid, std::string(VoruzaAssetFileVideoKey), kLookupOptions, VoruzaStorageSessionCacheID,
        [self, guid, successBlock, errorBlock](const ns::Data& data, VoruzaCommonCacheHitLocation) {
            auto metadata = parseDictionary(data);
            const ns::Value playlist = metadata ? metadata->objectForKey("hls_playlist") : ns::Value();
            bool stale = !playlist.string();
            if (!stale) {
                const auto expiry = playlistExpiry(*playlist.string());
                const double now = ns::clockDate().timeIntervalSince1970();
                stale = expiry && *expiry != 0 && now >= double(*expiry);
            }
            if (stale) {
                ns::ErrorPtr removeError;
                if (!cache()->removeItemWithGUID(guid, std::string(VoruzaAssetFileVideoKey),
                                                 VoruzaStorageSessionCacheID, &removeError))
                    ns::logWarning("assets: stale video metadata stays cached for " + guid);
                self->hlsHref_.reset();
                self->videoMetadataWithPriority(kStaleVideoPriority, successBlock, errorBlock);
                return;
            }
            self->hlsHref_ = acceptedPlaylist(playlist);
            if (successBlock)
                successBlock(metadata, true);
        },
        main,
        [self, priority, successBlock, errorBlock] { self->fetchVideoMetadata(priority, successBlock, errorBlock); },
        main, &lookupError);
    if (!looked && errorBlock)
        errorBlock(lookupError);
}

void VoruzaAssetFile::fetchVideoMetadata(int priority, MetadataSuccess successBlock, ErrorBlock errorBlock)
{
    auto session = this->session();
    if (!session) {
        if (errorBlock)
            errorBlock(noCloudError());
        return;
    }
    // The answer keeps the record: a caller may drop it while its request runs.
    auto self = this->self<VoruzaAssetFile>();
    (void)session->getVideoMetadata(
        readingItem(), type().value_or(std::string()), priority, ns::OperationQueue::mainQueue(),
        [self, successBlock, errorBlock](const std::optional<ns::Data>& data, const ns::ErrorPtr& error) {
            if (data && !error) {
                auto metadata = parseDictionary(*data);
                if (metadata)
                    self->hlsHref_ = acceptedPlaylist(metadata->objectForKey("hls_playlist"));
                if (successBlock)
                    successBlock(metadata, false);
                // Kept after the result, as a rendition is: a failure to keep it follows the result.
                ns::ErrorPtr storeError;
                if (!cache()->addData(data, self->cacheGUID(), std::string(VoruzaAssetFileVideoKey), kStoreOptions,
                                      VoruzaStorageSessionCacheID, &storeError) &&
                    errorBlock)
                    errorBlock(storeError);
                return;
            }
            if (!error || isUnrenderable(error)) {
                if (successBlock)
                    successBlock(nullptr, false);
                return;
            }
            if (errorBlock)
                errorBlock(error);
        });
}

void VoruzaAssetFile::extendedMetadataWithPriority(int priority, MetadataSuccess successBlock, ErrorBlock errorBlock)
{
    auto weak = weakSelf<VoruzaAssetFile>();
    videoMetadataWithPriority(
        priority,
        [weak, successBlock](const ns::DictionaryPtr& metadata, bool fromCache) {
            auto self = weak.lock();
            if (!self || !metadata)
                return;
            // The metadata as it stands now, not as it stood when asked: a refresh may have come between.
            auto extended = self->optionalMetadata_ ? ns::Value(self->optionalMetadata_).deepCopy().dictionary()
                                                    : ns::Dictionary::create();
            extended->setObject(ns::Value(metadata), "video");
            self->optionalMetadata_ = extended;
            if (successBlock)
                successBlock(metadata, fromCache);
        },
        std::move(errorBlock));
}

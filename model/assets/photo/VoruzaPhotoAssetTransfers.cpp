// A photo's own traffic: creation, refresh, deletion, child revisions, uploads, cached and file downloads,
// rendition generation, and the running requests' progress, cancellation and priority.
#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoCollection.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/base/VoruzaKitResources.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/net/ImageDownloadCache.h"

namespace {

using RequestPtr = std::shared_ptr<VoruzaNetworkHTTPRequest>;

constexpr VoruzaCommonCacheOptions kLookupOptions = VoruzaCommonCacheOptionMemory;
constexpr VoruzaCommonCacheOptions kStoreOptions = VoruzaCommonCacheOptionMemory | VoruzaCommonCacheOptionDisk;
// Creation, refresh and deletion always go at normal priority.
constexpr long kRecordPriority = 0;

// The queue given to the session calls and the cache lookup below for their answers.
std::shared_ptr<ns::OperationQueue> mainQueue()
{
    return ns::OperationQueue::mainQueue();
}

// The revision part of the cache keys, with "0" standing in when there is no revision or it has no
// GUID. Keys of different photos may then be equal in text; the cache is also given the photo's
// GUID, which keeps them apart.
std::string revisionOf(const VoruzaPhotoAsset& asset)
{
    const auto& revision = asset.revision();
    return revision && revision->GUID() ? *revision->GUID() : std::string("0");
}

// Error blocks are optional, so errors told directly go through here. The block runs at once,
// before the caller's own call has returned.
void tell(const VoruzaPhotoAsset::ErrorBlock& onError, const ns::ErrorPtr& error)
{
    if (onError)
        onError(error);
}

// The photo session of a signed-in user's cloud; none once the error block has been told why (the sign-in text,
// or the missing cloud on the next turn).
VoruzaPhotoSession::Ptr signedInSession(const std::shared_ptr<VoruzaCloud>& cloud,
                                        const VoruzaPhotoAsset::ErrorBlock& onError, const std::string& signIn)
{
    // The check has already called the error block when it returns true, so nothing more is told
    // here. It comes before the cloud is looked at, so a signed-out user without a cloud hears one
    // error, not two.
    if (VoruzaUXAuthManager::sharedManager()->checkAndCallErrorIfNotAuthenticated(onError, signIn))
        return nullptr;
    auto session = VoruzaPhotoSession::sessionOf(cloud);
    if (!session)
        VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    return session;
}

// The session's answer to a slotted transfer, ended in the slot: true when the caller hears no more of it (the
// cancellation block has run, or the transfer was cancelled), after the error block for an error.
bool endedInSlot(VoruzaTransferSlots& slots, std::size_t slot, const RequestPtr& request, const ns::ErrorPtr& error,
                 const VoruzaPhotoAsset::CancellationBlock& onCancellation, const VoruzaPhotoAsset::ErrorBlock& onError)
{
    // The slot is asked before the error is looked at. A cancelled transfer may also end with an
    // error, and telling that first would give the caller a failure for something it had
    // cancelled.
    if (slots.endAnswer(slot, request, error, onCancellation))
        return true;
    if (error) {
        tell(onError, error);
        return true;
    }
    return false;
}

// Runs one session call as a transfer in the slot: its end is the slot's to judge first, and `success` runs only
// for an answer its caller is to hear of. The success block keeps the photo, and so the slots, alive.
template <class Result>
void runInSlot(VoruzaTransferSlots& slots, std::size_t slot, VoruzaPhotoAsset::ProgressBlock onProgress,
               VoruzaPhotoAsset::CancellationBlock onCancellation, VoruzaPhotoAsset::ErrorBlock onError,
               const std::function<RequestPtr(std::function<void(const Result&, const ns::ErrorPtr&)>)>& call,
               std::function<void(const Result&)> success)
{
    // The answer block needs the request, but the request exists only once `call` has returned.
    // The shared holder is filled by the assignment and read when the answer comes. `call` runs
    // before this function returns, so callers may capture their locals by reference in it,
    // whereas `success` runs later and has to hold what it uses by value.
    auto request = std::make_shared<RequestPtr>();
    *request = call(
        [&slots, slot, request, onCancellation, onError, success](const Result& result, const ns::ErrorPtr& error) {
            // `slots` is held by reference, so `success` must own the photo it belongs to. An
            // error has been told by now, so `success` needs no error argument.
            if (!endedInSlot(slots, slot, *request, error, onCancellation, onError))
                success(result);
        });
    // The slot learns of the request here, which is what lets the cancel and priority methods
    // reach it. Progress goes to the slot alone, while the cancellation and error blocks travel
    // with the answer.
    slots.begin(slot, *request, std::move(onProgress));
}

} // namespace

// Keys.

std::string VoruzaPhotoAsset::masterCacheKey() const
{
    // Naming the revision makes a new revision miss the data kept for the old one. Revision "ab12"
    // gives "ab12-master".
    return revisionOf(*this) + "-master";
}

std::string VoruzaPhotoAsset::proxyCacheKey() const
{
    // Differs from the master key by its suffix alone, which keeps the two sets of data apart
    // under one photo: "ab12-proxy" beside "ab12-master".
    return revisionOf(*this) + "-proxy";
}

// Joins the rendition's GUID, the photo's revision and the type's number. Rendition "cd34" of type
// ImageThumbnail (6) at revision "ab12" gives "cd34_ab12-6". The type tells renditions without a
// GUID from one another.
std::string VoruzaPhotoAsset::renditionCacheKey(const VoruzaPhotoAssetRendition& rendition) const
{
    // Asked for every cell of a grid, so built without the checked formatter.
    return rendition.GUID().value_or("") + "_" + revisionOf(*this) + "-" +
           std::to_string(static_cast<long>(rendition.type()));
}

std::string VoruzaPhotoAsset::renditionImageKey(const VoruzaPhotoAssetRendition& rendition) const
{
    // Must match the image key that downloadThroughCache builds, or a picture decoded there would
    // not be found under this name. Photo "ef56" with the key above gives
    // "photo:ef56:cd34_ab12-6", so change both places together.
    return "photo:" + GUID().value_or("") + ":" + renditionCacheKey(rendition);
}

// Creation and the record's operations.

VoruzaPhotoAsset::Ptr VoruzaPhotoAsset::create(const OptString& name,
                                               const std::shared_ptr<VoruzaPhotoCollection>& inCollection,
                                               const OptString& withDataPath, const OptString& withContentType,
                                               ProgressBlock onProgress, AssetBlock onCompletion,
                                               CancellationBlock onCancellation, ErrorBlock onError)
{
    // The overload below does the work; with no GUID passed, it is for initWithName to deal with
    // the missing one.
    return create(name, std::nullopt, inCollection, withDataPath, withContentType, std::move(onProgress),
                  std::move(onCompletion), std::move(onCancellation), std::move(onError));
}

// Returns before the service has answered. Null means that nobody is signed in and the error block
// has already been called. Without a cloud the local photo is still returned and the error follows
// later, so a photo in hand does not yet mean that the service has it.
VoruzaPhotoAsset::Ptr VoruzaPhotoAsset::create(const OptString& name, const OptString& withGUID,
                                               const std::shared_ptr<VoruzaPhotoCollection>& inCollection,
                                               const OptString& withDataPath, const OptString& withContentType,
                                               ProgressBlock onProgress, AssetBlock onCompletion,
                                               CancellationBlock onCancellation, ErrorBlock onError)
{
    if (VoruzaUXAuthManager::sharedManager()->checkAndCallErrorIfNotAuthenticated(
            onError, "Create requires an authenticated user."))
        return nullptr;
    // Without a collection there is no catalog, and so no cloud to ask for a session.
    auto catalog = inCollection ? inCollection->catalog() : nullptr;
    auto asset = initWithName(name, withGUID, catalog);
    auto session = VoruzaPhotoSession::sessionOf(catalog ? catalog->cloud() : nullptr);
    if (!session) {
        VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
        return asset;
    }
    // The result type is spelled out because it cannot be deduced from lambdas. The creation takes
    // the upload slot of the new photo, so the caller can cancel it or change its priority through
    // the returned object.
    runInSlot<Ptr>(
        asset->slots_, kUploadSlot, std::move(onProgress), std::move(onCancellation), std::move(onError),
        [&](VoruzaPhotoSession::AssetHandler ended) {
            return session->createAsset(asset, inCollection, withDataPath, withContentType, kRecordPriority,
                                        mainQueue(), std::move(ended));
        },
        [asset, onCompletion](const Ptr& created) {
            if (!created)
                return;
            asset->masterDataExists_ = true;
            // The caller gets the photo that create() returned, not the one in the answer, so it
            // goes on working with a single object.
            if (onCompletion)
                onCompletion(asset);
        });
    return asset;
}

void VoruzaPhotoAsset::refresh(AssetBlock onCompletion, ErrorBlock onError)
{
    // There is no sign-in check on this side, unlike for a deletion; a missing cloud is the one
    // failure found before the request.
    auto session = VoruzaPhotoSession::sessionOf(cloud());
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    // The handle is not kept: a refresh has no slot.
    (void)session->getAsset(self(), nullptr, kRecordPriority, mainQueue(),
                            VoruzaPhotoSession::toBlocks<Ptr>(std::move(onCompletion), std::move(onError)));
}

void VoruzaPhotoAsset::remove(DoneBlock onCompletion, ErrorBlock onError)
{
    // A null session means the error block has been told or will be, so returning silently is
    // enough here.
    auto session = signedInSession(cloud(), onError, "Delete requires an authenticated user.");
    if (!session)
        return;
    // The handle is not kept: a deletion has no slot.
    (void)session->deleteAsset(self(), kRecordPriority, mainQueue(),
                               [onCompletion, onError](const Ptr& asset, const ns::ErrorPtr& error) {
                                   // The error is looked at first, so at most one of the two
                                   // blocks runs.
                                   if (error)
                                       tell(onError, error);
                                   else if (asset && onCompletion)
                                       onCompletion();
                               });
}

namespace {

// A child revision's end: the photo is read again before the caller hears.
VoruzaPhotoSession::AssetHandler afterChildRevision(VoruzaPhotoAsset::Ptr asset,
                                                    VoruzaPhotoAsset::DoneBlock onCompletion,
                                                    VoruzaPhotoAsset::ErrorBlock onError)
{
    // Owns the photo, because the session's answer comes after the method that asked has returned.
    // The photo in the answer is ignored: the caller's own object is the one to bring up to date.
    return [asset = std::move(asset), onCompletion = std::move(onCompletion),
            onError = std::move(onError)](const VoruzaPhotoAsset::Ptr&, const ns::ErrorPtr& error) {
        // When the revision was not made there is nothing new to read, so the refresh is skipped.
        if (error)
            return tell(onError, error);
        // The refresh reports to the same error block. An error may therefore mean that the
        // revision was made and only reading the photo again failed, so a caller that simply
        // repeats the call could make a second one.
        asset->refresh(
            [onCompletion](const VoruzaPhotoAsset::Ptr&) {
                if (onCompletion)
                    onCompletion();
            },
            onError);
    };
}

} // namespace

void VoruzaPhotoAsset::createChildRevision(const ns::DictionaryPtr& metadata, long withPriority, DoneBlock onCompletion,
                                           ErrorBlock onError)
{
    // withPriority applies to the creation alone; the refresh after it goes at kRecordPriority.
    // Null metadata is passed on as no value at all, not as a value that wraps a null dictionary.
    auto session = VoruzaPhotoSession::sessionOf(cloud());
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    // The handle is not kept: a child revision has no slot.
    (void)session->createAssetChildRevisionWithMetadata(
        self(), metadata ? std::optional<ns::Value>(ns::Value(metadata)) : std::nullopt, withPriority, mainQueue(),
        afterChildRevision(self(), std::move(onCompletion), std::move(onError)));
}

void VoruzaPhotoAsset::createChildRevisionWithObject(const std::optional<ns::Value>& object, const OptString& forKey,
                                                     long withPriority, DoneBlock onCompletion, ErrorBlock onError)
{
    // Passes the object and its key on as they are. The ending is shared with createChildRevision,
    // so completion here too waits for the refresh.
    auto session = VoruzaPhotoSession::sessionOf(cloud());
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    // The handle is not kept: a child revision has no slot.
    (void)session->createAssetChildRevisionWithObject(
        self(), object, forKey, withPriority, mainQueue(),
        afterChildRevision(self(), std::move(onCompletion), std::move(onError)));
}

// Uploads.

void VoruzaPhotoAsset::uploadMasterDataFromPath(const OptString& path, long withPriority,
                                                VoruzaPhotoRenditionGeneration autoGenerateRenditions,
                                                ProgressBlock onProgress, AssetBlock onCompletion,
                                                CancellationBlock onCancellation, ErrorBlock onError)
{
    // The sign-in check comes before any transfer starts, so a refused upload leaves the slot and
    // any request in it untouched.
    auto session = signedInSession(cloud(), onError, "Upload requires an authenticated user.");
    if (!session)
        return;
    // A shared pointer to this photo, held by the success block until the answer. runInSlot refers
    // to slots_ by reference and relies on it.
    auto self = this->self();
    runInSlot<Ptr>(
        slots_, kUploadSlot, std::move(onProgress), std::move(onCancellation), std::move(onError),
        [&](VoruzaPhotoSession::AssetHandler ended) {
            return session->uploadMasterDataForAsset(self, path, autoGenerateRenditions, withPriority, mainQueue(),
                                                     std::move(ended));
        },
        [self, onCompletion](const Ptr& asset) {
            if (!asset)
                return;
            // Set before the completion block runs, so a completion that goes straight on to
            // downloadMasterData gets past that method's check.
            self->masterDataExists_ = true;
            if (onCompletion)
                onCompletion(self);
        });
}

void VoruzaPhotoAsset::uploadRendition(const RenditionPtr& rendition, long withPriority, ProgressBlock onProgress,
                                       AssetBlock onCompletion, CancellationBlock onCancellation, ErrorBlock onError)
{
    auto session = signedInSession(cloud(), onError, "Upload requires an authenticated user.");
    if (!session)
        return;
    auto self = this->self();
    // Shares the upload slot with creation and master uploads, so cancelUploadRequest acts on
    // whichever of them the slot holds. masterDataExists_ stays as it is, since a rendition says
    // nothing about the master.
    runInSlot<Ptr>(
        slots_, kUploadSlot, std::move(onProgress), std::move(onCancellation), std::move(onError),
        [&](VoruzaPhotoSession::AssetHandler ended) {
            return session->uploadRendition(rendition, self, withPriority, mainQueue(), std::move(ended));
        },
        [self, onCompletion](const Ptr& asset) {
            if (asset && onCompletion)
                onCompletion(self);
        });
}

void VoruzaPhotoAsset::generateRenditions(const std::vector<std::string>& types, long withPriority,
                                          AssetBlock onCompletion, ErrorBlock onError)
{
    // With neither progress nor cancellation to offer, the answer goes straight to the two blocks
    // through toBlocks and not through a slot.
    auto session = VoruzaPhotoSession::sessionOf(cloud());
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    // The handle is not kept: a generation has no slot. The session reads the new links into this photo.
    (void)session->generateRenditionForAsset(
        self(), types, withPriority, mainQueue(),
        VoruzaPhotoSession::toBlocks<Ptr>(std::move(onCompletion), std::move(onError)));
}

// Downloads into memory.

ns::ErrorPtr VoruzaPhotoAsset::missingDataError(const char* textKey, const char* details)
{
    // The localized text is for the user and `details` is fixed English text under its own key. If
    // the bundle or the text is missing, the error carries its domain and code alone, so callers
    // should judge it by the code.
    auto bundle = VoruzaKitResources::photoBrowserBundle();
    const std::string text = bundle ? bundle->localizedString(textKey) : std::string();
    if (text.empty())
        return ns::Error::create(VoruzaNetworkErrorDomain, VoruzaNetworkErrorFileNotFound);
    return ns::Error::create(VoruzaNetworkErrorDomain, VoruzaNetworkErrorFileNotFound,
                             ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value(text)},
                                                     {VoruzaErrorDetailsStringKey, ns::Value(std::string(details))}}));
}

void VoruzaPhotoAsset::downloadMasterData(long withPriority, ProgressBlock onProgress, CompletionBlock onCompletion,
                                          CancellationBlock onCancellation, ErrorBlock onError)
{
    // Decided from the flag, without asking the cache or the service. The error block runs before
    // this method returns, unlike the missing-cloud error sent through failLater.
    if (!masterDataExists_)
        return tell(onError, missingDataError("PHOTOS_MASTER_DATA_NOT_PRESENT_ERROR_MESSAGE",
                                              "The master data does not exist for this asset."));
    // The key is worked out here, once. A revision that changes while the download runs does not
    // change where its data is stored.
    downloadCachedSourceType(VoruzaPhotoAssetSourceType::Master, withPriority, masterCacheKey(), std::move(onProgress),
                             std::move(onCompletion), std::move(onCancellation), std::move(onError));
}

void VoruzaPhotoAsset::downloadProxyData(long withPriority, ProgressBlock onProgress, CompletionBlock onCompletion,
                                         CancellationBlock onCancellation, ErrorBlock onError)
{
    // The same check as for the master, on the proxy's own flag: either kind of data can exist
    // without the other.
    if (!proxyDataExists_)
        return tell(onError, missingDataError("PHOTOS_PROXY_DATA_NOT_PRESENT_ERROR_MESSAGE",
                                              "The proxy data does not exist for this asset."));
    downloadCachedSourceType(VoruzaPhotoAssetSourceType::Proxy, withPriority, proxyCacheKey(), std::move(onProgress),
                             std::move(onCompletion), std::move(onCancellation), std::move(onError));
}

void VoruzaPhotoAsset::downloadCachedSourceType(VoruzaPhotoAssetSourceType sourceType, long withRequestPriority,
                                                const std::string& withKey, ProgressBlock onProgress,
                                                CompletionBlock onCompletion, CancellationBlock onCancellation,
                                                ErrorBlock onError)
{
    auto self = this->self();
    // The block given here runs only when the cache cannot serve the data. Looking up the session
    // inside it means that a photo without a cloud can still be served from the cache.
    downloadThroughCache(
        withKey, Brings::Data,
        [self, sourceType, withRequestPriority](VoruzaPhotoSession::DataHandler ended) -> RequestPtr {
            auto session = VoruzaPhotoSession::sessionOf(self->cloud());
            if (!session) {
                // This block does not hold the caller's error block, so a missing cloud is
                // reported through `ended`, the way a failed request would be. There is no request
                // to return then.
                ended(std::nullopt, VoruzaPhotoSession::noCloudError());
                return nullptr;
            }
            return session->downloadSourceDataForAsset(self, sourceType, withRequestPriority, mainQueue(),
                                                       std::move(ended));
        },
        std::move(onProgress), std::move(onCompletion), std::move(onCancellation), std::move(onError));
}

void VoruzaPhotoAsset::downloadRendition(const RenditionPtr& rendition, int withPriority, ProgressBlock onProgress,
                                         CompletionBlock onCompletion, CancellationBlock onCancellation,
                                         ErrorBlock onError)
{
    // Has to come before the key is built, because renditionCacheKey takes the rendition by
    // dereferencing this pointer.
    if (!rendition)
        return tell(onError, VoruzaPhotoSession::makeError(std::string("The rendition must be specified."),
                                                           VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest));
    auto self = this->self();
    // Brings::Picture makes the bytes prove that they decode, both from the cache and from the
    // service. Master and proxy data are passed on unchecked as Brings::Data.
    downloadThroughCache(
        renditionCacheKey(*rendition), Brings::Picture,
        [self, rendition, withPriority](VoruzaPhotoSession::DataHandler ended) -> RequestPtr {
            auto session = VoruzaPhotoSession::sessionOf(self->cloud());
            if (!session) {
                ended(std::nullopt, VoruzaPhotoSession::noCloudError());
                return nullptr;
            }
            return session->downloadRendition(rendition, self, withPriority, mainQueue(), std::move(ended));
        },
        std::move(onProgress), std::move(onCompletion), std::move(onCancellation), std::move(onError));
}

namespace {

// One cache-first download, shared by the lookup's blocks so each carries one pointer.
struct CachedDownload {
    // Keeps the photo, and with it the slots that runInSlot refers to, alive through lookup,
    // decoding and transfer.
    VoruzaPhotoAsset::Ptr asset;
    // Taken once at the start, so the data is stored under the same GUID it was looked up with
    // even if the photo's GUID is set anew meanwhile.
    std::string guid;
    std::string key;
    std::string imageKey; // a picture's, in the image download cache; empty for other data
    // Called after a miss, or after a hit that did not decode.
    std::function<RequestPtr(VoruzaPhotoSession::DataHandler)> fetch;
    // Used by the fetch alone: data found in the cache arrives without any progress.
    VoruzaPhotoAsset::ProgressBlock onProgress;
    VoruzaPhotoAsset::CompletionBlock onCompletion;
    VoruzaPhotoAsset::CancellationBlock onCancellation;
    VoruzaPhotoAsset::ErrorBlock onError;
};

} // namespace

// Asks the cache first, then the service on a miss. Pictures must decode before they are
// delivered, whichever side they came from, and fetched data is stored before the caller gets it.
// The steps are blocks that share `ask`, since each may run after this method has returned.
void VoruzaPhotoAsset::downloadThroughCache(
    const std::string& key, Brings brings,
    std::function<RequestPtr(std::function<void(const std::optional<ns::Data>&, const ns::ErrorPtr&)>)> fetch,
    ProgressBlock onProgress, CompletionBlock onCompletion, CancellationBlock onCancellation, ErrorBlock onError)
{
    const std::string guid = GUID().value_or("");
    auto ask = std::make_shared<const CachedDownload>(CachedDownload{
        self(), guid, key, brings == Brings::Picture ? "photo:" + guid + ":" + key : std::string(), std::move(fetch),
        std::move(onProgress), std::move(onCompletion), std::move(onCancellation), std::move(onError)});
    // A picture's bytes go on only once they decoded, off the main thread; `decoded` hears whether they did.
    const auto whenDecoded = [ask](const ns::Data& data, std::function<void(const ns::ErrorPtr&)> decoded) {
        // Data that is not a picture goes on at once, within the same call.
        if (ask->imageKey.empty())
            return decoded(nullptr);
        // The bytes are copied into a shared object because decoding may go on after the reference
        // passed in has ended.
        ns::ImageDownloadCache::shared().decodeImageDataToEnd(
            ask->imageKey, {}, std::make_shared<const ns::Data>(data),
            [decoded = std::move(decoded)](const cg::Image& image, const ns::ErrorPtr& error) {
                // An image counts as success even if an error came along with it; without one, the
                // decoder's error is what the caller will be told.
                decoded(image ? nullptr : error);
            });
    };
    // Serves both the lookup's miss and the discarded hit below. It does not look in the cache
    // again, so one download makes at most one fetch.
    const auto onMiss = [ask, whenDecoded] {
        // The blocks are copied out of `ask`, not moved: it is const and its other holders still
        // need them.
        runInSlot<std::optional<ns::Data>>(
            ask->asset->slots_, kDownloadSlot, ask->onProgress, ask->onCancellation, ask->onError, ask->fetch,
            [ask, whenDecoded](const std::optional<ns::Data>& data) {
                // An empty answer completes without data and is neither decoded nor stored, so the
                // next call asks the service again.
                if (!data || data->empty()) {
                    if (ask->onCompletion)
                        ask->onCompletion(std::nullopt, false);
                    return;
                }
                // `data` is captured by value, since the reference ends with this block while
                // decoding may still be running.
                whenDecoded(*data, [ask, data](const ns::ErrorPtr& noPicture) {
                    // An error page or a cut answer is no rendition: it is told, and kept nowhere.
                    if (noPicture)
                        return tell(ask->onError, noPicture);
                    // The caller hears one outcome: a cache that cannot keep the data only costs a fetch later.
                    ns::ErrorPtr storeError;
                    // Runs after the decoding check, so bytes that failed as a picture do not
                    // become a later hit. A failed store is logged and goes no further.
                    if (!VoruzaCommonCache::sharedCache()->addData(data, ask->guid, ask->key, kStoreOptions,
                                                                   VoruzaPhotoSessionCacheID, &storeError))
                        ns::logWarning("photos: data not cached: " + ask->key +
                                       (storeError ? " (" + storeError->description() + ")" : std::string()));
                    // The second argument says whether the data came from the cache: false here,
                    // true for the hit below.
                    if (ask->onCompletion)
                        ask->onCompletion(data, false);
                });
            });
    };
    ns::ErrorPtr lookupError;
    // False means that the lookup could not be made at all, which is not a miss: onMiss is for a
    // cache that was asked and had nothing.
    const bool looked = VoruzaCommonCache::sharedCache()->getDataFromGUID(
        ask->guid, ask->key, kLookupOptions, VoruzaPhotoSessionCacheID,
        [ask, whenDecoded, onMiss](const ns::Data& found, VoruzaCommonCacheHitLocation) {
            whenDecoded(found, [ask, found, onMiss](const ns::ErrorPtr& noPicture) {
                if (!noPicture) {
                    if (ask->onCompletion)
                        ask->onCompletion(found, true);
                    return;
                }
                // A kept rendition that no longer decodes would fail every time: it goes, and the service is asked.
                (void)VoruzaCommonCache::sharedCache()->removeItemWithGUID(ask->guid, ask->key,
                                                                           VoruzaPhotoSessionCacheID);
                // Follows the removal, so that the fresh data, later stored under the same key, is
                // not what gets removed.
                onMiss();
            });
        },
        mainQueue(), onMiss, mainQueue(), &lookupError);
    // No cache to ask (before the session set it up). Nothing of this download is in the slot: another
    // transfer's request there stays.
    if (!looked)
        tell(ask->onError, lookupError);
}

// Downloads into a file.

void VoruzaPhotoAsset::downloadMasterDataToFile(const OptString& filePath, long withPriority, ProgressBlock onProgress,
                                                AssetBlock onCompletion, CancellationBlock onCancellation,
                                                ErrorBlock onError)
{
    // Comes before the path is looked at: a photo without master data reports this error even when
    // filePath is missing, and nothing is thrown.
    if (!masterDataExists_)
        return tell(onError, missingDataError("PHOTOS_MASTER_DATA_NOT_PRESENT_ERROR_MESSAGE",
                                              "The master data does not exist for this asset."));
    downloadToFile(VoruzaPhotoAssetSourceType::Master, filePath, withPriority, std::move(onProgress),
                   std::move(onCompletion), std::move(onCancellation), std::move(onError));
}

void VoruzaPhotoAsset::downloadProxyDataToFile(const OptString& filePath, long withPriority, ProgressBlock onProgress,
                                               AssetBlock onCompletion, CancellationBlock onCancellation,
                                               ErrorBlock onError)
{
    // Without proxy data the method ends here, before the path is checked or the download slot is
    // touched.
    if (!proxyDataExists_)
        return tell(onError, missingDataError("PHOTOS_PROXY_DATA_NOT_PRESENT_ERROR_MESSAGE",
                                              "The proxy data does not exist for this asset."));
    downloadToFile(VoruzaPhotoAssetSourceType::Proxy, filePath, withPriority, std::move(onProgress),
                   std::move(onCompletion), std::move(onCancellation), std::move(onError));
}

void VoruzaPhotoAsset::downloadToFile(VoruzaPhotoAssetSourceType sourceType, const OptString& filePath,
                                      long withPriority, ProgressBlock onProgress, AssetBlock onCompletion,
                                      CancellationBlock onCancellation, ErrorBlock onError)
{
    // A missing path is a caller's mistake and is thrown, not told: no block runs, and no session
    // has been looked up or transfer started yet.
    if (!filePath)
        throw ns::InvalidArgumentException("Argument 'filePath' must not be nil.");
    auto session = VoruzaPhotoSession::sessionOf(cloud());
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    auto self = this->self();
    // Goes to the service without looking in the cache, and stores nothing there. It uses the same
    // download slot as the downloads into memory, so the download methods below act on either
    // kind.
    runInSlot<OptString>(
        slots_, kDownloadSlot, std::move(onProgress), std::move(onCancellation), std::move(onError),
        [&](VoruzaPhotoSession::PathHandler ended) {
            // Dereferencing filePath by reference is fine here because runInSlot calls this block
            // before it returns.
            return session->downloadSourceDataForAsset(self, sourceType, *filePath, withPriority, mainQueue(),
                                                       std::move(ended));
        },
        [self, onCompletion](const OptString&) {
            // The path in the answer is not passed on; the caller gets the photo and already knows
            // the path it asked for.
            if (onCompletion)
                onCompletion(self);
        });
}

// The running requests.

void VoruzaPhotoAsset::cancelUploadRequest()
{
    // Acts on a creation, a master upload or a rendition upload, whichever holds the slot.
    // Deletions and child revisions keep no handle and cannot be reached from here.
    slots_.cancel(kUploadSlot);
}

void VoruzaPhotoAsset::cancelDownloadRequest()
{
    // A download through the cache enters the slot after its lookup has missed, so from then on
    // this reaches it. A download into a file is there as soon as its method has returned.
    slots_.cancel(kDownloadSlot);
}

void VoruzaPhotoAsset::changeUploadRequestPriority(long priority)
{
    // Changes the request in the upload slot; the slots are separate, so a running download keeps
    // its priority.
    slots_.changePriority(kUploadSlot, priority);
}

void VoruzaPhotoAsset::changeDownloadRequestPriority(long priority)
{
    // The download counterpart, covering fetches after a cache miss and downloads into a file.
    slots_.changePriority(kDownloadSlot, priority);
}

std::shared_ptr<VoruzaNetworkHTTPRequest> VoruzaPhotoAsset::uploadRequest() const
{
    // The slot's current request, through which a creation can be followed as well as an upload.
    return slots_.request(kUploadSlot);
}

std::shared_ptr<VoruzaNetworkHTTPRequest> VoruzaPhotoAsset::downloadRequest() const
{
    // A download served from the cache puts no request here, so this cannot be used to tell
    // whether one was asked for.
    return slots_.request(kDownloadSlot);
}

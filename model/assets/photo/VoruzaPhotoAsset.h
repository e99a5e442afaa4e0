#pragma once

#include "model/assets/VoruzaTransferSlots.h"
#include "model/assets/photo/VoruzaPhoto.h"
#include "model/assets/photo/VoruzaPhotoAssetRendition.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/urls/URL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class VoruzaNetworkHTTPRequest;
class VoruzaPhotoCatalog;
class VoruzaPhotoCollection;

// What kind of photo a record is: unknown until the service says "jpeg".
inline constexpr long VoruzaPhotoAssetTypeUnknown = 0;
inline constexpr long VoruzaPhotoAssetTypeImage = 1;

// One photo of the photo service, in one catalog: what a listing, a fetch or a creation read from the service's
// JSON, archived, copied and compared, with its own traffic: creation, refresh, deletion, child revisions,
// uploads, downloads into memory through the photo cache or into a file, and rendition generation. Members stay
// virtual so test doubles can stand in. Blocks are called on the main queue; one of completion, cancellation and
// error ends a transfer, and a transfer its caller cancelled may end with none. The photo and its transfers
// belong to the main thread.
class VoruzaPhotoAsset : public VoruzaPhoto {
public:
    using Ptr = std::shared_ptr<VoruzaPhotoAsset>;
    using RenditionPtr = std::shared_ptr<VoruzaPhotoAssetRendition>;
    // Rendition name (the type string) to rendition, in the order the service's links were read.
    using Renditions = std::vector<std::pair<std::string, RenditionPtr>>;
    using ProgressBlock = std::function<void(double fraction)>;
    // The data (none when the service sent none) and whether it came from the cache.
    using CompletionBlock = std::function<void(const std::optional<ns::Data>& data, bool fromCache)>;
    using AssetBlock = std::function<void(const Ptr& asset)>;
    using DoneBlock = std::function<void()>;
    using CancellationBlock = std::function<void()>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;
    static constexpr const char* kArchiveClassName = "VoruzaPhotoAsset";

    // A plain record: no GUID, href or catalog; a listing fills it with updateFromDictionary.
    VoruzaPhotoAsset() = default;
    ~VoruzaPhotoAsset() override = default;

    // A new GUID when none is given, the href "v1.0/catalogs/<catalog>/assets/<photo>", the catalog's cloud.
    static Ptr initWithName(const OptString& name, const OptString& GUID,
                            const std::shared_ptr<VoruzaPhotoCatalog>& catalog);

    virtual OptString name() const { return name_; }
    const std::shared_ptr<VoruzaPhotoCatalog>& catalog() const { return catalog_; }
    void setCatalog(std::shared_ptr<VoruzaPhotoCatalog> v) { catalog_ = std::move(v); }
    const OptString& contentType() const { return contentType_; }
    void setContentType(OptString v) { contentType_ = std::move(v); }
    // The photo's "payload" as the service sent it; empty when it sent none.
    const ns::DictionaryPtr& metadata() const { return metadata_; }
    const OptString& order() const { return order_; }
    void setOrder(OptString v) { order_ = std::move(v); }
    std::int64_t size() const { return size_; }
    void setSize(std::int64_t v) { size_ = v; }
    long type() const { return type_; }
    const std::shared_ptr<VoruzaPhotoAssetRevision>& revision() const { return revision_; }
    const std::shared_ptr<VoruzaPhotoAssetRevision>& latestRevision() const { return revision_; }
    const OptString& latestRevisionHref() const { return latestRevisionHref_; }
    const OptString& childRevisionTemplateHref() const { return childRevisionTemplateHref_; }
    const std::optional<ns::URL>& master() const { return master_; }
    bool masterDataExists() const { return masterDataExists_; }
    void setMasterDataExists(bool v) { masterDataExists_ = v; }
    const std::optional<ns::URL>& proxy() const { return proxy_; }
    bool proxyDataExists() const { return proxyDataExists_; }
    virtual Renditions renditions() const { return renditions_; }
    // The rendition of that name; none when the photo has none.
    RenditionPtr renditionNamed(const std::string& name) const;

    // Reads one photo object of the service. Never fails: returns false and sets no error. Keys the object
    // lacks leave their fields as they were, so a refresh updates the record in place.
    [[nodiscard]] bool updateFromDictionary(const ns::DictionaryPtr& dictionary,
                                            const std::shared_ptr<VoruzaPhotoCatalog>& catalog, ns::ErrorPtr* error);
    // Reads answer data behind the guard; true with the reader's error, or photo code 2 when it is no object.
    [[nodiscard]] bool updateFromData(const std::optional<ns::Data>& data,
                                      const std::shared_ptr<VoruzaPhotoCatalog>& catalog, ns::ErrorPtr* error);
    // Rebuilds the renditions from a "links" object, replacing them whole.
    void updateRenditionLinksFromDictionary(const ns::DictionaryPtr& links);
    // Adds a rendition made from the link's href under the name; a missing link adds nothing.
    static void addRenditionLink(const ns::DictionaryPtr& link, VoruzaPhotoAssetRenditionType type, Renditions& into,
                                 const std::string& key);

    // Equal GUIDs in equal catalogs.
    bool isEqualToAsset(const VoruzaPhotoAsset& other) const;
    VoruzaPhoto::Ptr copy() const override;
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    static Ptr initWithCoder(ns::KeyedUnarchiver& coder);
    static void registerArchiveClass();
    OptString requestContentType() const override { return contentType_; }

    // Creation in an album from a file, in the upload slot. Signed out: nothing is made, the error block hears
    // auth code 8 at once and nullptr comes back. Otherwise the photo comes back at once, so its creation can be
    // cancelled or reprioritised; the service's answer fills it before the completion.
    static Ptr create(const OptString& name, const std::shared_ptr<VoruzaPhotoCollection>& inCollection,
                      const OptString& withDataPath, const OptString& withContentType, ProgressBlock onProgress,
                      AssetBlock onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    static Ptr create(const OptString& name, const OptString& withGUID,
                      const std::shared_ptr<VoruzaPhotoCollection>& inCollection, const OptString& withDataPath,
                      const OptString& withContentType, ProgressBlock onProgress, AssetBlock onCompletion,
                      CancellationBlock onCancellation, ErrorBlock onError);
    // Reads the photo again, in place.
    void refresh(AssetBlock onCompletion, ErrorBlock onError);
    // Deletes the photo on the service; signed out, auth code 8 at once.
    void remove(DoneBlock onCompletion, ErrorBlock onError);
    // A child revision carrying the metadata (or one value under its key); the photo is read again after it.
    void createChildRevision(const ns::DictionaryPtr& metadata, long withPriority, DoneBlock onCompletion,
                             ErrorBlock onError);
    void createChildRevisionWithObject(const std::optional<ns::Value>& object, const OptString& forKey,
                                       long withPriority, DoneBlock onCompletion, ErrorBlock onError);
    // Uploads in the upload slot; signed out, auth code 8 at once.
    void uploadMasterDataFromPath(const OptString& path, long withPriority,
                                  VoruzaPhotoRenditionGeneration autoGenerateRenditions, ProgressBlock onProgress,
                                  AssetBlock onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    void uploadRendition(const RenditionPtr& rendition, long withPriority, ProgressBlock onProgress,
                         AssetBlock onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    // Asks the service for renditions of these type strings; the completion sees the new rendition links.
    void generateRenditions(const std::vector<std::string>& types, long withPriority, AssetBlock onCompletion,
                            ErrorBlock onError);

    // Downloads into memory, cache first: a hit completes with fromCache true and sends nothing; a miss fetches in
    // the download slot and keeps what came (a failed store is only logged). Master and proxy data the photo
    // does not have fail at once with network code 7.
    void downloadMasterData(long withPriority, ProgressBlock onProgress, CompletionBlock onCompletion,
                            CancellationBlock onCancellation, ErrorBlock onError);
    void downloadProxyData(long withPriority, ProgressBlock onProgress, CompletionBlock onCompletion,
                           CancellationBlock onCancellation, ErrorBlock onError);
    void downloadCachedSourceType(VoruzaPhotoAssetSourceType sourceType, long withRequestPriority,
                                  const std::string& withKey, ProgressBlock onProgress, CompletionBlock onCompletion,
                                  CancellationBlock onCancellation, ErrorBlock onError);
    // No rendition fails at once with network code 0.
    virtual void downloadRendition(const RenditionPtr& rendition, int withPriority, ProgressBlock onProgress,
                                   CompletionBlock onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    // Into the file, which holds nothing of a failed answer; the completion gets the photo. A missing path is the
    // caller's fault: ns::InvalidArgumentException.
    void downloadMasterDataToFile(const OptString& filePath, long withPriority, ProgressBlock onProgress,
                                  AssetBlock onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    void downloadProxyDataToFile(const OptString& filePath, long withPriority, ProgressBlock onProgress,
                                 AssetBlock onCompletion, CancellationBlock onCancellation, ErrorBlock onError);

    // The running transfers; nothing happens while a slot is empty.
    void cancelUploadRequest();
    void cancelCreationRequest() { cancelUploadRequest(); }
    virtual void cancelDownloadRequest();
    void cancelDownloadMasterDataToFileRequest() { cancelDownloadRequest(); }
    void changeUploadRequestPriority(long priority);
    void changeCreationRequestPriority(long priority) { changeUploadRequestPriority(priority); }
    virtual void changeDownloadRequestPriority(long priority);
    void changeDownloadMasterDataToFilePriority(long priority) { changeDownloadRequestPriority(priority); }
    std::shared_ptr<VoruzaNetworkHTTPRequest> uploadRequest() const;
    std::shared_ptr<VoruzaNetworkHTTPRequest> downloadRequest() const;

    // The cache keys within the photo's group: "<revision>-master", "<revision>-proxy" and
    // "<rendition>_<revision>-<type>", "0" standing for a photo without a revision.
    std::string masterCacheKey() const;
    std::string proxyCacheKey() const;
    std::string renditionCacheKey(const VoruzaPhotoAssetRendition& rendition) const;
    // The key under which the image download cache keeps the rendition's picture, decoded at its own size on its
    // way from the photo cache or the service: a grid finds it there without decoding it again.
    std::string renditionImageKey(const VoruzaPhotoAssetRendition& rendition) const;

protected:
    VoruzaPhoto::Ptr newRecord() const override { return std::make_shared<VoruzaPhotoAsset>(); }
    ns::DictionaryPtr descriptionDictionary() const override;
    void setName(OptString v) { name_ = std::move(v); }
    void setRenditions(Renditions v) { renditions_ = std::move(v); }

private:
    OptString name_;
    std::shared_ptr<VoruzaPhotoCatalog> catalog_;
    OptString contentType_;
    ns::DictionaryPtr metadata_ = ns::Dictionary::create();
    OptString order_;
    std::int64_t size_ = 0;
    long type_ = VoruzaPhotoAssetTypeUnknown;
    std::shared_ptr<VoruzaPhotoAssetRevision> revision_;
    OptString latestRevisionHref_;
    OptString childRevisionTemplateHref_;
    std::optional<ns::URL> master_;
    bool masterDataExists_ = false;
    std::optional<ns::URL> proxy_;
    bool proxyDataExists_ = false;
    Renditions renditions_;
    VoruzaTransferSlots slots_{2};

    enum Slot : std::size_t { kUploadSlot = 0, kDownloadSlot = 1 };
    Ptr self() { return std::static_pointer_cast<VoruzaPhotoAsset>(shared_from_this()); }
    // Network code 7 with the browser bundle's text for the key.
    static ns::ErrorPtr missingDataError(const char* textKey, const char* details);
    // What a download brings: bytes of any kind, or a picture, which is decoded off the main thread before it is
    // kept or handed on.
    enum class Brings { Data, Picture };
    // Asks the photo cache, then fetches a miss in the download slot and keeps what came. For a picture, bytes
    // from the service that do not decode are the download's failure (kURLErrorCannotDecodeContentData) and are
    // kept nowhere, and a cached entry that no longer decodes is removed and fetched again.
    void downloadThroughCache(const std::string& key, Brings brings,
                              std::function<std::shared_ptr<VoruzaNetworkHTTPRequest>(
                                  std::function<void(const std::optional<ns::Data>&, const ns::ErrorPtr&)>)>
                                  fetch,
                              ProgressBlock onProgress, CompletionBlock onCompletion, CancellationBlock onCancellation,
                              ErrorBlock onError);
    void downloadToFile(VoruzaPhotoAssetSourceType sourceType, const OptString& filePath, long withPriority,
                        ProgressBlock onProgress, AssetBlock onCompletion, CancellationBlock onCancellation,
                        ErrorBlock onError);
};

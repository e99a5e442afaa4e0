#pragma once

#include "model/assets/VoruzaAsset.h"
#include "model/assets/VoruzaAssetMimeTypes.h"
#include "model/assets/VoruzaTransferSlots.h"
#include "model/storage/cache/VoruzaCommonCacheTypes.h"
#include "platform/foundation/text/Data.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class VoruzaAssetFolder;
class VoruzaNetworkHTTPRequest;
class VoruzaStorageResourceCollection;
class VoruzaStorageResourceItem;
namespace ns {
class Progress;
} // namespace ns

// What an upload does when a file of the name exists: replace it, or take the next free "name (n)".
enum VoruzaAssetFileCollisionPolicy : long {
    VoruzaAssetFileCollisionPolicyOverwrite = 0,
    VoruzaAssetFileCollisionPolicyAppendNumber = 1,
};

// The format a rendition is asked in; a value not listed asks for JPEG.
enum VoruzaAssetFileRenditionType : int {
    VoruzaAssetFileRenditionTypeJPEG = 0,
    VoruzaAssetFileRenditionTypePNG = 1,
    VoruzaAssetFileRenditionTypePDF = 2,
};

// Whether an upload may replace whatever version storage holds.
enum class VoruzaAssetFileRemoteChanges { Keep, Override };

// The storage cache's entries of a file, beside its renditions.
inline constexpr const char VoruzaAssetFileValidationKey[] = "modified-data";
inline constexpr const char VoruzaAssetFileVideoKey[] = "video-data";

// A file of the user's cloud storage: made from a folder listing, an archive or an upload; uploaded with name
// collisions handled, refreshed, archived; its renditions, bytes and video playlist come from storage through the
// shared cache. Every block runs on the main queue, except refusals decided before any request, which run at once;
// a request ends with exactly one of completion, cancellation and error, or silently once its progress was
// cancelled. Records are used from the main thread.
class VoruzaAssetFile : public VoruzaAsset {
public:
    using Ptr = std::shared_ptr<VoruzaAssetFile>;
    using RequestPtr = std::shared_ptr<VoruzaNetworkHTTPRequest>;
    using ItemPtr = std::shared_ptr<VoruzaStorageResourceItem>;
    using CollectionPtr = std::shared_ptr<VoruzaStorageResourceCollection>;
    using ProgressBlock = std::function<void(double fraction)>;
    // A rendition or the file's bytes, and whether they came from the cache (always false for bytes).
    using CompletionBlock = std::function<void(const std::optional<ns::Data>& data, bool fromCache)>;
    using CancellationBlock = std::function<void()>;
    using FileCompletion = std::function<void(const Ptr& file)>;
    using NameCompletion = std::function<void(const std::string& name)>;
    using DoneBlock = std::function<void()>;
    // Video metadata, and whether it came from the cache.
    using MetadataSuccess = std::function<void(const ns::DictionaryPtr& metadata, bool fromCache)>;

    static constexpr const char* kArchiveClassName = "VoruzaAssetFile";
    static constexpr const char* kProgressLockName = "com.voruza.qj.storage.asset.lock";

    // Use initWithResourceItem or create; public for make_shared and the test doubles.
    VoruzaAssetFile() = default;
    // From a listed storage item; starts the extended-metadata fetch.
    static Ptr initWithResourceItem(const ItemPtr& item, const CollectionPtr& parent);
    static Ptr initWithCoder(ns::KeyedUnarchiver& coder);
    // Keyed archives decode files (and their clouds) once this has run.
    static void registerArchiveClass();

    // Uploads the local file as `name` into the folder; returns the record at once, or nullptr (the error block
    // told, nothing sent) for a name storage refuses.
    static Ptr create(const std::string& name, const std::shared_ptr<VoruzaAssetFolder>& inFolder,
                      const std::string& withDataPath, const std::string& withType, ProgressBlock onProgress,
                      FileCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    static Ptr create(const std::string& name, const std::shared_ptr<VoruzaAssetFolder>& inFolder,
                      const std::string& withDataPath, const std::string& withType,
                      VoruzaAssetFileCollisionPolicy withCollisionPolicy, ProgressBlock onProgress,
                      FileCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    // A null cloud is the default cloud.
    static Ptr createInCloud(const std::string& name, const std::shared_ptr<VoruzaAssetFolder>& inFolder,
                             const std::shared_ptr<VoruzaCloud>& inCloud, const std::string& withDataPath,
                             const std::string& withType, ProgressBlock onProgress, FileCompletion onCompletion,
                             CancellationBlock onCancellation, ErrorBlock onError);
    static Ptr createInCloud(const std::string& name, const std::shared_ptr<VoruzaAssetFolder>& inFolder,
                             const std::shared_ptr<VoruzaCloud>& inCloud, const std::string& withDataPath,
                             const std::string& withType, VoruzaAssetFileCollisionPolicy withCollisionPolicy,
                             ProgressBlock onProgress, FileCompletion onCompletion, CancellationBlock onCancellation,
                             ErrorBlock onError);

    // Uploads the local file. A record storage has listed overwrites; a new one checks the name first and then
    // follows the policy. A policy other than 0 and 1 is refused at once (code 2).
    void update(const std::string& dataPath, const std::string& withType, ProgressBlock onProgress,
                FileCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    void update(const std::string& dataPath, const std::string& withType,
                VoruzaAssetFileCollisionPolicy withCollisionPolicy, ProgressBlock onProgress,
                FileCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    // The upload itself, of the resource item's local file.
    void updateOverrideRemote(const std::string& dataPath, const std::string& withType,
                              VoruzaAssetFileRemoteChanges overrideRemote, ProgressBlock onProgress,
                              FileCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    // "<base> (<n>)<extension>" with n one above every numbered sibling of the parent folder, all pages read.
    void getUniqueFileName(const std::string& name, NameCompletion onCompletion, ErrorBlock onError);
    void refresh(FileCompletion onCompletion, ErrorBlock onError);
    // Moves the file to storage's archive; a missing file counts as archived.
    void archive(DoneBlock onCompletion, ErrorBlock onError);
    void deleteAsset(DoneBlock onCompletion, ErrorBlock onError)
    {
        archive(std::move(onCompletion), std::move(onError));
    }

    void cancelCreationRequest();
    void changeCreationRequestPriority(long priority);
    void cancelUpdateReqest();
    void changeUpdateRequestPriority(long priority);

    // Relays the progress's "fractionCompleted" to the progress block of the slot whose request carries it.
    void addObserver(const void* observer, const std::shared_ptr<ns::Progress>& forProgress);
    void removeObserver(const void* observer, const std::shared_ptr<ns::Progress>& forProgress);

    // Renditions: from the shared cache while the file's MD5 agrees, else from storage (then cached). A file storage
    // cannot render completes with nil and false. Sizes are in points.
    virtual void getRenditionWithType(int type, cg::Size withSize, int withPriority, ProgressBlock onProgress,
                                      CompletionBlock onCompletion, CancellationBlock onCancellation,
                                      ErrorBlock onError);
    void getRenditionWithType(int type, cg::Size withSize, std::uint64_t forPage, int withPriority,
                              ProgressBlock onProgress, CompletionBlock onCompletion, CancellationBlock onCancellation,
                              ErrorBlock onError);
    void getRenditionFromServerWithType(int type, cg::Size withSize, std::uint64_t forPage, int withPriority,
                                        ProgressBlock onProgress, CompletionBlock onCompletion,
                                        CancellationBlock onCancellation, ErrorBlock onError);
    // The rendition's picture kept decoded under renditionImageKey, or none; never decodes, so a list step or a
    // page can ask it freely.
    virtual std::optional<cg::Image> getRenditionFromCacheWithType(int type, cg::Size withSize);
    std::optional<cg::Image> getRenditionFromCacheWithType(int type, cg::Size withSize, std::uint64_t forPage);
    // The rendition as a picture, decoded off the main thread and kept under renditionImageKey: a kept one answers
    // before this returns, any other on the main thread, none for no bytes or bytes that are no picture. The cell or
    // page shows its placeholder until then.
    using PictureBlock = std::function<void(const std::optional<cg::Image>& picture, bool fromCache)>;
    void getRenditionPictureWithType(int type, cg::Size withSize, int withPriority, PictureBlock onPicture,
                                     ErrorBlock onError);
    // Rendition bytes as a picture, decoded off the main thread under the key (at once when kept decoded already):
    // `done` gets it on the main thread, or none for no bytes or bytes that are no picture.
    static void decodeRenditionPicture(const std::string& key, const std::optional<ns::Data>& data,
                                       std::function<void(const std::optional<cg::Image>&)> done);
    bool isCached(int type, cg::Size withSize, std::uint64_t forPage);

    // The file's bytes in memory; a local file the record was uploaded from or downloaded to is left alone.
    void getData(int priority, ProgressBlock onProgress, CompletionBlock onCompletion, CancellationBlock onCancellation,
                 ErrorBlock onError);
    // The same bytes; the page is not used.
    void getDataForPage(std::uint64_t page, int withPriority, ProgressBlock onProgress, CompletionBlock onCompletion,
                        CancellationBlock onCancellation, ErrorBlock onError);
    // Writes the file to the path; a nil path throws an invalid-argument exception.
    void downloadToPath(const std::optional<std::string>& path, int withPriority, ProgressBlock onProgress,
                        FileCompletion completion, CancellationBlock cancellation, ErrorBlock error);

    // The storage answer about a video, cached until its playlist address expires; nil and false for a file that
    // is no video.
    void videoMetadataWithPriority(int priority, MetadataSuccess successBlock, ErrorBlock errorBlock);
    // The video metadata kept under "video" in the optional metadata.
    void extendedMetadataWithPriority(int priority, MetadataSuccess successBlock, ErrorBlock errorBlock);
    bool canStreamVideo() const;
    // The expiry (seconds since 1970) of a playlist address: the number of its first "~exp=<digits>~", any case;
    // none without one. A number too long to hold lies beyond any clock.
    static std::optional<std::uint64_t> playlistExpiry(const std::string& playlist);
    // The playlist of a video answer's "hls_playlist", only when it is an http or https address.
    static std::optional<std::string> acceptedPlaylist(const ns::Value& value);
    bool isVideo() const;

    void cancelRenditionRequest();
    void changeRenditionRequestPriority(long priority);
    void cancelDataRequest();
    void changeDataRequestPriority(long priority);
    void cancelDownloadToPathRequest();
    void changeDownloadToPathRequestPriority(long priority);

    // The cache set of the file: its storage id, else the last path component of its href.
    std::string cacheGUID();
    // "<format>_<width>-<height>-<page>" of the size in whole pixels at the main screen's scale.
    static std::string cacheKey(int type, cg::Size withSize, std::uint64_t forPage);
    // The key under which the image download cache keeps a picture rendition decoded at its own size, on its way
    // from the cache: the file, its digest and the cache key. A grid finds the picture there without a decode.
    virtual std::string renditionImageKey(int type, cg::Size withSize, std::uint64_t forPage);
    // Points to pixels at the main screen's scale.
    static cg::Size scaledDimensions(cg::Size size);
    static std::string mimeTypeForRenditionType(int type);

    // The storage item of the record, made from its href (named, etagged, renderable) when it has none.
    virtual ItemPtr resourceItem();
    const ItemPtr& asrItem() const { return asrItem_; }
    void setAsrItem(ItemPtr v) { asrItem_ = std::move(v); }

    std::uint64_t currentVersion() const { return currentVersion_; }
    // Also the resource item's version, as decimal text.
    void setVersion(std::uint64_t version);
    std::int64_t fileSize() const { return fileSize_; }
    void setFileSize(std::int64_t v) { fileSize_ = v; }
    const OptString& md5Hash() const { return md5Hash_; }
    void setMd5Hash(OptString v) { md5Hash_ = std::move(v); }
    const ns::DictionaryPtr& optionalMetadata() const { return optionalMetadata_; }
    void setOptionalMetadata(ns::DictionaryPtr v) { optionalMetadata_ = std::move(v); }
    bool isRenderable() const { return renderable_; }
    void setRenderable(bool v) { renderable_ = v; }
    const OptString& hlsHref() const { return hlsHref_; }
    cg::Size thumbnailDimensions() const { return thumbnailDimensions_; }
    void setThumbnailDimensions(cg::Size v) { thumbnailDimensions_ = v; }

    // The running requests of the slots.
    RequestPtr headerInfoRequest() const;
    RequestPtr uploadRequest() const;
    RequestPtr renditionRequest() const;
    RequestPtr dataRequest() const;
    RequestPtr downloadRequest() const;
    bool hasUploadProgressBlock() const;

    bool isEqualToFile(const VoruzaAssetFile& other) const { return isEqualToAsset(other); }
    std::shared_ptr<VoruzaAsset> copy() const override;
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;

protected:
    std::shared_ptr<VoruzaAsset> newRecord() const override { return std::make_shared<VoruzaAssetFile>(); }
    ns::DictionaryPtr descriptionDictionary() const override;
    // The listed item's fields; the type follows the item's "content-type" for a storage file document.
    void takeListedItem(const ItemPtr& item);
    // Reads the archive this class writes (the base keys included).
    void decodeFileKeys(ns::KeyedUnarchiver& coder);

private:
    enum class Slot { Upload, Rendition, Data, Download };
    // How an upload is conditioned: none, replacing any version, or only where no file of the name exists.
    enum class UploadCondition { None, Overwrite, CreateOnly };

    void upload(UploadCondition condition, int nameRetries, const std::string& wantedName, ProgressBlock onProgress,
                FileCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    void uploadUnderNewName(int nameRetries, const std::string& wantedName, ProgressBlock onProgress,
                            FileCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    void takeUploadedItem(const ItemPtr& item);
    void startExtendedMetadataFetch();
    // Stores the request (and the progress block, observing the request's progress) in the slot.
    void beginSlot(Slot slot, const RequestPtr& request, const ProgressBlock& onProgress);
    // Stops observing and clears the slot when it still holds this request.
    void endSlot(Slot slot, const RequestPtr& request);
    // Ends the slot of an answer; true when the caller hears no more of it: after the cancellation block for the
    // cancel error, or at once for a request or progress that reports cancelled.
    bool endAnswer(Slot slot, const RequestPtr& request, const ns::ErrorPtr& error,
                   const CancellationBlock& onCancellation);
    void progressDidChange(const ns::Progress& progress);
    // A copy of the resource item without its local file, so reading never writes into that file.
    ItemPtr readingItem();
    void fetchVideoMetadata(int priority, MetadataSuccess successBlock, ErrorBlock errorBlock);
    // Keeps a file's validation record (what its renditions were made from) in its set of the storage cache with
    // the options given; the cache's error when it cannot.
    [[nodiscard]] static ns::ErrorPtr storeValidationRecord(const ns::DictionaryPtr& record, const std::string& guid,
                                                            VoruzaCommonCacheOptions options);
    // The request or its progress says cancelled.
    static bool isCancelled(const RequestPtr& request);

    std::uint64_t currentVersion_ = 0;
    std::int64_t fileSize_ = 0;
    OptString md5Hash_, hlsHref_;
    ns::DictionaryPtr optionalMetadata_;
    bool renderable_ = false;
    ItemPtr asrItem_;
    cg::Size thumbnailDimensions_;

    mutable std::mutex headerInfoMutex_; // guards headerInfo_
    RequestPtr headerInfo_;
    VoruzaTransferSlots slots_{4};
    // Moves with each cancelled rendition request, so that an ask still looking in the cache then asks no server.
    std::atomic<std::uint64_t> renditionAsks_{0};
    std::mutex progressLock_; // "com.voruza.qj.storage.asset.lock": serialises only the removal of observers
};

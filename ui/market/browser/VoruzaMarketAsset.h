#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "ui/market/service/VoruzaMarketLinks.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class DateFormatter;
class Progress;
} // namespace ns
class VoruzaAssetAsyncRequest;
class VoruzaCloud;
class VoruzaMarketCategory;
class VoruzaMarketCreator;
class VoruzaMarketSession;
class VoruzaNetworkHTTPRequest;

// A rendition's file format: 1 PNG, anything else JPEG.
enum class VoruzaMarketRenditionType : long { JPEG = 0, PNG = 1 };

// One asset of the market's catalogue, read from the service's JSON, with the operations on it: pages of
// assets for a query, a copy into the user's storage, downloads of its file, and its images (sized renditions,
// thumbnails and previews, cache first). Blocks run on the main queue, after the current turn; a download or an
// image fetch ends with exactly one of completion, cancellation and error. The members are virtual so that a
// stand-in asset can answer as a test scripts.
class VoruzaMarketAsset : public std::enable_shared_from_this<VoruzaMarketAsset> {
public:
    using Ptr = std::shared_ptr<VoruzaMarketAsset>;
    using Assets = std::vector<Ptr>;
    using Text = std::optional<std::string>;
    using Ids = std::vector<std::string>;
    using RequestPtr = std::shared_ptr<VoruzaNetworkHTTPRequest>;
    using AsyncRequestPtr = std::shared_ptr<VoruzaAssetAsyncRequest>;
    using ProgressBlock = std::function<void(double fraction)>;
    using PageCompletion = std::function<void(const Assets& assets, const Text& nextPage)>;
    using CopyCompletion = std::function<void(const ns::DictionaryPtr& reply)>;
    using DataCompletion = std::function<void(const ns::Data& data)>;
    using PathCompletion = std::function<void(const Ptr& asset)>;
    using RenditionCompletion = std::function<void(const ns::Data& data, bool fromCache)>;
    using ImageCompletion = std::function<void(const cg::Image& image, bool fromCache)>;
    using ServerImageCompletion = std::function<void(const cg::Image& image)>;
    using CancellationBlock = std::function<void()>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;

    static constexpr const char* kProgressLockName = "com.voruza.qj.market.asset.lock";
    // Pages hold twenty assets.
    static constexpr std::int64_t kPageSize = 20;
    // Rendition sides are asked in pixels, 1024 at most.
    static constexpr std::uint64_t kMaximumRenditionPixels = 1024;

    // Fields missing from the dictionary, or of another kind, stay none, 0 or zero sizes; parsing never fails.
    // Parse on the main thread: the shared date formatter changes its pattern for each date.
    explicit VoruzaMarketAsset(const ns::DictionaryPtr& data = nullptr, std::shared_ptr<VoruzaCloud> cloud = nullptr);
    virtual ~VoruzaMarketAsset();
    static Ptr initWithData(const ns::DictionaryPtr& data, std::shared_ptr<VoruzaCloud> cloud)
    {
        return std::make_shared<VoruzaMarketAsset>(data, std::move(cloud));
    }
    // "_embedded" / "assets" of a listing answer, in order.
    static Assets assetsFromReply(const ns::DictionaryPtr& reply, const std::shared_ptr<VoruzaCloud>& cloud);

    // The catalogue fields.
    const Text& assetID() const { return assetID_; }
    // The title, empty when the answer had none.
    virtual std::string title() const { return title_.value_or(""); }
    const Text& label() const { return label_; }
    const Text& nativeMimeType() const { return nativeMimeType_; }
    const ns::ArrayPtr& tags() const { return tags_; }
    std::int64_t fileSize() const { return fileSize_; }
    const std::optional<ns::Date>& dateCreated() const { return dateCreated_; }
    const std::optional<ns::Date>& datePublished() const { return datePublished_; }
    const std::optional<ns::Date>& featured() const { return featured_; }
    const Text& href() const { return href_; }
    const ns::ArrayPtr& supportedMimeTypes() const { return supportedMimeTypes_; }
    const ns::ArrayPtr& renditions() const { return renditions_; }
    const Text& hrefThumbnail() const { return hrefThumbnail_; }
    cg::Size thumbnailDimensions() const { return thumbnailDimensions_; }
    const Text& hrefPreview() const { return hrefPreview_; }
    virtual cg::Size previewDimensions() const { return previewDimensions_; }
    const Text& hrefCustom() const { return hrefCustom_; }
    cg::Size dimensions() const { return dimensions_; }
    const std::shared_ptr<VoruzaMarketCreator>& creator() const { return creator_; }
    const std::shared_ptr<VoruzaMarketCategory>& category() const { return category_; }
    bool isDownloaded() const { return downloaded_; }
    void setDownloaded(bool downloaded) { downloaded_ = downloaded; }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }

    // One page of twenty for the query: the next link when given, else page 1. Sort 3 lists the user's
    // downloads, without the other filters. Without a cloud the default cloud's market answers; with neither
    // nothing starts and no block runs. The progress and cancellation blocks are never called, and a cancel
    // reaches the error block.
    static void assetsForNextPage(const Text& nextPage, long withPriority, const Text& forQuery,
                                  VoruzaMarketAssetSortType forSortType, const Text& forCreator,
                                  const Ids& forCategories, const Ids& forSubCategories,
                                  const std::shared_ptr<VoruzaCloud>& inCloud, ProgressBlock onProgress,
                                  PageCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    static void assetsForNextPage(const Text& nextPage, long withPriority, const Text& forQuery,
                                  VoruzaMarketAssetSortType forSortType, const Text& forCreator,
                                  const Ids& forCategories, const Ids& forSubCategories, ProgressBlock onProgress,
                                  PageCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    // Asks the service to copy the asset into the user's storage; a cancel reaches the error block.
    virtual AsyncRequestPtr copyAssetWithRequestPriority(long priority, CopyCompletion onCompletion,
                                                         ErrorBlock onError);
    // The file in one of its MIME types, into memory, through a temporary file of its own that is removed in
    // every outcome. The download slot holds the latest download.
    virtual AsyncRequestPtr download(long priority, const std::string& withMimeType, ProgressBlock onProgress,
                                     DataCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    // The file into the caller's path, which stays the caller's. A missing path or MIME type throws
    // ns::InvalidArgumentException before anything is sent.
    virtual AsyncRequestPtr downloadToPath(const Text& filePath, long withPriority, const Text& mimeType,
                                           ProgressBlock onProgress, PathCompletion completion,
                                           CancellationBlock cancellation, ErrorBlock error);
    // Cancels the download slot's request: its cancellation block runs.
    virtual void cancelDownloadRequest();
    // Starts nothing and calls nothing: the service offers no similar assets here.
    void similarAssetsForPage(std::int64_t page, std::int64_t forSize, long withPriority, ProgressBlock onProgress,
                              PageCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);

    // Images. Each looks in the market cache first (none returned, completion with true) and otherwise fetches
    // into the rendition slot (a handle, completion with false), storing what arrived. Bytes are decoded off the main
    // thread before anything sees them: bytes from the service that are no picture reach the error block with
    // kURLErrorCannotDecodeContentData and are not stored; a cache entry that no longer decodes is removed and
    // fetched again. The sized rendition fills the "custom" template with the format, the side and the size in
    // pixels (points times the screen's scale, 1024 at most); an asset without a template fails at once with asset
    // code 2.
    virtual AsyncRequestPtr downloadRenditionWithDimension(VoruzaMarketRenditionDimension dimension, std::uint64_t size,
                                                           VoruzaMarketRenditionType type, long priority,
                                                           ProgressBlock progressBlock,
                                                           RenditionCompletion completionBlock,
                                                           CancellationBlock cancellationBlock, ErrorBlock errorBlock);
    // The same, decoded.
    virtual AsyncRequestPtr
    downloadRenditionWithDimensionWithSize(VoruzaMarketRenditionDimension dimension, std::uint64_t withSize,
                                           VoruzaMarketRenditionType withType, long withPriority,
                                           ProgressBlock onProgress, ImageCompletion onCompletion,
                                           CancellationBlock onCancellation, ErrorBlock onError);
    // Thumbnails are keyed by the size asked, unscaled, under the thumbnail's link; previews under the asset's id.
    virtual AsyncRequestPtr downloadThumbnailWithDimension(VoruzaMarketRenditionDimension dimension,
                                                           std::uint64_t withSize, long withPriority,
                                                           ProgressBlock onProgress, ImageCompletion onCompletion,
                                                           CancellationBlock onCancellation, ErrorBlock onError);
    // From the service alone.
    virtual AsyncRequestPtr downloadThumbnailFromServerWithDimension(
        VoruzaMarketRenditionDimension dimension, std::uint64_t withSize, long withPriority, ProgressBlock onProgress,
        ServerImageCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    virtual AsyncRequestPtr downloadPreviewWithDimension(VoruzaMarketRenditionDimension dimension,
                                                         std::uint64_t withSize, long withPriority,
                                                         ProgressBlock onProgress, ImageCompletion onCompletion,
                                                         CancellationBlock onCancellation, ErrorBlock onError);
    virtual AsyncRequestPtr downloadPreviewFromServerWithDimension(
        VoruzaMarketRenditionDimension dimension, std::uint64_t withSize, long withPriority, ProgressBlock onProgress,
        ServerImageCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    // Cancels the rendition slot's request, the image fetch started last.
    virtual void cancelRenditionRequest();
    virtual void changeRenditionRequestPriority(long priority);
    // Points to pixels at the main screen's scale, the fraction cut off.
    static std::uint64_t scaledSize(std::uint64_t size);
    // The filled template and the cache key of a sized rendition.
    struct RenditionLink {
        std::string url;
        std::string cacheKey;
    };
    // None without a template.
    std::optional<RenditionLink> renditionLink(VoruzaMarketRenditionDimension dimension, std::uint64_t size,
                                               VoruzaMarketRenditionType type) const;
    // The key under which the image download cache keeps the sized rendition's picture, decoded at its own size:
    // a grid finds it there (ns::ImageDownloadCache::sizedImageForKey) without asking again.
    std::optional<std::string> renditionImageKey(VoruzaMarketRenditionDimension dimension, std::uint64_t size,
                                                 VoruzaMarketRenditionType type) const;

    // The slots' requests, the latest of each kind still running.
    RequestPtr renditionRequest() const;
    RequestPtr downloadRequest() const;

    // Progress relay: "fractionCompleted" of the progress reaches the slot's progress block on the main queue.
    void addObserver(const void* observer, const std::shared_ptr<ns::Progress>& forProgress);
    void removeObserver(const void* observer, const std::shared_ptr<ns::Progress>& forProgress);

    // The cloud's market session; none without a cloud or a market.
    std::shared_ptr<VoruzaMarketSession> session() const;
    // The process's one date formatter (POSIX locale, GMT); main thread only.
    static ns::DateFormatter& dateInputFormatter();
    // "…ss.SSSZ" or "…ss'Z'"; none for other text or a value that is no string.
    static std::optional<ns::Date> convertStringToDate(const ns::Value& value);
    // The user's caches folder, looked up once.
    static const std::string& pathToCachesDirectory();

private:
    enum class SlotKind { Rendition = 0, Download = 1 };
    struct Observation;
    struct Slot {
        RequestPtr request;
        ProgressBlock progressBlock;
        std::shared_ptr<Observation> observation;
    };
    // How a slot's request ended, as the caller hears it.
    enum class Ending { Deliver, Cancelled };

    // Puts the request into the slot, observing its progress when a block is given; the observation to end.
    std::shared_ptr<Observation> beginSlot(SlotKind kind, const RequestPtr& request, ProgressBlock progressBlock);
    // Ends the request's observation and leaves the slot empty when it still holds this request. Cancelled when
    // the request or its progress was cancelled.
    Ending endSlot(SlotKind kind, const RequestPtr& request, const std::shared_ptr<Observation>& observation);
    void endObservation(const std::shared_ptr<Observation>& observation);
    void cancelSlot(SlotKind kind);
    void observeProgress(const void* observer, SlotKind kind, const std::shared_ptr<ns::Progress>& progress);
    void progressChanged(SlotKind kind, const std::shared_ptr<ns::Progress>& progress);
    // Runs the session's request in the slot; `onEnd` hears its end (a cancel as network code 4) once.
    using Finish = std::function<void(const ns::ErrorPtr& error, const std::optional<ns::Data>& data)>;
    using Start = std::function<RequestPtr(VoruzaMarketSession& market, const Finish& finish)>;
    using End = std::function<void(const ns::ErrorPtr& error, const std::optional<ns::Data>& data)>;
    AsyncRequestPtr runInSlot(SlotKind kind, const Start& start, ProgressBlock onProgress, End onEnd);
    // The bytes and the picture decoded from them.
    using PictureBlock = std::function<void(const ns::Data& data, const cg::Image& image)>;
    using PictureCompletion = std::function<void(const ns::Data& data, const cg::Image& image, bool fromCache)>;
    // Fetches an image into the rendition slot and stores it under the key once it decoded; `onData` gets the
    // bytes and the picture.
    AsyncRequestPtr fetchImage(const Start& start, const std::string& guid, const std::string& key,
                               ProgressBlock onProgress, PictureBlock onData, CancellationBlock onCancellation,
                               ErrorBlock onError);
    // Cache first, then `fetch`.
    AsyncRequestPtr cachedImage(const std::string& guid, const std::string& key, PictureBlock onHit,
                                std::function<AsyncRequestPtr()> fetch, ErrorBlock onError);
    // The sized rendition's bytes and picture: both forms of the rendition.
    AsyncRequestPtr renditionPicture(VoruzaMarketRenditionDimension dimension, std::uint64_t size,
                                     VoruzaMarketRenditionType type, long priority, ProgressBlock progressBlock,
                                     PictureCompletion completionBlock, CancellationBlock cancellationBlock,
                                     ErrorBlock errorBlock);
    AsyncRequestPtr startDownload(const std::string& path, long priority, const std::string& mimeType,
                                  ProgressBlock onProgress, std::function<void(const ns::ErrorPtr&)> onEnd);

    Text assetID_, title_, label_, nativeMimeType_;
    ns::ArrayPtr tags_;
    std::int64_t fileSize_ = 0;
    std::optional<ns::Date> dateCreated_, datePublished_, featured_;
    Text href_;
    ns::ArrayPtr supportedMimeTypes_, renditions_;
    Text hrefThumbnail_, hrefPreview_, hrefCustom_;
    cg::Size thumbnailDimensions_, previewDimensions_, dimensions_;
    std::shared_ptr<VoruzaMarketCreator> creator_;
    std::shared_ptr<VoruzaMarketCategory> category_;
    bool downloaded_ = false;
    std::shared_ptr<VoruzaCloud> cloud_;

    mutable std::mutex slotsMutex_; // guards slots_: progress changes read them on the HTTP layer's threads
    Slot slots_[2];
    std::mutex progressLock_; // guards only the removal of progress observers; no block runs under it
};

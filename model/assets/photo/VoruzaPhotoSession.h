#pragma once

#include "model/assets/photo/VoruzaPhoto.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/SharedSlot.h"
#include "platform/net/URLRequest.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
} // namespace ns
class VoruzaNetworkHTTPRequest;
class VoruzaNetworkHTTPResponse;
class VoruzaPhotoAsset;
class VoruzaPhotoAssetRendition;
class VoruzaPhotoAssetRevision;
class VoruzaPhotoCatalog;
class VoruzaPhotoCollection;

// The photo cache in the shared two-level cache.
inline constexpr const char VoruzaPhotoSessionCacheID[] = "com.voruza.qj.photo";
inline constexpr const char VoruzaPhotoServiceDisconnectedNotification[] = "VoruzaPhotoServiceDisconnected";

// The order of an album's photo listing; any other value lists as the default.
enum class VoruzaPhotoCollectionSortType : long { Default = 1, AlbumOrder = 2 };
// The flag filter of an album's photo listing; any other value lists them all.
enum class VoruzaPhotoAssetFlag : long { Reject = -1, Unflagged = 0, Pick = 1, All = 2 };

// Whether a request names its body's content type.
enum class VoruzaPhotoContentType { Omitted, Set };
// Whether a request bypasses what is cached locally.
enum class VoruzaPhotoCachePolicy { Default, IgnoreCache };

// The client of the photo service (service type 3): the frame every photo operation is written on. A request is
// built from a record's href, run on the session's HTTP service, and its answer handled there; the completion
// then runs as an operation of the handler queue the caller names, or on the global queue when none is named,
// never inside the call. Each operation also has a blocking form, which product code never calls on the main
// thread.
class VoruzaPhotoSession : public VoruzaCloudServiceSession {
public:
    using Ptr = std::shared_ptr<VoruzaPhotoSession>;
    using RequestPtr = std::shared_ptr<VoruzaNetworkHTTPRequest>;
    using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;
    using QueuePtr = std::shared_ptr<ns::OperationQueue>;
    using ResponseHandler = std::function<void(const ResponsePtr&)>;
    using Text = std::optional<std::string>;
    using PageHandler = std::function<void(const VoruzaPhotoPage::Ptr&, const ns::ErrorPtr&)>;

    static constexpr VoruzaCloudServiceType kServiceType = 3;
    static constexpr std::int64_t kMemoryCacheSize = 16 * 1024 * 1024;
    static constexpr std::int64_t kDiskCacheSize = 128 * 1024 * 1024;
    // The settings that hold the service's base URLs.
    static constexpr const char* kProductionURLSetting = "PhotoServiceProductionURL";
    static constexpr const char* kStagingURLSetting = "PhotoServiceStagingURL";
    static constexpr const char* kDevelopmentURLSetting = "PhotoServiceDevelopmentURL";
    static constexpr const char* kMultipartBoundary = "NyroFormBoundary";

    // The authentication manager's environment chooses the URL: 1 production, 2 and 3 staging, 4 development,
    // none otherwise (and so no HTTP service).
    static VoruzaCloudEndpointPtr serviceEndpoint();
    // A new session; `serviceEndpoint()` for a null endpoint.
    static Ptr sessionForCloudEndpoint(const VoruzaCloudEndpointPtr& endpoint);
    static Ptr sharedSession();
    // Registers the class for service type 3 with the session registry.
    static void registerSessionClass();

    // Configures the photo cache once for the signed-in user.
    void setUpService() override;
    std::optional<std::string> cacheID() const override { return std::string(VoruzaPhotoSessionCacheID); }

    // The request for a record: its href resolved against the HTTP service's base URL; a catalog or an album
    // names "application/json" as its content type, a photo its own. None without a service or an href.
    std::optional<ns::URLRequest>
    requestFor(const VoruzaPhoto& record, const std::string& method, VoruzaPhotoContentType contentType,
               const std::vector<std::string>& xUpdateValues = {},
               VoruzaPhotoCachePolicy cachePolicy = VoruzaPhotoCachePolicy::Default) const;
    // Runs a request on the HTTP service: with a path a GET downloads into it and any other method uploads from
    // it. Without a service the handler runs at once, on this thread, with network code 9, and nullptr is
    // returned.
    RequestPtr responseFor(const ns::URLRequest& request, const Text& streamToOrFrom,
                           const std::optional<ns::Data>& data, long requestPriority,
                           ResponseHandler completionHandler);
    // 412 photo code 7, 507 code 10 (the details alone), 415 code 12; otherwise the response's error through
    // the table, or photo code 2.
    static ns::ErrorPtr errorFromResponse(const ResponsePtr& response, const Text& andPath, const Text& details);
    // Whether the answer is the one success the operation expects.
    static bool succeeded(const ResponsePtr& response, int expectedStatus);

    // Runs the block as an operation of the queue, or on the global default-priority queue without one.
    static void onHandlerQueue(const QueuePtr& queue, std::function<void()> block);
    // Delivers (result, error) on the handler queue; an error replaces the result with its empty value.
    template <class T>
    static void callCompletionHandler(std::function<void(const T&, const ns::ErrorPtr&)> handler, const QueuePtr& queue,
                                      T result, ns::ErrorPtr error)
    {
        if (!handler)
            return;
        if (error)
            result = T{};
        onHandlerQueue(queue, [handler = std::move(handler), result = std::move(result), error = std::move(error)] {
            handler(result, error);
        });
    }
    // The file-path variant passes its path on with an error too.
    static void callCompletionHandlerWithFilePath(std::function<void(const Text&, const ns::ErrorPtr&)> handler,
                                                  const QueuePtr& queue, Text path, ns::ErrorPtr error);
    // The page variant: photos and both pages are dropped when there is an error.
    template <class Photos>
    static void callCompletionHandler(std::function<void(const Photos&, const VoruzaPhotoPage::Ptr&,
                                                         const VoruzaPhotoPage::Ptr&, const ns::ErrorPtr&)>
                                          handler,
                                      VoruzaPhotoPage::Ptr previous, VoruzaPhotoPage::Ptr next, const QueuePtr& queue,
                                      Photos photos, ns::ErrorPtr error)
    {
        if (!handler)
            return;
        if (error) {
            photos = Photos{};
            previous = nullptr;
            next = nullptr;
        }
        onHandlerQueue(queue, [=] { handler(photos, previous, next, error); });
    }
    // An argument error: the domain and code with the message as details, given to the block as (empty, error)
    // on the handler queue. Returns nullptr, which the operation returns in place of a request.
    template <class T>
    static RequestPtr dispatchErrorMessage(const Text& message, const std::string& domain, long code,
                                           std::function<void(const T&, const ns::ErrorPtr&)> block,
                                           const QueuePtr& queue)
    {
        return dispatchError(makeError(message, domain, code), queue, std::move(block));
    }
    template <class T>
    static RequestPtr dispatchError(ns::ErrorPtr error, const QueuePtr& queue,
                                    std::function<void(const T&, const ns::ErrorPtr&)> block)
    {
        callCompletionHandler<T>(std::move(block), queue, T{}, std::move(error));
        return nullptr;
    }

    // The paging cursor of a listing's "prev" or "next" link, given to the block at once, on this thread; a
    // link without one, or none, gives photo code 2.
    static void parseNavigationLink(const Text& link, const PageHandler& onCompletion);
    // One part of a multipart body; empty for no data. The file name is written with its quotes, backslashes
    // and control characters as "_", so it cannot end the parameter or add a header.
    static ns::Data generateMultipartFormData(const std::optional<ns::Data>& data, const std::string& contentType,
                                              const std::string& formName, const std::string& fileName,
                                              const std::string& boundary);

    // The blocking form of an operation: runs `start` with a handler that stores what it got, then waits for
    // it. The handler runs on the global queue, so this may be called from any thread but the main one. There
    // is no time-out of its own: the HTTP service's answer and time-outs end the wait.
    template <class T>
    static T waitFor(const std::function<RequestPtr(std::function<void(const T&, const ns::ErrorPtr&)>)>& start,
                     ns::ErrorPtr* error)
    {
        struct Shared {
            std::mutex mutex; // guards the three below
            std::condition_variable condition;
            T result{};
            ns::ErrorPtr error;
            bool done = false;
        };
        auto shared = std::make_shared<Shared>();
        // The handle is not needed: the wait ends with the handler.
        (void)start([shared](const T& result, const ns::ErrorPtr& failure) {
            {
                std::lock_guard lock(shared->mutex);
                shared->result = result;
                shared->error = failure;
                shared->done = true;
            }
            shared->condition.notify_all();
        });
        std::unique_lock lock(shared->mutex);
        shared->condition.wait(lock, [&] { return shared->done; });
        if (error)
            *error = shared->error;
        return shared->result;
    }

    // Catalogs. Each succeeds on its one status; an answer is parsed on the HTTP service's thread and read into
    // the catalog inside the handler-queue operation, just before the handler, so a record given with the main
    // queue changes on the main thread only. A catalog without a name sends nothing: network code 0.
    using CatalogPtr = std::shared_ptr<VoruzaPhotoCatalog>;
    using CatalogHandler = std::function<void(const CatalogPtr&, const ns::ErrorPtr&)>;
    using CatalogsHandler = std::function<void(const std::vector<CatalogPtr>&, const ns::ErrorPtr&)>;
    // PUT {"name", "subtype"}, 201.
    RequestPtr createCatalog(const CatalogPtr& catalog, long type, long requestPriority, const QueuePtr& handlerQueue,
                             CatalogHandler onCompletion);
    CatalogPtr createCatalog(const CatalogPtr& catalog, long type, long requestPriority, ns::ErrorPtr* onError);
    // POST {"name"}, 204; an empty answer keeps the catalog's fields.
    RequestPtr updateCatalog(const CatalogPtr& catalog, long requestPriority, const QueuePtr& handlerQueue,
                             CatalogHandler onCompletion);
    CatalogPtr updateCatalog(const CatalogPtr& catalog, long requestPriority, ns::ErrorPtr* onError);
    // DELETE, 204; the catalog unchanged.
    RequestPtr deleteCatalog(const CatalogPtr& catalog, long requestPriority, const QueuePtr& handlerQueue,
                             CatalogHandler onCompletion);
    CatalogPtr deleteCatalog(const CatalogPtr& catalog, long requestPriority, ns::ErrorPtr* onError);
    // GET, 200.
    RequestPtr getCatalog(const CatalogPtr& catalog, long requestPriority, const QueuePtr& handlerQueue,
                          CatalogHandler onCompletion);
    CatalogPtr getCatalog(const CatalogPtr& catalog, long requestPriority, ns::ErrorPtr* onError);
    // A "." or ".." GUID sends nothing: photo code 2.
    RequestPtr getCatalogWithUUID(const std::string& GUID, const std::shared_ptr<VoruzaCloud>& cloud,
                                  long requestPriority, const QueuePtr& handlerQueue, CatalogHandler onCompletion);
    CatalogPtr getCatalogWithUUID(const std::string& GUID, const std::shared_ptr<VoruzaCloud>& cloud,
                                  long requestPriority, ns::ErrorPtr* onError);
    // GET "/v1.0/catalogs?subtype=…", 200. Type 0 with no catalog listed gives one "lumaro" catalog made here.
    RequestPtr listCatalogsOfType(long type, const std::shared_ptr<VoruzaCloud>& cloud, long requestPriority,
                                  const QueuePtr& handlerQueue, CatalogsHandler onCompletion);
    std::vector<CatalogPtr> listCatalogsOfType(long type, const std::shared_ptr<VoruzaCloud>& cloud,
                                               long requestPriority, ns::ErrorPtr* onError);
    // The listing's catalogs from its answer data, as the listing reads them: each entry becomes its catalog as it
    // is read, so only one entry's values are held at a time beside the catalogs.
    static std::vector<CatalogPtr> catalogsFromListing(const std::optional<ns::Data>& data, long type,
                                                       const std::shared_ptr<VoruzaCloud>& cloud,
                                                       const std::optional<std::string>& baseHref, ns::ErrorPtr* error);

    // Albums. The answer to a create, fetch or update is read into the album in the handler-queue operation;
    // a listing makes new albums on the HTTP service's thread.
    using CollectionPtr = std::shared_ptr<VoruzaPhotoCollection>;
    using CollectionHandler = std::function<void(const CollectionPtr&, const ns::ErrorPtr&)>;
    using CollectionsHandler = std::function<void(const std::vector<CollectionPtr>&, const ns::ErrorPtr&)>;
    using CountHandler = std::function<void(const std::uint64_t&, const ns::ErrorPtr&)>;
    static constexpr unsigned long kMaxCollectionLimit = 500;
    // GET "<catalog>/albums?limit=N[&name_after=<name>]", 200; a limit above 500 sends nothing (network code 0).
    // A type-0 catalog not on the service yet (not in sync, answered 404) has no albums and no error.
    RequestPtr listCollectionsInCatalog(const CatalogPtr& catalog, const Text& startingAfter, unsigned long limit,
                                        long requestPriority, const QueuePtr& handlerQueue,
                                        CollectionsHandler onCompletion);
    std::vector<CollectionPtr> listCollectionsInCatalog(const CatalogPtr& catalog, const Text& startingAfter,
                                                        unsigned long limit, long requestPriority,
                                                        ns::ErrorPtr* onError);
    // GET "<catalog>/albums/count" and "<catalog>/assets/count", 200: "total_count", 0 whenever it cannot be read.
    RequestPtr getCollectionCountInCatalog(const CatalogPtr& catalog, long requestPriority,
                                           const QueuePtr& handlerQueue, CountHandler onCompletion);
    std::uint64_t getCollectionCountInCatalog(const CatalogPtr& catalog, long requestPriority, ns::ErrorPtr* onError);
    RequestPtr getAssetCountInCatalog(const CatalogPtr& catalog, long requestPriority, const QueuePtr& handlerQueue,
                                      CountHandler onCompletion);
    std::uint64_t getAssetCountInCatalog(const CatalogPtr& catalog, long requestPriority, ns::ErrorPtr* onError);
    // PUT {"name"}, 201. A type-0 catalog not on the service is created first, without blocking this thread; its
    // failure fails the album, and no album request is sent then.
    RequestPtr createCollection(const CollectionPtr& collection, const CatalogPtr& catalog, long requestPriority,
                                const QueuePtr& handlerQueue, CollectionHandler onCompletion);
    CollectionPtr createCollection(const CollectionPtr& collection, const CatalogPtr& catalog, long requestPriority,
                                   ns::ErrorPtr* onError);
    // GET, 200, on a new album of the GUID; "", "." or ".." sends nothing (photo code 2).
    RequestPtr getCollectionWithUUID(const std::string& GUID, const CatalogPtr& catalog, long requestPriority,
                                     const QueuePtr& handlerQueue, CollectionHandler onCompletion);
    CollectionPtr getCollectionWithUUID(const std::string& GUID, const CatalogPtr& catalog, long requestPriority,
                                        ns::ErrorPtr* onError);
    RequestPtr getCollection(const CollectionPtr& collection, long requestPriority, const QueuePtr& handlerQueue,
                             CollectionHandler onCompletion);
    CollectionPtr getCollection(const CollectionPtr& collection, long requestPriority, ns::ErrorPtr* onError);
    // POST {"name", "cover"} (each only when set), no Content-Type, 204; an empty answer keeps the album.
    RequestPtr updateCollection(const CollectionPtr& collection, long requestPriority, const QueuePtr& handlerQueue,
                                CollectionHandler onCompletion);
    CollectionPtr updateCollection(const CollectionPtr& collection, long requestPriority, ns::ErrorPtr* onError);
    // DELETE, 204.
    RequestPtr deleteCollection(const CollectionPtr& collection, long requestPriority, const QueuePtr& handlerQueue,
                                CollectionHandler onCompletion);
    CollectionPtr deleteCollection(const CollectionPtr& collection, long requestPriority, ns::ErrorPtr* onError);
    // The albums of a listing answer, at most `limit` (what the listing asked for): the rest are read past unbuilt;
    // the first without a name fails the page.
    static std::vector<CollectionPtr> collectionsFromListing(const std::optional<ns::Data>& data,
                                                             const CatalogPtr& catalog,
                                                             const std::optional<std::string>& baseHref,
                                                             ns::ErrorPtr* error,
                                                             unsigned long limit = kMaxCollectionLimit);

    // Album membership and photo listing. Membership answers name the photos the service took: all of them when
    // it names as many, otherwise those whose GUIDs it names; an answer naming none gives no list and no error.
    using AssetPtr = std::shared_ptr<VoruzaPhotoAsset>;
    using Assets = std::optional<std::vector<std::shared_ptr<VoruzaPhotoAsset>>>;
    using AssetsHandler = std::function<void(const Assets&, const ns::ErrorPtr&)>;
    using ListingHandler =
        std::function<void(const std::vector<std::shared_ptr<VoruzaPhotoAsset>>&, const VoruzaPhotoPage::Ptr&,
                           const VoruzaPhotoPage::Ptr&, const ns::ErrorPtr&)>;
    static constexpr std::size_t kMaxRemovedAssets = 100;
    // The photos a membership answer names of those given; none for an answer naming none, the reader's error
    // for text that is not JSON.
    static Assets takenFromAnswer(const std::optional<ns::Data>& data,
                                  const std::vector<std::shared_ptr<VoruzaPhotoAsset>>& given, ns::ErrorPtr* error);
    // "<album>/assets" with the given method and {"assets": [{"_id", "order"}]}, "application/json", 201.
    RequestPtr setAssets(const std::vector<std::shared_ptr<VoruzaPhotoAsset>>& assets, const CollectionPtr& collection,
                         const std::string& method, long requestPriority, const QueuePtr& handlerQueue,
                         AssetsHandler onCompletion);
    RequestPtr addAssets(const std::vector<std::shared_ptr<VoruzaPhotoAsset>>& assets, const CollectionPtr& collection,
                         long requestPriority, const QueuePtr& handlerQueue, AssetsHandler onCompletion);
    Assets addAssets(const std::vector<std::shared_ptr<VoruzaPhotoAsset>>& assets, const CollectionPtr& collection,
                     long requestPriority, ns::ErrorPtr* onError);
    RequestPtr updateAssets(const std::vector<std::shared_ptr<VoruzaPhotoAsset>>& assets,
                            const CollectionPtr& collection, long requestPriority, const QueuePtr& handlerQueue,
                            AssetsHandler onCompletion);
    Assets updateAssets(const std::vector<std::shared_ptr<VoruzaPhotoAsset>>& assets, const CollectionPtr& collection,
                        long requestPriority, ns::ErrorPtr* onError);
    // DELETE "<album>/assets?asset_ids=g1%3Bg2…", 204. More than 100 sends nothing: network code 0, with the
    // photos handed back.
    RequestPtr removeAssets(const std::vector<std::shared_ptr<VoruzaPhotoAsset>>& assets,
                            const CollectionPtr& collection, long requestPriority, const QueuePtr& handlerQueue,
                            AssetsHandler onCompletion);
    Assets removeAssets(const std::vector<std::shared_ptr<VoruzaPhotoAsset>>& assets, const CollectionPtr& collection,
                        long requestPriority, ns::ErrorPtr* onError);
    // GET "<album>/assets?limit=N" with the page's key (or "order_after=-" for a first page in album order) and
    // the flag, 200; a limit above 500 sends nothing. A 404 is an error here.
    RequestPtr listAssetsInCollection(const CollectionPtr& collection, const VoruzaPhotoPage::Ptr& page,
                                      VoruzaPhotoCollectionSortType sortType, VoruzaPhotoAssetFlag flag,
                                      unsigned long limit, long requestPriority, const QueuePtr& handlerQueue,
                                      ListingHandler onCompletion);
    std::vector<std::shared_ptr<VoruzaPhotoAsset>>
    listAssetsInCollection(const CollectionPtr& collection, const VoruzaPhotoPage::Ptr& page,
                           VoruzaPhotoCollectionSortType sortType, VoruzaPhotoAssetFlag flag, unsigned long limit,
                           long requestPriority, ns::ErrorPtr* onError);
    // GET "<album>/assets/count", 200.
    RequestPtr getAssetCountInCollection(const CollectionPtr& collection, long requestPriority,
                                         const QueuePtr& handlerQueue, CountHandler onCompletion);
    std::uint64_t getAssetCountInCollection(const CollectionPtr& collection, long requestPriority,
                                            ns::ErrorPtr* onError);

    // Photos. The answer to a create or a read is read into the photo in the handler-queue operation.
    using AssetHandler = std::function<void(const AssetPtr&, const ns::ErrorPtr&)>;
    using DataHandler = std::function<void(const std::optional<ns::Data>&, const ns::ErrorPtr&)>;
    using PathHandler = std::function<void(const Text&, const ns::ErrorPtr&)>;
    using RevisionPtr = std::shared_ptr<VoruzaPhotoAssetRevision>;
    using RenditionPtr = std::shared_ptr<VoruzaPhotoAssetRendition>;
    // Reads a successful answer's body into the photo, in the handler's operation; sets the error when it cannot.
    using AssetReading = std::function<void(const std::optional<ns::Data>&, ns::ErrorPtr*)>;
    // POST "<container>/assets" with the whole file as one "master" part, 202: the photo takes the file's size,
    // the content type, both dates and the answer. The boundary is chosen so the file cannot contain it; a photo
    // without a name goes up as "photo". No path, no content type or an unreadable file sends nothing (network
    // code 0).
    RequestPtr createAsset(const AssetPtr& asset, const CatalogPtr& inCatalog, const Text& withDataPath,
                           const Text& withContentType, long requestPriority, const QueuePtr& handlerQueue,
                           AssetHandler onCompletion);
    AssetPtr createAsset(const AssetPtr& asset, const CatalogPtr& inCatalog, const Text& withDataPath,
                         const Text& withContentType, long requestPriority, ns::ErrorPtr* onError);
    RequestPtr createAsset(const AssetPtr& asset, const CollectionPtr& inCollection, const Text& withDataPath,
                           const Text& withContentType, long requestPriority, const QueuePtr& handlerQueue,
                           AssetHandler onCompletion);
    AssetPtr createAsset(const AssetPtr& asset, const CollectionPtr& inCollection, const Text& withDataPath,
                         const Text& withContentType, long requestPriority, ns::ErrorPtr* onError);
    // PUT the payload to the child-revision template with one new GUID for every "{revision_id}", 201. The photo
    // is not changed; success is (nullptr, nullptr).
    RequestPtr createAssetChildRevision(const AssetPtr& asset, const ns::Data& withPayloadData, long requestPriority,
                                        const QueuePtr& handlerQueue, AssetHandler onCompletion);
    // {"payload": metadata}.
    RequestPtr createAssetChildRevisionWithMetadata(const AssetPtr& asset, const std::optional<ns::Value>& metadata,
                                                    long requestPriority, const QueuePtr& handlerQueue,
                                                    AssetHandler onCompletion);
    AssetPtr createAssetChildRevisionWithMetadata(const AssetPtr& asset, const std::optional<ns::Value>& metadata,
                                                  long requestPriority, ns::ErrorPtr* onError);
    // {"payload": {key: value}}.
    RequestPtr createAssetChildRevisionWithObject(const AssetPtr& asset, const std::optional<ns::Value>& object,
                                                  const Text& forKey, long requestPriority,
                                                  const QueuePtr& handlerQueue, AssetHandler onCompletion);
    AssetPtr createAssetChildRevisionWithObject(const AssetPtr& asset, const std::optional<ns::Value>& object,
                                                const Text& forKey, long requestPriority, ns::ErrorPtr* onError);
    // DELETE, 204; the photo unchanged.
    RequestPtr deleteAsset(const AssetPtr& asset, long requestPriority, const QueuePtr& handlerQueue,
                           AssetHandler onCompletion);
    AssetPtr deleteAsset(const AssetPtr& asset, long requestPriority, ns::ErrorPtr* onError);
    // GET the href, or "<href>/revisions/<GUID>" for a revision, 200, read into the photo.
    RequestPtr getAsset(const AssetPtr& asset, const RevisionPtr& withRevision, long requestPriority,
                        const QueuePtr& handlerQueue, AssetHandler onCompletion);
    AssetPtr getAsset(const AssetPtr& asset, const RevisionPtr& withRevision, long requestPriority,
                      ns::ErrorPtr* onError);
    // A new photo record of the GUID in the catalog, read.
    RequestPtr getAssetWithUUID(const std::string& GUID, const CatalogPtr& fromCatalog, const RevisionPtr& withRevision,
                                long requestPriority, const QueuePtr& handlerQueue, AssetHandler onCompletion);
    AssetPtr getAssetWithUUID(const std::string& GUID, const CatalogPtr& fromCatalog, const RevisionPtr& withRevision,
                              long requestPriority, ns::ErrorPtr* onError);

    // Photo data. Uploads stream from the file; downloads into a file stream into a file beside it that is renamed
    // over the path on 200 and removed otherwise, so the path never holds part of an answer.
    // PUT "<href>/revisions/<revision>/master" from the file, 201. With renditions asked: "X-Generate-Renditions:
    // all" for an image, and "X-Read-Meta" for any photo.
    RequestPtr uploadMasterDataForAsset(const AssetPtr& asset, const Text& fromDataPath,
                                        VoruzaPhotoRenditionGeneration autoGenerateRenditions, long requestPriority,
                                        const QueuePtr& handlerQueue, AssetHandler onCompletion);
    AssetPtr uploadMasterDataForAsset(const AssetPtr& asset, const Text& fromDataPath,
                                      VoruzaPhotoRenditionGeneration autoGenerateRenditions, long requestPriority,
                                      ns::ErrorPtr* onError);
    // GET the path of the master (1) or proxy (2) link, 200. Another source type sends nothing: network code 0.
    RequestPtr downloadSourceDataForAsset(const AssetPtr& asset, VoruzaPhotoAssetSourceType withSourceType,
                                          long requestPriority, const QueuePtr& handlerQueue, DataHandler onCompletion);
    std::optional<ns::Data> downloadSourceDataForAsset(const AssetPtr& asset, VoruzaPhotoAssetSourceType withSourceType,
                                                       long requestPriority, ns::ErrorPtr* onError);
    // Into the file; the handler gets the path, with an error too.
    RequestPtr downloadSourceDataForAsset(const AssetPtr& asset, VoruzaPhotoAssetSourceType withSourceType,
                                          const std::string& toFile, long requestPriority, const QueuePtr& handlerQueue,
                                          PathHandler onCompletion);
    void downloadSourceDataForAsset(const AssetPtr& asset, VoruzaPhotoAssetSourceType withSourceType,
                                    const std::string& toFile, long requestPriority, ns::ErrorPtr* onError);
    RequestPtr downloadMasterDataForAsset(const AssetPtr& asset, long requestPriority, const QueuePtr& handlerQueue,
                                          DataHandler onCompletion);
    std::optional<ns::Data> downloadMasterDataForAsset(const AssetPtr& asset, long requestPriority,
                                                       ns::ErrorPtr* onError);
    // The handler gets the photo in place of the path.
    RequestPtr downloadMasterDataForAsset(const AssetPtr& asset, const std::string& toFile, long requestPriority,
                                          const QueuePtr& handlerQueue, AssetHandler onCompletion);
    void downloadMasterDataForAsset(const AssetPtr& asset, const std::string& toFile, long requestPriority,
                                    ns::ErrorPtr* onError);
    // PUT "<href>/revisions/<revision>/renditions/<rendition GUID>" from the rendition's file as "image/jpeg",
    // with "X-Rendition-Type" for the seven known types, 201.
    RequestPtr uploadRendition(const RenditionPtr& rendition, const AssetPtr& forAsset, long requestPriority,
                               const QueuePtr& handlerQueue, AssetHandler onCompletion);
    AssetPtr uploadRendition(const RenditionPtr& rendition, const AssetPtr& forAsset, long requestPriority,
                             ns::ErrorPtr* onError);
    // GET the path of the rendition's link, 200.
    RequestPtr downloadRendition(const RenditionPtr& rendition, const AssetPtr& fromAsset, long requestPriority,
                                 const QueuePtr& handlerQueue, DataHandler onCompletion);
    std::optional<ns::Data> downloadRendition(const RenditionPtr& rendition, const AssetPtr& fromAsset,
                                              long requestPriority, ns::ErrorPtr* onError);
    // POST "<latest revision>/renditions" with "X-Generate-Renditions" for a list, 202; the answer's "links"
    // rebuild the photo's renditions on the HTTP service's thread.
    RequestPtr generateRenditionForAsset(const AssetPtr& asset, const std::optional<std::vector<std::string>>& types,
                                         long requestPriority, const QueuePtr& handlerQueue, AssetHandler onCompletion);
    AssetPtr generateRenditionForAsset(const AssetPtr& asset, const std::optional<std::vector<std::string>>& types,
                                       long requestPriority, ns::ErrorPtr* onError);
    // A generation answer read into the photo: its "links" rebuild the renditions; without them nothing changes.
    static void readGenerationAnswer(const std::optional<ns::Data>& data, VoruzaPhotoAsset& asset, ns::ErrorPtr* error);
    // The boundary of an upload's body: the fixed stem and random digits, none of which the data holds.
    static std::string boundaryFor(const ns::Data& data);

    // The photos of a listing answer, read on the calling thread into new records of the catalog's cloud, and
    // its previous and next pages. An answer that is no object, or lists no "assets", gives no photos, no pages
    // and no error; text that is not JSON, the reader's error.
    // At most `limit` photos (what the listing asked for) are read; the rest are read past unbuilt.
    static std::vector<AssetPtr> photosFromListing(const std::optional<ns::Data>& data, const CatalogPtr& catalog,
                                                   const std::shared_ptr<VoruzaCloud>& cloud,
                                                   const std::optional<std::string>& baseHref,
                                                   VoruzaPhotoPage::Ptr* previous, VoruzaPhotoPage::Ptr* next,
                                                   ns::ErrorPtr* error, unsigned long limit = kMaxCollectionLimit);
    // An href read from an answer is dropped unless it resolves onto the service's own origin: a link elsewhere
    // would steer the next request, with the user's token, to another host.
    static void keepOwnHref(VoruzaPhoto& record, const std::optional<ns::URL>& base);

    // The photo session of a cloud; none without one.
    static Ptr sessionOf(const std::shared_ptr<VoruzaCloud>& cloud);
    // The error block told on the next turn of the main queue, so a record operation's caller never waits for
    // ever.
    static void failLater(const std::function<void(const ns::ErrorPtr&)>& onError, ns::ErrorPtr error);
    // A session answer split into a record operation's two blocks: the error, or the result when one came.
    template <class Result>
    static std::function<void(const Result&, const ns::ErrorPtr&)>
    toBlocks(std::function<void(const Result&)> onCompletion, std::function<void(const ns::ErrorPtr&)> onError)
    {
        return [onCompletion = std::move(onCompletion), onError = std::move(onError)](const Result& result,
                                                                                      const ns::ErrorPtr& error) {
            if (error) {
                if (onError)
                    onError(error);
            } else if (onCompletion) {
                onCompletion(result);
            }
        };
    }

    static ns::ErrorPtr makeError(const Text& message, const std::string& domain, long code);
    // Network code 9, "Voruza cloud not specified.".
    static ns::ErrorPtr noCloudError();

    // A JSON object as a request body.
    static ns::Data jsonBody(const ns::DictionaryPtr& dictionary);

private:
    enum class AnswerBody { Required, Optional, Ignored };
    // How an answer is read into the record, in the handler-queue operation.
    struct RecordReading {
        // On the expected status, before anything is read.
        std::function<void()> answered;
        // True when the object could not be taken, with the error.
        std::function<bool(const ns::DictionaryPtr&, ns::ErrorPtr*)> read;
        // The details of an answer that is JSON but no object.
        std::string notAnObject;
    };
    using RecordHandler = std::function<void(const VoruzaPhoto::Ptr&, const ns::ErrorPtr&)>;
    // Runs one request for a record: the answer is parsed on the HTTP service's thread and read into the record
    // just before the handler, on the handler queue; an href of the answer is kept only on the service.
    RequestPtr runRecord(const VoruzaPhoto::Ptr& record, const std::string& method, VoruzaPhotoContentType contentType,
                         const std::optional<ns::Data>& body, int expectedStatus, AnswerBody answerBody,
                         RecordReading reading, long requestPriority, const QueuePtr& handlerQueue,
                         RecordHandler onCompletion);
    RequestPtr runCatalog(const CatalogPtr& catalog, const std::string& method, VoruzaPhotoContentType contentType,
                          const std::optional<ns::Data>& body, int expectedStatus, AnswerBody answerBody,
                          long requestPriority, const QueuePtr& handlerQueue, CatalogHandler onCompletion);
    RequestPtr runCollection(const CollectionPtr& collection, const CatalogPtr& readWith, const std::string& method,
                             VoruzaPhotoContentType contentType, const std::optional<ns::Data>& body,
                             int expectedStatus, AnswerBody answerBody, long requestPriority,
                             const QueuePtr& handlerQueue, CollectionHandler onCompletion);
    // A count of the record's; `noneYet` says which failed answers mean nothing is there yet.
    RequestPtr getCount(const VoruzaPhoto::Ptr& record, const std::string& tail,
                        std::function<bool(const ResponsePtr&)> noneYet, long requestPriority,
                        const QueuePtr& handlerQueue, CountHandler onCompletion);
    // Runs a photo's request: on the expected status the reading (if any) takes the body in the handler's
    // operation, and an href of the answer is kept only on the service.
    RequestPtr runAsset(const AssetPtr& asset, ns::URLRequest request, const std::optional<ns::Data>& body,
                        int expectedStatus, AssetReading reading, long requestPriority, const QueuePtr& handlerQueue,
                        AssetHandler onCompletion);
    RequestPtr createAssetIn(const AssetPtr& asset, const VoruzaPhoto* container, const CatalogPtr& readWith,
                             const Text& withDataPath, const Text& withContentType, long requestPriority,
                             const QueuePtr& handlerQueue, AssetHandler onCompletion);
    // A GET of the service's path into memory, 200, held to the bound of its kind: a rendition is a picture at
    // the size asked, a master or proxy the photo itself.
    RequestPtr downloadData(const std::optional<std::string>& path, ns::URLAnswerKind kind, long requestPriority,
                            const QueuePtr& handlerQueue, DataHandler onCompletion);
    // Streams a GET into a file beside the path, renamed over it on 200 and removed otherwise.
    RequestPtr downloadIntoFile(ns::URLRequest request, const std::string& toFile, long requestPriority,
                                const QueuePtr& handlerQueue, PathHandler onCompletion);
    RequestPtr sendCreateCollection(const CollectionPtr& collection, const CatalogPtr& catalog, long requestPriority,
                                    const QueuePtr& handlerQueue, CollectionHandler onCompletion);
    // The absolute text of the service's base URL, which listed records keep; none without a service.
    std::optional<std::string> serviceBaseHref() const;
    // A plain GET: no body, no Content-Type; an empty URL (answered as no service) for none.
    static ns::URLRequest getRequest(const std::optional<ns::URL>& url);
    // The GET of a listing, held to a listing's bound.
    static ns::URLRequest listingRequest(const std::optional<ns::URL>& url);
    // "<href><tail>" resolved against the service's base URL; none without a service or href.
    std::optional<ns::URL> urlFor(const VoruzaPhoto& record, const std::string& tail) const;
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaPhotoSession>& sharedSlot();
};

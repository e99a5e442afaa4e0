#pragma once

#include "model/network/VoruzaCloudServiceSession.h"
#include "model/storage/VoruzaDCXSyncSessionProtocol.h"
#include "model/storage/VoruzaStorageResource.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/SharedSlot.h"
#include "platform/foundation/objects/Value.h"
#include "platform/net/URLRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
}
class VoruzaNetworkHTTPRequest;
class VoruzaNetworkHTTPResponse;
class VoruzaStorageResourceItem;
class VoruzaStorageResourceCollection;

// The wait before the first poll of a job the service accepted with 202.
inline constexpr std::uint64_t DEFAULT_202_DELAY_SECS = 10;
inline constexpr const char VoruzaStorageSessionCacheID[] = "com.voruza.qj.storage";
inline constexpr const char VoruzaStorageServiceDisconnectedNotification[] = "VoruzaStorageServiceDisconnected";

// The client of the cloud storage service (service type 4): routes each storage path to the HTTP service
// of its schema id, builds requests from storage resources, sends them, follows jobs answered with 202,
// and maps failed answers to kit errors. The service operations live in further source files of the class.
class VoruzaStorageSession : public VoruzaCloudServiceSession, public VoruzaDCXSyncSessionProtocol {
public:
    using OptString = std::optional<std::string>;
    using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;
    using RequestPtr = std::shared_ptr<VoruzaNetworkHTTPRequest>;
    using Queue = std::shared_ptr<ns::OperationQueue>;
    using ItemPtr = std::shared_ptr<VoruzaStorageResourceItem>;
    using CollectionPtr = std::shared_ptr<VoruzaStorageResourceCollection>;
    using ResponseHandler = std::function<void(const ResponsePtr&)>;
    using DataHandler = std::function<void(const std::optional<ns::Data>&, const ns::ErrorPtr&)>;
    using ResourceHandler = std::function<void(const ItemPtr&, const ns::ErrorPtr&)>;
    using CollectionHandler = std::function<void(const CollectionPtr&, const ns::ErrorPtr&)>;
    // Used, available and quota as the service gives them; null where it gave none.
    using QuotaHandler = std::function<void(const ns::Value& used, const ns::Value& available, const ns::Value& quota)>;
    using ErrorHandler = std::function<void(const ns::ErrorPtr&)>;

    static constexpr std::int64_t kCacheMemorySize = 16777216;
    static constexpr std::int64_t kCacheDiskSize = 134217728;
    static constexpr const char* kQuotaPath = "/profile/quota";

    // Type 4 with one base URL (the environment's storage host) under all four schema ids; no URLs for an
    // environment without a storage host.
    static VoruzaCloudEndpointPtr serviceEndpoint();
    // Given none, the default endpoint, except inside the maker's own applications (no session).
    static std::shared_ptr<VoruzaStorageSession> sessionForCloudEndpoint(const VoruzaCloudEndpointPtr& endpoint);
    // Registers the class for service type 4 with the session registry.
    static void registerSessionClass();
    // One for the process, on the default endpoint.
    static std::shared_ptr<VoruzaStorageSession> sharedSession();

    VoruzaStorageSession() = default;

    void setUpService() override;
    std::optional<std::string> cacheID() const override { return std::string(VoruzaStorageSessionCacheID); }
    // The session has no single service: every request finds its own through serviceForURI.
    std::shared_ptr<VoruzaNetworkHTTPService> service() const { return nullptr; }

    // The HTTP service of the schema id the path belongs to (archive, libraries, assets, else files);
    // nullptr when the session has none of that id.
    std::shared_ptr<VoruzaNetworkHTTPService> serviceForURI(const std::string& uri) const;

    // A request for the resource, not yet sent: its href resolved against the routed service's base URL,
    // a directory's listing query on a GET, the etag (or "*") under `etagHeaderField`, its type as
    // "Content-Type" when asked, "X-Update" when values are given.
    ns::URLRequest requestFor(VoruzaStorageResource& resource, const std::string& withMethod,
                              const OptString& etagHeaderField, bool setContentType,
                              const std::optional<std::vector<std::string>>& xUpdateValues, bool ignoreCache) const;
    ns::URLRequest requestFor(VoruzaStorageResource& resource, const std::string& withMethod,
                              const OptString& etagHeaderField, bool setContentType) const;
    // With "Link" set to `link` when given.
    ns::URLRequest requestFor(VoruzaStorageResource& resource, const std::string& withMethod,
                              const OptString& etagHeaderField, bool setContentType, const OptString& link) const;

    // Sends the request: a download (GET) or upload (other methods) through `streamToOrFrom`, else a data
    // request with `data` as body. The handler runs once on the HTTP service's thread; without a service
    // for the URL it runs at once, here, with network error 9, and nothing is returned.
    RequestPtr getResponseFor(const ns::URLRequest& request, const OptString& streamToOrFrom,
                              const std::optional<ns::Data>& data, long requestPriority,
                              ResponseHandler completionHandler);
    // The same, waiting for the response.
    ResponsePtr getResponseFor(const ns::URLRequest& request, const OptString& streamToOrFrom,
                               const std::optional<ns::Data>& data, long requestPriority);

    // Follows the job a 202 answer started until the service gives its final response. Another status
    // raises an invalid-argument exception.
    void handle202Response(const ResponsePtr& response, const RequestPtr& forDataRequest,
                           std::uint64_t defaultSecsToWaitForRetry, ResponseHandler completionHandler);
    // One poll, sent no sooner than `atFrequencyInSecs` from now under the first request's handle.
    void pollForAsyncResponseFrom(const std::string& href, std::uint64_t atFrequencyInSecs,
                                  const RequestPtr& forDataRequest, ResponseHandler completionHandler);
    // The first request's response rebuilt from the HTTP message in the final poll answer's body.
    static ResponsePtr parseAsyncResponse(const ResponsePtr& response, const ns::URLRequest& forURLRequest,
                                          ns::ErrorPtr* withError);

    // The kit error of a failed response.
    static ns::ErrorPtr errorFromResponse(const ResponsePtr& response, const OptString& andPath,
                                          const OptString& details);
    // Call the handler on the queue, or on the global queue without one; never on the calling thread.
    static void callCompletionHandler(const DataHandler& handler, const Queue& onQueue,
                                      const std::optional<ns::Data>& withData, const ns::ErrorPtr& andError);
    static void callCompletionHandler(const ResourceHandler& handler, const Queue& onQueue, const ItemPtr& withResource,
                                      const ns::ErrorPtr& andError);
    static void callCompletionHandler(const CollectionHandler& handler, const Queue& onQueue,
                                      const CollectionPtr& withCollection, const ns::ErrorPtr& andError);

    // The user's storage quota; both handlers on the main queue. Without a valid token the error handler
    // runs at once, here, and nothing is sent.
    void quotaInformationOnCompletion(QuotaHandler onCompletion, ErrorHandler error);

    // Sync groups and their assets.
    static CollectionPtr collectionOfSyncGroups();
    static OptString hrefForSyncGroup(const OptString& syncGroupName);
    static CollectionPtr collectionForSyncGroup(const std::string& syncGroupName);
    // One page of the user's sync groups into the directory (a new one when none is given).
    RequestPtr getSyncGroups(CollectionPtr collection, VoruzaStoragePagingMode pagingMode, long requestPriority,
                             const Queue& handlerQueue, CollectionHandler completionHandler);
    // One page of the assets of a sync group into its directory (required).
    RequestPtr getAssetsInSyncGroup(const CollectionPtr& collection, VoruzaStoragePagingMode pagingMode,
                                    long requestPriority, const Queue& handlerQueue,
                                    CollectionHandler completionHandler) override;
    CollectionPtr getSyncGroups(CollectionPtr collection, VoruzaStoragePagingMode pagingMode, long requestPriority,
                                ns::ErrorPtr* withError);
    CollectionPtr getAssetsInSyncGroup(const CollectionPtr& collection, VoruzaStoragePagingMode pagingMode,
                                       long requestPriority, ns::ErrorPtr* withError);

    // Plain files and directories. Completions run on the handler queue, else on the global queue.
    RequestPtr getDirectory(const CollectionPtr& directory, VoruzaStoragePagingMode pagingMode, long requestPriority,
                            const Queue& handlerQueue, CollectionHandler completionHandler);
    RequestPtr createDirectory(const CollectionPtr& directory, long requestPriority, const Queue& handlerQueue,
                               CollectionHandler completionHandler);
    RequestPtr archiveDirectory(const CollectionPtr& directory, bool ifExists, long requestPriority,
                                const Queue& handlerQueue, CollectionHandler completionHandler);
    // Deleting is archiving; the service has no recursive delete of its own.
    RequestPtr deleteDirectory(const CollectionPtr& directory, bool ifExists, bool recursive, long requestPriority,
                               const Queue& handlerQueue, CollectionHandler completionHandler);
    RequestPtr updateFile(const ItemPtr& file, bool overrideRemoteChanges, long requestPriority,
                          const Queue& handlerQueue, ResourceHandler completionHandler);
    // A PUT that only creates: "If-None-Match: *", so storage refuses (412) a file that exists.
    RequestPtr createFile(const ItemPtr& file, long requestPriority, const Queue& handlerQueue,
                          ResourceHandler completionHandler);
    RequestPtr getFile(const ItemPtr& file, long requestPriority, const Queue& handlerQueue,
                       ResourceHandler completionHandler);
    RequestPtr archiveFile(const ItemPtr& file, bool ifExists, long requestPriority, const Queue& handlerQueue,
                           ResourceHandler completionHandler);
    RequestPtr deleteFile(const ItemPtr& file, bool ifExists, long requestPriority, const Queue& handlerQueue,
                          ResourceHandler completionHandler);
    // A copy or move on the server; the completion gets a new file for the destination.
    RequestPtr transferFile(const ItemPtr& file, const ItemPtr& toDestination, bool overwriteExisting,
                            bool createIntermediateDirs, bool preserveSource, long requestPriority,
                            const Queue& handlerQueue, ResourceHandler completionHandler);
    RequestPtr copyFile(const ItemPtr& file, const ItemPtr& toDestination, bool createIntermediateDirs,
                        long requestPriority, const Queue& handlerQueue, ResourceHandler completionHandler);
    RequestPtr moveFile(const ItemPtr& file, const ItemPtr& toDestination, bool createIntermediateDirs,
                        long requestPriority, const Queue& handlerQueue, ResourceHandler completionHandler);

    // The same, waiting for the completion on the calling thread.
    CollectionPtr getDirectory(const CollectionPtr& directory, VoruzaStoragePagingMode pagingMode, long requestPriority,
                               ns::ErrorPtr* withError);
    CollectionPtr createDirectory(const CollectionPtr& directory, long requestPriority, ns::ErrorPtr* withError);
    [[nodiscard]] bool archiveDirectory(const CollectionPtr& directory, bool ifExists, long requestPriority,
                                        ns::ErrorPtr* withError);
    [[nodiscard]] bool deleteDirectory(const CollectionPtr& directory, bool ifExists, bool recursive,
                                       long requestPriority, ns::ErrorPtr* withError);
    [[nodiscard]] bool updateFile(const ItemPtr& file, bool overrideRemoteChanges, long requestPriority,
                                  ns::ErrorPtr* withError);
    [[nodiscard]] bool getFile(const ItemPtr& file, long requestPriority, ns::ErrorPtr* withError);
    [[nodiscard]] bool archiveFile(const ItemPtr& file, bool ifExists, long requestPriority, ns::ErrorPtr* withError);
    [[nodiscard]] bool deleteFile(const ItemPtr& file, bool ifExists, long requestPriority, ns::ErrorPtr* withError);
    ItemPtr copyFile(const ItemPtr& file, const ItemPtr& toDestination, bool createIntermediateDirs,
                     ns::ErrorPtr* withError);
    ItemPtr moveFile(const ItemPtr& file, const ItemPtr& toDestination, bool createIntermediateDirs,
                     ns::ErrorPtr* withError);

    // Renditions, metadata, headers and the quota.
    using QuotaCompletionHandler = std::function<void(const ns::Value& used, const ns::Value& available,
                                                      const ns::Value& quota, const ns::ErrorPtr& error)>;
    ns::URLRequest requestRenditionFor(const VoruzaStorageResourceItem& file, const std::string& type,
                                       std::uint64_t longestSideInPixels, std::uint64_t page,
                                       const OptString& etagHeaderField) const;
    ns::URLRequest requestVideoMetadataFor(const VoruzaStorageResourceItem& file,
                                           const OptString& etagHeaderField) const;
    ns::URLRequest requestFileMetadataFor(const VoruzaStorageResourceItem& file,
                                          const OptString& etagHeaderField) const;
    // (nil, nil) at once, with nothing sent, for a file that cannot be rendered.
    RequestPtr getRendition(const ItemPtr& file, std::uint64_t longestSideInPixels, const std::string& type,
                            std::uint64_t page, long requestPriority, const Queue& handlerQueue,
                            DataHandler completionHandler);
    RequestPtr getVideoMetadata(const ItemPtr& file, const std::string& type, long requestPriority,
                                const Queue& handlerQueue, DataHandler completionHandler);
    RequestPtr refreshFile(const ItemPtr& file, long requestPriority, const Queue& handlerQueue,
                           ResourceHandler completionHandler);
    RequestPtr getHeaderInfoForFile(const ItemPtr& file, long requestPriority, const Queue& handlerQueue,
                                    ResourceHandler completionHandler);
    [[nodiscard]] bool getHeaderInfoForFile(const ItemPtr& file, long requestPriority, ns::ErrorPtr* withError);
    // Always on the main queue; the handler queue is not used.
    RequestPtr getQuota(long requestPriority, const Queue& handlerQueue, QuotaCompletionHandler completionHandler);
    // The quota at priority 0, one of the two handlers called on the main queue.
    void getQuota(QuotaHandler quotaHandler, ErrorHandler onError);

    // Readers of the answers, public for the fuzz target. The upload answer fills the file when it is a
    // JSON object; the transfer answer makes the destination's new file, or gives nullptr and the error.
    static void applyUploadAnswer(VoruzaStorageResourceItem& file, const std::optional<ns::Data>& body);
    static ItemPtr fileFromTransferAnswer(const ResponsePtr& response, const std::string& destinationHref,
                                          ns::ErrorPtr* withError);
    static void applyMetadataAnswer(VoruzaStorageResourceItem& file, const std::optional<ns::Data>& body);
    // Used, available and quota from the quota answer's body; false and the error when it is no JSON object.
    [[nodiscard]] static bool readQuotaAnswer(const std::optional<ns::Data>& body, ns::Value* used,
                                              ns::Value* available, ns::Value* quota, ns::ErrorPtr* withError);

    // Composites, manifests and components (the transfer engine's requests). Without a handler queue the
    // composite, manifest and component completions run on the thread that delivered the response.
    OptString getSyncGroupNameForComposite(const CompositePtr& composite) override;
    RequestPtr createComposite(const CompositePtr& composite, bool overwriteExisting, long requestPriority,
                               const Queue& handlerQueue, CompositeHandler completionHandler);
    [[nodiscard]] bool createComposite(const CompositePtr& composite, bool overwriteExisting, long requestPriority,
                                       ns::ErrorPtr* withError) override;
    RequestPtr deleteComposite(const CompositePtr& composite, long requestPriority, const Queue& handlerQueue,
                               CompositeHandler completionHandler) override;
    [[nodiscard]] bool deleteComposite(const CompositePtr& composite, long requestPriority,
                                       ns::ErrorPtr* withError) override;
    RequestPtr leaveSharedComposite(const CompositePtr& composite, long requestPriority, const Queue& handlerQueue,
                                    CompositeHandler completionHandler) override;
    [[nodiscard]] bool leaveSharedComposite(const CompositePtr& composite, long requestPriority,
                                            ns::ErrorPtr* withError) override;
    ItemPtr resourceForManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite) override;
    RequestPtr updateManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite, bool overwriteExisting,
                              long requestPriority, const Queue& handlerQueue,
                              ManifestHandler completionHandler) override;
    ManifestPtr updateManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite, bool overwriteExisting,
                               long requestPriority, ns::ErrorPtr* withError) override;
    RequestPtr getManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite, long requestPriority,
                           const Queue& handlerQueue, ManifestHandler completionHandler);
    ManifestPtr getManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite, long requestPriority,
                            ns::ErrorPtr* withError) override;
    RequestPtr getHeaderInfoForManifestOfComposite(const CompositePtr& composite, long requestPriority,
                                                   const Queue& handlerQueue,
                                                   ManifestResourceHandler completionHandler) override;
    ItemPtr getHeaderInfoForManifestOfComposite(const CompositePtr& composite, long requestPriority,
                                                ns::ErrorPtr* withError) override;
    RequestPtr uploadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                               const OptString& fromPath, bool componentIsNew, long requestPriority,
                               const Queue& handlerQueue, ComponentHandler completionHandler) override;
    ComponentPtr uploadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                 const OptString& fromPath, bool componentIsNew, long requestPriority,
                                 ns::ErrorPtr* withError);
    RequestPtr uploadServerAssetWithHref(const std::string& href, const ComponentPtr& toComponent,
                                         const CompositePtr& ofComposite, bool componentIsNew, long requestPriority,
                                         const Queue& handlerQueue, ComponentHandler completionHandler) override;
    ComponentPtr uploadServerAssetWithHref(const std::string& href, const ComponentPtr& toComponent,
                                           const CompositePtr& ofComposite, bool componentIsNew, long requestPriority,
                                           ns::ErrorPtr* withError);
    RequestPtr downloadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                 const OptString& toPath, long requestPriority, const Queue& handlerQueue,
                                 ComponentHandler completionHandler) override;
    [[nodiscard]] bool downloadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                         const OptString& toPath, long requestPriority, ns::ErrorPtr* withError);
    RequestPtr downloadFromHref(const std::string& href, const ComponentPtr& toComponent,
                                const CompositePtr& ofComposite, const OptString& withPath, long requestPriority,
                                const Queue& handlerQueue, ComponentHandler completionHandler) override;
    RequestPtr deleteComponent(const ComponentPtr& component, const CompositePtr& ofComposite, long requestPriority,
                               const Queue& handlerQueue, ComponentHandler completionHandler) override;
    [[nodiscard]] bool deleteComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                       long requestPriority, ns::ErrorPtr* withError);

    void setComponentManager(std::shared_ptr<void> manager) override { componentManager_ = std::move(manager); }
    std::shared_ptr<void> getComponentManager() const override { return componentManager_; }
    void setComponentManagerDelegateQueue(Queue queue) override { componentManagerDelegateQueue_ = std::move(queue); }
    Queue getComponentManagerDelegateQueue() const override { return componentManagerDelegateQueue_; }

    // With a queue as one operation on it; without one at once, on this thread.
    static void callCompositeCompletionHandler(const CompositeHandler& handler, const Queue& onQueue,
                                               const CompositePtr& withComposite, const ns::ErrorPtr& andError);
    static void callManifestCompletionHandler(const ManifestHandler& handler, const Queue& onQueue,
                                              const ManifestPtr& withManifest, const ns::ErrorPtr& andError);
    static void callComponentCompletionHandler(const ComponentHandler& handler, const Queue& onQueue,
                                               const ComponentPtr& withComponent, const ns::ErrorPtr& andError);

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaStorageSession>& sharedSlot();
    // What the shared instance stops once it has left its slot.
    void stopShared();

    // The PUT of a file's local file or data with the built request's conditions.
    RequestPtr sendFile(const ns::URLRequest& request, const ItemPtr& file, long requestPriority,
                        const Queue& handlerQueue, ResourceHandler completionHandler);
    RequestPtr sendServerCopy(const ns::URLRequest& request, bool ifMatch, const RequestPtr& reuse,
                              long requestPriority, ResponseHandler handler);

    std::shared_ptr<void> componentManager_;
    Queue componentManagerDelegateQueue_;

    void initStorageSession(const VoruzaCloudEndpointPtr& endpoint);
    std::shared_ptr<VoruzaStorageSession> self();
    RequestPtr listPage(const CollectionPtr& collection, VoruzaStoragePagingMode pagingMode, long requestPriority,
                        const Queue& handlerQueue, CollectionHandler completionHandler, bool emptyBodyIsResponseError);
};
using VoruzaStorageSessionPtr = std::shared_ptr<VoruzaStorageSession>;

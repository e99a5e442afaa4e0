#pragma once

#include "model/assets/psd/VoruzaImageOperation.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "platform/foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ns {
class FileManager;
class OperationQueue;
} // namespace ns
class VoruzaNetworkHTTPRequest;
class VoruzaNetworkHTTPResponse;

inline constexpr const char VoruzaImageServiceDisconnectedNotification[] = "VoruzaImageServiceDisconnected";

// The exchange of a stored PSD's composite manifest: read it (answer or blocking), and write an edited one back.
// The resource carries the manifest's bytes and etag and is filled in place.
class VoruzaPSDSessionProtocol {
public:
    using ResourcePtr = std::shared_ptr<VoruzaStorageResourceItem>;
    using ResourceCompletion = std::function<void(const ResourcePtr&, const ns::ErrorPtr&)>;
    virtual ~VoruzaPSDSessionProtocol() = default;
    virtual std::shared_ptr<VoruzaNetworkHTTPRequest>
    getManifest(const ResourcePtr& resource, const std::optional<std::string>& psdHref,
                const std::optional<std::string>& compositeHref, long requestPriority,
                const std::shared_ptr<ns::OperationQueue>& queue, ResourceCompletion completionHandler) = 0;
    virtual std::shared_ptr<VoruzaNetworkHTTPRequest>
    updatePSD(const std::optional<std::string>& psdHref, const ResourcePtr& manifest,
              const std::optional<std::string>& compositeHref, bool overwriteExisting, long requestPriority,
              const std::shared_ptr<ns::OperationQueue>& queue, ResourceCompletion completionHandler) = 0;
};

// The client of the image service (service type 1): one round trip per operation, with the request body and the
// answer in temporary files of a folder shared by every image session, the answer's images written where the
// operation's outputs say, and the result handed over on a queue, never on the caller's stack.
class VoruzaImageSession : public VoruzaCloudServiceSession, public VoruzaPSDSessionProtocol {
public:
    using Ptr = std::shared_ptr<VoruzaImageSession>;
    using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;
    using Completion = std::function<void(const VoruzaImageOperation::Ptr&, const ns::ErrorPtr&)>;
    static constexpr VoruzaCloudServiceType kServiceType = 1;
    static constexpr const char* kSchemaId = "imageservices";
    static constexpr double kRequestTimeout = 300.0;

    // The service of the authentication manager's endpoint: 1 production, 2 staging, 3 experimental; no URL
    // otherwise.
    static VoruzaCloudEndpointPtr serviceEndpoint();
    // A new session; `serviceEndpoint()` for a null endpoint. nullptr when the temporary folder cannot be made.
    static Ptr sessionForCloudEndpoint(const VoruzaCloudEndpointPtr& endpoint);
    static Ptr sharedSession();
    // A session over a service of the caller's (tests), without notifier or timer.
    static Ptr sessionWithHTTPService(const std::shared_ptr<VoruzaNetworkHTTPService>& service,
                                      const std::optional<std::string>& serviceName = std::nullopt);
    // Registers the class for service type 1 with the session registry.
    static void registerSessionClass();
    // Tests: forgets the shared session.
    static void resetSharedSessionForTesting();

    // Invalid: exactly "/", or beginning with "//", on any line.
    static bool imageHrefIsValid(const std::string& href);
    // A stored item by its href; a local one when its file exists; one with neither is valid.
    static bool imageInputIsValid(const VoruzaStorageResourceItem& resource);

    // "ImageSessionTemp" in the file manager's private temporary folder, made when missing; nullopt when it
    // cannot be made, or is a link or not a folder.
    static std::optional<std::string> createTmpDir();
    // A fresh path in that folder; nothing is made on disk.
    std::string createTmpFile() const;

    void setUpService() override;
    bool isCacheConfigured() const { return false; }

    // Sends the operation to the path `operationName` of the service; nullptr (and the handler at once, on this
    // thread, with code 9) when the session has no service.
    std::shared_ptr<VoruzaNetworkHTTPRequest>
    performImageOperation(const std::string& operationName, const VoruzaImageOperation& operation, long requestPriority,
                          const std::shared_ptr<ns::OperationQueue>& queue, Completion completionHandler);

    static ns::ErrorPtr errorFromResponse(const ResponsePtr& response, const std::optional<std::string>& andPath,
                                          const std::optional<std::string>& details);
    static void callCompletionHandler(Completion handler, const std::shared_ptr<ns::OperationQueue>& queue,
                                      VoruzaImageOperation::Ptr operation, ns::ErrorPtr error);
    static void callResourceCompletionHandler(
        std::function<void(const std::shared_ptr<VoruzaStorageResourceItem>&, const ns::ErrorPtr&)> handler,
        const std::shared_ptr<ns::OperationQueue>& queue, std::shared_ptr<VoruzaStorageResourceItem> resource,
        ns::ErrorPtr error);

    std::shared_ptr<ns::FileManager> fileManager() const { return fileManager_; }

    // The manifest exchange. Unusable arguments are programming errors (invalid-argument exceptions, before
    // anything is sent): a missing or invalid href or resource, and a PSD href whose decoded path holds a "." or
    // ".." segment or a NUL, which would change the path it names.
    std::shared_ptr<VoruzaNetworkHTTPRequest>
    getManifest(const ResourcePtr& resource, const std::optional<std::string>& psdHref,
                const std::optional<std::string>& compositeHref, long requestPriority,
                const std::shared_ptr<ns::OperationQueue>& queue, ResourceCompletion completionHandler) override;
    // Waits for the answer, at most `blockingReadTimeout` seconds (then the request is cancelled and the error
    // is the URL layer's time-out); never call it where the answer is handed over (the global queue).
    ResourcePtr getManifest(const ResourcePtr& resource, const std::optional<std::string>& psdHref,
                            const std::optional<std::string>& compositeHref, long requestPriority,
                            ns::ErrorPtr* withError);
    std::shared_ptr<VoruzaNetworkHTTPRequest>
    updatePSD(const std::optional<std::string>& psdHref, const ResourcePtr& manifest,
              const std::optional<std::string>& compositeHref, bool overwriteExisting, long requestPriority,
              const std::shared_ptr<ns::OperationQueue>& queue, ResourceCompletion completionHandler) override;
    // Every byte but ASCII letters, digits and "-._~" as %XX, upper-case.
    static std::string percentEncode(const std::string& text);
    // The manifest URL under the service's base URL: psd/<decoded PSD href>/manifest?dcx=<composite href>.
    std::optional<ns::URL> manifestURL(const std::string& psdHref, const std::string& compositeHref) const;

    double blockingReadTimeout = 300.0;

private:
    std::shared_ptr<VoruzaNetworkHTTPRequest> sendManifestRequest(ns::URLRequest request, const ResourcePtr& resource,
                                                                  long requestPriority, bool isUpdate,
                                                                  const std::shared_ptr<ns::OperationQueue>& queue,
                                                                  ResourceCompletion completionHandler);

    std::shared_ptr<ns::FileManager> fileManager_;
};

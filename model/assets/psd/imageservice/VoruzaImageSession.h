#pragma once

#include "model/assets/psd/imageservice/VoruzaImageOperation.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/SharedSlot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // thread, with code 9) when the session has no service, or its base URL is neither https nor http to the
    // loopback host.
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

    // The service's operations. Each returns the round trip's request, or nullptr when it ended before sending:
    // an image that is missing or fails `imageInputIsValid`, or an enumerated argument without a name, is
    // handed over as an error (code 0) through `callCompletionHandler`.
    using Resource = std::shared_ptr<VoruzaStorageResourceItem>;
    using OutputPtr = std::shared_ptr<VoruzaImageOutputParameters>;
    using RequestPtr = std::shared_ptr<VoruzaNetworkHTTPRequest>;
    using QueuePtr = std::shared_ptr<ns::OperationQueue>;
    // Without aspect ratios only the count and the face flag are sent (the options end at the first absent
    // value), though the sort type is still checked.
    RequestPtr autoCrop(const Resource& image, std::int32_t numSuggestions, bool detectFaces,
                        const ns::Value& aspectRatios, bool perAspectRatio, long sortType, const OutputPtr& output,
                        long requestPriority, const QueuePtr& queue, Completion completionHandler);
    RequestPtr autoTone(const Resource& image, bool detectFaces, bool exportCurve, const OutputPtr& output,
                        long requestPriority, const QueuePtr& queue, Completion completionHandler);
    RequestPtr upright(const Resource& image, long adjust, long calibrate, float focalLength, bool detectFaces,
                       long crop, const OutputPtr& output, long requestPriority, const QueuePtr& queue,
                       Completion completionHandler);
    RequestPtr deblur(const Resource& image, std::int32_t noiseLevel, std::int32_t kernelSize, std::int32_t maxKernels,
                      std::int32_t kernelIndex, bool optimized, const OutputPtr& output, long requestPriority,
                      const QueuePtr& queue, Completion completionHandler);
    RequestPtr contentAwareFill(const Resource& image, const Resource& maskImage, long fillType,
                                const OutputPtr& output, const OutputPtr& nnfOutput, long requestPriority,
                                const QueuePtr& queue, Completion completionHandler);
    // A missing or invalid PSD is a programming error (invalid-argument exception).
    RequestPtr describePSD(const Resource& psd, const ns::Value& layerCompId, const OutputPtr& output,
                           long requestPriority, const QueuePtr& queue, Completion completionHandler);
    // Null values and an absent fit mode are not sent; `crop` is accepted and not sent.
    RequestPtr render(const Resource& psd, const ns::Value& layerID, const ns::Value& layerName, const ns::Value& scale,
                      const ns::Value& width, const ns::Value& height, std::optional<long> fitMode,
                      const ns::Value& crop, const ns::Value& layerCompIndex, const ns::Value& layerCompID,
                      const ns::Value& layerCompName, const std::optional<std::vector<ns::Value>>& layerIDs,
                      unsigned long layerTypes, const OutputPtr& output, long requestPriority, const QueuePtr& queue,
                      Completion completionHandler);
    RequestPtr createLN(const OutputPtr& output, const std::optional<std::vector<Resource>>& withImages,
                        long requestPriority, const QueuePtr& queue, Completion completionHandler);

    static std::optional<std::string> convertCropSortType(long type);
    static std::optional<std::string> convertAdjustType(long type);
    static std::optional<std::string> convertCalibrateType(long type);
    static std::optional<std::string> convertCropType(long type);
    static std::optional<std::string> convertFillType(long type);
    static std::optional<std::string> convertFitModeType(long type);

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaImageSession>& sharedSlot();

    std::shared_ptr<VoruzaNetworkHTTPRequest> sendManifestRequest(ns::URLRequest request, const ResourcePtr& resource,
                                                                  long requestPriority, bool isUpdate,
                                                                  const std::shared_ptr<ns::OperationQueue>& queue,
                                                                  ResourceCompletion completionHandler);

    std::shared_ptr<ns::FileManager> fileManager_;
};

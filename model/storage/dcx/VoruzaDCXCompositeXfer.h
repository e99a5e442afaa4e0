#pragma once

#include "platform/foundation/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
class Progress;
} // namespace ns
class ComponentManagerWrapper;
class VoruzaDCXComponentManagerProtocol;
class VoruzaDCXManifest;
class VoruzaDCXPushJournal;
class VoruzaDCXTransferSessionProtocol;
class VoruzaDCXComponent;
class VoruzaDCXComposite;
class VoruzaNetworkCompositeRequest;
class VoruzaNetworkHTTPRequest;

// User-info key under which the further errors of one operation are listed.
inline constexpr const char VoruzaErrorOtherErrorsKey[] = "VoruzaErrorOtherErrorsKey";

// Moves composites between their local folder and cloud storage. Class operations only: every transfer
// runs as one operation on a queue and returns its composite request at once.
class VoruzaDCXCompositeXfer {
public:
    VoruzaDCXCompositeXfer() = delete;

    static constexpr long kTransferQueueWidth = 5;
    // Units added to every byte transfer, so that one of no known length still moves the bar.
    static constexpr std::int64_t kProgressCompletionFudge = 10;

    // The process-wide queue of entry points without a queue of their own, 5 wide.
    static std::shared_ptr<ns::OperationQueue> transferQueue();
    // Serialises request registration and download bookkeeping across every transfer.
    static std::recursive_mutex& accessLock();

    // The byte length of a component's local file: the recorded length for immutable files when known,
    // else the file's size; nothing without a path or a readable file.
    static std::optional<std::int64_t> getResourceContentLength(const std::optional<std::string>& path,
                                                                const VoruzaDCXComponent& forComponent,
                                                                const VoruzaDCXComposite& ofComposite);

    // Accounts one byte transfer under the request's progress and starts it: `start` runs while the
    // progress is current for the transfer's units, so the HTTP request's progress joins it; the
    // returned request is registered with the composite request under the access lock.
    static std::shared_ptr<VoruzaNetworkHTTPRequest>
    accountTransfer(const std::shared_ptr<VoruzaNetworkCompositeRequest>& compositeRequest,
                    std::optional<std::int64_t> byteLength,
                    const std::function<std::shared_ptr<VoruzaNetworkHTTPRequest>()>& start);

    // One error for a transfer's many: the first one's code and details (its domain when it is one of the
    // kit's, else asset code 2), the rest under `VoruzaErrorOtherErrorsKey`. Nil for none.
    static ns::ErrorPtr combinedError(const std::vector<ns::ErrorPtr>& errors);

    using SessionPtr = std::shared_ptr<VoruzaDCXTransferSessionProtocol>;
    using ManifestPtr = std::shared_ptr<VoruzaDCXManifest>;
    using CompositePtr = std::shared_ptr<VoruzaDCXComposite>;
    using PushCompletion = std::function<void(bool success, const ns::ErrorPtr& error)>;
    // Starts the manifest upload with (manifest, overwrite flag, completion) and returns its request.
    using UpdateManifestBlock = std::function<std::shared_ptr<VoruzaNetworkHTTPRequest>(
        const ManifestPtr& manifest, bool overwriteExisting,
        std::function<void(const ManifestPtr& returned, const ns::ErrorPtr& error)> completionHandler)>;

    // A push of the committed manifest on the transfer queue, or on the given one; the request comes back at
    // once. The completion runs on the handler queue, else on the operation's thread.
    static std::shared_ptr<VoruzaNetworkCompositeRequest>
    pushComposite(const CompositePtr& composite, bool overwriteExisting, const SessionPtr& usingSession,
                  long requestPriority, const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                  PushCompletion completionHandler);
    static std::shared_ptr<VoruzaNetworkCompositeRequest>
    pushComposite(const CompositePtr& composite, bool overwriteExisting, const SessionPtr& usingSession,
                  const std::shared_ptr<ns::OperationQueue>& onQueue, long requestPriority,
                  const std::shared_ptr<ns::OperationQueue>& handlerQueue, PushCompletion completionHandler);
    static std::shared_ptr<VoruzaNetworkCompositeRequest>
    _pushComposite(const CompositePtr& composite, bool overwriteExisting, const SessionPtr& usingSession,
                   const std::shared_ptr<ns::OperationQueue>& onQueue, long requestPriority,
                   const std::shared_ptr<ns::OperationQueue>& handlerQueue, PushCompletion completionHandler);
    // On the calling thread; raises for a composite with a controller.
    static bool pushComposite(const CompositePtr& composite, bool overwriteExisting, const SessionPtr& usingSession,
                              long requestPriority, ns::ErrorPtr* withError);

    // The whole push on the calling thread.
    static bool internalPushComposite(const CompositePtr& composite, const ManifestPtr& pushManifest,
                                      const ns::ErrorPtr& pushManifestReadError, bool overwriteExisting,
                                      const SessionPtr& usingSession,
                                      const std::shared_ptr<VoruzaNetworkCompositeRequest>& compositeRequest,
                                      ns::ErrorPtr* withError, const UpdateManifestBlock& updateManifestBlock);
    // Uploads and deletes the manifest's components in parallel; on success the manifest is updated.
    static bool pushComponentsInManifest(const ManifestPtr& manifest, const CompositePtr& ofComposite,
                                         const SessionPtr& usingSession,
                                         const std::shared_ptr<VoruzaDCXPushJournal>& withJournal,
                                         const std::shared_ptr<VoruzaNetworkCompositeRequest>& compositeRequest,
                                         std::vector<ns::ErrorPtr>* errorList);
    static std::shared_ptr<VoruzaDCXComponentManagerProtocol> getComponentManagerFromSession(const SessionPtr& session);
    static std::shared_ptr<ComponentManagerWrapper>
    componentManagerWrapperForSession(const SessionPtr& session, const std::shared_ptr<ns::Progress>& withProgress);
    // The normal entry points' manifest upload through the session.
    static UpdateManifestBlock sessionManifestUpload(const SessionPtr& session, const CompositePtr& composite,
                                                     long priority);
};

#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLSession.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class VoruzaNetworkErrorResponse;
class VoruzaNetworkHTTPRequest;
class VoruzaNetworkHTTPResponse;

// Makes fresh request bodies for a download whose body is streamed.
class VoruzaNetworkHTTPBodyStreamFactory {
public:
    virtual ~VoruzaNetworkHTTPBodyStreamFactory() = default;
    virtual std::shared_ptr<ns::InputStream> createNewBodyStream() = 0;
    virtual std::int64_t getContentLength() = 0;
};

enum VoruzaStorageRequestType : std::int64_t {
    VoruzaStorageRequestTypeData = 0,
    VoruzaStorageRequestTypeDownload = 1,
    VoruzaStorageRequestTypeUpload = 2,
    VoruzaStorageRequestTypeStreamedDownload = 3,
};

// One queued request of an HTTP service; its attempts run in main() on a queue worker.
class VoruzaStorageRequestOperation : public ns::Operation {
public:
    using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;

    static std::shared_ptr<VoruzaStorageRequestOperation> create();
    VoruzaStorageRequestOperation();

    void main() override;
    // Delivers the final response, once: whichever of cancellation and the last attempt comes first wins.
    void notifyRequesterOfResponse(const ResponsePtr& response);
    // Marks the operation cancelled; a live task is cancelled (and reports through its attempt),
    // otherwise the requester hears code 4 at once.
    void cancel() override;
    // A fresh operation for a reschedule: new id, same request, blocks and original id.
    std::shared_ptr<VoruzaStorageRequestOperation> copy();
    void setWeakClientRequestObject(const std::shared_ptr<VoruzaNetworkHTTPRequest>& handle);
    std::shared_ptr<VoruzaNetworkHTTPRequest> weakClientRequestObject() const;

    ns::URLRequest request() const;
    void setRequest(ns::URLRequest request);
    std::int64_t type() const { return type_; }
    void setType(std::int64_t type) { type_ = type; }
    std::string path() const;
    void setPath(std::string path);
    std::shared_ptr<VoruzaNetworkHTTPBodyStreamFactory> bodyStreamFactory() const;
    void setBodyStreamFactory(std::shared_ptr<VoruzaNetworkHTTPBodyStreamFactory> factory);
    void setInvocationBlock(std::function<void(VoruzaStorageRequestOperation&)> block);
    void setNotificationBlock(std::function<void(const ResponsePtr&)> block);
    std::string id() const;
    std::string originalId() const;
    void setOriginalId(std::string id);
    ns::ErrorPtr error() const;
    void setError(ns::ErrorPtr error);
    std::optional<ns::Data> receivedData() const;
    // The answer's bytes so far; room for `expectedLength` more (the declared length, -1 when none) is made at the
    // first chunk, so an answer of a declared length is held once rather than regrown to twice its size.
    void appendReceivedData(const ns::Data& chunk, std::int64_t expectedLength = -1);
    // The bytes, moved out for the answer: a copy would hold them twice.
    std::optional<ns::Data> takeReceivedData();
    void clearReceivedData();
    std::shared_ptr<VoruzaNetworkErrorResponse> errorResponseDocument() const;
    void setErrorResponseDocument(std::shared_ptr<VoruzaNetworkErrorResponse> document);
    ns::URLSessionTaskPtr sessionTask() const;
    void setSessionTask(ns::URLSessionTaskPtr task);
    // The current attempt's completion; taken (and so cleared) by whoever calls it.
    void setCompletionHandler(std::function<void(const ResponsePtr&)> handler);
    std::function<void(const ResponsePtr&)> takeCompletionHandler();

private:
    mutable std::mutex fieldsMutex_;
    ns::URLRequest request_;
    std::atomic<std::int64_t> type_{0};
    std::string path_;
    std::shared_ptr<VoruzaNetworkHTTPBodyStreamFactory> bodyStreamFactory_;
    std::function<void(VoruzaStorageRequestOperation&)> invocationBlock_;
    std::function<void(const ResponsePtr&)> notificationBlock_;
    std::string id_;
    std::string originalId_;
    ns::ErrorPtr error_;
    std::optional<ns::Data> receivedData_;
    std::shared_ptr<VoruzaNetworkErrorResponse> errorResponseDocument_;
    ns::URLSessionTaskPtr sessionTask_;
    std::function<void(const ResponsePtr&)> completionHandler_;
    std::weak_ptr<VoruzaNetworkHTTPRequest> weakClientRequestObject_;
    std::atomic<bool> notified_{false};
};

#pragma once

#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The handle of a mock answer: no carrying operation, an indeterminate progress whose cancel turns a
// not-yet-delivered answer into a cancellation.
class VoruzaNetworkMockHTTPRequest : public VoruzaNetworkHTTPRequest {
public:
    // initWithPriority:
    explicit VoruzaNetworkMockHTTPRequest(std::int64_t priority);
    long priority() const override { return long(mockPriority_); }
    void setPriority(long) override {}

private:
    std::int64_t mockPriority_;
};

// An HTTP service that sends nothing: each request takes the next prepared response, delivered after a
// delay on the clock, and every request is logged with its priority. The waiting download and upload
// forms stay the service's own.
class VoruzaNetworkMockHTTPService : public VoruzaNetworkHTTPService {
public:
    using ResponseQueue = std::vector<ResponsePtr>;

    static std::shared_ptr<VoruzaNetworkMockHTTPService>
    initWithUrl(std::optional<ns::URL> url, std::string application, Headers additionalHTTPHeaders = {});

    std::optional<std::string> buildUserAgent() const override { return std::nullopt; }

    using VoruzaNetworkHTTPService::getResponseForDataRequest;
    std::shared_ptr<VoruzaNetworkHTTPRequest> getResponseForDataRequest(const ns::URLRequest& request, long priority,
                                                                        const VoruzaNetworkRequestOptions& options,
                                                                        Completion completionHandler) override;
    // At once: no delay, no handle, no cancellation.
    ResponsePtr getResponseForDataRequest(const ns::URLRequest& request, long priority,
                                          const VoruzaNetworkRequestOptions& options) override;
    using VoruzaNetworkHTTPService::getResponseForUploadRequest;
    std::shared_ptr<VoruzaNetworkHTTPRequest> getResponseForUploadRequest(const ns::URLRequest& request,
                                                                          const std::string& fromPath, long priority,
                                                                          const VoruzaNetworkRequestOptions& options,
                                                                          Completion completionHandler) override;
    using VoruzaNetworkHTTPService::getResponseForDownloadRequest;
    std::shared_ptr<VoruzaNetworkHTTPRequest> getResponseForDownloadRequest(const ns::URLRequest& request,
                                                                            const std::string& toPath, long priority,
                                                                            const VoruzaNetworkRequestOptions& options,
                                                                            Completion completionHandler) override;
    // The factory is not used.
    std::shared_ptr<VoruzaNetworkHTTPRequest> getResponseForDownloadRequestWithBodyStreamFactory(
        const ns::URLRequest& request, std::shared_ptr<VoruzaNetworkHTTPBodyStreamFactory> factory,
        const std::string& toPath, long priority, const VoruzaNetworkRequestOptions& options,
        Completion completionHandler) override;

    // Sets the answers, first used first, and starts the request logs afresh.
    void setResponseQueue(ResponseQueue responseQueue);
    ResponseQueue responseQueue() const;
    std::vector<ns::URLRequest> requests() const;
    std::vector<std::int32_t> requestPriorities() const;
    // None means one microsecond.
    std::optional<double> delayInSeconds() const { return delayInSeconds_; }
    void setDelayInSeconds(std::optional<double> delay) { delayInSeconds_ = delay; }

    // Logs the request and takes the next answer (nullptr when none is left).
    ResponsePtr logRequest(const ns::URLRequest& request, long withPriority);
    // Delivers `response` after the delay on a global queue and returns the handle at once.
    std::shared_ptr<VoruzaNetworkHTTPRequest> scheduleResponse(const ResponsePtr& response,
                                                               const VoruzaNetworkRequestOptions& options,
                                                               long withPriority, Completion withHandler);

private:
    ResponsePtr takeDownloadAnswer(const ns::URLRequest& request, const std::string& toPath, long priority,
                                   const VoruzaNetworkRequestOptions& options);

    mutable std::mutex queueMutex_;
    std::vector<ns::URLRequest> requests_;
    std::vector<std::int32_t> requestPriorities_;
    std::optional<double> delayInSeconds_;
    ResponseQueue responseQueue_;
};

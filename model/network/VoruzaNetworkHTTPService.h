#pragma once

#include "model/network/VoruzaStorageRequestOperation.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/urls/URL.h"
#include "platform/net/URLSession.h"

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
}
class VoruzaNetworkHTTPService;
class VoruzaNetworkHTTPServiceEvent;

inline constexpr const char VoruzaNetworkOptErrorResponseDocument[] = "ErrorResponseDocument";
inline constexpr const char VoruzaNetworkOptReuseExistingRequest[] = "ReuseRequest";
inline constexpr const char VoruzaNetworkOptNoSoonerThanDate[] = "NoSoonerThan";

// The scheduling options of a request, each under its key above; all optional.
struct VoruzaNetworkRequestOptions {
    std::shared_ptr<VoruzaNetworkErrorResponse> errorResponseDocument;
    std::shared_ptr<VoruzaNetworkHTTPRequest> reuseRequest;
    std::optional<ns::Date> noSoonerThan;
};

// What a service asks of its owner; every kit session implements it.
class VoruzaNetworkHTTPServiceDelegate {
public:
    virtual ~VoruzaNetworkHTTPServiceDelegate() = default;
    // A token drew its first 401: true reschedules the failed requests. The queue is suspended meanwhile.
    virtual bool HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service) = 0;
    virtual void HTTPServiceDidDisconnect(VoruzaNetworkHTTPService& service) = 0;
    // One certificate of a chain that already passed verification, by its subject's common name.
    virtual bool HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary) = 0;
    virtual bool implementsHTTPServiceIsActive() const { return false; }
    virtual void HTTPServiceIsActive(VoruzaNetworkHTTPService&) {}
};

// Receives one event per recorded attempt.
class VoruzaStorageEventRecorderProtocol {
public:
    virtual ~VoruzaStorageEventRecorderProtocol() = default;
    virtual void recordHTTPServiceEvent(const std::shared_ptr<VoruzaNetworkHTTPServiceEvent>& event) = 0;
    virtual void setAlgorithmVersion(const std::string& version) = 0;
};

// The cloud kit's HTTP client for one endpoint: a request queue, a bearer token, retries of server
// errors, and one URL session whose delegate it is.
class VoruzaNetworkHTTPService : public ns::URLSessionDelegate,
                                 public std::enable_shared_from_this<VoruzaNetworkHTTPService> {
public:
    using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;
    using Completion = std::function<void(const ResponsePtr&)>;
    using Headers = std::map<std::string, std::string>;

    static std::shared_ptr<VoruzaNetworkHTTPService> initWithUrl(std::optional<ns::URL> url, std::string application,
                                                                 Headers additionalHTTPHeaders,
                                                                 std::string backgroundIdentifier = {});
    ~VoruzaNetworkHTTPService() override;

    // The process-wide user agent, built on first use.
    static std::string userAgent();
    // The "User-Agent" of this service's session; none sends no such header.
    virtual std::optional<std::string> buildUserAgent() const { return userAgent(); }

    std::optional<ns::URL> baseURL() const;
    void setBaseURL(std::optional<ns::URL> url);
    std::string application() const;
    void setApplication(std::string application);

    std::optional<std::string> authToken() const;
    void setAuthToken(std::optional<std::string> token);
    bool hasEncounteredTooManyAuthFailures() const;

    bool isConnected() const;
    void reconnect();
    std::int64_t recentErrorThresholdToDisconnect() const { return threshold_; }
    void setRecentErrorThresholdToDisconnect(std::int64_t threshold) { threshold_ = threshold; }
    std::vector<double> retryOn5xxDelays() const;
    void setRetryOn5xxDelays(std::vector<double> delays);

    // Read on the request threads while the owner may set it: both go through delegateMutex_.
    std::shared_ptr<VoruzaNetworkHTTPServiceDelegate> delegate() const;
    void setDelegate(std::weak_ptr<VoruzaNetworkHTTPServiceDelegate> delegate);
    void setEventRecorderDelegate(std::shared_ptr<VoruzaStorageEventRecorderProtocol> recorder);

    bool shouldStopEnqueueingRequests() const { return stopping_; }
    void setShouldStopEnqueueingRequests(bool stop) { stopping_ = stop; }

    long concurrentRequestCount() const;
    // 1 to 5; anything else raises a range exception.
    void setConcurrentRequestCount(long count);
    bool isSuspended() const;
    void setSuspended(bool suspended);
    void clearQueuedRequests();

    // The request operations are virtual so that a stand-in service (the mock) can answer them.
    virtual std::shared_ptr<VoruzaNetworkHTTPRequest>
    getResponseForDataRequest(const ns::URLRequest& request, long priority, const VoruzaNetworkRequestOptions& options,
                              Completion completionHandler);
    virtual std::shared_ptr<VoruzaNetworkHTTPRequest>
    getResponseForDownloadRequest(const ns::URLRequest& request, const std::string& toPath, long priority,
                                  const VoruzaNetworkRequestOptions& options, Completion completionHandler);
    virtual std::shared_ptr<VoruzaNetworkHTTPRequest> getResponseForDownloadRequestWithBodyStreamFactory(
        const ns::URLRequest& request, std::shared_ptr<VoruzaNetworkHTTPBodyStreamFactory> factory,
        const std::string& toPath, long priority, const VoruzaNetworkRequestOptions& options,
        Completion completionHandler);
    virtual std::shared_ptr<VoruzaNetworkHTTPRequest>
    getResponseForUploadRequest(const ns::URLRequest& request, const std::string& fromPath, long priority,
                                const VoruzaNetworkRequestOptions& options, Completion completionHandler);
    // Waiting forms: never on this service's own queue or session delegate queue.
    virtual ResponsePtr getResponseForDataRequest(const ns::URLRequest& request, long priority,
                                                  const VoruzaNetworkRequestOptions& options);
    ResponsePtr getResponseForDownloadRequest(const ns::URLRequest& request, const std::string& toPath, long priority,
                                              const VoruzaNetworkRequestOptions& options);
    ResponsePtr getResponseForUploadRequest(const ns::URLRequest& request, const std::string& fromPath, long priority,
                                            const VoruzaNetworkRequestOptions& options);

    std::shared_ptr<VoruzaNetworkHTTPRequest>
    scheduleRequest(const ns::URLRequest& request, std::int64_t ofType, const std::string& withPath,
                    std::shared_ptr<VoruzaNetworkHTTPBodyStreamFactory> withBodyStreamFactory, long requestPriority,
                    const VoruzaNetworkRequestOptions& options, Completion completionHandler);

    // The request as sent: URL resolved against the base, token (only for the base's origin), id, headers encoded.
    ns::URLRequest prepareRequest(const ns::URLRequest& request, const std::optional<std::string>& withAuthToken,
                                  const std::string& andId) const;

    void invalidateServiceCancelingPendingRequests(bool cancel);

    const std::shared_ptr<ns::URLSession>& session() const { return session_; }
    // What one request may take in and for how long, by the kind of its answer (kept in memory, or a file); a
    // change holds for the requests sent after it.
    ns::URLSessionTransferLimits transferLimits() const;
    void setTransferLimits(ns::URLSessionTransferLimits limits);

    bool isEqual(const VoruzaNetworkHTTPService& other) const;

    // URL-session side.
    void URLSessionDidReceiveData(ns::URLSession&, ns::URLSessionTask&, const ns::Data&) override;
    void URLSessionDidSendBodyData(ns::URLSession&, ns::URLSessionTask&, std::int64_t, std::int64_t,
                                   std::int64_t) override;
    void URLSessionDidWriteData(ns::URLSession&, ns::URLSessionTask&, std::int64_t, std::int64_t,
                                std::int64_t) override;
    void URLSessionDidFinishDownloadingToURL(ns::URLSession&, ns::URLSessionTask&, const std::string&) override;
    std::shared_ptr<ns::InputStream> URLSessionNeedNewBodyStream(ns::URLSession&, ns::URLSessionTask&) override;
    void URLSessionDidCompleteWithError(ns::URLSession&, ns::URLSessionTask&, const ns::ErrorPtr&) override;
    bool URLSessionShouldTrustServer(ns::URLSession&, ns::URLSessionTask&, const std::string& host,
                                     const std::vector<std::string>& subjectSummaries) override;
    void URLSessionDidBecomeInvalidWithError(ns::URLSession&, const ns::ErrorPtr&) override;
    void URLSessionDidFinishEventsForBackgroundURLSession(ns::URLSession&) override;

    VoruzaNetworkHTTPService();

protected:
    // The body of initWithUrl, for services made as a subclass.
    void configure(std::optional<ns::URL> url, std::string application, Headers additionalHTTPHeaders,
                   const std::string& backgroundIdentifier);

private:
    ResponsePtr waitForRequest(const ns::URLRequest& request, std::int64_t ofType, const std::string& withPath,
                               long withPriority, const VoruzaNetworkRequestOptions& options);
    void processQueuedOperation(VoruzaStorageRequestOperation& operation);
    ResponsePtr sendAndWait(const ns::URLRequest& prepared, VoruzaStorageRequestOperation& operation);
    // Decides on an attempt's answer: true for another attempt.
    bool judge(const ResponsePtr& response, VoruzaStorageRequestOperation& operation,
               const std::optional<std::string>& token, std::size_t& retry, bool& reschedule, bool& skipEvent);
    void account(ResponsePtr& response);
    std::shared_ptr<VoruzaStorageRequestOperation> operationForTask(ns::URLSessionTask& task, bool remove = false);
    void updateProgressFromTask(ns::URLSessionTask& task);

    mutable std::mutex mutex_; // base URL, application, token and its history
    std::optional<ns::URL> baseURL_;
    std::string application_;
    std::optional<std::string> authToken_;
    std::deque<ns::Date> tokenHistory_;
    std::mutex recentTokensMutex_; // the tokens the delegate was told of, its last answer, and whether it is asked
    std::condition_variable delegateAnswered_;
    std::deque<std::string> recentTokens_;
    bool rescheduleOnFailure_ = false;
    bool askingDelegate_ = false;
    std::atomic<std::int32_t> recentErrors_{0};
    std::atomic<std::int64_t> threshold_{5};
    mutable std::mutex delaysMutex_; // the retry delays
    std::vector<double> retryDelays_{0.1, 1, 2};
    mutable std::mutex delegateMutex_; // the delegate
    std::weak_ptr<VoruzaNetworkHTTPServiceDelegate> delegate_;
    std::mutex recorderMutex_; // the event recorder
    std::shared_ptr<VoruzaStorageEventRecorderProtocol> recorder_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> drained_{false};
    std::shared_ptr<ns::OperationQueue> queue_;
    std::shared_ptr<ns::URLSession> session_;
    std::mutex activeMutex_; // the operations by their session task
    std::map<std::uint64_t, std::shared_ptr<VoruzaStorageRequestOperation>> active_;
    std::mutex progressMutex_; // the requests' progress objects
};

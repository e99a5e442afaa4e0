#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Error.h"
#include "platform/net/URLRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {

class InputStream;
class URLCache;
class URLSession;
class URLSessionTask;

// What one task may take in and for how long; each 0 for no bound. Sizes count the body after content decoding:
// an answer kept in memory (data and upload tasks) has the size of its kind (URLRequest::answerKind: a listing's
// page or record, a picture, anything else) and one written to a file (download tasks) the file's; a declared length
// over the size is refused before the body comes. A body that inflates to more than `maximumInflationRatio` times
// the bytes that came (once past `inflationAllowance`) is refused as too large too; both fail with
// kURLErrorDataLengthExceedsMaximum. A transfer slower than `lowSpeedLimit` bytes a second for `lowSpeedTime`
// seconds, or running longer than its kind's deadline, fails with kURLErrorTimedOut.
struct URLSessionTransferLimits {
    // A page of 500 records of a few kB each is 2 MB; a picture is asked at the screen's size, 2048 pixels a side at
    // most, which even uncompressed PNG keeps under 16 MB.
    std::int64_t maximumListingLength = std::int64_t(16) << 20;
    std::int64_t maximumPictureLength = std::int64_t(32) << 20;
    std::int64_t maximumInMemoryLength = std::int64_t(64) << 20;
    std::int64_t maximumFileLength = std::int64_t(16) << 30;
    std::int64_t maximumInflationRatio = 100;
    std::int64_t inflationAllowance = std::int64_t(1) << 20;
    long lowSpeedLimit = 1024;
    long lowSpeedTime = 60;
    // Data tasks, then downloads and uploads, which carry files.
    double inMemoryDeadline = 300;
    double fileTransferDeadline = 6 * 3600;
};

// How a session connects. A background configuration only carries its identifier: nothing finishes
// transfers for us once the process is gone.
class URLSessionConfiguration {
public:
    static URLSessionConfiguration defaultSessionConfiguration() { return {}; }
    static URLSessionConfiguration backgroundSessionConfigurationWithIdentifier(std::string identifier)
    {
        URLSessionConfiguration configuration;
        configuration.identifier_ = std::move(identifier);
        return configuration;
    }
    const std::string& identifier() const { return identifier_; }
    long HTTPMaximumConnectionsPerHost() const { return maxConnectionsPerHost_; }
    void setHTTPMaximumConnectionsPerHost(long count) { maxConnectionsPerHost_ = count; }
    // Headers every request of the session carries unless the request sets its own.
    const HTTPHeaderFields& HTTPAdditionalHeaders() const { return additionalHeaders_; }
    void setHTTPAdditionalHeaders(HTTPHeaderFields headers) { additionalHeaders_ = std::move(headers); }
    // Where GET answers of data tasks are kept and looked up; none keeps nothing.
    const std::shared_ptr<ns::URLCache>& URLCache() const { return cache_; }
    void setURLCache(std::shared_ptr<ns::URLCache> cache) { cache_ = std::move(cache); }
    const URLSessionTransferLimits& transferLimits() const { return limits_; }
    void setTransferLimits(URLSessionTransferLimits limits) { limits_ = limits; }
    // The application group whose container a background session's body files are written in; empty when
    // none.
    const std::string& sharedContainerIdentifier() const { return sharedContainerIdentifier_; }
    void setSharedContainerIdentifier(std::string identifier) { sharedContainerIdentifier_ = std::move(identifier); }

private:
    std::string sharedContainerIdentifier_;
    std::shared_ptr<ns::URLCache> cache_;
    URLSessionTransferLimits limits_;
    std::string identifier_;
    long maxConnectionsPerHost_ = 6;
    HTTPHeaderFields additionalHeaders_;
};

enum class URLSessionTaskState { Running, Suspended, Canceling, Completed };
enum class URLSessionTaskKind { Data, Download, Upload };
// What becomes of an upload's body file once its task has completed, whatever the outcome.
enum class URLSessionUploadFile { Keep, RemoveWhenCompleted };

// Callbacks of a session, all on its serial delegate queue. Each default is "not implemented".
class URLSessionDelegate {
public:
    virtual ~URLSessionDelegate() = default;
    virtual void URLSessionDidReceiveResponse(URLSession&, URLSessionTask&, const HTTPURLResponse&) {}
    virtual void URLSessionDidReceiveData(URLSession&, URLSessionTask&, const Data&) {}
    virtual void URLSessionDidSendBodyData(URLSession&, URLSessionTask&, std::int64_t /*sent*/,
                                           std::int64_t /*totalSent*/, std::int64_t /*totalExpected*/)
    {
    }
    virtual void URLSessionDidWriteData(URLSession&, URLSessionTask&, std::int64_t /*written*/,
                                        std::int64_t /*totalWritten*/, std::int64_t /*totalExpected*/)
    {
    }
    // The downloaded body, in a temporary file that is removed when this returns.
    virtual void URLSessionDidFinishDownloadingToURL(URLSession&, URLSessionTask&, const std::string& /*path*/) {}
    // The body has to be sent again (a redirect keeping the method): a fresh stream from the start, or
    // nullptr, which fails the task.
    virtual std::shared_ptr<InputStream> URLSessionNeedNewBodyStream(URLSession&, URLSessionTask&) { return nullptr; }
    // The peer's chain passed full verification; the delegate may still refuse it (the task then fails
    // as cancelled). `subjectSummaries` are the certificates' common names, leaf first.
    virtual bool URLSessionShouldTrustServer(URLSession&, URLSessionTask&, const std::string& /*host*/,
                                             const std::vector<std::string>& /*subjectSummaries*/)
    {
        return true;
    }
    // The last callback of a task; `error` is nullptr when an HTTP answer came in full, whatever its status.
    virtual void URLSessionDidCompleteWithError(URLSession&, URLSessionTask&, const ErrorPtr&) {}
    virtual void URLSessionDidBecomeInvalidWithError(URLSession&, const ErrorPtr&) {}
    // Every event of a background session that woke the application has been delivered. No daemon
    // finishes transfers here, so only an application that hands events on calls it.
    virtual void URLSessionDidFinishEventsForBackgroundURLSession(URLSession&) {}
};

// One transfer of a session. Counts and state may be read from any thread.
class URLSessionTask : public std::enable_shared_from_this<URLSessionTask> {
public:
    std::uint64_t taskIdentifier() const { return identifier_; }
    URLSessionTaskKind kind() const { return kind_; }
    const URLRequest& originalRequest() const { return request_; }
    URLSessionTaskState state() const;
    std::optional<HTTPURLResponse> response() const;
    ErrorPtr error() const;
    std::int64_t countOfBytesReceived() const;
    std::int64_t countOfBytesSent() const;
    // -1 while unknown.
    std::int64_t countOfBytesExpectedToReceive() const;
    std::int64_t countOfBytesExpectedToSend() const;

    void resume();
    // Completes the task with kURLErrorCancelled unless it has completed already.
    void cancel();

    struct Body;
    struct Transfer;

private:
    friend class URLSession;
    URLSessionTask() = default;

    std::uint64_t identifier_ = 0;
    URLSessionTaskKind kind_ = URLSessionTaskKind::Data;
    URLRequest request_;
    std::weak_ptr<URLSession> session_;
    std::shared_ptr<Body> body_;

    mutable std::mutex mutex_;
    URLSessionTaskState state_ = URLSessionTaskState::Suspended;
    std::optional<HTTPURLResponse> response_;
    ErrorPtr error_;
    std::int64_t received_ = 0, sent_ = 0, expectedReceive_ = -1, expectedSend_ = 0;
};
using URLSessionTaskPtr = std::shared_ptr<URLSessionTask>;

// Process-wide trust settings: the CA bundle that verifies peers (the system store when empty). Peers are
// always verified; nothing turns that off.
void setCertificateAuthorityFile(std::string path);
std::string certificateAuthorityFile();

// A URL session: one libcurl multi handle driven by one I/O thread of its own, delegate callbacks on a
// serial queue.
class URLSession : public std::enable_shared_from_this<URLSession> {
public:
    // No delegate queue makes a serial one. The delegate is held weakly.
    static std::shared_ptr<URLSession> sessionWithConfiguration(URLSessionConfiguration configuration,
                                                                std::weak_ptr<URLSessionDelegate> delegate,
                                                                dispatch::QueuePtr delegateQueue = nullptr);
    ~URLSession();
    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    const URLSessionConfiguration& configuration() const { return configuration_; }
    const dispatch::QueuePtr& delegateQueue() const { return delegateQueue_; }
    std::shared_ptr<URLSessionDelegate> delegate() const { return delegate_.lock(); }

    // Tasks start suspended; resume() starts them.
    URLSessionTaskPtr dataTaskWithRequest(const URLRequest& request);
    URLSessionTaskPtr downloadTaskWithRequest(const URLRequest& request);
    URLSessionTaskPtr uploadTaskWithRequest(const URLRequest& request, const std::string& fromFile,
                                            URLSessionUploadFile file = URLSessionUploadFile::Keep);
    // The body comes from the request's body stream; a rewind asks the delegate for a new one.
    URLSessionTaskPtr uploadTaskWithStreamedRequest(const URLRequest& request);

    // Cancels every task and, once they have reported, tells the delegate the session is invalid.
    void invalidateAndCancel();
    void finishTasksAndInvalidate();
    bool isInvalidated() const;

    // Tasks still running.
    std::size_t activeTaskCount() const;
    // The configuration's bounds at first; a change holds for tasks that start after it.
    URLSessionTransferLimits transferLimits() const;
    void setTransferLimits(URLSessionTransferLimits limits);

    struct Engine;

private:
    friend class URLSessionTask;
    URLSession() = default;
    URLSessionTaskPtr makeTask(URLSessionTaskKind kind, const URLRequest& request);
    void start(const URLSessionTaskPtr& task);

    URLSessionConfiguration configuration_;
    std::weak_ptr<URLSessionDelegate> delegate_;
    dispatch::QueuePtr delegateQueue_;
    std::shared_ptr<Engine> engine_;
};

} // namespace ns

#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/net/URLRequest.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace ns {

class URLConnection;

namespace testing {
void settleURLConnections();
}

// Callbacks of a connection, on the run loop it is scheduled in. Each has a default that does nothing.
// (Distinct names rather than overloads, so a delegate overriding one does not hide the others.)
class URLConnectionDataDelegate {
public:
    virtual ~URLConnectionDataDelegate() = default;
    // The final response of the request, with its status and all headers; once, before any data.
    virtual void connectionDidReceiveResponse(URLConnection&, const HTTPURLResponse&) {}
    virtual void connectionDidReceiveData(URLConnection&, const Data&) {}
    // The last callback of a failed request: an error in the URL error domain.
    virtual void connectionDidFailWithError(URLConnection&, const ErrorPtr&) {}
    // The last callback of a request that completed, whatever its HTTP status.
    virtual void connectionDidFinishLoading(URLConnection&) {}
};

// One HTTP request carried out on a worker thread (NSURLConnection). TLS peers are always verified; only
// http and https are followed, redirects included. After cancel() no callback arrives.
class URLConnection : public std::enable_shared_from_this<URLConnection> {
public:
    // Not started yet; the delegate is held weakly.
    static std::shared_ptr<URLConnection> create(URLRequest request, std::weak_ptr<URLConnectionDataDelegate> delegate);
    ~URLConnection();
    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;

    // Where the callbacks are delivered: the main run loop in the common modes unless set before start.
    void scheduleInRunLoop(RunLoop& runLoop, RunLoopModes modes);
    // False when the request cannot be started (not http or https, or started already).
    bool start();
    void cancel();
    const URLRequest& originalRequest() const;

    struct State;

private:
    // Tests wait for every transfer's worker to end (platform/net/testing).
    friend void testing::settleURLConnections();
    // Transfers whose worker has not ended yet.
    static std::atomic<std::size_t> activeTransfers_;

    URLConnection() = default;
    std::shared_ptr<State> state_;
};

} // namespace ns

/*
 * Carries one HTTP request over a session shared by the whole process and relays its events to a
 * delegate on the run loop the connection chose. start registers the connection's State under the
 * task's identifier and resumes the task; each later event looks that State up and posts a block
 * to its run loop. The connection, the router and queued blocks share the State, so it can outlive
 * the connection, which it points to weakly. A cancelled transfer still completes in the router,
 * which drops its entry and lowers the active count.
 */
#include "platform/net/URLConnection.h"

#include "platform/net/URLError.h"
#include "platform/net/URLSession.h"

#include <atomic>
#include <map>
#include <mutex>

namespace ns {

std::atomic<std::size_t> URLConnection::activeTransfers_{0};

struct URLConnection::State {
    URLRequest request;
    std::weak_ptr<URLConnectionDataDelegate> delegate;
    std::weak_ptr<URLConnection> connection;
    // A raw pointer: a loop given to scheduleInRunLoop has to outlive the deliveries.
    RunLoop* runLoop = &RunLoop::main();
    RunLoopModes modes = RunLoopMode::Common;
    bool started = false; // main thread only
    std::atomic<bool> cancelled{false};
    URLSessionTaskPtr task;

    static void transferEnded() { --activeTransfers_; }

    // Runs `call` on the scheduled loop unless the connection was cancelled or has gone away by then.
    template <class F> void post(std::shared_ptr<State> self, F call)
    {
        runLoop->performBlock(
            [self, call] {
                // Tested when the block runs, not when it is posted: with three chunks queued, a
                // cancel made inside the first callback silences the other two.
                if (self->cancelled)
                    return;
                // These strong references keep both objects alive through the callback, even if it
                // drops their last outside owner.
                auto connection = self->connection.lock();
                auto delegate = self->delegate.lock();
                if (connection && delegate)
                    call(*connection, *delegate);
            },
            modes);
    }
};

namespace {

// Every connection shares one session; its delegate hands each task's events to its connection.
class ConnectionRouter : public URLSessionDelegate {
public:
    static ConnectionRouter& shared()
    {
        static auto* router = new ConnectionRouter();
        return *router;
    }

    void add(std::uint64_t task, std::shared_ptr<URLConnection::State> state)
    {
        std::lock_guard lock(mutex_);
        states_[task] = std::move(state);
    }
    URLSession& session() { return *session_; }

    void URLSessionDidReceiveResponse(URLSession&, URLSessionTask& task, const HTTPURLResponse& response) override
    {
        if (auto state = find(task))
            state->post(state, [response](URLConnection& c, URLConnectionDataDelegate& d) {
                d.connectionDidReceiveResponse(c, response);
            });
    }
    void URLSessionDidReceiveData(URLSession&, URLSessionTask& task, const Data& chunk) override
    {
        if (auto state = find(task))
            state->post(state, [chunk](URLConnection& c, URLConnectionDataDelegate& d) {
                d.connectionDidReceiveData(c, chunk);
            });
    }
    void URLSessionDidCompleteWithError(URLSession&, URLSessionTask& task, const ErrorPtr& error) override
    {
        // Taking the entry out under the lock makes a completion count once: a repeat finds
        // nothing and returns before the count is lowered.
        std::shared_ptr<URLConnection::State> state;
        {
            std::lock_guard lock(mutex_);
            auto it = states_.find(task.taskIdentifier());
            if (it == states_.end())
                return;
            state = std::move(it->second);
            states_.erase(it);
        }
        if (error)
            state->post(state, [error](URLConnection& c, URLConnectionDataDelegate& d) {
                d.connectionDidFailWithError(c, error);
            });
        else
            state->post(state, [](URLConnection& c, URLConnectionDataDelegate& d) { d.connectionDidFinishLoading(c); });
        // After the post, so whoever sees the count reach zero knows the last callbacks are
        // already queued, though perhaps not yet run.
        URLConnection::State::transferEnded();
    }

private:
    ConnectionRouter()
    {
        // Never destroyed: connections may still be finishing while the process exits.
        self_ = std::shared_ptr<ConnectionRouter>(this, [](ConnectionRouter*) {});
        // The session takes its delegate weakly, so self_ has to be set first and stay: without it
        // the delegate would expire and no event would arrive.
        session_ = URLSession::sessionWithConfiguration(URLSessionConfiguration::defaultSessionConfiguration(), self_);
    }
    std::shared_ptr<URLConnection::State> find(URLSessionTask& task)
    {
        std::lock_guard lock(mutex_);
        auto it = states_.find(task.taskIdentifier());
        return it == states_.end() ? nullptr : it->second;
    }

    std::shared_ptr<ConnectionRouter> self_;
    std::shared_ptr<URLSession> session_;
    std::mutex mutex_;
    std::map<std::uint64_t, std::shared_ptr<URLConnection::State>> states_;
};

} // namespace

std::shared_ptr<URLConnection> URLConnection::create(URLRequest request,
                                                     std::weak_ptr<URLConnectionDataDelegate> delegate)
{
    std::shared_ptr<URLConnection> connection(new URLConnection());
    connection->state_ = std::make_shared<State>();
    connection->state_->request = std::move(request);
    connection->state_->delegate = std::move(delegate);
    // Weak, as a strong reference would form a cycle with state_ and the destructor would never
    // run.
    connection->state_->connection = connection;
    return connection;
}

URLConnection::~URLConnection()
{
    // A connection that goes away says nothing more.
    if (state_)
        cancel();
}

// Ignored once started, because the session's events read runLoop and modes from another thread
// without a lock.
void URLConnection::scheduleInRunLoop(RunLoop& runLoop, RunLoopModes modes)
{
    if (state_->started)
        return;
    state_->runLoop = &runLoop;
    state_->modes = modes;
}

// Also false after cancel. A connection runs at most once, since started is never cleared.
bool URLConnection::start()
{
    const std::string& scheme = state_->request.url().scheme();
    if (state_->started || state_->cancelled || (scheme != "http" && scheme != "https"))
        return false;
    state_->started = true;
    auto& router = ConnectionRouter::shared();
    state_->task = router.session().dataTaskWithRequest(state_->request);
    // The count rises and the State is registered before resume: events of an unregistered task
    // are dropped, and a completion ahead of the increment would wrap the unsigned count.
    ++activeTransfers_;
    router.add(state_->task->taskIdentifier(), state_);
    state_->task->resume();
    return true;
}

void URLConnection::cancel()
{
    state_->cancelled = true;
    if (state_->task)
        state_->task->cancel();
}

const URLRequest& URLConnection::originalRequest() const
{
    return state_->request;
}

} // namespace ns

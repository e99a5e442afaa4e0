#include "platform/net/URLConnection.h"

#include "platform/net/URLError.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace ns {

namespace {

std::atomic<std::size_t> gActiveTransfers{0};

void initializeCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string trimmed(std::string_view text)
{
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

struct URLConnection::State {
    URLRequest request;
    std::weak_ptr<URLConnectionDataDelegate> delegate;
    std::weak_ptr<URLConnection> connection;
    RunLoop* runLoop = &RunLoop::main();
    RunLoopModes modes = RunLoopMode::Common;
    bool started = false; // main thread only

    // Set on the delivering thread; read by the worker to abort the transfer early.
    std::atomic<bool> cancelled{false};

    // Worker-thread state.
    long status = 0;
    HTTPHeaderFields headers;
    bool responseDelivered = false;
    bool timedOut = false;
    std::chrono::steady_clock::time_point lastActivity;

    // Runs `call` on the scheduled loop unless the connection was cancelled or has gone away by then.
    template <class F>
    void post(std::shared_ptr<State> self, F call)
    {
        runLoop->performBlock(
            [self, call] {
                if (self->cancelled)
                    return;
                auto connection = self->connection.lock();
                auto delegate = self->delegate.lock();
                if (connection && delegate)
                    call(*connection, *delegate);
            },
            modes);
    }

    void deliverResponse(const std::shared_ptr<State>& self, CURL* curl)
    {
        if (responseDelivered)
            return;
        responseDelivered = true;
        char* effective = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
        URL url = effective ? URL::URLWithString(effective).value_or(request.url()) : request.url();
        HTTPURLResponse response(url, status, headers);
        post(self, [response](URLConnection& c, URLConnectionDataDelegate& d) {
            d.connectionDidReceiveResponse(c, response);
        });
    }

    static void run(std::shared_ptr<State> self);
};

namespace {

struct Transfer {
    std::shared_ptr<URLConnection::State> state;
    CURL* curl = nullptr;
};

std::size_t onHeader(char* buffer, std::size_t size, std::size_t count, void* context)
{
    auto* transfer = static_cast<Transfer*>(context);
    auto& state = *transfer->state;
    std::size_t length = size * count;
    std::string_view line(buffer, length);
    state.lastActivity = std::chrono::steady_clock::now();
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response begins (after a redirect or an interim answer).
        state.headers.clear();
        std::size_t space = line.find(' ');
        state.status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        std::string name = trimmed(line.substr(0, colon));
        std::string value = trimmed(line.substr(colon + 1));
        auto [it, inserted] = state.headers.emplace(name, value);
        if (!inserted)
            it->second += ", " + value;
    }
    return state.cancelled ? 0 : length;
}

std::size_t onData(char* buffer, std::size_t size, std::size_t count, void* context)
{
    auto* transfer = static_cast<Transfer*>(context);
    auto& state = *transfer->state;
    std::size_t length = size * count;
    if (state.cancelled)
        return 0;
    state.lastActivity = std::chrono::steady_clock::now();
    state.deliverResponse(transfer->state, transfer->curl);
    Data chunk(buffer, length);
    state.post(transfer->state, [chunk](URLConnection& c, URLConnectionDataDelegate& d) {
        d.connectionDidReceiveData(c, chunk);
    });
    return length;
}

int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<Transfer*>(context);
    auto& state = *transfer->state;
    if (state.cancelled)
        return 1;
    double timeout = state.request.timeoutInterval();
    if (timeout > 0) {
        std::chrono::duration<double> idle = std::chrono::steady_clock::now() - state.lastActivity;
        if (idle.count() > timeout) {
            state.timedOut = true;
            return 1;
        }
    }
    return 0;
}

} // namespace

void URLConnection::State::run(std::shared_ptr<State> self)
{
    CURL* curl = curl_easy_init();
    Transfer transfer{self, curl};
    std::string url = self->request.url().absoluteString();
    curl_slist* headerList = nullptr;
    CURLcode result = CURLE_FAILED_INIT;
    if (curl) {
        for (const auto& [name, value] : self->request.allHTTPHeaderFields())
            headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 16L);
        // Peers are always verified.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        if (self->request.HTTPMethod() != "GET")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, self->request.HTTPMethod().c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        double timeout = self->request.timeoutInterval();
        if (timeout > 0)
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeout * 1000));
        self->lastActivity = std::chrono::steady_clock::now();
        result = curl_easy_perform(curl);
    }

    if (!self->cancelled) {
        if (result == CURLE_OK) {
            self->deliverResponse(self, curl);
            self->post(self, [](URLConnection& c, URLConnectionDataDelegate& d) { d.connectionDidFinishLoading(c); });
        } else {
            long code = self->timedOut ? kURLErrorTimedOut : URLErrorCodeForCurlCode(result);
            ErrorPtr error = URLErrorWithCode(code, url);
            self->post(self, [error](URLConnection& c, URLConnectionDataDelegate& d) {
                d.connectionDidFailWithError(c, error);
            });
        }
    }
    curl_slist_free_all(headerList);
    if (curl)
        curl_easy_cleanup(curl);
    --gActiveTransfers;
}

std::shared_ptr<URLConnection> URLConnection::create(URLRequest request,
                                                     std::weak_ptr<URLConnectionDataDelegate> delegate)
{
    std::shared_ptr<URLConnection> connection(new URLConnection());
    connection->state_ = std::make_shared<State>();
    connection->state_->request = std::move(request);
    connection->state_->delegate = std::move(delegate);
    connection->state_->connection = connection;
    return connection;
}

URLConnection::~URLConnection()
{
    // A connection that goes away says nothing more.
    if (state_)
        state_->cancelled = true;
}

void URLConnection::scheduleInRunLoop(RunLoop& runLoop, RunLoopModes modes)
{
    if (state_->started)
        return;
    state_->runLoop = &runLoop;
    state_->modes = modes;
}

bool URLConnection::start()
{
    const std::string& scheme = state_->request.url().scheme();
    if (state_->started || state_->cancelled || (scheme != "http" && scheme != "https"))
        return false;
    initializeCurlOnce();
    state_->started = true;
    ++gActiveTransfers;
    std::thread(State::run, state_).detach();
    return true;
}

void URLConnection::cancel()
{
    state_->cancelled = true;
}

const URLRequest& URLConnection::originalRequest() const
{
    return state_->request;
}

std::size_t URLConnection::activeTransfersForTesting()
{
    return gActiveTransfers;
}

} // namespace ns

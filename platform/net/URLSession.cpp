#include "platform/net/URLSession.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/Stream.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/HTTPHeaderReader.h"
#include "platform/net/Reachability.h"
#include "platform/net/URLCache.h"
#include "platform/net/URLError.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <strings.h>
#include <thread>
#include <vector>

namespace ns {

namespace {

std::mutex& trustMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& trustFile()
{
    static std::string path;
    return path;
}

void initializeCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::atomic<std::uint64_t> gNextTaskIdentifier{1};

// The I/O thread wakes at least this often to judge idle time-outs on the process clock, which a test
// may be driving by hand.
constexpr int kPollMilliseconds = 20;
// With nothing in flight there is no time-out to judge: the thread sleeps until work comes. Every start,
// cancel, invalidation and stop wakes it (a wake-up given before the poll ends the next poll), so an idle
// program's sessions cost no processor time at all.
constexpr int kIdlePollMilliseconds = std::numeric_limits<int>::max();

} // namespace

void setCertificateAuthorityFile(std::string path)
{
    std::lock_guard lock(trustMutex());
    trustFile() = std::move(path);
}

std::string certificateAuthorityFile()
{
    std::lock_guard lock(trustMutex());
    return trustFile();
}

// Where an upload's bytes come from; rewinding is part of the contract because redirects resend.
struct URLSessionTask::Body {
    std::optional<Data> data;
    std::string filePath;
    std::shared_ptr<InputStream> stream;
    FILE* file = nullptr;
    std::size_t offset = 0;
    std::int64_t length = -1;
    // Set when the task is made, read when it completes.
    URLSessionUploadFile fileAfterwards = URLSessionUploadFile::Keep;

    ~Body()
    {
        if (file)
            std::fclose(file);
        if (stream)
            stream->close();
    }
};

// The I/O thread's view of one running task.
struct URLSessionTask::Transfer {
    URLSessionTaskPtr task;
    URLSession::Engine* engine = nullptr;
    CURL* curl = nullptr;
    curl_slist* headerList = nullptr;
    std::string url;
    HTTPHeaderReader reader;
    bool responseDelivered = false;
    // The body of a GET data task, kept for the session's URL cache.
    bool collect = false;
    std::string collected;
    // Grew past what the cache holds; its earlier answer for the request goes, as a new one would replace it.
    bool uncacheable = false;
    FILE* download = nullptr;
    std::string downloadPath;
    bool bodyFailed = false;
    // The bounds this task's body is held to (see URLSessionTransferLimits), and whether it broke one.
    std::int64_t maximumLength = 0;
    std::int64_t maximumInflationRatio = 0;
    std::int64_t inflationAllowance = 0;
    bool tooLarge = false;
    bool trustRefused = false;
    // An https request is never followed onto plain http.
    bool secureOnly = false;
    std::vector<std::string> chain; // common names, root first as OpenSSL walks it
    Clock::TimePoint lastActivity;

    static std::size_t onHeader(char* buffer, std::size_t size, std::size_t count, void* context);
    static std::size_t onData(char* buffer, std::size_t size, std::size_t count, void* context);
    static std::size_t onRead(char* buffer, std::size_t size, std::size_t count, void* context);
    static int onSeek(void* context, curl_off_t offset, int origin);
    static CURLcode onSSLContext(CURL* curl, void* sslContext, void* context);
    static int onVerify(int preverified, X509_STORE_CTX* store);

    ~Transfer()
    {
        if (download)
            std::fclose(download);
        if (!downloadPath.empty())
            std::remove(downloadPath.c_str());
        curl_slist_free_all(headerList);
        if (curl)
            curl_easy_cleanup(curl);
    }
};

struct URLSession::Engine {
    std::weak_ptr<URLSession> session;
    dispatch::QueuePtr delegateQueue;
    std::weak_ptr<URLSessionDelegate> delegate;
    HTTPHeaderFields additionalHeaders;
    std::shared_ptr<URLCache> cache;
    CURLM* multi = nullptr;
    std::thread thread;

    std::mutex mutex; // the lists below, the flags, the limits and the pending delegate question
    URLSessionTransferLimits limits;
    std::vector<URLSessionTaskPtr> toStart;
    std::vector<URLSessionTaskPtr> toCancel;
    bool stopping = false;
    bool invalidateWhenIdle = false;
    bool invalidated = false;
    // An invalidated session lives until its tasks have reported and the delegate has heard of the
    // invalidation, even when its owner lets go first. Only the delegate queue ever empties it, so the
    // session is never destroyed on the I/O thread (which would have to join itself).
    std::shared_ptr<std::shared_ptr<URLSession>> keepAlive;
    // Shared with blocks on the delegate queue, which may outlive the engine.
    std::shared_ptr<std::atomic<std::size_t>> activeTasks = std::make_shared<std::atomic<std::size_t>>(0);

    // I/O thread only.
    std::map<CURL*, std::unique_ptr<URLSessionTask::Transfer>> live;

    // A question the I/O thread is waiting on the delegate queue to answer (guarded by `mutex`).
    struct DelegateCall {
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
        bool abandoned = false;
    };
    std::shared_ptr<DelegateCall> pendingCall;

    // Asks the delegate on its queue and waits for the answer; `fallback` when there is no session or
    // delegate any more. The session may be released on that queue while this thread waits, and its
    // destructor then waits for this thread: so the wait also ends, with the fallback, once the session
    // is stopping. The block owns what it touches, since it may run after the transfer is gone.
    template <class R> R askDelegate(std::function<R(URLSessionDelegate&, URLSession&)> question, R fallback)
    {
        auto call = std::make_shared<DelegateCall>();
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return fallback;
            pendingCall = call;
        }
        auto answer = std::make_shared<R>(fallback);
        std::weak_ptr<URLSession> weakSession = session;
        std::weak_ptr<URLSessionDelegate> weakDelegate = delegate;
        delegateQueue->async([weakSession, weakDelegate, question, call, answer] {
            auto strongSession = weakSession.lock();
            auto strongDelegate = weakDelegate.lock();
            if (strongSession && strongDelegate)
                *answer = question(*strongDelegate, *strongSession);
            {
                std::lock_guard lock(call->mutex);
                call->done = true;
            }
            call->answered.notify_all();
            // Releasing the session here may destroy it; the I/O thread is no longer waiting by now.
        });
        bool answeredInTime;
        {
            std::unique_lock lock(call->mutex);
            call->answered.wait(lock, [&] { return call->done || call->abandoned; });
            answeredInTime = call->done;
        }
        {
            std::lock_guard lock(mutex);
            pendingCall.reset();
        }
        return answeredInTime ? *answer : fallback;
    }

    // Called by the session's destructor: the I/O thread stops waiting for the delegate.
    void abandonPendingCall()
    {
        std::shared_ptr<DelegateCall> call;
        {
            std::lock_guard lock(mutex);
            call = pendingCall;
        }
        if (!call)
            return;
        {
            std::lock_guard lock(call->mutex);
            call->abandoned = true;
        }
        call->answered.notify_all();
    }

    template <class F> void post(const URLSessionTaskPtr& task, F call)
    {
        std::weak_ptr<URLSession> weakSession = session;
        std::weak_ptr<URLSessionDelegate> weakDelegate = delegate;
        delegateQueue->async([weakSession, weakDelegate, task, call] {
            auto strongSession = weakSession.lock();
            auto strongDelegate = weakDelegate.lock();
            if (strongSession && strongDelegate)
                call(*strongDelegate, *strongSession, *task);
        });
    }

    void wake()
    {
        if (multi)
            curl_multi_wakeup(multi);
    }

    void run();
    // The steps of each turn of run, in the order it takes them, and its end.
    void startTasks(const std::vector<URLSessionTaskPtr>& starting);
    void cancelTasks(const std::vector<URLSessionTaskPtr>& cancelling);
    void finishDoneTransfers();
    void timeOutIdleTransfers();
    void dropEverything();
    void begin(const URLSessionTaskPtr& task);
    // The steps of begin, in the order it takes them.
    [[nodiscard]] bool answeredFromCache(const URLSessionTaskPtr& task, const URLRequest& request);
    void addHeaders(URLSessionTask::Transfer& transfer, const URLRequest& request);
    void setConnectionOptions(CURL* curl, URLSessionTask::Transfer& transfer);
    void setLimits(CURL* curl, URLSessionTask::Transfer& transfer, const URLSessionTask& task,
                   const URLRequest& request);
    void setMethodAndBody(CURL* curl, URLSessionTask::Transfer& transfer, URLSessionTask& task,
                          const URLRequest& request);
    void finish(URLSessionTask::Transfer& transfer, ErrorPtr error);
    void complete(const URLSessionTaskPtr& task, ErrorPtr error);
    void deliverResponse(URLSessionTask::Transfer& transfer);
};

using Transfer = URLSessionTask::Transfer;

std::size_t Transfer::onHeader(char* buffer, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    std::size_t length = size * count;
    transfer.lastActivity = Clock::current()->now();
    transfer.reader.readLine(std::string_view(buffer, length));
    return length;
}

std::size_t Transfer::onData(char* buffer, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    auto& task = *transfer.task;
    std::size_t length = size * count;
    transfer.lastActivity = Clock::current()->now();
    transfer.engine->deliverResponse(transfer);
    std::int64_t total;
    std::int64_t expected;
    {
        std::lock_guard lock(task.mutex_);
        task.received_ += std::int64_t(length);
        total = task.received_;
        expected = task.expectedReceive_;
    }
    // These are decoded bytes; libcurl counts the ones that came over the wire.
    curl_off_t wire = 0;
    curl_easy_getinfo(transfer.curl, CURLINFO_SIZE_DOWNLOAD_T, &wire);
    bool inflatedTooFar = transfer.maximumInflationRatio > 0 && total > transfer.inflationAllowance &&
                          total / std::max<std::int64_t>(wire, 1) > transfer.maximumInflationRatio;
    if ((transfer.maximumLength > 0 && total > transfer.maximumLength) || inflatedTooFar) {
        transfer.tooLarge = true;
        return 0;
    }
    if (task.kind() == URLSessionTaskKind::Download) {
        if (!transfer.download || std::fwrite(buffer, 1, length, transfer.download) != length) {
            transfer.bodyFailed = true;
            return 0;
        }
        transfer.engine->post(transfer.task,
                              [length, total, expected](URLSessionDelegate& d, URLSession& s, URLSessionTask& t) {
                                  d.URLSessionDidWriteData(s, t, std::int64_t(length), total, expected);
                              });
        return length;
    }
    if (transfer.collect) {
        // An answer the cache cannot hold is not kept for it: a copy of a large body for nothing.
        if (transfer.collected.size() + length > transfer.engine->cache->memoryCapacity()) {
            transfer.collect = false;
            transfer.uncacheable = true;
            std::string().swap(transfer.collected);
        } else {
            transfer.collected.append(buffer, length);
        }
    }
    Data chunk(buffer, length);
    transfer.engine->post(transfer.task, [chunk](URLSessionDelegate& d, URLSession& s, URLSessionTask& t) {
        d.URLSessionDidReceiveData(s, t, chunk);
    });
    return length;
}

std::size_t Transfer::onRead(char* buffer, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    auto& task = *transfer.task;
    auto& body = *task.body_;
    std::size_t room = size * count;
    std::size_t got = 0;
    if (body.data) {
        got = std::min(room, body.data->length() - body.offset);
        std::memcpy(buffer, body.data->bytes() + body.offset, got);
        body.offset += got;
    } else if (body.file) {
        got = std::fread(buffer, 1, room, body.file);
        if (got == 0 && std::ferror(body.file))
            return CURL_READFUNC_ABORT;
    } else if (body.stream) {
        long n = body.stream->read(reinterpret_cast<std::uint8_t*>(buffer), room);
        if (n < 0) {
            transfer.bodyFailed = true;
            return CURL_READFUNC_ABORT;
        }
        got = std::size_t(n);
    }
    transfer.lastActivity = Clock::current()->now();
    if (got > 0) {
        std::int64_t total;
        std::int64_t expected;
        {
            std::lock_guard lock(task.mutex_);
            task.sent_ += std::int64_t(got);
            total = task.sent_;
            expected = task.expectedSend_;
        }
        transfer.engine->post(transfer.task,
                              [got, total, expected](URLSessionDelegate& d, URLSession& s, URLSessionTask& t) {
                                  d.URLSessionDidSendBodyData(s, t, std::int64_t(got), total, expected);
                              });
    }
    return got;
}

int Transfer::onSeek(void* context, curl_off_t offset, int origin)
{
    auto& transfer = *static_cast<Transfer*>(context);
    auto& task = *transfer.task;
    auto& body = *task.body_;
    if (origin != SEEK_SET || offset != 0)
        return CURL_SEEKFUNC_CANTSEEK;
    {
        std::lock_guard lock(task.mutex_);
        task.sent_ = 0;
    }
    if (body.data) {
        body.offset = 0;
        return CURL_SEEKFUNC_OK;
    }
    if (body.file)
        return std::fseek(body.file, 0, SEEK_SET) == 0 ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
    // A stream cannot go back: the delegate makes a fresh one, on its own queue.
    URLSessionTaskPtr owner = transfer.task;
    std::shared_ptr<InputStream> fresh = transfer.engine->askDelegate<std::shared_ptr<InputStream>>(
        [owner](URLSessionDelegate& delegate, URLSession& session) {
            return delegate.URLSessionNeedNewBodyStream(session, *owner);
        },
        nullptr);
    if (!fresh)
        return CURL_SEEKFUNC_FAIL;
    if (body.stream)
        body.stream->close();
    body.stream = std::move(fresh);
    body.stream->open();
    return CURL_SEEKFUNC_OK;
}

namespace {

int transferIndex()
{
    static int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

std::string commonName(X509* certificate)
{
    char name[256] = {};
    if (certificate)
        X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name, sizeof name);
    return name;
}

} // namespace

CURLcode Transfer::onSSLContext(CURL*, void* sslContext, void* self)
{
    // Keep OpenSSL's own verification and only add our say after it has passed. libcurl makes a
    // context per connection, so the transfer that opens it is the one to ask about.
    auto* context = static_cast<SSL_CTX*>(sslContext);
    SSL_CTX_set_ex_data(context, transferIndex(), self);
    SSL_CTX_set_verify(context, SSL_CTX_get_verify_mode(context), Transfer::onVerify);
    return CURLE_OK;
}

int Transfer::onVerify(int preverified, X509_STORE_CTX* store)
{
    if (!preverified)
        return 0;
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* transfer = ssl ? static_cast<Transfer*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), transferIndex())) : nullptr;
    if (!transfer)
        return preverified;
    transfer->chain.push_back(commonName(X509_STORE_CTX_get_current_cert(store)));
    if (X509_STORE_CTX_get_error_depth(store) != 0)
        return 1;
    // The whole chain has passed; the delegate sees it leaf first.
    std::vector<std::string> summaries(transfer->chain.rbegin(), transfer->chain.rend());
    transfer->chain.clear();
    URLSessionTaskPtr owner = transfer->task;
    std::string host = owner->originalRequest().url().host();
    // Without a delegate the full verification that has passed is the answer.
    bool trusted = transfer->engine->askDelegate<bool>(
        [owner, host, summaries](URLSessionDelegate& delegate, URLSession& session) {
            return delegate.URLSessionShouldTrustServer(session, *owner, host, summaries);
        },
        true);
    transfer->trustRefused = !trusted;
    return trusted ? 1 : 0;
}

void URLSession::Engine::deliverResponse(Transfer& transfer)
{
    if (transfer.responseDelivered)
        return;
    transfer.responseDelivered = true;
    char* effective = nullptr;
    curl_easy_getinfo(transfer.curl, CURLINFO_EFFECTIVE_URL, &effective);
    const URLRequest& request = transfer.task->originalRequest();
    URL url = effective ? URL::URLWithString(effective).value_or(request.url()) : request.url();
    HTTPURLResponse response(url, transfer.reader.statusCode(), transfer.reader.headers());
    {
        std::lock_guard lock(transfer.task->mutex_);
        transfer.task->response_ = response;
        transfer.task->expectedReceive_ = response.expectedContentLength();
    }
    post(transfer.task, [response](URLSessionDelegate& d, URLSession& s, URLSessionTask& t) {
        d.URLSessionDidReceiveResponse(s, t, response);
    });
}

void URLSession::Engine::complete(const URLSessionTaskPtr& task, ErrorPtr error)
{
    {
        std::lock_guard lock(task->mutex_);
        if (task->state_ == URLSessionTaskState::Completed)
            return;
        task->state_ = URLSessionTaskState::Completed;
        task->error_ = error;
    }
    // A body file the task was given to remove goes before the delegate hears of the end, so a delegate that
    // sees the completion sees the file gone. An open handle keeps reading what it had.
    if (task->body_ && task->body_->fileAfterwards == URLSessionUploadFile::RemoveWhenCompleted &&
        !task->body_->filePath.empty())
        FileManager::defaultManager()->removeItemOrLog(task->body_->filePath);
    // Counted down in the same block as the last callback, after it, so a waiter that sees the count
    // drop has seen everything delivered, and one that waits on the delegate queue sees the count.
    std::weak_ptr<URLSession> weakSession = session;
    std::weak_ptr<URLSessionDelegate> weakDelegate = delegate;
    delegateQueue->async([weakSession, weakDelegate, task, error, count = activeTasks] {
        auto strongSession = weakSession.lock();
        auto strongDelegate = weakDelegate.lock();
        if (strongSession && strongDelegate)
            strongDelegate->URLSessionDidCompleteWithError(*strongSession, *task, error);
        --*count;
    });
}

void URLSession::Engine::finish(Transfer& transfer, ErrorPtr error)
{
    if (!error) {
        deliverResponse(transfer);
        if (transfer.uncacheable)
            cache->removeCachedResponseForRequest(transfer.task->originalRequest());
        if (transfer.collect) {
            auto response = transfer.task->response();
            auto control = response ? response->valueForHTTPHeaderField("Cache-Control") : std::nullopt;
            bool noStore = control && control->find("no-store") != std::string::npos;
            if (response && !noStore)
                cache->storeCachedResponse(
                    std::make_shared<CachedURLResponse>(*response, Data::fromString(transfer.collected)),
                    transfer.task->originalRequest());
        }
        if (transfer.task->kind() == URLSessionTaskKind::Download && transfer.download) {
            std::fclose(transfer.download);
            transfer.download = nullptr;
            // The file lives until the delegate has seen it.
            std::string path = std::move(transfer.downloadPath);
            transfer.downloadPath.clear();
            post(transfer.task, [path](URLSessionDelegate& d, URLSession& s, URLSessionTask& t) {
                d.URLSessionDidFinishDownloadingToURL(s, t, path);
            });
            delegateQueue->async([path] { std::remove(path.c_str()); });
        }
    }
    complete(transfer.task, error);
}

void URLSession::Engine::begin(const URLSessionTaskPtr& task)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->task = task;
    transfer->engine = this;
    transfer->lastActivity = Clock::current()->now();
    const URLRequest& request = task->originalRequest();
    transfer->url = request.url().absoluteString();
    const std::string& scheme = request.url().scheme();
    if (scheme != "http" && scheme != "https") {
        complete(task, URLErrorWithCode(kURLErrorUnsupportedURL, transfer->url));
        return;
    }
    // As on the platform, a request started while the host cannot be reached fails at once.
    if (!(reachabilityProvider()->flagsForHost(request.url().host()) & kReachabilityFlagsReachable)) {
        complete(task, URLErrorWithCode(kURLErrorNotConnectedToInternet, transfer->url));
        return;
    }
    if (task->kind() == URLSessionTaskKind::Download) {
        ErrorPtr error;
        transfer->downloadPath = FileManager::defaultManager()->makeTemporaryFile("download-", "", &error);
        if (!transfer->downloadPath.empty())
            transfer->download = std::fopen(transfer->downloadPath.c_str(), "wb");
        if (!transfer->download) {
            complete(task, URLErrorWithCode(kURLErrorCannotCreateFile, transfer->url));
            return;
        }
    }
    auto& body = task->body_;
    bool cacheable = cache && task->kind() == URLSessionTaskKind::Data && !body && request.HTTPMethod() == "GET";
    if (cacheable && request.cachePolicy() == URLRequestCachePolicy::UseProtocolCachePolicy &&
        answeredFromCache(task, request))
        return;
    transfer->collect = cacheable;
    if (body && !body->filePath.empty() && !body->file) {
        body->file = std::fopen(body->filePath.c_str(), "rb");
        if (!body->file) {
            complete(task, URLErrorWithCode(kURLErrorFileDoesNotExist, transfer->url));
            return;
        }
        std::fseek(body->file, 0, SEEK_END);
        body->length = std::ftell(body->file);
        std::fseek(body->file, 0, SEEK_SET);
    }
    if (body && body->stream)
        body->stream->open();

    CURL* curl = curl_easy_init();
    transfer->curl = curl;
    if (!curl) {
        complete(task, URLErrorWithCode(kURLErrorUnknown, transfer->url));
        return;
    }
    addHeaders(*transfer, request);
    setConnectionOptions(curl, *transfer);
    setLimits(curl, *transfer, *task, request);
    setMethodAndBody(curl, *transfer, *task, request);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, transfer->headerList);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Transfer::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Transfer::onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, transfer.get());
    curl_multi_add_handle(multi, curl);
    live.emplace(curl, std::move(transfer));
}

// Whether a cacheable request was answered, and its task completed, from the cache.
bool URLSession::Engine::answeredFromCache(const URLSessionTaskPtr& task, const URLRequest& request)
{
    // A fresh stored answer is given as the server's; a reload never looks here.
    if (auto cached = cache->cachedResponseForRequest(request); cached && cached->isFresh()) {
        {
            std::lock_guard lock(task->mutex_);
            task->response_ = cached->response();
            task->received_ = std::int64_t(cached->data().length());
            task->expectedReceive_ = cached->response().expectedContentLength();
        }
        post(task, [cached](URLSessionDelegate& d, URLSession& s, URLSessionTask& t) {
            d.URLSessionDidReceiveResponse(s, t, cached->response());
            if (!cached->data().empty())
                d.URLSessionDidReceiveData(s, t, cached->data());
        });
        complete(task, nullptr);
        return true;
    }
    return false;
}

void URLSession::Engine::addHeaders(Transfer& transfer, const URLRequest& request)
{
    // The request's own fields go out in the order it set them, then the session's that it did not set.
    const HTTPHeaderFields& own = request.allHTTPHeaderFields();
    for (const auto& [name, value] : request.orderedHTTPHeaderFields())
        transfer.headerList = curl_slist_append(transfer.headerList, (name + ": " + value).c_str());
    for (const auto& [name, value] : additionalHeaders)
        if (!own.count(name))
            transfer.headerList = curl_slist_append(transfer.headerList, (name + ": " + value).c_str());
}

// Where the transfer goes and how: its URL, the protocols it and its redirects may use, and TLS.
void URLSession::Engine::setConnectionOptions(CURL* curl, Transfer& transfer)
{
    curl_easy_setopt(curl, CURLOPT_URL, transfer.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    transfer.secureOnly = transfer.url.size() >= 6 && strncasecmp(transfer.url.c_str(), "https:", 6) == 0;
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, transfer.secureOnly ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 16L);
    // Custom headers such as Authorization stay with the origin they were meant for.
    curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    // Peers are always verified.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (std::string ca = certificateAuthorityFile(); !ca.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, Transfer::onSSLContext);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
}

// The session's bounds on the answer's length, inflation, speed and time, by what the task carries.
void URLSession::Engine::setLimits(CURL* curl, Transfer& transfer, const URLSessionTask& task,
                                   const URLRequest& request)
{
    URLSessionTransferLimits bounds;
    {
        std::lock_guard lock(mutex);
        bounds = limits;
    }
    const bool toFile = task.kind() == URLSessionTaskKind::Download;
    switch (toFile ? URLAnswerKind::Other : request.answerKind()) {
    case URLAnswerKind::Listing:
        transfer.maximumLength = bounds.maximumListingLength;
        break;
    case URLAnswerKind::Picture:
        transfer.maximumLength = bounds.maximumPictureLength;
        break;
    case URLAnswerKind::Other:
        transfer.maximumLength = toFile ? bounds.maximumFileLength : bounds.maximumInMemoryLength;
        break;
    }
    transfer.maximumInflationRatio = bounds.maximumInflationRatio;
    transfer.inflationAllowance = bounds.inflationAllowance;
    // A declared length over the bound is refused before the body comes.
    if (transfer.maximumLength > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(transfer.maximumLength));
    if (bounds.lowSpeedLimit > 0 && bounds.lowSpeedTime > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, bounds.lowSpeedLimit);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, bounds.lowSpeedTime);
    }
    const bool carriesFile = task.kind() != URLSessionTaskKind::Data;
    if (double deadline = carriesFile ? bounds.fileTransferDeadline : bounds.inMemoryDeadline; deadline > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(deadline * 1000));
    if (request.cookieHandling() == HTTPCookieHandling::Handle) {
        curl_easy_setopt(curl, CURLOPT_SHARE, HTTPCookieStorage::sharedHTTPCookieStorage().shareHandle());
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    }
}

// The method, and the body a task that sends one reads from.
void URLSession::Engine::setMethodAndBody(CURL* curl, Transfer& transfer, URLSessionTask& task,
                                          const URLRequest& request)
{
    auto& body = task.body_;
    const std::string& method = request.HTTPMethod();
    if (body) {
        transfer.headerList = curl_slist_append(transfer.headerList, "Expect:");
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        if (body->data)
            body->length = std::int64_t(body->data->length());
        // A stream whose length the request announces goes out with it, not chunked beside it.
        else if (body->stream && body->length < 0)
            if (auto announced = request.valueForHTTPHeaderField("Content-Length"))
                body->length = std::atoll(announced->c_str());
        if (body->length >= 0)
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(body->length));
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, Transfer::onRead);
        curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, Transfer::onSeek);
        curl_easy_setopt(curl, CURLOPT_SEEKDATA, &transfer);
        std::lock_guard lock(task.mutex_);
        task.expectedSend_ = body->length;
    }
    if (method == "HEAD")
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    else if (method != "GET" || body)
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
}

void URLSession::Engine::run()
{
    for (;;) {
        std::vector<URLSessionTaskPtr> starting;
        std::vector<URLSessionTaskPtr> cancelling;
        {
            std::lock_guard lock(mutex);
            if (stopping)
                break;
            starting.swap(toStart);
            cancelling.swap(toCancel);
        }
        startTasks(starting);
        cancelTasks(cancelling);
        int running = 0;
        curl_multi_perform(multi, &running);
        finishDoneTransfers();
        timeOutIdleTransfers();
        {
            std::lock_guard lock(mutex);
            if (!toStart.empty() || !toCancel.empty())
                continue;
            if (invalidateWhenIdle && live.empty() && !invalidated) {
                invalidated = true;
                std::weak_ptr<URLSession> weakSession = session;
                std::weak_ptr<URLSessionDelegate> weakDelegate = delegate;
                delegateQueue->async([weakSession, weakDelegate, held = std::move(keepAlive)] {
                    auto s = weakSession.lock();
                    auto d = weakDelegate.lock();
                    if (s && d)
                        d->URLSessionDidBecomeInvalidWithError(*s, nullptr);
                    if (held)
                        held->reset();
                    // The last reference may go with `s`, here on the delegate queue.
                });
            }
        }
        curl_multi_poll(multi, nullptr, 0, live.empty() ? kIdlePollMilliseconds : kPollMilliseconds, nullptr);
    }
    dropEverything();
}

// Tasks cancelled before their turn end at once; the rest begin.
void URLSession::Engine::startTasks(const std::vector<URLSessionTaskPtr>& starting)
{
    for (auto& task : starting) {
        if (task->state() == URLSessionTaskState::Canceling)
            complete(task, URLErrorWithCode(kURLErrorCancelled, task->originalRequest().url().absoluteString()));
        else
            begin(task);
    }
}

// Each task asked to cancel ends cancelled; a null task stands for every live one.
void URLSession::Engine::cancelTasks(const std::vector<URLSessionTaskPtr>& cancelling)
{
    for (auto& task : cancelling) {
        if (!task) {
            for (auto& [curl, transfer] : live) {
                curl_multi_remove_handle(multi, curl);
                complete(transfer->task, URLErrorWithCode(kURLErrorCancelled, transfer->url));
            }
            live.clear();
            continue;
        }
        for (auto it = live.begin(); it != live.end(); ++it) {
            if (it->second->task == task) {
                curl_multi_remove_handle(multi, it->first);
                auto transfer = std::move(it->second);
                live.erase(it);
                complete(task, URLErrorWithCode(kURLErrorCancelled, transfer->url));
                break;
            }
        }
    }
}

// Each transfer curl reports done finishes, its failure told in the session's own codes.
void URLSession::Engine::finishDoneTransfers()
{
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* curl = message->easy_handle;
        CURLcode result = message->data.result;
        curl_multi_remove_handle(multi, curl);
        auto it = live.find(curl);
        if (it == live.end())
            continue;
        auto transfer = std::move(it->second);
        live.erase(it);
        ErrorPtr error;
        if (result != CURLE_OK) {
            long code = URLErrorCodeForCurlCode(result);
            if (transfer->tooLarge)
                code = kURLErrorDataLengthExceedsMaximum;
            else if (transfer->bodyFailed && transfer->task->kind() == URLSessionTaskKind::Download)
                code = kURLErrorCannotWriteToFile;
            if (transfer->trustRefused)
                code = kURLErrorCancelled;
            // An https address itself is supported, so only a redirect off https can be refused so.
            if (result == CURLE_UNSUPPORTED_PROTOCOL && transfer->secureOnly)
                code = kURLErrorAppTransportSecurityRequiresSecureConnection;
            error = URLErrorWithCode(code, transfer->url);
        }
        finish(*transfer, error);
    }
}

// Idle time-outs run on the process clock.
void URLSession::Engine::timeOutIdleTransfers()
{
    Clock::TimePoint now = Clock::current()->now();
    for (auto it = live.begin(); it != live.end();) {
        double timeout = it->second->task->originalRequest().timeoutInterval();
        if (timeout > 0 && now - it->second->lastActivity > std::chrono::duration<double>(timeout)) {
            curl_multi_remove_handle(multi, it->first);
            auto transfer = std::move(it->second);
            it = live.erase(it);
            complete(transfer->task, URLErrorWithCode(kURLErrorTimedOut, transfer->url));
        } else {
            ++it;
        }
    }
}

// The session is going away: what still runs is dropped, and its delegate hears nothing more.
void URLSession::Engine::dropEverything()
{
    for (auto& [curl, transfer] : live) {
        curl_multi_remove_handle(multi, curl);
        complete(transfer->task, URLErrorWithCode(kURLErrorCancelled, transfer->url));
    }
    live.clear();
    for (auto& task : toStart)
        complete(task, URLErrorWithCode(kURLErrorCancelled, task->originalRequest().url().absoluteString()));
    toStart.clear();
}

URLSessionTaskState URLSessionTask::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

std::optional<HTTPURLResponse> URLSessionTask::response() const
{
    std::lock_guard lock(mutex_);
    return response_;
}

ErrorPtr URLSessionTask::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

std::int64_t URLSessionTask::countOfBytesReceived() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::int64_t URLSessionTask::countOfBytesSent() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

std::int64_t URLSessionTask::countOfBytesExpectedToReceive() const
{
    std::lock_guard lock(mutex_);
    return expectedReceive_;
}

std::int64_t URLSessionTask::countOfBytesExpectedToSend() const
{
    std::lock_guard lock(mutex_);
    return expectedSend_;
}

void URLSessionTask::resume()
{
    auto session = session_.lock();
    {
        std::lock_guard lock(mutex_);
        if (state_ != URLSessionTaskState::Suspended)
            return;
        state_ = URLSessionTaskState::Running;
    }
    if (session)
        session->start(shared_from_this());
}

void URLSessionTask::cancel()
{
    auto session = session_.lock();
    bool wasSuspended;
    {
        std::lock_guard lock(mutex_);
        if (state_ == URLSessionTaskState::Completed || state_ == URLSessionTaskState::Canceling)
            return;
        wasSuspended = state_ == URLSessionTaskState::Suspended;
        state_ = URLSessionTaskState::Canceling;
    }
    if (!session)
        return;
    auto& engine = *session->engine_;
    std::lock_guard lock(engine.mutex);
    // A task never resumed goes through the start list, which completes it as cancelled.
    (wasSuspended ? engine.toStart : engine.toCancel).push_back(shared_from_this());
    if (wasSuspended)
        ++*engine.activeTasks;
    engine.wake();
}

std::shared_ptr<URLSession> URLSession::sessionWithConfiguration(URLSessionConfiguration configuration,
                                                                 std::weak_ptr<URLSessionDelegate> delegate,
                                                                 dispatch::QueuePtr delegateQueue)
{
    initializeCurlOnce();
    std::shared_ptr<URLSession> session(new URLSession());
    session->configuration_ = std::move(configuration);
    session->delegate_ = delegate;
    session->delegateQueue_ =
        delegateQueue ? std::move(delegateQueue) : dispatch::createSerialQueue("com.pelloc.net.session-delegate");
    auto engine = std::make_shared<Engine>();
    engine->session = session;
    engine->delegate = delegate;
    engine->delegateQueue = session->delegateQueue_;
    engine->additionalHeaders = session->configuration_.HTTPAdditionalHeaders();
    engine->cache = session->configuration_.URLCache();
    engine->limits = session->configuration_.transferLimits();
    engine->multi = curl_multi_init();
    curl_multi_setopt(engine->multi, CURLMOPT_MAX_HOST_CONNECTIONS,
                      session->configuration_.HTTPMaximumConnectionsPerHost());
    engine->thread = std::thread([raw = engine.get()] { raw->run(); });
    session->engine_ = engine;
    return session;
}

URLSession::~URLSession()
{
    if (!engine_)
        return;
    {
        std::lock_guard lock(engine_->mutex);
        engine_->stopping = true;
    }
    engine_->abandonPendingCall();
    engine_->wake();
    // The engine thread holds no strong reference to the session, so it is never the one ending here.
    auto engine = engine_;
    if (engine->thread.joinable())
        engine->thread.join();
    curl_multi_cleanup(engine->multi);
    engine->multi = nullptr;
}

URLSessionTaskPtr URLSession::makeTask(URLSessionTaskKind kind, const URLRequest& request)
{
    URLSessionTaskPtr task(new URLSessionTask());
    task->identifier_ = gNextTaskIdentifier++;
    task->kind_ = kind;
    task->request_ = request;
    task->session_ = weak_from_this();
    if (request.HTTPBodyStream()) {
        task->body_ = std::make_shared<URLSessionTask::Body>();
        task->body_->stream = request.HTTPBodyStream();
    } else if (request.HTTPBody()) {
        task->body_ = std::make_shared<URLSessionTask::Body>();
        task->body_->data = request.HTTPBody();
    }
    return task;
}

URLSessionTaskPtr URLSession::dataTaskWithRequest(const URLRequest& request)
{
    return makeTask(URLSessionTaskKind::Data, request);
}

URLSessionTaskPtr URLSession::downloadTaskWithRequest(const URLRequest& request)
{
    return makeTask(URLSessionTaskKind::Download, request);
}

URLSessionTaskPtr URLSession::uploadTaskWithRequest(const URLRequest& request, const std::string& fromFile,
                                                    URLSessionUploadFile file)
{
    auto task = makeTask(URLSessionTaskKind::Upload, request);
    task->body_ = std::make_shared<URLSessionTask::Body>();
    task->body_->filePath = fromFile;
    task->body_->fileAfterwards = file;
    return task;
}

URLSessionTaskPtr URLSession::uploadTaskWithStreamedRequest(const URLRequest& request)
{
    auto task = makeTask(URLSessionTaskKind::Upload, request);
    if (!task->body_) {
        task->body_ = std::make_shared<URLSessionTask::Body>();
        task->body_->data = Data();
    }
    return task;
}

void URLSession::start(const URLSessionTaskPtr& task)
{
    std::lock_guard lock(engine_->mutex);
    if (engine_->invalidateWhenIdle) {
        // An invalidated session starts nothing new.
        engine_->toStart.push_back(task);
        std::lock_guard taskLock(task->mutex_);
        task->state_ = URLSessionTaskState::Canceling;
    } else {
        engine_->toStart.push_back(task);
    }
    ++*engine_->activeTasks;
    engine_->wake();
}

void URLSession::invalidateAndCancel()
{
    std::lock_guard lock(engine_->mutex);
    if (!engine_->invalidateWhenIdle)
        engine_->keepAlive = std::make_shared<std::shared_ptr<URLSession>>(shared_from_this());
    engine_->invalidateWhenIdle = true;
    // Live transfers are only known to the I/O thread; it cancels what it holds when told.
    for (auto& task : engine_->toStart) {
        std::lock_guard taskLock(task->mutex_);
        task->state_ = URLSessionTaskState::Canceling;
    }
    engine_->toCancel.push_back(nullptr);
    engine_->wake();
}

void URLSession::finishTasksAndInvalidate()
{
    // Tasks already started run to their end; the session starts nothing new and then invalidates.
    std::lock_guard lock(engine_->mutex);
    if (!engine_->invalidateWhenIdle)
        engine_->keepAlive = std::make_shared<std::shared_ptr<URLSession>>(shared_from_this());
    engine_->invalidateWhenIdle = true;
    engine_->wake();
}

bool URLSession::isInvalidated() const
{
    std::lock_guard lock(engine_->mutex);
    return engine_->invalidateWhenIdle;
}

std::size_t URLSession::activeTaskCount() const
{
    return *engine_->activeTasks;
}

URLSessionTransferLimits URLSession::transferLimits() const
{
    std::lock_guard lock(engine_->mutex);
    return engine_->limits;
}

void URLSession::setTransferLimits(URLSessionTransferLimits limits)
{
    std::lock_guard lock(engine_->mutex);
    engine_->limits = limits;
}

} // namespace ns

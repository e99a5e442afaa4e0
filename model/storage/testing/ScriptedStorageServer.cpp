/*
 * Runs an HTTP server inside the test process that records each request and answers it from what
 * the test has set up. One handler serves all methods and paths: it asks the first hook, then
 * answer(), which tries video metadata, renditions, one-time answers, routes, queued answers and
 * the optional store in that order, and ends with 404. The store keeps files and directories by
 * path, with ids, etags and revisions that move on every change. Server threads and the test share
 * this state under mutex_, and arrived_ wakes those who wait for a change. Methods ending in
 * Locked, and the store's private helpers, expect the caller to hold the lock.
 */
#include "model/storage/testing/ScriptedStorageServer.h"

#include "platform/net/testing/TestServer.h"
#include "platform/security/Digest.h"

#include "platform/foundation/text/Data.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/ImageIO.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <ctime>

namespace voruza::testing {

namespace {

// The cast is needed because tolower is undefined for negative values, which a plain char above
// 127 can have.
std::string lower(std::string text)
{
    for (char& c : text) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The pool that handles the server's connections, one task a connection, telling the server when it takes one
// and closes it and when the listening socket had nothing to accept.
class ObservedConnectionQueue : public httplib::TaskQueue {
public:
    ObservedConnectionQueue(std::function<void()> opened, std::function<void()> closed, std::function<void()> idle)
        : opened_(std::move(opened)), closed_(std::move(closed)), idle_(std::move(idle)),
          pool_(CPPHTTPLIB_THREAD_POOL_COUNT)
    {
    }

    void enqueue(std::function<void()> connection) override
    {
        // Counted before the task is handed to the pool, so a connection still waiting for a free
        // thread is already open. It counts as closed only after its last request has been served.
        opened_();
        pool_.enqueue([this, connection = std::move(connection)] {
            connection();
            closed_();
        });
    }
    void shutdown() override { pool_.shutdown(); }
    void on_idle() override { idle_(); }

private:
    std::function<void()> opened_;
    std::function<void()> closed_;
    std::function<void()> idle_;
    httplib::ThreadPool pool_;
};

// The service's checksums, like the client's, are the Base64 text of the MD5 digest.
std::string base64MD5(const std::string& body)
{
    // The raw 16 bytes are encoded, not their hex text, which gives 24 characters.
    const auto digest = sec::md5(body);
    return ns::Data(digest.data(), digest.size()).base64EncodedString();
}

} // namespace

std::optional<std::string> RecordedRequest::header(const std::string& lowerCaseName) const
{
    // The handler stores names in lower case, so a lookup for "ETag" finds nothing while "etag"
    // does.
    auto it = headers.find(lowerCaseName);
    return it == headers.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::map<std::string, std::string> RecordedRequest::queryPairs() const
{
    // "start=5&order=desc&flag" gives start 5, order desc and flag with an empty value. Values
    // keep their percent escapes, and a repeated name keeps its last value.
    std::map<std::string, std::string> pairs;
    std::size_t start = 0;
    while (start < query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string pair = query.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (!pair.empty()) {
            pairs[pair.substr(0, equals)] = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
        }
        // After the last pair, end is the query's size, so start passes it and the loop ends.
        start = end + 1;
    }
    return pairs;
}

StorageAnswer StorageAnswer::accepted(const std::string& statusHref, std::optional<int> retryAfter)
{
    // The first half of an asynchronous job: 202 and the address to poll. The address goes into
    // the JSON unescaped, so it must not contain quotes or backslashes.
    StorageAnswer answer;
    answer.status = 202;
    answer.body = "{\"href\":\"" + statusHref + "\"}";
    if (retryAfter) {
        answer.headers["Retry-After"] = std::to_string(*retryAfter);
    }
    return answer;
}

StorageAnswer StorageAnswer::finalMessage(const std::string& statusLine,
                                          const std::vector<std::pair<std::string, std::string>>& headers,
                                          const std::string& body)
{
    // Packs a whole HTTP response as text into the body of another answer, as a poll reports a
    // finished job: "HTTP/1.1 201 Done", a line for each header, an empty line, then the body.
    // Without the empty line the body would read as a header.
    StorageAnswer answer;
    answer.contentType = "application/http";
    answer.body = statusLine + "\r\n";
    for (const auto& [name, value] : headers) {
        answer.body += name + ": " + value + "\r\n";
    }
    answer.body += "\r\n" + body;
    return answer;
}

StorageAnswer StorageAnswer::dropped()
{
    StorageAnswer answer;
    // JSON that breaks off in the middle. The flag makes the handler promise more bytes than it
    // sends.
    answer.body = "{\"partial\":";
    answer.dropsConnection = true;
    return answer;
}

ScriptedStorageServer::ScriptedStorageServer() : server_(std::make_unique<TestServer>())
{
    // Runs on a pool thread, possibly several at once, so it touches shared members only in the
    // short locked blocks.
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest recorded;
        recorded.method = req.method;
        // Taken from the raw target: "/a%20b?x=1" gives the path "/a%20b", escapes kept, and the
        // query "x=1".
        recorded.path = req.target.substr(0, req.target.find('?'));
        if (const auto q = req.target.find('?'); q != std::string::npos) {
            recorded.query = req.target.substr(q + 1);
        }
        for (const auto& [name, value] : req.headers) {
            recorded.headers[lower(name)] = value;
        }
        recorded.body = req.body;
        recorded.time = ns::Clock::current()->now();
        {
            std::lock_guard lock(mutex_);
            // Keeps the highest number of requests seen at once. A held request counts, since it
            // is entered here before answer() makes it wait.
            maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
        }
        FirstAnswer first;
        {
            std::lock_guard lock(mutex_);
            // Copied under the lock and called without it. The hook may therefore call this
            // server's own methods, which would otherwise block on mutex_.
            first = first_;
        }
        std::optional<StorageAnswer> early = first ? first(recorded) : std::nullopt;
        // An answer from the hook skips answer() altogether, with its holds, scripted answers and
        // store.
        StorageAnswer answer = early ? std::move(*early) : this->answer(recorded);
        Observer observer;
        {
            std::lock_guard lock(mutex_);
            --inFlight_;
            // Emptied only now, because the store needed the body to answer an upload.
            if (!recordsBodies_) {
                recorded.body.clear();
            }
            recorded.status = answer.status;
            recorded.dropped = answer.dropsConnection;
            // A request is listed once its answer is chosen, so a test that sees it here also sees
            // its effect on the store. The response itself has not been sent yet.
            requests_.push_back(recorded);
            observer = observer_;
            arrived_.notify_all();
        }
        // Called outside the lock for the same reason as the hook.
        if (observer) {
            observer(recorded);
        }
        res.status = answer.status;
        for (const auto& [name, value] : answer.headers) {
            res.set_header(name, value);
        }
        if (answer.dropsConnection) {
            // A length the body never reaches: the provider's refusal after the first bytes closes the socket.
            auto sent = std::make_shared<bool>(false);
            // With the 11 bytes of dropped(), 1035 are announced. The first call sends the 11 and
            // the second returns false. The flag is shared because the provider may be copied, and
            // each copy must know that the body went out.
            res.set_content_provider(answer.body.size() + 1024, answer.contentType,
                                     [body = answer.body, sent](size_t, size_t, httplib::DataSink& sink) {
                                         if (*sent) {
                                             return false;
                                         }
                                         *sent = true;
                                         sink.write(body.data(), body.size());
                                         return true;
                                     });
        } else if (!answer.body.empty()) {
            // An empty body is left unset, so such an answer carries no content type either.
            res.set_content(answer.body, answer.contentType);
        }
    };
    const char* any = R"(/.*)";
    // The library passes HEAD requests to the GET handlers and leaves the method as "HEAD", so
    // HEAD needs no line of its own.
    server_->server.Get(any, handler);
    server_->server.Put(any, handler);
    server_->server.Post(any, handler);
    server_->server.Delete(any, handler);
    server_->server.Patch(any, handler);
    server_->server.Options(any, handler);
    // The listening socket is looked at every 10 ms, and a look that finds nothing to accept is counted: after
    // it, every connection a client that has ended made is one the server took (waitUntilQuiet).
    server_->server.set_idle_interval(0, 10000);
    // The library takes ownership of the queue returned here. Its three callbacks run on server
    // threads and therefore take the lock.
    server_->server.new_task_queue = [this] {
        return new ObservedConnectionQueue(
            [this] {
                std::lock_guard lock(mutex_);
                ++openConnections_;
            },
            [this] {
                // Waiters are woken when the count falls, not when it rises, because
                // waitUntilQuiet waits for 0.
                std::lock_guard lock(mutex_);
                --openConnections_;
                arrived_.notify_all();
            },
            [this] {
                std::lock_guard lock(mutex_);
                ++idleLooks_;
                arrived_.notify_all();
            });
    };
    // Comes last, once the handlers and the queue factory are in place.
    server_->start();
}

ScriptedStorageServer::~ScriptedStorageServer()
{
    // A held request occupies a pool thread, and stopping waits for those threads. Without the
    // release first, the destructor would never return.
    releaseHeld();
    server_->stop();
}

int ScriptedStorageServer::port() const
{
    return server_->port;
}

std::string ScriptedStorageServer::baseURL(const std::string& path) const
{
    // Puts exactly one slash between host and path: "a/b" and "/a/b" give the same URL.
    return server_->url("/" + (path.rfind('/', 0) == 0 ? path.substr(1) : path));
}

void ScriptedStorageServer::on(const std::string& method, const std::string& path, StorageAnswer answer)
{
    on(method, path, std::vector<StorageAnswer>{std::move(answer)});
}

void ScriptedStorageServer::on(const std::string& method, const std::string& path, std::vector<StorageAnswer> answers)
{
    std::lock_guard lock(mutex_);
    auto& queue = queued_[{method, path}];
    // Adds to what is already queued for the method and path. With A and B queued the answers are
    // A, B, B and so on, as the last one stays.
    queue.insert(queue.end(), answers.begin(), answers.end());
}

void ScriptedStorageServer::route(const std::string& method, const std::string& path, Route handler)
{
    std::lock_guard lock(mutex_);
    // Replaces an earlier route for the same method and path, and goes before anything queued
    // there.
    routes_[{method, path}] = std::move(handler);
}

void ScriptedStorageServer::answerFirst(FirstAnswer first)
{
    // An empty function switches the hook off again.
    std::lock_guard lock(mutex_);
    first_ = std::move(first);
}

void ScriptedStorageServer::observeRequests(Observer observer)
{
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void ScriptedStorageServer::serveFile(const std::string& path, const std::string& body, const std::string& etag,
                                      const std::string& contentType)
{
    StorageAnswer answer;
    answer.body = body;
    answer.contentType = contentType;
    answer.headers["ETag"] = etag;
    // Answers are looked up by method as well as path, so HEAD has to be scripted next to GET.
    on("GET", path, answer);
    on("HEAD", path, answer);
}

void ScriptedStorageServer::serveDirectory(const std::string& path, std::vector<DirectoryPage> pages)
{
    // The pages are captured by value, because the route runs on server threads after this call
    // has returned.
    route("GET", path, [pages](const RecordedRequest& request) {
        const auto query = request.queryPairs();
        const auto start = query.find("start");
        std::size_t index = 0;
        if (start != query.end()) {
            // Starts out of range, so a start that no page announced stays there and gets 404.
            // With two pages, the first announcing "p2", no start gives page 0, "p2" gives page 1,
            // and "x" gives index 2, which does not exist.
            index = pages.size();
            // The last page is left out, as no page follows it.
            for (std::size_t i = 0; i + 1 < pages.size(); ++i) {
                if (pages[i].nextStart == start->second) {
                    index = i + 1;
                }
            }
        }
        StorageAnswer answer;
        if (index >= pages.size()) {
            answer.status = 404;
            answer.body = R"({"reason":"no such page"})";
            return answer;
        }
        const DirectoryPage& page = pages[index];
        if (page.etag) {
            answer.headers["ETag"] = *page.etag;
            // Only the first page can be answered as unchanged. Later pages are sent in full even
            // when the etag matches.
            if (index == 0 && request.header("if-none-match") == page.etag) {
                answer.status = 304;
                return answer;
            }
        }
        if (page.nextStart) {
            answer.headers["X-Children-Next-Start"] = *page.nextStart;
        }
        answer.body = page.body;
        return answer;
    });
}

void ScriptedStorageServer::acceptJob(const std::string& method, const std::string& path, const std::string& statusPath,
                                      std::optional<int> retryAfter, std::vector<StorageAnswer> polls)
{
    // The request itself gets 202, and the polls of the status path then get the given answers in
    // turn, the last one repeating.
    on(method, path, StorageAnswer::accepted(statusPath, retryAfter));
    on("GET", statusPath, std::move(polls));
}

namespace {

// A stored item's key: the path without trailing "/" and without a ";version=" pin.
std::string storeKey(std::string path)
{
    // Everything from the pin to the end is cut, so "/assets/kit/a;version=3" becomes
    // "/assets/kit/a". The path "/" alone keeps its slash.
    if (const auto pin = path.find(";version="); pin != std::string::npos) {
        path.erase(pin);
    }
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string percentDecoded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "%20" becomes a space. A percent sign without two hex digits after it, as in "100%", is
        // copied as it stands.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

void ScriptedStorageServer::serveRenditions(RenditionDrawer draw)
{
    // With this drawer set, the stored items are not looked at, and it wins over the other drawer
    // if both are set.
    std::lock_guard lock(mutex_);
    renditionDrawer_ = std::move(draw);
}

void ScriptedStorageServer::serveStoredRenditions(StoredRenditionDrawer draw)
{
    // This drawer is handed the bytes of the stored file, and an item the store lacks gets 404.
    std::lock_guard lock(mutex_);
    storedRenditionDrawer_ = std::move(draw);
}

void ScriptedStorageServer::failRenditions(std::uint64_t longestSide, int status)
{
    std::lock_guard lock(mutex_);
    // Applies to each later request for this size, not just the next. A request that names no size
    // is counted as size 0.
    failedRenditions_[longestSide] = status;
}

std::vector<RenditionRequest> ScriptedStorageServer::renditionRequests() const
{
    std::lock_guard lock(mutex_);
    return renditionRequests_;
}

StorageAnswer ScriptedStorageServer::answer(const RecordedRequest& request)
{
    // The lock is held from here on. Functions supplied by the test are copied out and called
    // after unlocking, so they can use this server, and a slow one does not stall other requests.
    std::unique_lock lock(mutex_);
    const std::pair<std::string, std::string> key{request.method, request.path};
    // Has to come before every lookup. Waiting gives up the lock, so the answer reflects what the
    // test set up while the request was held.
    waitWhileHeld(lock, request);
    if (request.method == "GET" &&
        request.header("accept") == std::string("application/vnd.voruza.qjv.videometadata")) {
        // Decoded, because the client may send the colon and slashes of the rendition part
        // escaped. An item without metadata falls through to the steps below.
        const std::string path = percentDecoded(request.path);
        if (const auto at = path.rfind("/:rendition"); at != std::string::npos) {
            if (auto found = videoMetadata_.find(storeKey(path.substr(0, at))); found != videoMetadata_.end()) {
                StorageAnswer answer;
                answer.body = found->second;
                answer.contentType = "application/vnd.voruza.qjv.videometadata";
                return answer;
            }
        }
    }
    if ((renditionDrawer_ || storedRenditionDrawer_) && request.method == "GET") {
        const std::string path = percentDecoded(request.path);
        if (const auto at = path.find("/:rendition"); at != std::string::npos) {
            // "/a.png/:rendition;size=256" asks for "/a.png" with a longest side of 256. The 6
            // below is the length of ";size=", and reading the number stops at the first character
            // that is not a digit.
            RenditionRequest asked{path.substr(0, at), 0, request.header("accept").value_or(std::string())};
            if (const auto size = path.find(";size=", at); size != std::string::npos)
                asked.longestSide = std::stoull(path.substr(size + 6));
            // Noted before the check for refusals, so refused sizes are listed too.
            renditionRequests_.push_back(asked);
            if (auto failed = failedRenditions_.find(asked.longestSide); failed != failedRenditions_.end()) {
                StorageAnswer refused;
                refused.status = failed->second;
                refused.body = R"({"reason":"cannot render"})";
                return refused;
            }
            StorageAnswer answer;
            if (!renditionDrawer_) {
                // Stored under the path as sent, still percent-encoded.
                const auto raw = request.path.find("/:rendition");
                const auto stored = files_.find(storeKey(request.path.substr(0, raw)));
                if (stored == files_.end()) {
                    answer.status = 404;
                    return answer;
                }
                // The bytes and the drawer are copied before unlocking, as another request may
                // replace or remove the file while the drawer works.
                const std::string body = stored->second.body;
                StoredRenditionDrawer draw = storedRenditionDrawer_;
                lock.unlock();
                answer.body = draw(body, asked.longestSide, asked.type);
                answer.contentType = asked.type;
                return answer;
            }
            RenditionDrawer draw = renditionDrawer_;
            lock.unlock();
            answer.body = draw(asked.longestSide, asked.type);
            answer.contentType = asked.type;
            return answer;
        }
    }
    if (auto it = once_.find(key); it != once_.end() && !it->second.empty()) {
        StorageAnswer answer = it->second.front();
        // Used up by one request. The next finds the route, the queue or the store again.
        it->second.erase(it->second.begin());
        return answer;
    }
    if (auto it = routes_.find(key); it != routes_.end()) {
        Route handler = it->second;
        // The iterator must not be used after this line, as the test may change the routes, hence
        // the copy above.
        lock.unlock();
        return handler(request);
    }
    if (auto it = queued_.find(key); it != queued_.end() && !it->second.empty()) {
        StorageAnswer answer = it->second.front();
        // The last answer is never removed, so a path once scripted with on() doesn't fall through
        // to the store.
        if (it->second.size() > 1) {
            it->second.erase(it->second.begin());
        }
        return answer;
    }
    if (storeEnabled_) {
        // Runs under the lock, so nothing below it may call a public method of this class that
        // locks again.
        return storeAnswer(request);
    }
    StorageAnswer missing;
    missing.status = 404;
    missing.body = R"({"reason":"not scripted"})";
    return missing;
}

// The store.

namespace {

constexpr const char kDirectoryType[] = "application/vnd.voruza.directory+json";

std::string parentKey(const std::string& key)
{
    // "/a/b/c" gives "/a/b", and "/a" gives an empty key, which ends the upward walk in
    // changedLocked.
    const auto slash = key.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : key.substr(0, slash);
}

StorageAnswer status(int code, const std::string& reason)
{
    StorageAnswer answer;
    answer.status = code;
    // The reason is inserted unescaped, so it must be plain text without quotes.
    answer.body = "{\"reason\":\"" + reason + "\"}";
    return answer;
}

} // namespace

void ScriptedStorageServer::enableStore()
{
    std::lock_guard lock(mutex_);
    storeEnabled_ = true;
}

void ScriptedStorageServer::setRecordsBodies(bool records)
{
    std::lock_guard lock(mutex_);
    recordsBodies_ = records;
}

void ScriptedStorageServer::answerCopies(std::optional<StorageAnswer> answer)
{
    std::lock_guard lock(mutex_);
    // While set, a copy request gets this answer and the store stays unchanged. An empty optional
    // brings real copies back.
    copyAnswer_ = std::move(answer);
}

void ScriptedStorageServer::setCopiesAccepted(bool accepted)
{
    std::lock_guard lock(mutex_);
    // When on, a copy is still carried out at once, but its outcome is told through a job the
    // client has to poll.
    copiesAccepted_ = accepted;
}

void ScriptedStorageServer::storeDirectory(const std::string& path)
{
    std::lock_guard lock(mutex_);
    directories_.insert(storeKey(path));
    // emplace leaves an existing id alone, so a directory stored again keeps its id, even after a
    // removal, which does not touch the ids.
    directoryIds_.emplace(storeKey(path), newIdLocked("dir"));
    changedLocked(storeKey(path));
}

void ScriptedStorageServer::storeFile(const std::string& path, const std::string& body, const std::string& etag)
{
    std::lock_guard lock(mutex_);
    // Replaces whatever was there: the given etag, version 1 and a new id. The revision of 0 is
    // filled in by changedLocked on the next line.
    files_[storeKey(path)] = StoredFile{body, etag, "application/octet-stream", 1, 0, newIdLocked("file"), {}};
    changedLocked(storeKey(path));
}

void ScriptedStorageServer::storeFile(const std::string& path, const std::string& body, const std::string& contentType,
                                      const std::string& metadataJSON)
{
    std::lock_guard lock(mutex_);
    const std::string etag = "e" + std::to_string(++nextEtag_);
    // New content keeps the file's id and counts a version, as an upload would.
    const auto existing = files_.find(storeKey(path));
    // Read before the entry is overwritten below. A file stored a second time this way keeps its
    // id and goes from version 1 to 2.
    const std::string id = existing == files_.end() ? newIdLocked("file") : existing->second.id;
    const long version = existing == files_.end() ? 1 : existing->second.version + 1;
    files_[storeKey(path)] = StoredFile{body, etag, contentType, version, 0, id, metadataJSON};
    changedLocked(storeKey(path));
}

void ScriptedStorageServer::serveVideoMetadata(const std::string& path, const std::string& body)
{
    std::lock_guard lock(mutex_);
    videoMetadata_[storeKey(path)] = body;
}

void ScriptedStorageServer::holdRequests(const std::string& method, const std::string& path)
{
    std::lock_guard lock(mutex_);
    // An earlier releaseHeld() leaves releasing_ set, and with it each new hold would end at once.
    releasing_ = false;
    heldPaths_.insert({method, path});
}

void ScriptedStorageServer::holdPuts(const std::string& path)
{
    holdRequests("PUT", path);
}

bool ScriptedStorageServer::waitForHeld(std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(mutex_);
    // held_ only ever rises, so count means all requests held so far, including those already
    // released. The result is false when the limit passes first.
    return arrived_.wait_for(lock, limit, [&] { return held_ >= count; });
}

void ScriptedStorageServer::holdRenditions()
{
    std::lock_guard lock(mutex_);
    releasing_ = false;
    holdRenditions_ = true;
}

void ScriptedStorageServer::releaseHeld()
{
    std::lock_guard lock(mutex_);
    // Clearing the holds lets later requests through, and the flag frees those already waiting.
    heldPaths_.clear();
    holdRenditions_ = false;
    releasing_ = true;
    arrived_.notify_all();
}

void ScriptedStorageServer::releaseHeld(const std::string& method, const std::string& path)
{
    std::lock_guard lock(mutex_);
    // The path must be written as it was for the hold, with its "*" if it had one. Requests under
    // another hold go on waiting.
    heldPaths_.erase({method, path});
    arrived_.notify_all();
}

void ScriptedStorageServer::waitWhileHeld(std::unique_lock<std::mutex>& lock, const RecordedRequest& request)
{
    const auto holds = [&] {
        if (holdRenditions_ && request.method == "GET" && request.path.find("/:rendition") != std::string::npos)
            return true;
        for (const auto& [method, held] : heldPaths_) {
            if (method != request.method)
                continue;
            if (held == request.path ||
                (!held.empty() && held.back() == '*' && request.path.rfind(held.substr(0, held.size() - 1), 0) == 0)) {
                return true;
            }
        }
        return false;
    };
    if (!holds()) {
        return;
    }
    // Counted and announced before waiting, which is what waitForHeld sees.
    ++held_;
    arrived_.notify_all();
    // A test may wait for the hold on the main loop, which hears of it from nothing else.
    ns::RunLoop::main().wakeUp();
    // The wait gives up mutex_, so other requests are answered and the test can call the release
    // methods meanwhile.
    arrived_.wait(lock, [&] { return releasing_ || !holds(); });
}

std::string ScriptedStorageServer::newIdLocked(const char* kind)
{
    // One counter serves all kinds, so ids read like "dir-1", "file-2" and never share a number.
    return std::string(kind) + "-" + std::to_string(++nextId_);
}

void ScriptedStorageServer::removeStoredDirectory(const std::string& path)
{
    std::lock_guard lock(mutex_);
    const std::string key = storeKey(path);
    for (auto it = files_.begin(); it != files_.end();) {
        // The slash in the prefix matters: removing "/assets/kit" must not take "/assets/kit2/a"
        // along.
        it = it->first.rfind(key + "/", 0) == 0 ? files_.erase(it) : std::next(it);
    }
    for (auto it = directories_.begin(); it != directories_.end();) {
        it = (*it == key || it->rfind(key + "/", 0) == 0) ? directories_.erase(it) : std::next(it);
    }
    // The directory is gone, so the change is noted from its parent upwards, and the parent's
    // listing gets a new etag.
    changedLocked(parentKey(key));
}

void ScriptedStorageServer::setListingPageSize(std::size_t pageSize)
{
    std::lock_guard lock(mutex_);
    // 0 puts all children on one page.
    pageSize_ = pageSize;
}

void ScriptedStorageServer::touchDirectory(const std::string& path)
{
    std::lock_guard lock(mutex_);
    // Moves the directory's etag and those of its parents without changing any content, so a
    // client's cached listing no longer matches.
    changedLocked(storeKey(path));
}

void ScriptedStorageServer::setCollaboration(const std::string& path, int collaboration)
{
    std::lock_guard lock(mutex_);
    // 0 lists nothing, 1 lists the directory as "outgoing" and any other value as "incoming".
    collaboration_[storeKey(path)] = collaboration;
    changedLocked(storeKey(path));
}

void ScriptedStorageServer::failOnce(const std::string& method, const std::string& path, StorageAnswer answer)
{
    std::lock_guard lock(mutex_);
    // Several answers for the same request are given one by one in the order they were added,
    // ahead of routes, queued answers and the store.
    once_[{method, path}].push_back(std::move(answer));
}

void ScriptedStorageServer::changedLocked(const std::string& key)
{
    // Each change takes the next number and hands it to the file and to every existing directory
    // above it. If change 7 touches "/assets/lib/a.png", the file's revision becomes 7 and the
    // listings of "/assets/lib" and "/assets" both get the etag "d7". A client can so find a deep
    // change by asking at the top.
    const long change = ++changes_;
    if (auto file = files_.find(key); file != files_.end()) {
        file->second.revision = change;
    }
    for (std::string k = key; !k.empty(); k = parentKey(k)) {
        if (directoryExists(k)) {
            revisions_[k] = change;
        }
    }
}

namespace {

// A listing date that moves one second with every change of the store.
std::string modifiedText(long revision)
{
    const std::time_t when = 1767225600 + revision; // 2026-01-01T00:00:00Z
    std::tm tm{};
    // The reentrant form is used because gmtime shares one result among all threads. Revision 61
    // gives 00:01:01 on that day.
    gmtime_r(&when, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// The name of a stored item: its last path component with the path's escapes decoded, as the service names it.
std::string lastComponent(const std::string& key)
{
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole key is the name.
    return percentDecoded(key.substr(key.rfind('/') + 1));
}

} // namespace

std::string ScriptedStorageServer::fileEntry(const std::string& key, const StoredFile& file) const
{
    nlohmann::json entry = {{"name", lastComponent(key)},  {"type", file.contentType},
                            {"etag", file.etag},           {"modified", modifiedText(file.revision)},
                            {"md5", base64MD5(file.body)}, {"size", file.body.size()}};
    if (!file.id.empty()) {
        entry["id"] = file.id;
    }
    // A stored picture's size, as storage lists it, read by the program's own decoders.
    if (file.contentType == "image/png" || file.contentType == "image/jpeg") {
        try {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.body.data());
            const cg::Image picture = cg::decodeImage(bytes, file.body.size());
            if (!picture.isNull()) {
                entry["width"] = picture.width();
                entry["height"] = picture.height();
            }
        } catch (const std::exception&) {
            // Bytes that only stand for a picture list no size, as storage lists none for them.
        }
    }
    if (!file.metadataJSON.empty()) {
        // Written last, so a member given by the test replaces a computed one of the same name,
        // such as "width". The text has to be valid JSON, as parse throws otherwise.
        const nlohmann::json metadata = nlohmann::json::parse(file.metadataJSON);
        for (const auto& [member, value] : metadata.items()) {
            entry[member] = value;
        }
    }
    return entry.dump();
}

StorageAnswer ScriptedStorageServer::listingAnswer(const RecordedRequest& request, const std::string& key)
{
    // A directory that no change has touched has revision 0 and the etag "d0".
    const long revision = revisions_.count(key) ? revisions_.at(key) : 0;
    const std::string etag = "d" + std::to_string(revision);
    const auto query = request.queryPairs();
    const auto start = query.find("start");
    StorageAnswer answer;
    answer.headers["ETag"] = etag;
    // A request for a later page is always answered in full, even when its etag still matches.
    if (start == query.end() && request.header("if-none-match") == etag) {
        answer.status = 304;
        return answer;
    }
    std::vector<std::pair<long, nlohmann::json>> children; // with the revision they sort by when asked to
    const std::string prefix = key + "/";
    for (const auto& dir : directories_) {
        // Direct children only: under "/assets/", "/assets/a" is listed and "/assets/a/b" is not,
        // because it has another slash after the prefix.
        if (dir.rfind(prefix, 0) == 0 && dir.find('/', prefix.size()) == std::string::npos) {
            const long r = revisions_.count(dir) ? revisions_.at(dir) : 0;
            nlohmann::json child = {{"name", lastComponent(dir)},
                                    {"type", kDirectoryType},
                                    {"etag", "d" + std::to_string(r)},
                                    {"modified", modifiedText(r)}};
            if (auto id = directoryIds_.find(dir); id != directoryIds_.end()) {
                child["id"] = id->second;
            }
            if (auto c = collaboration_.find(dir); c != collaboration_.end() && c->second != 0) {
                child["collaboration"] = c->second == 1 ? "outgoing" : "incoming";
            }
            children.emplace_back(r, child);
        }
    }
    for (const auto& [path, file] : files_) {
        if (path.rfind(prefix, 0) == 0 && path.find('/', prefix.size()) == std::string::npos) {
            // fileEntry returns text, so it is parsed again to become a member of the page.
            children.emplace_back(file.revision, nlohmann::json::parse(fileEntry(path, file)));
        }
    }
    // The query's sort: "orderby=modified" by modification, anything else by name; "order=desc" reversed.
    const bool byModified = query.count("orderby") && query.at("orderby") == "modified";
    const bool descending = query.count("order") && query.at("order") == "desc";
    std::stable_sort(children.begin(), children.end(), [&](const auto& a, const auto& b) {
        // Descending order swaps the operands instead of negating the result. Negation would call
        // equal items smaller than each other, which a sort does not allow. Equal items keep their
        // order either way.
        const bool before = byModified ? a.first < b.first : a.second["name"] < b.second["name"];
        const bool after = byModified ? b.first < a.first : b.second["name"] < a.second["name"];
        return descending ? after : before;
    });
    // The start is an index into the sorted children, the same number an earlier page gave out as
    // its next start.
    std::size_t first = start == query.end() ? 0 : std::stoul(start->second);
    std::size_t count = pageSize_ == 0 ? children.size() : pageSize_;
    // A "limit" the client sends wins over the store's own page size.
    if (auto limit = query.find("limit"); limit != query.end() && std::stoul(limit->second) > 0) {
        count = std::stoul(limit->second);
    }
    // Five children in pages of 2 end at 2, 4 and 5. The first two pages announce the next start,
    // the last does not. A start past the end gives an empty page.
    std::size_t end = std::min(children.size(), first + count);
    nlohmann::json page = nlohmann::json::array();
    for (std::size_t i = first; i < end; ++i) {
        page.push_back(children[i].second);
    }
    if (end < children.size()) {
        answer.headers["X-Children-Next-Start"] = std::to_string(end);
    }
    answer.contentType = kDirectoryType;
    answer.body = nlohmann::json{
        {"name", lastComponent(key)},
        {"etag", etag},
        {"modified", modifiedText(revision)},
        {"children",
         page}}.dump();
    return answer;
}

std::optional<std::string> ScriptedStorageServer::storedFile(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    auto it = files_.find(storeKey(path));
    // Hands out a copy of the bytes, or nothing if the path holds no file, so an empty file and an
    // absent one stay distinct.
    return it == files_.end() ? std::nullopt : std::optional<std::string>(it->second.body);
}

bool ScriptedStorageServer::storedDirectory(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    return directoryExists(storeKey(path));
}

std::size_t ScriptedStorageServer::maxInFlight() const
{
    std::lock_guard lock(mutex_);
    return maxInFlight_;
}

bool ScriptedStorageServer::directoryExists(const std::string& key) const
{
    // "/assets" exists without being stored, so a test can create directories right below it.
    return key == "/assets" || directories_.count(key) > 0;
}

StorageAnswer ScriptedStorageServer::storeFileAnswer(const RecordedRequest& request, const std::string& key,
                                                     const std::string& body, const std::string& contentType)
{
    // Uploads and copies share these rules. The parent must exist, as directories are never
    // created along the way.
    if (!directoryExists(parentKey(key))) {
        return status(404, "no parent directory");
    }
    const auto existing = files_.find(key);
    const std::optional<std::string> ifMatch = request.header("if-match");
    const std::optional<std::string> ifNoneMatch = request.header("if-none-match");
    // Without conditions, only a new file is accepted and an existing one gives 409.
    // "If-None-Match: *" gives 412 for an existing file.
    if (ifNoneMatch == std::string("*")) {
        if (existing != files_.end()) {
            return status(412, "exists");
        }
    } else if (!ifMatch && existing != files_.end()) {
        return status(409, "exists");
    }
    // If-Match needs an existing file, and then either "*" or its present etag. With etag "e3"
    // stored, "e2" gives 412.
    if (ifMatch && (existing == files_.end() || (*ifMatch != "*" && *ifMatch != existing->second.etag))) {
        return status(412, "precondition failed");
    }
    // The lookup creates an empty entry for a new path. Its empty etag is what marks it as
    // created, so this is read before the etag is set below.
    StoredFile& file = files_[key];
    const bool created = file.etag.empty();
    if (file.id.empty()) {
        file.id = newIdLocked("file");
    }
    file.body = body;
    file.contentType = contentType;
    // Every upload gets a new etag, even if the bytes are the same.
    file.etag = "e" + std::to_string(++nextEtag_);
    ++file.version;
    changedLocked(key);
    StorageAnswer answer;
    answer.status = created ? 201 : 200;
    answer.headers["ETag"] = file.etag;
    answer.headers["X-Latest-Version"] = std::to_string(file.version);
    answer.contentType = "application/vnd.voruza.file+json";
    answer.body =
        "{\"id\":\"" + file.id + "\",\"md5\":\"" + base64MD5(body) + "\",\"size\":" + std::to_string(body.size()) + "}";
    return answer;
}

StorageAnswer ScriptedStorageServer::storeAnswer(const RecordedRequest& request)
{
    const std::string key = storeKey(request.path);
    // Read from the raw path, because the key has already lost its trailing slash.
    const bool directoryRequest = request.path.size() > 1 && request.path.back() == '/';
    if (request.method == "PUT") {
        // A PUT with a Link header is a copy on the server: the content comes from the named
        // source and the request's own body is ignored.
        if (const auto link = request.header("link")) {
            if (copyAnswer_) {
                return *copyAnswer_;
            }
            // "<href>;rel=source": the href may be a full URL or a path of this server.
            std::string source = link->substr(link->find('<') + 1);
            source = source.substr(0, source.find('>'));
            if (const auto scheme = source.find("://"); scheme != std::string::npos) {
                const auto pathStart = source.find('/', scheme + 3);
                source = pathStart == std::string::npos ? "/" : source.substr(pathStart);
            }
            if (!source.empty() && source.front() != '/') {
                source.insert(source.begin(), '/');
            }
            const auto found = files_.find(storeKey(source));
            // The copy takes over the source's bytes and content type and obeys the same
            // conditions as an upload. It gets its own id and etag.
            StorageAnswer answer = found == files_.end()
                                       ? status(404, "no copy source")
                                       : storeFileAnswer(request, key, found->second.body, found->second.contentType);
            if (!copiesAccepted_) {
                return answer;
            }
            // The copy is already done or refused by now, and only the news of it is delayed. The
            // result is put into queued_ directly, because on() would try to take the lock that is
            // held here.
            const std::string job = "/jobs/" + std::to_string(++nextJob_);
            std::vector<std::pair<std::string, std::string>> headers(answer.headers.begin(), answer.headers.end());
            headers.emplace_back("Content-Type", answer.contentType);
            queued_[{"GET", job}] = {StorageAnswer::finalMessage("HTTP/1.1 " + std::to_string(answer.status) + " Done",
                                                                 headers, answer.body)};
            return StorageAnswer::accepted(job);
        }
        const std::string contentType = request.header("content-type").value_or(std::string());
        // A trailing slash, the directory type, or neither type nor body makes this a directory.
        // An empty upload that names another type is stored as a file.
        if (directoryRequest || contentType == kDirectoryType || (contentType.empty() && request.body.empty())) {
            if (!directoryExists(parentKey(key))) {
                return status(404, "no parent directory");
            }
            if (directoryExists(key)) {
                // An existing directory is left as it is in both cases, and with If-Match the
                // client is told that it was overwritten.
                return request.header("if-match") ? status(200, "overwritten") : status(409, "exists");
            }
            directories_.insert(key);
            directoryIds_.emplace(key, newIdLocked("dir"));
            changedLocked(key);
            return status(201, "created");
        }
        return storeFileAnswer(request, key, request.body, contentType);
    }
    if (request.method == "GET" || request.method == "HEAD") {
        // The 10 is the length of "/:metadata", so this holds only when the key ends with it. The
        // answer describes the file as a listing would, without its bytes.
        if (const auto at = key.rfind("/:metadata"); at != std::string::npos && at + 10 == key.size()) {
            const auto described = files_.find(key.substr(0, at));
            if (described == files_.end()) {
                return status(404, "not found");
            }
            StorageAnswer answer;
            answer.headers["ETag"] = described->second.etag;
            answer.headers["X-Latest-Version"] = std::to_string(described->second.version);
            answer.contentType = "application/vnd.voruza.file+json";
            answer.body = fileEntry(described->first, described->second);
            return answer;
        }
        // A file goes before a directory of the same key. "/assets" itself is not listed and ends
        // in the 404 below.
        if (files_.find(key) == files_.end() && directoryExists(key) && key != "/assets") {
            return listingAnswer(request, key);
        }
        const auto found = files_.find(key);
        if (found == files_.end()) {
            return status(404, "not found");
        }
        StorageAnswer answer;
        answer.headers["ETag"] = found->second.etag;
        answer.headers["X-Latest-Version"] = std::to_string(found->second.version);
        answer.headers["Content-MD5"] = base64MD5(found->second.body);
        // An unchanged file is answered without its body, but still with the etag, version and
        // checksum headers.
        if (request.header("if-none-match") == found->second.etag) {
            answer.status = 304;
            return answer;
        }
        answer.contentType = found->second.contentType;
        answer.body = found->second.body;
        return answer;
    }
    if (request.method == "DELETE") {
        // The parameter only has to be present, its value is not read. Without it a directory gets
        // 404, since just files are looked up below.
        if (request.queryPairs().count("recursive") && directoryExists(key)) {
            for (auto it = files_.begin(); it != files_.end();) {
                it = it->first.rfind(key + "/", 0) == 0 ? files_.erase(it) : std::next(it);
            }
            for (auto it = directories_.begin(); it != directories_.end();) {
                it = (*it == key || it->rfind(key + "/", 0) == 0) ? directories_.erase(it) : std::next(it);
            }
            changedLocked(parentKey(key));
            return status(200, "deleted");
        }
        const auto found = files_.find(key);
        if (found == files_.end()) {
            return status(404, "not found");
        }
        const std::optional<std::string> ifMatch = request.header("if-match");
        // Without If-Match, or with "*", the file is deleted whatever its etag is.
        if (ifMatch && *ifMatch != "*" && *ifMatch != found->second.etag) {
            return status(412, "precondition failed");
        }
        files_.erase(found);
        changedLocked(parentKey(key));
        return status(200, "deleted");
    }
    return status(405, "not allowed");
}

std::vector<RecordedRequest> ScriptedStorageServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::optional<RecordedRequest> ScriptedStorageServer::lastRequest() const
{
    std::lock_guard lock(mutex_);
    // The last one in the list is the last to be answered, which need not be the last to arrive
    // when several ran at once.
    return requests_.empty() ? std::nullopt : std::optional<RecordedRequest>(requests_.back());
}

std::vector<RecordedRequest> ScriptedStorageServer::requestsTo(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> matching;
    for (const auto& r : requests_) {
        // The path is compared exactly as sent, without the query: "/a" and "/a/" are different
        // here.
        if (r.path == path) {
            matching.push_back(r);
        }
    }
    return matching;
}

std::size_t ScriptedStorageServer::count() const
{
    std::lock_guard lock(mutex_);
    return requests_.size();
}

bool ScriptedStorageServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(mutex_);
    // Counts the requests since the last clearRequests() and returns false when the limit passes
    // first.
    return arrived_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

bool ScriptedStorageServer::waitUntilQuiet(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(mutex_);
    // A new look at the listening socket is waited for, because one from before this call could
    // have missed a connection still waiting to be accepted. Only with that look done do 0 open
    // connections mean that nothing is under way.
    const auto looked = idleLooks_;
    return arrived_.wait_for(lock, limit, [&] { return idleLooks_ > looked && openConnections_ == 0; });
}

void ScriptedStorageServer::clearRequests()
{
    std::lock_guard lock(mutex_);
    // Forgets only the list of requests. Rendition requests, the highest number in flight and the
    // count of held requests stay.
    requests_.clear();
}

} // namespace voruza::testing

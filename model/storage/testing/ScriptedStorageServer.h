#pragma once

#include "platform/foundation/runloop/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TestServer;

namespace voruza::testing {

// One request as the scripted storage server saw it, with the process clock's time of arrival.
struct RecordedRequest {
    std::string method;
    std::string path;                           // as sent, percent-encoded, without the query
    std::string query;                          // raw, without "?"
    std::map<std::string, std::string> headers; // names lower-cased
    std::string body;
    ns::Clock::TimePoint time;
    int status = 0;       // of the answer it was given
    bool dropped = false; // the answer's connection closed after its first bytes

    std::optional<std::string> header(const std::string& lowerCaseName) const;
    // The query's name=value pairs, as sent (not decoded).
    std::map<std::string, std::string> queryPairs() const;
};

// One scripted answer.
struct StorageAnswer {
    int status = 200;
    std::map<std::string, std::string> headers{};
    std::string body{};
    std::string contentType = "application/json";
    // The status line, the headers and the first bytes of the body go out, then the connection closes.
    bool dropsConnection = false;

    // 202 with {"href": statusHref} and, when given, "retry-after".
    static StorageAnswer accepted(const std::string& statusHref, std::optional<int> retryAfter = std::nullopt);
    // 200 whose body is the job's final HTTP message: status line, header lines, an empty line, the body.
    static StorageAnswer finalMessage(const std::string& statusLine,
                                      const std::vector<std::pair<std::string, std::string>>& headers = {},
                                      const std::string& body = {});
    // A 200 whose body is cut off: the client sees the connection lost mid-answer.
    static StorageAnswer dropped();
};

// One page of a directory listing: its JSON body, its etag, and the next page's start (none on the last).
struct DirectoryPage {
    std::string body;
    std::optional<std::string> etag = std::nullopt;
    std::optional<std::string> nextStart = std::nullopt;
};

// One rendition the server was asked for: the file's path (without the rendition part), the longest side
// (0: full size) and the accepted type.
struct RenditionRequest {
    std::string path;
    std::uint64_t longestSide = 0;
    std::string type;
};

// A storage service double on the loopback address: answers are scripted per method and path, every
// request is recorded with its headers. Later test suites add their own routes through `route`.
class ScriptedStorageServer {
public:
    using Route = std::function<StorageAnswer(const RecordedRequest&)>;

    ScriptedStorageServer();
    ~ScriptedStorageServer();
    ScriptedStorageServer(const ScriptedStorageServer&) = delete;
    ScriptedStorageServer& operator=(const ScriptedStorageServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>/" followed by `path` (without its leading "/").
    std::string baseURL(const std::string& path = {}) const;

    // Answers queued for one method and path (without query), given in turn; the last one repeats.
    void on(const std::string& method, const std::string& path, StorageAnswer answer);
    void on(const std::string& method, const std::string& path, std::vector<StorageAnswer> answers);
    // A route of its own for a method and path; it takes the place of queued answers there.
    void route(const std::string& method, const std::string& path, Route handler);
    // Asked before anything scripted or stored: an answer it gives is the request's (a program's per-path
    // answers that change while it serves). Called outside the server's lock.
    using FirstAnswer = std::function<std::optional<StorageAnswer>(const RecordedRequest&)>;
    void answerFirst(FirstAnswer first);
    // Told of every request once it is answered and recorded (its status set), outside the server's lock.
    using Observer = std::function<void(const RecordedRequest&)>;
    void observeRequests(Observer observer);
    // A file: GET and HEAD answer its body and etag.
    void serveFile(const std::string& path, const std::string& body, const std::string& etag,
                   const std::string& contentType = "application/octet-stream");
    // A directory listed page by page: the page after the one whose next start the request's "start"
    // names; a first page whose etag equals "If-None-Match" answers 304.
    void serveDirectory(const std::string& path, std::vector<DirectoryPage> pages);
    // An accepted job: `method` on `path` answers 202 with the status href, and each poll of the status
    // path gives the next of `polls`.
    void acceptJob(const std::string& method, const std::string& path, const std::string& statusPath,
                   std::optional<int> retryAfter, std::vector<StorageAnswer> polls);

    // From here on, requests nothing is scripted for go to a store that keeps what it is sent:
    // directories (a parent must exist), files with etags, versions ("x-latest-version") and MD5s,
    // If-Match checks (409 when a file exists and none was sent, 412 when "*" finds nothing or an etag
    // differs), "Link" copies of stored files, and recursive deletes. "/assets" always exists.
    void enableStore();
    // Stored directories list their children on GET (name, type, etag, "modified" and collaboration; files
    // also "md5" and "size"), pages of `pageSize` children (0: all) with "x-children-next-start", and 304 for
    // a first page whose "If-None-Match" is the directory's etag. Any change below a directory gives it a new
    // etag and modification date.
    void setListingPageSize(std::size_t pageSize);
    // Every rendition asked for ("<file>/:rendition;page=<n>[;size=<n>]") is answered 200 with what `draw`
    // makes of the longest side and the accepted type, and recorded; an empty body answers without data.
    using RenditionDrawer = std::function<std::string(std::uint64_t longestSide, const std::string& type)>;
    void serveRenditions(RenditionDrawer draw);
    // The same from the stored file itself: `draw` gets its bytes besides the longest side and the type. A
    // rendition of a file the store lacks answers 404.
    using StoredRenditionDrawer =
        std::function<std::string(const std::string& stored, std::uint64_t longestSide, const std::string& type)>;
    void serveStoredRenditions(StoredRenditionDrawer draw);
    std::vector<RenditionRequest> renditionRequests() const;
    // Renditions of that longest side answer `status` instead, with no picture.
    void failRenditions(std::uint64_t longestSide, int status);
    // A new modification date and etag for a stored directory (and those above it), its contents unchanged.
    void touchDirectory(const std::string& path);
    // How a stored directory's listing entry names its sharing: 0 private, 1 "outgoing", 2 "incoming".
    void setCollaboration(const std::string& path, int collaboration);
    // One answer for the next request of that method and path only; later ones go where they went before.
    void failOnce(const std::string& method, const std::string& path, StorageAnswer answer);
    // Copies answer 202 and leave the final answer to a poll of a job of their own.
    void setCopiesAccepted(bool accepted);
    // Every "Link" copy is answered `answer` instead, the store left as it is; none gives copies back to the store.
    void answerCopies(std::optional<StorageAnswer> answer);
    void storeDirectory(const std::string& path);
    void storeFile(const std::string& path, const std::string& body, const std::string& etag);
    // A file of that type whose listing entry and metadata document also carry `metadata`'s members (for example
    // "content-type", "width" or "renderable").
    void storeFile(const std::string& path, const std::string& body, const std::string& contentType,
                   const std::string& metadataJSON);
    // The video-metadata answer (GET "<file>/:rendition" accepting the video metadata type) of a stored file.
    void serveVideoMetadata(const std::string& path, const std::string& body);
    // Requests of that method and path wait, unanswered, until released; they are then answered as anything
    // scripted or stored says. A path ending in "*" holds every path it begins (for names the client makes up,
    // such as "/temp/*"). The server owns the wait: stopping it lets every held request go.
    void holdRequests(const std::string& method, const std::string& path);
    // PUTs of that path, held as above; the store then answers them as it stands.
    void holdPuts(const std::string& path);
    // Every rendition GET waits, unanswered, the same way, so a client's rendition requests stay outstanding.
    void holdRenditions();
    // False when fewer than `count` requests were held within the (wall-clock) limit.
    [[nodiscard]] bool waitForHeld(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // Lets every held request go on, and holds no more.
    void releaseHeld();
    // Lets the held requests of that method and path go on and holds no more of them; the others stay held.
    void releaseHeld(const std::string& method, const std::string& path);
    // Removes a stored directory with everything below it.
    void removeStoredDirectory(const std::string& path);
    std::optional<std::string> storedFile(const std::string& path) const;
    bool storedDirectory(const std::string& path) const;
    // Recorded requests keep their bodies unless told otherwise (benchmarks send hundreds of MiB).
    void setRecordsBodies(bool records);
    // The most requests the server was answering at one time.
    std::size_t maxInFlight() const;

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    // The last request; none when there was none, so a test asserts it came.
    std::optional<RecordedRequest> lastRequest() const;
    std::size_t count() const;
    // False when fewer than `count` requests arrived within the (wall-clock) limit.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // Waits until the server has found no connection left to accept and has closed every one it took, so all
    // that clients which have ended sent is recorded; false when that did not come within the (wall-clock)
    // limit. A client still connected holds it until its connection closes.
    [[nodiscard]] bool waitUntilQuiet(std::chrono::milliseconds limit) const;
    void clearRequests();

private:
    struct StoredFile {
        std::string body;
        std::string etag;
        std::string contentType;
        long version = 0;
        long revision = 0;
        std::string id;
        std::string metadataJSON; // members added to the listing entry and the metadata document
    };

    StorageAnswer answer(const RecordedRequest& request);
    StorageAnswer storeAnswer(const RecordedRequest& request);
    StorageAnswer storeFileAnswer(const RecordedRequest& request, const std::string& key, const std::string& body,
                                  const std::string& contentType);
    bool directoryExists(const std::string& key) const;
    // Marks the item and every directory above it changed.
    void changedLocked(const std::string& key);
    StorageAnswer listingAnswer(const RecordedRequest& request, const std::string& key);
    std::string newIdLocked(const char* kind);
    // A stored file as listings and its metadata document describe it.
    std::string fileEntry(const std::string& key, const StoredFile& file) const;
    // Waits while the request's method and path are held, until released or the server stops.
    void waitWhileHeld(std::unique_lock<std::mutex>& lock, const RecordedRequest& request);

    std::unique_ptr<TestServer> server_;
    mutable std::mutex mutex_; // guards every member below
    mutable std::condition_variable arrived_;
    std::vector<RecordedRequest> requests_;
    std::map<std::pair<std::string, std::string>, std::vector<StorageAnswer>> queued_;
    std::map<std::pair<std::string, std::string>, Route> routes_;
    FirstAnswer first_;
    Observer observer_;
    bool storeEnabled_ = false;
    bool recordsBodies_ = true;
    bool copiesAccepted_ = false;
    std::optional<StorageAnswer> copyAnswer_;
    long nextEtag_ = 0;
    long nextJob_ = 0;
    std::set<std::string> directories_;
    std::map<std::string, StoredFile> files_;
    std::map<std::string, long> revisions_;
    std::map<std::string, int> collaboration_;
    std::map<std::pair<std::string, std::string>, std::vector<StorageAnswer>> once_;
    std::size_t pageSize_ = 0;
    long changes_ = 0;
    RenditionDrawer renditionDrawer_;
    StoredRenditionDrawer storedRenditionDrawer_;
    std::map<std::uint64_t, int> failedRenditions_;
    bool holdRenditions_ = false;
    std::vector<RenditionRequest> renditionRequests_;
    std::map<std::string, std::string> directoryIds_;
    long nextId_ = 0;
    std::map<std::string, std::string> videoMetadata_;
    std::set<std::pair<std::string, std::string>> heldPaths_; // method and path (or prefix with "*")
    std::size_t held_ = 0;
    bool releasing_ = false;
    std::size_t inFlight_ = 0;
    std::size_t maxInFlight_ = 0;
    // Connections taken from the listening socket and not yet closed, and the times the listening socket was
    // found with nothing to accept.
    std::size_t openConnections_ = 0;
    std::size_t idleLooks_ = 0;
};

} // namespace voruza::testing

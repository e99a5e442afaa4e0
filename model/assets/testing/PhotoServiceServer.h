#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TestServer;

namespace voruza::testing {

// One request as the photo server saw it.
struct PhotoRequest {
    std::string method;
    std::string path;                           // as sent, percent-encoded, without the query
    std::string rawQuery;                       // as sent, without "?"
    std::map<std::string, std::string> headers; // names lower-cased
    std::vector<std::string> headerNames;       // as sent
    std::string body;                           // empty for a streamed upload, which goes to a file
    // Where a streamed upload's body went; empty for the others.
    std::string storedBody;

    std::optional<std::string> header(const std::string& lowerCaseName) const;
    // Path and query as sent.
    std::string target() const { return rawQuery.empty() ? path : path + "?" + rawQuery; }
};

// The picture the server serves for a photo's data: every rendition, the master and the proxy are a PNG of this
// colour and size.
struct PhotoPicture {
    int width = 40, height = 30;
    std::uint8_t red = 200, green = 120, blue = 40;
    // The photo's record names its size ("width" and "height" in its payload).
    bool sized = false;
};

// The one part of a creation, as cpp-httplib's own multipart parser read it.
struct CreatedPart {
    std::string name, filename, contentType, content;
};

// An answer a test puts in place of what the server would serve for a path.
struct PhotoAnswer {
    enum class Body {
        Served,    // what the server serves for the path, with the answer's status
        Absent,    // no body at all
        JSONArray, // a JSON array
        NonJSON,   // text that is no JSON
        Text,      // `text`, as application/json
        CutShort,  // the first half of what the server serves, whole in its length
    };
    int status = 200;
    Body body = Body::Served;
    std::string text;
    // The answer waits until the test calls release().
    bool held = false;
    // The headers and the first bytes of the body go out, then the connection closes.
    bool dropped = false;

    static PhotoAnswer of(int status, Body body = Body::Served, std::string text = {})
    {
        PhotoAnswer answer;
        answer.status = status;
        answer.body = body;
        answer.text = std::move(text);
        return answer;
    }
};

// The photo service on the loopback address: catalogs under "/v1.0/catalogs" (listed by subtype, read, created
// with PUT and renamed), their albums (listed by name, counted, read, created, renamed, deleted) and photo records
// under "/v1.0/catalogs/<catalog>/assets/<photo>" with every link relation the readers use. JSON answers begin with the
// service's guard text unless a test turns it off. Every request is recorded; answers can be scripted per path.
class PhotoServiceServer {
public:
    static constexpr const char* kGuard = "while (1) {}";

    PhotoServiceServer();
    ~PhotoServiceServer();
    PhotoServiceServer(const PhotoServiceServer&) = delete;
    PhotoServiceServer& operator=(const PhotoServiceServer&) = delete;

    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path = "/") const;

    // Whether JSON answers begin with the guard (default yes).
    void setGuard(bool guarded);
    // The answer for requests whose percent-encoded path is exactly `path`.
    void setAnswer(const std::string& path, PhotoAnswer answer);
    void clearAnswers();
    // Lets every held answer go, now and from then on.
    void release();
    // Whether `count` requests are held within a liveness bound of a minute; a wait that reaches it fails, not hangs.
    [[nodiscard]] bool waitUntilHeld(int count = 1);
    // How many requests are held now, for a wait that turns the caller's run loop meanwhile.
    [[nodiscard]] int heldCount() const;

    // A catalog the listing serves: its JSON object, as the service writes it.
    void addCatalog(const std::string& guid, const std::string& name, const std::string& subtype);
    // A photo record the server serves at its path, with its picture.
    void addPhoto(const std::string& catalogGuid, const std::string& guid, const std::string& name,
                  PhotoPicture picture = {});
    // The PNG the server serves for the photo's data.
    std::string picturePNG(const std::string& catalogGuid, const std::string& guid) const;
    // The last creation's part; none before one.
    std::optional<CreatedPart> lastCreatedPart() const;
    // For the browser: 30 albums with long and non-Latin names, each holding one photo (most name it as their
    // cover), "Everything" holding 150 photos of mixed sizes and "Nothing" holding none.
    void seedBrowserCatalog(const std::string& catalogGuid);
    // The photo the album's record names as its cover; an empty GUID names none.
    void setAlbumCover(const std::string& catalogGuid, const std::string& albumGuid, const std::string& photoGuid);

    // An album of a catalog; the listing serves a catalog's albums by name, "limit" at a time after "name_after".
    void addAlbum(const std::string& catalogGuid, const std::string& guid, const std::string& name);
    // Photos of the catalog put in the album, in album order; the listing serves them "limit" at a time after
    // "order_after", with "prev" and "next" links.
    void addToAlbum(const std::string& catalogGuid, const std::string& albumGuid,
                    const std::vector<std::string>& photos);
    std::vector<std::string> albumMembers(const std::string& catalogGuid, const std::string& albumGuid) const;
    // The catalog's albums by GUID, in the order added.
    std::vector<std::pair<std::string, std::string>> albums(const std::string& catalogGuid) const;

    std::vector<PhotoRequest> requests() const;
    // The last request, or the last to the path; none when there was none, so a test asserts it came.
    std::optional<PhotoRequest> lastRequest() const;
    std::optional<PhotoRequest> lastRequest(const std::string& path) const;
    void clearRequests();

    // The JSON the server serves, for seeds and fixtures (without the guard).
    std::string catalogJSON(const std::string& guid) const;
    std::string catalogsJSON(const std::string& subtypeQuery) const;
    std::string photoJSON(const std::string& catalogGuid, const std::string& guid) const;
    std::string albumJSON(const std::string& catalogGuid, const std::string& guid) const;
    // One photo object as the server writes it, with every link relation.
    static std::string photoObjectJSON(const std::string& catalogGuid, const std::string& guid,
                                       const std::string& name);

private:
    struct Served {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
    };
    static std::string albumRecordJSON(const std::string& catalogGuid, const std::string& guid,
                                       const std::string& name);
    Served serve(const PhotoRequest& request);
    Served createFromPart(const std::string& catalog, const std::string& album);
    Served serveData(const PhotoRequest& request, const std::string& catalog, const std::string& guid,
                     const std::string& rest);
    Served serveAlbums(const PhotoRequest& request, const std::string& catalog, const std::string& rest);
    Served serveMembers(const PhotoRequest& request, const std::string& catalog, const std::string& album,
                        const std::string& rest);

    std::unique_ptr<TestServer> server_;
    mutable std::mutex mutex_; // guards the fields below
    std::condition_variable changed_;
    std::vector<PhotoRequest> requests_;
    std::map<std::string, PhotoAnswer> answers_;
    // GUID -> (name, subtype), in the order added.
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> catalogs_;
    // path -> name
    std::map<std::string, std::string> photos_;
    std::map<std::string, PhotoPicture> pictures_; // by photo path
    std::optional<CreatedPart> created_;
    std::string storeDir_; // streamed uploads
    int stored_ = 0;
    struct Album {
        std::string guid, name;
        // The photos' GUIDs in album order; a photo's order value is "o" and its place, three digits.
        std::vector<std::string> members{};
        std::string cover{}; // none when empty
    };
    // catalog GUID -> its albums, in the order added
    std::map<std::string, std::vector<Album>> albums_;
    bool guarded_ = true;
    bool released_ = false;
    int held_ = 0;
};

} // namespace voruza::testing

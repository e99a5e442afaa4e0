#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TestServer;

namespace voruza::testing {

// One application of the loopback catalogue: its catalogue entry and what the store's lookup says of it.
struct CatalogueApp {
    std::string appId;
    std::string title;
    std::string artistName = "Voruza Labs";
    std::string bundleId;
    // Absent from the entry when none; an empty text is sent as it is.
    std::optional<std::string> category;
    std::optional<std::string> categoryId;
    std::string urlScheme;
    std::string artwork; // the icon's URL
    std::vector<std::string> devices = {"iPad2Wifi", "iPhone5s"};
};

// One request as the catalogue server saw it.
struct CatalogueRequest {
    std::string method;
    std::string path;  // as sent, without the query
    std::string query; // as sent, without "?"
};

// An answer a test puts in place of what the server would serve for a method and path.
struct CatalogueAnswer {
    int status = 200;
    std::optional<std::string> body; // none: what the server serves
    std::string contentType = "application/json";
    bool dropped = false; // the connection closes with no answer
    bool held = false;    // the answer waits until release()
};

// The maker's catalogue document ("/resources/appLibrary.json", GET and HEAD, with its "last-modified"), the
// applications' icons, and the
// store's lookup ("/lookup?id=…", answering the known applications among the ids, in the order asked) on the
// loopback address. Every request is recorded.
class CatalogueServer {
public:
    static constexpr const char* kCataloguePath = "/resources/appLibrary.json";
    // "/icons/<appId>.png" serves a PNG icon of 180 pixels a side (GET and HEAD, with the same "last-modified").
    static constexpr const char* kIconPrefix = "/icons/";
    std::string iconURL(const std::string& appId) const { return url(kIconPrefix + appId + ".png"); }

    CatalogueServer();
    ~CatalogueServer();
    CatalogueServer(const CatalogueServer&) = delete;
    CatalogueServer& operator=(const CatalogueServer&) = delete;

    int port() const;
    std::string url(const std::string& path = "/") const;
    std::string catalogueURL() const { return url(kCataloguePath); }

    void setApps(std::vector<CatalogueApp> apps);
    void setDescription(std::string description);
    // The catalogue's "last-modified" header; none sends none.
    void setLastModified(std::optional<std::string> stamp);
    void setAnswer(const std::string& method, const std::string& path, CatalogueAnswer answer);
    void clearAnswers();
    void release();
    void waitUntilHeld(int count = 1);

    std::vector<CatalogueRequest> requests() const;
    std::vector<CatalogueRequest> requestsWith(const std::string& method, const std::string& path) const;
    void clearRequests();

    // The documents as served, for seeds and fixtures.
    std::string catalogueJSON() const;
    std::string lookupJSON(const std::string& query) const;

private:
    std::unique_ptr<TestServer> server_;
    mutable std::mutex mutex_; // guards the fields below
    std::condition_variable changed_;
    std::vector<CatalogueApp> apps_;
    std::string description_ = "Apps from the makers of this one";
    std::optional<std::string> lastModified_ = "Mon, 28 Dec 2026 09:00:00 GMT";
    std::map<std::pair<std::string, std::string>, CatalogueAnswer> answers_;
    std::vector<CatalogueRequest> requests_;
    bool released_ = false;
    int held_ = 0;
};

} // namespace voruza::testing

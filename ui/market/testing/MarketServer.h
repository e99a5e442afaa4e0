#pragma once

#include "platform/graphics/Image.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TestServer;

namespace voruza::testing {

// One request as the market server saw it.
struct MarketRequest {
    std::string method;
    std::string path;     // as sent, percent-encoded, without the query
    std::string rawQuery; // as sent, without "?"
    bool hasQuery = false;
    std::map<std::string, std::string> headers;     // names lower-cased
    std::multimap<std::string, std::string> params; // the query decoded, in order
    std::string body;

    std::optional<std::string> header(const std::string& lowerCaseName) const;
    // The first value of a query parameter, decoded; empty when the query has none.
    std::string param(const std::string& name) const
    {
        auto found = params.find(name);
        return found == params.end() ? std::string() : found->second;
    }
    // Path and query as sent.
    std::string target() const { return hasQuery ? path + "?" + rawQuery : path; }
};

// An answer a test puts in place of what the server would serve for a path.
struct MarketAnswer {
    enum class Body {
        Served,    // what the server serves for the path, with the answer's status
        Absent,    // no body at all
        JSONArray, // a JSON array
        NonJSON,   // text that is no JSON
        Text,      // `text`, as application/json
        HTMLPage,  // an HTML page, as a captive portal or a CDN's error answers in place of a picture
        CutShort,  // the first half of what the server serves, whole in its length
    };
    int status = 200;
    Body body = Body::Served;
    std::string text;
    // The answer waits until the test calls release().
    bool held = false;
    // Half the body goes out, then the answer waits until release().
    bool heldMidBody = false;
    // The headers and the first bytes of the body go out, then the connection closes.
    bool dropped = false;

    static MarketAnswer of(int status, Body body = Body::Served, std::string text = {})
    {
        MarketAnswer answer;
        answer.status = status;
        answer.body = body;
        answer.text = std::move(text);
        return answer;
    }
};

// The market service on the loopback address: a small catalogue of assets in six categories by two creators,
// served under "/api/v1/market/" and "/api/v1/communities" as listings and searches by title (a part of it, ASCII
// letters in any case) by page, eight categories (two beyond the six: one with a long name and sub-categories in
// other scripts, one with a non-Latin name and none; two without sub-categories in all) with sub-categories, users,
// creators, downloads, content, copies and their state, and additions to libraries. Images (thumbnails, previews,
// avatars) are PNGs drawn per item in a colour and size of its own; sized renditions come at the asked side, size and
// format. Every request is recorded; answers can be scripted per path.
class MarketServer {
public:
    static constexpr int kAssetCount = 45;
    // How the assets are titled: "Asset <n>", or long and non-Latin titles in turn.
    enum class Titles { Plain, LongAndNonLatin };
    // What the server was asked, as it arrives; called on the server's threads, outside its lock.
    using Observer = std::function<void(const MarketRequest&)>;
    static constexpr const char* kThumbnailPath = "/renditions/thumb";

    MarketServer();
    ~MarketServer();
    MarketServer(const MarketServer&) = delete;
    MarketServer& operator=(const MarketServer&) = delete;

    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path = "/") const;
    int port() const;

    // The catalogue's size and titles (kAssetCount plain assets until set).
    void setCatalogue(int assetCount, Titles titles);
    int assetCount() const;
    std::string titleOf(int index) const;
    // Listing pages of this number answer 500; 0 for none.
    void setFailingPage(int page);
    // Every copy request answers 500 while on.
    void setFailingCopies(bool failing);
    // Every picture of the asset of that index (its thumbnail, preview and renditions) answers status 200 with the
    // body given (Served: as drawn again).
    void setPictureAnswer(int assetIndex, MarketAnswer::Body body);
    // How many assets the user's downloads list: the first ones of the catalogue (5 until set).
    void setDownloadCount(int count);
    void setObserver(Observer observer);

    // The answer for requests whose percent-encoded path is exactly `path`.
    void setAnswer(const std::string& path, MarketAnswer answer);
    // Also forgets which held answers were let go by their target.
    void clearAnswers();
    // Lets every held answer go, now and from then on.
    void release();
    // Lets the held answers go, now and from then on, whose path and query contain `targetPart`.
    void releaseWhere(const std::string& targetPart);
    // False when fewer answers were held within a minute: a liveness bound for a failing test, far above the
    // expected.
    [[nodiscard]] bool waitUntilHeld(int count = 1);

    // The content served for an asset's download (default: its preview PNG).
    void setContent(const std::string& assetId, std::string bytes);
    std::string content(const std::string& assetId) const;

    std::vector<MarketRequest> requests() const;
    // The last request, or the last to the path; none when there was none, so a test asserts it came.
    std::optional<MarketRequest> lastRequest() const;
    std::optional<MarketRequest> lastRequest(const std::string& path) const;
    void clearRequests();

    // The colour (red, green, blue) and pixel size an item's images are drawn in; the image kind ("thumb",
    // "preview", "rendition", "avatar") sets the size.
    static std::array<std::uint8_t, 3> colourOf(const std::string& id);
    static std::pair<int, int> sizeOf(const std::string& id, const std::string& kind);
    static std::string png(const std::string& id, const std::string& kind);

    // The JSON the server serves, for seeds and fixtures. The page links carry `linkQuery` (the asked query less
    // its page and size, percent-encoded) after their own page and size, as the service's do.
    std::string assetsPage(int page, int size, const std::string& query, const std::vector<std::string>& categories,
                           const std::string& creator, const std::string& linkQuery = {}) const;
    std::string assetJSON(int index) const;
    // A creator with avatars of widths 50, 115 and 138 at absolute links, and a profile page.
    std::string creatorJSON(const std::string& creatorId) const;
    // The sized rendition the server draws: the asked side ("width" or "height") takes the size, the other keeps
    // the proportions; as PNG for format "png", JPEG otherwise.
    static cg::Image renditionImage(const std::string& id, const std::string& dimension, int size);
    static std::string renditionBytes(const std::string& id, const std::string& format, const std::string& dimension,
                                      int size);
    std::string categoriesJSON(bool withSubCategories) const;

private:
    struct Served {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
    };
    Served serve(const MarketRequest& request) const;
    // A listing page or copy the switches fail; called with mutex_ held.
    bool failing(const MarketRequest& request) const;
    // The body a picture of a spoilt asset is answered with; called with mutex_ held.
    std::optional<MarketAnswer::Body> pictureAnswer(const MarketRequest& request) const;
    static Served rendition(const std::string& id, const std::string& format, const std::string& dimension, int size);

    std::unique_ptr<TestServer> server_;
    mutable std::mutex mutex_; // guards the fields below
    std::condition_variable changed_;
    std::vector<MarketRequest> requests_;
    std::map<std::string, MarketAnswer> answers_;
    std::map<std::string, std::string> contents_;
    bool released_ = false;
    int assetCount_ = kAssetCount;
    Titles titles_ = Titles::Plain;
    int failingPage_ = 0;
    bool failingCopies_ = false;
    std::map<int, MarketAnswer::Body> pictureAnswers_; // by asset index
    int downloadCount_ = 5;
    Observer observer_;
    std::vector<std::string> releasedTargets_;
    int held_ = 0;
};

} // namespace voruza::testing
